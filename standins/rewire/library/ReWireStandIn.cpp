// Stand-in for the ReWire library: the entry points the panel side calls, cdecl, with the answers it
// relies on. Build variants (compile definitions) change the open and close answers or drop an export.
#include "standins/rewire/common/RwsPort.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

// Implements the panel side of the message port over the shared block that the device side
// creates. Connecting finds the block and its mutex by signature and stores them in a slot; the
// returned handle leads the later calls back to that slot through portOf. Sends append to the
// toDevice queue and reads take from toPanel, both under the mutex. Disconnecting frees the slot.
// Registration is separate and works on the registry alone.
#define RWS_EXPORT extern "C" __declspec(dllexport)

namespace rwslib {

enum { kMaxPorts = 8 };

// A slot is free while its block is null. The slot owns its view and handles, and release gives
// them back.
struct Port
{
    HANDLE mapping;
    rws::PortBlock* block;
    HANDLE lock;
    HANDLE deviceProcess;
};

Port ports[kMaxPorts];
LONG openCount = 0;

// Handles are slot index + 1, so 1 to 8 map to ports[0] to ports[7] and 0 is never valid. A handle
// whose slot was released yields null until that slot is filled again.
Port* portOf(uint32_t handle)
{
    if (handle == 0 || handle > kMaxPorts || !ports[handle - 1].block)
        return nullptr;
    return &ports[handle - 1];
}

// Accepts a partly filled port, since a failed connect calls it too. The final reset clears block,
// which marks the slot as free.
void release(Port& p)
{
    if (p.block)
        UnmapViewOfFile(p.block);
    if (p.mapping)
        CloseHandle(p.mapping);
    if (p.lock)
        CloseHandle(p.lock);
    if (p.deviceProcess)
        CloseHandle(p.deviceProcess);
    p = Port{};
}

// The port must have a mapped block. The flag covers a device that closed or dropped the
// connection; the process check covers one that ended without clearing it, as the block lives on
// while this side maps it.
bool deviceAlive(Port& p)
{
    if (!p.block->deviceOpen)
        return false;
    // A wait of 0 ms that times out means the process still runs. Without a process handle the
    // flag alone decides.
    return !p.deviceProcess || WaitForSingleObject(p.deviceProcess, 0) == WAIT_TIMEOUT;
}

}  // namespace rwslib

RWS_EXPORT int32_t RWPOpenImp(int32_t version)
{
#ifdef RWS_OPEN_FAILS
    (void)version;
    return 3;
#else
    if (version != 1000000)
        return 2;
    InterlockedIncrement(&rwslib::openCount);
    return 1;
#endif
}

RWS_EXPORT int32_t RWPIsCloseOKImp(uint8_t* allowed)
{
    if (!allowed)
        return 0;
    *allowed = 1;
    return 1;
}

RWS_EXPORT int32_t RWPCloseImp()
{
#ifdef RWS_CLOSE_FAILS
    return 4;
#else
    // The count stays at 0 on surplus closes, which still answer 1.
    if (rwslib::openCount > 0)
        InterlockedDecrement(&rwslib::openCount);
    return 1;
#endif
}

RWS_EXPORT int32_t RWIsReWireMixerAppRunningImp(uint8_t* running)
{
    if (!running)
        return 0;
    // Only the mutex's existence matters, so it is never acquired. The handle must be closed
    // again, or this check would itself keep the name alive after the mixer ends.
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, rws::mixerRunningName());
    *running = h != nullptr;
    if (h)
        CloseHandle(h);
    return 1;
}

RWS_EXPORT int32_t RWPLoadDeviceImp() { return 1; }
RWS_EXPORT int32_t RWPUnloadDeviceImp() { return 1; }

RWS_EXPORT int32_t RWPComConnectImp(const char* signature, uint32_t* handle)
{
    if (!signature || !handle)
        return 0;
    char blockName[200], lockName[200];
    rws::portNames(signature, blockName, lockName, sizeof blockName);
    uint32_t slot = 0;
    while (slot < rwslib::kMaxPorts && rwslib::ports[slot].block)
        slot++;
    if (slot == rwslib::kMaxPorts)
        return 0;
    // Built in a local, so a failed attempt leaves the table unchanged.
    rwslib::Port p = {};
    p.mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, blockName);
    p.lock = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, lockName);
    if (p.mapping)
        p.block = (rws::PortBlock*)MapViewOfFile(p.mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(rws::PortBlock));
    // The null test must precede the reads through block. The device sets deviceOpen last, after
    // the magic and its process id, so an open port has a usable devicePid.
    if (!p.block || !p.lock || p.block->magic != rws::kMagic || !p.block->deviceOpen) {
        rwslib::release(p);
        return 0;
    }
    p.deviceProcess = OpenProcess(SYNCHRONIZE, FALSE, p.block->devicePid);
    InterlockedExchange(&p.block->panelConnected, 1);
    // The handles now belong to the slot; Port has no destructor, so the local copy closes
    // nothing.
    rwslib::ports[slot] = p;
    *handle = slot + 1;
    return 1;
}

