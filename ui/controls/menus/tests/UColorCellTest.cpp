// Colour cells and the cell array: the swatch, bevel, outline and selection margin drawn from the outside
// in, the press message to the value's target, the wheel, the skin's cell, and the index a press on the
// array gives.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/menus/UColorCell.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValueList.h"
#include "ui/controls/tests/PressTestSupport.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const uint32 kSwatch = 0xFF0000;
// Differs from the canvas white and from the greys, so a margin pixel cannot be mistaken for an
// undrawn or bevelled one.
const uint32 kDialogBack = 0x336699;
const uint32 kGray30 = 0xC8C8C8;
const uint32 kGray40 = 0xB4B4B4;
const uint32 kGray70 = 0x787878;
const uint32 kGray90 = 0x505050;

// Notes the "ColorCell Selected" messages it gets.
class CellTarget : public CmObject
{
    CM_CLASS_UNREGISTERED (CellTarget, CmObject)
public:
    // Answers 1 only for the cell's message and 0 for others. What the message carries is copied
    // out here, because the tests look at it after the press has returned.
    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("ColorCell Selected"))
            return 0;
        Seen seen;
        seen.cell = message.getObject("ColorCell");
        if (UPoint* where = cmCast<UPoint>(message.getObject("where")))
            seen.where = *where;
        // Presence is noted apart from the number, so a test can tell a missing attribute from one
        // that says 0.
        seen.hasDoubleClick = message.hasAttribute("Dbl Click");
        seen.doubleClick = message.getInt("Dbl Click");
        messages.push_back(seen);
        return 1;
    }
    // Value changes are collected apart from the messages, which lets a test prove that a press
    // sent a message without changing the value, or the reverse.
    void update(CmObject* subject, int32) override
    {
        if (UValue* value = cmCast<UValue>(subject))
            updates.push_back(value->getValue());
    }

    struct Seen
    {
        // The tests only compare this pointer with the cell they pressed; no reference is taken.
        CmObject* cell = nullptr;
        UPoint where;
        bool hasDoubleClick = false;
        int64 doubleClick = -1;
    };
    std::vector<Seen> messages;
    std::vector<int32> updates;
};

// Gives each test a window that draws into a small canvas, so that the pixels can be read back.
// The base fixture must be set up first, since it provides the window used here, and is torn down
// last for the same reason.
class UColorCellTest : public presstest::PressFixture
{
protected:
    void SetUp() override
    {
        PressFixture::SetUp();
        window->setDrawDevice(canvas.device.get());
        window->suspendUpdates(false); // shown and drawing at once, so redraws reach the canvas
        window->setFlag(UView::kVisible, true);
        // The dialog back colour is shared by all cells, so it is saved here and put back in
        // TearDown; otherwise it would leak into later tests.
        previousBack = UColorCell::getDialogBackColor();
        UColorCell::setDialogBackColor(UColor(kDialogBack));
    }
    void TearDown() override
    {
        UColorCell::setDialogBackColor(previousBack);
        // The window lets go of the canvas device before the base fixture takes the window down.
        window->setDrawDevice(nullptr);
        PressFixture::TearDown();
    }

    // The colours along the middle row of a cell at (10, 10, 40, 30), from the left edge inwards.
    std::vector<uint32> fromLeft(int32 count)
    {
        // The right edge of the frame is exclusive, so the cell covers x 10 to 39. Row 20 lies
        // midway between top and bottom, clear of the horizontal edges and the rounded corners.
        std::vector<uint32> out;
        for (int32 x = 10; x < 10 + count; ++x)
            out.push_back(canvas.pixel(x, 20));
        return out;
    }
    std::vector<uint32> fromRight(int32 count)
    {
        // Runs inwards from the last covered column: a count of 3 reads x 39, 38 and 37.
        std::vector<uint32> out;
        for (int32 x = 39; x > 39 - count; --x)
            out.push_back(canvas.pixel(x, 20));
        return out;
    }

    drawtest::Canvas canvas{200, 120};
    UColor previousBack;
};

} // namespace

