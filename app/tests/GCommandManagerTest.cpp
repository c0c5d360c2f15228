// The command manager's registry and key bindings: registering and finding commands, binding keys with
// the first binding winning, pending bindings, resetting to the default keys, firing by key, renaming,
// the registration lock, the handler list and the manager's own commands.
#include "app/UApplication.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/containers/CmLinkedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cmdtest::ManagerScope;
using cmdtest::ScriptedHandler;

namespace {

typedef std::vector<std::string> Log;

const UKeyCode kCtrlC('C', 0, UKeyCode::kCtrl);
const UKeyCode kCtrlX('X', 0, UKeyCode::kCtrl);
// Key code 44 without a character is the key that prints as "F5" in the expected lists below.
const UKeyCode kF5(0, 44, 0);

// "category/name=key" of every binding in order.
std::vector<std::string> bindings(GCommandManager* manager)
{
    std::vector<std::string> out;
    // The manager's own order is kept and nothing is sorted here, so comparing the result with a
    // literal list also checks how the manager orders its bindings.
    for (int32 i = 0; i < manager->getKeyCommandCount(); ++i) {
        GKeyCommand* binding = manager->getKeyCommandAt(i);
        CmCString key;
        binding->getKey().toString(key);
        out.push_back(std::string(binding->getCategory().text()) + "/" + binding->getName().text() + "=" + key.text());
    }
    return out;
}

// googletest builds a new fixture for each TEST_F, so each test starts with its own scope and an
// empty log. The manager is fetched through the scope class on every use and is not stored.
class ManagerTest : public ::testing::Test
{
protected:
    GCommandManager* manager() { return ManagerScope::manager(); }
    ManagerScope scope;
    Log log;
};

} // namespace

TEST_F(ManagerTest, TheProcessWideManagerIsItsOwnFirstHandler)
{
    ASSERT_NE(manager(), nullptr);
    EXPECT_EQ(GCommandManager::getInstance(), manager());
    EXPECT_TRUE(manager()->hasHandler(manager()));
    // Masking with the flag leaves any other flags out of the comparison, and the cast gives both
    // sides the same unsigned type.
    EXPECT_EQ(manager()->getFlags() & GCommandManager::kStoreKeyCommands, uint32(GCommandManager::kStoreKeyCommands));
    // Another manager is not the process-wide one and lists no handler.
    auto second = CmRef<GCommandManager>::adopt(new GCommandManager());
    EXPECT_EQ(GCommandManager::getInstance(), manager());
    EXPECT_FALSE(second->hasHandler(second));
}

// Counts the change signals (code 1) of the object it watches.
class ChangeWatcher : public CmObject
{
    CM_CLASS_UNREGISTERED(ChangeWatcher, CmObject)
public:
    void update(CmObject*, int32 code) override
    {
        // Signals with other codes are ignored, so the count moves only on a change.
        if (code == 1)
            ++changes;
    }
    int changes = 0;
};

TEST_F(ManagerTest, RegistersEachCommandOnce)
{
    ChangeWatcher watcher;
    manager()->addDependent(&watcher);
    GCommand* copy = manager()->addCommand("Edit", "Copy", "Copy It");
    ASSERT_NE(copy, nullptr);
    // Adding a command that exists gives back the same object, and the new title is dropped: the
    // next line still reads "Copy It".
    EXPECT_EQ(manager()->addCommand("Edit", "Copy", "Other Title"), copy);
    EXPECT_STREQ(copy->getTitle().text(), "Copy It");
    EXPECT_EQ(manager()->findCommand("Edit", "Copy"), copy);
    EXPECT_EQ(manager()->findCommand("Edit", "Paste"), nullptr);
    EXPECT_EQ(manager()->findCommand("Nowhere", "Copy"), nullptr);
    GCommand* untitled = manager()->addCommand("Tools", "Sort");
    // Without a title the command's name serves as its title.
    EXPECT_STREQ(untitled->getTitle().text(), "Sort");
    ASSERT_EQ(manager()->getCategoryCount(), 2);
    EXPECT_STREQ(manager()->getCategoryAt(0)->getName().text(), "Edit");
    EXPECT_STREQ(manager()->getCategoryAt(1)->getName().text(), "Tools");
    // With two categories the valid indexes are 0 and 1; index 2 is answered with null.
    EXPECT_EQ(manager()->getCategoryAt(2), nullptr);
    // Registration tells the registry's views once, later.
    EXPECT_EQ(watcher.changes, 0);
    // Two commands in two new categories were added above and the watcher has counted nothing yet.
    // Delivering the deferred signals brings a single change for all of them.
    FDependencies::instance()->deliverDeferred(manager());
    EXPECT_EQ(watcher.changes, 1);
    // The watcher is a local object, so it is detached while it still exists and before the
    // registry changes again.
    manager()->removeDependent(&watcher);
    // False here goes with a removal that did take place: the next two lines find neither the
    // category nor its command.
    EXPECT_FALSE(manager()->removeCategory("Tools"));
    EXPECT_EQ(manager()->findCategory("Tools"), nullptr);
    EXPECT_EQ(manager()->findCommand("Tools", "Sort"), nullptr);
}

