// The colour set popup and its strip: the strip's cells, caption and shape, choosing a cell in a popup run
// as a person would, the default colour, the control's swatch and marker, and a control without a set.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/menus/UColorSet.h"
#include "ui/controls/menus/UColorSetPopup.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UPopupListWindow.h"
#include "ui/platform/drawing/URegion.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The tooltip colours that the fixture puts into the scheme. They differ from each other and from
// the cell colours, so a pixel tells which part of the strip drew it.
const uint32 kTipBack = 0xFFFFE0;
const uint32 kTipFore = 0x202080;
// The pixel expected where UColor::kGray50 is drawn, 160 in each channel.
const uint32 kGray50 = 0xA0A0A0;

CmRef<UColorSet> makeSet(int32 count)
{
    auto set = CmRef<UColorSet>::adopt(new UColorSet("strip"));
    for (int32 i = 0; i < count; ++i) {
        // Entry 0 is 0x200040 and entry 4 is 0xA00080, so all colours differ and none is black.
        // The red part grows by 0x20 per entry and fits its byte for up to seven entries.
        CmCString name;
        name.format("entry %d", int(i));
        set->addColor(name.text(), UColor(uint32(0x200000 * (i + 1) + 0x000010 * i + 0x40)), -1);
    }
    return set;
}

// Notes the values a target hears.
class ValueTarget : public CmObject
{
    CM_CLASS_UNREGISTERED (ValueTarget, CmObject)
public:
    // Keeps the value as it was at the time of the notice, in order of arrival. The length of the
    // list therefore also tells how often the target was called.
    void update(CmObject* subject, int32) override
    {
        if (UValue* value = cmCast<UValue>(subject))
            heard.push_back(value->getValue());
    }
    std::vector<int32> heard;
};

class UColorSetPopupTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        // Comes first, as the lines below already use the window of the base fixture.
        GestureFixture::SetUp();
        scheme = CmRef<UScheme>::adopt(new UScheme());
        // Fills the scheme before the two tooltip colours are set, so that these are not
        // overwritten by the initial ones.
        scheme->initColors();
        scheme->setColor(UScheme::kColorTooltipBack, UColor(kTipBack));
        scheme->setColor(UScheme::kColorTooltipFore, UColor(kTipFore));
        // Held by reference, so the old default stays alive while another scheme stands in its
        // place.
        previousDefault = UScheme::getDefault();
        UScheme::setDefault(scheme);
        UScheme::setCurrent(scheme);
        // Sends the window's drawing to the canvas, where the tests read single pixels.
        window->setDrawDevice(canvas.device.get());
        window->suspendUpdates(false);
        window->setFlag(UView::kVisible, true);
        set = makeSet(5);
        // The range fits the five entries of the set: 0 to 4 name an entry and -1 stands for the
        // default colour.
        index = CmRef<UIntValue>::adopt(new UIntValue(-1, 4));
        index->setValue(-1);
        target = CmRef<ValueTarget>::adopt(new ValueTarget());
        index->setTarget(target.get(), 1, false);
    }
    void TearDown() override
    {
        // The canvas is a member and outlives TearDown, but the window is detached from its device
        // before the base fixture cleans up.
        window->setDrawDevice(nullptr);
        UScheme::setCurrent(nullptr);
        UScheme::setDefault(previousDefault.get());
        GestureFixture::TearDown();
    }

    // The centre of a cell of a strip, in its own coordinates (those of the popup window that shows it).
    static UPoint cellCentre(UColorSetStrip* strip, int32 cell)
    {
        // For six cells of 22 by 16 the rectangle is 132 wide, so cell 3 has its centre at 2 + 3 *
        // 22 + 11 = 79 across and 2 + 8 = 10 down.
        const URect& cells = strip->getCellsRect();
        const int32 width = cells.getWidth() / strip->countCells();
        return UPoint(cells.left + cell * width + width / 2, cells.top + cells.getHeight() / 2);
    }

    // Opens the control's popup; the person's act runs on the open list at the first round.
    struct Seen
    {
        bool opened = false;
        int32 highlight = -9;
        std::string caption;
        UPoint where;
        int32 cellHeight = 0;
    };
    Seen runPopup(UColorSetPopup* popup, std::function<void(UPopupListWindow*, UColorSetStrip*)> act)
    {
        Seen seen;
        // Set up before the mouse press below, since the popup runs its modal loop inside that
        // call.
        uctest::ModalResponderScope scope([&](UWindow*, int32 round) {
            UPopupListWindow* list = UPopupListWindow::getCurrentPopupList();
            // The act is carried out once. Later rounds just let the popup finish, and the answer
            // turns false at round 10 so that a list left open does not go on without end.
            if (round == 0 && list) {
                UColorSetStrip* strip = cmCast<UColorSetStrip>(list->getChild(0));
                EXPECT_NE(nullptr, strip);
                if (!strip)
                    return false;
                seen.opened = true;
                seen.highlight = strip->getHighlight();
                seen.caption = strip->getCaptionText();
                // The strip's own origin in screen coordinates, to be compared with a corner of
                // the control.
                UPoint origin(0, 0);
                strip->localToScreen(origin);
                seen.where = origin;
                seen.cellHeight = strip->getCellsRect().getHeight();
                // Called last, because the act usually closes the list and everything wanted from
                // the strip must have been read by then.
                act(list, strip);
            }
            return round < 10;
        });
        popup->onMouseDown(UPoint(3, 3));
        return seen;
    }

    CmRef<UScheme> scheme;
    CmRef<UScheme> previousDefault;
    drawtest::Canvas canvas{240, 160};
    CmRef<UColorSet> set;
    CmRef<UIntValue> index;
    CmRef<ValueTarget> target;
};

} // namespace

