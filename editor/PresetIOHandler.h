#pragma once
// The file dialogs behind the effect editor's memory button: load a preset file, save the
// current program as one, import a bank file. Each asks for a path with the file selector (in
// the preset folder at first, later in the folder used last), completes the file kind's
// extension, asks before overwriting, hands the path to the effect's preset store and remembers
// the last file in the settings store ("LastPresetFileName", "LastBankFileName").
//
// A file the store cannot take is refused with an error box and changes nothing, and no last
// file is remembered for it. User-interface thread only; the dialogs are modal. The memory
// switch owns one through its preset-file actions.

#include "editor/PresetFileActions.h"
#include "gui/controls/FileSelector.h"

#include <cstddef>
#include <cstdint>

class CYUF_GQO;

namespace Vesk
{
class CFrame;
}

class CPresetIOHandler : public IPresetFileActions
{
public:
    static constexpr size_t kPathCapacity = 1024;
    static constexpr size_t kRegistryKeySize = 256;

    enum Operation : int32_t
    {
        kOperationLoad = 1,
        kOperationSave = 2,
    };
    enum FileKind : int32_t
    {
        kFilePreset = 0,
        kFileBank = 1,
    };

    // The frame's window owns the dialogs and message boxes (none for a null frame).
    explicit CPresetIOHandler(Vesk::CFrame* ownerFrame);
    ~CPresetIOHandler() override;
    CPresetIOHandler(const CPresetIOHandler&) = delete;
    CPresetIOHandler& operator=(const CPresetIOHandler&) = delete;

    // Without an effect the dialogs run but nothing is loaded or saved.
    void setEffect(CYUF_GQO* effect) { effect_ = effect; }
    CYUF_GQO* getEffect() const { return effect_; }

    void loadPreset() override { runFileDialog(kOperationLoad, kFilePreset); }
    void savePresetAs() override { runFileDialog(kOperationSave, kFilePreset); }
    void importBank() override { runFileDialog(kOperationLoad, kFileBank); }
    // Asks for a path and before overwriting, then tells the user that banks are not saved.
    void saveBank() { runFileDialog(kOperationSave, kFileBank); }

    // True when a file was loaded, imported or saved.
    bool runFileDialog(int32_t operation, int32_t bank);
    // The selector made ready for a dialog: one file type, the start folder and the title.
    void prepareDialog(const char* title, int32_t operation, int32_t bank);

    Vesk::CFileSelector* getFileSelector() const { return selector_; }
    const char* getRegistryKey() const { return registryKey_; }
    const char* getFolderText() const { return folder_; }

private:
    bool load(const char* path, int32_t bank);
    bool save(const char* path, int32_t bank);

    char folder_[kPathCapacity] = {};
    CYUF_GQO* effect_ = nullptr;
    Vesk::CFrame* ownerFrame_;
    Vesk::CFileSelector* selector_;
    char registryKey_[kRegistryKeySize] = {};
};