// A panel told that the device is gone lets go of the port: the device side sees it as disconnected.
RWS_EXPORT int32_t RWPComCheckConnectionImp(uint32_t handle)
{
    rwslib::Port* p = rwslib::portOf(handle);
    if (p && rwslib::deviceAlive(*p))
        return 111;
    // The slot stays occupied and the handle valid; only RWPComDisconnectImp frees them.
    if (p)
        InterlockedExchange(&p->block->panelConnected, 0);
    return 112;
}

RWS_EXPORT int32_t RWPComDisconnectImp(uint32_t handle)
{
    rwslib::Port* p = rwslib::portOf(handle);
    if (!p)
        return 0;
    // Must come before release, which unmaps the block.
    InterlockedExchange(&p->block->panelConnected, 0);
    rwslib::release(*p);
    return 1;
}

#ifndef RWS_MISSING_EXPORT
// Judges channel and size alone, not the queue's fill, so a message that fits can still fail to
// send.
RWS_EXPORT int32_t RWPComDoesMessageFitImp(uint32_t handle, int32_t channel, int32_t size)
{
    (void)handle;
    return channel == 0 && size > 0 && size <= (int32_t)rws::kMaxMessage ? 1 : 0;
}
#endif

RWS_EXPORT int32_t RWPComSendImp(uint32_t handle, int32_t channel, int32_t size, const void* data)
{
    rwslib::Port* p = rwslib::portOf(handle);
    if (!p || channel != 0 || !data || size <= 0 || !rwslib::deviceAlive(*p))
        return 0;
    rws::Lock lock(p->lock);
    // Each record takes 2 extra bytes for its size: seven messages of 8192 use 57358 of the 65536
    // bytes, and an eighth is refused until the device reads.
    return lock.held() && rws::push(p->block->toDevice, data, (uint32_t)size, rws::kMaxMessage) ? 1 : 0;
}

RWS_EXPORT int32_t RWPComReadImp(uint32_t handle, int32_t channel, uint16_t* size, void* buffer)
{
    // There is no check for a living device here, so messages queued before it ended can still be
    // read. The buffer must hold the whole first message.
    rwslib::Port* p = rwslib::portOf(handle);
    if (!p || channel != 0 || !size || !buffer)
        return 0;
    rws::Lock lock(p->lock);
    if (!lock.held())
        return 0;
    *size = rws::pop(p->block->toPanel, buffer);
    return *size ? 1 : 0;
}

// Reports the size of the first message, not the total queued, so it is the buffer size the next
// read needs. An empty queue gives 0 and still answers 1.
RWS_EXPORT int32_t RWPComBytesAvailableImp(uint32_t handle, int32_t channel, uint16_t* count)
{
    rwslib::Port* p = rwslib::portOf(handle);
    if (!p || channel != 0 || !count)
        return 0;
    rws::Lock lock(p->lock);
    *count = lock.held() ? rws::peekSize(p->block->toPanel) : 0;
    return 1;
}

// Registration records the device DLL's path under the stand-in's registry key.
RWS_EXPORT int32_t RWPRegisterDeviceImp(const char* path)
{
    if (!path || !path[0])
        return 0;
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ReWireStandIn\\Devices", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return 0;
    // Asked before the value is written, since afterwards it would always exist. A first
    // registration answers 1, a repeated one 105.
    bool known = RegQueryValueExA(key, path, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    DWORD one = 1;
    RegSetValueExA(key, path, 0, REG_DWORD, (const BYTE*)&one, sizeof one);
    RegCloseKey(key);
    return known ? 105 : 1;
}

RWS_EXPORT int32_t RWPUnregisterDeviceImp(const char* path)
{
    HKEY key;
    if (!path || RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ReWireStandIn\\Devices", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return 0;
    // Deleting a path that was not registered fails, so the answer is 0.
    LONG r = RegDeleteValueA(key, path);
    RegCloseKey(key);
    return r == ERROR_SUCCESS ? 1 : 0;
}
