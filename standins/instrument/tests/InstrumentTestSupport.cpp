#include "standins/instrument/tests/InstrumentTestSupport.h"

#include <cstring>
#include <mutex>

namespace instrument_test {

ZolMainEntry LoadedModule::entry(const char* name) const
{
    return handle ? reinterpret_cast<ZolMainEntry>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

ZolMainEntry LoadedModule::hostEntry(std::string* nameOut) const
{
    for (const char* name : kZolEntryNames)
        if (ZolMainEntry e = entry(name))
        {
            if (nameOut)
                *nameOut = name;
            return e;
        }
    return nullptr;
}

LoadedModule loadModule(const char* fileName)
{
    LoadedModule m;
    m.handle = LoadLibraryA(fileName);
    if (m.handle)
    {
        auto proc = reinterpret_cast<ZolInstrumentHookProc>(
            reinterpret_cast<void*>(GetProcAddress(m.handle, kZolInstrumentHookName)));
        m.hook = proc ? proc() : nullptr;
    }
    return m;
}

const LoadedModule& instrument()
{
    static const LoadedModule m = loadModule("Orbelune.dll");
    return m;
}

// Test host.

ZolTimeInfo TestHost::timeInfo;
std::string TestHost::chunkFile;
bool TestHost::timeInfoAvailable = true;

namespace {

std::mutex& hostLock()
{
    static std::mutex m;
    return m;
}

std::vector<HostCall>& hostCalls()
{
    static std::vector<HostCall> calls;
    return calls;
}

int32_t hostAnswer(int32_t opcode, int32_t value, void* ptr)
{
    (void)value;
    switch (opcode)
    {
    case kZolHostVersion: return kZolHostVersionAnswer;
    case kZolHostGetTimeInfo:
        return TestHost::timeInfoAvailable ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(&TestHost::timeInfo))
                                           : 0;
    case kZolHostReserved24: return 1;
    case kZolHostVendorName:
        if (!ptr)
            return 0;
        std::memcpy(ptr, "Ravelmont", 10);
        return 1;
    case kZolHostProductName:
        if (!ptr)
            return 0;
        std::memcpy(ptr, "Zol SL Slave", 13);
        return 1;
    case kZolHostVendorVersion: return kZolHostVendorVersionAnswer;
    case kZolHostCanDo:
    {
        if (!ptr)
            return 0;
        const char* text = static_cast<const char*>(ptr);
        for (const char* known : {kZolCanSendEvents, kZolCanSendMidiEvent, kZolCanReceiveEvents,
                                  kZolCanReceiveMidiEvent, ""})
            if (std::strcmp(text, known) == 0)
                return 1;
        return 0;
    }
    case kZolHostReserved38: return 1;
    case kZolHostChunkFilePath:
        if (!ptr || TestHost::chunkFile.empty())
            return 0;
        std::memset(ptr, 0, kZolChunkFilePathSize);
        std::strncpy(static_cast<char*>(ptr), TestHost::chunkFile.c_str(), kZolChunkFilePathSize - 1);
        return 1;
    default: return 0;
    }
}

} // namespace

int32_t ZOL_CALL TestHost::callback(ZolEffect* effect, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                    float opt)
{
    int32_t answer = hostAnswer(opcode, value, ptr);
    std::lock_guard<std::mutex> l(hostLock());
    hostCalls().push_back(HostCall{effect, opcode, index, value, ptr, opt, GetCurrentThreadId(), answer});
    return answer;
}

void TestHost::reset()
{
    std::lock_guard<std::mutex> l(hostLock());
    hostCalls().clear();
    std::memset(&timeInfo, 0, sizeof(timeInfo));
    timeInfo.sampleRate = 48000.0;
    timeInfo.tempo = 120.0;
    timeInfo.sigNumerator = 4;
    timeInfo.sigDenominator = 4;
    timeInfo.reserved72[1] = 30;
    chunkFile.clear();
    timeInfoAvailable = true;
}

std::vector<HostCall> TestHost::calls(int32_t opcode)
{
    std::lock_guard<std::mutex> l(hostLock());
    std::vector<HostCall> out;
    for (const HostCall& c : hostCalls())
        if (opcode < 0 || c.opcode == opcode)
            out.push_back(c);
    return out;
}

// Structured-exception guard: a record on the thread's fs:[0] chain whose handler jumps back into
// runGuarded, which unlinks the record again.

namespace {

struct GuardFrame
{
    GuardFrame* next;
    void* handler;
    void* jump[5];
    DWORD code;
};

GuardFrame* chainTop()
{
    GuardFrame* top;
    __asm__ __volatile__("movl %%fs:0, %0" : "=r"(top));
    return top;
}

void setChainTop(GuardFrame* top) { __asm__ __volatile__("movl %0, %%fs:0" : : "r"(top) : "memory"); }

extern "C" EXCEPTION_DISPOSITION __cdecl instrumentTestGuardHandler(EXCEPTION_RECORD* record, void* frame,
                                                                   CONTEXT* context, void* dispatcher)
{
    (void)context;
    (void)dispatcher;
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    GuardFrame* g = static_cast<GuardFrame*>(frame);
    g->code = record->ExceptionCode;
    __builtin_longjmp(g->jump, 1);
}

} // namespace

__attribute__((noinline)) DWORD runGuarded(void (*fn)(void*), void* context)
{
    volatile GuardFrame frame;
    GuardFrame* g = const_cast<GuardFrame*>(&frame);
    g->code = 0;
    g->handler = reinterpret_cast<void*>(instrumentTestGuardHandler);
    g->next = chainTop();
    if (__builtin_setjmp(g->jump) == 0)
    {
        setChainTop(g);
        fn(context);
    }
    setChainTop(g->next);
    return g->code;
}

// Log helpers.

std::vector<ZolInstrumentLogEntry> readLog(const ZolInstrumentHook* hook)
{
    std::vector<ZolInstrumentLogEntry> out(hook->logCount());
    out.resize(hook->readLog(0, out.data(), static_cast<int32_t>(out.size())));
    return out;
}

std::vector<ZolInstrumentEventCopy> readEvents(const ZolInstrumentHook* hook)
{
    std::vector<ZolInstrumentEventCopy> out(hook->eventCount());
    out.resize(hook->readEvents(0, out.data(), static_cast<int32_t>(out.size())));
    return out;
}

std::vector<ZolInstrumentLogEntry> entriesOf(const std::vector<ZolInstrumentLogEntry>& log, int32_t kind,
                                             int32_t opcode)
{
    std::vector<ZolInstrumentLogEntry> out;
    for (const ZolInstrumentLogEntry& e : log)
        if (e.kind == kind && (opcode < 0 || e.opcode == opcode))
            out.push_back(e);
    return out;
}

// Fixture.

void InstrumentFixture::SetUp()
{
    ASSERT_NE(instrument().handle, nullptr) << "Orbelune.dll did not load";
    ASSERT_NE(instrument().hook, nullptr);
    hook()->reset();
    TestHost::reset();
}

void InstrumentFixture::TearDown()
{
    if (!instrument().hook)
        return;
    hook()->reset();
    for (ZolEffect* e : made)
        e->dispatcher(e, kZolOpClose, 0, 0, nullptr, 0.0f);
    made.clear();
}

void InstrumentFixture::configure(const char* text) { ASSERT_GE(hook()->configure(text), 0) << text; }

ZolEffect* InstrumentFixture::create(const char* config)
{
    if (config)
    {
        EXPECT_GE(hook()->configure(config), 0) << config;
    }
    ZolMainEntry entry = instrument().entry("ZOLPluginMain");
    ZolEffect* e = entry ? entry(TestHost::callback) : nullptr;
    if (e)
        made.push_back(e);
    return e;
}

int32_t InstrumentFixture::dispatch(ZolEffect* e, int32_t opcode, int32_t index, int32_t value, void* ptr, float opt)
{
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

ZolInstrumentState InstrumentFixture::state(ZolEffect* e)
{
    ZolInstrumentState s;
    std::memset(&s, 0, sizeof(s));
    EXPECT_EQ(hook()->getState(e, &s), 1);
    return s;
}

EventBlock::EventBlock()
{
    std::memset(&block, 0, sizeof(block));
    std::memset(events, 0, sizeof(events));
    for (int32_t i = 0; i < 64; i++)
    {
        events[i].type = kZolEventTypeMidi;
        events[i].recordSize = kZolMidiEventRecordSize;
        block.events[i] = &events[i];
    }
}

void EventBlock::add(int32_t frameOffset, uint8_t status, uint8_t data1, uint8_t data2)
{
    ZolMidiEvent& e = events[block.count++];
    e.frameOffset = frameOffset;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
}

} // namespace instrument_test
