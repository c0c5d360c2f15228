// The folder viewer beside a tree viewer: its rows follow the tree viewer's open folder, a double click
// on a folder row opens that folder there, the cell cursor wraps around the rows, "Select All", modifier
// clicks, renaming where the name stands, drops into the open folder, refills that keep the current
// entry and the header's sort; the folder title names the open folder's path.
#include "app/commands/GAction.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/treeview/GFolderTitleView.h"
#include "edit/treeview/GFolderViewer.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/treeview/tests/TreeViewerTestSupport.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // The folder viewer made again, with the informer's columns.
    void withColumns()
    {
        window->removeView(folder);
        folder->release();
        folder = place(new GFolderViewer(URect(200, 0, 400, 300), treeViewer));
        ASSERT_NE(nullptr, folder->getColumns());
    }
    std::string folderCurrent() { return LibraryInformer::nameOf(folder->getCurrentEntry()); }
    // The middle of the row's name, and a point on its icon.
    UPoint nameOf(int32 row)
    {
        URect rect;
        EXPECT_TRUE(folder->getEntryRectOfRow(row, rect));
        return UPoint(rect.right - 6, rect.top + 8);
    }
    UPoint iconOf(int32 row)
    {
        URect rect;
        EXPECT_TRUE(folder->getEntryRectOfRow(row, rect));
        return UPoint(rect.left + 4, rect.top + 8);
    }
    // Types the text into the open edit and ends it as the edit control does, then lets the posted notice
    // close it.
    void finishEdit(const char* text)
    {
        UTextEdit* edit = cmCast<UTextEdit>(folder->getEditControl());
        ASSERT_NE(nullptr, edit);
        edit->getValueObject()->setString(text);
        edit->CmObject::signal(1);
        FMessenger::instance()->dispatchPosted();
    }

    GTreeViewer* treeViewer = nullptr;
    GFolderViewer* folder = nullptr;
};

// A right click selects the unselected entry under it, in both viewers, before the menu is built; on a
// selected entry or beside the entries the selection stays.
TEST_F(GFolderViewerTest, ARightClickSelectsTheUnselectedEntryUnderIt)
{
    treeViewer->showEntryRow(entry("Drums"), false, false);
    ASSERT_EQ((Names{"Kick", "Snare", "Toms"}), folderRows());
    EXPECT_EQ(0, rightClick(folder, nameOf(1)));
    EXPECT_EQ((Names{"Snare"}), selected(folder));
    rightClick(folder, nameOf(1));
    EXPECT_EQ((Names{"Snare"}), selected(folder));
    rightClick(folder, UPoint(300, 290));
    EXPECT_EQ((Names{"Snare"}), selected(folder));

    treeViewer->showEntryRow(entry("Bass"), false, false);
    EXPECT_EQ(0, rightClick(treeViewer, nameAt(treeViewer, 3)));
    EXPECT_EQ((Names{"Keys"}), selected(treeViewer));
}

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

// A paint of the folder viewer takes the visible columns and their extents once per row, not by a walk
// over the columns before each one: for 50 columns and ten times as many the counted work grows at most as
// n log n.
TEST_F(GFolderViewerTest, AWideColumnListIsPaintedInWorkThatGrowsWithTheColumns)
{
    treeViewer->showEntryRow(entry("Drums"), false, false);
    auto work = [&](int32 n) {
        informer->treeColumn = n - 1;
        drawtest::Canvas canvas(2 * n + 100, 60);
        window->setDrawDevice(canvas.device.get());
        auto viewer = place(new GFolderViewer(URect(0, 0, 2 * n + 100, 60), treeViewer));
        auto list = CmRef<UColumnList>::adopt(new UColumnList(3));
        for (int32 i = 0; i < n; ++i)
            list->addColumn(2, "c");
        viewer->setColumnList(list);
        EXPECT_EQ(3, viewer->getRowCount());
        informer->cellsDrawn = 0;
        const int64_t work = cmListWorkOf([&](int32) { viewer->draw(URect(0, 0, 2 * n, 60)); }, n);
        // Every cell of the three rows, the names' too: their entries have data.
        EXPECT_EQ(n * 3, informer->cellsDrawn);
        window->removeView(viewer);
        viewer->release();
        window->setDrawDevice(nullptr);
        return work;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 50, 10, shown)) << shown;
}

