// The slider, the up/down box and the knob painted into a real window on a display, read back pixel by
// pixel and compared with what their geometry says.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace slidercontrolsscreen {

class OnScreenSliderControls : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        scheme = CmRef<UScheme>::adopt(new UScheme());
        scheme->initColors();
        scheme->setColor(UScheme::kColorButtonFace, UColor(uint32(0xC0C0C0)));
        scheme->setNamedColor("valuebar", UColor(uint32(0xFF0000)));
        scheme->setNamedColor("valuebarhandle", UColor(uint32(0x0000FF)));
        scheme->setNamedColor("valuebarback", UColor(uint32(0x00FF00)));
        UScheme::setCurrent(scheme);
        window = cmNew<UWindow>(URect(0, 0, 200, 140), 0u, "controls");
        window->setBackground(UBrush(UColor(uint32(0xFFFFFF))));
        value = CmRef<UFloatValue>::adopt(new UFloatValue());
        value->setNormalized(0.5f);
        steps = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
        window->addView(new USlider(URect(10, 10, 118, 18), USlider::kHorizontal | USlider::kPopup, value));
        window->addView(new UUpDownBox(URect(130, 10, 150, 30), UUpDownBox::kStacked, steps, nullptr));
        window->addView(new UKnob(URect(10, 30, 110, 130), 0, value));
        native = uctest::showOnScreen(window.get(), 50, 50, 200, 140);
    }
    void TearDown() override
    {
        uctest::closeOnScreen(window.get(), native);
        window = nullptr;
        UScheme::setCurrent(nullptr);
        uctest::ControllerFixture::TearDown();
    }
    uint32 pixel(int32 x, int32 y) { return uctest::screenPixel(native, x, y); }

    CmRef<UScheme> scheme;
    CmRef<UWindow> window;
    CmRef<UFloatValue> value;
    CmRef<UIntValue> steps;
    HWND native = nullptr;
};

} // namespace slidercontrolsscreen

using namespace slidercontrolsscreen;

TEST_F(OnScreenSliderControls, EachControlPaintsItsLookAtItsValue)
{
    // The value bar (108 by 8, handle 8) at 0.5: bar to 60, handle 60 to 68, then the back.
    EXPECT_EQ(0xFF0000u, pixel(30, 14));
    EXPECT_EQ(0x0000FFu, pixel(64, 14));
    EXPECT_EQ(0x00FF00u, pixel(100, 14));
    // The stacked pair: face colour, the up arrow's middle at (139, 14), the down arrow's at (139, 23).
    EXPECT_EQ(0xC0C0C0u, pixel(134, 15));
    EXPECT_EQ(0x000000u, pixel(139, 14));
    EXPECT_EQ(0x000000u, pixel(139, 23));
    // The knob at 0.5: the pointer runs straight up from the centre (60, 80).
    EXPECT_NE(0xFFFFFFu, pixel(60, 55));
    EXPECT_EQ(0xFFFFFFu, pixel(35, 80));
    EXPECT_EQ(0xFFFFFFu, pixel(13, 33)); // outside the circle
}

TEST_F(OnScreenSliderControls, AValueChangeRepaintsEveryControlBoundToIt)
{
    value->setNormalized(0.2f);
    FDependencies::instance()->deliverDeferred(); // the controls hear the change and repaint
    window->redraw(false);
    // The bar ends at 30 now; the knob's pointer leans to the left.
    EXPECT_EQ(0x0000FFu, pixel(34, 14));
    EXPECT_EQ(0x00FF00u, pixel(64, 14));
    EXPECT_EQ(0xFFFFFFu, pixel(60, 55));
}
