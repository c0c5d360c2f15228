#include "studio/ports/PPort.h"

#include "core/CmClassRecord.h"
#include "studio/events/PEvent.h"
#include "studio/ports/PPortRegistry.h"

#include <cstring>

CM_REGISTER_CLASS_NOFACTORY(PPort, 0);
CM_REGISTER_CLASS(PInput, 0);
CM_REGISTER_CLASS(POutput, 0);
CM_REGISTER_CLASS(PMultiInput, 0);
CM_REGISTER_CLASS(PMultiOutput, 0);

PPort::PPort() : owner(nullptr), flags(0), serial(0xFFFFFFFFu) {}

PPort::PPort(CmObject* portOwner, const char* portName)
    : owner(portOwner), flags(0), name(portName), serial(0xFFFFFFFFu)
{
}

PPort::PPort(const PPort& other)
    : CmObject(other), owner(other.owner), connections(other.connections), flags(other.flags), name(other.name),
      userName(other.userName), serial(other.serial)
{
}

PPort::~PPort() { connections.removeAll(); }

void PPort::setUserName(const char* text)
{
    if (userName.compare(text ? text : "", kCaseDefault) == 0)
        return;
    userName = text;
    PPortRegistry::instance()->notify(this, PPortRegistry::kPortRenamed);
}

void PPort::getDisplayName(CmCString& out) const
{
    out = userName.text()[0] ? userName : getSystemName();
}

bool PPort::connect(PPort* other)
{
    if (!other || !addConnection(other))
        return false;
    if (other->addConnection(this))
        return true;
    removeConnection(other);
    return false;
}

bool PPort::disconnect(PPort* other)
{
    if (!other || !removeConnection(other))
        return false;
    other->removeConnection(this);
    return true;
}

bool PPort::disconnectAll()
{
    while (connections.getCount() > 0) {
        PPort* partner = static_cast<PPort*>(connections.at(0));
        removeConnection(partner);
        partner->removeConnection(this);
    }
    return true;
}

int32 PPort::getConnectionCount() const { return connections.getCount(); }

PPort* PPort::getConnection(int32 index) const
{
    if (index < 0 || index >= connections.getCount())
        return nullptr;
    return static_cast<PPort*>(connections.at(index));
}

void PPort::sendMessage(FMessage* message)
{
    if (!message)
        return;
    for (int32 i = 0; i < connections.getCount(); ++i)
        static_cast<PPort*>(connections.at(i))->handleMessage(*message);
}

void PPort::deliver(PEvent* event)
{
    if (!event)
        return;
    for (int32 i = 0; i < connections.getCount(); ++i)
        static_cast<PPort*>(connections.at(i))->receive(event);
}

bool PPort::addConnection(PPort* other)
{
    if (!other || isConnectedTo(other))
        return false;
    if (!(flags & kPortIsMulti))
        disconnectAll();
    else if ((other->flags & kPortIsExclusive) || isFirstConnectionExclusive())
        disconnectAll();
    connections.append(other);
    deferSignal(1);
    return true;
}

bool PPort::removeConnection(PPort* other)
{
    if (!other)
        return false;
    for (int32 i = 0; i < connections.getCount(); ++i) {
        if (connections.at(i) == other) {
            connections.removeAt(i);
            deferSignal(1);
            return true;
        }
    }
    return false;
}

bool PPort::isConnectedTo(const PPort* other) const { return other && connections.containsIdentical(other); }

bool PPort::isFirstConnectionExclusive() const
{
    const PPort* first = getConnection(0);
    return first && (first->flags & kPortIsExclusive);
}

bool PPort::isType(const char* type) const
{
    const char* own = getType();
    return own && type && strcmp(own, type) == 0;
}

bool PPort::hasRole(const char* role) const
{
    const char* own = getRole();
    return own && role && strcmp(own, role) == 0;
}
