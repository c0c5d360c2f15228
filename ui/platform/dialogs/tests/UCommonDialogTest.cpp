// Standard and text-input dialogs answered by a scripted person: typing into the fields, Tab, Return and
// Esc through the real loop, buttons, a controller that refuses the apply, password fields that never
// show their text, and the native prompt (also as the forced fallback of the text dialogs).
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "platform/url/FHttpLoginPrompt.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/dialogs/UStandardDialog.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ucommondialogtest {

using ResponderScope = uctest::ModalResponderScope;

// Posts a key press and release so that they travel through the message loop like real input. The
// low word of the last parameter is the repeat count 1; on release the two top bits say that the
// key was down and is going up.
void postKey(HWND target, int32 virtualKey)
{
    PostMessageA(target, WM_KEYDOWN, WPARAM(virtualKey), 1);
    PostMessageA(target, WM_KEYUP, WPARAM(virtualKey), 1 | (3u << 30));
}

// Characters as the keyboard would send them to the window with the focus.
void postText(HWND target, const char* text)
{
    // The cast to uint8 keeps characters above 127 from being sign-extended into large message
    // parameters.
    for (const char* c = text; *c; ++c)
        PostMessageA(target, WM_CHAR, WPARAM(uint8(*c)), 1);
}

std::string windowText(HWND handle)
{
    // The zeroed buffer gives an empty string when the window has no text; longer texts are cut at
    // 1023 characters.
    char buffer[1024] = {};
    GetWindowTextA(handle, buffer, sizeof buffer);
    return buffer;
}

// Every text that the dialog's native window and its children show.
std::vector<std::string> shownTexts(HWND dialog)
{
    std::vector<std::string> texts{windowText(dialog)};
    // Walks the direct children through their sibling chain; windows nested deeper are not
    // visited.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongA(child, GWL_STYLE) & ES_PASSWORD)
            continue; // the password field shows bullets
        texts.push_back(windowText(child));
    }
    return texts;
}

// Answers "modal apply" and records what it hears.
class ApplyController : public CmObject
{
    CM_CLASS_UNREGISTERED(ApplyController, CmObject)
public:
    int32 handleMessage(FMessage& message) override
    {
        // An answer of -1 refuses and keeps the dialog open, 1 accepts it. Each request is
        // counted, refused ones included.
        if (message.isNamed("modal apply")) {
            ++applies;
            return refuse ? -1 : 1;
        }
        return 0;
    }
    bool refuse = false;
    int applies = 0;
};

class CommonDialogTest : public uctest::ControllerFixture
{
};

