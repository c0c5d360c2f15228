// The folder viewer beside a tree viewer: its rows follow the tree viewer's open folder, a double click
// on a folder row opens that folder there, the cell cursor wraps around the rows, "Select All" and the
// drop target; the folder title names the open folder's path.
#include "app/commands/GAction.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "edit/treeview/GFolderTitleView.h"
#include "edit/treeview/GFolderViewer.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/treeview/tests/TreeViewerTestSupport.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace treeviewtest;

namespace {

typedef std::vector<std::string> Names;

} // namespace

class GFolderViewerTest : public TreeViewerFixture
{
protected:
    void SetUp() override
    {
        TreeViewerFixture::SetUp();
        treeViewer = makeViewer(0);
        folder = place(new GFolderViewer(URect(200, 0, 400, 300), treeViewer));
    }
    Names folderRows()
    {
        Names names;
        for (int32 i = 0; i < folder->getRowCount(); ++i) {
            GTreeRow row(i, nullptr);
            if (folder->locateRow(row))
                names.push_back(LibraryInformer::nameOf(row.entry));
        }
        return names;
    }
    std::string folderCurrent() { return LibraryInformer::nameOf(folder->getCurrentEntry()); }

    GTreeViewer* treeViewer = nullptr;
    GFolderViewer* folder = nullptr;
};

TEST_F(GFolderViewerTest, RowsFollowTheOpenFolderOfTheTreeViewer)
{
    EXPECT_EQ(0, folder->getRowCount());
    URect size;
    EXPECT_FALSE(folder->computeContentSize(size));
    treeViewer->showEntryRow(entry("Drums"), false, false);
    EXPECT_EQ(entry("Drums"), folder->getShownFolder());
    EXPECT_EQ((Names{"Kick", "Snare", "Toms"}), folderRows());
    EXPECT_EQ("Kick", folderCurrent());
    URect rect;
    ASSERT_TRUE(folder->getEntryRectOfRow(1, rect));
    EXPECT_EQ(16, rect.top);
    EXPECT_EQ(32, rect.bottom);
    EXPECT_EQ(2, folder->getRowAt(40));
    EXPECT_TRUE(folder->computeContentSize(size));
    // The drop target is the open folder unless a drag is over another entry.
    EXPECT_EQ(entry("Drums"), folder->getDropTarget());
    // Another folder opened in the tree viewer.
    treeViewer->showEntryRow(entry("Bass"), false, false);
    EXPECT_EQ((Names{"Bass 1", "Bass 2"}), folderRows());
    EXPECT_EQ("Bass 1", folderCurrent());
}

TEST_F(GFolderViewerTest, ADoubleClickOnAFolderRowOpensItInTheTreeViewer)
{
    treeViewer->showEntryRow(entry("Drums"), false, false);
    URect rect;
    ASSERT_TRUE(folder->getEntryRectOfRow(2, rect)); // "Toms"
    const UPoint where(rect.left + 4, rect.top + 8);
    click(folder, where);
    EXPECT_EQ("Toms", folderCurrent());
    UPoint screen = where;
    folder->localToScreen(screen);
    UController::setMouseDown(screen, 1);
    UController::setDoubleClickState(2);
    folder->onMouseDown(where);
    UController::setDoubleClickState(-1);
    EXPECT_EQ(entry("Toms"), treeViewer->getOpenFolder());
    EXPECT_EQ((Names{"Tom 1"}), folderRows());
    EXPECT_EQ("Tom 1", folderCurrent());
    EXPECT_TRUE(entry("Drums")->isExpanded());
}

TEST_F(GFolderViewerTest, TheCellCursorWrapsAroundTheRowsToTheCellThatTakesTheEdit)
{
    treeViewer->showEntryRow(entry("Drums"), false, false);
    informer->takeClicks = true;
    // Up from the first row: the last row.
    folder->moveEditCell(GFolderViewer::kUp);
    EXPECT_EQ("Toms", folderCurrent());
    ASSERT_FALSE(informer->clicks.empty());
    EXPECT_EQ("Toms", informer->clicks.back().name);
    EXPECT_EQ(GTreeInformer::kCellMove, informer->clicks.back().flags);
    // Down from the last row: the first.
    folder->moveEditCell(GFolderViewer::kDown);
    EXPECT_EQ("Kick", folderCurrent());
    // Right in the only column: the next row.
    folder->moveEditCell(GFolderViewer::kRight);
    EXPECT_EQ("Snare", folderCurrent());
    // No cell takes the edit: one pass, and the cursor ends where it started.
    informer->takeClicks = false;
    const size_t asked = informer->clicks.size();
    folder->moveEditCell(GFolderViewer::kDown);
    EXPECT_EQ("Snare", folderCurrent());
    EXPECT_EQ(asked + 2, informer->clicks.size());
}

