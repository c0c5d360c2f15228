// Frames and form layout as geometry: the border a frame keeps its children in for each style and title,
// whose background its children see, what it swallows, and where a form layouter places its items row by
// row in each alignment.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/menus/USeparator.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFormLayouter.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/tables/UStringList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives the frame and form tests a scheme with fixed metrics, from which their expected
// coordinates follow. A change to a number in SetUp moves nearly every rectangle in the form
// tests.
class UFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scheme = gesturetest::installKnownScheme();
        // titleHeight() measures with a font of the current scheme, so the fonts must be ready
        // before a test body runs.
        scheme->initFonts();
        // With a margin of 6 and a field height of 18, the first item of a form lies from 6 to 24;
        // a button is 70 by 22.
        scheme->setMetric(UScheme::kMetricMargin, 6);
        scheme->setMetric(UScheme::kMetricDataFieldHeight, 18);
        scheme->setMetric(UScheme::kMetricButtonHeight, 22);
        scheme->setMetric(UScheme::kMetricButtonWidth, 70);
    }
    // The current scheme is global, so it is cleared for the tests that follow; the fixture's own
    // reference lasts until the fixture is destroyed.
    void TearDown() override { UScheme::setCurrent(nullptr); }
    // Measures the title with the scheme's font 1, so the expected tops follow the font in use
    // instead of a fixed number.
    static int32 titleHeight(const char* title)
    {
        URect r;
        UDrawPort::measureStringRect(UScheme::getCurrent()->getFont(1), title, r);
        return r.getHeight();
    }
    CmRef<UScheme> scheme;
};

TEST_F(UFrameTest, TheBorderKeepsTheChildrenInsideOrBelowTheTitle)
{
    const int32 t = titleHeight("Group");
    // The rows for titled styles are built from this height, so a font that measures nothing ends
    // the test here.
    ASSERT_GT(t, 0);
    struct Case
    {
        int32 style;
        const char* title;
        URect sizeRect;
    };
    // Filled and line frames leave the whole 100 by 60 to the children; the others keep 2 pixels
    // on each side. Only the two titled styles with a title that is not empty lower the top, to t
    // + 4: a title 12 high would give 16.
    const Case cases[] = {
        {UFrame::kFilled, "Group", URect(0, 0, 100, 60)},
        {UFrame::kLine, nullptr, URect(0, 0, 100, 60)},
        {UFrame::kTitledGroup, "Group", URect(2, t + 4, 98, 58)},
        {UFrame::kTitledPanel, "Group", URect(2, t + 4, 98, 58)},
        {UFrame::kTitledGroup, "", URect(2, 2, 98, 58)},
        {UFrame::kInvisible, "Group", URect(2, 2, 98, 58)},
        {UFrame::kRoundFilled, nullptr, URect(2, 2, 98, 58)},
        {5, "Group", URect(2, 2, 98, 58)},
    };
    for (const Case& c : cases) {
        // The frame stands at 10, 10 so that an area given in the parent's coordinates by mistake
        // would not match.
        auto frame = CmRef<UFrame>::adopt(new UFrame(URect(10, 10, 110, 70), c.style, c.title));
        EXPECT_EQ(c.sizeRect, frame->getSize()) << c.style << " " << (c.title ? c.title : "null");
    }
    // A title set later moves the children down; removing it moves them up again.
    auto frame = CmRef<UFrame>::adopt(new UFrame(URect(0, 0, 100, 60), UFrame::kTitledGroup, nullptr));
    // The child area must be worked out anew on each change of title, not just once in the
    // constructor.
    frame->setTitle("Group");
    EXPECT_EQ(t + 4, frame->getSize().top);
    frame->setTitle("");
    EXPECT_EQ(2, frame->getSize().top);
}

TEST_F(UFrameTest, ContentSizeGrowsTheFrameAroundItsBorder)
{
    auto frame = CmRef<UFrame>::adopt(new UFrame(URect(10, 20, 110, 80), UFrame::kTitledGroup, nullptr));
    // The border adds 2 on each side, so 96 by 56 needs exactly the 100 by 60 the frame already
    // has and nothing moves.
    frame->setContentSize(URect(0, 0, 96, 56), false);
    EXPECT_EQ(URect(10, 20, 110, 80), frame->getFrame());
    // 200 by 100 needs 204 by 104, which from the unchanged corner 10, 20 ends at 214, 124.
    // getWidth() and getHeight() then answer with the content's size, without the border.
    frame->setContentSize(URect(0, 0, 200, 100), false);
    EXPECT_EQ(URect(10, 20, 214, 124), frame->getFrame());
    EXPECT_EQ(200, frame->getWidth());
    EXPECT_EQ(100, frame->getHeight());
}

