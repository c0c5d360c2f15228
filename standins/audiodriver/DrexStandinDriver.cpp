/*
 * Plays an audio device in software for a host and for tests. The host initializes it, creates two
 * buffer halves per channel and starts it; a thread then calls the host back with alternating half
 * numbers, and each finished half goes to the captures and, if configured, to a sink. The pace
 * comes from a manual clock, the wave device or the system timer. m_lock guards the stream's state
 * and is let go around the thread's callbacks, while m_changed wakes whoever waits for a change.
 * The hooks at the end step the clock and read counters and captures.
 */
#include "standins/audiodriver/DrexStandinDriver.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <objbase.h>

#include "standins/audiodriver/DrexStandinSampleFormat.h"

namespace drexstandin_driver {

// Shared by all driver objects of the module. The lock guards `overrides` and `current`; the two
// counters are changed by interlocked operations instead.
struct Globals {
    CRITICAL_SECTION lock;
    std::string overrides;
    DrexStandinDriver* current = nullptr;
    LONG created = 0;
    LONG alive = 0;
    Globals() { InitializeCriticalSection(&lock); }
};

// Built on first use, so the critical section is initialized before anyone can enter it.
Globals& globals() {
    static Globals instance;
    return instance;
}

// initialize takes this lock while it holds m_lock. Nothing here takes m_lock while holding this
// one, and that order has to stay, or two threads could wait for each other.
struct GlobalLock {
    GlobalLock() { EnterCriticalSection(&globals().lock); }
    ~GlobalLock() { LeaveCriticalSection(&globals().lock); }
};

struct Locker {
    explicit Locker(CRITICAL_SECTION& cs) : section(cs) { EnterCriticalSection(&section); }
    ~Locker() { LeaveCriticalSection(&section); }
    CRITICAL_SECTION& section;
};

const GUID kUnknownId = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Seconds from an arbitrary starting point: differences have a meaning, the value alone is no time
// of day.
double secondsNow() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}

// Zeroes the whole field, then copies at most size - 1 characters, so the text ends with a zero:
// 40 characters into a field of 32 leave the first 31. The size must be at least 1, as size - 1
// would wrap around at 0.
void copyText(char* out, size_t size, const std::string& text) {
    memset(out, 0, size);
    memcpy(out, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

// 0x100000002 becomes high 1 and low 2.
DrexWord64 split64(uint64_t value) {
    DrexWord64 word;
    word.high = (uint32_t)(value >> 32);
    word.low = (uint32_t)value;
    return word;
}

// Owned by the panel thread once that has started, and by openControlPanel until then.
struct PanelJob {
    HMODULE module;
    std::string text;
};

DWORD WINAPI panelThread(void* argument) {
    PanelJob* job = (PanelJob*)argument;
    // Copied out because the job is deleted before the module is let go.
    HMODULE module = job->module;
    MessageBoxA(nullptr, job->text.c_str(), "Drex Standin", MB_OK | MB_SETFOREGROUND);
    delete job;
    // Drops the module reference and ends the thread in one call. Freeing first and returning
    // afterwards could return into code that is already unloaded. The return below is not reached.
    FreeLibraryAndExitThread(module, 0);
    return 0;
}

} // namespace drexstandin_driver

// The lock and the condition variable come first, as the other methods rely on them. The name is
// looked up here, so readName works before initialize.
DrexStandinDriver::DrexStandinDriver(const GUID& classId) : m_classId(classId) {
    InitializeCriticalSection(&m_lock);
    InitializeConditionVariable(&m_changed);
    InterlockedIncrement(&drexstandin_driver::globals().created);
    InterlockedIncrement(&drexstandin_driver::globals().alive);
    findRegistryEntry();
    makeCurrent();
}

// The order matters: stopStreaming ends a running thread, and joinThread collects one that was
// stopped from inside its own callback. The buffers and the lock go after that, since the thread
// uses both.
DrexStandinDriver::~DrexStandinDriver() {
    stopStreaming();
    joinThread();
    freeBuffers();
    DeleteCriticalSection(&m_lock);
    InterlockedDecrement(&drexstandin_driver::globals().alive);
}

// ---- COM base ----

int32_t DREX_STDCALL DrexStandinDriver::queryInterface(const void* iid, void** object) {
    if (!object)
        return (int32_t)E_POINTER;
    *object = nullptr;
    if (!iid)
        return (int32_t)E_INVALIDARG;
    // The class identifier doubles as the identifier of the driver's interface; apart from it,
    // IUnknown alone is answered.
    if (memcmp(iid, &m_classId, sizeof(GUID)) != 0 && memcmp(iid, &drexstandin_driver::kUnknownId, sizeof(GUID)) != 0)
        return (int32_t)E_NOINTERFACE;
    addRef();
    *object = this;
    return S_OK;
}

uint32_t DREX_STDCALL DrexStandinDriver::addRef() {
    return (uint32_t)InterlockedIncrement(&m_refs);
}

// The pointer in the globals is cleared before the delete, and only if it still names this object,
// as a newer driver may have taken its place. Until it is cleared, acquireCurrent may still find
// the object, but tryAddRef refuses it at a count of 0.
uint32_t DREX_STDCALL DrexStandinDriver::release() {
    LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0) {
        {
            drexstandin_driver::GlobalLock lock;
            if (drexstandin_driver::globals().current == this)
                drexstandin_driver::globals().current = nullptr;
        }
        delete this;
    }
    return (uint32_t)refs;
}

