// A scripted stand-in for the Windows MIDI input calls: a list of input ports, and scripts of short
// messages and system-exclusive bytes that a thread of its own hands to the registered callback, as the
// system's MIDI thread does. Buffers queued with inAddBuffer are filled by system-exclusive steps and
// handed back by inReset.
#pragma once

#include "core/CmTypes.h"
#include "studio/midi/PMmeMidiSystem.h"

#include <mutex>
#include <string>
#include <vector>

class ScriptedMidiSystem : public PMmeMidiSystem
{
public:
    struct Port {
        std::string name;
        bool capsFail = false;
        bool openFail = false;
    };
    // One callback: a short message, or system-exclusive bytes into the next queued buffer (with
    // `reported` set, the driver claims that many bytes were recorded).
    struct Step {
        DWORD stamp = 0;
        DWORD message = 0;
        std::vector<uint8> sysex;
        bool isSysex = false;
        long reported = -1;
        UINT kind = 0;  // other than 0: this callback message with no data (MIM_LONGERROR, MIM_OPEN ...)
    };
    static Step shortMessage(DWORD stamp, uint8 status, uint8 data1, uint8 data2);
    static Step sysexBytes(DWORD stamp, std::vector<uint8> bytes, long reported = -1);

    explicit ScriptedMidiSystem(std::vector<Port> ports, std::vector<Port> outputs = {});
    ~ScriptedMidiSystem();

    UINT inGetNumDevs() override;
    MMRESULT inGetDevCaps(UINT_PTR device, MIDIINCAPSA* caps, UINT size) override;
    MMRESULT inOpen(HMIDIIN* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) override;
    MMRESULT inPrepareHeader(HMIDIIN handle, MIDIHDR* header, UINT size) override;
    MMRESULT inUnprepareHeader(HMIDIIN handle, MIDIHDR* header, UINT size) override;
    MMRESULT inAddBuffer(HMIDIIN handle, MIDIHDR* header, UINT size) override;
    MMRESULT inStart(HMIDIIN handle) override;
    MMRESULT inStop(HMIDIIN handle) override;
    MMRESULT inReset(HMIDIIN handle) override;
    MMRESULT inClose(HMIDIIN handle) override;
    DWORD getTime() override { return clock; }

    UINT outGetNumDevs() override;
    MMRESULT outGetDevCaps(UINT_PTR device, MIDIOUTCAPSA* caps, UINT size) override;
    MMRESULT outOpen(HMIDIOUT* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) override;
    MMRESULT outPrepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT size) override;
    MMRESULT outUnprepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT size) override;
    MMRESULT outShortMsg(HMIDIOUT handle, DWORD message) override;
    MMRESULT outLongMsg(HMIDIOUT handle, MIDIHDR* header, UINT size) override;
    MMRESULT outReset(HMIDIOUT handle) override;
    MMRESULT outClose(HMIDIOUT handle) override;

    // What an output was given, in order: a short message as its packed word, a long one as its bytes.
    struct Sent {
        DWORD message = 0;
        std::vector<uint8> bytes;
        bool isLong = false;
    };
    std::vector<Sent> takeSent(UINT device);
    // With holdDone, long messages stay in the system until completeLong hands them back (MOM_DONE) from a
    // thread of the system's, as a late driver does.
    bool holdDone = false;
    void completeLong();
    bool isOutOpen(UINT device) const;
    int32 outPreparedHeaders(UINT device) const;

    // Runs the steps on a thread of its own for the open port of that number and waits for it; false when
    // the port is not open and started.
    bool play(UINT device, const std::vector<Step>& steps);

    DWORD clock = 1000;
    int32 openCount(UINT device) const;
    bool isOpen(UINT device) const;
    int32 queuedBuffers(UINT device) const;
    int32 preparedBuffers(UINT device) const;
    // Thread ids that ran callbacks.
    std::vector<DWORD> callbackThreads() const;

private:
    struct Open {
        UINT device;
        DWORD_PTR callback;
        DWORD_PTR instance;
        bool started = false;
        bool open = true;
        int32 prepared = 0;
        std::vector<MIDIHDR*> queue;
    };
    Open* find(HMIDIIN handle);
    Open* current(UINT device) const;
    void call(Open* o, UINT message, DWORD_PTR p1, DWORD_PTR p2);

    struct OutOpen {
        UINT device;
        DWORD_PTR callback;
        DWORD_PTR instance;
        bool open = true;
        int32 prepared = 0;
        std::vector<MIDIHDR*> busy;
    };
    OutOpen* findOut(HMIDIOUT handle);
    void done(OutOpen* o, MIDIHDR* header);

    std::vector<Port> ports;
    std::vector<Port> outputs;
    std::vector<OutOpen*> outOpens;
    std::vector<std::vector<Sent>> sent;
    std::vector<Open*> opens;
    std::vector<int32> opened;
    std::vector<DWORD> threads;
    mutable std::mutex guard;
};
