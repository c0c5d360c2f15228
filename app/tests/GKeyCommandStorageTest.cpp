// Key commands in the settings store: the "KeyCommands" object (categories with each command's key
// texts, then the macros), how a restore merges it with the registered commands and their defaults, the
// settings file "Key Commands" that carries bindings from one run to the next, and the older binary form
// read once from "Key Commands.bin".
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommandFiles.h"
#include "app/commands/GMacroCommand.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/tests/OwnProgramFolder.h"
#include "platform/UAlert.h"
#include "ui/platform/input/UController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using keytest::bindingsOf;
using keytest::ctrl;
using keytest::keyOf;

namespace {

typedef std::vector<std::string> Texts;

// A command entry for a restore: "Name" and the keys (none, one text, or a list).
FAttributes* commandEntry(const char* name, const Texts& keys, bool asList = false)
{
    FAttributes* entry = new FAttributes();
    if (name)
        entry->setCString("Name", name, true);
    if (keys.size() == 1 && !asList)
        entry->setCString("Key", keys[0].c_str(), true);
    else
        for (const std::string& key : keys)
            entry->addToStringList("Key", key.c_str(), true);
    return entry;
}

FAttributes* categoryEntry(const char* name, std::initializer_list<FAttributes*> commands)
{
    FAttributes* entry = new FAttributes();
    if (name)
        entry->setCString("Name", name, true);
    for (FAttributes* command : commands)
        entry->addSubAttributes("Commands", command);
    return entry;
}

FAttributes* macroEntry(const char* name, std::initializer_list<std::pair<const char*, const char*>> steps)
{
    FAttributes* entry = new FAttributes();
    entry->setCString("Name", name, true);
    for (const auto& step : steps) {
        FAttributes* stepEntry = new FAttributes();
        stepEntry->setCString("Category", step.first, true);
        stepEntry->setCString("Name", step.second, true);
        entry->addSubAttributes("Commands", stepEntry);
    }
    return entry;
}

// The names of a sub-attribute list's entries.
Texts namesOf(FAttributes& attributes, const char* list)
{
    Texts names;
    attributes.resetList(list);
    while (FAttributes* entry = attributes.getNextSubAttributes(list)) {
        CmCString name;
        entry->getString("Name", name);
        names.push_back(name.text());
        entry->release();
    }
    attributes.resetList(list);
    return names;
}

// The steps of the macro as "category/name".
Texts stepsOf(GMacroCommand* macro)
{
    Texts steps;
    for (int32 i = 0; macro && i < macro->getStepCount(); ++i)
        steps.push_back(std::string(macro->getStepAt(i)->getCategory().text()) + "/" + macro->getStepAt(i)->getName().text());
    return steps;
}

class KeyStorage : public keytest::KeyStoreFixture
{
protected:
    // The registry of a program: commands with their default keys.
    void registerDefaults()
    {
        manager()->addCommandWithKey("Edit", "Copy", ctrl('C'));
        manager()->addCommandWithKey("Edit", "Cut", ctrl('X'));
        manager()->addCommandWithKey("Edit", "Paste", ctrl('V'));
        manager()->addCommandWithKey("Edit", "Paste", UKeyCode(0, UKeyCode::kKeyInsert, UKeyCode::kShift));
        manager()->addCommand("Tools", "Plain");
    }
};

// The older file lies beside the program, where every program started meanwhile would read it (and delete
// it): these run in a copy of the test program in a folder of its own (app_tests_own_folder).
class KeyStorageBesideTheProgram : public KeyStorage
{
protected:
    void SetUp() override
    {
        KeyStorage::SetUp();
        const std::string refused = ownfolder::refusal("app_tests_own_folder");
        ASSERT_TRUE(refused.empty()) << refused;
    }
};

} // namespace

TEST_F(KeyStorage, TheStoredObjectListsEveryCommandWithItsKeysThenTheMacros)
{
    registerDefaults();
    GMacroCommand* macro = manager()->addMacro("Twice", nullptr);
    macro->addStep("Edit", "Copy");
    macro->addStep("Edit", "Paste");
    manager()->addKeyCommand("Macro", "Twice", keyOf("Alt+T"));

    auto attributes = cmNew<FAttributes>();
    ASSERT_TRUE(manager()->storeAttributes(*attributes));
    EXPECT_EQ((Texts{"Edit", "Tools", "Macro"}), namesOf(*attributes, "Categories"));
    attributes->resetList("Categories");
    auto edit = CmRef<FAttributes>::adopt(attributes->getNextSubAttributes("Categories"));
    EXPECT_EQ((Texts{"Copy", "Cut", "Paste"}), namesOf(*edit, "Commands"));
    edit->resetList("Commands");
    auto copy = CmRef<FAttributes>::adopt(edit->getNextSubAttributes("Commands"));
    CmCString text;
    EXPECT_TRUE(copy->getString("Key", text)) << "one key is a text";
    EXPECT_STREQ("Ctrl+C", text.text());
    edit->getNextSubAttributes("Commands")->release();
    auto paste = CmRef<FAttributes>::adopt(edit->getNextSubAttributes("Commands"));
    EXPECT_FALSE(paste->getString("Key", text)) << "two keys are a list";
    EXPECT_EQ(2, paste->getListCount("Key"));
    auto tools = CmRef<FAttributes>::adopt(attributes->getNextSubAttributes("Categories"));
    tools->resetList("Commands");
    auto plain = CmRef<FAttributes>::adopt(tools->getNextSubAttributes("Commands"));
    EXPECT_FALSE(plain->hasMember("Key")) << "a command without keys stores only its name";

    EXPECT_EQ((Texts{"Twice"}), namesOf(*attributes, "Macros"));
    attributes->resetList("Macros");
    auto twice = CmRef<FAttributes>::adopt(attributes->getNextSubAttributes("Macros"));
    EXPECT_EQ(2, twice->getListCount("Commands"));

    // Without macro support there is no "Macros".
    manager()->setMacroSupport(false);
    auto without = cmNew<FAttributes>();
    manager()->storeAttributes(*without);
    EXPECT_FALSE(without->hasMember("Macros"));
}

