// The device part of the panel: the named buffers and signals, the audio information and the render
// loop. A subclass supplies rendering and its thread.
#pragma once

#include "engine/rewire/ReWireIPCBuffers.h"
#include "engine/rewire/ReWireIPCPanel.h"

struct ReWireControlBlock;

class ReWireIPCDevice : public ReWireIPCPanel
{
public:
    ReWireIPCDevice();
    ~ReWireIPCDevice() override;

    void handleMessage(const uint8* message, int32 byteCount) override;
    // From an "AInf" payload: int32 largest frames per block, float32 sample rate.
    virtual void setAudioInfo(const uint8* payload);
    // One block, between the start signal and the stop signal (render thread).
    virtual void renderBlock(ReWireControlBlock* control, float** channels, void* events) = 0;
    virtual void startThread() = 0;
    virtual void stopThread() = 0;

    // The body of the render thread: waits for the mixer's start signal or the device's own stop signal,
    // renders a block for each start and answers it with the stop signal; ends on the stop signal.
    void runRenderLoop();
    // Stop flag and stop signal, then the thread is joined (a block in progress ends first; the thread
    // is never cut off, so it never leaves the render lock held); every named object is closed.
    void stopRenderLoop();
    bool mapBuffers(const char* ipcName) { return buffers.mapBuffers(ipcName); }

    int32 getBlockSize() const { return blockSize; }
    float getSampleRate() const { return sampleRate; }
    ReWireIPCBuffers& getBuffers() { return buffers; }

protected:
    ReWireIPCBuffers buffers;
    volatile int32 stopFlag;
    void* stopSignal;  // manual-reset, this process's own: the mixer's signals are never touched to stop
    int32 blockSize;
    float sampleRate;
};
