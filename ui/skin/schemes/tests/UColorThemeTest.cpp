// Colour themes: items and their colour bytes, themes and their stored state in the settings store (read
// back from the settings file as the next start finds it), the manager's theme selection, listeners and
// presets, and what an applied theme does to the default scheme's drawing.
#include "app/tests/PreferenceTestSupport.h"
#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UColorTheme.h"
#include "ui/skin/schemes/UColorThemeManager.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/ColorThemeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace themetest {

// A stored item set: the id (none when null) and the channels given.
FAttributes* itemSet(const char* id, std::vector<std::pair<const char*, double>> channels)
{
    // The new set is returned with the reference from new, so the caller has to adopt it or hand
    // it on.
    auto set = new FAttributes();
    // A null id leaves the key out, while "" stores an empty one. The tests need both, as they are
    // different kinds of bad input.
    if (id)
        set->setCString("id", id, true);
    for (const auto& channel : channels)
        set->setFloat(channel.first, channel.second);
    return set;
}

// Records the calls it is told of.
struct RecordingListener : UColorThemeListener
{
    // The log is held by reference, so several listeners can write to one log and their order
    // among each other shows. It must outlive them.
    RecordingListener(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
    void themeChanged(UColorTheme* theme, UColorThemeItem* item) override
    {
        // An entry reads listener:theme:item, such as "a:t:accent", with "-" in place of the item
        // when the whole theme was applied.
        log.push_back(name + ":" + theme->getName().text() + ":" + (item ? item->getID().text() : "-"));
        // Runs after the entry is written, so a test can change the list of listeners in the
        // middle of a notification and still see that this one was told.
        if (onCall)
            onCall();
    }
    std::vector<std::string>& log;
    std::string name;
    std::function<void()> onCall;
};

} // namespace themetest

// Themes whose state lives in the process-wide settings store, in a user folder of the test's own; theme
// names carry the test's unique group name so that their settings groups are the test's own.
class UColorThemeStore : public preftest::SettingsStoreFixture
{
protected:
    void TearDown() override
    {
        for (const std::string& name : themeNames) {
            // Built just to ask for the name of its settings group; nothing is loaded or saved.
            UColorTheme theme(name.c_str());
            CmCString themeGroup;
            theme.getSettingsGroup(themeGroup);
            // Must come before the base TearDown, while the store still has the test's groups.
            pool()->removeDefaults(themeGroup.text(), 0);
        }
        SettingsStoreFixture::TearDown();
    }
    std::string themeName(const char* suffix)
    {
        // Keeps the name so that reloadSettingsFile and TearDown can find its group. A test has to
        // take its names from here, or their groups would be neither reread nor removed.
        themeNames.push_back(group + suffix);
        return themeNames.back();
    }
    // Spells the group out instead of asking the theme, so the tests also pin where a theme's
    // state is stored.
    static std::string groupOf(const std::string& name) { return "UColorTheme\\" + name; }
    // The settings file written and read back, as the next start finds it.
    void reloadSettingsFile()
    {
        // Three steps in a fixed order: write the file, drop the groups from memory, read the
        // file. Without the middle step the values still in memory could answer, and the file
        // would not be tested. A failed ASSERT here leaves this helper only, not the test that
        // called it.
        ASSERT_TRUE(pool()->save(false));
        for (const std::string& name : themeNames)
            pool()->removeDefaults(groupOf(name).c_str(), 0);
        ASSERT_TRUE(pool()->load());
    }

    std::vector<std::string> themeNames;
};

TEST(UColorThemeItem, ChannelsBecomeBytesOfTheColour)
{
    // NaN compares false with any bound, so a plain range check can let it through; the table
    // expects 0 for it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        // The byte is the value times 255 with the fraction cut off: 0.5 gives 127.5 and so 127,
        // and 0.25 gives 63.75 and so 63, where rounding would give 64. Values outside 0 to 1 end
        // at 0 or 255.
        float value;
        uint8 byte;
    } cases[] = {
        {0.f, 0}, {0.5f, 127}, {1.f, 255}, {1.2f, 255}, {-0.1f, 0}, {nan, 0}, {0.25f, 63},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UColorThemeItem::channelByte(c.value), c.byte) << c.value;
        UColorThemeItem item("x");
        item.setChannels(c.value, 0.f, 1.f);
        UColor color;
        item.getColor(color);
        // The byte sits in the upper half of a 16-bit channel, so 127 becomes 127 * 256 = 0x7F00.
        // This is also why full blue is 0xFF00 and not 0xFFFF.
        EXPECT_EQ(color.getRed(), uint16(c.byte * 256)) << c.value;
        EXPECT_EQ(color.getGreen(), 0);
        EXPECT_EQ(color.getBlue(), 0xFF00);
        EXPECT_EQ(color.getKind(), UColor::kRGB);
    }
}

