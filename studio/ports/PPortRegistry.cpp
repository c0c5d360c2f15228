#include "studio/ports/PPortRegistry.h"

#include "studio/ports/PPort.h"
#include "studio/ports/PPortFilter.h"

#include <cstdlib>

namespace port_registry {
// Serial numbers: incremented before use, so the first port gets 1.
uint32 lastSerial = 0;
} // namespace port_registry

PPortRegistry::PPortRegistry() : ports(20, 20), listeners(nullptr), listenerCount(0), listenerCapacity(0)
{
    ports.setOwnership(CmContainer::kReferOnly);
}

PPortRegistry::~PPortRegistry()
{
    ports.removeAll();
    free(listeners);
}

PPortRegistry* PPortRegistry::instance()
{
    static PPortRegistry* registry = new PPortRegistry();
    return registry;
}

bool PPortRegistry::addPort(PPort* port)
{
    if (!port)
        return false;
    port->setFlags(port->getFlags() | PPort::kPortIsRegistered);
    if (port->getSerial() == 0xFFFFFFFFu)
        port->setSerial(++port_registry::lastSerial);
    ports.add(port);
    notify(port, kPortsChanged);
    return true;
}

bool PPortRegistry::removePort(PPort* port)
{
    if (!port || !(port->getFlags() & PPort::kPortIsRegistered))
        return false;
    port->setFlags(port->getFlags() & ~PPort::kPortIsRegistered);
    const int32 index = ports.findIdentical(port);
    if (index >= 0)
        ports.removeAt(index);
    notify(port, kPortsChanged);
    return true;
}

PPort* PPortRegistry::getPort(int32 index) const
{
    if (index < 0 || index >= ports.getCount())
        return nullptr;
    return static_cast<PPort*>(ports.at(index));
}

PPort* PPortRegistry::findPortBySerial(uint32 serial) const
{
    for (int32 i = 0; i < ports.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(ports.at(i));
        if (port->getSerial() == serial)
            return port;
    }
    return nullptr;
}

bool PPortRegistry::findPorts(const PPortFilter& filter, CmArray& out) const
{
    for (int32 i = 0; i < ports.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(ports.at(i));
        if (filter.matches(port))
            out.add(port);
    }
    return out.getCount() > 0;
}

void PPortRegistry::notify(PPort* port, int32 code)
{
    deferSignal(code);
    for (int32 i = 0; i < listenerCount; ++i)
        listeners[i]->portChanged(port, code);
}

void PPortRegistry::addListener(PPortListener* listener)
{
    if (!listener)
        return;
    if (listenerCount == listenerCapacity) {
        const int32 capacity = listenerCapacity + 10;
        void* grown = realloc(listeners, sizeof(PPortListener*) * capacity);
        if (!grown)
            return;
        listeners = static_cast<PPortListener**>(grown);
        listenerCapacity = capacity;
    }
    listeners[listenerCount++] = listener;
}

void PPortRegistry::removeListener(PPortListener* listener)
{
    for (int32 i = 0; i < listenerCount; ++i) {
        if (listeners[i] == listener) {
            for (int32 j = i + 1; j < listenerCount; ++j)
                listeners[j - 1] = listeners[j];
            --listenerCount;
            return;
        }
    }
}
