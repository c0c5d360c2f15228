/*
 * Checks a pool of named, versioned settings groups, first in memory and then through the
 * Defaults.xml file it keeps in the user's settings folder. The memory tests cover look-up, order
 * and versions, hold the pool against a plain list as a model, and measure how the number of
 * compared names grows. The file tests save from one pool and read back in a fresh one. Order
 * matters there: save refuses until restoreAutoSavers has run, and load must come before that
 * restore if auto-save objects are to get their stored state. The callback lists are process-wide,
 * so globals decide whether a registered callback does anything in the running test.
 */
#include <gtest/gtest.h>

#include "persistence/tests/FAttributeTestSupport.h"
#include "persistence/tests/StoredFileMutations.h"

#include "core/CmRef.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/xml/FXmlParser.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "core/tests/CmCaseModeScope.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using attrtest::ComObject;
using attrtest::LeakCheck;

namespace {

// Names in list order, without versions; the order is part of what the callers compare.
std::vector<std::string> defaultPoolGroupNames(const FDefaultPool& pool)
{
    std::vector<std::string> names;
    for (int32 i = 0; i < pool.getGroups().getCount(); ++i)
        names.push_back(static_cast<FDefaults*>(pool.getGroups().at(i))->getName().text());
    return names;
}

// The user's settings folder of these tests is a folder of its own, removed afterwards.
class DefaultPoolFiles : public storedfiles::OwnSettingsFolder
{
protected:
    DefaultPoolFiles() : OwnSettingsFolder("defaults-test-") {}

