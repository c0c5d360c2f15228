// The key-command editors drawn in a real window: the key entry field in inverted colours while it has the
// focus, and the skin-built editor's command tree with its key texts and store marks.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/keyeditor/GCommandEditController.h"
#include "app/keyeditor/GCommandEditor.h"
#include "app/keyeditor/GCommandInformer.h"
#include "app/keyeditor/GCommandEditorView.h"
#include "app/keyeditor/UKeyCodeEdit.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmRef.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"

#include <gtest/gtest.h>

#include <windows.h>


namespace {

// Keeps the high byte of each colour channel and packs red into bits 16 to 23, green into 8 to 15
// and blue into 0 to 7, so 0xFFFF, 0x8000, 0 becomes 0xFF8000. The result is compared directly
// with what uctest::screenPixel returns, so both must use the same layout.
uint32 screenRgb(const UColor& c)
{
    return (uint32(c.getRed() >> 8) << 16) | (uint32(c.getGreen() >> 8) << 8) | uint32(c.getBlue() >> 8);
}

// The pixels of the cell (its inner part, off the grid lines) that differ from the colour at its right end.
int32 inkInCell(GTreeViewer* viewer, GTreeEntry* entry, int32 column)
{
    int32 left = 0, right = 0;
    // A missing entry or column gives -1 rather than 0, so a cell that could not be found fails a
    // check for an empty cell as well as one for ink.
    if (!entry || !viewer->getColumns()->getColumnExtent(column, left, right))
        return -1;
    const int32 top = viewer->getRowTop(viewer->getEntryRow(entry));
    UPoint origin(0, 0);
    // Row tops and column extents are relative to the viewer while pixels are read in window
    // coordinates, so the viewer's own origin is added to both.
    viewer->localToWindow(origin);
    HWND native = viewer->getWindow()->getWindowHandle();
    // The end is exclusive: were the row height 20, the rows from top + 2 to top + 16 would be
    // scanned.
    const int32 y0 = origin.v + top + 2, y1 = origin.v + top + GTreeViewerBase::kRowHeight - 3;
    // The background is sampled three pixels in from the right edge, and the scan stops just
    // before that column. The cell's content must therefore not reach this far, or its colour
    // would be taken for the background.
    const uint32 back = uctest::screenPixel(native, origin.h + right - 3, y0 + 1);
    int32 ink = 0;
    for (int32 y = y0; y < y1; ++y)
        for (int32 x = origin.h + left + 2; x < origin.h + right - 3; ++x)
            ink += uctest::screenPixel(native, x, y) != back ? 1 : 0;
    return ink;
}

class OnScreenEditors : public uctest::ControllerFixture
{
protected:
    // As a fixture member it spans the whole body of a test, including the modal run of the
    // editor.
    cmdtest::ManagerScope scope;
};

} // namespace

TEST_F(OnScreenEditors, TheKeyFieldIsDrawnInInvertedColoursWhileItHasTheFocus)
{
    GCommandManager::getInstance()->addCommand("Transport", "Start", "Start");
    // Both pixels start equal, so the inequality check at the end fails if the responder never
    // gets as far as reading them.
    uint32 before = 0, focused = 0, textColor = 0;
    int32 round = 0;
    // Each call for the editor window performs one step chosen by round. A redraw requested in one
    // step is read from the screen in a later one, so the steps cannot be joined. Other windows
    // return false without advancing round.
    uctest::ModalResponderScope responder([&](UWindow* window, int32) {
        auto editor = cmCast<GCommandEditor>(window);
        if (!editor)
            return false;
        UKeyCodeEdit* field = editor->getEditorView()->getKeyEdit();
        const URect frame = field->getFrame();
        HWND native = window->getWindowHandle();
        switch (round++) {
        case 0:
            window->redraw(false);
            return true;
        case 1: {
            // The same point near the field's corner is read before and after the focus handler
            // runs, so the two values differ by the focus state alone.
            before = uctest::screenPixel(native, frame.left + 3, frame.top + 3);
            textColor = screenRgb(field->getTextFont().getColor());
            field->onFocusGained();
            window->redraw(false);
            return true;
        }
        case 2:
            focused = uctest::screenPixel(native, frame.left + 3, frame.top + 3);
            window->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc));
            return true;
        default:
            return false;
        }
    });
    // The responder fills the captured locals while the editor is open, so the expectations have
    // to come after this call.
    GCommandManager::getInstance()->showEditor(false);
    EXPECT_NE(before, focused);
    EXPECT_EQ(textColor, focused) << "the field's background takes the text colour";
}

