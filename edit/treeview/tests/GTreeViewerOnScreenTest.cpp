// The tree viewer drawn in a real window: expand boxes with their signs, the built-in folder, the dotted
// tree lines, the selection highlight behind the name only, the drop-target highlight, a click and a
// key that change what is drawn, and the rubber band of a selection drag.
#include "core/CmRef.h"
#include "core/FMessenger.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/treeview/tests/TreeViewerTestSupport.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UScreenTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace treeviewtest;

namespace {

uint32 rgb(const UColor& c) { return (uint32(c.getRed() >> 8) << 16) | (uint32(c.getGreen() >> 8) << 8) | uint32(c.getBlue() >> 8); }

class OnScreenTreeViewer : public TreeViewerFixture
{
protected:
    void SetUp() override
    {
        TreeViewerFixture::SetUp();
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 240, 200), 0, "tree"));
        informer->getStyle().setBackgroundColor(UColor::kWhite);
        informer->getStyle().setColor(GTreeInformerStyle::kSelectedBack, UColor(uint32(0x3050C0)));
        viewer = place(new GTreeViewer(URect(0, 0, 240, 200), informer, GTreeViewerBase::kMultiSelect));
        native = uctest::showOnScreen(window.get(), 40, 40, 240, 200);
        repaint();
    }
    void TearDown() override
    {
        uctest::closeOnScreen(window.get(), native);
        TreeViewerFixture::TearDown();
    }
    void repaint()
    {
        viewer->invalidate();
        window->redraw(false);
        uctest::pumpMessages(3);
    }
    uint32 pixel(int32 x, int32 y) { return uctest::screenPixel(native, x, y); }
    // The expand box of a row at the depth.
    URect box(int32 depth, int32 row) { return GTreeViewer::expandBoxOf(viewer->getRowLeft(depth), viewer->getRowTop(row)); }

    GTreeViewer* viewer = nullptr;
    HWND native = nullptr;
    const uint32 white = 0xFFFFFF;
    const uint32 lines = rgb(UColor(UColor::kGray70));
    const uint32 folder = rgb(UColor(UColor::kYellow));
};

} // namespace

TEST_F(OnScreenTreeViewer, ExpandBoxesShowPlusOrMinusAndFoldersAreDrawn)
{
    // "Bass" (row 1) is collapsed: a plus; its box is framed in the line colour and filled white.
    URect bass = box(1, 1);
    EXPECT_EQ(lines, pixel(bass.left, bass.top + 1));
    EXPECT_EQ(white, pixel(bass.left + 1, bass.top + 1));
    EXPECT_EQ(lines, pixel(bass.left + 3, bass.top + 4)); // horizontal stroke
    EXPECT_EQ(lines, pixel(bass.left + 4, bass.top + 2)); // vertical stroke
    // "Lead" is a leaf: no box.
    URect lead = box(1, 4);
    EXPECT_EQ(white, pixel(lead.left + 4, lead.top + 2));
    // The built-in folder of "Bass" beside its indentation.
    const int32 x = viewer->getRowLeft(1), y = viewer->getRowTop(1);
    EXPECT_EQ(folder, pixel(x + 10, y + 9));
    // A click on the box expands: the vertical stroke goes, the children show.
    click(viewer, UPoint(bass.left + 4, bass.top + 4));
    repaint();
    EXPECT_EQ(white, pixel(bass.left + 4, bass.top + 2));
    EXPECT_EQ(lines, pixel(bass.left + 3, bass.top + 4));
}

TEST_F(OnScreenTreeViewer, TreeLinesAreDottedAndEndAtTheLastChild)
{
    // The root's vertical line runs at x = left + 10 from the root row's bottom to the middle of "Lead".
    const int32 lineX = viewer->getRowLeft(0) + 10;
    int32 drawn = 0, blank = 0;
    for (int32 yy = viewer->getRowTop(1); yy < viewer->getRowTop(4) + 8; ++yy)
        (pixel(lineX, yy) == lines ? drawn : blank) += 1;
    EXPECT_GT(drawn, 10);
    EXPECT_GT(blank, 10);
    EXPECT_EQ(white, pixel(lineX, viewer->getRowTop(5) + 4));
    // The connector of "Lead" ends one pixel left of its indentation.
    const int32 mid = viewer->getRowTop(4) + 8;
    const int32 x = viewer->getRowLeft(1);
    bool connector = false;
    for (int32 xx = x - 14; xx < x; ++xx)
        connector = connector || pixel(xx, mid) == lines;
    EXPECT_TRUE(connector);
    EXPECT_EQ(white, pixel(x + 2, mid));
}

