// The edit history dialog: its rows (the redo stack in reverse above the undo stack), the marker moved by
// keys and by a press dragged over the rows (the nearest row boundary) undoing and redoing the actions in
// between, and the history command that opens it and, while it is open, closes it.
#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GExecutor.h"
#include "app/history/GActionStackDef.h"
#include "app/history/GActionStackDialog.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/input/UController.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixClient.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Texts;

// Writes "do X" and "undo X" into a log it only borrows, so the log has to outlive the executor.
// There is no redo override: the drag test expects "do A" when A is redone, so redo comes through
// execute() as well.
class HistoryStepExecutor : public GExecutor
{
    CM_CLASS_UNREGISTERED(HistoryStepExecutor, GExecutor)
public:
    // The undoable flag is set at construction, before the executor runs, because these tests need
    // each action to land on the undo stack.
    HistoryStepExecutor(Texts* log, const char* name) : log(log), name(name) { flags = kUndoable; }
    void execute() override { log->push_back("do " + name); }
    void undo() override { log->push_back("undo " + name); }
    bool getDescription(CmCString& text) override
    {
        text = ("about " + name).c_str();
        return true;
    }
    Texts* log;
    std::string name;
};

class EditHistory : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        processor = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    }
    void TearDown() override
    {
        // Releases the processor and its history while log still exists and before the base
        // fixture takes down what its SetUp built. Left to the destructor, log would go first, as
        // members are destroyed in reverse order.
        processor = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    void run(const char* name)
    {
        // The local reference ends with this method, yet undo() reaches the executor later, so the
        // history has to keep its own reference.
        auto executor = CmRef<HistoryStepExecutor>::adopt(new HistoryStepExecutor(&log, name));
        executor->run(name, processor.get());
    }
    // Reads column 0 from top to bottom, so index 0 of the result is the topmost row.
    Texts rows(GActionStackDef* def)
    {
        Texts out;
        for (int32 row = 0; row < def->getRowCount(); ++row)
            out.push_back(def->getCellText(0, row).text());
        return out;
    }
    static UKeyCode key(uint8 code) { return UKeyCode(0, code, 0); }

    CmRef<GActionProcessor> processor;
    Texts log;
};

// A mouse dragged along screen points with the primary button held: each point stays for a few reads of
// the pointer, and the button goes up once the last point has had its reads.
class DragInput : public uctest::ScriptedInput
{
public:
    UPoint getCursorPosition() override
    {
        // Without this check path.size() - 1 would wrap around on an empty path and the index
        // below would read past the vector.
        if (path.empty())
            return cursor;
        // The old value of reads picks the point: with three points, reads 0 to 3 give point 0, 4
        // to 7 point 1 and 8 to 11 point 2. The minimum keeps later reads on the last point.
        const size_t index = std::min(reads++ / kReadsPerPoint, path.size() - 1);
        // reads is already incremented here, so with three points the button goes up during the
        // twelfth read, which still returns the last point.
        if (reads >= path.size() * kReadsPerPoint)
            down[VK_LBUTTON] = false;
        return path[index];
    }
    enum : size_t { kReadsPerPoint = 4 };
    std::vector<UPoint> path;
    size_t reads = 0;
};

} // namespace

