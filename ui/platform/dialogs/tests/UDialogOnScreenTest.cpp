// A text-input dialog on a real display, answered with synthetic keyboard and mouse input: what the
// scripted responders of the other dialog tests do by messages, a person does here through the system's
// input queue, and the dialog must end the same way.
#include "ui/platform/input/UController.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace udialogscreentest {

// Appends the press and the release of one key. The vector stores a copy at each push, so setting
// the key-up flag afterwards changes only the second event. Without the release the key would
// still count as held when the next case types.
void pushKey(std::vector<INPUT>& inputs, WORD virtualKey)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    inputs.push_back(input);
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
}

// Gives the middle in screen coordinates, as GetWindowRect does, so the point does not depend on
// the control's parent. A control from 100 to 180 across gives 140.
POINT centerOf(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

class OnScreenDialog : public uctest::ControllerFixture
{
};

TEST_F(OnScreenDialog, APersonTypesANameAndAPasswordAndEndsTheDialog)
{
    enum Ending { kClickOk, kReturn, kClickCancel, kEsc };
    struct Case
    {
        const char* name;
        Ending ending;
        bool confirmed;
    };
    const Case cases[] = {
        {"click on OK", kClickOk, true},
        {"Return", kReturn, true},
        {"click on Cancel", kClickCancel, false},
        {"Esc", kEsc, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool sent = false;
        // The responder holds the loop's locals by reference, so the previous one must be put back
        // before this iteration ends. Round 0 sends all the input at once and later rounds only
        // wait for it to arrive.
        UController::ModalResponder previous = UController::setModalResponder([&](UWindow* window, int32 round) {
            if (round == 0) {
                std::vector<INPUT> inputs;
                // The keys are pressed without Shift, so the fields receive "bob" and "pw2"
                // although the codes are written as capitals. The Tab between them moves from the
                // name to the password.
                for (WORD key : {WORD('B'), WORD('O'), WORD('B'), WORD(VK_TAB), WORD('P'), WORD('W'), WORD('2')})
                    pushKey(inputs, key);
                if (c.ending == kClickOk || c.ending == kClickCancel) {
                    int32 tag = c.ending == kClickOk ? UCommonDialog::kOkTag : UCommonDialog::kCancelTag;
                    uctest::pushClick(inputs, centerOf(UModalDialog::findControlByTag(window, tag)->getControlHandle()));
                } else {
                    pushKey(inputs, c.ending == kReturn ? VK_RETURN : VK_ESCAPE);
                }
                // SendInput returns how many events it inserted. The Return case queues eight
                // keys, so 16 events, and a smaller result leaves the flag false for the check
                // after the dialog.
                sent = SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
                return true;
            }
            return uctest::awaitInput("the typed name, password and ending to reach the dialog"); // through the display server
        });
        // The starting texts differ from the typed ones, so a cancelled dialog that still wrote
        // its fields back would show in the comparisons below.
        CmCString name("given");
        CmCString password("secret");
        bool confirmed = UCommonDialog::askNameAndPassword("On screen", nullptr, 0, 0, name, password);
        UController::setModalResponder(previous);
        EXPECT_TRUE(sent);
        EXPECT_EQ(c.confirmed, confirmed);
        EXPECT_STREQ(c.confirmed ? "bob" : "given", name.text());
        EXPECT_STREQ(c.confirmed ? "pw2" : "secret", password.text());
    }
}

} // namespace udialogscreentest
