/*
 * Runs one modal file dialog per request and hands the chosen path to the effect's preset store.
 * runFileDialog picks the title and extension, prepareDialog resets the shared selector, the path
 * is completed and checked, and load or save makes the store call, shows any error box and, only
 * on success, writes the path under the settings key the constructor formats.
 */
#include "editor/PresetIOHandler.h"

#include "CORE/CoreFileSystem.h"
#include "CORE/CoreMessageBox.h"
#include "CORE/CorePath.h"
#include "CORE/CoreRegistry.h"
#include "effect/YUF_GQO.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* kMakerWord = "ORLESTA";
constexpr const char* kProductName = "YUF Duckband";
constexpr const char* kLastPresetValue = "LastPresetFileName";
constexpr const char* kLastBankValue = "LastBankFileName";

struct DialogKind
{
    const char* title;
    const char* extension; // with its dot
};

// By operation (load, save) and file kind (preset, bank).
constexpr DialogKind kDialogs[2][2] = {
    {{"Load Sidechain Preset", ".gqo"}, {"Load Sidechain Bank", ".fxb"}},
    {{"Save Sidechain Preset", ".gqo"}, {"Save Sidechain Bank", ".fxb"}},
};

// Built on first use; a dialog gets a copy of its kind's one filter.
const Vesk::FileTypeFilter& filterOf(int32_t bank)
{
    // Function-local statics, so each filter is built once, on the first dialog that needs it, and
    // reused by every later one.
    static const Vesk::FileTypeFilter preset("Sidechain Preset", "gqo", "gqo");
    static const Vesk::FileTypeFilter bankFilter("Sidechain Bank", "fxb", "fxb");
    return bank ? bankFilter : preset;
}

const DialogKind& dialogOf(int32_t operation, int32_t bank)
{
    // Any operation but save picks the load row and any non-zero bank the bank column, so unlisted
    // values still land on a valid entry.
    return kDialogs[operation == CPresetIOHandler::kOperationSave ? 1 : 0][bank ? 1 : 0];
}
} // namespace

CPresetIOHandler::CPresetIOHandler(Vesk::CFrame* ownerFrame)
    : ownerFrame_(ownerFrame), selector_(new Vesk::CFileSelector(ownerFrame))
{
    // The key is formed once from the maker word and the product name; load and save write the
    // last file names under it.
    CoreFormatRegistryKey(registryKey_, kMakerWord, kProductName);
}

CPresetIOHandler::~CPresetIOHandler()
{
    delete selector_;
}

void CPresetIOHandler::prepareDialog(const char* title, int32_t operation, int32_t bank)
{
    (void)operation; // the mode is chosen when the dialog runs
    // The selector is shared by every dialog, so clearing it first keeps file types from an
    // earlier dialog from piling up.
    selector_->clear();
    folder_[0] = 0;
    selector_->addFileType(filterOf(bank));
    // The effect's own preset folder, never a made-up one: a missing value is stored as the
    // effect itself would store it.
    const std::string folder = getPresetFolder(kProductName, makeDefaultPresetFolder().c_str());
    // Copies at most 1023 bytes and terminates explicitly, since strncpy adds no terminator when
    // the source fills the count; a longer folder is cut short.
    std::strncpy(folder_, folder.c_str(), kPathCapacity - 1);
    folder_[kPathCapacity - 1] = 0;
    selector_->setInitialDirectory(folder_, false);
    selector_->setTitle(title ? title : "");
}

bool CPresetIOHandler::runFileDialog(int32_t operation, int32_t bank)
{
    const DialogKind& kind = dialogOf(operation, bank);
    prepareDialog(kind.title, operation, bank);
    const Vesk::FileSelectorMode mode =
        operation == kOperationSave ? Vesk::kFileSelectorSave : Vesk::kFileSelectorOpen;
    // A cancelled dialog returns here, before any path is looked at.
    if (!selector_->runDialog(mode))
        return false;
    const std::vector<std::string> chosen = selector_->getSelectedFiles();
    if (chosen.empty() || chosen.front().empty())
        return false;
    std::string path = chosen.front();
    // A name typed without the kind's extension gets it, so bright becomes bright.gqo for a
    // preset; a name already ending in it is kept.
    if (!CoreHasExtension(path.c_str(), kind.extension))
        path += kind.extension;
    // Checked after the extension is added, since adding it can push a path past the limit; 1023
    // bytes is the longest accepted.
    if (path.size() >= kPathCapacity)
    {
        CoreFrameMessageBox(ownerFrame_, kCoreMessageBoxError, kind.title,
                            "The chosen path is longer than %d bytes; nothing was done.", int(kPathCapacity - 1));
        return false;
    }
    // Checked only after the user has chosen a path, and a missing effect shows no error box.
    if (!effect_)
        return false;
    return operation == kOperationSave ? save(path.c_str(), bank) : load(path.c_str(), bank);
}

bool CPresetIOHandler::load(const char* path, int32_t bank)
{
    CPresetInterface& store = effect_->getPresetStore();
    if (!bank)
    {
        if (!store.tryLoadPresetFile(path))
        {
            CoreFrameMessageBox(ownerFrame_, kCoreMessageBoxError, "Load Sidechain Preset",
                                "%s is not a sidechain preset, or it is damaged. Nothing was loaded.", path);
            return false;
        }
        CoreRegWriteString(registryKey_, kLastPresetValue, path);
        return true;
    }
    // The import's result is read as a count: zero or less is a failure and no bank file is
    // remembered.
    if (store.importBankFile(path) <= 0)
    {
        CoreFrameMessageBox(ownerFrame_, kCoreMessageBoxError, "Load Sidechain Bank",
                            "%s is not a sidechain bank, or it is damaged. Nothing was imported.", path);
        return false;
    }
    CoreRegWriteString(registryKey_, kLastBankValue, path);
    return true;
}

bool CPresetIOHandler::save(const char* path, int32_t bank)
{
    // The overwrite question comes before the bank check, so a bank save is refused only after the
    // user agreed to overwrite; answering no returns without a message.
    if (CoreFileExists(path) && !CoreAskYesNo("File Exists", "File %s allready exists, overwrite?", path))
        return false;
    if (bank)
    {
        // The preset store writes no bank files.
        CoreFrameMessageBox(ownerFrame_, kCoreMessageBoxError, "Save Sidechain Bank",
                            "Sidechain banks cannot be saved. Nothing was written to %s.", path);
        return false;
    }
    // A failing preset write returns false with no error box and leaves the remembered preset file
    // unchanged.
    if (!effect_->getPresetStore().trySavePresetFile(path))
        return false;
    CoreRegWriteString(registryKey_, kLastPresetValue, path);
    return true;
}
