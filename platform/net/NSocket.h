// One Winsock socket handle (IPv4). Errors answer false, -1, 0, -3001 (no socket) or -3004 (no address).
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

enum NSocketResult : int32 { kSocketNone = -3001, kSocketNoAddress = -3004 };

class NSocket : public CmObject
{
    CM_CLASS(NSocket, CmObject)
public:
    enum WaitKind : int32 { kReadable = 0, kWritable = 1, kError = 2 };
    // Wait without limit / poll (zero time-out).
    static constexpr uint32 kWaitForever = 0;
    static constexpr uint32 kPoll = 0xFFFFFFFFu;

    NSocket();
    // Takes over the handle; -1 counts as none.
    explicit NSocket(uintptr_t handle);
    NSocket(const NSocket&) = delete;
    NSocket& operator=(const NSocket&) = delete;
    ~NSocket();

    // socket(); -3001 when it fails, else 0. A non-blocking flag set beforehand is applied.
    int32 create(int32 family, int32 type, int32 protocol);
    int32 setNonBlocking(bool state);
    bool isNonBlocking() const { return nonBlocking; }
    bool isValid() const;
    // Valid and not closed.
    bool isUsable() const;
    bool isClosed() const { return closed; }
    // select() on this socket alone; the time-out in milliseconds (0 without limit, kPoll none). True
    // when the socket is in the chosen set afterwards.
    bool waitFor(int32 kind, uint32 timeout);
    // The buffer is zero-filled first; recv()'s answer.
    int32 receive(void* buffer, int32 length);
    int32 send(const void* data, int32 length);
    // recvfrom()/sendto() with an IPv4 address in network order and a port in host order.
    int32 receiveFrom(void* buffer, int32 length, uint32* address, uint16* port);
    int32 sendTo(const void* data, int32 length, uint32 address, uint16 port);
    // The port in host order; -3004 (port 0) on failure.
    int32 getLocalAddress(uint32* address, uint16* port);
    int32 getPeerAddress(uint32* address, uint16* port);
    // bind() to an address in network order and a port; false on failure.
    bool bind(uint32 address, uint16 port);
    // connect() that gives up after timeout milliseconds (0: the system's own limit); false on failure,
    // a time-out, or a close from another thread meanwhile.
    bool connect(uint32 address, uint16 port, uint32 timeout);
    // The last connect gave up because its time passed.
    bool hasConnectTimedOut() const { return timedOutConnect; }
    bool setOption(int32 level, int32 name, int32 value);
    // Once: shutdown of both directions and closesocket(). Wakes a thread blocked on the socket.
    void close();
    // A connected socket or null. A non-blocking socket retries every 20 ms until a connection arrives or
    // the socket is closed; what it accepts is non-blocking too.
    NSocket* accept();

    uintptr_t getHandle() const { return handle; }

    // Dotted "a.b.c.d" text of an address in network order.
    static CmCString addressText(uint32 address);

private:
    uintptr_t handle;
    bool nonBlocking;
    volatile bool closed;
    bool timedOutConnect;
};