TEST_F(UFrameTest, ChildrenSeeTheParentsBrushUnderAPartAndTheOwnBrushUnderAFill)
{
    // Returns its own member by reference, so a test can tell by the address whether a child hands
    // on this very brush.
    struct BluePanel : public UView
    {
        BluePanel() : UView(URect(0, 0, 300, 300)), blue(UColor(uint32(0x0000FF))) {}
        const UBrush& getBackgroundBrush() const override { return blue; }
        UBrush blue;
    };
    auto panel = CmRef<BluePanel>::adopt(new BluePanel());
    auto* part = new UFrame(URect(0, 0, 50, 50), 5, nullptr);
    auto* fill = new UFrame(URect(50, 0, 100, 50), UFrame::kRoundFilled, nullptr);
    fill->setBrush(UBrush(UColor(uint32(0x00FF00))));
    panel->addView(part);
    panel->addView(fill);
    // Addresses are compared here: the part must pass on the parent's brush itself, not an equal
    // one. The filled frame is checked by the colour it was given.
    EXPECT_EQ(&panel->blue, &part->getBackgroundBrush());
    EXPECT_EQ(uint32(0x00FF00), fill->getBackgroundBrush().getColor().getRGB());
    // Without parent the own brush serves.
    auto alone = CmRef<UFrame>::adopt(new UFrame(URect(0, 0, 10, 10), 5, nullptr));
    EXPECT_EQ(&alone->getBrush(), &alone->getBackgroundBrush());
}

TEST_F(UFrameTest, SwallowingStylesTakePressesOrTheWheel)
{
    struct Case
    {
        int32 style;
        bool takesPress;
        int32 wheelAnswer;
    };
    // Each swallowing style takes one kind of input and lets the other through; the last row is a
    // style that takes neither.
    const Case cases[] = {{UFrame::kSwallowClicks, true, 0}, {UFrame::kSwallowWheel, false, 1}, {2, false, 0}};
    for (const Case& c : cases) {
        auto frame = CmRef<UFrame>::adopt(new UFrame(URect(0, 0, 50, 50), c.style, nullptr));
        EXPECT_EQ(c.takesPress, frame->onMouseDown(UPoint(10, 10))) << c.style;
        FMessage wheel("Wheel");
        EXPECT_EQ(c.wheelAnswer, frame->handleMessage(wheel)) << c.style;
    }
}

TEST_F(UFrameTest, AnInvisibleFrameDrawsNothingAndALineFrameDrawsItsBrushColour)
{
    struct Case
    {
        int32 style;
        bool inked;
    };
    const Case cases[] = {{UFrame::kInvisible, false}, {UFrame::kLine, true}, {UFrame::kFilled, true}};
    for (const Case& c : cases) {
        // A fresh canvas for each style, so that ink from an earlier case cannot count for a later
        // one.
        drawtest::Canvas canvas(60, 60);
        auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 60, 60)));
        root->setDrawDevice(canvas.device.get());
        auto* frame = new UFrame(URect(10, 10, 50, 50), c.style, nullptr);
        // The invisible frame gets the red brush too, so its missing ink is due to the style and
        // not to the lack of a colour.
        frame->setBrush(UBrush(UColor(uint32(0xFF0000))));
        root->addView(frame);
        URect local;
        root->draw(root->getLocalRect(local)); // the parent draws the frame's background
        EXPECT_EQ(c.inked, !canvas.inked().isEmpty()) << c.style;
        if (c.inked) {
            // 10, 10 is the frame's first pixel and 9, 9 the last one before it, so the two
            // together fix the edge exactly.
            EXPECT_EQ(0xFF0000u, canvas.pixel(10, 10)) << c.style;
            EXPECT_EQ(0xFFFFFFu, canvas.pixel(9, 9)) << c.style;
        }
        // The view lets go of the device before the canvas that holds it is destroyed.
        root->setDrawDevice(nullptr);
    }
}

//------------------------------------------------------------------------------------------------------------

typedef UFrameTest UFormLayouterTest;

// Left items follow one another: 6 + 50 + 6 = 62. Right ones run back from 394: 344, then 344 - 6
// - 70 = 268. Centred items do not advance: each lies around 200 by half its width, and as 71
// halves to 35, the second runs from 165 to 235. A single spread item has equal gaps, (400 - 40) /
// 2 = 180.
TEST_F(UFormLayouterTest, NextRectPlacesItemsByTheAlignment)
{
    struct Case
    {
        int16 alignment;
        std::vector<int32> widths;
        std::vector<URect> want;
    };
    // Bounds 0..400 x 0..300, spacing 6, row height 18.
    const Case cases[] = {
        {UFormLayouter::kLeft, {50, 70}, {URect(6, 6, 56, 24), URect(62, 6, 132, 24)}},
        {UFormLayouter::kRight, {50, 70}, {URect(344, 6, 394, 24), URect(268, 6, 338, 24)}},
        {UFormLayouter::kCentre, {50, 71}, {URect(175, 6, 225, 24), URect(165, 6, 235, 24)}},
        {UFormLayouter::kSpread, {40}, {URect(180, 6, 220, 24)}},
    };
    for (const Case& c : cases) {
        auto container = CmRef<UView>::adopt(new UView(URect(0, 0, 400, 300)));
        UFormLayouter form(container);
        form.setAlignment(c.alignment);
        // The calls must come in this order on one layouter, as each rectangle depends on the
        // position the one before left behind.
        for (size_t i = 0; i < c.widths.size(); ++i) {
            URect r;
            form.nextRect(c.widths[i], r);
            EXPECT_EQ(c.want[i], r) << c.alignment << " item " << i;
        }
    }
}

