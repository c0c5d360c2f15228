// The key-command editor as a person uses it: the key entry field, the key list dialog and its stored
// columns, the command search dialog, and the built-in editor with its macro panel, each run through the
// modal responder and checked through the settings file "Key Commands".
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/commands/GMacroCommand.h"
#include "app/keyeditor/GCommandEditor.h"
#include "app/keyeditor/GCommandEditorView.h"
#include "app/keyeditor/GMacroCommandView.h"
#include "app/keyeditor/UCommandSearchDialog.h"
#include "app/keyeditor/UKeyCodeEdit.h"
#include "app/keyeditor/UKeyCommandList.h"
#include "app/keyeditor/UListKeyDialog.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "app/tests/KeyEditorTestSupport.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/UAlert.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/tables/UStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using keytest::ctrl;
using keytest::keyOf;
using namespace keyeditortest;

namespace {

// Counts the signals of a subject by change code.
class KeyFieldSignals : public CmObject
{
    CM_CLASS_UNREGISTERED(KeyFieldSignals, CmObject)
public:
    // The subject is kept as a bare pointer and the destructor calls it to sign off, so a counter
    // must go before its subject. In the key field test it is declared after the field and
    // therefore destroyed first.
    explicit KeyFieldSignals(CmObject* subject) : subject(subject) { subject->addDependent(this); }
    ~KeyFieldSignals() { subject->removeDependent(this); }
    // The sender is ignored and the codes are kept in order of arrival, so a test can check both
    // how many signals came and which ones.
    void update(CmObject*, int32 code) override { codes.push_back(code); }
    CmObject* subject;
    std::vector<int32> codes;
};

// Adds nothing to EditorFixture; it gives the tests below their suite name.
class KeyEditor : public keyeditortest::EditorFixture
{
};

} // namespace

// Checks the rule twice: first as the plain question takesKey, then through onKeyDown, where a
// refused key must leave no trace and a taken one must change key, text and signals together.
TEST_F(KeyEditor, TheKeyFieldTakesKeysButLeavesFocusAndHelpKeysToTheWindow)
{
    auto field = CmRef<UKeyCodeEdit>::adopt(new UKeyCodeEdit(URect(0, 0, 120, 20), 1));
    KeyFieldSignals counter(field.get());
    // The modifier decides as much as the key. Tab is left to the window plain and with Shift but
    // taken with Ctrl; F1 is left plain but taken with Alt; Page Up is left plain but taken with
    // Shift. A modifier pressed alone is not taken.
    const struct {
        UKeyCode key;
        bool taken;
    } cases[] = {
        {UKeyCode(0, GCommandManager::kShiftKeyCode, UKeyCode::kShift), false},
        {UKeyCode(0, GCommandManager::kCtrlKeyCode, UKeyCode::kCtrl), false},
        {UKeyCode(0, GCommandManager::kAltKeyCode, UKeyCode::kAlt), false},
        {UKeyCode(0, UKeyCode::kKeyTab, 0), false},
        {UKeyCode(0, UKeyCode::kKeyTab, UKeyCode::kShift), false},
        {UKeyCode(0, UKeyCode::kKeyPageUp, 0), false},
        {UKeyCode(0, UKeyCode::kKeyPageDown, 0), false},
        {UKeyCode(0, UKeyCode::kKeyF1, 0), false},
        {UKeyCode(0, UKeyCode::kKeyTab, UKeyCode::kCtrl), true},
        {UKeyCode(0, UKeyCode::kKeyF1, UKeyCode::kAlt), true},
        {UKeyCode(0, UKeyCode::kKeyPageUp, UKeyCode::kShift), true},
    };
    for (const auto& c : cases) {
        CmCString name;
        c.key.toString(name);
        // Names the key in a failure message, since all the cases share one expectation line.
        SCOPED_TRACE(name.text());
        EXPECT_EQ(c.taken, UKeyCodeEdit::takesKey(c.key));
    }
    // A false answer lets the key travel on to the window, so neither the text nor the dependents
    // may notice it.
    EXPECT_FALSE(field->onKeyDown(UKeyCode(0, GCommandManager::kShiftKeyCode, UKeyCode::kShift)));
    EXPECT_TRUE(field->getText().isEmpty());
    EXPECT_TRUE(counter.codes.empty());

    // The key arrives as a lower-case 'a' with Ctrl and must end up equal to ctrl('A'), both in
    // the stored character and in the text shown.
    ASSERT_TRUE(field->onKeyDown(UKeyCode('a', 0, UKeyCode::kCtrl)));
    EXPECT_EQ('A', field->key.character) << "the character is kept upper-cased";
    EXPECT_STREQ(GCommandEditorView::keyText(ctrl('A')).text(), field->getText().text());
    // Comparing the whole vector also proves that one key press gives exactly one signal, and that
    // the refused Shift before it gave none.
    EXPECT_EQ((std::vector<int32>{UKeyCodeEdit::kKeyTaken}), counter.codes);
}

