// The module boundary: entry names of every build, the effect record, instances and the switches' text.
#include "standins/instrument/tests/InstrumentTestSupport.h"

#include <cstdio>
#include <cstring>

namespace instrument_test {
namespace {

struct EntryVariant
{
    const char* file;
    bool primary, upper, lower;
    const char* hostTakes;  // entry the host's lookup order picks; null: none
};

const EntryVariant kEntryVariants[] = {
    {"Orbelune.dll", true, true, true, "ZOLPluginMain"},
    {"ZolInstrumentEntryUpper.dll", false, true, false, "MAIN"},
    {"ZolInstrumentEntryLower.dll", false, false, true, "main"},
    {"ZolInstrumentEntryUpperLower.dll", false, true, true, "MAIN"},
    {"ZolInstrumentEntryNone.dll", false, false, false, nullptr},
};

TEST(InstrumentEntry, EachBuildExportsItsEntriesAndTheHostOrderPicksOne)
{
    for (const EntryVariant& v : kEntryVariants)
    {
        SCOPED_TRACE(v.file);
        LoadedModule m = loadModule(v.file);
        ASSERT_NE(m.handle, nullptr);
        ASSERT_NE(m.hook, nullptr);
        EXPECT_EQ(m.hook->version, kZolInstrumentHookVersion);
        EXPECT_EQ(m.hook->structSize, static_cast<int32_t>(sizeof(ZolInstrumentHook)));
        EXPECT_EQ(m.entry("ZOLPluginMain") != nullptr, v.primary);
        EXPECT_EQ(m.entry("MAIN") != nullptr, v.upper);
        EXPECT_EQ(m.entry("main") != nullptr, v.lower);

        m.hook->reset();
        TestHost::reset();
        std::string name;
        ZolMainEntry entry = m.hostEntry(&name);
        if (!v.hostTakes)
        {
            EXPECT_EQ(entry, nullptr);
            FreeLibrary(m.handle);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(name, v.hostTakes);
        ZolEffect* e = entry(TestHost::callback);
        ASSERT_NE(e, nullptr);
        std::vector<ZolInstrumentLogEntry> log = readLog(m.hook);
        std::vector<ZolInstrumentLogEntry> entries = entriesOf(log, kZolLogEntry);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].text, v.hostTakes);
        EXPECT_EQ(entries[0].ptr, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e)));
        e->dispatcher(e, kZolOpClose, 0, 0, nullptr, 0.0f);
        FreeLibrary(m.handle);
    }
}

TEST(InstrumentEntry, ConfigurationFileNamedByTheEnvironmentIsAppliedBeforeFirstUse)
{
    char folder[MAX_PATH], path[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof(folder), folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "zic", 0, path), 0u);
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("# instrument switches\nprograms=3\noutputs=6;marker=1\n", f);
    std::fclose(f);
    SetEnvironmentVariableA("ZOL_INSTRUMENT_CONFIG", path);
    // A build that is not loaded yet reads the file when it is first used.
    LoadedModule m = loadModule("ZolInstrumentEntryLower.dll");
    ASSERT_NE(m.hook, nullptr);
    ZolEffect* e = m.entry("main")(TestHost::callback);
    SetEnvironmentVariableA("ZOL_INSTRUMENT_CONFIG", nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->programCount, 3);
    EXPECT_EQ(e->outputCount, 6);
    e->dispatcher(e, kZolOpClose, 0, 0, nullptr, 0.0f);
    // Reset goes back to the defaults.
    m.hook->reset();
    ZolEffect* d = m.entry("main")(TestHost::callback);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->programCount, 8);
    d->dispatcher(d, kZolOpClose, 0, 0, nullptr, 0.0f);
    FreeLibrary(m.handle);
    DeleteFileA(path);
}

class InstrumentRecord : public InstrumentFixture
{
};

