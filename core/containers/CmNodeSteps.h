// The nodes that access by index into linked lists has stepped over, process-wide. Each such access walks
// from the head, so a loop that reaches every element by index shows here as work that grows with the
// square of the list; tests read the count to find such loops.
#pragma once

#include "core/CmTypes.h"

void cmCountNodeSteps(int32 steps);
int64 cmNodeSteps();

// The elements that walks have visited, process-wide: each step of a linked list's iterator and each
// element a search for that very object compared. A loop that walks a container per item shows here as
// work that grows with the square of the container.
void cmCountElementVisits(int32 visited);
int64 cmElementVisits();
