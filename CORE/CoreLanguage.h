#pragma once

// The two-letter code of the user's language among those the system has texts for: "en", "de"
// or "ja"; "en" for every other language. Written with its terminator into out (3 bytes), which
// is returned; a null out gives null.
char* CoreGetUserLanguageCode(char* out);