TEST_F(InstrumentRecord, DefaultRecordAndVersionAskedAtEntry)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->dispatcher, nullptr);
    EXPECT_NE(e->processAccumulating, nullptr);
    EXPECT_NE(e->processOverwriting, nullptr);
    EXPECT_NE(e->setParameter, nullptr);
    EXPECT_NE(e->getParameter, nullptr);
    EXPECT_EQ(e->programCount, 8);
    EXPECT_EQ(e->parameterCount, 5);
    EXPECT_EQ(e->inputCount, 0);
    EXPECT_EQ(e->outputCount, 4);
    EXPECT_EQ(e->flags, kZolFlagCanOverwrite | kZolFlagProgramChunks);
    EXPECT_EQ(e->pluginId, kZolInstrumentDefaultPluginId);
    EXPECT_EQ(e->version, 1);

    // The entry asks the host's version; the answer is logged.
    std::vector<HostCall> calls = TestHost::calls(kZolHostVersion);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].effect, e);
    std::vector<ZolInstrumentLogEntry> hostLog = entriesOf(log(), kZolLogHostCall, kZolHostVersion);
    ASSERT_EQ(hostLog.size(), 1u);
    EXPECT_EQ(hostLog[0].result, kZolHostVersionAnswer);
    EXPECT_EQ(hostLog[0].threadId, GetCurrentThreadId());
}

TEST_F(InstrumentRecord, CountsFlagsAndIdentityComeFromTheSwitches)
{
    ZolEffect* e = create("programs=3; parameters=12\ninputs=2;outputs=7;flags=0x10;pluginId=0x41424344;version=7");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->programCount, 3);
    EXPECT_EQ(e->parameterCount, 12);
    EXPECT_EQ(e->inputCount, 2);
    EXPECT_EQ(e->outputCount, 7);
    EXPECT_EQ(e->flags, kZolFlagCanOverwrite);
    EXPECT_EQ(e->pluginId, 0x41424344);
    EXPECT_EQ(e->version, 7);
    // Taken at entry: a later switch does not change an existing record.
    configure("programs=1");
    EXPECT_EQ(e->programCount, 3);
}

TEST_F(InstrumentRecord, NullEffect)
{
    EXPECT_EQ(create("nullEffect=1"), nullptr);
    std::vector<ZolInstrumentLogEntry> entries = entriesOf(log(), kZolLogEntry);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ptr, 0u);
    EXPECT_EQ(entries[0].instance, 0);
}

TEST_F(InstrumentRecord, EveryEntryMakesItsOwnInstance)
{
    ZolEffect* a = create();
    ZolEffect* b = create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ZolInstrumentState sa = state(a), sb = state(b);
    EXPECT_NE(sa.instance, sb.instance);
    dispatch(a, kZolOpSetProgram, 0, 3);
    EXPECT_EQ(dispatch(a, kZolOpGetProgram), 3);
    EXPECT_EQ(dispatch(b, kZolOpGetProgram), 0);

    ZolEffect foreign;
    std::memset(&foreign, 0, sizeof(foreign));
    ZolInstrumentState s;
    EXPECT_EQ(hook()->getState(&foreign, &s), 0);
    EXPECT_EQ(hook()->getState(nullptr, &s), 0);
}

TEST_F(InstrumentRecord, ConfigurationTextIsCheckedItemByItem)
{
    struct Case
    {
        const char* text;
        int32_t answer;
    };
    const Case cases[] = {
        {"", 0},
        {"programs=2", 1},
        {"programs=2;\n# comment\n outputs = 6 ;", 2},
        {"fault.op.2=raise;fault.op.2.skip=1;host14.at=process;host6.at=never", 4},
        {"vendor.?Hel=0;canDo.something=1;out.3.label=Side;chunk=null", 4},
        {"programs=x", -1},
        {"programs=2;bogus=1", -1 - 11},
        {"fault.nowhere=av", -1},
        {"fault.op.2=sometimes", -1},
        {"host14.at=later", -1},
        {"vendor.toolong=1", -1},
        {"chunk=odd", -1},
        {"noequals", -1},
    };
    for (const Case& c : cases)
    {
        hook()->reset();
        EXPECT_EQ(hook()->configure(c.text), c.answer) << c.text;
    }
}

} // namespace
} // namespace instrument_test
