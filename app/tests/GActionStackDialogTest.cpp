// The edit history dialog: its rows (the redo stack in reverse above the undo stack), the marker moved by
// keys and presses undoing and redoing the actions in between, and the history command that opens it and,
// while it is open, closes it.
#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GExecutor.h"
#include "app/history/GActionStackDef.h"
#include "app/history/GActionStackDialog.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Texts;

class HistoryStepExecutor : public GExecutor
{
    CM_CLASS_UNREGISTERED(HistoryStepExecutor, GExecutor)
public:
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
        processor = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    void run(const char* name)
    {
        auto executor = CmRef<HistoryStepExecutor>::adopt(new HistoryStepExecutor(&log, name));
        executor->run(name, processor.get());
    }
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

} // namespace

TEST_F(EditHistory, KeysMoveTheMarkerAndUndoOrRedoTheActionsInBetween)
{
    run("A");
    run("B");
    run("C");
    processor->undo(); // C waits for redo
    auto dialog = CmRef<GActionStackDialog>::adopt(
        new GActionStackDialog(processor.get(), &processor->getUndoStack(), &processor->getRedoStack()));
    GActionStackDef* def = dialog->getStackDef();
    ASSERT_NE(nullptr, def);
    EXPECT_EQ((Texts{"C", "B", "A"}), rows(def)) << "redo stack in reverse above the undo stack";
    EXPECT_EQ("about B", std::string(def->getCellText(1, 1).text()));
    EXPECT_EQ(0, def->getMarker()) << "the undone row lies above the marker";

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
    uctest::ModalResponderScope scope([&](UWindow* window, int32) {
        auto dialog = cmCast<GActionStackDialog>(window);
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
    step = 0;
    processor->showHistory();
    EXPECT_EQ(0, step);
}