TEST(UColorThemeItem, EveryByteComesBackFromTheColourItWasSetFrom)
{
    for (int32 byte = 0; byte < 256; ++byte) {
        UColorThemeItem item("x");
        // The low byte 0x7F in the red channel must be dropped and not rounded up. Green runs the
        // other way, so mixed-up channels would show.
        item.setColor(UColor(uint16(byte << 8 | 0x7F), uint16((255 - byte) << 8), uint16(byte << 8)));
        UColor color;
        item.getColor(color);
        // Byte 1 sets red 0x017F, green 0xFE00 and blue 0x0100 and must return as 0x01FE01. As
        // channelByte cuts off fractions, a stored float slightly too small would come back one
        // lower, so all 256 bytes are tried.
        EXPECT_EQ(themetest::rgbOf(color), uint32(byte) << 16 | uint32(255 - byte) << 8 | uint32(byte)) << byte;
    }
}

TEST(UColorTheme, FindsItemsByIdAndMakesNewOnesBlackAtTheEnd)
{
    UColorTheme theme("t");
    // Passing false looks up without making anything, so the theme is still empty when "a" is
    // created below.
    EXPECT_EQ(theme.findItem("a", false), nullptr);
    UColorThemeItem* a = theme.findItem("a", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getRed(), 0.f);
    EXPECT_EQ(a->getGreen(), 0.f);
    EXPECT_EQ(a->getBlue(), 0.f);
    UColorThemeItem* b = theme.findItem("b", true);
    // Asking with true for an id that exists returns the same item and adds no second one.
    EXPECT_EQ(theme.findItem("a", true), a);
    EXPECT_EQ(theme.countItems(), 2);
    EXPECT_EQ(theme.getItem(0), a);
    EXPECT_EQ(theme.getItem(1), b);
    // An index past the end gives null instead of reading beyond the list.
    EXPECT_EQ(theme.getItem(2), nullptr);

    a->setChannels(0.1f, 0.2f, 0.3f);
    UColorTheme copy(theme);
    EXPECT_STREQ(copy.getName().text(), "t");
    ASSERT_EQ(copy.countItems(), 2);
    // The copy has items of its own with the same ids and channels, so a change to one theme
    // cannot reach the other.
    EXPECT_NE(copy.getItem(0), a);
    EXPECT_EQ(copy.getItem(0)->getBlue(), 0.3f);
    EXPECT_TRUE(theme.removeItem(b));
    // The item belongs to the copy and not to this theme, so it is refused and the count below
    // stays at 1.
    EXPECT_FALSE(theme.removeItem(copy.getItem(1)));
    EXPECT_EQ(theme.countItems(), 1);
}

