/*
 * Offers DirectMusic ports as MIDI sockets and runs one thread that waits for their input. The
 * start hook calls createMidiDevices, which adds the devices to the studio; the device constructor
 * activates DirectMusic and turns its ports into sockets. open starts the input thread, which
 * waits on a control event and on the events of the sockets. Other threads hand it work by setting
 * the control event and waiting for the answer semaphore, and the input thread reads the wait list
 * under inputLock. close joins the thread before its handles are closed.
 */
#include "studio/midi/PDirectMusicDevice.h"

#include "core/CmClassRecord.h"
#include "core/CmString.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FUID.h"
#include "core/containers/CmContainer.h"
#include "platform/UAlert.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FStartupNotice.h"
#include "studio/devices/PStudio.h"
#include "studio/midi/PDirectMusicInSocket.h"
#include "studio/midi/PDirectMusicOutSocket.h"
#include "studio/midi/PMmeMidiDevice.h"
#include "ui/platform/input/UController.h"

#include <windows.h>
#include <dmusicc.h>
#include <mmsystem.h>

#include <cstring>

CM_REGISTER_CLASS(PDirectMusicDevice, 0);

namespace direct_music {

const GUID kClassDirectMusic = {0x636B9F10, 0x0C7D, 0x11D1, {0x95, 0xB2, 0x00, 0x20, 0xAF, 0xDC, 0x74, 0x21}};
const GUID kDirectMusic8 = {0x6536115A, 0x7B2D, 0x11D2, {0xBA, 0x18, 0x00, 0x00, 0xF8, 0x75, 0xAC, 0x12}};
// The time-base ports of the input and of the output class.
const FUID kTimeBaseInput(0x1D6BDE90, 0xA1DF4570, 0x9407BA2F, 0x6DC61586);
const FUID kTimeBaseOutput(0x52698C80, 0x131A4E7D, 0x9E044AA2, 0x1AF9DE54);

const char* const kSettings = "Direct Music";
const char* const kUseSystemTimestamp = "Use System Timestamp";

// This pointer owns the reference from creation; a device adds one of its own.
IDirectMusic8* music = nullptr;
PDirectMusicDevice* current = nullptr;
// getClockOffset gives out the address of this value while no device exists, so its callers get a
// valid slot either way.
double noOffset = 0.0;
// Has an effect only if it is changed before the start hook runs.
bool createAtStart = true;

bool isTimeBase(uint32 portClass, const GUID& id)
{
    // Input and output have separate ids, so a GUID counts as a time base only together with its
    // port class.
    return FUID::equal(&id, (portClass == DMUS_PC_INPUTCLASS ? kTimeBaseInput : kTimeBaseOutput).bytes());
}

// timeGetTime counts milliseconds in 32 bits, so 1500 gives 1.5 and the value starts again at 0
// after about 49.7 days.
double systemSeconds() { return (double)(DWORD)timeGetTime() / 1000.0; }

void readUseSystemTimestamp(PMidiInterface* device)
{
    int32 value = 0;
    PStudio::getDeviceInt(kSettings, kUseSystemTimestamp, value);
    device->setUseSystemTimestamp(value != 0);
}

bool initialize()
{
    if (!createAtStart)
        return true;
    FStartupNotice::show("MIDI");
    createMidiDevices();
    // The result of createMidiDevices is not passed on, so a start without MIDI devices still
    // counts as done.
    return true;
}

FInitializer hook(&initialize, "PDirectMusic");

} // namespace direct_music

