#pragma once
// The effect's preset store: the preset files (".gqo", one program each in the program-file
// layout) of the preset folder that the editor browses, loading and saving them, and turning a
// bank (a bank file, or the factory bank built into the module) into one preset file per
// program. The list itself is the preset interface's.
//
// User-interface thread only.

#include "framework/ChunkStore.h"
#include "gui/controls/preset/PresetInterface.h"

#include <cstdint>
#include <string>

class CYUF_GQO;

class CPresetInterface : public Vesk::IPresetInterface
{
public:
    explicit CPresetInterface(CYUF_GQO* effect);

    // Reads a program file and applies its program in preset-file mode (system settings stay).
    // A file that holds no program the effect takes changes nothing, is told to the user and
    // answers false.
    bool loadPresetFile(const char* path) override;
    // The same without telling the user.
    bool tryLoadPresetFile(const char* path);
    // Writes the current program (without system settings) as a program file, replacing one of
    // that name, and rescans. A file that cannot be written is told to the user.
    void savePresetFile(const char* path) override;
    // The same; false when the file could not be written.
    bool trySavePresetFile(const char* path);
    // The path's extension, lower-cased, equals the file extension.
    bool acceptsFile(const char* path) override;
    // The effect's program name becomes the name without its number prefix.
    void presetSelected(const char* name) override;
    // A numbered preset keeps its number: "05-Kick" renamed to "Boom" becomes "05-Boom".
    void renamePreset(int index, const char* newName) override;

    // Writes every program of a bank file into a sub-folder of the effect's preset folder named
    // after the file. False only when the file yields no bank.
    bool loadBankFile(const char* path);
    // The same, counting: the programs written, -1 when the file yields no bank. A sub-folder
    // made for a bank that gave no program is removed again.
    int32_t importBankFile(const char* path);
    // Writes the programs of the module's factory bank into the effect's preset folder.
    void loadDefaultBank();
    // Writes every program of a bank chunk (current or legacy) into folder, which is created.
    bool loadBankFromMemory(const char* folder, const void* data, int32_t size);
    // Writes one program chunk as a preset file in folder, named "%02i-" (index + 1, when index
    // is 0 or more) followed by the program's name made safe as a file name. Legacy and
    // rejected chunks are not written: false.
    bool writeProgramFile(const char* folder, const void* data, int32_t size, int32_t index);

private:
    // The number of programs written.
    int32_t writeBankPrograms(const std::string& folder, const void* data, int32_t size);
    int32_t importBank(const char* path, bool keepEmptyFolder);

    CYUF_GQO* effect;
    Tarsel::CChunkStore bankStore;
    Tarsel::CChunkStore programStore;
};
