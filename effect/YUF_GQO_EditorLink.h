#pragma once
// What the ducking effect tells its editor object. The editor implements it next to the
// framework's editor interface; an instance without an editor simply has no link.
//
// The editor stands above the effect: whoever links it (the module) installs its maker, and every
// effect constructed afterwards builds its editor object through it.

#include <cstdint>

class CYUF_GQO;
namespace Tarsel
{
class IPluginEditor;
}

class IYUF_GQO_EditorLink
{
public:
    virtual void setSampleRate(float rate) = 0;
    virtual void setTempo(float bpm) = 0;
    virtual void setTimeMultiplier(float multiplier) = 0;
    virtual void setAudioTriggerMode(int32_t mode) = 0;
    // Whether the editor's window shows the displays: the effect feeds them only then. Links
    // that do not tell are fed always.
    // called on the audio thread; no allocation
    virtual bool isShowing() const { return true; }
    // called on the audio thread; no allocation
    virtual void invalidateEnvelopeDisplays() = 0;
    // After every block, inside the effect's display hand-over.
    // called on the audio thread; no allocation
    virtual void onAudioBlock(int32_t samples) = 0;

protected:
    ~IYUF_GQO_EditorLink() = default;
};

// One editor object seen two ways: the framework's editor (owned by the plug-in) and the link.
struct YUF_GQO_EditorObject
{
    Tarsel::IPluginEditor* editor = nullptr;
    IYUF_GQO_EditorLink* link = nullptr;
};
using YUF_GQO_EditorMaker = YUF_GQO_EditorObject (*)(CYUF_GQO* effect);
// Null removes the maker: effects made afterwards have no editor.
void setYUF_GQO_EditorMaker(YUF_GQO_EditorMaker maker);
YUF_GQO_EditorMaker getYUF_GQO_EditorMaker();
