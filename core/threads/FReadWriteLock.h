// A lock that lets many readers in at once, or one writer.
#pragma once

#include "core/CmTypes.h"

class FReadWriteLock
{
public:
    FReadWriteLock();
    ~FReadWriteLock();
    FReadWriteLock(const FReadWriteLock&) = delete;
    FReadWriteLock& operator=(const FReadWriteLock&) = delete;

    bool isValid() const;
    void beginRead();
    void endRead();
    void beginWrite();
    void endWrite();

private:
    void* mutex;        // held while the reader count changes, and by the writer
    void* noReaders;    // manual-reset event, signalled while no reader holds the lock
    void* readers;      // semaphore whose count is the number of readers
};
