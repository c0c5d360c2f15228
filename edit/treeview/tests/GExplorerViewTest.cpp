// The folder viewer's frame and the explorer pair: how the width is split between the tree and the folder
// side, the title line above the folder, the column headers a column title brings, and the folder side
// following the folder the tree side opens.
#include "edit/treeview/GExplorerView.h"
#include "edit/treeview/GFolderTitleView.h"
#include "edit/treeview/GFolderView.h"
#include "edit/treeview/GFolderViewer.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/treeview/tests/TreeViewerTestSupport.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/views/layout/USeparatorView.h"
#include "ui/views/layout/UView.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UColumnView.h"
#include "ui/views/tables/UScrollView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace treeviewtest;

// Checks how an explorer lays out and links its two sides, using explorers built 300 wide and 200
// high over the fixture's shared tree and informer. The tree side's viewer holds the open folder.
// The folder side's viewer refers to that tree viewer and takes its rows from the open folder, and
// the title line shows that folder's path. So the tests open a folder in the tree viewer and read
// the result on the folder side. The last test also builds a folder frame over a separate tree
// viewer, without an explorer.
class GExplorerViewTest : public TreeViewerFixture
{
protected:
    GExplorerView* makeExplorer(const char* title, bool titleBar, int32 split)
    {
        return place(new GExplorerView(URect(0, 0, 300, 200), informer, title, titleBar, split, 18));
    }
};

TEST_F(GExplorerViewTest, TheWidthIsSplitAtTheSplitWidthElseInHalves)
{
    struct Case
    {
        // treeSide is the expected right edge of the tree side. A split of zero or less falls back
        // to half the width, 300 / 2 = 150; a positive split is used as it stands.
        int32 split, treeSide;
    } cases[] = {{0, 150}, {-5, 150}, {100, 100}, {220, 220}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.split);
        GExplorerView* explorer = makeExplorer(nullptr, false, c.split);
        const URect tree = explorer->getTreeView()->getFrame();
        const URect container = explorer->getFolderView()->getParent()->getFrame();
        const URect bar = explorer->getSeparator()->getFrame();
        // The thin bar stands at the split between the two sides, which fill the explorer.
        EXPECT_EQ(0, tree.left);
        // One pixel of slack leaves room for the bar's own width. For split 100, both the tree's
        // right edge and the container's left edge must lie in 99 to 101, so the bar can be at
        // most 2 wide.
        EXPECT_LE(std::abs(tree.right - c.treeSide), 1);
        EXPECT_EQ(tree.right, bar.left);
        EXPECT_EQ(bar.right, container.left);
        EXPECT_LE(std::abs(container.left - c.treeSide), 1);
        EXPECT_EQ(300, container.right);
        EXPECT_EQ(explorer->getTreeView(), explorer->getSeparator()->getBeforeView());
        // The bar's second neighbour is the container, not the folder view, because the container
        // also holds the title line when there is one.
        EXPECT_EQ(explorer->getFolderView()->getParent(), explorer->getSeparator()->getAfterView());
        EXPECT_EQ(explorer->getSeparator(), explorer->getLastChild());
    }
}

TEST_F(GExplorerViewTest, TheTitleLineFillsTheTopOfTheFolderSideAndNamesTheOpenFolder)
{
    GExplorerView* plain = makeExplorer(nullptr, false, 0);
    EXPECT_EQ(nullptr, plain->getTitleView());
    // The frame is relative to the container, so without a title line the folder view starts at 0.
    EXPECT_EQ(0, plain->getFolderView()->getFrame().top);
    EXPECT_FALSE(plain->getFolderView()->hasStyle(UScrollView::kVerticalBar));
    EXPECT_EQ(UView::kAttachAll, plain->getFolderView()->getAttach());

    GExplorerView* explorer = makeExplorer(nullptr, true, 0);
    GFolderTitleView* title = explorer->getTitleView();
    ASSERT_NE(nullptr, title);
    const URect folderFrame = explorer->getFolderView()->getFrame();
    EXPECT_EQ(GExplorerView::kTitleHeight, folderFrame.top);
    EXPECT_EQ(200, folderFrame.bottom);
    // Across the folder side (which the bar narrowed by its own width).
    const int32 side = explorer->getFolderView()->getParent()->getFrame().getWidth();
    EXPECT_EQ(URect(0, 0, side, GExplorerView::kTitleHeight), title->getFrame());
    EXPECT_EQ(side, folderFrame.getWidth());
    // There is no bottom attachment here, unlike the plain explorer's folder view, which attaches
    // on all sides.
    EXPECT_EQ(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight, title->getAttach());
    EXPECT_EQ(explorer->getFolderView()->getParent(), title->getParent());
    EXPECT_TRUE(explorer->getFolderView()->hasStyle(UScrollView::kVerticalBar));

    // The tree side lists folders only; the folder side and its title follow the folder opened there.
    GTreeViewer* treeViewer = explorer->getTreeView()->getTreeViewer();
    GFolderViewer* folderViewer = explorer->getFolderView()->getFolderViewer();
    ASSERT_NE(nullptr, folderViewer);
    EXPECT_EQ(treeViewer, folderViewer->getTreeViewer());
    // With every folder expanded, the absence of "Kick" and "Snare" from the rows shows that
    // sounds are filtered out, not hidden in a collapsed folder.
    tree->expandAll(true);
    treeViewer->sizeToContent(true, true);
    EXPECT_EQ((std::vector<std::string>{"Root", "Bass", "Drums", "Toms", "Keys"}), rows(treeViewer));
    // Expanding opens no folder, so the folder side stays empty until showEntryRow opens one.
    EXPECT_EQ(0, folderViewer->getRowCount());
    treeViewer->showEntryRow(entry("Drums"), false, false);
    // "Kick", "Snare" and "Toms": the folder side lists sounds as well as subfolders.
    EXPECT_EQ(3, folderViewer->getRowCount());
    EXPECT_STREQ("Root\\Drums", title->getTitle().text());
}

