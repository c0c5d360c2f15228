/*
 * Builds one socket per system MIDI port in the constructor and runs the thread that keeps the
 * output sockets sending. The thread's state sits in one process-wide struct: open starts the
 * thread when none exists, and close joins it before the base class closes. After a pass over the
 * sockets, the thread stores the earliest pending time in nextDue. wakeTimeBase compares a new
 * event's time with that value to decide whether the thread's short wait must be cut off. Port
 * identifiers come from the settings pool, looked up by the sockets while they are being
 * constructed.
 */
#include "studio/midi/PMmeMidiDevice.h"

#include "core/CmClassRecord.h"
#include "core/CmUID.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "studio/devices/PStudio.h"
#include "studio/midi/PMmeMidiInSocket.h"
#include "studio/midi/PMmeMidiOutSocket.h"
#include "studio/midi/PMmeMidiSystem.h"
#include "studio/ports/PPort.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

CM_REGISTER_CLASS(PMmeMidiDevice, 0);

namespace mme_midi_device {
const char* const kName = "Windows MIDI";
const char* const kTimeBase = "Time Base";
const char* const kUseSystemTimestamp = "Use System Timestamp";

// The process-wide time base.
struct TimeBase {
    // Cleared by close before it signals wake. The loop tests it again right after its wait, so a
    // stop seen there starts no further pass over the sockets.
    volatile LONG running = 0;
    HANDLE wake = nullptr;
    HANDLE thread = nullptr;
    // Written by the thread after a pass and read by whichever thread calls wakeTimeBase.
    volatile double nextDue = PMidiOutSocket::kNothingDue;
    bool timeCritical = true;
};

TimeBase timeBase;

int32 priority() { return timeBase.timeCritical ? THREAD_PRIORITY_TIME_CRITICAL : THREAD_PRIORITY_HIGHEST; }

DWORD WINAPI timeBaseThread(LPVOID argument)
{
    PMmeMidiDevice* device = static_cast<PMmeMidiDevice*>(argument);
    timeBase.nextDue = PMidiOutSocket::kNothingDue;
    while (timeBase.running) {
        // The result is not looked at, since a timeout and a signal lead to the same pass. The
        // event resets itself, so one signal ends one wait.
        WaitForSingleObject(timeBase.wake, 2);
        if (!timeBase.running)
            break;
        // Milliseconds become seconds, so 90500 gives 90.5. The DWORD cast keeps a count with its
        // top bit set from turning negative.
        const double now = (double)(DWORD)PMmeMidiSystem::get()->getTime() / 1000.0;
        timeBase.nextDue = device->computeNextDue(now);
    }
    return 0;
}

// A zero-terminated copy of a fixed-size name field.
template <size_t N> void copyName(char (&out)[N + 1], const char (&field)[N])
{
    memcpy(out, field, N);
    // A name that fills all N characters brings no zero of its own, so the extra byte ends it.
    out[N] = 0;
}

} // namespace mme_midi_device

PMmeMidiDevice::PMmeMidiDevice() : PMidiInterface(mme_midi_device::kName)
{
    PMmeMidiSystem* system = PMmeMidiSystem::get();
    const UINT outCount = system->outGetNumDevs();
    for (UINT number = 0; number < outCount; ++number) {
        MIDIOUTCAPSA caps;
        memset(&caps, 0, sizeof(caps));
        // A port that can't be described is skipped, but number still advances, so the sockets
        // after it keep the system's own port numbers.
        if (system->outGetDevCaps(number, &caps, sizeof(caps)) != MMSYSERR_NOERROR)
            continue;
        char name[sizeof(caps.szPname) + 1];
        mme_midi_device::copyName(name, caps.szPname);
        // The socket looks up its identifier in its constructor, before addInput, so lookUpPortUID
        // counts just the same-named ports added earlier and not this one.
        PMmeMidiOutSocket* socket = new PMmeMidiOutSocket(this, name, number);
        addInput(socket, strcmp(name, mme_midi_device::kTimeBase) != 0);
    }
    const UINT inCount = system->inGetNumDevs();
    for (UINT number = 0; number < inCount; ++number) {
        MIDIINCAPSA caps;
        memset(&caps, 0, sizeof(caps));
        if (system->inGetDevCaps(number, &caps, sizeof(caps)) != MMSYSERR_NOERROR)
            continue;
        char name[sizeof(caps.szPname) + 1];
        mme_midi_device::copyName(name, caps.szPname);
        PMmeMidiInSocket* socket = new PMmeMidiInSocket(this, name, number);
        addOutput(socket, strcmp(name, mme_midi_device::kTimeBase) != 0);
    }
    int32 useSystemTime = 0;
    PStudio::getDeviceInt(mme_midi_device::kName, mme_midi_device::kUseSystemTimestamp, useSystemTime);
    setUseSystemTimestamp(useSystemTime != 0);
}

// Called here because a virtual call from the base's destructor would no longer reach this class's
// close, and the thread would go on using the device.
PMmeMidiDevice::~PMmeMidiDevice() { close(); }

