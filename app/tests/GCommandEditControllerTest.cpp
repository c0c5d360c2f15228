// The key-command editor a skin lays out: the command and macro trees its informers give, and the editor
// as a person uses it through the modal responder, checked through the settings file "Key Commands".
#include "app/commands/GAction.h"
#include "app/commands/GAlternateKeySets.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/keyeditor/GCommandEditController.h"
#include "app/keyeditor/GCommandInformer.h"
#include "app/keyeditor/GKeyCommandEditing.h"
#include "app/keyeditor/GMacroCommandInformer.h"
#include "app/keyeditor/UKeyCodeEdit.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "app/tests/KeyEditorTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmArray.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/menus/UComboBox.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UStringList.h"
#include "core/tests/CmTestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>


#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using keytest::ctrl;
using keytest::keyOf;
using namespace keyeditortest;

namespace {

// The display names of the entries below the entry (filled first), in order.
Texts namesBelow(GTree* tree, GTreeEntry* entry)
{
    Texts names;
    // Sub-entries are filled on request, so without this call a folder not opened before would
    // look empty.
    tree->fillSubEntries(entry);
    for (GTreeEntry* e = entry ? entry->getFirstSubEntry() : nullptr; e; e = e->nextSibling())
        names.push_back(tree->getDisplayName(e));
    return names;
}

// Finds the direct sub-entry with the given display name, filling the level first. The first match
// wins, and a missing name gives null, which callers either assert on or pass straight on.
GTreeEntry* below(GTree* tree, GTreeEntry* entry, const std::string& name)
{
    tree->fillSubEntries(entry);
    for (GTreeEntry* e = entry ? entry->getFirstSubEntry() : nullptr; e; e = e->nextSibling())
        if (name == tree->getDisplayName(e))
            return e;
    return nullptr;
}

// The titles in column order, so that one comparison covers which columns exist, how many there
// are and their order.
Texts columnTitles(UColumnList* columns)
{
    Texts titles;
    for (int32 i = 0; i < columns->getColumnCount(); ++i)
        titles.push_back(columns->getColumn(i)->getTitle().text());
    return titles;
}

// A null list reads as an empty one, so a test that must tell the two apart has to check the
// pointer itself.
Texts rowsOf(UStringList* list)
{
    Texts rows;
    for (int32 i = 0; list && i < list->getStringCount(); ++i)
        rows.push_back(list->getString(i).text());
    return rows;
}

// A push of a button bound to the value: on, then off again.
void press(GCommandEditController* controller, int32 tag)
{
    // The assertion leaves this function only; the calling test goes on, marked as failed. Both
    // changes are needed, because a value left at 1 would make the next press no change.
    UValue* value = controller->getValue(tag);
    ASSERT_NE(nullptr, value) << "value " << tag;
    value->setIntValue(1);
    value->setIntValue(0);
}

// A click on an on/off switch bound to the value.
void flip(GCommandEditController* controller, int32 tag)
{
    UValue* value = controller->getValue(tag);
    ASSERT_NE(nullptr, value) << "value " << tag;
    value->setIntValue(value->getValue() ? 0 : 1);
}

// Tells the skin's editor from any other window: a window that is no UModalDialog, a dialog
// without a handler, and a handler of another class all give null. The responders use this to
// leave foreign windows alone.
GCommandEditController* controllerOf(UWindow* window)
{
    auto dialog = cmCast<UModalDialog>(window);
    UHandler* handler = dialog ? dialog->getControllerHandler() : nullptr;
    return handler ? cmCast<GCommandEditController>(handler->asObject()) : nullptr;
}

// Notes what it is told.
class Listener : public CmObject
{
    CM_CLASS_UNREGISTERED(Listener, CmObject)
public:
    // Keeps plain pointers to the subjects, so an entry is good for comparing while its subject
    // lives.
    void update(CmObject* subject, int32 code) override { heard.push_back({subject, code}); }
    std::vector<std::pair<CmObject*, int32>> heard;
};

// Starts each test with the editor's template in the application's skin manager, and afterwards
// gives that manager its former description back. It also offers openedEditor(), which says which
// kind of editor showEditor chose.
class SkinKeyEditor : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The order matters: the old description is remembered before it is cleared, and the
        // template is installed into an empty one, so that nothing left by another test decides
        // the outcome.
        previousDescription = UIWizard::getInstance()->peekDescription();
        UIWizard::getInstance()->setDescription(nullptr);
        ASSERT_TRUE(GCommandEditController::installSkinTemplate());
        UController::setDoubleClickState(-1);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the description goes back while the fixture's reference still
        // holds it, then the reference is dropped, and the base fixture is torn down last.
        UIWizard::getInstance()->setDescription(previousDescription.get());
        previousDescription = nullptr;
        EditorFixture::TearDown();
    }
    // The kind of editor showEditor opened ("skin", "built-in" or "other"); it closes at once.
    std::string openedEditor()
    {
        std::string opened;
        // The lambda writes to opened by reference. That works because showEditor returns after
        // the responder has dealt with the window, within the life of both.
        uctest::ModalResponderScope scope([&](UWindow* window, int32) {
            opened = controllerOf(window) ? "skin" : window->isTypeOf("GCommandEditor") ? "built-in" : "other";
            window->close();
            return true;
        });
        manager()->showEditor(false);
        return opened;
    }
    // Builds the "category - command" text under which the editor names a command, using the shown
    // titles and not the registered names. The command must exist, since the result of findCommand
    // is used unchecked.
    std::string title(const char* category, const char* name)
    {
        return titleOf(category) + " - " + manager()->findCommand(category, name)->getTitle().text();
    }

    // A counted reference, because setDescription(nullptr) takes the description away from the
    // skin manager and it has to survive until TearDown.
    CmRef<UIDescription> previousDescription;
};

} // namespace

