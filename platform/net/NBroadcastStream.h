// A UDP datagram sender (mode 0) or receiver (mode 1) on one port. The sender sends to the limited
// broadcast address unless another target address is set; the receiver listens on every address of the
// machine unless another one is set.
#pragma once

#include "platform/net/NStream.h"

class NBroadcastStream : public NStream
{
    CM_CLASS(NBroadcastStream, NStream)
public:
    enum Mode : uint16 { kSender = 0, kReceiver = 1 };

    NBroadcastStream() : NBroadcastStream(kSender) {}
    explicit NBroadcastStream(uint16 mode);
    ~NBroadcastStream() {}

    // Makes the UDP socket: a receiver binds it to the port, a sender allows broadcasts. False when
    // Winsock did not start or a step fails.
    bool open(uint16 port);
    // Does nothing: true.
    bool close() override;
    // Always false: a broadcast stream has no connection state to query.
    virtual bool isConnectionOriented() const { return false; }

    // Sender only: one datagram to the target address and port; the bytes sent (0 for a receiver).
    int32 send(const void* data, int32 length);
    // Receiver only: waits for one datagram (within the read time-out when one is set); the bytes
    // received, 0 on error, a time-out, or when the socket was closed meanwhile.
    int32 receive(void* buffer, int32 length);

    int64 read(void* buffer, int64 count) override;
    int64 write(const void* buffer, int64 count) override;

    // Network order; the sender's default is 255.255.255.255.
    void setTargetAddress(uint32 address) { targetAddress = address; }
    void setBindAddress(uint32 address) { bindAddress = address; }
    uint16 getPort() const { return port; }
    uint16 getMode() const { return mode; }
    // The address and port of the last datagram's sender.
    const CmCString& getSenderAddress() const { return peerAddress; }
    uint16 getSenderPort() const { return peerPort; }

private:
    uint16 port;
    uint16 mode;
    uint32 targetAddress;
    uint32 bindAddress;
};
