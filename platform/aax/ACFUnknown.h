#pragma once
// The COM-style object model under the AAX interfaces: 16-byte interface identifiers, results,
// the unknown interface every host and module object answers, and CACFUnknown, the reference
// count of the module's own objects together with the count of those still alive.

#include <atomic>
#include <cstdint>

using ACFRESULT = int32_t;

constexpr ACFRESULT ACF_OK = 0;
constexpr ACFRESULT ACF_FALSE = 1;
constexpr ACFRESULT ACF_E_NOTIMPL = int32_t(0x80004001);
constexpr ACFRESULT ACF_E_NOINTERFACE = int32_t(0x80004002);
constexpr ACFRESULT ACF_E_POINTER = int32_t(0x80004003);
// What every exported entry point answers when an exception reaches it.
constexpr ACFRESULT ACF_E_UNEXPECTED = int32_t(0x8000FFFF);
constexpr ACFRESULT ACF_E_CLASSNOTREG = int32_t(0x80040154);

struct acfUID
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
using acfIID = acfUID;
using acfCLSID = acfUID;

bool operator==(const acfUID& a, const acfUID& b);

// Interface identifiers of the objects that cross between host and module.
extern const acfIID IID_IACFUnknown;
extern const acfIID IID_IACFPluginDefinition;
extern const acfIID IID_IACFComponentDefinition;
extern const acfIID IID_IAAXCollection;
extern const acfIID IID_IAAXEffectParameters;
extern const acfIID IID_IAAXEffectGUI;

class IACFUnknown
{
public:
    // On success *out holds the object as the asked interface, with one more reference.
    virtual ACFRESULT QueryInterface(const acfIID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    // The last release deletes the object.
    virtual uint32_t Release() = 0;

protected:
    ~IACFUnknown() = default;
};

// What plug-in registration hands back to the host, and what component registration would.
class IACFPluginDefinition : public IACFUnknown
{
protected:
    ~IACFPluginDefinition() = default;
};

class IACFComponentDefinition : public IACFUnknown
{
protected:
    ~IACFComponentDefinition() = default;
};

// QueryInterface of an object with one interface of its own: the unknown and that interface are
// answered with self (one more reference), any other is refused.
ACFRESULT ACFAnswerInterface(const acfIID& iid, void** out, const acfIID& own, IACFUnknown* self);

// The reference count of a module object (1 after construction) and the module-wide count of
// live objects, which decides whether the host may unload the module.
class CACFUnknown
{
public:
    CACFUnknown();
    virtual ~CACFUnknown();
    CACFUnknown(const CACFUnknown&) = delete;
    CACFUnknown& operator=(const CACFUnknown&) = delete;

    uint32_t InternalAddRef();
    // Deletes this object when the count reaches 0.
    uint32_t InternalRelease();

    static int32_t GetActiveObjectCount();

private:
    std::atomic<uint32_t> references{1};
};
