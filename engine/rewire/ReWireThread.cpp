#include "engine/rewire/ReWireThread.h"

#include "engine/rewire/ReWireSlave.h"

#include <windows.h>

namespace rwthread_detail {

int priorityOf(int32 index)
{
    static const int table[6] = {THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                                 THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST};
    return table[index < 0 ? 0 : index > 5 ? 5 : index];
}

}  // namespace rwthread_detail

ReWireThread::ReWireThread(ReWireSlave* owner) : slave(owner), handle(nullptr) {}

ReWireThread::~ReWireThread()
{
    if (handle)
        CloseHandle((HANDLE)handle);
}

unsigned long __stdcall ReWireThread::threadMain(void* self)
{
    static_cast<ReWireThread*>(self)->slave->runRenderLoop();
    return 0;
}

bool ReWireThread::start(int32 priorityIndex)
{
    if (handle)
        return false;
    HANDLE h = CreateThread(nullptr, 0, threadMain, this, CREATE_SUSPENDED, nullptr);
    if (!h)
        return false;
    SetThreadPriority(h, rwthread_detail::priorityOf(priorityIndex));
    handle = h;
    return ResumeThread(h) != (DWORD)-1;
}

bool ReWireThread::waitForEnd(uint32 milliseconds)
{
    return !handle || WaitForSingleObject((HANDLE)handle, milliseconds) == WAIT_OBJECT_0;
}

void ReWireThread::terminate()
{
    if (handle)
        TerminateThread((HANDLE)handle, 1);
}

bool ReWireThread::isRunning() const { return handle && WaitForSingleObject((HANDLE)handle, 0) == WAIT_TIMEOUT; }

void ReWireThread::setHighPriorityClass() { SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS); }