// The bounds of the folder viewer's selection are its whole rows, from the first to the last.
TEST_F(GFolderViewerTest, TheSelectionBoundsSpanTheSelectedRows)
{
    treeViewer->showEntryRow(entry("Drums"), false, false);
    const int32 width = folder->getWidth();
    struct Case
    {
        Names names;
        URect bounds;
    } cases[] = {
        {{}, URect(0, 0, 0, 0)},
        {{"Snare"}, URect(0, 16, width, 32)},
        {{"Toms", "Kick"}, URect(0, 0, width, 48)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.empty() ? "none" : c.names.front());
        folder->getSelection()->removeAll();
        for (const std::string& name : c.names)
            ASSERT_TRUE(folder->selectEntry(entry(name.c_str()), true));
        URect bounds(1, 1, 1, 1);
        EXPECT_TRUE(folder->getSelectionBounds(folder->getSelection(), bounds));
        EXPECT_EQ(c.bounds, bounds);
    }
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
    // The informer declines: the name in the next row is renamed where it stands.
    informer->takeClicks = false;
    folder->moveEditCell(GFolderViewer::kDown);
    EXPECT_EQ("Toms", folderCurrent());
    EXPECT_NE(nullptr, folder->getEditControl());
    folder->moveEditCell(GFolderViewer::kUp);
    EXPECT_EQ("Snare", folderCurrent());
    // No cell takes the edit: one pass, and the cursor ends where it started.
    informer->setOptions(GTreeInformer::kNoRename);
    folder->setEditControl(nullptr);
    const size_t asked = informer->clicks.size();
    folder->moveEditCell(GFolderViewer::kDown);
    EXPECT_EQ("Snare", folderCurrent());
    EXPECT_EQ(asked + 2, informer->clicks.size());
    EXPECT_EQ(nullptr, folder->getEditControl());
}

// The cell cursor asks the informer with the row of the entry as wide as the cell's column ("Name" 120 and
// "Size" 60 wide), without columns with the entry's own rectangle.
TEST_F(GFolderViewerTest, TheCellCursorAsksTheInformerWithTheCellItReached)
{
    informer->takeClicks = true;
    struct Step
    {
        bool columns;
        int32 direction;
        const char* current;
        int32 column;
        int32 left, right; // -1: the entry's own
    };
    const Step steps[] = {
        {false, GFolderViewer::kDown, "Snare", 0, -1, -1},
        {true, GFolderViewer::kRight, "Kick", 1, 120, 180},
        {true, GFolderViewer::kRight, "Snare", 0, 0, 120},
        {true, GFolderViewer::kUp, "Kick", 0, 0, 120},
        {true, GFolderViewer::kLeft, "Toms", 1, 120, 180},
    };
    treeViewer->showEntryRow(entry("Drums"), false, false);
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.current) + " " + std::to_string(step.column));
        if (step.columns && !folder->getColumns()) {
            informer->folderColumns = true;
            withColumns();
            // Opened anew: "Kick" is current in "Name".
            treeViewer->showEntryRow(entry("Bass"), false, false);
            treeViewer->showEntryRow(entry("Drums"), false, false);
        }
        informer->clicks.clear();
        folder->moveEditCell(step.direction);
        ASSERT_EQ(step.current, folderCurrent());
        ASSERT_EQ(1u, informer->clicks.size());
        const LibraryInformer::Click& click = informer->clicks.back();
        EXPECT_EQ(step.current, click.name);
        EXPECT_EQ(step.column, click.column);
        EXPECT_EQ(int32(GTreeInformer::kCellMove), click.flags);
        URect shown;
        ASSERT_TRUE(folder->getEntryRectOfRow(folder->getEntryRow(folder->getCurrentEntry()), shown));
        EXPECT_EQ(shown.top, click.cell.top);
        EXPECT_EQ(shown.bottom, click.cell.bottom);
        EXPECT_EQ(step.left < 0 ? shown.left : step.left, click.cell.left);
        EXPECT_EQ(step.right < 0 ? shown.right : step.right, click.cell.right);
    }
}

