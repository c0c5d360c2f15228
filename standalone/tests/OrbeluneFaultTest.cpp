// The instrument faults in a call of the program, whichever call it is and however it faults (an access
// violation or a raised exception), at start, while it plays, in a File menu item or at quit: the program
// never crashes and shows no crash box, tells the person once, goes on with a silent instrument where it
// can, quits normally and writes its settings; a File menu item fails and leaves its files whole.
#include "core/FMessage.h"
#include "core/tests/CmTestWait.h"
#include "engine/audio/OrbeluneAudio.h"
#include "engine/drex/DrexHost.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/crashlog/FCrashLog.h"
#include "platform/files/FFileSelectorRunner.h"
#include "platform/files/FNPath.h"
#include "core/containers/CmLinkedList.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/ZolPlugEditorWind.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "studio/events/PMidiEvent.h"
#include "studio/midi/PMmeMidiSystem.h"
#include "studio/tests/support/ScriptedMidiSystem.h"
#include "ui/platform/input/UKeyCode.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace orbelune_fault_test {

using namespace standalone_test;


ZolPlugEditorWind* editorWindow()
{
    ZolPlug* plug = app() ? app()->getPlugin() : nullptr;
    return plug ? static_cast<ZolPlugEditorWind*>(plug->getEditorWindow()) : nullptr;
}

