/*
 * Lists this process's threads through a Toolhelp snapshot and finds those that an earlier list
 * lacks. The order is snapshot, then collectNew, then openNew with an index into the new ids.
 */
#include "core/threads/FThreadList.h"

#include <windows.h>
#include <tlhelp32.h>

int32 listProcessThreads(uint32* ids)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return -1;
    DWORD self = GetCurrentProcessId();
    int32 n = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snap, &entry); more && n < 256; more = Thread32Next(snap, &entry)) {
        // The system's snapshot covers the threads of all processes, so the owner is compared for
        // each entry.
        if (entry.th32OwnerProcessID == self)
            ids[n++] = entry.th32ThreadID;
        entry.dwSize = sizeof(entry);
    }
    CloseHandle(snap);
    return n;
}

void FThreadList::reset()
{
    count = 0;
    newCount = 0;
}

bool FThreadList::snapshot()
{
    count = listProcessThreads(ids);
    return count >= 0;
}

int32 FThreadList::collectNew()
{
    uint32 now[256];
    int32 listed = listProcessThreads(now);
    if (listed <= count || listed < 1)
        return listed;
    // After a failed snapshot count is -1, so each listed thread counts as new, up to the 32 that
    // newIds holds.
    for (int32 i = 0; i < listed && newCount < 32; ++i) {
        bool known = false;
        for (int32 j = 0; j < count && !known; ++j)
            known = ids[j] == now[i];
        if (!known)
            newIds[newCount++] = now[i];
    }
    return listed;
}

void* FThreadList::openNew(int32 index)
{
    if (index < 0 || index >= newCount)
        return nullptr;
    typedef HANDLE(WINAPI * OpenFunction)(DWORD, BOOL, DWORD);
    HMODULE kernel = GetModuleHandleA("Kernel32");
    OpenFunction open = kernel ? reinterpret_cast<OpenFunction>(GetProcAddress(kernel, "OpenThread")) : nullptr;
    if (!open)
        return nullptr;
    return open(THREAD_SET_INFORMATION, FALSE, newIds[index]);
}