TEST_F(GFolderViewerTest, KeysInAnOpenEditCommitItAndMoveTheEditorToTheNextCellThatTakesOne)
{
    // "Name" is renamed where it stands; the informer opens its own editor in "Size".
    informer->folderColumns = true;
    informer->editorColumn = 1;
    withColumns();
    treeViewer->showEntryRow(entry("Drums"), false, false);
    ASSERT_EQ((Names{"Kick", "Snare", "Toms"}), folderRows());
    UController* keyboard = controller();
    auto press = [&](uint8 code, uint8 modifiers) {
        // Through the controller, as typed: the open edit has the focus (given here as an attached viewer
        // gives it) and passes the key on.
        ASSERT_NE(nullptr, folder->getEditControl());
        if (keyboard->getFocusView() != folder->getEditControl()) {
            keyboard->setFocusView(folder->getEditControl());
            keyboard->setEditFocusView(folder->getEditControl());
        }
        EXPECT_TRUE(keyboard->dispatchKeyDown(UKeyCode(0, code, modifiers)));
        FMessenger::instance()->dispatchPosted();
    };
    auto editText = [&] {
        CmCString text;
        if (UTextEdit* edit = cmCast<UTextEdit>(folder->getEditControl()))
            edit->getEditText(text);
        return std::string(text.text());
    };
    folder->showEntryRow(entry("Kick"), false, true);
    folder->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn, 0));
    ASSERT_EQ("Kick", editText());
    cmCast<UTextEdit>(folder->getEditControl())->setDisplayText("Clap");
    struct Step
    {
        uint8 key, modifiers;
        const char* current;
        int32 column;
        const char* text;
    };
    const Step steps[] = {
        {UKeyCode::kKeyTab, 0, "Clap", 1, "#Clap"},           // the rename commits; on to "Size"
        {UKeyCode::kKeyTab, 0, "Snare", 0, "Snare"},          // past the last column: the next row
        {UKeyCode::kKeyTab, UKeyCode::kShift, "Clap", 1, "#Clap"}, // back
        {UKeyCode::kKeyDown, 0, "Snare", 1, "#Snare"},
        {UKeyCode::kKeyDown, 0, "Toms", 1, "#Toms"},
        {UKeyCode::kKeyDown, 0, "Clap", 1, "#Clap"},          // from the last row to the first
        {UKeyCode::kKeyUp, 0, "Toms", 1, "#Toms"},
        {UKeyCode::kKeyTab, 0, "Clap", 0, "Clap"},            // from the last cell to the first
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.key) + " " + step.current);
        press(step.key, step.modifiers);
        EXPECT_EQ(step.current, folderCurrent());
        EXPECT_EQ(step.column, folder->getEditColumn());
        EXPECT_EQ(step.text, editText());
        EXPECT_EQ((Names{step.current}), selected(folder));
    }
    EXPECT_STREQ("Clap", library.model("Kick")->getName());
    EXPECT_EQ((Names{"Clap"}), informer->renames);
    // Each editor of the informer was handed back when the keys moved on.
    EXPECT_EQ((Names{"Clap", "#Clap", "Snare", "#Clap", "#Snare", "#Toms", "#Clap", "#Toms"}), informer->editTexts);
}

