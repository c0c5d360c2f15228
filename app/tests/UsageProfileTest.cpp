// The usage profiler: counting fired commands per category and name, the stored texts and their two
// separator forms, and the settings file "Usage Profile" written and read back.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/model/GApplication.h"
#include "app/links/GHTMLBrowser.h"
#include "app/model/UsageProfile.h"
#include "app/tests/LinkTestSupport.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/ModelTestSupport.h"
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/UAlert.h"
#include "platform/files/FNPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <mapi.h>

#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace usageprofiletest {

// Gives the tests a readable view of the application's profile list. The tests compare whole
// lists, so both the order of the entries and their number matter.
class UsageProfileTest : public modeltest::ModelFixture
{
protected:
    // Walks the list once with an iterator that the caller owns, hence the unique_ptr. Entries
    // come out in list order, each as category, "-//A//-", name, "-//B//-" and count.
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        std::unique_ptr<CmIterator> walk(app->getUsageProfiles().newIterator());
        while (!walk->done())
            out.push_back(static_cast<UsageProfile*>(walk->next())->toText().text());
        return out;
    }
};

TEST_F(UsageProfileTest, CountingAddsUpPerCategoryAndNameWhileProfilingIsOn)
{
    modeltest::ModelApp& model = make();
    model.profileAction("GCommandFire-File", "Save", 1);
    EXPECT_TRUE(texts().empty()) << "off: nothing counted";

    model.setUsageProfiling(true);
    // Three calls with the same category and name end in one entry with count 3, not three
    // entries.
    for (int i = 0; i < 3; ++i)
        model.profileAction("GCommandFire-File", "Save", 1);
    // The same name under another category is a different pair and gets its own entry.
    model.profileAction("GCommandFire-Edit", "Save", 2);
    // Zero, a negative count, a null name and a null category are each ignored: they add no entry,
    // and the Save count under File stays at 3.
    model.profileAction("GCommandFire-File", "Save", 0);
    model.profileAction("GCommandFire-File", "Save", -5);
    model.profileAction("GCommandFire-File", nullptr, 1);
    model.profileAction(nullptr, "Save", 1);
    EXPECT_EQ((std::vector<std::string>{"GCommandFire-File-//A//-Save-//B//-3", "GCommandFire-Edit-//A//-Save-//B//-2"}),
              texts());

    // INT_MAX is 2147483647, so one more would not fit. The count has to stay there instead of
    // wrapping to a negative number.
    model.profileAction("Big", "One", INT_MAX);
    model.profileAction("Big", "One", 1);
    EXPECT_EQ("Big-//A//-One-//B//-2147483647", texts().back()) << "an overflowing sum leaves the count";
    model.setUsageProfiling(false);
}

TEST_F(UsageProfileTest, FiredCommandsAreCountedFromAnyThread)
{
    modeltest::ModelApp& model = make();
    model.setUsageProfiling(true);
    cmdtest::ManagerScope commands;
    GCommand* command = commands.manager()->addCommand("Test", "Counted");
    ASSERT_NE(nullptr, command);
    // Executing the command is enough to count it: the category becomes "GCommandFire-" plus the
    // command's own category "Test", and the name is "Counted".
    command->execute(0);
    std::vector<std::thread> threads;
    // Four threads add 250 each to one pair, 1000 in total. A lost update would show as a smaller
    // count, and two threads both creating the pair would show as an extra entry.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&model] {
            for (int i = 0; i < 250; ++i)
                model.profileAction("Thread", "Step", 1);
        });
    // All threads must have ended before texts() runs, because it walks the list without taking a
    // lock itself.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ((std::vector<std::string>{"GCommandFire-Test-//A//-Counted-//B//-1", "Thread-//A//-Step-//B//-1000"}),
              texts());
    model.setUsageProfiling(false);
}

