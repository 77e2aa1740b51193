#pragma once
// The front of every file operation that takes a printf format and its arguments in place of a
// path. Outside text (names typed by the user, paths from files) goes in as an argument of "%s",
// never as the format.

#include <cstdarg>
#include <cstddef>

// A formatted path stays below this many bytes, terminator included.
constexpr size_t kCoreFormattedPathSize = 260;

// Formats the path into path (kCoreFormattedPathSize bytes). False, with path empty, when the
// format is null, formatting fails or the path would not fit: an operation then acts on nothing
// rather than on a cut path that names something else.
bool CoreVFormatPath(char* path, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