TEST_F(KeyStorage, ARestoreReplacesTheKeysOfTheListedCommandsOnly)
{
    registerDefaults();
    auto stored = cmNew<FAttributes>();
    stored->addSubAttributes("Categories",
                             categoryEntry("Edit", {commandEntry("Copy", {}), commandEntry("Cut", {"Ctrl+V"}),
                                                    commandEntry("Paste", {"Ctrl+P", "Alt+P"}, true)}));
    ASSERT_TRUE(manager()->restoreAttributes(*stored));
    EXPECT_EQ((Texts{"Edit/Cut=Ctrl+V", "Edit/Paste=Ctrl+P", "Edit/Paste=Alt+P"}), bindingsOf(*manager()))
        << "Copy lost its default key, Ctrl+V moved from Paste to Cut, Paste took its two stored keys";

    // A command the object does not list keeps its keys; an entry without a name ends the key part.
    manager()->addKeyCommand("Tools", "Plain", keyOf("F5"));
    auto partial = cmNew<FAttributes>();
    partial->addSubAttributes("Categories", categoryEntry("Edit", {commandEntry("Cut", {"Ctrl+X"}),
                                                                   commandEntry(nullptr, {"Ctrl+Q"}),
                                                                   commandEntry("Copy", {"Ctrl+C"})}));
    partial->addSubAttributes("Categories", categoryEntry("Tools", {commandEntry("Plain", {})}));
    EXPECT_TRUE(manager()->restoreAttributes(*partial));
    EXPECT_EQ((Texts{"Edit/Cut=Ctrl+X", "Edit/Paste=Ctrl+P", "Edit/Paste=Alt+P", "Tools/Plain=F5"}),
              bindingsOf(*manager()));
}

TEST_F(KeyStorage, BindingsOfCommandsNotYetRegisteredWaitOnlyFromTheFirstRestore)
{
    registerDefaults();
    auto stored = cmNew<FAttributes>();
    stored->addSubAttributes("Categories", categoryEntry("Plugin", {commandEntry("Late", {"Ctrl+L"})}));
    manager()->restoreAttributes(*stored);
    EXPECT_EQ(1, manager()->getPendingKeyCommandCount());
    manager()->restoreAttributes(*stored);
    EXPECT_EQ(1, manager()->getPendingKeyCommandCount()) << "the second restore finds pending bindings";
    manager()->addCommand("Plugin", "Late");
    EXPECT_NE(nullptr, manager()->findKeyCommand(keyOf("Ctrl+L")));
}

TEST_F(KeyStorage, StoredMacrosReplaceTheStepsOfTheirNameWithoutUnregisteredOrCircularSteps)
{
    registerDefaults();
    GMacroCommand* old = manager()->addMacro("Mine", nullptr);
    old->addStep("Edit", "Cut");
    GMacroCommand* outer = manager()->addMacro("Outer", nullptr);
    outer->appendCommand(old);
    outer->addStep("Edit", "Paste");
    manager()->addKeyCommand("Macro", "Mine", keyOf("Alt+M"));
    CmRef<GMacroCommand> heldOld(old);

    auto stored = cmNew<FAttributes>();
    stored->addSubAttributes("Macros", macroEntry("Mine", {{"Edit", "Copy"}, {"Edit", "Undo"}, {"Edit", "Redo"},
                                                           {"Nowhere", "Missing"}, {"Macro", "Mine"}, {"Edit", "Paste"}}));
    stored->addSubAttributes("Macros", macroEntry("Ring1", {{"Macro", "Ring2"}}));
    stored->addSubAttributes("Macros", macroEntry("Ring2", {{"Macro", "Ring1"}, {"Edit", "Copy"}}));
    manager()->restoreAttributes(*stored);

    GMacroCommand* mine = cmCast<GMacroCommand>(manager()->findCommand("Macro", "Mine"));
    ASSERT_NE(nullptr, mine);
    EXPECT_EQ(old, mine) << "menu items and command values that hold the macro fire the stored steps";
    EXPECT_FALSE(old->isRetired());
    EXPECT_EQ((Texts{"Edit/Copy", "Edit/Paste"}), stepsOf(mine));
    EXPECT_EQ((Texts{"Macro/Mine", "Edit/Paste"}), stepsOf(outer)) << "the replaced macro keeps its place";
    EXPECT_NE(nullptr, manager()->findKeyCommand(keyOf("Alt+M"))) << "bindings go by name and stay";

    GMacroCommand* ring1 = cmCast<GMacroCommand>(manager()->findCommand("Macro", "Ring1"));
    GMacroCommand* ring2 = cmCast<GMacroCommand>(manager()->findCommand("Macro", "Ring2"));
    ASSERT_TRUE(ring1 && ring2);
    EXPECT_EQ((Texts{"Macro/Ring2"}), stepsOf(ring1));
    EXPECT_EQ((Texts{"Edit/Copy"}), stepsOf(ring2)) << "the step that closed the circle was left out";
    EXPECT_FALSE(ring1->reaches(ring1));
    ring1->execute(0); // ends

    // Without macro support a restore adds no macro.
    manager()->setMacroSupport(false);
    auto another = cmNew<FAttributes>();
    another->addSubAttributes("Macros", macroEntry("Other", {{"Edit", "Copy"}}));
    EXPECT_TRUE(manager()->restoreAttributes(*another));
    EXPECT_EQ(nullptr, manager()->findCommand("Macro", "Other"));
}