// When no DirectMusic object can be had, the member music stays null, and open, close and
// enumeratePorts then refuse to work.
PDirectMusicDevice::PDirectMusicDevice()
    : PMidiInterface("DirectMusic"), inputLock("FLock"), outputLock("FLock"), masterClock(nullptr),
      inputThread(nullptr), clockOffset(0.0), ignoresFilter(false), emulatedPortsOff(true), highPriority(true),
      running(0), controlEvent(nullptr), answerSemaphore(nullptr), waitCount(0), openRequest(nullptr), openAnswer(0),
      music(nullptr)
{
    memset(waitHandles, 0, sizeof(waitHandles));
    memset(waitSockets, 0, sizeof(waitSockets));
    direct_music::current = this;
    if (!direct_music::music) {
        void* made = nullptr;
        const HRESULT result = CoCreateInstance(direct_music::kClassDirectMusic, nullptr, CLSCTX_INPROC_SERVER,
                                                direct_music::kDirectMusic8, &made);
        if (FAILED(result) || !made) {
            // Only the answer that the interface is not supported brings up a message; other
            // failures just leave the device without ports.
            if (result == E_NOINTERFACE)
                UAlert::show(CmTranslation::translate("DirectMusic is not installed!"));
            return;
        }
        direct_music::music = static_cast<IDirectMusic8*>(made);
    }
    music = direct_music::music;
    music->AddRef();
    UController* controller = UController::getInstance();
    // Given no DirectSound object, DirectMusic makes its own and uses the window for it.
    music->SetDirectSound(nullptr, controller ? controller->getClientWindow() : nullptr);
    if (music->Activate(TRUE) != S_OK)
        return;
    // The marker files come before the enumeration because they set the two switches that steer
    // it.
    if (controller)
        if (const FNPath* folder = UController::getModuleFolder())
            readMarkerFiles(folder->getFullPathText().text());
    enumeratePorts(kKernelPass, nullptr, nullptr);
    // This pass has to follow the kernel one: it gets the device itself as duplicate and compares
    // names with the sockets added so far.
    if (!emulatedPortsOff)
        enumeratePorts(kEmulatedPass, this, nullptr);
    if (music->GetMasterClock(nullptr, &masterClock) != S_OK)
        masterClock = nullptr;
    direct_music::readUseSystemTimestamp(this);
}

PDirectMusicDevice::~PDirectMusicDevice()
{
    // Every socket releases its port and the input thread is joined while DirectMusic still exists.
    close();
    // The process's object is deactivated and forgotten (a later device makes a new one); another device
    // that still exists keeps its own reference.
    if (music && music == direct_music::music) {
        music->Activate(FALSE);
        direct_music::music->Release();
        direct_music::music = nullptr;
    }
    if (music)
        music->Release();
    music = nullptr;
    if (masterClock)
        masterClock->Release();
    masterClock = nullptr;
    // A device made later may have taken this place, and its entry must stay.
    if (direct_music::current == this)
        direct_music::current = nullptr;
}

PDirectMusicDevice* PDirectMusicDevice::getCurrent() { return direct_music::current; }


