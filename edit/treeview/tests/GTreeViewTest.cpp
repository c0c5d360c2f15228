// The tree viewer in its scrolling frame: the column header that shares the viewer's list, the sizes the
// frame gives the viewer, and hit tests from the frame's coordinates into the scrolled viewer.
#include "core/CmRef.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/treeview/tests/TreeViewerTestSupport.h"
#include "edit/trees/GTreeEntry.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UColumnView.h"
#include "ui/views/tables/UScrollClient.h"
#include "ui/views/tables/UScrollView.h"

#include <gtest/gtest.h>

using namespace treeviewtest;

// Builds the scrolling frame over the fixture's tree and informer, then reaches through it to the
// viewer and the optional column header it holds. Where scrolling matters, the tests expand the
// tree, size the viewer to its content and update the bars, in that order, before they measure
// anything. The row numbers there rest on the full expansion, with the root as row 0.
class GTreeViewFrame : public TreeViewerFixture
{
protected:
    GTreeView* makeView(uint32 options, int32 style = UScrollView::kHorizontalBar | UScrollView::kVerticalBar)
    {
        return place(new GTreeView(URect(0, 0, 150, 100), informer, options, style, 20));
    }
};

TEST_F(GTreeViewFrame, TheHeaderSharesTheViewersColumnListAndFollowsNewLists)
{
    GTreeView* plain = makeView(0);
    ASSERT_NE(nullptr, plain->getTreeViewer());
    EXPECT_EQ(nullptr, plain->getHeaderView());
    EXPECT_EQ(nullptr, plain->getTreeViewer()->getColumns());
    EXPECT_TRUE(plain->getStyle() & UScrollView::kNoBackground);
    EXPECT_FALSE(plain->hasStyle(UScrollView::kNoBlit));
    EXPECT_TRUE(makeView(GTreeViewerBase::kTransparent)->hasStyle(UScrollView::kNoBlit));

    GTreeView* view = makeView(GTreeView::kColumnHeader);
    GTreeViewer* viewer = view->getTreeViewer();
    auto header = cmCast<UColumnView>(view->getHeaderView());
    ASSERT_NE(nullptr, header);
    ASSERT_NE(nullptr, viewer->getColumns());
    EXPECT_EQ(0, viewer->getColumns()->getColumnCount());
    // Pointer equality is the point: header and rows read one list object, so there is no copy to
    // keep in step.
    EXPECT_EQ(viewer->getColumns(), header->getColumnList());
    EXPECT_TRUE(view->hasStyle(UScrollView::kHasHeader | UScrollView::kHeaderScrolls));

    auto list = CmRef<UColumnList>::adopt(new UColumnList(UColumnList::kColumnsMovable));
    // The header fetched above is kept, so the checks below also show that the existing header
    // view takes the new list.
    EXPECT_TRUE(view->setColumns(list));
    EXPECT_EQ(list.get(), viewer->getColumns());
    EXPECT_EQ(list.get(), header->getColumnList());
    EXPECT_FALSE(view->setColumns(list));
}

