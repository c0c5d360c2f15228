// The native child control and the text button in a real dialog window: the native window follows the
// view's place, visibility, title, enabled state and focus; the button is pressed by a click of the native
// button, by Return while it has the focus, and never while its value is disabled.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace utextbuttontest {

using valuetest::RecordingTarget;

// The dialog is the native parent of the buttons under test. It is created but not shown here, so
// the tests read style bits and call handlers directly.
class ButtonFixture : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        dialog = CmRef<UModalDialog>::adopt(new UModalDialog(URect(0, 0, 300, 200), 0, "buttons"));
    }
    void TearDown() override
    {
        // The dialog goes before the base class tears down, the reverse of SetUp. Members are
        // destroyed after TearDown, so target, whose address the buttons' values hold, still
        // exists at this point.
        dialog = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    // A button of the kind over a fresh 0..1 value that reports to the target.
    UTextButton* addButton(UView* parent, const URect& frame, const char* title, int32 kind = 0)
    {
        // This local reference ends with the function. The tests reach the value later through
        // getValueObject(), so the button must hold a reference of its own.
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        // The tests count the target's updates right after a press, without pumping messages in
        // between, so the value has to signal at once.
        value->setImmediateSignal(true);
        value->setTarget(&target, 3, false);
        UTextButton* button = new UTextButton(frame, kind, value.get(), title);
        parent->addView(button);
        return button;
    }
    // Reads at most 63 characters plus the terminator, so a longer title comes back cut. The
    // zeroed buffer gives an empty string when nothing is read.
    static std::string nativeText(HWND handle)
    {
        char text[64] = {};
        GetWindowTextA(handle, text, sizeof text);
        return text;
    }
    // GetWindowRect answers in screen coordinates. Mapping the RECT as two points into the
    // parent's client area makes the result comparable with a view's frame.
    static RECT nativeRect(HWND handle)
    {
        RECT rect;
        GetWindowRect(handle, &rect);
        MapWindowPoints(nullptr, GetParent(handle), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    CmRef<UModalDialog> dialog;
    RecordingTarget target;
};

} // namespace utextbuttontest

using namespace utextbuttontest;

class TextButtonTest : public ButtonFixture
{
};

TEST_F(TextButtonTest, AnEmptyFrameTakesTheSchemesButtonSize)
{
    // Neither button here has a parent window or a value. The size must therefore come from
    // construction alone, and a null value does not stop a button from being focusable.
    auto button = CmRef<UTextButton>::adopt(new UTextButton(URect(), 0, nullptr, "OK"));
    EXPECT_EQ(URect(0, 0, 80, 22), button->getFrame());
    auto sized = CmRef<UTextButton>::adopt(new UTextButton(URect(5, 5, 45, 25), 0, nullptr, "OK"));
    EXPECT_EQ(URect(5, 5, 45, 25), sized->getFrame());
    EXPECT_TRUE(sized->isFocusable());
    EXPECT_TRUE(sized->offersValue());
}

TEST_F(TextButtonTest, SizeToFitWidensKeepingTheAttachedEdge)
{
    // keepsLeft and keepsRight name the edge that must stay in place. When both are false the
    // growth is shared between the two sides.
    struct Case
    {
        const char* name;
        int32 attach;
        bool keepsLeft;
        bool keepsRight;
    };
    const Case cases[] = {
        {"left attached", UView::kAttachLeft, true, false},
        {"right attached", UView::kAttachRight, false, true},
        {"both attached", UView::kAttachLeft | UView::kAttachRight, false, false},
        {"none attached", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextButton* button = addButton(dialog.get(), URect(100, 10, 110, 30), "A rather long button title");
        button->setAttach(c.attach);
        const int32 wanted = button->getTitleWidth() + 25;
        // The starting frame is 10 wide, so this makes sure that sizeToFit really has to widen it.
        ASSERT_GT(wanted, 10);
        button->sizeToFit();
        const URect& frame = button->getFrame();
        EXPECT_EQ(wanted, frame.getWidth());
        // The start is 100 to 110. With a wanted width of 150, left attachment gives 100 to 250,
        // right attachment gives -40 to 110, and the shared case gives (110 - 150 + 100) / 2 = 30,
        // so 30 to 180 with 70 added on each side.
        if (c.keepsLeft)
            EXPECT_EQ(100, frame.left);
        else if (c.keepsRight)
            EXPECT_EQ(110, frame.right);
        else
            EXPECT_EQ((110 - wanted + 100) / 2, frame.left) << "widened on both sides";
        RECT native = nativeRect(button->getControlHandle());
        EXPECT_EQ(frame.left, native.left) << "the native button follows";
        EXPECT_EQ(wanted, native.right - native.left);

        // The frame is now 50 wider than the title needs, so a second sizeToFit has to leave the
        // width alone.
        button->setFrame(URect(0, 40, wanted + 50, 60), false);
        button->sizeToFit();
        EXPECT_EQ(wanted + 50, button->getFrame().getWidth()) << "a wider frame never shrinks";
        // The button leaves the dialog before the next case adds its own. After removeView the
        // test still has a reference to give up, hence the decRef, and the pointer must not be
        // used after it.
        dialog->removeView(button);
        button->decRef();
    }
}

TEST_F(TextButtonTest, AClickOnTheNativeButtonPressesIt)
{
    UTextButton* button = addButton(dialog.get(), URect(10, 10, 90, 32), "Press");
    ASSERT_NE(nullptr, button->getControlHandle());
    EXPECT_EQ("Press", nativeText(button->getControlHandle()));
    // SendMessage returns after the native button has processed the click, so value, target and
    // focus can be checked right away without a message pump.
    SendMessageA(button->getControlHandle(), BM_CLICK, 0, 0);
    EXPECT_EQ(1, button->getValue());
    // Comparing the whole list checks two things at once: the target was told exactly once, and
    // the value it saw was already 1.
    EXPECT_EQ(std::vector<int32>{1}, target.valuesSeen);
    EXPECT_EQ(button, controller()->getFocusView()) << "the click gives the button the focus";
    EXPECT_EQ(button->getControlHandle(), GetFocus());
}

TEST_F(TextButtonTest, ReturnOnTheFocusedButtonPressesItAndOtherKeysDoNot)
{
    UTextButton* button = addButton(dialog.get(), URect(10, 10, 90, 32), "Press");
    controller()->setFocusView(button);
    ASSERT_EQ(button->getControlHandle(), GetFocus());
    // The low word of the last argument is the repeat count and bits 16 to 23 are the scan code,
    // so 0x001E0001 is one press of the key with scan code 0x1E. Both keys go to the native
    // button, which shows that the press depends on the key and not just on having the focus.
    SendMessageA(button->getControlHandle(), WM_KEYDOWN, 'A', 0x001E0001);
    SendMessageA(button->getControlHandle(), WM_KEYDOWN, VK_SPACE, 0x00390001);
    EXPECT_EQ(0, button->getValue());
    EXPECT_EQ(0, target.updates());
    SendMessageA(button->getControlHandle(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
    EXPECT_EQ(1, button->getValue());
    EXPECT_EQ(1, target.updates());

    // Called directly, the view's handler tells by its result whether it took the key. The space
    // is refused, while the second key, the one the dialog test below uses as Return, is taken.
    EXPECT_FALSE(button->onKeyDown(UKeyCode(' ', 7, 0)));
    EXPECT_TRUE(button->onKeyDown(UKeyCode(0, 4, 0)));
    EXPECT_EQ(2, target.updates()) << "a press reports again even at the maximum";
}

TEST_F(TextButtonTest, ADisabledValueMakesTheButtonDeadAndUnfocusable)
{
    UTextButton* button = addButton(dialog.get(), URect(10, 10, 90, 32), "Press");
    // The change is made on the value, not on the button. The button has to learn of it from the
    // value and pass it on to its native window.
    button->getValueObject()->setEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(button->getControlHandle()));
    EXPECT_FALSE(button->isFocusable());
    SendMessageA(button->getControlHandle(), BM_CLICK, 0, 0);
    // Both handlers still answer true while the value is disabled: the event counts as taken, but
    // the value stays 0 and the target hears nothing.
    EXPECT_TRUE(button->onMouseDown(UPoint(1, 1)));
    EXPECT_TRUE(button->onKeyDown(UKeyCode(0, 4, 0)));
    EXPECT_EQ(0, button->getValue());
    EXPECT_EQ(0, target.updates());

    button->getValueObject()->setEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(button->getControlHandle()));
    EXPECT_TRUE(button->isFocusable());
    // The same call that had no effect above now presses the button, so disabling left nothing
    // behind.
    button->onMouseDown(UPoint(1, 1));
    EXPECT_EQ(1, button->getValue());

    // A button made over a disabled value starts disabled.
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    // Disabled before the button exists, so no later change can tell the button about it. It must
    // read the state itself when it is made or added.
    value->setEnabled(false);
    UTextButton* late = new UTextButton(URect(10, 40, 90, 62), 0, value.get(), "Late");
    dialog->addView(late);
    EXPECT_FALSE(IsWindowEnabled(late->getControlHandle()));
    EXPECT_FALSE(late->isFocusable());
}

TEST_F(TextButtonTest, TheWheelIsLeftToOthers)
{
    UTextButton* button = addButton(dialog.get(), URect(10, 10, 90, 32), "Press");
    FMessage message("Wheel");
    // The value starts at 0 in a range of 0 to 1, so a wheel step that raised it would show in the
    // check below.
    message.setInt("Distance", 1);
    EXPECT_EQ(0, button->handleMessage(message));
    EXPECT_EQ(0, button->getValue());
}

TEST_F(TextButtonTest, InAModalDialogAFocusedButtonOfTheDefaultKindBecomesTheDefault)
{
    // The first two buttons carry the kind that takes over the default role on focus, while the
    // third has kind 0. That difference alone decides how the dialog reacts to the focus changes
    // below.
    UTextButton* first = addButton(dialog.get(), URect(10, 10, 90, 32), "First", UTextButton::kDefaultOnFocus);
    UTextButton* second = addButton(dialog.get(), URect(100, 10, 180, 32), "Second", UTextButton::kDefaultOnFocus);
    UTextButton* plain = addButton(dialog.get(), URect(190, 10, 270, 32), "Plain");
    dialog->setDefaultButton(first);
    EXPECT_TRUE(first->isDefaultButton());

    // Nobody calls setDefaultButton for the second button. Gaining the focus must make it the
    // dialog's default and also take the flag from the first, so that the two do not both look
    // like the default.
    controller()->setFocusView(second);
    EXPECT_EQ(second, dialog->getDefaultButton());
    EXPECT_TRUE(second->isDefaultButton());
    EXPECT_FALSE(first->isDefaultButton());
    // The default look is the window's drawing of the flag: both native buttons stay owner-drawn.
    for (UTextButton* button : {first, second})
        EXPECT_EQ(LONG(BS_OWNERDRAW), GetWindowLongA(button->getControlHandle(), GWL_STYLE) & BS_TYPEMASK);

    controller()->setFocusView(plain);
    EXPECT_EQ(second, dialog->getDefaultButton()) << "a plain button leaves the default where it is";

    // The key is given to the dialog itself while the plain button has the focus, so it is the
    // dialog that must pass the press on to its default button.
    EXPECT_TRUE(dialog->onKeyDown(UKeyCode(0, 4, 0)));
    EXPECT_EQ(1, second->getValue()) << "Return in the dialog presses its default button";
    EXPECT_EQ(0, first->getValue());
}

class DialogControlTest : public ButtonFixture
{
};

TEST_F(DialogControlTest, TheNativeWindowIsShownOnlyWhileSomePartIsVisible)
{
    // This view is not a native window but clips its children: a button inside it has the dialog
    // as its native parent, so its native position is the sum of both offsets.
    UView* clip = new UView(URect(0, 0, 150, 100));
    dialog->addView(clip);
    UTextButton* button = addButton(clip, URect(10, 10, 90, 32), "Scrolled");
    HWND native = button->getControlHandle();
    ASSERT_NE(nullptr, native);
    EXPECT_TRUE(IsWindowVisible(native) || !IsWindowVisible(dialog->getWindowHandle()));
    // IsWindowVisible also depends on the parent windows and answers false while the dialog is
    // hidden. The WS_VISIBLE bit belongs to the button alone, so the steps below test that bit.
    EXPECT_TRUE(GetWindowLongA(native, GWL_STYLE) & WS_VISIBLE);

    struct Step
    {
        URect frame;
        bool shown;
    };
    // The clip is 150 by 100. A top of 120 lies below it and a left of 160 lies beside it, so
    // those are hidden. A top of 90 leaves 10 rows inside and a left of 140 leaves 10 columns,
    // which is enough to be shown.
    const Step steps[] = {
        {URect(10, 120, 90, 142), false},  // below the clipping parent
        {URect(10, 90, 90, 112), true},    // partly visible
        {URect(160, 10, 240, 32), false},  // right of it
        {URect(140, 10, 220, 32), true},
    };
    for (const Step& step : steps) {
        button->setFrame(step.frame, false);
        EXPECT_EQ(step.shown, (GetWindowLongA(native, GWL_STYLE) & WS_VISIBLE) != 0) << step.frame.top;
        // The position is checked for the hidden steps too: the native window must follow the
        // frame even while nothing of it can be seen.
        RECT rect = nativeRect(native);
        EXPECT_EQ(step.frame.left, rect.left);
        EXPECT_EQ(step.frame.top, rect.top);
    }

    // The parent moves: the native window goes with it.
    clip->setFrame(URect(20, 30, 170, 130), false);
    // The button's last frame starts at (140, 10) in the clip, which now starts at (20, 30), so
    // the native window must stand at (160, 40).
    RECT rect = nativeRect(native);
    EXPECT_EQ(160, rect.left);
    EXPECT_EQ(40, rect.top);

    // A size change to the same size only corrects the visibility.
    ShowWindow(native, SW_HIDE);
    URect same = button->getSize();
    // The native window was hidden without the view knowing. Since the size is unchanged, a
    // handler that returned early on equal sizes would leave it hidden.
    button->sizeChanged(same);
    EXPECT_TRUE(GetWindowLongA(native, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(DialogControlTest, TheTitleReachesTheNativeWindow)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    UTextButton* button = new UTextButton(URect(10, 10, 90, 32), 0, value.get(), "First");
    // There is no native window yet, so the title has to be kept in the view and used when addView
    // creates the window.
    button->setTitle("Before");
    EXPECT_EQ(nullptr, button->getControlHandle());
    dialog->addView(button);
    EXPECT_EQ("Before", nativeText(button->getControlHandle()));
    button->setTitle("After");
    EXPECT_EQ("After", nativeText(button->getControlHandle()));
    EXPECT_STREQ("After", button->getTitle().text());

    // Kept in a variable because the button gives back null once it is removed, and the test must
    // still ask the system about the old window.
    HWND native = button->getControlHandle();
    EXPECT_EQ(button, UDialogControl::fromHandle(native));
    dialog->removeView(button);
    EXPECT_EQ(nullptr, button->getControlHandle());
    EXPECT_FALSE(IsWindow(native)) << "removing the control destroys its native window";
    button->decRef();
}

TEST_F(DialogControlTest, FocusWithADisabledValueLeavesTheKeyboardFocus)
{
    UTextButton* enabled = addButton(dialog.get(), URect(10, 10, 90, 32), "On");
    UTextButton* disabled = addButton(dialog.get(), URect(100, 10, 180, 32), "Off");
    // The handler is called directly, so the controller's own choice of focus view plays no part
    // in this test.
    enabled->onFocusGained();
    ASSERT_EQ(enabled->getControlHandle(), GetFocus());
    disabled->getValueObject()->setEnabled(false);
    disabled->onFocusGained();
    EXPECT_EQ(enabled->getControlHandle(), GetFocus());
}

TEST_F(DialogControlTest, SetValueEnabledDrivesValueViewAndNativeWindow)
{
    UTextButton* button = addButton(dialog.get(), URect(10, 10, 90, 32), "Switch");
    // One call on the button has to reach three places, the value, the view and the native window.
    // They are checked in both directions so that none of them lags behind.
    button->setValueEnabled(false);
    EXPECT_FALSE(button->getValueObject()->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(IsWindowEnabled(button->getControlHandle()));
    button->setValueEnabled(true);
    EXPECT_TRUE(button->getValueObject()->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(IsWindowEnabled(button->getControlHandle()));
}

namespace utextbuttontest {

// A 32-bit top-down picture of a device context's drawing (0x00RRGGBB).
class Picture
{
public:
    // The negative height puts row 0 at the top, and 32 bits per pixel leave no padding at the end
    // of a row. Both are needed for the plain y * width + x index in at().
    Picture(int32 width, int32 height) : width(width), height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    // The old bitmap is selected back first, because a bitmap must not be deleted while it is
    // selected into a device context. The memory behind bits goes with the bitmap.
    ~Picture()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // GDI may batch its drawing, so it is flushed before the memory is read. The mask drops the
    // top byte, which carries no colour. The caller must keep x and y inside the picture.
    uint32_t at(int32 x, int32 y) const
    {
        GdiFlush();
        return bits[y * width + x] & 0xFFFFFF;
    }
    // The smallest rectangle holding every pixel of the colour (empty when none).
    URect boundsOf(uint32_t color) const
    {
        URect found;
        // The first hit has to replace the empty rectangle instead of being merged with it. Hits
        // at (7, 2) and then (3, 5) give (7, 2, 8, 3) and then (3, 2, 8, 6), with right and bottom
        // exclusive.
        bool any = false;
        for (int32 y = 0; y < height; ++y)
            for (int32 x = 0; x < width; ++x)
                if (at(x, y) == color) {
                    found = any ? URect(std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                                        std::max(found.bottom, y + 1))
                                : URect(x, y, x + 1, y + 1);
                    any = true;
                }
        return found;
    }

    HDC dc;
    int32 width, height;

private:
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits = nullptr;
};

} // namespace utextbuttontest

TEST_F(TextButtonTest, AnOwnerDrawnButtonIsDrawnByTheViewsScheme)
{
    CmRef<UScheme> scheme = gesturetest::installKnownScheme();
    // The colours differ from one another, so a single pixel tells which part of the look was
    // drawn there.
    const uint32_t face = 0xC0C0C0, raisedEdge = 0xE0E0E0, pressedEdge = 0x404040, frame = 0x800080,
                   greyed = 0x00FF00, ink = 0x102030;
    scheme->setColor(UScheme::kColorFrame, UColor(uint32(frame)));
    scheme->setColor(UScheme::kColorLabelColorInactive, UColor(uint32(greyed)));
    UFont font(scheme->getFont(0));
    font.setColor(UColor(uint32(ink)));
    scheme->setFont(0, font);
    UTextButton* button = addButton(dialog.get(), URect(10, 10, 110, 34), "MW");
    ASSERT_NE(nullptr, button->getControlHandle());

    // Pressed, disabled and focused arrive in the item state, as the system would send them. The
    // default look comes from the button's own flag, and the disabled row shows that it gives way
    // when the button is disabled.
    struct Case
    {
        const char* name;
        UINT state;
        bool isDefault;
        uint32_t leftEdge;  // the pixel at (0, 12)
        uint32_t textColor;
        bool textMoved;     // by (1, 1) against the plain button
        bool focusDrawn;
    } cases[] = {
        {"plain", 0, false, raisedEdge, ink, false, false},
        {"pressed", ODS_SELECTED, false, pressedEdge, ink, true, false},
        {"default button", 0, true, frame, ink, false, false},
        {"disabled default button", ODS_DISABLED, true, raisedEdge, greyed, false, false},
        {"focused", ODS_FOCUS, false, raisedEdge, ink, false, true},
        {"focused and pressed", ODS_FOCUS | ODS_SELECTED, false, pressedEdge, ink, true, true},
    };
    // Filled by the first row and compared with by the pressed rows, so the plain case has to stay
    // ahead of them.
    URect plainText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->setDefaultButton(c.isDefault);
        Picture picture(100, 24);
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        item.hwndItem = button->getControlHandle();
        item.hDC = picture.dc;
        item.itemState = c.state;
        SetRect(&item.rcItem, 0, 0, 100, 24);
        // The message goes straight to the dialog's handler with a picture's device context, so
        // the drawing can be checked without showing a window. The handler finds the button
        // through hwndItem.
        EXPECT_EQ(-1, handleWindowMessage(dialog->getWindowHandle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(c.leftEdge, picture.at(0, 12));
        EXPECT_EQ(face, picture.at(10, 20));
        const URect text = picture.boundsOf(c.textColor);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_LT(30, text.left) << "the title is centred";
        EXPECT_GT(70, text.right);
        if (c.state == 0 && !c.isDefault)
            plainText = text;
        // A plain title at (40, 8, 60, 18) must appear at (41, 9, 61, 19) when pressed. offset is
        // applied to a copy, which leaves plainText as it was for the next pressed row.
        if (c.textMoved) {
            EXPECT_EQ(URect(plainText).offset(1, 1), text);
        }
        if (c.textColor != ink) {
            EXPECT_TRUE(picture.boundsOf(ink).isEmpty()) << "no text in the enabled colour";
        }
        // The focus rectangle's top line, 4 pixels inside (5 when pressed), left of the title.
        const int32 line = (c.state & ODS_SELECTED) ? 5 : 4;
        // The columns 8 to 25 lie left of the title, which starts beyond 30. One pixel that
        // differs from the face is enough, so the line need not be solid.
        int32 marked = 0;
        for (int32 x = 8; x < 26; ++x)
            marked += picture.at(x, line) != face;
        EXPECT_EQ(c.focusDrawn, marked > 0) << marked;
    }
    button->setDefaultButton(false);

    // Only buttons whose user data is a view are drawn.
    Picture picture(100, 24);
    // White is not among the scheme colours used above, so anything drawn for the foreign button
    // would show against it.
    PatBlt(picture.dc, 0, 0, 100, 24, WHITENESS);
    // This button is made directly through the system with no view behind it, so the handler must
    // not treat its user data as one.
    HWND plain = CreateWindowExA(0, "BUTTON", "x", WS_CHILD, 0, 0, 100, 24, dialog->getWindowHandle(), nullptr,
                                 nullptr, nullptr);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.hwndItem = plain;
    item.hDC = picture.dc;
    SetRect(&item.rcItem, 0, 0, 100, 24);
    handleWindowMessage(dialog->getWindowHandle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(0xFFFFFFu, picture.at(0, 12));
    DestroyWindow(plain);
    UScheme::setCurrent(nullptr);
}
