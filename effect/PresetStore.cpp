/*
 * Moves presets between files and the effect. A program file is read through the FXP format and
 * applied with setChunk in preset-file mode, and saving takes getChunk in that same mode. Banks,
 * from an FXB file or from the module resource, are split by writeBankPrograms into one program
 * file per program. Legacy banks are converted through CPresetConverter_V2 first, and current ones
 * are parsed with bankStore. Each program file is written by writeProgramFile once programStore
 * accepts the chunk, so the two stores hold separate parses, and each is reset before use.
 */
#include "effect/PresetStore.h"

#include "CORE/CoreFileSystem.h"
#include "CORE/CoreFormat.h"
#include "CORE/CoreMessageBox.h"
#include "CORE/CorePath.h"
#include "effect/PresetConverter.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_GQO_ChunkTags.h"
#include "framework/ModuleResources.h"
#include "framework/PresetFileFormat.h"
#include "gui/controls/preset/PresetFileName.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

constexpr const char* kFactoryBankResource = "defaultBank";

std::string baseNameOf(const char* path)
{
    // The buffer is as long as the path plus its NUL, which bounds the base name. Returning c_str
    // trims the string at the first NUL.
    std::string name(std::strlen(path) + 1, '\0');
    CoreGetFileBaseName(path, name.data());
    return name.c_str();
}

// A buffer from a format object's readFile, released with it.
struct FileChunk
{
    explicit FileChunk(Tarsel::CFileFormat& format) : format(format) {}
    // Calls freeData on every return path of the function that owns the FileChunk.
    ~FileChunk() { format.freeData(data); }
    FileChunk(const FileChunk&) = delete;
    FileChunk& operator=(const FileChunk&) = delete;

    Tarsel::CFileFormat& format;
    void* data = nullptr;
    int32_t size = 0;
};

} // namespace

CPresetInterface::CPresetInterface(CYUF_GQO* effect) : effect(effect) {}

bool CPresetInterface::loadPresetFile(const char* path)
{
    if (tryLoadPresetFile(path))
        return true;
    CoreFrameMessageBox(ownerFrame, kCoreMessageBoxError, "Load Preset",
                        "%s is not a sidechain preset, or it is damaged. Nothing was loaded.",
                        path != nullptr ? path : "");
    return false;
}

bool CPresetInterface::tryLoadPresetFile(const char* path)
{
    FileChunk file(Tarsel::getPresetFormatFXP());
    file.format.readFile(path, &file.data, &file.size);
    if (file.data == nullptr || file.size <= 0)
        return false;
    // Mode 1 is set only around setChunk and reset to 0 before the result is returned, whatever
    // setChunk answers.
    effect->setPresetFileMode(1);
    const bool taken = effect->setChunk(file.data, file.size);
    effect->setPresetFileMode(0);
    return taken;
}

void CPresetInterface::savePresetFile(const char* path)
{
    trySavePresetFile(path);
}

bool CPresetInterface::trySavePresetFile(const char* path)
{
    effect->setPresetFileMode(1);
    void* data = nullptr;
    const int32_t size = effect->getChunk(&data);
    effect->setPresetFileMode(0);
    const bool written =
        data != nullptr && size > 0 && Tarsel::getPresetFormatFXP().writeFile(path, data, size) == 0;
    if (!written)
        CoreFrameMessageBox(ownerFrame, kCoreMessageBoxError, "Save Preset", "The preset could not be saved as %s.",
                            path != nullptr ? path : "");
    // The rescan runs whether or not the write succeeded.
    rescan();
    return written;
}