namespace {

// A macro entry of `count` times the same step.
FAttributes* repeatedMacroEntry(const char* name, const char* category, const char* step, int count)
{
    FAttributes* entry = macroEntry(name, {});
    for (int i = 0; i < count; ++i) {
        FAttributes* stepEntry = new FAttributes();
        stepEntry->setCString("Category", category, true);
        stepEntry->setCString("Name", step, true);
        entry->addSubAttributes("Commands", stepEntry);
    }
    return entry;
}

} // namespace

TEST_F(KeyStorage, StoredMacrosWhoseRunWouldFireTooManyCommandsAreRefusedWhole)
{
    registerDefaults();
    manager()->addMacro("Kept", nullptr)->addStep("Edit", "Copy");
    std::vector<std::string> alerts;
    static std::vector<std::string>* shown = nullptr;
    shown = &alerts;
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* text) { shown->push_back(text); });

    // M0 = [Tools/Plain], Mi = 1000 x M(i-1): each level within the reader's bounds, no circle.
    auto hostile = cmNew<FAttributes>();
    hostile->addSubAttributes("Categories", categoryEntry("Edit", {commandEntry("Copy", {"Ctrl+Shift+Q"})}));
    hostile->addSubAttributes("Macros", macroEntry("M0", {{"Tools", "Plain"}}));
    hostile->addSubAttributes("Macros", repeatedMacroEntry("M1", "Macro", "M0", 1000));
    hostile->addSubAttributes("Macros", repeatedMacroEntry("M2", "Macro", "M1", 1000));
    hostile->addSubAttributes("Macros", repeatedMacroEntry("Kept", "Macro", "M2", 1000));
    const Texts before = bindingsOf(*manager());
    EXPECT_FALSE(manager()->restoreAttributes(*hostile));
    EXPECT_EQ(1u, alerts.size());
    EXPECT_EQ(nullptr, manager()->findCommand("Macro", "M0")) << "nothing of the object was restored";
    EXPECT_EQ(before, bindingsOf(*manager()));
    EXPECT_EQ((Texts{"Edit/Copy"}), stepsOf(cmCast<GMacroCommand>(manager()->findCommand("Macro", "Kept"))));

    // A registered macro that lists a stored one counts with the stored steps.
    GMacroCommand* outer = manager()->addMacro("Outer", nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(outer->addStep("Macro", "Kept"));
    auto grown = cmNew<FAttributes>();
    grown->addSubAttributes("Macros", repeatedMacroEntry("Kept", "Edit", "Copy", 1000));
    EXPECT_FALSE(manager()->restoreAttributes(*grown));
    EXPECT_EQ(2u, alerts.size());
    EXPECT_EQ(1, cmCast<GMacroCommand>(manager()->findCommand("Macro", "Kept"))->getStepCount());

    // Within the bound the object is restored.
    auto fair = cmNew<FAttributes>();
    fair->addSubAttributes("Macros", macroEntry("M0", {{"Tools", "Plain"}}));
    fair->addSubAttributes("Macros", repeatedMacroEntry("M1", "Macro", "M0", 1000));
    EXPECT_TRUE(manager()->restoreAttributes(*fair));
    EXPECT_EQ(2u, alerts.size());
    EXPECT_EQ(1000, cmCast<GMacroCommand>(manager()->findCommand("Macro", "M1"))->getStepCount());
    UAlert::setShowHook(previous);
}

TEST_F(KeyStorage, MacrosBuiltUpToTheBoundAreStoredAndReadBack)
{
    registerDefaults();
    GMacroCommand* m0 = manager()->addMacro("M0", nullptr);
    m0->addStep("Tools", "Plain");
    GMacroCommand* m1 = manager()->addMacro("M1", nullptr);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(m1->appendCommand(m0));
    GMacroCommand* m2 = manager()->addMacro("M2", nullptr);
    while (m2->appendCommand(m1)) {
    }
    const int32 steps = m2->getStepCount();
    ASSERT_GT(steps, 1);
    auto stored = cmNew<FAttributes>();
    manager()->storeAttributes(*stored);

    // The next run registers the program's commands and reads what was stored.
    manager()->removeAll();
    registerDefaults();
    UAlert::ShowHook previous = UAlert::setShowHook([](const char*) { ADD_FAILURE() << "refused"; });
    EXPECT_TRUE(manager()->restoreAttributes(*stored));
    UAlert::setShowHook(previous);
    GMacroCommand* read = cmCast<GMacroCommand>(manager()->findCommand("Macro", "M2"));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(steps, read->getStepCount());
}