// Answers the same dialog by keys, button clicks and the close box, each posted as a native
// message, and compares what run returns.
TEST_F(CommonDialogTest, AStandardDialogTellsWhetherThePersonConfirmed)
{
    struct Case
    {
        const char* name;
        bool withCancel;
        std::function<void(UWindow*)> act;
        bool confirmed;
    };
    // In the last case Esc closes a dialog without a Cancel button: run answers true there
    // whatever the cancelled flag says.
    const std::vector<Case> cases = {
        {"Return", true, [](UWindow* w) { postKey(w->getWindowHandle(), VK_RETURN); }, true},
        {"a click on OK", true,
         [](UWindow* w) { PostMessageA(UModalDialog::findControlByTag(w, 1)->getControlHandle(), BM_CLICK, 0, 0); },
         true},
        {"a click on Cancel", true,
         [](UWindow* w) { PostMessageA(UModalDialog::findControlByTag(w, -1)->getControlHandle(), BM_CLICK, 0, 0); },
         false},
        {"Esc", true, [](UWindow* w) { postKey(w->getWindowHandle(), VK_ESCAPE); }, false},
        {"the close box", true, [](UWindow* w) { PostMessageA(w->getWindowHandle(), WM_CLOSE, 0, 0); }, false},
        {"Esc without a Cancel button", false, [](UWindow* w) { postKey(w->getWindowHandle(), VK_ESCAPE); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        ResponderScope scope([&](UWindow* window, int32 round) {
            ran = true;
            // The action is posted once, in the first round; the later rounds just let the loop
            // work it off.
            if (round == 0)
                c.act(window);
            return round < 30;
        });
        // No reference is kept here, since the dialog takes over the one from new; a new view is
        // needed for each case.
        UView* content = new UView(URect(0, 0, 200, 60), "Content title");
        EXPECT_EQ(c.confirmed, UStandardDialog::run(content, 0, c.withCancel));
        EXPECT_TRUE(ran);
        EXPECT_FALSE(controller()->isModalRunning());
    }
}

// Checks the layout before the run, then drives a refused and an accepted OK in one modal run.
TEST_F(CommonDialogTest, AStandardDialogPlacesItsContentAndStaysOpenWhileTheControllerRefusesTheApply)
{
    auto apply = CmRef<ApplyController>::adopt(new ApplyController());
    apply->refuse = true;
    UView* content = new UView(URect(0, 0, 240, 70), "Settings");
    auto dialog = CmRef<UStandardDialog>::adopt(new UStandardDialog(content, 0, true, nullptr, nullptr, apply.get()));
    // Metric 0 is the margin: the content keeps its size of 240 x 70 and moves to (m, m).
    int32 m = dialog->getMetric(0);
    EXPECT_EQ(URect(m, m, m + 240, m + 70), content->getFrame());
    // The title argument is null, so the caption comes from the content, and the settings name
    // from its class.
    EXPECT_EQ("Settings", windowText(dialog->getWindowHandle()));
    EXPECT_STREQ("UView", dialog->getSettingsName().text());
    URect limits;
    dialog->getSizeLimits(limits);
    // The current size is the lower limit and the largest int32 the upper one, so the dialog can
    // grow but not shrink.
    EXPECT_EQ(URect(dialog->getWidth(), dialog->getHeight(), 0x7FFFFFFF, 0x7FFFFFFF), limits);
    UDialogButton* ok = UModalDialog::findControlByTag(dialog.get(), 1);
    // The button's own origin is converted to window coordinates, because its frame may be
    // relative to a parent other than the dialog.
    UPoint okTop(0, 0);
    ok->localToWindow(okTop);
    EXPECT_GE(okTop.v, content->getFrame().bottom) << "the buttons sit below the content";

    bool openAfterRefusedApply = false;
    ResponderScope scope([&](UWindow* window, int32 round) {
        if (round == 0)
            postKey(window->getWindowHandle(), VK_RETURN);
        // By this round the first Return has been refused. The dialog must still run; the
        // controller then gives way and a second Return closes it.
        if (round == 1) {
            openAfterRefusedApply = controller()->isModalRunning();
            apply->refuse = false;
            postKey(window->getWindowHandle(), VK_RETURN);
        }
        return round < 30;
    });
    dialog->runModal();
    EXPECT_TRUE(openAfterRefusedApply);
    // One refused and one accepted request, so Return asked the controller both times.
    EXPECT_EQ(2, apply->applies);
    EXPECT_FALSE(dialog->isCancelled());
}

// The dialog is not run here, so the flag can be read directly after the message. It starts as
// cancelled, which makes the false below the effect of the message.
TEST_F(CommonDialogTest, SkinMessagesConfirmAStandardDialogWithoutClosingIt)
{
    for (const char* name : {"modal ok", "modal cancel"}) {
        SCOPED_TRACE(name);
        auto dialog = CmRef<UStandardDialog>::adopt(new UStandardDialog(new UView(URect(0, 0, 100, 40)), 0, true));
        FMessage message(name);
        EXPECT_EQ(1, dialog->handleMessage(message));
        EXPECT_FALSE(dialog->isCancelled());
    }
}

// Types into a native edit field, once as plain text and once as a password, and ends with Return
// or Esc. The caller's text must change on Return and stay "start" on Esc.
TEST_F(CommonDialogTest, AskStringReturnsWhatWasTypedOnlyWhenConfirmed)
{
    struct Case
    {
        const char* name;
        bool password;
        int32 finalKey;
        bool confirmed;
        const char* result;
    };
    const Case cases[] = {
        {"text, Return", false, VK_RETURN, true, "start typed"},
        {"text, Esc", false, VK_ESCAPE, false, "start"},
        {"password, Return", true, VK_RETURN, true, "start typed"},
        {"password, Esc", true, VK_ESCAPE, false, "start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> shown;
        bool passwordStyle = false;
        int32 type = -1;
        // The field has the keyboard focus while the dialog is the active window. Other test programs share the
        // display and can hold the foreground for a moment; the focus is checked only while ours is in front.
        int32 typedRound = -1;
        ResponderScope scope([&](UWindow* window, int32 round) {
            HWND focus = GetFocus();
            UCommonDialog* dialog = static_cast<UCommonDialog*>(window);
            HWND field = dialog->getInputField()->getControlHandle();
            DWORD foregroundProcess = 0;
            GetWindowThreadProcessId(GetForegroundWindow(), &foregroundProcess);
            const bool inFront = foregroundProcess == GetCurrentProcessId();
            // Waits for the focus in steps of 5 ms, at most 20 rounds. After that the script goes
            // on even without it, and the focus is checked only if this process is in front.
            if (typedRound < 0 && focus != field && round < 20) {
                Sleep(5);
                return true;
            }
            if (typedRound < 0) {
                type = dialog->getType();
                if (inFront) {
                    EXPECT_EQ(field, focus) << "the field has the keyboard focus";
                }
                passwordStyle = (GetWindowLongA(field, GWL_STYLE) & ES_PASSWORD) != 0;
                // Selects from 5 to 5, which puts the caret behind the five letters of "start"
                // with nothing selected, so " typed" is appended and not inserted over the old
                // text.
                SendMessageA(field, EM_SETSEL, 5, 5);
                postText(field, " typed");
                // Remembering the round moves the reading and the final key to the next one, when
                // the posted characters have reached the field.
                typedRound = round;
            } else if (typedRound >= 0 && round == typedRound + 1) {
                shown = shownTexts(window->getWindowHandle());
                postKey(field, c.finalKey);
            }
            // 40 rounds leave room for the 20 spent waiting and for typing and closing afterwards.
            return round < 40;
        });
        CmCString text("start");
        EXPECT_EQ(c.confirmed, UCommonDialog::askString("Ask", "Prompt", "Label", text, c.password));
        EXPECT_STREQ(c.result, text.text());
        EXPECT_EQ(c.password, passwordStyle);
        EXPECT_EQ(c.password ? int32(UCommonDialog::kPasswordInput) : int32(UCommonDialog::kTextInput), type);
        if (c.password) {
            // The password field itself is left out of the list, so this looks at the caption and
            // the other children, where the plain text must not turn up.
            for (const std::string& s : shown)
                EXPECT_EQ(std::string::npos, s.find("start")) << "a password shows nowhere: " << s;
        }
    }
}

// Each round asks for the focus again, because the Tab posted in round 0 moves it from the name to
// the password field before round 1.
TEST_F(CommonDialogTest, NameAndPasswordAreTypedIntoTheirFieldsWithTabBetween)
{
    std::vector<std::string> shown;
    ResponderScope scope([&](UWindow* window, int32 round) {
        HWND focus = GetFocus();
        switch (round) {
        case 0:
            // Emptied first, so the given name does not end up joined with the typed one.
            SetWindowTextA(focus, "");
            postText(focus, "alice");
            postKey(focus, VK_TAB);
            break;
        case 1:
            SetWindowTextA(focus, "");
            postText(focus, "s3cret");
            break;
        case 2:
            // Read in a round of its own, after the password has been typed and before Return
            // closes the dialog.
            shown = shownTexts(window->getWindowHandle());
            postKey(focus, VK_RETURN);
            break;
        default:
            break;
        }
        return round < 30;
    });
    CmCString name("old name");
    CmCString password("old secret");
    // The call returns after the script has confirmed; name and password then hold what was typed
    // in place of the old values.
    EXPECT_TRUE(UCommonDialog::askNameAndPassword("Login", "Server says hello", 0, 0, name, password));
    EXPECT_STREQ("alice", name.text());
    EXPECT_STREQ("s3cret", password.text());
    bool messageShown = false;
    // Goes through the same texts for two purposes: the password must appear in none of them, and
    // the message must appear in at least one.
    for (const std::string& s : shown) {
        EXPECT_EQ(std::string::npos, s.find("s3cret")) << s;
        messageShown = messageShown || s == "Server says hello";
    }
    EXPECT_TRUE(messageShown);
}

// Text is typed before Cancel is clicked, so the test shows that edits are thrown away and not
// merely that nothing was entered.
TEST_F(CommonDialogTest, CancelledNameAndPasswordLeaveTheGivenOnes)
{
    ResponderScope scope([&](UWindow* window, int32 round) {
        if (round == 0) {
            // Messages posted to one thread keep their order, so the text is in the field before
            // the click is handled.
            postText(GetFocus(), "someone");
            PostMessageA(UModalDialog::findControlByTag(window, -1)->getControlHandle(), BM_CLICK, 0, 0);
        }
        return round < 30;
    });
    CmCString name("kept");
    CmCString password("kept too");
    EXPECT_FALSE(UCommonDialog::askHttpLogin("Authentication needed", name, password));
    EXPECT_STREQ("kept", name.text());
    EXPECT_STREQ("kept too", password.text());
}

// The prompt is taken from the hook that the running application has set, and must belong to the
// thread that runs the user interface.
TEST_F(CommonDialogTest, TheApplicationAsksServerLoginsThroughTheNameAndPasswordDialog)
{
    FHttpLoginPrompt prompt = getHttpLoginPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(uint32(GetCurrentThreadId()), getHttpLoginThread());
    std::string title;
    ResponderScope scope([&](UWindow* window, int32 round) {
        HWND focus = GetFocus();
        if (round == 0) {
            title = windowText(window->getWindowHandle());
            // Unlike the test above, the field is not emptied first: typing alone has to replace
            // the name that was given.
            postText(focus, "bob");
            postKey(focus, VK_TAB);
        } else if (round == 1) {
            postText(focus, "pw2");
            postKey(focus, VK_RETURN);
        }
        return round < 30;
    });
    CmCString user("user");
    CmCString password("pw");
    EXPECT_TRUE(prompt("Authentication needed", user, password));
    EXPECT_EQ("Authentication needed", title);
    EXPECT_STREQ("bob", user.text()) << "typing replaces the given name";
    EXPECT_STREQ("pw2", password.text());

    // The application is destroyed within the test to see the prompt removed with it. The
    // fixture's pointer is cleared afterwards, so that it no longer refers to the destroyed
    // object.
    app->destroy(1);
    app = nullptr;
    EXPECT_EQ(nullptr, getHttpLoginPrompt()) << "no prompt outlives the application";
}

//------------------------------------------------------------------------------------------------------------
// The native prompt runs the system's own dialog loop: a thread timer plays the person there.
//------------------------------------------------------------------------------------------------------------

std::function<void(HWND)>* gNativeAction = nullptr;

// Enumeration callback that stores the first visible window of class "#32770", the system's class
// for dialogs, through the parameter. FALSE ends the enumeration, TRUE goes on to the next window.
BOOL CALLBACK findPromptWindow(HWND window, LPARAM out)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) == "#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
    }
    return TRUE;
}