// Opens the dialog twice on the same records: the first opening starts from the default widths and
// changes one, the second must show the change.
TEST_F(KeyEditor, TheKeyListSelectsARowByItsKeyAndKeepsItsColumnWidthsForTheNextOpening)
{
    // Widths stored by an earlier run would hide the defaults that are checked first, so the group
    // is emptied before the first dialog is made.
    FDefaultPool::instance()->removeDefaults(UMatrixKeyView::kSettingsGroup, 0);
    CmArray records(0, 4);
    // The array deletes the two records. It is declared outside the inner block so that it
    // outlives both dialogs, which are given its address.
    records.setOwnership(CmContainer::kOwnsElements);
    records.add(new GKeyCommand("Edit", "Copy", ctrl('C')));
    records.add(new GKeyCommand("Transport", "Start", keyOf("F5")));
    {
        // The inner block destroys the first dialog before the second is built, so the width can't
        // come from a list that is still open.
        auto dialog = CmRef<UListKeyDialog>::adopt(new UListKeyDialog(URect(0, 0, 490, 430), 1, "List", &records));
        UMatrixKeyView* list = dialog->getKeyView();
        ASSERT_EQ(2, list->getRowCount());
        ASSERT_EQ(3, list->getColumnList()->getColumnCount());
        EXPECT_EQ(100, list->getColumnList()->getColumn(0)->width);
        // A hit returns true and moves the selection to the row, here F5 in row 1. A miss returns
        // false and must not clear what was selected before.
        EXPECT_TRUE(list->selectKey(keyOf("F5")));
        EXPECT_EQ(1, list->getFirstSelectedRow());
        EXPECT_FALSE(list->selectKey(keyOf("F6"))) << "a key no row holds";
        EXPECT_EQ(1, list->getFirstSelectedRow()) << "the selection stays";
        // Cells are addressed by column first and row second. In row 1, column 1 holds the
        // category, while the text of the row as a whole is the command.
        auto def = static_cast<UKeyCommandListDef*>(list->getDef());
        EXPECT_STREQ("Transport", def->getCellText(1, 1).text());
        EXPECT_STREQ("Start", def->getRowText(1));
        // setWidth wants the column's own number, not its position, so the number is first looked
        // up from position 2.
        list->getColumnList()->setWidth(list->getColumnList()->getColumn(2)->number, 230);
    }
    auto again = CmRef<UListKeyDialog>::adopt(new UListKeyDialog(URect(0, 0, 490, 430), 1, "List", &records));
    EXPECT_EQ(230, again->getKeyView()->getColumnList()->getColumn(2)->width);

    // A stored object that is not a list of three columns gives the defaults.
    FDefaultPool::instance()->setObject(UMatrixKeyView::kSettingsGroup, "Columns", new UColumn(10, "x", -1, false, ""), 0);
    // The caller owns the new list, hence adopt. The single column stored just before must be
    // passed over: three columns come back, and the third has width 150 and not the 230 set
    // earlier.
    auto fallback = CmRef<UColumnList>::adopt(UMatrixKeyView::newColumnList());
    ASSERT_EQ(3, fallback->getColumnCount());
    EXPECT_EQ(150, fallback->getColumn(2)->width);
    // The pool is shared through instance(), so the unsuitable object is taken out again before
    // another test can read it.
    FDefaultPool::instance()->removeDefaults(UMatrixKeyView::kSettingsGroup, 0);
}

