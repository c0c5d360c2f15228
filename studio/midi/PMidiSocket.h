// What hardware MIDI input and output sockets share: a socket is made inactive and closed, its device's
// open activates it and its close deactivates it, and it opens its driver port while it is active and has
// at least one connection, closing it when it is deactivated or loses its last connection. `Port` is the
// socket's port class (a source port for inputs, an input port for outputs).
#pragma once

#include "core/CmTypes.h"

class PPort;

template <class Port> class PMidiSocket : public Port
{
public:
    using Port::Port;
    // A closed, inactive socket with the other's port state.
    PMidiSocket(const PMidiSocket& other) : Port(other) {}

    // When inactive: opens when connected; marks it active.
    bool activate() override
    {
        if (!active) {
            if (this->getConnectionCount() > 0)
                open();
            active = true;
        }
        return true;
    }
    // When active: closes when open; marks it inactive.
    bool deactivate() override
    {
        if (active) {
            if (opened)
                close();
            active = false;
        }
        return true;
    }
    // The connection, then open when connected, closed and active.
    bool addConnection(PPort* other) override
    {
        const bool added = Port::addConnection(other);
        if (this->getConnectionCount() > 0 && !opened && active)
            open();
        return added;
    }
    // The connection, then close when none is left and open. The connection lock is free again by then:
    // closing may wait for a driver thread that is delivering.
    bool removeConnection(PPort* other) override
    {
        const bool removed = Port::removeConnection(other);
        if (this->getConnectionCount() == 0 && opened)
            close();
        return removed;
    }

    // Slots after those of the port class: the driver port opened and closed.
    virtual bool open() = 0;
    virtual bool close() = 0;

    bool isOpen() const { return opened; }
    bool isActive() const { return active; }

protected:
    volatile bool opened = false;
    bool active = false;
};
