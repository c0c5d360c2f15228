/*
 * Passes the host's calls on to the one current driver object, held in a static pointer that the
 * driver registry sets and clears. The host first has the registry load a driver, then calls init,
 * then the format, buffer and streaming calls, and last exit, which hands the object back to the
 * registry for release. With no driver current, the queries either fill in fixed defaults or leave
 * the out-values alone, so callers need no null test of their own.
 */
#include "engine/drex/DrexDriverCalls.h"

#include "engine/drex/DrexDriverRegistry.h"
#include "engine/drex/DrexInterface.h"

#include <cstring>

// Borrowed pointer: the registry's record holds the reference, so the object is given up through
// unloadCurrent and not released here.
IDrexDriver* DrexDriverCalls::current = nullptr;

int32 DrexDriverCalls::init(DrexDriverIdentity* identity)
{
    if (!identity)
        return kDrexNullArgument;
    // The defaults go in first, so a caller without a driver still gets a printable name and
    // version 0.
    identity->driverVersion = 0;
    strcpy(identity->name, "No Drex Driver");
    if (!current)
        return kDrexNotPresent;
    if (current->initialize(identity->systemHandle)) {
        strcpy(identity->errorText, "No Drex Driver Error");
        current->readName(identity->name);
        // readName is given no size, so the last byte is forced to zero and later string use ends
        // inside the array.
        identity->name[sizeof(identity->name) - 1] = 0;
        identity->driverVersion = current->readVersion();
        return kDrexOk;
    }
    // The text has to be read before unloadCurrent, which releases the object that supplies it.
    current->readErrorText(identity->errorText);
    identity->errorText[sizeof(identity->errorText) - 1] = 0;
    // A driver that refused stays neither created nor current: reopening it starts from scratch.
    if (DrexDriverRegistry* list = DrexDriverRegistry::getInstance())
        list->unloadCurrent();
    // unloadCurrent has already cleared this for a driver it released; the assignment also covers
    // a pointer set while no list exists.
    current = nullptr;
    return kDrexNotPresent;
}

int32 DrexDriverCalls::exit()
{
    if (!current)
        return kDrexOk;
    if (DrexDriverRegistry* list = DrexDriverRegistry::getInstance())
        list->unloadCurrent();
    current = nullptr;
    return kDrexOk;
}

int32 DrexDriverCalls::start() { return current ? current->startStreaming() : kDrexNotPresent; }

int32 DrexDriverCalls::stop() { return current ? current->stopStreaming() : kDrexNotPresent; }

int32 DrexDriverCalls::getChannels(int32* inputs, int32* outputs)
{
    if (!current) {
        if (inputs)
            *inputs = 0;
        if (outputs)
            *outputs = 0;
        return kDrexNotPresent;
    }
    return current->queryChannelCounts(inputs, outputs);
}

int32 DrexDriverCalls::getBufferSize(int32* minimum, int32* maximum, int32* preferred, int32* granularity)
{
    if (!current) {
        int32* all[4] = {minimum, maximum, preferred, granularity};
        for (int32* p : all)
            if (p)
                *p = 0;
        return kDrexNotPresent;
    }
    return current->queryBufferSizes(minimum, maximum, preferred, granularity);
}

// Without a driver *rate stays untouched, so the caller gives it a starting value, as initDriver
// does with 0.0.
int32 DrexDriverCalls::getSampleRate(double* rate)
{
    return current ? current->querySampleRate(rate) : kDrexNotPresent;
}

int32 DrexDriverCalls::setSampleRate(double rate)
{
    return current ? current->changeSampleRate(rate) : kDrexNotPresent;
}

int32 DrexDriverCalls::getSamplePosition(DrexWord64* position, DrexWord64* stamp)
{
    return current ? current->querySamplePosition(position, stamp) : kDrexNotPresent;
}

int32 DrexDriverCalls::getChannelInfo(DrexChannelQuery* query)
{
    if (!current) {
        if (query) {
            query->channelGroup = -1;
            query->sampleType = 0;
            strcpy(query->name, "None");
        }
        return kDrexNotPresent;
    }
    return current->queryChannelInfo(query);
}

int32 DrexDriverCalls::createBuffers(DrexBufferSlot* slots, int32 count, int32 frames, DrexHostCallbacks* callbacks)
{
    if (!current) {
        // A null slots pointer ends the loop before the first access.
        for (int32 i = 0; slots && i < count; ++i)
            slots[i].buffers[0] = slots[i].buffers[1] = nullptr;
        return kDrexNotPresent;
    }
    return current->createChannelBuffers(slots, count, frames, callbacks);
}

int32 DrexDriverCalls::disposeBuffers() { return current ? current->releaseChannelBuffers() : kDrexNotPresent; }

int32 DrexDriverCalls::controlPanel() { return current ? current->openControlPanel() : kDrexNotPresent; }

// initDriver also calls this once as a probe: kDrexOk there means the signal is sent after
// processed blocks.
int32 DrexDriverCalls::outputReady() { return current ? current->signalOutputReady() : kDrexNotPresent; }
