// The test program's heap seam: every operator new and delete of the program goes through counting
// replacements, and a watch counts the calls made on its own thread while it lives.
#pragma once

#include "core/CmTypes.h"

class HeapCallWatch
{
public:
    HeapCallWatch();   // starts counting on the calling thread
    ~HeapCallWatch();
    HeapCallWatch(const HeapCallWatch&) = delete;
    HeapCallWatch& operator=(const HeapCallWatch&) = delete;

    // Heap calls the watching thread made so far.
    int32 calls() const;

private:
    long start;
};
