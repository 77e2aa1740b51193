/*
 * Holds the one installed dialog maker in an atomic, so installing and reading it never race;
 * making dialogs gives null until one is installed.
 */
#include "editor/PresetFileActions.h"

#include <atomic>

namespace
{
std::atomic<PresetFileActionsMaker> gMaker{nullptr};
}

void setPresetFileActionsMaker(PresetFileActionsMaker maker)
{
    gMaker.store(maker);
}

IPresetFileActions* makePresetFileActions(Vesk::CFrame* frame, CYUF_GQO* effect)
{
    const PresetFileActionsMaker maker = gMaker.load();
    return maker ? maker(frame, effect) : nullptr;
}