TEST_F(SkinKeyEditor, TheCommandTreeListsCategoriesCommandsAndTheirKeysAndMarksWhatIsStored)
{
    // Two keys for one command, so that the separator and the order of the keys show in the "Keys"
    // text checked below.
    manager()->addKeyCommand("Transport", "Start", keyOf("F5"));
    manager()->addKeyCommand("Transport", "Start", keyOf("F7"));
    auto tree = CmRef<GTree>::adopt(new GTree(nullptr, manager(), GTree::kRetainData));
    auto informer = CmRef<GCommandInformer>::adopt(new GCommandInformer(manager(), tree));
    GTreeEntry* root = tree->getRoot();
    // The categories are expected in this order, not sorted by name; "Tools" after "Transport"
    // would expose a sort.
    EXPECT_EQ((Texts{titleOf("Edit"), titleOf("Transport"), titleOf("Tools")}), namesBelow(tree, root));
    GTreeEntry* transport = below(tree, root, titleOf("Transport"));
    ASSERT_NE(nullptr, transport);
    EXPECT_EQ((Texts{"Start", "Stop"}), namesBelow(tree, transport));
    GTreeEntry* start = below(tree, transport, "Start");
    EXPECT_FALSE(start->isFolder()) << "a command has no sub-entries";

    // The "Keys" column's text, rebuilt from the bindings.
    const struct {
        const char* category;
        const char* name;
        std::string keys;
    } cells[] = {
        {"Transport", "Start", std::string(editorKeyText(keyOf("F5")).text()) + "; " + editorKeyText(keyOf("F7")).text()},
        {"Transport", "Stop", ""},
        {"Edit", "Copy", editorKeyText(ctrl('C')).text()},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.keys, commandKeyTexts(*manager(), *manager()->findCommand(c.category, c.name), "; ").text());
    }

    // The columns: "Store" only while the option allows it.
    auto columns = CmRef<UColumnList>::adopt(new UColumnList(3));
    ASSERT_TRUE(informer->setupColumns(nullptr, columns, 0));
    EXPECT_EQ((Texts{"Commands", "Keys", "Store"}), columnTitles(columns));
    EXPECT_FALSE(columns->hasFlag(UColumnList::kColumnsMovable));
    // The option is added to the ones already set, so the other options keep their values while
    // the third column goes.
    informer->setOptions(informer->getOptions() | GCommandInformer::kNoStoreColumn);
    ASSERT_TRUE(informer->setupColumns(nullptr, columns, 0));
    EXPECT_EQ((Texts{"Commands", "Keys"}), columnTitles(columns));
    // With a subject given, the informer refuses to set up the columns; the two calls above passed
    // null and were accepted.
    EXPECT_FALSE(informer->setupColumns(manager(), columns, 0)) << "only the viewer's own list";

    // A click in the "Store" column marks the entry with its commands; with a modifier the whole tree.
    GTreeEntry* edit = below(tree, root, titleOf("Edit"));
    // Marking the category reaches down to its command "Start" but not across to "Edit". A click
    // in the "Keys" column is not taken at all.
    EXPECT_TRUE(informer->entryClicked(transport, URect(), GCommandInformer::kStoreColumn, nullptr, 0));
    EXPECT_TRUE(transport->hasFlag(GTreeEntry::kMarked));
    EXPECT_TRUE(start->hasFlag(GTreeEntry::kMarked));
    EXPECT_FALSE(edit->hasFlag(GTreeEntry::kMarked));
    EXPECT_FALSE(informer->entryClicked(transport, URect(), GCommandInformer::kKeysColumn, nullptr, 0));
    // With Shift held, a click on "Edit" marks the whole tree. The modifiers are cleared at once,
    // as the controller is shared and later clicks would count as modified too.
    controller()->setModifiers(UKeyCode::kShift);
    EXPECT_TRUE(informer->entryClicked(edit, URect(), GCommandInformer::kStoreColumn, nullptr, 0));
    controller()->setModifiers(0);
    GTreeEntry* copy = below(tree, edit, manager()->findCommand("Edit", "Copy")->getTitle().text());
    // "copy" was not looked up before the click, so it is checked here as an entry found
    // afterwards; the Transport entries keep the mark they already had.
    for (GTreeEntry* e : {edit, copy, transport, start})
        EXPECT_TRUE(e->hasFlag(GTreeEntry::kMarked)) << tree->getDisplayName(e);
}

