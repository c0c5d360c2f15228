// The studio device "Windows MIDI": one input socket per Windows MIDI input and one output socket per
// Windows MIDI output of the system, registered with the port registry (a port named exactly "Time Base"
// stays unregistered). While it is open and has outputs, the process-wide time base (one thread for all
// such devices) wakes every 2 ms, or earlier when an output is given an event, and sends what has become
// due. Closing stops the time base: every wait of its thread is ended and the thread is joined before the
// outputs close.
#pragma once

#include "studio/midi/PMidiInterface.h"

class FUID;

class PMmeMidiDevice : public PMidiInterface
{
    CM_CLASS (PMmeMidiDevice, PMidiInterface)
public:
    // Builds the sockets; reads "Use System Timestamp" of the settings group "Windows MIDI".
    PMmeMidiDevice();
    ~PMmeMidiDevice();

    // The base's open, then the time base when there are outputs.
    bool open() override;
    // Stops the time base, then the base's close.
    bool close() override;
    // "UpdatePriority" ("level" above 0: time-critical threads, else highest); everything else goes to the
    // base.
    int32 handleMessage(FMessage& message) override;

    // Writes "Use System Timestamp" (1 or 0) into the settings group "Windows MIDI".
    void saveSettings();
    // processDue on every output; the earliest answer, cut to whole seconds.
    double computeNextDue(double now);

    // The stored identifier of a port ("PortUID " + kind + name in the device's settings group), made and
    // stored on first use; nothing is looked up without a studio. Ports of one name and kind keep
    // identifiers of their own: the first the plain key, the n-th made before it in the device's list
    // the key with " #n" appended. The count is of the ports present at this start, so while an earlier
    // port of the name is absent a later one takes its key and identifier: a stored identifier that no
    // port has means its port is absent, and one found may stand for another same-named port. Call it
    // before the socket joins the device.
    void lookUpPortUID(const char* kind, const char* portName, FUID& out);

    // Signals the time base when the time is before its next due time.
    static void wakeTimeBase(double time);
    static bool isTimeBaseRunning();
    // Windows thread priority of the MIDI threads: 15 (time critical) or 2 (highest).
    static int32 getThreadPriority();

private:
    PMmeMidiDevice(const PMmeMidiDevice&) = delete;
};
