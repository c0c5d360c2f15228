/*
 * Wraps one listening TCP socket. The constructor makes it, listen binds it and moves the state
 * from kCreated to kListening or kClosed, and accept then hands a connection over as an NStream.
 * After close, accept answers null, and listen cannot revive the object because it makes no new
 * socket.
 */
#include "platform/net/NServer.h"

#include "core/CmClassRecord.h"
#include "platform/net/NStream.h"

#include <winsock2.h>

CM_REGISTER_CLASS(NServer, 0);

NServer::NServer(uint16 portNumber, int32 protocolNumber)
    : port(portNumber), protocol(protocolNumber), bindAddress(INADDR_ANY), state(kCreated)
{
    socket.create(AF_INET, SOCK_STREAM, protocol);
}

bool NServer::listen(int32 backlog)
{
    state = kBinding;
    if (!socket.bind(bindAddress, port) || ::listen(socket.getHandle(), backlog) != 0) {
        socket.close();
        state = kClosed;
        return false;
    }
    state = kListening;
    return true;
}

NStream* NServer::accept()
{
    if (state != kListening)
        return nullptr;
    NSocket* accepted = socket.accept();
    if (!accepted)
        return nullptr;
    return new NStream(accepted);
}

void NServer::close()
{
    socket.close();
    state = kClosed;
}

uint16 NServer::getPort()
{
    // The system is asked because with port 0 the number is known only after the bind.
    uint16 bound = 0;
    if (socket.getLocalAddress(nullptr, &bound) != 0)
        return 0;
    port = bound;
    return port;
}

void NServer::resolveHost()
{
    // Both texts are filled together at the end, so a failed lookup leaves them empty and the next
    // call tries again.
    if (!hostName.isEmpty() || !hostAddress.isEmpty())
        return;
    uint32 address = 0;
    if (socket.getLocalAddress(&address, nullptr) != 0)
        return;
    hostent* entry = ::gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
    if (!entry || !entry->h_name)
        return;
    hostName = entry->h_name;
    hostAddress = NSocket::addressText(address);
}

const CmCString& NServer::getHostName()
{
    resolveHost();
    return hostName;
}

const CmCString& NServer::getHostAddress()
{
    resolveHost();
    return hostAddress;
}