// Takes a reference unless the count has already reached 0. A plain increment could revive an
// object that release is about to delete. The exchange succeeds only if the count is still the one
// read; otherwise the loop reads again.
bool DrexStandinDriver::tryAddRef() {
    for (;;) {
        LONG refs = m_refs;
        if (refs <= 0)
            return false;
        if (InterlockedCompareExchange(&m_refs, refs + 1, refs) == refs)
            return true;
    }
}

// The driver constructed or initialized last is the current one. The globals hold no reference to
// it.
void DrexStandinDriver::makeCurrent() {
    drexstandin_driver::GlobalLock lock;
    drexstandin_driver::globals().current = this;
}

// The caller owns the reference it gets and must release it. Null when there is no driver or the
// last one is being deleted.
DrexStandinDriver* DrexStandinDriver::acquireCurrent() {
    drexstandin_driver::GlobalLock lock;
    DrexStandinDriver* driver = drexstandin_driver::globals().current;
    return driver && driver->tryAddRef() ? driver : nullptr;
}

// Tries the text on throwaway settings first, so a rejected text leaves the earlier overrides in
// place. An accepted text replaces them as a whole and takes effect at the next initialize that
// reads settings; a driver already initialized keeps its own.
bool DrexStandinDriver::configure(const char* settings) {
    DrexStandinSettings check;
    if (!check.apply(settings))
        return false;
    drexstandin_driver::GlobalLock lock;
    drexstandin_driver::globals().overrides = settings ? settings : "";
    return true;
}

int32_t DrexStandinDriver::aliveCount() {
    return (int32_t)drexstandin_driver::globals().alive;
}

// The registry entry under HKLM "software\drex" whose "clsid" names this class: its key and description.
void DrexStandinDriver::findRegistryEntry() {
    HKEY root = nullptr;
    // Without the root key the key name stays empty, and initialize then skips the registry.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\drex", 0, KEY_READ, &root) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        char keyName[256];
        DWORD keySize = sizeof(keyName);
        if (RegEnumKeyExA(root, index, keyName, &keySize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        char text[256] = {};
        // One byte less than the array leaves a final zero, because registry strings need not be
        // stored with one.
        DWORD size = sizeof(text) - 1, type = 0;
        bool match = false;
        if (RegQueryValueExA(key, "clsid", nullptr, &type, (BYTE*)text, &size) == ERROR_SUCCESS && type == REG_SZ) {
            wchar_t wide[64] = {};
            GUID id;
            // CLSIDFromString wants wide text. A value too long for the 64 characters fails the
            // conversion and counts as no match.
            if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 64) > 0 && SUCCEEDED(CLSIDFromString(wide, &id)))
                match = IsEqualGUID(id, m_classId) != 0;
        }
        if (match) {
            m_keyName = keyName;
            // The key name serves as the driver's name unless a description replaces it.
            m_name = keyName;
            char description[256] = {};
            // Set again because the query for the class identifier overwrote it with the length it
            // read.
            size = sizeof(description) - 1;
            if (RegQueryValueExA(key, "description", nullptr, &type, (BYTE*)description, &size) == ERROR_SUCCESS &&
                type == REG_SZ)
                m_name = description;
        }
        RegCloseKey(key);
        if (match)
            break;
    }
    RegCloseKey(root);
}

// A rate of zero or below, which the settings or reportSampleRate could leave, falls back to
// 44100, since the callers divide by the result or open the sink with it.
double DrexStandinDriver::pacingRate() const {
    return m_rate > 0.0 ? m_rate : 44100.0;
}

// ---- driver operations ----

int32_t DREX_THISCALL DrexStandinDriver::initialize(void*) {
    drexstandin_driver::Locker lock(m_lock);
    ++m_initializeCalls;
    makeCurrent();
    // A repeated call succeeds without reading the settings again.
    if (m_initialized)
        return 1;
    // Three layers, the last one winning: the defaults, the driver's registry key, then the
    // overrides given to configure.
    DrexStandinSettings settings;
    if (!m_keyName.empty()) {
        HKEY key = nullptr;
        const std::string path = "software\\drex\\" + m_keyName;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            settings.applyRegistry(key);
            RegCloseKey(key);
        }
    }
    std::string overrides;
    {
        // Copied under the global lock, so that configure cannot change the text while it is
        // applied.
        drexstandin_driver::GlobalLock global;
        overrides = drexstandin_driver::globals().overrides;
    }
    settings.apply(overrides.c_str());
    m_settings = settings;
    // m_initialized stays false on this path, so a later call reads the settings afresh and may
    // succeed.
    if (m_settings.fails(DrexStandinSettings::kFailInitialize)) {
        m_errorText = m_settings.initError;
        return 0;
    }
    m_errorText.clear();
    m_rate = m_settings.sampleRate;
    m_initialized = true;
    return 1;
}