// The files count by name alone and are never opened. "enableemulated" switches on the pass for
// emulated ports; "ignoreportfilter" does that too and also turns off the comparison with known
// sockets, so nothing found after it could change the result and the search ends.
void PDirectMusicDevice::readMarkerFiles(const char* folder)
{
    ignoresFilter = false;
    emulatedPortsOff = true;
    if (!folder)
        return;
    CmCString pattern(folder);
    if (pattern.length() > 0 && pattern.text()[pattern.length() - 1] != '\\')
        pattern.append("\\");
    pattern.append("*");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.text(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const CmCString name(found.cFileName);
        if (name == "ignoreportfilter") {
            ignoresFilter = true;
            emulatedPortsOff = false;
            break;
        }
        if (name == "enableemulated")
            emulatedPortsOff = false;
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

bool PDirectMusicDevice::acceptsPort(int32 mode, PDirectMusicDevice* duplicate, const char* name, uint32 portClass,
                                     const GUID& id, uint32 flags, uint32 maxAudioChannels) const
{
    // This comes before the capability tests, so such a port is taken in the kernel pass whatever
    // its flags say and never in the emulated one.
    if (strstr(name, "Nurix"))
        return mode == kKernelPass;
    if (flags & (DMUS_PC_AUDIOPATH | DMUS_PC_WAVE | DMUS_PC_DIRECTSOUND))
        return false;
    // A channel count of 0, or one from 0x7FFFFFFF up, passes; a count of 2 is refused.
    if (maxAudioChannels > 0 && maxAudioChannels < 0x7FFFFFFF)
        return false;
    if (mode == kKernelPass)
        return true;
    if (duplicate && !ignoresFilter) {
        // Sockets of the same kind: an input port is a source port of the device.
        const bool input = portClass == DMUS_PC_INPUTCLASS;
        const int32 count = input ? duplicate->countOutputs() : duplicate->countInputs();
        for (int32 i = 0; i < count; ++i) {
            PPort* socket = input ? duplicate->getOutput(i) : duplicate->getInput(i);
            const CmCString& known = socket->getName();
            // Only the start of the name is compared: a socket "Port A" keeps out an emulated
            // "Port A [Emulated]". Empty socket names are skipped because a comparison over 0
            // characters would match every port.
            if (known.length() > 0 && strncmp(name, known.text(), known.length()) == 0)
                return false;
        }
    }
    if (strstr(name, "Time Base"))
        return direct_music::isTimeBase(portClass, id);
    return true;
}

// Without names the accepted ports become sockets of this device; with names their names are only
// collected and no socket is made.
void PDirectMusicDevice::enumeratePorts(int32 mode, PDirectMusicDevice* duplicate, CmContainer* names)
{
    if (!music)
        return;
    for (DWORD index = 0;; ++index) {
        DMUS_PORTCAPS caps;
        memset(&caps, 0, sizeof(caps));
        caps.dwSize = sizeof(caps);
        // Past the last port EnumPort answers S_FALSE, which is a success code, so the test is
        // against S_OK and not FAILED.
        if (music->EnumPort(index, &caps) != S_OK)
            break;
        if ((mode == kKernelPass) != (caps.dwType == DMUS_PORT_KERNEL_MODE))
            continue;
        if (caps.dwClass != DMUS_PC_INPUTCLASS && caps.dwClass != DMUS_PC_OUTPUTCLASS)
            continue;
        char name[256];
        memset(name, 0, sizeof(name));
        // The buffer is zeroed and the limit is one byte short of it, so the name ends in a zero
        // even if the description does not fit.
        WideCharToMultiByte(CP_ACP, 0, caps.wszDescription, -1, name, sizeof(name) - 1, nullptr, nullptr);
        if (!acceptsPort(mode, duplicate, name, caps.dwClass, caps.guidPort, caps.dwFlags, caps.dwMaxAudioChannels))
            continue;
        if (names) {
            names->add(new CmString(name));
            continue;
        }
        const FUID id(&caps.guidPort);
        // Time base ports get a socket as well but are added as not listed.
        const bool listed = !direct_music::isTimeBase(caps.dwClass, caps.guidPort);
        if (caps.dwClass == DMUS_PC_INPUTCLASS)
            addOutput(new PDirectMusicInSocket(this, name, &id), listed);
        else
            addInput(new PDirectMusicOutSocket(this, name, &id), listed);
    }
}

void PDirectMusicDevice::collectEmulatedPortNames(CmContainer& names) { enumeratePorts(kEmulatedPass, nullptr, &names); }

double PDirectMusicDevice::getClockTime() const
{
    REFERENCE_TIME now = 0;
    if (masterClock && masterClock->GetTime(&now) == S_OK)
        return (double)now / 10000000.0;
    return direct_music::systemSeconds();
}

int32 PDirectMusicDevice::getThreadPriority() const
{
    return highPriority ? THREAD_PRIORITY_TIME_CRITICAL : THREAD_PRIORITY_HIGHEST;
}

bool PDirectMusicDevice::open()
{
    if (!music)
        return false;
    // The thread is started before the base class opens, because requestOpen refuses without a
    // running input thread. A second open finds the thread and keeps it.
    if (!inputThread) {
        // The count starts at 0, so a caller blocks until the input thread has answered.
        answerSemaphore = CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr);
        controlEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        {
            FScopedLock hold(inputLock);
            // Entry 0 belongs to the control event and has no socket; runInputThread and
            // removeWaitEntry rely on sockets starting at 1.
            waitHandles[0] = controlEvent;
            waitSockets[0] = nullptr;
            waitCount = 1;
        }
        // Set before the thread exists, or the new thread could read 0 and leave its loop at once.
        InterlockedExchange(&running, 1);
        inputThread = answerSemaphore && controlEvent
                          ? CreateThread(nullptr, 0, &PDirectMusicDevice::inputThreadMain, this, 0, nullptr)
                          : nullptr;
        if (inputThread) {
            SetThreadPriority(inputThread, getThreadPriority());
        } else {
            // Takes back the half-made state so that a later open can try again. The device still
            // opens, but requestOpen refuses until there is a thread.
            InterlockedExchange(&running, 0);
            if (answerSemaphore)
                CloseHandle(answerSemaphore);
            if (controlEvent)
                CloseHandle(controlEvent);
            answerSemaphore = controlEvent = nullptr;
            waitCount = 0;
        }
    }
    PMidiInterface::open();
    // What has to be added to the clock time to get system time: system 100.0 and clock 40.0 give
    // 60.0.
    clockOffset = direct_music::systemSeconds() - getClockTime();
    direct_music::readUseSystemTimestamp(this);
    return true;
}

bool PDirectMusicDevice::close()
{
    if (!music)
        return false;
    // Goes first, while the input thread still runs and can answer requests made during closing.
    PMidiInterface::close();
    if (inputThread) {
        // Cleared before the event is set; the other way round the thread could wake, still read 1
        // and go back to a wait that nothing ends.
        InterlockedExchange(&running, 0);
        SetEvent(controlEvent);
        // Joined: nothing the thread uses goes before it ends.
        WaitForSingleObject(inputThread, INFINITE);
        CloseHandle(inputThread);
        CloseHandle(controlEvent);
        CloseHandle(answerSemaphore);
        inputThread = controlEvent = answerSemaphore = nullptr;
        FScopedLock hold(inputLock);
        waitCount = 0;
    }
    return true;
}

DWORD WINAPI PDirectMusicDevice::inputThreadMain(void* argument)
{
    static_cast<PDirectMusicDevice*>(argument)->runInputThread();
    return 0;
}

void PDirectMusicDevice::runInputThread()
{
    HANDLE handles[kMaxWaitEntries];
    while (running) {
        int32 count;
        {
            FScopedLock hold(inputLock);
            // The wait works on a copy so that the lock is free meanwhile. A change to the list
            // therefore takes effect only after the thread wakes and copies again, which is what
            // refreshInputWait brings about.
            count = waitCount;
            memcpy(handles, waitHandles, sizeof(HANDLE) * count);
        }
        const DWORD result = WaitForMultipleObjects((DWORD)count, handles, FALSE, INFINITE);
        if (result == WAIT_FAILED)
            break;
        // With several handles signalled the lowest index is reported, so requests come before
        // input.
        if (result == WAIT_OBJECT_0) {
            // Without a socket here the wake-up is a refresh or a stop. The semaphore is released
            // in either case, since a refreshing caller waits for it too.
            if (PDirectMusicInSocket* socket = openRequest) {
                openAnswer = socket->openPort() ? 1 : 0;
                openRequest = nullptr;
            }
            ReleaseSemaphore(answerSemaphore, 1, nullptr);
        } else if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + (DWORD)count) {
            // The socket is looked up again: it may have left the list since the wait began.
            const HANDLE fired = handles[result - WAIT_OBJECT_0];
            FScopedLock hold(inputLock);
            for (int32 i = 1; i < waitCount; ++i) {
                if (waitHandles[i] == fired) {
                    // Runs under inputLock, so code that takes the lock to remove an entry waits
                    // until this read is over.
                    waitSockets[i]->readInput();
                    break;
                }
            }
        }
    }
}

