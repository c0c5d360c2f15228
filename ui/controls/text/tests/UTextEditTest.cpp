// Text edits as people use them: the focus opens a native edit field over the text, typing and Return
// commit into the value (and tell the target), Escape throws the typing away, arrow keys step list
// values, a maximum length refuses more characters, immediate mode sets the value on every keystroke,
// and the password display never shows its text.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using valuetest::RecordingTarget;
using valuetest::Watcher;

namespace {

// A view that takes the focus and records the keys it is offered.
class KeyRecorder : public UView
{
public:
    // Being focusable makes the recorder the ancestor that takes the focus when Return closes an
    // edit inside it; WhereTheFocusGoesAfterReturn depends on that.
    explicit KeyRecorder(const URect& frame) : UView(frame) { setFocusable(true); }
    // The key is kept and answered as handled, so the arrow key test can check both that the edit
    // passed the key on and that its own answer is true.
    bool onKeyDown(UKeyCode key) override
    {
        keys.push_back(key.keyCode);
        return true;
    }
    std::vector<int32> keys;
};

// Each test gets a window with one KeyRecorder inside, and addEdit places its edits in that
// recorder. Keystrokes go as messages to the native field, while modifier keys come from the
// scripted input, so a test needs no real keyboard.
class UTextEditTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        input = new uctest::ScriptedInput();
        window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(40, 40, 340, 200), 0, "edits"));
        window->show();
        parent = new KeyRecorder(URect(0, 0, 300, 150));
        window->addView(parent);
    }
    void TearDown() override
    {
        window->close();
        window = nullptr;
        delete input;
        uctest::ControllerFixture::TearDown();
    }

    // A text edit in the window (the window holds it).
    UTextEdit* addEdit(UValue* value, int32 style = UTextDisplay::kSizeDisplay)
    {
        // The returned pointer needs no release while the edit stays in the window. A test that
        // removes the edit must call decRef afterwards, as the loops below do, because removeView
        // leaves one reference with the caller.
        UTextEdit* edit = new UTextEdit(URect(10, 10, 110, 30), style, value, "", 0);
        parent->addView(edit);
        return edit;
    }
    void focus(UView* view) { controller()->setFocusView(view); }
    static HWND field(UTextEdit* edit) { return edit->getCell().getWindowHandle(); }
    static void typeText(HWND handle, const char* text)
    {
        // SendMessageA returns after the character has been handled, so a check may follow at
        // once. The cast through uint8 keeps characters above 127 from turning into huge
        // sign-extended values.
        for (const char* c = text; *c; ++c)
            SendMessageA(handle, WM_CHAR, WPARAM(uint8(*c)), 1);
    }
    static void press(HWND handle, int32 virtualKey, bool extended = false)
    {
        // A key message carries the repeat count in its low bits, here 1, and the scan code from
        // bit 16 on; the extended flag is bit 24. A key with scan code 0x1C gives 0x001C0001.
        LPARAM lParam = 1 | LPARAM(MapVirtualKeyA(UINT(virtualKey), 0) << 16);
        if (extended)
            lParam |= LPARAM(1) << 24;
        SendMessageA(handle, WM_KEYDOWN, WPARAM(virtualKey), lParam);
    }
    static std::string fieldText(HWND handle)
    {
        // The buffer takes 511 characters and the closing zero; GetWindowTextA cuts longer text
        // without an error. The test with 600 characters therefore reads through the cell instead.
        char buffer[512] = {};
        GetWindowTextA(handle, buffer, sizeof buffer);
        return buffer;
    }
    CmRef<UIntValue> makeInt(int32 v)
    {
        auto made = CmRef<UIntValue>::adopt(new UIntValue(0, 1000));
        made->setValue(v);
        return made;
    }

    uctest::ScriptedInput* input = nullptr;
    CmRef<UDocWindow> window;
    KeyRecorder* parent = nullptr;
};

} // namespace