TEST_F(GFolderViewerTest, KeysThatReachTheViewerPastItsEditorEndOrMoveIt)
{
    // Keys given to the viewer itself while the informer's editor is open in "Size" of "Kick", as from an
    // editor that passes every key on.
    informer->folderColumns = true;
    informer->editorColumn = 1;
    withColumns();
    struct Case
    {
        uint8 key, modifiers;
        uint32 informerOptions;
        bool handled, open;
        const char* current;
        int32 column;
        size_t commits;
    };
    const Case cases[] = {
        {UKeyCode::kKeyRight, 0, 0, true, true, "Snare", 0, 1},
        // No name is renamed: Left passes "Kick"'s name and wraps to the last row's "Size".
        {UKeyCode::kKeyLeft, 0, GTreeInformer::kNoRename, true, true, "Toms", 1, 1},
        {UKeyCode::kKeyReturn, 0, 0, true, false, "Kick", 1, 1},
        {UKeyCode::kKeyEsc, 0, 0, true, false, "Kick", 1, 0},
        {UKeyCode::kKeyDown, UKeyCode::kCtrl, 0, false, true, "Kick", 1, 0},
        {UKeyCode::kKeyUp, UKeyCode::kShift, 0, false, true, "Kick", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.modifiers));
        informer->setOptions(c.informerOptions);
        treeViewer->showEntryRow(entry("Bass"), false, false);
        treeViewer->showEntryRow(entry("Drums"), false, false);
        folder->moveEditCell(GFolderViewer::kRight);
        ASSERT_EQ("Kick", folderCurrent());
        ASSERT_NE(nullptr, folder->getEditControl());
        ASSERT_EQ(1, folder->getEditColumn());
        informer->editTexts.clear();
        EXPECT_EQ(c.handled, folder->onKeyDown(UKeyCode(0, c.key, c.modifiers)));
        EXPECT_EQ(c.open, folder->getEditControl() != nullptr);
        EXPECT_EQ(c.current, folderCurrent());
        EXPECT_EQ(c.column, folder->getEditColumn());
        EXPECT_EQ(c.commits, informer->editTexts.size());
        folder->setEditControl(nullptr);
    }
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

// A press whose selection makes the informer refill the pressed entry's folder goes on with the entry that
// now stands in the pressed row: a click on a name in the folder viewer, a double click in the tree viewer.
TEST_F(GFolderViewerTest, APressWhoseSelectionRefillsTheFolderGoesOnWithTheRowsNewEntry)
{
    treeViewer->showEntryRow(entry("Drums"), false, false);
    tree->setExpanded(entry("Drums"), true);
    ASSERT_EQ((Names{"Kick", "Snare", "Toms"}), folderRows());
    struct Case
    {
        bool inFolder;
        int32 doubleClickState;
        int32 flags;
    } cases[] = {
        {true, -1, GTreeInformer::kClick},
        {false, 2, GTreeInformer::kDoubleClick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inFolder ? "folder viewer" : "tree viewer");
        GTreeViewerBase* viewer = c.inFolder ? static_cast<GTreeViewerBase*>(folder) : treeViewer;
        const int32 row = viewer->getEntryRow(entry("Snare"));
        ASSERT_GE(row, 0);
        URect rect;
        ASSERT_TRUE(viewer->getEntryRectOfRow(row, rect));
        const UPoint where(rect.right - 6, rect.top + 8);
        // The replaced entries are held, so that the refilled ones are new objects.
        std::vector<CmRef<GTreeEntry>> replaced;
        informer->onSelectionChange = [&] {
            if (!replaced.empty())
                return;
            for (GTreeEntry* e = entry("Drums")->getFirstSubEntry(); e; e = e->nextSibling())
                replaced.emplace_back(e);
            informer->entryChanged(library.model("Drums"), false, true);
        };
        informer->clicks.clear();
        UController::setDoubleClickState(c.doubleClickState);
        click(viewer, where);
        UController::setDoubleClickState(-1);
        informer->onSelectionChange = nullptr;
        ASSERT_FALSE(replaced.empty()) << "the press changed no selection";
        ASSERT_NE(replaced[1].get(), entry("Snare"));
        ASSERT_EQ(1u, informer->clicks.size());
        EXPECT_EQ(entry("Snare"), informer->clicks.back().entry);
        EXPECT_EQ(c.flags, informer->clicks.back().flags);
        viewer->syncSelection(false);
    }
}

