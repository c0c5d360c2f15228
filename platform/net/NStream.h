// A connected TCP socket as a framework byte stream. Typed values pass in network byte order. Reads and
// connects may be given time limits; another thread ends a blocked read with `abort`.
#pragma once

#include "core/CmCString.h"
#include "persistence/streams/FStream.h"

#include <string>

class NSocket;

class NStream : public FStream
{
    CM_CLASS(NStream, FStream)
public:
    // The longest line readLine collects unless told otherwise.
    static constexpr int32 kMaxLineLength = 65536;
    // readLine's answer for a line longer than its limit.
    static constexpr int32 kLineTooLong = -2;

    NStream();
    // Takes over a connected socket; the peer's address and port are read at once.
    explicit NStream(NSocket* connected);
    NStream(const NStream&) = delete;
    NStream& operator=(const NStream&) = delete;
    ~NStream();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;

    // A dotted address, or else a host name through the resolver. False when Winsock did not start, the
    // host is unknown, the connection is refused or takes longer than the connect time-out, or the stream
    // was aborted meanwhile.
    virtual bool connect(const char* host, uint16 port, int32 protocol);
    // False when Winsock did not start.
    virtual bool close();
    // Bytes up to a line feed or NUL (line end removed); the length, -1 when closed or when the peer
    // closed before any byte, kLineTooLong when maxLength bytes came without a line end.
    virtual int32 readLine(CmCString& out, int32 maxLength = kMaxLineLength);
    // Once: marks the stream closed and closes the socket, so that a blocked read returns.
    virtual void abort();

    // Whole count unless the peer closed, the read time-out passed, or the stream was aborted.
    int64 read(void* buffer, int64 count) override;
    int64 write(const void* buffer, int64 count) override;
    // A socket stream cannot seek: -1.
    int64 seek(int64 offset, int32 mode) override;
    // The bytes read so far.
    int64 tell() override { return bytesRead; }
    void rewind() override {}
    bool isValid() override;

    // Milliseconds; 0 waits without limit. The read time-out applies to every wait for data.
    void setTimeouts(uint32 connectTimeout, uint32 readTimeout);
    // A tick count (GetTickCount) after which reads give up as timed out; 0 for none.
    void setDeadline(uint32 tick) { deadline = tick; }
    bool hasTimedOut() const { return timedOut; }

    void setEchoStream(FStream* stream);
    void clearEchoStream();

    bool isConnected() const { return connected; }
    bool isAborted() const { return closed; }
    const CmCString& getPeerAddress() const { return peerAddress; }
    uint16 getPeerPort() const { return peerPort; }
    const CmCString& getLocalAddress() const { return localAddress; }
    uint16 getLocalPort() const { return localPort; }
    NSocket* getSocket() const { return socket; }

    // Process-wide Winsock 2.2 start and stop (counted); the start-up hooks "NStream" and "NSocket" call
    // them. Streams refuse their work while Winsock is not started.
    static bool startWinsock();
    static void stopWinsock();
    static bool isWinsockStarted();

    // Name lookup of a host that is no dotted address: its first IPv4 address in network order.
    typedef bool (*Resolver)(const char* host, uint32* address);
    // Null restores the system's lookup; answers the previous one.
    static Resolver setResolver(Resolver resolver);
    static bool resolve(const char* host, uint32* address);

    static const FUID iid;

protected:
    // SOCK_STREAM, or SOCK_DGRAM for the datagram stream.
    virtual int32 socketType() const;
    // Waits until data can be read within the time limits; false (timed out noted) when they pass.
    bool waitReadable();
    void recordAddresses();
    // One receive into the buffer within the time limits; 0 when nothing came (peer closed, time-out,
    // abort).
    int32 receiveMore(char* buffer, int32 size);
    // Counts bytes handed to the caller and copies them to the echo stream.
    void deliver(const char* data, int64 count);

    NSocket* socket;
    volatile bool closed;
    bool connected;
    CmCString peerAddress;
    uint16 peerPort;
    CmCString localAddress;
    uint16 localPort;
    int64 bytesRead;
    FStream* echo;
    uint32 connectTimeout;
    uint32 readTimeout;
    uint32 deadline;
    bool timedOut;
    bool peerClosed;
    std::string pending; // received by readLine beyond its line, delivered first by the next read
};

// The same stream over UDP: `connect` makes a datagram socket with a default peer.
class NUDPStream : public NStream
{
    CM_CLASS(NUDPStream, NStream)
public:
    NUDPStream() {}
    ~NUDPStream() {}

protected:
    int32 socketType() const override;
};