TEST_F(EditHistory, KeysMoveTheMarkerAndUndoOrRedoTheActionsInBetween)
{
    run("A");
    run("B");
    run("C");
    processor->undo(); // C waits for redo
    // The dialog receives the processor's own stacks by address, so rows and marker can follow
    // each undo and redo made later in the test.
    auto dialog = CmRef<GActionStackDialog>::adopt(
        new GActionStackDialog(processor.get(), &processor->getUndoStack(), &processor->getRedoStack()));
    GActionStackDef* def = dialog->getStackDef();
    ASSERT_NE(nullptr, def);
    EXPECT_EQ((Texts{"C", "B", "A"}), rows(def)) << "redo stack in reverse above the undo stack";
    EXPECT_EQ("about B", std::string(def->getCellText(1, 1).text()));
    UColumnList* columns = dialog->getStackView()->getStackView()->getColumnList();
    EXPECT_EQ(0, columns->getVisibleColumnNumber(0));
    EXPECT_EQ(1, columns->getVisibleColumnNumber(1)) << "the second column shows what the executor tells";
    // The marker is the index of the last row above it, and -1 means no row is above. The number
    // of undone actions is therefore marker + 1, here 0 + 1 for C.
    EXPECT_EQ(0, def->getMarker()) << "the undone row lies above the marker";

    // The steps build on each other, starting from marker 0. Down undoes B, End undoes A too, Home
    // redoes all three, and a page covers the whole short list. The last Up finds the marker at -1
    // and leaves it there.
    const struct {
        uint8 key;
        int32 marker;
        size_t undone; // actions on the redo stack afterwards
    } steps[] = {
        {UKeyCode::kKeyDown, 1, 2},     {UKeyCode::kKeyEnd, 2, 3},      {UKeyCode::kKeyHome, -1, 0},
        {UKeyCode::kKeyPageDown, 2, 3}, {UKeyCode::kKeyPageUp, -1, 0},  {UKeyCode::kKeyUp, -1, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.key));
        // The key counts as handled even when the marker cannot move, as for the final Up.
        EXPECT_TRUE(def->onKeyDown(key(s.key)));
        EXPECT_EQ(s.marker, def->getMarker());
        EXPECT_EQ(s.undone, size_t(processor->getRedoStack().getCount()));
        EXPECT_EQ((Texts{"C", "B", "A"}), rows(def)) << "rows stay where they are";
    }
    EXPECT_FALSE(def->onKeyDown(key(UKeyCode::kKeyReturn)));
}

TEST_F(EditHistory, APersonUndoesAStepInTheDialogThatTheHistoryCommandOpensAndCloses)
{
    run("A");
    run("B");
    int32 step = 0;
    bool closedByCommand = false;
    // The responder is called while the dialog runs inside showHistory(), so it leaves its results
    // in captured variables that are checked after that call returns.
    uctest::ModalResponderScope scope([&](UWindow* window, int32) {
        auto dialog = cmCast<GActionStackDialog>(window);
        // Answering false for another kind of window leaves step untouched, so the counter covers
        // history dialogs only.
        if (!dialog)
            return false;
        switch (step++) {
        case 0:
            // The list has the focus: Down moves the marker below the most recent action.
            if (UView* focus = window->getFocusView())
                focus->onKeyDown(key(UKeyCode::kKeyDown));
            return true;
        case 1: {
            // The history command again closes the open dialog.
            auto action = CmRef<GAction>::adopt(new GAction("Edit", "History"));
            FMessage interpret("Interpret");
            interpret.setObject("Action", action.get(), false);
            closedByCommand = window->handleMessage(interpret) == 1;
            return true;
        }
        default:
            return false;
        }
    });
    processor->showHistory();
    EXPECT_TRUE(closedByCommand);
    EXPECT_EQ(1, processor->getUndoStack().getCount());
    EXPECT_EQ(1, processor->getRedoStack().getCount());
    EXPECT_EQ("undo B", log.back());

    // Nothing to show: no dialog runs.
    processor->clear();
    // step only grows once a history dialog has reached the responder, so a count still at zero
    // shows that none came up.
    step = 0;
    processor->showHistory();
    EXPECT_EQ(0, step);
}

