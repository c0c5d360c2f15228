/*
 * Links ports in pairs and carries events, messages and notices along those links. connect adds
 * each port to the other's list through addConnection, and a refusal by the second side undoes the
 * first. addConnection and removeConnection change the list under connectionLock and signal
 * afterwards, while deliver keeps that lock for its whole walk and sendMessage works from a
 * snapshot of held partners. ConnectionList finds a partner by index through a Fenwick tree over
 * slots that may be empty. The free functions at the end build and split the textual port IDs.
 */
#include "studio/ports/PPort.h"

#include "core/CmClassRecord.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/CmStringHolder.h"
#include "core/containers/CmSlotArray.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FNode.h"
#include "persistence/settings/FStoredValue.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "persistence/xml/FXmlParser.h"
#include "studio/devices/PDevice.h"
#include "studio/events/PEvent.h"
#include "studio/ports/PPortRegistry.h"

#include <cstdlib>
#include <cstring>
#include <vector>

CM_REGISTER_CLASS_NOFACTORY(PPort, 0);
CM_REGISTER_CLASS(PInput, 0);
CM_REGISTER_CLASS(POutput, 0);
CM_REGISTER_CLASS(PMultiInput, 0);
CM_REGISTER_CLASS(PMultiOutput, 0);

CM_DEFINE_IID(PPortInterface, 0xC7241571, 0x2D484403, 0x865285D9, 0xE162758D);

PPort::PPort() : owner(nullptr), flags(0), serial(0xFFFFFFFFu), connectionLock("FLock"), interfacePart(this) {}

PPort::PPort(CmObject* portOwner, const char* portName)
    : owner(portOwner), flags(0), name(portName), serial(0xFFFFFFFFu), connectionLock("FLock"), interfacePart(this)
{
}

// The lock is fresh and interfacePart points at the new port; a copied part would send interface
// calls and reference counts to the original.
PPort::PPort(const PPort& other)
    : CmObject(other), owner(other.owner), connections(other.connections), flags(other.flags), name(other.name),
      userName(other.userName), serial(other.serial), connectionLock("FLock"), interfacePart(this)
{
}

tresult CM_COMCALL PPort::queryInterface(const FUIDBytes iid, void** obj)
{
    CM_QUERY_INTERFACE(iid, obj, PPortInterface, &interfacePart)
    return CmObject::queryInterface(iid, obj);
}

tresult CM_COMCALL PPort::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    return port->queryInterface(iid, obj);
}

uint32 CM_COMCALL PPort::InterfacePart::addRef() { return port->addRef(); }

uint32 CM_COMCALL PPort::InterfacePart::release() { return port->release(); }

bool CM_COMCALL PPort::InterfacePart::getPortID(FStringHolderInterface* receiver)
{
    if (!receiver)
        return false;
    CmCString id;
    const bool made = port->getPortID(id);
    receiver->setText(made ? id.text() : "");
    return made;
}

bool CM_COMCALL PPort::InterfacePart::isType(const char* type) { return port->isType(type); }

bool CM_COMCALL PPort::InterfacePart::hasRole(const char* role) { return port->hasRole(role); }

bool CM_COMCALL PPort::InterfacePart::isSource() { return port->isSource(); }

const char* CM_COMCALL PPort::InterfacePart::getName() { return port->getSystemName().text(); }

const char* CM_COMCALL PPort::InterfacePart::getDeviceName()
{
    FNode* node = cmCast<FNode>(port->owner);
    return node ? node->getName().text() : nullptr;
}

const char* CM_COMCALL PPort::InterfacePart::getDisplayName()
{
    // Reads the stored texts instead of calling PPort::getDisplayName, which fills a caller's
    // string: the pointer returned must outlive this call. A prefix added by an override such as
    // PAliasPort's does not appear here.
    return port->userName.text()[0] ? port->userName.text() : port->getSystemName().text();
}

bool CM_COMCALL PPort::InterfacePart::setUserName(const char* text)
{
    port->setUserName(text);
    return true;
}

bool CM_COMCALL PPort::InterfacePart::isVisible() { return port->isVisible(); }

void CM_COMCALL PPort::InterfacePart::setVisible(bool visible) { port->setVisible(visible); }

bool CM_COMCALL PPort::InterfacePart::isConnected() { return port->getConnectionCount() > 0; }

