#include "platform/net/NDialUpConnection.h"

#include "core/CmClassRecord.h"
#include "platform/components/FHostClassRegistry.h"

#include <winsock2.h>

#include <cstdio>

CM_REGISTER_CLASS(NDialUpConnection, 0);
CM_DEFINE_IID(NDialUpInterface, 0xBF9D436F, 0xF7924635, 0x89ED1234, 0x829B3E9F);

namespace {

FInterface* dialUpHostClassGetter()
{
    NDialUpConnection* service = NDialUpConnection::instance();
    service->incRef();
    return service->getInterface();
}

void dialUpHostClassRegistration() { registerHostClass(NDialUpInterface::iid.bytes(), &dialUpHostClassGetter); }

FHostClassRegistrar gDialUpHostClassRegistrar(&dialUpHostClassRegistration);

} // namespace

NDialUpConnection::NDialUpConnection() : winsockStarted(false), addressCount(0), part(this)
{
    WSADATA data;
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
    if (obj && FUID::equal(iidBytes, NDialUpInterface::iid.bytes())) {
        incRef();
        *obj = static_cast<NDialUpInterface*>(&part);
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

tresult NDialUpConnection::getLocalAddresses(const char** list, const char** name)
{
    if (list)
        list[0] = nullptr;
    if (name)
        *name = nullptr;
    addressCount = 0;
    if (!winsockStarted)
        return kResultFalse;
    char text[129] = {};
    if (::gethostname(text, 128) != 0)
        return kResultFalse;
    hostent* entry = ::gethostbyname(text);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list)
        return kResultFalse;
    hostName = text;
    for (int32 i = 0; entry->h_addr_list[i] && addressCount < NDialUpInterface::kMaxLocalAddresses; ++i) {
        const uint8* b = reinterpret_cast<const uint8*>(entry->h_addr_list[i]);
        char address[20];
        std::snprintf(address, sizeof address, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        addresses[addressCount++] = address;
    }
    if (list) {
        for (int32 i = 0; i < addressCount; ++i)
            list[i] = addresses[i].getText();
        list[addressCount] = nullptr;
    }
    if (name)
        *name = hostName.getText();
    return kResultOk;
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
