// The mix of one block into the driver's output channels: each plug-in output goes to the driver channel
// its routing names, outputs that share a channel are summed, and every channel's block is written in the
// channel's sample format straight into the driver's buffer. Plain C++ with SSE2, without the platform.
#pragma once

#include "core/CmTypes.h"

struct DrexChannel;

// One driver output channel as the mix of a block writes it.
struct MixTarget
{
    const DrexChannel* format;  // the channel's sample format; null: the channel is not written
    float* work;                // float scratch of the block's frames (the host's work buffer of the half)
    void* destination;          // the driver's buffer of the half
};

// Channels a mix can write (the driver object's table).
inline constexpr int32 kMaxMixTargets = 128;

// Every plug-in output o (0 .. count-1) goes to the driver channel channels[o], read once; an output
// whose channel is outside 0 .. targetCount-1 or has no target is mixed nowhere. A channel that one output
// reaches gets it converted straight into its destination; one that several reach gets their sum (float
// additions in output order, through its work buffer); one that none reaches gets silence. Afterwards
// every target's destination holds the block in its format. At most kMaxMixTargets targets are used.
void mixOutputs(const float* const* outputs, const int32* channels, int32 count, const MixTarget* targets,
                int32 targetCount, int32 frames);

// Silence in a block of `frames` samples of a format (all-zero bytes in every format).
void silenceOutput(const DrexChannel& format, void* destination, int32 frames);
