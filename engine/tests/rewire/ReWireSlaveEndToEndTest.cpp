// The slave in its own process, started by the stand-in mixer with the test instrument: start-up
// messages, blocks with events and frame offsets, the rendered audio, "quit", and the mixer's faults.
#include "engine/tests/rewire/RwTestSupport.h"
#include "core/tests/CmTestWaitUntil.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace rwe2e_test {

const float kSentinel = -12345.0f;
const float kLevel0 = 1.0f / 64.0f;  // marker level of output 0 while a note sounds
const float kLevel1 = 2.0f / 64.0f;

struct MixerRun
{
    int exitCode = -1;
    std::vector<std::string> report;
    std::vector<std::string> slaveLog;

    bool has(const std::string& line) const
    {
        for (const std::string& l : report)
            if (l == line)
                return true;
        return false;
    }
    size_t count(const std::string& prefix) const
    {
        size_t n = 0;
        for (const std::string& l : report)
            n += l.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }
    // The first report line that starts with `prefix`.
    std::string find(const std::string& prefix) const
    {
        for (const std::string& l : report)
            if (l.compare(0, prefix.size(), prefix) == 0)
                return l;
        return "";
    }
    std::vector<float> audio(int block, int channel) const
    {
        std::vector<float> values;
        std::istringstream in(find("audio " + std::to_string(block) + " " + std::to_string(channel) + " "));
        std::string word;
        in >> word >> word >> word;
        float v;
        while (in >> v)
            values.push_back(v);
        return values;
    }
    std::string served(int block) const
    {
        std::string line = find("block " + std::to_string(block) + " ");
        size_t at = line.find("served=");
        return at == std::string::npos ? "" : line.substr(at + 7, 8);
    }
    bool stopped(int block) const { return find("block " + std::to_string(block) + " ").find("stopped=1") != std::string::npos; }
    std::vector<std::string> slaveLines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& l : slaveLog)
            if (l.compare(0, prefix.size(), prefix) == 0)
                out.push_back(l);
        return out;
    }
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        out.push_back(l);
    }
    return out;
}

// The named event that ends the slave host without "quit" (exit code 3); one per test process, so that
// runs side by side keep apart.
std::string slaveEndEvent() { return "OrbeluneTestSlaveEnd" + std::to_string(GetCurrentProcessId()); }

// How the slave host ends when the script cannot make it quit. The end event is set by the script (its
// "signal" step), or here once the mixer has ended: at once, or after the slave has answered the block
// the mixer started before it vanished. Nothing waits for a time: the host's own limit is a hang guard.
enum class SlaveEnd { kAfterMixer, kAfterBlockInProgress };

// Runs the mixer with a script; it starts the slave host with the test instrument configured by
// `instrumentConfig`. Channels K = 2 of F = 256 frames unless `mixerOptions` says otherwise.
MixerRun runMixer(const std::string& script, const std::string& instrumentConfig = "marker=1",
                  const std::string& mixerOptions = "", SlaveEnd end = SlaveEnd::kAfterMixer)
{
    const char* const ipc = "OrbeluneReWireIPC";
    MixerRun run;
    rwtest::TempFolder dir;
    rwtest::writeFile(dir.file("script.txt"), script);
    rwtest::writeFile(dir.file("instrument.cfg"), instrumentConfig);
    SetEnvironmentVariableA("ZOL_INSTRUMENT_CONFIG", dir.file("instrument.cfg").c_str());
    HANDLE endEvent = CreateEventA(nullptr, TRUE, FALSE, slaveEndEvent().c_str());
    ResetEvent(endEvent);
    const std::string bin = rwtest::programFolder();
    std::string slave = "\\\"" + bin + "rewire_slave_host.exe\\\" --log \\\"" + dir.file("slave.log") +
                        "\\\" --end-event " + slaveEndEvent();
    std::string command = "\"" + bin + "rewire_mixer.exe\" --ipc " + ipc + " --sig Orbl --channels 2 --frames 256 " +
                          mixerOptions + " --script \"" + dir.file("script.txt") + "\" --report \"" +
                          dir.file("report.txt") + "\" --slave \"" + slave + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        // Each of the mixer's steps waits minutes at most for the slave.
        if (WaitForSingleObject(pi.hProcess, 4 * testwait::guardMs()) != WAIT_OBJECT_0) {
            testwait::tellGaveUp("the ReWire mixer to end its script", 4 * testwait::guardMs(), nullptr);
            TerminateProcess(pi.hProcess, 98);
            WaitForSingleObject(pi.hProcess, testwait::kHangGuardMs);
        }
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        run.exitCode = (int)code;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    SetEnvironmentVariableA("ZOL_INSTRUMENT_CONFIG", nullptr);
    run.report = lines(rwtest::readFile(dir.file("report.txt")));
    // A slave that outlives the mixer is ended by the end event; it writes its log after its close.
    std::string pidLine = run.find("slave started pid=");
    if (!pidLine.empty()) {
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, (DWORD)atol(pidLine.c_str() + 18));
        if (process && end == SlaveEnd::kAfterBlockInProgress) {
            // The slave keeps the stop signal while it runs; it is set once the block is done.
            HANDLE stop = OpenEventA(SYNCHRONIZE, FALSE, (std::string(ipc) + "StopSignal").c_str());
            const bool stopped = stop && WaitForSingleObject(stop, testwait::kHangGuardMs) == WAIT_OBJECT_0;
            run.report.push_back(std::string("observed block in progress stopped=") + (stopped ? "1" : "0"));
            if (stop)
                CloseHandle(stop);
        }
        SetEvent(endEvent);
        if (process) {
            if (WaitForSingleObject(process, testwait::kHangGuardMs) == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(process, &code);
                run.report.push_back("observed slave exit=" + std::to_string(code));
            } else {
                run.report.push_back("observed slave still running");
            }
            CloseHandle(process);
        }
    }
    CloseHandle(endEvent);
    run.slaveLog = lines(rwtest::readFile(dir.file("slave.log")));
    return run;
}