PPort* PPort::ConnectionList::at(int32 index) const
{
    if (index < 0 || index >= live)
        return nullptr;
    if (live == int32(slots.size()))
        return slots[size_t(index)];
    // The slot where the count of partners up to it first reaches index + 1.
    int32 position = 0;
    int32 wanted = index + 1;
    int32 step = 1;
    while (step * 2 <= int32(counts.size()))
        step *= 2;
    // Walks down the tree by halving steps, skipping a block when it holds too few partners. For
    // slots A, null, C, D the counts are 1, 1, 1, 3; index 1 wants 2: step 4 holds 3 and is not
    // skipped, step 2 holds 1 and is, leaving position 2 and wanted 1, and step 1 is not, which
    // gives C.
    for (; step > 0; step /= 2)
        if (position + step <= int32(counts.size()) && counts[size_t(position + step - 1)] < wanted) {
            position += step;
            wanted -= counts[size_t(position - 1)];
        }
    return slots[size_t(position)];
}

// The port must not be in the list yet: emplace would keep the old slot while a second one is
// filled. addConnection checks this first.
void PPort::ConnectionList::add(PPort* port)
{
    const int32 slot = int32(slots.size());
    slots.push_back(port);
    slotOf.emplace(port, slot);
    ++live;
    // The new node counts the slots (slot + 1 - lowest bit, slot + 1]: itself and the nodes below it.
    const int32 node = slot + 1;
    int32 count = 1;
    // For the fourth slot node is 4, and the loop adds nodes 3 and 2 before stopping at 0.
    for (int32 below = node - 1; below > node - (node & -node); below -= below & -below)
        count += counts[size_t(below - 1)];
    counts.push_back(count);
}

bool PPort::ConnectionList::remove(const PPort* port)
{
    const auto found = slotOf.find(port);
    if (found == slotOf.end())
        return false;
    const int32 slot = found->second;
    slotOf.erase(found);
    // Emptied, not erased, so the other partners' numbers in slotOf stay right.
    slots[size_t(slot)] = nullptr;
    --live;
    // Lowers each node whose range covers the slot: with 8 slots, removing slot 1 touches nodes 2,
    // 4 and 8.
    for (int32 node = slot + 1; node <= int32(counts.size()); node += node & -node)
        --counts[size_t(node - 1)];
    // Five slots with two partners left make three gaps and are compacted; six with three are not.
    // Removing the last partner always compacts, so the list then has no slots.
    if (int32(slots.size()) - live > live)
        compact();
    return true;
}

void PPort::ConnectionList::compact()
{
    int32 kept = 0;
    for (PPort* port : slots)
        if (port) {
            slotOf[port] = kept;
            slots[size_t(kept++)] = port;
        }
    cmCountSlotMoves(kept);
    slots.resize(size_t(kept));
    counts.resize(size_t(kept));
    // With no gaps a node counts as many partners as the slots it covers, its lowest set bit: 2
    // for node 6, 4 for node 4.
    for (int32 node = 1; node <= kept; ++node)
        counts[size_t(node - 1)] = node & -node;
}

void PPort::ConnectionList::removeAll()
{
    slots.clear();
    counts.clear();
    slotOf.clear();
    live = 0;
}

PPort::~PPort() { connections.removeAll(); }

bool PPort::getPortID(CmCString& out) const
{
    CmCString device;
    getDeviceName(device);
    return makePortID(out, device.text(), getName().text(), isSource());
}

bool PPort::getDeviceName(CmCString& out) const
{
    FNode* node = cmCast<FNode>(owner);
    if (!node)
        return false;
    out = node->getName();
    return out.text()[0] != 0;
}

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

void PPort::setVisible(bool visible)
{
    if (visible == isVisible())
        return;
    flags = visible ? (flags & ~kPortIsHidden) : (flags | kPortIsHidden);
    PPortRegistry::instance()->notify(this, PPortRegistry::kPortVisibilityChanged);
}

void PPort::setEnabled(bool enabled)
{
    flags = enabled ? (flags & ~kPortIsDisabled) : (flags | kPortIsDisabled);
    for (int32 i = 0; i < getConnectionCount(); ++i)
        if (PPort* partner = getConnection(i))
            partner->partnerEnabledChanged(this);
}