TEST_F(UColorSetPopupTest, TheStripHasACellPerEntryAndOneForTheDefault)
{
    struct Case
    {
        int32 entries;
        int32 cellWidth;
        int32 cellsWidth;
    };
    // One cell more than there are entries: 6 * 22 = 132, 1 * 22 = 22 and 3 * 10 = 30. An empty
    // set still offers the default.
    const Case cases[] = {{5, 22, 132}, {0, 22, 22}, {2, 10, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        auto entries = makeSet(c.entries);
        auto strip = CmRef<UColorSetStrip>::adopt(new UColorSetStrip(c.cellWidth, 16, entries.get(), UColor(UColor::kRed), true));
        EXPECT_EQ(c.entries + 1, strip->countCells());
        // A margin of 2 on the left and on top, then cells 16 high, so they end at 18.
        EXPECT_EQ(URect(2, 2, 2 + c.cellsWidth, 18), strip->getCellsRect());
        const URect& caption = strip->getCaptionRect();
        EXPECT_EQ(2, caption.left);
        EXPECT_EQ(18 + 4, caption.top) << "below the cells";
        EXPECT_GT(caption.getWidth(), 16);
        // The wider of caption and cells decides the right edge. That matters for the short
        // strips, whose caption can be wider than a cell or three.
        EXPECT_EQ(URect(2, 2, std::max(caption.right, strip->getCellsRect().right) + 4, caption.bottom + 4),
                  strip->getFrame()) << "cells and caption with 4 more pixels right and below";
        // Without a highlight there is no cell to name, and the caption says that nothing would
        // change.
        EXPECT_EQ(-1, strip->getHighlight());
        EXPECT_STREQ("No Change", strip->getCaptionText());
    }
    auto bare = CmRef<UColorSetStrip>::adopt(new UColorSetStrip(22, 16, set.get(), UColor(UColor::kRed), false));
    EXPECT_TRUE(bare->getCaptionRect().isEmpty());
    // Without a caption the cells alone count: 134 + 4 = 138 on the right and 18 + 4 = 22 at the
    // bottom.
    EXPECT_EQ(URect(2, 2, 138, 22), bare->getFrame());
}

TEST_F(UColorSetPopupTest, TheCaptionNamesTheHighlightedCellAndMovingOffKeepsIt)
{
    auto strip = CmRef<UColorSetStrip>::adopt(new UColorSetStrip(22, 16, set.get(), UColor(UColor::kRed), true));
    struct Case
    {
        int32 cell;
        const char* caption;
    };
    // Cell 0 is the default and cell n names entry n - 1, so cell 5 is the last of five entries.
    const Case cases[] = {{0, "Default Color"}, {1, "entry 0"}, {5, "entry 4"}};
    for (const Case& c : cases) {
        // No case clears the highlight of the one before, so setting a cell has to replace the old
        // highlight by itself.
        strip->setHighlight(0, c.cell, true);
        EXPECT_STREQ(c.caption, strip->getCaptionText());
        strip->setHighlight(0, c.cell, false);
        EXPECT_EQ(c.cell, strip->getHighlight()) << "taking a highlight away leaves it";
        int32 row = -1, column = -1;
        EXPECT_TRUE(strip->getSelection(row, column));
        EXPECT_EQ(c.cell, column);
    }
}

TEST_F(UColorSetPopupTest, CellsAreFoundByColumnWithinTheStrip)
{
    auto strip = CmRef<UColorSetStrip>::adopt(new UColorSetStrip(22, 16, set.get(), UColor(UColor::kRed), true));
    // Columns are found by dividing the whole width of the strip by its six cells. With a caption
    // the strip can be wider than its cells, so the nominal 22 is not used here.
    const int32 width = strip->getWidth() / 6;
    struct Case
    {
        UPoint where;
        bool found;
        int32 column;
    };
    // Counting starts at the strip's left edge, so x = 0 in the margin already belongs to column
    // 0. The bottom is exclusive: a point at y = height is outside.
    const Case cases[] = {
        {UPoint(0, 5), true, 0},
        {UPoint(width, 5), true, 1},
        {UPoint(width * 5 + 1, 10), true, 5},
        {UPoint(-1, 5), false, -7},
        {UPoint(5, strip->getHeight()), false, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where.h);
        // No column has the number -7, so a variable that still holds it was not written.
        int32 row = -7, column = -7;
        EXPECT_EQ(c.found, strip->getCellAt(c.where, row, column));
        EXPECT_EQ(c.column, column);
        EXPECT_EQ(-7, row) << "the row is not written";
    }
}

TEST_F(UColorSetPopupTest, TheMarginRightOfTheLastCellFindsNone)
{
    auto strip = CmRef<UColorSetStrip>::adopt(new UColorSetStrip(22, 16, set.get(), UColor(UColor::kRed), false));
    ASSERT_EQ(136, strip->getWidth()) << "six cells of 22 and the margins";
    int32 row = 0, column = -7;
    // 131 / 22 is 5 in whole numbers, the last column. 133 / 22 is 6, one past it, so x from 132
    // to 135 finds nothing.
    EXPECT_TRUE(strip->getCellAt(UPoint(131, 5), row, column));
    EXPECT_EQ(5, column);
    // Reset, because the successful call before it left 5 here and would hide whether the failing
    // call writes.
    column = -7;
    EXPECT_FALSE(strip->getCellAt(UPoint(133, 5), row, column)) << "136 / 6 cells of 22 leave 4 pixels";
    EXPECT_EQ(-7, column);
}

TEST_F(UColorSetPopupTest, TheStripDrawsItsCellsTheHighlightAndTheCaption)
{
    auto strip = CmRef<UColorSetStrip>::adopt(new UColorSetStrip(22, 16, set.get(), UColor(UColor::kRed), true));
    window->addView(strip.get());
    strip->incRef(); // the window takes a reference of its own
    // Cell 2, which shows the set's colour 1; the pixels from 2 + 44 on belong to it.
    strip->setHighlight(0, 2, true);
    strip->draw(strip->getSize());
    const URect frame = strip->getFrame();
    // Takes coordinates within the strip and adds the place of its frame, since the canvas counts
    // from the window's corner.
    auto at = [&](int32 x, int32 y) { return canvas.pixel(frame.left + x, frame.top + y); };
    EXPECT_EQ(kTipBack, at(0, 0));
    // Cells start at 2 and are 22 wide, so adding 11 hits the middle of a cell.
    EXPECT_EQ(0xFF0000u, at(2 + 11, 10)) << "cell 0: the first colour";
    EXPECT_EQ(set->getColor(0).getRGB(), at(2 + 22 + 11, 10));
    EXPECT_EQ(0u, at(2 + 44, 10)) << "the highlighted cell's black edge";
    EXPECT_EQ(0u, at(2 + 45, 10));
    // The black edge is two pixels wide, at 44 and 45, and the cell's own colour starts at 46.
    EXPECT_EQ(set->getColor(1).getRGB(), at(2 + 46, 10));
    EXPECT_EQ(set->getColor(4).getRGB(), at(2 + 5 * 22 + 11, 10));
    const URect& caption = strip->getCaptionRect();
    EXPECT_EQ(kTipFore, at(caption.left, caption.top + 3)) << "the caption's frame";
    EXPECT_EQ(kTipBack, at(caption.right - 3, caption.top + 3));
    window->removeView(strip.get());
}

TEST_F(UColorSetPopupTest, TheWindowShapeIsTheGrownCellsAndTheCaption)
{
    auto strip = CmRef<UColorSetStrip>::adopt(new UColorSetStrip(22, 16, set.get(), UColor(UColor::kRed), true));
    URegion* shape = strip->getWindowShape();
    ASSERT_NE(nullptr, shape);
    // The strip keeps the region and returns the same one again, so nothing is released here.
    EXPECT_EQ(shape, strip->getWindowShape()) << "made once";
    // The cells (2, 2, 134, 18) grown by one on all sides are (1, 1, 135, 19). The right and
    // bottom edges are exclusive, so (1, 1) and (134, 18) are the outermost points inside and (0,
    // 0) is out.
    EXPECT_TRUE(shape->containsPoint(UPoint(1, 1)));
    EXPECT_TRUE(shape->containsPoint(UPoint(134, 18)));
    EXPECT_FALSE(shape->containsPoint(UPoint(0, 0)));
    const URect& caption = strip->getCaptionRect();
    EXPECT_TRUE(shape->containsPoint(UPoint(caption.left + 1, caption.bottom - 1)));
    // The grown cells end at 19 and the caption starts at 22. The point at y = 20 lies between, so
    // the shape is two separate parts and not their bounding box.
    EXPECT_FALSE(shape->containsPoint(UPoint(caption.left, caption.top - 2))) << "the gap between cells and caption";
}

TEST_F(UColorSetPopupTest, ChoosingACellSetsTheValueAndTellsTheTarget)
{
    UColorSetPopup* popup = place(new UColorSetPopup(set.get(), URect(20, 30, 50, 48), 0, index.get()));
    const Seen seen = runPopup(popup, [](UPopupListWindow* list, UColorSetStrip* strip) {
        // Moving the mouse sets the highlight, and Return takes the highlighted cell. Cell 3 holds
        // entry 2, which is the value expected afterwards.
        list->onMouseMove(cellCentre(strip, 3));
        EXPECT_STREQ("entry 2", strip->getCaptionText());
        list->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn));
    });
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(0, seen.highlight) << "value -1 opens on the default cell";
    EXPECT_EQ("Default Color", seen.caption);
    // The upper right corner of the control, turned into screen coordinates in the same way as the
    // strip's origin in runPopup.
    UPoint corner(popup->getWidth(), 0);
    popup->localToScreen(corner);
    EXPECT_EQ(corner.h, seen.where.h) << "to the right of the control";
    EXPECT_EQ(corner.v, seen.where.v) << "aligned with its top";
    EXPECT_EQ(18, seen.cellHeight) << "as high as the control";
    EXPECT_EQ(2, index->getValue());
    // One notice with the final value; moving the highlight alone tells the target nothing.
    EXPECT_EQ(std::vector<int32>{2}, target->heard);
    EXPECT_EQ(nullptr, UPopupListWindow::getCurrentPopupList());
}