void DREX_THISCALL DrexStandinDriver::readName(char* name) {
    // Needs no lock, as m_name is written by the constructor alone. The caller's field must hold
    // 32 bytes.
    if (name)
        drexstandin_driver::copyText(name, 32, m_name);
}

int32_t DREX_THISCALL DrexStandinDriver::readVersion() {
    return 1;
}

void DREX_THISCALL DrexStandinDriver::readErrorText(char* text) {
    drexstandin_driver::Locker lock(m_lock);
    if (text)
        drexstandin_driver::copyText(text, 124, m_errorText);
}

int32_t DREX_THISCALL DrexStandinDriver::startStreaming() {
    joinThread();  // a thread stopped from inside its own callback ends on its own
    drexstandin_driver::Locker lock(m_lock);
    // Counted before the checks, so refused starts show in the state too.
    ++m_startCalls;
    if (!m_initialized)
        return kDrexNotPresent;
    if (m_settings.fails(DrexStandinSettings::kFailStartStreaming))
        return kDrexHardwareFailure;
    if (m_channels.empty())
        return kDrexInvalidMode;
    // Starting twice is fine and changes nothing. A thread without streaming means that it stopped
    // itself and is the caller now, so joinThread could not collect it.
    if (m_streaming || m_thread)
        return m_streaming ? kDrexOk : kDrexInvalidMode;
    // These belong to one start. The totals such as m_switches and m_delivered run on over
    // restarts and are reset when buffers are created.
    m_stop = false;
    m_stepsRequested = 0;
    m_stepsDone = 0;
    m_switchesSinceStart = 0;
    m_nextHalf = 0;
    m_pendingOpen = false;
    m_position = 0;
    m_stamp = 0;
    // Comes before the thread, which chooses its pace by the kind of sink that is open.
    openOutput();
    m_streaming = true;
    // The new thread blocks on m_lock until this method returns, so it finds m_thread and
    // m_threadId already set.
    m_thread = CreateThread(nullptr, 0, &DrexStandinDriver::threadEntry, this, 0, &m_threadId);
    if (!m_thread) {
        m_streaming = false;
        m_sink.close();
        return kDrexHardwareFailure;
    }
    return kDrexOk;
}

int32_t DREX_THISCALL DrexStandinDriver::stopStreaming() {
    EnterCriticalSection(&m_lock);
    ++m_stopCalls;
    // Stopping a stopped driver is no error.
    if (!m_streaming) {
        LeaveCriticalSection(&m_lock);
        return kDrexOk;
    }
    m_stop = true;
    WakeAllConditionVariable(&m_changed);
    const bool onDriverThread = GetCurrentThreadId() == m_threadId;
    // The thread needs the lock to notice m_stop and leave, so waiting for it with the lock held
    // would hang.
    LeaveCriticalSection(&m_lock);
    // A stop from inside a callback cannot wait for its own thread; the thread ends when the callback
    // returns and is joined by the next start or by the destruction.
    if (!onDriverThread)
        joinThread();
    EnterCriticalSection(&m_lock);
    // Reached after the join when another thread stops, so the sink is closed when nobody writes
    // to it. On the driver thread itself, run sees m_stop after the callback and leaves before it
    // delivers again.
    m_streaming = false;
    m_sink.close();
    WakeAllConditionVariable(&m_changed);
    LeaveCriticalSection(&m_lock);
    return kDrexOk;
}

// Does nothing without a thread or on the driver thread. Call it without m_lock: the wait has no
// time limit, and the thread must take the lock to end.
void DrexStandinDriver::joinThread() {
    if (!m_thread || GetCurrentThreadId() == m_threadId)
        return;
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
    m_threadId = 0;
}

int32_t DREX_THISCALL DrexStandinDriver::queryChannelCounts(int32_t* inputs, int32_t* outputs) {
    drexstandin_driver::Locker lock(m_lock);
    // The query methods share this order: not initialized, then the configured failure, then the
    // arguments. A configured failure therefore shows even with null pointers.
    if (!m_initialized)
        return kDrexNotPresent;
    if (m_settings.fails(DrexStandinSettings::kFailQueryChannelCounts))
        return kDrexHardwareFailure;
    if (!inputs || !outputs)
        return kDrexInvalidParameter;
    *inputs = m_settings.inputs;
    *outputs = m_settings.outputs;
    return kDrexOk;
}