bool PPort::connect(PPort* other)
{
    if (!other || !addConnection(other))
        return false;
    if (other->addConnection(this))
        return true;
    // Takes back the first half so that no one-sided link remains. Connecting a port to itself
    // ends here too: the second addConnection finds it already listed.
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
    // Index 0 is asked for anew each time because the list shrinks, so an override of
    // removeConnection has to really remove the partner or the loop does not end.
    while (PPort* partner = getConnection(0)) {
        removeConnection(partner);
        partner->removeConnection(this);
    }
    return true;
}

int32 PPort::getConnectionCount() const { return connections.getCount(); }

PPort* PPort::getConnection(int32 index) const
{
    FScopedLock hold(connectionLock);
    // Checked again under the lock, as the count a caller read before may be out of date; loops
    // over the index therefore test for null.
    if (index < 0 || index >= connections.getCount())
        return nullptr;
    return connections.at(index);
}

void PPort::forwardToConnections(CmObject* source)
{
    for (int32 i = 0; i < getConnectionCount(); ++i)
        if (PPort* partner = getConnection(i))
            partner->forwardThroughDevice(source);
}

void PPort::forwardThroughDevice(CmObject* source)
{
    PDevice* device = cmCast<PDevice>(owner);
    if ((flags & kPortNoPassThrough) || !device)
        return;
    // A notice that reaches a source port goes on to the partners of the device's inputs, and one
    // that reaches an input goes on to those of the outputs, so it travels from device to device
    // until a port has no partners, no device or kPortNoPassThrough.
    if (isSource()) {
        for (int32 i = 0; i < device->countInputs(); ++i)
            device->getInput(i)->forwardToConnections(source);
    } else {
        for (int32 i = 0; i < device->countOutputs(); ++i)
            device->getOutput(i)->forwardToConnections(source);
    }
}

void PPort::sendMessage(FMessage* message)
{
    if (!message)
        return;
    // The partners there were, each held and told without the lock; one that a partner's handler
    // disconnected meanwhile is passed over.
    const CmRef<PPort> self = CmRef<PPort>::ifStanding(this);
    std::vector<CmRef<PPort>> partners;
    {
        FScopedLock hold(connectionLock);
        partners.reserve(size_t(connections.getCount()));
        connections.forEach([&partners](PPort* port) {
            if (CmRef<PPort> partner = CmRef<PPort>::ifStanding(port))
                partners.push_back(std::move(partner));
        });
    }
    // Partners that join during the walk are not told. self above keeps this port, its lock and
    // its list alive should a handler release it.
    for (const CmRef<PPort>& partner : partners) {
        bool connected;
        {
            FScopedLock hold(connectionLock);
            connected = connections.contains(partner);
        }
        if (connected)
            partner->handleMessage(*message);
    }
}

void PPort::deliver(PEvent* event)
{
    if (!event)
        return;
    // Held through the receive calls, unlike in sendMessage: removeConnection on another thread
    // waits for the walk, and once it returns this walk no longer calls the partner.
    FScopedLock hold(connectionLock);
    connections.forEach([event](PPort* partner) { partner->receive(event); });
}

bool PPort::storeSettings(FAttributes& attributes)
{
    if (userName.text()[0] && userName.compare(name, kCaseDefault) != 0)
        attributes.setCString("UserName", userName.text(), true);
    if (!isVisible())
        attributes.setInt("Hidden", 1);
    return true;
}

bool PPort::restoreSettings(FAttributes& attributes)
{
    // A value of another kind or range is refused: it leaves the record, and the port keeps its own.
    bool whole = true;
    const char* stored = "";
    if (FStoredValue::toText(attributes.findMember("UserName"), FXmlParser::kMaxValueLength, stored) ==
        FStoredValue::kRefused) {
        attributes.removeMember("UserName");
        whole = false;
    } else {
        userName = stored;
    }
    int32 hidden = 0;
    if (FStoredValue::toInt32(attributes.findMember("Hidden"), 0, 1, hidden) == FStoredValue::kRefused) {
        attributes.removeMember("Hidden");
        whole = false;
    } else {
        flags = hidden != 0 ? (flags | kPortIsHidden) : (flags & ~kPortIsHidden);
    }
    return whole;
}