TEST_F(UColorSetPopupTest, ADismissedStripLeavesTheValue)
{
    // Setting the value directly does not reach the target, which is why heard can still be
    // expected to be empty at the end.
    index->setValue(3);
    UColorSetPopup* popup = place(new UColorSetPopup(set.get(), URect(20, 30, 50, 48), 0, index.get()));
    const Seen seen = runPopup(popup, [](UPopupListWindow* list, UColorSetStrip* strip) {
        // Moves the highlight off the current entry before Esc. If leaving took the highlighted
        // cell, the value would become 0 and not stay at 3.
        list->onMouseMove(cellCentre(strip, 1));
        list->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc));
    });
    // The strip opens on the cell one past the value: 3 + 1 = 4.
    EXPECT_EQ(4, seen.highlight) << "the current entry's cell";
    EXPECT_EQ(3, index->getValue());
    EXPECT_TRUE(target->heard.empty());

    int32 chosenIndex = -9;
    // The strip is run directly here and not through a control, so it needs a responder of its
    // own. That one presses Esc in whatever round it finds a list open.
    uctest::ModalResponderScope scope([](UWindow*, int32 round) {
        if (UPopupListWindow* list = UPopupListWindow::getCurrentPopupList())
            list->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc));
        return round < 10;
    });
    // The fourth argument is the current index, 1, and it comes back when the strip is dismissed.
    chosenIndex = UColorSetStrip::chooseIndex(set.get(), UColor(UColor::kRed), UPoint(100, 100), 1, 22, 16);
    EXPECT_EQ(1, chosenIndex) << "the current index when nothing was chosen";
}

