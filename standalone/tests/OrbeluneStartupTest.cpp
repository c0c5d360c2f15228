// The program's start as a person meets it, in this process: the plug-in missing, no usable driver, a
// plug-in without editor, the first start with its setup dialog and what the next start finds of the
// choices made there, the quit question asked once, and the order in which the program ends.
#include "app/help/UOnlineHelp.h"
#include "app/preferences/GPreferenceManager.h"
#include "core/FUID.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/UPresetController.h"
#include "edit/presets/UPresetListValue.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "engine/audio/OrbeluneAudio.h"
#include "engine/audio/ZolPlugRouting.h"
#include "engine/drex/DrexHost.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "engine/rewire/ReWireSlave.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FIntSetting.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/tests/SettingsRefusalTable.h"
#include "platform/files/FNPath.h"
#include "platform/files/FFileSelectorRunner.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneRoutingMatrix.h"
#include "standalone/OrbeluneSetup.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/ZolPlugEditorWind.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "studio/devices/PDevice.h"
#include "studio/devices/PStudio.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMmeMidiSystem.h"
#include "studio/ports/PPortValue.h"
#include "studio/tests/support/ScriptedMidiSystem.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/dialogs/UAboutDialog.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/plugins/UComponentView.h"
#include "ui/views/layout/UExpandView.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/plugins/UPluginController.h"
#include "ui/views/text/UTextEditorView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace standalone_test;

class OrbeluneStartupTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        installMidi(&midiSystem);
    }
    static OrbeluneApplication* app() { return OrbeluneApplication::getCurrent(); }
    // The user's settings file "Defaults" (with the suffix).
    static std::string settingsPath(const char* suffix)
    {
        CmRef<FNPath> path = CmRef<FNPath>::adopt(newSettingsFilePath(FDefaultPool::kFileName, 1, suffix));
        char text[MAX_PATH] = "";
        if (path)
            path->getNativePath(text);
        return text;
    }

    // The log entries of the blocks the plug-in processed in one step of the driver.
    std::vector<ZolInstrumentLogEntry> processedInOneStep()
    {
        instrument()->clearLog();
        EXPECT_EQ(1, driver.step(1));
        std::vector<ZolInstrumentLogEntry> entries(instrument()->logCount() + 1);
        entries.resize(size_t(instrument()->readLog(0, entries.data(), int32(entries.size()))));
        std::vector<ZolInstrumentLogEntry> processed;
        for (const ZolInstrumentLogEntry& entry : entries)
            if (entry.kind == kZolLogProcess)
                processed.push_back(entry);
        return processed;
    }

    ScriptedMidiSystem midiSystem{{{"Keys"}, {"Pads"}}};
    StandinDriver driver;
};

