#pragma once
// The root of every VST 3 interface, the plug-in base and the byte stream. An interface is a
// class of pure virtual methods only, no data and no virtual destructor, so its table holds
// exactly the published slots in the published order (Itanium ABI, as g++ lays it out).

#include "platform/vst3/Vst3Types.h"

namespace Vst3
{

class FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

    // Adds a reference when it answers an interface.
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;

protected:
    ~FUnknown() = default;
};

class IPluginBase : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

protected:
    ~IPluginBase() = default;
};

class IBStream : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* pos) = 0;

protected:
    ~IBStream() = default;
};

// Answers obj with the interface when iid names it (adding a reference); the caller has checked
// every identifier it knows before.
template <class Interface, class Object> bool answerInterface(Object* object, const TUID iid, void** obj)
{
    if (!Interface::iid.matches(iid))
        return false;
    Interface* answer = object;
    answer->addRef();
    *obj = answer;
    return true;
}

// Holds one reference on an interface and releases it when it goes.
template <class Interface> class RefPtr
{
public:
    RefPtr() = default;
    // Adopts the reference the caller holds.
    static RefPtr adopt(Interface* raw)
    {
        RefPtr ptr;
        ptr.raw_ = raw;
        return ptr;
    }
    // Adds a reference of its own.
    explicit RefPtr(Interface* raw) : raw_(raw)
    {
        if (raw_)
            raw_->addRef();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.raw_) {}
    RefPtr(RefPtr&& other) noexcept : raw_(other.raw_) { other.raw_ = nullptr; }
    RefPtr& operator=(RefPtr other) noexcept
    {
        Interface* old = raw_;
        raw_ = other.raw_;
        other.raw_ = old;
        return *this;
    }
    ~RefPtr() { reset(); }

    void reset()
    {
        Interface* old = raw_;
        raw_ = nullptr;
        if (old)
            old->release();
    }
    Interface* get() const { return raw_; }
    Interface* operator->() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }

private:
    Interface* raw_ = nullptr;
};

// Asks object for another of its interfaces; empty when it has none.
template <class Interface> RefPtr<Interface> queryInterfaceOf(FUnknown* object)
{
    void* answer = nullptr;
    if (!object || object->queryInterface(Interface::iid.data(), &answer) != kResultOk || !answer)
        return {};
    return RefPtr<Interface>::adopt(static_cast<Interface*>(answer));
}

} // namespace Vst3
