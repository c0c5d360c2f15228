/*
 * Turns an NSocket into a byte stream with line reading, time limits and an optional echo copy.
 * Winsock must be started first, which the start-up hooks do; then connect or the socket
 * constructor supplies the connection. Incoming bytes pass through receiveMore, which waits within
 * the limits, and reach the caller through deliver, which counts and echoes them. readLine takes
 * whole blocks and leaves the surplus in pending, which read empties before it turns to the
 * socket. Abort is final for the stream, while a time-out lasts until the next connect.
 */
#include "platform/net/NStream.h"

#include "core/CmClassRecord.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/net/NSocket.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FTerminator.h"

#include <winsock2.h>

#include <cstring>
#include <string>

CM_REGISTER_CLASS(NStream, 0);
CM_REGISTER_CLASS(NUDPStream, 0);
CM_DEFINE_IID(NStream, 0xC43DB558, 0x6A6A11D6, 0x8E300003, 0x930B0DAE);

namespace {

volatile long gWinsockStarts = 0;

bool systemResolve(const char* host, uint32* address)
{
    // The answer lies in memory owned by Winsock that a later lookup may overwrite, so the first
    // address is copied out.
    hostent* entry = ::gethostbyname(host);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0])
        return false;
    std::memcpy(address, entry->h_addr_list[0], 4);
    return true;
}

NStream::Resolver gResolver = &systemResolve;

bool winsockStartHook() { return NStream::startWinsock(); }
bool winsockStopHook()
{
    NStream::stopWinsock();
    return true;
}

FInitializer gStreamWinsockStart(&winsockStartHook, "NStream");
FTerminator gStreamWinsockStop(&winsockStopHook, "NStream");
// Both pairs run the same hooks, so the count reaches 2 once both starts have succeeded, and each
// stop takes one back.
FInitializer gSocketWinsockStart(&winsockStartHook, "NSocket");
FTerminator gSocketWinsockStop(&winsockStopHook, "NSocket");

FInterface* streamHostClassGetter()
{
    NStream* stream = new NStream();
    return stream->getStreamInterface();
}

void streamHostClassRegistration() { registerHostClass(NStream::iid.bytes(), &streamHostClassGetter); }

FHostClassRegistrar gStreamHostClassRegistrar(&streamHostClassRegistration);

// Milliseconds left until a tick count; 0 when it has passed.
uint32 ticksLeft(uint32 deadline)
{
    // The signed difference survives the wrap of the tick count: with a deadline of 0x10 and a
    // current tick of 0xFFFFFFF0, 32 ms are left. A deadline more than about 24.8 days ahead would
    // count as passed.
    int32 left = int32(deadline - ::GetTickCount());
    return left > 0 ? uint32(left) : 0;
}

} // namespace

bool NStream::startWinsock()
{
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return false;
    ::InterlockedIncrement(&gWinsockStarts);
    return true;
}

void NStream::stopWinsock()
{
    // WSACleanup must match the successful WSAStartup calls one for one; a stop without a counted
    // start does nothing.
    if (gWinsockStarts > 0 && ::InterlockedDecrement(&gWinsockStarts) >= 0)
        ::WSACleanup();
}

bool NStream::isWinsockStarted() { return gWinsockStarts > 0; }

NStream::Resolver NStream::setResolver(Resolver resolver)
{
    Resolver previous = gResolver;
    // The pointer is shared by the whole process and swapped without a lock, so a change affects
    // lookups on other threads too.
    gResolver = resolver ? resolver : &systemResolve;
    return previous;
}

bool NStream::resolve(const char* host, uint32* address)
{
    if (!host || !host[0] || !address)
        return false;
    uint32 dotted = ::inet_addr(host);
    // inet_addr answers INADDR_NONE both for text it cannot read and for the broadcast address, so
    // that one address is recognised by its text.
    if (dotted != INADDR_NONE || std::strcmp(host, "255.255.255.255") == 0) {
        *address = dotted;
        return true;
    }
    return gResolver(host, address);
}

NStream::NStream()
    : socket(nullptr), closed(false), connected(false), peerPort(0), localPort(0), bytesRead(0), echo(nullptr),
      connectTimeout(0), readTimeout(0), deadline(0), timedOut(false), peerClosed(false)
{
    if (isWinsockStarted())
        byteOrder = 1;
}

