// The stand-in component modules (see StandinComponents.h); built on the interface headers alone, without
// the framework.
#include "standins/components/StandinComponents.h"

#include "platform/components/FHostInterfaces.h"
#include "platform/components/FPluginFactoryInterface.h"
#include "platform/components/FServiceInterface.h"
#include "standins/StandinIdentifier.h"
#include "standins/components/StandinCounted.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef STANDIN_VARIANT
#error "STANDIN_VARIANT names the module built"
#endif

namespace standincomponents {

typedef StandinIdentifier Identifier;

// One row describes a class to the host and steers its instances: service decides whether
// queryInterface() hands out the service interface, and refusing makes initialize() fail.
struct ClassEntry
{
    const uint32* words;
    int32 cardinality;
    const char* category;
    const char* name;
    const char* vendor;
    bool service;
    bool refusing;
};

// The order is visible from outside: getClassInfo2() reports index + 1 as the class flags, and the
// default variant describes only the first row.
const ClassEntry kTools[] = {
    {kStandinToolAWords, 1, STANDIN_TOOL_CATEGORY, "Tool A", "", false, false},
    {kStandinToolBWords, 3, STANDIN_TOOL_CATEGORY, "Tool B", STANDIN_CLASS_VENDOR, false, false},
    {kStandinFilterWords, 1, STANDIN_FILTER_CATEGORY, "Filter", "", false, false},
    {kStandinServiceWords, 1, STANDIN_SERVICE_CATEGORY, "Standin Service", "", true, false},
    {kStandinRefusingServiceWords, 1, STANDIN_SERVICE_CATEGORY, "Refusing Service", "", true, true},
};
// The second row reuses the identifier of Tool B under another name and cardinality, so two
// modules offer the same class.
const ClassEntry kMore[] = {
    {kStandinMoreFirstWords, 1, STANDIN_TOOL_CATEGORY, "More First", "", false, false},
    {kStandinToolBWords, 1, STANDIN_TOOL_CATEGORY, "More Duplicate", "", false, false},
    {kStandinMoreThirdWords, 2, STANDIN_TOOL_CATEGORY, "More Third", "", false, false},
};
const ClassEntry kKept[] = {{kStandinKeptWords, 1, STANDIN_FILTER_CATEGORY, "Kept Filter", "", false, false}};
const ClassEntry kUncached[] = {{kStandinUncachedWords, 1, STANDIN_FILTER_CATEGORY, "Uncached Filter", "", false, false}};
const ClassEntry kLying[] = {{kStandinLyingWords, 1, STANDIN_FILTER_CATEGORY, "Lying Filter", "", false, false}};
const ClassEntry kFaultAt[] = {
    {kStandinFaultServiceWords, 1, STANDIN_SERVICE_CATEGORY, "Faulting Service", "", true, false},
    {kStandinFaultToolWords, 1, STANDIN_FAULT_CATEGORY, "Faulting Tool", "", false, false},
};

// described bounds the rows that can be read or created, while counted is only what countClasses()
// claims. They are separate so that a module can claim more than it has; described must not exceed
// the length of the table.
struct Variant
{
    const ClassEntry* classes;
    int32 described;
    int32 counted;
    int32 flags;
    bool extended;
};

constexpr Variant variant()
{
    switch (STANDIN_VARIANT) {
    case kStandinTools:
        return {kTools, 5, 5, 0, true};
    case kStandinMore:
        return {kMore, 3, 3, 0, true};
    case kStandinKept:
        return {kKept, 1, 1, 8, false};
    case kStandinUncached:
        return {kUncached, 1, 1, 1, true};
    case kStandinLyingCount:
        // Claims 3 classes but describes 1, so getClassInfo() answers kInvalidArgument for indexes
        // 1 and 2.
        return {kLying, 1, 3, 0, false};
    case kStandinFaultAt:
        return {kFaultAt, 2, 2, 0, true};
    default:
        // Also serves the faulting and null factory variants, which have no case of their own.
        return {kTools, 1, 1, 0, false};
    }
}

// Longer text is cut to fit the field, and the result is always terminated.
void copyText(char* field, size_t size, const char* text) { std::snprintf(field, size, "%s", text); }

// Whether the process asks the module to fault in the call (StandinFaultAt.dll only).
bool faultsIn(const char* call)
{
    if (STANDIN_VARIANT != kStandinFaultAt)
        return false;
    char text[32] = {};
    // Read afresh on each call, so a test can choose or change the faulting call while the module
    // is loaded. If the variable is not set, the text stays empty and matches no call name.
    GetEnvironmentVariableA(STANDIN_FAULT_AT, text, sizeof text);
    return std::strcmp(text, call) == 0;
}

void faultIn(const char* call)
{
    // The write goes through a volatile pointer to keep the compiler from dropping it.
    if (faultsIn(call))
        *static_cast<volatile int32*>(nullptr) = 1; // the module's fault
}

typedef StandinCounted Counted;

// One instance of a class: the probe, and the service interface for the service classes.
class Instance : public StandinProbeInterface, public FServiceInterface, private Counted
{
public:
    explicit Instance(const ClassEntry& entry) : entry(entry) {}