TEST_F(OnScreenEditors, TheSkinBuiltEditorDrawsTheKeysAndStoreMarksOfItsCommandTree)
{
    // The program's look: a default scheme, as start-up makes one.
    CmRef<UScheme> previousScheme(UScheme::getDefault());
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->initColors();
    scheme->initFonts();
    UScheme::setDefault(scheme.get());
    // The reference keeps the current description alive while the wizard is set to none, so that
    // it can be put back at the end.
    CmRef<UIDescription> previous(UIWizard::getInstance()->peekDescription());
    UIWizard::getInstance()->setDescription(nullptr);
    ASSERT_TRUE(GCommandEditController::installSkinTemplate());
    GCommandManager* manager = GCommandManager::getInstance();
    manager->addCommand("Transport", "Start", "Start");
    manager->addCommand("Transport", "Stop", "Stop");
    UKeyCode f5;
    f5.fromString("F5", false);
    manager->addKeyCommand("Transport", "Start", f5);
    manager->addCommand("Tools", "Run", "Run");
    // With -1 as the start value, a cell that was never measured fails both the "greater than 0"
    // and the "equal to 0" checks.
    int32 keyed = -1, bare = -1, marked = -1, unmarked = -1;
    int32 round = 0;
    uctest::ModalResponderScope responder([&](UWindow* window, int32) {
        auto dialog = cmCast<UModalDialog>(window);
        // The dialog, its handler and the controller are each checked before the next is reached,
        // so an unrelated window leaves round untouched.
        UHandler* handler = dialog ? dialog->getControllerHandler() : nullptr;
        auto editor = handler ? cmCast<GCommandEditController>(handler->asObject()) : nullptr;
        if (!editor)
            return false;
        GTreeViewer* viewer = editor->getCommandViewer();
        GTree* tree = editor->getCommandInformer()->getTree();
        auto entryOf = [&](CmObject* object) { return tree->findObject(object); };
        switch (round++) {
        case 0:
            // The commands sit below their categories, and a cell can be measured only when its
            // entry has a row, so the tree is expanded before the next step looks at it.
            editor->getValue(GCommandEditController::kExpandAllTag)->setIntValue(1);
            editor->getValue(GCommandEditController::kStorageFilterTag)->setIntValue(1);
            // A click in the "Store" cell of the category.
            editor->getCommandInformer()->entryClicked(entryOf(manager->findCategory("Transport")), URect(),
                                                       GCommandInformer::kStoreColumn, viewer, 0);
            window->redraw(false);
            return true;
        case 1:
            keyed = inkInCell(viewer, entryOf(manager->findCommand("Transport", "Start")), GCommandInformer::kKeysColumn);
            bare = inkInCell(viewer, entryOf(manager->findCommand("Transport", "Stop")), GCommandInformer::kKeysColumn);
            // Only the category was clicked, yet a command below it is measured: the mark has to
            // reach the commands of "Transport" and leave "Run" in "Tools" without one.
            marked = inkInCell(viewer, entryOf(manager->findCommand("Transport", "Stop")), GCommandInformer::kStoreColumn);
            unmarked = inkInCell(viewer, entryOf(manager->findCommand("Tools", "Run")), GCommandInformer::kStoreColumn);
            window->close();
            return true;
        default:
            return false;
        }
    });
    manager->showEditor(false);
    UIWizard::getInstance()->setDescription(previous.get());
    UScheme::setDefault(previousScheme.get());
    EXPECT_GT(keyed, 0) << "the key text of a command with a key";
    EXPECT_EQ(0, bare) << "an empty cell for a command without keys";
    EXPECT_GT(marked, 0) << "the cross of a marked command";
    EXPECT_EQ(0, unmarked);
}
