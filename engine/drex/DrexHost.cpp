/*
 * Runs a Drex driver for the engine: it picks and initialises one, sets up the double buffers and
 * turns the driver's callbacks into client blocks. openDriver leads to initDriver, start creates
 * the buffers and the processing thread before streaming begins, and stop and closeDriver undo
 * this in reverse. Callbacks reach the host through drex_host::instance and enter dispatchBlock,
 * which runs processStep on the driver's thread or wakes the loop in run to do so. The channel
 * tables, slots and time values are shared by the whole process, so they serve one host at a time.
 */
#include "engine/drex/DrexHost.h"

#include "engine/drex/DrexClient.h"
#include "engine/drex/DrexDriverCalls.h"
#include "engine/drex/DrexDriverRegistry.h"
#include "engine/drex/DrexInterface.h"

#include <cstring>
#include <new>
#include <windows.h>
#include <xmmintrin.h>

namespace drex_host {

// The driver's callbacks carry no host pointer, so this is how the static functions find their
// object; they skip the host when it is null.
DrexHost* instance = nullptr;
DrexHostCallbacks callbacks = {&DrexHost::bufferReady, &DrexHost::sampleRateChanged, &DrexHost::message,
                               &DrexHost::bufferReadyWithTime};
DrexChannel inputs[DrexHost::kMaxChannels];
DrexChannel outputs[DrexHost::kMaxChannels];
// Room for all inputs and all outputs at once, the largest count prepareBuffers can ask for.
DrexBufferSlot slots[2 * DrexHost::kMaxChannels];
double lastSamplePosition = 0.0;
double lastSystemTime = 0.0;
// Number of callbacks inside dispatchBlock at this moment; the one that raises it to 1 dispatches
// its block.
volatile long reentry = 0;
DrexTimeRecord timeCopy;

const char* const kDefaultDriverName = "Drex Multimedia Driver";

// Flush-to-zero and denormals-are-zero in the SSE control register: a plug-in's decaying tail never
// slows the mix and the conversion down with denormal arithmetic.
const unsigned int kFlushDenormals = 0x8040;

// Joins the two 32-bit halves: high 1 and low 0 give 4294967296. A double holds whole numbers
// exactly up to 2^53, so larger positions are rounded.
inline double toDouble(const DrexWord64& word) { return (double)word.high * 4294967296.0 + (double)word.low; }

void resetTable(DrexChannel* table, bool firstPairActive)
{
    for (int32 c = 0; c < DrexHost::kMaxChannels; ++c) {
        memset(&table[c], 0, sizeof(DrexChannel));
        table[c].channel = c;
        table[c].active = firstPairActive && c < 2;
    }
}

// The driver reports its own channel count, which may exceed the tables or be negative. Loops over
// the tables use this clamped value.
inline int32 limitOf(int32 count)
{
    return count < 0 ? 0 : (count > DrexHost::kMaxChannels ? DrexHost::kMaxChannels : count);
}

} // namespace drex_host

DrexHost::DrexHost(DrexClient* c, bool openDefault)
    : sampleRate(44100.0), client(c), blockFrames(0), currentHalf(0), inputCount(0), outputCount(0), initialised(0),
      started(0), buffersCreated(0), outputReadySupported(0), resetRequested(0), busy(0), pendingHalf(0),
      stepOwner(0), skippedBlocks(0), dispatchingHalf(-1)
{
    lastError[0] = 0;
    // The instance is published before a driver is opened, because callbacks are routed through
    // it.
    drex_host::instance = this;
    drex_host::resetTable(drex_host::inputs, false);
    // Only the first two outputs start active and no input does, so a plain start creates buffers
    // for one stereo pair.
    drex_host::resetTable(drex_host::outputs, true);
    drex_host::lastSamplePosition = drex_host::lastSystemTime = 0.0;
    DrexDriverRegistry::getInstance(true);
    if (openDefault) {
        int32 index = findDriver(drex_host::kDefaultDriverName);
        // Without the default driver the first listed one is tried. With an empty list openDriver
        // fails and the host simply has no driver.
        openDriver(index < 0 ? 0 : index);
    }
}

DrexHost::~DrexHost()
{
    // With the client cleared first, the stop inside closeDriver does not call back into an object
    // that may itself be going away.
    client = nullptr;
    closeDriver();
    // The driver has to be stopped and closed before the list goes, since the list owns the driver
    // object.
    DrexDriverRegistry::destroyInstance();
    if (drex_host::instance == this)
        drex_host::instance = nullptr;
}

