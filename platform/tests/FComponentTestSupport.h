// A component class of an outside module as the tests need it: a COM-style object that stores one number
// through the persistence interface, its class factory, and a module that takes the factory from the test
// instead of a DLL.
#pragma once

#include "core/FTypedValue.h"
#include "persistence/attributes/FAttributesInterface.h"
#include "persistence/attributes/FPersistentInterface.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FModuleBase.h"
#include "platform/components/FPluginComponent.h"
#include "platform/components/FPluginFactoryInterface.h"

#include <cstring>

namespace comptest {

// The static sits inside an inline function, so all sources that include this header share one
// counter. The constructor of Component raises it and the last release() lowers it; a test
// compares it to see whether instances were freed.
inline int32& aliveComponents()
{
    static int32 alive = 0;
    return alive;
}

class Component : public FPersistentInterface
{
public:
    // The creator owns the first reference, since count starts at 1.
    explicit Component(const FUID& cid, bool persistent) : cid(cid), persistent(persistent) { ++aliveComponents(); }

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        // An instance made with persistent false refuses the persistence id with kNoInterface and
        // a null pointer.
        if (FUID::equal(iid, FInterface::iid.bytes()) ||
            (persistent && FUID::equal(iid, FPersistentInterface::iid.bytes()))) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return uint32(++count); }
    uint32 CM_COMCALL release() override
    {
        // The count is a plain integer, so references must be taken and dropped without concurrent
        // access.
        if (--count > 0)
            return uint32(count);
        --aliveComponents();
        delete this;
        return 0;
    }
    tresult CM_COMCALL getClassID(char* out) override
    {
        // Copies the 16 raw bytes of the id without a terminator; out must have room for them.
        std::memcpy(out, cid.bytes(), 16);
        return kResultOk;
    }
    tresult CM_COMCALL storeState(FAttributesInterface* attributes) override
    {
        // Leaves before touching the attributes, so a failed store writes nothing.
        if (failStore)
            return kResultFailed;
        FTypedValue v;
        v.setInt(value);
        return attributes->set("value", &v);
    }
    tresult CM_COMCALL restoreState(FAttributesInterface* attributes) override
    {
        // A state without the number keeps the default (the binary state of an attribute list may be
        // empty).
        FTypedValue v;
        if (attributes->get("value", &v) == kResultOk)
            value = int32(v.getInt());
        // Failing calls count too, and by then the value has already been taken over; failRestore
        // changes only the result.
        ++restores;
        return failRestore ? kResultFailed : kResultOk;
    }

    FUID cid;
    bool persistent;
    bool failStore = false;
    bool failRestore = false;
    int32 restores = 0;
    int32 value = 0;
    int32 count = 1;
};

// Makes instances of the classes it was told about.
class Factory : public FPluginFactoryInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (FUID::equal(iid, FInterface::iid.bytes())) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return uint32(++count); }
    // Reaching zero deletes nothing, because the factory is a member of Setup and not a heap
    // object of its own.
    uint32 CM_COMCALL release() override { return uint32(--count); }
    tresult CM_COMCALL getFactoryInfo(FFactoryInfo* info) override
    {
        std::memset(info, 0, sizeof(*info));
        return kResultOk;
    }
    int32 CM_COMCALL countClasses() override { return 2; }
    tresult CM_COMCALL getClassInfo(int32, FClassInfo*) override { return kResultFailed; }
    tresult CM_COMCALL createInstance(const char* cid, const char* iid, void** obj) override
    {
        *obj = nullptr;
        // Instances are handed out only as FInterface; a caller gets at the persistence interface
        // through queryInterface afterwards. The reference a new Component starts with passes to
        // the caller, hence no addRef here.
        if (!FUID::equal(iid, FInterface::iid.bytes()))
            return kNoInterface;
        if (FUID::equal(cid, persistentClass.bytes()))
            *obj = static_cast<FInterface*>(new Component(persistentClass, true));
        else if (FUID::equal(cid, plainClass.bytes()))
            *obj = static_cast<FInterface*>(new Component(plainClass, false));
        return *obj ? kResultOk : kResultFailed;
    }

    FUID persistentClass{0x7E570001, 0x11112222, 0x33334444, 0x55556666};
    FUID plainClass{0x7E570002, 0x11112222, 0x33334444, 0x55556666};
    int32 count = 1;
};

// A module whose "library" is the test's factory.
class Module : public FModule
{
public:
    explicit Module(Factory* source) : FModule("TestComponents.dll"), source(source) {}
    bool load() override
    {
        // Only a load that finds no factory takes a reference and counts, so loads tells real
        // loads from repeated calls.
        if (!factory) {
            source->addRef();
            factory = source;
            ++loads;
        }
        return true;
    }
    void unload() override
    {
        if (factory) {
            onUnloading();
            ++unloads;
        }
        // The use count is cleared even when no factory was loaded, while unloads then stays as it
        // is.
        useCount = 0;
    }
    Factory* source;
    int32 loads = 0;
    int32 unloads = 0;
};

inline FClassInfo classInfo(const FUID& cid, const char* category, const char* name, int32 cardinality)
{
    FClassInfo info;
    // The zeroed record supplies the terminators: strncpy stops one byte before the end of each
    // field, so a longer category or name is cut and still ends in a zero.
    std::memset(&info, 0, sizeof(info));
    std::memcpy(info.cid, cid.bytes(), 16);
    std::strncpy(info.category, category, sizeof(info.category) - 1);
    std::strncpy(info.name, name, sizeof(info.name) - 1);
    info.cardinality = cardinality;
    return info;
}

// The process-wide registry with the test module's classes, registered once for the whole program.
struct Setup
{
    // The factory comes before the module, which keeps a pointer to it, and both members are ready
    // before the constructor body registers the classes.
    Factory factory;
    Module* module = new Module(&factory);
    Setup()
    {
        FComponentRegistry* registry = FComponentRegistry::instance();
        registry->registerComponent(
            new FPluginComponent(module, classInfo(factory.persistentClass, "Test Modules", "Persistent", 1)));
        registry->registerComponent(
            new FPluginComponent(module, classInfo(factory.plainClass, "Test Modules", "Plain", 3)));
    }
};

// The first call does the registration and later calls return the same object, so a test must call
// this before it looks up either class.
inline Setup& setup()
{
    static Setup* instance = new Setup(); // lives as long as the registry's descriptions
    return *instance;
}

} // namespace comptest
