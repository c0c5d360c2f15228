/*
 * Wraps a Win32 semaphore handle; after close, or when creation failed, the handle is null and
 * wait and release answer false without asking the system.
 */
#include "core/threads/FSemaphore.h"

#include <windows.h>

FSemaphore::FSemaphore(int32 initialCount, uint32) : handle(CreateSemaphoreA(nullptr, initialCount, 0x7FFFFFFF, nullptr)) {}

FSemaphore::~FSemaphore() { close(); }

void FSemaphore::close()
{
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

bool FSemaphore::wait(int32 milliseconds)
{
    return handle && WaitForSingleObject(handle, milliseconds < 0 ? INFINITE : DWORD(milliseconds)) == WAIT_OBJECT_0;
}

bool FSemaphore::release(int32 count) { return handle && ReleaseSemaphore(handle, count, nullptr) != 0; }