void select(int32 tag)
{
    FMessage message("MenuSelect");
    message.setInt("Tag", tag);
    app()->handleMessage(message);
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether a file of the pattern lies in the folder.
bool anyFile(const std::string& folder, const char* pattern)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

// The file dialogs answer with the one path.
std::string chosenFile;
int32 answerWithChosenFile(const FFileSelectorRequest&, CmLinkedList& chosen)
{
    chosen.append(new FNPath(chosenFile.c_str(), FPath::kFile));
    return 1;
}

// Crash boxes the guards of the message loop and the threads would have shown.
int32 crashBoxes = 0;
FCrashAnswerFunction previousCrashAnswer = nullptr;
int32 countCrashBox(const char* text)
{
    ++crashBoxes;
    return previousCrashAnswer ? previousCrashAnswer(text) : IDOK;
}

const char* const kFaultTold = "The plug-in \"standalone_tests\" stopped with a fault. It is not called again: the "
                               "program plays silence until it is started again.";

// What the person sees of a fault.
enum Outcome {
    kPlaysSilently, // the fault is told; the program goes on without the instrument
    kNotFound,      // the plug-in does not load: the program says so and ends
    kNoEditor,      // the editor does not open: the program says so and ends
    kFileFails      // the File item tells its failure and the fault in one message
};

struct Cell {
    const char* what;
    const char* fault;      // the instrument's fault point, with switches that go with it
    Outcome outcome;
    const char* instrument; // the instrument's configuration for the run
    std::function<void()> act;     // what the person does once the fault is armed (none: start or quit)
    std::function<void()> prepare; // before the fault is armed
};

class OrbeluneFaultTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        installMidi(&midiSystem);
        ASSERT_TRUE(driver.configure("sampleRate=48000"));
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "orbelune-faults-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        previousRunner = getFileSelectorRunner();
        previousCrashAnswer = setCrashMessageHook(&countCrashBox);
        crashBoxes = 0;
    }
    void TearDown() override
    {
        setCrashMessageHook(previousCrashAnswer);
        setFileSelectorRunner(previousRunner);
        for (const char* name : {"P.fxp", "B.fxb"})
            DeleteFileA((folder + name).c_str());
        RemoveDirectoryA(folder.c_str());
        ProgramFixture::TearDown();
    }

    // Runs the program once per kind of fault with the fault armed at the cell's moment and checks what
    // the person meets. Start: armed from the first call on; act: armed, then the act; none of these:
    // armed just before the person quits.
    void runCell(const Cell& cell, bool atStart)
    {
        for (const char* kind : {"av", "raise"}) {
            SCOPED_TRACE(std::string(cell.what) + ": " + cell.fault + " " + kind);
            const std::string armed = zolInstrumentFault(cell.fault, kind);
            setInstrumentConfig(std::string("marker=1;") + cell.instrument + (atStart ? ";" + armed : ""));
            alerts.messages.clear();
            alerts.questions.clear();
            crashBoxes = 0;
            // Only the settings file goes (the process keeps the store): the run must write it anew.
            deleteSettingsFile(FDefaultPool::kFileName);
            chosenFile.clear();
            fileBefore.clear();

            LoopScript script;
            script.add("the first start's setup dialog goes", [] {
                if (OrbeluneSetupDialog* dialog = app()->getSetupDialog())
                    dialog->close();
            });
            script.add("the fault is armed", [&] {
                if (cell.prepare)
                    cell.prepare();
                if (!atStart)
                    instrument()->configure(armed.c_str());
                if (cell.act)
                    cell.act();
            }, [] { return app()->getSetupDialog() == nullptr; });
            if (atStart || cell.act) {
                script.add("the person is told", [] {}, [this] { return !alerts.messages.empty(); });
                script.add("the program goes on without the instrument", [this] {
                    EXPECT_TRUE(app()->getPlugin()->isFaulted());
                    EXPECT_TRUE(driver.state().streaming);
                    instrument()->clearLog();
                    EXPECT_EQ(2, driver.step(2));
                    editorWindow()->onIdle(0);
                    EXPECT_FALSE(IsWindowVisible(static_cast<HWND>(app()->getPlugin()->getEditorHandle())))
                        << "the plug-in's editor is hidden";
                    select(OrbeluneApplication::kSaveDefaultBankTag);
                    EXPECT_EQ(0, instrument()->logCount()) << "the plug-in is not called again";
                });
            }
            ProgramApplication* application = makeApplication();
            const bool ended = script.run(application, testwait::kHangGuardMs);
            application->release();
            EXPECT_TRUE(ended) << script.stuckAt;
            EXPECT_EQ(0, crashBoxes);
            EXPECT_EQ(nullptr, ZolPlugList::getInstance());
            EXPECT_EQ(nullptr, GetModuleHandleA("standalone_tests.dll")) << "the plug-in went with the shut-down road";

            std::vector<std::string> told;
            switch (cell.outcome) {
            case kPlaysSilently:
                told = {kFaultTold};
                break;
            case kNotFound:
                told = {"Plugin \"" + besideProgram("standalone_tests.dll") + "\" not found!"};
                break;
            case kNoEditor:
                told = {"Failed to open Plugin Editor!"};
                break;
            case kFileFails:
                told = {fileFailure + "\n" + kFaultTold};
                break;
            }
            EXPECT_EQ(told, alerts.messages);
            if (cell.outcome == kFileFails) {
                EXPECT_EQ(fileBefore, fileText(chosenFile)) << "the file is whole";
                EXPECT_FALSE(anyFile(folder, "~*")) << "no new file is left beside it";
                HANDLE alone = CreateFileA(chosenFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           0, nullptr);
                EXPECT_NE(INVALID_HANDLE_VALUE, alone) << "the file is not held open";
                CloseHandle(alone);
                DeleteFileA(chosenFile.c_str());
            }
            if (cell.outcome == kPlaysSilently || cell.outcome == kFileFails) {
                // The run's settings were written.
                FDefaultPool reread;
                ASSERT_TRUE(reread.load());
                EXPECT_STREQ("Drex Multimedia Driver", reread.getString("OrbeluneAudio", "Drex Driver"));
                int32 firstStart = 0;
                EXPECT_TRUE(reread.getInt("Orbelune", "First Start", &firstStart));
            }
        }
    }

    // A File item on a file of the folder: a save's target holds an older file, a load's file was saved
    // by the instrument before the fault was armed. Its failure text names the file.
    Cell fileItem(const char* what, const char* fault, const char* instrument, int32 tag, const char* name,
                  const char* failure)
    {
        const bool save = tag == OrbeluneApplication::kSaveProgramTag || tag == OrbeluneApplication::kSaveBankTag;
        auto prepare = [this, tag, name, failure, save] {
            // The person answers the dialogs in place of the system's, which the program installed.
            setFileSelectorRunner(&answerWithChosenFile);
            chosenFile = folder + name;
            if (save)
                std::ofstream(chosenFile, std::ios::binary) << "an older file";
            else
                select(tag == OrbeluneApplication::kLoadProgramTag ? OrbeluneApplication::kSaveProgramTag
                                                                   : OrbeluneApplication::kSaveBankTag);
            fileBefore = fileText(chosenFile);
            EXPECT_FALSE(fileBefore.empty());
            char text[512];
            snprintf(text, sizeof text, failure, chosenFile.c_str());
            fileFailure = text;
        };
        return Cell{what, fault, kFileFails, instrument, [tag] { select(tag); }, prepare};
    }

    ScriptedMidiSystem midiSystem{{{"Keys"}}};
    StandinDriver driver;
    std::string folder;
    std::string fileBefore;
    std::string fileFailure;
    FFileSelectorRunner previousRunner = nullptr;
};

const char* const kChunks = "flags=48";
const char* const kValues = "flags=16";

TEST_F(OrbeluneFaultTest, AtStart)
{
    const Cell cells[] = {
        {"the entry", "entry", kNotFound, ""},
        {"the open request", "op.0", kNotFound, ""},
        {"the first sample rate", "op.10", kNotFound, ""},
        {"the first block size", "op.11", kNotFound, ""},
        {"the MIDI question", "op.51", kNotFound, ""},
        {"the editor's rectangle", "op.13", kNoEditor, ""},
        {"the effect's name", "op.48", kNoEditor, ""},
        {"the editor's opening", "op.14", kNoEditor, ""},
        {"the Help menu's questions", "op.50", kPlaysSilently, ""},
        {"the routing's question about the outputs", "op.34", kPlaysSilently, ""},
        {"the driver's block size", "op.11;fault.op.11.skip=1", kPlaysSilently, ""},
        {"the driver's sample rate", "op.10;fault.op.10.skip=1", kPlaysSilently, ""},
        {"the resume", "op.12", kPlaysSilently, ""},
    };
    for (const Cell& cell : cells)
        runCell(cell, true);
}