    // The unknown and probe identifiers both give the probe pointer, so the object has one
    // identity whichever interface is asked. The casts matter because obj is untyped and each base
    // has its own address within the object. A reference is added only on success.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        static const Identifier unknown(kStandinUnknownWords), probe(kStandinProbeWords), service(FServiceInterface::iidWords);
        if (!obj)
            return kInvalidArgument;
        if (unknown.is(iid) || probe.is(iid))
            *obj = static_cast<StandinProbeInterface*>(this);
        else if (entry.service && service.is(iid))
            *obj = static_cast<FServiceInterface*>(this);
        else {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    // The first identifier word lets a caller tell which class it was given.
    uint32 CM_COMCALL getClassWord() override { return entry.words[0]; }
    // Calls the host's services one after another and writes the outcomes into a single line of
    // text for the test to compare. If the context lacks the host or the class interface, it
    // returns kResultFailed and leaves report untouched.
    tresult CM_COMCALL useHost(FInterface* context, char* report, int32 size) override
    {
        static const Identifier hostIid(FHostInterface::iidWords), classIid(FHostClassInterface::iidWords),
            listIid(UHostListInterface::iidWords), comparerIid(FHostObjectComparerInterface::iidWords);
        FHostInterface* host = nullptr;
        FHostClassInterface* classes = nullptr;
        if (!context || context->queryInterface(hostIid.b, reinterpret_cast<void**>(&host)) != kResultOk ||
            host->queryInterface(classIid.b, reinterpret_cast<void**>(&classes)) != kResultOk)
            return kResultFailed;
        char folder[260] = {};
        char* folderBuffer = folder;
        host->getProgramFolder(&folderBuffer);
        char language[64] = {};
        host->getLanguage(language);
        char fits[16] = {}, cut[16] = {};
        // "Key" needs 4 bytes with its terminator, so it fits the first size and not the second;
        // the report shows both results.
        host->translate("Key", fits, 4);
        host->translate("Key", cut, 3);
        // Starts non-null, so frame=0 in the report means that the host itself stored null.
        void* window = reinterpret_cast<void*>(1);
        host->getFrameWindow(&window);

        UHostListInterface* list = nullptr;
        tresult made = classes->createInstance(listIid.b, reinterpret_cast<void**>(&list));
        // The -1 values stay in the report when the host creates no list, which tells that case
        // from an empty list.
        int32 two = -1, one = -1;
        bool outside = false;
        if (list) {
            // The same object goes in under two interface pointers, followed by a null; the count
            // shows how many the list kept.
            list->add(static_cast<StandinProbeInterface*>(this));
            list->add(static_cast<FServiceInterface*>(this));
            list->add(nullptr);
            two = list->count();
            // Index -1 and the count itself lie just outside the list at either end.
            outside = list->at(-1) == nullptr && list->at(two) == nullptr;
            list->remove(static_cast<StandinProbeInterface*>(this));
            one = list->count();
            list->release();
        }
        FHostObjectComparerInterface* comparer = nullptr;
        classes->createInstance(comparerIid.b, reinterpret_cast<void**>(&comparer));
        int32 same = -1, other = -1;
        if (comparer) {
            // First two pointers to this one object, then this object against the host's context.
            same = comparer->isSameObject(static_cast<StandinProbeInterface*>(this), static_cast<FServiceInterface*>(this));
            other = comparer->isSameObject(static_cast<StandinProbeInterface*>(this), context);
            comparer->release();
        }
        // An identifier made up for this check. The class field of the report is the result code,
        // plus 10 if the out pointer was left non-null.
        char unknownIid[16] = {1};
        void* nothing = reinterpret_cast<void*>(1);
        tresult missing = classes->createInstance(unknownIid, &nothing);
        std::snprintf(report, size_t(size), "name=%s;folder=%s;language=%s;translate=%s|%s;list=%d/%d/%d;same=%d/%d;frame=%d;class=%d",
                      host->getApplicationName(), folder[0] ? "ok" : "bad", language, fits, cut, int(two), int(one),
                      outside ? 1 : 0, int(same), int(other), window ? 1 : 0, int(missing + (nothing ? 10 : 0)));
        (void)made;
        // Gives back the two references taken by queryInterface() at the start.
        classes->release();
        host->release();
        return kResultOk;
    }
    tresult CM_COMCALL initialize(FInterface* context) override
    {
        // Comes before the refusal check, so a requested fault happens whatever the class or
        // context.
        faultIn("initialize");
        if (entry.refusing || !context)
            return kResultFailed;
        // The state is kept in the process environment, where a test can read it without holding
        // the object. A refused call leaves it unchanged.
        SetEnvironmentVariableA(STANDIN_SERVICE_STATE, "initialized");
        return kResultOk;
    }
    tresult CM_COMCALL terminate() override
    {
        faultIn("terminate");
        SetEnvironmentVariableA(STANDIN_SERVICE_STATE, "terminated");
        return kResultOk;
    }

private:
    // A reference into one of the constant tables, not a copy, so the row must outlive the
    // instance.
    const ClassEntry& entry;
};

// The factory, with the extended interface and the class locations where the variant offers them.
class Factory : public FPluginFactoryInterface2, public FClassLocationInterface, private Counted
{
public:
    // Variants that are not extended answer kNoInterface for the extended and location interfaces,
    // so a host has to manage with the basic factory there.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        static const Identifier unknown(kStandinUnknownWords), extended(FPluginFactoryInterface2::iidWords),
            location(FClassLocationInterface::iidWords);
        if (!obj)
            return kInvalidArgument;
        if (unknown.is(iid))
            *obj = static_cast<FPluginFactoryInterface*>(this);
        else if (variant().extended && extended.is(iid))
            *obj = static_cast<FPluginFactoryInterface2*>(this);
        else if (variant().extended && location.is(iid))
            *obj = static_cast<FClassLocationInterface*>(this);
        else {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    tresult CM_COMCALL getFactoryInfo(FFactoryInfo* info) override
    {
        // Cleared first, so the bytes after each text are zero.
        std::memset(info, 0, sizeof *info);
        copyText(info->vendor, sizeof info->vendor, STANDIN_VENDOR);
        copyText(info->url, sizeof info->url, STANDIN_URL);
        copyText(info->email, sizeof info->email, STANDIN_EMAIL);
        info->flags = variant().flags;
        return kResultOk;
    }
    int32 CM_COMCALL countClasses() override
    {
        // This variant faults on every count, without looking at the environment variable.
        if (STANDIN_VARIANT == kStandinFaulting)
            *static_cast<volatile int32*>(nullptr) = 1; // the module's fault
        faultIn("countClasses");
        // Not a call name but a further setting of the same variable: it returns the largest
        // 32-bit signed count, 2147483647, instead of faulting.
        if (faultsIn("hugeCount"))
            return 0x7FFFFFFF;
        return variant().counted;
    }
    tresult CM_COMCALL getClassInfo(int32 index, FClassInfo* info) override { return describe(index, info, false); }
    tresult CM_COMCALL getClassInfo2(int32 index, FClassInfo* info) override { return describe(index, info, true); }
    tresult CM_COMCALL createInstance(const char* cid, const char* iid, void** obj) override
    {
        faultIn("createInstance");
        *obj = nullptr;
        // Bounded by described rather than counted, which keeps the search inside the table when
        // the claimed count is too high.
        for (int32 i = 0; i < variant().described; ++i) {
            const ClassEntry& entry = variant().classes[i];
            if (!Identifier(entry.words).is(cid))
                continue;
            Instance* made = new Instance(entry);
            tresult result = made->queryInterface(iid, obj);
            // Drops the creator's reference after queryInterface() has taken one for the caller.
            // If the interface was refused, obj is null and the result says so.
            made->release();
            return result;
        }
        return kResultFailed;
    }

    tresult CM_COMCALL reserved1() override { return kNotImplemented; }
    tresult CM_COMCALL reserved2() override { return kNotImplemented; }
    tresult CM_COMCALL getClassPath(const FClassInfo* info, char* buffer, int32 size) override
    {
        // Built from the name in the caller's info alone, so "Filter" gives C:\Standin\Filter.bin;
        // longer paths are cut to size.
        std::snprintf(buffer, size_t(size), "C:\\Standin\\%s.bin", info->name);
        return kResultOk;
    }
    tresult CM_COMCALL getClassFolder(const FClassInfo* info, char* buffer, int32 size) override
    {
        std::snprintf(buffer, size_t(size), "Standin Folder\\%s", info->category);
        return kResultOk;
    }

private:
    // Shared by both info calls. Without whole, the extended fields are left as the caller had
    // them.
    tresult describe(int32 index, FClassInfo* info, bool whole)
    {
        faultIn("getClassInfo");
        if (index < 0 || index >= variant().described)
            return kInvalidArgument;
        const ClassEntry& entry = variant().classes[index];
        // The identifier is 16 raw bytes without a terminator, so it is copied by length and not
        // as text.
        std::memcpy(info->cid, Identifier(entry.words).b, 16);
        info->cardinality = entry.cardinality;
        copyText(info->category, sizeof info->category, entry.category);
        copyText(info->name, sizeof info->name, entry.name);
        if (whole) {
            // Differs for each row, so a test can match the flags to the index: Tool B at index 1
            // gets 2.
            info->classFlags = uint32(index + 1);
            copyText(info->subCategories, sizeof info->subCategories, "Standin|Test");
            copyText(info->vendor, sizeof info->vendor, entry.vendor);
            copyText(info->version, sizeof info->version, "1.2.3");
            copyText(info->sdkVersion, sizeof info->sdkVersion, "Standin SDK 1");
        }
        return kResultOk;
    }
};

} // namespace standincomponents

extern "C" FPluginFactoryInterface* CM_COMCALL GetPluginFactory()
{
    // Every entry is counted in the process, so that tests see whether a module was read.
    char text[16] = {};
    GetEnvironmentVariableA(STANDIN_ENTRY_COUNTER, text, sizeof text);
    char next[16];
    // An unset variable leaves the text empty, which atoi reads as 0, so the first entry stores
    // "1".
    std::snprintf(next, sizeof next, "%d", std::atoi(text) + 1);
    SetEnvironmentVariableA(STANDIN_ENTRY_COUNTER, next);
    // Comes after the counting, so an entry that yields no factory is counted too.
    if (STANDIN_VARIANT == kStandinNullFactory)
        return nullptr;
    // Each call makes a new factory, and the caller must release it.
    return static_cast<FPluginFactoryInterface2*>(new standincomponents::Factory());
}
