/*
 * Wraps one IPv4 Winsock handle for blocking and non-blocking use, both TCP and UDP. create or an
 * accepted handle supplies the socket, and the I/O methods check isUsable before they touch it.
 * The closed flag is what ties the methods together: close sets it from whatever thread, and
 * connect and accept look at it again after a system call returns. Addresses pass through in
 * network order, while ports are turned to host order at this boundary.
 */
#include "platform/net/NSocket.h"

#include "core/CmClassRecord.h"

#include <winsock2.h>

#include <cstdio>
#include <cstring>

CM_REGISTER_CLASS(NSocket, 0);

namespace {

// Splits milliseconds into the two fields select wants: 2500 becomes 2 seconds and 500000
// microseconds.
timeval socketWaitTime(uint32 milliseconds)
{
    timeval time;
    time.tv_sec = long(milliseconds / 1000);
    time.tv_usec = long((milliseconds % 1000) * 1000);
    return time;
}

sockaddr_in socketAddress(uint32 address, uint16 port)
{
    sockaddr_in in;
    std::memset(&in, 0, sizeof in);
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = address;
    in.sin_port = htons(port);
    return in;
}

} // namespace

NSocket::NSocket() : handle(INVALID_SOCKET), nonBlocking(false), closed(false), timedOutConnect(false) {}

NSocket::NSocket(uintptr_t existing)
    : handle(existing == uintptr_t(-1) ? INVALID_SOCKET : existing), nonBlocking(false), closed(false),
      timedOutConnect(false)
{
}

NSocket::~NSocket() { close(); }

int32 NSocket::create(int32 family, int32 type, int32 protocol)
{
    handle = ::socket(family, type, protocol);
    if (handle == INVALID_SOCKET)
        return kSocketNone;
    closed = false;
    // A mode chosen before the socket existed was only remembered, so it is applied here. If that
    // fails the flag is cleared, so that it tells the mode the socket really has, and create still
    // answers 0.
    if (nonBlocking) {
        u_long on = 1;
        if (::ioctlsocket(handle, FIONBIO, &on) != 0)
            nonBlocking = false;
    }
    return 0;
}

int32 NSocket::setNonBlocking(bool state)
{
    if (!isValid()) {
        nonBlocking = state;
        return 0;
    }
    u_long value = state ? 1 : 0;
    if (::ioctlsocket(handle, FIONBIO, &value) != 0)
        return -1;
    nonBlocking = state;
    return 0;
}

bool NSocket::isValid() const { return handle != INVALID_SOCKET; }

// close keeps the handle's value, so isValid stays true afterwards. The system may give the same
// number to another socket, which is why work on the handle must ask this method instead.
bool NSocket::isUsable() const { return handle != INVALID_SOCKET && !closed; }

bool NSocket::waitFor(int32 kind, uint32 timeout)
{
    if (!isUsable())
        return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(SOCKET(handle), &set);
    timeval time = socketWaitTime(timeout == kPoll ? 0 : timeout);
    // The two special values are easily swapped: kWaitForever is 0 and becomes a null pointer,
    // while kPoll becomes a zero wait time.
    timeval* limit = timeout == kWaitForever ? nullptr : &time;
    int result = ::select(0, kind == kReadable ? &set : nullptr, kind == kWritable ? &set : nullptr,
                          kind == kError ? &set : nullptr, limit);
    return result > 0 && FD_ISSET(SOCKET(handle), &set);
}

int32 NSocket::receive(void* buffer, int32 length)
{
    if (!buffer || length <= 0)
        return 0;
    // Clears the whole length on each call, so a large buffer costs time even when few bytes
    // arrive.
    std::memset(buffer, 0, size_t(length));
    if (!isUsable())
        return -1;
    return ::recv(handle, static_cast<char*>(buffer), length, 0);
}

int32 NSocket::send(const void* data, int32 length)
{
    if (!isUsable() || !data || length < 0)
        return -1;
    return ::send(handle, static_cast<const char*>(data), length, 0);
}