DrexHost* DrexHost::getInstance() { return drex_host::instance; }

double DrexHost::getLastSamplePosition() { return drex_host::lastSamplePosition; }

double DrexHost::getLastSystemTime() { return drex_host::lastSystemTime; }

const DrexChannel& DrexHost::getOutputChannel(int32 channel)
{
    return drex_host::outputs[channel < 0 ? 0 : (channel >= kMaxChannels ? kMaxChannels - 1 : channel)];
}

int32 DrexHost::outputLimit() const { return drex_host::limitOf(outputCount); }

int32 DrexHost::inputLimit() const { return drex_host::limitOf(inputCount); }

// Driver choice

int32 DrexHost::getDriverCount() const
{
    DrexDriverRegistry* list = DrexDriverRegistry::getInstance();
    return list ? list->getCount() : 0;
}

int32 DrexHost::getOpenDriverIndex() const
{
    DrexDriverRegistry* list = DrexDriverRegistry::getInstance();
    return list ? list->getCurrentIndex() : -1;
}

// out must hold 32 bytes. Index -1 asks for the current driver, other indices for an entry of the
// list.
bool DrexHost::getDriverName(char* out, int32 index)
{
    DrexDriverRegistry* list = DrexDriverRegistry::getInstance();
    if (!list || !out)
        return false;
    if (index == -1)
        return list->getLoadedDriverName(out);
    // Only the names the choice can list.
    if (index < 0 || index >= kMaxListedDrivers)
        return false;
    char name[32] = {};
    if (list->getDriverName(index, name, 32) != kDrexOk)
        return false;
    memcpy(out, name, 32);
    return true;
}

int32 DrexHost::findDriver(const char* name)
{
    if (!name)
        return -1;
    // Names are compared in their shortened form of at most 31 characters, so a longer name given
    // in full does not match.
    const int32 count = getDriverCount() < kMaxListedDrivers ? getDriverCount() : kMaxListedDrivers;
    char candidate[32];
    for (int32 i = 0; i < count; ++i)
        if (getDriverName(candidate, i) && strcmp(candidate, name) == 0)
            return i;
    return -1;
}

// True means that some driver is open and initialised, or that the wanted one was already loaded.
// After a failed load it can be the previous driver or the first that opens, so the caller checks
// getOpenDriverIndex to know which.
bool DrexHost::openDriver(int32 index)
{
    DrexDriverRegistry* list = DrexDriverRegistry::getInstance();
    char name[32];
    if (!list || !getDriverName(name, index))
        return false;
    char previous[32];
    const bool hadPrevious = getDriverName(previous, -1);
    if (hadPrevious && strcmp(previous, name) == 0)
        return true;

    // Read before closeDriver, whose stop clears started; otherwise a running stream would not
    // resume with the new driver.
    const bool wasStarted = started != 0;
    closeDriver();
    if (!list->loadByName(name)) {
        // closeDriver has normally unloaded the previous driver already, so the list's own
        // fallback has nothing to return to and the previous name is tried again here.
        if (!hadPrevious || !list->loadByName(previous))
            if (!openFirstAvailable())
                return false;
    }
    if (!initDriver())
        return false;
    return wasStarted ? start() : true;
}

// Loads without initialising; openDriver calls initDriver afterwards. It goes through the whole
// list, not just the first kMaxListedDrivers entries.
bool DrexHost::openFirstAvailable()
{
    closeDriver();
    DrexDriverRegistry* list = DrexDriverRegistry::getInstance();
    if (!list)
        return false;
    char name[32];
    for (int32 i = 0; i < list->getCount(); ++i)
        if (list->getDriverName(i, name, 32) == kDrexOk && list->loadByName(name))
            return true;
    return false;
}

