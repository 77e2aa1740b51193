#pragma once
// Text functions on terminated char arrays (UTF-8). Every rule counts bytes and changes case
// only for A-Z and a-z. Outputs go to caller's arrays, which must hold the result.

#include <cstdint>

// h = 5381, then h = h * 33 + the lower-case form of each byte, modulo 2^32.
uint32_t CoreHashNoCase(const char* text);

// In-place changes; each returns text (null stays null).
char* CoreToForwardSlashes(char* text);
char* CoreReplaceCharsWithUnderscore(char* text, const char* set); // bytes of set become '_'
char* CoreToUpperInPlace(char* text);
char* CoreToLowerInPlace(char* text);

// The n-th occurrence (n from 1) of c in text; null when there are fewer.
const char* CoreFindNthChar(const char* text, char c, int n);

// Copies text into out up to its end or its first stop byte, turning each from into to, and
// terminates out. Returns the position just after the stop byte, or that of text's terminator.
// With a null out or text nothing is copied and text is returned.
const char* CoreCopyUntil(char* out, const char* text, char stop, char from, char to);

// Whether part occurs in text, ASCII case ignored.
bool CoreContainsNoCase(const char* text, const char* part);
// The last occurrence of part in text, ASCII case ignored, as a position in text; null when
// there is none. An empty part is found at the end of text.
const char* CoreFindLastNoCase(const char* text, const char* part);

// The value of the leading decimal digits (no sign, no blanks), modulo 2^32 or 2^64; 0 when the
// text does not start with a digit.
uint32_t CoreParseUnsigned(const char* text);
int64_t CoreParseDecimal(const char* text);
// The value of every hexadecimal digit of the text in order, modulo 2^32; other bytes are
// skipped, so "0x10" reads as 16.
uint32_t CoreParseHex(const char* text);

// Rewrites the first number of a name: from the first position at which a decimal integer
// (leading white space and a sign belong to it) reads as non-zero, that stretch is replaced by
// number ("Preset 5" with 6 gives "Preset6"). The result goes to out, which needs the text's
// length + 12 bytes; returns out, or null with out untouched when the text holds no non-zero
// number.
char* CoreSetNameNumber(char* out, const char* text, int number);
// The same written over text, whose array needs the same room.
char* CoreSetNameNumberInPlace(char* text, int number);
