/*
 * Builds the lock from three Win32 objects. The mutex guards the reader count and stays with the
 * writer for its whole turn, which keeps new readers out.
 */
#include "core/threads/FReadWriteLock.h"

#include <initializer_list>
#include <windows.h>

FReadWriteLock::FReadWriteLock()
: mutex(CreateMutexA(nullptr, FALSE, nullptr)),
  noReaders(CreateEventA(nullptr, TRUE, TRUE, nullptr)),
  readers(CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr))
{
}

FReadWriteLock::~FReadWriteLock()
{
    for (void* h : {mutex, noReaders, readers})
        if (h)
            CloseHandle(h);
}

bool FReadWriteLock::isValid() const { return mutex && noReaders && readers; }

void FReadWriteLock::beginRead()
{
    WaitForSingleObject(mutex, INFINITE);
    LONG before = 0;
    ReleaseSemaphore(readers, 1, &before);
    if (before == 0)
        ResetEvent(noReaders);
    ReleaseMutex(mutex);
}

void FReadWriteLock::endRead()
{
    HANDLE both[2] = {mutex, readers};
    WaitForMultipleObjects(2, both, TRUE, INFINITE);
    LONG before = 0;
    // The release only serves to read how many readers are left; the next wait takes the count
    // back. With two readers inside, before is 1 and noReaders stays unset.
    ReleaseSemaphore(readers, 1, &before);
    WaitForSingleObject(readers, INFINITE);
    if (before == 0)
        SetEvent(noReaders);
    ReleaseMutex(mutex);
}

void FReadWriteLock::beginWrite()
{
    HANDLE both[2] = {mutex, noReaders};
    WaitForMultipleObjects(2, both, TRUE, INFINITE);
}

void FReadWriteLock::endWrite() { ReleaseMutex(mutex); }
