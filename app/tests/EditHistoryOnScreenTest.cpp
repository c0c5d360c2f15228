// The edit history dialog drawn in a real window: undone rows in one colour, done rows in another, and
// the marker's line between them.
#include "app/commands/GActionProcessor.h"
#include "app/commands/GExecutor.h"
#include "app/history/GActionStackDef.h"
#include "app/history/GActionStackDialog.h"
#include "core/CmRef.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixClient.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A step with no effect of its own: the test needs only its place in the history, and the undoable
// flag lets the processor's undo work on it.
class SilentStep : public GExecutor
{
    CM_CLASS_UNREGISTERED(SilentStep, GExecutor)
public:
    SilentStep() { flags = kUndoable; }
    void execute() override {}
    void undo() override {}
};

// Keeps the high byte of each colour component and packs them with red on top, the form in which
// the screen's pixels are compared. A red of 0xC0C0 becomes 0xC0 and lands in bits 16 to 23.
uint32 rgbOfNamed(int32 index)
{
    UColor c(static_cast<UColor::Named>(index));
    return (uint32(c.getRed() >> 8) << 16) | (uint32(c.getGreen() >> 8) << 8) | uint32(c.getBlue() >> 8);
}

class OnScreenEditHistory : public uctest::ControllerFixture
{
};

} // namespace

TEST_F(OnScreenEditHistory, UndoneAndDoneRowsHaveTheirColoursAndTheMarkerLineLiesBetween)
{
    auto processor = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    for (const char* name : {"A", "B", "C", "D"})
        CmRef<SilentStep>::adopt(new SilentStep())->run(name, processor.get());
    processor->undo();
    processor->undo(); // rows D, C undone above the marker, B, A done below it

    struct Sample {
        int32 row;
        int32 column;
        bool lastLine; // the row's last pixel line, else its middle
    };
    // Rows 0 and 1 are undone, rows 2 and 3 done. The last two samples look at the bottom pixel
    // line: row 1 borders the done rows and must show the marker there, while row 0 must still
    // have the plain undone colour.
    const Sample samples[] = {{0, 0, false}, {1, 1, false}, {2, 0, false}, {3, 1, false}, {1, 0, true}, {0, 0, true}};
    std::vector<uint32> seen;
    int32 round = 0;
    uctest::ModalResponderScope responder([&](UWindow* window, int32) {
        auto dialog = cmCast<GActionStackDialog>(window);
        if (!dialog)
            return false;
        // The first round only asks for a redraw; the pixels are read in the next one, so that
        // they come from a painted window.
        if (round++ == 0) {
            window->redraw(false);
            return true;
        }
        UStackView* list = dialog->getStackView()->getStackView();
        UMatrixClient* client = list->getMatrixClient();
        UColumnList* columns = list->getColumnList();
        for (const Sample& s : samples) {
            int32 left = 0, right = 0;
            // The sample lies 90 from the column's left edge, or at three quarters of a narrower
            // column: a width of 200 gives 90, a width of 100 gives 75.
            columns->getPositionExtent(s.column, left, right);
            const int32 top = list->getRowTop(s.row);
            const int32 bottom = list->getRowTop(s.row + 1);
            // Right of the short texts, away from the column's edges and the scroll bar.
            UPoint at(left + std::min(90, (right - left) * 3 / 4), s.lastLine ? bottom - 1 : (top + bottom) / 2);
            // Changes the point in place from the client's coordinates, in which rows and columns
            // are measured, to the window's, which screenPixel is given.
            client->localToWindow(at);
            seen.push_back(uctest::screenPixel(window->getWindowHandle(), at.h, at.v));
        }
        // Ends the modal dialog once the samples are taken, so that showHistory can return.
        UModalDialog::findControlByTag(window, 1)->press();
        return true;
    });
    // The responder must be in place before this call, as it works while the dialog is up and has
    // filled seen by the time the call returns.
    processor->showHistory();
    const uint32 undone = rgbOfNamed(GActionStackDef::kUndoneColor);
    const uint32 done = rgbOfNamed(GActionStackDef::kDoneColor);
    const uint32 marker = rgbOfNamed(GActionStackDef::kMarkerColor);
    // Fails with a plain count when the dialog was not sampled exactly once, before the colours
    // are compared in the order of the samples.
    ASSERT_EQ(size_t(6), seen.size());
    EXPECT_EQ((std::vector<uint32>{undone, undone, done, done, marker, undone}), seen);
}
