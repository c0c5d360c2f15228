// The panel side of a ReWire device: opens and closes ReWire, owns the message port, pumps and
// handles the "RMsg" messages. At most one panel exists in the process.
#pragma once

#include "core/CmTypes.h"

class ReWirePort;

class ReWireIPCPanel
{
public:
    ReWireIPCPanel();
    ReWireIPCPanel(const ReWireIPCPanel&) = delete;
    ReWireIPCPanel& operator=(const ReWireIPCPanel&) = delete;

    virtual void destroy();  // deleting destructor
    // ReWire open and a mixer application running.
    virtual bool open();
    virtual void close();
    virtual bool isCloseOK();
    virtual void registerDevice();
    // Pumps the port (main thread).
    virtual void idle();
    // One received message of `byteCount` bytes.
    virtual void handleMessage(const uint8* message, int32 byteCount);
    virtual void quit() = 0;
    virtual void reportError(const char* text) = 0;

    bool connect(const char* signature);
    // Sends a message that starts with its header; false when there is no connected port.
    bool send(const void* message);

    static ReWireIPCPanel* getCurrent();

    bool hasOpenedReWire() const { return opened; }
    ReWirePort* getPort() const { return port; }

protected:
    virtual ~ReWireIPCPanel();

    bool opened;
    ReWirePort* port;
};

// Builds and sends a message without payload ("pRdy", "rInf", "pKil").
bool rwSendPlainMessage(ReWireIPCPanel& panel, uint32 id);