TEST_F(SkinKeyEditor, TheMacroTreeListsMacrosWithTheirStepsAndRenamesOnlyMacros)
{
    GMacroCommand* inner = manager()->addMacro("Inner", "Inner");
    GMacroCommand* outer = manager()->addMacro("Outer", "Outer");
    ASSERT_TRUE(inner && outer);
    inner->appendCommand(manager()->findCommand("Transport", "Start"));
    outer->appendCommand(manager()->findCommand("Tools", "Run"));
    // "Outer" now holds a plain command and another macro, in that order. That gives two kinds of
    // step for the tree and the rename checks: index 0 is "Run", index 1 is "Inner".
    outer->appendCommand(inner);
    manager()->addKeyCommand("Macro", "Outer", keyOf("F9"));
    auto listener = CmRef<Listener>::adopt(new Listener());
    auto tree = CmRef<GTree>::adopt(new GTree(nullptr, manager(), GTree::kRetainData));
    auto informer = CmRef<GMacroCommandInformer>::adopt(new GMacroCommandInformer(manager(), tree, listener));
    GTreeEntry* root = tree->getRoot();
    EXPECT_STREQ("Macros", tree->getDisplayName(root));
    EXPECT_EQ((Texts{"Inner", "Outer"}), namesBelow(tree, root));
    GTreeEntry* outerEntry = below(tree, root, "Outer");
    EXPECT_EQ((Texts{titleOf("Tools") + " - Run", "Inner"}), namesBelow(tree, outerEntry));
    // The entry for "Inner" as a step, a different one from the entry of the same name under the
    // root, which is a folder and may be renamed.
    GTreeEntry* innerStep = outerEntry->getSubEntryAt(1);
    EXPECT_FALSE(innerStep->isFolder()) << "a macro standing as a step shows no steps";
    EXPECT_TRUE(below(tree, root, "Inner")->isFolder());
    UBitmap* icon = nullptr;
    // A macro has no icon; the informer says so by its return value, and the bitmap pointer is
    // just there to satisfy the call.
    EXPECT_EQ(GTreeInformer::kNoIcon, informer->getIcon(outer, 0, icon));

    // Renaming: a macro under "Macros" only; its key follows the new name.
    EXPECT_FALSE(informer->renameEntry(innerStep, "Renamed")) << "a step keeps its name";
    EXPECT_FALSE(informer->renameEntry(outerEntry->getSubEntryAt(0), "Renamed"));
    // Names under "Macros" stay unique: "Inner" is taken, so "Outer" keeps its name and its key.
    EXPECT_FALSE(informer->renameEntry(outerEntry, "Inner")) << "another macro's name";
    // One rename changes name and title together, and F9 follows it. If the binding were still
    // filed under "Outer", the key text read below would be empty.
    EXPECT_TRUE(informer->renameEntry(outerEntry, "Both"));
    EXPECT_STREQ("Both", outer->getName().text());
    EXPECT_STREQ("Both", outer->getTitle().text());
    EXPECT_EQ(std::string(editorKeyText(keyOf("F9")).text()), commandKeyTexts(*manager(), *outer, "; ").text());
    // Exactly one notice: the three refused renames told the listener nothing, the accepted one
    // told it once with the macro as the subject.
    ASSERT_EQ(1u, listener->heard.size());
    EXPECT_EQ(outer, listener->heard[0].first);
    EXPECT_TRUE(informer->canRename(outer));
    EXPECT_FALSE(informer->canRename(manager()->findCommand("Tools", "Run")));
}

TEST_F(SkinKeyEditor, ShowEditorTakesTheSkinTemplateAndTheBuiltInEditorOtherwise)
{
    EXPECT_EQ("skin", openedEditor());
    {
        // The command that opens the editor closes it while it is open.
        int32 round = 0, answer = 0;
        uctest::ModalResponderScope closing([&](UWindow* window, int32) {
            if (round++ > 0) {
                window->close();
                return true;
            }
            auto action = CmRef<GAction>::adopt(new GAction("File", "Key Commands"));
            // The message is built by hand and sent through the dispatch chain, the way a key or
            // menu would reach the open dialog.
            FMessage message("Interpret");
            message.setObject("Action", action.get(), false);
            answer = dispatchCommandMessage(message);
            return true;
        });
        manager()->showEditor(false);
        // An answer of 1 says the dialog took the command, and a round of 1 that it ended on it
        // without the fallback close.
        EXPECT_EQ(1, answer);
        EXPECT_EQ(1, round) << "the dialog ended on the command";
    }
    // Without a description there is no template to find, so the same showEditor call opens the
    // built-in editor.
    UIWizard::getInstance()->setDescription(nullptr);
    EXPECT_FALSE(GCommandEditController::hasSkinTemplate());
    EXPECT_EQ("built-in", openedEditor());
}

