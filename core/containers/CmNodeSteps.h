// Work counters, process-wide. Node steps: the nodes that access by index into linked lists has stepped
// over; each such access walks from the head, so a loop that reaches every element by index shows here as
// work that grows with the square of the list. Search steps: the elements that searches for an element
// in a list have compared, and the answers of walks that ask whether an element is still listed; a loop
// that searches the list for each of its elements shows the same square. Tests read them to find such loops.
#pragma once

#include "core/CmTypes.h"

void cmCountNodeSteps(int32 steps);
int64 cmNodeSteps();
void cmCountSearchSteps(int32 steps);
int64 cmSearchSteps();
