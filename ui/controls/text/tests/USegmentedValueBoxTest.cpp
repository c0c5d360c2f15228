// The segmented value box: it keeps its value's text, draws only its field background, swallows keys and
// lets presses and the wheel go on.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/text/USegmentedValueBox.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

namespace {

// Differs from the white the canvas is cleared with, so each pixel shows whether the field was
// drawn there.
const uint32 kFieldBack = 0x30A050;

class USegmentedValueBoxTest : public gesturetest::GestureFixture
{
protected:
    // The base set-up comes first because the window is needed below. The field colour is set on a
    // known scheme, so the pixel checks do not depend on the scheme in use elsewhere.
    void SetUp() override
    {
        GestureFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        scheme->setColor(UScheme::kColorDataFieldBack, UColor(kFieldBack));
        window->setDrawDevice(canvas.device.get());
    }
    // The reverse of SetUp: the window lets go of the canvas and the current scheme is cleared
    // before the base takes the fixture down, so later tests do not inherit either.
    void TearDown() override
    {
        window->setDrawDevice(nullptr);
        UScheme::setCurrent(nullptr);
        GestureFixture::TearDown();
    }

    CmRef<UScheme> scheme;
    drawtest::Canvas canvas{200, 80};
};

} // namespace

TEST_F(USegmentedValueBoxTest, ShowsOnlyTheFieldBackgroundWhateverTheValue)
{
    // One digit and five wide ones must give the same pixels, which shows that no text is drawn.
    for (int32 number : {0, 88888}) {
        SCOPED_TRACE(number);
        canvas.clear(drawtest::kWhite);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 100000));
        value->setValue(number);
        USegmentedValueBox* box = place(new USegmentedValueBox(URect(10, 10, 110, 40), 0, nullptr, value.get(), 7));
        box->draw(box->getSize());
        for (int32 y = 10; y < 40; ++y)
            for (int32 x = 10; x < 110; ++x)
                ASSERT_EQ(kFieldBack, canvas.pixel(x, y)) << x << "," << y;
        // The frame covers x from 10 to 109, so 110 is the first column outside it and must stay
        // white.
        EXPECT_EQ(drawtest::kWhite, canvas.pixel(110, 20));
        window->removeView(box);
        box->release();
    }
}

TEST_F(USegmentedValueBoxTest, KeepsTheValuesTextAsItChanges)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    value->setValue(42);
    USegmentedValueBox* box = place(new USegmentedValueBox(URect(10, 10, 110, 40), 0, nullptr, value.get(), 0));
    EXPECT_STREQ("42", box->getValueText().text());
    value->setValue(7);
    // The box is told of the change directly, so the test need not wait for a notification to be
    // delivered.
    box->update(value.get(), 1);
    EXPECT_STREQ("7", box->getValueText().text());
    auto copy = CmRef<USegmentedValueBox>::adopt(static_cast<USegmentedValueBox*>(box->clone()));
    // The clone has its text at once, without an update of its own.
    EXPECT_STREQ("7", copy->getValueText().text());
    EXPECT_STREQ("USegmentedValueBox", copy->getClassName());
    EXPECT_TRUE(copy->isTypeOf("UTextDisplay"));
}

TEST_F(USegmentedValueBoxTest, ATitleGivesAFieldOfAHundredPixelsAtMost)
{
    struct Case
    {
        int32 width;
        const char* title;
        int32 fieldWidth;
    };
    // With a title the field takes the smaller of 100 and the box's width: 150 gives 100 and 80
    // gives 80. Without a title the field width stays at -1.
    const Case cases[] = {{150, "Level", 100}, {80, "Level", 80}, {150, nullptr, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        USegmentedValueBox box(URect(0, 0, c.width, 20), 0, c.title, nullptr, 0);
        EXPECT_EQ(c.fieldWidth, box.getFieldWidth());
        EXPECT_TRUE(box.isFocusable());
    }
}

TEST_F(USegmentedValueBoxTest, SwallowsKeysAndLetsPressesAndTheWheelGoOn)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    value->setValue(5);
    USegmentedValueBox* box = place(new USegmentedValueBox(URect(10, 10, 110, 40), 0, nullptr, value.get(), 0));
    // The keys are reported as taken although they do nothing: the value is still 5 afterwards, so
    // neither Return nor a letter starts an edit.
    EXPECT_TRUE(box->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn)));
    EXPECT_TRUE(box->onKeyDown(UKeyCode('a')));
    EXPECT_EQ(5, value->getValue());
    // False leaves the press to others, as the 0 for the wheel message below does.
    EXPECT_FALSE(box->onMouseDown(UPoint(5, 5)));
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 1);
    EXPECT_EQ(0, box->handleMessage(wheel));
    EXPECT_EQ(5, value->getValue());
}
