// The thread that built the application, as an FThread: it starts no thread of its own but stands for
// the current one (marked started, the current thread's pseudo-handle and identifier, priority index 2).
#pragma once

#include "core/threads/FThread.h"

class FMainThread : public FThread
{
public:
    FMainThread();
    FMainThread(const FMainThread&) = delete;
    FMainThread& operator=(const FMainThread&) = delete;
};
