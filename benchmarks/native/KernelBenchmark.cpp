// The engine's step from the plug-in's outputs to the driver's buffers (the routing mix and the
// conversion to the driver's sample format) for 64-, 256- and 1024-frame blocks, 2, 16 and 32 routed
// outputs and each driver sample format, next to a plain memcpy of the plug-in's output bytes: the ratio,
// and the step's share of the block's real-time budget at 48 kHz.
#include "engine/audio/OutputMix.h"
#include "engine/drex/DrexChannel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double seconds()
{
    // steady_clock never runs backwards, so the difference of two calls is a real elapsed time; a
    // single value means nothing by itself.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The best of several rounds, each long enough to time: seconds per call.
template <class Step> double measure(Step step, double minimum)
{
    int32 calls = 16;
    // Doubles the batch until it takes an eighth of `minimum`. With 0.2 that is 25 ms: a step of 1
    // us passes at 32768 calls (32.8 ms), and the eight rounds below then take about 0.26 s.
    for (;;) {
        const double start = seconds();
        for (int32 i = 0; i < calls; ++i)
            step();
        if (seconds() - start >= minimum / 8)
            break;
        calls *= 2;
    }
    // Larger than any real time, so the first round always replaces it. The lowest round is kept
    // because interruptions can only add time.
    double best = 1e30;
    for (int32 round = 0; round < 8; ++round) {
        const double start = seconds();
        for (int32 i = 0; i < calls; ++i)
            step();
        const double each = (seconds() - start) / calls;
        best = each < best ? each : best;
    }
    return best;
}

// Writing to a volatile keeps the buffers' contents in use, so the compiler can't drop the timed
// work as dead code.
volatile uint32 sink = 0;

struct Format {
    int32 type;
    const char* name;
};

} // namespace

int main(int argc, char** argv)
{
    const double minimum = argc > 1 ? atof(argv[1]) : 0.2;
    const Format formats[] = {{16, "int16 LE"}, {0, "int16 BE"},  {17, "int24 LE"}, {1, "int24 BE"},
                              {18, "int32 LE"}, {2, "int32 BE"}, {19, "float32 LE"}};
    const int32 frameCounts[] = {64, 256, 1024};
    const int32 outputCounts[] = {2, 16, 32};
    // A double, so that frames / rate below isn't an integer division, which would give 0.
    const double rate = 48000.0;

    printf("Mix and conversion (plug-in outputs to driver buffers) against memcpy of the plug-in's output "
           "bytes, native build\n");
    printf("%-11s %7s %8s %11s %12s %7s %9s\n", "format", "frames", "outputs", "step (us)", "memcpy (us)",
           "ratio", "budget %");
    // One entry for each row of `formats`, in the same order; a format added there needs a larger
    // array here.
    double worst[7] = {};
    double worstShare = 0.0;
    int32 index = 0;
    for (const Format& format : formats) {
        // Shared by all nine cases of the format: every target points to it, so it has to outlive
        // the measurements.
        DrexChannel channel = {};
        if (!drexSetupSampleType(channel, format.type))
            return 1;
        for (int32 frames : frameCounts)
            for (int32 outputs : outputCounts) {
                std::vector<std::vector<float>> produced((size_t)outputs, std::vector<float>((size_t)frames));
                std::vector<std::vector<float>> work((size_t)outputs, std::vector<float>((size_t)frames));
                // Sized in bytes from the channel's sample size, so the channel must be set up
                // first.
                std::vector<std::vector<uint8>> driver(
                    (size_t)outputs, std::vector<uint8>((size_t)(frames * drexSampleBytes(channel))));
                std::vector<std::vector<float>> copies((size_t)outputs, std::vector<float>((size_t)frames));
                std::vector<const float*> sources((size_t)outputs);
                std::vector<int32> routing((size_t)outputs);
                std::vector<MixTarget> targets((size_t)outputs);
                // Example: frame 5 of output 1 gives 185 + 11 = 196, less 100 is 96, and 96 / 128
                // = 0.75. The range is -0.78125 to 0.7734375.
                for (int32 o = 0; o < outputs; ++o) {
                    // A signal within full scale, as a plug-in leaves it.
                    for (int32 f = 0; f < frames; ++f)
                        produced[o][f] = (float)((f * 37 + o * 11) % 200 - 100) / 128.0f;
                    sources[o] = produced[o].data();
                    // Output o goes to channel o, so no two outputs share a driver channel in this
                    // mix.
                    routing[o] = o;
                    targets[o] = {&channel, work[o].data(), driver[o].data()};
                }
                const double step = measure(
                    [&]() {
                        mixOutputs(sources.data(), routing.data(), outputs, targets.data(), outputs, frames);
                        sink += driver[0][0];
                    },
                    minimum);
                const double copy = measure(
                    [&]() {
                        // Copies the floats whatever the driver format is, so ratios of different
                        // formats have the same base.
                        for (int32 o = 0; o < outputs; ++o)
                            memcpy(copies[o].data(), sources[o], sizeof(float) * (size_t)frames);
                        sink += (uint32)copies[0][0];
                    },
                    minimum);
                // A block of 64 frames lasts 64 / 48000 s = 1.333 ms; a step of 2 us would take
                // 0.15 % of it.
                const double share = 100.0 * step / (frames / rate);
                printf("%-11s %7d %8d %11.3f %12.3f %7.2f %9.4f\n", format.name, (int)frames, (int)outputs,
                       step * 1e6, copy * 1e6, step / copy, share);
                fflush(stdout);
                worst[index] = step / copy > worst[index] ? step / copy : worst[index];
                worstShare = share > worstShare ? share : worstShare;
            }
        ++index;
    }
    printf("Highest ratio per format:");
    // `index` has counted the formats by now, so it bounds both arrays.
    for (int32 i = 0; i < index; ++i)
        printf(" %s %.2f;", formats[i].name, worst[i]);
    printf(" highest share of the 48 kHz budget %.4f%%\n", worstShare);
    return 0;
}
