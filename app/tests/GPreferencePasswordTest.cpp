// Password preferences: the settings file and the configurations hold only the system's protected form,
// a stored password reads back at the next start, one that cannot be opened reads as empty and stays in
// the store until the user enters a new one, and a clear-text password of an older store is taken and
// stored protected from then on.
#include "app/preferences/GPreferenceValue.h"
#include "app/tests/PreferenceTestSupport.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UView.h"
#include "core/tests/CmTestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace gpreferencepasswordtest {

const char* const kSecret = "s3cret-Pa55";

class GPreferencePasswordTest : public preftest::SettingsStoreFixture
{
protected:
    CmRef<GPreferenceValue> makeItem(const char* text)
    {
        auto item = CmRef<GPreferenceValue>::adopt(
            new GPreferenceValue(GPreferenceValue::kPassword, "Password", new UStringValue(text)));
        item->setLocation(group.c_str(), "Password");
        return item;
    }
    static std::string textOf(UValue* value) { return static_cast<UStringValue*>(value)->getText().text(); }
    std::string stored() { return settings()->getString("Password") ? settings()->getString("Password") : "<none>"; }
    // The bytes of the settings file "Defaults".
    std::string settingsFile() { return testfiles::readAllOr(userFolder + "\\Defaults.xml", ""); }
};

TEST_F(GPreferencePasswordTest, TheSettingsFileHoldsOnlyTheProtectedFormWhichReadsBack)
{
    {
        CmRef<GPreferenceValue> item = makeItem(kSecret);
        EXPECT_TRUE(item->isPassword());
        EXPECT_TRUE(item->saveSettings());
    }
    EXPECT_EQ(0u, stored().find("protected:")) << stored();
    EXPECT_EQ(std::string::npos, stored().find(kSecret));
    reloadStore();
    const std::string file = settingsFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::string::npos, file.find(kSecret)) << "never in the clear";

    CmRef<GPreferenceValue> next = makeItem("");
    next->loadSettings();
    EXPECT_EQ(kSecret, textOf(next->getValue()));
}

TEST_F(GPreferencePasswordTest, APasswordThatCannotBeOpenedReadsAsEmptyAndStaysStored)
{
    settings()->setString("Password", "protected:00ff00ff");
    CmRef<GPreferenceValue> item = makeItem("compiled in");
    item->loadSettings();
    EXPECT_EQ("", textOf(item->getValue()));
    EXPECT_TRUE(item->saveSettings());
    EXPECT_EQ("protected:00ff00ff", stored()) << "not overwritten silently";

    // The user enters a new one.
    item->createView(URect(0, 0, 300, 20))->release();
    static_cast<UStringValue*>(item->getEditValue())->setText("new one");
    item->applyValues();
    item->viewClosed();
    EXPECT_TRUE(item->saveSettings());
    EXPECT_EQ(0u, stored().find("protected:"));
    EXPECT_NE("protected:00ff00ff", stored());
    CmRef<GPreferenceValue> next = makeItem("");
    next->loadSettings();
    EXPECT_EQ("new one", textOf(next->getValue()));
}

TEST_F(GPreferencePasswordTest, AClearTextFromAnOlderStoreIsTakenAndStoredProtected)
{
    settings()->setString("Password", "old clear");
    CmRef<GPreferenceValue> item = makeItem("");
    item->loadSettings();
    EXPECT_EQ("old clear", textOf(item->getValue()));
    EXPECT_TRUE(item->saveSettings());
    EXPECT_EQ(0u, stored().find("protected:"));
    EXPECT_EQ(std::string::npos, stored().find("old clear"));
}

TEST_F(GPreferencePasswordTest, ConfigurationsHoldTheProtectedFormOnly)
{
    CmRef<GPreferenceValue> item = makeItem(kSecret);
    FAttributes configuration;
    ASSERT_TRUE(item->storeAttributes(configuration));
    EXPECT_FALSE(configuration.hasMember("String"));
    const char* protectedText = configuration.getCString("Protected");
    ASSERT_NE(nullptr, protectedText);
    EXPECT_EQ(std::string::npos, std::string(protectedText).find(kSecret));

    CmRef<GPreferenceValue> other = makeItem("");
    ASSERT_TRUE(other->restoreAttributes(configuration));
    EXPECT_EQ(kSecret, textOf(other->getValue()));

    // While the row is shown the configuration goes to the edit value only.
    CmRef<GPreferenceValue> shown = makeItem("live");
    shown->createView(URect(0, 0, 300, 20))->release();
    ASSERT_TRUE(shown->restoreAttributes(configuration));
    EXPECT_EQ(kSecret, textOf(shown->getEditValue()));
    EXPECT_EQ("live", textOf(shown->getValue()));
    shown->viewClosed();

    FAttributes spoiled;
    spoiled.setCString("Protected", "zz", true);
    ASSERT_TRUE(other->restoreAttributes(spoiled));
    EXPECT_EQ(kSecret, textOf(other->getValue())) << "an unreadable configuration changes nothing";
}

} // namespace gpreferencepasswordtest