    std::string defaultsFile() const { return userFolder + "\\Defaults.xml"; }
    std::string defaultsText() const
    {
        // Binary mode keeps line ends and bytes above 127 as they are in the file.
        std::ifstream in(defaultsFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Auto-save objects: one that keeps a number, one that refuses to store itself.
class DefaultPoolTestSaver : public CmObject
{
    CM_CLASS_UNREGISTERED(DefaultPoolTestSaver, CmObject)
public:
    explicit DefaultPoolTestSaver(int32 value = 0) : value(value) {}
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt("value", value); }
    bool restoreAttributes(FAttributes& attributes) override { return attributes.getInt32("value", value); }
    int32 value;
};

// Refuses to be stored as an auto-save object, which leaves its state out of the file without
// failing the save.
class DefaultPoolTestRefuser : public DefaultPoolTestSaver
{
    CM_CLASS_UNREGISTERED(DefaultPoolTestRefuser, DefaultPoolTestSaver)
public:
    explicit DefaultPoolTestRefuser(int32 value = 0) : DefaultPoolTestSaver(value) {}
    // Restoring is inherited and would work, so a value that stays unchanged after a restore
    // proves that no state was stored.
    bool storeAttributes(FAttributes&) override { return false; }
};

// Has a class name of its own and so a state of its own in the file, which is what the test needs
// to see a state dropped once no object of that class is present.
class DefaultPoolTestLateSaver : public DefaultPoolTestSaver
{
    CM_CLASS_UNREGISTERED(DefaultPoolTestLateSaver, DefaultPoolTestSaver)
public:
    explicit DefaultPoolTestLateSaver(int32 value = 0) : DefaultPoolTestSaver(value) {}
};

// Meant as a value inside a group. There a refusal makes the whole save fail, unlike the refusal
// of an auto-save object.
class DefaultPoolTestFailing : public CmObject
{
    CM_CLASS_UNREGISTERED(DefaultPoolTestFailing, CmObject)
public:
    bool storeAttributes(FAttributes&) override { return false; }
};

// The callback lists are process-wide: these callbacks are registered once and record only while a test
// points them at its pool.
FDefaultPool* gDefaultPoolTestTarget = nullptr;
// Calls in the order they came, so that tests can check the sequence as well as the fact.
std::vector<std::string> gDefaultPoolTestCalls;
void defaultPoolTestRestorerA()
{
    if (gDefaultPoolTestTarget)
        gDefaultPoolTestCalls.push_back("restore A");
}
void defaultPoolTestRestorerB()
{
    if (gDefaultPoolTestTarget)
        gDefaultPoolTestCalls.push_back("restore B");
}
// Puts a value into the pool in the middle of a save. It can reach the file only if the
// auto-savers run before the groups are written.
void defaultPoolTestSaverA()
{
    if (gDefaultPoolTestTarget) {
        gDefaultPoolTestCalls.push_back("save A");
        gDefaultPoolTestTarget->setInt("FromSaver", "written", 1);
    }
}
void defaultPoolTestSaverB()
{
    if (gDefaultPoolTestTarget)
        gDefaultPoolTestCalls.push_back("save B");
}
// While a test sets it, this auto-saver's own file "fails".
bool gDefaultPoolTestSaverFails = false;
// Stays registered for the rest of the process, so it needs both a target and the flag before it
// reports a failure; other tests' saves are not disturbed.
void defaultPoolTestFailingSaver()
{
    if (gDefaultPoolTestTarget && gDefaultPoolTestSaverFails)
        FDefaultPool::autoSaverFailed();
}
void registerDefaultPoolTestCallbacks()
{
    // The static initializer runs once however many tests call this, so no callback is entered a
    // second time. A comes before B because the test expects calls in the order of registration.
    static bool registered = [] {
        return FDefaultPool::addRestorer(&defaultPoolTestRestorerA) &&
               FDefaultPool::addRestorer(&defaultPoolTestRestorerB) &&
               FDefaultPool::addAutoSaver(&defaultPoolTestSaverA) && FDefaultPool::addAutoSaver(&defaultPoolTestSaverB);
    }();
    EXPECT_TRUE(registered);
}

// Points the callbacks at one pool for the length of a scope. Declare it after the pool: it is
// then destroyed first, and the global pointer does not outlive the pool.
struct DefaultPoolTestTarget
{
    explicit DefaultPoolTestTarget(FDefaultPool* pool)
    {
        gDefaultPoolTestTarget = pool;
        gDefaultPoolTestCalls.clear();
    }
    // The recorded calls are left standing here; the next target's constructor clears them.
    ~DefaultPoolTestTarget() { gDefaultPoolTestTarget = nullptr; }
};

} // namespace

TEST(FDefaultPool, AnotherVersionDiscardsTheStoredGroup)
{
    FDefaultPool pool;
    FDefaults* first = pool.getDefaults("Layout", 1, true);
    ASSERT_NE(first, nullptr);
    first->setInt("width", 10);
    EXPECT_EQ(pool.getDefaults("Layout", 1, false), first);

    // The version belongs to the request: asking for 2 while version 1 is stored drops the old
    // group with its width and makes an empty one. The pointer in first is dead from here on.
    FDefaults* second = pool.getDefaults("Layout", 2, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getVersion(), 2);
    EXPECT_TRUE(second->isEmpty());
    EXPECT_EQ(pool.getGroups().getCount(), 1);

    second->setInt("width", 20);
    // A look-up that is told not to make a group still removes one of another version, so even a
    // plain query can change the pool.
    EXPECT_EQ(pool.getDefaults("Layout", 3, false), nullptr);
    EXPECT_EQ(pool.getGroups().getCount(), 0); // gone all the same
}

TEST(FDefaultPool, GroupsStandInNameOrderWithoutCase)
{
    FDefaultPool pool;
    for (const char* name : {"b", "A", "c", "B2", "a0"})
        pool.getDefaults(name, 0, true);
    // Case is ignored for the order, and a name stands before a longer one that begins with it: A
    // before a0, b before B2.
    EXPECT_EQ(defaultPoolGroupNames(pool), (std::vector<std::string>{"A", "a0", "b", "B2", "c"}));
    EXPECT_EQ(pool.getDefaults("c", 0, false), pool.getGroups().at(4));
}

namespace {

// A pool restored from groups stored in the given order, each holding its place as "at".
void defaultPoolRestore(FDefaultPool& pool, const std::vector<std::pair<std::string, int32>>& stored)
{
    // The groups go in through the same restoreAttributes that a stored file would use, which
    // allows orders and near-duplicate names that getDefaults might not produce.
    CmRef<FAttributes> attributes = cmNew<FAttributes>();
    for (size_t i = 0; i < stored.size(); ++i) {
        FDefaults group(stored[i].first.c_str(), stored[i].second);
        // The position marks each group, so a test can tell which one it was given even when names
        // are equal but for case.
        group.setInt("at", int32(i));
        EXPECT_TRUE(attributes->appendObject("Entries", &group, false));
    }
    EXPECT_TRUE(pool.restoreAttributes(*attributes));
}

// Answers -1 for no group and also for a group without a mark, that is, one made after the
// restore.
int32 defaultPoolPlace(FDefaults* group)
{
    int32 at = -1;
    return group && group->getInt("at", &at) ? at : -1;
}

} // namespace

// Groups of names that differ in case only, in the order a file gave them: each lookup finds the first of
// its name in the list order, in either case mode, through removals and additions.
TEST(FDefaultPool, GroupsOfNamesDifferingInCaseAreFoundFirstInListOrder)
{
    // The case mode changed below is a process-wide default, so the test must not leave it altered
    // for others.
    CmCaseModeScope scope;
    struct Case
    {
        bool caseSensitive;
        const char* name;
        int32 version;
        int32 place; // -1: none (a new group when made)
    };
    // Without case, "ABC" with version 0 finds place 0, because "abc" is the first match in the
    // list and has that version; the stored "ABC" of version 1 is not reached. With case, "aBC"
    // matches none of the four, so its place is -1.
    const Case cases[] = {
        {true, "abc", 0, 0},  {true, "ABC", 1, 1},  {true, "Abc", 0, 2},  {true, "aBC", 0, -1},
        {false, "ABC", 0, 0}, {false, "aBc", 0, 0}, {false, "zz", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmStringBuffer::setCaseSensitiveDefault(c.caseSensitive);
        // A fresh pool for each case, since a look-up may make or discard groups and would spoil
        // the next one.
        FDefaultPool pool;
        defaultPoolRestore(pool, {{"abc", 0}, {"ABC", 1}, {"Abc", 0}, {"other", 0}});
        EXPECT_EQ(defaultPoolPlace(pool.getDefaults(c.name, c.version, false)), c.place);
        FDefaults* made = pool.getDefaults(c.name, c.version, true);
        if (c.place < 0) {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(pool.getDefaults(c.name, c.version, false), made) << "the made group is found";
            // Four restored groups and the one just made.
            EXPECT_EQ(pool.getGroups().getCount(), 5);
        }
    }

    // Case-sensitive: a version that differs discards that very group; the others of the key stay found.
    CmStringBuffer::setCaseSensitiveDefault(true);
    FDefaultPool pool;
    defaultPoolRestore(pool, {{"abc", 0}, {"ABC", 1}, {"Abc", 0}});
    // The stored ABC has version 1, so it is discarded and the new group goes behind the names
    // that equal it without case. That turns abc, ABC, Abc into abc, Abc, ABC.
    FDefaults* renewed = pool.getDefaults("ABC", 2, true);
    EXPECT_EQ(defaultPoolGroupNames(pool), (std::vector<std::string>{"abc", "Abc", "ABC"}));
    EXPECT_EQ(pool.getDefaults("ABC", 2, false), renewed);
    EXPECT_EQ(defaultPoolPlace(pool.getDefaults("abc", 0, false)), 0);
    EXPECT_EQ(defaultPoolPlace(pool.getDefaults("Abc", 0, false)), 2);
    pool.removeDefaults("abc", 0);
    EXPECT_EQ(pool.getDefaults("abc", 0, false), nullptr);
    // Place 2 is the mark from the restore, not the present position: Abc now stands first.
    EXPECT_EQ(defaultPoolPlace(pool.getDefaults("Abc", 0, false)), 2);
    CmStringBuffer::setCaseSensitiveDefault(false);
    // The list is now Abc with version 0 and ABC with version 2. Without case "abc" means the
    // first of them, which carries the mark 2.
    EXPECT_EQ(defaultPoolPlace(pool.getDefaults("abc", 0, false)), 2) << "the first of the key in list order";
    // The first match is Abc with version 0, so asking for version 2 removes it and answers null,
    // although ABC with version 2 stands right behind it.
    EXPECT_EQ(pool.getDefaults("abc", 2, false), nullptr) << "another version: discarded";
    // With Abc gone, ABC is the first match and has the version asked for.
    EXPECT_EQ(pool.getDefaults("ABC", 2, false), renewed);
}

// A store of n groups read from its file, each group then looked up: the names compared grow with n.
TEST(FDefaultPool, LookingUpEachStoredGroupComparesABoundedNumberOfNames)
{
    auto work = [](int32_t n) {
        std::vector<std::pair<std::string, int32>> stored;
        // The groups are stored by number, and as text "Group 10" comes before "Group 2". With
        // more than ten groups the stored list is therefore not in name order, and the look-up has
        // to cope with that.
        for (int32_t i = 0; i < n; ++i)
            stored.emplace_back("Group " + std::to_string(i), 0);
        FDefaultPool pool;
        defaultPoolRestore(pool, stored);
        // The restore lies outside the measured part, so the result counts the look-ups alone.
        return cmListWorkOf(
            [&](int32_t count) {
                for (int32_t i = 0; i < count; ++i)
                    EXPECT_EQ(defaultPoolPlace(pool.getDefaults(stored[size_t(i)].first.c_str(), 0, false)), i);
            },
            n);
    };
    std::string shown;
    // The text in shown is filled by the check and explains a failure.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

namespace {

// The groups of a list as "name/version", in list order.
std::vector<std::string> defaultPoolListed(const CmLinkedList& list)
{
    std::vector<std::string> listed;
    for (CmLinkedListIterator it(&list); !it.done();) {
        auto group = static_cast<FDefaults*>(it.next());
        listed.push_back(std::string(group->getName().text()) + "/" + std::to_string(group->getVersion()));
    }
    return listed;
}

// What the pool did with a plain list: the first group of the name, discarded for another version, a new
// one by the list's sorted insertion, removal of the first of name and version.
struct DefaultPoolListModel
{
    // The list owns its groups, so removing one also gives it up; a pointer from first must not be
    // used after the removal.
    CmLinkedList list;
    DefaultPoolListModel() { list.setOwnership(CmContainer::kOwnsElements); }
    FDefaults* first(const char* name)
    {
        for (CmLinkedListIterator it(&list); !it.done();) {
            auto group = static_cast<FDefaults*>(it.next());
            // Compares by the process-wide case mode, so the model follows the same setting as the
            // pool it is held against.
            if (group->getName().compare(name, kCaseDefault) == 0)
                return group;
        }
        return nullptr;
    }
    // Models a getDefaults that may make a group. With x/0 stored, asking for x/1 removes the old
    // group and inserts a new one, while asking for x/0 changes nothing.
    void get(const char* name, int32 version)
    {
        if (FDefaults* found = first(name)) {
            if (found->getVersion() == version)
                return;
            list.removeObject(found);
        }
        list.addSorted(new FDefaults(name, version));
    }
    void remove(const char* name, int32 version)
    {
        for (CmLinkedListIterator it(&list); !it.done();) {
            auto group = static_cast<FDefaults*>(it.next());
            if (group->getName().compare(name, kCaseDefault) == 0 && group->getVersion() == version) {
                list.removeObject(group);
                // Leaves at once, so the iterator is not used after its element was removed.
                return;
            }
        }
    }
};

} // namespace

// Groups made and removed in a long mixed run, from stores read in name order, out of it and empty, in
// both case modes: the list holds them as the list's own sorted insertion did (equal names after their
// equals, before them when equal to the first), and each lookup finds the first of its name.
TEST(FDefaultPool, GroupsStandWhereTheListsSortedInsertionPutsThem)
{
    CmCaseModeScope scope;
    const std::vector<std::pair<std::string, int32>> stores[] = {
        {},
        {{"abc", 0}, {"ABC", 1}, {"Abc", 0}, {"b", 0}, {"other", 0}},
        {{"x", 0}, {"X", 0}, {"x", 1}},
        {{"m", 0}, {"b", 0}, {"z", 0}, {"a", 0}, {"M", 0}}, // not in name order
    };
    // Several names differ in case alone. They are separate groups in one mode and compete for the
    // first match in the other.
    const char* const names[] = {"a", "A", "abc", "ABC", "aBc", "b", "B", "m", "other", "x", "X", "zz",
                                 "Components\\One", "components\\one", "Components\\Two"};
    // A fixed seed gives the same steps in each run, so a failure at a given step can be repeated.
    uint32 seed = 12345;
    auto draw = [&seed](uint32 range) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper half because the low bits of such a generator repeat after short
        // periods. The unsigned arithmetic before it may wrap without harm.
        return (seed >> 16) % range;
    };
    for (bool caseSensitive : {false, true}) {
        CmStringBuffer::setCaseSensitiveDefault(caseSensitive);
        for (const auto& stored : stores) {
            SCOPED_TRACE(std::string(caseSensitive ? "case-sensitive, " : "without case, ") +
                         std::to_string(stored.size()) + " stored");
            FDefaultPool pool;
            defaultPoolRestore(pool, stored);
            DefaultPoolListModel model;
            // Appends in stored order and does not sort, because a restored pool keeps the order
            // of its file as well.
            for (const auto& group : stored)
                model.list.append(new FDefaults(group.first.c_str(), group.second));
            for (int32 step = 0; step < 400; ++step) {
                const char* name = names[draw(sizeof names / sizeof names[0])];
                // With just two versions a repeated name often comes with the other one, which
                // exercises the discarding path.
                const int32 version = int32(draw(2));
                // About one step in four removes a group, the others ask for one and make it if
                // needed.
                if (draw(4) == 0) {
                    pool.removeDefaults(name, version);
                    model.remove(name, version);
                } else {
                    ASSERT_NE(pool.getDefaults(name, version, true), nullptr);
                    model.get(name, version);
                }
                ASSERT_EQ(defaultPoolListed(pool.getGroups()), defaultPoolListed(model.list)) << "step " << step;
                // Looks up the whole set of names after each step, so an index that has gone stale
                // is noticed at the step that caused it.
                for (const char* looked : names) {
                    const FDefaults* found = pool.getDefaults(looked, 0, false);
                    const FDefaults* expected = model.first(looked);
                    // Pool and model hold different objects, so positions are compared instead of
                    // pointers. The model's first match counts only with version 0, since that is
                    // what the pool was asked for.
                    ASSERT_EQ(found ? pool.getGroups().findIndex(found) : -1,
                              expected && expected->getVersion() == 0 ? model.list.findIndex(expected) : -1)
                        << looked << " at step " << step;
                    if (!found && expected)
                        model.list.removeObject(const_cast<FDefaults*>(expected)); // discarded by the look-up
                }
            }
        }
    }
}

// Groups made between the first and the last (a first scan of many modules), then removed one by one:
// the names compared grow with n, and the list stays in name order.
TEST(FDefaultPool, MakingAndRemovingGroupsMidListComparesABoundedNumberOfNames)
{
    auto work = [](int32_t n) {
        FDefaultPool pool;
        // The two outer groups make sure that the others go in between them and not at an end of
        // the list.
        pool.getDefaults("A first", 0, true);
        pool.getDefaults("Z last", 0, true);
        std::vector<std::string> made;
        // The factor shares no divisor with 300, so each number below n comes once and out of
        // order: with n = 300 the first three are 0, 119 and 238. The names must be distinct for
        // the count below to hold.
        for (int32_t i = 0; i < n; ++i)
            made.push_back("Components\\" + std::to_string((i * 7919) % n));
        const int64_t work = cmListWorkOf(
            [&](int32_t) {
                for (const std::string& name : made)
                    pool.getDefaults(name.c_str(), 0, true);
                // Removes the first, third, fifth and so on of the names in the order they were
                // made, which scatters the removals over the sorted list.
                for (size_t i = 0; i < made.size(); i += 2)
                    pool.removeDefaults(made[i].c_str(), 0);
            },
            n);
        std::vector<std::string> listed = defaultPoolGroupNames(pool);
        // For n = 300, 150 of the groups go and 150 stay, and the two outer ones make 152.
        EXPECT_EQ(listed.size(), size_t(2 + n / 2));
        for (size_t i = 1; i < listed.size(); ++i)
            EXPECT_LT(_stricmp(listed[i - 1].c_str(), listed[i].c_str()), 0) << listed[i];
        return work;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

TEST(FDefaultPool, RemovingAGroupNeedsItsVersion)
{
    FDefaultPool pool;
    pool.getDefaults("Keep", 3, true);
    pool.getDefaults("Other", 0, true);
    // A wrong version makes removal do nothing. This differs from getDefaults, where a wrong
    // version discards the group.
    pool.removeDefaults("Keep", 0);
    pool.removeDefaults(nullptr, 0);
    pool.removeDefaults("", 0);
    EXPECT_EQ(defaultPoolGroupNames(pool), (std::vector<std::string>{"Keep", "Other"}));
    pool.removeDefaults("Keep", 3);
    EXPECT_EQ(defaultPoolGroupNames(pool), (std::vector<std::string>{"Other"}));
}

TEST(FDefaultPool, PoolAccessorsGoThroughVersionZeroGroups)
{
    // Declared before the pool, so it ends after the pool has let go of its objects.
    LeakCheck leaks;
    FDefaultPool pool;
    int32 value = 5;
    // A failed read leaves the caller's variable alone, so a default can be set beforehand.
    EXPECT_FALSE(pool.getInt("Missing", "key", &value)); // makes an empty group
    EXPECT_EQ(value, 5);
    EXPECT_EQ(defaultPoolGroupNames(pool), (std::vector<std::string>{"Missing"}));

    EXPECT_TRUE(pool.setInt("Values", "int", -7));
    EXPECT_TRUE(pool.getInt("Values", "int", &value));
    EXPECT_EQ(value, -7);
    // The value 1 shifted by 40 does not fit in 32 bits, so a narrowing step on the way would
    // show.
    EXPECT_TRUE(pool.setInt64("Values", "wide", int64(1) << 40));
    int64 wide = 0;
    EXPECT_TRUE(pool.getInt64("Values", "wide", &wide));
    EXPECT_EQ(wide, int64(1) << 40);
    EXPECT_TRUE(pool.setFloat("Values", "float", 0.5));
    double number = 0;
    EXPECT_TRUE(pool.getFloat("Values", "float", &number));
    // Exact comparison is fine because 0.5 has an exact binary form.
    EXPECT_EQ(number, 0.5);
    EXPECT_TRUE(pool.setString("Values", "text", "words"));
    EXPECT_STREQ(pool.getString("Values", "text"), "words");

    ArchTestCounted* object = new ArchTestCounted(3);
    // The pool takes over the reference from new, so the test does not release the object. The
    // last argument is the group's version, and later look-ups have to repeat it.
    EXPECT_TRUE(pool.setObject("Objects", "counted", object, 4));
    EXPECT_EQ(pool.getObject("Objects", "counted", "ArchTestCounted", 4), object);
    // A class name that does not fit gives null instead of an object of the wrong type.
    EXPECT_EQ(pool.getObject("Objects", "counted", "CmString", 4), nullptr);
    // Asking with version 0 discards the version-4 group and its object.
    EXPECT_EQ(pool.getObject("Objects", "counted", nullptr, 0), nullptr);
}

TEST(FDefaultPool, ClosedPoolAndEmptyNamesAnswerNothing)
{
    FDefaultPool pool;
    pool.setInt("Group", "key", 1);
    DefaultPoolTestSaver saver;
    pool.addAutoSaveObject(&saver);

    // The cast gives both elements the same type, which the braced list needs.
    for (const char* name : {(const char*)nullptr, ""}) {
        EXPECT_EQ(pool.getDefaults(name, 0, true), nullptr);
        EXPECT_FALSE(pool.setInt(name, "key", 1));
        EXPECT_EQ(pool.getString(name, "key"), nullptr);
    }

    // After closing, the groups are gone and nothing can be put back: getDefaults answers null
    // even when asked to make a group, and the setters answer false.
    pool.close();
    EXPECT_TRUE(pool.isClosed());
    EXPECT_EQ(pool.getGroups().getCount(), 0);
    EXPECT_EQ(pool.getDefaults("Group", 0, true), nullptr);
    int32 value = 0;
    EXPECT_FALSE(pool.getInt("Group", "key", &value));
    EXPECT_FALSE(pool.setInt("Group", "key", 1));
    EXPECT_FALSE(pool.setFloat("Group", "key", 1.0));
    EXPECT_FALSE(pool.setString("Group", "key", "x"));
    EXPECT_FALSE(pool.setInt64("Group", "key", 1));
    // A closed pool refuses the pointer, so nothing is kept that refers to this stack object.
    ComObject foreign;
    EXPECT_FALSE(pool.setObject("Group", "key", &foreign));
    EXPECT_EQ(pool.getObject("Group", "key"), nullptr);
    EXPECT_EQ(saver.getRefCount(), 1); // only pointed at, never released
}

TEST(FDefaultPool, InterfaceDoesNotCountAndStoresForeignPointers)
{
    LeakCheck leaks;
    FDefaultPool pool;
    FDefaultsInterface* first = nullptr;
    FDefaultsInterface* second = nullptr;
    ASSERT_EQ(pool.queryInterface(FDefaultsInterface::iid.bytes(), reinterpret_cast<void**>(&first)), kResultOk);
    ASSERT_EQ(pool.queryInterface(FDefaultsInterface::iid2.bytes(), reinterpret_cast<void**>(&second)), kResultOk);
    EXPECT_EQ(first, pool.getInterface());
    EXPECT_EQ(second, first);
    // Adding and releasing through the interface answer 1 and leave the pool's count as it was. A
    // holder of this pointer therefore does not keep the pool alive.
    EXPECT_EQ(first->addRef(), 1u);
    EXPECT_EQ(first->release(), 1u);
    EXPECT_EQ(first->release(), 1u);
    EXPECT_EQ(pool.getRefCount(), 1);
    CmObject* self = nullptr;
    // The way back from the interface leads to the pool object itself.
    ASSERT_EQ(first->queryInterface(CmObject::iid.bytes(), reinterpret_cast<void**>(&self)), kResultOk);
    EXPECT_EQ(self, static_cast<CmObject*>(&pool));

    // A foreign interface is kept as it is: no reference taken, none given back.
    ComObject foreign;
    EXPECT_TRUE(first->setObject("Component", "foreign", &foreign));
    EXPECT_EQ(first->getObject("Component", "foreign"), &foreign);
    EXPECT_EQ(foreign.count, 1);
    // Storing null takes the pointer out of the group, and the foreign object's count shows that
    // no release was sent to it.
    EXPECT_TRUE(first->setObject("Component", "foreign", nullptr));
    EXPECT_EQ(first->getObject("Component", "foreign"), nullptr);
    EXPECT_EQ(foreign.count, 1);

    // A framework object is stored owned: the store takes over the caller's reference.
    ArchTestCounted* object = new ArchTestCounted(1);
    EXPECT_TRUE(first->setObject("Component", "object", object));
    EXPECT_EQ(object->getRefCount(), 1);
    // The interface getter answers an FInterface pointer, so the object is converted to that base
    // before the addresses are compared.
    EXPECT_EQ(first->getObject("Component", "object"), static_cast<FInterface*>(object));
    // The interface and the pool's own accessors work on the same version 0 group.
    EXPECT_EQ(pool.getObject("Component", "object", "ArchTestCounted", 0), object);

    int32 value = 0;
    EXPECT_TRUE(first->setInt("Component", "int", 12));
    EXPECT_TRUE(first->getInt("Component", "int", &value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(first->setString("Component", "text", "t"));
    EXPECT_STREQ(first->getString("Component", "text"), "t");
}

TEST(FDefaultPool, CloneCopiesGroupsAndSharesAutoSaveObjects)
{
    FDefaultPool pool;
    pool.setInt("Group", "key", 1);
    DefaultPoolTestSaver saver;
    pool.addAutoSaveObject(&saver);
    // Marks the pool as loaded, a state the clone takes over, as the isLoaded check below shows.
    pool.restoreAutoSavers();
    CmObject* copy = pool.clone();
    ASSERT_NE(copy, nullptr);
    FDefaultPool* clone = static_cast<FDefaultPool*>(copy);
    EXPECT_TRUE(clone->isLoaded());
    EXPECT_FALSE(clone->isClosed());
    EXPECT_EQ(clone->getRegistryVersion(), -1);
    ASSERT_EQ(clone->getGroups().getCount(), 1);
    // The clone has a group object of its own; the changes further down confirm that a new value
    // in the copy does not reach the source.
    EXPECT_NE(clone->getGroups().at(0), pool.getGroups().at(0));
    int32 value = 0;
    EXPECT_TRUE(clone->getInt("Group", "key", &value));
    EXPECT_EQ(value, 1);
    clone->setInt("Group", "key", 2);
    EXPECT_TRUE(pool.getInt("Group", "key", &value));
    EXPECT_EQ(value, 1);
    copy->decRef();
    // Releasing the clone leaves the auto-save object's count at 1: both pools point at the same
    // object and neither owns it.
    EXPECT_EQ(saver.getRefCount(), 1);
}

TEST_F(DefaultPoolFiles, StoreWriteAndReadBackInANewStore)
{
    {
        FDefaultPool pool;
        pool.getDefaults("Window", 0, true)->setInt("x", 10);
        // Angle brackets and the ampersand must be escaped in XML, and the last character is a
        // single byte above 127; the text has to come back byte for byte.
        pool.setString("Paths", "last", "C:\\Music\\<new> & \xE9");
        pool.setFloat("Zoom", "factor", 1.5);
        pool.setInt64("Zoom", "big", -(int64(1) << 50));
        pool.getDefaults("Versioned", 2, true)->setInt("v", 1);
        pool.getDefaults("Negative", -1, true)->setInt("n", 1);
        pool.getDefaults("Emptied", 0, true)->setInt("gone", 1);
        // The group itself stays in the pool but is empty, and empty groups are not written. The
        // getInt on NeverSet leaves another such group behind.
        pool.getDefaults("Emptied", 0, true)->remove("gone");
        int32 unused = 0;
        pool.getInt("NeverSet", "key", &unused);
        pool.getDefaults("Objects", 0, true)->setObject("counted", new ArchTestCounted(42));

        // Nothing is written before the start-up restore has run.
        EXPECT_FALSE(pool.save(false));
        // The refused save must not even create the file, or a start that failed early could
        // replace good settings with an empty set.
        EXPECT_FALSE(settingsFileExists("Defaults"));
        EXPECT_TRUE(pool.restoreAutoSavers());
        EXPECT_TRUE(pool.isLoaded());
        EXPECT_TRUE(pool.save(false));
    }
    std::string text = defaultsText();
    // The versions 2 and -1 are written as an attribute of the group, so a version below zero
    // survives as well.
    EXPECT_NE(text.find("<int name=\"Version\" value=\"2\"/>"), std::string::npos);
    EXPECT_NE(text.find("<int name=\"Version\" value=\"-1\"/>"), std::string::npos);
    EXPECT_EQ(text.find("Emptied"), std::string::npos);
    EXPECT_EQ(text.find("NeverSet"), std::string::npos);
    // No auto-save object was added, so the section for them is left out.
    EXPECT_EQ(text.find("AutoSavers"), std::string::npos);

    FDefaultPool again;
    EXPECT_TRUE(again.load());
    // Reading the file is not enough to count as loaded; that mark is set by restoreAutoSavers,
    // and save depends on it.
    EXPECT_FALSE(again.isLoaded());
    EXPECT_EQ(defaultPoolGroupNames(again),
              (std::vector<std::string>{"Negative", "Objects", "Paths", "Versioned", "Window", "Zoom"}));
    int32 value = 0;
    EXPECT_TRUE(again.getInt("Window", "x", &value));
    EXPECT_EQ(value, 10);
    EXPECT_STREQ(again.getString("Paths", "last"), "C:\\Music\\<new> & \xE9");
    double factor = 0;
    EXPECT_TRUE(again.getFloat("Zoom", "factor", &factor));
    EXPECT_EQ(factor, 1.5);
    int64 big = 0;
    EXPECT_TRUE(again.getInt64("Zoom", "big", &big));
    EXPECT_EQ(big, -(int64(1) << 50));
    // The version has to be the stored one, because a look-up with another would discard the group
    // just read.
    ASSERT_NE(again.getDefaults("Versioned", 2, false), nullptr);
    EXPECT_EQ(again.getDefaults("Versioned", 2, false)->getIntValue("v"), 1);
    ASSERT_NE(again.getDefaults("Negative", -1, false), nullptr);
    // Asking with the class name is what turns the stored form into an object.
    CmObject* counted = again.getObject("Objects", "counted", "ArchTestCounted", 0);
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(static_cast<ArchTestCounted*>(counted)->value, 42);
}

TEST_F(DefaultPoolFiles, LongTextsRoundTripAndTooLongOnesAreRefused)
{
    std::string longText(100000, 'x');
    for (size_t i = 0; i < longText.size(); i += 7)
        longText[i] = "<>&\"\xE9\r\n"[i % 7];
    {
        FDefaultPool pool;
        EXPECT_TRUE(pool.setString("Texts", "long", longText.c_str()));
        // A text whose written form the settings file's reader would refuse is not taken: it would make
        // every save of the file fail.
        FDefaults* group = pool.getDefaults("Texts", 0, true);
        // One character over the limit is refused.
        EXPECT_FALSE(group->setString("huge", std::string(FXmlParser::kMaxValueLength + 1, 'x').c_str()));
        // An ampersand takes five characters once escaped, so the written form is what counts. If
        // the limit were 100, 21 marks would make 105 characters, although the text itself is
        // short.
        EXPECT_FALSE(group->setString("marks", std::string(FXmlParser::kMaxValueLength / 5 + 1, '&').c_str()));
        // A refused text leaves no entry behind, not even a shortened one.
        EXPECT_EQ(group->getString("huge"), nullptr);
        EXPECT_EQ(group->getString("marks"), nullptr);
        // The limit itself is allowed, and the second pool below reads this text back at full
        // length.
        EXPECT_TRUE(group->setString("limit", std::string(FXmlParser::kMaxValueLength, 'x').c_str()));
        EXPECT_TRUE(pool.restoreAutoSavers());
        EXPECT_TRUE(pool.save(false));
    }
    FDefaultPool again;
    ASSERT_TRUE(again.load());
    ASSERT_NE(again.getString("Texts", "long"), nullptr);
    EXPECT_TRUE(longText == again.getString("Texts", "long"));
    ASSERT_NE(again.getString("Texts", "limit"), nullptr);
    EXPECT_EQ(std::strlen(again.getString("Texts", "limit")), size_t(FXmlParser::kMaxValueLength));
}

TEST_F(DefaultPoolFiles, FileKeepsTheGroupOrder)
{
    {
        FDefaultPool pool;
        for (const char* name : {"b", "A", "c"})
            pool.setInt(name, "k", 1);
        pool.restoreAutoSavers();
        EXPECT_TRUE(pool.save(false));
    }
    std::string text = defaultsText();
    size_t a = text.find("value=\"A\""), b = text.find("value=\"b\""), c = text.find("value=\"c\"");
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    FDefaultPool again;
    EXPECT_TRUE(again.load());
    // Reading keeps the order of the file, which was name order because the first pool wrote it
    // so.
    EXPECT_EQ(defaultPoolGroupNames(again), (std::vector<std::string>{"A", "b", "c"}));

    // Groups made in a store read from the file stand in name order in the file written next.
    for (const char* name : {"B", "a", "bb", "0g"})
        again.setInt(name, "k", 2);
    // Removes b alone and leaves B, whose name differs in case.
    again.removeDefaults("b", 0);
    again.restoreAutoSavers();
    EXPECT_TRUE(again.save(false));
    text = defaultsText();
    size_t at = 0;
    for (const char* name : {"0g", "a", "A", "B", "bb", "c"}) {
        const size_t found = text.find(std::string("value=\"") + name + "\"");
        ASSERT_NE(found, std::string::npos) << name;
        // Each name must be found further on than the one before, so the loop checks the order and
        // not just the presence.
        EXPECT_GT(found, at) << name;
        at = found;
    }
    EXPECT_EQ(text.find("value=\"b\""), std::string::npos);
}

TEST_F(DefaultPoolFiles, MissingFileLeavesThePoolEmpty)
{
    FDefaultPool pool;
    // A missing file makes load answer false, yet the restore after it succeeds, so a first start
    // without settings can go on normally.
    EXPECT_FALSE(pool.load());
    EXPECT_EQ(pool.getGroups().getCount(), 0);
    EXPECT_TRUE(pool.restoreAutoSavers());
}

TEST_F(DefaultPoolFiles, FailedWriteAnswersFalseAndKeepsThePreviousSettings)
{
    {
        FDefaultPool pool;
        pool.setInt("Group", "value", 1);
        pool.restoreAutoSavers();
        // Writes the settings with value 1 that the failing saves below must leave in place.
        ASSERT_TRUE(pool.save(false));

        // A value that cannot be written fails the save; the previous file stays.
        pool.setInt("Group", "value", 2);
        pool.getDefaults("Broken", 0, true)->setObject("object", new DefaultPoolTestFailing());
        EXPECT_FALSE(pool.save(false));
        // Takes out the first cause of failure, so that the next save can fail only because of the
        // held file.
        pool.getDefaults("Broken", 0, true)->remove("object");

        // A file that cannot be replaced (held open without sharing) fails the save too.
        HANDLE held = CreateFileA(defaultsFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(pool.save(false));
        // The handle must be closed before the file is read again below.
        CloseHandle(held);
    }
    FDefaultPool again;
    ASSERT_TRUE(again.load());
    int32 value = 0;
    EXPECT_TRUE(again.getInt("Group", "value", &value));
    // Value 2 was set in memory but reached no file, since both saves after it failed.
    EXPECT_EQ(value, 1);
    EXPECT_EQ(again.getDefaults("Broken", 0, false), nullptr);
}

TEST_F(DefaultPoolFiles, AutoSaveObjectsKeepTheirStateUnderTheirClassNames)
{
    {
        FDefaultPool pool;
        DefaultPoolTestSaver saver(5);
        DefaultPoolTestRefuser refuser(6);
        DefaultPoolTestLateSaver late(7);
        EXPECT_TRUE(pool.addAutoSaveObject(&saver));
        EXPECT_TRUE(pool.addAutoSaveObject(&refuser));
        EXPECT_TRUE(pool.addAutoSaveObject(&late));
        pool.restoreAutoSavers();
        // The save succeeds although one object refused to be stored.
        EXPECT_TRUE(pool.save(false));
    }
    std::string text = defaultsText();
    EXPECT_NE(text.find("DefaultPoolTestSaver"), std::string::npos);
    EXPECT_NE(text.find("DefaultPoolTestLateSaver"), std::string::npos);
    EXPECT_EQ(text.find("DefaultPoolTestRefuser"), std::string::npos); // refused: left out

    {
        // The state waits until the start-up restore hands it out.
        FDefaultPool pool;
        DefaultPoolTestSaver saver(0);
        DefaultPoolTestRefuser refuser(3);
        pool.addAutoSaveObject(&saver);
        pool.addAutoSaveObject(&refuser);
        // Loading comes after the objects were added and before the restore; it reads their states
        // but does not hand them out yet.
        ASSERT_TRUE(pool.load());
        EXPECT_EQ(saver.value, 0);
        pool.restoreAutoSavers();
        EXPECT_EQ(saver.value, 5);
        EXPECT_EQ(refuser.value, 3); // no saved state: keeps its own
        // Changing the object is enough: the next save asks it for its state again, and 9 replaces
        // the 5 in the file.
        saver.value = 9;
        EXPECT_TRUE(pool.save(false));
    }
    text = defaultsText();
    EXPECT_EQ(text.find("DefaultPoolTestLateSaver"), std::string::npos); // no object of that class: dropped

    FDefaultPool pool;
    DefaultPoolTestSaver saver(0);
    pool.addAutoSaveObject(&saver);
    ASSERT_TRUE(pool.load());
    pool.restoreAutoSavers();
    EXPECT_EQ(saver.value, 9);
}

TEST_F(DefaultPoolFiles, CallbacksRunAtRestoreAndBeforeTheWrite)
{
    // Safe for the other tests, as the callbacks record nothing without a target.
    registerDefaultPoolTestCallbacks();
    {
        FDefaultPool pool;
        DefaultPoolTestTarget target(&pool);
        EXPECT_FALSE(pool.save(true)); // before the restore: nothing written, no callback
        EXPECT_TRUE(gDefaultPoolTestCalls.empty());
        EXPECT_FALSE(settingsFileExists("Defaults"));

        pool.restoreAutoSavers();
        EXPECT_EQ(gDefaultPoolTestCalls, (std::vector<std::string>{"restore A", "restore B"}));
        // Empties the record, so that what follows can only come from the saves.
        gDefaultPoolTestCalls.clear();
        // With false the auto-savers are left out, so neither their calls nor the value they would
        // set appear.
        EXPECT_TRUE(pool.save(false));
        EXPECT_TRUE(gDefaultPoolTestCalls.empty());
        EXPECT_EQ(defaultsText().find("FromSaver"), std::string::npos);
        EXPECT_TRUE(pool.save(true));
        EXPECT_EQ(gDefaultPoolTestCalls, (std::vector<std::string>{"save A", "save B"}));
    }
    FDefaultPool again;
    ASSERT_TRUE(again.load());
    int32 value = 0;
    EXPECT_TRUE(again.getInt("FromSaver", "written", &value)); // the saver ran before the file was written
    EXPECT_EQ(value, 1);
}

TEST_F(DefaultPoolFiles, AnAutoSaverWhoseOwnFileFailsFailsTheSaveThatRanIt)
{
    // The static keeps the callback from being added again if the test is repeated in the same
    // process.
    static const bool registered = FDefaultPool::addAutoSaver(&defaultPoolTestFailingSaver);
    ASSERT_TRUE(registered);
    {
        FDefaultPool pool;
        // Without a target the failing saver would stay silent even with the flag set.
        DefaultPoolTestTarget target(&pool);
        pool.restoreAutoSavers();
        pool.setInt("Group", "value", 1);
        gDefaultPoolTestSaverFails = true;
        // The answer covers the auto-savers' own files too, so false does not mean that the
        // settings file was left unwritten.
        EXPECT_FALSE(pool.save(true)) << "the caller learns of the auto-saver's failure";
        EXPECT_TRUE(settingsFileExists("Defaults")) << "the settings file itself is written all the same";
        EXPECT_TRUE(pool.save(false)) << "a save without the auto-savers answers for the file alone";
        gDefaultPoolTestSaverFails = false;
        // The failure mark counts within the save that runs the auto-savers, so one set beforehand
        // must not carry over into the next.
        FDefaultPool::autoSaverFailed(); // outside a save: no save after it fails for it
        EXPECT_TRUE(pool.save(true)) << "each save starts afresh";
    }
    FDefaultPool again;
    ASSERT_TRUE(again.load());
    int32 value = 0;
    EXPECT_TRUE(again.getInt("Group", "value", &value));
    EXPECT_EQ(value, 1);
}

// The start-up reader and the exit writer of "Defaults" over deterministic mutations of a good file: each
// returns, a file that does not read is told and never written over, and the load makes no object of any
// class the file names (a class changed to another registered class included): objects stay placeholders
// until a reader asks for them with its class.
TEST_F(DefaultPoolFiles, MutatedFilesAreReadAsFarAsTheyGoAndNeverWrittenOver)
{
    std::string good;
    {
        FDefaultPool pool;
        pool.getDefaults("Window", 0, true)->setInt("x", 10);
        pool.setString("Paths", "last", "C:\\Music");
        pool.setFloat("Zoom", "factor", 1.5);
        pool.getDefaults("Versioned", 2, true)->setInt("v", 1);
        pool.getDefaults("Objects", 0, true)->setObject("counted", new ArchTestCounted(42));
        ASSERT_TRUE(pool.restoreAutoSavers());
        ASSERT_TRUE(pool.save(false));
        // The text of this valid file is the starting point for the mutations.
        good = defaultsText();
    }
    // Declared before the file description, because the callback set below refers to this variable
    // and looks at the pool it then holds.
    CmRef<FDefaultPool> pool;
    storedfiles::StoredFile file = storedfiles::settingsStoreFile("Defaults", userFolder, pool);
    // Among these are 2 to the power of 32, which would become 0 if cut to 32 bits, and a number
    // one below the smallest 32-bit integer. They make a silent narrowing visible.
    file.numbers = {"4294967296", "1099511627776", "-2147483649", "99999999999999999999", "nan", "1e308"};
    int32 madeBefore = 0;
    // Wraps the reader that was there: the old function is copied into the lambda before the new
    // one is assigned, so it does not call itself. The count is taken right before each read.
    file.read = [read = file.read, &madeBefore] {
        madeBefore = ArchTestCounted::alive(); // the pool before held placeholders only
        read();
    };
    file.afterRead = [&](const storedfiles::Mutation&, bool readable) {
        EXPECT_EQ(ArchTestCounted::alive(), madeBefore) << "the load made an object";
        // A number beyond 32 bits is refused by the 32-bit getter, never cut.
        FDefaults* window = pool->getDefaults("Window", 0, false);
        int64 whole = 0;
        int32 x = 0;
        // Reads the wide value first and then expects the 32-bit getter to agree with its range.
        // For 10 it must succeed, for 4294967296 it must answer false.
        if (window && window->getInt64("x", &whole)) {
            EXPECT_EQ(window->getInt("x", &x), whole >= INT32_MIN && whole <= INT32_MAX);
        }
        if (!readable) {
            // The look-up above was told not to make a group, so it cannot add to this count.
            EXPECT_EQ(pool->getGroups().getCount(), 0) << "nothing of a file that does not read is taken";
        }
    };
    // Goes through the mutations of the good text with a fixed starting number, so the same files
    // come up in each run.
    storedfiles::runMutations(file, good, 71u, 80, {"ArchTestCounted", "CmString", "FAttributes", "FDefaults"});
}