// Fires every 10 ms until the prompt is visible, then plays the scripted action once.
VOID CALLBACK nativeTick(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND prompt = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &findPromptWindow, reinterpret_cast<LPARAM>(&prompt));
    if (!prompt || !gNativeAction)
        return;
    // Timer and pointer are cleared before the action runs, so a message loop inside the action
    // cannot start it a second time.
    KillTimer(nullptr, id);
    std::function<void(HWND)>* action = gNativeAction;
    gNativeAction = nullptr;
    (*action)(prompt);
}

// Arms one scripted answer for the next native prompt. The global points to the action inside this
// object, so the object has to outlive the prompt call; a local declared before the call does
// that.
class NativeScript
{
public:
    explicit NativeScript(std::function<void(HWND)> act) : action(std::move(act))
    {
        gNativeAction = &action;
        // Without a window the timer belongs to the thread and its messages are dispatched by
        // whichever loop runs there, including the system's dialog loop. The system picks the id,
        // so it has to be kept for KillTimer.
        timer = SetTimer(nullptr, 0, 10, &nativeTick);
    }
    ~NativeScript()
    {
        // Cleared before the action is destroyed, for the case that no prompt ever appeared and
        // the timer is still running.
        gNativeAction = nullptr;
        KillTimer(nullptr, timer);
    }

private:
    std::function<void(HWND)> action;
    UINT_PTR timer;
};