// The editor is the application's: its skin manager's template serves while another skin manager (a skin
// host's) is current, and the program's own template goes into the application's skin.
TEST_F(SkinKeyEditor, TheEditorComesFromTheApplicationsSkinWhileAnotherSkinManagerIsCurrent)
{
    auto other = CmRef<UIWizard>::adopt(new UIWizard());
    // Holds a template of another name, so the search below cannot succeed by accident in the
    // wrong skin manager.
    ASSERT_TRUE(other->loadDescriptionText("<skin><templates><template name='x'/></templates></skin>"));
    // Makes the other skin manager current and keeps the former one, which is put back at the end
    // of the test. UIWizard::getInstance() goes on giving the application's own.
    UIWizard* previous = UIWizard::setCurrent(other.get());
    EXPECT_TRUE(GCommandEditController::hasSkinTemplate());
    EXPECT_EQ("skin", openedEditor());
    auto controller = CmRef<GCommandEditController>::adopt(new GCommandEditController(manager()));
    EXPECT_EQ(UIWizard::getInstance(), controller->getWizard());
    // Released before the description is taken away below, so no controller is left working with
    // the old template.
    controller = nullptr;

    UIWizard::getInstance()->setDescription(nullptr);
    EXPECT_TRUE(GCommandEditController::installSkinTemplate());
    EXPECT_TRUE(GCommandEditController::hasSkinTemplate());
    // The install succeeded while the other manager was current, so this is the check that the
    // template did not go there.
    EXPECT_EQ(nullptr, other->getDescription()->findTemplate(GCommandEditController::kTemplateName));
    UIWizard::setCurrent(previous);
}

TEST_F(SkinKeyEditor, AnOkWhoseKeyCommandsCannotBeWrittenIsTold)
{
    // The file was written once; another program holds it open, so that the next save cannot replace it.
    ASSERT_TRUE(manager()->saveKeyCommands());
    // Stays open until the test ends, which covers the whole run of the editor including the save
    // behind its OK.
    testfiles::HeldOpen held(userFolder + "\\Key Commands.xml");
    ASSERT_TRUE(held.held());
    uctest::ModalResponderScope scope([&](UWindow* window, int32) {
        GCommandEditController* editor = controllerOf(window);
        // Windows other than the editor are declined here; the messages the editor shows are read
        // afterwards through editorMessages().
        if (!editor)
            return false;
        press(editor, GCommandEditController::kOkTag);
        return true;
    });
    manager()->showEditor(false);
    // One message, although the dialog was closed with OK in the normal way: the failed save is
    // told once.
    ASSERT_EQ(1u, editorMessages().size());
    EXPECT_NE(std::string::npos, editorMessages()[0].find("Your settings could not be saved."));
}

