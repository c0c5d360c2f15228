// Changes to the children lists of views, counted process-wide: a lookup kept over a parent's children
// (its bars in order, say) sees from the count whether every list is still as it was when it looked.
#pragma once

#include "core/CmTypes.h"

// Called at each insertion, removal or reordering in a view's children list.
void uviewChildListChanged();
uint64 uviewChildListChanges();