// Repeated calls return at once. A failure leaves initialised at 0 and no driver current, so a
// later attempt has to load one again.
bool DrexHost::initDriver()
{
    if (initialised)
        return true;
    DrexDriverIdentity identity;
    memset(&identity, 0, sizeof(identity));
    lastError[0] = 0;
    // Asked before init, because a refusing driver is no longer current afterwards. lastError
    // stays empty when there was no driver to refuse.
    const bool present = DrexDriverCalls::getCurrent() != nullptr;
    if (DrexDriverCalls::init(&identity) != kDrexOk) {
        if (present) {
            memcpy(lastError, identity.errorText, sizeof(lastError));
            lastError[sizeof(lastError) - 1] = 0;
        }
        return false;
    }

    int32 minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    // A driver that cannot tell its channels or a usable block size is given up completely, since
    // the buffer code depends on both numbers.
    if (DrexDriverCalls::getChannels(&inputCount, &outputCount) != kDrexOk ||
        DrexDriverCalls::getBufferSize(&minimum, &maximum, &preferred, &granularity) != kDrexOk || preferred < 1) {
        DrexDriverCalls::exit();
        inputCount = outputCount = 0;
        return false;
    }
    blockFrames = preferred;

    double rate = 0.0;
    DrexDriverCalls::getSampleRate(&rate);
    // A rate of 0 is taken as not yet set: 44100 is requested and the rate read back, as the
    // driver may settle on another one.
    if (rate == 0.0) {
        DrexDriverCalls::setSampleRate(44100.0);
        rate = 0.0;
        DrexDriverCalls::getSampleRate(&rate);
    }
    // Written as a negation so that a NaN is caught along with zero and negative rates.
    if (!(rate > 0.0))
        rate = 44100.0;
    setSampleRate(rate);

    if (client)
        client->bufferFormatChanged(blockFrames, rate);
    outputReadySupported = DrexDriverCalls::outputReady() == kDrexOk;
    // Set after bufferFormatChanged, so a setOutputActive call from inside that notification still
    // counts as uninitialised and changes nothing.
    initialised = 1;
    return true;
}

void DrexHost::closeDriver()
{
    // Streaming has to end and the buffers have to be returned while the driver is still current;
    // after exit those calls would not reach it.
    stop();
    if (initialised) {
        DrexDriverCalls::exit();
        initialised = 0;
    }
    outputCount = inputCount = blockFrames = 0;
    resetRequested = 0;
}

// Buffers and streaming

bool DrexHost::prepareBuffers()
{
    if (buffersCreated)
        return true;
    // Slots are filled inputs first, then outputs, in rising channel order, with inactive channels
    // left out. With outputs 0 and 1 active and no input, slots 0 and 1 belong to those outputs
    // and count is 2.
    DrexChannel* tables[2] = {drex_host::inputs, drex_host::outputs};
    const int32 limits[2] = {inputLimit(), outputLimit()};
    int32 count = 0;
    for (int32 t = 0; t < 2; ++t)
        for (int32 c = 0; c < limits[t]; ++c)
            if (tables[t][c].active) {
                DrexBufferSlot& slot = drex_host::slots[count++];
                slot.isInput = t == 0 ? 1 : 0;
                slot.channel = c;
                slot.buffers[0] = slot.buffers[1] = nullptr;
            }
    if (DrexDriverCalls::createBuffers(drex_host::slots, count, blockFrames, &drex_host::callbacks) != kDrexOk)
        return false;
    // Set as soon as the driver holds buffers, so that freeBuffers gives them back if an
    // allocation below fails.
    buffersCreated = 1;

    int32 next = 0;
    bool allocated = true;
    for (int32 t = 0; t < 2; ++t)
        for (int32 c = 0; c < limits[t]; ++c) {
            DrexChannel& channel = tables[t][c];
            if (!channel.active)
                continue;
            // Relies on visiting the channels in exactly the order that filled the slots; a
            // different order or condition here would give channels each other's buffers.
            const DrexBufferSlot& slot = drex_host::slots[next++];
            channel.driverBuffers[0] = slot.buffers[0];
            channel.driverBuffers[1] = slot.buffers[1];
            for (int32 h = 0; h < 2; ++h) {
                // The trailing parentheses zero the samples, so a half that was not written yet is
                // silent. A failed allocation yields null and is noted instead of throwing.
                channel.workBuffers[h] = new (std::nothrow) float[blockFrames]();
                allocated = allocated && channel.workBuffers[h];
            }
            DrexChannelQuery query;
            memset(&query, 0, sizeof(query));
            query.channel = c;
            query.isInput = t == 0 ? 1 : 0;
            if (DrexDriverCalls::getChannelInfo(&query) == kDrexOk)
                setupSampleType(channel, query.sampleType);
            else
                setupSampleType(channel, -1);  // format unknown: never converted
        }
    // Checked after the loop, when each table entry holds a valid pointer or null, which
    // freeBuffers can handle.
    if (!allocated) {
        freeBuffers();
        return false;
    }
    return true;
}

