// Commands and key commands: construction, switching off, the standard and macro-step rules, firing
// through the dispatch chain (profile report, last command, key attribute, inactive commands), menu
// messages, values that fire, and the binary form of a key command.
#include "app/UApplication.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GKeyCommand.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cmdtest::ManagerScope;
using cmdtest::ScriptedHandler;

namespace {

// Checks single commands, command categories and key commands, mostly by firing a command and
// comparing logs. A fired command goes to the scripted handler first and, when that answers 0, on
// to the application, which keeps a log of its own and a list of profile reports. The handler
// writes to the fixture's log, so a test can tell which link of the chain was reached. Tests of
// plain data, such as defaults, ordering and the binary form, need no application and use no
// fixture.
typedef std::vector<std::string> Log;

// An application that records its usage-profile reports and answers commands as the test says.
class ProfilingApplication : public UApplication
{
    CM_CLASS_UNREGISTERED(ProfilingApplication, UApplication)
public:
    ProfilingApplication() : UApplication(UController::kHiddenFrame, uctest::processAppName("GCommandTestApp"), 0) {}
    void profileAction(const char* category, const char* name, int32 count) override
    {
        profile.push_back(std::string(category) + "|" + name + "|" + std::to_string(count));
    }
    // Only the two command messages are intercepted; the rest keeps the normal application
    // behaviour. With the default answer of 0 the application counts as not having handled the
    // command.
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("Interpret") || message.isNamed("CanInterpret")) {
            log.push_back(cmdtest::describe("App", message));
            return answer;
        }
        return UApplication::handleMessage(message);
    }
    Log profile;
    Log log;
    int32 answer = 0;
};

// The manager scope is a member, so it exists before SetUp creates the application and is still
// there when TearDown destroys it.
class CommandFixture : public ::testing::Test
{
protected:
    void SetUp() override { app = new ProfilingApplication(); }
    void TearDown() override
    {
        // The application is ended through destroy instead of a reference count, and the pointer
        // is cleared because the object is gone afterwards.
        app->destroy(1);
        app = nullptr;
    }
    ManagerScope scope;
    ProfilingApplication* app = nullptr;
    Log log;
};

} // namespace

TEST(GCommand, ConstructionDefaults)
{
    auto titled = CmRef<GCommand>::adopt(new GCommand("Edit", "Copy", "Copy Selection"));
    EXPECT_STREQ(titled->getTitle().text(), "Copy Selection");
    EXPECT_EQ(titled->getFlags(), 3u);
    EXPECT_TRUE(titled->isActive());
    auto untitled = CmRef<GCommand>::adopt(new GCommand("Edit", "Copy"));
    EXPECT_STREQ(untitled->getTitle().text(), "Copy"); // the name, through the translator
    EXPECT_EQ(untitled->getDefaultKeyCount(), 0);

    auto keyed = CmRef<GCommand>::adopt(new GCommand("Edit", "Copy", UKeyCode('C', 0, UKeyCode::kCtrl)));
    ASSERT_EQ(keyed->getDefaultKeyCount(), 1);
    EXPECT_EQ(keyed->getDefaultKey(0).character, 'C');
    // An index past the last default key gives an empty key code, which packs to 0, instead of
    // failing.
    EXPECT_EQ(keyed->getDefaultKey(5).pack(), 0u);
    // Ctrl alone, with neither a character nor a key code, is no key: the constructor stores none,
    // and addDefaultKey refuses an empty code with false.
    auto noKey = CmRef<GCommand>::adopt(new GCommand("Edit", "Copy", UKeyCode(0, 0, UKeyCode::kCtrl)));
    EXPECT_EQ(noKey->getDefaultKeyCount(), 0);
    EXPECT_FALSE(noKey->addDefaultKey(UKeyCode()));
    EXPECT_TRUE(noKey->addDefaultKey(UKeyCode(0, UKeyCode::kKeyF1, 0)));
    EXPECT_EQ(noKey->getDefaultKeyCount(), 1);

    GCommand copy;
    // A new command has flags 3, so the 1 found in the copy can only have come from the source
    // through the assignment.
    keyed->setFlags(1);
    copy = *keyed;
    EXPECT_STREQ(copy.getCategory().text(), "Edit");
    EXPECT_STREQ(copy.getName().text(), "Copy");
    EXPECT_EQ(copy.getDefaultKeyCount(), 1);
    EXPECT_EQ(copy.getFlags(), 1u);
}

struct ActiveCase
{
    const char* category;
    const char* name;
    uint32 flags;
    bool canDeactivate;
    // What isActive answers after setActive(false); in the cases below it is the opposite of
    // canDeactivate.
    bool activeAfterSwitchOff;
};