int32_t DREX_THISCALL DrexStandinDriver::queryBufferSizes(int32_t* minimum, int32_t* maximum, int32_t* preferred,
                                                          int32_t* granularity) {
    drexstandin_driver::Locker lock(m_lock);
    if (!m_initialized)
        return kDrexNotPresent;
    if (m_settings.fails(DrexStandinSettings::kFailQueryBufferSizes))
        return kDrexHardwareFailure;
    // There is one size, so all three values are equal and the granularity is 0.
    // createChannelBuffers refuses any other size.
    if (!minimum || !maximum || !preferred || !granularity)
        return kDrexInvalidParameter;
    *minimum = *maximum = *preferred = m_settings.bufferFrames;
    *granularity = 0;
    return kDrexOk;
}

int32_t DREX_THISCALL DrexStandinDriver::querySampleRate(double* rate) {
    drexstandin_driver::Locker lock(m_lock);
    if (!m_initialized)
        return kDrexNotPresent;
    if (m_settings.fails(DrexStandinSettings::kFailQuerySampleRate))
        return kDrexHardwareFailure;
    if (!rate)
        return kDrexInvalidParameter;
    *rate = m_rate;
    return kDrexOk;
}

int32_t DREX_THISCALL DrexStandinDriver::changeSampleRate(double rate) {
    drexstandin_driver::Locker lock(m_lock);
    if (!m_initialized)
        return kDrexNotPresent;
    // Count and rate are noted before the checks, so a test can see a request that was refused.
    ++m_changeRateCalls;
    m_lastRequestedRate = rate;
    if (m_settings.fails(DrexStandinSettings::kFailChangeSampleRate))
        return kDrexInvalidMode;
    // Written as a negation so that NaN is refused as well.
    if (!(rate > 0.0))
        return kDrexInvalidParameter;
    // A negative rateAfterChange means the driver obeys. Otherwise it reports success but takes
    // the configured rate: a request for 48000 with 44100 configured leaves 44100.
    m_rate = m_settings.rateAfterChange < 0.0 ? rate : m_settings.rateAfterChange;
    return kDrexOk;
}

int32_t DREX_THISCALL DrexStandinDriver::querySamplePosition(DrexWord64* position, DrexWord64* stamp) {
    drexstandin_driver::Locker lock(m_lock);
    if (!m_initialized)
        return kDrexNotPresent;
    if (m_settings.fails(DrexStandinSettings::kFailQuerySamplePosition))
        return kDrexHardwareFailure;
    // Both values are those of the latest switch; they do not advance between switches.
    if (!position || !stamp)
        return kDrexInvalidParameter;
    *position = drexstandin_driver::split64(m_position);
    *stamp = drexstandin_driver::split64(m_stamp);
    return kDrexOk;
}

int32_t DREX_THISCALL DrexStandinDriver::queryChannelInfo(DrexChannelQuery* query) {
    drexstandin_driver::Locker lock(m_lock);
    if (!m_initialized)
        return kDrexNotPresent;
    if (m_settings.fails(DrexStandinSettings::kFailQueryChannelInfo))
        return kDrexHardwareFailure;
    if (!query)
        return kDrexInvalidParameter;
    const bool input = query->isInput != 0;
    const int32_t count = input ? m_settings.inputs : m_settings.outputs;
    if (query->channel < 0 || query->channel >= count)
        return kDrexInvalidParameter;
    // Active means that the host has created buffers for this channel in this direction.
    query->isActive = 0;
    for (const Channel& channel : m_channels)
        if ((channel.isInput != 0) == input && channel.channel == query->channel)
            query->isActive = 1;
    query->channelGroup = 0;
    query->sampleType = m_settings.sampleTypeOf(query->channel);
    char name[32];
    // Names count from 1: output channel 0 is "Standin Out 1".
    snprintf(name, sizeof(name), "Standin %s %d", input ? "In" : "Out", (int)query->channel + 1);
    drexstandin_driver::copyText(query->name, sizeof(query->name), name);
    return kDrexOk;
}