NStream::NStream(NSocket* connectedSocket)
    : socket(connectedSocket), closed(false), connected(connectedSocket != nullptr), peerPort(0), localPort(0),
      bytesRead(0), echo(nullptr), connectTimeout(0), readTimeout(0), deadline(0), timedOut(false),
      peerClosed(false)
{
    byteOrder = 1;
    recordAddresses();
}

NStream::~NStream()
{
    // The stream holds the reference handed to its constructor or made in connect, and gives it up
    // here.
    if (socket)
        socket->release();
    if (echo)
        echo->release();
}

tresult CM_COMCALL NStream::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (obj && FUID::equal(iidBytes, iid.bytes())) {
        incRef();
        *obj = getStreamInterface();
        return kResultOk;
    }
    return FStream::queryInterface(iidBytes, obj);
}

int32 NStream::socketType() const { return SOCK_STREAM; }
int32 NUDPStream::socketType() const { return SOCK_DGRAM; }

void NStream::recordAddresses()
{
    if (!socket)
        return;
    uint32 address = 0;
    if (socket->getPeerAddress(&address, &peerPort) == 0)
        peerAddress = NSocket::addressText(address);
    if (socket->getLocalAddress(&address, &localPort) == 0)
        localAddress = NSocket::addressText(address);
}

bool NStream::connect(const char* host, uint16 port, int32 protocol)
{
    // An aborted stream cannot be connected again, but one ended with close can, because close
    // leaves the closed flag alone.
    if (!isWinsockStarted() || closed)
        return false;
    if (socket) {
        socket->release();
        socket = nullptr;
    }
    connected = false;
    timedOut = false;
    peerClosed = false;
    uint32 address = 0;
    if (!resolve(host, &address))
        return false;
    NSocket* made = new NSocket();
    // A datagram socket ignores the caller's protocol and always uses UDP.
    if (made->create(AF_INET, socketType(), socketType() == SOCK_DGRAM ? IPPROTO_UDP : protocol) != 0) {
        made->release();
        return false;
    }
    socket = made;
    if (closed) // aborted while the socket was made
        socket->close();
    if (!socket->connect(address, port, connectTimeout) || closed) {
        // A connect that ran out of time marks the stream as timed out, so later reads return
        // nothing; an abort is not reported as a time-out.
        timedOut = socket->hasConnectTimedOut() && !closed;
        return false;
    }
    recordAddresses();
    connected = true;
    return true;
}

bool NStream::close()
{
    if (!isWinsockStarted())
        return false;
    if (socket)
        socket->close();
    connected = false;
    return true;
}

void NStream::abort()
{
    if (closed)
        return;
    // Set before the socket is looked at. connect stores its socket first and checks this flag
    // afterwards, so an abort that finds no socket yet still gets the new one closed.
    closed = true;
    if (socket)
        socket->close();
}

bool NStream::isValid() { return socket && !closed && !timedOut && !socket->isClosed(); }

void NStream::setTimeouts(uint32 connectLimit, uint32 readLimit)
{
    connectTimeout = connectLimit;
    readTimeout = readLimit;
}

bool NStream::waitReadable()
{
    // Without limits there is no select call, and the blocking receive itself does the waiting.
    if (readTimeout == 0 && deadline == 0)
        return true;
    uint32 limit = readTimeout;
    if (deadline != 0) {
        uint32 left = ticksLeft(deadline);
        if (left == 0) {
            timedOut = true;
            return false;
        }
        // The shorter limit wins: a read time-out of 5000 with 1200 ms left until the deadline
        // waits 1200. Since 0 means no read time-out, the time left is then used alone.
        limit = limit == 0 || left < limit ? left : limit;
    }
    if (socket->waitFor(NSocket::kReadable, limit))
        return true;
    // A wait that failed because the socket was closed is not a time-out and leaves the flag
    // unset.
    if (!closed && !socket->isClosed())
        timedOut = true;
    return false;
}

int32 NStream::receiveMore(char* buffer, int32 size)
{
    if (closed || timedOut || !waitReadable())
        return 0;
    int32 received = socket->receive(buffer, size);
    // An orderly close (0) and a receive error (-1) are treated alike, as the end of the data.
    if (received <= 0) {
        peerClosed = true;
        return 0;
    }
    return received;
}

void NStream::deliver(const char* data, int64 count)
{
    bytesRead += count;
    if (echo && count > 0)
        echo->write(data, count);
}

