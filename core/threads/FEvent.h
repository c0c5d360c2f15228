// An auto-reset event, created not signalled.
#pragma once

#include "core/CmTypes.h"

class FEvent
{
public:
    explicit FEvent(const char* name = nullptr); // null: an unnamed event
    ~FEvent();
    FEvent(const FEvent&) = delete;
    FEvent& operator=(const FEvent&) = delete;

    void close();
    void set();
    void reset();
    void pulse();
    bool wait();                        // without time-out; true when signalled
    bool waitFor(uint32 milliseconds);  // true when signalled, false on time-out or failure
    void* getHandle() const { return handle; }

private:
    void* handle;
};
