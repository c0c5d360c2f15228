/*
 * Keeps a menu value in step with the connection of a bound port. Binding sets the filter's
 * direction and turns the port's first registered connection into the value, as a serial number or
 * 0 for none. Later refreshes come by two paths: change code 1 from the bound port, and registry
 * notices, which portChanged passes on to the values in a process-wide list. The constructor that
 * takes a port joins that list, and the destructor leaves it. buildEntries queries the registry
 * afresh and tags each port with the serial number that getCurrentPort looks up again.
 */
#include "studio/ports/PPortValue.h"

#include "core/CmHeldCopy.h"
#include "core/CmTranslation.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortOrder.h"
#include "studio/ports/PPortRegistry.h"
#include "studio/ports/PPortSelectionDef.h"
#include "ui/platform/drawing/UPoint.h"

#include <algorithm>
#include <vector>

namespace port_value {

const UTranslatableText kNotConnected = {"Not Connected", 0};

// Every port value of the process, in the order they were made.
CmListed<PPortValue>& values()
{
    // Allocated once and never deleted, so a value destroyed while the process exits still finds
    // the list.
    static CmListed<PPortValue>* list = new CmListed<PPortValue>();
    return *list;
}

// Each later key is consulted only when the earlier ones tie. Ports equal in all four give false
// both ways, which the sort requires.
bool before(const PPort* a, const PPort* b)
{
    int32 order = comparePortType(a, b);
    if (!order)
        order = comparePortRole(a, b);
    if (!order)
        order = comparePortDeviceOrder(a, b);
    if (!order)
        order = comparePortIndex(a, b);
    return order < 0;
}

} // namespace port_value

PPortValue::PPortValue(PPort* port, const PPortFilter& portFilter)
    : UMenuValue(nullptr, true), selectionPart(this), boundPort(nullptr), filter(portFilter)
{
    filter.addExcludedRole("alias");
    bind(port);
    // An empty list means that no value is waiting for notices yet, so the notifier is installed
    // before the first one joins.
    if (port_value::values().empty())
        PPortRegistry::setValueNotifier(&PPortValue::portChanged);
    port_value::values().add(this);
}

PPortValue::PPortValue(const PPortValue& other)
    : UMenuValue(other), selectionPart(this), boundPort(other.boundPort), filter(other.filter)
{
    if (boundPort)
        boundPort->incRef();
}

PPortValue::~PPortValue()
{
    // Runs until nothing is left to remove; a copy, which never joined, passes straight through.
    while (port_value::values().remove(this)) {
    }
    bind(nullptr);
}

void PPortValue::bind(PPort* port)
{
    if (boundPort) {
        boundPort->removeDependent(this);
        boundPort->decRef();
    }
    boundPort = port;
    if (!port)
        return;
    port->incRef();
    port->addDependent(this);
    // With a null port the method has already returned, so the filter's direction and the value
    // stay as they were.
    filter.directionSelector = port->isSource() ? 1 : 0;
    selectPort(port->getFirstRegisteredConnection());
}

bool PPortValue::selectPort(PPort* port)
{
    // The serial number is kept as a signed value and cast back to unsigned for each lookup, so
    // large numbers survive the round trip. An unchanged number does not set the value again.
    const int32 serial = port ? (int32)port->getSerial() : 0;
    if (serial != getValue())
        setValue(serial);
    return true;
}

void PPortValue::updateFromBound()
{
    if (boundPort)
        selectPort(boundPort->getFirstRegisteredConnection());
}

PPort* PPortValue::getCurrentPort() const { return PPortRegistry::instance()->findPortBySerial((uint32)getValue()); }

const char* PPortValue::getNoneText() const { return port_value::kNotConnected.getText(); }

void PPortValue::update(CmObject* subject, int32 code)
{
    if (subject && subject == boundPort && code == 1)
        updateFromBound();
}

void PPortValue::getStringForValue(int32 value, CmCString& out) const
{
    PPort* port = value ? PPortRegistry::instance()->findPortBySerial((uint32)value) : nullptr;
    if (port)
        port->getDisplayName(out);
    else
        out = getNoneText();
}

void PPortValue::toString(CmCString& out) const
{
    // Asks the bound port itself, so the text shows the connection that exists even while the
    // value holds a choice not yet connected.
    PPort* port = boundPort ? boundPort->getFirstRegisteredConnection() : getCurrentPort();
    if (port)
        port->getDisplayName(out);
    else
        out = getNoneText();
}

void PPortValue::buildEntries()
{
    CmArray found(0, 10);
    found.setOwnership(CmContainer::kReferOnly);
    PPortRegistry::instance()->findPorts(filter, found);
    PPort* connected = boundPort ? boundPort->getFirstRegisteredConnection() : nullptr;
    // The connected port is offered even when the filter leaves it out, so that the current value
    // has an entry in the menu.
    if (connected && !found.containsIdentical(connected))
        found.add(connected);
    std::vector<PPort*> ports;
    for (int32 i = 0; i < found.getCount(); ++i)
        if (PPort* port = cmCast<PPort>(found.at(i)))
            ports.push_back(port);
    found.removeAll();
    // Brings the ports of a group together, which the separators below rely on, and moves the
    // connected port added last into its place.
    std::stable_sort(ports.begin(), ports.end(), &port_value::before);

    UMenu* menu = getMenu();
    menu->removeAllItems();
    menu->addItem(getNoneText(), 0, nullptr);
    if (!ports.empty())
        menu->addItem(kSeparator, 0, nullptr);
    CmCString title;
    for (size_t i = 0; i < ports.size(); ++i) {
        if (i > 0 && !isSamePortGroup(ports[i - 1], ports[i]))
            menu->addItem(kSeparator, 0, nullptr);
        ports[i]->getDisplayName(title);
        menu->addItem(title.text(), (int32)ports[i]->getSerial(), nullptr);
    }
    updateRange();
}

void PPortValue::clearEntries()
{
    if (UMenu* menu = getMenu())
        menu->removeAllItems();
}

tresult CM_COMCALL PPortValue::queryInterface(const FUIDBytes iid, void** obj)
{
    if (obj && FUID::equal(iid, PPortSelectionInterface::iid.bytes())) {
        // The part has no count of its own, so the reference handed out is one on the value.
        addRef();
        *obj = &selectionPart;
        return kResultOk;
    }
    return UMenuValue::queryInterface(iid, obj);
}

bool PPortValue::showSelectionMatrix(const UPoint* where)
{
    return where && PPortSelectionDef::popup(this, *where);
}

void PPortValue::portChanged(PPort* port, int32 code)
{
    if (!port)
        return;
    const CmRef<PPort> portHold = CmRef<PPort>::ifStanding(port); // a value's target may release it
    // Each value held while it is told; one that another value's target released meanwhile (it left
    // the list) is not told.
    cmForEachStillListed<PPortValue>(port_value::values(), [port, code](PPortValue* value) {
        if (value->boundPort && !value->boundPort->isType(port->getType()))
            return;
        // A rename leaves the connections alone, so the value is not read again, but the signal
        // still goes out because the shown text may differ.
        if (code != PPortRegistry::kPortRenamed)
            value->updateFromBound();
        value->deferSignal(1);
    });
}