TEST_F(KeyStorage, BindingsLastFromOneRunToTheNextThroughTheSettingsFile)
{
    registerDefaults();
    manager()->removeKeyCommandsOf("Edit", "Cut");
    manager()->addKeyCommand("Edit", "Cut", keyOf("Ctrl+Shift+K"));
    manager()->addMacro("Saved", nullptr)->addStep("Edit", "Copy");
    GCommandManager::storeKeyCommands();
    ASSERT_TRUE(settingsFileExists("Key Commands"));
    const Texts saved = bindingsOf(*manager());

    // The next run: the program registers its commands with their default keys, then the store restores.
    manager()->removeAll();
    registerDefaults();
    GCommandManager::restoreKeyCommands();
    EXPECT_EQ(saved, bindingsOf(*manager()));
    GMacroCommand* macro = cmCast<GMacroCommand>(manager()->findCommand("Macro", "Saved"));
    ASSERT_NE(nullptr, macro);
    EXPECT_EQ((Texts{"Edit/Copy"}), stepsOf(macro));
}

TEST_F(KeyStorage, TheFirstStartKeepsTheDefaultKeysAndAnUnreadableFileIsNeverOverwritten)
{
    registerDefaults();
    const Texts defaults = bindingsOf(*manager());
    GCommandManager::restoreKeyCommands();
    EXPECT_EQ(defaults, bindingsOf(*manager()));

    // A file that does not read is kept aside; the defaults stay and a save does not destroy it.
    ASSERT_TRUE(keytest::writeFile(userPath("Key Commands.xml"), "<KeyCommands><Categories"));
    UAlert::ShowHook previous = UAlert::setShowHook([](const char*) {});
    GCommandManager::restoreKeyCommands();
    UAlert::setShowHook(previous);
    EXPECT_EQ(defaults, bindingsOf(*manager()));
    EXPECT_EQ("<KeyCommands><Categories", keytest::readFile(userPath("Key Commands_unreadable.xml")));
}

// A file that reads but whose macros the manager refuses whole is kept aside too: no save overwrites it.
TEST_F(KeyStorage, KeyCommandsRefusedWholeAreKeptAsideFromTheNextSave)
{
    registerDefaults();
    auto hostile = cmNew<FAttributes>();
    hostile->addSubAttributes("Macros", macroEntry("M0", {{"Tools", "Plain"}}));
    hostile->addSubAttributes("Macros", repeatedMacroEntry("M1", "Macro", "M0", 1000));
    hostile->addSubAttributes("Macros", repeatedMacroEntry("M2", "Macro", "M1", 1000));
    hostile->addSubAttributes("Macros", repeatedMacroEntry("M3", "Macro", "M2", 1000));
    ASSERT_TRUE(saveAttributesToFile("Key Commands", "KeyCommands", hostile, false));
    const std::string written = keytest::readFile(userPath("Key Commands.xml"));
    ASSERT_FALSE(written.empty());
    const Texts defaults = bindingsOf(*manager());
    UAlert::ShowHook previous = UAlert::setShowHook([](const char*) {});
    GCommandManager::restoreKeyCommands();
    UAlert::setShowHook(previous);
    EXPECT_EQ(defaults, bindingsOf(*manager()));
    EXPECT_EQ(nullptr, manager()->findCommand("Macro", "M0"));
    GCommandManager::storeKeyCommands();
    EXPECT_EQ(written, keytest::readFile(userPath("Key Commands_unreadable.xml"))) << "the refused file was overwritten";
}

namespace {

// The binary form of a list of records (category, name, key), as the older file holds it.
std::string binaryRecords(const std::vector<std::tuple<const char*, const char*, UKeyCode>>& records, int32 count,
                          bool truncateLast = false)
{
    auto stream = cmNew<FMemoryStream>();
    {
        FBinaryArchive archive(stream.get(), true);
        stream->writeInt32(count);
        for (const auto& record : records) {
            auto binding = CmRef<GKeyCommand>::adopt(
                new GKeyCommand(std::get<0>(record), std::get<1>(record), std::get<2>(record)));
            binding->save(archive);
        }
    }
    std::string bytes(reinterpret_cast<const char*>(stream->getData()), size_t(stream->getSize()));
    if (truncateLast)
        bytes.resize(bytes.size() - 2);
    return bytes;
}

std::vector<std::string>& shownAlerts()
{
    static std::vector<std::string> shown;
    return shown;
}

} // namespace