TEST_F(GExplorerViewTest, AColumnTitleGivesBothSidesAHeaderAndTheTreeSideOneColumnOfThatTitle)
{
    // The column title and the title line are separate arguments; this explorer has headers but
    // asks for no title line.
    GExplorerView* explorer = makeExplorer("Sounds", false, 0);
    EXPECT_STREQ("Sounds", explorer->getTitle().text());
    GTreeView* treeView = explorer->getTreeView();
    UColumnList* columns = treeView->getTreeViewer()->getColumns();
    ASSERT_NE(nullptr, columns);
    ASSERT_EQ(1, columns->getColumnCount());
    EXPECT_STREQ("Sounds", columns->getColumn(0)->getTitle().text());
    EXPECT_EQ(GExplorerView::kColumnWidth, columns->getColumn(0)->width);
    auto header = cmCast<UColumnView>(treeView->getHeaderView());
    ASSERT_NE(nullptr, header);
    // Compares pointers: the header must use the viewer's own list, not an equal copy, or the two
    // could drift apart.
    EXPECT_EQ(columns, header->getColumnList());
    GFolderView* folderView = explorer->getFolderView();
    EXPECT_TRUE(folderView->hasStyle(UScrollView::kHasHeader));
    ASSERT_NE(nullptr, cmCast<UColumnView>(folderView->getHeaderView()));
    EXPECT_EQ(folderView->getFolderViewer()->getColumns(), cmCast<UColumnView>(folderView->getHeaderView())->getColumnList());

    GExplorerView* bare = makeExplorer(nullptr, false, 0);
    EXPECT_EQ(nullptr, bare->getTreeView()->getHeaderView());
    EXPECT_EQ(nullptr, bare->getFolderView()->getHeaderView());
}

TEST_F(GExplorerViewTest, AFolderFrameOverATreeViewerAnswersItsClassChainAndPassesTabOn)
{
    GTreeViewer* treeViewer = makeViewer(0);
    GFolderView* view = place(new GFolderView(URect(200, 0, 400, 300), treeViewer, UScrollView::kVerticalBar, 18));
    GFolderViewer* viewer = view->getFolderViewer();
    ASSERT_NE(nullptr, viewer);
    EXPECT_EQ(treeViewer, viewer->getTreeViewer());
    // The viewer's frame is in the view's coordinates: 400 - 200 = 200 wide, starting at 0
    // although the view stands at 200.
    EXPECT_EQ(URect(0, 0, 200, 300), viewer->getFrame());
    EXPECT_TRUE(view->hasStyle(UScrollView::kNoBackground));
    EXPECT_EQ(nullptr, view->getHeaderView());
    for (const char* name : {"GFolderView", "GTreeViewBase", "UScrollView", "UView", "CmObject"})
        EXPECT_TRUE(view->isTypeOf(name)) << name;
    // The tree frame is a different class, so it must not appear in the folder frame's chain.
    EXPECT_FALSE(view->isTypeOf("GTreeView"));
    EXPECT_STREQ("GFolderView", view->getClassName());
    GExplorerView* explorer = makeExplorer(nullptr, false, 0);
    for (const char* name : {"GExplorerView", "UView", "CmObject"})
        EXPECT_TRUE(explorer->isTypeOf(name)) << name;
    // The explorer contains scroll views but is not one itself.
    EXPECT_FALSE(explorer->isTypeOf("UScrollView"));

    // Without an open editor Tab goes on to the window.
    treeViewer->showEntryRow(entry("Drums"), false, false);
    // False means the key was not handled. "Drums" is opened first so that the viewer has rows,
    // and Tab is not passed on merely because the list is empty.
    EXPECT_FALSE(viewer->onKeyDown(UKeyCode(0, UKeyCode::kKeyTab, 0)));
    EXPECT_FALSE(viewer->onKeyDown(UKeyCode(0, UKeyCode::kKeyTab, UKeyCode::kShift)));
}
