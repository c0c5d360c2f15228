#include "engine/rewire/ReWireSlave.h"

#include "core/FMessage.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "engine/plugin/ZolTimeRecord.h"
#include "engine/rewire/ReWireDeviceDescription.h"
#include "engine/rewire/ReWireFormats.h"
#include "engine/rewire/ReWireLibrary.h"
#include "engine/rewire/ReWireOS.h"
#include "engine/rewire/ReWireThread.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UTimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace rwslave_detail {

typedef ZolEventBlockOf<kReWireMaxEvents> EventBlock;

ReWireSlave* instance = nullptr;

int32 clampCount(int32 n) { return n < 0 ? 0 : n > kReWireMaxChannels ? kReWireMaxChannels : n; }

// Reads a word of shared memory once (the other side may change it at any time).
inline int32 readShared(const int32& cell) { return *(volatile const int32*)&cell; }

}  // namespace rwslave_detail

ReWireSlave* ReWireSlave::getInstance()
{
    if (!rwslave_detail::instance)
        new (std::nothrow) ReWireSlave();
    return rwslave_detail::instance;
}

void ReWireSlave::destroyInstance()
{
    if (rwslave_detail::instance)
        rwslave_detail::instance->destroy();
}

ReWireSlave::ReWireSlave()
    : thread(nullptr), plugin(nullptr), dummyInput(nullptr), dummyOutput(nullptr), inputs(nullptr),
      outputs(nullptr), inputCount(0), outputCount(0), samplePosition(0.0), ready(0), audioInfoApplied(false),
      eventBlock(nullptr), eventRecords(nullptr), timer(nullptr)
{
    InitializeCriticalSection(&renderLock);
    rwslave_detail::EventBlock* block = new rwslave_detail::EventBlock();
    memset(block, 0, sizeof *block);
    eventRecords = new ZolMidiEvent[kReWireMaxEvents];
    memset(eventRecords, 0, sizeof(ZolMidiEvent) * kReWireMaxEvents);
    for (int32 i = 0; i < kReWireMaxEvents; i++) {
        eventRecords[i].type = kZolEventTypeMidi;
        eventRecords[i].recordSize = kZolMidiEventRecordSize;
        block->events[i] = &eventRecords[i];
    }
    eventBlock = block;
    rwslave_detail::instance = this;

    ReWireDeviceDescription& description = ReWireDeviceDescription::getInstance();
    description.reset();
    char path[MAX_PATH * 2];
    getDescriptionPath(path, sizeof path);
    description.valid = readDescriptionFile(description, path);
}

ReWireSlave::~ReWireSlave()
{
    delete[] eventRecords;
    delete (rwslave_detail::EventBlock*)eventBlock;
    freePointerArrays();
    free(dummyOutput);
    free(dummyInput);
    removeTimer();
    DeleteCriticalSection(&renderLock);
    if (rwslave_detail::instance == this)
        rwslave_detail::instance = nullptr;
}

void ReWireSlave::destroy() { release(); }

ZolEventBlock* ReWireSlave::getEventBlock() const { return ((rwslave_detail::EventBlock*)eventBlock)->block(); }

void ReWireSlave::getDescriptionPath(char* destination, int32 size)
{
    char folder[MAX_PATH];
    getReWireProgramFolder(folder, MAX_PATH);
    char module[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH);
    module[n < MAX_PATH ? n : 0] = 0;
    const char* name = strrchr(module, '\\');
    name = name ? name + 1 : module;
    char base[MAX_PATH];
    snprintf(base, sizeof base, "%s", name);
    if (char* dot = strrchr(base, '.'))
        *dot = 0;
    size_t length = strlen(folder);
    const char* separator = length && folder[length - 1] != '\\' ? "\\" : "";
    snprintf(destination, size, "%s%s%sReWire.rwdef", folder, separator, base);
}

void ReWireSlave::removeTimer()
{
    if (!timer)
        return;
    if (UController* controller = UController::getInstance())
        controller->removeTimer(timer);
    else
        timer->decRef();  // its controller (and with it the frame window's timer) is gone already
    timer = nullptr;
}

int32 ReWireSlave::handleMessage(FMessage& message)
{
    if (!message.isNamed("Timer"))
        return 0;
    idle();
    return 1;
}