TEST_F(ManagerTest, TheFirstBindingOfAKeyWins)
{
    manager()->addCommand("Edit", "Copy");
    manager()->addCommand("Edit", "Cut");
    EXPECT_TRUE(manager()->addKeyCommand("Edit", "Copy", kCtrlC));
    EXPECT_FALSE(manager()->addKeyCommand("Edit", "Cut", kCtrlC));
    EXPECT_FALSE(manager()->addKeyCommand("Edit", "Cut", UKeyCode('c', 0, UKeyCode::kCtrl))); // same key
    EXPECT_TRUE(manager()->addKeyCommand("Edit", "Cut", UKeyCode())); // nothing to bind
    // Of the four calls only the first left an entry. The two for Cut with Ctrl+C were refused,
    // and the empty key was accepted without adding anything.
    EXPECT_EQ(bindings(manager()), (std::vector<std::string>{"Edit/Copy=Ctrl+C"}));
    // The lookup uses a lower case 'c' although the binding was made with 'C': the case of the
    // letter does not tell two keys apart.
    GKeyCommand* found = manager()->findKeyCommand(UKeyCode('c', 0, UKeyCode::kCtrl));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->getName().text(), "Copy");
    EXPECT_EQ(manager()->findKeyCommand(kCtrlX), nullptr);
    // A key may be bound to a command that is not registered.
    EXPECT_TRUE(manager()->addKeyCommand("Plug", "Later", kF5));
}

TEST_F(ManagerTest, BindingsStaySortedByCommandAndAreListedPerCommand)
{
    // None of these commands is registered in this test; bindings are kept by category and name
    // alone. The last in sorted order is added first, so that insertion order cannot pass for
    // sorting.
    manager()->addKeyCommand("Tools", "Sort", kF5);
    manager()->addKeyCommand("Edit", "Copy", kCtrlC);
    manager()->addKeyCommand("Edit", "Copy", UKeyCode(0, UKeyCode::kKeyInsert, UKeyCode::kCtrl));
    manager()->addKeyCommand("Edit", "Cut", kCtrlX);
    // Sorted by category, then by name. The two keys of Copy come out in the order in which they
    // were added.
    EXPECT_EQ(bindings(manager()), (std::vector<std::string>{"Edit/Copy=Ctrl+C", "Edit/Copy=Ctrl+Insert",
                                                             "Edit/Cut=Ctrl+X", "Tools/Sort=F5"}));
    CmLinkedList copyKeys;
    EXPECT_TRUE(manager()->getKeyCommands("Edit", "Copy", copyKeys));
    EXPECT_EQ(copyKeys.getCount(), 2);
    // The list is emptied so that the next query does not start with the two keys of Copy in it.
    copyKeys.removeAll();
    EXPECT_FALSE(manager()->getKeyCommands("Edit", "Paste", copyKeys));
    CmCString text;
    EXPECT_TRUE(manager()->getKeyText("Edit", "Copy", text));
    // The text joins all keys of the command with a comma and a space, in binding order.
    EXPECT_STREQ(text.text(), "Ctrl+C, Ctrl+Insert");
    EXPECT_FALSE(manager()->getKeyText("Edit", "Paste", text));
    EXPECT_TRUE(manager()->removeKeyCommandsOf("Edit", "Copy"));
    // The first call took both keys of Copy at once, so the second finds nothing to remove and
    // answers false.
    EXPECT_FALSE(manager()->removeKeyCommandsOf("Edit", "Copy"));
    EXPECT_TRUE(manager()->removeKeyCommand(kF5));
    EXPECT_FALSE(manager()->removeKeyCommand(kF5));
    EXPECT_EQ(bindings(manager()), (std::vector<std::string>{"Edit/Cut=Ctrl+X"}));
}