// Keys read from a file show in the menu items of their commands after one walk over the menus for the
// whole file, not one per key read: n commands in a menu and n keys read, and ten times as many, visit
// menu items that grow at most as n log n. Each item shows the last key read for its command.
TEST_F(KeyStorage, KeysReadFromAFileReachTheMenuItemsInOneWalk)
{
    auto nameOf = [](int32 i) { return "Command " + std::to_string(i); };
    // Named keys under modifier sets: distinct for up to 960 commands.
    auto distinctKey = [](int32 i) { return UKeyCode(0, uint8(1 + i % 60), uint8(i / 60)); };
    const char* const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto letterKey = [&](int32 i) { return std::string("Ctrl+") + letters[i % 26]; };
    struct Case
    {
        const char* road;
        std::function<void(int32 count)> read;
        std::function<UKeyCode(int32 i)> shown;
    };
    const Case cases[] = {
        {"the older binary form",
         [&](int32 count) {
             std::vector<std::string> names;
             for (int32 i = 0; i < count; ++i)
                 names.push_back(nameOf(i));
             std::vector<std::tuple<const char*, const char*, UKeyCode>> records;
             for (int32 i = 0; i < count; ++i)
                 records.emplace_back("Big", names[size_t(i)].c_str(), distinctKey(i));
             const std::string bytes = binaryRecords(records, count);
             auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream(const_cast<char*>(bytes.data()), int32(bytes.size())));
             FBinaryArchive archive(stream.get(), false);
             ASSERT_TRUE(manager()->load(archive));
         },
         distinctKey},
        {"the text form, each key moving on to later commands",
         [&](int32 count) {
             std::string text = "Key commands\r\n# Key Commands File\r\n# Version: 1.1\r\n";
             for (int32 i = 0; i < count; ++i)
                 text += "\"Big\" \"" + nameOf(i) + "\" \"" + letterKey(i) + "\"\r\n";
             ASSERT_TRUE(keytest::writeFile(userPath("many.key"), text));
             FNPath path = userPath("many.key");
             ASSERT_TRUE(readKeyCommandFile(*manager(), &path));
         },
         [&](int32 i) { return keyOf(letterKey(i).c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        auto work = [&](int32 count) {
            manager()->removeAll();
            std::vector<UMenuItem*> items;
            UMenu* menu = new UMenu("Big");
            for (int32 i = 0; i < count; ++i)
                items.push_back(menu->addItem(nameOf(i).c_str(), 0, manager()->addCommand("Big", nameOf(i).c_str())));
            UMenuBar* bar = new UMenuBar();
            bar->addMenu(menu);
            controller()->setMenuBar(bar);
            const int64_t before = cmElementVisits();
            c.read(count);
            const int64_t visits = cmElementVisits() - before;
            for (int32 i = 0; i < count; ++i) {
                UKeyCode key;
                EXPECT_TRUE(items[size_t(i)]->getKey(key)) << i;
                EXPECT_EQ(menuKeyOf(c.shown(i)).pack(), key.pack()) << i;
            }
            controller()->setMenuBar(nullptr);
            return visits + count;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 90, 10, shown)) << shown;
    }
}

TEST_F(KeyStorage, TheOlderBinaryFormIsReadIntoTheBindings)
{
    registerDefaults();
    const std::string bytes = binaryRecords({{"Edit", "Copy", keyOf("Ctrl+K")},
                                             {"Edit", "Cut", UKeyCode()},
                                             {"Edit", "Paste", keyOf("Ctrl+C")},
                                             {"Plugin", "Later", keyOf("F9")},
                                             {"Plugin", "NoKey", UKeyCode()}},
                                            5);
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream(const_cast<char*>(bytes.data()), int32(bytes.size())));
    FBinaryArchive archive(stream.get(), false);
    EXPECT_TRUE(manager()->load(archive));
    EXPECT_EQ((Texts{"Edit/Copy=Ctrl+K", "Edit/Paste=Ctrl+V", "Edit/Paste=Shift+Insert", "Edit/Paste=Ctrl+C"}),
              bindingsOf(*manager()))
        << "Paste's record took Ctrl+C away from Copy, Cut's record without key removed Cut's keys";
    EXPECT_EQ(1, manager()->getPendingKeyCommandCount());

    // The written form: the bound records in order, then a record without key for each unbound command.
    auto written = cmNew<FMemoryStream>();
    {
        FBinaryArchive out(written.get(), true);
        EXPECT_TRUE(manager()->save(out));
    }
    written->rewind();
    int32 count = 0;
    written->readInt32(&count);
    EXPECT_EQ(4 + 2, count) << "four bindings, Cut and Plain without keys; pending bindings are not written";
}

TEST_F(KeyStorageBesideTheProgram, TheOlderFileIsReadOnceAndOneWithAnUnreadableRecordChangesNothingAndStays)
{
    const FNPath* folder = UController::getModuleFolder();
    ASSERT_NE(nullptr, folder);
    FNPath legacy("Key Commands.bin", *folder, FPath::kFile);
    registerDefaults();
    shownAlerts().clear();
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* text) { shownAlerts().push_back(text); });

    ASSERT_TRUE(keytest::writeFile(legacy, binaryRecords({{"Edit", "Copy", keyOf("Ctrl+K")}}, 1)));
    GCommandManager::restoreKeyCommands();
    EXPECT_NE(nullptr, manager()->findKeyCommand(keyOf("Ctrl+K")));
    EXPECT_TRUE(FNFileSystem::instance()->exists(&legacy)) << "a file that read stays";

    // Once the settings file exists, the older file is not read any more.
    GCommandManager::storeKeyCommands();
    ASSERT_TRUE(keytest::writeFile(legacy, binaryRecords({{"Edit", "Copy", keyOf("Ctrl+J")}}, 1)));
    GCommandManager::restoreKeyCommands();
    EXPECT_EQ(nullptr, manager()->findKeyCommand(keyOf("Ctrl+J")));
    deleteSettingsFile("Key Commands");

    // A file that does not read whole is told, applies none of its records, not even those before the bad
    // one, and stays as it was.
    const std::vector<std::tuple<const char*, const char*, UKeyCode>> records = {{"Edit", "Cut", keyOf("Ctrl+B")},
                                                                                 {"Edit", "Paste", keyOf("Ctrl+G")}};
    const struct
    {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"the last record cut short", binaryRecords(records, 2, true)},
        {"a count beyond the records", binaryRecords(records, 3)},
        {"too short for its count", std::string("\x02\x00", 2)},
    };
    for (const auto& file : damaged) {
        SCOPED_TRACE(file.what);
        shownAlerts().clear();
        ASSERT_TRUE(keytest::writeFile(legacy, file.bytes));
        GCommandManager::restoreKeyCommands();
        EXPECT_EQ((Texts{"Could not read keycommands"}), shownAlerts());
        EXPECT_EQ(nullptr, manager()->findKeyCommand(keyOf("Ctrl+B"))) << "a record before the bad one applied";
        EXPECT_EQ(nullptr, manager()->findKeyCommand(keyOf("Ctrl+G")));
        EXPECT_EQ(file.bytes, keytest::readFile(legacy)) << "the person's file stays as it was";
    }
    UAlert::setShowHook(previous);
    FNFileSystem::instance()->deleteFile(&legacy);
}