TEST_F(OrbeluneStartupTest, WithoutThePlugInModuleTheAlertNamesItsPathAndTheProgramEnds)
{
    // The module the program looks for: its own name with "dll", beside it. The instrument beside the test
    // program stays where it is (other runs of the program load it at the same time): this test runs in a
    // copy of the test program whose name no module bears (the entry standalone_tests_without_instrument).
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string module(program);
    module.replace(module.rfind('.'), std::string::npos, ".dll");
    if (GetFileAttributesA(module.c_str()) != INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the instrument lies beside this program; standalone_tests_without_instrument.exe runs this";
    LoopScript script;
    script.add("never reached", [] {});
    const bool ended = runProgram(script);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(script.done.empty()) << "the loop did no work of its own";
    ASSERT_EQ(1u, alerts.messages.size());
    EXPECT_EQ("Plugin \"" + module + "\" not found!", alerts.messages[0]);
    EXPECT_EQ(std::vector<bool>({false}), alerts.splashShown) << "the message is the only window";
    EXPECT_TRUE(alerts.questions.empty());
    EXPECT_EQ(nullptr, DrexHost::getInstance());
}

TEST_F(OrbeluneStartupTest, FailuresAtStartAreSaidAndTheProgramEndsCleanly)
{
    struct Row {
        const char* what;
        const char* instrument;
        const char* driver;
        const char* message;  // the one alert
    };
    const Row rows[] = {
        {"a plug-in without editor", "editor=0", "", "Failed to open Plugin Editor!"},
        {"an editor that faults as it opens", "fault.op.14=av", "", "Failed to open Plugin Editor!"},
        {"an editor that raises as it opens", "fault.op.14=raise", "", "Failed to open Plugin Editor!"},
        {"no usable driver", "", "fail=initialize;initError=Unplugged", "Audio Engine could not be started !"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        alerts.messages.clear();
        setInstrumentConfig(row.instrument);
        ASSERT_TRUE(driver.configure(row.driver));
        LoopScript script;
        script.add("never reached", [] {});
        EXPECT_TRUE(runProgram(script));
        EXPECT_TRUE(script.done.empty());
        ASSERT_EQ(1u, alerts.messages.size()) << testing::PrintToString(alerts.messages);
        EXPECT_EQ(row.message, alerts.messages[0]);
        EXPECT_TRUE(alerts.questions.empty()) << "no quit question without an editor window";
        EXPECT_EQ(nullptr, DrexHost::getInstance());
        EXPECT_EQ(nullptr, OrbeluneAudio::getInstance());
        EXPECT_EQ(nullptr, OrbeluneMidi::getInstance());
        EXPECT_EQ(nullptr, ZolPlugList::getInstance());
        EXPECT_EQ(0, driver.state().instancesAlive);
        EXPECT_EQ(nullptr, GetModuleHandleA("standalone_tests.dll")) << "the plug-in went with the shut-down road";
    }
}

TEST_F(OrbeluneStartupTest, TheFirstStartOpensTheSetupAndTheNextStartFindsTheChoicesMadeThere)
{
    forgetSettings();
    ASSERT_TRUE(driver.configure(""));
    LoopScript first;
    first.add("the setup dialog is open", [] {
        OrbeluneSetupDialog* dialog = app()->getSetupDialog();
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ("Preferences", std::string(dialog->getTitle().text()));
        // The choices a person makes: the second driver, the first output to its third channel, the
        // "Keys" port, tempo 140 in 3/8.
        OrbeluneSetup* setup = dialog->getController();
        UValue* drivers = static_cast<UValue*>(setup->getObjectByName("drexDevice"));
        drivers->setIntValueEx(1, true);
        EXPECT_EQ(1, DrexHost::getInstance()->getOpenDriverIndex());
        ASSERT_NE(nullptr, setup->getMatrixView());
        static_cast<OrbeluneRoutingMatrix*>(setup->getMatrixView()->getDef())->routeRow(0, 2);
        PPortValue* port = static_cast<PPortValue*>(setup->getObjectByName("midiInput"));
        PDevice* mme = PStudio::findDevice("Windows MIDI");
        ASSERT_NE(nullptr, mme);
        port->setIntValueEx(int32(mme->getOutput(0)->getSerial()), true);
        EXPECT_EQ(1, OrbeluneMidi::getInstance()->getInput()->getConnectionCount());
        static_cast<UValue*>(setup->getObjectByName("tempo"))->setIntValueEx(140, true);
        static_cast<UValue*>(setup->getObjectByName("sigNumerator"))->setIntValueEx(3, true);
        static_cast<UValue*>(setup->getObjectByName("sigDenominator"))->setIntValueEx(8, true);
        static_cast<UValue*>(setup->getObjectByName("close"))->setIntValueEx(1, true);
    });
    first.add("the dialog closed itself", [] {}, [] { return app()->getSetupDialog() == nullptr; });
    ASSERT_TRUE(runProgram(first)) << first.stuckAt;
    ASSERT_EQ(2u, first.done.size());
    EXPECT_EQ(std::vector<std::string>({"Do you want to quit " + applicationName() + "?"}), alerts.questions);
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];

    alerts.questions.clear();
    LoopScript next;
    next.add("no setup dialog; the choices are back", [this] {
        EXPECT_EQ(nullptr, app()->getSetupDialog());
        DrexHost* host = DrexHost::getInstance();
        ASSERT_NE(nullptr, host);
        EXPECT_EQ(1, host->getOpenDriverIndex());
        EXPECT_EQ(2, OrbeluneAudio::getInstance()->getRouting()->getChannel(0));
        PMidiInput* input = OrbeluneMidi::getInstance()->getInput();
        ASSERT_EQ(1, input->getConnectionCount());
        EXPECT_EQ(std::string("Keys"), input->getConnection(0)->getName().text());
        EXPECT_TRUE(midiSystem.isOpen(0));
        // The plug-in's time information shows the tempo and signature from its first block on.
        instrument()->clearLog();
        EXPECT_EQ(2, driver.step(2));
        std::vector<ZolInstrumentLogEntry> entries(instrument()->logCount() + 1);
        const int32 count = instrument()->readLog(0, entries.data(), int32(entries.size()));
        bool processed = false;
        for (int32 i = 0; i < count; ++i)
            if (entries[i].kind == kZolLogProcess) {
                processed = true;
                EXPECT_EQ(140.0, entries[i].time.tempo);
                EXPECT_EQ(3, entries[i].time.sigNumerator);
                EXPECT_EQ(8, entries[i].time.sigDenominator);
            }
        EXPECT_TRUE(processed);
    });
    ASSERT_TRUE(runProgram(next)) << next.stuckAt;
    EXPECT_EQ(1u, next.done.size());
}

// The person's settings file made absurd, one value of each kind the program computes with: the program
// starts, takes each refused value's default and brings each number whose reader clamps into its range,
// tells once, keeps a copy of the file as it was and writes back only values its readers take.
TEST_F(OrbeluneStartupTest, AbsurdStoredSettingsAreRefusedOrClampedToldAndNeverWrittenBack)
{
    forgetSettings();
    ASSERT_TRUE(driver.configure(""));
    LoopScript first;
    first.add("the first start's setup closes", [] {
        ASSERT_NE(nullptr, app()->getSetupDialog());
        static_cast<UValue*>(app()->getSetupDialog()->getController()->getObjectByName("close"))->setIntValueEx(1, true);
    });
    first.add("the dialog closed itself", [] {}, [] { return app()->getSetupDialog() == nullptr; });
    ASSERT_TRUE(runProgram(first)) << first.stuckAt;
    const std::string path = settingsPath("");
    const std::string good = settingsrefusal::readFile(path);

    struct Row
    {
        const char* anchor; // the group's (or object's) name in the file
        const char* key;
        const char* type;
        const char* absurd;
    };
    // Refused: a channel no route has, a place or size no window can have; of another kind, the model's
    // own settings, which this program writes back from the model at quit.
    const std::vector<Row> refused = {
        {"\"GApplication\"", "Usage Profile", "string", "on"},
        {"\"GApplication\"", "Auto Save Interval", "float", "1e308"},
        {"\"ZolPlugRouting\\", "Port0", "int", "-2147483648"},
        {"\"Location\"", "H", "int", "100000"},
        {"\"Size\"", "V", "int", "-5"},
    };
    // Brought into the setup dialog's ranges, without a word: the tempo, the signature (never a zero).
    const std::vector<Row> clamped = {
        {"\"Orbelune\"", "Tempo", "int", "-1"},
        {"\"Orbelune\"", "SigNumerator", "int", "2147483648"},
        {"\"Orbelune\"", "SigDenominator", "int", "0"},
    };
    std::string damaged = good;
    for (const auto* rows : {&refused, &clamped})
        for (const Row& row : *rows) {
            settingsrefusal::Row where;
            where.anchor = row.anchor;
            where.key = row.key;
            damaged = settingsrefusal::replaced(damaged, where, settingsrefusal::element(row.type, row.key, row.absurd));
            ASSERT_FALSE(damaged.empty()) << row.key << " is not in the written file:\n" << good;
        }
    settingsrefusal::writeFile(path, damaged);

    alerts.messages.clear();
    alerts.questions.clear();
    LoopScript next;
    next.add("started with the defaults and the clamped values", [this, path, damaged] {
        EXPECT_EQ(nullptr, app()->getSetupDialog()) << "not a first start";
        EXPECT_EQ(damaged, settingsrefusal::readFile(path)) << "the file stays in place while the program runs";
        EXPECT_FALSE(app()->isUsageProfiling());
        EXPECT_EQ(int32(GApplication::kDefaultAutoSaveInterval), app()->getAutoSaveInterval());
        EXPECT_EQ(0, OrbeluneAudio::getInstance()->getRouting()->getChannel(0));
        for (const ZolInstrumentLogEntry& entry : processedInOneStep()) {
            EXPECT_EQ(20.0, entry.time.tempo);
            EXPECT_EQ(16, entry.time.sigNumerator);
            EXPECT_EQ(2, entry.time.sigDenominator);
        }
        app()->openSetupDialog();
        ASSERT_NE(nullptr, app()->getSetupDialog());
    });
    next.add("the setup dialog stands on the screen", [] {
        UWindow* window = app()->getSetupDialog();
        UPoint place, size;
        window->getPosition(place);
        window->getWindowSize(size);
        EXPECT_LT(place.h, 10000);
        EXPECT_GT(size.v, 0);
        static_cast<UValue*>(app()->getSetupDialog()->getController()->getObjectByName("close"))->setIntValueEx(1, true);
    });
    next.add("the dialog closed itself", [] {}, [] { return app()->getSetupDialog() == nullptr; });
    ASSERT_TRUE(runProgram(next)) << next.stuckAt;
    ASSERT_EQ(1u, alerts.messages.size()) << "told once";
    EXPECT_NE(std::string::npos, alerts.messages[0].find("Defaults_unreadable.xml")) << alerts.messages[0];
    EXPECT_EQ(damaged, settingsrefusal::readFile(settingsPath("_unreadable"))) << "a copy kept as it was";

    // What the program wrote back reads with nothing refused, each value within its reader's range.
    const std::string written = settingsrefusal::readFile(path);
    for (const auto* rows : {&refused, &clamped})
        for (const Row& row : *rows)
            EXPECT_EQ(std::string::npos, written.find(settingsrefusal::element(row.type, row.key, row.absurd)))
                << row.key;
    alerts.messages.clear();
    FDefaultPool reread;
    ASSERT_TRUE(reread.load());
    const struct
    {
        const FIntSetting* setting;
        int32 value;
    } values[] = {{&OrbeluneApplication::kTempo, 20},
                  {&OrbeluneApplication::kNumerator, 16},
                  {&OrbeluneApplication::kDenominator, 2},
                  {&GApplication::kUsageProfileSetting, GApplication::kUsageProfileSetting.fallback},
                  {&GApplication::kAutoSaveIntervalSetting, GApplication::kAutoSaveIntervalSetting.fallback}};
    for (const auto& v : values) {
        int32 value = 0;
        EXPECT_TRUE(v.setting->read(&reread, value)) << v.setting->key;
        EXPECT_EQ(v.value, value) << v.setting->key;
    }
    EXPECT_TRUE(alerts.messages.empty());
    DeleteFileA(settingsPath("_unreadable").c_str());
}

// As a new user tries it: the settings file with one value the program refuses, and the program ended by
// force (its quit save never happens). The next start keeps the person's driver, routing, tempo and
// window place, and says once which value was not used.
TEST_F(OrbeluneStartupTest, ARefusedValueThenAnEndByForceCostsTheNextStartNothingElse)
{
    forgetSettings();
    ASSERT_TRUE(driver.configure(""));
    LoopScript first;
    first.add("the person's choices", [] {
        OrbeluneSetup* setup = app()->getSetupDialog()->getController();
        static_cast<UValue*>(setup->getObjectByName("drexDevice"))->setIntValueEx(1, true);
        static_cast<OrbeluneRoutingMatrix*>(setup->getMatrixView()->getDef())->routeRow(0, 2);
        static_cast<UValue*>(setup->getObjectByName("tempo"))->setIntValueEx(100, true);
        static_cast<UValue*>(setup->getObjectByName("close"))->setIntValueEx(1, true);
    });
    first.add("the dialog closed itself", [] {}, [] { return app()->getSetupDialog() == nullptr; });
    ASSERT_TRUE(runProgram(first)) << first.stuckAt;
    const std::string path = settingsPath("");
    const std::string good = settingsrefusal::readFile(path);
    settingsrefusal::Row where;
    where.anchor = "\"Orbelune\"";
    where.key = "SigNumerator";
    const std::string damaged =
        settingsrefusal::replaced(good, where, settingsrefusal::element("string", where.key, "three"));
    ASSERT_FALSE(damaged.empty()) << good;
    settingsrefusal::writeFile(path, damaged);

    // Each start checks what the person chose; the first of them is ended by force once it is up: what
    // is on disk then is all the next start finds.
    UPoint place;
    std::string onDisk;
    const auto started = [&](bool first) {
        return [&, first] {
            DrexHost* host = DrexHost::getInstance();
            ASSERT_NE(nullptr, host);
            EXPECT_EQ(1, host->getOpenDriverIndex());
            EXPECT_EQ(2, OrbeluneAudio::getInstance()->getRouting()->getChannel(0));
            const std::vector<ZolInstrumentLogEntry> processed = processedInOneStep();
            EXPECT_FALSE(processed.empty());
            for (const ZolInstrumentLogEntry& entry : processed) {
                EXPECT_EQ(100.0, entry.time.tempo);
                EXPECT_EQ(4, entry.time.sigNumerator) << "the refused value's default";
            }
            UWindow* editor = static_cast<UWindow*>(app()->getPlugin()->getEditorWindow());
            ASSERT_NE(nullptr, editor);
            UPoint now;
            editor->getPosition(now);
            if (first) {
                place = now;
                onDisk = settingsrefusal::readFile(path);
            } else {
                EXPECT_EQ(place, now) << "the window's place";
            }
        };
    };
    for (const bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "the run ended by force" : "the next start");
        alerts.messages.clear();
        LoopScript run;
        run.add("the person's settings are there", started(firstRun));
        ASSERT_TRUE(runProgram(run)) << run.stuckAt;
        ASSERT_EQ(1u, alerts.messages.size()) << "told once";
        EXPECT_NE(std::string::npos, alerts.messages[0].find("SigNumerator")) << alerts.messages[0];
        if (firstRun) {
            EXPECT_EQ(damaged, onDisk) << "the file stayed in place";
            // Undo the quit save: the run ended by force.
            settingsrefusal::writeFile(path, onDisk);
        }
    }
    EXPECT_EQ(damaged, settingsrefusal::readFile(settingsPath("_unreadable")));
    EXPECT_FALSE(settingsrefusal::fileExists(settingsPath("_unreadable2"))) << "one copy serves both runs";
    DeleteFileA(settingsPath("_unreadable").c_str());
}