int64 NStream::read(void* buffer, int64 count)
{
    if (!socket || !buffer || count <= 0)
        return 0;
    char* out = static_cast<char*>(buffer);
    int64 done = 0;
    // Bytes that readLine took beyond its line come first, or the data would reach the caller out
    // of order. They are delivered even after a time-out or an abort.
    if (!pending.empty()) {
        done = count < int64(pending.size()) ? count : int64(pending.size());
        std::memcpy(out, pending.data(), size_t(done));
        pending.erase(0, size_t(done));
    }
    while (done < count && !closed && !timedOut) {
        int64 rest = count - done;
        // Each request is capped at 1 GiB, because the count is 64 bits wide and the socket takes
        // an int32.
        int32 received = receiveMore(out + done, rest > 0x40000000 ? 0x40000000 : int32(rest));
        if (received <= 0)
            break;
        done += received;
    }
    deliver(out, done);
    return done;
}

int64 NStream::write(const void* buffer, int64 count)
{
    if (!socket || !buffer || count <= 0)
        return 0;
    const char* in = static_cast<const char*>(buffer);
    int64 done = 0;
    // send may take only part of the data, so the loop goes on with the rest. The read limits do
    // not apply here.
    while (done < count && !closed) {
        int64 rest = count - done;
        int32 sent = socket->send(in + done, rest > 0x40000000 ? 0x40000000 : int32(rest));
        if (sent <= 0)
            break;
        done += sent;
    }
    if (echo && done > 0)
        echo->write(in, done);
    return done;
}

int64 NStream::seek(int64, int32) { return -1; }

int32 NStream::readLine(CmCString& out, int32 maxLength)
{
    out = nullptr;
    if (closed)
        return -1;
    // What arrives is taken in blocks; bytes after the line wait in `pending` for the next read.
    size_t scanned = 0;
    size_t end = std::string::npos;
    bool gotNothing = false;
    for (;;) {
        // scanned keeps its place between blocks, so bytes already searched are not searched
        // again.
        for (; scanned < pending.size(); ++scanned) {
            if (pending[scanned] == '\n' || pending[scanned] == 0) {
                end = scanned;
                break;
            }
        }
        if (end != std::string::npos)
            break;
        if (maxLength > 0 && int32(pending.size()) >= maxLength)
            break;
        char block[4096];
        int32 room = int32(sizeof block);
        // Near the limit the block shrinks: with a limit of 100 and 90 bytes waiting, at most 11
        // more are taken.
        if (maxLength > 0 && maxLength - int32(pending.size()) < room)
            room = maxLength - int32(pending.size()) + 1;
        int32 received = closed ? 0 : receiveMore(block, room);
        if (received <= 0) {
            gotNothing = true;
            break;
        }
        pending.append(block, size_t(received));
    }
    if (closed)
        return -1;
    size_t lineLength = end != std::string::npos ? end : pending.size();
    // A carriage return counts towards the limit: with 100, a line of 99 bytes before its line
    // feed passes and one of 100 does not. The bytes stay in pending, so asking again with the
    // same limit gives the same answer.
    if (maxLength > 0 && lineLength >= size_t(maxLength))
        return kLineTooLong;
    // With "ab\r\ncd" waiting, end is 3 and consumed is 4: the caller gets "ab" and the answer 2,
    // while "cd" stays for the next read.
    size_t consumed = end != std::string::npos ? end + 1 : pending.size();
    bool lineFeed = end != std::string::npos && pending[end] == '\n';
    std::string text = pending.substr(0, lineLength);
    if (lineFeed && !text.empty() && text.back() == '\r')
        text.pop_back();
    deliver(pending.data(), int64(consumed));
    pending.erase(0, consumed);
    // -1 keeps the end of the data apart from an empty line, which answers 0. If some text had
    // come before the peer closed or the time passed, it is returned as a line.
    if (end == std::string::npos && gotNothing && text.empty())
        return -1;
    out = CmCString(text.data(), int32(text.size()));
    return int32(text.size());
}

void NStream::setEchoStream(FStream* stream)
{
    // The new stream is referenced before the old one is released, so setting the same stream
    // again cannot destroy it.
    if (stream)
        stream->incRef();
    if (echo)
        echo->release();
    echo = stream;
}

void NStream::clearEchoStream() { setEchoStream(nullptr); }