TEST_F(UTextEditTest, TheFocusOpensAFieldOverTheTextWithTheValuesTextSelected)
{
    auto value = makeInt(5);
    UTextEdit* edit = addEdit(value.get());
    ASSERT_NE(window->getWindowHandle(), nullptr);
    EXPECT_EQ(field(edit), nullptr);
    focus(edit);
    HWND handle = field(edit);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetParent(handle), window->getWindowHandle());
    EXPECT_EQ(fieldText(handle), "5");
    DWORD start = 0, end = 0;
    // "5" is one character long, so a selection from 0 to 1 covers the whole text. The typing
    // tests lean on this: the first character replaces the old number, so typing 42 yields 42 and
    // not 542.
    SendMessageA(handle, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 1u);
    EXPECT_EQ(controller()->getEditFocusView(), edit);
    EXPECT_EQ(UTextEditCell::fromHandle(handle), &edit->getCell());
}

TEST_F(UTextEditTest, ReturnCommitsTheTypingAndTellsTheTargetWhenItShould)
{
    struct Case
    {
        const char* name;
        int32 style;
        const char* typed; // null: nothing typed
        bool shiftHeld;
        int32 expectedValue;
        int32 expectedUpdates;
    };
    // The target hears a commit when the number differs from before, when the style asks for it,
    // or when a modifier is held. Typing the same 5 counts as no change: what matters is the
    // resulting number, not whether keys were pressed.
    const Case cases[] = {
        {"a new number", 0, "42", false, 42, 1},
        {"no change", 0, nullptr, false, 5, 0},
        {"no change, always-notify", UTextDisplay::kAlwaysNotify, nullptr, false, 5, 1},
        {"no change, a modifier held", 0, nullptr, true, 5, 1},
        {"the same number typed again", 0, "5", false, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = makeInt(5);
        auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        value->setTarget(target.get(), 1, false);
        UTextEdit* edit = addEdit(value.get(), UTextDisplay::kSizeDisplay | c.style);
        focus(edit);
        HWND handle = field(edit);
        ASSERT_NE(handle, nullptr);
        if (c.typed)
            typeText(handle, c.typed);
        // Shift goes down after the typing and is up again before the modifiers are refreshed, so
        // it affects Return alone and does not leak into the next case.
        input->down[VK_SHIFT] = c.shiftHeld;
        press(handle, VK_RETURN);
        input->down[VK_SHIFT] = false;
        controller()->updateModifiers();
        EXPECT_EQ(value->getValue(), c.expectedValue);
        EXPECT_EQ(target->updates(), c.expectedUpdates);
        EXPECT_EQ(field(edit), nullptr);
        EXPECT_FALSE(IsWindow(handle));
        parent->removeView(edit);
        edit->decRef();
    }
}

// Escape throws the typing away: the value, quieted and disabled while the focus leaves, keeps its number
// and gets both switches back as they were, also signals its owner had switched off.
TEST_F(UTextEditTest, EscapeThrowsTheTypingAway)
{
    for (bool signalsOn : {true, false}) {
        SCOPED_TRACE(signalsOn ? "signals on" : "signals switched off by the owner");
        auto value = makeInt(5);
        // Signals are switched off before the edit exists, so the edit finds them off when it
        // opens and must put them back to off, not simply turn them on.
        value->enableSignals(signalsOn);
        auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        value->setTarget(target.get(), 1, false);
        UTextEdit* edit = addEdit(value.get());
        focus(edit);
        HWND handle = field(edit);
        ASSERT_NE(handle, nullptr);
        typeText(handle, "99");
        press(handle, VK_ESCAPE);
        EXPECT_EQ(field(edit), nullptr);
        EXPECT_EQ(value->getValue(), 5);
        EXPECT_EQ(target->updates(), 0);
        EXPECT_TRUE(value->isEnabled());
        EXPECT_EQ(signalsOn, value->areSignalsEnabled());
        CmCString shown;
        EXPECT_STREQ(edit->getDisplayText(shown).text(), "5");
        parent->removeView(edit);
        edit->decRef();
    }
}

TEST_F(UTextEditTest, ALongTextIsCommittedWhole)
{
    auto value = CmRef<UStringValue>::adopt(new UStringValue("short"));
    UTextEdit* edit = addEdit(value.get());
    focus(edit);
    HWND handle = field(edit);
    ASSERT_NE(handle, nullptr);
    // At 600 characters the text does not fit a buffer of 512, so a fixed buffer of that size on
    // the way to the value would show up as a shorter length.
    const std::string longText(600, 'x');
    SetWindowTextA(handle, longText.c_str());
    CmCString typed;
    EXPECT_EQ(edit->getCell().getText(typed).length(), 600);
    edit->onFocusLost();
    EXPECT_EQ(value->getText().length(), 600);
}

TEST_F(UTextEditTest, AMaximumLengthRefusesFurtherCharacters)
{
    auto value = CmRef<UStringValue>::adopt(new UStringValue(""));
    UTextEdit* edit = addEdit(value.get());
    edit->getCell().setMaxLength(4);
    focus(edit);
    HWND handle = field(edit);
    ASSERT_NE(handle, nullptr);
    typeText(handle, "12345");
    EXPECT_EQ(fieldText(handle), "1234");
    // A fifth character key is swallowed before the field sees it.
    EXPECT_TRUE(edit->onKeyDown(UKeyCode('5', 0, 0)));
    // A cursor key carries no character and adds no text, so the full field still lets it through:
    // false means that the edit did not take the key.
    EXPECT_FALSE(edit->onKeyDown(UKeyCode(0, UKeyCode::kKeyLeft, 0)));

    // Text longer than the limit that reaches the field otherwise is cut.
    SetWindowTextA(handle, "abcdefgh");
    edit->getCell().enforceMaxLength();
    EXPECT_EQ(fieldText(handle), "abcd");
}

TEST_F(UTextEditTest, ImmediateModeSetsTheValueOnEveryKeystrokeAndLeavesTheCaretAlone)
{
    auto value = makeInt(5);
    UTextEdit* edit = addEdit(value.get(), UTextDisplay::kSizeDisplay | UTextDisplay::kImmediate);
    focus(edit);
    HWND handle = field(edit);
    ASSERT_NE(handle, nullptr);
    // 7 replaces the selected 5 and is committed without Return; 3 then lands behind it, giving
    // 73. A commit that selected the text again would give 3.
    typeText(handle, "7");
    EXPECT_EQ(value->getValue(), 7);
    typeText(handle, "3");
    EXPECT_EQ(value->getValue(), 73);
    // The caret is put between 7 and 3. The redraw finds the same text in value and field and must
    // not write it again, since setting the text of a native edit control moves the caret to the
    // start.
    SendMessageA(handle, EM_SETSEL, 1, 1);
    URect local;
    edit->redrawRect(edit->getLocalRect(local));
    DWORD start = 0, end = 0;
    SendMessageA(handle, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 1u);
    // A change from elsewhere reaches the open field.
    value->setValue(12);
    // Here the value's 12 differs from the 73 in the field, so this redraw does replace the text.
    edit->redrawRect(edit->getLocalRect(local));
    EXPECT_EQ(fieldText(handle), "12");
}

TEST_F(UTextEditTest, WhereTheFocusGoesAfterReturn)
{
    auto value = makeInt(5);
    UTextEdit* keeping = addEdit(value.get(), UTextDisplay::kSizeDisplay | UTextDisplay::kNoNavigation);
    focus(keeping);
    ASSERT_NE(field(keeping), nullptr);
    typeText(field(keeping), "8");
    press(field(keeping), VK_RETURN);
    EXPECT_EQ(value->getValue(), 8);
    EXPECT_EQ(field(keeping), nullptr);
    EXPECT_EQ(window->getFocusView(), keeping);
    // The field is closed but the focus has not left the edit, so the handler is called directly
    // to open the field again. onFocusLost then closes it before the second edit opens at the same
    // place.
    keeping->onFocusGained();
    EXPECT_NE(field(keeping), nullptr);
    keeping->onFocusLost();

    // Without "no-navigation" the focus moves to the nearest ancestor that takes it.
    UTextEdit* moving = addEdit(value.get());
    focus(moving);
    ASSERT_NE(field(moving), nullptr);
    press(field(moving), VK_RETURN);
    EXPECT_EQ(controller()->getFocusView(), parent);
}

TEST_F(UTextEditTest, ArrowKeysStepListValuesAndGoToTheParentOtherwise)
{
    const char* texts[] = {"Left", "Right", "Both", nullptr};
    auto list = CmRef<UStringListValue>::adopt(new UStringListValue(texts));
    list->setValue(0);
    UTextEdit* listEdit = addEdit(list.get());
    EXPECT_TRUE(listEdit->onKeyDown(UKeyCode(0, UKeyCode::kKeyUp, 0)));
    EXPECT_EQ(list->getValue(), 1);
    EXPECT_TRUE(listEdit->onKeyDown(UKeyCode(0, UKeyCode::kKeyDown, 0)));
    EXPECT_EQ(list->getValue(), 0);
    EXPECT_TRUE(parent->keys.empty());

    auto text = CmRef<UStringValue>::adopt(new UStringValue("plain"));
    UTextEdit* textEdit = addEdit(text.get());
    // A plain text has no next entry to step to, so the edit hands the key to its parent, and it
    // ends up in the recorder's list.
    EXPECT_TRUE(textEdit->onKeyDown(UKeyCode(0, UKeyCode::kKeyUp, 0)));
    EXPECT_EQ(parent->keys, std::vector<int32>{UKeyCode::kKeyUp});
}

TEST_F(UTextEditTest, MessagesWhileOpenAndClosed)
{
    auto value = makeInt(5);
    UTextEdit* edit = addEdit(value.get());
    struct Case
    {
        const char* name;
        int64 tag;
        int32 closedAnswer;
        int32 openAnswer;
    };
    // Tags 8 to 15 can be selected while the field is open; 7 and 16 test the two borders from
    // outside. MenuSelect answers 1 in the open field even for tag 99, and Idle is answered 1 in
    // both states.
    const Case cases[] = {
        {"MenuCanSelect", 8, 0, 1},  {"MenuCanSelect", 15, 0, 1}, {"MenuCanSelect", 7, 0, 0},
        {"MenuCanSelect", 16, 0, 0}, {"MenuSelect", 99, 0, 1},    {"Idle", 0, 1, 1},
    };
    // The closed round must come first: nothing in the loop closes the field again after the focus
    // has opened it.
    for (bool open : {false, true}) {
        if (open)
            focus(edit);
        ASSERT_EQ(field(edit) != nullptr, open);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " " << c.tag << (open ? " open" : " closed"));
            FMessage message(c.name);
            message.setInt("Tag", c.tag);
            EXPECT_EQ(edit->handleMessage(message), open ? c.openAnswer : c.closedAnswer);
        }
    }
}

