/*
 * Mixes in two passes around a count of sources per channel. The first pass walks the outputs and
 * only notes the pointer of a channel's first source, so no samples are copied until a second one
 * arrives and a sum starts in the work buffer. The second pass converts the noted pointer or the
 * sum into the driver's format, or writes silence.
 */
#include "engine/audio/OutputMix.h"

#include "engine/drex/DrexChannel.h"

#include <cstring>
#include <emmintrin.h>

namespace output_mix {

void add(float* sum, const float* source, int32 frames)
{
    int32 f = 0;
    for (; f + 4 <= frames; f += 4)
        _mm_storeu_ps(sum + f, _mm_add_ps(_mm_loadu_ps(sum + f), _mm_loadu_ps(source + f)));
    for (; f < frames; ++f)
        sum[f] += source[f];
}

} // namespace output_mix

void silenceOutput(const DrexChannel& format, void* destination, int32 frames)
{
    if (destination && frames > 0)
        memset(destination, 0, (size_t)drexSampleBytes(format) * (size_t)frames);
}

void mixOutputs(const float* const* outputs, const int32* channels, int32 count, const MixTarget* targets,
                int32 targetCount, int32 frames)
{
    if (!targets || frames <= 0)
        return;
    if (targetCount > kMaxMixTargets)
        targetCount = kMaxMixTargets;
    int32 sources[kMaxMixTargets];
    const float* first[kMaxMixTargets];
    for (int32 c = 0; c < targetCount; ++c)
        sources[c] = 0;
    // A null `outputs` or `channels` skips this pass, and the writable targets then get silence.
    for (int32 o = 0; outputs && channels && o < count; ++o) {
        // The setup side may change the value while blocks run: one read, one value.
        const int32 c = __atomic_load_n(&channels[o], __ATOMIC_RELAXED);
        if (c < 0 || c >= targetCount || !targets[c].format || !targets[c].destination || !outputs[o])
            continue;
        const MixTarget& target = targets[c];
        if (sources[c] == 0) {
            first[c] = outputs[o];
        } else if (target.work) {
            // With three outputs on one channel, the first is only noted, the second copies it
            // here and adds itself, and the third just adds.
            if (sources[c] == 1)
                memcpy(target.work, first[c], sizeof(float) * (size_t)frames);
            output_mix::add(target.work, outputs[o], frames);
        } else {
            // Leaving the count at 1 makes the second pass convert first[c] instead of reading the
            // null work buffer.
            continue;  // no room for a sum: the first output alone
        }
        ++sources[c];
    }
    for (int32 c = 0; c < targetCount; ++c) {
        const MixTarget& target = targets[c];
        if (!target.format || !target.destination)
            continue;
        if (sources[c] == 0)
            silenceOutput(*target.format, target.destination, frames);
        else
            drexConvertSamples(*target.format, sources[c] == 1 ? first[c] : target.work, target.destination,
                               frames);
    }
}
