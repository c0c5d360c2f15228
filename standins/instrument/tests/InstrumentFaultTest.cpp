// Failure switches: structured exceptions raised at each guarded point, skip counts, and the host calls
// 14 and 6 made at a chosen moment (also from another thread).
#include "platform/crashlog/tests/FTestFaults.h"
#include "standins/instrument/tests/InstrumentTestSupport.h"

#include <cstring>
#include <functional>

namespace instrument_test {
namespace {

int32_t callDispatcher(ZolEffect* e, int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                       float opt = 0.0f)
{
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

class InstrumentFaults : public InstrumentFixture
{
protected:
    // Runs the action under the guard; answers the exception code.
    DWORD provoke(const std::function<void()>& action) { return guarded([&] { action(); }); }
};

TEST_F(InstrumentFaults, EachPointRaisesBothKindsOfFault)
{
    struct Point
    {
        const char* name;
        std::function<void(ZolEffect*)> action;
    };
    static float outA[8], outB[8];
    static float* outs[2] = {outA, outB};
    const Point points[] = {
        {"op.0", [](ZolEffect* e) { callDispatcher(e, kZolOpOpen); }},
        {"op.10", [](ZolEffect* e) { callDispatcher(e, kZolOpSetSampleRate, 0, 0, nullptr, 44100); }},
        {"op.11", [](ZolEffect* e) { callDispatcher(e, kZolOpSetBlockSize, 0, 1024); }},
        {"op.51", [](ZolEffect* e) {
             callDispatcher(e, kZolOpCanDo, 0, 0, const_cast<char*>(kZolCanReceiveMidiEvent));
         }},
        {"op.2", [](ZolEffect* e) { callDispatcher(e, kZolOpSetProgram, 0, 1); }},
        {"op.23", [](ZolEffect* e) {
             void* data = nullptr;
             callDispatcher(e, kZolOpGetChunk, 1, 1, &data);
         }},
        {"op.24", [](ZolEffect* e) {
             static char junk[8];
             callDispatcher(e, kZolOpSetChunk, 1, 8, junk);
         }},
        {"op.59", [](ZolEffect* e) { callDispatcher(e, kZolOpEditorKeyDown, 'a', 0x41); }},
        {"setParameter", [](ZolEffect* e) { e->setParameter(e, 0, 0.5f); }},
        {"getParameter", [](ZolEffect* e) { e->getParameter(e, 0); }},
        {"process", [](ZolEffect* e) { e->processOverwriting(e, nullptr, outs, 8); }},
    };
    const char* kinds[] = {"raise", "av"};
    ZolEffect* e = create("outputs=2");
    ASSERT_NE(e, nullptr);
    for (const Point& p : points)
        for (const char* kind : kinds)
        {
            SCOPED_TRACE(std::string(p.name) + " " + kind);
            hook()->clearLog();
            configure((std::string("fault.") + p.name + "=" + kind).c_str());
            DWORD code = provoke([&] { p.action(e); });
            if (std::strcmp(kind, "raise") == 0)
                EXPECT_EQ(code, kZolInstrumentFaultCode);
            else
                EXPECT_TRUE(testfaults::isAccessFault(code)) << std::hex << code;
            std::vector<ZolInstrumentLogEntry> faults = entriesOf(log(), kZolLogFault);
            ASSERT_EQ(faults.size(), 1u);
            EXPECT_STREQ(faults[0].text, p.name);

            // Switched off again, the same call passes and the instrument still works.
            configure((std::string("fault.") + p.name + "=none").c_str());
            EXPECT_EQ(provoke([&] { p.action(e); }), 0u);
        }
    // A faulted dispatcher call is logged but never completed.
    hook()->clearLog();
    configure("fault.op.2=raise");
    provoke([&] { dispatch(e, kZolOpSetProgram, 0, 3); });
    std::vector<ZolInstrumentLogEntry> calls = entriesOf(log(), kZolLogDispatch, kZolOpSetProgram);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].completed, 0);
    EXPECT_NE(dispatch(e, kZolOpGetProgram), 3);
}

TEST_F(InstrumentFaults, EntryFaultRaisesAfterTheEntryIsLogged)
{
    for (const char* kind : {"raise", "av"})
    {
        hook()->reset();
        configure((std::string("fault.entry=") + kind).c_str());
        ZolEffect* e = reinterpret_cast<ZolEffect*>(1);
        ZolMainEntry entry = instrument().entry("ZOLPluginMain");
        DWORD code = provoke([&] { e = entry(TestHost::callback); });
        EXPECT_NE(code, 0u) << kind;
        EXPECT_EQ(e, reinterpret_cast<ZolEffect*>(1)) << "the entry never returned";
        std::vector<ZolInstrumentLogEntry> l = log();
        EXPECT_EQ(entriesOf(l, kZolLogEntry).size(), 1u);
        ASSERT_EQ(entriesOf(l, kZolLogFault).size(), 1u);
        EXPECT_STREQ(entriesOf(l, kZolLogFault)[0].text, "entry");
    }
}

TEST_F(InstrumentFaults, SkipLetsTheFirstCallsPass)
{
    ZolEffect* e = create("fault.setParameter=raise; fault.setParameter.skip=2");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(provoke([&] { e->setParameter(e, 0, 0.1f); }), 0u);
    EXPECT_EQ(provoke([&] { e->setParameter(e, 0, 0.2f); }), 0u);
    EXPECT_EQ(provoke([&] { e->setParameter(e, 0, 0.3f); }), kZolInstrumentFaultCode);
    EXPECT_EQ(provoke([&] { e->setParameter(e, 0, 0.4f); }), kZolInstrumentFaultCode);
    EXPECT_EQ(e->getParameter(e, 0), 0.2f);
    // Setting the switch again starts counting anew.
    configure("fault.setParameter.skip=1");
    EXPECT_EQ(provoke([&] { e->setParameter(e, 0, 0.5f); }), 0u);
    EXPECT_EQ(provoke([&] { e->setParameter(e, 0, 0.6f); }), kZolInstrumentFaultCode);
}

TEST_F(InstrumentFaults, HostCallsAtAChosenMoment)
{
    struct Case
    {
        const char* config;
        const char* moment;  // "entry", "open", "resume", "process", "editor"
        int32_t opcode;
        int32_t value;
        int32_t count;       // calls of that opcode over the whole sequence
    };
    const Case cases[] = {
        {"host14.at=entry", "entry", kZolHostNeedsIdle, 0, 1},
        {"host14.at=12", "resume", kZolHostNeedsIdle, 0, 1},
        {"host14.at=process", "process", kZolHostNeedsIdle, 0, 2},
        {"host14.at=never", nullptr, kZolHostNeedsIdle, 0, 0},
        {"host6.at=entry; host6.value=0", "entry", kZolHostWantsMidi, 0, 1},
        {"host6.at=25; host6.value=1", "events", kZolHostWantsMidi, 1, 1},
        {"host6.at=never", nullptr, kZolHostWantsMidi, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.config);
        hook()->reset();
        TestHost::reset();
        configure("host14.at=never; host6.at=never; outputs=2");
        ZolEffect* e = create(c.config);
        ASSERT_NE(e, nullptr);
        size_t afterEntry = TestHost::calls(c.opcode).size();
        dispatch(e, kZolOpOpen);
        size_t afterOpen = TestHost::calls(c.opcode).size();
        dispatch(e, kZolOpSuspendResume, 0, 1);
        size_t afterResume = TestHost::calls(c.opcode).size();
        EventBlock events;
        dispatch(e, kZolOpProcessEvents, 0, 0, events.get());
        size_t afterEvents = TestHost::calls(c.opcode).size();
        float a[8], b[8];
        float* outs[2] = {a, b};
        e->processOverwriting(e, nullptr, outs, 8);
        e->processAccumulating(e, nullptr, outs, 8);
        std::vector<HostCall> calls = TestHost::calls(c.opcode);
        EXPECT_EQ(static_cast<int32_t>(calls.size()), c.count);
        if (!c.moment)
            continue;
        std::string m = c.moment;
        EXPECT_EQ(afterEntry, m == "entry" ? 1u : 0u);
        EXPECT_EQ(afterOpen - afterEntry, m == "open" ? 1u : 0u);
        EXPECT_EQ(afterResume - afterOpen, m == "resume" ? 1u : 0u);
        EXPECT_EQ(afterEvents - afterResume, m == "events" ? 1u : 0u);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].effect, e);
        EXPECT_EQ(calls[0].value, c.value);
        EXPECT_EQ(calls[0].thread, GetCurrentThreadId());
        // The answer is logged.
        std::vector<ZolInstrumentLogEntry> hostLog = entriesOf(log(), kZolLogHostCall, c.opcode);
        ASSERT_EQ(hostLog.size(), calls.size());
        EXPECT_EQ(hostLog[0].result, 0);
    }
}

