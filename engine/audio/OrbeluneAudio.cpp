#include "engine/audio/OrbeluneAudio.h"

#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "engine/audio/OrbeluneSettings.h"
#include "engine/audio/OutputMix.h"
#include "engine/audio/ZolPlugRouting.h"
#include "engine/drex/DrexHost.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "engine/plugin/ZolTimeRecord.h"
#include "persistence/settings/FDefaultPool.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <windows.h>

namespace orbelune_audio {

OrbeluneAudio* instance = nullptr;
char startError[256] = "";

const char* const kDefaultDriver = "Drex Multimedia Driver";
const char* const kSettingsGroup = "OrbeluneAudio";
const char* const kDriverKey = "Drex Driver";
// A driver's name fills at most 31 characters: a longer stored name names no driver.
const int32 kMaxDriverName = 31;

int32 indexOrFirst(DrexHost* host, const char* name)
{
    const int32 index = host->findDriver(name);
    return index < 0 ? 0 : index;
}

void setError(const char* format, const char* a = "", const char* b = "")
{
    snprintf(startError, sizeof(startError), format, a, b);
}

// The driver's output channels of the current half that the mix writes: active ones in a format the
// host converts to, with their buffers. Answers the number of entries.
int32 collectTargets(DrexHost* host, MixTarget* targets)
{
    const int32 half = host->getCurrentHalf() & 1;
    int32 count = host->getOutputCount();
    count = count < 0 ? 0 : (count > kMaxMixTargets ? kMaxMixTargets : count);
    for (int32 c = 0; c < count; ++c) {
        const DrexChannel& channel = DrexHost::getOutputChannel(c);
        if (channel.active && channel.supported && channel.hasBuffers())
            targets[c] = {&channel, channel.workBuffers[half], channel.driverBuffers[half]};
        else
            targets[c] = {nullptr, nullptr, nullptr};
    }
    return count;
}

} // namespace orbelune_audio

// Start and stop

bool OrbeluneAudio::start(ZolPlug* plugin)
{
    using namespace orbelune_audio;
    startError[0] = 0;
    if (plugin && (!isPlayableCount(plugin->getInputCount()) || !isPlayableCount(plugin->getOutputCount()))) {
        char counts[64];
        snprintf(counts, sizeof(counts), "%ld inputs and %ld outputs", long(plugin->getInputCount()),
                 long(plugin->getOutputCount()));
        char most[16];
        snprintf(most, sizeof(most), "%d", int(kMaxPluginChannels));
        setError("The audio engine could not start: the plug-in reports %s; it takes at most %s of each.", counts,
                 most);
        return false;
    }
    OrbeluneAudio* engine = new OrbeluneAudio(plugin);
    DrexHost* host = new DrexHost(engine, false);

    const char* stored = OrbeluneSettings::getStore()->readText(kSettingsGroup, kDriverKey, kMaxDriverName);
    char wanted[32] = "";
    if (stored && stored[0])
        snprintf(wanted, sizeof(wanted), "%s", stored);
    const int32 index = indexOrFirst(host, wanted[0] ? wanted : kDefaultDriver);

    bool opened = host->openDriver(index);
    if (!opened)
        opened = host->openDriver(indexOrFirst(host, kDefaultDriver));
    if (!opened) {
        if (host->getDriverCount() == 0)
            setError("No Drex audio driver is installed.");
        else if (host->getLastDriverError()[0])
            setError("The Drex audio driver could not be opened: %s", host->getLastDriverError());
        else
            setError("No Drex audio driver could be opened.");
        engine->release();
        delete host;
        return false;
    }

    engine->applyRouting();
    if (!host->start()) {
        char name[32] = "";
        host->getDriverName(name, -1);
        setError("The Drex audio driver \"%s\" did not start.", name);
        host->stop();
        engine->release();
        delete host;
        return false;
    }
    return true;
}

const char* OrbeluneAudio::getStartError() { return orbelune_audio::startError; }

OrbeluneAudio* OrbeluneAudio::getInstance() { return orbelune_audio::instance; }