bool CPresetInterface::acceptsFile(const char* path)
{
    std::string extension = CoreGetFileExtension(std::string(path != nullptr ? path : ""));
    for (char& c : extension)
    {
        // Only ASCII letters are lower-cased. The wanted extension is compared exactly as given,
        // so it matches only if it is lower case.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    const char* wanted = getFileExtension();
    return wanted != nullptr && extension == wanted;
}

void CPresetInterface::presetSelected(const char* name)
{
    effect->setProgramName(name);
}

void CPresetInterface::renamePreset(int index, const char* newName)
{
    const char* path = getPresetFilePath(index);
    if (path == nullptr || newName == nullptr)
        return;
    const std::string oldName = baseNameOf(path);
    std::string name = newName;
    // A prefix counts when the third character is a dash and something follows it: "05-Kick" keeps
    // "05-" before the new name, while "Kick" is renamed as given.
    if (oldName.size() > 3 && oldName[2] == '-')
        name = oldName.substr(0, 3) + newName;
    Vesk::IPresetInterface::renamePreset(index, name.c_str());
}

bool CPresetInterface::writeProgramFile(const char* folder, const void* data, int32_t size, int32_t index)
{
    if (folder == nullptr || data == nullptr || size <= 0 || isLegacyChunk(data, size))
        return false;
    // The store may hand out pointers into its own buffers: parse a copy.
    const auto* bytes = static_cast<const uint8_t*>(data);
    const std::vector<uint8_t> copy(bytes, bytes + size);
    programStore.reset();
    programStore.setTag(YUF_GQO_Chunk::kProgramTag);
    // Only chunks accepted under the program tag are written, and the file name comes from the
    // parsed preset name.
    if (programStore.parse(copy.data(), size) != Tarsel::CChunkStore::kAccepted)
        return false;
    // Example: index 4 gives "05-", and a negative index gives no prefix.
    std::string fileName = index >= 0 ? CoreFormatString("%02i-", index + 1) : std::string();
    fileName += makePresetFileNameComponent(programStore.getPresetName().c_str());
    const char* extension = getFileExtension();
    const std::string path = makePresetPathInFolder(folder, fileName, extension != nullptr ? extension : "");
    if (path.empty())
        return false;
    return Tarsel::getPresetFormatFXP().writeFile(path.c_str(), copy.data(), size) == 0;
}

int32_t CPresetInterface::writeBankPrograms(const std::string& folder, const void* data, int32_t size)
{
    int32_t written = 0;
    // Legacy banks go through a fresh converter. Slot i becomes file number i + 1, and empty slots
    // are skipped.
    if (isLegacyChunk(data, size))
    {
        CPresetConverter_V2 converter;
        converter.addChunk(data, size);
        for (int32_t i = 0; i < converter.getChunkCount(); ++i)
        {
            const void* chunk = nullptr;
            const int32_t chunkSize = converter.getChunk(i, &chunk);
            if (chunk != nullptr && chunkSize > 0 && writeProgramFile(folder.c_str(), chunk, chunkSize, i))
                ++written;
        }
        return written;
    }
    bankStore.reset();
    bankStore.setTag(YUF_GQO_Chunk::kBankTag);
    if (bankStore.parse(data, size) != Tarsel::CChunkStore::kAccepted)
        return written;
    const void* countText = nullptr;
    bankStore.findRecord(YUF_GQO_Chunk::kNumPresets, &countText);
    if (countText == nullptr)
        return written;
    // A count beyond the records the bank holds cannot name more programs.
    const long count = std::min<long>(std::strtol(bankStore.getText(YUF_GQO_Chunk::kNumPresets).c_str(), nullptr, 10),
                                      bankStore.getRecordCount());
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string record = CoreFormatString(YUF_GQO_Chunk::kProgramRecordFormat, int(i));
        const void* chunk = nullptr;
        const int32_t chunkSize = bankStore.findRecord(record.c_str(), &chunk);
        if (chunk != nullptr && chunkSize > 0 && writeProgramFile(folder.c_str(), chunk, chunkSize, i))
            ++written;
    }
    bankStore.reset();
    return written;
}

bool CPresetInterface::loadBankFromMemory(const char* folder, const void* data, int32_t size)
{
    if (folder == nullptr || data == nullptr || size <= 0)
        return false;
    CoreCreateDirectoryTree(folder);
    // Returns true once the folder exists, even when no program was written.
    writeBankPrograms(folder, data, size);
    return true;
}

bool CPresetInterface::loadBankFile(const char* path)
{
    // True for any bank file that could be read, even one that yielded no program.
    return importBank(path, true) >= 0;
}

int32_t CPresetInterface::importBankFile(const char* path)
{
    return importBank(path, false);
}

int32_t CPresetInterface::importBank(const char* path, bool keepEmptyFolder)
{
    FileChunk file(Tarsel::getPresetFormatFXB());
    file.format.readFile(path, &file.data, &file.size);
    if (file.data == nullptr || file.size <= 0)
        return -1;
    // The bank's programs go to a sub-folder named after the file, as one group of the list.
    // A safe component stays inside the preset folder.
    const std::string folder =
        std::string(effect->getPresetFolder()) + makePresetFileNameComponent(baseNameOf(path).c_str()) + "/";
    // Checked before the folder is created, so only a folder made by this call can be removed.
    const bool existed = CoreIsDirectory(folder.c_str());
    CoreCreateDirectoryTree(folder.c_str());
    const int32_t written = writeBankPrograms(folder, file.data, file.size);
    if (written == 0 && !existed && !keepEmptyFolder)
    {
        std::error_code ignored;
        // With the error_code overload, std::filesystem::remove deletes a directory only when it
        // is empty and reports failure instead of throwing.
        std::filesystem::remove(folder, ignored); // only ever an empty folder
    }
    return written;
}

void CPresetInterface::loadDefaultBank()
{
    // The resource is a bank file: its header, then the bank chunk.
    const std::vector<uint8_t> bank = Tarsel::copyModuleResource(kFactoryBankResource);
    // A resource no longer than the FXB header gives nothing. Otherwise the bank chunk is passed
    // on without the header's bytes.
    if (bank.size() > size_t(Tarsel::CPresetFormatFXB::kHeaderSize))
        loadBankFromMemory(effect->getPresetFolder(), bank.data() + Tarsel::CPresetFormatFXB::kHeaderSize,
                           int32_t(bank.size()) - Tarsel::CPresetFormatFXB::kHeaderSize);
}
