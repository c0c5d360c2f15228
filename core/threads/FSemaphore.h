// A counting semaphore (maximum count 0x7FFFFFFF).
#pragma once

#include "core/CmTypes.h"

class FSemaphore
{
public:
    FSemaphore(int32 initialCount, uint32 reserved = 0);
    ~FSemaphore();
    FSemaphore(const FSemaphore&) = delete;
    FSemaphore& operator=(const FSemaphore&) = delete;

    void close();
    bool isValid() const { return handle != nullptr; }
    bool wait(int32 milliseconds);  // negative: without limit; true when taken
    bool release(int32 count = 1);

private:
    void* handle;
};
