// Stand-in ReWire device DLL. The mixer application loads it; it creates the named objects of the
// ReWire slave protocol (control block, start and stop signals, audio and event buffers) and the
// device side of the message port, and lets the mixer drive them.
#include "standins/rewire/common/RwsPort.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#define RWD_EXPORT extern "C" __declspec(dllexport)

namespace rwdev {

struct Device
{
    HANDLE control, start, stop, audio, events, port, lock;
    uint8_t* controlView;
    uint8_t* audioView;
    uint8_t* eventView;
    rws::PortBlock* portView;
};

Device device;

HANDLE createMapping(const char* name, int32_t bytes, uint8_t*& view)
{
    view = nullptr;
    if (bytes <= 0)
        return nullptr;
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, (DWORD)bytes, name);
    if (h)
        view = (uint8_t*)MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    return h;
}

void closeHandle(HANDLE& h)
{
    if (h)
        CloseHandle(h);
    h = nullptr;
}

void unmap(uint8_t*& view)
{
    if (view)
        UnmapViewOfFile(view);
    view = nullptr;
}

}  // namespace rwdev

RWD_EXPORT void RwdClose()
{
    rwdev::Device& d = rwdev::device;
    if (d.portView) {
        InterlockedExchange(&d.portView->deviceOpen, 0);
        UnmapViewOfFile(d.portView);
    }
    d.portView = nullptr;
    rwdev::unmap(d.controlView);
    rwdev::unmap(d.audioView);
    rwdev::unmap(d.eventView);
    for (HANDLE* h : {&d.control, &d.start, &d.stop, &d.audio, &d.events, &d.port, &d.lock})
        rwdev::closeHandle(*h);
}

// Creates every object; a size of 0 leaves that object out (to test a missing object).
RWD_EXPORT int32_t RwdOpen(const char* ipcName, const char* signature, int32_t controlBytes, int32_t audioBytes,
                           int32_t eventBytes)
{
    RwdClose();
    rwdev::Device& d = rwdev::device;
    char name[300];
    d.control = rwdev::createMapping(ipcName, controlBytes, d.controlView);
    snprintf(name, sizeof name, "%sStartSignal", ipcName);
    d.start = CreateEventA(nullptr, FALSE, FALSE, name);
    snprintf(name, sizeof name, "%sStopSignal", ipcName);
    d.stop = CreateEventA(nullptr, FALSE, FALSE, name);
    snprintf(name, sizeof name, "%sAudioBuffer", ipcName);
    d.audio = rwdev::createMapping(name, audioBytes, d.audioView);
    snprintf(name, sizeof name, "%sEventBuffer", ipcName);
    d.events = rwdev::createMapping(name, eventBytes, d.eventView);

    char blockName[200], lockName[200];
    rws::portNames(signature, blockName, lockName, sizeof blockName);
    d.lock = CreateMutexA(nullptr, FALSE, lockName);
    d.port = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(rws::PortBlock), blockName);
    if (d.port)
        d.portView = (rws::PortBlock*)MapViewOfFile(d.port, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(rws::PortBlock));
    if (!d.portView || !d.lock || !d.start || !d.stop)
        return 0;
    memset(d.portView, 0, sizeof(rws::PortBlock));
    d.portView->magic = rws::kMagic;
    d.portView->devicePid = GetCurrentProcessId();
    InterlockedExchange(&d.portView->deviceOpen, 1);
    return 1;
}

RWD_EXPORT uint8_t* RwdControl() { return rwdev::device.controlView; }
RWD_EXPORT float* RwdAudio() { return (float*)rwdev::device.audioView; }
RWD_EXPORT uint8_t* RwdEvents() { return rwdev::device.eventView; }

RWD_EXPORT int32_t RwdPanelConnected()
{
    return rwdev::device.portView && rwdev::device.portView->panelConnected ? 1 : 0;
}

// Queues a message for the panel; `force` lets a test push one past the library's size limit.
RWD_EXPORT int32_t RwdSend(const void* message, int32_t size, int32_t force)
{
    rwdev::Device& d = rwdev::device;
    if (!d.portView || size <= 0)
        return 0;
    rws::Lock lock(d.lock);
    return lock.held() && rws::push(d.portView->toPanel, message, (uint32_t)size, force ? rws::kOversizeLimit : rws::kMaxMessage)
               ? 1
               : 0;
}

// Takes the next message from the panel into `buffer`; answers its size, 0 when none (or too big).
RWD_EXPORT int32_t RwdRead(void* buffer, int32_t capacity)
{
    rwdev::Device& d = rwdev::device;
    if (!d.portView)
        return 0;
    rws::Lock lock(d.lock);
    if (!lock.held())
        return 0;
    uint16_t size = rws::peekSize(d.portView->toDevice);
    if (!size || size > capacity)
        return 0;
    return rws::pop(d.portView->toDevice, buffer);
}

RWD_EXPORT void RwdStartBlock()
{
    if (rwdev::device.start)
        SetEvent(rwdev::device.start);
}

RWD_EXPORT int32_t RwdWaitStop(int32_t milliseconds)
{
    return rwdev::device.stop && WaitForSingleObject(rwdev::device.stop, (DWORD)milliseconds) == WAIT_OBJECT_0 ? 1 : 0;
}

// The connection goes away as if the device side had ended; the shared buffers stay.
RWD_EXPORT void RwdDropConnection()
{
    if (rwdev::device.portView)
        InterlockedExchange(&rwdev::device.portView->deviceOpen, 0);
}
