// Alternate key sets: the toggle command steps through the sets of the user's set folder with a short
// notice, a set that does not read never blocks the others, sets are stored, loaded and removed by the
// row they were listed at, a set name a person types stays one file name in the set folder, and the
// sets that come with the program are copied once.
#include "app/commands/GAction.h"
#include "app/commands/GAlternateKeySets.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/UAlert.h"
#include "platform/files/FNFileSystem.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UPopupWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/views/text/ULabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using keytest::bindingsOf;
using keytest::keyOf;

namespace {

typedef std::vector<std::string> Texts;

// The number of the button the next question is answered with: 1 is the first button, 2 the
// second. A static inside a function lets the hook below reach it, as that lambda captures
// nothing.
int32& askAnswer()
{
    static int32 answer = 1;
    return answer;
}

// Collects the questions as "text|first button|second button". It outlives a single test, so SetUp
// empties it.
std::vector<std::string>& questions()
{
    static std::vector<std::string> asked;
    return asked;
}

class KeySets : public keytest::KeyStoreFixture
{
protected:
    void SetUp() override
    {
        keytest::KeyStoreFixture::SetUp();
        // The position is shared by all GAlternateKeySets objects and survives a test, so each one
        // has to start again at the first set.
        GAlternateKeySets::setNextPosition(0);
        // Answers questions without showing an alert and keeps the former hook for TearDown. Text
        // and both buttons are joined as strings, so none of them may be null.
        previousAsk = UAlert::setAskHook([](const char* text, const char* b1, const char* b2, const char*, bool*) {
            questions().push_back(std::string(text) + "|" + b1 + "|" + b2);
            return askAnswer();
        });
        questions().clear();
        askAnswer() = 1;
        // The sets bind keys to Tools/Run, so the command has to be known to the manager that the
        // base SetUp prepared.
        manager()->addCommand("Tools", "Run");
    }
    void TearDown() override
    {
        UAlert::setAskHook(previousAsk);
        // Uses the controller, so it has to come before the base TearDown.
        closeNotices();
        keytest::KeyStoreFixture::TearDown();
    }
    // Stores a set that binds the key to Tools/Run.
    void storeRunSet(const char* name, const char* key)
    {
        // Without this the key of the previous call would stay bound and end up in the new set
        // too. After the call the manager itself is left with the last key that was stored.
        manager()->removeKeyCommandsOf("Tools", "Run");
        manager()->addKeyCommand("Tools", "Run", keyOf(key));
        auto object = cmNew<FAttributes>();
        // A null selection means all key commands. A failed ASSERT leaves only this helper, not
        // the test that called it.
        ASSERT_TRUE(GAlternateKeySets::collectKeyCommands(*manager(), *object, nullptr));
        GAlternateKeySets sets;
        ASSERT_TRUE(sets.storeSet(name, *object));
    }
    // The text of the notice popup that is up, empty when none.
    std::string notice()
    {
        // The notice's text is the title of the popup's first child, not of the popup itself.
        UWindow* popup = controller()->getDesktop()->getPopupPlane()->getFrontWindow();
        if (!popup || popup->countChildren() == 0)
            return std::string();
        return popup->getFirstChild()->getTitle().text();
    }
    void closeNotices()
    {
        // The loop ends only because close() takes the popup off the plane, so that the next one
        // comes to the front.
        while (UWindow* popup = controller()->getDesktop()->getPopupPlane()->getFrontWindow())
            popup->close();
    }
    // "Toggle Alternate Key Commands" through the dispatch chain, as a key or menu fires it.
    int32 toggle()
    {
        auto action = CmRef<GAction>::adopt(new GAction("Tools", "Toggle Alternate Key Commands"));
        // The answer is 1 when a set was loaded and -1 when that failed.
        return action->interpret();
    }
    std::string runKey()
    {
        // Gives the first binding, in the form "Tools/Run=F1". That is enough here because each
        // stored set binds one key.
        Texts bindings = bindingsOf(*manager());
        return bindings.empty() ? std::string() : bindings.front();
    }

    UAlert::AskHook previousAsk = nullptr;
};

} // namespace

TEST_F(KeySets, TheToggleStepsThroughTheSetsAndWraps)
{
    EXPECT_EQ(-1, toggle()) << "no set folder: the toggle fails";
    storeRunSet("first", "F1");
    storeRunSet("second", "F2");
    storeRunSet("third", "F3");
    GAlternateKeySets sets;
    sets.refresh();
    ASSERT_EQ(3, sets.getCount());
    Texts loaded;
    Texts notices;
    // Three sets and four toggles: the positions loaded are 0, 1, 2 and then 0 again.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(1, toggle());
        loaded.push_back(runKey());
        notices.push_back(notice());
    }
    Texts expectedNotices;
    for (int i : {0, 1, 2, 0}) {
        // The folder's own order decides which set is first.
        expectedNotices.push_back(std::string("'") + sets.getName(i).text() + "' Key Commands Loaded");
    }
    EXPECT_EQ(expectedNotices, notices);
    // The fourth load brings back the first key, while neighbouring loads differ, so each toggle
    // really changed the bindings.
    EXPECT_EQ(loaded[0], loaded[3]);
    EXPECT_NE(loaded[0], loaded[1]);
    EXPECT_NE(loaded[1], loaded[2]);
}

