// A listening TCP socket that hands out connected streams.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "platform/net/NSocket.h"

class NStream;

class NServer : public CmObject
{
    CM_CLASS(NServer, CmObject)
public:
    enum State : int32 { kCreated = 0, kBinding = 1, kListening = 2, kClosed = 3 };

    NServer() : NServer(0, 6) {}
    // Creates the TCP socket (port 0: a port the system picks at listen).
    NServer(uint16 port, int32 protocol);
    NServer(const NServer&) = delete;
    NServer& operator=(const NServer&) = delete;
    ~NServer() {}

    // The address listened on, in network order: every address of the machine unless set before listen.
    void setBindAddress(uint32 address) { bindAddress = address; }
    // Binds and listens; any failure closes the socket (state 3) and answers false.
    bool listen(int32 backlog);
    // One connection as a stream that owns its socket, or null (also when the server was closed).
    NStream* accept();
    void close();
    // The bound port (also stored); 0 when it cannot be read.
    uint16 getPort();
    // This machine's name and address as the listening socket sees them, looked up on first use.
    const CmCString& getHostName();
    const CmCString& getHostAddress();
    int32 getState() const { return state; }
    NSocket& getSocket() { return socket; }

private:
    void resolveHost();

    CmCString hostName;
    CmCString hostAddress;
    uint16 port;
    int32 protocol;
    uint32 bindAddress;
    NSocket socket;
    volatile int32 state;
};
