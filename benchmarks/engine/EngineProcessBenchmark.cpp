// The audio engine's process step (time information, MIDI drain, the plug-in's processing, the mix into
// the driver channels, the conversion to the driver's sample format and the output-ready signal)
// for 64, 256 and 1024 frames with 2, 16 and 32 routed outputs, next to a plain memcpy of the same bytes
// (the plug-in's outputs read, the driver's buffers written). The plug-in does no work of its own.
#include "engine/audio/OrbeluneAudio.h"
#include "engine/audio/ZolPlugRouting.h"
#include "engine/drex/DrexHost.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "standins/audiodriver/DrexStandinHooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double seconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return (double)now.QuadPart / (double)frequency.QuadPart;
}

// Runs `step` in rounds until at least `minimum` seconds passed; answers the seconds per call.
template <class Step> double measure(Step step, double minimum)
{
    int32 calls = 16;
    for (;;) {
        const double start = seconds();
        for (int32 i = 0; i < calls; ++i)
            step(i);
        const double elapsed = seconds() - start;
        if (elapsed >= minimum)
            return elapsed / calls;
        calls *= elapsed > minimum / 8 ? 2 : 8;
    }
}

volatile uint32 sink = 0;

bool runCase(DrexStandinHooks& standin, int32 type, int32 frames, int32 outputs, double minimum,
             double& stepSeconds, double& copySeconds)
{
    char count[16];
    snprintf(count, sizeof(count), "%d", (int)outputs);
    SetEnvironmentVariableA("ORBELUNE_BENCH_OUTPUTS", count);
    _putenv_s("ORBELUNE_BENCH_OUTPUTS", count);
    char settings[256];
    snprintf(settings, sizeof(settings),
             "clock=manual; output=none; capture=0; bufferFrames=%d; outputs=%d; sampleType=%d", (int)frames,
             (int)outputs, (int)type);
    if (standin.configure(settings) != 0)
        return false;

    ZolPlugList list(nullptr, true);
    ZolPlug* plug = list.loadPlugin(0);
    if (!plug || plug->getOutputCount() != outputs) {
        fprintf(stderr, "the benchmark plug-in was not found beside the program\n");
        return false;
    }
    OrbeluneMidi* midi = new OrbeluneMidi();
    OrbeluneMidi::setInstance(midi);
    if (!OrbeluneAudio::start(plug)) {
        fprintf(stderr, "%s\n", OrbeluneAudio::getStartError());
        return false;
    }
    OrbeluneAudio* engine = OrbeluneAudio::getInstance();
    DrexHost* host = DrexHost::getInstance();
    // The buffers are filled with the asked counts below: only when the driver took them.
    if (engine->getBlockFrames() != frames || engine->getOutputCount() != outputs || host->getBlockFrames() != frames ||
        host->getOutputCount() < outputs) {
        fprintf(stderr, "the driver took %d frames and %d outputs where %d and %d were asked\n",
                (int)host->getBlockFrames(), (int)host->getOutputCount(), (int)frames, (int)outputs);
        host->stop();
        engine->release();
        delete host;
        OrbeluneMidi::setInstance(nullptr);
        midi->release();
        return false;
    }
    int32* channels = engine->getRouting()->getChannels();
    for (int32 o = 0; o < outputs; ++o)
        channels[o] = o;
    engine->updateActiveOutputs();
    // What the plug-in "produced": a signal within full scale, left in its buffers for every block.
    for (int32 o = 0; o < outputs; ++o) {
        float* out = engine->getOutputBuffer(o);
        for (int32 f = 0; f < frames; ++f)
            out[f] = (float)((f * 37 + o * 11) % 200 - 100) / 128.0f;
    }
    standin.step(1);

    stepSeconds = measure([](int32 i) { DrexHost::bufferReady(i & 1, 1); }, minimum);

    std::vector<std::vector<int32>> destinations((size_t)outputs, std::vector<int32>((size_t)frames));
    copySeconds = measure(
        [&](int32) {
            for (int32 o = 0; o < outputs; ++o)
                memcpy(destinations[o].data(), engine->getOutputBuffer(o), sizeof(float) * (size_t)frames);
            sink += (uint32)destinations[0][frames - 1];
        },
        minimum);

    host->stop();
    engine->release();
    delete host;
    OrbeluneMidi::setInstance(nullptr);
    midi->release();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const double minimum = argc > 1 ? atof(argv[1]) : 0.25;
    DrexStandinHooks standin;
    if (!standin.load()) {
        fprintf(stderr, "DrexStandin.dll not found\n");
        return 1;
    }
    struct Format {
        int32 type;
        const char* name;
    };
    const Format formats[] = {{18, "32-bit integer"}, {19, "32-bit float"}};
    const int32 frameCounts[] = {64, 256, 1024};
    const int32 outputCounts[] = {2, 16, 32};
    int32 failures = 0;
    for (const Format& format : formats) {
        printf("Process step against memcpy of the same bytes, driver format %s\n", format.name);
        printf("%8s %8s %14s %14s %8s\n", "frames", "outputs", "step (us)", "memcpy (us)", "ratio");
        for (int32 frames : frameCounts)
            for (int32 outputs : outputCounts) {
                double step = 0.0, copy = 0.0;
                if (!runCase(standin, format.type, frames, outputs, minimum, step, copy)) {
                    ++failures;
                    continue;
                }
                printf("%8d %8d %14.3f %14.3f %8.2f\n", (int)frames, (int)outputs, step * 1e6, copy * 1e6,
                       step / copy);
                fflush(stdout);
            }
    }
    return failures ? 1 : 0;
}
