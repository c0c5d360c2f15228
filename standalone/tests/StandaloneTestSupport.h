// The program in the test process: the application object built and run as the program entry runs it
// (with the program's start-up hooks, which stay for the next test), a script of steps that the message
// loop runs on a timer, the alerts answered and recorded, the stand-in driver on a manual clock with its
// captures, the test instrument configured through its file, and the scripted Windows MIDI system.
#pragma once

#include "app/menus/UNativeMenu.h"
#include "core/CmObject.h"
#include "core/FMessage.h"
#include "core/tests/CmTestWait.h"
#include "standalone/OrbeluneApplication.h"
#include "studio/midi/PMmeMidiSystem.h"
#include "standins/audiodriver/DrexStandinHooks.h"
#include "standins/instrument/ZolInstrumentHook.h"
#include "ui/controls/menus/UOptionMenu.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class UPoint;
class UView;
class OrbeluneSetupDialog;
class UValue;
class UWindow;
class ZolPlugEditorWind;

namespace standalone_test {

// The program's name in this process: "<test program> Standalone".
std::string applicationName();
// The full path of the file beside the test program.
std::string besideProgram(const char* fileName);

// The running program and its windows (null while there are none).
OrbeluneApplication* app();
OrbeluneSetupDialog* setupDialog();
UWindow* editorWindow();
// A value of the setup dialog's controller by name.
UValue* setupValue(const char* name);
// The window is up and painted, with nothing left to paint.
bool painted(UWindow* window);

// The program's application, which tells when its start-up road has run (the steps of a script wait for
// that: start-up lets messages, timers among them, run while the splash shows).
class ProgramApplication : public OrbeluneApplication
{
    CM_CLASS_UNREGISTERED(ProgramApplication, OrbeluneApplication)
public:
    explicit ProgramApplication(const char* name) : OrbeluneApplication(name) {}
    void startup() override
    {
        OrbeluneApplication::startup();
        startedUp = true;
    }
    bool startedUp = false;
};

// Alerts answered in place of the person: questions get the next answer of the list (1 when it is empty);
// every text is recorded, and for messages whether the splash was up.
class AlertRecorder
{
public:
    AlertRecorder();
    ~AlertRecorder();
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    std::vector<std::string> questions;
    std::vector<std::string> messages;
    // For each message: whether the application's splash window was up while it showed.
    std::vector<bool> splashShown;
    std::vector<int32> answers;
};

// Steps run by the application's message loop, one a timer tick, each when its condition holds (or
// at once without one); the loop is asked to quit after the last step, or when a step (or the start-up
// before the first) has waited longer than the time limit: a hang guard, by default testwait's, whose end
// fails the running test with what the script waited for.
class LoopScript
{
public:
    struct Step {
        std::string what;
        std::function<bool()> ready;  // null: ready
        std::function<void()> run;
    };
    void add(const std::string& what, std::function<void()> run, std::function<bool()> ready = nullptr)
    {
        steps.push_back({what, ready, run});
    }
    // Runs the application (start-up and loop) with the script; false, told, when the time limit ended it.
    // The last step may quit the program itself; otherwise the loop is asked to quit after it.
    [[nodiscard]] bool run(ProgramApplication* application, uint32 limitMs = testwait::kHangGuardMs, bool quitAfterLastStep = true);
    // The steps that ran, in order.
    std::vector<std::string> done;
    // What the time limit stopped the script at, a step or the start-up (empty when none).
    std::string stuckAt;

    std::vector<Step> steps;
};

// The program's start-up hooks run for the application; the test program keeps its lists.
class ProgramHooks
{
public:
    ProgramHooks();
    ~ProgramHooks();
    ProgramHooks(const ProgramHooks&) = delete;
    ProgramHooks& operator=(const ProgramHooks&) = delete;

private:
    void* saved[4];
    bool initializersRun;
};

// The stand-in driver, loaded, on a manual clock, delivering nowhere and keeping the captures.
class StandinDriver
{
public:
    StandinDriver();
    ~StandinDriver();
    bool configure(const std::string& settings);
    // Buffer switches on the driver's thread; answers the number performed.
    int32 step(int32 count);
    // The captured samples of an output channel (32-bit float driver channels).
    std::vector<float> capture(int32 channel) const;
    DrexStandinState state() const { return hooks.state(); }

    DrexStandinHooks hooks;
};

// A fresh start: the test instrument's configuration file (ZOL_INSTRUMENT_CONFIG), the settings file of
// the program removed, the scripted MIDI ports, the splash held 0 ms.
class ProgramFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the application (the caller runs it with a script and destroys it).
    ProgramApplication* makeApplication();
    // Runs a new application with the script and lets it go; false, told, when the time limit ended the run.
    [[nodiscard]] bool runProgram(LoopScript& script);
    // The MIDI system the program's runs find, until the test ends.
    void installMidi(PMmeMidiSystem* system);
    void setInstrumentConfig(const std::string& text);
    // The next application starts without settings (a first start).
    void forgetSettings();
    // The test instrument's hook (the module must be loaded).
    static const ZolInstrumentHook* instrument();

    AlertRecorder alerts;
    std::string configFile;
    bool freshStart = false;

private:
    bool midiInstalled = false;
    void removeSettings();
};

// Views below the root whose class is the type, depth first.
void findViews(UView* root, const char* type, std::vector<UView*>& out);
// The first control below the root whose class is the type and which is bound to the value.
UView* findControlOf(UView* root, const char* type, CmObject* value);
// The window's pixel at client coordinates (0xRRGGBB).
uint32 clientPixel(UWindow* window, int32 x, int32 y);
// A press and release of the primary button at a point of the view, through its window's native window.
void click(UView* view, const UPoint& local);

// The person's choices in the menus that pop up (option menu choices and native popup menus): the entry
// with the title `pick`; `offered` holds the titles of the last popup.
class MenuChoices
{
public:
    MenuChoices();
    ~MenuChoices();
    MenuChoices(const MenuChoices&) = delete;
    MenuChoices& operator=(const MenuChoices&) = delete;

    std::string pick;
    std::vector<std::string> offered;

private:
    UOptionMenu::ChoicePopup previousChoice;
    UNativeMenu::TrackResponder previousTrack;
};

// Writes the window (client area with its frame) as a PNG file, brought in front of the other windows
// first; false when it cannot.
bool saveScreenshot(HWND window, const std::string& path);

} // namespace standalone_test