void PDirectMusicDevice::askInputThread()
{
    SetEvent(controlEvent);
    // The thread handle is the second way out: if the thread has ended, for instance after a
    // failed wait, the caller does not hang.
    HANDLE answers[2] = {answerSemaphore, inputThread};
    WaitForMultipleObjects(2, answers, FALSE, INFINITE);
}

// Has the input thread open the port and returns its result. There is a single request slot, so
// calls must not overlap.
bool PDirectMusicDevice::requestOpen(PDirectMusicInSocket* socket)
{
    if (!inputThread || !running || !socket)
        return false;
    // The input thread cannot wait for its own answer, so it opens the port directly.
    if (GetCurrentThreadId() == GetThreadId(inputThread))
        return socket->openPort();
    // Starts as a refusal, which stands if the thread ends without answering.
    openAnswer = 0;
    openRequest = socket;
    askInputThread();
    openRequest = nullptr;
    return openAnswer != 0;
}

// Call this after changing the wait list: once the answer is there, the thread has left its old
// wait and no longer waits on a removed handle.
void PDirectMusicDevice::refreshInputWait()
{
    if (inputThread && running && GetCurrentThreadId() != GetThreadId(inputThread))
        askInputThread();
}

// Takes no lock itself, so the caller has to hold inputLock. A count of 0 means that the control
// entry is not set up, and then nothing may be added.
bool PDirectMusicDevice::addWaitEntry(HANDLE event, PDirectMusicInSocket* socket)
{
    if (!event || waitCount < 1 || waitCount >= kMaxWaitEntries)
        return false;
    waitHandles[waitCount] = event;
    waitSockets[waitCount] = socket;
    ++waitCount;
    return true;
}

