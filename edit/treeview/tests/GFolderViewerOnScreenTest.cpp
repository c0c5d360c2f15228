// The folder viewer drawn in a real window beside its tree viewer: folder icons, whole rows highlighted by
// clicks, keys and a drag, a modifier click that adds a row, an editor that the informer places into a cell drawn
// there alone, a name renamed where it stands, and typed keys that move the open editor between cells.
#include "core/CmRef.h"
#include "core/FMessenger.h"
#include "edit/treeview/GFolderViewer.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/treeview/tests/TreeViewerTestSupport.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/platform/windows/UWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace treeviewtest;

namespace {

const uint32 kWhite = 0xFFFFFF;
const uint32 kSelected = 0x3050C0;
const uint32 kSizeCell = 0x30A030;

// The drawn folder's fill, the named yellow, as the screen gives it.
uint32 folderFill()
{
    const UColor c(UColor::kYellow);
    return (uint32(c.getRed() >> 8) << 16) | (uint32(c.getGreen() >> 8) << 8) | uint32(c.getBlue() >> 8);
}

// Fills the "Size" cells green and places a small editor into the "Size" cell that is clicked.
class SizeCellInformer : public LibraryInformer
{
    CM_CLASS_UNREGISTERED(SizeCellInformer, LibraryInformer)
public:
    SizeCellInformer(GTree* tree, Library& library) : LibraryInformer(tree, library, 0) { folderColumns = true; }

    bool drawCell(GTreeEntry*, UDrawPort& port, const URect& cell, int32 column, int32) override
    {
        if (column != 1)
            return false;
        port.setBrush(UBrush(UColor(kSizeCell)));
        port.fillRect(URect(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2));
        return true;
    }
    bool entryClicked(GTreeEntry* entry, const URect& cell, int32 column, GTreeViewerBase* viewer, int32 flags) override
    {
        LibraryInformer::entryClicked(entry, cell, column, viewer, flags);
        if (column != 1)
            return false;
        auto editor = CmRef<UTextEdit>::adopt(
            new UTextEdit(URect(cell.left, cell.top, cell.left + 24, cell.bottom), UTextDisplay::kNoTitle | UTextDisplay::kSizeDisplay, "12", nullptr, 0));
        viewer->installEditControl(editor, nullptr, 0);
        return true;
    }
};

class OnScreenFolderViewer : public TreeViewerFixture
{
protected:
    void SetUp() override
    {
        TreeViewerFixture::SetUp();
        informer = nullptr;
        tree = CmRef<GTree>::adopt(new GTree(nullptr, library.model("Root"), GTree::kRetainData));
        informer = CmRef<LibraryInformer>::adopt(new SizeCellInformer(tree, library));
        informer->getStyle().setBackgroundColor(UColor::kWhite);
        informer->getStyle().setColor(GTreeInformerStyle::kSelectedBack, UColor(kSelected));
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 360, 200), 0, "folder"));
        treeViewer = place(new GTreeViewer(URect(0, 0, 160, 200), informer, 0));
        folder = place(new GFolderViewer(URect(160, 0, 360, 200), treeViewer));
        native = uctest::showOnScreen(window.get(), 40, 40, 360, 200);
        treeViewer->showEntryRow(entry("Drums"), false, false);
        repaint();
    }
    void TearDown() override
    {
        uctest::closeOnScreen(window.get(), native);
        TreeViewerFixture::TearDown();
    }
    void repaint()
    {
        window->redraw(false);
        uctest::pumpMessages(3);
    }
    // A pixel of the folder viewer, in its own coordinates.
    uint32 pixel(int32 x, int32 y) { return uctest::screenPixel(native, 160 + x, y); }
    // Inside the "Size" cell of the row, near its right end (the cell starts at 120).
    UPoint sizeCell(int32 row) { return UPoint(170, folder->getRowTop(row) + 8); }
    UPoint icon(int32 row) { return UPoint(10, folder->getRowTop(row) + 8); }
    bool rowHighlighted(int32 row)
    {
        // The gap between the name and the "Size" cell shows the row's background.
        return pixel(110, folder->getRowTop(row) + 8) == kSelected;
    }

    GTreeViewer* treeViewer = nullptr;
    GFolderViewer* folder = nullptr;
    HWND native = nullptr;
};

} // namespace

TEST_F(OnScreenFolderViewer, ClicksKeysAndADragHighlightWholeRows)
{
    ASSERT_EQ(3, folder->getRowCount());
    EXPECT_EQ(kSizeCell, pixel(sizeCell(0).h, sizeCell(0).v));
    // The folder "Toms" has the drawn folder before its name; the sound "Kick" has no icon.
    URect name;
    ASSERT_TRUE(folder->getEntryRectOfRow(2, name));
    EXPECT_EQ(folderFill(), pixel(name.left + 10, name.top + 9));
    ASSERT_TRUE(folder->getEntryRectOfRow(0, name));
    EXPECT_EQ(kWhite, pixel(name.left + 10, name.top + 9));
    EXPECT_FALSE(rowHighlighted(0));
    click(folder, icon(0));
    repaint();
    EXPECT_TRUE(rowHighlighted(0));
    EXPECT_FALSE(rowHighlighted(1));
    // Down moves the highlight.
    folder->onKeyDown(UKeyCode(0, UKeyCode::kKeyDown, 0));
    repaint();
    EXPECT_FALSE(rowHighlighted(0));
    EXPECT_TRUE(rowHighlighted(1));
    // Ctrl adds a row.
    click(folder, icon(2), UKeyCode::kCtrl);
    repaint();
    EXPECT_TRUE(rowHighlighted(1));
    EXPECT_TRUE(rowHighlighted(2));
    // A drag from the first row's "Size" cell down to the last row selects the three.
    const UPoint from(130, folder->getRowTop(0) + 8), to(130, folder->getRowTop(2) + 8);
    play(folder, {{0, from, true, 0}, {40, UPoint(130, folder->getRowTop(1) + 8), true, 0}, {80, to, true, 0},
                  {120, to, false, 0}});
    repaint();
    EXPECT_EQ(3u, selected(folder).size());
    for (int32 row = 0; row < 3; ++row)
        EXPECT_TRUE(rowHighlighted(row)) << row;
    EXPECT_EQ(nullptr, folder->getEditControl());
}