OrbeluneAudio::OrbeluneAudio(ZolPlug* p)
    : plugin(p), events(nullptr), eventRecords(nullptr), inputs(nullptr), outputs(nullptr), routing(nullptr),
      blockFrames(0), sampleRate(44100.0), inputCount(0), outputCount(0)
{
    routing = new ZolPlugRouting(plugin);
    events = (ZolEventBlock*)new uint8[zolEventBlockSize(kMaxEvents)]();
    eventRecords = new ZolMidiEvent[kMaxEvents]();
    for (int32 i = 0; i < kMaxEvents; ++i) {
        eventRecords[i].type = kZolEventTypeMidi;
        eventRecords[i].recordSize = kZolMidiEventRecordSize;
        events->events[i] = &eventRecords[i];
    }
    // Only now: an engine whose making failed part way is never the running one.
    orbelune_audio::instance = this;
}

OrbeluneAudio::~OrbeluneAudio()
{
    // Only a driver that is open is remembered: one that failed to open would only be tried again.
    DrexHost* host = DrexHost::getInstance();
    if (host && host->isInitialised()) {
        char name[32];
        if (host->getDriverName(name, -1))
            OrbeluneSettings::getStore()->setString(orbelune_audio::kSettingsGroup, orbelune_audio::kDriverKey, name);
    }
    saveRouting();
    FMessenger::instance()->cancelPosted(this);
    freeBuffers();
    delete[] eventRecords;
    delete[] (uint8*)events;
    routing->release();
    if (orbelune_audio::instance == this)
        orbelune_audio::instance = nullptr;
}

// Routing

void OrbeluneAudio::applyRouting()
{
    routing->reset();
    DrexHost* host = DrexHost::getInstance();
    char name[32];
    // Without stored routes the defaults stay.
    if (host && host->getDriverName(name, -1))
        (void)routing->load(name);
    if (host)
        routing->clamp(host->getOutputCount() - 1);
    updateActiveOutputs();
}

OrbeluneAudio::DriverChange OrbeluneAudio::selectDriver(int32 index)
{
    DrexHost* host = DrexHost::getInstance();
    if (!host)
        return kNoDriverOpen;
    const int32 previous = host->isInitialised() ? host->getOpenDriverIndex() : -1;
    host->stop();
    saveRouting();
    const bool opened = host->openDriver(index) && host->isInitialised() && host->getOpenDriverIndex() == index;
    if (opened) {
        applyRouting();
        if (host->start())
            return kDriverOpened;
        host->stop();
    }
    // The chosen driver failed. The driver list may have fallen back to another driver already; else the
    // previous one opens again. A driver that loaded but did not initialise is not open.
    const bool fellBack = !opened && host->isInitialised();
    if (!fellBack && !(previous >= 0 && host->openDriver(previous) && host->isInitialised())) {
        host->closeDriver();
        applyRouting();
        return kNoDriverOpen;
    }
    applyRouting();
    if (host->start())
        return kOtherDriverOpen;
    host->stop();
    host->closeDriver();
    return kNoDriverOpen;
}

void OrbeluneAudio::saveRouting()
{
    // The routes of a driver that did not open are the defaults: they never replace its stored ones.
    DrexHost* host = DrexHost::getInstance();
    char name[32];
    // The settings store refuses only once it is closed at the program's end, when nothing is kept.
    if (host && host->isInitialised() && host->getDriverName(name, -1) && name[0])
        (void)routing->save(name);
}

void OrbeluneAudio::updateActiveOutputs()
{
    DrexHost* host = DrexHost::getInstance();
    if (!host)
        return;
    const bool wasStarted = host->isStarted();
    if (wasStarted)
        host->stop();
    const int32 count = host->getOutputCount() < DrexHost::kMaxChannels ? host->getOutputCount() : DrexHost::kMaxChannels;
    bool previous = false;
    for (int32 c = 0; c < count; ++c) {
        bool active = routing->isRouted(c);
        if (!active && (c & 1))
            active = previous;
        host->setOutputActive(c, active);
        previous = active;
    }
    if (wasStarted)
        host->start();
}

void OrbeluneAudio::idle()
{
    if (DrexHost* host = DrexHost::getInstance())
        host->idle();
}

int32 OrbeluneAudio::handleMessage(FMessage& message)
{
    if (!message.isNamed("Idle"))
        return 0;
    idle();
    return 1;
}

// Driver object's calls

void OrbeluneAudio::freeBuffers()
{
    for (int32 i = 0; inputs && i < inputCount; ++i)
        delete[] inputs[i];
    for (int32 i = 0; outputs && i < outputCount; ++i)
        delete[] outputs[i];
    delete[] inputs;
    delete[] outputs;
    inputs = outputs = nullptr;
    inputCount = outputCount = 0;
}