TEST_F(SkinKeyEditor, APersonFindsACommandBindsAKeyTakenElsewhereAndBuildsAMacroOfThreeCommands)
{
    // Counts the responder's calls on the editor. It returns true without closing the window in
    // steps 0 to 3, so it is asked again and plays the person's next action; step 4 presses OK.
    int32 step = 0;
    // Results are collected inside the dialog and compared after it has closed, so one wrong value
    // does not break off the sequence and leave the editor open.
    std::string found, owner, foundAgain;
    Texts keysShown, afterSelf, afterCircle;
    int32 macrosAfterTwoNew = -1;
    bool shownAfterToggle = false;
    uctest::ModalResponderScope scope([&](UWindow* window, int32) {
        GCommandEditController* editor = controllerOf(window);
        if (!editor)
            return false;
        auto search = static_cast<UStringValue*>(editor->getValue(GCommandEditController::kSearchTextTag));
        GTreeViewer* macros = editor->getMacroViewer();
        // Selects in the command tree, which decides what "Add to macro" takes. The macro tree has
        // its own selection, which decides where the step goes.
        auto selectInTree = [&](const char* category, const char* name) {
            ASSERT_TRUE(editor->selectCommand(manager()->findCommand(category, name))) << name;
        };
        // Acts as a person who types a name into the field that opens in place and leaves it. The
        // signal tells the viewer that the editing is over, and the delivery lets the rename
        // happen before the next action relies on the name.
        auto nameNewMacro = [&](const char* name) {
            auto edit = cmCast<UTextEdit>(macros->getEditControl());
            ASSERT_NE(nullptr, edit) << "naming starts in place";
            edit->getValueObject()->setString(name);
            edit->CmObject::signal(1);
            FMessenger::instance()->dispatchPosted();
        };
        switch (step++) {
        case 0: {
            // Typing part of a name finds the command; the same text again finds the next one.
            search->setString("sta");
            found = editor->getSelectedCommand() ? editor->getSelectedCommand()->getName().text() : "";
            // Ctrl+C belongs to Edit/Copy in the registered program, so entering it fills the
            // field that names the key's present owner.
            editor->getKeyInput()->onKeyDown(UKeyCode('c', 0, UKeyCode::kCtrl));
            owner = static_cast<UStringValue*>(editor->getValue(GCommandEditController::kAssignedCommandTag))->getText().text();
            // The answer has to be set before the press, because the question is asked and
            // answered within it.
            editorAnswer() = 2; // "Cancel": both bindings stay
            press(editor, GCommandEditController::kAssignKeyCommandTag);
            editorAnswer() = 1; // "Assign": the key moves
            press(editor, GCommandEditController::kAssignKeyCommandTag);
            press(editor, GCommandEditController::kAssignKeyCommandTag); // shown already: nothing
            // Read after all three presses: one row shows that Cancel assigned nothing and the
            // repeated press added no second copy.
            keysShown = rowsOf(editor->getKeyList());
            // Finds the command from the entered key. It gives "Start" and no longer "Copy", so
            // the key has really moved.
            press(editor, GCommandEditController::kFindCommandFromKeyTag);
            foundAgain = editor->getSelectedCommand() ? editor->getSelectedCommand()->getName().text() : "";
            return true;
        }
        case 1:
            flip(editor, GCommandEditController::kShowMacrosTag);
            shownAfterToggle = editor->areMacroControlsShown();
            press(editor, GCommandEditController::kNewMacroTag);
            // The second press makes no further macro while the first is still empty, so the count
            // read next is 1.
            press(editor, GCommandEditController::kNewMacroTag);
            macrosAfterTwoNew = manager()->findCategory("Macro")->getCommandCount();
            // Ends the naming that the new macro started. Later steps look the macro up by this
            // name.
            nameNewMacro("Three Steps");
            return true;
        case 2: {
            const struct {
                const char* category;
                const char* name;
            } picks[] = {{"Transport", "Start"}, {"Tools", "Run"}, {"Transport", "Stop"}};
            GTree* macroTree = editor->getMacroInformer()->getTree();
            // The picks alternate between two categories, so the expected list Start, Run, Stop
            // shows the order of adding and not the order of the tree.
            for (const auto& pick : picks) {
                // The new step goes behind the selected one, so the macro stays selected by its last step.
                selectInTree(pick.category, pick.name);
                press(editor, GCommandEditController::kAddToMacroTag);
            }
            // The macro itself as its own step.
            selectInTree("Macro", "Three Steps");
            // Moves the macro tree's selection from the last step back to the macro itself, so the
            // refused step is aimed at the macro.
            macros->showEntryRow(below(macroTree, macroTree->getRoot(), "Three Steps"), false, false);
            press(editor, GCommandEditController::kAddToMacroTag);
            // Read from the manager and not from the tree, so it shows what the macro holds: still
            // the three steps.
            afterSelf = macroStepsOf(cmCast<GMacroCommand>(manager()->findCommand("Macro", "Three Steps")));
            return true;
        }
        case 3: {
            // A second macro that holds the first; the first may not take the second.
            GTree* macroTree = editor->getMacroInformer()->getTree();
            press(editor, GCommandEditController::kNewMacroTag);
            nameNewMacro("Outer");
            // Here "Three Steps" goes into "Outer", which is allowed. The reverse, tried below,
            // would close a circle through two macros.
            press(editor, GCommandEditController::kAddToMacroTag); // the tree's command is still "Three Steps"
            selectInTree("Macro", "Outer");
            macros->showEntryRow(below(macroTree, macroTree->getRoot(), "Three Steps"), false, false);
            press(editor, GCommandEditController::kAddToMacroTag);
            afterCircle = macroStepsOf(cmCast<GMacroCommand>(manager()->findCommand("Macro", "Three Steps")));
            return true;
        }
        case 4:
            press(editor, GCommandEditController::kOkTag);
            return true;
        default:
            return false;
        }
    });
    // The call returns once step 4 has pressed OK, so from here on the collected values are
    // complete.
    EXPECT_EQ(0, manager()->showEditor(false));
    EXPECT_EQ("Start", found);
    EXPECT_EQ(title("Edit", "Copy"), owner);
    // Three presses, two questions: the cancelled one and the confirmed one. After that "Start"
    // holds the key itself, so the third press had nobody to ask about.
    ASSERT_EQ(2u, editorQuestions().size()) << "each assignment of the taken key asked";
    EXPECT_NE(std::string::npos, editorQuestions()[0].find("is already used as key command by"));
    EXPECT_EQ((Texts{editorKeyText(ctrl('C')).text()}), keysShown);
    EXPECT_EQ("Start", foundAgain);
    EXPECT_TRUE(shownAfterToggle);
    EXPECT_EQ(1, macrosAfterTwoNew) << "one empty macro at a time";
    const Texts three{"Transport/Start", "Tools/Run", "Transport/Stop"};
    EXPECT_EQ(three, afterSelf);
    EXPECT_EQ(three, afterCircle);
    // One message for the direct circle and one for the circle through "Outer", both with the same
    // text.
    ASSERT_EQ(2u, editorMessages().size()) << "each refused step was told";
    for (const std::string& message : editorMessages())
        EXPECT_EQ("A macro cannot contain itself, neither directly nor through other macros!", message);
    EXPECT_TRUE(GCommand::getLastCommand().is("Macro", "Outer"))
        << "the next editor opens on it, not " << GCommand::getLastCommand().getName().text();

    // The next run reads the bindings and macros back from the settings file.
    manager()->removeAll();
    registerProgram();
    GCommandManager::restoreKeyCommands();
    EXPECT_EQ(keysOf("Transport", "Start"), std::string(editorKeyText(ctrl('C')).text()));
    // Being without a key survives the reading: Ctrl+C is Copy's key in a fresh program, and here
    // it stays with "Start".
    EXPECT_EQ("", keysOf("Edit", "Copy"));
    EXPECT_EQ(three, macroStepsOf(cmCast<GMacroCommand>(manager()->findCommand("Macro", "Three Steps"))));
    EXPECT_EQ((Texts{"Macro/Three Steps"}), macroStepsOf(cmCast<GMacroCommand>(manager()->findCommand("Macro", "Outer"))));
}