// Restoring, reading and storing the keys of many commands finds each command and each key by its name
// and key, not by a walk over all commands or all bindings: for n commands and ten times as many, the
// texts compared and the list nodes stepped grow at most as n log n.
TEST_F(KeyStorage, TheKeysOfManyCommandsAreRestoredReadAndStoredInNLogN)
{
    // Distinct keys, fewer than the commands: each key ends with the last command that names it.
    std::vector<std::string> keys;
    for (const char* modifiers : {"Ctrl+", "Alt+", "Ctrl+Alt+", "Ctrl+Shift+"})
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            keys.push_back(std::string(modifiers) + letter);
    const int32 keyCount = int32(keys.size());
    auto nameOf = [](int32 i) { return "Command " + std::to_string(i); };
    auto storedKeys = [&](int32 count) {
        auto stored = cmNew<FAttributes>();
        FAttributes* category = categoryEntry("Big", {});
        for (int32 i = 0; i < count; ++i)
            category->addSubAttributes("Commands", commandEntry(nameOf(i).c_str(), {keys[size_t(i % keyCount)]}));
        stored->addSubAttributes("Categories", category);
        return stored;
    };
    // Each key bound to the last command of its turn.
    auto expectLastHolders = [&](int32 count) {
        ASSERT_EQ(keyCount, manager()->getKeyCommandCount());
        for (int32 k = 0; k < keyCount; ++k) {
            GKeyCommand* binding = manager()->findKeyCommand(keyOf(keys[size_t(k)].c_str()));
            ASSERT_NE(nullptr, binding) << keys[size_t(k)];
            EXPECT_EQ(nameOf(count - 1 - (count - 1 - k) % keyCount), binding->getName().text());
        }
    };
    struct Case
    {
        const char* road;
        std::function<void(int32 count)> run;
    };
    const Case cases[] = {
        {"the stored object", [&](int32 count) {
             for (int32 i = 0; i < count; ++i)
                 manager()->addCommand("Big", nameOf(i).c_str());
             ASSERT_TRUE(manager()->restoreAttributes(*storedKeys(count)));
             expectLastHolders(count);
         }},
        {"the older binary form", [&](int32 count) {
             std::vector<std::string> names;
             for (int32 i = 0; i < count; ++i) {
                 names.push_back(nameOf(i));
                 manager()->addCommand("Big", names.back().c_str());
             }
             std::vector<std::tuple<const char*, const char*, UKeyCode>> records;
             for (int32 i = 0; i < count; ++i)
                 records.emplace_back("Big", names[size_t(i)].c_str(), keyOf(keys[size_t(i % keyCount)].c_str()));
             const std::string bytes = binaryRecords(records, count);
             auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream(const_cast<char*>(bytes.data()), int32(bytes.size())));
             FBinaryArchive archive(stream.get(), false);
             ASSERT_TRUE(manager()->load(archive));
             expectLastHolders(count);
         }},
        {"bindings waiting for their commands", [&](int32 count) {
             ASSERT_TRUE(manager()->restoreAttributes(*storedKeys(count)));
             ASSERT_EQ(count, manager()->getPendingKeyCommandCount());
             for (int32 i = 0; i < count; ++i)
                 manager()->addCommand("Big", nameOf(i).c_str());
             // The first command of each key's turn takes it; the later ones find it bound.
             ASSERT_EQ(keyCount, manager()->getKeyCommandCount());
             EXPECT_STREQ("Command 0", manager()->findKeyCommand(keyOf(keys[0].c_str()))->getName().text());
         }},
        {"stored macros, each name twice", [&](int32 count) {
             manager()->addCommand("Big", nameOf(0).c_str());
             const bool hadMacros = manager()->hasMacroSupport();
             manager()->setMacroSupport(true);
             auto stored = cmNew<FAttributes>();
             for (int32 i = 0; i < count; ++i) {
                 // Each name twice: one macro, whose steps are the last entry's.
                 const std::string name = "Macro " + std::to_string(i / 2);
                 stored->addSubAttributes("Macros", macroEntry(name.c_str(), {{"Big", i % 2 ? nameOf(0).c_str() : "None"}}));
             }
             EXPECT_TRUE(manager()->restoreAttributes(*stored));
             GCommandCategory* macros = manager()->findCategory("Macro");
             ASSERT_NE(nullptr, macros);
             EXPECT_EQ(count / 2, macros->getCommandCount());
             GMacroCommand* last = cmCast<GMacroCommand>(macros->findCommand(("Macro " + std::to_string(count / 2 - 1)).c_str()));
             ASSERT_NE(nullptr, last);
             EXPECT_EQ(1, last->getStepCount());
             manager()->setMacroSupport(hadMacros);
         }},
        {"storing every command with its keys", [&](int32 count) {
             for (int32 i = 0; i < count; ++i)
                 manager()->addCommandWithKey("Big", nameOf(i).c_str(), keyOf(keys[size_t(i % keyCount)].c_str()));
             auto attributes = cmNew<FAttributes>();
             ASSERT_TRUE(manager()->storeAttributes(*attributes));
             attributes->resetList("Categories");
             auto big = CmRef<FAttributes>::adopt(attributes->getNextSubAttributes("Categories"));
             EXPECT_EQ(count, big->getListCount("Commands"));
         }},
    };
    for (const Case& c : cases) {
        auto work = [&](int32 count) {
            manager()->removeAll();
            return cmListWorkOf(c.run, count);
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << c.road << ": " << shown;
    }
}

