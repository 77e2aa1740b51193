#pragma once
// The editor's view of a folder of preset files: the files of one folder and of its immediate
// sub-folders (shown as groups), sorted, with a current position, stepping to the next or
// previous preset, and renaming or deleting preset files on disk. Which files are presets, and
// how a preset is loaded and saved, is up to the derived preset store.
//
// User-interface thread only; the class holds no lock.

#include <cstdint>
#include <string>
#include <vector>

namespace Vesk
{

class CFrame;

struct PresetFileEntry
{
    std::string name;     // file name without folder and extension
    std::string filePath; // the full path
    std::string group;    // the sub-folder's name; empty in the preset folder itself
    bool inGroup = false;
};

class IPresetInterface
{
public:
    IPresetInterface() = default;
    virtual ~IPresetInterface() = default;
    IPresetInterface(const IPresetInterface&) = delete;
    IPresetInterface& operator=(const IPresetInterface&) = delete;

    // Keeps a copy of the folder ('/' appended when missing) and scans it.
    virtual void setPresetFolder(const char* path);
    virtual const char* getPresetFolder() { return presetFolder.c_str(); }
    // Rebuilds the list from the folder (which is created when missing); the current index is
    // left as it was.
    virtual void rescan();
    virtual int getPresetCount() { return int(presets.size()); }
    // Step with wrap-around and load; nothing with fewer than two presets.
    virtual void selectNext();
    virtual void selectPrevious();
    virtual int getCurrentIndex() { return currentIndex; }
    // Makes the entry of that path current (the file extension appended when missing); loads
    // nothing.
    virtual void setCurrentByPath(const char* path);
    // Renames the preset's file within its folder. The name becomes one safe file-name
    // component; an existing file is never replaced. Refusals and failures are told to the
    // user and change nothing.
    virtual void renamePreset(int index, const char* newName);
    // Asks, deletes the file and selects a neighbour. A failed delete is told to the user and
    // changes nothing else.
    virtual void deletePreset(int index);
    // The first entry whose path equals path byte for byte; -1 when none or for null.
    virtual int findIndexOfPath(const char* path);
    // Told the name of a preset just loaded.
    virtual void presetSelected(const char* name);
    // Makes the entry current and loads it; presetSelected follows only when the preset was
    // loaded. Out of range does nothing.
    virtual void selectPreset(int index);
    // True when the preset file was loaded into the plug-in; a refused file changes nothing.
    virtual bool loadPresetFile(const char* path) = 0;
    virtual void savePresetFile(const char* path) = 0;
    // True when the file at that full path is a preset; asked once per file during a scan.
    virtual bool acceptsFile(const char* path) = 0;
    // 1 for a preset in a sub-folder, else 0 (also out of range).
    virtual int getPresetValue(int index);
    // The group text; null out of range.
    virtual const char* getPresetGroup(int index);
    // The texts are kept as pointers and must outlive the object.
    virtual void setFileExtension(const char* extension) { fileExtension = extension; }
    virtual const char* getFileExtension() { return fileExtension; }
    virtual void setDefaultPresetName(const char* name) { defaultPresetName = name; }
    virtual const char* getDefaultPresetName() { return defaultPresetName; }
    virtual void clearCurrentIndex() { currentIndex = -1; }

    // Null out of range.
    const char* getPresetFilePath(int index);
    // "Init" out of range.
    const char* getPresetName(int index);
    void clearList() { presets.clear(); }
    // The per-file step of a scan: adds the file when acceptsFile takes it.
    void addPresetFile(const char* folder, const char* fileName);

protected:
    bool inRange(int index) const { return index >= 0 && index < int(presets.size()); }

    // The frame whose window parents the questions and messages; none by default.
    CFrame* ownerFrame = nullptr;

private:
    void scanFolder(const std::string& folder, bool subFolders);
    void sortPresets();

    const char* fileExtension = ".fxp";
    const char* defaultPresetName = "Preset";
    std::string presetFolder;
    int currentIndex = -1;
    std::vector<PresetFileEntry> presets;
};

// Display order: presets in sub-folders first; then the full paths compared byte by byte
// without regard to ASCII case, bytes from 0x80 up before every ASCII byte, a prefix first.
bool comparePresetEntries(const PresetFileEntry& a, const PresetFileEntry& b);

} // namespace Vesk
