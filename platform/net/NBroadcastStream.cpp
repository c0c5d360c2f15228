/*
 * Wraps one UDP socket whose role is fixed by the mode. After open, each send or receive moves at
 * most one datagram, and the call that belongs to the other role returns 0. The stream calls read
 * and write forward to these two, so errors and time-outs also reach their callers as a count of
 * 0.
 */
#include "platform/net/NBroadcastStream.h"

#include "core/CmClassRecord.h"
#include "platform/net/NSocket.h"

#include <winsock2.h>

CM_REGISTER_CLASS(NBroadcastStream, 0);

NBroadcastStream::NBroadcastStream(uint16 streamMode)
    : port(0), mode(streamMode), targetAddress(INADDR_BROADCAST), bindAddress(INADDR_ANY)
{
}

bool NBroadcastStream::open(uint16 portNumber)
{
    if (!isWinsockStarted())
        return false;
    port = portNumber;
    if (socket) {
        socket->release();
        socket = nullptr;
    }
    NSocket* made = new NSocket();
    if (made->create(AF_INET, SOCK_DGRAM, IPPROTO_UDP) != 0) {
        made->release();
        return false;
    }
    socket = made;
    if (mode == kReceiver) {
        if (!socket->bind(bindAddress, port))
            return false;
        recordAddresses();
        // Binding to port 0 lets the system choose a free port, so the number kept for getPort is
        // then taken from localPort.
        if (port == 0)
            port = localPort;
        return true;
    }
    // Without this option Winsock refuses to send to a broadcast address.
    return socket->setOption(SOL_SOCKET, SO_BROADCAST, 1);
}

bool NBroadcastStream::close() { return true; }

int32 NBroadcastStream::send(const void* data, int32 length)
{
    if (mode != kSender || !socket)
        return 0;
    int32 sent = socket->sendTo(data, length, targetAddress, port);
    return sent > 0 ? sent : 0;
}

int32 NBroadcastStream::receive(void* buffer, int32 length)
{
    if (mode != kReceiver || !socket)
        return 0;
    if (readTimeout != 0 || deadline != 0) {
        if (!waitReadable())
            return 0;
    } else if (!socket->waitFor(NSocket::kReadable, NSocket::kWaitForever)) {
        return 0;
    }
    // The socket may have been closed during the wait, so its state is checked again before
    // reading.
    if (closed || socket->isClosed())
        return 0;
    uint32 from = 0;
    int32 received = socket->receiveFrom(buffer, length, &from, &peerPort);
    if (received <= 0)
        return 0;
    peerAddress = NSocket::addressText(from);
    bytesRead += received;
    return received;
}

int64 NBroadcastStream::read(void* buffer, int64 count)
{
    // The socket call takes a 32-bit length: a count of 3,000,000,000 is cut to 2,147,483,647.
    return receive(buffer, count > 0x7FFFFFFF ? 0x7FFFFFFF : int32(count));
}

int64 NBroadcastStream::write(const void* buffer, int64 count)
{
    return send(buffer, count > 0x7FFFFFFF ? 0x7FFFFFFF : int32(count));
}