TEST_F(ManagerTest, PendingBindingsApplyWhenTheCommandArrives)
{
    manager()->addPendingKeyCommand(new GKeyCommand("Plug", "Filter", kF5));
    manager()->addPendingKeyCommand(new GKeyCommand("Plug", "Other", kCtrlX));
    // Pending bindings are held apart from the active ones and do not count as key commands until
    // their command is registered.
    EXPECT_EQ(manager()->getKeyCommandCount(), 0);
    GCommand* filter = manager()->addCommand("Plug", "Filter");
    ASSERT_NE(filter, nullptr);
    // Registering Filter activates only the pending binding with its category and name; Ctrl+X for
    // Other goes on waiting.
    EXPECT_EQ(bindings(manager()), (std::vector<std::string>{"Plug/Filter=F5"}));
    EXPECT_EQ(manager()->getPendingKeyCommandCount(), 2); // they stay pending
    EXPECT_EQ(filter->getDefaultKeyCount(), 0);           // a restored key is no default key
}

TEST_F(ManagerTest, ResetGivesBackExactlyTheDefaultKeys)
{
    // addCommandWithKey records the key as a default of the command besides binding it. The second
    // call for Copy adds another default key and does not replace the first.
    manager()->addCommandWithKey("Edit", "Copy", kCtrlC);
    manager()->addCommandWithKey("Edit", "Copy", UKeyCode(0, UKeyCode::kKeyInsert, UKeyCode::kCtrl));
    manager()->addCommandWithKey("Edit", "Cut", kCtrlX);
    manager()->addCommand("Tools", "Sort");
    // The user's changes: Ctrl+X moves to Sort, Copy loses Ctrl+Ins, a pending binding waits.
    manager()->removeKeyCommand(kCtrlX);
    // This works only because Ctrl+X was freed on the line before; while Cut held it, the first
    // binding would win and the call would be refused.
    manager()->addKeyCommand("Tools", "Sort", kCtrlX);
    manager()->removeKeyCommand(UKeyCode(0, UKeyCode::kKeyInsert, UKeyCode::kCtrl));
    manager()->addPendingKeyCommand(new GKeyCommand("Plug", "Filter", kF5));
    EXPECT_TRUE(manager()->resetKeys());
    // Sort has no default key, so it loses Ctrl+X, which returns to Cut, and Copy has both its
    // keys again. The reset rebuilds the bindings from the defaults and keeps none of the changes.
    EXPECT_EQ(bindings(manager()), (std::vector<std::string>{"Edit/Copy=Ctrl+C", "Edit/Copy=Ctrl+Insert",
                                                             "Edit/Cut=Ctrl+X"}));
    // The pending binding for Filter is dropped by the reset as well, so a command that arrives
    // later would no longer pick it up.
    EXPECT_EQ(manager()->getPendingKeyCommandCount(), 0);
    EXPECT_TRUE(manager()->clearKeyCommands());
    EXPECT_EQ(manager()->getKeyCommandCount(), 0);
}

