// The comparisons of whole texts the string buffers have made, process-wide. A loop that compares each
// item of its input with every one before it shows here as work that grows with the square of the input;
// tests read the count to find such loops.
#pragma once

#include "core/CmTypes.h"

void cmCountTextComparison();
int64 cmTextComparisons();