int32_t DREX_THISCALL DrexStandinDriver::createChannelBuffers(DrexBufferSlot* slots, int32_t count,
                                                              int32_t framesPerHalf, DrexHostCallbacks* callbacks) {
    drexstandin_driver::Locker lock(m_lock);
    ++m_createCalls;
    if (!m_initialized)
        return kDrexNotPresent;
    // One set of buffers at a time; the host must release the old one first.
    if (!m_channels.empty())
        return kDrexInvalidMode;
    if (!slots || count <= 0 || !callbacks || framesPerHalf != m_settings.bufferFrames)
        return kDrexInvalidParameter;
    // Cleared before the remaining checks, so a failure further down leaves no stale pointers in
    // the host's table.
    for (int32_t i = 0; i < count; ++i)
        slots[i].buffers[0] = slots[i].buffers[1] = nullptr;
    if (m_settings.fails(DrexStandinSettings::kFailCreateChannelBuffers))
        return kDrexNoMemory;
    // One mark per channel, inputs first and outputs behind them: with 2 inputs, output 1 has mark
    // 3. A channel listed twice is refused. The driver's own buffers stay untouched until the
    // whole table has passed.
    std::vector<uint8_t> taken((size_t)m_settings.inputs + m_settings.outputs, 0);
    for (int32_t i = 0; i < count; ++i) {
        const bool input = slots[i].isInput != 0;
        const int32_t limit = input ? m_settings.inputs : m_settings.outputs;
        const int32_t channel = slots[i].channel;
        if (channel < 0 || channel >= limit)
            return kDrexInvalidParameter;
        uint8_t& mark = taken[(size_t)(input ? channel : m_settings.inputs + channel)];
        if (mark)
            return kDrexInvalidParameter;
        mark = 1;
    }

    m_frames = framesPerHalf;
    m_channels.resize((size_t)count);
    // Leads from an output channel to its place in m_channels; -1 marks an output the host made no
    // buffer for.
    m_outputIndex.assign((size_t)m_settings.outputs, -1);
    for (int32_t i = 0; i < count; ++i) {
        Channel& channel = m_channels[(size_t)i];
        channel.isInput = slots[i].isInput != 0 ? 1 : 0;
        channel.channel = slots[i].channel;
        channel.sampleType = m_settings.sampleTypeOf(channel.channel);
        channel.bytesPerSample = DrexStandinSampleFormat::bytesPerSample(channel.sampleType);
        for (std::vector<uint8_t>& half : channel.half)
            half.assign((size_t)m_frames * channel.bytesPerSample, 0);
        // The host keeps these addresses, so m_channels and the halves must not be resized before
        // freeBuffers. The captures grow in vectors of their own.
        slots[i].buffers[0] = channel.half[0].data();
        slots[i].buffers[1] = channel.half[1].data();
        if (!channel.isInput)
            m_outputIndex[(size_t)channel.channel] = i;
    }
    m_slots.assign(slots, slots + count);
    // The pointer is kept, not the table, so the host's table must stay valid until the buffers
    // are released.
    m_callbacks = callbacks;
    m_switches = m_delivered = m_deliveredOnReady = m_readyTaken = m_readyRefused = 0;
    m_timeRecords = m_timeMismatches = m_capturedBlocks = 0;
    m_lastHalf = -1;
    m_deliveryLog.clear();

    // What the host answers, as a driver asks before it relies on a message.
    for (int32_t selector = 1; selector < 8; ++selector)
        m_hostSupports[selector] = callbacks->message ? callbacks->message(kDrexMsgIsSupported, selector, nullptr, nullptr) : 0;
    m_hostVersion = callbacks->message ? callbacks->message(kDrexMsgHostVersion, 0, nullptr, nullptr) : 0;
    return kDrexOk;
}

int32_t DREX_THISCALL DrexStandinDriver::releaseChannelBuffers() {
    {
        drexstandin_driver::Locker lock(m_lock);
        // The lock is held for this check alone, because stopStreaming below waits for the thread,
        // which needs it.
        ++m_releaseCalls;
        if (m_channels.empty())
            return kDrexInvalidMode;
    }
    stopStreaming();
    drexstandin_driver::Locker lock(m_lock);
    freeBuffers();
    return kDrexOk;
}

// An empty m_channels is the mark for "no buffers". The captures go with the channels, so read
// them before the release; the delivery log stays until buffers are created again.
void DrexStandinDriver::freeBuffers() {
    m_channels.clear();
    m_outputIndex.clear();
    m_slots.clear();
    m_callbacks = nullptr;
    m_frames = 0;
}

int32_t DREX_THISCALL DrexStandinDriver::openControlPanel() {
    drexstandin_driver::Locker lock(m_lock);
    ++m_panelCalls;
    if (!m_initialized)
        return kDrexNotPresent;
    if (m_settings.fails(DrexStandinSettings::kFailOpenControlPanel))
        return kDrexHardwareFailure;
    if (!m_settings.panel)
        return kDrexOk;
    char text[512];
    snprintf(text, sizeof(text), "%s\n\nInputs: %d\nOutputs: %d\nBuffer: %d frames\nSample rate: %.0f Hz",
             m_name.c_str(), (int)m_settings.inputs, (int)m_settings.outputs, (int)m_settings.bufferFrames, m_rate);
    // The message box blocks its thread until someone closes it, so it gets one of its own and the
    // host's call returns at once.
    drexstandin_driver::PanelJob* job = new drexstandin_driver::PanelJob;
    job->text = text;
    // The panel thread holds its own reference on the module and drops it as it ends.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCSTR)(void*)&drexstandin_driver::panelThread,
                            &job->module)) {
        delete job;
        return kDrexHardwareFailure;
    }
    HANDLE thread = CreateThread(nullptr, 0, &drexstandin_driver::panelThread, job, 0, nullptr);
    if (!thread) {
        // No thread took over the module reference and the job, so both are given back here.
        FreeLibrary(job->module);
        delete job;
        return kDrexHardwareFailure;
    }
    CloseHandle(thread);
    return kDrexOk;
}