TEST_F(OnScreenTreeViewer, TheSelectionIsHighlightedBehindTheNameOnly)
{
    URect lead;
    ASSERT_TRUE(viewer->getEntryRectOfRow(4, lead));
    EXPECT_EQ(white, pixel(lead.left + 1, lead.top + 1));
    click(viewer, UPoint(lead.right - 4, lead.top + 8));
    repaint();
    EXPECT_EQ(0x3050C0u, pixel(lead.left + 1, lead.top + 1));
    EXPECT_EQ(0x3050C0u, pixel(lead.right, lead.top + 1));
    EXPECT_EQ(white, pixel(lead.right + 3, lead.top + 1));
    // Down moves the highlight to nothing below "Lead" (the last row) and Up back to "Keys".
    key(viewer, UKeyCode::kKeyUp);
    repaint();
    URect keys;
    ASSERT_TRUE(viewer->getEntryRectOfRow(3, keys));
    EXPECT_EQ(white, pixel(lead.left + 1, lead.top + 1));
    EXPECT_EQ(0x3050C0u, pixel(keys.left + 20 + 1, keys.top + 1));
}

TEST_F(OnScreenTreeViewer, TheDropTargetIsHighlightedInItsOwnColour)
{
    informer->setDropTarget(entry("Drums"));
    repaint();
    URect drums;
    ASSERT_TRUE(viewer->getEntryRectOfRow(2, drums));
    EXPECT_EQ(rgb(UColor(UColor::kGray70)), pixel(drums.left + 20 + 1, drums.top + 1));
    informer->setDropTarget(nullptr);
    repaint();
    EXPECT_EQ(white, pixel(drums.left + 20 + 1, drums.top + 1));
}

TEST_F(OnScreenTreeViewer, ANameEditedInPlaceIsCommittedByReturn)
{
    viewer->showEntryRow(entry("Lead"), false, false);
    key(viewer, UKeyCode::kKeyReturn);
    UTextEdit* edit = cmCast<UTextEdit>(viewer->getEditControl());
    ASSERT_NE(nullptr, edit);
    EXPECT_TRUE(edit->isAttached());
    edit->setDisplayText("Solo");
    edit->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn, 0));
    FMessenger::instance()->dispatchPosted();
    uctest::pumpMessages(3);
    EXPECT_EQ(nullptr, viewer->getEditControl());
    EXPECT_STREQ("Solo", library.model("Lead")->getName());
    // Esc cancels the next edit.
    key(viewer, UKeyCode::kKeyReturn);
    edit = cmCast<UTextEdit>(viewer->getEditControl());
    ASSERT_NE(nullptr, edit);
    edit->setDisplayText("Lost");
    edit->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc, 0));
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(nullptr, viewer->getEditControl());
    EXPECT_STREQ("Solo", library.model("Lead")->getName());
}

TEST_F(OnScreenTreeViewer, ARubberBandIsDrawnWhileTheMouseIsHeld)
{
    viewer->setViewerOptions(viewer->getViewerOptions() | GTreeViewerBase::kRubberSelect);
    informer->setOptions(GTreeInformer::kNoDrag);
    const UPoint from = nameAt(viewer, 1), to(from.h + 40, viewer->getRowTop(3) + 10);
    // The band's right edge runs through the white right of the names.
    auto inkedOnRightEdge = [&] {
        int32 inked = 0;
        for (int32 y = from.v + 2; y < to.v - 1; ++y)
            for (int32 x = to.h - 1; x <= to.h; ++x)
                inked += pixel(x, y) != white ? 1 : 0;
        return inked;
    };
    EXPECT_EQ(0, inkedOnRightEdge());
    int32 held = 0;
    dragAndHold(viewer, from, to, [&] { held = inkedOnRightEdge(); });
    EXPECT_GT(held, 4);
    uctest::pumpMessages(3);
    EXPECT_EQ(0, inkedOnRightEdge());
    EXPECT_EQ(3u, selected(viewer).size());
}
