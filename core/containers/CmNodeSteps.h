// Work counters, process-wide; tests read them to find loops whose single step grows with a list.
#pragma once

#include "core/CmTypes.h"

// The nodes that access by index into linked lists has stepped over (from the head, the tail or the last
// place reached), and those a table of a list's nodes was made from: an access pattern the lists do not
// serve in constant steps shows as work that grows with the list's square.
void cmCountNodeSteps(int32 steps);
int64 cmNodeSteps();

// The elements that walks have visited: each step of a linked list's iterator, each element a search
// compared (for that very object or an equal one) and each answer of a walk that asks whether an element
// is still listed. A loop that walks a container per item shows here as work that grows with its square.
void cmCountElementVisits(int32 visited);
int64 cmElementVisits();