TEST_F(UColorSetPopupTest, TheDefaultColourIsTheCustomColourOrAnEntry)
{
    UColorSetPopup* popup = place(new UColorSetPopup(set.get(), URect(20, 30, 50, 48), 0, index.get()));
    // Gray 50 is the default colour as long as neither a colour nor an index has been set.
    EXPECT_EQ(UColor(UColor::kGray50), popup->getDefaultColor());
    popup->setDefaultColor(UColor(UColor::kGold));
    EXPECT_EQ(UColor(UColor::kGold), popup->getDefaultColor());
    // An index into the set, not a cell number, and it takes precedence over the gold set before
    // it.
    popup->setDefaultIndex(2);
    EXPECT_EQ(set->getColor(2), popup->getDefaultColor());

    UColor firstCell;
    runPopup(popup, [&](UPopupListWindow* list, UColorSetStrip* strip) {
        firstCell = strip->getFirstColor();
        // Esc leaves the value at -1, which the drawing below depends on.
        list->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc));
    });
    EXPECT_EQ(set->getColor(2), firstCell) << "cell 0 shows the set's colour 2";

    canvas.clear(drawtest::kWhite);
    popup->draw(popup->getSize());
    EXPECT_EQ(kGray50, canvas.pixel(30, 40)) << "the control at -1 shows the custom colour, gray 50";
}

