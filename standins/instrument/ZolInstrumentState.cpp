/*
 * Holds what the effects of the module share with the test that drives them: the switches, the
 * call log with its event copies, and the list of effects. One critical section guards these
 * between attach and detach; most functions take it briefly, while a ConfigAccess keeps it as long
 * as it lives. Instrument code fills an entry from makeEntry, stores it with appendLog and can
 * complete it later with updateLog, and the test reads copies through the table from testHook.
 * Clearing the log starts a new generation, which cuts off references taken before.
 */
#include "standins/instrument/ZolInstrumentState.h"

#include "standins/instrument/ZolInstrument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zolinst {

namespace {

const int32_t kMaxLogEntries = 65536;
const int32_t kMaxEventCopies = 1 << 20;

struct ModuleState
{
    // The owning thread may enter a critical section again, and the code relies on it: a thread
    // with a live ConfigAccess can still call takeFault or appendLog, which lock once more.
    CRITICAL_SECTION lock;
    HINSTANCE instance = nullptr;
    Config* config = nullptr;
    bool fileApplied = false;
    std::vector<ZolInstrumentLogEntry> log;
    std::vector<ZolInstrumentEventCopy> events;
    int32_t dropped = 0;
    uint32_t generation = 1;
    std::vector<Instrument*> instruments;
    int32_t instanceCounter = 0;
};

ModuleState* gState = nullptr;

ModuleState& state()
{
    // DllMain makes the state; a static fallback keeps direct calls safe should it not have run.
    if (!gState)
    {
        gState = new ModuleState;
        InitializeCriticalSection(&gState->lock);
    }
    return *gState;
}

struct Locked
{
    Locked() { EnterCriticalSection(&state().lock); }
    ~Locked() { LeaveCriticalSection(&state().lock); }
};

void applyConfigFile(Config& cfg)
{
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("ZOL_INSTRUMENT_CONFIG", path, sizeof(path));
    // The answer is 0 for an unset or empty variable and the needed size for a path that does not
    // fit; in both cases the switches stay as they are.
    if (n == 0 || n >= sizeof(path))
        return;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return;
    std::string text;
    char buffer[1024];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, got);
    std::fclose(f);
    applyConfigText(cfg, text.c_str());
}

// The caller must hold the lock for as long as it uses the reference. As fileApplied is never
// cleared, hookReset ends with plain defaults even when it is the first user: the file is applied
// and then overwritten.
Config& configLocked()
{
    ModuleState& s = state();
    if (!s.config)
        s.config = new Config;
    if (!s.fileApplied)
    {
        s.fileApplied = true;
        applyConfigFile(*s.config);
    }
    return *s.config;
}

// Test hook functions.

int32_t ZOL_CALL hookConfigure(const char* text)
{
    Locked l;
    return applyConfigText(configLocked(), text);
}

void ZOL_CALL hookReset()
{
    {
        Locked l;
        configLocked() = Config();
    }
    clearLog();
}

void ZOL_CALL hookClearLog() { clearLog(); }

int32_t ZOL_CALL hookLogCount()
{
    Locked l;
    return static_cast<int32_t>(state().log.size());
}

int32_t ZOL_CALL hookReadLog(int32_t first, ZolInstrumentLogEntry* out, int32_t max)
{
    Locked l;
    const std::vector<ZolInstrumentLogEntry>& log = state().log;
    int32_t n = 0;
    // With 10 entries, first 8 and max 5, positions 8 and 9 are copied and the answer is 2. A
    // negative first or a null out copies nothing.
    for (int32_t i = first; out && i >= 0 && i < static_cast<int32_t>(log.size()) && n < max; i++)
        out[n++] = log[i];
    return n;
}

int32_t ZOL_CALL hookEventCount()
{
    Locked l;
    return static_cast<int32_t>(state().events.size());
}

int32_t ZOL_CALL hookReadEvents(int32_t first, ZolInstrumentEventCopy* out, int32_t max)
{
    Locked l;
    const std::vector<ZolInstrumentEventCopy>& events = state().events;
    int32_t n = 0;
    for (int32_t i = first; out && i >= 0 && i < static_cast<int32_t>(events.size()) && n < max; i++)
        out[n++] = events[i];
    return n;
}

int32_t ZOL_CALL hookDropped()
{
    Locked l;
    return state().dropped;
}

int32_t ZOL_CALL hookGetState(ZolEffect* effect, ZolInstrumentState* out)
{
    Instrument* inst = findInstrument(effect);
    if (!inst || !out)
        return 0;
    inst->describe(*out);
    return 1;
}

} // namespace

void moduleAttach(HINSTANCE instance) { state().instance = instance; }

void moduleDetach()
{
    if (!gState)
        return;
    // The effects go first, while the switches, the log and the lock still exist. No lock is taken
    // here, so no other thread may still be using the module.
    for (Instrument* inst : gState->instruments)
        inst->destroyAtUnload();
    gState->instruments.clear();
    delete gState->config;
    DeleteCriticalSection(&gState->lock);
    delete gState;
    gState = nullptr;
}

HINSTANCE moduleInstance() { return state().instance; }

// Keeps the lock until destruction, so several switches can be read as one consistent set. Do not
// call raiseFault meanwhile: the abandoned call would leave the lock taken.
ConfigAccess::ConfigAccess()
{
    EnterCriticalSection(&state().lock);
    cfg = &configLocked();
}

ConfigAccess::~ConfigAccess() { LeaveCriticalSection(&state().lock); }

void resetConfig() { hookReset(); }

