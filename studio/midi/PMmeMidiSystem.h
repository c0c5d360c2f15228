// The Windows MIDI calls that the MME MIDI device makes, behind one seam: by default they go to the
// system's multimedia library; tests put a scripted device in its place, which calls the registered
// callbacks from threads of its own as the system does.
#pragma once

#include <windows.h>
#include <mmsystem.h>

class PMmeMidiSystem
{
public:
    virtual UINT inGetNumDevs() = 0;
    virtual MMRESULT inGetDevCaps(UINT_PTR device, MIDIINCAPSA* caps, UINT size) = 0;
    // A function callback with the given instance data.
    virtual MMRESULT inOpen(HMIDIIN* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) = 0;
    virtual MMRESULT inPrepareHeader(HMIDIIN handle, MIDIHDR* header, UINT size) = 0;
    virtual MMRESULT inUnprepareHeader(HMIDIIN handle, MIDIHDR* header, UINT size) = 0;
    virtual MMRESULT inAddBuffer(HMIDIIN handle, MIDIHDR* header, UINT size) = 0;
    virtual MMRESULT inStart(HMIDIIN handle) = 0;
    virtual MMRESULT inStop(HMIDIIN handle) = 0;
    // Ends input and hands every queued buffer back through the callback.
    virtual MMRESULT inReset(HMIDIIN handle) = 0;
    virtual MMRESULT inClose(HMIDIIN handle) = 0;
    // The system's millisecond clock.
    virtual DWORD getTime() = 0;

    virtual UINT outGetNumDevs() = 0;
    virtual MMRESULT outGetDevCaps(UINT_PTR device, MIDIOUTCAPSA* caps, UINT size) = 0;
    virtual MMRESULT outOpen(HMIDIOUT* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                             DWORD flags) = 0;
    virtual MMRESULT outPrepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT size) = 0;
    virtual MMRESULT outUnprepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT size) = 0;
    virtual MMRESULT outShortMsg(HMIDIOUT handle, DWORD message) = 0;
    // The header comes back through the callback (MOM_DONE) once the system has sent it.
    virtual MMRESULT outLongMsg(HMIDIOUT handle, MIDIHDR* header, UINT size) = 0;
    // Ends sending and hands every header back.
    virtual MMRESULT outReset(HMIDIOUT handle) = 0;
    virtual MMRESULT outClose(HMIDIOUT handle) = 0;

    // The seam in use: the one set last, else the system's.
    static PMmeMidiSystem* get();
    // Null goes back to the system's.
    static void set(PMmeMidiSystem* system);

protected:
    ~PMmeMidiSystem() {}
};
