// Started while our stand-in ReWire mixer runs, the program is a ReWire slave: the editor window's title
// says so, no audio engine starts, the setup dialog shows only the MIDI group, and quitting tells the
// mixer that the slave is gone.
#include "engine/audio/OrbeluneAudio.h"
#include "core/tests/CmTestWaitUntil.h"
#include "engine/drex/DrexHost.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneSetup.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace standalone_test;

// The stand-in mixer in a process of its own, with a script; its report is read at the end. Its steps
// that name no time wait minutes for the program (a hang guard).
class Mixer
{
public:
    explicit Mixer(const std::string& script)
    {
        char folder[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, folder);
        const std::string base = std::string(folder) + "standalone_mixer_" + std::to_string(GetCurrentProcessId());
        scriptFile = base + ".txt";
        reportFile = base + ".report";
        std::ofstream(scriptFile) << script;
        std::string command = "\"" + besideProgram("rewire_mixer.exe") +
                              "\" --ipc OrbeluneReWireIPC --sig Orbl --channels 2 --frames 256 --script \"" +
                              scriptFile + "\" --report \"" + reportFile + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::vector<char> line(command.begin(), command.end());
        line.push_back(0);
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process))
            CloseHandle(process.hThread);
        else
            process.hProcess = nullptr;
    }
    ~Mixer()
    {
        if (process.hProcess) {
            if (WaitForSingleObject(process.hProcess, testwait::kHangGuardMs) != WAIT_OBJECT_0)
                TerminateProcess(process.hProcess, 99);
            CloseHandle(process.hProcess);
        }
        DeleteFileA(scriptFile.c_str());
        DeleteFileA(reportFile.c_str());
    }
    // The mixer runs (its running mark exists); false, told, when only the hang guard ended the wait.
    [[nodiscard]] bool waitRunning()
    {
        return testwait::until("the mixer to run", [] {
            HANDLE mark = OpenMutexA(SYNCHRONIZE, FALSE, "ReWireStandInMixerApp");
            if (mark)
                CloseHandle(mark);
            return mark != nullptr;
        }, [] { Sleep(50); });
    }
    // The mixer's report once it has ended (told when only the hang guard ended the wait).
    std::string finish()
    {
        if (process.hProcess && !testwait::signalled(process.hProcess, "the mixer to end its script"))
            return "(still running)";
        std::ifstream in(reportFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    PROCESS_INFORMATION process = {};

private:
    std::string scriptFile, reportFile;
};

class OrbeluneReWireTest : public ProgramFixture
{
protected:
    StandinDriver driver;
};

TEST_F(OrbeluneReWireTest, StartedBesideAMixerTheProgramIsAReWireSlave)
{
    Mixer mixer("connect\nexpect rInf\ninfo 256 48000\nexpect pRdy\nexpect pKil\n");
    ASSERT_TRUE(mixer.waitRunning());
    LoopScript script;
    script.add("a slave", [] {
        OrbeluneApplication* application = OrbeluneApplication::getCurrent();
        EXPECT_TRUE(application->isReWireSlave());
        EXPECT_TRUE(ZolPlugList::isRewireSlaveMode());
        EXPECT_EQ(nullptr, DrexHost::getInstance());
        EXPECT_EQ(nullptr, OrbeluneAudio::getInstance());
        UWindow* editor = static_cast<UWindow*>(application->getPlugin()->getEditorWindow());
        ASSERT_NE(nullptr, editor);
        EXPECT_STREQ("Zol Test Synth (ReWire Slave Mode)", editor->getTitle().text());
        EXPECT_EQ(nullptr, application->getSetupDialog()) << "no first-start dialog as a slave";
        application->openSetupDialog();
    });
    script.add("the setup shows the MIDI group only", [] {
        OrbeluneSetupDialog* dialog = OrbeluneApplication::getCurrent()->getSetupDialog();
        ASSERT_NE(nullptr, dialog);
        EXPECT_STREQ("Preferences (ReWire Slave Mode)", dialog->getTitle().text());
        std::vector<UView*> menus, matrices, boxes, checks;
        findViews(dialog, "UOptionMenu", menus);
        findViews(dialog, "UMatrixView", matrices);
        findViews(dialog, "UValueBox", boxes);
        findViews(dialog, "UCheckBox", checks);
        OrbeluneSetup* setup = dialog->getController();
        ASSERT_EQ(1u, menus.size());
        EXPECT_EQ(menus[0], findControlOf(dialog, "UOptionMenu", setup->getObjectByName("midiInput")));
        EXPECT_TRUE(matrices.empty());
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(1u, checks.size());
        EXPECT_EQ(nullptr, setup->getMatrixView());
        EXPECT_FALSE(setup->testCondition("drexMode"));
        // Without a MIDI glue (plain slave mode) the MIDI input cannot be chosen; the hybrid mode can.
        EXPECT_FALSE(static_cast<UValue*>(setup->getObjectByName("midiInput"))->isEnabled());
        EXPECT_TRUE(static_cast<UValue*>(setup->getObjectByName("hybridMode"))->isEnabled());
        EXPECT_FALSE(static_cast<UValue*>(setup->getObjectByName("tempo"))->isEnabled());
    });
    ProgramApplication* application = makeApplication();
    const bool ended = script.run(application);
    application->release();
    EXPECT_TRUE(ended) << script.stuckAt;
    const std::string report = mixer.finish();
    EXPECT_NE(std::string::npos, report.find("expect rInf 1")) << report;
    EXPECT_NE(std::string::npos, report.find("expect pKil 1")) << report;
}

// The instrument faults in its process call while the mixer renders: the person is told once, with the
// words the driver path uses; the later blocks serve no channel, and the program quits normally.
TEST_F(OrbeluneReWireTest, AFaultOfTheInstrumentWhileRenderingIsToldAndLaterBlocksServeNothing)
{
    setInstrumentConfig("marker=1; fault.process=av; fault.process.skip=1");
    Mixer mixer("connect\nexpect rInf\ninfo 256 48000\nexpect pRdy\n"
                "block 64 3\nblock 64 3\nblock 64 3\nexpect pKil\n");
    ASSERT_TRUE(mixer.waitRunning());
    LoopScript script;
    script.add("the person is told", [] {}, [this] { return !alerts.messages.empty(); });
    script.add("the plug-in is marked", [] {
        EXPECT_TRUE(OrbeluneApplication::getCurrent()->getPlugin()->isFaulted());
    });
    ProgramApplication* application = makeApplication();
    const bool ended = script.run(application);
    application->release();
    EXPECT_TRUE(ended) << script.stuckAt;
    EXPECT_EQ(std::vector<std::string>({"The plug-in \"standalone_tests\" stopped with a fault. It is not called again: "
                                        "the program plays silence until it is started again."}),
              alerts.messages);
    const std::string report = mixer.finish();
    EXPECT_NE(std::string::npos, report.find("block 0 stopped=1 served=00000003")) << report;
    EXPECT_NE(std::string::npos, report.find("block 1 stopped=1 served=00000000")) << report;
    EXPECT_NE(std::string::npos, report.find("block 2 stopped=1 served=00000000")) << report;
    EXPECT_NE(std::string::npos, report.find("expect pKil 1")) << report;
}

} // namespace