// Unlike single calls of nextRect(), this places a whole row at once, so centring can treat the
// items as a block: three widths of 50 and two gaps of 6 make 162, and half of that before 200
// gives 119, then 175 and 231.
TEST_F(UFormLayouterTest, LayoutRectsSpreadsCentresAndStacks)
{
    struct Case
    {
        int16 alignment;
        std::vector<int32> lefts;
    };
    const Case cases[] = {
        // Spread: gaps of (400 - 150) / 4 = 62 before, between and after.
        {UFormLayouter::kSpread, {62, 174, 286}},
        {UFormLayouter::kLeft, {6, 62, 118}},
        {UFormLayouter::kRight, {344, 288, 232}},
        {UFormLayouter::kCentre, {200 - 6 - 75, 200 - 6 - 75 + 56, 200 - 6 - 75 + 112}},
    };
    for (const Case& c : cases) {
        auto container = CmRef<UView>::adopt(new UView(URect(0, 0, 400, 300)));
        UFormLayouter form(container);
        form.setAlignment(c.alignment);
        CmLinkedList rects;
        // The rectangles are made with new and not deleted by the test, so the list has to own
        // them.
        rects.setOwnership(1);
        for (int i = 0; i < 3; ++i)
            rects.append(new URect());
        // The number of rectangles already in the list decides how many items share the row; the
        // call only fills them in.
        form.layoutRects(50, rects);
        for (int32 i = 0; i < 3; ++i) {
            const URect* r = static_cast<URect*>(rects.at(i));
            EXPECT_EQ(c.lefts[size_t(i)], r->left) << c.alignment << " " << i;
            EXPECT_EQ(50, r->getWidth());
            EXPECT_EQ(URect(0, 6, 0, 24).top, r->top);
            EXPECT_EQ(24, r->bottom);
        }
    }
}

TEST_F(UFormLayouterTest, ItemsGoToTheContainerRowByRow)
{
    auto container = CmRef<UView>::adopt(new UView(URect(0, 0, 400, 300)));
    UFormLayouter form(container);
    // The label takes 6 to 86, so after the margin the next item in the row starts at 92.
    ULabel* label = form.addLabel(80, "Name", UView::kAttachLeft | UView::kAttachTop);
    EXPECT_EQ(container.get(), label->getParent());
    EXPECT_EQ(6, label->getFrame().left);
    EXPECT_EQ(UView::kAttachLeft | UView::kAttachTop, label->getAttach());
    EXPECT_EQ(ULabel::kAlignLeft, label->getAlignment());
    // A text edit takes the rest of the row's position and ends the row.
    UTextEdit* edit = form.addTextEdit(200, 0, nullptr, "text", 0);
    EXPECT_EQ(URect(92, 6, 292, 24), edit->getFrame());
    EXPECT_EQ(6 + 6 + 18, form.getY());
    EXPECT_EQ(6, form.getX());
    UTextButton* button = form.addButton("OK", 0, 0);
    EXPECT_EQ(URect(6, 30, 76, 52), button->getFrame());
    // The button is higher than a field, so the row has grown from 18 to 22; the step to the next
    // line must use the new height, or what follows would overlap the button.
    EXPECT_EQ(22, form.getRowHeight());
    form.nextLine();
    EXPECT_EQ(30 + 6 + 22, form.getY());
    UFrame* frame = form.addFrame(40, 2, "Box");
    // A frame spans the container between the margins, 6 to 394, and ends its row: 58 + 40 + 6 =
    // 104.
    EXPECT_EQ(URect(6, 58, 394, 98), frame->getFrame());
    EXPECT_EQ(58 + 40 + 6, form.getY());
    USeparator* line = form.addSeparator();
    // The line ignores the side margins and is 3 high, starting 3 below the row position 104; the
    // next row begins a full margin after it, at 110 + 6 = 116.
    EXPECT_EQ(URect(0, 107, 400, 110), line->getFrame());
    EXPECT_EQ(116, form.getY());
    EXPECT_EQ(5, container->countChildren());
}

