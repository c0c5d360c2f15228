// Native child controls on a real display: a text button paints its face where its view is in the
// window, and a control moved out of its clipping parent leaves the window's own background there.
#include "core/CmRef.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace unativescreentest {

class OnScreenNativeControl : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 200, 120), 0u, "native"));
        window->setBackground(UBrush(UColor(0x0000FFu)));
        native = uctest::createScreenWindow(100, 100, 200, 120, WS_POPUP | WS_CLIPCHILDREN);
        window->setWindowHandle(native);
        window->show();
        paint();
    }
    void TearDown() override
    {
        window->removeAllViews();
        window->setWindowHandle(nullptr);
        DestroyWindow(native);
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    void paint() { RedrawWindow(native, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN); }
    uint32 pixel(int32 x, int32 y) { return uctest::screenPixel(native, x, y); }

    CmRef<UWindow> window;
    HWND native = nullptr;
};

} // namespace unativescreentest

using namespace unativescreentest;

TEST_F(OnScreenNativeControl, AButtonPaintsWhereItsViewIsAndNothingWhenScrolledOut)
{
    UView* clip = new UView(URect(10, 10, 150, 100));
    window->addView(clip);
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    UTextButton* button = new UTextButton(URect(20, 20, 100, 44), 0, value.get(), "");
    clip->addView(button);
    paint();
    const uint32 face = uctest::rgbOf(GetSysColor(COLOR_BTNFACE));
    ASSERT_NE(0x0000FFu, face);
    // The button sits at (30, 30) .. (110, 54) in the window; sample inside its bevel.
    EXPECT_EQ(face, pixel(70, 42));
    EXPECT_EQ(face, pixel(34, 34));
    EXPECT_EQ(0x0000FFu, pixel(26, 42)) << "left of the button: the window's background";
    EXPECT_EQ(0x0000FFu, pixel(114, 42));

    button->setFrame(URect(20, 120, 100, 144), false);
    paint();
    EXPECT_EQ(0x0000FFu, pixel(70, 42)) << "moved out of its parent, the button is hidden";

    button->setFrame(URect(60, 50, 140, 74), false);
    paint();
    EXPECT_EQ(face, pixel(110, 72)) << "back in view at its new place";
}
