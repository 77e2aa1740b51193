#pragma once
// printf-style formatting and number parsing for the whole system.
//
// Hosts call setlocale(LC_ALL, ""), which would turn "3.0" into "3,0" in the C library's own
// printf and make strtod stop at the '.'. Everything here runs under the C locale for the calling
// thread only, so number texts (parameter texts, preset records, file sizes) read and write the
// same everywhere. Outside text (names, paths, typed text) is passed as an argument of "%s",
// never as the format.

#include <cstdarg>
#include <cstddef>
#include <string>

#define CORE_PRINTF_LIKE(formatIndex, firstArgument)                                                         \
    __attribute__((format(printf, formatIndex, firstArgument)))

// The formatted text, up to its first zero byte. A null format gives the empty text.
std::string CoreFormatString(const char* format, ...) CORE_PRINTF_LIKE(1, 2);
std::string CoreVFormatString(const char* format, va_list args) CORE_PRINTF_LIKE(1, 0);

// Appends the formatted text (up to its first zero byte) to target.
void CoreAppendFormat(std::string& target, const char* format, ...) CORE_PRINTF_LIKE(2, 3);
void CoreVAppendFormat(std::string& target, const char* format, va_list args) CORE_PRINTF_LIKE(2, 0);

// Formats into a caller's array of size bytes, cutting the text to size-1 bytes; out is always
// terminated when size > 0. Returns the length the whole text has (more than size-1 when it was
// cut), or -1 when formatting failed (out then holds the empty text).
int CoreFormatToBuffer(char* out, size_t size, const char* format, ...) CORE_PRINTF_LIKE(3, 4);
int CoreVFormatToBuffer(char* out, size_t size, const char* format, va_list args) CORE_PRINTF_LIKE(3, 0);

// The value, or +0 when "%.*f" with that many decimals prints it as nothing but zeros (-0.0 and
// a value that rounds away alike): a number text then reads as zero itself reads, never "-0.00".
double CoreZeroIfShownAsZero(double value, int decimals);

// The leading decimal number of text, read as strtod reads it in the C locale (leading blanks,
// sign, '.', exponent); 0 when the text does not start with a number or is null. When end is
// given it receives the position after the number (text itself when there was none).
double CoreParseNumber(const char* text, const char** end = nullptr);