TEST_F(SkinKeyEditor, RemovingResettingAndSearchingWorkOnTheTreesSelection)
{
    manager()->addKeyCommand("Transport", "Start", keyOf("F5"));
    // Sets up a conflict for the reset: Ctrl+R is bound to "Run" and is also the default key of
    // "Stop", which does not hold it yet.
    manager()->addKeyCommand("Tools", "Run", ctrl('R'));
    manager()->findCommand("Transport", "Stop")->addDefaultKey(ctrl('R'));
    // Stands for the last command of an earlier run; the editor is expected to open with it
    // selected.
    GCommand::getLastCommand() = *manager()->findCommand("Transport", "Start");
    std::string searched[3], assignedAfterRemove, reopened;
    Texts keysAfterRemove, keysAfterReset;
    std::string runKeysAfterReset;
    int32 round = 0;
    uctest::ModalResponderScope scope([&](UWindow* window, int32) {
        GCommandEditController* editor = controllerOf(window);
        if (!editor)
            return false;
        auto search = static_cast<UStringValue*>(editor->getValue(GCommandEditController::kSearchTextTag));
        // Gives an empty text when no command is selected, so a lost selection shows as a failed
        // comparison and not as a crash.
        auto selected = [&] { return editor->getSelectedCommand() ? editor->getSelectedCommand()->getName().text() : ""; };
        switch (round++) {
        case 0:
            reopened = selected();
            // The key shown in the entry field goes: the field and the assigned command empty.
            editor->getKeyInput()->onKeyDown(keyOf("F5"));
            // Removing works on the selected row of the key list. "Start" has F5 as its one key,
            // so row 0 is that key.
            editor->getKeyList()->selectRow(0);
            // The first press is answered with 2 and removes nothing; the second is answered with
            // 1 and removes the key. Together they make up the two questions counted at the end.
            editorAnswer() = 2;
            press(editor, GCommandEditController::kRemoveKeyCommandTag);
            editorAnswer() = 1;
            press(editor, GCommandEditController::kRemoveKeyCommandTag);
            keysAfterRemove = rowsOf(editor->getKeyList());
            assignedAfterRemove =
                static_cast<UStringValue*>(editor->getValue(GCommandEditController::kAssignedCommandTag))->getText().text();
            // "Reset": the command's default keys, taken from whoever holds them.
            editor->selectCommand(manager()->findCommand("Transport", "Stop"));
            press(editor, GCommandEditController::kResetCurrentTag);
            keysAfterReset = rowsOf(editor->getKeyList());
            // Read straight from the manager while the editor is still open, so the reset has
            // already taken the key from "Run" without waiting for OK.
            runKeysAfterReset = keysOf("Tools", "Run");
            // Two commands match "st": from behind the second the search wraps to the first.
            search->setString("st");
            searched[0] = selected();
            press(editor, GCommandEditController::kSearchTag);
            searched[1] = selected();
            search->setString("*");
            searched[2] = selected();
            return true;
        case 1:
            // The second call just closes the window; the first left it open by returning true
            // without closing it.
            window->close();
            return true;
        default:
            return false;
        }
    });
    manager()->showEditor(false);
    EXPECT_EQ("Start", reopened) << "the last command is selected on opening";
    EXPECT_EQ(Texts{}, keysAfterRemove);
    EXPECT_EQ("", assignedAfterRemove);
    EXPECT_EQ("", keysOf("Transport", "Start"));
    EXPECT_EQ((Texts{editorKeyText(ctrl('R')).text()}), keysAfterReset);
    EXPECT_EQ("", runKeysAfterReset) << "the default key left the command that held it";
    // The reset took Ctrl+R away from "Run" without asking, otherwise there would be three
    // questions here.
    EXPECT_EQ(2u, editorQuestions().size()) << "only the removal asks";
    EXPECT_EQ("Start", searched[0]) << "the first match behind the selection, wrapping to the top";
    EXPECT_EQ("Stop", searched[1]);
    EXPECT_EQ("Run", searched[2]) << "\"*\" matches the next command";
}

