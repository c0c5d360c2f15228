/*
 * Plays the part of the MIDI system in memory, so that code written against PMmeMidiSystem can be
 * driven without devices. Each successful open makes a record whose address serves as the handle,
 * and later calls look that handle up among the records still open. Input buffers wait in a
 * record's queue until play or inReset hands them to the callback; output messages are logged per
 * device for takeSent. The mutex guards the records and logs, but is released before a callback
 * runs, because the callback may call back into this object.
 */
#include "studio/tests/support/ScriptedMidiSystem.h"

#include <algorithm>
#include <cstring>
#include <thread>

// Packs the bytes as MIM_DATA carries them, status lowest: 0x90, 60, 100 becomes 0x643C90.
ScriptedMidiSystem::Step ScriptedMidiSystem::shortMessage(DWORD stamp, uint8 status, uint8 data1, uint8 data2)
{
    Step s;
    s.stamp = stamp;
    s.message = (DWORD)status | ((DWORD)data1 << 8) | ((DWORD)data2 << 16);
    return s;
}

// A negative reported leaves the recorded count to play, which then gives the number of bytes it
// really copied.
ScriptedMidiSystem::Step ScriptedMidiSystem::sysexBytes(DWORD stamp, std::vector<uint8> bytes, long reported)
{
    Step s;
    s.stamp = stamp;
    s.sysex = std::move(bytes);
    s.isSysex = true;
    s.reported = reported;
    return s;
}

// The two parameters are moved from first, so sent and opened take their sizes from the members.
// This relies on ports and outputs being declared ahead of them in the class.
ScriptedMidiSystem::ScriptedMidiSystem(std::vector<Port> list, std::vector<Port> outputList)
    : ports(std::move(list)), outputs(std::move(outputList)), sent(outputs.size()), opened(ports.size(), 0)
{
}

// Records are freed here and not at close. A closed handle's address is therefore not reused for a
// later open, and a stale handle keeps being refused.
ScriptedMidiSystem::~ScriptedMidiSystem()
{
    for (Open* o : opens)
        delete o;
    for (OutOpen* o : outOpens)
        delete o;
}

UINT ScriptedMidiSystem::outGetNumDevs() { return (UINT)outputs.size(); }

