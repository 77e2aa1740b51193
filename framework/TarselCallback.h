#pragma once
// The host services a plug-in may ask of its adapter. Each adapter overrides what its host
// offers; everything else answers with the base value here.

#include <cstdint>

namespace Tarsel
{

// The host interface of an instance.
enum HostFormat : int32_t
{
    kHostFormatNone = 0,
    kHostFormatVst2 = 1,
    kHostFormatVst3 = 2,
    kHostFormatRtas = 3,
    kHostFormatAu = 4,
    kHostFormatAax = 5,
    kHostFormatTarsel = 6, // an in-house host
};

// "-", "VST2", "VST3", "RTAS", "AU", "AAX", "Tarsel"; the empty text for any other value.
const char* hostFormatName(int32_t format);

// Room for the host's vendor and product texts (with the terminator).
constexpr int32_t kHostStringSize = 64;

// The tempo a plug-in goes by where its host tells none (yet).
constexpr float kDefaultHostTempo = 120.0f;

class TarselCallback
{
public:
    virtual ~TarselCallback() = default;

    virtual void idle() {}
    // Write at most kHostStringSize bytes into out; false when the host tells nothing.
    virtual bool getHostVendorString(char* /*out*/) { return false; }
    virtual bool getHostProductString(char* /*out*/) { return false; }
    virtual int32_t getHostVendorVersion() { return -1; }
    virtual int32_t programListChanged() { return 0; }
    virtual int32_t ioChanged() { return 0; }
    virtual int32_t setNumInputs(int32_t /*channels*/) { return 0; }
    virtual int32_t setNumOutputs(int32_t /*channels*/) { return 0; }
    virtual int32_t setLatency(int32_t /*samples*/) { return 0; }
    // Edit gestures of the parameter with this public index.
    virtual int32_t beginEdit(int32_t /*index*/) { return 0; }
    virtual int32_t endEdit(int32_t /*index*/) { return 0; }
    virtual void automate(int32_t /*index*/, float /*normalized*/) {}
    virtual float getTempo() { return kDefaultHostTempo; }
    virtual int32_t getHostFormat() { return kHostFormatNone; }
    // Every caller passes the empty text.
    virtual void parametersChanged(const char* /*text*/) {}
};

} // namespace Tarsel
