#pragma once
// Names of presets and banks become file names inside the preset folder. A name comes from a
// chunk or from typed text, so it is made into one harmless file-name component first: it can
// neither climb out of the folder nor hide itself nor hold characters other systems refuse.

#include <string>

// The name as one file-name component: separators, control characters and the characters
// Windows refuses (: * ? " < > |) become '_', as do leading dots; an empty result is "_".
std::string makePresetFileNameComponent(const char* name);

// folder + component + extension, when that path names an entry directly inside the folder
// (the folder keeps its trailing '/'); the empty text otherwise.
std::string makePresetPathInFolder(const std::string& folder, const std::string& component,
                                   const std::string& extension);
