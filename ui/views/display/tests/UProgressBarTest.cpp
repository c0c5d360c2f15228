// The progress bar: the fraction and text it hands to the scheme's drawing for each style, the framed
// inset and border, the busy block's animation, and the redraw that happens at once when the value
// changes in a shown window.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/display/UProgressBar.h"
#include "ui/views/display/UProgressDialog.h"
#include "ui/views/display/UProgressIntValue.h"
#include "ui/views/display/UProgressPump.h"
#include "ui/views/display/UViewAnimation.h"
#include "ui/views/tests/ProgressTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uprogressbartest {

class ProgressBarTest : public progresstest::ProgressFixture
{
};

// The fraction is the value's distance from the minimum divided by the range: 0 in -50 to 50 gives
// 50 / 100. The percentage drops its decimals, so 2 of 3 reads 66 and not 67. An empty range,
// which would divide by zero, and a disabled value both hand over -1 and no text.
TEST_F(ProgressBarTest, DrawsTheFractionWithTitleAndPercentageByStyle)
{
    struct Case
    {
        const char* name;
        int32 minimum, maximum, value;
        const char* title;
        uint32 style;
        bool enabled;
        float fraction;
        const char* text; // null: no text
    };
    const std::vector<Case> cases = {
        {"title and percentage", 0, 100, 37, "Copy", 0, true, 0.37f, "Copy (37 %)"},
        {"percentage alone", 0, 100, 37, nullptr, 0, true, 0.37f, "37 %"},
        {"no percentage: the title alone", 0, 100, 37, "Copy", UProgressBar::kNoPercentage, true, 0.37f, "Copy"},
        {"neither: no text", 0, 100, 37, nullptr, UProgressBar::kNoPercentage, true, 0.37f, nullptr},
        {"the percentage is truncated", 0, 3, 2, nullptr, 0, true, 2.0f / 3.0f, "66 %"},
        {"an offset range", -50, 50, 0, "Half", 0, true, 0.5f, "Half (50 %)"},
        {"the full bar", 0, 7, 7, nullptr, 0, true, 1.0f, "100 %"},
        {"an empty range: the empty bar without text", 5, 5, 5, "Copy", 0, true, -1.0f, nullptr},
        {"a disabled value: the empty bar without text", 0, 100, 37, "Copy", 0, false, -1.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(c.minimum, c.maximum));
        value->setValue(c.value);
        value->setEnabled(c.enabled);
        auto bar = CmRef<UProgressBar>::adopt(new UProgressBar(URect(0, 0, 200, 20), value.get(), c.style));
        bar->setText(c.title);
        // The scheme records each bar it is asked to draw, so the list is emptied to count this
        // draw alone.
        scheme->bars.clear();
        bar->draw(URect(0, 0, 200, 20));
        ASSERT_EQ(1u, scheme->bars.size());
        const progresstest::RecordingScheme::Bar& drawn = scheme->bars[0];
        EXPECT_FLOAT_EQ(c.fraction, drawn.fraction);
        EXPECT_EQ(c.text != nullptr, drawn.hasText);
        if (c.text) {
            EXPECT_EQ(c.text, drawn.text);
        }
        EXPECT_EQ(URect(0, 0, 200, 20), drawn.rect);
    }
}

TEST_F(ProgressBarTest, AFramedBarIsInsetAndItsBorderSurroundsTheWholeArea)
{
    auto framed = CmRef<UProgressBar>::adopt(new UProgressBar(URect(10, 10, 210, 35), UProgressBar::kFramed));
    // The 200 by 25 frame loses 2 on each side, leaving 196 by 21 for the bar, with its corner at
    // (2, 2).
    EXPECT_EQ(URect(2, 2, 198, 23), framed->getSize());
    EXPECT_EQ(196, framed->getWidth());
    framed->drawBackground(URect(0, 0, 196, 21));
    ASSERT_EQ(1u, scheme->fields.size());
    // The border is drawn around the full 200 by 25 area although the update passed in covers only
    // the inner one.
    EXPECT_EQ(URect(0, 0, 200, 25), scheme->fields[0]);
    scheme->bars.clear();
    framed->draw(URect(0, 0, 196, 21));
    ASSERT_EQ(1u, scheme->bars.size());
    EXPECT_EQ(URect(0, 0, 196, 21), scheme->bars[0].rect);

    auto plain = CmRef<UProgressBar>::adopt(new UProgressBar(URect(10, 10, 210, 35), 0));
    EXPECT_EQ(URect(0, 0, 200, 25), plain->getSize());
    scheme->fields.clear();
    plain->drawBackground(URect(0, 0, 200, 25));
    EXPECT_TRUE(scheme->fields.empty());
}

