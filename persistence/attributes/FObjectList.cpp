/*
 * Ownership is fixed at construction, as the array's own mode.
 */
#include "persistence/attributes/FObjectList.h"

FObjectList::FObjectList(bool owns) : items(0, 10) { items.setOwnership(owns ? 1 : 0); }
