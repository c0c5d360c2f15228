// Stand-in ReWire message port shared by the stand-in library (panel side) and the stand-in device
// DLL (device side): one named shared block per device signature, holding a message queue for each
// direction, guarded by a named mutex. Whole messages of at most 8192 bytes travel one at a time.
#pragma once

#include "core/tests/CmTestWait.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace rws {

enum : uint32_t {
    kMagic = 0x52575350,        // "RWSP"
    kQueueBytes = 65536,
    kMaxMessage = 8192,
    kOversizeLimit = 60000       // what the device side can push when a test forces an oversized message
};

struct Queue
{
    uint32_t used;               // bytes in data: records of [uint16 size][size bytes]
    uint8_t data[kQueueBytes];
};

struct PortBlock
{
    uint32_t magic;
    volatile LONG deviceOpen;    // the device side holds the port
    volatile LONG panelConnected;
    DWORD devicePid;
    Queue toPanel;
    Queue toDevice;
};

// Object names for a signature (backslashes are not allowed in kernel object names).
inline void makeName(char* out, size_t size, const char* prefix, const char* signature)
{
    snprintf(out, size, "%s%.120s", prefix, signature ? signature : "");
    for (char* p = out; *p; p++)
        if (*p == '\\')
            *p = '_';
}

inline void portNames(const char* signature, char* block, char* lock, size_t size)
{
    makeName(block, size, "ReWireStandInPort_", signature);
    makeName(lock, size, "ReWireStandInPortLock_", signature);
}

// The named object whose presence says that a mixer application runs.
inline const char* mixerRunningName() { return "ReWireStandInMixerApp"; }

struct Lock
{
    HANDLE mutex;
    explicit Lock(HANDLE m) : mutex(m)
    {
        // The other side holds it only while it copies a message; only a hang holds it longer.
        DWORD r = WaitForSingleObject(mutex, testwait::kHangGuardMs);
        if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED)
            mutex = nullptr;
    }
    ~Lock()
    {
        if (mutex)
            ReleaseMutex(mutex);
    }
    bool held() const { return mutex != nullptr; }
};

inline bool push(Queue& q, const void* message, uint32_t size, uint32_t limit)
{
    if (size == 0 || size > limit || size > 0xFFFF || q.used + 2 + size > kQueueBytes)
        return false;
    uint16_t s = (uint16_t)size;
    memcpy(q.data + q.used, &s, 2);
    memcpy(q.data + q.used + 2, message, size);
    q.used += 2 + size;
    return true;
}

// Size of the first whole message, 0 when none.
inline uint16_t peekSize(const Queue& q)
{
    if (q.used < 2)
        return 0;
    uint16_t s;
    memcpy(&s, q.data, 2);
    return s;
}

// Moves the first message into `out` (which holds at least its size); answers its size.
inline uint16_t pop(Queue& q, void* out)
{
    uint16_t s = peekSize(q);
    if (!s)
        return 0;
    memcpy(out, q.data + 2, s);
    memmove(q.data, q.data + 2 + s, q.used - 2 - s);
    q.used -= 2 + s;
    return s;
}

}  // namespace rws