int32_t DREX_THISCALL DrexStandinDriver::signalOutputReady() {
    drexstandin_driver::Locker lock(m_lock);
    if (!m_initialized)
        return kDrexNotPresent;
    if (m_settings.fails(DrexStandinSettings::kFailSignalOutputReady)) {
        ++m_readyRefused;
        return kDrexInvalidMode;
    }
    ++m_readyTaken;
    // Plays the pending half now instead of at the next switch. deliver clears m_pendingOpen, so
    // neither a second signal nor the next switch plays the same half again.
    if (m_streaming && m_pendingOpen)
        deliver(m_pendingHalf, true);
    return kDrexOk;
}

int32_t DREX_THISCALL DrexStandinDriver::reserved10() {
    return kDrexInvalidMode;
}

int32_t DREX_THISCALL DrexStandinDriver::reserved12() {
    return kDrexInvalidMode;
}

int32_t DREX_THISCALL DrexStandinDriver::reserved15() {
    return kDrexInvalidMode;
}

int32_t DREX_THISCALL DrexStandinDriver::reserved16() {
    return kDrexInvalidMode;
}

int32_t DREX_THISCALL DrexStandinDriver::reserved22() {
    return kDrexInvalidMode;
}

// ---- streaming ----

void DrexStandinDriver::openOutput() {
    // The number of monitored outputs, capped at those that exist.
    const int32_t monitored = m_settings.monitor < m_settings.outputs ? m_settings.monitor : m_settings.outputs;
    m_monitor.assign((size_t)monitored, -1);
    for (int32_t k = 0; k < monitored; ++k)
        m_monitor[(size_t)k] = m_outputIndex[(size_t)k];
    // Interleaved, one float per monitored output in each frame.
    m_mix.assign((size_t)monitored * m_frames, 0.0f);
    const int32_t rate = (int32_t)std::lrint(pacingRate());
    // Without a sink the captures still work, as deliver fills them separately.
    if (monitored <= 0 || m_settings.output == DrexStandinSettings::kOutputNone)
        return;
    if (m_settings.output == DrexStandinSettings::kOutputWave)
        m_sink.openWaveOut(rate, monitored, m_frames);
    else
        m_sink.openWavFile(m_settings.wavPath, rate, monitored);
}

// Called with the lock held: the half is played.
void DrexStandinDriver::deliver(int32_t half, bool onReady) {
    // Cleared first, which is what makes a half count as delivered once.
    m_pendingOpen = false;
    ++m_delivered;
    if (onReady)
        ++m_deliveredOnReady;
    // The capture stops at its limit while m_delivered goes on counting, so the two may differ.
    if (m_capturedBlocks < m_settings.captureBlocks) {
        ++m_capturedBlocks;
        // Bit 0 is the half and bit 1 tells that output-ready delivered it: half 1 on ready is 3,
        // half 0 at a switch is 0.
        m_deliveryLog.push_back(half | (onReady ? 2 : 0));
        for (Channel& channel : m_channels)
            if (!channel.isInput)
                channel.capture.insert(channel.capture.end(), channel.half[half].begin(), channel.half[half].end());
    }
    if (m_sink.isOpen()) {
        const size_t monitored = m_monitor.size();
        for (size_t k = 0; k < monitored; ++k) {
            const int32_t index = m_monitor[k];
            // A monitored output without a host buffer is written as silence, so that the other
            // channels keep their places in the frame.
            if (index < 0) {
                for (int32_t frame = 0; frame < m_frames; ++frame)
                    m_mix[(size_t)frame * monitored + k] = 0.0f;
                continue;
            }
            const Channel& channel = m_channels[(size_t)index];
            const uint8_t* sample = channel.half[half].data();
            for (int32_t frame = 0; frame < m_frames; ++frame, sample += channel.bytesPerSample)
                m_mix[(size_t)frame * monitored + k] = DrexStandinSampleFormat::decode(channel.sampleType, sample);
        }
        m_sink.write(m_mix.data(), m_frames);
    }
    // Wakes waitDelivered, which waits on the same variable.
    WakeAllConditionVariable(&m_changed);
}

DWORD WINAPI DrexStandinDriver::threadEntry(void* self) {
    ((DrexStandinDriver*)self)->run();
    return 0;
}