TEST_F(UColorCellTest, DrawsMarginBevelOutlineAndSwatchFromTheOutsideIn)
{
    struct Case
    {
        const char* name;
        int32 style;
        int32 radius;
        bool selected;
        std::vector<uint32> left;
        std::vector<uint32> right;
    };
    // Each list starts at the outermost pixel. With a bevel, x 10 and 11 are the two dark greys
    // and the swatch starts at 12, while on the right x 39 is white and 38 light grey. A selection
    // margin takes the outermost pixel and pushes the rest inwards: with an outline the left side
    // reads margin at 10, black at 11, grey at 12 and swatch at 13. The bevel takes the place of
    // that single grey pixel.
    const Case cases[] = {
        {"plain: the grey background is covered", 0, 0, false, {kSwatch, kSwatch}, {kSwatch}},
        {"bevel: no grey background", UColorCell::kBorder, 0, false, {kGray70, kGray90, kSwatch}, {drawtest::kWhite, kGray30, kSwatch}},
        {"outline", UColorCell::kOutline, 0, false, {drawtest::kBlack, kSwatch}, {drawtest::kBlack, kSwatch}},
        {"selection, not selected", UColorCell::kSelection, 0, false, {kDialogBack, kGray40, kSwatch}, {kDialogBack, kGray40, kSwatch}},
        {"selection, selected", UColorCell::kSelection, 0, true, {drawtest::kBlack, kGray40, kSwatch}, {drawtest::kBlack, kGray40, kSwatch}},
        {"selection and bevel", UColorCell::kSelection | UColorCell::kBorder, 0, false, {kDialogBack, kGray70, kGray90, kSwatch},
         {kDialogBack, drawtest::kWhite, kGray30, kSwatch}},
        {"selection and outline", UColorCell::kSelection | UColorCell::kOutline, 0, false,
         {kDialogBack, drawtest::kBlack, kGray40, kSwatch}, {kDialogBack, drawtest::kBlack, kGray40, kSwatch}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one canvas and one place, so pixels left by the previous case would
        // otherwise hide a missing margin or outline.
        canvas.clear(drawtest::kWhite);
        UColorCell* cell = place(new UColorCell(URect(10, 10, 40, 30), UColor(kSwatch), c.style, c.radius));
        cell->setSelected(c.selected);
        cell->draw(cell->getSize());
        // The length of the expected list decides how many pixels are read, so a case checks as
        // deep as its list goes.
        EXPECT_EQ(c.left, fromLeft(int32(c.left.size())));
        EXPECT_EQ(c.right, fromRight(int32(c.right.size())));
        // Columns 9 and 40 are the direct neighbours of the cell and must keep the cleared white.
        EXPECT_EQ(drawtest::kWhite, canvas.pixel(9, 20)) << "nothing outside the cell";
        EXPECT_EQ(drawtest::kWhite, canvas.pixel(40, 20));
        // The cell is taken out again so that the next case's cell is alone at this place.
        window->removeView(cell);
        cell->release();
    }
}

TEST_F(UColorCellTest, ARoundedSwatchLeavesTheCornersAndHasNoGreyBackground)
{
    UColorCell* cell = place(new UColorCell(URect(10, 10, 40, 30), UColor(kSwatch), 0, 8));
    cell->draw(cell->getSize());
    // Opposite corners of the frame, (10, 10) and (39, 29), stay white. A grey background filled
    // over the whole frame would show up here.
    EXPECT_EQ(drawtest::kWhite, canvas.pixel(10, 10));
    EXPECT_EQ(drawtest::kWhite, canvas.pixel(39, 29));
    EXPECT_EQ(kSwatch, canvas.pixel(25, 20));
    EXPECT_EQ(kSwatch, canvas.pixel(10, 20)) << "the middle of the edge belongs to the swatch";
}

TEST_F(UColorCellTest, SelectingRedrawsAtOnceAndOnlyOnAChange)
{
    UColorCell* cell = place(new UColorCell(URect(10, 10, 40, 30), UColor(kSwatch), UColorCell::kSelection, 0));
    // No draw call follows: the black margin can only come from the redraw that setSelected itself
    // makes, which needs the updates that SetUp switched on.
    cell->setSelected(true);
    EXPECT_EQ(drawtest::kBlack, canvas.pixel(10, 20));
    // Wiping the canvas while the cell stays selected makes any further drawing visible, so a
    // white pixel after the repeated call proves that nothing was redrawn.
    canvas.clear(drawtest::kWhite);
    cell->setSelected(true);
    EXPECT_EQ(drawtest::kWhite, canvas.pixel(10, 20)) << "no redraw without a change";
    cell->setSelected(false);
    EXPECT_EQ(kDialogBack, canvas.pixel(10, 20));
}

TEST_F(UColorCellTest, RedrawsThroughAnOffscreenDrawTheSamePixels)
{
    // Both ways of drawing must end in the same pixels, so the checks are shared by the direct and
    // the offscreen run.
    for (int32 offscreen : {0, int32(UColorCell::kOffscreen)}) {
        SCOPED_TRACE(offscreen);
        canvas.clear(drawtest::kWhite);
        UColorCell* cell = place(new UColorCell(URect(10, 10, 40, 30), UColor(kSwatch), offscreen | UColorCell::kOutline, 0));
        URect local;
        EXPECT_TRUE(cell->redrawRect(cell->getLocalRect(local)));
        EXPECT_EQ(drawtest::kBlack, canvas.pixel(10, 20));
        EXPECT_EQ(kSwatch, canvas.pixel(11, 20));
        // With the one pixel outline at x 39 and y 29, (38, 28) is the last swatch pixel, which
        // shows that the copy reaches the lower right corner.
        EXPECT_EQ(kSwatch, canvas.pixel(38, 28));
        window->removeView(cell);
        cell->release();
    }
}

TEST_F(UColorCellTest, TheColourLivesInTheValue)
{
    auto value = CmRef<UColorValue>::adopt(new UColorValue());
    value->setColor(UColor(uint32(0x123456)));
    UColorCell* cell = place(new UColorCell(URect(10, 10, 40, 30), value.get(), 0, 0));
    EXPECT_EQ(0x123456u, cell->getColor().getRGB());
    // The colour is set through the cell but read from the value, which shows that the cell keeps
    // no separate copy that could drift from it.
    cell->setColor(UColor(uint32(0x00FF00)));
    EXPECT_EQ(0x00FF00, value->getValue());
    EXPECT_FALSE(cell->offersValue());
    EXPECT_TRUE(cell->isFocusable());

    // Given a colour instead of a value, the cell makes a UColorValue itself. A count above 1
    // would mean that the creating reference was never dropped and the value would leak.
    UColorCell own(URect(0, 0, 10, 10), UColor(UColor::kGold), 0, 0);
    EXPECT_TRUE(own.getValueObject()->isTypeOf("UColorValue"));
    EXPECT_EQ(UColor(UColor::kGold), own.getColor());
    EXPECT_EQ(1, own.getValueObject()->getRefCount()) << "the cell holds the only reference to its own value";
}

TEST_F(UColorCellTest, APressTellsTheTargetWhereTheCellEnds)
{
    auto target = CmRef<CellTarget>::adopt(new CellTarget());
    UColorCell* cell = place(new UColorCell(URect(10, 10, 40, 30), UColor(kSwatch), 0, 0));
    cell->getValueObject()->setTarget(target.get(), 9, false);
    // The press lies inside the cell at (5, 5), away from the corner checked below, so a message
    // that merely passed on the press point would fail.
    EXPECT_TRUE(press(cell, UPoint(5, 5)));
    ASSERT_EQ(1u, target->messages.size());
    EXPECT_EQ(cell, target->messages[0].cell);
    // The cell is 20 high, so local (0, 20) is its lower left corner. The message must give it in
    // screen coordinates, hence the conversion before the comparison.
    UPoint corner(0, 20);
    cell->localToScreen(corner);
    EXPECT_EQ(corner.h, target->messages[0].where.h);
    EXPECT_EQ(corner.v, target->messages[0].where.v);
    EXPECT_FALSE(target->messages[0].hasDoubleClick) << "only a \"dblclick\" cell says it";
    EXPECT_TRUE(target->updates.empty()) << "the value itself does not change";
}

TEST_F(UColorCellTest, WithoutTargetThePressIsTakenAndClickThroughLetsItPass)
{
    UColorCell* lone = place(new UColorCell(URect(10, 10, 40, 30), UColor(kSwatch), 0, 0));
    // No target has been set, so there is nobody to tell, but the press must still count as taken.
    EXPECT_TRUE(press(lone, UPoint(5, 5)));

    auto target = CmRef<CellTarget>::adopt(new CellTarget());
    UColorCell* through = place(new UColorCell(URect(50, 10, 80, 30), UColor(kSwatch), UColorCell::kClickThrough, 0));
    through->getValueObject()->setTarget(target.get(), 0, false);
    // A false answer leaves the press to others, and although this cell has a target it must not
    // send the message either.
    EXPECT_FALSE(press(through, UPoint(5, 5)));
    EXPECT_TRUE(target->messages.empty());
}

TEST_F(UColorCellTest, ADoubleClickCellSaysWhetherThePressBecameOne)
{
    for (int32 state : {1, 2}) {
        SCOPED_TRACE(state);
        auto target = CmRef<CellTarget>::adopt(new CellTarget());
        UColorCell* cell = place(new UColorCell(URect(10, 10, 40, 30), UColor(kSwatch), UColorCell::kDoubleClick, 0));
        cell->getValueObject()->setTarget(target.get(), 0, false);
        // The press is staged by hand: the controller gets the screen position and the double
        // click state before the cell is called, and the cell is then called directly.
        UPoint screen(5, 5);
        cell->localToScreen(screen);
        UController::setMouseDown(screen, 1);
        UController::setDoubleClickState(state); // 2: a second press came in time
        EXPECT_TRUE(cell->onMouseDown(UPoint(5, 5)));
        ASSERT_EQ(1u, target->messages.size());
        EXPECT_TRUE(target->messages[0].hasDoubleClick);
        // State 2 must give 1 and state 1 must give 0. The attribute is present both times, unlike
        // with a cell that lacks the style.
        EXPECT_EQ(state == 2 ? 1 : 0, target->messages[0].doubleClick);
        window->removeView(cell);
        cell->release();
    }
}

TEST_F(UColorCellTest, TheWheelIsRefused)
{
    UColorCell* cell = place(new UColorCell(URect(10, 10, 40, 30), UColor(kSwatch), 0, 0));
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 1);
    // The answer -1 is a refusal, distinct from the 0 that CellTarget gives for a message it does
    // not know.
    EXPECT_EQ(-1, cell->handleMessage(wheel));
}