TEST_F(UColorSetPopupTest, TheSwatchShowsTheChosenColourUnlessHidden)
{
    struct Case
    {
        const char* name;
        int32 style;
        int32 value;
        bool enabled;
        uint32 pixel;
    };
    // A pixel of 0 means the colour of the entry itself, looked up in the loop; it is free for
    // that as no entry of the set is black. The hiding styles act on their own condition alone:
    // kHideDefault leaves entry 3 visible.
    const Case cases[] = {
        {"an entry", 0, 1, true, 0},
        {"the default", 0, -1, true, kGray50},
        {"the default hidden", UColorSetPopup::kHideDefault, -1, true, drawtest::kWhite},
        {"an entry with the default hidden", UColorSetPopup::kHideDefault, 3, true, 0},
        {"disabled, hidden", UColorSetPopup::kHideDisabled, 1, false, drawtest::kWhite},
        {"disabled, shown", 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.clear(drawtest::kWhite);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(-1, 4));
        value->setValue(c.value);
        value->setEnabled(c.enabled);
        UColorSetPopup* popup = place(new UColorSetPopup(set.get(), URect(20, 30, 50, 48), c.style, value.get()));
        popup->draw(popup->getSize());
        const uint32 expected = c.pixel == 0 ? set->getColor(c.value).getRGB() : c.pixel;
        // The control covers (20, 30) to (50, 48) with the far edges exclusive. The two points lie
        // near opposite corners, so the swatch has to fill the control; (49, 47) is its very last
        // pixel.
        EXPECT_EQ(expected, canvas.pixel(21, 31));
        EXPECT_EQ(expected, canvas.pixel(49, 47));
        // Takes the control out before the next case places another at the same spot.
        window->removeView(popup);
        popup->release();
    }
}