TEST_F(UsageProfileTest, StoredTextsAreReadInEitherSeparatorForm)
{
    struct Case
    {
        const char* text;
        // Whether fromText accepts the text. The expected fields below are compared only when it
        // does, so refused cases leave them empty.
        bool read;
        const char* category;
        const char* name;
        int32 count;
    };
    // Each separator may be in the long or the short form independently, so a text can mix them.
    // An empty category, an empty name or a missing second separator is refused. A count that is
    // no number, such as "x", is read as 0, but -4 is refused, and so is 99999999999, which
    // exceeds the int32 maximum of 2147483647.
    const Case cases[] = {
        {"GCommandFire-File-//A//-Save-//B//-3", true, "GCommandFire-File", "Save", 3},
        {"Cat///Name///12", true, "Cat", "Name", 12},
        {"Cat-//A//-Name///7", true, "Cat", "Name", 7},
        {"Cat///Name-//B//-x", true, "Cat", "Name", 0},
        {"-//A//-Name-//B//-1", false, "", "", 0},
        {"///Name///1", false, "", "", 0},
        {"Cat-//A//--//B//-1", false, "", "", 0},
        {"Cat-//A//-Name", false, "", "", 0},
        {"no separators", false, "", "", 0},
        {"Cat///Name///-4", false, "", "", 0},
        {"Cat///Name///99999999999", false, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new profile for each case, so that no field left from an earlier text can satisfy a
        // check.
        UsageProfile profile;
        EXPECT_EQ(c.read, profile.fromText(c.text));
        if (c.read) {
            EXPECT_STREQ(c.category, profile.category.text());
            EXPECT_STREQ(c.name, profile.name.text());
            EXPECT_EQ(c.count, profile.count);
        }
    }
}

TEST_F(UsageProfileTest, TheProfileFileIsWrittenAndReadBackAppendingToTheCounts)
{
    modeltest::ModelApp& model = make();
    model.setVersion("2.5", "100");
    model.setUsageProfiling(true);
    model.profileAction("GCommandFire-File", "Open", 4);
    model.profileAction("GCommandFire-Edit", "Undo", 2);
    ASSERT_EQ(FSettingsResult::kDone, model.saveUsageProfile());

    FAttributes stored;
    ASSERT_TRUE(loadAttributesFromFile("Usage Profile", "UsageProfile", &stored));
    EXPECT_STREQ(model.getName().text(), stored.getCString("Application Name"));
    EXPECT_STREQ("2.5", stored.getCString("Application Version"));
    // The total adds up the counts, 4 + 2 = 6, not the number of entries, which is 2.
    EXPECT_EQ(6, stored.getInt64Value("Total Actions"));

    // The two entries counted above are still in memory, so reading the file makes four, with each
    // pair present twice.
    model.loadUsageProfile();
    EXPECT_EQ((std::vector<std::string>{"GCommandFire-File-//A//-Open-//B//-4", "GCommandFire-Edit-//A//-Undo-//B//-2",
                                        "GCommandFire-File-//A//-Open-//B//-4", "GCommandFire-Edit-//A//-Undo-//B//-2"}),
              texts())
        << "read entries are appended, not merged";
    // With duplicates in the list the first match takes the count: the entry at index 0 goes from
    // 4 to 5, and its twin at index 2 keeps 4.
    model.profileAction("GCommandFire-File", "Open", 1);
    EXPECT_EQ("GCommandFire-File-//A//-Open-//B//-5", texts().front()) << "a count goes to the first of its pair";
    EXPECT_EQ("GCommandFire-File-//A//-Open-//B//-4", texts()[2]);

    model.setUsageProfiling(false);
    // The earlier file goes first, so a file found afterwards could only come from the save made
    // while profiling is off.
    deleteSettingsFile("Usage Profile");
    EXPECT_EQ(FSettingsResult::kNothingToDo, model.saveUsageProfile());
    EXPECT_FALSE(settingsFileExists("Usage Profile")) << "off: nothing written";
}

TEST_F(UsageProfileTest, AsManyCountsAsAReadTakesAreSavedAndOneMoreFailsTheSaveAndKeepsTheFile)
{
    modeltest::ModelApp& model = make();
    model.setUsageProfiling(true);
    model.profileAction("GCommandFire-File", "Open", 1);
    // Starts at 1 because the Open entry above is already there. Each pass uses a new name, so the
    // list ends at exactly kMaxProfiles entries.
    for (int32 i = 1; i < UsageProfiler::kMaxProfiles; ++i)
        model.profileAction("GCommandFire-Tools", ("Command " + std::to_string(i)).c_str(), 1);
    ASSERT_EQ(UsageProfiler::kMaxProfiles, model.getUsageProfiles().getCount());
    ASSERT_EQ(FSettingsResult::kDone, model.saveUsageProfile());
    FAttributes stored;
    ASSERT_TRUE(loadAttributesFromFile("Usage Profile", "UsageProfile", &stored));
    // Every entry was counted once, so the total equals the number of entries.
    EXPECT_EQ(int64(UsageProfiler::kMaxProfiles), stored.getInt64Value("Total Actions"));
    EXPECT_EQ(UsageProfiler::kMaxProfiles, stored.getListCount("Profiles")) << "a read takes them all";

    // A new pair, not a higher count on an existing one, is what takes the list past the limit.
    model.profileAction("GCommandFire-Tools", "One more", 1);
    EXPECT_EQ(FSettingsResult::kFailed, model.saveUsageProfile());
    // Read into fresh attributes, so the number of entries comes from the file on disk and not
    // from the earlier read.
    FAttributes kept;
    ASSERT_TRUE(loadAttributesFromFile("Usage Profile", "UsageProfile", &kept));
    EXPECT_EQ(UsageProfiler::kMaxProfiles, kept.getListCount("Profiles")) << "the file before stays";
}

TEST_F(UsageProfileTest, CountingSavingAndReadingStepThroughNoListByIndex)
{
    modeltest::ModelApp& model = make();
    model.setUsageProfiling(true);
    // Work: every action counted, saved or read, plus the list nodes that access by index stepped over.
    auto work = [&](int32 n) {
        // The category carries n, so the second, larger run creates pairs of its own instead of
        // adding to those of the first.
        const std::string category = "Round " + std::to_string(n);
        // The step counter keeps running between calls, so the work is the difference from this
        // value.
        const int64 before = cmNodeSteps();
        // The first round creates the n entries, the second has to find each of them again. Both
        // paths are measured.
        for (int32 round = 0; round < 2; ++round)
            for (int32 i = 0; i < n; ++i)
                model.profileAction(category.c_str(), ("Command " + std::to_string(i)).c_str(), 1);
        EXPECT_EQ(FSettingsResult::kDone, model.saveUsageProfile());
        model.loadUsageProfile();
        // Command 0 has 2 from the rounds, and the read has just appended a second entry with 2.
        // This count must go to the first one, making it 3.
        model.profileAction(category.c_str(), "Command 0", 1);
        // The 4 * n stands for n actions in each of the two rounds, n saved and n read. The node
        // steps come on top, and they would dominate if a list were reached by index.
        return cmNodeSteps() - before + 4 * int64(n);
    };
    const int32 n = 1500;
    const int64 small = work(n);
    // Ten times the entries may cost only a little more than ten times the work. Stepping to each
    // entry by index would make it about a hundred times.
    const int64 large = work(10 * n);
    EXPECT_TRUE(cmWorkGrowsAtMostNLogN(small, large, n, 10)) << small << " -> " << large;
    const std::vector<std::string> all = texts();
    EXPECT_EQ(all.front(), "Round 1500-//A//-Command 0-//B//-3") << "the first of the pair took the count";
    model.setUsageProfiling(false);
    deleteSettingsFile("Usage Profile");
}

//------------------------------------------------------------------------------------------------------------
// Sending
//------------------------------------------------------------------------------------------------------------

class UsageProfileSendTest : public UsageProfileTest
{
protected:
    // The alert list is static and outlives a test, so it is emptied before the hook starts to
    // fill it. The hook captures nothing and reaches the list through alerts(). The browser
    // instance is set up here because sending does nothing without one.
    void SetUp() override
    {
        UsageProfileTest::SetUp();
        alerts().clear();
        previousAlert = UAlert::setShowHook([](const char* text) { alerts().push_back(text); });
        GHTMLBrowser::setInstance(new GHTMLBrowser(GHTMLBrowser::kSystemBrowser));
    }
    // Undoes SetUp before the base fixture goes down. One test destroys the browser itself, so
    // destroyInstance is then called a second time here. Both settings files are deleted so that
    // the next test starts without them.
    void TearDown() override
    {
        GHTMLBrowser::destroyInstance();
        UAlert::setShowHook(previousAlert);
        deleteSettingsFile("Usage Profile");
        deleteSettingsFile("Sent Usage Profile");
        UsageProfileTest::TearDown();
    }
    static std::vector<std::string>& alerts()
    {
        static std::vector<std::string> list;
        return list;
    }
    // entries of `each` actions.
    void count(int32 entries, int32 each)
    {
        for (int32 i = 0; i < entries; ++i)
            app->profileAction("GCommandFire-Test", ("Command " + std::to_string(i)).c_str(), each);
    }
    // The path object is released on return, so its text is copied into the returned string.
    std::string sentPath()
    {
        CmRef<FNPath> path = CmRef<FNPath>::adopt(newSettingsFilePath("Sent Usage Profile", 1));
        return path->getFullPathText().text();
    }

    linktest::StandinMail mail;
    // The hook that was in place before SetUp, put back in TearDown.
    UAlert::ShowHook previousAlert = nullptr;
};

TEST_F(UsageProfileSendTest, TooFewActionsAreNotSent)
{
    REQUIRE_STANDIN_MAIL(mail);
    struct Case
    {
        int32 entries;
        int32 each;
    };
    // Each case misses a different limit. 4 x 100 makes 400 actions but only four entries, while 5
    // x 3 has five entries but only 15 actions. Both get the same alert. The test below sends 5 x
    // 4, which just meets both.
    for (const Case& c : {Case{4, 100}, Case{5, 3}}) {
        SCOPED_TRACE(std::to_string(c.entries) + " x " + std::to_string(c.each));
        modeltest::ModelApp& model = make();
        model.setUsageProfiling(true);
        count(c.entries, c.each);
        // Emptied for each case, so that the single alert expected below belongs to this send.
        alerts().clear();
        model.sendUsageProfile();
        ASSERT_EQ(1u, alerts().size());
        EXPECT_EQ("Too few actions, yet (less than 20). Continue working with the program and try again later.", alerts()[0]);
        EXPECT_TRUE(mail.log().empty());
        EXPECT_EQ(size_t(c.entries), texts().size()) << "the counts stay";
        model.setUsageProfiling(false);
    }
}

TEST_F(UsageProfileSendTest, TheSentFileGoesAsAttachmentAndTheSentCountsLeave)
{
    REQUIRE_STANDIN_MAIL(mail);
    modeltest::ModelApp& model = make();
    model.setUsageProfiling(true);
    // Five entries of 4 make exactly 20 actions, the smallest total that is sent with five
    // entries.
    count(5, 4);
    // The recipient comes from the settings, so it has to be stored before sending. The same
    // address is expected in the logged mail.
    pool()->getDefaults(GApplication::kSettingsGroup)->setString(GApplication::kUsageProfileAddressKey, "profile@example.org");
    model.sendUsageProfile();
    EXPECT_TRUE(alerts().empty());
    std::vector<std::string> log = mail.log();
    ASSERT_EQ(3u, log.size());
    // The send is the second logged call, after the logon. The attachment is the file under its
    // sent name, so the rename has to happen before the mail goes out.
    EXPECT_EQ("send session=ok window=0 flags=8 subject=\"" + std::string(model.getName().text()) +
                  "\" text=\"\" to=1:null:\"profile@example.org\" file=-1:\"" + sentPath() + "\":null",
              log[1]);
    EXPECT_TRUE(texts().empty()) << "sending started the counts afresh";
    EXPECT_FALSE(settingsFileExists("Usage Profile")) << "renamed";
    FAttributes sent;
    ASSERT_TRUE(loadAttributesFromFile("Sent Usage Profile", "UsageProfile", &sent));
    EXPECT_EQ(20, sent.getInt64Value("Total Actions"));

    // One action after the send starts a new list. Saving it writes "Usage Profile" again with a
    // total of 1, without the 20 already sent.
    model.profileAction("GCommandFire-Test", "After", 1);
    ASSERT_EQ(FSettingsResult::kDone, model.saveUsageProfile());
    FAttributes next;
    ASSERT_TRUE(loadAttributesFromFile("Usage Profile", "UsageProfile", &next));
    EXPECT_EQ(1, next.getInt64Value("Total Actions")) << "only what fired since";
    model.setUsageProfiling(false);
}

TEST_F(UsageProfileSendTest, AMailThatWasNotHandedOverKeepsTheCounts)
{
    REQUIRE_STANDIN_MAIL(mail);
    modeltest::ModelApp& model = make();
    model.setUsageProfiling(true);
    count(5, 4);
    // The first scripted value is the result of the logon. With the logon cancelled no further
    // mail call follows, and the list must keep its five entries for another try.
    mail.script(MAPI_USER_ABORT, 0, 0);
    model.sendUsageProfile();
    EXPECT_EQ(1u, mail.log().size()) << "the logon was cancelled";
    EXPECT_EQ(5u, texts().size()) << "nothing was sent: the counts stay";
    // A first value of 0 lets the logon through, so three calls are logged. The counts leave the
    // list this time even though the second scripted value is 1.
    mail.script(0, 1, 0);
    model.sendUsageProfile();
    EXPECT_EQ(3u, mail.log().size());
    EXPECT_TRUE(texts().empty());
    model.setUsageProfiling(false);
}

// The file to send cannot be written (another program holds the profile open), or cannot take the name
// it is sent under (another program holds the sent one open): the person is told, nothing is sent, and
// the counts stay.
TEST_F(UsageProfileSendTest, AProfileThatCannotBeWrittenIsToldAndNotSent)
{
    REQUIRE_STANDIN_MAIL(mail);
    // Each pass blocks a different step: holding "Usage Profile" stops the writing, holding "Sent
    // Usage Profile" stops the rename that follows it.
    for (const char* held : {"Usage Profile", "Sent Usage Profile"}) {
        SCOPED_TRACE(held);
        modeltest::ModelApp& model = make();
        model.setUsageProfiling(true);
        count(5, 4);
        ASSERT_EQ(FSettingsResult::kDone, model.saveUsageProfile()); // the file is there to hold
        CmRef<FNPath> path = CmRef<FNPath>::adopt(newSettingsFilePath(held, 1));
        // Share mode 0 keeps every other open of the file out until the handle is closed.
        // OPEN_ALWAYS creates the file if it is missing, which the pass for the sent file needs,
        // as nothing has been sent yet.
        HANDLE holder = CreateFileA(path->getFullPathText().text(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        alerts().clear();
        model.sendUsageProfile();
        // Closed before the checks, because a failing ASSERT leaves the test at once and an open
        // handle would keep TearDown from deleting the file.
        CloseHandle(holder);
        ASSERT_EQ(1u, alerts().size());
        EXPECT_NE(std::string::npos, alerts()[0].find("The usage profile could not be written as"));
        // The alert has to name the file that was in the way, which differs between the two
        // passes.
        EXPECT_NE(std::string::npos, alerts()[0].find(held));
        EXPECT_TRUE(mail.log().empty());
        EXPECT_EQ(5u, texts().size()) << "nothing was sent: the counts stay";
        model.setUsageProfiling(false);
        // Both files go before the next pass, so that it does not meet what this one left behind.
        deleteSettingsFile("Usage Profile");
        deleteSettingsFile("Sent Usage Profile");
    }
}

TEST_F(UsageProfileSendTest, WithoutTheBrowserNothingIsSent)
{
    modeltest::ModelApp& model = make();
    model.setUsageProfiling(true);
    // 5 x 4 is enough to be sent, so it is the missing browser and not the limit that stops the
    // send.
    count(5, 4);
    // Destroyed only after counting, since counting does not depend on it. The send then ends
    // without an alert, without renaming a file and without touching the counts.
    GHTMLBrowser::destroyInstance();
    model.sendUsageProfile();
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(5u, texts().size());
    EXPECT_FALSE(settingsFileExists("Sent Usage Profile"));
    model.setUsageProfiling(false);
}

} // namespace usageprofiletest
