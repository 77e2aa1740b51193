#pragma once
// The preset and bank file dialogs behind the memory switch's menu: load a preset file, save the
// current program as one, import a bank file. The effect's preset dialogs implement it and
// install their maker; until one is installed the switch has no dialogs and those entries do
// nothing.

namespace Vesk
{
class CFrame;
}

class CYUF_GQO;

class IPresetFileActions
{
public:
    virtual ~IPresetFileActions() = default;
    virtual void loadPreset() = 0;
    virtual void savePresetAs() = 0;
    virtual void importBank() = 0;
};

// Makes the dialogs for a switch: owned by it, parented to the frame, acting on the effect.
using PresetFileActionsMaker = IPresetFileActions* (*)(Vesk::CFrame* frame, CYUF_GQO* effect);
void setPresetFileActionsMaker(PresetFileActionsMaker maker);
// Null while no maker is installed.
IPresetFileActions* makePresetFileActions(Vesk::CFrame* frame, CYUF_GQO* effect);