TEST_F(KeySets, ABadSetIsSkippedAndAPositionBeyondTheEndStartsAgain)
{
    storeRunSet("a", "F1");
    storeRunSet("b", "F2");
    GAlternateKeySets sets;
    sets.refresh();
    ASSERT_EQ(2, sets.getCount());
    // Spoils whichever set is listed first, since the order of the folder is not known in advance.
    ASSERT_TRUE(keytest::writeFile(*sets.getPath(0), "not a set"));
    // The expected key follows from the name found at row 1: "a" was stored with F1 and "b" with
    // F2.
    const std::string goodKey = std::string("Tools/Run=") + (std::string(sets.getName(1).text()) == "a" ? "F1" : "F2");

    EXPECT_EQ(-1, toggle()) << "the set that does not read fails";
    // The position moves on even after a failure. If it stayed, each further toggle would try the
    // same bad set and the good one would be out of reach.
    EXPECT_EQ(1, GAlternateKeySets::getNextPosition()) << "and the toggle moves past it";
    EXPECT_EQ(1, toggle());
    EXPECT_EQ(goodKey, runKey());

    // Position 7 with two sets falls back to row 0, which fails again and leaves 1 as the next
    // position, not 8.
    GAlternateKeySets::setNextPosition(7);
    EXPECT_EQ(-1, toggle()) << "beyond the end: the first set again (the bad one)";
    EXPECT_EQ(1, GAlternateKeySets::getNextPosition());
}

TEST_F(KeySets, RowsKeepTheFileTheyWereListedWith)
{
    storeRunSet("one", "F1");
    storeRunSet("two", "F2");
    GAlternateKeySets sets;
    sets.refresh();
    ASSERT_EQ(2, sets.getCount());
    // Name and path are copied now, because removing sets changes the list they are read from.
    const std::string rowName = sets.getName(1).text();
    FNPath rowFile(*sets.getPath(1));

    // Another list removes the other set meanwhile; row 1 still means the set it showed.
    GAlternateKeySets other;
    other.refresh();
    askAnswer() = 1;
    // Removes row 0 through a second list, so the first list still has two rows while the folder
    // holds one file.
    ASSERT_TRUE(other.removeSet(0));
    EXPECT_EQ((Texts{"Do you want to remove this key command set?|Remove|Cancel"}), questions());
    // Reading the folder again at this point would find no row 1. The load works because the row
    // keeps the path it was listed with.
    ASSERT_TRUE(sets.loadSet(1, *manager()));
    EXPECT_EQ(std::string("Tools/Run=") + (rowName == "one" ? "F1" : "F2"), runKey());

    // The second button is Cancel, so removeSet() has to answer false and leave the file in place.
    askAnswer() = 2;
    EXPECT_FALSE(sets.removeSet(1)) << "Cancel keeps the set";
    EXPECT_TRUE(FNFileSystem::instance()->exists(&rowFile));
    askAnswer() = 1;
    EXPECT_TRUE(sets.removeSet(1));
    EXPECT_FALSE(FNFileSystem::instance()->exists(&rowFile));
    // The count goes from 2 to 0 with one removal, because the list is read again afterwards and
    // the other set's file is already gone.
    EXPECT_EQ(0, sets.getCount());
    // The answer is still 1, so the refusal comes from the row being out of range and not from the
    // question.
    EXPECT_FALSE(sets.removeSet(0));
    EXPECT_FALSE(sets.loadSet(5, *manager()));
}