TEST_F(OrbeluneFaultTest, WhilePlaying)
{
    auto key = [] { editorWindow()->onKeyDown(UKeyCode('A', 'A' + UKeyCode::kCharacterBase, 0)); };
    auto wheel = [] {
        FMessage message("Wheel");
        message.setInt("Distance", 1);
        editorWindow()->handleMessage(message);
    };
    auto play = [this] { driver.step(2); };
    auto note = [this] {
        PMidiEvent* event = new PMidiEvent(0x90, 60, 100);
        event->setTime(0.0);
        OrbeluneMidi::getInstance()->receiveEvent(nullptr, event);
        event->release();
        driver.step(2);
    };
    const Cell cells[] = {
        {"the process call", "process", kPlaysSilently, "", play},
        {"the MIDI events", "op.25", kPlaysSilently, "", note},
        {"the editor's idle", "op.19", kPlaysSilently, "", [] {}},
        {"the plug-in's idle", "op.53", kPlaysSilently, "", [] {}},
        {"a key", "op.59", kPlaysSilently, "", key},
        {"a wheel step", "op.50", kPlaysSilently, "", wheel},
        {"the setup dialog's outputs", "op.34", kPlaysSilently, "", [] { app()->openSetupDialog(); }},
    };
    for (const Cell& cell : cells)
        runCell(cell, false);
}

TEST_F(OrbeluneFaultTest, FromTheFileMenu)
{
    const int32 saveProgram = OrbeluneApplication::kSaveProgramTag, loadProgram = OrbeluneApplication::kLoadProgramTag;
    const int32 saveBank = OrbeluneApplication::kSaveBankTag, loadBank = OrbeluneApplication::kLoadBankTag;
    const char* const programNotWritten = "The program file \"%s\" could not be written.";
    const char* const programNotRead = "The program file \"%s\" could not be read.";
    const char* const bankNotWritten = "The bank file \"%s\" could not be written.";
    const char* const bankNotRead = "The bank file \"%s\" could not be read.";
    const Cell cells[] = {
        fileItem("Save Program", "op.5", kChunks, saveProgram, "P.fxp", programNotWritten),
        fileItem("Save Program", "op.23", kChunks, saveProgram, "P.fxp", programNotWritten),
        fileItem("Save Program", "getParameter;fault.getParameter.skip=1", kValues, saveProgram, "P.fxp",
                 programNotWritten),
        fileItem("Load Program", "op.76", kChunks, loadProgram, "P.fxp", programNotRead),
        fileItem("Load Program", "op.67", kChunks, loadProgram, "P.fxp", programNotRead),
        fileItem("Load Program", "op.3", kChunks, loadProgram, "P.fxp", programNotRead),
        fileItem("Load Program", "op.4", kChunks, loadProgram, "P.fxp", programNotRead),
        fileItem("Load Program", "op.24", kChunks, loadProgram, "P.fxp", programNotRead),
        fileItem("Load Program", "op.68", kChunks, loadProgram, "P.fxp", programNotRead),
        fileItem("Load Program", "setParameter;fault.setParameter.skip=1", kValues, loadProgram, "P.fxp",
                 programNotRead),
        fileItem("Save Bank", "op.23", kChunks, saveBank, "B.fxb", bankNotWritten),
        fileItem("Save Bank", "op.2;fault.op.2.skip=1", kValues, saveBank, "B.fxb", bankNotWritten),
        fileItem("Save Bank", "op.3;fault.op.3.skip=2", kValues, saveBank, "B.fxb", bankNotWritten),
        fileItem("Load Bank", "op.75", kChunks, loadBank, "B.fxb", bankNotRead),
        fileItem("Load Bank", "op.24", kChunks, loadBank, "B.fxb", bankNotRead),
        fileItem("Load Bank", "op.2;fault.op.2.skip=1", kValues, loadBank, "B.fxb", bankNotRead),
        {"Save as Default Bank", "op.50", kPlaysSilently, "vendor=1",
         [] { select(OrbeluneApplication::kSaveDefaultBankTag); }},
    };
    for (const Cell& cell : cells)
        runCell(cell, false);
}

TEST_F(OrbeluneFaultTest, AtQuit)
{
    const Cell cells[] = {
        {"the suspend", "op.12", kPlaysSilently, ""},
        {"the editor's close", "op.15", kPlaysSilently, ""},
        {"the close request", "op.1", kPlaysSilently, ""},
    };
    for (const Cell& cell : cells)
        runCell(cell, false);
}

} // namespace orbelune_fault_test