TEST_F(GFolderViewerTest, ShiftAndCtrlClicksExtendAndToggleTheSelection)
{
    treeViewer->showEntryRow(entry("Drums"), false, false);
    click(folder, iconOf(0)); // "Kick"
    EXPECT_EQ((Names{"Kick"}), selected(folder));
    click(folder, iconOf(2), UKeyCode::kCtrl); // "Toms" joins
    EXPECT_EQ((Names{"Kick", "Toms"}), selected(folder));
    click(folder, iconOf(0), UKeyCode::kCtrl); // "Kick" leaves
    EXPECT_EQ((Names{"Toms"}), selected(folder));
    EXPECT_EQ(nullptr, folder->getEditControl());
    // Shift: the range from the first selected row to the clicked one.
    click(folder, nameOf(0), UKeyCode::kShift);
    Names range = selected(folder);
    std::sort(range.begin(), range.end());
    EXPECT_EQ((Names{"Kick", "Snare", "Toms"}), range);
    EXPECT_EQ(nullptr, folder->getEditControl());
}

TEST_F(GFolderViewerTest, AClickOnANameRenamesItWhereItStands)
{
    treeViewer->showEntryRow(entry("Drums"), false, false);
    // On the icon: selected, no edit.
    click(folder, iconOf(1));
    EXPECT_EQ((Names{"Snare"}), selected(folder));
    EXPECT_EQ(nullptr, folder->getEditControl());
    // On the name of an unselected row: the edit opens at once over the name, at least 60 pixels wide.
    click(folder, nameOf(0));
    EXPECT_EQ((Names{"Kick"}), selected(folder));
    UTextEdit* edit = cmCast<UTextEdit>(folder->getEditControl());
    ASSERT_NE(nullptr, edit);
    EXPECT_GE(edit->getFrame().getWidth(), 60);
    URect name;
    ASSERT_TRUE(folder->getEntryRectOfRow(0, name));
    EXPECT_LT(edit->getFrame().top, name.top);
    EXPECT_GT(edit->getFrame().left, name.left);
    ASSERT_FALSE(informer->clicks.empty()); // asked first, declined
    EXPECT_EQ("Kick", informer->clicks.back().name);
    finishEdit("Clap");
    EXPECT_EQ(nullptr, folder->getEditControl());
    EXPECT_STREQ("Clap", library.model("Kick")->getName());
    EXPECT_EQ((Names{"Clap"}), informer->renames);
    // The informer takes the click: no rename; the informer's option 0x1: none either.
    informer->takeClicks = true;
    click(folder, nameOf(1));
    EXPECT_EQ(nullptr, folder->getEditControl());
    informer->takeClicks = false;
    informer->setOptions(GTreeInformer::kNoRename);
    click(folder, nameOf(2));
    EXPECT_EQ(nullptr, folder->getEditControl());
    // With row clicks a click on an unselected row only selects it.
    informer->setOptions(0);
    folder->setViewerOptions(folder->getViewerOptions() | GTreeViewerBase::kRowClicks);
    click(folder, nameOf(0));
    EXPECT_EQ((Names{"Clap"}), selected(folder));
    EXPECT_EQ(nullptr, folder->getEditControl());
}