TEST_F(InstrumentFaults, HostCallsCanComeFromAnotherThread)
{
    ZolEffect* e = create("host14.at=0; host6.at=0; host6.value=0; hostCalls.thread=1");
    ASSERT_NE(e, nullptr);
    dispatch(e, kZolOpOpen);
    for (int32_t op : {kZolHostNeedsIdle, kZolHostWantsMidi})
    {
        std::vector<HostCall> calls = TestHost::calls(op);
        ASSERT_EQ(calls.size(), 1u) << op;
        EXPECT_NE(calls[0].thread, GetCurrentThreadId());
        EXPECT_EQ(calls[0].effect, e);
        std::vector<ZolInstrumentLogEntry> hostLog = entriesOf(log(), kZolLogHostCall, op);
        ASSERT_EQ(hostLog.size(), 1u);
        EXPECT_EQ(hostLog[0].threadId, calls[0].thread);
    }
    // The open's dispatcher entry is on the calling thread.
    std::vector<ZolInstrumentLogEntry> open = entriesOf(log(), kZolLogDispatch, kZolOpOpen);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].threadId, GetCurrentThreadId());
}

TEST_F(InstrumentFaults, DispatcherCallsFromAnotherThreadAreLoggedWithIt)
{
    ZolEffect* e = create("marker=1; outputs=2");
    ASSERT_NE(e, nullptr);
    struct Ctx
    {
        ZolEffect* e;
        DWORD thread;

        static DWORD WINAPI run(void* p)
        {
            Ctx* c = static_cast<Ctx*>(p);
            c->thread = GetCurrentThreadId();
            EventBlock events;
            events.add(0, 0x90, 60, 1);
            c->e->dispatcher(c->e, kZolOpProcessEvents, 0, 0, events.get(), 0.0f);
            float a[4], b[4];
            float* outs[2] = {a, b};
            c->e->processOverwriting(c->e, nullptr, outs, 4);
            return 0;
        }
    } ctx{e, 0};
    HANDLE t = CreateThread(nullptr, 0, Ctx::run, &ctx, 0, nullptr);
    ASSERT_NE(t, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    std::vector<ZolInstrumentLogEntry> l = log();
    std::vector<ZolInstrumentLogEntry> events = entriesOf(l, kZolLogDispatch, kZolOpProcessEvents);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].threadId, ctx.thread);
    EXPECT_NE(events[0].threadId, GetCurrentThreadId());
    std::vector<ZolInstrumentLogEntry> process = entriesOf(l, kZolLogProcess);
    ASSERT_EQ(process.size(), 1u);
    EXPECT_EQ(process[0].threadId, ctx.thread);
}

} // namespace
} // namespace instrument_test
