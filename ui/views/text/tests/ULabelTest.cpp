// Labels: the frame follows the text as the alignment anchors it; the same text again changes nothing;
// size notices redraw only when the text moves inside the view; the text sits one pixel inside the top
// and bottom edges. Blinking labels follow the tick count on idle passes, also past 2^31 ms of uptime.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/text/ULabel.h"

#include <gtest/gtest.h>

namespace ulabeltest {

// The text's wanted size as the label measures it.
UPoint wantedSize(const ULabel& label, const char* text)
{
    URect measured;
    UDrawPort::measureStringRect(label.getFont(), text, measured);
    return UPoint(measured.right + 2, measured.bottom);
}

TEST(Label, AutoSizeAnchorsTheFrameAsTheAlignmentSays)
{
    struct Case
    {
        const char* name;
        int32 alignment;
        char anchorH; // 'l' left edge kept, 'r' right edge kept, 'c' middle kept
        char anchorV; // 't', 'b', 'c'
    };
    const Case cases[] = {
        {"left top", 0x11, 'l', 't'},
        {"right bottom", 0x22, 'r', 'b'},
        {"centred", 0, 'c', 'c'},
        {"left, centred vertically", 1, 'l', 'c'},
    };
    const URect start(100, 100, 300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = CmRef<ULabel>::adopt(new ULabel(start, "Some text", c.alignment, ULabel::kAutoSize));
        UPoint want = wantedSize(*label, "Some text");
        const URect& f = label->getFrame();
        EXPECT_EQ(want.h, f.getWidth());
        EXPECT_EQ(want.v, f.getHeight());
        int32 left = c.anchorH == 'l' ? 100 : c.anchorH == 'r' ? 300 - want.h : 100 + (200 - want.h) / 2;
        int32 top = c.anchorV == 't' ? 100 : c.anchorV == 'b' ? 200 - want.v : (300 - want.v) / 2;
        EXPECT_EQ(left, f.left);
        EXPECT_EQ(top, f.top);
    }
}

TEST(Label, EmptyTextsAndTheSameTextKeepTheFrame)
{
    const URect start(10, 10, 200, 60);
    auto empty = CmRef<ULabel>::adopt(new ULabel(start, "", 1, ULabel::kAutoSize));
    EXPECT_EQ(start, empty->getFrame());

    auto fixed = CmRef<ULabel>::adopt(new ULabel(start, "text", 1, 0));
    EXPECT_EQ(start, fixed->getFrame()) << "without auto-size the frame stays";

    auto label = CmRef<ULabel>::adopt(new ULabel(start, "text", 1, ULabel::kAutoSize));
    URect fitted = label->getFrame();
    label->setFrame(start, false);
    label->setTitle("text");
    EXPECT_EQ(start, label->getFrame()) << "the same text does not refit";
    label->setTitle("a longer text");
    EXPECT_EQ(wantedSize(*label, "a longer text").h, label->getFrame().getWidth());
    EXPECT_GT(label->getFrame().getWidth(), fitted.getWidth());
}

// Counts the redraw requests that reach it.
class CountingLabel : public ULabel
{
public:
    CountingLabel(const URect& frame, const char* text, int32 alignment, int32 flags)
        : ULabel(frame, text, alignment, flags)
    {
    }
    bool invalidateRect(const URect& rect) override
    {
        ++invalidations;
        return ULabel::invalidateRect(rect);
    }
    int invalidations = 0;
};

TEST(Label, TheSameTitleNeitherRefitsNorRedraws)
{
    auto label = CmRef<CountingLabel>::adopt(new CountingLabel(URect(0, 0, 100, 20), "text", 1, 0));
    label->setTitle("text");
    EXPECT_EQ(0, label->invalidations);
    label->setTitle("other");
    EXPECT_EQ(1, label->invalidations);
}

TEST(Label, SizeNoticesRedrawWhenTheTextMovesInsideTheView)
{
    struct Case
    {
        int32 alignment;
        bool wider;  // the width changes (else the height)
        bool redraw;
    };
    const Case cases[] = {
        {0x11, true, false}, {0x11, false, false}, // left and top: the text stays where it is
        {0x12, true, true},  {0x12, false, false}, // right: a width change moves it
        {0x21, true, false}, {0x21, false, true},  // bottom: a height change moves it
        {0, true, true},     {0, false, true},     // centred both ways
        {0x10, true, true},  {0x20, true, true},   // only a vertical word: centred horizontally
        {1, false, true},    {2, false, true},     // only a horizontal word: centred vertically
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "alignment " << c.alignment << (c.wider ? " wider" : " higher"));
        auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 300, 300), 0));
        auto label = new CountingLabel(URect(10, 10, 110, 30), "text", c.alignment, 0);
        window->addView(label);
        label->invalidations = 0;
        label->setFrame(c.wider ? URect(10, 10, 150, 30) : URect(10, 10, 110, 60), false);
        EXPECT_EQ(c.redraw, label->invalidations > 0);
    }
}