TEST_F(UFormLayouterTest, AStringListTakesItsHeightCutToWholeRows)
{
    scheme->setMetric(UScheme::kMetricListRowHeight, 16);
    auto container = CmRef<UView>::adopt(new UView(URect(0, 0, 400, 300)));
    UFormLayouter form(container);
    UStringList* list = form.addStringList(100);
    EXPECT_EQ(container.get(), list->getParent());
    EXPECT_EQ(URect(6, 6, 394, 106).left, list->getFrame().left);
    EXPECT_EQ(388, list->getFrame().getWidth());
    // The height is cut down to whole rows of 16, so the bottom may lie above the 106 that was
    // asked for but never below it.
    EXPECT_LE(list->getFrame().bottom, 106);
    EXPECT_EQ(0, list->getHeight() % 16);
    // The form moves on by the 100 requested, not by the cut height, so rows below a list do not
    // depend on the row height.
    EXPECT_EQ(6 + 100 + 6, form.getY());
    // With two arguments the width comes first and the height second, while the call with one
    // argument takes the height.
    UStringList* narrow = form.addStringList(120, 40);
    EXPECT_EQ(112, narrow->getFrame().top);
    EXPECT_EQ(120, narrow->getFrame().getWidth());
    EXPECT_EQ(0, narrow->getHeight() % 16);
    EXPECT_EQ(112 + 40 + 6, form.getY());
}

TEST_F(UFormLayouterTest, LinesBottomSectionAndTheRemainingRect)
{
    auto container = CmRef<UView>::adopt(new UView(URect(0, 0, 400, 300)));
    UFormLayouter form(container);
    // A line is the row height and the margin, 18 + 6 = 24, and a half line is 12. The steps back
    // must undo both exactly, from 42 over 30 to 6.
    form.nextLine();
    EXPECT_EQ(30, form.getY());
    form.halfLine();
    EXPECT_EQ(42, form.getY());
    form.previousHalfLine();
    form.previousLine();
    EXPECT_EQ(6, form.getY());
    form.moveDown(10);
    form.moveUp(4);
    EXPECT_EQ(12, form.getY());
    URect rest;
    form.getRemainingRect(rest);
    EXPECT_EQ(URect(6, 12, 394, 294), rest);
    // With -1 the bottom section is one row high and starts at 276. The remaining rectangle still
    // begins at 12, where the upper part stopped, and now ends a margin above the section, at 270.
    form.startBottom(-1);
    EXPECT_EQ(300 - 6 - 18, form.getY());
    form.getRemainingRect(rest);
    EXPECT_EQ(URect(6, 12, 394, 270), rest);
    form.toTop();
    EXPECT_EQ(6, form.getY());
    URect reserved;
    // Reserving takes the full width between the margins and moves down past it: 6 + 50 + 6 = 62.
    form.reserveRect(50, reserved);
    EXPECT_EQ(URect(6, 6, 394, 56), reserved);
    EXPECT_EQ(62, form.getY());
    // Alignments outside the four change nothing.
    form.setAlignment(UFormLayouter::kRight);
    form.setAlignment(9);
    EXPECT_EQ(UFormLayouter::kRight, form.getAlignment());
    URect restOfRow;
    // Aligned right, the item takes 294 to 394. The rest of the row is then what lies to its left,
    // from the margin to 294 - 6 = 288.
    form.nextRect(100, restOfRow);
    form.takeRest(restOfRow);
    EXPECT_EQ(URect(6, 62, 288, 80), restOfRow);
}

TEST_F(UFormLayouterTest, AlignWidthsMakesTheViewsAsWideAsTheWidest)
{
    struct Case
    {
        std::vector<URect> frames;
        int32 minimum;
        int32 wantWidth;
        int32 wantRight;
    };
    // The widest view, 50 to 120, gives 70, and with its left edge kept it also ends furthest
    // right, at 120. A minimum of 90 wins over a width of 40, and an empty list answers 0.
    const Case cases[] = {
        {{URect(0, 0, 40, 10), URect(50, 0, 120, 10), URect(10, 20, 30, 30)}, 0, 70, 120},
        {{URect(0, 0, 40, 10)}, 90, 90, 90},
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto container = CmRef<UView>::adopt(new UView(URect(0, 0, 400, 300)));
        // This list is not made the owner, because alignWidths() also puts the views into the
        // container, as the count of children below confirms.
        CmLinkedList views;
        for (const URect& r : c.frames)
            views.append(new UView(r));
        const int32 right = UFormLayouter::alignWidths(views.newIterator(), container, c.minimum);
        EXPECT_EQ(c.wantRight, right);
        for (int32 i = 0; i < views.getCount(); ++i)
            EXPECT_EQ(c.wantWidth, static_cast<UView*>(views.at(i))->getFrame().getWidth());
        EXPECT_EQ(views.getCount(), container->countChildren());
    }
}

} // namespace