TEST_F(ProgressBarTest, ItsOwnValueIsAProgressValue)
{
    // No value is passed in, so the bar has to make one of its own.
    auto bar = CmRef<UProgressBar>::adopt(new UProgressBar(URect(0, 0, 100, 20), 0));
    ASSERT_NE(nullptr, bar->getValueObject());
    EXPECT_TRUE(bar->getValueObject()->isTypeOf("UProgressIntValue"));
}

TEST_F(ProgressBarTest, TheBusyBlockRunsUntilTheStyleChanges)
{
    auto bar = CmRef<UProgressBar>::adopt(new UProgressBar(URect(0, 0, 300, 20), UProgressBar::kBusy));
    EXPECT_EQ(nullptr, bar->getAnimation()) << "made on first use only";
    scheme->bars.clear();
    // Drawing is what creates and starts the animation; a busy bar that is never drawn has none.
    bar->draw(URect(0, 0, 300, 20));
    UProgressBarAnimation* animation = bar->getAnimation();
    ASSERT_NE(nullptr, animation);
    EXPECT_TRUE(animation->isRunning());
    EXPECT_EQ(uint32(UProgressBarAnimation::kInterval), animation->getInterval());
    EXPECT_EQ(bar.get(), animation->getTarget());
    // The block's drawing: the empty bar, then the block.
    ASSERT_EQ(2u, scheme->bars.size());
    // A fraction of 0 paints the empty bar across the area, and 1 then paints the block on top as
    // a completely filled bar.
    EXPECT_FLOAT_EQ(0.0f, scheme->bars[0].fraction);
    EXPECT_FLOAT_EQ(1.0f, scheme->bars[1].fraction);

    bar->draw(URect(0, 0, 300, 20));
    EXPECT_EQ(animation, bar->getAnimation()) << "one animation for the bar's busy life";

    bar->removeStyle(UProgressBar::kBusy);
    scheme->bars.clear();
    bar->draw(URect(0, 0, 300, 20));
    // The draw after the style change lets the animation go, so the pointer taken earlier must not
    // be used from here on. The single bar recorded below shows that drawing is back to normal.
    EXPECT_EQ(nullptr, bar->getAnimation());
    ASSERT_EQ(1u, scheme->bars.size());
    EXPECT_EQ(URect(0, 0, 300, 20), scheme->bars[0].rect);
}

TEST_F(ProgressBarTest, AValueChangeInAShownDialogDrawsAtOnce)
{
    auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog("Copy", nullptr, 0));
    dialog->show();
    UProgressBar* bar = dialog->getBar();
    ASSERT_NE(nullptr, bar);
    // Forty ticks take the clock past the 30 ms limit, so this pump call does its work and leaves
    // nothing waiting that could draw later.
    input.ticks += 40;
    pumpBusyMessages(); // delivers and paints what waits; the next turns within 30 ms do nothing
    drainQueue();

    // No paint message is processed from here on: the bar draws when it hears of the change.
    input.ticks += 5;
    scheme->bars.clear();
    dialog->setProgress(42);
    // The change notice is deferred, so it is delivered by hand; no paint message takes part.
    FDependencies::instance()->deliverDeferred();
    ASSERT_FALSE(scheme->bars.empty()) << "the bar waited for a paint message";
    EXPECT_EQ("42 %", scheme->bars.back().text);

    scheme->bars.clear();
    // A new title needs no delivery: the bar draws within the call, keeping the 42 set before.
    bar->setText("Copy");
    ASSERT_FALSE(scheme->bars.empty());
    EXPECT_EQ("Copy (42 %)", scheme->bars.back().text);

    bar->hide();
    scheme->bars.clear();
    dialog->setProgress(50);
    // The notice is still delivered to the hidden bar, so the empty list shows that the bar itself
    // holds back the drawing.
    FDependencies::instance()->deliverDeferred();
    EXPECT_TRUE(scheme->bars.empty()) << "a hidden bar draws nothing";
    dialog->close();
}

} // namespace uprogressbartest
