// Controls drawn from bitmaps with a key colour, in a real window on a display: a value change repaints
// them through the window, so that what shows through the key colour is the window's background and not
// what the control drew before.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "ui/controls/text/UBitmapDisplay.h"
#include "ui/controls/sliders/UBitmapSlider.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace bitmapcontrolsscreen {

class OnScreenBitmapControls : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = cmNew<UWindow>(URect(0, 0, 200, 100), 0u, "bitmap controls");
        window->setBackground(UBrush(UColor(uint32(0xFFFFFF))));
        // A slider without a track whose blue handle has a key colour.
        position = CmRef<UFloatValue>::adopt(new UFloatValue());
        handle = drawtest::solidBitmap(10, 20, 0x0000FF);
        handle->setTransparentColor(UColor(uint32(0x00FF00)));
        window->addView(new UBitmapSlider(URect(10, 10, 120, 30), USlider::kHorizontal, position, handle, nullptr,
                                          UPoint(0, 0)));
        // A display of two 20 x 20 pictures: a red one, and one all in its key colour.
        step = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        strip = drawtest::patternBitmap(20, 40, [](int32, int32 y) { return y < 20 ? 0xFF0000u : 0x00FF00u; });
        strip->setTransparentColor(UColor(uint32(0x00FF00)));
        window->addView(new UBitmapDisplay(URect(10, 50, 30, 70), step, strip, 0));
        native = uctest::showOnScreen(window.get(), 50, 50, 200, 100);
    }
    void TearDown() override
    {
        uctest::closeOnScreen(window.get(), native);
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    uint32 pixel(int32 x, int32 y) { return uctest::screenPixel(native, x, y); }

    CmRef<UWindow> window;
    CmRef<UFloatValue> position;
    CmRef<UIntValue> step;
    CmRef<UDIBitmap> handle, strip;
    HWND native = nullptr;
};

} // namespace bitmapcontrolsscreen

using namespace bitmapcontrolsscreen;

TEST_F(OnScreenBitmapControls, AKeyedHandleMovesWithoutLeavingItsOldPicture)
{
    EXPECT_EQ(0x0000FFu, pixel(15, 20));
    position->setNormalized(0.5f);
    FDependencies::instance()->deliverDeferred();
    // The handle now covers 60..70; where it was, the window's background shows again.
    EXPECT_EQ(0x0000FFu, pixel(65, 20));
    EXPECT_EQ(0xFFFFFFu, pixel(15, 20));
}

TEST_F(OnScreenBitmapControls, AKeyedPictureIsReplacedByTheBackgroundUnderTheNextOne)
{
    EXPECT_EQ(0xFF0000u, pixel(20, 60));
    step->setValue(1);
    FDependencies::instance()->deliverDeferred();
    window->redraw(false);
    EXPECT_EQ(0xFFFFFFu, pixel(20, 60));
}
