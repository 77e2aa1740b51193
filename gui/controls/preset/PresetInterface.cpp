/*
 * Keeps a sorted list of the preset files found in one folder and its immediate sub-folders, with
 * a current index that the list itself does not track. rescan empties the list, has scanFolder
 * walk the folder, routes each file through addPresetFile and the derived acceptsFile, then
 * stable-sorts by comparePresetEntries. Because rescan leaves currentIndex as it was, renaming and
 * deleting copy what they need from an entry before rescanning and set the index again afterwards.
 * Selecting makes an entry current, loads it through the derived loadPresetFile and only then
 * calls presetSelected.
 */
#include "gui/controls/preset/PresetInterface.h"

#include "CORE/CoreDirectoryIterator.h"
#include "CORE/CoreFileQuestions.h"
#include "CORE/CoreFileSystem.h"
#include "CORE/CoreMessageBox.h"
#include "CORE/CorePath.h"
#include "gui/controls/preset/PresetFileName.h"
#include "platform/os/OsFileSystem.h"

#include <algorithm>
#include <cstdint>

namespace Vesk
{

namespace
{

// A byte as the sort sees it: ASCII upper-cased, everything from 0x80 up negative.
int sortKey(char c)
{
    // Example: 'b' (0x62) maps to 'B' (66), so case does not matter; 0xC3 maps to int8_t -61,
    // below every ASCII key from 0 to 127.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80)
        return static_cast<int8_t>(byte);
    return (byte >= 'a' && byte <= 'z') ? byte - 'a' + 'A' : byte;
}

bool isFolderName(const char* name)
{
    // A leading '/' marks a sub-folder; scanFolder strips it with name + 1.
    return name[0] == '/';
}

bool isDotEntry(const char* name)
{
    // Skipping these keeps the scan out of the folder itself and its parent.
    return std::string_view(name) == "/." || std::string_view(name) == "/..";
}

} // namespace

bool comparePresetEntries(const PresetFileEntry& a, const PresetFileEntry& b)
{
    // Any entry in a sub-folder precedes every entry of the preset folder itself.
    if (a.inGroup != b.inGroup)
        return a.inGroup;
    const std::string& x = a.filePath;
    const std::string& y = b.filePath;
    const size_t common = std::min(x.size(), y.size());
    // Example: "/p/ab" and "/p/AB.fxp" match over their first five bytes, so the shorter path
    // comes first; paths that differ only in ASCII case compare equal, and the stable sort keeps
    // their scan order.
    for (size_t i = 0; i < common; ++i)
    {
        const int kx = sortKey(x[i]);
        const int ky = sortKey(y[i]);
        if (kx != ky)
            return kx < ky;
    }
    return x.size() < y.size();
}

void IPresetInterface::setPresetFolder(const char* path)
{
    // A null path gives the empty text, for which rescan leaves the list empty.
    presetFolder = path != nullptr ? path : "";
    if (!presetFolder.empty() && presetFolder.back() != '/')
        presetFolder += '/';
    rescan();
}

void IPresetInterface::rescan()
{
    presets.clear();
    // An empty folder text would scan the process's current folder.
    if (presetFolder.empty())
        return;
    CoreCreateDirectoryTree(presetFolder.c_str());
    // true lets this one call take sub-folders as groups.
    scanFolder(presetFolder, true);
    sortPresets();
}

void IPresetInterface::scanFolder(const std::string& folder, bool subFolders)
{
    CoreDirectoryIterator iterator(folder.c_str(), false, 0);
    char name[CoreDirectoryIterator::kNameBufferSize];
    while (iterator.next(name))
    {
        // Hidden entries come back as empty names.
        if (name[0] == '\0' || isDotEntry(name))
            continue;
        // Top-level files pass the folder text unchanged, so addPresetFile can tell them from
        // grouped files by comparing it with presetFolder.
        if (!isFolderName(name))
            addPresetFile(folder.c_str(), name);
        else if (subFolders)
            scanFolder(iterator.getFolderPath() + (name + 1), false);
    }
}

void IPresetInterface::sortPresets()
{
    std::stable_sort(presets.begin(), presets.end(), comparePresetEntries);
}

void IPresetInterface::addPresetFile(const char* folder, const char* fileName)
{
    if (folder == nullptr || fileName == nullptr)
        return;
    PresetFileEntry entry;
    entry.filePath = folder;
    // Example: with presetFolder "/p/", top-level files arrive with "/p/" and stay ungrouped; a
    // folder such as "/p/Bass" differs, giving group "Bass" and the path "/p/Bass/" plus the file
    // name.
    entry.inGroup = entry.filePath != presetFolder;
    if (entry.inGroup)
    {
        const size_t separator = entry.filePath.find_last_of("/\\");
        entry.group = separator == std::string::npos ? "ErrorGroup" : entry.filePath.substr(separator + 1);
        entry.filePath += '/';
    }
    entry.filePath += fileName;
    // A file the derived store refuses is left out of the list.
    if (!acceptsFile(entry.filePath.c_str()))
        return;
    // The base name is no longer than the path, so the path's size plus a terminator holds it;
    // taking name from c_str() drops the zero padding.
    std::string baseName(entry.filePath.size() + 1, '\0');
    CoreGetFileBaseName(entry.filePath.c_str(), baseName.data());
    entry.name = baseName.c_str();
    presets.push_back(std::move(entry));
}

void IPresetInterface::selectNext()
{
    const int count = getPresetCount();
    if (count < 2)
        return;
    // Example: with 3 presets, index 2 wraps to 0, and with no current preset (-1) the first is
    // selected.
    selectPreset((getCurrentIndex() + 1) % count);
}

void IPresetInterface::selectPrevious()
{
    const int count = getPresetCount();
    if (count < 2)
        return;
    // Truncating division keeps the dividend's sign: -1 stays -1 and wraps to the last entry.
    int index = (getCurrentIndex() - 1) % count;
    // With no current preset, -2 % count is negative too, so it also selects the last entry.
    if (index < 0)
        index = count - 1;
    selectPreset(index);
}

void IPresetInterface::setCurrentByPath(const char* path)
{
    std::string candidate = path != nullptr ? path : "";
    const char* extension = getFileExtension();
    if (extension != nullptr && !CoreHasExtension(candidate.c_str(), extension))
        candidate += extension;
    // A path not in the list leaves the current index unchanged.
    const int index = findIndexOfPath(candidate.c_str());
    if (index >= 0)
        currentIndex = index;
}

void IPresetInterface::renamePreset(int index, const char* newName)
{
    if (!inRange(index) || newName == nullptr)
        return;
    // Copies, because rescan below rebuilds the list and the failure message needs the old name.
    const std::string oldPath = presets[size_t(index)].filePath;
    const std::string oldName = presets[size_t(index)].name;
    const std::string folder = CoreGetFileFolder(oldPath);
    const std::string component = makePresetFileNameComponent(newName);
    // The file stays in its folder and keeps its old extension; an empty result means the name
    // cannot form an entry directly in that folder.
    const std::string newPath = makePresetPathInFolder(folder, component, CoreGetFileExtension(oldPath));
    if (newPath.empty())
    {
        CoreFrameMessageBox(ownerFrame, kCoreMessageBoxError, "Rename Preset",
                            "\"%s\" cannot be used as a preset name.", newName);
        return;
    }
    // When cleanup yields the same path, nothing is renamed, but the list is still rescanned and
    // the current entry set again.
    if (newPath != oldPath)
    {
        // A taken name is reported by name before any rename is tried.
        if (CoreFileExists(newPath.c_str()))
        {
            CoreFrameMessageBox(ownerFrame, kCoreMessageBoxError, "Rename Preset",
                                "A preset named \"%s\" already exists.", component.c_str());
            return;
        }
        if (!Os::renameNoReplace(oldPath.c_str(), newPath.c_str()))
        {
            CoreFrameMessageBox(ownerFrame, kCoreMessageBoxError, "Rename Preset",
                                "The preset \"%s\" could not be renamed.", oldName.c_str());
            return;
        }
    }
    // The new path is in the list only after rescan, so setCurrentByPath must follow it; nothing
    // is loaded.
    rescan();
    setCurrentByPath(newPath.c_str());
}

void IPresetInterface::deletePreset(int index)
{
    if (!inRange(index))
        return;
    // Copied because rescan replaces the list; the failure message below can still read the entry,
    // since the list is unchanged until then.
    const std::string path = presets[size_t(index)].filePath;
    if (!CoreConfirmDelete(path.c_str(), true, ownerFrame))
        return;
    if (!Os::deleteFile(path.c_str()))
    {
        CoreFrameMessageBox(ownerFrame, kCoreMessageBoxError, "Delete Preset",
                            "The preset \"%s\" could not be deleted.", presets[size_t(index)].name.c_str());
        return;
    }
    // The old current index decides, not the deleted one.
    currentIndex = std::max(getCurrentIndex() - 1, 0);
    rescan();
    // An empty list gives -1, for which selectPreset does nothing.
    if (getPresetCount() == 0)
        currentIndex = -1;
    selectPreset(getCurrentIndex());
}

int IPresetInterface::findIndexOfPath(const char* path)
{
    if (path == nullptr)
        return -1;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // Byte-exact, so a path differing only in case or separator style is not found.
        if (presets[i].filePath == path)
            return int(i);
    }
    return -1;
}

void IPresetInterface::presetSelected(const char*) {}

void IPresetInterface::selectPreset(int index)
{
    if (!inRange(index))
        return;
    // Set before loading, so a refused file still becomes current.
    currentIndex = index;
    // Loading may rescan; the path is held apart from the list.
    const std::string path = presets[size_t(index)].filePath;
    // A refused file keeps the plug-in's program, and with it its name.
    if (!loadPresetFile(path.c_str()))
        return;
    // Read by index after loading; getPresetName gives "Init" when the list no longer holds that
    // index.
    const std::string name = getPresetName(index);
    presetSelected(name.c_str());
}

int IPresetInterface::getPresetValue(int index)
{
    return inRange(index) && presets[size_t(index)].inGroup ? 1 : 0;
}

const char* IPresetInterface::getPresetGroup(int index)
{
    return inRange(index) ? presets[size_t(index)].group.c_str() : nullptr;
}

const char* IPresetInterface::getPresetFilePath(int index)
{
    return inRange(index) ? presets[size_t(index)].filePath.c_str() : nullptr;
}

const char* IPresetInterface::getPresetName(int index)
{
    return inRange(index) ? presets[size_t(index)].name.c_str() : "Init";
}

} // namespace Vesk