void DrexHost::freeBuffers()
{
    if (buffersCreated) {
        DrexDriverCalls::disposeBuffers();
        buffersCreated = 0;
    }
    DrexChannel* tables[2] = {drex_host::inputs, drex_host::outputs};
    // Covers the whole tables rather than the active channels, so it does not depend on flags that
    // changed since the buffers were made. Clearing the pointers makes a second call harmless.
    for (DrexChannel* table : tables)
        for (int32 c = 0; c < kMaxChannels; ++c) {
            for (int32 h = 0; h < 2; ++h) {
                delete[] table[c].workBuffers[h];
                table[c].workBuffers[h] = nullptr;
                table[c].driverBuffers[h] = nullptr;
            }
        }
}

bool DrexHost::start()
{
    if (!prepareBuffers())
        return false;
    if (client)
        client->processingStarted();
    // A block handed over but not taken before the last stop may have left this at 1, and then
    // each later hand-over would be dropped.
    busy = 0;
    // The thread has to exist before the driver streams, because the first callback may already
    // hand it a block.
    if (!EventThread::startThread()) {
        stop();
        return false;
    }
    if (!started)
        started = DrexDriverCalls::start() == kDrexOk;
    return started != 0;
}

void DrexHost::stop()
{
    // The order matters: the driver stops calling first, then the thread ends, and then the
    // buffers both of them use are freed.
    if (started) {
        DrexDriverCalls::stop();
        started = 0;
    }
    EventThread::stopThread();
    freeBuffers();
    // Sent on each stop, also from closeDriver when nothing was streaming, so the client can hear
    // it without a matching processingStarted.
    if (client)
        client->processingStopped();
}

// Output channels

bool DrexHost::setOutputActive(int32 channel, bool active)
{
    // Outputs are switched in stereo pairs: channel 5 gives pair 4, so 4 and 5 change together.
    // Channel -1 gives -2 and is turned away below.
    const int32 pair = channel & ~1;
    if (!initialised || pair < 0 || pair >= outputLimit() || (drex_host::outputs[pair].active != 0) == active)
        return true;
    const bool wasStarted = started != 0;
    // Driver buffers exist just for channels that were active at creation, so a change while
    // streaming needs a full stop and start to recreate them.
    if (wasStarted)
        stop();
    drex_host::outputs[pair].active = active;
    // Keeps the write inside the table. The partner may lie beyond the driver's count, as with
    // three outputs and pair 2, but loops up to outputLimit do not reach it.
    if (pair + 1 < kMaxChannels)
        drex_host::outputs[pair + 1].active = active;
    if (wasStarted)
        start();
    return true;
}

bool DrexHost::isOutputActive(int32 channel) const
{
    return channel >= 0 && channel < outputLimit() && drex_host::outputs[channel].active;
}

float* DrexHost::getOutputBuffer(int32 channel) const
{
    if (channel < 0 || channel >= kMaxChannels || !drex_host::outputs[channel].active)
        return nullptr;
    // The half is the one processStep last made current, so the client should ask again in each
    // block instead of keeping the pointer.
    return drex_host::outputs[channel].workBuffers[currentHalf & 1];
}

bool DrexHost::getOutputChannelName(char* out, int32 channel)
{
    if (!out || !DrexDriverCalls::getCurrent() || channel < 0 || channel >= outputCount)
        return false;
    DrexChannelQuery query;
    memset(&query, 0, sizeof(query));
    query.channel = channel;
    query.isInput = 0;
    if (DrexDriverCalls::getChannelInfo(&query) != kDrexOk) {
        out[0] = 0;
        return false;
    }
    // Copies the whole name array, so out must be at least as large as that field.
    memcpy(out, query.name, sizeof(query.name));
    out[sizeof(query.name) - 1] = 0;
    return true;
}

bool DrexHost::showControlPanel() { return DrexDriverCalls::controlPanel() == kDrexOk; }