TEST_F(UColorSetPopupTest, TheMarkerContrastsWithTheSwatch)
{
    auto swatches = CmRef<UColorSet>::adopt(new UColorSet("bw"));
    swatches->addColor("black", UColor(UColor::kBlack), -1);
    swatches->addColor("white", UColor(UColor::kWhite), -1);
    for (int32 entry : {0, 1}) {
        SCOPED_TRACE(entry);
        // Neither black nor white, so a pixel that was not drawn matches neither expected colour.
        canvas.clear(0x808080);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(-1, 1));
        value->setValue(entry);
        UColorSetPopup* popup = place(new UColorSetPopup(swatches.get(), URect(20, 30, 40, 50), UColorSetPopup::kMarker, value.get()));
        popup->draw(popup->getSize());
        const uint32 swatch = entry == 0 ? drawtest::kBlack : drawtest::kWhite;
        const uint32 mark = entry == 0 ? drawtest::kWhite : drawtest::kBlack;
        // The triangle's corners (0, 0), (4, 4), (0, 8) moved by (8, 6).
        EXPECT_EQ(mark, canvas.pixel(20 + 9, 30 + 10));
        // The moved corners are (8, 6), (12, 10) and (8, 14). At y = 10 the triangle reaches its
        // tip at 12, so x = 9 lies inside and x = 14 beyond it; (2, 2) is far from it on the other
        // side.
        EXPECT_EQ(swatch, canvas.pixel(20 + 14, 30 + 10));
        EXPECT_EQ(swatch, canvas.pixel(20 + 2, 30 + 2));
        window->removeView(popup);
        popup->release();
    }
}

TEST_F(UColorSetPopupTest, StylesTurnOffThePopupAndTheWheel)
{
    UColorSetPopup* quiet = place(new UColorSetPopup(set.get(), URect(20, 30, 50, 48), UColorSetPopup::kNoPopup | UColorSetPopup::kNoWheel, index.get()));
    bool opened = false;
    // Runs if a modal loop starts at all, so opened tells whether a popup appeared in spite of the
    // style.
    uctest::ModalResponderScope scope([&](UWindow*, int32) {
        opened = true;
        return false;
    });
    EXPECT_FALSE(quiet->openPopup());
    EXPECT_FALSE(opened);
    // A wheel step of 1 would be a reason to move from -1 to another entry. With the style set it
    // goes unhandled, answered with 0, and the value stays.
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 1);
    EXPECT_EQ(0, quiet->handleMessage(wheel));
    EXPECT_EQ(-1, index->getValue());
    EXPECT_EQ(0x8200, quiet->getStyle() & 0x8200);
}

TEST_F(UColorSetPopupTest, WithoutASetOnlyTheDefaultIsOffered)
{
    UColorSetPopup* popup = place(new UColorSetPopup(nullptr, URect(20, 30, 50, 48), 0, index.get()));
    popup->setDefaultIndex(1);
    EXPECT_EQ(UColor(UColor::kWhite), popup->getDefaultColor()) << "as from an empty set";
    popup->setDefaultColor(UColor(UColor::kGreen));
    // Starts away from the default, so that the -1 expected below can only come from choosing the
    // cell.
    index->setValue(2);
    const Seen seen = runPopup(popup, [](UPopupListWindow* list, UColorSetStrip* strip) {
        // No entries and one cell for the default, the same count as for an empty set.
        EXPECT_EQ(1, strip->countCells());
        list->onMouseMove(cellCentre(strip, 0));
        list->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn));
    });
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(-1, index->getValue()) << "the default cell";
    // Cleared to black first, so the white found below must have been drawn. Value 0 names an
    // entry that does not exist without a set, and the swatch is then white.
    canvas.clear(drawtest::kBlack);
    index->setValue(0);
    popup->draw(popup->getSize());
    EXPECT_EQ(drawtest::kWhite, canvas.pixel(30, 40));
}

TEST_F(UColorSetPopupTest, ControlsHoldTheirSet)
{
    // The fixture holds a reference too, so the counts below are compared with this one and not
    // with fixed numbers.
    const int32 before = set->getRefCount();
    {
        // Lives on the stack, so its destructor runs at the closing brace and has to give its
        // reference to the set back.
        UColorSetPopup popup(set.get(), URect(0, 0, 10, 10), 0, index.get());
        popup.setDefaultColor(UColor(UColor::kGold));
        EXPECT_EQ(before + 1, set->getRefCount());
        // The clone takes a reference of its own, so either control can go first without leaving
        // the other with a dead set. Here the copy goes first, being declared last.
        auto copy = CmRef<UColorSetPopup>::adopt(static_cast<UColorSetPopup*>(popup.clone()));
        EXPECT_EQ(before + 2, set->getRefCount());
        EXPECT_EQ(UColor(UColor::kGold), copy->getDefaultColor());
        EXPECT_STREQ("UColorSetPopup", copy->getClassName());
        EXPECT_TRUE(copy->isTypeOf("UOptionPopup"));
    }
    // Back at the starting count: both controls have let go, and each exactly once.
    EXPECT_EQ(before, set->getRefCount());
}
