#include "studio/ports/PPortOrder.h"

#include "studio/devices/PDevice.h"
#include "studio/ports/PPort.h"

#include <cstring>

namespace port_order {

const char* const kRoleOrder[] = {"merged", "virtual", "proxy", "system", "extern", "side"};

int32 rolePosition(const PPort* port)
{
    for (int32 i = 0; i < (int32)(sizeof(kRoleOrder) / sizeof(kRoleOrder[0])); ++i)
        if (port->hasRole(kRoleOrder[i]))
            return i;
    return -1;
}

int32 sign(int32 value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

const char* orEmpty(const char* text) { return text ? text : ""; }

int32 indexIn(const PDevice* device, const PPort* port)
{
    const int32 count = port->isSource() ? device->countOutputs() : device->countInputs();
    for (int32 i = 0; i < count; ++i)
        if ((port->isSource() ? device->getOutput(i) : device->getInput(i)) == port)
            return i;
    return -1;
}

} // namespace port_order

int32 comparePortDirection(const PPort* a, const PPort* b)
{
    if (a->isSource() == b->isSource())
        return 0;
    return a->isSource() ? -1 : 1;
}

int32 comparePortType(const PPort* a, const PPort* b)
{
    if (a->isType(b->getType()))
        return 0;
    return port_order::sign(strcmp(port_order::orEmpty(a->getType()), port_order::orEmpty(b->getType())));
}

int32 comparePortRole(const PPort* a, const PPort* b)
{
    if (a->hasRole(b->getRole()))
        return 0;
    const int32 pa = port_order::rolePosition(a);
    const int32 pb = port_order::rolePosition(b);
    if (pa < 0 || pb < 0)
        return port_order::sign(strcmp(port_order::orEmpty(a->getRole()), port_order::orEmpty(b->getRole())));
    return port_order::sign(pa - pb);
}

int32 comparePortDeviceOrder(const PPort* a, const PPort* b)
{
    PDevice* da = cmCast<PDevice>(a->getOwner());
    PDevice* db = cmCast<PDevice>(b->getOwner());
    if (!da || !db || da == db)
        return 0;
    const int32 ia = da->getParent() ? da->getIndex() : -1;
    const int32 ib = db->getParent() ? db->getIndex() : -1;
    return port_order::sign(ia - ib);
}

int32 comparePortIndex(const PPort* a, const PPort* b)
{
    PDevice* device = cmCast<PDevice>(a->getOwner());
    if (!device || device != b->getOwner())
        return 0;
    return port_order::sign(port_order::indexIn(device, a) - port_order::indexIn(device, b));
}

int32 comparePortDeviceName(const PPort* a, const PPort* b)
{
    CmCString na, nb;
    a->getDeviceName(na);
    b->getDeviceName(nb);
    return port_order::sign(na.compare(nb, kCaseDefault));
}

int32 comparePortSystemName(const PPort* a, const PPort* b)
{
    return port_order::sign(a->getSystemName().compare(b->getSystemName(), kCaseDefault));
}

bool isSamePortGroup(const PPort* a, const PPort* b)
{
    return comparePortDirection(a, b) == 0 && comparePortType(a, b) == 0 && comparePortRole(a, b) == 0;
}
