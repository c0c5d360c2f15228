/*
 * Attaches to shared memory and events that already exist under one IPC name and works out where
 * each audio channel lies. The control block is opened first, then the two signals, the audio
 * buffer and the event buffer; the channel pointers come last because they need both the control
 * block's counts and the measured size of the audio view. Each mapping is a handle, a view and a
 * size that openMapping fills and closeMapping clears together. closeAll releases the whole set
 * and also runs from the destructor.
 */
#include "engine/rewire/ReWireIPCBuffers.h"

#include "engine/rewire/ReWireFormats.h"
#include "engine/rewire/ReWireOS.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

ReWireIPCBuffers::ReWireIPCBuffers()
    : controlMapping(nullptr), controlView(nullptr), startSignal(nullptr), stopSignal(nullptr), audioMapping(nullptr),
      audioView(nullptr), eventMapping(nullptr), eventView(nullptr), controlSize(0), audioSize(0), eventSize(0),
      mappedChannels(0), mappedFrames(0)
{
    clearChannels();
}

void ReWireIPCBuffers::clearChannels()
{
    for (float*& p : channels)
        p = nullptr;
    mappedChannels = 0;
    mappedFrames = 0;
}

uint32 ReWireIPCBuffers::measureView(const void* view)
{
    if (!view)
        return 0;
    // Pages with the same state from the view's start on, within its own allocation.
    const uint8* base = (const uint8*)view;
    // Regions are added up because VirtualQuery reports just one run of pages with equal
    // attributes: runs of 0x1000 and 0x2000 bytes in one view give 0x3000. The result counts whole
    // pages, so with 4 KB pages a 128-byte mapping measures 4096.
    uint64 total = 0;
    MEMORY_BASIC_INFORMATION info;
    const uint8* at = base;
    while (VirtualQuery(at, &info, sizeof info) == sizeof info && info.AllocationBase == (void*)base &&
           info.State == MEM_COMMIT && !(info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) && info.RegionSize > 0) {
        total += info.RegionSize - (uint64)(at - (const uint8*)info.BaseAddress);
        at = (const uint8*)info.BaseAddress + info.RegionSize;
        if (total >= 0x7FFFFFFF)
            break;
    }
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : (uint32)total;
}

bool ReWireIPCBuffers::openMapping(const char* name, void*& mapping, void*& view, uint32& size)
{
    mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
    if (!mapping)
        return false;
    view = MapViewOfFile((HANDLE)mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    size = measureView(view);
    if (!view || size == 0) {
        closeMapping(mapping, view, size);
        return false;
    }
    return true;
}

void ReWireIPCBuffers::closeMapping(void*& mapping, void*& view, uint32& size)
{
    if (view)
        UnmapViewOfFile(view);
    view = nullptr;
    rwCloseHandle(mapping);
    size = 0;
}

bool ReWireIPCBuffers::mapBuffers(const char* ipcName)
{
    // The longest suffixes have 11 characters, so 188 + 11 and the terminating NUL exactly fill
    // the 200 bytes of name.
    if (!ipcName || strlen(ipcName) > kReWireMaxIPCNameLength)
        return false;
    char name[200];
    if (!openMapping(ipcName, controlMapping, controlView, controlSize))
        return false;
    if (controlSize < sizeof(ReWireControlBlock)) {
        closeMapping(controlMapping, controlView, controlSize);
        return false;
    }
    snprintf(name, sizeof name, "%sStartSignal", ipcName);
    if (!rwOpenEvent(name, startSignal))
        return false;
    snprintf(name, sizeof name, "%sStopSignal", ipcName);
    if (!rwOpenEvent(name, stopSignal))
        return false;
    snprintf(name, sizeof name, "%sAudioBuffer", ipcName);
    if (!openMapping(name, audioMapping, audioView, audioSize)) {
        closeMapping(controlMapping, controlView, controlSize);
        rwCloseHandle(startSignal);
        rwCloseHandle(stopSignal);
        return false;
    }
    snprintf(name, sizeof name, "%sEventBuffer", ipcName);
    if (!openMapping(name, eventMapping, eventView, eventSize)) {
        closeMapping(controlMapping, controlView, controlSize);
        rwCloseHandle(startSignal);
        rwCloseHandle(stopSignal);
        closeMapping(audioMapping, audioView, audioSize);
        return false;
    }

    // K and F are read once; only channels whose whole run lies inside the audio view get a pointer.
    clearChannels();
    const ReWireControlBlock* control = getControlBlock();
    // Another process can change this shared memory at any time; volatile reads into locals make
    // the checks and the pointer arithmetic below use the same values.
    int32 k = *(volatile const int32*)&control->channelCount;
    int32 f = *(volatile const int32*)&control->framesPerChannel;
    if (k > kChannelPointers)
        k = kChannelPointers;
    if (k > 0 && f >= 0) {
        // With F = 1024 a run takes 4096 bytes, so an audio view of 65536 bytes holds 16 channels:
        // K = 64 is cut to 16, and channel 3 starts at byte 12288. F = 0 would divide by zero, so
        // K is kept then and the pointers all equal the view's start.
        uint64 runBytes = (uint64)f * sizeof(float);
        uint64 fitting = runBytes ? audioSize / runBytes : (uint64)k;
        if ((uint64)k > fitting)
            k = (int32)fitting;
        for (int32 i = 0; i < k; i++)
            channels[i] = (float*)((uint8*)audioView + runBytes * i);
        mappedChannels = k;
        mappedFrames = f;
    }
    return true;
}

void ReWireIPCBuffers::closeAll()
{
    closeMapping(controlMapping, controlView, controlSize);
    rwCloseHandle(startSignal);
    rwCloseHandle(stopSignal);
    closeMapping(audioMapping, audioView, audioSize);
    closeMapping(eventMapping, eventView, eventSize);
    clearChannels();
}
