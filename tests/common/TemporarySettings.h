#pragma once
// Points the settings store and the data folder of this process at a fresh temporary folder, and
// removes it again: anything that constructs the effect (which reads and stores its preset
// folder) then never touches the user's settings.

#include "tests/core/TempFolder.h"

#include <cstdlib>

class TemporarySettings
{
public:
    TemporarySettings()
    {
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder / "machine").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    }

private:
    TempFolder folder;
};