int32 NSocket::receiveFrom(void* buffer, int32 length, uint32* address, uint16* port)
{
    if (!buffer || length <= 0 || !isUsable())
        return -1;
    std::memset(buffer, 0, size_t(length));
    sockaddr_in from;
    int size = sizeof from;
    std::memset(&from, 0, sizeof from);
    int received = ::recvfrom(handle, static_cast<char*>(buffer), length, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (address)
        *address = from.sin_addr.s_addr;
    if (port)
        *port = ntohs(from.sin_port);
    return received;
}

int32 NSocket::sendTo(const void* data, int32 length, uint32 address, uint16 port)
{
    if (!isUsable() || !data || length < 0)
        return -1;
    sockaddr_in to = socketAddress(address, port);
    return ::sendto(handle, static_cast<const char*>(data), length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

int32 NSocket::getLocalAddress(uint32* address, uint16* port)
{
    sockaddr_in in;
    int size = sizeof in;
    std::memset(&in, 0, sizeof in);
    // An unbound or closed socket ends up here with ok false, and the outputs are then set to 0
    // rather than left as they were.
    bool ok = isUsable() && ::getsockname(handle, reinterpret_cast<sockaddr*>(&in), &size) == 0;
    if (address)
        *address = ok ? in.sin_addr.s_addr : 0;
    if (port)
        *port = ok ? ntohs(in.sin_port) : 0;
    return ok ? 0 : kSocketNoAddress;
}

int32 NSocket::getPeerAddress(uint32* address, uint16* port)
{
    sockaddr_in in;
    int size = sizeof in;
    std::memset(&in, 0, sizeof in);
    bool ok = isUsable() && ::getpeername(handle, reinterpret_cast<sockaddr*>(&in), &size) == 0;
    if (address)
        *address = ok ? in.sin_addr.s_addr : 0;
    if (port)
        *port = ok ? ntohs(in.sin_port) : 0;
    return ok ? 0 : kSocketNoAddress;
}

bool NSocket::bind(uint32 address, uint16 port)
{
    if (!isUsable())
        return false;
    sockaddr_in in = socketAddress(address, port);
    return ::bind(handle, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0;
}

bool NSocket::connect(uint32 address, uint16 port, uint32 timeout)
{
    timedOutConnect = false;
    if (!isUsable())
        return false;
    sockaddr_in to = socketAddress(address, port);
    if (timeout == 0)
        return ::connect(handle, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 && !closed;
    // With a time-out: connect without blocking, wait until the socket is writable (connected) or
    // reports an error, then restore the blocking state.
    bool wasNonBlocking = nonBlocking;
    if (!wasNonBlocking && setNonBlocking(true) != 0)
        return false;
    bool connected = ::connect(handle, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    // WSAEWOULDBLOCK means the attempt is under way; a different error is final, and no wait
    // follows.
    if (!connected && ::WSAGetLastError() == WSAEWOULDBLOCK && !closed) {
        // Success shows as writable, a refusal in the error set.
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(SOCKET(handle), &writable);
        FD_SET(SOCKET(handle), &failed);
        timeval time = socketWaitTime(timeout);
        if (::select(0, nullptr, &writable, &failed, &time) > 0 && FD_ISSET(SOCKET(handle), &writable) &&
            !FD_ISSET(SOCKET(handle), &failed)) {
            // Being writable is not taken as proof: SO_ERROR must also be 0 before the connection
            // counts as made.
            int error = 0;
            int size = sizeof error;
            connected = ::getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
                        error == 0;
        } else {
            // When the time passes select empties both sets, so a socket missing from the failed
            // set means a time-out and one found in it means a refusal.
            timedOutConnect = !FD_ISSET(SOCKET(handle), &failed);
        }
    }
    // After a close from another thread the handle must not be touched again, so the mode is
    // restored only while the socket is open.
    if (!wasNonBlocking && !closed)
        setNonBlocking(false);
    return connected && !closed;
}

bool NSocket::setOption(int32 level, int32 name, int32 value)
{
    // The value is passed as a four-byte integer, which suits options that take an int or BOOL but
    // not those that take a structure.
    return isUsable() &&
           ::setsockopt(handle, level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

void NSocket::close()
{
    if (closed || !isValid())
        return;
    // Set before the system calls, so that a thread woken by them finds the flag and gives up. It
    // also makes a second call, such as the destructor's, do nothing.
    closed = true;
    ::shutdown(handle, SD_BOTH);
    ::closesocket(handle);
}

NSocket* NSocket::accept()
{
    if (!isUsable())
        return nullptr;
    for (;;) {
        SOCKET accepted = ::accept(handle, nullptr, nullptr);
        if (accepted != INVALID_SOCKET) {
            NSocket* made = new NSocket(accepted);
            // The new object starts with its flag false, so the call both switches the mode and
            // records it.
            if (nonBlocking)
                made->setNonBlocking(true);
            return made;
        }
        // A blocking socket leaves on its first failure, which is also how a close from another
        // thread ends the wait.
        if (!nonBlocking || closed || ::WSAGetLastError() != WSAEWOULDBLOCK)
            return nullptr;
        ::Sleep(20);
    }
}

CmCString NSocket::addressText(uint32 address)
{
    const uint8* b = reinterpret_cast<const uint8*>(&address);
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return CmCString(text);
}
