#pragma once
// Strings over a fixed char array, so that objects holding names keep a fixed layout and never
// allocate for them. Every write is bounded by the array's capacity (terminator included): a text
// that does not fit is cut, byte-wise, even inside a UTF-8 sequence.

namespace Core
{

class IString
{
public:
    virtual void setText(const char* text) = 0;
    virtual const char* getText() const = 0;

protected:
    // Strings are never deleted through this interface.
    ~IString() = default;
};

// Views a caller's array of capacity bytes; the array must already hold a terminated text and
// outlive the string.
class CString : public IString
{
public:
    CString(char* buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}

    // Copies at most capacity-1 bytes and fills the rest of the array, up to its last byte, with
    // zeros. A null text counts as empty.
    void setText(const char* text) override;
    const char* getText() const override;

    // 0 when text agrees with the stored text in their first capacity-1 bytes; otherwise the sign
    // of the first differing byte (unsigned).
    int compare(const char* text) const;
    // Writes exactly capacity bytes into out: the text, then zeros.
    void copyTo(char* out) const;

    void toUpper();
    void toLower();
    // Replaces search by replacement until none is left (see CoreReplaceAll); the result is cut to
    // capacity-1 bytes.
    void replace(const char* search, const char* replacement);
    // Removes blanks and the vowels a, e, i, o, u by the shortening rule of CoreShortenName.
    void shorten(int maxLength);

    int capacity() const { return capacity_; }

protected:
    // Copying is left to owners of arrays, so that no copy ends up viewing another string's array.
    CString(const CString&) = default;
    CString& operator=(const CString&) = default;

private:
    bool writable() const { return buffer_ && capacity_ > 0; }

    char* buffer_;
    int capacity_;
};

// A CString carrying its own array of N bytes; it starts empty. Copies copy the text.
template <int N> class CStringBufferd : public CString
{
    static_assert(N > 0, "a fixed-buffer string needs room for its terminator");

public:
    CStringBufferd() : CString(storage_, N) {}
    CStringBufferd(const CStringBufferd& other) : CString(storage_, N) { setText(other.getText()); }
    CStringBufferd& operator=(const CStringBufferd& other)
    {
        if (this != &other)
            setText(other.getText());
        return *this;
    }

private:
    char storage_[N] = {};
};

} // namespace Core
