/*
 * Declares the records and the three layered factory interfaces a host reads from a module. Each
 * version adds one or two methods to the one before, so an object answering the version-3
 * identifier also serves the version-1 and version-2 calls. The asserts fix every record's size
 * and key offsets, so a layout change fails to compile instead of being misread across the module
 * boundary.
 */
#pragma once
// The plug-in factory (versions 1 to 3) and the records it fills: factory and class
// information, 8-bit and UTF-16 forms. Natural alignment, as the interface lays them out.

#include "platform/vst3/Vst3Unknown.h"

#include <cstddef>

namespace Vst3
{

struct PFactoryInfo
{
    static constexpr int32_t kNameSize = 64;
    static constexpr int32_t kURLSize = 256;
    static constexpr int32_t kEmailSize = 128;

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32_t flags;
};
// The three text fields take 64 + 256 + 128 = 448 bytes, so flags starts at 448 and the record is
// 452 bytes.
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(offsetof(PFactoryInfo, flags) == 448);

struct PClassInfo
{
    static constexpr int32_t kCategorySize = 32;
    static constexpr int32_t kNameSize = 64;

    TUID cid;
    int32_t cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};
static_assert(sizeof(PClassInfo) == 116);
// name at 52 means the identifier plus cardinality plus the 32-byte category take 52 bytes, which
// leaves 16 for the identifier.
static_assert(offsetof(PClassInfo, name) == 52);

struct PClassInfo2
{
    static constexpr int32_t kVendorSize = 64;
    static constexpr int32_t kVersionSize = 64;
    static constexpr int32_t kSubCategoriesSize = 128;

    TUID cid;
    int32_t cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32_t classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};
// The version-2 record repeats the version-1 prefix byte for byte (name ends at 52 + 64 = 116).
// Then come classFlags at 116, subCategories to 248, and three 64-byte texts to 440.
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfo2, classFlags) == 116);
static_assert(offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248);
static_assert(offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);

struct PClassInfoW
{
    TUID cid;
    int32_t cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32_t classFlags;
    char8 subCategories[PClassInfo2::kSubCategoriesSize];
    char16 vendor[PClassInfo2::kVendorSize];
    char16 version[PClassInfo2::kVersionSize];
    char16 sdkVersion[PClassInfo2::kVersionSize];
};
// Only name, vendor, version and sdkVersion widen to UTF-16, each 64 units or 128 bytes; category
// and subCategories stay 8-bit. Example: name runs 52 to 180, so classFlags sits at 180.
static_assert(sizeof(PClassInfoW) == 696);
static_assert(offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, subCategories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, version) == 440);
static_assert(offsetof(PClassInfoW, sdkVersion) == 568);

class IPluginFactory : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;

protected:
    // The destructor is protected so the object is never deleted through this interface pointer;
    // lifetime goes through release.
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory
{
public:
    static constexpr Uid iid = Uid::fromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2
{
public:
    static constexpr Uid iid = Uid::fromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

    virtual tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;

protected:
    ~IPluginFactory3() = default;
};

// The module's exported entry points.
using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void* libraryHandle);
using ModuleExitProc = bool (*)();

} // namespace Vst3