TEST_F(EditHistory, APressDraggedOverTheRowsUndoesAndRedoesToTheNearestBoundaryWhereItIsReleased)
{
    for (const char* name : {"A", "B", "C", "D"})
        run(name);
    // Drops the four "do" entries from run(), so the log compared below holds only what the drag
    // caused.
    log.clear();
    // Rows D, C, B, A; the drag starts low in C, goes low into A, and ends high in B: there the nearest
    // boundary is the one above B, so C and D stay undone.
    struct Point {
        int32 row;
        bool lowerHalf;
    };
    // Low in row 1 gives marker 1 and undoes D and C. Low in row 3 gives 3 and undoes B and A.
    // High in row 2 gives 1 again, which redoes A and then B.
    const Point path[] = {{1, true}, {3, true}, {2, false}};
    DragInput input;
    int32 step = 0;
    // -1 is a real marker position, so -2 shows that the responder did not get as far as the drag.
    int32 markerAfterDrag = -2;
    uctest::ModalResponderScope scope([&](UWindow* window, int32) {
        auto dialog = cmCast<GActionStackDialog>(window);
        if (!dialog)
            return false;
        // The first call performs the drag, the second presses the control with tag 1 to end the
        // dialog. The final count of 2 confirms that no third call was needed.
        if (step++ > 0) {
            UModalDialog::findControlByTag(window, 1)->press();
            return true;
        }
        UStackView* list = dialog->getStackView()->getStackView();
        UMatrixClient* client = list->getMatrixClient();
        for (const Point& p : path) {
            const int32 top = list->getRowTop(p.row);
            // The height is the distance to the next row's top. For row 3 this asks for row 4, one
            // past the last, whose top is the list's lower edge.
            const int32 height = list->getRowTop(p.row + 1) - top;
            // Two pixels inside the row's edge keeps the nearest boundary clear. With rows 20
            // high, low in row 1 is y = 38, close to the boundary at 40.
            UPoint where(20, p.lowerHalf ? top + height - 2 : top + 2);
            input.path.push_back(client->localToScreen(where));
        }
        // The button has to be down before the press is delivered, because the drag is followed
        // inside onMouseDown() and would otherwise end at once.
        input.down[VK_LBUTTON] = true;
        UController::setMouseDown(input.path.front(), UController::kPrimaryButton);
        // screenToLocal() converts its argument in place, so a copy is used and the scripted path
        // stays in screen coordinates.
        UPoint inWindow(input.path.front());
        window->screenToLocal(inWindow);
        window->onMouseDown(inWindow);
        // Read while the dialog is still open, right after the press has been followed to its
        // release.
        markerAfterDrag = dialog->getStackDef()->getMarker();
        return true;
    });
    processor->showHistory();
    EXPECT_EQ(2, step);
    EXPECT_GE(input.reads, sizeof path / sizeof path[0] * DragInput::kReadsPerPoint) << "the drag was followed to its end";
    EXPECT_EQ(1, markerAfterDrag);
    EXPECT_EQ((Texts{"undo D", "undo C", "undo B", "undo A", "do A", "do B"}), log)
        << "the marker followed the mouse one action at a time";
    EXPECT_EQ(2, processor->getUndoStack().getCount());
    EXPECT_EQ(2, processor->getRedoStack().getCount());
}

TEST_F(EditHistory, APressAboveOrBelowTheRowsReachesTheFirstOrLastBoundaryAndAnEmptyListTakesPressesOnly)
{
    run("A");
    run("B");
    auto dialog = CmRef<GActionStackDialog>::adopt(
        new GActionStackDialog(processor.get(), &processor->getUndoStack(), &processor->getRedoStack()));
    GActionStackDef* def = dialog->getStackDef();
    UStackView* list = dialog->getStackView()->getStackView();
    // Row 0 starts at y = 0, so the top of row 1 is also the height of a row.
    const int32 h = list->getRowTop(1);
    // Keeps the samples just above and just below the middle of row 0 inside that row: with h = 4
    // they are 1 and 3.
    ASSERT_GT(h, 3);
    const struct {
        int32 y;
        int32 boundary;
    } cases[] = {{-5, -1}, {0, -1}, {h / 2 - 1, -1}, {h / 2 + 1, 0}, {h + 1, 0}, {2 * h - 1, 1}, {50 * h, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.boundary, def->getBoundaryAt(c.y)) << c.y;

    // Released at once below the rows: both actions undone.
    uctest::ScriptedInput input;
    UMatrixClient* client = list->getMatrixClient();
    UPoint below(10, 3 * h);
    // No button is set as down, so tracking ends at once. The cursor alone gives the position, one
    // row height below the two rows.
    input.cursor = client->localToScreen(below);
    // Cell -1, -1 stands for a press outside the rows, and the boundary is taken from the pointer
    // instead.
    EXPECT_TRUE(def->onCellMouseDown(URect(), -1, -1, 0));
    EXPECT_EQ(1, def->getMarker());
    EXPECT_EQ(2, processor->getRedoStack().getCount());
    EXPECT_FALSE(def->onCellMouseDown(URect(), 0, 0, 1)) << "Return opens nothing in the list";

    processor->clear();
    auto empty = CmRef<GActionStackDialog>::adopt(
        new GActionStackDialog(processor.get(), &processor->getUndoStack(), &processor->getRedoStack()));
    // With no rows the press is still reported as handled, but there is no boundary to move to and
    // the marker stays at -1.
    EXPECT_TRUE(empty->getStackDef()->onCellMouseDown(URect(), -1, -1, 0));
    EXPECT_EQ(-1, empty->getStackDef()->getMarker());
}
