#include "studio/ports/PPortFilter.h"

#include "studio/ports/PPort.h"

#include <cctype>
#include <cstring>

namespace port_filter {

// Whether the port has one of the '|'-separated roles (pieces trimmed, empty pieces ignored).
bool hasAnyRole(const PPort* port, const char* list)
{
    const char* p = list;
    while (*p) {
        const char* end = strchr(p, '|');
        if (!end)
            end = p + strlen(p);
        const char* from = p;
        const char* to = end;
        while (from < to && isspace((unsigned char)*from))
            ++from;
        while (to > from && isspace((unsigned char)to[-1]))
            --to;
        if (to > from) {
            CmCString role;
            role.assign(from, (int32)(to - from));
            if (port->hasRole(role.text()))
                return true;
        }
        p = *end ? end + 1 : end;
    }
    return false;
}

void appendRole(CmCString& list, const char* role)
{
    if (list.text()[0])
        list.append("|");
    list.append(role ? role : "");
}

} // namespace port_filter

PPortFilter::PPortFilter(int16 direction, const char* portType)
    : directionSelector(direction), visibilitySelector(0), connectionSelector(3), type(portType), owner(nullptr),
      excludedPorts(0, 10)
{
    excludedPorts.setOwnership(CmContainer::kReferOnly);
}

PPortFilter::PPortFilter(const PPortFilter& other)
    : directionSelector(other.directionSelector), visibilitySelector(other.visibilitySelector),
      connectionSelector(other.connectionSelector), type(other.type), includedRoles(other.includedRoles),
      excludedRoles(other.excludedRoles), owner(other.owner), excludedPorts(0, 10)
{
    excludedPorts.setOwnership(CmContainer::kReferOnly);
    for (int32 i = 0; i < other.excludedPorts.getCount(); ++i)
        excludedPorts.add(other.excludedPorts.at(i));
}

void PPortFilter::addIncludedRole(const char* role) { port_filter::appendRole(includedRoles, role); }

void PPortFilter::addExcludedRole(const char* role) { port_filter::appendRole(excludedRoles, role); }

bool PPortFilter::matches(const PPort* port) const
{
    if (!port)
        return false;
    if (visibilitySelector != 2 && port->isVisible() != (visibilitySelector == 0))
        return false;
    if (connectionSelector == 2) {
        if (port->isFirstConnectionExclusive())
            return false;
    } else if (connectionSelector != 3) {
        if ((port->getConnectionCount() > 0) != (connectionSelector == 0))
            return false;
    }
    if (directionSelector != 2 && port->isSource() != (directionSelector == 0))
        return false;
    if (type.text()[0] && !port->isType(type.text()))
        return false;
    if (excludedRoles.text()[0] && port_filter::hasAnyRole(port, excludedRoles.text()))
        return false;
    if (includedRoles.text()[0] && !port_filter::hasAnyRole(port, includedRoles.text()))
        return false;
    if (owner && port->getOwner() != owner)
        return false;
    return !excludedPorts.containsIdentical(port);
}
