#pragma once
// The questions asked before a file is deleted or overwritten.

#include "CORE/CoreMessageBox.h"

// "Do you really want to delete ...?" under "Warning!", naming the file by its base name (and,
// with showPath, by its full path as well); true when the answer is Yes.
bool CoreConfirmDelete(const char* path, bool showPath, Vesk::CFrame* frame);

// True at once when nothing exists at the path; otherwise asks under "Preset Exists" whether to
// overwrite it and is true when the answer is Yes.
bool CoreConfirmOverwrite(const char* path, bool showPath, Vesk::CFrame* frame);
