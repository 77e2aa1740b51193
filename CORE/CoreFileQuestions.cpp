/*
 * Asks the user, through a question box on the given frame, whether a file may be deleted or
 * overwritten. The file is named by its base name, and by its full path as well when showPath is
 * set.
 */
#include "CORE/CoreFileQuestions.h"

#include "CORE/CoreLegacyFiles.h"
#include "CORE/CoreLegacyPaths.h"

bool CoreConfirmDelete(const char* path, bool showPath, Vesk::CFrame* frame)
{
    const char* name = CoreGetFileBaseName(path);
    if (showPath)
        return CoreFrameMessageBox(frame, kCoreMessageBoxQuestion, "Warning!",
                                   "Do you really want to delete \"%s\" ?\n(%s)", name, path ? path : "");
    return CoreFrameMessageBox(frame, kCoreMessageBoxQuestion, "Warning!",
                               "Do you really want to delete \"%s\" ?", name);
}

bool CoreConfirmOverwrite(const char* path, bool showPath, Vesk::CFrame* frame)
{
    // Nothing to overwrite, so no question is asked and the caller may go ahead.
    if (!Core::Legacy::CoreFileExists(path))
        return true;
    const char* name = CoreGetFileBaseName(path);
    if (showPath)
        return CoreFrameMessageBox(frame, kCoreMessageBoxQuestion, "Preset Exists",
                                   "File \"%s\" alread Exists, overwrite ?\n(%s)", name, path);
    return CoreFrameMessageBox(frame, kCoreMessageBoxQuestion, "Preset Exists",
                               "Preset \"%s\" already exists, overwrite?", name);
}