namespace {

// Stored macros by index, in the order stored: macro i is "M<i>", a step -1 is the command Tools/Plain.
typedef std::vector<std::pair<int, std::vector<int>>> IndexedMacros;
typedef std::vector<std::vector<int>> IndexedSteps;

std::string macroName(int i) { return "M" + std::to_string(i); }

CmRef<FAttributes> storedMacros(const IndexedMacros& entries)
{
    auto stored = cmNew<FAttributes>();
    for (const auto& entry : entries) {
        FAttributes* macro = macroEntry(macroName(entry.first).c_str(), {});
        for (int step : entry.second) {
            FAttributes* stepEntry = new FAttributes();
            stepEntry->setCString("Category", step < 0 ? "Tools" : "Macro", true);
            stepEntry->setCString("Name", step < 0 ? "Plain" : macroName(step).c_str(), true);
            macro->addSubAttributes("Commands", stepEntry);
        }
        stored->addSubAttributes("Macros", macro);
    }
    return stored;
}

// The steps the one-by-one rule keeps: the macros the file lists lose their steps, then each stored step
// is appended in turn unless it names its own macro or a macro that already reaches it. `steps` holds
// the steps of the registered macros before the restore.
IndexedSteps keptOneByOne(const IndexedMacros& entries, IndexedSteps steps)
{
    for (const auto& entry : entries)
        steps[size_t(entry.first)].clear();
    for (const auto& entry : entries)
        for (int step : entry.second) {
            bool closes = step == entry.first;
            std::vector<char> seen(steps.size(), 0);
            std::vector<int> pending(step >= 0 ? 1 : 0, step);
            while (!closes && !pending.empty()) {
                const int at = pending.back();
                pending.pop_back();
                if (seen[size_t(at)]++)
                    continue;
                for (int inner : steps[size_t(at)]) {
                    closes = closes || inner == entry.first;
                    if (inner >= 0)
                        pending.push_back(inner);
                }
            }
            if (!closes)
                steps[size_t(entry.first)].push_back(step);
        }
    return steps;
}

// The steps of the registered macros M0..M<count-1> by index; -2 for a step that is neither.
IndexedSteps restoredSteps(GCommandManager& manager, int count)
{
    IndexedSteps steps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        GMacroCommand* macro = cmCast<GMacroCommand>(manager.findCommand("Macro", macroName(i).c_str()));
        for (int k = 0; macro && k < macro->getStepCount(); ++k) {
            const std::string name = macro->getStepAt(k)->getName().text();
            const bool inner = cmCast<GMacroCommand>(macro->getStepAt(k)) != nullptr;
            steps[size_t(i)].push_back(inner ? std::stoi(name.substr(1)) : name == "Plain" ? -1 : -2);
        }
    }
    return steps;
}

// Some macro reaches itself through the steps (depth first, each macro finished once).
bool anyCircle(const IndexedSteps& steps)
{
    std::vector<int> state(steps.size(), 0);
    for (size_t root = 0; root < steps.size(); ++root) {
        std::vector<std::pair<int, size_t>> path;
        if (state[root] == 0) {
            state[root] = 1;
            path.emplace_back(int(root), 0);
        }
        while (!path.empty()) {
            const std::vector<int>& out = steps[size_t(path.back().first)];
            if (path.back().second == out.size()) {
                state[size_t(path.back().first)] = 2;
                path.pop_back();
                continue;
            }
            const int to = out[path.back().second++];
            if (to < 0)
                continue;
            if (state[size_t(to)] == 1)
                return true;
            if (state[size_t(to)] == 0) {
                state[size_t(to)] = 1;
                path.emplace_back(to, 0);
            }
        }
    }
    return false;
}

} // namespace

// Restored macros keep every step the one-by-one rule keeps, and no step that would let a macro reach
// itself, also where the circle runs through registered macros the file does not list.
TEST_F(KeyStorage, RestoredMacrosKeepTheStepsTheOneByOneRuleKeeps)
{
    struct Case
    {
        const char* shape;
        int count;
        // Steps of registered macros before the restore (the file's own macros lose theirs).
        IndexedSteps registered;
        IndexedMacros stored;
    };
    const Case cases[] = {
        {"a ring stored forward", 5, {}, {{0, {-1, 4}}, {1, {0}}, {2, {1}}, {3, {2, -1}}, {4, {3}}}},
        {"a ring stored backward", 5, {}, {{4, {3}}, {3, {2}}, {2, {1}}, {1, {0}}, {0, {4, -1}}}},
        {"two rings through one macro, chords and self steps", 7, {},
         {{0, {1, 0, 4}}, {1, {2, 1}}, {2, {0, 3, 5}}, {3, {-1, 0}}, {4, {5, 0}}, {5, {6, 2}}, {6, {4, 0, -1}}}},
        {"a repeated step and one that closes a circle later", 4, {},
         {{0, {1, 1, 2}}, {1, {3, 3}}, {2, {-1}}, {3, {0, 2}}}},
        {"a circle through registered macros the file does not list", 5, {{}, {}, {0}, {2}, {1, -1}},
         {{0, {-1, 3}}, {1, {4, 0}}}},
        {"registered macros whose steps lie outside every circle", 4, {{}, {-1}, {1, -1}, {}},
         {{0, {2, 1}}, {3, {0, 2}}}},
    };
    for (const Case& c : cases) {
        manager()->removeAll();
        registerDefaults();
        for (int i = 0; i < c.count; ++i)
            manager()->addMacro(macroName(i).c_str(), nullptr);
        IndexedSteps before(size_t(c.count));
        for (size_t i = 0; i < c.registered.size(); ++i)
            for (int step : c.registered[i]) {
                ASSERT_TRUE(cmCast<GMacroCommand>(manager()->findCommand("Macro", macroName(int(i)).c_str()))
                                ->addStep(step < 0 ? "Tools" : "Macro", step < 0 ? "Plain" : macroName(step).c_str()))
                    << c.shape;
                before[i].push_back(step);
            }
        ASSERT_TRUE(manager()->restoreAttributes(*storedMacros(c.stored))) << c.shape;
        const IndexedSteps restored = restoredSteps(*manager(), c.count);
        EXPECT_EQ(keptOneByOne(c.stored, before), restored) << c.shape;
        EXPECT_FALSE(anyCircle(restored)) << c.shape;
    }
}