TEST(UColorTheme, TheFirstItemOfAnIdWinsThroughRenamesAndRemovals)
{
    // The setting holds for the whole process, so it is kept here and restored at the end for the
    // tests that follow.
    const bool wasSensitive = CmStringBuffer::isCaseSensitiveDefault();
    for (bool sensitive : {false, true}) {
        SCOPED_TRACE(sensitive ? "case sensitive" : "case insensitive");
        // Set before the theme and its items exist, so that all their ids are handled under a
        // single rule.
        CmStringBuffer::setCaseSensitiveDefault(sensitive);
        UColorTheme theme("t");
        UColorThemeItem* first = theme.findItem("Accent", true);
        UColorThemeItem* other = theme.findItem("other", true);
        UColorThemeItem* third = theme.findItem("third", true);
        // Under the insensitive rule "ACCENT" finds "Accent"; under the sensitive one they are two
        // ids.
        EXPECT_EQ(theme.findItem("ACCENT", false), sensitive ? nullptr : first);
        EXPECT_EQ(theme.findItem("Accent", true), first);
        EXPECT_EQ(theme.countItems(), 3);

        // Renamed to the id of a later item: the earlier one is found first.
        third->setID("edge");
        // The later item got the id first and the earlier one second. The earlier one must still
        // be found, so the place in the list decides and not the time of the rename.
        other->setID("edge");
        EXPECT_EQ(theme.findItem("edge", false), other);
        EXPECT_EQ(theme.findItem("other", false), nullptr);
        // Renamed away, the next item of the id is found; renamed back, the earlier one wins again.
        other->setID("gone");
        // Both items had the id "edge", and the rename must take away only its own claim, leaving
        // the third item to be found.
        EXPECT_EQ(theme.findItem("edge", false), third);
        other->setID("Edge");
        // "Edge" equals "edge" only under the insensitive rule, so this one line expects a
        // different winner in each pass.
        EXPECT_EQ(theme.findItem("edge", false), sensitive ? third : other);
        // A stored set renames its item too.
        FAttributes set;
        set.setCString("id", "edge", true);
        // Goes through the item and not the theme. The lookup must follow this road to a new id
        // just as it follows setID.
        other->restoreAttributes(set);
        EXPECT_EQ(theme.findItem("edge", false), other);

        // Keeps the item alive after the theme lets it go, because it is used and renamed again
        // below.
        CmRef<UColorThemeItem> held(other);
        EXPECT_TRUE(theme.removeItem(other));
        // The second removal finds nothing to remove and says so, leaving the theme as it is.
        EXPECT_FALSE(theme.removeItem(other));
        EXPECT_EQ(theme.findItem("edge", false), third);
        other->setID("away");
        // Renaming the removed item must not put it back into the lookup of the theme it came
        // from.
        EXPECT_EQ(theme.findItem("away", false), nullptr) << "a removed item is no longer the theme's";
        ASSERT_EQ(theme.countItems(), 2);
        EXPECT_EQ(theme.getItem(0), first);
        EXPECT_EQ(theme.getItem(1), third);

        UColorTheme copy(theme);
        // The copy has to keep its own lookup: this rename is found through the copy and stays
        // unknown to the original.
        copy.getItem(0)->setID("copied");
        EXPECT_EQ(copy.findItem("copied", false), copy.getItem(0));
        EXPECT_EQ(theme.findItem("copied", false), nullptr) << "the copy files its own items";
        EXPECT_EQ(theme.findItem("Accent", false), first);
    }
    CmStringBuffer::setCaseSensitiveDefault(wasSensitive);
}

TEST(UColorTheme, LookupsAndStoredStatesOfManyItemsGrowWithTheItems)
{
    // Ids that share a long head, as a skin's bitmaps name their colours.
    const auto idOf = [](int32 i) { return "skin.bitmaps.colour.item." + std::to_string(i); };
    // Creates n items, then finds each again from the last to the first. A search along the list
    // would compare about n * n / 2 ids: some 45000 for 300 items, against about 2500 for n log n.
    const auto findAll = [&](int32 n) {
        UColorTheme theme("t");
        for (int32 i = 0; i < n; ++i)
            theme.findItem(idOf(i).c_str(), true);
        // The decrement sits in the condition, so i runs from n - 1 down to 0 inside the body.
        for (int32 i = n; i-- > 0;)
            EXPECT_EQ(theme.findItem(idOf(i).c_str(), false), theme.getItem(i));
        for (int32 i = 0; i < n; ++i)
            theme.getItem(i)->setChannels(0.5f, 0.f, 0.f);
    };
    // Restores n sets that carry n / 2 different ids. With n = 300 the first 150 sets create items
    // and the other 150 update them, so both roads through a restore are measured.
    const auto restore = [&](int32 n) {
        FAttributes stored;
        for (int32 i = 0; i < n; ++i)
            stored.addSubAttributes("Items", themetest::itemSet(idOf(i % (n / 2)).c_str(), {{"red", 0.5}}));
        UColorTheme theme("t");
        EXPECT_TRUE(theme.restoreAttributes(stored));
        EXPECT_EQ(theme.countItems(), n / 2);
    };
    // Both functions are measured in the same way, on the work counted and not on time, so a slow
    // or busy machine does not change the result.
    for (const auto& road : {std::function<void(int32)>(findAll), std::function<void(int32)>(restore)}) {
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN([&](int32 n) { return cmListWorkOf(road, n); }, 300, 10, shown))
            << shown;
    }
}

