// The usage profiler: counting fired commands per category and name, the stored texts and their two
// separator forms, and the settings file "Usage Profile" written and read back.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/model/GApplication.h"
#include "app/model/UsageProfile.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/ModelTestSupport.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FSettingsFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace usageprofiletest {

class UsageProfileTest : public modeltest::ModelFixture
{
protected:
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        const CmLinkedList& profiles = app->getUsageProfiles();
        for (int32 i = 0; i < profiles.getCount(); ++i)
            out.push_back(static_cast<UsageProfile*>(profiles.at(i))->toText().text());
        return out;
    }
};

TEST_F(UsageProfileTest, CountingAddsUpPerCategoryAndNameWhileProfilingIsOn)
{
    modeltest::ModelApp& model = make();
    model.profileAction("GCommandFire-File", "Save", 1);
    EXPECT_TRUE(texts().empty()) << "off: nothing counted";

    model.setUsageProfiling(true);
    for (int i = 0; i < 3; ++i)
        model.profileAction("GCommandFire-File", "Save", 1);
    model.profileAction("GCommandFire-Edit", "Save", 2);
    model.profileAction("GCommandFire-File", "Save", 0);
    model.profileAction("GCommandFire-File", "Save", -5);
    model.profileAction("GCommandFire-File", nullptr, 1);
    model.profileAction(nullptr, "Save", 1);
    EXPECT_EQ((std::vector<std::string>{"GCommandFire-File-//A//-Save-//B//-3", "GCommandFire-Edit-//A//-Save-//B//-2"}),
              texts());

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
    command->execute(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&model] {
            for (int i = 0; i < 250; ++i)
                model.profileAction("Thread", "Step", 1);
        });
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
        bool read;
        const char* category;
        const char* name;
        int32 count;
    };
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
    model.saveUsageProfile();

    FAttributes stored;
    ASSERT_TRUE(loadAttributesFromFile("Usage Profile", "UsageProfile", &stored));
    EXPECT_STREQ(model.getName().text(), stored.getCString("Application Name"));
    EXPECT_STREQ("2.5", stored.getCString("Application Version"));
    EXPECT_EQ(6, stored.getInt64Value("Total Actions"));

    model.loadUsageProfile();
    EXPECT_EQ((std::vector<std::string>{"GCommandFire-File-//A//-Open-//B//-4", "GCommandFire-Edit-//A//-Undo-//B//-2",
                                        "GCommandFire-File-//A//-Open-//B//-4", "GCommandFire-Edit-//A//-Undo-//B//-2"}),
              texts())
        << "read entries are appended, not merged";

    model.setUsageProfiling(false);
    deleteSettingsFile("Usage Profile");
    model.saveUsageProfile();
    EXPECT_FALSE(settingsFileExists("Usage Profile")) << "off: nothing written";
}

} // namespace usageprofiletest