int32_t takeFault(const char* point)
{
    Locked l;
    std::map<std::string, FaultSwitch>& faults = configLocked().faults;
    auto it = faults.find(point);
    if (it == faults.end() || it->second.kind == kFaultNone)
        return kFaultNone;
    FaultSwitch& sw = it->second;
    // Only calls made while the point is armed count. With skip 1 the first call compares 0 < 1
    // and passes; the second compares 1 < 1 and answers the kind.
    return sw.seen++ < sw.skip ? kFaultNone : sw.kind;
}

void raiseFault(int32_t kind, const char* point, int32_t instance)
{
    if (kind == kFaultNone)
        return;
    ZolInstrumentLogEntry e = makeEntry(kZolLogFault, instance);
    e.value = kind;
    setEntryText(e, point);
    appendLog(e);
    // No lock is held from here on: the host recovers by abandoning this call.
    if (kind == kFaultAccessViolation)
    {
        // The volatile qualifiers keep the compiler from removing the write or drawing conclusions
        // from the null value, so the access really happens.
        static volatile int32_t* volatile nowhere = nullptr;
        *nowhere = 0x0BAD;
    }
    RaiseException(kZolInstrumentFaultCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

ZolInstrumentLogEntry makeEntry(int32_t kind, int32_t instance)
{
    ZolInstrumentLogEntry e;
    std::memset(&e, 0, sizeof(e));
    e.kind = kind;
    e.threadId = GetCurrentThreadId();
    e.instance = instance;
    // Both fields use -1 for "none" because 0 is a valid size and a valid position.
    e.dataSize = -1;
    e.firstEvent = -1;
    return e;
}

void setEntryText(ZolInstrumentLogEntry& e, const char* text)
{
    // Text shares its memory with the time record, so an entry can carry only one of them. At most
    // 263 characters are copied, which leaves the final zero in place.
    std::memset(e.text, 0, sizeof(e.text));
    if (text)
        std::strncpy(e.text, text, sizeof(e.text) - 1);
}

uint32_t hashBytes(const void* data, int32_t size)
{
    uint32_t h = 2166136261u;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; p && i < size; i++)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// When the log is full, the reference keeps its index of -1 and a later updateLog does nothing.
LogRef appendLog(ZolInstrumentLogEntry& e)
{
    Locked l;
    ModuleState& s = state();
    LogRef ref;
    if (static_cast<int32_t>(s.log.size()) >= kMaxLogEntries)
    {
        s.dropped++;
        return ref;
    }
    e.sequence = static_cast<int32_t>(s.log.size());
    s.log.push_back(e);
    ref.generation = s.generation;
    ref.index = e.sequence;
    return ref;
}

// The generation protects newer entries: if a call logged at position 3 returns after a clear,
// position 3 may already belong to another call and must not be overwritten.
void updateLog(const LogRef& ref, const ZolInstrumentLogEntry& e)
{
    Locked l;
    ModuleState& s = state();
    if (ref.index < 0 || ref.generation != s.generation || ref.index >= static_cast<int32_t>(s.log.size()))
        return;
    s.log[ref.index] = e;
    s.log[ref.index].sequence = ref.index;
}

// One lock spans the whole block, so event i of the block is found at firstEvent + i. A null event
// still takes a place, with type -1, to keep that true; a null block is logged with the value -1.
void appendEventBlock(ZolInstrumentLogEntry& e, const ZolEventBlock* block)
{
    Locked l;
    ModuleState& s = state();
    e.value = block ? block->count : -1;
    e.firstEvent = static_cast<int32_t>(s.events.size());
    e.storedEvents = 0;
    for (int32_t i = 0; block && i < block->count; i++)
    {
        if (static_cast<int32_t>(s.events.size()) >= kMaxEventCopies)
            break;
        ZolInstrumentEventCopy c;
        std::memset(&c, 0, sizeof(c));
        const ZolMidiEvent* ev = block->events[i];
        if (ev)
        {
            c.type = ev->type;
            c.recordSize = ev->recordSize;
            c.frameOffset = ev->frameOffset;
            c.status = ev->status;
            c.data1 = ev->data1;
            c.data2 = ev->data2;
            bool zero = true;
            for (uint8_t b : ev->zero12)
                zero = zero && b == 0;
            for (uint8_t b : ev->zero27)
                zero = zero && b == 0;
            c.reservedZero = zero ? 1 : 0;
        }
        else
        {
            c.type = -1;
        }
        s.events.push_back(c);
        e.storedEvents++;
    }
    if (static_cast<int32_t>(s.log.size()) >= kMaxLogEntries)
    {
        s.dropped++;
        return;
    }
    e.sequence = static_cast<int32_t>(s.log.size());
    s.log.push_back(e);
}

void clearLog()
{
    Locked l;
    ModuleState& s = state();
    s.log.clear();
    s.events.clear();
    s.dropped = 0;
    s.generation++;
}

// Single instruments are not taken out again, so the pointer must stay valid until moduleDetach
// has called destroyAtUnload on it.
void registerInstrument(Instrument* inst)
{
    Locked l;
    state().instruments.push_back(inst);
}

int32_t nextInstanceNumber()
{
    Locked l;
    return ++state().instanceCounter;
}

Instrument* findInstrument(ZolEffect* effect)
{
    Locked l;
    for (Instrument* inst : state().instruments)
        if (inst->effect() == effect)
            return inst;
    return nullptr;
}

const ZolInstrumentHook* testHook()
{
    // The functions must stand in the order in which ZolInstrumentHook declares its members, as
    // several share a signature and a swap would compile.
    static const ZolInstrumentHook hook = {
        kZolInstrumentHookVersion, sizeof(ZolInstrumentHook), hookConfigure, hookReset, hookClearLog,
        hookLogCount, hookReadLog, hookEventCount, hookReadEvents, hookDropped, hookGetState};
    return &hook;
}

} // namespace zolinst
