#pragma once
// Splits a text at delimiter bytes, one token per call.

#include <cstddef>
#include <string>

class CoreTokenizer
{
public:
    explicit CoreTokenizer(std::string text) : text_(std::move(text)) {}

    // Callers pass position() as start. The token runs from start to the first delimiter byte at
    // or after it, or to the end of the text when none follows; adjacent delimiters give empty
    // tokens, a delimiter at the very end gives no empty last token. False (token and position
    // unchanged) once start is at or past the end of the text.
    bool next(size_t start, const char* delimiters);

    const std::string& token() const { return token_; }
    size_t position() const { return position_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::string token_;
    size_t position_ = 0;
};