class GCommandActive : public ::testing::TestWithParam<ActiveCase>
{
};

TEST_P(GCommandActive, OnlySwitchableCommandsGoOff)
{
    const ActiveCase& c = GetParam();
    auto command = CmRef<GCommand>::adopt(new GCommand(c.category, c.name));
    command->setFlags(c.flags);
    EXPECT_EQ(command->canDeactivate(), c.canDeactivate);
    // For a command that cannot be deactivated this call is silently ignored, so the caller gets
    // no error and the command stays on.
    command->setActive(false);
    EXPECT_EQ(command->isActive(), c.activeAfterSwitchOff);
    command->setActive(true);
    EXPECT_TRUE(command->isActive());
}

// The first three commands refuse in spite of flags 3, so the names decide there. Edit/Delete goes
// off although Edit/Cut does not, which shows that the category alone is not the rule. Tools/Sort
// goes off with flags 3 but not with flags 1, so the bit of value 2 is needed as well.
INSTANTIATE_TEST_SUITE_P(Cases, GCommandActive,
                         ::testing::Values(ActiveCase{"Edit", "Cut", 3, false, true},
                                           ActiveCase{"File", "Key Commands", 3, false, true},
                                           ActiveCase{"File", "Save As", 3, false, true},
                                           ActiveCase{"Tools", "Sort", 3, true, false},
                                           ActiveCase{"Edit", "Delete", 3, true, false},
                                           ActiveCase{"Tools", "Sort", 1, false, true}));

TEST(GCommand, MacroStepRuleIsCaseSensitive)
{
    struct Case
    {
        const char* category;
        const char* name;
        bool allowed;
    };
    // Category and name must both match exactly: Undo is refused in Edit but allowed in Macro, and
    // a change of case in either part lifts the ban.
    const Case cases[] = {{"Edit", "Undo", false}, {"Edit", "Redo", false}, {"Edit", "undo", true},
                          {"edit", "Redo", true},  {"Edit", "Copy", true},  {"Macro", "Undo", true}};
    for (const Case& c : cases)
        EXPECT_EQ(GCommand::canBeMacroStep(c.category, c.name), c.allowed) << c.category << "/" << c.name;
}

TEST_F(CommandFixture, FiringSendsAnActionAndReportsToTheProfile)
{
    ScriptedHandler handler(&log, "H", 1);
    scope.addHandler(&handler);
    auto command = CmRef<GCommand>::adopt(new GCommand("Tools", "Sort", "Sort Items"));
    // The result is the handler's own answer. The profile report puts GCommandFire- before the
    // category and counts one firing.
    EXPECT_EQ(command->execute(0), 1);
    EXPECT_EQ(log, (Log{"H:Interpret Tools/Sort"}));
    EXPECT_EQ(app->profile, (Log{"GCommandFire-Tools|Sort|1"}));
    ASSERT_NE(handler.lastAction, nullptr);
    EXPECT_STREQ(handler.lastAction->getDescription().text(), "Sort Items");
    EXPECT_EQ(handler.lastAction->getInt("KeyCommand"), 0); // fired by a call: no key

    // A key travels into execute as its packed number and must come out of the action's KeyCommand
    // attribute unchanged.
    const UKeyCode key('S', 0, UKeyCode::kCtrl | UKeyCode::kShift);
    command->setTitle("");
    EXPECT_EQ(command->execute(int32(key.pack())), 1);
    EXPECT_EQ(handler.lastAction->getInt("KeyCommand"), int64(key.pack()));
    EXPECT_STREQ(handler.lastAction->getDescription().text(), "Sort"); // no title: the name
}

TEST_F(CommandFixture, TheChainsAnswerIsTheCommandsAnswer)
{
    // Answering 0 means not handled, which lets the command travel on to the application; both
    // logs then hold one line.
    ScriptedHandler handler(&log, "H", 0);
    scope.addHandler(&handler);
    auto command = CmRef<GCommand>::adopt(new GCommand("Tools", "Sort"));
    // A refusal by the last link is passed back as it is and not turned into 0 or 1.
    app->answer = -1;
    EXPECT_EQ(command->execute(0), -1);
    EXPECT_EQ(log, (Log{"H:Interpret Tools/Sort"}));
    EXPECT_EQ(app->log, (Log{"App:Interpret Tools/Sort"}));
    app->answer = 0;
    EXPECT_EQ(command->execute(0), 0);
}

