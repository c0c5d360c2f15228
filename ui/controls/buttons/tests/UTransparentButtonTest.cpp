/*
 * Draws buttons into a 64 by 64 canvas and compares single pixels with known colours, which checks
 * the face, the bevel and the icon's place. The fixture installs a known scheme and a default
 * scheme before each test and points the window's drawing at the canvas; TearDown undoes this.
 * Every drawing starts from white and uses a new button, removed and released before the next, so
 * an unpainted pixel reads as white.
 */
#include "core/CmRef.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/buttons/UTransparentButton.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/tests/DrawTestSupport.h"

#include <gtest/gtest.h>

namespace {

const uint32 kRolloverGreen = 0x00C000;
const uint32 kRaisedEdge = 0xE0E0E0;  // "buttontop2" of the known scheme
const uint32 kSunkenEdge = 0x404040;  // "buttonbottom"
const uint32 kFace = 0xC0C0C0;        // "buttonface"

class UTransparentButtonTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        GestureFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        // The old default stays referenced while the test's scheme replaces it, so TearDown can
        // put the same object back.
        previousDefault = UScheme::getDefault();
        defaults = CmRef<UScheme>::adopt(new UScheme());
        defaults->setNamedColor("rolloverButton", UColor(kRolloverGreen));
        UScheme::setDefault(defaults);
        window->setDrawDevice(canvas.device.get());
    }
    void TearDown() override
    {
        // The canvas holds the device, so the window lets go of it before the fixture's members
        // are destroyed.
        window->setDrawDevice(nullptr);
        UScheme::setDefault(previousDefault.get());
        UScheme::setCurrent(nullptr);
        GestureFixture::TearDown();
    }
    // Draws a button of the style, value and looks on a white canvas.
    void drawButton(int32 style, int32 value, bool pressed, bool over)
    {
        canvas.clear(drawtest::kWhite);
        CmRef<UIntValue> own = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        own->setValue(value);
        // The frame is 40 by 20, so its corner lies at (8, 4) on the canvas and its middle at (28,
        // 14), the two points the face test reads.
        UTransparentButton* button = place(new UTransparentButton(URect(8, 4, 48, 24), own, nullptr, style, nullptr));
        // The looks are set as flags directly, so no mouse events are needed to reach them.
        button->setFlag(UView::kActiveLook, pressed);
        button->setFlag(UView::kMouseOverLook, over);
        URect local;
        button->draw(button->getLocalRect(local));
        window->removeView(button);
        button->release();
    }

    CmRef<UScheme> scheme;
    CmRef<UScheme> defaults;
    CmRef<UScheme> previousDefault;
    drawtest::Canvas canvas{64, 64};
};

} // namespace

TEST_F(UTransparentButtonTest, FaceAndBevelFollowRolloverPressAndValue)
{
    const int32 rollover = USwitchBase::kRollover, frameless = USwitchBase::kNoFace;
    struct Case
    {
        const char* name;
        int32 style;
        int32 value;
        bool pressed;
        bool over;
        uint32 inside;   // a pixel within the face
        uint32 topLeft;  // the bevel's corner
    };
    // White in both columns means nothing was painted at either point. The multi-state row tells
    // the two parts apart: white inside with a dark corner shows a bevel drawn without a face.
    const Case cases[] = {
        {"rollover away and off: background only", rollover, 0, false, false, drawtest::kWhite, drawtest::kWhite},
        {"rollover under the pointer: raised", rollover, 0, false, true, kRolloverGreen, kRaisedEdge},
        {"rollover pressed: sunken", rollover, 0, true, true, kRolloverGreen, kSunkenEdge},
        {"plain button: scheme face", 0, 0, false, false, kFace, kRaisedEdge},
        {"plain button on: sunken", USwitchBase::kToggle, 1, false, false, kFace, kSunkenEdge},
        {"multi-state on is not lit: bevel without fill", rollover | USwitchBase::kMultiState, 1, false, false,
         drawtest::kWhite, kSunkenEdge},
        {"frameless rollover away and off: nothing", rollover | frameless, 0, false, false, drawtest::kWhite,
         drawtest::kWhite},
        {"frameless without rollover never draws", frameless | USwitchBase::kToggle, 1, true, true, drawtest::kWhite,
         drawtest::kWhite},
    };
    for (const Case& c : cases) {
        drawButton(c.style, c.value, c.pressed, c.over);
        EXPECT_EQ(c.inside, canvas.pixel(28, 14)) << c.name;
        EXPECT_EQ(c.topLeft, canvas.pixel(8, 4)) << c.name;
    }
}

TEST_F(UTransparentButtonTest, IconAndTitleSitThreePixelsApart)
{
    CmRef<UDIBitmap> icon = drawtest::solidBitmap(8, 8, 0x0000FF);
    CmRef<UIntValue> own = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    struct Case
    {
        const char* title;
        int32 iconLeft;
    };
    // Without a title the 8-pixel icon is centred in the 40-pixel width: (40 - 8) / 2 = 16. With a
    // title it starts 3 pixels from the left edge.
    for (const Case& c : {Case{nullptr, 8 + 16}, Case{"Go", 8 + 3}}) {
        canvas.clear(drawtest::kWhite);
        UTransparentButton* button =
            place(new UTransparentButton(URect(8, 4, 48, 24), own, icon.get(), USwitchBase::kRollover, c.title));
        URect local;
        button->draw(button->getLocalRect(local));
        // Row 4 + 6 is the icon's top row, as (20 - 8) / 2 = 6. Blue here but not one pixel to the
        // left fixes the icon's left edge exactly.
        EXPECT_EQ(0x0000FFu, canvas.pixel(c.iconLeft, 4 + 6)) << (c.title ? c.title : "");
        EXPECT_NE(0x0000FFu, canvas.pixel(c.iconLeft - 1, 4 + 6)) << (c.title ? c.title : "");
        window->removeView(button);
        button->release();
    }
    // A disabled value greys the icon.
    own->setEnabled(false);
    canvas.clear(drawtest::kWhite);
    UTransparentButton* button =
        place(new UTransparentButton(URect(8, 4, 48, 24), own, icon.get(), USwitchBase::kRollover, nullptr));
    URect local;
    button->draw(button->getLocalRect(local));
    // This pixel was blue in the untitled case above; only the value's enabled state differs now.
    EXPECT_NE(0x0000FFu, canvas.pixel(8 + 16, 4 + 6));
    window->removeView(button);
    button->release();
}
