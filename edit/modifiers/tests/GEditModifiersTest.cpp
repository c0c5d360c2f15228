/*
 * Checks the edit-modifier classes from the mask text upwards: a single set, a pool stored into
 * and restored from attribute lists, the settings file, and the registration of the preference
 * page. Tests that need the global pool hold a GlobalPoolAside and so start from an empty one; the
 * others build local sets and pools. The file tests go through the preference object, which saves
 * the global pool's masks and loads them back into it.
 */
#include "app/preferences/GPreferenceManager.h"
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "edit/modifiers/GEditModifierPreference.h"
#include "edit/modifiers/GEditModifiers.h"
#include "edit/modifiers/tests/ModifierTestSupport.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/UAlert.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using modifiertest::makeSet;

namespace {

std::vector<std::string> actionNames(const GEditModifiers& set)
{
    std::vector<std::string> names;
    for (int32 i = 0; i < set.getCount(); ++i)
        names.push_back(set.getActionName(i));
    return names;
}

// The user's settings folder of these tests is a folder of its own, removed afterwards; alerts are noted.
class ModifierFiles : public ::testing::Test
{
protected:
    // Process id and counter make the folder name unique, so neither parallel runs nor the tests
    // of one run read each other's file. The previous name is noted first because TearDown has to
    // put it back.
    void SetUp() override
    {
        static int counter = 0;
        previousApplication = FFolderLocations::getApplicationFolderName();
        FFolderLocations::setApplicationFolderName(
            ("modifiers-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)).c_str());
        CmCString folder;
        ASSERT_TRUE(FFolderLocations::getFolder(1, folder));
        userFolder = folder.text();
        shown().clear();
        UAlert::setShowHook(&noteShown);
    }
    // The folder is removed by the path noted in SetUp. Loading settings leaves a static defaults
    // copy of the pool behind, which has to go as well before the destruction of aside brings the
    // former sets back.
    void TearDown() override
    {
        FNPath folder(userFolder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
        FFolderLocations::setApplicationFolderName(previousApplication.text());
        UAlert::setShowHook(nullptr);
        GEditModifierPreference::releaseDefaultsCopy();
    }

    static std::vector<std::string>& shown()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void noteShown(const char* message) { shown().push_back(message ? message : ""); }

    std::string file(const char* suffix = "") const { return userFolder + "\\Edit Modifiers" + suffix + ".xml"; }
    std::string read(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    CmCString previousApplication;
    std::string userFolder;
    modifiertest::GlobalPoolAside aside;
};

} // namespace

TEST(GEditModifiers, MasksHaveOneTextFormThatReadsBack)
{
    struct Case
    {
        int32 mask;
        const char* text;
    };
    // A mask is a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8, but the text does not follow the bit
    // order: 6 is 2 + 4 and reads "Ctrl+Alt".
    const Case written[] = {{1, "Shift"}, {5, "Shift+Ctrl"}, {6, "Ctrl+Alt"}, {8, "Meta"}, {15, "Shift+Ctrl+Alt+Meta"}};
    for (const Case& c : written) {
        EXPECT_STREQ(c.text, GEditModifiers::maskToText(c.mask).text());
        EXPECT_EQ(c.mask, GEditModifiers::textToMask(c.text));
    }
    // Reading accepts more spellings than writing produces. "Control" means Meta 8 while "Ctrl"
    // and "Command" mean Ctrl 4, so these must not be merged. Case counts: "ctrl" names no
    // modifier and gives 0.
    const Case read[] = {{8, "Control"}, {4, "Ctrl"}, {4, "Command"}, {2, "Option"}, {0, "none"}, {0, "ctrl"}, {0, ""}};
    for (const Case& c : read)
        EXPECT_EQ(c.mask, GEditModifiers::textToMask(c.text)) << c.text;
}

TEST(GEditModifiers, ActionsStandInNameOrderAndMatchOnlyTheExactKeys)
{
    CmRef<GEditModifiers> set = CmRef<GEditModifiers>::adopt(
        makeSet("Drag & Drop", {{"Shared Copy", 3}, {"Constraint Direction", 4}, {"Copy", 2}}));
    EXPECT_EQ(std::vector<std::string>({"Constraint Direction", "Copy", "Shared Copy"}), actionNames(*set));
    EXPECT_EQ(nullptr, set->getActionName(3));
    EXPECT_EQ(0, set->getModifiersAt(-1));
    EXPECT_FALSE(set->setModifiersAt(3, 1));
    // Index 0 is the first action by name, not the first one set, so the 5 lands in Constraint
    // Direction.
    EXPECT_TRUE(set->setModifiersAt(0, 5));
    EXPECT_EQ(5, set->getModifiers("Constraint Direction"));
    EXPECT_EQ(0, set->getModifiers("Missing"));

    set->setModifiers("Constraint Direction", 4);
    EXPECT_TRUE(set->isHeld("Constraint Direction", 4));
    // Held 5 contains Ctrl 4 but also Shift 1, and equality is required; a mere bit test would let
    // this action answer to the keys of another.
    EXPECT_FALSE(set->isHeld("Constraint Direction", 5));
    set->setModifiers("Copy", 0);
    // An unassigned action must not match the state without keys although 0 equals 0; otherwise a
    // plain drag would count as a copy.
    EXPECT_FALSE(set->isHeld("Copy", 0));

    auto copy = CmRef<GEditModifiers>::adopt(static_cast<GEditModifiers*>(set->clone()));
    copy->setModifiers("Copy", 7);
    EXPECT_EQ(0, set->getModifiers("Copy"));
    EXPECT_STREQ("Drag & Drop", copy->getName().text());
}

TEST(GEditModifiers, APoolTakesOnlyTheSetsAndActionsItKnows)
{
    GEditModifierPool stored;
    stored.add(makeSet("Drag & Drop", {{"Copy", 8}, {"Shared Copy", 0}, {"Unknown", 1}}));
    stored.add(makeSet("Not Registered", {{"Copy", 1}}));
    auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(stored.storeAttributes(*attributes));
    FAttributes* dragDrop = attributes->getAttributes("Drag & Drop");
    ASSERT_NE(nullptr, dragDrop);
    EXPECT_STREQ("Meta", dragDrop->getCString("Copy"));
    // A cleared mask is stored as a text of its own, since a missing member would leave the
    // registered 3 in place on restoring.
    EXPECT_STREQ("none", dragDrop->getCString("Shared Copy"));

    GEditModifierPool pool;
    pool.add(makeSet("Drag & Drop", {{"Copy", 2}, {"Shared Copy", 3}, {"Constraint Direction", 4}}));
    pool.add(makeSet("Controls", {{"Reset to Default Value", 4}}));
    ASSERT_TRUE(pool.restoreAttributes(*attributes));
    GEditModifiers* set = pool.find("Drag & Drop");
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(8, set->getModifiers("Copy"));
    EXPECT_EQ(0, set->getModifiers("Shared Copy"));
    // This action is not in the stored list, so its registered 4 stays. "Unknown" is in the list
    // but is not added, which keeps the count at 3.
    EXPECT_EQ(4, set->getModifiers("Constraint Direction"));
    EXPECT_EQ(0, set->getModifiers("Unknown"));
    EXPECT_EQ(3, set->getCount());
    EXPECT_EQ(4, pool.find("Controls")->getModifiers("Reset to Default Value"));
    EXPECT_EQ(nullptr, pool.find("Not Registered"));

    // A member of the set's name that is no attribute list, and an action member that is no text, change
    // nothing.
    auto odd = CmRef<FAttributes>::adopt(new FAttributes());
    odd->setCString("Controls", "Shift", true);
    auto wrongKind = CmRef<FAttributes>::adopt(new FAttributes());
    wrongKind->setInt("Copy", 1);
    odd->setObject("Drag & Drop", wrongKind.get(), false);
    pool.restoreAttributes(*odd);
    EXPECT_EQ(8, set->getModifiers("Copy"));
    EXPECT_EQ(4, pool.find("Controls")->getModifiers("Reset to Default Value"));
    // wrongKind is declared after odd and therefore destroyed first; taking the member out now
    // keeps odd from referring to it at that point.
    odd->removeMember("Drag & Drop");

    // A copy of the pool holds sets of its own.
    GEditModifierPool copy(pool);
    copy.find("Controls")->setModifiers("Reset to Default Value", 1);
    EXPECT_EQ(4, pool.find("Controls")->getModifiers("Reset to Default Value"));
}

TEST_F(ModifierFiles, TheSettingsFileKeepsTheMasksOfTheRegisteredSets)
{
    GEditModifierPool* global = GEditModifierPool::getGlobal();
    global->add(makeSet("Drag & Drop", {{"Copy", 2}, {"Shared Copy", 3}, {"Constraint Direction", 4}}));
    global->add(makeSet("Controls", {{"Reset to Default Value", 4}}));
    auto page = CmRef<GEditModifierPreference>::adopt(new GEditModifierPreference());
    global->find("Drag & Drop")->setModifiers("Copy", 8);
    global->find("Controls")->setModifiers("Reset to Default Value", 0);
    EXPECT_TRUE(page->saveSettings());
    const std::string text = read(file());
    EXPECT_NE(std::string::npos, text.find("EditModifiers"));
    EXPECT_NE(std::string::npos, text.find("Meta"));

    // Back to the registered masks, so the 8 and the 0 found after loading can only come from the
    // file. The 0 matters most: it has to replace a registered 4.
    global->find("Drag & Drop")->setModifiers("Copy", 2);
    global->find("Controls")->setModifiers("Reset to Default Value", 4);
    page->loadSettings();
    EXPECT_EQ(8, global->find("Drag & Drop")->getModifiers("Copy"));
    EXPECT_EQ(0, global->find("Controls")->getModifiers("Reset to Default Value"));
    EXPECT_EQ(4, global->find("Drag & Drop")->getModifiers("Constraint Direction"));
    EXPECT_TRUE(shown().empty());
}

TEST_F(ModifierFiles, AFileThatDoesNotReadChangesNothingAndIsNeverOverwritten)
{
    GEditModifierPool* global = GEditModifierPool::getGlobal();
    global->add(makeSet("Controls", {{"Reset to Default Value", 4}}));
    {
        // The text stops inside a tag. The inner block closes the stream, so all of it is written
        // out before the file is read back.
        std::ofstream out(file(), std::ios::binary);
        out << "<?xml version=\"1.0\"?><EditModifiers><Controls Reset";
    }
    const std::string damaged = read(file());
    auto page = CmRef<GEditModifierPreference>::adopt(new GEditModifierPreference());
    page->loadSettings();
    EXPECT_EQ(4, global->find("Controls")->getModifiers("Reset to Default Value"));
    EXPECT_FALSE(shown().empty());

    global->find("Controls")->setModifiers("Reset to Default Value", 1);
    EXPECT_TRUE(page->saveSettings());
    // The save succeeds and the old bytes survive unchanged beside the settings file, as "Edit
    // Modifiers_unreadable.xml".
    EXPECT_EQ(damaged, read(file("_unreadable")));
    page->loadSettings();
    EXPECT_EQ(1, global->find("Controls")->getModifiers("Reset to Default Value"));
}

TEST(GEditModifierPool, TheFirstSetOfTheGlobalPoolRegistersThePageOnlyWhenEnabled)
{
    // Registration depends on the first set added to the global pool, so the pool has to be empty
    // here, whatever was registered earlier in the process.
    modifiertest::GlobalPoolAside aside;
    auto manager = CmRef<GPreferenceManager>::adopt(new GPreferenceManager());
    GPreferenceManager* previous = GPreferenceManager::getInstance();
    GPreferenceManager::setInstance(manager);
    const char* page[] = {"Editing", nullptr};
    auto items = CmRef<CmLinkedList>::adopt(new CmLinkedList());

    // A pool other than the global one never registers it.
    GEditModifierPool local;
    // Enabled before the local pool gets its set, so the empty result below is due to the pool
    // being local and not to the switch.
    GEditModifierPool::enablePreferencePage();
    local.add(makeSet("Local", {{"Copy", 2}}));
    EXPECT_FALSE(manager->collectPreferences(page, items));

    GEditModifierPool::getGlobal()->add(makeSet("Controls", {{"Reset to Default Value", 4}}));
    GEditModifierPool::getGlobal()->add(makeSet("Drag & Drop", {{"Copy", 2}}));
    ASSERT_TRUE(manager->collectPreferences(page, items));
    ASSERT_EQ(1, items->getCount());
    EXPECT_TRUE(items->at(0)->isTypeOf("GEditModifierPreference"));
    // The reference held by manager ends with this scope, so the earlier instance is put back
    // before that.
    GPreferenceManager::setInstance(previous);
}
