/*
 * Answers the host name and IPv4 addresses through a component interface, and dials or hangs up
 * through static calls. A registered getter hands out the interface of the one process-wide
 * object; that interface is a member which forwards every call to its owner, so both share one
 * reference count. The auto-dial calls need no object: their state is a separate static that holds
 * either installed entries or those looked up in the system's module, and the terminator frees
 * that module.
 */
#include "platform/net/NDialUpConnection.h"

#include "core/CmClassRecord.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/modules/FSharedLibrary.h"
#include "platform/startup/FTerminator.h"

#include <winsock2.h>

#include <cstdio>

CM_REGISTER_CLASS(NDialUpConnection, 0);
CM_DEFINE_IID(NDialUpInterface, 0xBF9D436F, 0xF7924635, 0x89ED1234, 0x829B3E9F);

namespace {

FInterface* dialUpHostClassGetter()
{
    NDialUpConnection* service = NDialUpConnection::instance();
    // The caller gets a reference of its own, so releasing it does not use up the one that
    // instance keeps.
    service->incRef();
    return service->getInterface();
}

void dialUpHostClassRegistration() { registerHostClass(NDialUpInterface::iid.bytes(), &dialUpHostClassGetter); }

FHostClassRegistrar gDialUpHostClassRegistrar(&dialUpHostClassRegistration);

const uint32 kAutodialForceOnline = 1;

struct AutodialState
{
    NAutodialEntries installed;
    bool hasInstalled = false;
    FSharedLibrary* library = nullptr;
    NAutodialEntries system;
};

AutodialState& autodial()
{
    // A local static is built on first use, so it is ready whatever the order in which other
    // static objects are set up.
    static AutodialState state;
    return state;
}

// The installed entries, or the system's from the auto-dial module loaded on first use.
const NAutodialEntries& autodialEntries()
{
    AutodialState& state = autodial();
    if (state.hasInstalled)
        return state.installed;
    // The library object is kept even when loading fails. Both lookups then give null, and no new
    // load is tried until releaseAutodial has run.
    if (!state.library) {
        state.library = new FSharedLibrary("WININET.DLL", false);
        state.system.dial = reinterpret_cast<int32(__stdcall*)(uint32, void*)>(
            state.library->getSymbol("InternetAutodial"));
        state.system.hangUp =
            reinterpret_cast<int32(__stdcall*)(uint32)>(state.library->getSymbol("InternetAutodialHangup"));
    }
    return state.system;
}

bool dialUpTerminator()
{
    NDialUpConnection::releaseAutodial();
    return true;
}

FTerminator gDialUpTerminator(&dialUpTerminator, "NDialUpConnection");

} // namespace

NDialUpConnection::NDialUpConnection() : winsockStarted(false), addressCount(0), part(this)
{
    WSADATA data;
    // Winsock counts its start-ups, so only a successful one may be matched by a clean-up in the
    // destructor; an extra clean-up would take away a start-up that other code in the process
    // relies on.
    winsockStarted = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

NDialUpConnection::~NDialUpConnection()
{
    if (winsockStarted)
        ::WSACleanup();
}

NDialUpConnection* NDialUpConnection::instance()
{
    // Lives as long as the process.
    static NDialUpConnection* service = new NDialUpConnection();
    return service;
}

tresult CM_COMCALL NDialUpConnection::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    // The interface belongs to a member and not to a base class, so it has to be answered here;
    // the other identifiers go to CmObject.
    if (obj && FUID::equal(iidBytes, NDialUpInterface::iid.bytes())) {
        incRef();
        *obj = static_cast<NDialUpInterface*>(&part);
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

tresult NDialUpConnection::getLocalAddresses(const char** list, const char** name)
{
    // The outputs and the count are emptied before anything can fail, so an early return never
    // leaves old pointers with the caller.
    if (list)
        list[0] = nullptr;
    if (name)
        *name = nullptr;
    addressCount = 0;
    if (!winsockStarted)
        return kResultFalse;
    char text[129] = {};
    // The array starts zeroed and its last byte is not offered to the call, so the name ends in a
    // zero even when it fills all 128 bytes.
    if (::gethostname(text, 128) != 0)
        return kResultFalse;
    // Winsock owns the result and may overwrite it on the thread's next lookup, which is why the
    // texts are copied into members.
    hostent* entry = ::gethostbyname(text);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list)
        return kResultFalse;
    hostName = text;
    for (int32 i = 0; entry->h_addr_list[i] && addressCount < NDialUpInterface::kMaxLocalAddresses; ++i) {
        const uint8* b = reinterpret_cast<const uint8*>(entry->h_addr_list[i]);
        char address[20];
        // The bytes are in network order, so the first byte is the first number. The longest text
        // takes 15 characters and a zero, which fits the 20 bytes.
        std::snprintf(address, sizeof address, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        addresses[addressCount++] = address;
    }
    if (list) {
        for (int32 i = 0; i < addressCount; ++i)
            list[i] = addresses[i].getText();
        // With the full 32 addresses this null goes to list[32], the 33rd place of the caller's
        // array.
        list[addressCount] = nullptr;
    }
    if (name)
        *name = hostName.getText();
    return kResultOk;
}

bool NDialUpConnection::dial()
{
    const NAutodialEntries& entries = autodialEntries();
    if (!entries.dial)
        return true;
    const FHostApplication& application = FHostContext::application();
    void* owner = application.frameWindow ? application.frameWindow() : nullptr;
    return entries.dial(kAutodialForceOnline, owner) != 0;
}

bool NDialUpConnection::hangUp()
{
    const NAutodialEntries& entries = autodialEntries();
    if (!entries.hangUp)
        return true;
    return entries.hangUp(0) != 0;
}

bool NDialUpConnection::setAutodialEntries(const NAutodialEntries* entries)
{
    AutodialState& state = autodial();
    bool had = state.hasInstalled;
    state.hasInstalled = entries != nullptr;
    state.installed = entries ? *entries : NAutodialEntries();
    return had;
}

void NDialUpConnection::releaseAutodial()
{
    AutodialState& state = autodial();
    if (!state.library)
        return;
    state.library->free();
    delete state.library;
    state.library = nullptr;
    // The pointers led into the module just given back, so they are cleared with it; a later dial
    // loads the module again.
    state.system = NAutodialEntries();
}

tresult CM_COMCALL NDialUpConnection::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    return owner->queryInterface(iid, obj);
}

uint32 CM_COMCALL NDialUpConnection::InterfacePart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL NDialUpConnection::InterfacePart::release() { return owner->release(); }

tresult CM_COMCALL NDialUpConnection::InterfacePart::getLocalAddresses(const char** list, const char** name)
{
    return owner->getLocalAddresses(list, name);
}
