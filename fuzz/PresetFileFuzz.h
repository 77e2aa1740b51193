#pragma once
// Shared by the program- and bank-file targets: the readers take a path, so each input is
// written to one scratch file of this process first.

#include "framework/PresetFileFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline const std::string& fuzzScratchFile()
{
    static const std::string path = [] {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/yuf-fuzz-XXXXXX");
        const int descriptor = mkstemp(pattern.data());
        if (descriptor < 0)
            std::abort();
        close(descriptor);
        std::atexit([] { unlink(fuzzScratchFile().c_str()); });
        return pattern;
    }();
    return path;
}

inline void fuzzPresetReader(Tarsel::CFileFormat& format, const uint8_t* data, size_t size)
{
    const std::string& path = fuzzScratchFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    format.setPluginId(int32_t(0x4F4B444C)); // 'OKDL', as the seeds carry
    void* chunk = nullptr;
    int32_t chunkSize = 0;
    format.readFile(path.c_str(), &chunk, &chunkSize);
    if (chunk == nullptr)
        return;
    volatile uint8_t sum = 0;
    for (int32_t i = 0; i < chunkSize; ++i)
        sum = sum + static_cast<const uint8_t*>(chunk)[i];
    format.freeData(chunk);
}
