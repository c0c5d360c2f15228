// Text buttons in a document window on a real display: the native owner-drawn button asks its window to
// draw it (WM_DRAWITEM), and the window draws it in the scheme's look for each state the system reports
// (pressed, focused, disabled) and for the default-button flag, over the scheme's window background.
#include "core/CmRef.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

namespace utextbuttonscreentest {

class OnScreenOwnerDrawnButton : public uctest::ControllerFixture
{
protected:
    // Known colours of the scheme under test; "buttonface", "buttontop2" and "buttonbottom" come from the
    // known scheme of the gesture tests.
    static constexpr uint32 kWindowBack = 0x335577, kFace = 0xC0C0C0, kRaisedEdge = 0xE0E0E0,
                            kPressedEdge = 0x404040, kDefaultFrame = 0x800080, kGreyed = 0x00FF00, kInk = 0x102030;
    static constexpr int32 kWidth = 100, kHeight = 24;

    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        // The window draws in the application's window scheme, which a document window makes current.
        savedDefault = UScheme::getDefault();
        UScheme::setDefault(scheme);
        scheme->setColor(UScheme::kColorWindowBack, UColor(kWindowBack));
        scheme->setColor(UScheme::kColorFrame, UColor(kDefaultFrame));
        scheme->setColor(UScheme::kColorLabelColorInactive, UColor(kGreyed));
        UFont font(scheme->getFont(UScheme::kFontMessage));
        font.setColor(UColor(kInk));
        scheme->setFont(UScheme::kFontMessage, font);

        window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(100, 100, 400, 260), UWindow::kSystemMenu, "buttons"));
        value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        value->setImmediateSignal(true);
        button = new UTextButton(URect(20, 20, 20 + kWidth, 20 + kHeight), 0, value.get(), "MW");
        window->addView(button);
        window->show();
        SetForegroundWindow(window->getWindowHandle());
        pump();
    }
    void TearDown() override
    {
        window = nullptr;
        value = nullptr;
        UScheme::setCurrent(nullptr);
        UScheme::setDefault(savedDefault);
        savedDefault = nullptr;
        scheme = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    // Delivers what is queued (paints included), a bounded number of rounds.
    static void pump() { uctest::pumpMessages(5); }
    // The button's pixels as they are on the screen (0xRRGGBB, row by row).
    std::vector<uint32> capture() const
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC memory = CreateCompatibleDC(nullptr);
        uint32* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        HWND handle = button->getControlHandle();
        HDC dc = GetDC(handle);
        BitBlt(memory, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
        ReleaseDC(handle, dc);
        GdiFlush();
        std::vector<uint32> pixels(bits, bits + kWidth * kHeight);
        for (uint32& pixel : pixels)
            pixel &= 0xFFFFFF;
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return pixels;
    }
    static uint32 at(const std::vector<uint32>& pixels, int32 x, int32 y) { return pixels[size_t(y * kWidth + x)]; }
    // The smallest rectangle holding every pixel of the colour (empty when none).
    static URect boundsOf(const std::vector<uint32>& pixels, uint32 color)
    {
        URect found;
        bool any = false;
        for (int32 y = 0; y < kHeight; ++y)
            for (int32 x = 0; x < kWidth; ++x) {
                if (at(pixels, x, y) != color)
                    continue;
                found = any ? URect(std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                                    std::max(found.bottom, y + 1))
                            : URect(x, y, x + 1, y + 1);
                any = true;
            }
        return found;
    }

    CmRef<UScheme> scheme, savedDefault;
    CmRef<UDocWindow> window;
    CmRef<UIntValue> value;
    UTextButton* button = nullptr;
};

} // namespace utextbuttonscreentest

using namespace utextbuttonscreentest;

TEST_F(OnScreenOwnerDrawnButton, TheNativeButtonIsOwnerDrawnOverTheSchemesWindowBackground)
{
    HWND handle = button->getControlHandle();
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(LONG(BS_OWNERDRAW), GetWindowLongA(handle, GWL_STYLE) & BS_TYPEMASK);
    EXPECT_EQ(kWindowBack, uctest::screenPixel(window->getWindowHandle(), 10, 30)) << "left of the button";
    EXPECT_EQ(kWindowBack, uctest::screenPixel(window->getWindowHandle(), 20 + kWidth + 10, 30)) << "right of it";
    EXPECT_EQ(kFace, at(capture(), 10, 20)) << "the scheme's button face, not the system's";
}

TEST_F(OnScreenOwnerDrawnButton, EachStateTheSystemReportsIsDrawnInTheSchemesLook)
{
    HWND handle = button->getControlHandle();
    struct Case
    {
        const char* name;
        bool pressed, isDefault, disabled, focused;
        uint32 leftEdge;  // the pixel at (0, 12)
        uint32 textColor;
        bool textMoved;   // by (1, 1) against the plain button
    } cases[] = {
        {"plain", false, false, false, false, kRaisedEdge, kInk, false},
        {"pressed", true, false, false, false, kPressedEdge, kInk, true},
        {"default button", false, true, false, false, kDefaultFrame, kInk, false},
        {"disabled default button", false, true, true, false, kRaisedEdge, kGreyed, false},
        {"focused", false, false, false, true, kRaisedEdge, kInk, false},
        {"focused and pressed", true, false, false, true, kPressedEdge, kInk, true},
    };
    URect plainText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value->setEnabled(!c.disabled);
        button->setDefaultButton(c.isDefault);
        if (c.focused)
            controller()->setFocusView(button);
        else
            controller()->saveFocus(); // the focus view goes, the keyboard focus returns to the window
        SendMessageA(handle, BM_SETSTATE, c.pressed ? TRUE : FALSE, 0);
        pump();
        ASSERT_EQ(c.focused, GetFocus() == handle);
        ASSERT_EQ(c.disabled, !IsWindowEnabled(handle));

        const std::vector<uint32> pixels = capture();
        EXPECT_EQ(c.leftEdge, at(pixels, 0, 12));
        EXPECT_EQ(kFace, at(pixels, 10, 20));
        const URect text = boundsOf(pixels, c.textColor);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_LT(30, text.left) << "the title is centred";
        EXPECT_GT(70, text.right);
        if (!c.pressed && !c.isDefault && !c.focused)
            plainText = text;
        if (c.textMoved) {
            EXPECT_EQ(URect(plainText).offset(1, 1), text);
        }
        if (c.disabled) {
            EXPECT_TRUE(boundsOf(pixels, kInk).isEmpty()) << "no text in the enabled colour";
        }
        // The focus rectangle's top line, 4 pixels inside (5 when pressed), left of the title.
        const int32 line = c.pressed ? 5 : 4;
        int32 marked = 0;
        for (int32 x = 8; x < 26; ++x)
            marked += at(pixels, x, line) != kFace;
        EXPECT_EQ(c.focused, marked > 0) << marked;
    }
    SendMessageA(handle, BM_SETSTATE, FALSE, 0);
    value->setEnabled(true);
}

TEST_F(OnScreenOwnerDrawnButton, ClearingTheDefaultFlagRepaintsWithoutTheFrame)
{
    button->setDefaultButton(true);
    pump();
    EXPECT_EQ(kDefaultFrame, at(capture(), 0, 12));
    button->setDefaultButton(false);
    EXPECT_EQ(kRaisedEdge, at(capture(), 0, 12)) << "repainted at once, no message loop needed";
    EXPECT_EQ(LONG(BS_OWNERDRAW), GetWindowLongA(button->getControlHandle(), GWL_STYLE) & BS_TYPEMASK);
}