void PMmeMidiDevice::lookUpPortUID(const char* kind, const char* portName, FUID& out)
{
    if (!PStudio::getCurrent())
        return;
    CmCString key("PortUID ");
    key.append(kind);
    key.append(portName ? portName : "");
    // Input sockets are the device's source ports, output sockets its input ports.
    const bool inputSocket = kind && strcmp(kind, "Input ") == 0;
    const int32 count = inputSocket ? countOutputs() : countInputs();
    int32 sameName = 0;
    for (int32 i = 0; i < count; ++i) {
        PPort* port = inputSocket ? getOutput(i) : getInput(i);
        if (port && strcmp(port->getName().text(), portName ? portName : "") == 0)
            ++sameName;
    }
    // With two outputs named "Synth" already in the list, the next one gets the key "PortUID
    // Output Synth #3". The first gets no suffix.
    if (sameName > 0) {
        char suffix[16];
        snprintf(suffix, sizeof suffix, " #%d", (int)(sameName + 1));
        key.append(suffix);
    }
    FDefaultPool* pool = FDefaultPool::instance();
    // Something other than an identifier is refused; the port gets a new one.
    FDefaults* group = pool->getDefaults(getName().text(), 0, true);
    if (CmUID* stored = group ? cmCast<CmUID>(group->readObject(key.text(), "CmUID")) : nullptr) {
        out = *stored;
        return;
    }
    CmUID* made = new CmUID();
    made->generate();
    out = *made;
    // The new object is released here just when the pool refuses it. The caller has its copy in
    // out either way.
    if (!pool->setObject(getName().text(), key.text(), made, 0))
        made->release();
}

bool PMmeMidiDevice::open()
{
    PMidiInterface::open();
    mme_midi_device::TimeBase& base = mme_midi_device::timeBase;
    if (countInputs() > 0 && !base.thread) {
        // Set before the thread is created, because the loop ends at once if it reads 0.
        base.running = 1;
        base.wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        base.thread = CreateThread(nullptr, 0, &mme_midi_device::timeBaseThread, this, 0, nullptr);
        if (base.thread) {
            SetThreadPriority(base.thread, mme_midi_device::priority());
        } else {
            // Back to the stopped state, so that a later open can try again and wakeTimeBase finds
            // no event to signal.
            base.running = 0;
            CloseHandle(base.wake);
            base.wake = nullptr;
        }
    }
    return true;
}

bool PMmeMidiDevice::close()
{
    mme_midi_device::TimeBase& base = mme_midi_device::timeBase;
    if (base.thread) {
        // Every wait of the thread ends: its 2 ms wait by the wake event, a wait for a header by the
        // outputs' abort; then it is joined, so nothing it uses is freed under it.
        InterlockedExchange(&base.running, 0);
        SetEvent(base.wake);
        for (int32 i = 0; i < countInputs(); ++i)
            if (PMmeMidiOutSocket* socket = cmCast<PMmeMidiOutSocket>(getInput(i)))
                socket->abortWaits();
        // Without a time limit, as the handles and sockets must outlast the loop. Calling close on
        // the time-base thread itself would therefore wait forever.
        WaitForSingleObject(base.thread, INFINITE);
        CloseHandle(base.thread);
        CloseHandle(base.wake);
        base.thread = nullptr;
        base.wake = nullptr;
    }
    return PMidiInterface::close();
}

double PMmeMidiDevice::computeNextDue(double now)
{
    double earliest = PMidiOutSocket::kNothingDue;
    for (int32 i = 0; i < countInputs(); ++i) {
        PMidiOutSocket* socket = cmCast<PMidiOutSocket>(getInput(i));
        if (!socket)
            continue;
        // An answer of 12.7 counts as 12.0. A new event at 12.3 then sends no signal and is left
        // to the next 2 ms tick, while one at 11.9 wakes the thread.
        const double due = std::trunc(socket->processDue(now));
        if (due < earliest)
            earliest = due;
    }
    return earliest;
}

void PMmeMidiDevice::wakeTimeBase(double time)
{
    mme_midi_device::TimeBase& base = mme_midi_device::timeBase;
    if (time < base.nextDue && base.wake)
        SetEvent(base.wake);
}

bool PMmeMidiDevice::isTimeBaseRunning() { return mme_midi_device::timeBase.thread != nullptr; }

int32 PMmeMidiDevice::getThreadPriority() { return mme_midi_device::priority(); }

int32 PMmeMidiDevice::handleMessage(FMessage& message)
{
    if (!message.isNamed("UpdatePriority"))
        return PMidiInterface::handleMessage(message);
    mme_midi_device::TimeBase& base = mme_midi_device::timeBase;
    const bool timeCritical = message.getInt("level") > 0;
    if (timeCritical != base.timeCritical) {
        // Stored even when no thread runs, since open reads it through priority() when it starts
        // one.
        base.timeCritical = timeCritical;
        if (base.thread)
            SetThreadPriority(base.thread, mme_midi_device::priority());
        for (int32 i = 0; i < countOutputs(); ++i)
            if (PMmeMidiInSocket* socket = cmCast<PMmeMidiInSocket>(getOutput(i)))
                socket->applyPriority();
    }
    return 1;
}

void PMmeMidiDevice::saveSettings()
{
    PStudio::setDeviceInt(mme_midi_device::kName, mme_midi_device::kUseSystemTimestamp,
                          getUseSystemTimestamp() ? 1 : 0);
}
