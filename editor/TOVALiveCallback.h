#pragma once
// The callback interface of the older update checker. The effect's editor still implements it
// (download progress in the status line, the check time in the settings, texts of the checker's
// messages), though nothing in the module asks for it today.

#include <cstdint>

class ITOVALiveCallback
{
public:
    virtual ~ITOVALiveCallback() = default;
    virtual void liveStarted() {}
    virtual void liveStopped() {}
    virtual void progress(float fraction) = 0;
    virtual void storeLastCheckTime(uint64_t seconds) = 0;
    virtual uint64_t readLastCheckTime() = 0;
    virtual void liveMessage() {}
    // The text of a message key; an unknown key comes back as it was given.
    virtual const char* translate(const char* key) = 0;
};

// The texts of the checker's message keys; the key itself when it has none.
const char* translateLiveKey(const char* key);
