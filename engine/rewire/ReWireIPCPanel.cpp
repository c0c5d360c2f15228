/*
 * Ties one panel object to the ReWire library and a message port. open loads the library and asks
 * for a running mixer, connect creates the port on first use, idle pumps it, and send and
 * handleMessage deal with messages that begin with a common header. close, which the destructor
 * also runs, gives up both port and library.
 */
#include "engine/rewire/ReWireIPCPanel.h"

#include "engine/rewire/ReWireFormats.h"
#include "engine/rewire/ReWireLibrary.h"
#include "engine/rewire/ReWirePort.h"

#include <cstring>

namespace rwpanel_detail {
ReWireIPCPanel* current = nullptr;
}

ReWireIPCPanel::ReWireIPCPanel() : opened(false), port(nullptr) { rwpanel_detail::current = this; }

ReWireIPCPanel::~ReWireIPCPanel()
{
    ReWireIPCPanel::close();
    if (rwpanel_detail::current == this)
        rwpanel_detail::current = nullptr;
}

ReWireIPCPanel* ReWireIPCPanel::getCurrent() { return rwpanel_detail::current; }

void ReWireIPCPanel::destroy() { delete this; }

bool ReWireIPCPanel::open()
{
    // A panel that found no mixer keeps opened set, so a later call skips the loading and just
    // asks for the mixer again.
    if (!opened)
        opened = openReWire() == kReWireOk;
    if (!opened) {
        reportError("Failed to open ReWire Subsystem! Please reinstall the application.");
        return false;
    }
    uint8 running = 0;
    const ReWireEntryPoints& rw = getReWireEntries();
    if (rw.isMixerAppRunning && rw.isMixerAppRunning(&running) == kReWireOk && running)
        return true;
    registerDevice();
    reportError("No ReWire Mixer application is present! Please start one.");
    return false;
}

void ReWireIPCPanel::close()
{
    // The port goes first, while the library is still loaded: closeReWire can clear the entry
    // points and unload the DLL.
    delete port;
    port = nullptr;
    if (opened) {
        closeReWire();
        opened = false;
    }
}

bool ReWireIPCPanel::isCloseOK()
{
    if (!opened)
        return true;
    uint8 allowed = 0;
    const ReWireEntryPoints& rw = getReWireEntries();
    // A query that is absent or fails counts as a refusal.
    if (!rw.isCloseOK || rw.isCloseOK(&allowed) != kReWireOk)
        return false;
    return allowed != 0;
}

void ReWireIPCPanel::registerDevice() {}

void ReWireIPCPanel::idle()
{
    if (port)
        port->pump();
}

void ReWireIPCPanel::handleMessage(const uint8* message, int32 byteCount)
{
    if (!message || byteCount < (int32)sizeof(ReWireMessageHeader))
        return;
    ReWireMessageHeader header;
    memcpy(&header, message, sizeof header);
    if (header.signature == kReWireMessageSignature && header.id == kReWireMsgQuit)
        quit();
}

bool ReWireIPCPanel::connect(const char* signature)
{
    if (!port)
        port = new ReWirePort();
    if (!port->connect(signature)) {
        reportError("Unable to connect to device!");
        return false;
    }
    return true;
}

bool ReWireIPCPanel::send(const void* message)
{
    if (!port || !message || !port->isConnected())
        return false;
    ReWireMessageHeader header;
    // The byte count sent is the header's own size field, so the caller must supply that many
    // readable bytes; a plain message gives 12.
    memcpy(&header, message, sizeof header);
    return port->send(0, message, (int32)header.size) == kReWireOk;
}

bool rwSendPlainMessage(ReWireIPCPanel& panel, uint32 id)
{
    ReWireMessageHeader header = {kReWireMessageSignature, id, sizeof(ReWireMessageHeader)};
    return panel.send(&header);
}
