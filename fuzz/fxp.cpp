// Fuzzes the program-file reader.

#include "PresetFileFuzz.h"

// Each input goes through the scratch file into the program-file reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tarsel::CPresetFormatFXP format;
    fuzzPresetReader(format, data, size);
    return 0;
}