TEST_F(UTextEditTest, SyncValueWritesTheTypingOnlyWhileOpen)
{
    auto value = makeInt(5);
    UTextEdit* edit = addEdit(value.get());
    FMessage sync("SyncValue");
    EXPECT_EQ(edit->handleMessage(sync), 1);
    EXPECT_EQ(value->getValue(), 5);

    focus(edit);
    ASSERT_NE(field(edit), nullptr);
    typeText(field(edit), "31");
    EXPECT_EQ(edit->handleMessage(sync), 1);
    EXPECT_EQ(value->getValue(), 31);
    // Unlike Return, the message leaves the field open, so the typing can go on.
    EXPECT_NE(field(edit), nullptr);
}

TEST_F(UTextEditTest, MovingWhileTypingCommits)
{
    auto value = makeInt(5);
    UTextEdit* edit = addEdit(value.get());
    focus(edit);
    ASSERT_NE(field(edit), nullptr);
    typeText(field(edit), "17");
    // The field is a native window of its own laid over the text, so a new frame ends the typing:
    // the 17 is committed and the field closed.
    edit->setFrame(URect(20, 40, 120, 60));
    EXPECT_EQ(field(edit), nullptr);
    EXPECT_EQ(value->getValue(), 17);
}

TEST_F(UTextEditTest, TheWheelStepsTheValueWhileClosed)
{
    auto value = makeInt(5);
    UTextEdit* edit = addEdit(value.get());
    FMessage wheel("Wheel");
    wheel.setInt("Axis", 1);
    wheel.setInt("Distance", 1);
    EXPECT_EQ(edit->handleMessage(wheel), 1);
    EXPECT_EQ(value->getValue(), 15); // 1 % of a range of 1000
}