TEST_F(ManagerTest, DefaultKeyTablesRegisterAndBind)
{
    // The third row names Workspace 1 again and so gives it a second key. The last row has an
    // empty key: its command is registered all the same, but without a default key.
    const GDefaultKeyCommand table[] = {{"Workspaces", "Workspace 1", UKeyCode('1', 0, UKeyCode::kAlt)},
                                        {"Workspaces", "Workspace 2", UKeyCode('2', 0, UKeyCode::kAlt)},
                                        {"Workspaces", "Workspace 1", UKeyCode(0, 44, UKeyCode::kAlt)},
                                        {"Workspaces", "No Key", UKeyCode()}};
    // The row count is passed by hand and has to match the table.
    manager()->addDefaultKeyCommands(table, 4);
    GCommand* first = manager()->findCommand("Workspaces", "Workspace 1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getDefaultKeyCount(), 2);
    ASSERT_NE(manager()->findCommand("Workspaces", "No Key"), nullptr);
    EXPECT_EQ(manager()->findCommand("Workspaces", "No Key")->getDefaultKeyCount(), 0);
    // Alt+F5 stands after Workspace 2 in the table but before it here, because the bindings are
    // sorted by command.
    EXPECT_EQ(bindings(manager()), (std::vector<std::string>{"Workspaces/Workspace 1=Alt+1",
                                                             "Workspaces/Workspace 1=Alt+F5",
                                                             "Workspaces/Workspace 2=Alt+2"}));
}

TEST_F(ManagerTest, TheRegistrationLockRefusesNewCommands)
{
    // Registered before the lock is set, to show below that the lock also refuses a repeated add,
    // which would otherwise return this object.
    GCommand* existing = manager()->addCommand("Edit", "Copy");
    manager()->setRegistrationLocked(true);
    const GDefaultKeyCommand table[] = {{"Workspaces", "Workspace 1", UKeyCode('1', 0, UKeyCode::kAlt)}};
    manager()->addDefaultKeyCommands(table, 1);
    EXPECT_EQ(manager()->addCommand("Tools", "Sort"), nullptr);
    EXPECT_EQ(manager()->addCommand("Edit", "Copy"), nullptr);
    EXPECT_EQ(manager()->addCommandWithKey("Edit", "Copy", kCtrlC), nullptr);
    EXPECT_EQ(manager()->findCommand("Workspaces", "Workspace 1"), nullptr);
    // A refused call leaves nothing half done: the key passed for Copy is neither bound nor, as
    // the next line shows, recorded as a default.
    EXPECT_EQ(manager()->getKeyCommandCount(), 0);
    EXPECT_EQ(existing->getDefaultKeyCount(), 0);
    manager()->setRegistrationLocked(false);
    EXPECT_NE(manager()->addCommand("Tools", "Sort"), nullptr);
}

TEST_F(ManagerTest, RemovingACommandTakesItsBindings)
{
    manager()->addCommandWithKey("Edit", "Copy", kCtrlC);
    manager()->addCommandWithKey("Edit", "Cut", kCtrlX);
    manager()->removeCommand("Edit", "Copy");
    EXPECT_EQ(manager()->findCommand("Edit", "Copy"), nullptr);
    EXPECT_EQ(bindings(manager()), (std::vector<std::string>{"Edit/Cut=Ctrl+X"}));
    // An unknown name and an unknown category are both ignored. The second call names Cut, which
    // exists under Edit, and must not touch it.
    manager()->removeCommand("Edit", "Missing");
    manager()->removeCommand("Nowhere", "Cut");
    EXPECT_NE(manager()->findCommand("Edit", "Cut"), nullptr);
    manager()->removeAll();
    EXPECT_EQ(manager()->getCategoryCount(), 0);
    EXPECT_EQ(manager()->getKeyCommandCount(), 0);
}

TEST_F(ManagerTest, RenamingMovesTheBindings)
{
    // The names are picked so that the rename changes the order: Zeta sorts after Beta, while
    // Alpha sorts before it.
    manager()->addCommandWithKey("Macro", "Zeta", kF5);
    manager()->addCommandWithKey("Macro", "Beta", kCtrlC);
    manager()->renameCommand("Macro", "Zeta", "Alpha");
    GCommand* renamed = manager()->findCommand("Macro", "Alpha");
    ASSERT_NE(renamed, nullptr);
    // The command was added without a title, so its title was its name, and it follows the rename.
    EXPECT_STREQ(renamed->getTitle().text(), "Alpha");
    EXPECT_EQ(manager()->findCommand("Macro", "Zeta"), nullptr);
    // The bindings follow the new name and keep the sorted order.
    EXPECT_EQ(bindings(manager()), (std::vector<std::string>{"Macro/Alpha=F5", "Macro/Beta=Ctrl+C"}));
}

// Firing by key: which keys count as taken.
struct KeyCase
{
    const char* label;
    UKeyCode pressed;
    bool registered;     // the bound command is registered
    int32 handlerAnswer; // the chain's answer to the command
    // The expected answer of executeKeyCommand. It is kept apart from fired, since a key can be
    // taken although no handler sees a command.
    bool taken;
    bool fired;
};

class ManagerKeys : public ::testing::TestWithParam<KeyCase>
{
protected:
    ManagerScope scope;
};

TEST_P(ManagerKeys, ExecuteKeyCommand)
{
    const KeyCase& c = GetParam();
    GCommandManager* manager = ManagerScope::manager();
    Log log;
    ScriptedHandler handler(&log, "H", c.handlerAnswer);
    scope.addHandler(&handler);
    // Both keys lead to the same command, so the Ctrl and Alt cases differ only in the modifier.
    manager->addKeyCommand("Tools", "Sort", UKeyCode('S', 0, UKeyCode::kCtrl));
    manager->addKeyCommand("Tools", "Sort", UKeyCode('S', 0, UKeyCode::kAlt));
    // The bindings are made first and do not need the command, so an unregistered case leaves a
    // key that is bound but has nothing to run.
    if (c.registered)
        manager->addCommand("Tools", "Sort");
    EXPECT_EQ(manager->executeKeyCommand(c.pressed), c.taken);
    // The handler logs what it is sent, so an empty log means that the command never reached the
    // chain.
    EXPECT_EQ(!log.empty(), c.fired);
    if (c.fired) {
        ASSERT_NE(handler.lastAction, nullptr);
        // In the "Done" case a lower case 's' is pressed while 'S' is bound, and the action must
        // carry the code of the pressed key, not the bound one.
        EXPECT_EQ(handler.lastAction->getInt("KeyCommand"), int64(c.pressed.pack())); // as pressed
    }
}

// A bound key counts as taken even when its command is not registered or fails with -1. Only an
// answer of 0 gives the key back, and with Alt held even that does not: the same command and
// answer yield false for Ctrl+S and true for Alt+S.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManagerKeys,
    ::testing::Values(KeyCase{"CtrlAlone", UKeyCode(0, 55, UKeyCode::kCtrl), true, 1, false, false},
                      KeyCase{"ShiftAlone", UKeyCode(0, 54, UKeyCode::kShift), true, 1, false, false},
                      KeyCase{"Unbound", UKeyCode('Q', 0, UKeyCode::kCtrl), true, 1, false, false},
                      KeyCase{"BoundButNotRegistered", UKeyCode('S', 0, UKeyCode::kCtrl), false, 1, true, false},
                      KeyCase{"Done", UKeyCode('s', 0, UKeyCode::kCtrl), true, 1, true, true},
                      KeyCase{"Failed", UKeyCode('S', 0, UKeyCode::kCtrl), true, -1, true, true},
                      KeyCase{"NotTakenWithoutAlt", UKeyCode('S', 0, UKeyCode::kCtrl), true, 0, false, true},
                      KeyCase{"NotTakenWithAlt", UKeyCode('S', 0, UKeyCode::kAlt), true, 0, true, true}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

TEST_F(ManagerTest, HandlersAreListedOnceInOrder)
{
    ScriptedHandler first(&log, "A", 0);
    ScriptedHandler second(&log, "B", 1);
    scope.addHandler(&first);
    scope.addHandler(&second);
    // The handler is already listed, so this neither adds a second entry nor moves it: the log
    // below shows A asked once and still before B.
    manager()->addHandler(&first);
    GAction action("Tools", "Sort");
    // A answers 0, which passes the action on; B answers 1, which ends the search and becomes the
    // result.
    EXPECT_EQ(action.interpret(), 1);
    EXPECT_EQ(log, (Log{"A:Interpret Tools/Sort", "B:Interpret Tools/Sort"}));
    manager()->removeHandler(&first);
    EXPECT_FALSE(manager()->hasHandler(&first));
    log.clear();
    action.interpret();
    EXPECT_EQ(log, (Log{"B:Interpret Tools/Sort"}));
}

TEST_F(ManagerTest, AHandlerThatLeavesDuringTheSearchEndsItsTurn)
{
    ScriptedHandler first(&log, "A", 0);
    ScriptedHandler second(&log, "B", 0);
    ScriptedHandler third(&log, "C", 1);
    scope.addHandler(&first);
    scope.addHandler(&second);
    scope.addHandler(&third);
    // A takes B out of the list while the chain is being walked. B must then be skipped although
    // its turn was next, and C must still be reached, which the log of A and C confirms.
    first.onMessage = [this, &second](FMessage&) { manager()->removeHandler(&second); };
    GAction action("Tools", "Sort");
    EXPECT_EQ(action.interpret(), 1);
    EXPECT_EQ(log, (Log{"A:Interpret Tools/Sort", "C:Interpret Tools/Sort"}));
}

// The manager answers the alternate key-set toggle by name in any category.
struct ToggleCase
{
    const char* label;
    const char* category;
    const char* name;
    int loader; // 0 none, 1 loads a set, 2 finds none
    int32 canAnswer;
    int32 interpretAnswer;
};

class ManagerToggle : public ::testing::TestWithParam<ToggleCase>
{
protected:
    ManagerScope scope;
};

TEST_P(ManagerToggle, AnswersTheToggleCommand)
{
    const ToggleCase& c = GetParam();
    // Static, so that the loaders below can count their calls without capturing anything. It
    // outlives a single case and is therefore set back to zero on the next line.
    static int loads;
    loads = 0;
    // Both loaders count the call; they differ in the comparison, so the first answers true (1 >
    // 0) and the second false (1 < 0). With loader 0 nothing is set, and the case relies on no
    // loader being left from an earlier one.
    if (c.loader == 1)
        GCommandManager::setAlternateKeySetLoader([](GCommandManager&) { return ++loads > 0; });
    else if (c.loader == 2)
        GCommandManager::setAlternateKeySetLoader([](GCommandManager&) { return ++loads < 0; });
    GAction action(c.category, c.name);
    FMessage question("CanInterpret");
    question.setObject("Action", &action, false);
    // The question is answered by the command's name alone, so it gives 1 even when there is no
    // loader and running the command will fail.
    EXPECT_EQ(dispatchCommandMessage(question), c.canAnswer);
    // 1 means that a set was loaded, -1 that the command was recognised but no set came of it, and
    // 0 that the manager left the action to others.
    EXPECT_EQ(action.interpret(), c.interpretAnswer);
    // One call after both the question and the run shows that asking does not load anything.
    EXPECT_EQ(loads, c.loader ? 1 : 0);
}

// The last case uses only the beginning of the command's name, which must not match.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManagerToggle,
    ::testing::Values(ToggleCase{"Loads", "Edit", "Toggle Alternate Key Commands", 1, 1, 1},
                      ToggleCase{"AnyCategory", "Whatever", "Toggle Alternate Key Commands", 1, 1, 1},
                      ToggleCase{"NoSetFound", "Edit", "Toggle Alternate Key Commands", 2, 1, -1},
                      ToggleCase{"NoLoader", "Edit", "Toggle Alternate Key Commands", 0, 1, -1},
                      ToggleCase{"OtherCommand", "Edit", "Toggle", 0, 0, 0}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.label); });

