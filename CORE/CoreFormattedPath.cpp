/*
 * Formats a path into a kCoreFormattedPathSize array and refuses any result that was cut, so that
 * a file operation never receives the truncated prefix of a longer path.
 */
#include "CORE/CoreFormattedPath.h"

#include "CORE/CoreFormat.h"

bool CoreVFormatPath(char* path, const char* format, va_list args)
{
    path[0] = '\0';
    if (!format)
        return false;
    const int length = CoreVFormatToBuffer(path, kCoreFormattedPathSize, format, args);
    // CoreVFormatToBuffer returns the full length even when it cuts: a 300-byte path returns 300,
    // which is not below 260, so it is refused.
    if (length < 0 || static_cast<size_t>(length) >= kCoreFormattedPathSize)
    {
        path[0] = '\0';
        return false;
    }
    return true;
}