TEST_F(OnScreenFolderViewer, AnEditorPlacedIntoACellIsDrawnThereAlone)
{
    click(folder, icon(1));
    repaint();
    EXPECT_EQ(kSizeCell, pixel(sizeCell(1).h, sizeCell(1).v));
    // A click in the row's "Size" cell: the informer places its editor at the cell's left.
    click(folder, UPoint(125, folder->getRowTop(1) + 8));
    ASSERT_NE(nullptr, folder->getEditControl());
    ASSERT_FALSE(informer->clicks.empty());
    EXPECT_EQ(1, informer->clicks.back().column);
    folder->invalidate();
    repaint();
    // The rest of the cell shows the row, not the informer's drawing; the other rows keep theirs.
    EXPECT_EQ(kSelected, pixel(sizeCell(1).h, sizeCell(1).v));
    EXPECT_EQ(kSizeCell, pixel(sizeCell(0).h, sizeCell(0).v));
    // A press elsewhere closes the editor; the cell is drawn by the informer again.
    click(folder, icon(1));
    repaint();
    EXPECT_EQ(nullptr, folder->getEditControl());
    EXPECT_EQ(kSizeCell, pixel(sizeCell(1).h, sizeCell(1).v));
}

TEST_F(OnScreenFolderViewer, ANameIsRenamedWhereItStands)
{
    URect name;
    ASSERT_TRUE(folder->getEntryRectOfRow(0, name));
    click(folder, UPoint(name.right - 6, name.top + 8));
    UTextEdit* edit = cmCast<UTextEdit>(folder->getEditControl());
    ASSERT_NE(nullptr, edit);
    EXPECT_TRUE(edit->isAttached());
    edit->setDisplayText("Clap");
    edit->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn, 0));
    FMessenger::instance()->dispatchPosted();
    repaint();
    EXPECT_EQ(nullptr, folder->getEditControl());
    EXPECT_STREQ("Clap", library.model("Kick")->getName());
    EXPECT_TRUE(rowHighlighted(0));
}

TEST_F(OnScreenFolderViewer, TypedKeysMoveTheOpenEditorFromCellToCell)
{
    URect name;
    ASSERT_TRUE(folder->getEntryRectOfRow(0, name));
    click(folder, UPoint(name.right - 6, name.top + 8));
    // Held, so the informer's new editor cannot take the freed name editor's address.
    CmRef<UTextEdit> edit(cmCast<UTextEdit>(folder->getEditControl()));
    ASSERT_NE(nullptr, edit.get());
    edit->setDisplayText("Clap");
    // Keys as typed into the editor that has the focus: Tab commits the name and opens the informer's
    // editor in "Size" of the same row; Down takes it to the next row.
    UController* keyboard = controller();
    ASSERT_EQ(edit.get(), keyboard->getFocusView());
    EXPECT_TRUE(keyboard->dispatchKeyDown(UKeyCode(0, UKeyCode::kKeyTab, 0)));
    FMessenger::instance()->dispatchPosted();
    folder->invalidate();
    repaint();
    EXPECT_STREQ("Clap", library.model("Kick")->getName());
    ASSERT_NE(nullptr, folder->getEditControl());
    EXPECT_NE(edit.get(), folder->getEditControl());
    EXPECT_EQ(folder->getEditControl(), keyboard->getFocusView());
    EXPECT_EQ(kSelected, pixel(sizeCell(0).h, sizeCell(0).v)); // the editor's cell
    EXPECT_EQ(kSizeCell, pixel(sizeCell(1).h, sizeCell(1).v));
    EXPECT_TRUE(keyboard->dispatchKeyDown(UKeyCode(0, UKeyCode::kKeyDown, 0)));
    FMessenger::instance()->dispatchPosted();
    folder->invalidate();
    repaint();
    ASSERT_NE(nullptr, folder->getEditControl());
    EXPECT_EQ(folder->getRowTop(1), folder->getEditControl()->getFrame().top);
    EXPECT_EQ(kSizeCell, pixel(sizeCell(0).h, sizeCell(0).v));
    EXPECT_EQ(kSelected, pixel(sizeCell(1).h, sizeCell(1).v));
    EXPECT_TRUE(rowHighlighted(1));
    // Esc ends the edit; the informer draws the cell again.
    EXPECT_TRUE(keyboard->dispatchKeyDown(UKeyCode(0, UKeyCode::kKeyEsc, 0)));
    FMessenger::instance()->dispatchPosted();
    repaint();
    EXPECT_EQ(nullptr, folder->getEditControl());
    EXPECT_EQ(kSizeCell, pixel(sizeCell(1).h, sizeCell(1).v));
}