TEST(UColorTheme, StoredSetsUpdateTheirItemsAndLeaveTheRestAsTheyWere)
{
    UColorTheme theme("t");
    // No stored set names this item, so it must come through the restore unchanged.
    theme.findItem("kept", true)->setChannels(0.5f, 0.5f, 0.5f);
    theme.findItem("partial", true)->setChannels(0.1f, 0.2f, 0.3f);
    auto data = CmRef<FAttributes>::adopt(new FAttributes());
    data->addSubAttributes("Items", themetest::itemSet(nullptr, {{"red", 1.0}}));         // no id: skipped
    data->addSubAttributes("Items", themetest::itemSet("", {{"red", 1.0}}));              // empty id: skipped
    data->addSubAttributes("Items", themetest::itemSet("partial", {{"red", 0.9}, {"green", 0.8}})); // no blue
    data->addSubAttributes("Items", themetest::itemSet("new", {{"red", 1.0}, {"green", 0.0}, {"blue", 0.5}}));
    data->addSubAttributes("Items", themetest::itemSet("new", {{"blue", 0.25}})); // the item the set before made
    // Infinity, a text and NaN are three ways for a channel to be unusable. The set still has a
    // valid id, so its item is created, and with no channel taken over it stays black.
    auto unreadable = themetest::itemSet("odd", {{"red", std::numeric_limits<double>::infinity()}});
    unreadable->setCString("green", "not a number", true);
    unreadable->setFloat("blue", std::numeric_limits<double>::quiet_NaN());
    data->addSubAttributes("Items", unreadable);
    ASSERT_TRUE(theme.restoreAttributes(*data));

    struct Expected
    {
        // The order is part of the check: the two items that existed keep their places, and new
        // ones follow in the order of the stored sets. "new" takes blue 0.25 from its second set
        // and keeps red and green from its first.
        const char* id;
        float red, green, blue;
    } expected[] = {
        {"kept", 0.5f, 0.5f, 0.5f}, {"partial", 0.9f, 0.8f, 0.3f}, {"new", 1.f, 0.f, 0.25f}, {"odd", 0.f, 0.f, 0.f},
    };
    ASSERT_EQ(theme.countItems(), 4);
    for (int32 i = 0; i < 4; ++i) {
        const Expected& e = expected[i];
        UColorThemeItem* item = theme.getItem(i);
        EXPECT_STREQ(item->getID().text(), e.id);
        // An exact comparison is right here, because a double such as 0.9 converted to float is
        // the very value that 0.9f has.
        EXPECT_EQ(item->getRed(), e.red) << e.id;
        EXPECT_EQ(item->getGreen(), e.green) << e.id;
        EXPECT_EQ(item->getBlue(), e.blue) << e.id;
    }

    // "Items" that is no list of sets is refused and changes nothing.
    auto wrong = CmRef<FAttributes>::adopt(new FAttributes());
    // A number under "Items" has the wrong type, unlike the single bad channels above, which do
    // not make the whole restore fail.
    wrong->setInt("Items", 3);
    EXPECT_FALSE(theme.restoreAttributes(*wrong));
    EXPECT_EQ(theme.countItems(), 4);
}

