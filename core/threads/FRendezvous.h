// A meeting point of a fixed number of threads: each `arrive` blocks until all have arrived.
#pragma once

#include "core/CmTypes.h"

class FRendezvous
{
public:
    explicit FRendezvous(int32 parties);
    ~FRendezvous();
    FRendezvous(const FRendezvous&) = delete;
    FRendezvous& operator=(const FRendezvous&) = delete;

    void close();
    void arrive();
    int32 getArrived() const { return arrived; }

private:
    int32 parties;
    volatile long arrived; // changed only by interlocked operations
    void* event;           // manual reset: one set releases every waiting thread
};
