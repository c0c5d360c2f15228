/*
 * Moves messages through the ReWire library's port, fetching the entry points anew in each call
 * because they are null while the library is not open. connect stores the handle the other calls
 * depend on; without one they answer at once and leave the library alone. pump checks the
 * connection, then takes messages from channel 0 through the shared buffer to the current panel.
 */
#include "engine/rewire/ReWirePort.h"

#include "engine/rewire/ReWireFormats.h"
#include "engine/rewire/ReWireIPCPanel.h"
#include "engine/rewire/ReWireLibrary.h"

uint8* ReWirePort::getReceiveBuffer()
{
    static uint8 buffer[kReWireReceiveBufferSize];
    return buffer;
}

bool ReWirePort::connect(const char* signature)
{
    const ReWireEntryPoints& rw = getReWireEntries();
    if (!rw.comConnect || !signature)
        return false;
    // The old connection goes first, so a refused connect leaves the handle at 0, not on the
    // former device.
    disconnect();
    uint32 h = 0;
    if (rw.comConnect(signature, &h) != kReWireOk)
        return false;
    handle = h;
    return true;
}

bool ReWirePort::isConnected()
{
    const ReWireEntryPoints& rw = getReWireEntries();
    return handle && rw.comCheckConnection && rw.comCheckConnection(handle) == kReWireConnected;
}

uint16 ReWirePort::bytesAvailable(int32 channel)
{
    const ReWireEntryPoints& rw = getReWireEntries();
    if (!handle || !rw.comBytesAvailable)
        return 0;
    // The result code is ignored: if the call writes nothing, the count stays 0, which pump takes
    // as no message.
    uint16 count = 0;
    rw.comBytesAvailable(handle, channel, &count);
    return count;
}

int32 ReWirePort::send(int32 channel, const void* data, int32 size)
{
    const ReWireEntryPoints& rw = getReWireEntries();
    if (!handle || !rw.comSend)
        return kReWireNotConnected;
    return rw.comSend(handle, channel, size, data);
}

int32 ReWirePort::read(int32 channel, void* buffer, uint16& count)
{
    count = 0;
    const ReWireEntryPoints& rw = getReWireEntries();
    if (!handle || !rw.comRead)
        return kReWireNotConnected;
    // The buffer's capacity is not passed on, so the caller must know beforehand that the message
    // fits; pump asks bytesAvailable for this.
    uint16 size = 0;
    int32 result = rw.comRead(handle, channel, &size, buffer);
    count = size;
    return result;
}

void ReWirePort::disconnect()
{
    const ReWireEntryPoints& rw = getReWireEntries();
    if (handle && rw.comDisconnect)
        rw.comDisconnect(handle);
    handle = 0;
}

void ReWirePort::pump()
{
    const ReWireEntryPoints& rw = getReWireEntries();
    if (!handle || !rw.comCheckConnection)
        return;
    int32 state = rw.comCheckConnection(handle);
    if (state == kReWireConnectionGone) {
        // The connection has already ended, so the handle is dropped without a comDisconnect.
        handle = 0;
        return;
    }
    // Any other state keeps the handle, and the next pump checks again.
    if (state != kReWireConnected)
        return;
    uint8* buffer = getReceiveBuffer();
    // Bounded, so that a peer that never stops sending cannot hold the main thread.
    for (int32 i = 0; i < kMaxMessagesPerPump && handle; i++) {
        uint16 available = bytesAvailable(0);
        if (available == 0)
            break;
        if (available > kReWireReceiveBufferSize) {
            // A message that cannot be read whole into the receive buffer: the port is given up.
            disconnect();
            break;
        }
        uint16 count = 0;
        read(0, buffer, count);
        if (count == 0)
            break;
        if (count > kReWireReceiveBufferSize) {
            disconnect();
            break;
        }
        // Without a panel the message, already read, is dropped. If handling it disconnects this
        // port, the loop condition sees handle 0 and stops.
        if (ReWireIPCPanel* panel = ReWireIPCPanel::getCurrent())
            panel->handleMessage(buffer, count);
    }
}