TEST_F(CommandFixture, AnInactiveCommandFiresNothing)
{
    ScriptedHandler handler(&log, "H", 1);
    scope.addHandler(&handler);
    auto command = CmRef<GCommand>::adopt(new GCommand("Tools", "Sort"));
    command->setActive(false);
    // The result is the same -1 that a refusing chain would give, but here neither handler nor
    // application is asked and no profile report is made.
    EXPECT_EQ(command->execute(0), -1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(app->profile.empty());
    EXPECT_TRUE(app->log.empty());
}

TEST_F(CommandFixture, TheLastCommandSkipsFileCommandsAndTheKeyEditor)
{
    ScriptedHandler handler(&log, "H", 1);
    scope.addHandler(&handler);
    struct Case
    {
        const char* category;
        const char* name;
        const char* lastAfter; // "category/name" of the last command afterwards
    };
    // The rows depend on their order, because the last command carries over from one to the next.
    // Edit/Copy is set first, the next two must leave it in place, and Tools/Sort shows that it
    // can still be replaced.
    const Case cases[] = {{"Edit", "Copy", "Edit/Copy"},
                          {"File", "Save", "Edit/Copy"},
                          {"Window", "Key Commands", "Edit/Copy"},
                          {"Tools", "Sort", "Tools/Sort"}};
    for (const Case& c : cases) {
        auto command = CmRef<GCommand>::adopt(new GCommand(c.category, c.name));
        command->setActive(false); // even an inactive command becomes the last one
        command->execute(0);
        const GCommand& last = GCommand::getLastCommand();
        EXPECT_EQ(std::string(last.getCategory().text()) + "/" + last.getName().text(), c.lastAfter)
            << c.category << "/" << c.name;
    }
}

TEST_F(CommandFixture, MenuMessagesFireAndAsk)
{
    // The third argument answers Interpret and the fourth CanInterpret, so at first the command
    // can be fired but is reported as unavailable.
    ScriptedHandler handler(&log, "H", 1, -1);
    scope.addHandler(&handler);
    CmString item("menu item");
    std::vector<CmObject*> itemsSeen;
    // The hook sees the action while the question is being asked. The menu item hangs on it as
    // CommandMenuItem, and its count must still be 1 because it is a stack object that the action
    // only borrows.
    handler.onMessage = [&itemsSeen, &item](FMessage& message) {
        if (message.isNamed("CanInterpret")) {
            GAction* action = cmCast<GAction>(message.getObject("Action"));
            itemsSeen.push_back(action->getObject("CommandMenuItem"));
            EXPECT_EQ(item.getRefCount(), 1); // not counted
        }
    };
    auto command = CmRef<GCommand>::adopt(new GCommand("Tools", "Sort"));
    FMessage canSelect("MenuCanSelect");
    canSelect.setObject("MenuItem", &item, false);
    EXPECT_EQ(command->handleMessage(canSelect), -1);
    handler.canAnswer = 1;
    EXPECT_EQ(command->handleMessage(canSelect), 1);
    // Asking directly without an item puts the same question to the chain, so the third recorded
    // entry is null.
    EXPECT_TRUE(command->canExecute(nullptr));
    EXPECT_EQ(itemsSeen, (std::vector<CmObject*>{&item, &item, nullptr}));
    handler.onMessage = nullptr;
    log.clear();
    FMessage select("MenuSelect");
    handler.interpretAnswer = 0; // the item counts as chosen whatever the chain answers
    EXPECT_EQ(command->handleMessage(select), 1);
    EXPECT_EQ(log, (Log{"H:Interpret Tools/Sort"}));
    // A message that is neither of the two menu messages is left unhandled with 0.
    FMessage other("Idle");
    EXPECT_EQ(command->handleMessage(other), 0);
}

TEST_F(CommandFixture, AValueThatTurnsOnFiresItsCommand)
{
    ScriptedHandler handler(&log, "H", 1);
    scope.addHandler(&handler);
    auto command = CmRef<GCommand>::adopt(new GCommand("Tools", "Sort"));
    auto value = CmRef<UValue>::adopt(new UValue());
    // An update from a value that is off is ignored, so the log stays empty until the value
    // becomes 1.
    value->setValue(0);
    command->update(value, 1);
    EXPECT_TRUE(log.empty());
    value->setValue(1);
    command->update(value, 1);
    command->update(value, 1); // every update while on fires again
    EXPECT_EQ(log, (Log{"H:Interpret Tools/Sort", "H:Interpret Tools/Sort"}));
    // The sender must be a UValue; an update from another kind of object fires nothing, and the
    // log stays at two lines.
    CmString notAValue("x");
    command->update(&notAValue, 1);
    EXPECT_EQ(log.size(), 2u);
}

TEST(GCommandCategory, KeepsItsCommandsInOrder)
{
    auto category = CmRef<GCommandCategory>::adopt(new GCommandCategory("Tools"));
    EXPECT_STREQ(category->getName().text(), "Tools");
    EXPECT_STREQ(category->getTitle().text(), "Tools");
    GCommand* sort = new GCommand("Tools", "Sort");
    // This second reference keeps the command alive after its removal. The count goes from 1 at
    // creation to 2 here; the category takes over the first reference and gives it up on removal,
    // which leaves 1.
    CmRef<GCommand> watch(sort);
    category->addCommand(sort);
    category->addCommand(new GCommand("Tools", "Find"));
    EXPECT_EQ(category->getCommandCount(), 2);
    EXPECT_EQ(category->getCommandAt(0), sort);
    EXPECT_STREQ(category->getCommandAt(1)->getName().text(), "Find");
    EXPECT_EQ(category->getCommandAt(2), nullptr);
    EXPECT_EQ(category->findCommand("Sort"), sort);
    EXPECT_EQ(category->findCommand("Missing"), nullptr);
    EXPECT_TRUE(category->removeCommand(sort));
    EXPECT_EQ(watch->getRefCount(), 1);
    // The command is no longer in the category, so a second removal reports false and changes
    // nothing.
    EXPECT_FALSE(category->removeCommand(sort));
}

TEST(GKeyCommand, StoresLettersUpperCasedAndComparesByCommand)
{
    auto save = CmRef<GKeyCommand>::adopt(new GKeyCommand("File", "Save", UKeyCode('s', 0, UKeyCode::kCtrl)));
    EXPECT_EQ(save->getKey().character, 'S');
    // The packed key is the normalized form, so the expected number is taken from a normalized
    // code and not from the raw one.
    UKeyCode normal('S', 0, UKeyCode::kCtrl);
    normal.normalize();
    EXPECT_EQ(save->getPackedKey(), normal.pack());
    auto other = CmRef<GKeyCommand>::adopt(new GKeyCommand("File", "Save", UKeyCode(0, UKeyCode::kKeyF1, 0)));
    auto open = CmRef<GKeyCommand>::adopt(new GKeyCommand("File", "Open", UKeyCode('o', 0, UKeyCode::kCtrl)));
    auto edit = CmRef<GKeyCommand>::adopt(new GKeyCommand("Edit", "Undo", UKeyCode('z', 0, UKeyCode::kCtrl)));
    // The key plays no part in equality: Ctrl+S and F1 are equal here because both belong to
    // File/Save.
    EXPECT_TRUE(save->isEqual(other));
    EXPECT_FALSE(save->isEqual(open));
    EXPECT_EQ(save->compare(other), 0);
    EXPECT_GT(save->compare(open), 0);   // Save after Open
    // The category is compared before the name. By name alone Open would come before Undo and the
    // sign would be reversed.
    EXPECT_GT(open->compare(edit), 0);   // File after Edit
    EXPECT_LT(edit->compare(save), 0);
}

TEST(GKeyCommand, BinaryFormRoundTripsAndRefusesShortData)
{
    // A key without a character shows that the key code and the modifier are stored in their own
    // right.
    auto written = CmRef<GKeyCommand>::adopt(
        new GKeyCommand("Edit", "Paste", UKeyCode(0, UKeyCode::kKeyInsert, UKeyCode::kShift)));
    auto stream = cmNew<FMemoryStream>();
    {
        FObjectArchive writer(stream, true);
        EXPECT_TRUE(written->save(writer));
    }
    // The full length is kept so that the stream can later be cut by exactly one byte.
    const int64 full = stream->getSize();
    stream->rewind();
    GKeyCommand read;
    {
        FObjectArchive reader(stream, false);
        EXPECT_TRUE(read.load(reader));
    }
    EXPECT_STREQ(read.getCategory().text(), "Edit");
    EXPECT_STREQ(read.getName().text(), "Paste");
    EXPECT_EQ(read.getKey().keyCode, UKeyCode::kKeyInsert);
    EXPECT_EQ(read.getKey().modifiers, UKeyCode::kShift);
    EXPECT_EQ(read.getPackedKey(), written->getPackedKey());

    stream->setSize(full - 1); // the modifier byte is missing
    stream->rewind();
    // A fresh object is loaded, so nothing left over from the successful read can hide the
    // failure. The data is intact up to its last byte, which means load has to check its final
    // read too.
    GKeyCommand truncated;
    FObjectArchive reader(stream, false);
    EXPECT_FALSE(truncated.load(reader));
}
