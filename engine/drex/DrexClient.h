// The engine's side of the Drex driver object: told about the driver's format and processing, and asked
// to fill the output work buffers once per block.
#pragma once

#include "core/CmTypes.h"

class DrexClient
{
public:
    // At the end of a successful initialisation: frames per buffer half and the sample rate.
    virtual void bufferFormatChanged(int32 frames, double sampleRate) = 0;
    // After a reopen that the driver's reset request caused; failed: no driver could be opened.
    virtual void driverReopened(bool failed) = 0;
    // Buffers exist, streaming is about to start.
    virtual void processingStarted() = 0;
    // Streaming stopped and the buffers are gone.
    virtual void processingStopped() = 0;
    // Once per block, on the thread that processes it: either fill the output work buffers of the current
    // half (answer false: the driver object converts them), or write the driver's buffers of the half
    // itself (answer true).
    virtual bool processBlock() = 0;

protected:
    ~DrexClient() {}
};