// Samples [from, to) all equal `value`.
::testing::AssertionResult span(const std::vector<float>& samples, size_t from, size_t to, float value)
{
    if (samples.size() < to)
        return ::testing::AssertionFailure() << "only " << samples.size() << " samples";
    for (size_t i = from; i < to; i++)
        if (samples[i] != value)
            return ::testing::AssertionFailure() << "sample " << i << " is " << samples[i] << ", not " << value;
    return ::testing::AssertionSuccess();
}

std::string reportText(const MixerRun& run)
{
    std::string s;
    for (const std::string& l : run.report)
        s += l.substr(0, 200) + "\n";
    for (const std::string& l : run.slaveLog)
        s += "slave: " + l.substr(0, 200) + "\n";
    return s;
}

// The steps that wait for the slave name no time: the mixer then waits minutes, a guard against a hang.
const char* const kStartUp = "connect\nexpect rInf\ninfo 256 48000\nexpect pRdy\n";
const char* const kQuit = "quit\nwaitslave\n";

}  // namespace rwe2e_test

TEST(ReWireSlaveEndToEnd, RendersNotesAtTheirFrameOffsets)
{
    using namespace rwe2e_test;
    MixerRun run = runMixer(std::string(kStartUp) +
                            "event 10 0 0x90 60 100\n"
                            "block 128 3 61440 1 120000 4 4\n"
                            "event 64 0 0x80 60 0\n"
                            "block 128 3 61440 1 120000 4 4\n"
                            "event 0 3 0x90 61 90\n"
                            "block 200 2 0 0 90000 3 4\n" +
                            kQuit);
    SCOPED_TRACE(reportText(run));
    EXPECT_EQ(0, run.exitCode);
    EXPECT_TRUE(run.has("connected 1"));
    EXPECT_TRUE(run.has("expect rInf 1"));
    EXPECT_TRUE(run.has("expect pRdy 1"));

    ASSERT_TRUE(run.stopped(0));
    EXPECT_EQ("00000003", run.served(0));
    EXPECT_TRUE(span(run.audio(0, 0), 0, 10, 0.0f));
    EXPECT_TRUE(span(run.audio(0, 0), 10, 128, kLevel0));
    EXPECT_TRUE(span(run.audio(0, 1), 10, 128, kLevel1));
    EXPECT_TRUE(run.has("tail 0 0 1"));  // nothing written past the block

    ASSERT_TRUE(run.stopped(1));
    EXPECT_TRUE(span(run.audio(1, 0), 0, 64, kLevel0));
    EXPECT_TRUE(span(run.audio(1, 0), 64, 128, 0.0f));

    // Only the requested channel is served; the unrequested one is still rendered into.
    ASSERT_TRUE(run.stopped(2));
    EXPECT_EQ("00000002", run.served(2));
    EXPECT_TRUE(span(run.audio(2, 1), 0, 200, kLevel1));

    // Events reach the plug-in with their offsets and the channel in the status byte.
    std::vector<std::string> events = run.slaveLines("events ");
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ("events 1 10:90:60:100", events[0]);
    EXPECT_EQ("events 1 64:80:60:0", events[1]);
    EXPECT_EQ("events 1 0:93:61:90", events[2]);

    // Time information per block: position before the block, quarter position from the song
    // position, tempo, rate, running flag and signature.
    std::vector<std::string> process = run.slaveLines("process ");
    ASSERT_EQ(3u, process.size());
    EXPECT_EQ("process 1 128 0 4 120 48000 11778 4 4 4", process[0]);
    EXPECT_EQ("process 1 128 128 4 120 48000 11778 4 4 4", process[1]);
    EXPECT_EQ("process 1 200 256 0 90 48000 11776 3 4 0", process[2]);

    // Audio settings reach the plug-in suspended, then it is resumed.
    std::vector<std::string> settings = run.slaveLines("dispatch ");
    ASSERT_GE(settings.size(), 3u);
    EXPECT_EQ("dispatch 11 256 0", settings[settings.size() - 3]);
    EXPECT_EQ("dispatch 10 0 48000", settings[settings.size() - 2]);
    EXPECT_EQ("dispatch 12 1 0", settings[settings.size() - 1]);

    EXPECT_TRUE(run.has("msg pKil 12 12"));
    EXPECT_TRUE(run.has("slave exit=0"));
}

