#pragma once
// Conversions between the system's UTF-8 texts and the UTF-16 texts that host interfaces speak
// (char16_t: wchar_t is 32 bits wide here). Neither fails visibly: malformed input becomes
// U+FFFD, one per bad sequence, and nothing is read past the input or written past the output.

// UTF-8 to UTF-16, surrogate pairs for code points above U+FFFF, terminated. length is the byte
// count to convert (zero bytes inside it included) or -1 for the whole terminated text. A caller's
// out must hold length (or the text's byte length) + 1 units; a null out gets a buffer allocated
// for the result, which the caller releases with CoreFreeConvertedText (null when allocation
// fails). Returns the output. A null text converts as the empty text.
char16_t* CoreUtf8ToWide(const char* text, char16_t* out, int length = -1);

// Terminated UTF-16 to UTF-8, terminator included; an unpaired surrogate becomes U+FFFD. A
// caller's out must hold the converted length (at most three bytes per unit, plus one); a null
// out gets an allocated buffer as above. Returns the output.
char* CoreWideToUtf8(const char16_t* text, char* out);

// Releases a result that one of the two converters allocated; null is fine.
void CoreFreeConvertedText(void* text);