// Types each text into the search value and compares all the rows of the result list, in order, so
// a surplus row fails as well as a missing one.
TEST_F(KeyEditor, TheSearchListsMatchingTitlesAndWholeCategoriesWithoutRegardToCase)
{
    manager()->addKeyCommand("Transport", "Stop", keyOf("F6"));
    auto dialog = CmRef<UCommandSearchDialog>::adopt(new UCommandSearchDialog(manager()));
    // A command without a key gives an empty first part, as in "|...|Start". "sto" finds only Stop
    // by its title, "transp" matches the category's title and so lists both of its commands, and
    // an empty text finds nothing rather than everything.
    const struct {
        const char* text;
        Texts found; // "key|category|command"
    } cases[] = {
        {"sto", {"F6|" + titleOf("Transport") + "|Stop"}},
        {"STO", {"F6|" + titleOf("Transport") + "|Stop"}},
        {"", {}},
        {"transp", {"|" + titleOf("Transport") + "|Start", "F6|" + titleOf("Transport") + "|Stop"}},
        {"ru*", {"|" + titleOf("Tools") + "|Run"}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Setting the value is enough to run the search: the rows are read right after it, with no
        // button pressed in between.
        dialog->getSearchValue()->setString(c.text);
        auto def = static_cast<UKeyCommandListDef*>(dialog->getResultView()->getDef());
        Texts rows;
        for (int32 row = 0; row < dialog->getResultView()->getRowCount(); ++row)
            rows.push_back(std::string(def->getCellText(0, row).text()) + "|" + def->getCellText(1, row).text() + "|" +
                           def->getCellText(2, row).text());
        EXPECT_EQ(c.found, rows);
    }
    CmCString category, title;
    // The last case found nothing, so the list is empty here and there is no row that could be
    // selected.
    EXPECT_FALSE(dialog->getSelectedCommand(category, title)) << "no row selected";
    // Text without a star is wrapped in stars and so matches anywhere in a title; text that
    // already has one is used as typed. That is why "sto" and "ru*" above can both find a command.
    EXPECT_STREQ("*a*", UCommandSearchDialog::searchPattern("a").text());
    EXPECT_STREQ("a*", UCommandSearchDialog::searchPattern("a*").text());
}

// The responder stands in for the person. It is called for a modal window, does one step and
// returns, so the steps are spread over several calls and the results are collected in locals that
// are checked after showEditor returns.
TEST_F(KeyEditor, APersonFindsACommandBindsAKeyTakenElsewhereAndTheBindingLastsInTheSettingsFile)
{
    // Each window has its own counter, because the search dialog opens in the middle of the
    // editor's steps and must not use one of them up.
    int32 editorStep = 0, searchStep = 0;
    std::string chosen, owner;
    Texts keysShown;
    uctest::ModalResponderScope scope([&](UWindow* window, int32) {
        // The search dialog is looked for first; only a window that is not one is tried as the
        // editor, and any other window is declined.
        if (auto search = cmCast<UCommandSearchDialog>(window)) {
            if (searchStep++ == 0) {
                search->getSearchValue()->setString("sta"); // typing part of the name
            } else {
                // "sta" was typed in the call before, which puts Start in the first row. Selecting
                // it and pressing the button with tag 1 hands it to the editor.
                search->getResultView()->selectRow(0);
                pressTag(window, 1);
            }
            return true;
        }
        auto editor = cmCast<GCommandEditor>(window);
        if (!editor)
            return false;
        GCommandEditorView* view = editor->getEditorView();
        switch (editorStep++) {
        case 0:
            pressTag(window, GCommandEditor::kSearchTag);
            return true;
        // The search has closed by now, so the view's current command is the one it returned. An
        // empty name is kept if there is none, which makes the later comparison fail instead of
        // crashing here.
        case 1: {
            chosen = view->getCurrentCommand() ? view->getCurrentCommand()->getName().text() : "";
            view->getKeyEdit()->onKeyDown(UKeyCode('c', 0, UKeyCode::kCtrl));
            // The label is read before Assign is pressed, while Edit/Copy still owns Ctrl+C; once
            // the key has moved there would be no other owner to show.
            owner = view->getOwnerLabel()->getTitle().text();
            // The answer must be set before the press, because the question is asked inside it.
            // The key stays in the field after Cancel, so the second press needs no new key
            // stroke.
            editorAnswer() = 2; // "Cancel": both bindings stay
            pressTag(view, GCommandEditorView::kAssignTag);
            editorAnswer() = 1; // "Assign": the key moves
            pressTag(view, GCommandEditorView::kAssignTag);
            for (int32 i = 0; i < view->getKeyList()->getStringCount(); ++i)
                keysShown.push_back(view->getKeyList()->getString(i).text());
            return true;
        }
        case 2:
            pressTag(window, GCommandEditor::kOkTag);
            return true;
        default:
            return false;
        }
    });
    EXPECT_EQ(0, manager()->showEditor(false));
    EXPECT_EQ("Start", chosen);
    // The label joins the titles of the category and the command, not their internal names, with "
    // - " between them.
    EXPECT_EQ(titleOf("Edit") + " - " + manager()->findCommand("Edit", "Copy")->getTitle().text(), owner);
    // Two presses must give two questions: a cancelled one is not remembered as consent.
    ASSERT_EQ(2u, editorQuestions().size()) << "each press on Assign asked";
    EXPECT_NE(std::string::npos, editorQuestions()[0].find("is already used as key command by"));
    EXPECT_EQ((Texts{GCommandEditorView::keyText(ctrl('C')).text()}), keysShown);
    EXPECT_TRUE(GCommand::getLastCommand().is("Transport", "Start")) << "the next editor opens on it";

    // The next run reads the bindings back from the settings file.
    manager()->removeAll();
    // removeAll has emptied the manager, so the program's commands are registered again before the
    // stored keys are read back.
    registerProgram();
    GCommandManager::restoreKeyCommands();
    EXPECT_EQ(keysOf("Transport", "Start"), std::string(GCommandEditorView::keyText(ctrl('C')).text()));
    // The loss must last as well as the gain: Copy comes back without the key that moved to Start.
    EXPECT_EQ("", keysOf("Edit", "Copy"));
}

// Works on an editor that is never shown modally and calls the view's methods directly, following
// one command's keys through assign, remove and reset.
TEST_F(KeyEditor, AssigningTheSameKeyAgainMovesItToTheEndAndRemovingTheLastKeyAsksFirst)
{
    manager()->addKeyCommand("Transport", "Start", keyOf("F5"));
    manager()->addKeyCommand("Transport", "Start", keyOf("F7"));
    auto editor = CmRef<GCommandEditor>::adopt(new GCommandEditor(manager()));
    GCommandEditorView* view = editor->getEditorView();
    ASSERT_TRUE(view->selectCommand(titleOf("Transport").c_str(), "Start"));
    // Reads the list afresh on each call, so every comparison sees the keys as they stand after
    // the step before it.
    auto shown = [&] {
        Texts keys;
        for (int32 i = 0; i < view->getKeyList()->getStringCount(); ++i)
            keys.push_back(view->getKeyList()->getString(i).text());
        return keys;
    };
    const std::string f5 = GCommandEditorView::keyText(keyOf("F5")).text();
    const std::string f7 = GCommandEditorView::keyText(keyOf("F7")).text();
    ASSERT_EQ((Texts{f5, f7}), shown());
    // The keys are F5, F7. Assigning F5 again drops it from the front and appends it, giving F7,
    // F5 and not a second F5.
    view->getKeyEdit()->onKeyDown(keyOf("F5"));
    view->assignKey();
    EXPECT_TRUE(editorQuestions().empty()) << "the command's own key is taken without a question";
    EXPECT_EQ((Texts{f7, f5}), shown());

    // Choosing another category chooses its first command and shows that command's keys.
    view->getCategoryList()->selectRow(0);
    // Row 0 of the category list stands for the manager's category 0, so the two can be compared
    // by index.
    EXPECT_EQ(manager()->getCategoryAt(0)->getCommandAt(0), view->getCurrentCommand());
    view->selectCommand(titleOf("Transport").c_str(), "Start");

    // After the move F5 is in row 1. Selecting the row also fills the key field, which is what the
    // next expectation reads.
    view->getKeyList()->selectRow(1);
    EXPECT_EQ(f5, std::string(view->getKeyEdit()->getText().text())) << "the chosen row shows in the field";
    editorAnswer() = 2;
    view->removeKey();
    EXPECT_EQ((Texts{f7, f5}), shown()) << "Cancel keeps the key";
    editorAnswer() = 1;
    // The row is selected anew, so the second attempt does not depend on whether the selection
    // survived the cancelled one.
    view->getKeyList()->selectRow(1);
    view->removeKey();
    EXPECT_EQ((Texts{f7}), shown());
    // The list and the command must agree: the removal has to reach the manager's binding, not
    // just the rows on screen.
    EXPECT_EQ(f7, keysOf("Transport", "Start"));
    EXPECT_TRUE(view->getKeyEdit()->getText().isEmpty());

    // Reset gives the command its default keys again (it has none).
    view->resetKeys();
    // F7 was added during the test and is not a default, so reset removes it too and leaves both
    // the list and the command empty.
    EXPECT_EQ(Texts{}, shown());
    EXPECT_EQ("", keysOf("Transport", "Start"));
}

// Builds two macros through the panel's buttons and tries to close a loop in two ways: directly,
// with a macro in itself, and by way of a second macro that holds the first.
TEST_F(KeyEditor, APersonBuildsAMacroOfThreeCommandsAndAMacroNeverTakesItselfAsAStep)
{
    int32 step = 0;
    Texts afterSelf, afterCircle;
    // Starts at a value no row count can have, so a step that never ran shows up as a failure.
    int32 macrosAfterTwoNew = -1;
    // ASSERT needs a function without a result and leaves only this lambda, not the test, so the
    // responder goes on after a failed rename.
    auto rename = [](GMacroCommandView* panel, const char* name) {
        auto edit = cmCast<UTextEdit>(panel->getMacroList()->getEditControl());
        ASSERT_NE(nullptr, edit) << "naming starts in place";
        edit->getValueObject()->setString(name);
    };
    uctest::ModalResponderScope scope([&](UWindow* window, int32) {
        auto editor = cmCast<GCommandEditor>(window);
        if (!editor)
            return false;
        GCommandEditorView* view = editor->getEditorView();
        // Fetched anew on every call: the panel is first used in the step after the button that
        // shows the macros was pressed.
        GMacroCommandView* panel = editor->getMacroView();
        switch (step++) {
        case 0:
            pressTag(window, GCommandEditor::kShowMacrosTag);
            return true;
        case 1:
            if (!panel)
                return false;
            // The second press comes while the first macro is still without steps, so it must add
            // no row and the count stays at 1.
            pressTag(panel, GMacroCommandView::kNewMacroTag);
            pressTag(panel, GMacroCommandView::kNewMacroTag);
            macrosAfterTwoNew = panel->getMacroList()->getRowCount();
            rename(panel, "Three Steps");
            return true;
        case 2: {
            const struct {
                const char* category;
                const char* title;
            } picks[] = {{"Transport", "Start"}, {"Tools", "Run"}, {"Transport", "Stop"}};
            for (const auto& pick : picks) {
                // The panel's Add button takes whatever command the editor view has selected, so
                // each pick is selected first and then added.
                view->selectCommand(titleOf(pick.category).c_str(), pick.title);
                pressTag(panel, GMacroCommandView::kAddCommandTag);
            }
            // The macro itself as its own step.
            view->selectCommand(titleOf("Macro").c_str(), "Three Steps");
            pressTag(panel, GMacroCommandView::kAddCommandTag);
            // The steps are copied now, because step 3 selects another macro and then tries to
            // change this one.
            afterSelf = macroStepsOf(panel->getMacroDef()->getSelectedMacro());
            return true;
        }
        case 3:
            // A second macro that holds the first; the first may not take the second.
            pressTag(panel, GMacroCommandView::kNewMacroTag);
            rename(panel, "Outer");
            pressTag(panel, GMacroCommandView::kAddCommandTag); // the editor's command is still "Three Steps"
            // Row 0 is "Three Steps". Clearing the selection first makes it the only selected
            // macro, and so the one that receives the next step.
            panel->getMacroList()->deselectAll();
            panel->getMacroList()->selectRow(0);
            view->selectCommand(titleOf("Macro").c_str(), "Outer");
            // Outer already holds Three Steps, so adding Outer here would make a ring of two. The
            // refusal must look through the steps of the candidate, not just compare it with the
            // target.
            pressTag(panel, GMacroCommandView::kAddCommandTag);
            afterCircle = macroStepsOf(panel->getMacroDef()->getSelectedMacro());
            return true;
        case 4:
            pressTag(window, GCommandEditor::kOkTag);
            return true;
        default:
            return false;
        }
    });
    manager()->showEditor(false);
    EXPECT_EQ(1, macrosAfterTwoNew) << "one empty macro at a time";
    const Texts three{"Transport/Start", "Tools/Run", "Transport/Stop"};
    EXPECT_EQ(three, afterSelf);
    EXPECT_EQ(three, afterCircle);
    // One message for the direct loop and one for the loop through Outer; the three permitted
    // picks and the step added to Outer gave none.
    ASSERT_EQ(2u, editorMessages().size()) << "each refused step was told";
    EXPECT_NE(std::string::npos, editorMessages()[0].find("cannot contain itself"));

    // The next run reads the macros back from the settings file.
    manager()->removeAll();
    registerProgram();
    GCommandManager::restoreKeyCommands();
    EXPECT_EQ(three, macroStepsOf(cmCast<GMacroCommand>(manager()->findCommand("Macro", "Three Steps"))));
    // The inner macro comes back as a single step that refers to it, not spread out into its own
    // three steps.
    EXPECT_EQ((Texts{"Macro/Three Steps"}), macroStepsOf(cmCast<GMacroCommand>(manager()->findCommand("Macro", "Outer"))));
}

// Undo stands for the commands barred from macros by what they are. The refusal has to show in
// three places: the return value, the message and the unchanged step count.
TEST_F(KeyEditor, AMacroMayNotTakeTheCommandsThatMacrosRefuse)
{
    manager()->addCommand("Edit", "Undo", "Undo");
    auto macro = manager()->addMacro("Solo", "Solo");
    ASSERT_NE(nullptr, macro);
    auto editor = CmRef<GCommandEditor>::adopt(new GCommandEditor(manager()));
    // The panel is asked for only after the macros have been switched on; the same call further
    // down switches them off again.
    editor->toggleMacros();
    GMacroCommandView* panel = editor->getMacroView();
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(editor->areMacrosShown());
    // Two selections are needed before addCommand: the macro that receives the step, here, and the
    // command to add, in the editor view below.
    panel->getMacroList()->selectRow(0);
    ASSERT_TRUE(editor->getEditorView()->selectCommand(titleOf("Edit").c_str(), "Undo"));
    EXPECT_FALSE(panel->addCommand());
    EXPECT_EQ((Texts{"This command is not allowed to be used in a macro!"}), editorMessages());
    EXPECT_EQ(0, macro->getStepCount());
    editor->toggleMacros();
    EXPECT_FALSE(editor->areMacrosShown());
}