TEST_F(GFolderViewerTest, SelectAllSelectsEveryRow)
{
    treeViewer->showEntryRow(entry("Drums"), false, false);
    auto action = CmRef<GAction>::adopt(new GAction("Edit", "Select All"));
    auto message = CmRef<FMessage>::adopt(new FMessage("Interpret"));
    message->setObject("Action", action, false);
    EXPECT_EQ(1, folder->handleMessage(*message));
    EXPECT_EQ((Names{"Kick", "Snare", "Toms"}), selected(folder));
}

TEST_F(GFolderViewerTest, TheTitleNamesThePathOfTheOpenFolder)
{
    auto empty = CmRef<GFolderTitleView>::adopt(new GFolderTitleView(URect(0, 0, 200, 20), nullptr));
    EXPECT_STREQ("", empty->getTitle().text());
    EXPECT_EQ(URect(2, 2, 199, 18), empty->getSize());

    GFolderTitleView* title = place(new GFolderTitleView(URect(200, 300, 400, 320), folder));
    EXPECT_STREQ("", title->getTitle().text());
    treeViewer->showEntryRow(entry("Drums"), false, false);
    EXPECT_STREQ("Root\\Drums", title->getTitle().text());
    treeViewer->showEntryRow(entry("Toms"), false, false);
    EXPECT_STREQ("Root\\Drums\\Toms", title->getTitle().text());
    treeViewer->showEntryRow(entry("Bass"), false, false);
    EXPECT_STREQ("Root\\Bass", title->getTitle().text());
}

// A refill frees the sub-entries of the refilled entry; by the time the informer fills it again neither
// viewer may name one of them (an open folder kept there was written to after it was freed).
TEST_F(GFolderViewerTest, ARefillLeavesNoViewerNamingAFreedEntry)
{
    tree->expandAll(true);
    treeViewer->showEntryRow(entry("Toms"), false, false);
    ASSERT_EQ(entry("Toms"), folder->getShownFolder());
    folder->syncSelection(true);
    ASSERT_FALSE(selected(folder).empty());
    GTreeEntry* root = tree->getRoot();
    std::vector<std::string> dangling;
    informer->onFill = [&](CmObject* object) {
        if (LibraryInformer::nameOf(object) != "Root")
            return;
        // The old sub-entries are gone now: only the root is left to name.
        auto check = [&](const char* what, GTreeEntry* e) {
            if (e && e != root)
                dangling.push_back(what);
        };
        check("tree viewer open folder", treeViewer->getOpenFolder());
        check("tree viewer current", treeViewer->getCurrentEntry());
        check("folder viewer folder", folder->getShownFolder());
        check("folder viewer current", folder->getCurrentEntry());
        for (GTreeViewerBase* viewer : {static_cast<GTreeViewerBase*>(treeViewer), static_cast<GTreeViewerBase*>(folder)})
            if (GTreeSelection* selection = viewer->getTreeSelection())
                for (GTreeEntry* e : selection->getEntries())
                    check("selection", e);
    };
    informer->entryChanged(library.model("Root"), false, true);
    informer->onFill = nullptr;
    EXPECT_EQ((Names{}), dangling);
    // The tree viewer has the refilled entry open again and both keep working over the new entries.
    EXPECT_EQ(root, treeViewer->getOpenFolder());
    EXPECT_EQ((Names{"Bass", "Drums", "Keys", "Lead"}), folderRows());
    treeViewer->showEntryRow(entry("Drums"), false, false);
    EXPECT_EQ((Names{"Kick", "Snare", "Toms"}), folderRows());
}
