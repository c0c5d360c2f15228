// The stand-in DirectMusic: an in-process server of the DirectMusic class whose object enumerates the port
// list the tests set, creates ports and music buffers, gives a master clock the tests control, records what
// output ports play and which thru connections are made, and runs one feeder thread per active input port
// that hands scripted input to the port and signals its read notification.
#include "standins/dmusic/StandinDirectMusicControl.h"

#include <windows.h>
#include <dmusicc.h>
#include <dmusbuff.h>

#include <cstring>
#include <deque>
#include <vector>

namespace {

// Simulates DirectMusic in memory: the tests script it through Control, and the program under test
// uses it through the usual COM interfaces. DllGetClassObject gives the class factory, which makes
// Music objects; these enumerate the scripted ports and create Port, Buffer and Clock objects.
// Input goes from Control's feedInput to a Port's scripted queue, is moved by the feeder thread to
// pending and is packed into a Buffer by Read; output goes from PlayBuffer into the played list
// that Control reads back. One State and its lock serve all objects. A port must not be
// deactivated or finally released while that lock is held, since stopping its feeder waits for a
// thread that needs it.
const GUID kClassDirectMusic = {0x636B9F10, 0x0C7D, 0x11D1, {0x95, 0xB2, 0x00, 0x20, 0xAF, 0xDC, 0x74, 0x21}};
const GUID kDirectMusic8 = {0x6536115A, 0x7B2D, 0x11D2, {0xBA, 0x18, 0x00, 0x00, 0xF8, 0x75, 0xAC, 0x12}};
const GUID kDirectMusic = {0x6536115A, 0x7B2D, 0x11D2, {0xBA, 0x18, 0x00, 0x00, 0xF8, 0x75, 0xAC, 0x12}};
const GUID kDirectMusicThru8 = {0xCED153E7, 0x3606, 0x11D2, {0xB9, 0xF9, 0x00, 0x00, 0xF8, 0x75, 0xAC, 0x12}};
const GUID kDirectMusicPort = {0x08F2D8C9, 0x37C2, 0x11D2, {0xB9, 0xF9, 0x00, 0x00, 0xF8, 0x75, 0xAC, 0x12}};
const GUID kDirectMusicBuffer = {0xD2AC2878, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
const GUID kReferenceClock = {0x56A86897, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool same(REFIID a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) == 0; }

// Everything the tests set and read, under one lock.
struct State {
    CRITICAL_SECTION lock;
    std::vector<StandinMusicPortInfo> ports;
    uint32_t failures = 0;
    bool clockPresent = true;
    int64_t clockTime = 0;
    bool activated = false;
    std::vector<StandinThruRecord> thru;
    // The three live counters change through interlocked operations and not under the lock, so
    // constructors and destructors can update them without taking it.
    LONG livePorts = 0;
    LONG liveBuffers = 0;
    LONG liveObjects = 0;
    State() { InitializeCriticalSection(&lock); }
};

State& state()
{
    // Built on first use, so it is ready whichever object asks for it first.
    static State s;
    return s;
}

// Holds the lock for the enclosing scope. A critical section can be entered again by the thread
// that owns it, and the code relies on this: Read holds it while pack calls failing, and
// countPlayed holds it while calling find.
struct Hold {
    Hold() { EnterCriticalSection(&state().lock); }
    ~Hold() { LeaveCriticalSection(&state().lock); }
};

// Tells whether the tests asked for this kind of failure; failures is a bit mask, so several kinds
// can be switched on together.
bool failing(uint32_t what)
{
    Hold hold;
    return (state().failures & what) != 0;
}

// A music buffer in the standard format: per event a header and its bytes, each padded to 8 bytes.
class Buffer : public IDirectMusicBuffer
{
public:
    // The storage gets its full size here and is never resized, so pointers given out by
    // GetRawBufferPtr and GetNextEvent hold as long as the buffer lives.
    explicit Buffer(DWORD size) : refs(1), data(size), used(0), readPos(0), start(0)
    {
        InterlockedIncrement(&state().liveBuffers);
    }
    ~Buffer() { InterlockedDecrement(&state().liveBuffers); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (same(iid, kUnknown) || same(iid, kDirectMusicBuffer)) {
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&refs);
        if (left == 0)
            delete this;
        return left;
    }
    // Forgets the events but keeps the start time and the storage.
    HRESULT STDMETHODCALLTYPE Flush() override
    {
        used = 0;
        readPos = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TotalTime(REFERENCE_TIME* out) override
    {
        *out = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PackStructured(REFERENCE_TIME rt, DWORD group, DWORD message) override
    {
        uint8_t bytes[4];
        // Takes the message's low three bytes in memory order, lowest first: 0x00643C90 is stored
        // as 90 3C 64. The fourth byte is never packed.
        memcpy(bytes, &message, 4);
        return pack(rt, group, bytes, 3, DMUS_EVENT_STRUCTURED);
    }
    HRESULT STDMETHODCALLTYPE PackUnstructured(REFERENCE_TIME rt, DWORD group, DWORD count, BYTE* bytes) override
    {
        return pack(rt, group, bytes, count, 0);
    }
    HRESULT STDMETHODCALLTYPE ResetReadPtr() override
    {
        readPos = 0;
        return S_OK;
    }
    // Walks the events from readPos up to used and returns S_FALSE at the end. Each output pointer
    // may be null, and the bytes are not copied: the caller gets a pointer into the buffer's
    // storage.
    HRESULT STDMETHODCALLTYPE GetNextEvent(REFERENCE_TIME* rt, DWORD* group, DWORD* length, BYTE** bytes) override
    {
        if (readPos >= used)
            return S_FALSE;
        DMUS_EVENTHEADER header;
        memcpy(&header, &data[readPos], sizeof(header));
        // Events store their time relative to start. One packed for 1500 with a start of 1000
        // holds 500 and reads back as 1500; if the start is then set to 2000, it reads back as
        // 2500.
        if (rt)
            *rt = start + header.rtDelta;
        if (group)
            *group = header.dwChannelGroup;
        if (length)
            *length = header.cbEvent;
        if (bytes)
            *bytes = &data[readPos + sizeof(header)];
        // Must advance by the same padded size that pack used, or the next header would be read
        // from the wrong place.
        readPos += DMUS_EVENT_SIZE(header.cbEvent);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRawBufferPtr(BYTE** out) override
    {
        *out = data.data();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStartTime(REFERENCE_TIME* out) override
    {
        *out = start;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUsedBytes(DWORD* out) override
    {
        *out = used;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMaxBytes(DWORD* out) override
    {
        *out = (DWORD)data.size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBufferFormat(GUID* out) override
    {
        memset(out, 0, sizeof(GUID));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetStartTime(REFERENCE_TIME rt) override
    {
        start = rt;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetUsedBytes(DWORD count) override
    {
        // Lets a caller that filled the storage through the raw pointer declare how much is valid;
        // more than the capacity is refused, so reading stays within data.
        if (count > data.size())
            return E_INVALIDARG;
        used = count;
        return S_OK;
    }

    // Appends one event, or changes nothing when it fails. The 20-byte header and the data are
    // rounded up to 8 bytes together, so 3 data bytes take 24 and 5 take 32. A 64-byte buffer
    // holds two 3-byte events (48); a third would need 72 and gives E_OUTOFMEMORY.
    HRESULT pack(REFERENCE_TIME rt, DWORD group, const uint8_t* bytes, DWORD count, DWORD flags)
    {
        if (failing(StandinDirectMusicControl::kPack))
            return E_FAIL;
        const DWORD size = DMUS_EVENT_SIZE(count);
        if (used + size > data.size())
            return E_OUTOFMEMORY;
        DMUS_EVENTHEADER header = {count, group, rt - start, flags};
        memcpy(&data[used], &header, sizeof(header));
        memcpy(&data[used + sizeof(header)], bytes, count);
        used += size;
        return S_OK;
    }

private:
    LONG refs;
    std::vector<uint8_t> data;
    DWORD used;
    DWORD readPos;
    REFERENCE_TIME start;
};

struct Scripted {
    int64_t time;
    std::vector<uint8_t> bytes;
};

class Port;
// Ports alive, in order of creation. The list owns none of them: each port adds itself in its
// constructor and removes itself in its destructor, under the lock.
std::vector<Port*>& portList()
{
    static std::vector<Port*> list;
    return list;
}

class Port : public IDirectMusicPort, public IDirectMusicThru
{
public:
    // The wake event resets itself after releasing one wait. Several signals in a row can merge
    // into one, which is why the feeder empties the whole queue each time it wakes. The port info
    // is copied, so a later reset of the port list does not affect the port.
    explicit Port(const StandinMusicPortInfo& portInfo)
        : refs(1), info(portInfo), notification(nullptr), feeder(nullptr), wake(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
          stopping(false), active(false)
    {
        InterlockedIncrement(&state().livePorts);
        Hold hold;
        portList().push_back(this);
    }
    ~Port()
    {
        // The feeder has to be gone before anything else is torn down, since it uses the wake
        // event, the queues and this object.
        stopFeeder();
        CloseHandle(wake);
        {
            Hold hold;
            for (size_t i = 0; i < portList().size(); ++i)
                if (portList()[i] == this) {
                    portList().erase(portList().begin() + i);
                    break;
                }
        }
        InterlockedDecrement(&state().livePorts);
    }

    // The base and port identifiers give the same pointer, as COM identity requires. The thru
    // interface is a second base with its own address, so it needs its own cast.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (same(iid, kUnknown) || same(iid, kDirectMusicPort)) {
            *out = static_cast<IDirectMusicPort*>(this);
        } else if (same(iid, kDirectMusicThru8)) {
            *out = static_cast<IDirectMusicThru*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&refs);
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE PlayBuffer(IDirectMusicBuffer* buffer) override
    {
        // Ports of class 1 play, while those of class 0 deliver input through Read and have a
        // feeder.
        if (!buffer || info.portClass != 1)
            return E_INVALIDARG;
        buffer->ResetReadPtr();
        REFERENCE_TIME rt = 0;
        DWORD group = 0, length = 0;
        BYTE* bytes = nullptr;
        BYTE* raw = nullptr;
        // GetNextEvent does not return an event's flags, so the headers are read a second time
        // from the raw storage. The offset moves by the same padded sizes and keeps in step: after
        // a 3-byte event both stand at 24.
        buffer->GetRawBufferPtr(&raw);
        DWORD offset = 0;
        while (buffer->GetNextEvent(&rt, &group, &length, &bytes) == S_OK) {
            DMUS_EVENTHEADER header;
            memcpy(&header, raw + offset, sizeof(header));
            offset += DMUS_EVENT_SIZE(header.cbEvent);
            StandinMusicEvent event = {};
            event.time = rt;
            event.channelGroup = group;
            event.structured = (header.dwFlags & DMUS_EVENT_STRUCTURED) ? 1 : 0;
            event.length = length;
            // Only as many bytes as the record has room for are kept, while event.length still
            // gives the full length.
            memcpy(event.bytes, bytes, length < sizeof(event.bytes) ? length : sizeof(event.bytes));
            Hold hold;
            played.push_back(event);
        }
        buffer->ResetReadPtr();
        return S_OK;
    }
    // The feeder reads the handle under the same lock. A null handle turns the signalling off, and
    // the port does not close the handle it was given.
    HRESULT STDMETHODCALLTYPE SetReadNotificationHandle(HANDLE event) override
    {
        Hold hold;
        notification = event;
        return S_OK;
    }
    // Moves waiting input into the buffer, oldest first, behind what the buffer already holds.
    // S_FALSE means that nothing was waiting.
    HRESULT STDMETHODCALLTYPE Read(IDirectMusicBuffer* buffer) override
    {
        if (!buffer || info.portClass != 0)
            return E_INVALIDARG;
        Hold hold;
        if (pending.empty())
            return S_FALSE;
        while (!pending.empty()) {
            const Scripted& next = pending.front();
            // The cast requires a buffer made by this server's CreateMusicBuffer. An event leaves
            // the queue only once it is packed: of three 3-byte events, an empty 64-byte buffer
            // takes two and the third waits for the next Read.
            if (static_cast<Buffer*>(buffer)->pack(next.time, 1, next.bytes.data(), (DWORD)next.bytes.size(), 0) != S_OK)
                break;
            pending.pop_front();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DownloadInstrument(IDirectMusicInstrument*, IDirectMusicDownloadedInstrument**,
                                                 DMUS_NOTERANGE*, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnloadInstrument(IDirectMusicDownloadedInstrument*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLatencyClock(IReferenceClock**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRunningStats(DMUS_SYNTHSTATS*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Compact() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCaps(DMUS_PORTCAPS*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeviceIoControl(DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNumChannelGroups(DWORD) override { return S_OK; }
    // Stays at 1 whatever SetNumChannelGroups was given, matching what EnumPort reports.
    HRESULT STDMETHODCALLTYPE GetNumChannelGroups(DWORD* out) override
    {
        *out = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Activate(WINBOOL on) override
    {
        // Only switching on can be made to fail, so a port can still be stopped while the failure
        // is set.
        if (on && failing(StandinDirectMusicControl::kActivatePort))
            return E_FAIL;
        // Starts a feeder only on the change from inactive to active, so a repeated activation
        // does not create a second thread. Output ports merely change their flag.
        if (on && !active && info.portClass == 0) {
            // The previous stop left this set; without clearing it the new feeder would exit at
            // its first wake.
            stopping = false;
            feeder = CreateThread(nullptr, 0, &Port::feederMain, this, 0, nullptr);
        } else if (!on && active) {
            stopFeeder();
        }
        active = on != 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetChannelPriority(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChannelPriority(DWORD, DWORD, LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDirectSound(LPDIRECTSOUND, LPDIRECTSOUNDBUFFER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX, LPDWORD, LPDWORD) override { return E_NOTIMPL; }

    // IDirectMusicThru: its three base entries go to the port's.
    HRESULT STDMETHODCALLTYPE ThruChannel(DWORD sourceGroup, DWORD sourceChannel, DWORD destinationGroup,
                                          DWORD destinationChannel, IDirectMusicPort* destination) override
    {
        // Zeroed first, so a call without a destination leaves destinationPort all zeros in the
        // record.
        StandinThruRecord record = {};
        memcpy(record.sourcePort, info.guid, 16);
        record.sourceGroup = sourceGroup;
        record.sourceChannel = sourceChannel;
        record.destinationGroup = destinationGroup;
        record.destinationChannel = destinationChannel;
        // The cast requires that the destination is a port of this server.
        if (destination)
            memcpy(record.destinationPort, static_cast<Port*>(destination)->info.guid, 16);
        Hold hold;
        state().thru.push_back(record);
        return S_OK;
    }

    // Queues a copy of the message for the feeder, so the caller's bytes are free again on return.
    // It refuses when the port is inactive or has no feeder, as with an output port.
    bool feed(int64_t time, const uint8_t* bytes, uint32_t length)
    {
        {
            Hold hold;
            if (!active || !feeder)
                return false;
            scripted.push_back(Scripted{time, std::vector<uint8_t>(bytes, bytes + length)});
        }
        // Signalled after the lock is let go, so the woken feeder need not wait for this thread to
        // leave it.
        SetEvent(wake);
        return true;
    }
    int32_t feederPriority()
    {
        Hold hold;
        // The lock keeps the handle open during the query, because stopFeeder clears feeder under
        // the same lock before closing it. -100 stands for no feeder and lies below the lowest
        // thread priority, -15.
        return feeder ? GetThreadPriority(feeder) : -100;
    }

    LONG refs;
    StandinMusicPortInfo info;
    std::vector<StandinMusicEvent> played;

private:
    static DWORD WINAPI feederMain(void* argument)
    {
        Port* port = static_cast<Port*>(argument);
        for (;;) {
            // Waits without the lock: the Hold below ends with each round of the loop. Otherwise
            // neither feed nor Read could get in while the feeder sleeps.
            WaitForSingleObject(port->wake, INFINITE);
            Hold hold;
            if (port->stopping)
                return 0;
            while (!port->scripted.empty()) {
                port->pending.push_back(port->scripted.front());
                port->scripted.pop_front();
            }
            // Signals whenever input is waiting, including input that earlier reads left behind.
            if (port->notification && !port->pending.empty())
                SetEvent(port->notification);
        }
    }
    void stopFeeder()
    {
        HANDLE thread;
        {
            // Clearing feeder under the lock makes feed refuse new input from here on and leaves
            // this call as the sole owner of the handle.
            Hold hold;
            thread = feeder;
            feeder = nullptr;
            stopping = true;
        }
        if (!thread)
            return;
        SetEvent(wake);
        // Has to run outside the lock, because the feeder needs the lock to see stopping; waiting
        // while holding it would block both threads for good.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }

    HANDLE notification;
    HANDLE feeder;
    HANDLE wake;
    bool stopping;
    bool active;
    // Input handed over by feed that the feeder has not yet taken.
    std::deque<Scripted> scripted;
    // Input the feeder has delivered and Read can fetch. Deactivating the port does not empty it.
    std::deque<Scripted> pending;
};

// Holds no time of its own: each clock reads the shared clockTime, so clocks obtained earlier
// follow setClock at once.
class Clock : public IReferenceClock
{
public:
    Clock() : refs(1) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (same(iid, kUnknown) || same(iid, kReferenceClock)) {
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&refs);
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* out) override
    {
        Hold hold;
        *out = state().clockTime;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AdviseTime(REFERENCE_TIME, REFERENCE_TIME, HANDLE, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HANDLE, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }

private:
    LONG refs;
};

class Music : public IDirectMusic8
{
public:
    Music() : refs(1) { InterlockedIncrement(&state().liveObjects); }
    ~Music() { InterlockedDecrement(&state().liveObjects); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (same(iid, kUnknown) || same(iid, kDirectMusic8) || same(iid, kDirectMusic)) {
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&refs);
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE EnumPort(DWORD index, DMUS_PORTCAPS* caps) override
    {
        // The caller must have filled in dwSize, which shows that both sides mean the same
        // structure layout.
        if (!caps || caps->dwSize != sizeof(DMUS_PORTCAPS))
            return E_INVALIDARG;
        Hold hold;
        // S_FALSE ends an enumeration: with two ports, indexes 0 and 1 succeed and 2 stops the
        // caller's loop.
        if (index >= state().ports.size())
            return S_FALSE;
        const StandinMusicPortInfo& info = state().ports[index];
        caps->dwFlags = info.flags;
        memcpy(&caps->guidPort, info.guid, 16);
        caps->dwClass = info.portClass;
        caps->dwType = info.type;
        caps->dwMemorySize = 0;
        caps->dwMaxChannelGroups = 1;
        caps->dwMaxVoices = 0;
        caps->dwMaxAudioChannels = info.maxAudioChannels;
        caps->dwEffectFlags = 0;
        memset(caps->wszDescription, 0, sizeof(caps->wszDescription));
        // The limit leaves the last character of the cleared array alone, so the description stays
        // terminated however long the name is.
        MultiByteToWideChar(CP_ACP, 0, info.name, -1, caps->wszDescription, DMUS_MAX_DESCRIPTION - 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateMusicBuffer(DMUS_BUFFERDESC* desc, IDirectMusicBuffer** out, IUnknown*) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!desc || desc->dwSize != sizeof(DMUS_BUFFERDESC) || desc->cbBuffer == 0)
            return E_INVALIDARG;
        if (failing(StandinDirectMusicControl::kCreateBuffer))
            return E_OUTOFMEMORY;
        *out = new Buffer(desc->cbBuffer);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreatePort(REFCLSID id, DMUS_PORTPARAMS* params, IDirectMusicPort** out, IUnknown*) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!params || params->dwSize != sizeof(DMUS_PORTPARAMS8) || failing(StandinDirectMusicControl::kCreatePort))
            return E_FAIL;
        // Held while the port list is searched and the port is built; the Port constructor enters
        // the same lock again on this thread.
        Hold hold;
        // The first entry with the identifier wins when it was added twice. An identifier that is
        // not listed gives E_INVALIDARG.
        for (const StandinMusicPortInfo& info : state().ports) {
            if (memcmp(info.guid, &id, 16) == 0) {
                *out = new Port(info);
                return S_OK;
            }
        }
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE EnumMasterClock(DWORD, DMUS_CLOCKINFO*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetMasterClock(GUID*, IReferenceClock** out) override
    {
        if (!out)
            return E_POINTER;
        Hold hold;
        *out = state().clockPresent ? new Clock() : nullptr;
        return *out ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE SetMasterClock(REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Activate(WINBOOL on) override
    {
        if (on && failing(StandinDirectMusicControl::kActivate))
            return E_FAIL;
        Hold hold;
        // Only records the state for isActivated; ports are switched by their own Activate.
        state().activated = on != 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDefaultPort(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDirectSound(LPDIRECTSOUND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetExternalMasterClock(IReferenceClock*) override { return E_NOTIMPL; }

private:
    LONG refs;
};

class Factory : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (same(iid, kUnknown) || same(iid, kClassFactory)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static object that is never deleted, so the counts are constants.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (failing(StandinDirectMusicControl::kNoInterface))
            return E_NOINTERFACE;
        Music* music = new Music();
        // The object starts with one reference and QueryInterface adds the caller's, so the
        // Release goes from 2 to 1. If the interface is refused, it goes from 1 to 0 and the
        // object is destroyed.
        const HRESULT result = music->QueryInterface(iid, out);
        music->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(WINBOOL) override { return S_OK; }
};

class Control : public StandinDirectMusicControl
{
public:
    // Clears the script and the records but not the objects: ports in use stay alive with only
    // their played events dropped. The live counters and the activated flag keep their values, as
    // the counters follow objects that still exist.
    void __stdcall reset() override
    {
        Hold hold;
        state().ports.clear();
        state().failures = 0;
        state().clockPresent = true;
        state().clockTime = 0;
        state().thru.clear();
        for (Port* port : portList())
            port->played.clear();
    }
    // The order of the calls sets the index under which EnumPort reports each port. Null is
    // ignored.
    void __stdcall addPort(const StandinMusicPortInfo* info) override
    {
        Hold hold;
        if (info)
            state().ports.push_back(*info);
    }
    void __stdcall setClock(bool present, int64_t time) override
    {
        Hold hold;
        state().clockPresent = present;
        state().clockTime = time;
    }
    void __stdcall setFailures(uint32_t failures) override
    {
        Hold hold;
        state().failures = failures;
    }
    bool __stdcall feedInput(const uint8_t* guid, int64_t time, const uint8_t* bytes, uint32_t length) override
    {
        Port* port = find(guid);
        return port && bytes && port->feed(time, bytes, length);
    }
    int32_t __stdcall countPlayed(const uint8_t* guid) override
    {
        // Held over both the search and the use, so the port cannot leave the list in between; its
        // destructor needs the same lock for that.
        Hold hold;
        Port* port = find(guid);
        return port ? (int32_t)port->played.size() : 0;
    }
    bool __stdcall getPlayed(const uint8_t* guid, int32_t index, StandinMusicEvent* out) override
    {
        Hold hold;
        Port* port = find(guid);
        if (!port || !out || index < 0 || index >= (int32_t)port->played.size())
            return false;
        *out = port->played[index];
        return true;
    }
    int32_t __stdcall countThru() override
    {
        Hold hold;
        return (int32_t)state().thru.size();
    }
    // Copies the record out, so the result stays valid after a later reset.
    bool __stdcall getThru(int32_t index, StandinThruRecord* out) override
    {
        Hold hold;
        if (!out || index < 0 || index >= (int32_t)state().thru.size())
            return false;
        *out = state().thru[index];
        return true;
    }
    int32_t __stdcall countLivePorts() override { return state().livePorts; }
    int32_t __stdcall countLiveBuffers() override { return state().liveBuffers; }
    int32_t __stdcall countLiveObjects() override { return state().liveObjects; }
    int32_t __stdcall getFeederPriority(const uint8_t* guid) override
    {
        Port* port = find(guid);
        return port ? port->feederPriority() : -100;
    }
    bool __stdcall isActivated() override
    {
        Hold hold;
        return state().activated;
    }

private:
    // The last port made for the identifier.
    Port* find(const uint8_t* guid)
    {
        Hold hold;
        // Runs from the newest port to the oldest. The index is tested before it is decreased, so
        // a list of three gives 2, 1, 0, and an empty one gives no round and no unsigned wrap.
        for (size_t i = portList().size(); i-- > 0;)
            if (guid && memcmp(portList()[i]->info.guid, guid, 16) == 0)
                return portList()[i];
        return nullptr;
    }
};

Factory factory;
Control control;

} // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall DllGetClassObject(REFCLSID id, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!same(id, kClassDirectMusic))
        return CLASS_E_CLASSNOTAVAILABLE;
    // The reference DllGetClassObject hands out needs no counting, as the factory is static.
    return factory.QueryInterface(iid, out);
}

// Stays loaded: the tests hold its control table for the whole run.
extern "C" __declspec(dllexport) HRESULT __stdcall DllCanUnloadNow() { return S_FALSE; }

extern "C" __declspec(dllexport) StandinDirectMusicControl* __stdcall StandinDirectMusicGetControl() { return &control; }