bool PPort::addConnection(PPort* other)
{
    if (!other || isConnectedTo(other))
        return false;
    // A simple port has one connection; an exclusive partner on either side wants to be the only one.
    if (!(flags & kPortIsMulti) || (other->flags & kPortIsExclusive) || isFirstConnectionExclusive())
        disconnectAll();
    {
        // Taken only after disconnectAll, which needs this port's lock and those of its partners;
        // the signal below follows once the lock is free.
        FScopedLock hold(connectionLock);
        connections.add(other);
    }
    deferSignal(1);
    return true;
}

bool PPort::removeConnection(PPort* other)
{
    if (!other)
        return false;
    bool removed = false;
    {
        FScopedLock hold(connectionLock);
        removed = connections.remove(other);
    }
    if (removed)
        deferSignal(1);
    return removed;
}

bool PPort::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !name.save(archive) || !stream->writeInt32(0))
        return false;
    const int32 count = getConnectionCount();
    bool written = stream->writeInt32(count);
    // A port with two connections writes its name, 0, 2 and four empty texts, of which load keeps
    // the name alone.
    for (int32 i = 0; written && i < count; ++i)
        written = stream->writeStr("") && stream->writeStr("");
    return written && archive.getStatus() == 0;
}

bool PPort::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32 ignored = 0, count = 0;
    if (!stream || !name.load(archive) || !stream->readInt32(&ignored) || !stream->readInt32(&count) || count < 0)
        return false;
    for (int32 i = 0; i < count && archive.getStatus() == 0; ++i) {
        for (int32 j = 0; j < 2; ++j) {
            char* text = stream->readStr();
            if (!text) {
                // break leaves just the inner loop; the status set here ends the outer one, so a
                // damaged count stops at the first text that cannot be read.
                archive.setStatus(kArchiveStreamFailed);
                break;
            }
            free(text);
        }
    }
    return archive.getStatus() == 0;
}

bool PPort::isConnectedTo(const PPort* other) const
{
    FScopedLock hold(connectionLock);
    return other && connections.contains(other);
}

PPort* PPort::getFirstRegisteredConnection() const
{
    FScopedLock hold(connectionLock);
    PPort* first = nullptr;
    connections.forEach([&first](PPort* partner) {
        if (!first && (partner->flags & kPortIsRegistered))
            first = partner;
    });
    return first;
}

// Looking at index 0 is enough: addConnection empties the list before an exclusive partner joins
// and again before another follows it, provided its flag was set before it connected.
bool PPort::isFirstConnectionExclusive() const
{
    const PPort* first = getConnection(0);
    return first && (first->flags & kPortIsExclusive);
}

void PPort::takeOverConnections(PPort* other)
{
    if (!other || other == this)
        return;
    std::vector<PPort*> partners;
    {
        FScopedLock hold(other->connectionLock);
        other->connections.forEach([&partners](PPort* partner) { partners.push_back(partner); });
    }
    // Done after copying, since it empties the list. If this port is not multi it keeps just the
    // last partner, as each connect drops the one before.
    other->disconnectAll();
    for (PPort* partner : partners)
        connect(partner);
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

bool makePortID(CmCString& out, const char* deviceName, const char* portName, bool source)
{
    if (!deviceName || !deviceName[0] || !portName || !portName[0]) {
        out = "";
        return false;
    }
    out = source ? "I|" : "O|";
    out.append(deviceName);
    out.append("|");
    out.append(portName);
    return true;
}

bool isValidPortID(const CmCString& id)
{
    const char* text = id.text();
    return (text[0] == 'I' || text[0] == 'O') && text[1] == '|';
}

bool isSourcePortID(const CmCString& id) { return isValidPortID(id) && id.text()[0] == 'I'; }

bool getPortIDDevice(const CmCString& id, CmCString& out)
{
    const char* text = id.text();
    const char* first = strchr(text, '|');
    const char* last = strrchr(text, '|');
    // From I|A|B|Port this gives A|B. I|Port has a single bar and fails; I||Port succeeds with an
    // empty device, which PAliasPort::getDeviceName rejects.
    if (!first || last <= first)
        return false;
    out.assign(first + 1, (int32)(last - first - 1));
    return true;
}

bool getPortIDName(const CmCString& id, CmCString& out)
{
    const char* text = id.text();
    const char* first = strchr(text, '|');
    const char* last = strrchr(text, '|');
    if (!first || last <= first || !last[1])
        return false;
    out = last + 1;
    return true;
}
