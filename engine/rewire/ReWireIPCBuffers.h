// The named objects of one ReWire IPC name, opened by the program (the device side creates them):
// control block, start and stop signals, audio buffer and event buffer, with the channel pointers.
// Every view's real extent is measured when it is mapped; nothing outside it is ever touched.
#pragma once

#include "core/CmTypes.h"

struct ReWireControlBlock;

class ReWireIPCBuffers
{
public:
    enum { kChannelPointers = 256 };

    ReWireIPCBuffers();
    ~ReWireIPCBuffers() { closeAll(); }
    ReWireIPCBuffers(const ReWireIPCBuffers&) = delete;
    ReWireIPCBuffers& operator=(const ReWireIPCBuffers&) = delete;

    bool mapBuffers(const char* ipcName);
    void closeAll();

    ReWireControlBlock* getControlBlock() const { return (ReWireControlBlock*)controlView; }
    void* getStartSignal() const { return startSignal; }
    void* getStopSignal() const { return stopSignal; }
    float* getAudioView() const { return (float*)audioView; }
    void* getEventView() const { return eventView; }
    float** getChannelPointers() { return channels; }

    // Bytes that can be reached from each view's start (0 while not mapped).
    uint32 getControlSize() const { return controlSize; }
    uint32 getAudioSize() const { return audioSize; }
    uint32 getEventSize() const { return eventSize; }
    // The layout the channel pointers were computed from: channels that lie wholly inside the audio
    // view (at most 256), and frames per channel.
    int32 getMappedChannels() const { return mappedChannels; }
    int32 getMappedFrames() const { return mappedFrames; }
    // Event records that lie wholly inside the event view.
    int32 getEventCapacity() const { return (int32)(eventSize / 16); }

    // The extent of memory reachable from a view's start (VirtualQuery), 0 for none.
    static uint32 measureView(const void* view);

private:
    void* controlMapping;
    void* controlView;
    void* startSignal;
    void* stopSignal;
    void* audioMapping;
    void* audioView;
    void* eventMapping;
    void* eventView;
    float* channels[kChannelPointers];
    uint32 controlSize;
    uint32 audioSize;
    uint32 eventSize;
    int32 mappedChannels;
    int32 mappedFrames;

    static bool openMapping(const char* name, void*& mapping, void*& view, uint32& size);
    static void closeMapping(void*& mapping, void*& view, uint32& size);
    void clearChannels();
};