TEST_F(OrbeluneStartupTest, TheQuitQuestionIsAskedOnceWhicheverWayThePersonQuits)
{
    ASSERT_TRUE(driver.configure(""));
    struct Row {
        const char* what;
        std::vector<int32> answers;
        bool byCloseBox;
        int32 questions;
    };
    const Row rows[] = {
        {"Quit in the File menu", {1}, false, 1},
        {"the editor window's close box", {1}, true, 1},
        {"Cancel first, then Quit", {2, 1}, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        alerts.questions.clear();
        alerts.answers = row.answers;
        LoopScript script;
        const bool byCloseBox = row.byCloseBox;
        for (size_t attempt = 0; attempt < row.answers.size(); ++attempt)
            script.add("quit", [byCloseBox] {
                ZolPlug* plug = app()->getPlugin();
                UWindow* window = static_cast<UWindow*>(plug->getEditorWindow());
                ASSERT_NE(nullptr, window);
                if (byCloseBox) {
                    window->requestClose();
                } else {
                    FMessage select("MenuSelect");
                    select.setInt("Tag", UApplication::kQuitTag);
                    app()->handleMessage(select);
                }
            });
        ASSERT_TRUE(runProgram(script)) << script.stuckAt;
        ASSERT_EQ(size_t(row.questions), alerts.questions.size());
        const std::string name = row.byCloseBox ? "Zol Test Synth" : applicationName();
        for (const std::string& question : alerts.questions)
            EXPECT_EQ("Do you want to quit " + name + "?", question);
    }
}

TEST_F(OrbeluneStartupTest, TheProgramEndsInOrderAndWritesItsSettings)
{
    ASSERT_TRUE(driver.configure(""));
    LoopScript script;
    int32 aliveWhileRunning = 0;
    script.add("running", [this, &aliveWhileRunning] {
        aliveWhileRunning = driver.state().instancesAlive;
        EXPECT_TRUE(driver.state().streaming);
        EXPECT_NE(nullptr, PStudio::getCurrent());
        EXPECT_TRUE(PStudio::getCurrent()->isOpen());
    });
    ASSERT_TRUE(runProgram(script));
    EXPECT_EQ(1, aliveWhileRunning);
    EXPECT_EQ(0, driver.state().instancesAlive);
    EXPECT_EQ(nullptr, PStudio::getCurrent());
    EXPECT_EQ(nullptr, OrbeluneMidi::getInstance());
    EXPECT_EQ(nullptr, ZolPlugList::getInstance());
    EXPECT_FALSE(midiSystem.isOpen(0));
    EXPECT_EQ(nullptr, GetModuleHandleA("standalone_tests.dll"));
    EXPECT_FALSE(ZolPlugList::isRewireSlaveMode());
    // The choices are in the settings file: a new store reads them.
    FDefaultPool reread;
    ASSERT_TRUE(reread.load());
    EXPECT_STREQ("Drex Multimedia Driver", reread.getString("OrbeluneAudio", "Drex Driver"));
}

// The instrument faults in its process call while the program plays: the person is told once, the
// program stays up with the driver streaming, and quits normally, writing its settings.
TEST_F(OrbeluneStartupTest, AFaultOfTheInstrumentWhilePlayingIsToldAndTheProgramQuitsNormally)
{
    forgetSettings();
    setInstrumentConfig("marker=1; fault.process=av; fault.process.skip=2");
    ASSERT_TRUE(driver.configure(""));
    const std::string told =
        "The plug-in \"standalone_tests\" stopped with a fault. It is not called again: the program plays silence "
        "until it is started again.";
    LoopScript script;
    script.add("the setup dialog of the first start goes", [] {
        if (OrbeluneSetupDialog* dialog = app()->getSetupDialog())
            dialog->close();
    });
    script.add("blocks are played", [this] { EXPECT_EQ(6, driver.step(6)); });
    script.add("the person is told", [] {}, [this] { return !alerts.messages.empty(); });
    script.add("more blocks play silence", [this] {
        EXPECT_TRUE(OrbeluneAudio::getInstance()->isPluginFaulted());
        EXPECT_TRUE(driver.state().streaming);
        instrument()->clearLog();
        EXPECT_EQ(4, driver.step(4));
        EXPECT_EQ(0, instrument()->logCount()) << "the plug-in is not called again";
    });
    ASSERT_TRUE(runProgram(script)) << script.stuckAt;
    EXPECT_EQ(std::vector<std::string>({told}), alerts.messages);
    EXPECT_EQ(std::vector<std::string>({"Do you want to quit " + applicationName() + "?"}), alerts.questions);
    EXPECT_EQ(0, driver.state().instancesAlive);
    EXPECT_EQ(nullptr, OrbeluneAudio::getInstance());
    FDefaultPool reread;
    ASSERT_TRUE(reread.load());
    EXPECT_STREQ("Drex Multimedia Driver", reread.getString("OrbeluneAudio", "Drex Driver"));
    int32 firstStart = 0;
    EXPECT_TRUE(reread.getInt("Orbelune", "First Start", &firstStart));
    EXPECT_EQ(1, firstStart);
}

// A component state that has nothing to give.
class NoState : public UPlugStateInterface
{
public:
    FAttributes* getState() override { return nullptr; }
    bool setState(int32, CmObject*) override { return false; }
};

// What tests of the toolkit install by hand, the running program has installed.
TEST_F(OrbeluneStartupTest, TheProgramInstallsWhatItsPartsWaitFor)
{
    LoopScript script;
    script.add("after start-up", [] {
        EXPECT_NE(nullptr, GPreferenceManager::getInstance());
        EXPECT_NE(nullptr, UOnlineHelp::getInstance()) << "the help map was read";
        EXPECT_NE(nullptr, UExpandView::getTemplateBuilder());
        UComponentViewBuilder builder = setComponentViewBuilder(nullptr);
        EXPECT_NE(nullptr, builder);
        setComponentViewBuilder(builder);
        EXPECT_NE(nullptr, getFileSelectorRunner()) << "the system's file dialogs";
        // Components' preset controllers: made over the pool's list of the component's class.
        UPluginController::PresetControllerFactory presets = UPluginController::setPresetControllerFactory(nullptr);
        UPluginController::setPresetControllerFactory(presets);
        ASSERT_NE(nullptr, presets);
        NoState state;
        const FUID component(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
        char listId[33] = {};
        component.toString(listId);
        UHandler* made = presets(component, &state);
        ASSERT_NE(nullptr, made);
        UPresetController* controller = cmCast<UPresetController>(made->asObject());
        ASSERT_NE(nullptr, controller);
        EXPECT_STREQ(listId, controller->getValue()->getList()->getID());
        made->releaseRef();
        UKeyCommandSource* keys = UTextEditorView::setKeyCommandSource(nullptr);
        EXPECT_NE(nullptr, keys);
        UTextEditorView::setKeyCommandSource(keys);
        // The setup dialog's and the key-command editor's skin texts and the editor's child window class.
        EXPECT_NE(nullptr, UIWizard::getInstance()->getDescription()->findTemplate("OrbeluneSetup"));
        EXPECT_NE(nullptr, UIWizard::getInstance()->getDescription()->findTemplate("KeyCommands"));
        WNDCLASSA info;
        EXPECT_TRUE(GetClassInfoA(UController::getInstanceHandle(), "ZOLPluginWindow", &info));
    });
    ASSERT_TRUE(runProgram(script)) << script.stuckAt;
}

// The splash shows the about picture and what start-up is busy with, and goes once the plug-in is there.
class SplashRecordingApplication : public ProgramApplication
{
    CM_CLASS_UNREGISTERED(SplashRecordingApplication, ProgramApplication)
public:
    explicit SplashRecordingApplication(const char* name) : ProgramApplication(name) {}
    void showInitializing(const char* text) override
    {
        OrbeluneApplication::showInitializing(text);
        UWindow* splash = getSplashWindow();
        UView* status = splash && splash->isTypeOf("UAboutDialog") ? static_cast<UAboutDialog*>(splash)->getStatusView()
                                                                    : nullptr;
        if (status)
            shown.push_back(status->getTitle().text());
    }
    std::vector<std::string> shown;
};

TEST_F(OrbeluneStartupTest, TheSplashSaysWhatStartUpIsBusyWith)
{
    SplashRecordingApplication* application = new SplashRecordingApplication(applicationName().c_str());
    std::vector<std::string> shown;
    LoopScript script;
    script.add("started", [&shown, application] {
        shown = application->shown;
        EXPECT_EQ(nullptr, application->getSplashWindow()) << testing::PrintToString(shown)
                                                           << (application->getPlugin() ? " plug-in" : " none");
    });
    const bool ended = script.run(application);
    application->release();
    ASSERT_TRUE(ended) << script.stuckAt;
    // The last texts while the splash showed; once it is gone nothing shows them.
    const std::vector<std::string> expected = {"Initializing: ReWire", "Initializing: standalone_tests.dll"};
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(expected, std::vector<std::string>(shown.end() - 2, shown.end()));
}

} // namespace
