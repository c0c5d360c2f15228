// The factory interface that a component module's entry "GetPluginFactory" answers, its two records, and
// the interfaces around it that modules and the host exchange. Every operation is stdcall with the
// interface pointer first; modules are built on this header alone (the identifiers as words).
#pragma once

#include "core/FInterface.h"

#include <cstddef>

// Factory information (452 bytes).
struct FFactoryInfo
{
    char vendor[64];
    char url[256];
    char email[128];
    int32 flags; // bit 0: the class list is not cached; bit 3: keep the module loaded
};

// Class information (440 bytes; `getClassInfo` fills the first 116).
struct FClassInfo
{
    char cid[16];
    int32 cardinality; // 1: a single instance
    char category[32];
    char name[64];
    uint32 classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

static_assert(sizeof(FFactoryInfo) == 452, "factory record layout");
static_assert(sizeof(FClassInfo) == 440, "class record layout");
static_assert(offsetof(FFactoryInfo, url) == 64 && offsetof(FFactoryInfo, email) == 320 &&
                  offsetof(FFactoryInfo, flags) == 448,
              "factory record layout");
static_assert(offsetof(FClassInfo, cardinality) == 16 && offsetof(FClassInfo, category) == 20 &&
                  offsetof(FClassInfo, name) == 52 && offsetof(FClassInfo, classFlags) == 116 &&
                  offsetof(FClassInfo, subCategories) == 120 && offsetof(FClassInfo, vendor) == 248 &&
                  offsetof(FClassInfo, version) == 312 && offsetof(FClassInfo, sdkVersion) == 376,
              "class record layout");

class FPluginFactoryInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL getFactoryInfo(FFactoryInfo* info) = 0;
    virtual int32 CM_COMCALL countClasses() = 0;
    virtual tresult CM_COMCALL getClassInfo(int32 index, FClassInfo* info) = 0;
    // Creates an instance of the class and answers the interface asked for (one reference).
    virtual tresult CM_COMCALL createInstance(const char* cid, const char* iid, void** obj) = 0;

protected:
    ~FPluginFactoryInterface() {}
};

// The extended factory: the whole class record.
class FPluginFactoryInterface2 : public FPluginFactoryInterface
{
public:
    virtual tresult CM_COMCALL getClassInfo2(int32 index, FClassInfo* info) = 0;

    static const FUID iid;
    static constexpr uint32 iidWords[4] = {0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};

protected:
    ~FPluginFactoryInterface2() {}
};

// Where a module keeps the files of a class; the host uses the sixth and seventh operations only.
class FClassLocationInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL reserved1() = 0;
    virtual tresult CM_COMCALL reserved2() = 0;
    // Fill the buffer (1,024 bytes); 0 when they did.
    virtual tresult CM_COMCALL getClassPath(const FClassInfo* info, char* buffer, int32 size) = 0;
    virtual tresult CM_COMCALL getClassFolder(const FClassInfo* info, char* buffer, int32 size) = 0;

    static const FUID iid;
    static constexpr uint32 iidWords[4] = {0x7EFBD19A, 0xFA594BE2, 0xABB4325E, 0x694E2F63};

protected:
    ~FClassLocationInterface() {}
};

// The component registry as a component reaches it (through the host's create-instance).
class FComponentRegistryInterface : public FInterface
{
public:
    // Scans for modules first.
    virtual int32 CM_COMCALL countComponents(const char* category) = 0;
    // Null when there is no such component.
    virtual const char* CM_COMCALL getComponentName(const char* category, int32 index) = 0;
    // The raw instance of a module class of that category and name; null for anything else.
    virtual FInterface* CM_COMCALL createPluginInstance(const char* category, const char* name) = 0;
    virtual uint32 CM_COMCALL releaseInstance(FInterface* instance) = 0;
    // Registers the classes of a loaded module's factory; 0, or 0x80070057 for a factory of no module.
    virtual tresult CM_COMCALL registerFactoryClasses(FPluginFactoryInterface* factory, FInterface* locationProvider) = 0;

    static const FUID iid;
    static constexpr uint32 iidWords[4] = {0x7EA3DDA1, 0x07904977, 0x97A48588, 0xC1B71185};

protected:
    ~FComponentRegistryInterface() {}
};
