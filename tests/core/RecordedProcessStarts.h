#pragma once
// Records the argument vectors of the programs the system would start, instead of starting them.

#include "platform/os/Processes.h"

#include <string>
#include <vector>

class RecordedProcessStarts
{
public:
    RecordedProcessStarts()
    {
        Os::setProcessStartHook([this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return true;
        });
    }
    ~RecordedProcessStarts() { Os::setProcessStartHook(nullptr); }
    RecordedProcessStarts(const RecordedProcessStarts&) = delete;
    RecordedProcessStarts& operator=(const RecordedProcessStarts&) = delete;

    std::vector<std::vector<std::string>> started;
};