// Carries out a reset the driver asked for through message. It belongs on the control side,
// because it closes the driver and waits for nothing that a callback could supply.
void DrexHost::idle()
{
    if (!resetRequested)
        return;
    resetRequested = 0;
    const bool wasStarted = started != 0;
    // Index and started state are saved first, since closeDriver resets both. Closing beforehand
    // also keeps openDriver from stopping early because the same driver is already loaded.
    const int32 index = getOpenDriverIndex();
    closeDriver();
    const bool opened = openDriver(index);
    if (client)
        client->driverReopened(!opened);
    if (!opened)
        return;
    // openDriver has normally initialised the driver, and initDriver then answers at once.
    // Streaming is restarted here, because openDriver saw the host already stopped.
    if (initDriver() && wasStarted)
        start();
}

// Sample formats

bool DrexHost::setupSampleType(DrexChannel& channel, int32 type) { return drexSetupSampleType(channel, type); }

// Turns the float work buffers of the current half into the driver's format. Inactive channels and
// those with an unsupported format are passed over, so their driver buffers stay as they are.
void DrexHost::convertOutputs()
{
    const int32 half = currentHalf & 1;
    const int32 limit = outputLimit();
    for (int32 c = 0; c < limit; ++c) {
        DrexChannel& channel = drex_host::outputs[c];
        if (channel.active && channel.supported && channel.hasBuffers())
            drexConvertSamples(channel, channel.workBuffers[half], channel.driverBuffers[half], blockFrames);
    }
}

// Blocks

// One owner at a time: a driver that mixes process-now and hand-over calls can ask for a step on its own
// thread while the processing thread runs one. The later caller skips its block: its half plays silence
// (unless it is the half the running step writes), and the skip is counted.
bool DrexHost::processStep(int32 half)
{
    // The owner is stored as half + 1 so that 0 can mean free: half 0 claims with 1 and half 1
    // with 2. The exchange succeeds for one thread alone.
    const long owner = InterlockedCompareExchange(&stepOwner, half + 1, 0);
    if (owner != 0) {
        // With half 0 running (owner 1), a call for half 1 is silenced, while a second call for
        // half 0 leaves the buffer to the step that is writing it.
        if (owner != half + 1)
            silenceHalf(half);
        InterlockedIncrement(&skippedBlocks);
        return false;
    }
    // Set before the client is called, because getOutputBuffer and convertOutputs both pick their
    // buffers by it.
    currentHalf = half;
    if (!client)
        silenceHalf(half);
    else if (!client->processBlock())
        convertOutputs();
    // Given up after the conversion, so no other step can start while this one still writes driver
    // buffers.
    InterlockedExchange(&stepOwner, 0);
    return true;
}

void DrexHost::silenceHalf(int32 half)
{
    const int32 limit = outputLimit();
    for (int32 c = 0; c < limit; ++c) {
        DrexChannel& channel = drex_host::outputs[c];
        // The length follows the driver's sample size: 4 bytes and 512 frames clear 2048 bytes per
        // channel.
        if (channel.active && channel.supported && channel.hasBuffers())
            memset(channel.driverBuffers[half], 0, (size_t)drexSampleBytes(channel) * (size_t)blockFrames);
    }
}

void DrexHost::dispatchBlock(int32 half, bool processNow)
{
    if (half != 0 && half != 1)
        return;
    // Each callback counts itself in and, on either path, out again at the end. A return added in
    // between would leave the count raised and block all later dispatches.
    if (InterlockedIncrement(&drex_host::reentry) == 1) {
        dispatchingHalf = half;
        if (processNow) {
            // The driver's thread keeps its own floating-point mode: denormals flushed for this step only.
            const unsigned int mode = _mm_getcsr();
            // The saved mode is put back right after the step, before outputReady runs driver
            // code.
            _mm_setcsr(mode | drex_host::kFlushDenormals);
            const bool processed = processStep(half);
            _mm_setcsr(mode);
            if (processed && outputReadySupported)
                DrexDriverCalls::outputReady();
        } else if (InterlockedCompareExchange(&busy, 1, 0) == 0) {
            // The half is stored before wake, as the thread reads it once woken. busy was claimed
            // just above, so no later hand-over overwrites it until the thread clears busy.
            pendingHalf = half;
            wake();
        } else if (half != pendingHalf) {
            // The thread is still busy with the previous block: this one is dropped, and rather than
            // leave the driver to play what the half held before, it plays silence.
            silenceHalf(half);
        }
        // Reset before the count drops, so it cannot wipe out the value of a callback that enters
        // next.
        dispatchingHalf = -1;
    } else if (half != dispatchingHalf && stepOwner != half + 1) {
        // A callback on a second thread while a block is dispatched: this block is not processed, and
        // rather than leave the driver to play what the half held before, it plays silence. The half
        // being dispatched or written is left to its own step.
        silenceHalf(half);
        InterlockedIncrement(&skippedBlocks);
    }
    InterlockedDecrement(&drex_host::reentry);
}

