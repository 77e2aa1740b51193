#pragma once
// A PATH for one test that holds only the named programs, as scripts that do nothing, so that a
// test decides which desktop programs the system finds.

#include "core/ScopedEnvironment.h"
#include "core/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

class ProgramsOnPath
{
public:
    explicit ProgramsOnPath(const std::vector<std::string>& programs)
    {
        for (const std::string& program : programs)
            std::filesystem::permissions(folder_.writeFile(program, "#!/bin/sh\n"),
                                         std::filesystem::perms::owner_all);
        environment_.set("PATH", folder_.path());
    }

private:
    TempFolder folder_;
    ScopedEnvironment environment_;
};