TEST_F(ManagerTest, EditorInterpretGoesToTheFirstHandlerThatClaimsTheAction)
{
    // Answers "EditorCanInterpret" with its claim.
    struct Claim : ScriptedHandler
    {
        // The base class gets -1 as its answer to Interpret, so a claimer fails until the test
        // changes interpretAnswer.
        Claim(Log* log, const char* tag, int32 claim) : ScriptedHandler(log, tag, -1), claim(claim) {}
        int32 handleMessage(FMessage& message) override
        {
            // The base class runs first for every message so that the question is logged too; only
            // then is its answer to the question replaced by the claim.
            int32 answer = ScriptedHandler::handleMessage(message);
            return message.isNamed("EditorCanInterpret") ? claim : answer;
        }
        int32 claim;
    };
    ScriptedHandler passive(&log, "A", 1); // answers 0 to the question
    Claim refuser(&log, "R", -1);          // a refusal does not end the search
    Claim claimer(&log, "C", 1);
    scope.addHandler(&passive);
    scope.addHandler(&refuser);
    scope.addHandler(&claimer);
    GAction action("Edit", "Cut");
    FMessage message("Interpret");
    EXPECT_FALSE(manager()->editorInterpret(nullptr, message)); // no action: nothing asked
    EXPECT_TRUE(log.empty());
    message.setObject("Action", &action, false);
    // The claimer gets the action and answers -1, which editorInterpret reports as false, the same
    // result as when no handler claims it.
    EXPECT_FALSE(manager()->editorInterpret(nullptr, message)); // claimed, but the claimer failed
    // All handlers are asked in order up to the one that claims; the message itself then goes to
    // that one alone, so A and R never see Interpret.
    EXPECT_EQ(log, (Log{"A:EditorCanInterpret Edit/Cut", "R:EditorCanInterpret Edit/Cut",
                        "C:EditorCanInterpret Edit/Cut", "C:Interpret Edit/Cut"}));
    claimer.interpretAnswer = 1;
    EXPECT_TRUE(manager()->editorInterpret(nullptr, message));
    claimer.claim = 0;
    // The successful call before this logged its own entries; without clearing them the count
    // below would cover more than the last call.
    log.clear();
    EXPECT_FALSE(manager()->editorInterpret(nullptr, message));
    EXPECT_EQ(log.size(), 3u); // asked all three, gave the message to none
}
