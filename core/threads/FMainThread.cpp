#include "core/threads/FMainThread.h"

#include <windows.h>

FMainThread::FMainThread()
{
    started = true;
    // This pseudo-handle means whichever thread uses it and needs no closing.
    handle = GetCurrentThread();
    threadId = GetCurrentThreadId();
    priority = 2;
}