TEST_F(KeySets, ASetNameStaysOneFileNameInTheSetFolder)
{
    struct Case
    {
        const char* name;
        bool valid;
    };
    // Device names are refused in any case, with an extension and with a space before the dot, but
    // only as a whole: "CONSOLE" and "COM10" pass. The "\t" in "tab\there" is a real tab
    // character.
    const Case cases[] = {
        {"Studio keys", true}, {"laptop-2", true},  {"", false},        {".", false},        {"..", false},
        {"a/b", false},        {"a\\b", false},     {"..\\up", false},  {"C:evil", false},   {"NUL", false},
        {"nul.key", false},    {"NUL .x", false},   {"com1", false},    {"LPT9.txt", false}, {"CON ", false},
        {"tab\there", false},  {"trailing.", false}, {"what?", false},  {"CONSOLE", true},   {"COM10", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.valid, GAlternateKeySets::isValidSetName(c.name));
    }
    // One character more than the limit. The letters themselves are valid, so only the length can
    // be the cause.
    EXPECT_FALSE(GAlternateKeySets::isValidSetName(std::string(GAlternateKeySets::kMaxNameLength + 1, 'x').c_str()));

    auto object = cmNew<FAttributes>();
    GAlternateKeySets::collectKeyCommands(*manager(), *object, nullptr);
    GAlternateKeySets sets;
    // storeSet() checks the name itself, so a caller that skips isValidSetName() cannot write
    // outside the set folder either.
    EXPECT_FALSE(sets.storeSet("..\\..\\escaped", *object));
    EXPECT_FALSE(sets.storeSet("NUL .x", *object));
    EXPECT_TRUE(sets.storeSet("Studio keys", *object));
    // The list is up to date without a refresh(), and the count of 1 shows that the two refused
    // names left no set behind.
    ASSERT_EQ(1, sets.getCount());
    EXPECT_STREQ("Studio keys", sets.getName(0).text());
    // Storing under the same name replaces the set.
    EXPECT_TRUE(sets.storeSet("Studio keys", *object));
    EXPECT_EQ(1, sets.getCount());
}

TEST_F(KeySets, AStoredSelectionHoldsTheMarkedCommandsByCategory)
{
    manager()->addCommand("Tools", "Stop");
    manager()->addCommand("Edit", "Copy");
    manager()->addKeyCommand("Tools", "Run", keyOf("F5"));
    GMacroCommand* macro = manager()->addMacro("M", nullptr);
    macro->addStep("Tools", "Run");

    // An empty selection is not the same as a null one: null collects everything, empty collects
    // nothing and leaves the target object without members.
    CmArray none(0, 4);
    auto empty = cmNew<FAttributes>();
    EXPECT_FALSE(GAlternateKeySets::collectKeyCommands(*manager(), *empty, &none)) << "nothing marked: no set";
    EXPECT_EQ(0, empty->countMembers());

    CmArray marked(0, 4);
    marked.add(manager()->findCommand("Tools", "Run"));
    // Stop has no key but is marked, so it is stored too. Edit/Copy is not marked, and its
    // category must not appear.
    marked.add(manager()->findCommand("Tools", "Stop"));
    marked.add(macro);
    auto object = cmNew<FAttributes>();
    ASSERT_TRUE(GAlternateKeySets::collectKeyCommands(*manager(), *object, &marked));
    marked.removeAll();
    none.removeAll();
    EXPECT_EQ(2, object->getListCount("Categories")) << "Tools, then Macro";
    // Puts the list back to its start, so that the next call returns the first category, Tools.
    object->resetList("Categories");
    // The caller owns the object returned here, so it is adopted and released at the end of the
    // test.
    auto tools = CmRef<FAttributes>::adopt(object->getNextSubAttributes("Categories"));
    // Run and Stop, so a marked command is listed whether or not a key is bound to it.
    EXPECT_EQ(2, tools->getListCount("Commands"));
    EXPECT_EQ(1, object->getListCount("Macros"));
}

TEST_F(KeySets, TheProgramsSetsAreCopiedOnceAndNeverOverAUserFolder)
{
    FNFileSystem* files = FNFileSystem::instance();
    const FNPath user(userFolder.c_str(), FPath::kFolder);
    FNPath source("program sets", user, FPath::kFolder);
    FNPath target("user sets", user, FPath::kFolder);
    ASSERT_TRUE(files->createFolder(&source));
    // A folder inside the source shows that the copy includes nested folders and not just the
    // files at the top.
    FNPath sub("sub", source, FPath::kFolder);
    ASSERT_TRUE(files->createFolder(&sub));
    ASSERT_TRUE(keytest::writeFile(FNPath("x.xml", source, FPath::kFile), "<KeyCommands/>"));
    ASSERT_TRUE(keytest::writeFile(FNPath("y.xml", sub, FPath::kFile), "<KeyCommands/>"));

    // The target does not exist yet, which is the condition for copying. The call creates it.
    EXPECT_TRUE(GAlternateKeySets::copySetsOnce(source, target));
    EXPECT_EQ("<KeyCommands/>", keytest::readFile(FNPath("x.xml", target, FPath::kFile)));
    EXPECT_EQ("<KeyCommands/>", keytest::readFile(FNPath("y.xml", FNPath("sub", target, FPath::kFolder), FPath::kFile)));

    // A user folder that exists (even empty) stays as it is.
    ASSERT_TRUE(files->removeFolder(&target, true));
    ASSERT_TRUE(files->createFolder(&target));
    // The existence of the folder decides, not what is in it. A person who deleted the supplied
    // sets therefore does not get them back.
    EXPECT_FALSE(GAlternateKeySets::copySetsOnce(source, target));
    FNPath copied("x.xml", target, FPath::kFile);
    EXPECT_FALSE(files->exists(&copied));
}
