#pragma once
// File operations that take a printf format and its arguments in place of a path. The formatted
// path stays below 260 bytes; a longer one fails the operation. Outside text goes in as an
// argument of "%s", never as the format. Failures show only in the results.

#include "CORE/CoreFormat.h"

#include <cstdint>

// 1 when the folder was created, 0 otherwise (also when it existed).
int CoreCreateDirectoryF(const char* format, ...) CORE_PRINTF_LIKE(1, 2);

// Creates every folder along the path (a drive such as "C:" is skipped); the result is that of
// creating the full path, so a folder that existed already gives 0.
int CoreCreateDirectoryTreeF(const char* format, ...) CORE_PRINTF_LIKE(1, 2);

// 1 when the file was deleted, else 0.
int CoreDeleteFileF(const char* format, ...) CORE_PRINTF_LIKE(1, 2);

// 1 when the empty folder was removed, else 0.
int CoreRemoveDirectoryF(const char* format, ...) CORE_PRINTF_LIKE(1, 2);

// Deletes the folder with all its content, carrying on past entries it cannot delete; the result
// is that of removing the folder itself (1 removed, 0 not). Links are removed, never followed.
int CoreDeleteDirectoryTreeF(const char* format, ...) CORE_PRINTF_LIKE(1, 2);

// The access bits of CoreGetFileAccess: 8 exists, 4 read, 2 write, 1 execute; 0 when missing.
int CoreGetFileAccessF(const char* format, ...) CORE_PRINTF_LIKE(1, 2);

// Last modification in seconds since 1970-01-01 UTC; 0 when the status cannot be read.
int64_t CoreGetFileTimeF(const char* format, ...) CORE_PRINTF_LIKE(1, 2);

// The run-time library's access test: mode 0 exists, 2 write, 4 read, 6 read and write.
// 0 when granted, -1 otherwise (also for any other mode).
int CoreAccessF(const char* format, int mode, ...) CORE_PRINTF_LIKE(1, 3);
