/*
 * Nested containers sit in an owning object array; the cast back holds because append takes only
 * FAttributes.
 */
#include "persistence/attributes/FSubList.h"

#include "persistence/attributes/FAttributes.h"

FSubList::FSubList() : items(0, 10) { items.setOwnership(1); }

bool FSubList::append(FAttributes* attributes) { return items.add(attributes); }

FAttributes* FSubList::at(int32 index) const { return static_cast<FAttributes*>(items.at(index)); }
