// The File menu's key combinations as a person gives them: real keys through the X server the windows
// are on, with the pointer over the editor, right after the program has come up (a first start, with its
// setup dialog, and an ordinary start). Each opens what its menu item opens; the file dialog or question
// that opens is the system's or the program's own, found on the screen and cancelled with Esc.
#include "engine/plugin/ZolPlug.h"
#include "platform/UAlert.h"
#include "platform/files/FFileSelectorRunner.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneSetup.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "standalone/tests/XServerInput.h"
#include "core/tests/CmTestWait.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace orbelune_keys_onscreen {

using namespace standalone_test;

HWND handleOf(UWindow* window) { return window ? window->getWindowHandle() : nullptr; }

// The program's modal window (its question) that shows, or null.
HWND shownModalWindow()
{
    UController* ui = UController::getInstance();
    HWND handle = handleOf(ui && ui->getDesktop() ? ui->getDesktop()->getTopModalWindow() : nullptr);
    return handle && IsWindowVisible(handle) ? handle : nullptr;
}

BOOL CALLBACK findFileDialog(HWND window, LPARAM found)
{
    char name[16] = "";
    if (IsWindowVisible(window) && GetClassNameA(window, name, sizeof name) && lstrcmpA(name, "#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// The system's file dialog that shows on this thread, or null.
HWND shownFileDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &findFileDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

//------------------------------------------------------------------------------------------------------------
// What the program asks for, recorded and then shown as the program shows it
//------------------------------------------------------------------------------------------------------------

struct Asked
{
    FFileSelectorRunner systemDialogs = nullptr;
    UAlert::AskHook recorder = nullptr;   // the fixture's, which answers in place of the person
    const std::string* stuckAt = nullptr; // the run's: once it is stuck, its quit question is the recorder's
    std::vector<std::string> fileDialogs; // "<kind> <title>"
    std::vector<int32> filesChosen;       // each dialog's answer once it has closed
    std::vector<std::string> questions;
    std::vector<int32> answers;           // each question's answer once it has closed
};
Asked asked;

int32 showFileDialog(const FFileSelectorRequest& request, CmLinkedList& chosen)
{
    asked.fileDialogs.push_back(std::to_string(request.kind) + " " + (request.title ? request.title : ""));
    const int32 count = asked.systemDialogs ? asked.systemDialogs(request, chosen) : 0;
    asked.filesChosen.push_back(count);
    return count;
}

int32 showQuestion(const char* message, const char* button1, const char* button2, const char* button3, bool* option)
{
    if (::testing::Test::HasFatalFailure() || !asked.stuckAt || !asked.stuckAt->empty())
        return asked.recorder ? asked.recorder(message, button1, button2, button3, option) : 1;
    asked.questions.push_back(message ? message : "");
    const UAlert::AskHook self = UAlert::setAskHook(nullptr);
    const int32 answer = UAlert::ask(message, button1, button2, button3, option);
    UAlert::setAskHook(self);
    asked.answers.push_back(answer);
    return answer;
}

//------------------------------------------------------------------------------------------------------------
// The cases
//------------------------------------------------------------------------------------------------------------

enum class Opens { kSetupDialog, kLoadDialog, kSaveDialog, kQuitQuestion };

struct FileKey
{
    const char* combination; // the X server's key names
    const char* item;        // the File menu's item with this key
    Opens opens;
};

const FileKey kFileKeys[] = {
    {"ctrl+F1", "Preferences...", Opens::kSetupDialog},
    {"ctrl+o", "Load Program...", Opens::kLoadDialog},
    {"ctrl+s", "Save Program...", Opens::kSaveDialog},
    {"ctrl+q", "Quit", Opens::kQuitQuestion},
};

// What the item opens shows, in front, so that the person's Esc reaches it.
HWND openedWindow(Opens opens)
{
    HWND shown = nullptr;
    switch (opens) {
    case Opens::kSetupDialog: shown = painted(setupDialog()) ? handleOf(setupDialog()) : nullptr; break;
    case Opens::kLoadDialog:
    case Opens::kSaveDialog: shown = shownFileDialog(); break;
    case Opens::kQuitQuestion: shown = shownModalWindow(); break;
    }
    return shown && GetForegroundWindow() == shown ? shown : nullptr;
}

class OnScreenFileKeys : public ProgramFixture
{
protected:
    void TearDown() override
    {
        // A failed step may have left the file dialogs' hook of the run behind.
        if (asked.systemDialogs)
            setFileSelectorRunner(asked.systemDialogs);
        asked = Asked();
        ProgramFixture::TearDown();
    }

    // A run of the program: once its editor is up and has the keyboard, the person points at the editor
    // and gives the key combination, then cancels what it opened.
    void runWithKey(const FileKey& key, bool firstStart)
    {
        asked = Asked();
        HWND opened = nullptr;
        // The setup dialog stays as the start left it, unless the key is its own.
        const bool setupStays = firstStart && key.opens != Opens::kSetupDialog;
        LoopScript script;
        asked.stuckAt = &script.stuckAt;
        script.add("the editor is up; the person points at it and gives the keys", [&] {
            EXPECT_EQ(firstStart, setupDialog() != nullptr) << "the setup dialog opens at the first start only";
            asked.systemDialogs = setFileSelectorRunner(&showFileDialog);
            ASSERT_NE(nullptr, asked.systemDialogs) << "the program shows the system's file dialogs";
            asked.recorder = UAlert::setAskHook(&showQuestion);
            HWND editor = handleOf(editorWindow());
            RECT client;
            GetClientRect(editor, &client);
            POINT centre = {client.right / 2, client.bottom / 2};
            ClientToScreen(editor, &centre);
            ASSERT_TRUE(xserver_input::moveTo(centre.x, centre.y)) << xserver_input::problem();
            HWND under = WindowFromPoint(centre);
            ASSERT_TRUE(under == editor || IsChild(editor, under)) << "the pointer is over the editor";
            ASSERT_TRUE(xserver_input::keys(key.combination)) << xserver_input::problem();
        }, [firstStart] {
            // The editor has the keyboard: the program activated it, after the setup dialog at a first start.
            return painted(editorWindow()) && (!firstStart || painted(setupDialog())) &&
                   GetForegroundWindow() == handleOf(editorWindow());
        });
        // After a failed step the run goes to its end at once.
        const auto failed = [] { return ::testing::Test::HasFatalFailure(); };
        script.add("what the item opens is in front; the person cancels it", [&] {
            if (failed())
                return;
            switch (key.opens) {
            case Opens::kSetupDialog:
                EXPECT_TRUE(asked.fileDialogs.empty());
                EXPECT_TRUE(asked.questions.empty());
                static_cast<UValue*>(setupDialog()->getController()->getObjectByName("close"))->setIntValueEx(1, true);
                return;
            case Opens::kLoadDialog:
                EXPECT_EQ(std::vector<std::string>{std::to_string(kFileSelectOpen) + " Open Effect Program"},
                          asked.fileDialogs);
                break;
            case Opens::kSaveDialog:
                EXPECT_EQ(std::vector<std::string>{std::to_string(kFileSelectSave) + " Save standalone_tests Program"},
                          asked.fileDialogs);
                break;
            case Opens::kQuitQuestion:
                EXPECT_EQ(std::vector<std::string>{"Do you want to quit " + applicationName() + "?"}, asked.questions);
                break;
            }
            EXPECT_TRUE(xserver_input::keys("Escape")) << xserver_input::problem();
        }, [&] { return failed() || (opened = openedWindow(key.opens)) != nullptr; });
        script.add("nothing is left open; the program goes on", [&] {
            if (asked.systemDialogs)
                setFileSelectorRunner(asked.systemDialogs);
            asked.systemDialogs = nullptr;
            if (asked.recorder)
                UAlert::setAskHook(asked.recorder);
            asked.recorder = nullptr;
            if (failed())
                return;
            EXPECT_FALSE(IsWindow(opened) && IsWindowVisible(opened));
            EXPECT_EQ(std::vector<int32>(asked.fileDialogs.size(), 0), asked.filesChosen) << "no file chosen";
            for (int32 answer : asked.answers)
                EXPECT_NE(1, answer) << "the question's Quit";
            EXPECT_FALSE(UController::getInstance()->isQuitFlagSet()) << "the program goes on";
            EXPECT_NE(nullptr, editorWindow());
        }, [&] {
            return failed() || ((setupDialog() != nullptr) == setupStays && !shownFileDialog() && !shownModalWindow() &&
                                asked.filesChosen.size() == asked.fileDialogs.size() &&
                                asked.answers.size() == asked.questions.size());
        });
        ProgramApplication* application = makeApplication();
        const bool ended = script.run(application, testwait::kHangGuardMs);
        application->release();
        if (asked.recorder)
            UAlert::setAskHook(asked.recorder);
        asked.stuckAt = nullptr;
        EXPECT_TRUE(ended) << "stuck at: " << script.stuckAt;
        EXPECT_EQ(script.steps.size(), script.done.size());
    }
};

TEST_F(OnScreenFileKeys, RightAfterTheStartEachFileKeyOverTheEditorOpensWhatItsItemOpens)
{
    ASSERT_TRUE(xserver_input::available()) << xserver_input::problem();
    for (const FileKey& key : kFileKeys)
        for (const bool firstStart : {true, false}) {
            SCOPED_TRACE(std::string(key.combination) + " (" + key.item + ") after " +
                         (firstStart ? "the first start" : "an ordinary start"));
            // The first start stores its settings at quit: the next run is an ordinary start.
            if (firstStart)
                forgetSettings();
            runWithKey(key, firstStart);
        }
}

} // namespace orbelune_keys_onscreen