// Body of the processing thread: each wake handles the one half that dispatchBlock left in
// pendingHalf.
void DrexHost::run()
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    // The host's own thread: denormals are flushed for good.
    _mm_setcsr(_mm_getcsr() | drex_host::kFlushDenormals);
    while (isRunning()) {
        // A false answer ends the loop at once, without touching the buffers for another block.
        if (!waitForWake())
            break;
        busy = 1;
        const bool processed = processStep(pendingHalf);
        // Ready for the next block before the driver hears of this one: a switch that follows the signal
        // at once is taken, not dropped.
        busy = 0;
        // The signal is left out for a skipped step, since another thread owned the processing and
        // this block was not produced here.
        if (processed && outputReadySupported)
            DrexDriverCalls::outputReady();
    }
    signalDone();
}

// Callbacks

void DrexHost::bufferReady(int32 half, int32 processNow)
{
    DrexWord64 position = {0, 0}, stamp = {0, 0};
    // The times are read before the dispatch, so a block processed at once sees the position that
    // belongs to it. If the driver cannot tell, both become 0 instead of keeping old values.
    if (DrexDriverCalls::getSamplePosition(&position, &stamp) == kDrexOk) {
        drex_host::lastSamplePosition = drex_host::toDouble(position);
        drex_host::lastSystemTime = drex_host::toDouble(stamp);
    } else {
        drex_host::lastSamplePosition = drex_host::lastSystemTime = 0.0;
    }
    if (DrexHost* host = drex_host::instance)
        host->dispatchBlock(half, processNow == 1);
}

DrexTimeRecord* DrexHost::bufferReadyWithTime(DrexTimeRecord* record, int32 half, int32 processNow)
{
    // Here the times come with the record, so the driver is not queried. Without a record the
    // values of the previous callback remain.
    if (record) {
        drex_host::lastSystemTime = drex_host::toDouble(record->systemTime);
        drex_host::lastSamplePosition = drex_host::toDouble(record->samplePosition);
    }
    if (DrexHost* host = drex_host::instance)
        host->dispatchBlock(half, processNow == 1);
    // The returned pointer refers to this shared copy, not to the driver's record, so it stays
    // valid after the call; the next callback with a record overwrites it.
    if (record)
        memcpy(&drex_host::timeCopy, record, sizeof(DrexTimeRecord));
    return &drex_host::timeCopy;
}

void DrexHost::sampleRateChanged(double rate)
{
    // Just stores the new rate: neither the client is notified nor the buffers rebuilt, so readers
    // learn of it through getSampleRate.
    if (DrexHost* host = drex_host::instance)
        host->setSampleRate(rate);
}

double DrexHost::getSampleRate() const
{
    double rate;
    // Pairs with the release store in setSampleRate, so a change made in a driver callback is read
    // whole on another thread.
    __atomic_load(&sampleRate, &rate, __ATOMIC_ACQUIRE);
    return rate;
}

void DrexHost::setSampleRate(double rate) { __atomic_store(&sampleRate, &rate, __ATOMIC_RELEASE); }

int32 DrexHost::message(int32 selector, int32 value, void*, double*)
{
    switch (selector) {
    case kDrexMsgIsSupported:
        // Has to match the cases below: a selector added there is denied here until it is listed
        // too.
        return value == kDrexMsgHostVersion || value == kDrexMsgResetRequest || value == kDrexMsgSelector7 ? 1 : 0;
    case kDrexMsgHostVersion:
        return 2;
    case kDrexMsgResetRequest:
        // Just a flag, because the driver is still inside its own call; closing it here would
        // release the object whose code is running. idle does the reopening.
        if (DrexHost* host = drex_host::instance)
            host->resetRequested = 1;
        return 1;
    case kDrexMsgSelector7:
        return 1;
    default:
        return 0;
    }
}
