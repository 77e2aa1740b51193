#pragma once
// What the Transmitter and the Keyrelay tell their editor objects, and how they get them. The
// editors live in the editor layer above the plug-ins: that layer hands its makers over with
// setCompanionEditorMakers before instances are created (the module does so as it creates its
// first instance). The makers are plain atomic pointers, so nothing depends on the order of
// static initialisation; an instance created without a maker simply has no editor.

#include "framework/PluginEditor.h"

#include <cstdint>

class CYUF_Keyrelay;
class CYUF_Transmitter;

class ITransmitterEditorLink
{
public:
    // The meters' timing follows the rate.
    virtual void setSampleRate(float rate) = 0;
    // True while the window is open. Any thread.
    virtual bool isShowing() const = 0;
    // The first output pair of a processed block (or a silent block while bypassed); n samples
    // of any length. called on the audio thread; no allocation
    virtual void onAudioBlock(const float* left, const float* right, int32_t n) = 0;

protected:
    ~ITransmitterEditorLink() = default;
};

class IKeyrelayEditorLink
{
public:
    // True while the window is open. Any thread.
    virtual bool isShowing() const = 0;
    // Marks the window for redrawing when it is open. called on the audio thread; no allocation
    virtual void refresh(int32_t unused) = 0;

protected:
    ~IKeyrelayEditorLink() = default;
};

// One made editor: the object the framework owns and deletes, and its link (the same object).
template <class Link> struct CompanionEditorParts
{
    Tarsel::IPluginEditor* editor = nullptr;
    Link* link = nullptr;
};

using TransmitterEditorMaker = CompanionEditorParts<ITransmitterEditorLink> (*)(CYUF_Transmitter* plugin);
using KeyrelayEditorMaker = CompanionEditorParts<IKeyrelayEditorLink> (*)(CYUF_Keyrelay* plugin);

// Null makers leave later instances without editors.
void setCompanionEditorMakers(TransmitterEditorMaker transmitter, KeyrelayEditorMaker keyrelay);
TransmitterEditorMaker getTransmitterEditorMaker();
KeyrelayEditorMaker getKeyrelayEditorMaker();