TEST_F(SkinKeyEditor, StoringWithTheStoreColumnTakesOnlyTheMarkedCommands)
{
    manager()->addKeyCommand("Transport", "Start", keyOf("F5"));
    // The controller is used without a dialog: createView() builds the view from the template, and
    // the test then works on the values and the view directly.
    auto editor = CmRef<GCommandEditController>::adopt(new GCommandEditController(manager()));
    CmRef<UView> view = CmRef<UView>::adopt(editor->createView());
    ASSERT_TRUE(view);
    ASSERT_NE(nullptr, editor->getCommandInformer());
    EXPECT_FALSE(editor->areMacroControlsShown()) << "the macro controls start hidden";
    UView* macroControls = editor->getMacroControls();
    ASSERT_NE(nullptr, macroControls);
    // The height with the macro controls hidden, kept to check that showing them adds room and
    // hiding them takes the same room away.
    const int32 height = view->getHeight();
    flip(editor, GCommandEditController::kShowMacrosTag);
    ASSERT_TRUE(editor->areMacroControlsShown());
    EXPECT_EQ(view.get(), macroControls->getParent());
    // Greater than the sum less one means at least the sum: with a view of 300 and controls of
    // 120, 420 passes and 419 fails.
    EXPECT_GT(view->getHeight(), height + macroControls->getHeight() - 1) << "the view made room";
    EXPECT_LE(macroControls->getFrame().bottom, view->getHeight());
    for (int32 i = 0; i < view->countChildren(); ++i) {
        // The other children have to end above the macro controls, so the controls sit at the
        // bottom of the grown view.
        if (view->getChild(i) != macroControls) {
            EXPECT_LE(view->getChild(i)->getFrame().bottom, macroControls->getFrame().top) << "nothing overlaps them";
        }
    }
    // A second flip hides the controls again, and the view returns to exactly its former height,
    // so repeated toggling does not make it drift.
    flip(editor, GCommandEditController::kShowMacrosTag);
    EXPECT_FALSE(editor->areMacroControlsShown());
    EXPECT_EQ(height, view->getHeight());
    GTree* tree = editor->getCommandInformer()->getTree();

    // Without the column: the whole object.
    auto all = CmRef<FAttributes>::adopt(new FAttributes());
    EXPECT_TRUE(editor->collectKeyCommands(*all));
    // Turning the filter on brings the "Store" column, hence three columns, and from now on
    // collecting looks at the marks.
    editor->getValue(GCommandEditController::kStorageFilterTag)->setIntValue(1);
    EXPECT_EQ(3, editor->getCommandViewer()->getColumns()->getColumnCount());
    auto none = CmRef<FAttributes>::adopt(new FAttributes());
    EXPECT_FALSE(editor->collectKeyCommands(*none)) << "nothing marked, nothing stored";
    // Marks "Transport" with its commands and leaves "Edit" out, so Copy's key has to be missing
    // from the collected object.
    editor->getCommandInformer()->flipStoreMark(below(tree, tree->getRoot(), titleOf("Transport")), false);
    auto marked = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(editor->collectKeyCommands(*marked));

    // The marked object read into a registry without keys gives only "Start" its key.
    manager()->clearKeyCommands();
    manager()->restoreAttributes(*marked);
    EXPECT_EQ((std::vector<std::string>{"Transport/Start=F5"}), keytest::bindingsOf(*manager()));
    editor->getValue(GCommandEditController::kStorageFilterTag)->setIntValue(0);
    EXPECT_EQ(2, editor->getCommandViewer()->getColumns()->getColumnCount());
}

