/*
 * Forwards MIDI input, output and clock calls unchanged to the Windows multimedia library and
 * hands callers the object to make them through. get answers the object last given to set, or one
 * shared forwarder when that is null. The choice is looked up on each get, so a caller that kept
 * an earlier pointer goes on using that object after a later set.
 */
#include "studio/midi/PMmeMidiSystem.h"

namespace mme_midi_system {

class Native : public PMmeMidiSystem
{
public:
    UINT inGetNumDevs() override { return midiInGetNumDevs(); }
    MMRESULT inGetDevCaps(UINT_PTR device, MIDIINCAPSA* caps, UINT size) override
    {
        // The A form is named outright to match MIDIINCAPSA: in a UNICODE build the plain macro
        // name means the W form, which takes a different structure.
        return midiInGetDevCapsA(device, caps, size);
    }
    MMRESULT inOpen(HMIDIIN* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) override
    {
        return midiInOpen(handle, device, callback, instance, flags);
    }
    MMRESULT inPrepareHeader(HMIDIIN handle, MIDIHDR* header, UINT size) override
    {
        return midiInPrepareHeader(handle, header, size);
    }
    MMRESULT inUnprepareHeader(HMIDIIN handle, MIDIHDR* header, UINT size) override
    {
        return midiInUnprepareHeader(handle, header, size);
    }
    MMRESULT inAddBuffer(HMIDIIN handle, MIDIHDR* header, UINT size) override
    {
        return midiInAddBuffer(handle, header, size);
    }
    MMRESULT inStart(HMIDIIN handle) override { return midiInStart(handle); }
    MMRESULT inStop(HMIDIIN handle) override { return midiInStop(handle); }
    MMRESULT inReset(HMIDIIN handle) override { return midiInReset(handle); }
    MMRESULT inClose(HMIDIIN handle) override { return midiInClose(handle); }
    DWORD getTime() override { return timeGetTime(); }
    UINT outGetNumDevs() override { return midiOutGetNumDevs(); }
    MMRESULT outGetDevCaps(UINT_PTR device, MIDIOUTCAPSA* caps, UINT size) override
    {
        return midiOutGetDevCapsA(device, caps, size);
    }
    MMRESULT outOpen(HMIDIOUT* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) override
    {
        return midiOutOpen(handle, device, callback, instance, flags);
    }
    MMRESULT outPrepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT size) override
    {
        return midiOutPrepareHeader(handle, header, size);
    }
    MMRESULT outUnprepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT size) override
    {
        return midiOutUnprepareHeader(handle, header, size);
    }
    MMRESULT outShortMsg(HMIDIOUT handle, DWORD message) override { return midiOutShortMsg(handle, message); }
    MMRESULT outLongMsg(HMIDIOUT handle, MIDIHDR* header, UINT size) override
    {
        return midiOutLongMsg(handle, header, size);
    }
    MMRESULT outReset(HMIDIOUT handle) override { return midiOutReset(handle); }
    MMRESULT outClose(HMIDIOUT handle) override { return midiOutClose(handle); }
};

// Borrowed, since nothing here deletes it: an installed object has to outlive its use or be
// replaced first.
PMmeMidiSystem* chosen = nullptr;

} // namespace mme_midi_system

PMmeMidiSystem* PMmeMidiSystem::get()
{
    // Built on the first call, so get already works while other files' globals are being
    // initialised; C++ guarantees a single construction even when threads race here.
    static mme_midi_system::Native native;
    return mme_midi_system::chosen ? mme_midi_system::chosen : &native;
}

void PMmeMidiSystem::set(PMmeMidiSystem* system) { mme_midi_system::chosen = system; }