TEST_F(GFolderViewerTest, ReturnRenamesTheCurrentEntryOrOpensItsFolder)
{
    treeViewer->showEntryRow(entry("Drums"), false, false);
    folder->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn, 0));
    ASSERT_NE(nullptr, folder->getEditControl());
    CmCString text;
    cmCast<UTextEdit>(folder->getEditControl())->getEditText(text);
    EXPECT_STREQ("Kick", text.text());
    // A cancelled edit changes nothing.
    UValue* value = folder->getEditControl()->getValueObject();
    value->setEnabled(false);
    folder->getEditControl()->CmObject::signal(1);
    value->setEnabled(true);
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(nullptr, folder->getEditControl());
    EXPECT_STREQ("Kick", library.model("Kick")->getName());
    EXPECT_TRUE(informer->renames.empty());
    // Without renames, Return on a folder opens it.
    informer->setOptions(GTreeInformer::kNoRename);
    folder->showEntryRow(entry("Toms"), false, true);
    folder->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn, 0));
    EXPECT_EQ(nullptr, folder->getEditControl());
    EXPECT_EQ(entry("Toms"), treeViewer->getOpenFolder());
    EXPECT_EQ((Names{"Tom 1"}), folderRows());
}

TEST_F(GFolderViewerTest, DropsGoIntoTheOpenFolderOrTheFolderRowUnderThem)
{
    Library other;
    other.children["Other"] = {"Pad", "Pluck"};
    auto otherTree = CmRef<GTree>::adopt(new GTree(nullptr, other.model("Other"), GTree::kRetainData));
    auto otherInformer = CmRef<LibraryInformer>::adopt(new LibraryInformer(otherTree, other, 0));
    GTreeViewer* source = place(new GTreeViewer(URect(0, 300, 200, 400), otherInformer, 0));
    auto dropFrom = [&](const char* name, const UPoint& where, bool* accepted) {
        source->showEntryRow(otherTree->findObject(other.model(name)), false, false);
        auto pack = CmRef<UDragPack>::adopt(new UDragPack(source->getSelection(), source, 0));
        *accepted = folder->handleDrop(where, pack);
        return folder->onDrop(where, pack);
    };
    treeViewer->showEntryRow(entry("Drums"), false, false);
    // Below the rows: into the open folder, not the root.
    bool accepted = false;
    EXPECT_EQ(2, dropFrom("Pad", UPoint(20, folder->getRowTop(10)), &accepted));
    EXPECT_TRUE(accepted);
    GTreeEntry* pad = tree->findObject(other.model("Pad"));
    ASSERT_NE(nullptr, pad);
    EXPECT_EQ(entry("Drums"), pad->getParentEntry());
    EXPECT_EQ(nullptr, informer->getDropTarget());
    // Over the folder row "Toms": into it.
    tree->setExpanded(entry("Toms"), true);
    EXPECT_EQ(2, dropFrom("Pluck", nameOf(2), &accepted));
    GTreeEntry* pluck = tree->findObject(other.model("Pluck"));
    ASSERT_NE(nullptr, pluck);
    EXPECT_EQ(entry("Toms"), pluck->getParentEntry());
}

TEST_F(GFolderViewerTest, ARefillFindsTheCurrentEntryByItsKeyOrItsRow)
{
    struct Case
    {
        bool keyed;
        const char* expectedCurrent;
        Names expectedSelection;
    };
    const Case cases[] = {
        {true, "Snare", Names{"Snare", "Toms"}}, // found by model; the informer restores the selection
        {false, "Kick", Names{"Kick"}},          // the old row 1, which "Kick" now takes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyed ? "by key" : "by row");
        library.children["Drums"] = {"Kick", "Snare", "Toms"};
        informer->keepByModel = c.keyed;
        treeViewer->showEntryRow(entry("Bass"), false, false);
        if (entry("Drums")->isFilled())
            informer->entryChanged(entry("Drums"), true, true);
        treeViewer->showEntryRow(entry("Drums"), false, false);
        ASSERT_EQ((Names{"Kick", "Snare", "Toms"}), folderRows());
        click(folder, iconOf(1)); // "Snare"
        click(folder, iconOf(2), UKeyCode::kCtrl);
        ASSERT_EQ("Snare", folderCurrent());
        // The informer's folder gains an entry before the others.
        library.children["Drums"] = {"Clap", "Kick", "Snare", "Toms"};
        informer->entryChanged(entry("Drums"), true, true);
        EXPECT_EQ((Names{"Clap", "Kick", "Snare", "Toms"}), folderRows());
        EXPECT_EQ(c.expectedCurrent, folderCurrent());
        EXPECT_EQ(c.expectedSelection, selected(folder));
        EXPECT_EQ(entry("Drums"), folder->getShownFolder());
    }
}