bool PDirectMusicDevice::removeWaitEntry(HANDLE event)
{
    for (int32 i = 1; i < waitCount; ++i) {
        if (waitHandles[i] == event) {
            // WaitForMultipleObjects needs the handles without gaps, so later entries move down:
            // of entries 0 to 3, removing 1 puts 2 and 3 at 1 and 2 and leaves a count of 3. The
            // caller holds inputLock here as well.
            for (int32 j = i + 1; j < waitCount; ++j) {
                waitHandles[j - 1] = waitHandles[j];
                waitSockets[j - 1] = waitSockets[j];
            }
            --waitCount;
            waitHandles[waitCount] = nullptr;
            waitSockets[waitCount] = nullptr;
            return true;
        }
    }
    return false;
}

int32 PDirectMusicDevice::handleMessage(FMessage& message)
{
    // Answered here with 0, so the message does not reach the base class.
    if (message.isNamed("ConnectMidiThru"))
        return 0;
    if (!message.isNamed("UpdatePriority"))
        return PMidiInterface::handleMessage(message);
    const bool high = message.getInt("level") > 0;
    if (high != highPriority) {
        // Kept even without a thread, because open reads it through getThreadPriority when it
        // starts one.
        highPriority = high;
        if (inputThread)
            SetThreadPriority(inputThread, getThreadPriority());
        for (int32 i = 0; i < countOutputs(); ++i)
            if (PDirectMusicInSocket* socket = cmCast<PDirectMusicInSocket>(getOutput(i)))
                socket->applyPriority();
    }
    return 1;
}

bool createMidiDevices()
{
    PStudio* studio = PStudio::getCurrent();
    if (!studio)
        return false;
    // A studio that has the devices keeps them (a second device would share the process's DirectMusic).
    if (studio->findDeviceOfType("PDirectMusicDevice") || studio->findDeviceOfType("PMmeMidiDevice"))
        return true;
    void* made = nullptr;
    // Creating the object here shows whether DirectMusic is available at all; the device
    // constructor then finds it and adds its own reference.
    if (!direct_music::music &&
        SUCCEEDED(CoCreateInstance(direct_music::kClassDirectMusic, nullptr, CLSCTX_INPROC_SERVER,
                                   direct_music::kDirectMusic8, &made)) &&
        made)
        direct_music::music = static_cast<IDirectMusic8*>(made);
    bool withWindowsMidi = true;
    if (direct_music::music) {
        PDirectMusicDevice* device = new PDirectMusicDevice();
        // The studio did not take the device, so the reference from new is given up here.
        if (!studio->addDevice(device, 0x82))
            device->release();
        OSVERSIONINFOA version;
        memset(&version, 0, sizeof(version));
        version.dwOSVersionInfoSize = sizeof(version);
        // Next to a DirectMusic device the Windows multimedia one is added only on the NT family;
        // without DirectMusic it is added on any platform.
        withWindowsMidi = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    }
    if (withWindowsMidi) {
        PMmeMidiDevice* device = new PMmeMidiDevice();
        if (!studio->addDevice(device, 0x82))
            device->release();
    }
    return true;
}

void setCreateMidiDevicesAtStart(bool create) { direct_music::createAtStart = create; }

bool getCreateMidiDevicesAtStart() { return direct_music::createAtStart; }

double* getClockOffset()
{
    PDirectMusicDevice* device = direct_music::current;
    // The slot lies inside the device, so the pointer must not be kept beyond the device's life.
    return device ? device->getClockOffsetSlot() : &direct_music::noOffset;
}
