#pragma once
// DISPLAY hidden while it lives, so that nothing the module opens reaches an X server: editors
// draw into memory.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace host
{

// What a headless editor is opened on: never an X window (X resource ids leave the top three
// bits clear), and no server is asked anyway.
inline void* const kHeadlessParent = reinterpret_cast<void*>(uintptr_t(0xE0000000u));

class HiddenDisplay
{
public:
    HiddenDisplay()
    {
        if (const char* value = std::getenv("DISPLAY"))
            saved = value;
        unsetenv("DISPLAY");
    }
    ~HiddenDisplay()
    {
        if (saved)
            setenv("DISPLAY", saved->c_str(), 1);
    }
    HiddenDisplay(const HiddenDisplay&) = delete;
    HiddenDisplay& operator=(const HiddenDisplay&) = delete;

private:
    std::optional<std::string> saved;
};

} // namespace host