MMRESULT ScriptedMidiSystem::outGetDevCaps(UINT_PTR device, MIDIOUTCAPSA* caps, UINT size)
{
    if (device >= outputs.size() || outputs[device].capsFail || !caps || size < sizeof(MIDIOUTCAPSA))
        return MMSYSERR_BADDEVICEID;
    // Clearing first terminates a name shorter than the field; a longer one is cut at the field's
    // size.
    memset(caps, 0, sizeof(*caps));
    memcpy(caps->szPname, outputs[device].name.c_str(),
           std::min(sizeof(caps->szPname), outputs[device].name.size()));
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedMidiSystem::outOpen(HMIDIOUT* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                                     DWORD flags)
{
    if (device >= outputs.size())
        return MMSYSERR_BADDEVICEID;
    // isOutOpen locks guard itself and std::mutex is not recursive, so this check has to come
    // before the lock below. A device holds one open handle at a time; a second open gets
    // MMSYSERR_ALLOCATED.
    if (outputs[device].openFail || flags != CALLBACK_FUNCTION || !callback || isOutOpen(device))
        return MMSYSERR_ALLOCATED;
    std::lock_guard<std::mutex> hold(guard);
    OutOpen* o = new OutOpen{device, callback, instance};
    outOpens.push_back(o);
    *handle = reinterpret_cast<HMIDIOUT>(o);
    return MMSYSERR_NOERROR;
}

// Compares addresses before it reads a record, so an unknown handle is never dereferenced. It
// takes no lock: the caller must hold guard.
ScriptedMidiSystem::OutOpen* ScriptedMidiSystem::findOut(HMIDIOUT handle)
{
    for (OutOpen* o : outOpens)
        if (reinterpret_cast<HMIDIOUT>(o) == handle && o->open)
            return o;
    return nullptr;
}

bool ScriptedMidiSystem::isOutOpen(UINT device) const
{
    std::lock_guard<std::mutex> hold(guard);
    for (OutOpen* o : outOpens)
        if (o->device == device && o->open)
            return true;
    return false;
}

// Counts for the currently open handle, so a closed device gives 0.
int32 ScriptedMidiSystem::outPreparedHeaders(UINT device) const
{
    std::lock_guard<std::mutex> hold(guard);
    for (OutOpen* o : outOpens)
        if (o->device == device && o->open)
            return o->prepared;
    return 0;
}

MMRESULT ScriptedMidiSystem::outPrepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT)
{
    std::lock_guard<std::mutex> hold(guard);
    OutOpen* o = findOut(handle);
    if (!o || !header)
        return MMSYSERR_INVALHANDLE;
    header->dwFlags |= MHDR_PREPARED;
    ++o->prepared;
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedMidiSystem::outUnprepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT)
{
    std::lock_guard<std::mutex> hold(guard);
    OutOpen* o = findOut(handle);
    if (!o || !header)
        return MMSYSERR_INVALHANDLE;
    // With holdDone a header stays in the queue until completeLong or outReset returns it, and
    // cannot be unprepared before that.
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    --o->prepared;
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedMidiSystem::outShortMsg(HMIDIOUT handle, DWORD message)
{
    std::lock_guard<std::mutex> hold(guard);
    OutOpen* o = findOut(handle);
    if (!o)
        return MMSYSERR_INVALHANDLE;
    Sent one;
    one.message = message;
    // The index needs no check, as outOpen refused devices beyond outputs and sent has one entry
    // for each output.
    sent[o->device].push_back(one);
    return MMSYSERR_NOERROR;
}

// Flags change before the callback, so that the callback already sees the header as done and may
// unprepare it. Call this without guard held: outUnprepareHeader takes it again.
void ScriptedMidiSystem::done(OutOpen* o, MIDIHDR* header)
{
    header->dwFlags &= ~MHDR_INQUEUE;
    header->dwFlags |= MHDR_DONE;
    reinterpret_cast<void(CALLBACK*)(HMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(o->callback)(
        reinterpret_cast<HMIDIOUT>(o), MOM_DONE, o->instance, (DWORD_PTR)header, 0);
}

// The bytes are copied into the log at once, so the caller may reuse its buffer after MOM_DONE.
// Without holdDone the callback runs on the calling thread, before this function returns.
MMRESULT ScriptedMidiSystem::outLongMsg(HMIDIOUT handle, MIDIHDR* header, UINT)
{
    OutOpen* o;
    {
        std::lock_guard<std::mutex> hold(guard);
        o = findOut(handle);
        if (!o || !header || !(header->dwFlags & MHDR_PREPARED))
            return MMSYSERR_INVALHANDLE;
        Sent one;
        one.isLong = true;
        one.bytes.assign(reinterpret_cast<uint8*>(header->lpData),
                         reinterpret_cast<uint8*>(header->lpData) + header->dwBufferLength);
        sent[o->device].push_back(one);
        header->dwFlags &= ~MHDR_DONE;
        header->dwFlags |= MHDR_INQUEUE;
        if (holdDone) {
            o->busy.push_back(header);
            return MMSYSERR_NOERROR;
        }
    }
    done(o, header);
    return MMSYSERR_NOERROR;
}

// Empties the busy lists under the lock and only then calls back, so a callback may send again;
// with holdDone still set, that new message waits for the next completeLong. The join means every
// callback has returned when this does.
void ScriptedMidiSystem::completeLong()
{
    std::thread system([this] {
        std::vector<std::pair<OutOpen*, MIDIHDR*>> finished;
        {
            std::lock_guard<std::mutex> hold(guard);
            for (OutOpen* o : outOpens) {
                for (MIDIHDR* h : o->busy)
                    finished.push_back({o, h});
                o->busy.clear();
            }
        }
        for (auto& f : finished)
            done(f.first, f.second);
    });
    system.join();
}

// Returns held messages through MOM_DONE on the calling thread, in the order they were sent.
// Taking them off the busy list first lets outClose succeed once they are unprepared.
MMRESULT ScriptedMidiSystem::outReset(HMIDIOUT handle)
{
    std::vector<MIDIHDR*> back;
    OutOpen* o;
    {
        std::lock_guard<std::mutex> hold(guard);
        o = findOut(handle);
        if (!o)
            return MMSYSERR_INVALHANDLE;
        back.swap(o->busy);
    }
    for (MIDIHDR* h : back)
        done(o, h);
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedMidiSystem::outClose(HMIDIOUT handle)
{
    std::lock_guard<std::mutex> hold(guard);
    OutOpen* o = findOut(handle);
    if (!o)
        return MMSYSERR_INVALHANDLE;
    // Each prepared header needs its unprepare first: one left over is enough to keep the handle
    // open.
    if (!o->busy.empty() || o->prepared)
        return MIDIERR_STILLPLAYING;
    o->open = false;
    return MMSYSERR_NOERROR;
}

// Swapping empties the log, so a second call returns only what was sent since the first.
std::vector<ScriptedMidiSystem::Sent> ScriptedMidiSystem::takeSent(UINT device)
{
    std::lock_guard<std::mutex> hold(guard);
    std::vector<Sent> out;
    if (device < sent.size())
        out.swap(sent[device]);
    return out;
}

UINT ScriptedMidiSystem::inGetNumDevs() { return (UINT)ports.size(); }

MMRESULT ScriptedMidiSystem::inGetDevCaps(UINT_PTR device, MIDIINCAPSA* caps, UINT size)
{
    if (device >= ports.size() || ports[device].capsFail || !caps || size < sizeof(MIDIINCAPSA))
        return MMSYSERR_BADDEVICEID;
    memset(caps, 0, sizeof(*caps));
    // A name of 32 characters fills the field without a terminating zero, as the system's may.
    memcpy(caps->szPname, ports[device].name.c_str(), std::min(sizeof(caps->szPname), ports[device].name.size()));
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedMidiSystem::inOpen(HMIDIIN* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (device >= ports.size())
        return MMSYSERR_BADDEVICEID;
    if (ports[device].openFail || flags != CALLBACK_FUNCTION || !callback || current(device))
        return MMSYSERR_ALLOCATED;
    std::lock_guard<std::mutex> hold(guard);
    Open* o = new Open{device, callback, instance};
    opens.push_back(o);
    // Counts successful opens and is not lowered by inClose: open, close, open gives 2.
    ++opened[device];
    *handle = reinterpret_cast<HMIDIIN>(o);
    return MMSYSERR_NOERROR;
}

ScriptedMidiSystem::Open* ScriptedMidiSystem::find(HMIDIIN handle)
{
    for (Open* o : opens)
        if (reinterpret_cast<HMIDIIN>(o) == handle && o->open)
            return o;
    return nullptr;
}

// Takes no lock, which lets queuedBuffers and preparedBuffers call it while they hold guard.
ScriptedMidiSystem::Open* ScriptedMidiSystem::current(UINT device) const
{
    for (Open* o : opens)
        if (o->device == device && o->open)
            return o;
    return nullptr;
}

MMRESULT ScriptedMidiSystem::inPrepareHeader(HMIDIIN handle, MIDIHDR* header, UINT)
{
    std::lock_guard<std::mutex> hold(guard);
    Open* o = find(handle);
    if (!o || !header)
        return MMSYSERR_INVALHANDLE;
    header->dwFlags |= MHDR_PREPARED;
    ++o->prepared;
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedMidiSystem::inUnprepareHeader(HMIDIIN handle, MIDIHDR* header, UINT)
{
    std::lock_guard<std::mutex> hold(guard);
    Open* o = find(handle);
    if (!o || !header)
        return MMSYSERR_INVALHANDLE;
    // The queue decides here, not a flag: a buffer already handed to the callback has left the
    // queue and can be unprepared.
    if (std::find(o->queue.begin(), o->queue.end(), header) != o->queue.end())
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    --o->prepared;
    return MMSYSERR_NOERROR;
}

// Buffers are used first in, first out. Clearing MHDR_DONE lets a delivered buffer be queued again
// without preparing it anew.
MMRESULT ScriptedMidiSystem::inAddBuffer(HMIDIIN handle, MIDIHDR* header, UINT)
{
    std::lock_guard<std::mutex> hold(guard);
    Open* o = find(handle);
    if (!o || !header)
        return MMSYSERR_INVALHANDLE;
    if (!(header->dwFlags & MHDR_PREPARED))
        return MIDIERR_UNPREPARED;
    header->dwFlags &= ~MHDR_DONE;
    o->queue.push_back(header);
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedMidiSystem::inStart(HMIDIIN handle)
{
    std::lock_guard<std::mutex> hold(guard);
    Open* o = find(handle);
    if (!o)
        return MMSYSERR_INVALHANDLE;
    o->started = true;
    return MMSYSERR_NOERROR;
}

// Queued buffers stay where they are; inReset is what returns them.
MMRESULT ScriptedMidiSystem::inStop(HMIDIIN handle)
{
    std::lock_guard<std::mutex> hold(guard);
    Open* o = find(handle);
    if (!o)
        return MMSYSERR_INVALHANDLE;
    o->started = false;
    return MMSYSERR_NOERROR;
}

// Notes the thread before the callback runs. The inner block drops guard first, so the callback
// can requeue its buffer with inAddBuffer without deadlock.
void ScriptedMidiSystem::call(Open* o, UINT message, DWORD_PTR p1, DWORD_PTR p2)
{
    {
        std::lock_guard<std::mutex> hold(guard);
        threads.push_back(GetCurrentThreadId());
    }
    typedef void(CALLBACK * InputCallback)(HMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);
    reinterpret_cast<InputCallback>(o->callback)(reinterpret_cast<HMIDIIN>(o), message, o->instance, p1, p2);
}

MMRESULT ScriptedMidiSystem::inReset(HMIDIIN handle)
{
    Open* o;
    std::vector<MIDIHDR*> back;
    {
        std::lock_guard<std::mutex> hold(guard);
        o = find(handle);
        if (!o)
            return MMSYSERR_INVALHANDLE;
        o->started = false;
        // Detaching the queue first bounds the loop below: a buffer the callback adds again lands
        // in the new queue and is not returned a second time by this reset.
        back.swap(o->queue);
    }
    // Every queued buffer comes back, empty, on the system's thread.
    std::thread t([&] {
        for (MIDIHDR* h : back) {
            h->dwBytesRecorded = 0;
            h->dwFlags |= MHDR_DONE;
            call(o, MIM_LONGDATA, (DWORD_PTR)h, 0);
        }
    });
    // Waits for the callbacks, so a caller that holds a lock its own callback needs would block
    // here for good.
    t.join();
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedMidiSystem::inClose(HMIDIIN handle)
{
    std::lock_guard<std::mutex> hold(guard);
    Open* o = find(handle);
    if (!o)
        return MMSYSERR_INVALHANDLE;
    if (!o->queue.empty() || o->prepared > 0)
        return MIDIERR_STILLPLAYING;
    o->open = false;
    return MMSYSERR_NOERROR;
}

// The started flag is read once, before the thread runs, so an inStop from a callback does not cut
// the script short. Steps run in order, each callback returning before the next begins.
bool ScriptedMidiSystem::play(UINT device, const std::vector<Step>& steps)
{
    Open* o = current(device);
    if (!o || !o->started)
        return false;
    std::thread t([&] {
        for (const Step& s : steps) {
            if (s.kind) {
                MIDIHDR* h = nullptr;
                {
                    std::lock_guard<std::mutex> hold(guard);
                    // An error takes the front buffer with it, as the callback expects one back;
                    // other kinds, or an empty queue, pass null.
                    if (s.kind == MIM_LONGERROR && !o->queue.empty()) {
                        h = o->queue.front();
                        o->queue.erase(o->queue.begin());
                    }
                }
                call(o, s.kind, (DWORD_PTR)h, s.stamp);
            } else if (!s.isSysex) {
                call(o, MIM_DATA, s.message, s.stamp);
            } else {
                MIDIHDR* h = nullptr;
                {
                    std::lock_guard<std::mutex> hold(guard);
                    if (!o->queue.empty()) {
                        h = o->queue.front();
                        o->queue.erase(o->queue.begin());
                    }
                }
                if (!h)
                    continue;  // no buffer queued: the system drops the data
                // Data longer than the buffer is cut, not carried into the next one: 10 bytes into
                // a buffer of 4 deliver 4. A scripted reported value changes only the count
                // claimed, so it can exceed what was copied.
                const size_t n = std::min<size_t>(s.sysex.size(), h->dwBufferLength);
                memcpy(h->lpData, s.sysex.data(), n);
                h->dwBytesRecorded = s.reported >= 0 ? (DWORD)s.reported : (DWORD)n;
                h->dwFlags |= MHDR_DONE;
                call(o, MIM_LONGDATA, (DWORD_PTR)h, s.stamp);
            }
        }
    });
    t.join();
    return true;
}

int32 ScriptedMidiSystem::openCount(UINT device) const { return device < opened.size() ? opened[device] : 0; }

bool ScriptedMidiSystem::isOpen(UINT device) const { return current(device) != nullptr; }

int32 ScriptedMidiSystem::queuedBuffers(UINT device) const
{
    std::lock_guard<std::mutex> hold(guard);
    Open* o = current(device);
    return o ? (int32)o->queue.size() : 0;
}

int32 ScriptedMidiSystem::preparedBuffers(UINT device) const
{
    std::lock_guard<std::mutex> hold(guard);
    Open* o = current(device);
    return o ? o->prepared : 0;
}

// One entry per input callback, in call order, so an id can repeat; output callbacks go through
// done and are not noted.
std::vector<DWORD> ScriptedMidiSystem::callbackThreads() const
{
    std::lock_guard<std::mutex> hold(guard);
    return threads;
}
