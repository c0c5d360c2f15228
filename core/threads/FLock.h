// The framework's recursive lock: one Windows critical section.
#pragma once

#include "core/CmTypes.h"

class FLock
{
public:
    explicit FLock(const char* debugName = "FLock"); // the name is not kept
    ~FLock();
    FLock(const FLock&) = delete;
    FLock& operator=(const FLock&) = delete;

    void lock();
    void unlock();
    bool tryLock(); // true when taken without waiting

private:
    alignas(4) uint8 section[24]; // CRITICAL_SECTION
};

// Holds a lock for the lifetime of a scope.
class FScopedLock
{
public:
    explicit FScopedLock(FLock& l) : held(l) { held.lock(); }
    ~FScopedLock() { held.unlock(); }
    FScopedLock(const FScopedLock&) = delete;
    FScopedLock& operator=(const FScopedLock&) = delete;

private:
    FLock& held;
};
