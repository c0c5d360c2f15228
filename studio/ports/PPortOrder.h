// Three-way keys by which ports are sorted (negative: the first port goes first), applied in a caller's
// order until one is not 0.
#pragma once

#include "core/CmTypes.h"

class PPort;

// The source port first.
int32 comparePortDirection(const PPort* a, const PPort* b);
// 0 when the first is of the second's type; else the types as bytes (empty for none).
int32 comparePortType(const PPort* a, const PPort* b);
// 0 when the first has the second's role; else by the first of "merged", "virtual", "proxy", "system",
// "extern", "side" each has; when either has none of them, the roles as bytes (empty for none).
int32 comparePortRole(const PPort* a, const PPort* b);
// By the owning devices' places among their parent's children (both devices, and different).
int32 comparePortDeviceOrder(const PPort* a, const PPort* b);
// By the places in the same device's port list.
int32 comparePortIndex(const PPort* a, const PPort* b);
int32 comparePortDeviceName(const PPort* a, const PPort* b);
int32 comparePortSystemName(const PPort* a, const PPort* b);
// Same direction, type and role.
bool isSamePortGroup(const PPort* a, const PPort* b);