TEST_F(GFolderViewerTest, TwoFolderViewersOverOneTreeEachFindTheirOwnCurrentEntryAfterARefill)
{
    GFolderViewer* second = place(new GFolderViewer(URect(200, 0, 400, 300), treeViewer));
    library.children["Drums"] = {"Kick", "Snare", "Toms"};
    informer->keepByModel = true;
    treeViewer->showEntryRow(entry("Drums"), false, false);
    ASSERT_EQ(entry("Drums"), second->getShownFolder());
    click(folder, iconOf(1)); // "Snare"
    URect toms;
    ASSERT_TRUE(second->getEntryRectOfRow(2, toms));
    click(second, UPoint(toms.left + 4, toms.top + 8)); // "Toms"
    ASSERT_EQ("Snare", folderCurrent());
    ASSERT_EQ("Toms", LibraryInformer::nameOf(second->getCurrentEntry()));
    library.children["Drums"] = {"Clap", "Kick", "Snare", "Toms"};
    informer->entryChanged(entry("Drums"), true, true);
    EXPECT_EQ("Snare", folderCurrent());
    EXPECT_EQ((Names{"Snare"}), selected(folder));
    EXPECT_EQ("Toms", LibraryInformer::nameOf(second->getCurrentEntry()));
    EXPECT_EQ((Names{"Toms"}), selected(second));
    EXPECT_EQ(entry("Drums"), folder->getShownFolder());
    EXPECT_EQ(entry("Drums"), second->getShownFolder());
}

TEST_F(GFolderViewerTest, TheHeadersSortReordersTheOpenFolder)
{
    informer->folderColumns = true;
    GFolderViewer* sorted = place(new GFolderViewer(URect(200, 0, 400, 300), treeViewer));
    ASSERT_NE(nullptr, sorted->getColumns());
    treeViewer->showEntryRow(entry("Bass"), false, false);
    entry("Bass")->setSorted(true);
    auto rowsOf = [&]() {
        Names names;
        for (int32 i = 0; i < sorted->getRowCount(); ++i) {
            GTreeRow row(i, nullptr);
            if (sorted->locateRow(row))
                names.push_back(LibraryInformer::nameOf(row.entry));
        }
        return names;
    };
    ASSERT_EQ((Names{"Bass 1", "Bass 2"}), rowsOf());
    // A click on the sorting column's header again: the order turns round, as the column view signals it.
    UColumnList* columns = sorted->getColumns();
    auto headerClick = [&](int16 number) {
        uint16 transient = UColumnList::kColumnsSortChanged;
        if (number == columns->getSortingColumn()) {
            columns->setFlags(columns->getFlags() ^ UColumnList::kColumnsSortReversed);
            transient |= UColumnList::kColumnsSortToggled;
        } else {
            columns->setSortingColumn(number);
            columns->setSortReversed(false);
        }
        columns->setFlags(columns->getFlags() | transient);
        columns->signal(1);
        columns->setFlags(columns->getFlags() & uint16(~transient));
    };
    headerClick(0);
    EXPECT_EQ((Names{"Bass 2", "Bass 1"}), rowsOf());
    EXPECT_EQ(-1, entry("Bass")->getSortKey());
    headerClick(0);
    EXPECT_EQ((Names{"Bass 1", "Bass 2"}), rowsOf());
    EXPECT_EQ(1, entry("Bass")->getSortKey());
    // Another column: sorted by its key (the informer compares names alike).
    headerClick(1);
    EXPECT_EQ(2, entry("Bass")->getSortKey());
    EXPECT_EQ((Names{"Bass 1", "Bass 2"}), rowsOf());
}
