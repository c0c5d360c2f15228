// One channel of the open Drex driver as the host keeps it: the driver's double buffer, the float work
// buffers the engine mixes into, and the sample format the driver wants.
#pragma once

#include "core/CmTypes.h"

struct DrexChannel
{
    void* driverBuffers[2];   // the halves of the driver's double buffer, in the driver's sample format
    float* workBuffers[2];    // one per half, blockFrames floats each, owned by the host
    int32 containerBits;      // size of one sample in the driver buffer: 16, 24 or 32
    int32 shift;              // right shift that places the value in a 32-bit container, 0 when none
    uint8 isFloat;            // the driver wants 32-bit float samples
    uint8 bigEndian;          // the driver wants the most significant byte first
    uint8 supported;          // the driver's sample type is one the host converts to
    uint8 active;
    int32 channel;            // the driver's channel number

    // Buffers of both halves exist on both sides: the channel can be converted.
    bool hasBuffers() const
    {
        return driverBuffers[0] && driverBuffers[1] && workBuffers[0] && workBuffers[1];
    }
};

// Bytes one sample of the channel's format occupies in the driver buffer.
inline int32 drexSampleBytes(const DrexChannel& channel) { return channel.containerBits / 8; }

// Sets the format fields for a driver sample type; for an unsupported type clears shift, isFloat and
// bigEndian, marks the channel as not convertible and answers false.
bool drexSetupSampleType(DrexChannel& channel, int32 type);

// Writes `frames` float samples of `work` into `destination` in the channel's format: floats unchanged;
// integers clamped to -1.0 .. 1.0, scaled by 2147483647.0 in double and truncated toward zero, then
// narrowed to the container (a NaN sample becomes 0); big-endian formats with their bytes reversed.
// Four or eight samples at a time; `work` is only read, and may be `destination` for little-endian floats.
void drexConvertSamples(const DrexChannel& channel, const float* work, void* destination, int32 frames);
// The same bytes, one sample at a time: the reference the vector paths are held to.
void drexConvertSamplesScalar(const DrexChannel& channel, const float* work, void* destination, int32 frames);

// Reverses the byte order of `count` samples in place: 2 and 4 bytes reversed, with 3 bytes the first and
// third swap; any other size changes nothing.
void swapSampleBytes(uint8* buffer, int32 bytesPerSample, int32 count);
