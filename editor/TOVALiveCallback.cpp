/*
 * Returns the display text for an update-checker message key by a linear, case-sensitive search of
 * a fixed table. A null key comes back null and an unknown key comes back as given, so callers can
 * show the result directly.
 */
#include "editor/TOVALiveCallback.h"

#include <cstring>

namespace
{
struct LiveText
{
    const char* key;
    const char* text;
};

constexpr LiveText kLiveTexts[] = {
    {"NTC_UPDATE_AVAILABLE_H", "Update Available"},
    {"NTC_UPDATE_AVAILABLE_B", "Do you want to download the update-installer to your desktop?"},
    {"NTC_DOWNLOAD_COMPLETE_H", "Information"},
    {"NTC_DOWNLOAD_COMPLETE_B", "Download complete\nQuit your host-daw and install the update."},
    {"LIVE_RECEIVING_DATA", "%% Done."},
};
} // namespace

const char* translateLiveKey(const char* key)
{
    if (!key)
        return key;
    for (const LiveText& entry : kLiveTexts)
    {
        if (std::strcmp(entry.key, key) == 0)
            return entry.text;
    }
    return key;
}