TEST_F(UColorThemeStore, StateComesBackFromTheSettingsFile)
{
    const std::string name = themeName("-roundtrip");
    UColorTheme theme(name.c_str());
    theme.findItem("scheme.select", true)->setColor(UColor(0x123456u));
    // Values beyond 0 to 1 are stored as they are and limited only when a byte is made, so 1.2 and
    // -0.5 must return unchanged. The long fraction shows whether the file keeps enough digits for
    // a float.
    theme.findItem("accent", true)->setChannels(1.2f, -0.5f, 0.3333333f);
    // Left black on purpose, to show that an item with all channels at zero is written as well.
    theme.findItem("black", true);
    ASSERT_TRUE(theme.saveState());
    reloadSettingsFile();

    // A second object with the same name shares the settings group, so what it loads can come only
    // from the store.
    UColorTheme read(name.c_str());
    read.findItem("black", true)->setChannels(0.7f, 0.7f, 0.7f); // stored black replaces it
    read.findItem("unmentioned", true)->setChannels(0.4f, 0.4f, 0.4f);
    read.loadState();
    EXPECT_FALSE(read.isStoredStateUnreadable());
    // Three stored items and the one that the stored state does not mention; "black" existed
    // already and is updated, not doubled.
    ASSERT_EQ(read.countItems(), 4);
    for (int32 i = 0; i < theme.countItems(); ++i) {
        UColorThemeItem* original = theme.getItem(i);
        // Matched by id, because this theme had "black" and "unmentioned" before loading, so its
        // order is not that of the saved theme.
        UColorThemeItem* back = read.findItem(original->getID().text(), false);
        ASSERT_NE(back, nullptr) << original->getID().text();
        EXPECT_EQ(back->getRed(), original->getRed()) << original->getID().text();
        EXPECT_EQ(back->getGreen(), original->getGreen()) << original->getID().text();
        EXPECT_EQ(back->getBlue(), original->getBlue()) << original->getID().text();
    }
    UColor color;
    read.findItem("scheme.select", false)->getColor(color);
    EXPECT_EQ(themetest::rgbOf(color), 0x123456u);
    EXPECT_EQ(read.findItem("unmentioned", false)->getRed(), 0.4f);
}

TEST_F(UColorThemeStore, EveryColourByteSurvivesTheSettingsFile)
{
    const std::string name = themeName("-bytes");
    UColorTheme theme(name.c_str());
    for (int32 byte = 0; byte < 256; ++byte) {
        // Ids "c0" to "c255" in order, so that after loading the index of an item is again its
        // byte.
        const std::string id = "c" + std::to_string(byte);
        theme.findItem(id.c_str(), true)->setColor(UColor(uint16(byte << 8), uint16((255 - byte) << 8), 0));
    }
    ASSERT_TRUE(theme.saveState());
    reloadSettingsFile();
    UColorTheme read(name.c_str());
    read.loadState();
    ASSERT_EQ(read.countItems(), 256);
    for (int32 byte = 0; byte < 256; ++byte) {
        UColor color;
        read.getItem(byte)->getColor(color);
        // Byte 16, for example, has red 0x10 and green 255 - 16 = 0xEF, which makes 0x10EF00.
        EXPECT_EQ(themetest::rgbOf(color), uint32(byte) << 16 | uint32(255 - byte) << 8) << byte;
    }
}