bool ReWireSlave::open()
{
    // The UI controller's timer sends "Timer" every 20 ms, which pumps the ReWire messages; it stays
    // when a later step fails, until close. Without a controller there is no timer: whoever runs the
    // slave then pumps the messages with idle itself.
    if (!timer)
        if (UController* controller = UController::getInstance())
            timer = controller->addTimer(this, 0, kPumpInterval);
    if (!ReWireIPCPanel::open())
        return false;
    ReWireDeviceDescription& description = ReWireDeviceDescription::getInstance();
    if (!description.valid)
        return false;
    if (!connect(description.deviceSignature))
        return false;
    return mapBuffers(description.deviceIPCName);
}

void ReWireSlave::close()
{
    // Only a connected device hears the kill message and gets its time to answer; a second close, or one
    // after a failed open, finds nothing to stop and returns at once.
    if (rwSendPlainMessage(*this, kReWireMsgPanelKill))
        rwSleep(kCloseDelay);
    stopRenderLoop();
    ReWireIPCPanel::close();
    removeTimer();
}

void ReWireSlave::registerDevice()
{
    ReWireDeviceDescription& description = ReWireDeviceDescription::getInstance();
    registerReWireDevice(description.valid ? description.deviceDLLName : "WexaloReWire");
}

// The application's message loop ends after the current message; without a controller there is no loop
// to end.
void ReWireSlave::quit()
{
    if (UController* controller = UController::getInstance())
        controller->quit();
}

void ReWireSlave::reportError(const char*) {}

void ReWireSlave::freePointerArrays()
{
    delete[] inputs;
    delete[] outputs;
    inputs = outputs = nullptr;
    inputCount = outputCount = 0;
}

void ReWireSlave::setPlugin(ZolPlug* wrapper)
{
    EnterCriticalSection(&renderLock);
    rwAtomicExchange(ready, 0);
    freePointerArrays();
    plugin = wrapper && wrapper->hasEffect() ? wrapper : nullptr;
    if (plugin) {
        inputCount = rwslave_detail::clampCount(plugin->getInputCount());
        outputCount = rwslave_detail::clampCount(plugin->getOutputCount());
        if (inputCount)
            inputs = new float*[inputCount]();
        if (outputCount)
            outputs = new float*[outputCount]();
        // A plug-in attached after the audio information gets its buffers and settings at once.
        if (audioInfoApplied && configureBuffers())
            rwAtomicExchange(ready, 1);
    }
    LeaveCriticalSection(&renderLock);
    if (plugin) {
        rwSendPlainMessage(*this, kReWireMsgRenderInfo);
        startThread();
    }
}

bool ReWireSlave::configureBuffers()
{
    free(dummyInput);
    free(dummyOutput);
    dummyInput = dummyOutput = nullptr;
    if (blockSize > 0) {
        dummyInput = (float*)calloc((size_t)blockSize, sizeof(float));
        dummyOutput = (float*)calloc((size_t)blockSize, sizeof(float));
    }
    bool buffersOk = blockSize > 0 && dummyInput && dummyOutput;
    for (int32 i = 0; i < inputCount; i++)
        inputs[i] = dummyInput;
    int32 k = buffers.getControlBlock() ? rwslave_detail::readShared(buffers.getControlBlock()->channelCount) : 0;
    float** channels = buffers.getChannelPointers();
    for (int32 j = 0; j < outputCount; j++)
        outputs[j] = (j < k && j < kReWireMaxChannels && channels[j]) ? channels[j] : dummyOutput;
    if (plugin)
        plugin->startProcessing(blockSize, (float)sampleRate);
    return buffersOk && plugin != nullptr;
}

void ReWireSlave::setAudioInfo(const uint8* payload)
{
    // Rendering stops (and a block in progress ends) before anything is rebuilt.
    EnterCriticalSection(&renderLock);
    rwAtomicExchange(ready, 0);
    ReWireIPCDevice::setAudioInfo(payload);
    samplePosition = 0.0;
    audioInfoApplied = true;
    bool ok = configureBuffers();
    // Without a plug-in the buffers wait for it; a block size that cannot be served renders nothing.
    if (ok)
        rwAtomicExchange(ready, 1);
    LeaveCriticalSection(&renderLock);
}