// Restoring macros that name each other checks each step for a circle within its share of work: for n
// macros and ten times as many, the steps the circle checks visit grow at most as n log n. The steps kept
// are the one-by-one rule's, and a long ring keeps no circle.
TEST_F(KeyStorage, MacrosThatNameEachOtherAreRestoredInNLogN)
{
    // Macro k lists macro k-1; M0 lists the plain command.
    auto chain = [](int count) {
        IndexedMacros entries;
        for (int k = 0; k < count; ++k)
            entries.push_back({k, {k > 0 ? k - 1 : -1}});
        return entries;
    };
    struct Case
    {
        const char* shape;
        // The one-by-one rule's steps at both sizes; otherwise at the small one (a long ring spends the
        // share of work its circle checks have).
        bool exact;
        std::function<IndexedMacros(int count)> stored;
    };
    const Case cases[] = {
        {"a chain stored forward", true, chain},
        {"a chain stored backward", true, [&](int count) {
             IndexedMacros entries = chain(count);
             std::reverse(entries.begin(), entries.end());
             return entries;
         }},
        {"a ring: the chain's first macro also lists its last", false, [&](int count) {
             IndexedMacros entries = chain(count);
             entries[0].second.push_back(count - 1);
             return entries;
         }},
        {"a star: every macro lists the hub, stored before them, which lists the plain command", true,
         [](int count) {
             IndexedMacros entries(1, {0, {-1}});
             for (int k = 1; k < count; ++k)
                 entries.push_back({k, {0, -1}});
             return entries;
         }},
        {"a star whose hub lists its first spoke too", true, [](int count) {
             IndexedMacros entries(1, {0, {-1, 1}});
             for (int k = 1; k < count; ++k)
                 entries.push_back({k, {0}});
             return entries;
         }},
    };
    const int small = 200;
    for (const Case& c : cases) {
        auto work = [&](int32 count) -> int64_t {
            manager()->removeAll();
            registerDefaults();
            const IndexedMacros entries = c.stored(count);
            CmRef<FAttributes> stored = storedMacros(entries);
            const int64 visits = cmElementVisits();
            const int64_t listWork =
                cmListWorkOf([&](int32) { EXPECT_TRUE(manager()->restoreAttributes(*stored)) << c.shape; }, count);
            const int64_t done = listWork + (cmElementVisits() - visits);
            const IndexedSteps restored = restoredSteps(*manager(), count);
            EXPECT_FALSE(anyCircle(restored)) << c.shape << " of " << count;
            if (c.exact || count == small) {
                EXPECT_EQ(keptOneByOne(entries, IndexedSteps(size_t(count))), restored) << c.shape << " of " << count;
            }
            return done;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, small, 10, shown)) << c.shape << ": " << shown;
    }
}

// Renaming a command keeps it findable by its new name only, in its place, with its keys; removing one
// takes it out of the lookups too.
TEST_F(KeyStorage, RenamedAndRemovedCommandsAreFoundByTheirNamesOnly)
{
    registerDefaults();
    manager()->renameCommand("Edit", "Cut", "Snip");
    EXPECT_EQ(nullptr, manager()->findCommand("Edit", "Cut"));
    GCommand* snip = manager()->findCommand("Edit", "Snip");
    ASSERT_NE(nullptr, snip);
    EXPECT_EQ(snip, manager()->findCategory("Edit")->getCommandAt(1)) << "the command keeps its place";
    EXPECT_EQ((Texts{"Edit/Copy=Ctrl+C", "Edit/Paste=Ctrl+V", "Edit/Paste=Shift+Insert", "Edit/Snip=Ctrl+X"}),
              bindingsOf(*manager()));
    manager()->removeCommand("Edit", "Snip");
    EXPECT_EQ(nullptr, manager()->findCommand("Edit", "Snip"));
    EXPECT_EQ(nullptr, manager()->findKeyCommand(ctrl('X')));
    EXPECT_NE(nullptr, manager()->addCommand("Edit", "Snip"));
    EXPECT_EQ(3, manager()->findCategory("Edit")->getCommandCount());
    EXPECT_TRUE(manager()->removeKeyCommand(ctrl('C')));
    EXPECT_EQ(nullptr, manager()->findKeyCommand(ctrl('C')));
    EXPECT_FALSE(manager()->removeKeyCommand(ctrl('C')));
}
