// The message port of the ReWire library: one 32-bit port handle, 0 when not connected.
#pragma once

#include "core/CmTypes.h"

class ReWirePort
{
public:
    enum { kMaxMessagesPerPump = 64 };

    ReWirePort() : handle(0) {}
    ~ReWirePort() { disconnect(); }
    ReWirePort(const ReWirePort&) = delete;
    ReWirePort& operator=(const ReWirePort&) = delete;

    bool connect(const char* signature);
    bool isConnected();
    uint16 bytesAvailable(int32 channel);
    int32 send(int32 channel, const void* data, int32 size);
    int32 read(int32 channel, void* buffer, uint16& count);
    void disconnect();
    // Delivers the waiting messages to the current panel (main thread).
    void pump();

    uint32 getHandle() const { return handle; }

    // The one receive buffer of the process (main thread only).
    static uint8* getReceiveBuffer();

private:
    uint32 handle;
};
