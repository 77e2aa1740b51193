#pragma once
// Texts that cross between host and module: the interface, and the module's own implementation
// over a standard string.

#include <cstdint>
#include <string>

class AAX_IString
{
public:
    virtual ~AAX_IString() = default;
    virtual uint32_t Length() const = 0;
    // Always terminated.
    virtual const char* Get() const = 0;
    // Null sets the empty text.
    virtual void Set(const char* text) = 0;
};

class AAX_CString : public AAX_IString
{
public:
    AAX_CString() = default;
    explicit AAX_CString(const char* text) { Set(text); }

    uint32_t Length() const override { return uint32_t(text_.size()); }
    const char* Get() const override { return text_.c_str(); }
    void Set(const char* text) override { text_ = text ? text : ""; }

private:
    std::string text_;
};
