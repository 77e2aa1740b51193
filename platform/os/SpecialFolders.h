#pragma once

#include <string>

namespace Os
{

// The folders that stand in for the shell's special folders. Each is an absolute path without
// a trailing '/', or empty when it cannot be found. The environment variable of the same XDG
// name overrides each one (tests set them to temporary folders).

// XDG_DESKTOP_DIR, else the desktop of the user's XDG user directories, else $HOME/Desktop.
std::string desktopFolder();
// XDG_DOCUMENTS_DIR, else the documents folder of the user directories, else $HOME/Documents.
std::string documentsFolder();
// XDG_DATA_HOME, else $HOME/.local/share.
std::string dataHomeFolder();
// XDG_CACHE_HOME, else $HOME/.cache.
std::string cacheHomeFolder();
// XDG_CONFIG_HOME, else $HOME/.config.
std::string configHomeFolder();
// The user's home folder: $HOME, else the password database's entry.
std::string homeFolder();

// The full path of the shared library (or program) this code was linked into.
std::string modulePath();

} // namespace Os
