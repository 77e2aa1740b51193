/*
 * Keeps the two makers in atomics that start null, so a get before any set returns null; the two
 * stores are separate, so a reader may see one new and one old.
 */
#include "effect/CompanionEditorLink.h"

#include <atomic>

namespace
{
// Constant-initialised: valid before any static constructor runs.
std::atomic<TransmitterEditorMaker> gTransmitterMaker{nullptr};
std::atomic<KeyrelayEditorMaker> gKeyrelayMaker{nullptr};
} // namespace

void setCompanionEditorMakers(TransmitterEditorMaker transmitter, KeyrelayEditorMaker keyrelay)
{
    gTransmitterMaker.store(transmitter);
    gKeyrelayMaker.store(keyrelay);
}

TransmitterEditorMaker getTransmitterEditorMaker()
{
    return gTransmitterMaker.load();
}

KeyrelayEditorMaker getKeyrelayEditorMaker()
{
    return gKeyrelayMaker.load();
}
