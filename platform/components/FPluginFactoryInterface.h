// The factory interface that a component module's entry "GetPluginFactory" answers, and its two records.
#pragma once

#include "core/FInterface.h"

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
static_assert(offsetof(FClassInfo, classFlags) == 116, "class record layout");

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