void OrbeluneAudio::bufferFormatChanged(int32 frames, double rate)
{
    if (frames != blockFrames) {
        freeBuffers();
        blockFrames = frames;
        // Counts the engine does not take get no buffers: the blocks play silence.
        if (isPluginCallable() && isPlayableCount(plugin->getInputCount()) && isPlayableCount(plugin->getOutputCount())) {
            const int32 ins = plugin->getInputCount();
            const int32 outs = plugin->getOutputCount();
            // Arrays of at least one pointer: the plug-in gets valid arrays even without channels.
            inputs = new float*[ins > 0 ? ins : 1]();
            outputs = new float*[outs > 0 ? outs : 1]();
            inputCount = ins;
            outputCount = outs;
            for (int32 i = 0; i < ins; ++i)
                inputs[i] = new (std::nothrow) float[frames > 0 ? frames : 1]();
            for (int32 i = 0; i < outs; ++i)
                outputs[i] = new (std::nothrow) float[frames > 0 ? frames : 1]();
        }
    }
    // The plug-in takes the format when processing starts.
    sampleRate = rate;
    // The plug-in reads its time positions against the driver's rate, not the record's start value.
    ZolTimeInfo* time = zolTimeRecord();
    time->setTempo(rate, time->tempo, time->sigNumerator, time->sigDenominator);
}

void OrbeluneAudio::driverReopened(bool failed)
{
    DrexHost* host = DrexHost::getInstance();
    if (failed || !host)
        routing->reset();
    else
        routing->clamp(host->getOutputCount() - 1);
    routing->signal(1);
    updateActiveOutputs();
}

void OrbeluneAudio::processingStarted()
{
    if (OrbeluneMidi* midi = OrbeluneMidi::getInstance())
        midi->clearNotes();
    if (plugin)
        plugin->startProcessing(blockFrames, (float)sampleRate);
}

void OrbeluneAudio::processingStopped()
{
    if (plugin)
        plugin->suspend();
    if (OrbeluneMidi* midi = OrbeluneMidi::getInstance())
        midi->clearNotes();
}

float* OrbeluneAudio::getOutputBuffer(int32 output) const
{
    return outputs && output >= 0 && output < outputCount ? outputs[output] : nullptr;
}

bool OrbeluneAudio::processBlock()
{
    DrexHost* host = DrexHost::getInstance();
    if (!host)
        return false;
    MixTarget targets[kMaxMixTargets];
    const int32 targetCount = orbelune_audio::collectTargets(host, targets);
    const int32 frames = host->getBlockFrames();
    // The plug-in writes as many outputs as it reports now: never more than the buffers made for it.
    bool ready = isPluginCallable() && frames > 0 && frames <= blockFrames && inputs && outputs &&
                 plugin->getInputCount() == inputCount && plugin->getOutputCount() == outputCount;
    for (int32 i = 0; ready && i < inputCount; ++i)
        ready = inputs[i] != nullptr;
    for (int32 o = 0; ready && o < outputCount; ++o)
        ready = outputs[o] != nullptr;
    if (!ready) {
        // Nothing to play: silence, never the block the driver's buffers held before.
        mixOutputs(nullptr, nullptr, 0, targets, targetCount, frames);
        return true;
    }

    if (ZolPlugList::getInstance()) {
        ZolTimeInfo* time = zolTimeRecord();
        // A rate the driver reported while streaming reaches the time information too (the rule of
        // setTempo: only from 16000); tempo and time signature stay the application's.
        const double rate = host->getSampleRate();
        if (rate != time->sampleRate && rate >= 16000.0)
            time->sampleRate = rate;
        time->update(DrexHost::getLastSamplePosition(), DrexHost::getLastSystemTime(), -1.0, false);
    }

    if (!runPlugin(frames)) {
        mixOutputs(nullptr, nullptr, 0, targets, targetCount, frames);
        return true;
    }

    const int32 routed = outputCount < routing->getCount() ? outputCount : routing->getCount();
    mixOutputs(outputs, routing->getChannels(), routed, targets, targetCount, frames);
    return true;
}

bool OrbeluneAudio::runPlugin(int32 frames)
{
    OrbeluneMidi* midi = OrbeluneMidi::getInstance();
    const int32 eventCount = midi ? midi->drainEvents(events, kMaxEvents) : 0;
    if (eventCount > 0 && !plugin->processEvents(events))
        return false;
    return plugin->process(inputs, outputs, outputCount, frames);
}

bool OrbeluneAudio::isPluginFaulted() const { return plugin && plugin->isFaulted(); }