// The driver thread's loop: wait for the pace, play the pending half, then hand the other one to
// the host. The lock is held throughout, except inside the condition waits and the host's
// callback.
void DrexStandinDriver::run() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    // The first deadline is the present, so with the timer the first switch comes at once.
    double deadline = drexstandin_driver::secondsNow();
    EnterCriticalSection(&m_lock);
    for (;;) {
        // Wait for the next switch: a step of the manual clock, or the end of the present block.
        if (m_settings.manualClock) {
            // Checked in a loop because m_changed also wakes for deliveries and finished steps.
            while (!m_stop && m_stepsRequested == 0)
                SleepConditionVariableCS(&m_changed, &m_lock, INFINITE);
            if (m_stop)
                break;
            --m_stepsRequested;
        } else if (m_sink.isWaveOut()) {
            // The device's pace: switch as soon as one of its buffers is free for the coming block.
            while (!m_stop && m_sink.freeWaveBlocks() == 0)
                SleepConditionVariableCS(&m_changed, &m_lock, 2);
            if (m_stop)
                break;
        } else {
            while (!m_stop) {
                const double wait = deadline - drexstandin_driver::secondsNow();
                if (wait <= 0.0)
                    break;
                // Rounded up to whole milliseconds, so that 0.3 ms left sleeps for 1 instead of
                // spinning on 0. After any early wake the loop works out the rest anew.
                SleepConditionVariableCS(&m_changed, &m_lock, (DWORD)std::ceil(wait * 1000.0));
            }
            if (m_stop)
                break;
            const double period = m_frames / pacingRate();
            // Added to the old deadline rather than to the present, so small delays do not add up.
            // With 441 frames at 44100 Hz the period is 10 ms, and the pace starts afresh once the
            // thread is more than 40 ms past the new deadline.
            deadline += period;
            const double now = drexstandin_driver::secondsNow();
            if (now - deadline > 4.0 * period)  // fell far behind: resume the pace from now
                deadline = now + period;
        }

        // Switch: the half handed out before is played now unless output-ready delivered it.
        if (m_pendingOpen)
            deliver(m_pendingHalf, false);
        // startStreaming resets m_nextHalf, so each start begins with half 0 and then alternates.
        const int32_t half = m_nextHalf;
        m_nextHalf ^= 1;
        // Taken before the count goes up, so the first switch is at 0 and, with 256 frames, the
        // third at 512. The casts make the product 64 bits wide.
        m_position = (uint64_t)m_switchesSinceStart * (uint64_t)m_frames;
        // With the manual clock the time follows from the position and is the same in each run:
        // frame 44100 at 44100 Hz gives 1000000000 ns.
        if (m_settings.manualClock)
            m_stamp = (uint64_t)((double)m_position * 1.0e9 / pacingRate());
        else
            m_stamp = (uint64_t)(drexstandin_driver::secondsNow() * 1.0e9);
        ++m_switchesSinceStart;
        ++m_switches;
        m_lastHalf = half;
        m_pendingHalf = half;
        m_pendingOpen = true;
        // What the callback needs is copied to locals, as the members may not be read once the
        // lock is released.
        DrexHostCallbacks* callbacks = m_callbacks;
        const bool withTime = m_settings.timeInfo && callbacks->bufferReadyWithTime;
        const int32_t processNow = m_settings.processNow;
        DrexTimeRecord record;
        memset(&record, 0, sizeof(record));
        record.systemTime = drexstandin_driver::split64(m_stamp);
        record.samplePosition = drexstandin_driver::split64(m_position);
        // The host may call back into the driver, for instance to signal output-ready or to stop,
        // and other threads may go on meanwhile.
        LeaveCriticalSection(&m_lock);

        bool mismatch = false;
        if (withTime) {
            const DrexTimeRecord* answer = callbacks->bufferReadyWithTime(&record, half, processNow);
            // Null or a record with different bytes counts as a mismatch; handing back the same
            // record passes.
            mismatch = !answer || memcmp(answer, &record, sizeof(record)) != 0;
        } else if (callbacks->bufferReady) {
            callbacks->bufferReady(half, processNow);
        }

        EnterCriticalSection(&m_lock);
        if (withTime) {
            ++m_timeRecords;
            if (mismatch)
                ++m_timeMismatches;
        }
        // Raised after the host has returned, so step does not report a switch whose callback is
        // still running.
        ++m_stepsDone;
        WakeAllConditionVariable(&m_changed);
    }
    LeaveCriticalSection(&m_lock);
}

// ---- test hooks ----

int32_t DrexStandinDriver::step(int32_t count) {
    drexstandin_driver::Locker lock(m_lock);
    // On the driver thread this would wait for itself, and without the manual clock nobody would
    // take the requested steps.
    if (count <= 0 || !m_streaming || m_stop || !m_settings.manualClock || GetCurrentThreadId() == m_threadId)
        return 0;
    const int64_t target = m_stepsDone + count;
    m_stepsRequested += count;
    WakeAllConditionVariable(&m_changed);
    while (m_stepsDone < target && m_streaming && !m_stop)
        SleepConditionVariableCS(&m_changed, &m_lock, INFINITE);
    // A stop can end the wait early: if 2 of 5 steps were done, 3 are missing and the answer is 2.
    const int64_t missing = target - m_stepsDone;
    return missing > 0 ? count - (int32_t)missing : count;
}

