// The effect's one program and its name, the init program built into the module, the factory
// bank and the preset folder kept in the settings.

#include "CORE/CoreRegistry.h"
#include "CORE/CoreSystem.h"
#include "effect/YUF_GQO.h"
#include "framework/ModuleResources.h"
#include "framework/PresetFileFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr const char* kProductName = "YUF Duckband";
constexpr const char* kInitProgramResource = "initPreset";
constexpr const char* kInitProgramName = "Init";
// Hosts read program names from a 28-byte field.
constexpr size_t kHostProgramNameField = 28;

// '\' becomes '/', and the folder ends with '/'.
std::string normalisedFolder(const char* path)
{
    std::string folder = path != nullptr ? path : "";
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// At most limit bytes of text, never ending inside a UTF-8 sequence.
size_t boundedLength(const char* text, size_t limit)
{
    size_t length = strnlen(text, limit + 1);
    if (length <= limit)
        return length;
    length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

} // namespace

const char* skipPresetNumberPrefix(const char* name)
{
    if (name == nullptr || strnlen(name, 3) < 3 || name[2] != '-')
        return name;
    const char digits[3] = {name[0], name[1], 0};
    const long number = std::strtol(digits, nullptr, 10);
    return number >= 1 && number <= 999 ? name + 3 : name;
}

std::string makeDefaultPresetFolder()
{
    return std::string(CoreGetSpecialFolder(nullptr, kCoreFolderCommonProgramFilesX86, nullptr)) + "Orlesta/" +
           kProductName + "/";
}

// --- program name

void CYUF_GQO::setProgramName(const char* name)
{
    if (name == nullptr)
        return;
    const char* shown = skipPresetNumberPrefix(name);
    const size_t length = boundedLength(shown, kProgramNameSize - 1);
    std::memmove(programName, shown, length);
    programName[length] = 0;
    programNameProperty.userData = programName;
    programNameProperty.setUnitKind(Tarsel::kUnitText);
    programNameProperty.notifyListeners();
}

int32_t CYUF_GQO::getProgramName(char* out)
{
    if (out == nullptr)
        return 1;
    std::memset(out, 0, kHostProgramNameField);
    std::memcpy(out, programName, boundedLength(programName, kHostProgramNameField - 1));
    return 1;
}

int32_t CYUF_GQO::getProgramNameIndexed(int32_t, char* out)
{
    return getProgramName(out);
}

// --- init program and factory bank

void CYUF_GQO::resetToInitPreset()
{
    applyInitProgram();
}

void CYUF_GQO::applyInitProgram()
{
    {
        StateLoad load(*this);
        for (int32_t position = 0; position <= kParamLinkEnvelopes; ++position)
            properties.getPropertyByIndex(position)->resetToDefault();

        // A program file: its header, then the program chunk.
        const std::vector<uint8_t> init = Tarsel::copyModuleResource(kInitProgramResource);
        if (init.size() > size_t(Tarsel::CPresetFormatFXP::kHeaderSize))
            setChunk(init.data() + Tarsel::CPresetFormatFXP::kHeaderSize,
                     int32_t(init.size()) - Tarsel::CPresetFormatFXP::kHeaderSize);

        setProgramName(kInitProgramName);
    }
    reset();
}

void CYUF_GQO::loadDefaultBank()
{
    presetStore.loadDefaultBank();
}

// --- preset folder

const char* CYUF_GQO::getPresetFolder()
{
    if (presetFolder.empty())
        presetFolder = normalisedFolder(::getPresetFolder(kProductName, makeDefaultPresetFolder().c_str()).c_str());
    return presetFolder.c_str();
}

void CYUF_GQO::setPresetFolder(const char* path)
{
    if (path == nullptr || path[0] == 0)
        return;
    presetFolder = normalisedFolder(path);
    ::setPresetFolder(kProductName, path);
}
