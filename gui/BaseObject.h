#pragma once
// The reference-counted root of every GUI library object. Whoever creates an object holds the
// first reference; every other holder calls remember when it starts keeping a pointer and forget
// when it lets go. Counts may change on any thread.

#include <atomic>
#include <cstdint>

namespace Vesk
{

class CBaseObject;

class IMessageResponder
{
public:
    // Messages are told apart by the pointer, not by the text; 0 means not handled.
    virtual int notify(CBaseObject* sender, const char* message) = 0;

protected:
    ~IMessageResponder() = default;
};

class CBaseObject : public IMessageResponder
{
public:
    constexpr CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    int notify(CBaseObject* sender, const char* message) override;
    virtual ~CBaseObject() = default;
    // Drops a reference; the object deletes itself when none is left. Answers the count left.
    virtual int32_t forget();
    // Adds a reference; answers the count as it was before.
    virtual int32_t remember();

private:
    std::atomic<int32_t> references_{1};
};

} // namespace Vesk
