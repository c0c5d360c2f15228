// The studio device "DirectMusic": one socket per usable DirectMusic port (input ports as source ports,
// output ports as input ports of the device), made once when the device is built. While it is open, one
// input thread waits on the read notifications of the open input ports (at most 63 besides its control
// event, the most one wait takes), opens input ports on request and reads them; DirectMusic reference
// times become seconds through the clock offset measured at open. Closing joins the thread.
#pragma once

#include "core/threads/FLock.h"
#include "studio/midi/PMidiInterface.h"

#include <windows.h>

struct IDirectMusic8;
struct IReferenceClock;
class CmContainer;
class PDirectMusicInSocket;

class PDirectMusicDevice : public PMidiInterface
{
    CM_CLASS (PDirectMusicDevice, PMidiInterface)
public:
    // Wait entries: the control event and one per open input port.
    enum { kMaxWaitEntries = MAXIMUM_WAIT_OBJECTS };
    // Enumeration passes: kernel-mode ports, and the ports DirectMusic emulates over the system's drivers.
    enum : int32 { kKernelPass = 0, kEmulatedPass = 1 };

    // Creates (when there is none) and activates the process's DirectMusic object, reads the marker files
    // beside the program when a UI controller exists, enumerates the ports and takes the master clock;
    // becomes the current device. Without DirectMusic the device has no ports.
    PDirectMusicDevice();
    // Closes, deactivates and forgets the process's DirectMusic object.
    ~PDirectMusicDevice();

    // Starts the input thread, then the interface's open (input sockets open through the thread); measures
    // the clock offset and reads "Use System Timestamp" of "Direct Music". False without DirectMusic.
    bool open() override;
    // The interface's close (every socket closes), then the input thread is stopped and joined.
    bool close() override;
    // "UpdatePriority" ("level" above 0: time critical, else highest) for the input thread and the open
    // input ports' threads; "ConnectMidiThru" connects nothing (0); the rest goes to the base.
    int32 handleMessage(FMessage& message) override;

    // "ignoreportfilter" in the folder: emulated ports, no duplicate test; "enableemulated": emulated
    // ports. Names in the default case mode.
    void readMarkerFiles(const char* folder);
    // One pass over DirectMusic's ports: the accepted ones become sockets of this device, or with a name
    // list only their names (CmString) are added. A duplicate device's sockets of the same kind leave out
    // emulated ports whose name begins with a socket's name.
    void enumeratePorts(int32 mode, PDirectMusicDevice* duplicate, CmContainer* names);
    // The names the emulated pass would accept, without the duplicate test.
    void collectEmulatedPortNames(CmContainer& names);

    // The master clock in seconds, or the system time without one.
    double getClockTime() const;
    double getClockOffset() const { return clockOffset; }
    double* getClockOffsetSlot() { return &clockOffset; }
    // 15 (time critical) or 2 (highest).
    int32 getThreadPriority() const;
    bool ignoresPortFilter() const { return ignoresFilter; }
    bool areEmulatedPortsOff() const { return emulatedPortsOff; }
    bool isInputThreadRunning() const { return inputThread != nullptr; }
    bool hasDirectMusic() const { return music != nullptr; }

    // For the sockets.
    FLock& getInputLock() { return inputLock; }
    FLock& getOutputLock() { return outputLock; }
    // The DirectMusic object the device was built with (null without DirectMusic).
    IDirectMusic8* getMusic() const { return music; }
    // Has the input thread open the socket's port; false when the thread is not running.
    bool requestOpen(PDirectMusicInSocket* socket);
    // With inputLock held: appends or removes a wait entry; false when the list is full or the handle is
    // not in it.
    bool addWaitEntry(HANDLE event, PDirectMusicInSocket* socket);
    bool removeWaitEntry(HANDLE event);
    // Without inputLock held: wakes the input thread and waits until it has started a new wait (at once
    // when it is not running).
    void refreshInputWait();
    int32 countWaitEntries() const { return waitCount; }

    // The most recently built device that still exists, or null.
    static PDirectMusicDevice* getCurrent();

private:
    PDirectMusicDevice(const PDirectMusicDevice&) = delete;

    static DWORD WINAPI inputThreadMain(void* argument);
    void runInputThread();
    // Sets the control event and waits for the thread's answer or its end.
    void askInputThread();
    bool acceptsPort(int32 mode, PDirectMusicDevice* duplicate, const char* name, uint32 portClass,
                     const GUID& id, uint32 flags, uint32 maxAudioChannels) const;

    FLock inputLock;
    FLock outputLock;
    IReferenceClock* masterClock;
    HANDLE inputThread;
    double clockOffset;
    bool ignoresFilter;
    bool emulatedPortsOff;
    bool highPriority;
    volatile LONG running;
    HANDLE controlEvent;
    HANDLE answerSemaphore;
    HANDLE waitHandles[kMaxWaitEntries];
    PDirectMusicInSocket* waitSockets[kMaxWaitEntries];
    int32 waitCount;
    PDirectMusicInSocket* volatile openRequest;
    volatile LONG openAnswer;
    IDirectMusic8* music;
};

// Adds the studio's MIDI interface devices: the DirectMusic device and, on the NT family, the Windows MIDI
// device, or the Windows MIDI device alone without DirectMusic (flags 0x82 each); false without a studio.
bool createMidiDevices();
// The start-up hook "PDirectMusic" creates the devices while this is set (it is at start).
void setCreateMidiDevicesAtStart(bool create);
bool getCreateMidiDevicesAtStart();
// The current device's clock offset, or a process-wide 0.0 without one.
double* getClockOffset();
