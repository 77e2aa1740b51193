#pragma once
// Where the system's special folders are, the module's own path, starting programs, opening
// files and addresses, and the millisecond tick count. Texts are UTF-8 with '/' separators.

#include <cstddef>
#include <cstdint>

namespace Vesk
{
class CFrame;
}

// Which special folder: 0 the user's desktop, 1 the folder that stands for the common program
// files of 32-bit programs (the base of the default preset folder; $XDG_DATA_HOME here),
// 2 the documents folder, 3 the folder for shared application data ($XDG_CACHE_HOME here).
using CoreSpecialFolderKind = int;
constexpr CoreSpecialFolderKind kCoreFolderDesktop = 0;
constexpr CoreSpecialFolderKind kCoreFolderCommonProgramFilesX86 = 1;
constexpr CoreSpecialFolderKind kCoreFolderCommonDocuments = 2;
constexpr CoreSpecialFolderKind kCoreFolderCommonAppData = 3;

// Writes the folder with a trailing '/', followed by subFolder as it is when one is given, and
// returns out. Another kind, or a folder that cannot be found, gives the empty text. out must
// hold the path and the sub-folder; without one (null) a 4 KB buffer of the calling thread is
// used, which the thread's next such call overwrites.
char* CoreGetSpecialFolder(char* out, CoreSpecialFolderKind kind, const char* subFolder);

// out holds kCoreModulePathSize bytes. The full path of the module file; the empty text when it
// cannot be found or does not fit.
constexpr size_t kCoreModulePathSize = 1024;
void CoreGetModulePath(char* out);
// The same path up to its last '/', without that '/'.
void CoreGetModuleFolder(char* out);

// Starts a program from a command line split as Windows splits one (blanks separate, double
// quotes group), never through a shell; does not wait for it. True when it was started.
bool CoreStartProcess(const char* commandLine);

// Opens a file or folder with the desktop's default program, or an http or https address in the
// browser. Other kinds of address are refused. Nothing is reported.
void CoreShellOpen(const char* pathOrAddress);
// The same for an action of the frame's editor, named by title: where nothing can open it, the
// user is told why (CoreFrameSayWhy) and nothing is started.
void CoreFrameShellOpen(Vesk::CFrame* frame, const char* title, const char* pathOrAddress);

// Milliseconds since the system started; wraps after about 49.7 days.
std::uint32_t CoreGetTickCount();