TEST_F(UTextEditTest, DoubleClickStyleOpensOnlyOnADoubleClick)
{
    auto value = makeInt(5);
    UTextEdit* edit = addEdit(value.get(), UTextDisplay::kSizeDisplay | UTextDisplay::kDoubleClick);
    EXPECT_FALSE(edit->isFocusable());
    // The state is static and so outlives the edit: 0 leaves the press unhandled, 2 opens the
    // field. The last line sets it back to -1 so that later tests do not inherit the double click.
    UController::setDoubleClickState(0);
    EXPECT_FALSE(edit->onMouseDown(UPoint(3, 3)));
    EXPECT_EQ(field(edit), nullptr);
    UController::setDoubleClickState(2);
    EXPECT_TRUE(edit->onMouseDown(UPoint(3, 3)));
    EXPECT_NE(field(edit), nullptr);
    UController::setDoubleClickState(-1);
}

TEST_F(UTextEditTest, AnEditMadeFromATextOwnsItsValue)
{
    auto edit = CmRef<UTextEdit>::adopt(new UTextEdit(URect(0, 0, 100, 20), 0, "hello", "", 0));
    CmCString shown;
    EXPECT_STREQ(edit->getDisplayText(shown).text(), "hello");
    EXPECT_TRUE(edit->offersValue());
    // The watcher counts the value's destruction. One destroy after the edit is released shows
    // that the edit held the last reference to the value it had made.
    Watcher watcher(edit->getValueObject());
    edit = nullptr;
    EXPECT_EQ(watcher.destroys, 1);
}

