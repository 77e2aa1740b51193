#pragma once
// Text operations on UTF-8 paths. '/' and '\' both separate everywhere; results keep the
// separators of their input unless an operation converts them. Nothing here touches the disk
// except CoreIsDirectory.
//
// Buffer forms write into a caller's buffer, which must hold the result: a buffer as long as
// the path (terminator included) always does. A null buffer is left alone.

#include <string>

// Splits a path into drive ("C:"), folder (ending with its separator), name and extension
// (with its dot). Any buffer may be null; without a drive buffer the drive stays at the front
// of the folder.
void CoreSplitPath(const char* path, char* drive, char* folder, char* name, char* extension);

// Drive and folder, trailing separator kept.
char* CoreGetFileFolder(const char* path, char* out);
std::string CoreGetFileFolder(const std::string& path);

// The name without folder, drive and extension.
char* CoreGetFileBaseName(const char* path, char* out);

// The extension with its dot; empty when there is none.
char* CoreGetFileExtension(const char* path, char* out);
std::string CoreGetFileExtension(const std::string& path);

// Name and extension of the last component.
std::string CoreGetFileName(const std::string& path);

// True when the path's extension is one of a '|'-separated list ("fxp|.fxb"); one leading dot
// of each side is ignored and the letters A to Z compare without regard to case.
bool CoreHasFileExtension(const char* path, const char* extensions);

// Appends '/' unless the text already ends with '/' or '\'; an empty text becomes "/".
// The buffer form needs room for one more character.
char* CoreAddTrailingSlash(char* text);
void CoreAddTrailingSlash(std::string& text);

// Separator conversion. Kind 2 turns every '\' into '/'; any other kind every '/' into '\'.
constexpr int kCoreSlashesToForward = 2;
constexpr int kCoreSlashesToBackward = 1;
void CoreConvertSlashes(int kind, std::string& text);
// Copies source into out (which may be source itself) converting the separators. Without an
// out buffer the result goes to a buffer of 2048 bytes of the calling thread, shared by every
// such call on it and cut to fit. A null source gives null.
char* CoreConvertSlashes(int kind, const char* source, char* out);

// The part of path after the base folder, pointing into path; path itself when it does not lie
// below base. Separators compare equal; case counts.
const char* CoreGetRelativePath(const char* base, const char* path);

// True when path names an existing folder (links are followed); one trailing separator is
// ignored.
bool CoreIsDirectory(const char* path);

// False for the characters a file name must not hold: ^ : * . " , / \ [ ] ; | = < >
bool CoreIsValidFileNameChar(char c);

// The name with every invalid file-name character left out (nothing put in their place),
// written to out and returned.
std::string& CoreMakeValidFileName(std::string& out, const char* name);

// True when the path's extension (as CoreGetFileExtension gives it, with its dot) equals
// extension, ASCII case ignored.
bool CoreHasExtension(const char* path, const char* extension);

// Normalises a folder path: '\' becomes '/', doubled separators fold into one, each "/.." takes
// the folder before it away (never the first one), and the path ends with '/'. An empty path
// stays empty. "a\b/../c//d" gives "a/c/d/".
void CoreNormalizeFolderPath(std::string& path);