TEST(ReWireSlaveEndToEnd, APlugInWithoutOverwritingHasItsOutputsClearedAndAccumulates)
{
    using namespace rwe2e_test;
    MixerRun run = runMixer(std::string(kStartUp) + "event 32 0 0x90 60 100\nblock 64 3 0 1 120000 4 4\n" + kQuit,
                            "marker=1\nflags=32\n");
    SCOPED_TRACE(reportText(run));
    ASSERT_TRUE(run.stopped(0));
    EXPECT_TRUE(span(run.audio(0, 0), 0, 32, 0.0f));
    EXPECT_TRUE(span(run.audio(0, 0), 32, 64, kLevel0));
    EXPECT_TRUE(span(run.audio(0, 1), 32, 64, kLevel1));
    std::vector<std::string> process = run.slaveLines("process ");
    ASSERT_EQ(1u, process.size());
    EXPECT_EQ(0, process[0].compare(0, 13, "process 0 64 "));  // accumulating
    EXPECT_TRUE(run.has("slave exit=0"));
}

TEST(ReWireSlaveEndToEnd, EventCountsAndOffsetsOutsideTheBlock)
{
    using namespace rwe2e_test;
    MixerRun run = runMixer(std::string(kStartUp) +
                            "fill 1500 5 0 0x90 40 100\n"
                            "block 128 3 0 1 120000 4 4\n"
                            "event 128 0 0x90 60 100\n"
                            "event -5 0 0x90 61 100\n"
                            "event 100000 0 0x90 62 100\n"
                            "event 127 0 0x80 60 0\n"
                            "block 128 3 0 1 120000 4 4\n"
                            "eventcount 5000\n"
                            "block 64 3 0 1 120000 4 4\n"
                            "eventcount -7\n"
                            "block 64 3 0 1 120000 4 4\n" +
                            kQuit);
    SCOPED_TRACE(reportText(run));
    EXPECT_EQ(0, run.exitCode);
    std::vector<std::string> events = run.slaveLines("events ");
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(0, events[0].compare(0, 12, "events 1024 "));
    EXPECT_EQ("events 4 127:90:60:100 0:90:61:100 127:90:62:100 127:80:60:0", events[1]);
    // 5000 announced: the first 1024 records are taken (whatever the buffer holds).
    EXPECT_EQ(0, events[2].compare(0, 12, "events 1024 "));
    for (int b = 0; b < 4; b++)
        EXPECT_TRUE(run.stopped(b)) << b;
    EXPECT_EQ(4u, run.slaveLines("process ").size());
    EXPECT_TRUE(run.has("slave exit=0"));
}

TEST(ReWireSlaveEndToEnd, EventCountPastASmallEventBuffer)
{
    using namespace rwe2e_test;
    MixerRun run = runMixer(std::string(kStartUp) + "eventcount 1000\nblock 64 3 0 1 120000 4 4\n" + kQuit, "marker=1",
                            "--event-bytes 1024");
    SCOPED_TRACE(reportText(run));
    std::vector<std::string> events = run.slaveLines("events ");
    ASSERT_EQ(1u, events.size());
    // Only the records that lie inside the mapped event buffer (one page) are read.
    EXPECT_EQ(0, events[0].compare(0, 11, "events 256 "));
    EXPECT_TRUE(run.has("slave exit=0"));
}

