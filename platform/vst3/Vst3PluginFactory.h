#pragma once
// The factory a module hands to its host: factory information, the registered classes in both
// their 8-bit and UTF-16 forms, and instance creation by class identifier. Reference counted;
// the host's last release deletes it.

#include "platform/vst3/Vst3FactoryInterfaces.h"

#include <atomic>
#include <vector>

namespace Vst3
{

class PluginFactory : public IPluginFactory3
{
public:
    // Makes a new instance holding one reference, or null.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit PluginFactory(const PFactoryInfo& info);
    virtual ~PluginFactory();
    PluginFactory(const PluginFactory&) = delete;
    PluginFactory& operator=(const PluginFactory&) = delete;

    // Adds a class; false when its identifier is registered already.
    bool registerClass(const PClassInfo2& info, const PClassInfoW& unicodeInfo, CreateFunction create,
                       void* context);

    tresult queryInterface(const TUID iid, void** obj) override;
    // called from any thread
    uint32_t addRef() override;
    // called from any thread
    uint32_t release() override;
    // A reference for whoever kept a pointer of its own to the factory: false, taking none, once
    // the last reference has gone and the factory is being deleted. Called from any thread.
    bool addRefUnlessReleased();

    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32_t countClasses() override;
    tresult getClassInfo(int32_t index, PClassInfo* info) override;
    // Creates the class's instance and answers the asked interface of it; kNoInterface for an
    // unknown class or an interface the instance does not have.
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult getClassInfo2(int32_t index, PClassInfo2* info) override;
    tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) override;
    // Keeps the context (one reference) for as long as the factory lives.
    tresult setHostContext(FUnknown* context) override;

    FUnknown* getHostContext() const { return hostContext; }

private:
    struct ClassEntry
    {
        PClassInfo2 info;
        PClassInfoW unicodeInfo;
        CreateFunction create;
        void* context;
    };
    const ClassEntry* entryAt(int32_t index) const;

    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    std::atomic<uint32_t> referenceCount{1};
    FUnknown* hostContext = nullptr;
};

} // namespace Vst3