// Waits for the total since the buffers were created, not for further deliveries from now. It
// answers that total on a timeout too, so the caller must compare it. A negative timeout counts as
// 0.
int32_t DrexStandinDriver::waitDelivered(int32_t count, int32_t timeoutMs) {
    drexstandin_driver::Locker lock(m_lock);
    const ULONGLONG end = GetTickCount64() + (ULONGLONG)(timeoutMs > 0 ? timeoutMs : 0);
    while (m_delivered < count) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            break;
        SleepConditionVariableCS(&m_changed, &m_lock, (DWORD)(end - now));
    }
    return m_delivered;
}

void DrexStandinDriver::getState(DrexStandinState& state) {
    // One lock over the whole copy, so the stream's counters belong to the same moment.
    drexstandin_driver::Locker lock(m_lock);
    state.instancesCreated = (int32_t)drexstandin_driver::globals().created;
    state.instancesAlive = (int32_t)drexstandin_driver::globals().alive;
    state.initializeCalls = m_initializeCalls;
    state.initialized = m_initialized;
    state.buffersCreated = !m_channels.empty();
    state.streaming = m_streaming;
    state.outputOpen = m_streaming && m_sink.isOpen();
    state.inputs = m_settings.inputs;
    state.outputs = m_settings.outputs;
    state.framesPerHalf = m_frames;
    state.slotCount = (int32_t)m_slots.size();
    state.sampleRate = m_rate;
    state.lastRequestedRate = m_lastRequestedRate;
    state.switches = m_switches;
    state.delivered = m_delivered;
    state.deliveredOnReady = m_deliveredOnReady;
    state.outputReadyTaken = m_readyTaken;
    state.outputReadyRefused = m_readyRefused;
    state.lastHalf = m_lastHalf;
    state.timeRecordsSent = m_timeRecords;
    state.timeAnswerMismatches = m_timeMismatches;
    memcpy(state.hostSupports, m_hostSupports, sizeof(state.hostSupports));
    state.hostVersion = m_hostVersion;
    state.startCalls = m_startCalls;
    state.stopCalls = m_stopCalls;
    state.createBuffersCalls = m_createCalls;
    state.releaseBuffersCalls = m_releaseCalls;
    state.changeRateCalls = m_changeRateCalls;
    state.controlPanelCalls = m_panelCalls;
    drexstandin_driver::copyText(state.name, sizeof(state.name), m_name);
}

// Answers the full size in bytes even when the buffer is smaller or null, so a caller can ask for
// the size first. The bytes are in the channel's own sample format. -1 means no such output or no
// buffer for it.
int32_t DrexStandinDriver::copyCapture(int32_t channel, void* buffer, int32_t size) {
    drexstandin_driver::Locker lock(m_lock);
    if (channel < 0 || (size_t)channel >= m_outputIndex.size() || m_outputIndex[(size_t)channel] < 0)
        return -1;
    const std::vector<uint8_t>& capture = m_channels[(size_t)m_outputIndex[(size_t)channel]].capture;
    if (buffer && size > 0)
        memcpy(buffer, capture.data(), capture.size() < (size_t)size ? capture.size() : (size_t)size);
    return (int32_t)capture.size();
}

// Copies as many entries as fit but answers the full number, like copyCapture; null entries just
// ask for it.
int32_t DrexStandinDriver::copyDeliveryLog(int32_t* entries, int32_t maximum) {
    drexstandin_driver::Locker lock(m_lock);
    for (int32_t i = 0; entries && i < maximum && (size_t)i < m_deliveryLog.size(); ++i)
        entries[i] = m_deliveryLog[(size_t)i];
    return (int32_t)m_deliveryLog.size();
}

int32_t DrexStandinDriver::copySlots(DrexBufferSlot* slots, int32_t maximum) {
    drexstandin_driver::Locker lock(m_lock);
    for (int32_t i = 0; slots && i < maximum && (size_t)i < m_slots.size(); ++i)
        slots[i] = m_slots[(size_t)i];
    return (int32_t)m_slots.size();
}

int32_t DrexStandinDriver::sendMessage(int32_t selector, int32_t value, void* message, double* opt, int32_t* answer) {
    DrexHostCallbacks* callbacks = nullptr;
    {
        // The lock covers fetching the pointer and not the call, so the host can use the driver
        // while it answers.
        drexstandin_driver::Locker lock(m_lock);
        callbacks = m_callbacks;
    }
    if (!callbacks || !callbacks->message)
        return -1;
    const int32_t result = callbacks->message(selector, value, message, opt);
    // The host's answer comes back separately, because the return value tells just whether there
    // was a host to ask.
    if (answer)
        *answer = result;
    return 0;
}

int32_t DrexStandinDriver::reportSampleRate(double rate) {
    DrexHostCallbacks* callbacks = nullptr;
    {
        drexstandin_driver::Locker lock(m_lock);
        callbacks = m_callbacks;
        if (!callbacks || !callbacks->sampleRateChanged)
            return -1;
        // Set before the host is told, so a host that asks for the rate from inside the callback
        // gets the new one. Without a callback the rate stays as it was.
        m_rate = rate;
    }
    callbacks->sampleRateChanged(rate);
    return 0;
}