TEST(Label, TheTextIsDrawnOnePixelInsideTheTopAndBottomEdges)
{
    for (int32 alignment : {0x11, 0x21}) {
        SCOPED_TRACE(alignment);
        drawtest::Canvas canvas(120, 40), expected(120, 40);
        auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 120, 40), 0));
        window->setDrawDevice(canvas.device.get());
        auto label = new ULabel(URect(0, 0, 120, 40), "Hg", alignment, 0);
        window->addView(label);
        label->draw(URect(0, 0, 120, 40));
        window->setDrawDevice(nullptr);

        expected.device->setFont(label->getFont());
        expected.device->drawStringInRect("Hg", URect(0, 1, 120, 39), alignment, 0);
        EXPECT_FALSE(canvas.inked().isEmpty());
        EXPECT_EQ(expected.inked(), canvas.inked());
        drawtest::Canvas atEdge(120, 40);
        atEdge.device->setFont(label->getFont());
        atEdge.device->drawStringInRect("Hg", URect(0, 0, 120, 40), alignment, 0);
        EXPECT_NE(atEdge.inked(), canvas.inked()) << "not at the edge itself";
    }
}

class BlinkLabelTest : public uctest::ControllerFixture
{
protected:
    void idleAt(uint32 ticks)
    {
        input.ticks = ticks;
        controller()->idle(false);
    }
    uctest::ScriptedInput input;
};

TEST_F(BlinkLabelTest, HidesForTheFirstHalfOfEachPeriodOfTheTickCount)
{
    auto label = CmRef<UBlinkLabel>::adopt(new UBlinkLabel(URect(0, 0, 50, 20), "blink", 0, 0));
    EXPECT_FALSE(label->isBlinking());
    EXPECT_EQ(500, label->getPeriod());
    label->setBlinking(true);
    struct Case
    {
        uint32 ticks;
        bool visible;
    };
    const Case cases[] = {
        {1250, false}, {1251, true}, {1499, true}, {1500, false}, {1000, false}, {1750, false}, {1751, true},
        // Past 2^31 ms of uptime (remainder 148 at 0x80000000) and across the wrap of the count.
        {0x80000000u + 50, false}, {0x80000000u + 200, true}, {0xFFFFFFFFu, true}, {0xFFFFFFFFu - 200, false},
    };
    for (const Case& c : cases) {
        idleAt(c.ticks);
        EXPECT_EQ(c.visible, label->hasFlag(UView::kVisible)) << c.ticks;
    }
    label->setBlinking(false);
}

TEST_F(BlinkLabelTest, StoppingShowsTheLabelAndItNoLongerFollowsTheClock)
{
    auto label = CmRef<UBlinkLabel>::adopt(new UBlinkLabel(URect(0, 0, 50, 20), "blink", 0, 0));
    label->setBlinking(true);
    label->setBlinking(true);
    idleAt(1100);
    EXPECT_FALSE(label->hasFlag(UView::kVisible));
    label->setBlinking(false);
    EXPECT_TRUE(label->hasFlag(UView::kVisible)) << "stopped while hidden: shown at once";
    label->hide();
    idleAt(1400);
    EXPECT_FALSE(label->hasFlag(UView::kVisible)) << "a stopped label no longer gets idle passes";
    label->show();
    label->setBlinking(false);
    EXPECT_TRUE(label->hasFlag(UView::kVisible));
}

TEST_F(BlinkLabelTest, AnswersOnlyIdleAndItsCopyDoesNotBlink)
{
    auto label = CmRef<UBlinkLabel>::adopt(new UBlinkLabel(URect(0, 0, 50, 20), "blink", 0x11, 0));
    EXPECT_STREQ("ULabel", label->getClassName());
    FMessage timer("Timer");
    EXPECT_EQ(0, label->handleMessage(timer));
    label->setBlinking(true);
    auto copy = CmRef<ULabel>::adopt(static_cast<ULabel*>(label->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(0x11, copy->getAlignment());
    EXPECT_STREQ("blink", copy->getTitle().text());
    idleAt(1100);
    EXPECT_FALSE(label->hasFlag(UView::kVisible));
    EXPECT_TRUE(copy->hasFlag(UView::kVisible)) << "the copy is not an idle receiver";
    label = nullptr; // a blinking label leaves the idle receivers when it goes
    idleAt(1200);
}

} // namespace ulabeltest