// A set that cannot be written (a folder stands where its file would go) or read (its file holds no set)
// is told with its name.
TEST_F(SkinKeyEditor, ASetThatCannotBeStoredOrLoadedIsTold)
{
    auto object = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(GAlternateKeySets::collectKeyCommands(*manager(), *object, nullptr));
    GAlternateKeySets stored;
    // The set is stored once to learn its file path from the sets object. The file is then deleted
    // and a folder of the same name put there, which blocks the next store.
    ASSERT_TRUE(stored.storeSet("blocked", *object));
    ASSERT_EQ(1, stored.getCount());
    FNPath blockedFile(*stored.getPath(0));
    ASSERT_TRUE(FNFileSystem::instance()->deleteFile(&blockedFile));
    const std::string blockedPath = blockedFile.getFullPathText().text();
    ASSERT_TRUE(CreateDirectoryA(blockedPath.c_str(), nullptr));
    const std::string brokenPath = GAlternateKeySets::getSetFolder().getFullPathText().text() + std::string("\\broken.xml");
    {
        // The inner block closes the stream, so the text is on disk and the file is free before
        // the editor tries to read it.
        std::ofstream broken(brokenPath, std::ios::binary);
        broken << "no set here";
    }

    auto editor = CmRef<GCommandEditController>::adopt(new GCommandEditController(manager()));
    CmRef<UView> view = CmRef<UView>::adopt(editor->createView());
    ASSERT_TRUE(view);
    // Answers the dialog that asks for the set's name: writes "blocked" into its combo box and
    // presses OK. It does not look at which window it got, so any modal window opened in this test
    // is answered the same way.
    uctest::ModalResponderScope scope([&](UWindow* window, int32) {
        for (int32 i = 0; i < window->countChildren(); ++i)
            if (auto combo = cmCast<UComboBox>(window->getChild(i)))
                combo->getValueObject()->setString("blocked");
        pressTag(window, UCommonDialog::kOkTag);
        return true;
    });
    EXPECT_FALSE(editor->storeAlternateSet());
    editor->refreshAlternateSetList();
    UStringList* list = editor->getSetList();
    ASSERT_NE(nullptr, list);
    // The folder "blocked" does not appear among the sets, while the broken file does: listing
    // does not read the contents, and only loading finds out.
    ASSERT_EQ(Texts{"broken"}, rowsOf(list));
    list->setSelectedIndex(0);
    EXPECT_FALSE(editor->loadAlternateSet());
    // The folder was made by the test itself, so it is removed here together with the broken file,
    // before the next test lists the sets.
    RemoveDirectoryA(blockedPath.c_str());
    DeleteFileA(brokenPath.c_str());
    // The store comes first and the load second, so the order of the messages shows that each
    // failure named its own set.
    EXPECT_EQ((Texts{"The key command set \"blocked\" could not be stored.",
                     "The key command set \"broken\" could not be loaded."}),
              editorMessages());
}

TEST_F(SkinKeyEditor, DeleteSetDeletesTheSetTheRowShowedOrNothing)
{
    for (const char* name : {"one", "two"}) {
        auto object = CmRef<FAttributes>::adopt(new FAttributes());
        ASSERT_TRUE(GAlternateKeySets::collectKeyCommands(*manager(), *object, nullptr));
        GAlternateKeySets stored;
        ASSERT_TRUE(stored.storeSet(name, *object));
    }
    auto editor = CmRef<GCommandEditController>::adopt(new GCommandEditController(manager()));
    CmRef<UView> view = CmRef<UView>::adopt(editor->createView());
    ASSERT_TRUE(view);
    UStringList* list = editor->getSetList();
    ASSERT_NE(nullptr, list);
    editor->refreshAlternateSetList();
    // The rows are sorted just for the comparison, as their order in the list is not assumed; the
    // next step finds out where "one" really stands.
    Texts rows = rowsOf(list);
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ((Texts{"one", "two"}), rows);
    const int32 oneRow = rowsOf(list)[0] == "one" ? 0 : 1;
    list->setSelectedIndex(oneRow);

    // "one" leaves the folder meanwhile; the person deletes the row that showed it.
    GAlternateKeySets other;
    // A second view of the same folder, used to get the file paths. Row and index are taken to
    // agree, because both lists hold the same two sets.
    other.refresh();
    // With two sets, 1 - oneRow is the other index: "one" in row 0 puts "two" at 1, and the other
    // way round.
    FNPath twoFile(*other.getPath(1 - oneRow));
    FNPath oneFile(*other.getPath(oneRow));
    ASSERT_TRUE(FNFileSystem::instance()->deleteFile(&oneFile));
    editorAnswer() = 1;
    // The list still shows "one", but its file is gone. Deleting by row number after a refresh
    // would hit "two", which is now the first set; instead nothing is deleted and the list is
    // brought up to date.
    EXPECT_FALSE(editor->deleteAlternateSet());
    EXPECT_TRUE(FNFileSystem::instance()->exists(&twoFile)) << "the set the person did not choose stays";
    EXPECT_EQ(Texts{"two"}, rowsOf(list));

    // "two" is the one row left, so it is now at 0. The answer set above still holds, and this
    // time the file goes and the list ends empty.
    list->setSelectedIndex(0);
    EXPECT_TRUE(editor->deleteAlternateSet());
    EXPECT_FALSE(FNFileSystem::instance()->exists(&twoFile));
    EXPECT_EQ(Texts{}, rowsOf(list));
}