TEST_F(UColorCellTest, CopiesKeepStyleRadiusAndSelection)
{
    UColorCell cell(URect(0, 0, 10, 10), UColor(kSwatch), UColorCell::kBorder | UColorCell::kSelection, 3);
    cell.setSelected(true);
    // clone hands over a new reference, which adopt takes without counting up. The selection is
    // set before cloning, so the copy has a state other than the default to carry.
    auto copy = CmRef<UColorCell>::adopt(static_cast<UColorCell*>(cell.clone()));
    EXPECT_EQ(cell.getStyle(), copy->getStyle());
    EXPECT_EQ(3, copy->getRadius());
    EXPECT_TRUE(copy->isSelected());
    EXPECT_STREQ("UColorCell", copy->getClassName());
    EXPECT_TRUE(copy->isTypeOf("UControl"));
}

TEST(UColorCellStyle, WordsGiveTheirFlags)
{
    struct Case
    {
        const char* text;
        int32 flags;
    };
    // Words may be parted by a blank or a comma. The comparison is exact, so "dblclick" and
    // "clickthrough" must not also set the flag of "click", which both contain. "schemelookup"
    // gives no flag because it only tells createForSkin where to look, and null text gives 0.
    const Case cases[] = {
        {"border outline", UColorCell::kBorder | UColorCell::kOutline},
        {"offscreen,selection", UColorCell::kOffscreen | UColorCell::kSelection},
        {"dblclick", UColorCell::kDoubleClick},
        {"clickthrough", UColorCell::kClickThrough},
        {"click", UColorCell::kClick},
        {"schemelookup", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(c.flags, UColorCell::parseStyle(c.text));
    }
}

TEST_F(UColorCellTest, TheSkinCellTakesItsValueFromTheSchemeOrTheController)
{
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->setNamedColor("accent", UColor(uint32(0x00AA00)));
    // The default scheme is shared by the whole program, so a reference to the old one is held
    // until it is put back at the end.
    CmRef<UScheme> previous = UScheme::getDefault();
    UScheme::setDefault(scheme);

    UValueList list;
    UValueList* controller = &list;
    UColorValue* colorValue = new UColorValue();
    colorValue->setColor(UColor(uint32(0x0000CC)));
    controller->addNamed(colorValue, "cursorColor"); // the list takes the reference
    // A value that is found by name but is no colour value, for the refusal checked below.
    controller->addNamed(new UIntValue(0, 10), "count");

    const URect frame(0, 0, 20, 10);
    // "schemelookup" sends the name to the scheme's colours, and only "border" is left in the
    // style of the new cell.
    auto fromScheme = CmRef<UColorCell>::adopt(
        UColorCell::createForSkin("accent", "schemelookup border", frame, 2, controller));
    ASSERT_NE(nullptr, fromScheme.get());
    EXPECT_EQ(0x00AA00u, fromScheme->getColor().getRGB());
    EXPECT_EQ(int32(UColorCell::kBorder), fromScheme->getStyle());
    EXPECT_EQ(2, fromScheme->getRadius());

    auto fromController = CmRef<UColorCell>::adopt(UColorCell::createForSkin("cursorColor", "outline", frame, 0, controller));
    ASSERT_NE(nullptr, fromController.get());
    EXPECT_EQ(colorValue, fromController->getValueObject()) << "bound to the controller's value";

    // Each refusal has a different reason: a name unknown to the scheme, a value of the wrong
    // class, a name unknown to the controller, and no controller at all. "accent" exists in the
    // scheme, but without "schemelookup" the scheme is not asked.
    EXPECT_EQ(nullptr, UColorCell::createForSkin("missing", "schemelookup", frame, 0, controller));
    EXPECT_EQ(nullptr, UColorCell::createForSkin("count", "", frame, 0, controller)) << "not a colour value";
    EXPECT_EQ(nullptr, UColorCell::createForSkin("missing", "", frame, 0, controller));
    EXPECT_EQ(nullptr, UColorCell::createForSkin("accent", "", frame, 0, nullptr));
    UScheme::setDefault(nullptr);
    EXPECT_EQ(nullptr, UColorCell::createForSkin("accent", "schemelookup", frame, 0, controller))
        << "no default scheme";
    UScheme::setDefault(previous.get());
}

TEST_F(UColorCellTest, TheArrayHoldsTheNamedColoursInTwoRowsAndAPressSetsTheIndex)
{
    auto target = CmRef<CellTarget>::adopt(new CellTarget());
    auto index = CmRef<UIntValue>::adopt(new UIntValue(0, 32));
    index->setTarget(target.get(), 3, false);
    UColorCellArray* array = place(new UColorCellArray(URect(0, 0, 330, 40), index.get()));
    EXPECT_EQ(20, array->getCellWidth());
    // The upper row holds indexes 0 to 15 and the lower one 16 to 32, so the lower row has 17
    // cells and its last starts at 16 * 20 = 320.
    ASSERT_EQ(33, array->countChildren());
    for (int32 i = 0; i < 33; ++i) {
        UFrame* frame = cmCast<UFrame>(array->getChild(i));
        ASSERT_NE(nullptr, frame);
        const int32 column = i < 16 ? i : i - 16;
        EXPECT_EQ(column * 20, frame->getFrame().left) << i;
        EXPECT_EQ(i < 16 ? 0 : 20, frame->getFrame().top) << i;
        // Each cell sits in a frame of its own. The frames stand 20 apart while the cell inside is
        // 15 wide, so the cell's own frame is the same for every index.
        UColorCell* cell = cmCast<UColorCell>(frame->getChild(0));
        ASSERT_NE(nullptr, cell);
        // The cells follow the numbering of the named colours, so the chosen index is also the
        // number of the colour.
        EXPECT_EQ(UColor(UColor::Named(i)), cell->getColor()) << i;
        EXPECT_EQ(URect(0, 0, 15, 15), cell->getFrame());
    }
    EXPECT_GT(array->getChild(32)->getFrame().right, 330) << "the 17th cell of the lower row overhangs";

    struct Case
    {
        UPoint where;
        int32 index;
    };
    // The column is x / 20, and presses below y 20 add 16: (45, 30) gives 2 + 16 = 18 and (329,
    // 39) gives 16 + 16 = 32. Row 20 itself still belongs to the upper cells. At the far right the
    // upper row reaches column 16, so (329, 5) gives the same index as the first lower cell.
    const Case cases[] = {
        {UPoint(0, 0), 0}, {UPoint(19, 20), 0}, {UPoint(20, 5), 1}, {UPoint(329, 5), 16},
        {UPoint(5, 21), 16}, {UPoint(45, 30), 18}, {UPoint(329, 39), 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The value starts at something other than the expected index, so the press has to make a
        // real change: 1 when 0 is expected, else 0.
        index->setValue(c.index == 0 ? 1 : 0);
        // Setting the start value may itself notify the target, so the list is emptied to leave
        // just the update from the press.
        target->updates.clear();
        EXPECT_TRUE(array->onMouseDown(c.where));
        EXPECT_EQ(c.index, index->getValue());
        EXPECT_EQ(std::vector<int32>{c.index}, target->updates) << "the target hears the press";
    }
}

TEST_F(UColorCellTest, ANarrowArrayTakesPressesWithoutChoosing)
{
    auto index = CmRef<UIntValue>::adopt(new UIntValue(0, 32));
    // Starting at 7 rather than 0 shows that the press left the value alone instead of choosing
    // the first cell.
    index->setValue(7);
    UColorCellArray* array = place(new UColorCellArray(URect(0, 0, 16, 40), index.get()));
    EXPECT_EQ(0, array->getCellWidth());
    // With a cell width of 0 no column can be worked out from the press, so it is taken and the
    // index stays as it was.
    EXPECT_TRUE(array->onMouseDown(UPoint(3, 3)));
    EXPECT_EQ(7, index->getValue());
}