// Enters 300 characters and leaves by OK, Cancel or the close box. The answer differs, but the
// text is written back in each case.
TEST_F(CommonDialogTest, TheNativePromptGivesBackAtMost255CharactersAlsoOnCancel)
{
    const std::string longText(300, 'x');
    struct Case
    {
        const char* name;
        WPARAM command;
        UINT message;
        bool answer;
    };
    const Case cases[] = {
        {"OK", IDOK, WM_COMMAND, true},
        {"Cancel", IDCANCEL, WM_COMMAND, false},
        {"close box", 0, WM_CLOSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string promptShown;
        std::string titleShown;
        std::string initialShown;
        // The texts are read before the edit field is overwritten, otherwise the initial text
        // would be lost.
        NativeScript script([&](HWND prompt) {
            titleShown = windowText(prompt);
            promptShown = windowText(GetDlgItem(prompt, UCommonDialog::kPromptItem));
            initialShown = windowText(GetDlgItem(prompt, UCommonDialog::kEditItem));
            SetWindowTextA(GetDlgItem(prompt, UCommonDialog::kEditItem), longText.c_str());
            // Posted, so that the timer callback has returned before the dialog handles its end.
            PostMessageA(prompt, c.message, c.command, 0);
        });
        // 255 characters and the terminating zero: of the 300 entered, the last 45 are cut off.
        char result[256];
        strcpy(result, "initial");
        EXPECT_EQ(c.answer, UCommonDialog::askTextNative(controller()->getFrameWindow(), "Title", "Prompt", result));
        EXPECT_EQ("Title", titleShown);
        EXPECT_EQ("Prompt", promptShown);
        EXPECT_EQ("initial", initialShown);
        EXPECT_EQ(std::string(255, 'x'), std::string(result));
    }
}

// With the fallback forced, askString has to go through the system's dialog for plain text and
// passwords alike and still return the typed answer.
TEST_F(CommonDialogTest, ForcedFallbackAsksThroughTheNativePrompt)
{
    struct Case
    {
        bool password;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.password ? "password" : "text");
        // The setting is global, so the former value is kept and put back after the question for
        // the tests that follow.
        bool previous = UCommonDialog::setNativeFallbackForced(true);
        bool hidden = false;
        NativeScript script([&](HWND prompt) {
            HWND edit = GetDlgItem(prompt, UCommonDialog::kEditItem);
            // An edit field answers 0 here when it shows its text openly and the masking character
            // when it hides it.
            hidden = SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0) != 0;
            SetWindowTextA(edit, "native answer");
            PostMessageA(prompt, WM_COMMAND, IDOK, 0);
        });
        bool modalRun = false;
        // Hears from a framework dialog if one runs after all; returning false at once keeps such
        // a run short, and the flag then fails the test.
        ResponderScope scope([&](UWindow*, int32) {
            modalRun = true;
            return false;
        });
        CmCString text("before");
        EXPECT_TRUE(UCommonDialog::askString("Ask", "Prompt", "Label", text, c.password));
        UCommonDialog::setNativeFallbackForced(previous);
        EXPECT_STREQ("native answer", text.text());
        EXPECT_EQ(c.password, hidden);
        EXPECT_FALSE(modalRun) << "no framework dialog ran";
    }
}

} // namespace ucommondialogtest