TEST_F(UColorThemeStore, AStoredStateThatCannotBeReadKeepsTheThemeAndIsNeverReplaced)
{
    struct Case
    {
        const char* name;
        // Puts a state under the key that a theme cannot read; stillStored, run after the refused
        // save, checks that the same content is there.
        std::function<void(FDefaults&)> store;
        std::function<void(FDefaults&)> stillStored;
    } cases[] = {
        {"a text", [](FDefaults& d) { d.setString("State", "<garbage>"); },
         [](FDefaults& d) { EXPECT_STREQ(d.getString("State"), "<garbage>"); }},
        {"a number", [](FDefaults& d) { d.setInt("State", 7); },
         [](FDefaults& d) { EXPECT_EQ(d.getIntValue("State"), 7); }},
        {"items that are no list",
         [](FDefaults& d) {
             auto state = new FAttributes();
             state->setCString("Items", "red", true);
             d.setObject("State", state);
         },
         [](FDefaults& d) {
             auto state = static_cast<FAttributes*>(d.getObject("State", "FAttributes"));
             ASSERT_NE(state, nullptr);
             EXPECT_STREQ(state->getCString("Items"), "red");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = themeName(("-" + std::string(c.name)).c_str());
        // Passing true creates the group, since nothing was ever saved under this name.
        FDefaults* stored = pool()->getDefaults(groupOf(name).c_str(), 0, true);
        ASSERT_NE(stored, nullptr);
        c.store(*stored);
        // The bad state goes through the file too, so the theme meets it as it would at the next
        // start.
        reloadSettingsFile();

        UColorTheme theme(name.c_str());
        // Given before loading, to show that a load that fails leaves the items in place with
        // their colours.
        theme.findItem("accent", true)->setChannels(0.5f, 0.25f, 1.f);
        theme.loadState();
        EXPECT_TRUE(theme.isStoredStateUnreadable());
        ASSERT_EQ(theme.countItems(), 1);
        EXPECT_EQ(theme.getItem(0)->getGreen(), 0.25f);

        // The refusal protects what is stored: writing now would replace content that could not be
        // read with the theme's single item.
        EXPECT_FALSE(theme.saveState());
        // Writes and reads the file once more, so the check below looks at what really remains on
        // disk and not at memory.
        reloadSettingsFile();
        FDefaults* after = pool()->getDefaults(groupOf(name).c_str(), 0, false);
        ASSERT_NE(after, nullptr);
        c.stillStored(*after);
    }
}

TEST_F(UColorThemeStore, SelectingSavesTheThemeInUseAndLoadsTheNamedOne)
{
    themetest::ThemeManagerScope scope;
    UColorThemeManager* manager = scope.manager;
    const std::string first = themeName("-first");
    const std::string second = themeName("-second");

    manager->selectTheme(first.c_str());
    // The selected theme is the very object that the manager keeps under that name, not a copy of
    // it.
    ASSERT_EQ(manager->getCurrentTheme(), manager->findTheme(first.c_str(), false));
    manager->getCurrentTheme()->findItem("accent", true)->setColor(UColor(0xFF8000u));
    manager->selectTheme(second.c_str()); // saves the first
    EXPECT_EQ(manager->getCurrentTheme()->getName(), second.c_str());
    // Nothing was stored for the second name, so it starts empty and takes nothing over from the
    // first.
    EXPECT_EQ(manager->getCurrentTheme()->countItems(), 0);

    // The first theme read afresh from the file finds the colour it had.
    reloadSettingsFile();
    // A theme made outside the manager, whose own object still has the colour in memory and would
    // prove nothing about the file.
    UColorTheme stored(first.c_str());
    stored.loadState();
    UColor color;
    ASSERT_NE(stored.findItem("accent", false), nullptr);
    stored.findItem("accent", false)->getColor(color);
    EXPECT_EQ(themetest::rgbOf(color), 0xFF8000u);

    // Selecting the same theme twice saves and reloads it; its items keep their colours.
    manager->selectTheme(first.c_str());
    // Saving has to come before loading here: the other way round, a change not yet saved would be
    // overwritten by the older stored state.
    manager->selectTheme(first.c_str());
    manager->getCurrentTheme()->findItem("accent", false)->getColor(color);
    EXPECT_EQ(themetest::rgbOf(color), 0xFF8000u);
    // Selecting a known name uses the theme already there, so four selections leave two themes.
    EXPECT_EQ(manager->countThemes(), 2);
}

TEST(UColorThemeManager, AnEmptyNameSelectsTheDefaultTheme)
{
    themetest::ThemeManagerScope scope;
    // Both the empty text and the null pointer must lead to the default name.
    for (const char* name : {"", static_cast<const char*>(nullptr)}) {
        scope.manager->selectTheme(name);
        EXPECT_STREQ(scope.manager->getCurrentTheme()->getName().text(), "UColorTheme");
    }
    // Both passes arrive at the same theme instead of adding one each.
    EXPECT_EQ(scope.manager->countThemes(), 1);
}

TEST(UColorThemeManager, CurrentThemeIsTheDefaultUntilOneIsSelected)
{
    themetest::ThemeManagerScope scope;
    // The default theme does not exist before someone asks for the current one; the next line
    // creates it.
    EXPECT_EQ(scope.manager->findTheme("UColorTheme", false), nullptr);
    UColorTheme* current = scope.manager->getCurrentTheme();
    EXPECT_STREQ(current->getName().text(), "UColorTheme");
    EXPECT_EQ(scope.manager->findTheme("UColorTheme", false), current);
    EXPECT_EQ(scope.manager->findTheme("other", false), nullptr);
    // Creating a theme by name does not select it, as the last check shows.
    UColorTheme* other = scope.manager->findTheme("other", true);
    EXPECT_EQ(scope.manager->findTheme("other", true), other);
    EXPECT_EQ(scope.manager->getCurrentTheme(), current);
}

TEST(UColorThemeManager, ListenersAreToldByPriorityThenInRegistrationOrder)
{
    themetest::ThemeManagerScope scope;
    std::vector<std::string> log;
    themetest::RecordingListener a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d");
    // A lower number is told earlier. "a" and "c" share priority 0 with "b" registered between
    // them, so the list must be sorted without disturbing the order of equals.
    scope.manager->addListener(&a, 0);
    scope.manager->addListener(&b, 5);
    scope.manager->addListener(&c, 0);
    scope.manager->addListener(&d, -1);
    UColorTheme* theme = scope.manager->findTheme("t", true);
    UColorThemeItem* item = theme->findItem("accent", true);
    scope.manager->applyTheme(theme, item);
    // The priorities -1, 0, 0 and 5 give d, a, c, b.
    EXPECT_EQ(log, (std::vector<std::string>{"d:t:accent", "a:t:accent", "c:t:accent", "b:t:accent"}));

    // A null theme is the current one, a null item the whole theme; removed listeners hear nothing, and a
    // listener that removes another while told keeps it from hearing.
    log.clear();
    scope.manager->removeListener(&d);
    // Removing a listener that is no longer there does nothing.
    scope.manager->removeListener(&d);
    // "a" is told before "c", so the removal comes in the middle of the round, ahead of c's turn.
    // The manager must neither call "c" from an old list nor lose its place and skip "b".
    a.onCall = [&] { scope.manager->removeListener(&c); };
    scope.manager->applyTheme(nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:UColorTheme:-", "b:UColorTheme:-"}));
    // "d" and "c" are gone, while "a" and "b" are still registered.
    EXPECT_EQ(scope.manager->countListeners(), 2);
    // The listeners stand on the stack, so the manager must not hold them beyond the test.
    scope.manager->removeListener(&a);
    scope.manager->removeListener(&b);
    EXPECT_EQ(scope.manager->countListeners(), 0);
}

TEST(UColorThemeManager, PresetDataIsTheStoredFormOfATheme)
{
    themetest::ThemeManagerScope scope;
    std::vector<std::string> log;
    themetest::RecordingListener listener(log, "l");
    scope.manager->addListener(&listener, 0);
    UColorTheme* current = scope.manager->getCurrentTheme();
    current->findItem("accent", true)->setChannels(1.f, 0.5f, 0.f);
    current->findItem("other", true)->setChannels(0.2f, 0.2f, 0.2f);

    // The argument must be a theme; for another object, here the manager itself, there is no data
    // and the result is null.
    EXPECT_EQ(scope.manager->makePresetData(scope.manager), nullptr);
    // The returned data comes with a reference for the caller, which adopt takes over.
    auto data = CmRef<FAttributes>::adopt(scope.manager->makePresetData(current));
    ASSERT_NE(data, nullptr);
    UColorTheme copy("copy");
    ASSERT_TRUE(copy.restoreAttributes(*data));
    ASSERT_EQ(copy.countItems(), 2);
    EXPECT_EQ(copy.findItem("accent", false)->getGreen(), 0.5f);

    // Applying to a theme that is not current changes it without telling anyone.
    UColorTheme* background = scope.manager->findTheme("background", true);
    EXPECT_TRUE(scope.manager->applyPresetData(background, data.get()));
    EXPECT_EQ(background->countItems(), 2);
    EXPECT_TRUE(log.empty());

    // The current theme takes only what the data names, and is applied.
    auto partial = CmRef<FAttributes>::adopt(new FAttributes());
    // Names one channel of one item. Green of "accent" and the whole of "other" must therefore
    // stay as they were.
    partial->addSubAttributes("Items", themetest::itemSet("accent", {{"red", 0.0}}));
    EXPECT_TRUE(scope.manager->applyPresetData(current, partial.get()));
    EXPECT_EQ(current->findItem("accent", false)->getRed(), 0.f);
    EXPECT_EQ(current->findItem("accent", false)->getGreen(), 0.5f);
    EXPECT_EQ(current->findItem("other", false)->getRed(), 0.2f);
    // One call with no item: a preset counts as a change of the whole theme, even when its data
    // touches a single channel.
    EXPECT_EQ(log, (std::vector<std::string>{"l:UColorTheme:-"}));
    scope.manager->removeListener(&listener);
}

TEST(USchemeColorTheme, SchemeItemsRecolourTheirKeysOnly)
{
    struct Case
    {
        // To count, an id needs the exact prefix "scheme." and after it the name of a key. Case
        // matters in both parts, so "Scheme.select" and "scheme.Select" change nothing, and
        // neither does "select" without the prefix.
        const char* id;
        int32 key; // -1: no key changes
    } cases[] = {
        {"scheme.select", 25},
        {"scheme.buttonface", UScheme::kColorButtonFace},
        {"scheme.datafieldledback", 38},
        {"scheme.nokey", -1},
        {"select", -1},
        {"Scheme.select", -1},
        {"scheme.", -1},
        {"scheme.Select", -1},
    };
    const UColor themed(0x10A0F0u);
    for (const Case& c : cases) {
        auto scheme = CmRef<UScheme>::adopt(new UScheme());
        scheme->initColors();
        // A copy taken before the theme is applied, to compare the keys that must not change.
        UScheme before(*scheme);
        UColorTheme theme("t");
        theme.findItem(c.id, true)->setColor(themed);
        // The result is true even for ids that match no key, so it says that the theme was
        // accepted and not that a colour changed.
        EXPECT_TRUE(scheme->applyColorTheme(&theme)) << c.id;
        EXPECT_TRUE(scheme->isSkinDefined()) << c.id;
        // Goes through all the keys, so a theme that recoloured a neighbour by mistake would be
        // found. Colour, brush and pen are checked apart, because drawing takes its brush and pen
        // from the scheme and a stale one would still paint the old colour.
        for (int32 key = 0; key < UScheme::kColorCount; ++key) {
            const UColor& expected = key == c.key ? themed : before.getColor(key);
            EXPECT_EQ(themetest::rgbOf(scheme->getColor(key)), themetest::rgbOf(expected)) << c.id << " key " << key;
            EXPECT_EQ(themetest::rgbOf(scheme->getBrush(key).getColor()), themetest::rgbOf(expected)) << c.id << " key " << key;
            EXPECT_EQ(themetest::rgbOf(scheme->getPen(key).getColor()), themetest::rgbOf(expected)) << c.id << " key " << key;
        }
    }
}

TEST(USchemeColorTheme, AnAppliedThemeChangesWhatTheDefaultSchemeDraws)
{
    themetest::ThemeManagerScope scope;
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->initColors();
    // Holds the former default scheme while the test's own takes its place; it is put back at the
    // end.
    CmRef<UScheme> previous(UScheme::getDefault());
    UScheme::setDefault(scheme.get());

    UColorTheme* theme = scope.manager->getCurrentTheme();
    theme->findItem("scheme.buttonface", true)->setColor(UColor(0xC00000u));
    theme->findItem("scheme.buttonbottom2", true)->setColor(UColor(0x0000C0u));
    theme->findItem("accent", true)->setColor(UColor(0x00FF00u)); // for bitmaps; the scheme ignores it
    // Both nulls mean the current theme as a whole, and from there the change has to reach the
    // scheme set as default above.
    scope.manager->applyTheme(nullptr, nullptr);

    drawtest::Canvas canvas(20, 20);
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 20, 20), 0));
    // Connects the window to the canvas, so that what the port draws can be read back as pixels.
    window->setDrawDevice(canvas.device.get());
    window->setFlag(UView::kVisible, true);
    {
        // The inner block ends the port before the device is taken from the window.
        UDrawPort port(window.get());
        scheme->drawPart(port, URect(2, 2, 12, 12), 10); // flat box: face filled, frame drawn
    }
    // The canvas owns the device, so the window must let go of it before either of them is
    // destroyed.
    window->setDrawDevice(nullptr);
    EXPECT_EQ(canvas.pixel(6, 6), 0xC00000u);
    // The box covers x from 2 up to but not including 12, so its frame lies at x = 2 on the left
    // and x = 11 on the right, while (6, 6) is inside the face.
    EXPECT_EQ(canvas.pixel(2, 6), 0x0000C0u);
    EXPECT_EQ(canvas.pixel(11, 6), 0x0000C0u);
    // Outside the box the canvas keeps its white, so the drawing stayed within its rectangle.
    EXPECT_EQ(canvas.pixel(15, 15), drawtest::kWhite);
    UScheme::setDefault(previous.get());
}
