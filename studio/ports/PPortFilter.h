// Which ports qualify for a lookup: direction, visibility, connection state, type, roles, owning device and
// ports to leave out. A plain record, copied by value.
#pragma once

#include "core/CmCString.h"
#include "core/containers/CmArray.h"

class PPort;
class CmObject;

class PPortFilter
{
public:
    // direction: 0 source ports, 1 input ports, 2 either; type: "midi", or null/empty for any.
    PPortFilter(int16 direction, const char* type);
    PPortFilter(const PPortFilter& other);
    PPortFilter& operator=(const PPortFilter& other) = delete;

    // Roles are '|'-separated; a '|' goes before a role added to a non-empty list.
    void addIncludedRole(const char* role);
    void addExcludedRole(const char* role);
    bool matches(const PPort* port) const;

    int16 directionSelector;   // 0 sources, 1 inputs (any other value), 2 either
    int16 visibilitySelector;  // 0 visible, 1 hidden (any other value), 2 either
    int16 connectionSelector;  // 0 connected, 1 unconnected (other values), 2 first connection not exclusive, 3 any
    CmCString type;
    CmCString includedRoles;
    CmCString excludedRoles;
    CmObject* owner;           // when set, only ports of this owner
    CmArray excludedPorts;     // refers only
};