TEST_F(UTextEditTest, APasswordIsNeverShownNorOffered)
{
    auto secret = CmRef<UStringValue>::adopt(new UStringValue("abcd"));
    UPasswordDisplay* password = new UPasswordDisplay(URect(10, 40, 110, 60),
                                                      UTextDisplay::kSizeDisplay | UTextDisplay::kAutoToolTip,
                                                      secret.get(), "", 0);
    parent->addView(password);
    CmCString shown;
    EXPECT_STREQ(password->getDisplayText(shown).text(), "****");
    EXPECT_FALSE(password->offersValue());
    // The display's automatic tool tip is made from the display text.
    password->UTextDisplay::onMouseEnter(UPoint(1, 1));
    CmCString tip;
    EXPECT_STREQ(password->getToolTip(tip).text(), "****");

    focus(password);
    HWND handle = password->getCell().getWindowHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(GetWindowLongA(handle, GWL_STYLE) & ES_PASSWORD, 0);
    // Typing replaces the four selected characters, and the display text follows the open field:
    // three stars appear before anything is committed. onFocusLost then writes xyz into the value.
    typeText(handle, "xyz");
    EXPECT_STREQ(password->getDisplayText(shown).text(), "***");
    password->onFocusLost();
    EXPECT_STREQ(secret->getText().text(), "xyz");
}

TEST_F(UTextEditTest, TheWindowColoursTheOpenFieldLikeItsDisplay)
{
    struct Case
    {
        const char* name;
        // Equal text and back colours would be unreadable, so the back is inverted: 0xFFFFFF minus
        // 0x405060 is 0xBFAF9F.
        uint32 text, back, shownBack;
    } cases[] = {
        {"the text on its field", 0x102030, 0xF0E0D0, 0xF0E0D0},
        {"one colour for both: the field inverted", 0x405060, 0x405060, 0xBFAF9F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = makeInt(5);
        UTextEdit* edit = addEdit(value.get());
        UFont font(edit->getTextFont());
        font.setColor(UColor(c.text));
        edit->setFont(font);
        edit->setBackgroundBrush(UBrush(UColor(c.back)));
        focus(edit);
        HWND handle = field(edit);
        ASSERT_NE(handle, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        const int32 brush = handleWindowMessage(window->getWindowHandle(), WM_CTLCOLOREDIT,
                                                reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(handle));
        EXPECT_EQ(brush, int32(reinterpret_cast<intptr_t>(edit->getCell().getNativeBrush())));
        EXPECT_NE(brush, 0);
        // getColorRef turns the RGB number into the Windows order with red in the lowest byte,
        // which is the form GetTextColor and GetBkColor return.
        EXPECT_EQ(GetTextColor(dc), UColor(c.text).getColorRef());
        EXPECT_EQ(GetBkColor(dc), UColor(c.shownBack).getColorRef());
        DeleteDC(dc);
        focus(parent);
        parent->removeView(edit);
        edit->decRef();
    }
    // A field that belongs to no text edit keeps the system's colours.
    HWND other = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 50, 20, window->getWindowHandle(), nullptr, nullptr,
                                 nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(-1, handleWindowMessage(window->getWindowHandle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(other)));
    DeleteDC(dc);
    DestroyWindow(other);
}
