// The text and number questions answered by a scripted person (typing into the combo box or the value
// box, Return or Esc), and the modal lock of a dialog: taken by a caller, given back when the dialog
// closes or goes.
#include "core/CmRef.h"
#include "ui/controls/menus/UComboBox.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/dialogs/UModalLock.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace commonasktest {

// Hands the key straight to the window without a native message. The character is 0, so just the
// key code can identify the key.
void pressKey(UWindow* window, uint8 keyCode) { window->onKeyDown(UKeyCode(0, keyCode)); }

} // namespace commonasktest

class CommonDialogAskTest : public uctest::ControllerFixture
{
};

// Runs the text question with a scripted answer in the first round. Return confirms what the combo
// box holds, typed or initial; Esc must answer false and leave the caller's string as it was.
TEST_F(CommonDialogAskTest, AskTextAnswersTheTypedTextWhenConfirmed)
{
    struct Case
    {
        const char* name;
        const char* typed; // null: nothing typed
        uint8 key;
        bool confirmed;
        const char* result;
    };
    const Case cases[] = {
        {"typed and Return", "Bass line", UKeyCode::kKeyReturn, true, "Bass line"},
        {"the initial text and Return", nullptr, UKeyCode::kKeyReturn, true, "Lead"},
        {"typed and Esc", "Bass line", UKeyCode::kKeyEsc, false, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string title;
        bool comboFound = false;
        // The captured locals are checked after the question returns, because the responder runs
        // inside the modal loop of askText.
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            if (round == 0) {
                title = window->getTitle().text();
                auto combo = static_cast<UComboBox*>(uctest::findViewOfClass(window, "UComboBox"));
                comboFound = combo != nullptr;
                // Without typed text the combo box keeps the initial "Lead", which Return then
                // confirms.
                if (combo && c.typed)
                    combo->getValueObject()->setStringEx(c.typed, true);
                commonasktest::pressKey(window, c.key);
            }
            // The limit of 20 rounds keeps a dialog that ignores its key from running on forever.
            return round < 20;
        });
        // Differs from the initial and the typed text, so the Esc case shows that the result was
        // not written at all.
        CmCString result("unchanged");
        EXPECT_EQ(c.confirmed, UCommonDialog::askText("Name the part", "Name", "Lead", result, nullptr));
        EXPECT_TRUE(comboFound);
        EXPECT_EQ("Name the part", title);
        EXPECT_STREQ(c.result, result.text());
        EXPECT_FALSE(controller()->isModalRunning());
    }
}

// The number question has no separate sign for a cancel: Esc answers 0, even though the box was
// edited to 7.5 and started at 3.
TEST_F(CommonDialogAskTest, AskNumberAnswersTheEditedValueOrZero)
{
    struct Case
    {
        const char* name;
        float typed; // below 0: nothing typed
        uint8 key;
        float answer;
    };
    // The range asked for is 0 to 10 with 3 as the initial value, so an edited 12 comes back as
    // 10.
    const Case cases[] = {
        {"edited and Return", 7.5f, UKeyCode::kKeyReturn, 7.5f},
        {"the initial value and Return", -1.0f, UKeyCode::kKeyReturn, 3.0f},
        {"edited beyond the maximum", 12.0f, UKeyCode::kKeyReturn, 10.0f},
        {"Esc", 7.5f, UKeyCode::kKeyEsc, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool boxFound = false;
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            if (round == 0) {
                auto box = static_cast<UValueBox*>(uctest::findViewOfClass(window, "UValueBox"));
                boxFound = box != nullptr;
                // A negative number marks the case without an edit; 0 would count as typed.
                if (box && c.typed >= 0)
                    box->getValueObject()->setFloatValue(c.typed, true);
                commonasktest::pressKey(window, c.key);
            }
            return round < 20;
        });
        EXPECT_FLOAT_EQ(c.answer, UCommonDialog::askNumber("Tempo", "Beats", 3.0f, 0.0f, 10.0f));
        EXPECT_TRUE(boxFound);
        EXPECT_FALSE(controller()->isModalRunning());
    }
}

// Gives the tests an owner window with a real native handle, so that enabling and disabling can be
// seen through the system. The native window is made and destroyed by the fixture; the UWindow
// just borrows its handle.
class DialogModalLockTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        topLevel = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        owner = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 100, 100), 0, "owner"));
        owner->setWindowHandle(topLevel);
    }
    void TearDown() override
    {
        // The handle is taken away before the owner is released, so that the framework window goes
        // without it and the native window is destroyed once, below.
        owner->setWindowHandle(nullptr);
        owner = nullptr;
        DestroyWindow(topLevel);
        uctest::ControllerFixture::TearDown();
    }

    HWND topLevel = nullptr;
    CmRef<UWindow> owner;
};

// Locking disables the owner's native window, raises the global modal count by one and holds one
// reference to the owner. The two cases undo it by different paths: the end of a modal run, and
// the dialog's destruction without one.
TEST_F(DialogModalLockTest, ALockedDialogGivesItsOwnerBackWhenItClosesOrGoes)
{
    struct Case
    {
        const char* name;
        bool run;
    };
    const Case cases[] = {{"closed by Esc", true}, {"destroyed without running", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count and references are compared with their values before the lock, so the test
        // does not depend on what else holds them.
        const int32 count = UModalLock::getModalCount();
        const int32 refs = owner->getRefCount();
        {
            // The dialog lives in an inner block; leaving it releases the dialog, which is what
            // gives the lock back in the case without a run.
            auto dialog = CmRef<UModalDialog>::adopt(new UModalDialog(URect(0, 0, 120, 60), 0, "locked"));
            dialog->getModalLock().lock(owner.get());
            EXPECT_FALSE(IsWindowEnabled(topLevel));
            EXPECT_EQ(count + 1, UModalLock::getModalCount());
            EXPECT_EQ(refs + 1, owner->getRefCount());
            if (c.run) {
                bool lockedWhileOpen = false;
                uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
                    if (round == 0) {
                        // The owner has to stay disabled during the run as well, not just right
                        // after the lock call.
                        lockedWhileOpen = !IsWindowEnabled(topLevel);
                        commonasktest::pressKey(window, UKeyCode::kKeyEsc);
                    }
                    return round < 20;
                });
                dialog->runModal();
                EXPECT_TRUE(lockedWhileOpen);
                // Checked while the dialog still exists, so closing and not destruction must have
                // released the lock.
                EXPECT_FALSE(dialog->getModalLock().isLocked()) << "closing gave the lock back";
            }
        }
        // Common to both cases: the owner is enabled again, and neither a modal count nor a
        // reference is left over.
        EXPECT_TRUE(IsWindowEnabled(topLevel));
        EXPECT_EQ(count, UModalLock::getModalCount());
        EXPECT_EQ(refs, owner->getRefCount());
    }
}