TEST(ReWireSlaveEndToEnd, ChannelCountsAndFramesPastTheLimits)
{
    using namespace rwe2e_test;
    MixerRun run = runMixer(std::string(kStartUp) +
                            "event 0 0 0x90 60 100\n"
                            "control 300 256\n"
                            "block 64 ffffffff 0 1 120000 4 4\n"   // 0: K grew after mapping
                            "control -1 256\n"
                            "block 64 ffffffff 0 1 120000 4 4\n"   // 1: K negative
                            "control 2 256\n"
                            "block 300 3 0 1 120000 4 4\n"         // 2: more frames than the block size
                            "block -3 3 0 1 120000 4 4\n"          // 3: negative frames
                            "info 512 48000\nexpect pRdy\n"
                            "block 300 3 0 1 120000 4 4\n"         // 4: within the block size, past F
                            "event 0 0 0x90 60 100\n"             // (new audio settings silenced the note)
                            "block 256 3 0 1 120000 4 4\n" +       // 5: fine again
                            kQuit);
    SCOPED_TRACE(reportText(run));
    EXPECT_EQ(0, run.exitCode);
    for (int b = 0; b < 6; b++)
        EXPECT_TRUE(run.stopped(b)) << b;
    EXPECT_EQ("00000003", run.served(0));
    EXPECT_TRUE(span(run.audio(0, 1), 0, 64, kLevel1));
    EXPECT_EQ("00000000", run.served(1));
    for (int b : {2, 3, 4}) {
        EXPECT_EQ("00000000", run.served(b)) << b;
        EXPECT_TRUE(span(run.audio(b, 0), 0, run.audio(b, 0).size(), kSentinel)) << b;
    }
    EXPECT_EQ("00000003", run.served(5));
    EXPECT_TRUE(span(run.audio(5, 0), 0, 256, kLevel0));
    EXPECT_EQ(3u, run.slaveLines("process ").size());
    EXPECT_TRUE(run.has("slave exit=0"));
}

TEST(ReWireSlaveEndToEnd, StartBeforeInfoAndAShortInfoMessage)
{
    using namespace rwe2e_test;
    MixerRun run = runMixer("connect\nexpect rInf\n"
                            "start\n"
                            "infoshort 256 48000\n"
                            "event 0 0 0x90 60 100\n"
                            "block 64 3 0 1 120000 4 4\n"
                            "info 256 48000\nexpect pRdy\n"
                            "event 0 0 0x90 60 100\n"
                            "block 64 3 0 1 120000 4 4\n" +
                            std::string(kQuit));
    SCOPED_TRACE(reportText(run));
    EXPECT_TRUE(run.stopped(0));  // answered although nothing is rendered
    EXPECT_TRUE(run.stopped(1));
    EXPECT_TRUE(span(run.audio(1, 0), 0, 64, kSentinel));
    EXPECT_EQ("00000000", run.served(1));
    EXPECT_TRUE(run.has("expect pRdy 1"));
    EXPECT_TRUE(span(run.audio(2, 0), 0, 64, kLevel0));
    EXPECT_EQ(1u, run.slaveLines("process ").size());
    EXPECT_TRUE(run.has("slave exit=0"));
    // The slave has ended, so every message it sent has been read: the short information got no answer.
    EXPECT_EQ(1u, run.count("msg pRdy "));
}

TEST(ReWireSlaveEndToEnd, ADroppedConnectionOrAnOversizedMessageLeavesTheSlaveRendering)
{
    using namespace rwe2e_test;
    for (const char* fault : {"drop", "oversize"}) {
        SCOPED_TRACE(fault);
        // "quit" can no longer arrive once the slave has let go of the port: the end event ends it.
        MixerRun run = runMixer(std::string(kStartUp) + fault + "\ndisconnected\n" +
                                "event 0 0 0x90 60 100\nblock 64 3 0 1 120000 4 4\n" + "quit\nsignal " +
                                slaveEndEvent() + "\nwaitslave\n");
        SCOPED_TRACE(reportText(run));
        EXPECT_TRUE(run.has("disconnected 1"));
        EXPECT_TRUE(run.stopped(0));
        EXPECT_TRUE(span(run.audio(0, 0), 0, 64, kLevel0));
        EXPECT_TRUE(run.has("signal " + slaveEndEvent() + " 1"));
        // Ended without "quit", and without a crash.
        EXPECT_TRUE(run.has("slave exit=3"));
    }
}

TEST(ReWireSlaveEndToEnd, AMixerThatVanishesMidBlock)
{
    using namespace rwe2e_test;
    MixerRun run = runMixer(std::string(kStartUp) + "event 0 0 0x90 60 100\nblock 64 3 0 1 120000 4 4\n" +
                                "startvanish\n",
                            "marker=1", "", SlaveEnd::kAfterBlockInProgress);
    SCOPED_TRACE(reportText(run));
    EXPECT_TRUE(run.stopped(0));
    EXPECT_TRUE(run.has("vanished"));
    // The block in progress is answered and rendered; the slave stays until it is ended, without a crash.
    EXPECT_TRUE(run.has("observed block in progress stopped=1"));
    EXPECT_TRUE(run.has("observed slave exit=3"));
    EXPECT_EQ(2u, run.slaveLines("process ").size());
}