TEST_F(GTreeViewFrame, HitTestsReachTheScrolledViewerAndStopAtTheBars)
{
    tree->expandAll(true);
    GTreeView* view = makeView(0);
    GTreeViewer* viewer = view->getTreeViewer();
    // The viewer takes its full size first, since the bars are updated for the size it has then.
    viewer->sizeToContent(true, true);
    view->updateScrollBars();
    GTreeEntry* entry = nullptr;
    int32 row = -1;
    // Row 1 ("Bass") under the point, unscrolled.
    URect rect;
    ASSERT_TRUE(viewer->getEntryRectOfRow(1, rect));
    UPoint where(rect.left + 4, rect.top + 4);
    // The point is converted in place, one parent at a time: viewer to client, then client to
    // frame, whose coordinates hitTestEntry takes.
    viewer->localToParent(where);
    view->getClient()->localToParent(where);
    ASSERT_TRUE(view->hitTestEntry(where, entry, row));
    EXPECT_EQ(1, row);
    EXPECT_EQ(tree->findObject(library.model("Bass")), entry);
    // The viewer moved up by three rows inside the client, as scrolling moves it: the same point finds
    // row 4 ("Drums", at the depth of "Bass").
    URect moved = viewer->getFrame();
    // Rows are 16 high and start 6 below the viewer's top: row 1 begins at 22 and row 4 at 70, and
    // 70 - 48 is 22 again.
    moved.offset(0, -3 * GTreeViewerBase::kRowHeight);
    viewer->setFrame(moved, false);
    ASSERT_TRUE(view->hitTestEntry(where, entry, row));
    EXPECT_EQ(4, row);
    EXPECT_EQ(tree->findObject(library.model("Drums")), entry);
    // On the vertical bar: false, the out arguments untouched.
    URect bar;
    view->getVerticalBarRect(bar);
    // Both still hold the hit on "Drums". The row gets -7 rather than -1, so that a reset to -1
    // would be noticed too.
    entry = nullptr;
    row = -7;
    EXPECT_FALSE(view->hitTestEntry(UPoint(bar.left + 2, bar.top + 20), entry, row));
    EXPECT_EQ(nullptr, entry);
    EXPECT_EQ(-7, row);
    EXPECT_FALSE(view->hitTestExpandBox(UPoint(bar.left + 2, bar.top + 20)));
    EXPECT_EQ(nullptr, view->getOpenFolder());
}

TEST_F(GTreeViewFrame, AnEntryScrollsIntoViewAloneOrWithTheRowsBelowIt)
{
    tree->expandAll(true);
    GTreeView* view = place(new GTreeView(URect(0, 0, 150, 130), informer, 0, UScrollView::kVerticalBar, 20));
    GTreeViewer* viewer = view->getTreeViewer();
    viewer->sizeToContent(true, true);
    view->updateScrollBars();
    // Reads the visible rectangle anew on each call, so it follows the scrolling, and counts a row
    // only if its whole height lies inside.
    auto shows = [&](int32 row) {
        URect visible;
        EXPECT_TRUE(viewer->getVisibleRect(visible));
        return viewer->getRowTop(row) >= visible.top && viewer->getRowTop(row) + 16 <= visible.bottom;
    };
    GTreeEntry* drums = tree->findObject(library.model("Drums"));
    GTreeEntry* lead = tree->findObject(library.model("Lead"));
    const int32 drumsRow = viewer->getEntryRow(drums);
    const int32 tomRow = viewer->getEntryRow(tree->findObject(library.model("Tom 1")));
    // "Kick", "Snare", "Toms" and "Tom 1" follow "Drums": rows 4 and 8. "Tom 1" ends at 6 + 8 * 16
    // + 16 = 150, below a frame 130 high, while the five rows together take 80 and fit.
    ASSERT_EQ(drumsRow + 4, tomRow);
    ASSERT_FALSE(shows(tomRow)) << "the frame is too short for the test";
    viewer->scrollEntryIntoView(drums, false);
    EXPECT_TRUE(shows(drumsRow));
    EXPECT_FALSE(shows(tomRow));
    viewer->scrollEntryIntoView(drums, true);
    EXPECT_TRUE(shows(drumsRow));
    EXPECT_TRUE(shows(tomRow));
    viewer->scrollEntryIntoView(lead, false);
    EXPECT_TRUE(shows(viewer->getEntryRow(lead)));
    // The entry's own row stays in view when its rows do not fit.
    viewer->scrollEntryIntoView(tree->getRoot(), true);
    EXPECT_TRUE(shows(0));
}

TEST_F(GTreeViewFrame, AFrameThatIsNotAttachedLeavesItsViewersSize)
{
    GTreeView* view = makeView(0);
    GTreeViewer* viewer = view->getTreeViewer();
    // The case depends on this: the frame must not be attached when its size changes.
    ASSERT_FALSE(view->isAttached());
    const URect before = viewer->getFrame();
    // Read before setFrame, because sizeChanged is given the old size. The frame grows by 150 both
    // ways, so a viewer that followed it would differ in width and height.
    URect old = view->getSize();
    view->setFrame(URect(0, 0, 300, 250), false);
    view->sizeChanged(old);
    EXPECT_EQ(before.getWidth(), viewer->getFrame().getWidth());
    EXPECT_EQ(before.getHeight(), viewer->getFrame().getHeight());
}