void ReWireSlave::renderBlock(ReWireControlBlock* control, float** channels, void* events)
{
    EnterCriticalSection(&renderLock);
    // A plug-in that faulted renders nothing: no channel is served, the mixer plays silence.
    if (ready == 0 || !control || !plugin || plugin->isFaulted()) {
        LeaveCriticalSection(&renderLock);
        return;
    }
    // Every field is read once: the mixer may change shared memory at any time.
    const int32 frames = rwslave_detail::readShared(control->framesToRender);
    // The block must fit the dummy buffers (the last block size) and every channel's run.
    if (frames <= 0 || frames > blockSize || frames > buffers.getMappedFrames()) {
        LeaveCriticalSection(&renderLock);
        return;
    }
    const int32 songPosition = rwslave_detail::readShared(control->songPosition);
    const uint32 tempo = (uint32)rwslave_detail::readShared((const int32&)control->tempo);
    const int32 running = rwslave_detail::readShared(control->transportRunning);
    const int32 numerator = rwslave_detail::readShared(control->sigNumerator);
    const int32 denominator = rwslave_detail::readShared(control->sigDenominator);
    if (ZolPlugList::getInstance()) {
        ZolTimeInfo* time = zolTimeRecord();
        time->setTempo((double)sampleRate, tempo / 1000.0, numerator, denominator);
        time->update(samplePosition, -1.0, songPosition / 15360.0, running != 0);
    }
    samplePosition += frames;

    ZolEventBlock* block = getEventBlock();
    int32 n = rwslave_detail::readShared(control->eventCount);
    int32 capacity = buffers.getEventCapacity();
    if (n > kReWireMaxEvents)
        n = kReWireMaxEvents;
    if (n > capacity)
        n = capacity;
    const bool mixerEvents = n > 0 && events;
    if (mixerEvents) {
        const ReWireEventRecord* records = (const ReWireEventRecord*)events;
        for (int32 i = 0; i < n; i++) {
            ReWireEventRecord r;
            memcpy(&r, (const void*)&records[i], sizeof r);
            int32 offset = r.frameOffset;
            if (offset >= frames)
                offset = frames - 1;
            if (offset < 0)
                offset = 0;
            ZolMidiEvent& e = eventRecords[i];
            e.frameOffset = offset;
            e.status = (uint8)((r.channel & 0x0F) | r.status);
            e.data1 = r.data1;
            e.data2 = r.data2;
        }
        block->count = n;
    }
    // Hybrid slave mode: the live MIDI of the application's glue follows the mixer's events.
    OrbeluneMidi* midi = OrbeluneMidi::getInstance();
    // The plug-in's calls of the block go through its door; after a fault it is never called again.
    const bool rendered = (!mixerEvents || plugin->processEvents(block)) &&
                          (!midi || midi->drainEvents(block, kReWireMaxEvents) < 1 || plugin->processEvents(block)) &&
                          plugin->process(inputs, outputs, outputCount, frames);
    if (!rendered) {
        LeaveCriticalSection(&renderLock);
        return;
    }

    int32 k = rwslave_detail::readShared(control->channelCount);
    int32 m = outputCount < k ? outputCount : k;
    if (m > kReWireMaxChannels)
        m = kReWireMaxChannels;
    for (int32 i = 0; i < m; i++) {
        // Only channels this block really rendered into the shared buffer.
        if (channels[i] && outputs[i] == channels[i] && rwTestBit((const uint32*)control->requested, i))
            rwSetBit(control->served, i);
    }
    LeaveCriticalSection(&renderLock);
}

void ReWireSlave::startThread()
{
    if (thread)
        return;
    FThread::setProcessPriority(true);
    thread = new ReWireThread(this);
    thread->setPriority(4);
    thread->start(0, "ReWireThread");
}

void ReWireSlave::stopThread()
{
    if (!thread)
        return;
    // The render loop ends on the stop signal once its block is done; the thread may hold the render
    // lock until then, so it is waited for, never terminated.
    thread->waitForEnd();
    delete thread;
    thread = nullptr;
}
