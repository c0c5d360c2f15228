// The stand-in component modules: our own DLLs that export "GetPluginFactory" as component modules do.
// One source builds every variant (STANDIN_VARIANT); the tests and the modules share the identifiers and
// texts below. The modules are built into the folder "Components" beside the test programs:
//   Components\StandinTools.dll            three classes in two categories and a service pair; the
//                                          extended factory and the class-location interface
//   Components\Sub\StandinMore.dll         three classes, the second with the identifier of a tools class
//   Components\Sub\Deep\StandinKept.dll    basic factory only, keep-loaded flag
//   Components\Sub\StandinUncached.dll     class list not cached (flag bit 0)
//   Components\Broken\StandinNoEntry.dll   no "GetPluginFactory"
//   Components\Broken\StandinNullFactory.dll   the entry answers null
//   Components\Broken\StandinLyingCount.dll    counts three classes, describes one
// and, in a folder of their own ("FaultingComponents", so that a scan of the tree above meets no fault):
//   FaultingComponents\StandinFaulting.dll     raises an access violation when asked for its classes
//   FaultingComponents\StandinFaultAt.dll      a service and a tool; faults in the call that the process
//                                              environment variable STANDIN_FAULT_AT names
#pragma once

#include "core/CmTypes.h"

enum StandinVariant : int32 {
    kStandinTools = 1,
    kStandinMore = 2,
    kStandinKept = 3,
    kStandinUncached = 4,
    kStandinNoEntry = 5,
    kStandinNullFactory = 6,
    kStandinLyingCount = 7,
    kStandinFaulting = 8,
    kStandinFaultAt = 9
};

// Class identifiers as source words (COM GUID order).
constexpr uint32 kStandinToolAWords[4] = {0x5D7A0001, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinToolBWords[4] = {0x5D7A0002, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinFilterWords[4] = {0x5D7A0003, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinServiceWords[4] = {0x5D7A0004, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinRefusingServiceWords[4] = {0x5D7A0005, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinMoreFirstWords[4] = {0x5D7A0011, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinMoreThirdWords[4] = {0x5D7A0013, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinKeptWords[4] = {0x5D7A0021, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinUncachedWords[4] = {0x5D7A0031, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinLyingWords[4] = {0x5D7A0041, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinFaultServiceWords[4] = {0x5D7A0051, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinFaultToolWords[4] = {0x5D7A0052, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};

// The probe interface of every stand-in class: it reports what the class was made as and runs the
// host-side checks a test asks for, from inside the module.
constexpr uint32 kStandinProbeWords[4] = {0x5D7AFFFF, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};

#define STANDIN_TOOL_CATEGORY "Standin Tool"
#define STANDIN_FILTER_CATEGORY "Standin Filter"
#define STANDIN_SERVICE_CATEGORY "Service"
#define STANDIN_VENDOR "Standin Works"
#define STANDIN_URL "http://standin.invalid"
#define STANDIN_EMAIL "components@standin.invalid"
#define STANDIN_CLASS_VENDOR "Standin Class Maker"
// The process environment variable in which the modules count their factory entries, and the one in
// which the stand-in service tells its state ("initialized", "terminated").
#define STANDIN_ENTRY_COUNTER "STANDIN_FACTORY_ENTRIES"
#define STANDIN_SERVICE_STATE "STANDIN_SERVICE_STATE"
// The call in which StandinFaultAt.dll raises an access violation: "countClasses", "getClassInfo",
// "createInstance", "initialize" or "terminate"; "hugeCount" makes its countClasses answer 0x7FFFFFFF.
#define STANDIN_FAULT_AT "STANDIN_FAULT_AT"
#define STANDIN_FAULT_CATEGORY "Standin Faulting"

#include "core/FInterface.h"

class StandinProbeInterface : public FInterface
{
public:
    // The first word of the class identifier the instance was made for.
    virtual uint32 CM_COMCALL getClassWord() = 0;
    // Uses the host's interfaces from inside the module and reports what they answered:
    // "name=<application>;folder=<ok|bad>;language=<text>;translate=<text>|<text>;list=<n>/<n>/<null?>;
    //  same=<0|1>/<0|1>;frame=<0|1>;class=<result>".
    virtual tresult CM_COMCALL useHost(FInterface* hostContext, char* report, int32 size) = 0;

protected:
    ~StandinProbeInterface() {}
};
