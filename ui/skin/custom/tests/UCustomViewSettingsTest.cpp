/*
 * Checks the settings behind custom views without a window on the screen: how skin text becomes
 * items, variants and groups, how items are moved, hidden, stored and restored, and how a view is
 * rebuilt from them. The skin tests share one XML text, which a scope object installs in the
 * process-wide skin manager, and a recording controller notes what the settings report to it. Item
 * lists are compared as short text such as "a,b-,c". For extended settings the path runs from an
 * item's value through a posted message to the hidden mark and back to the value, so those tests
 * rebuild first and dispatch the messages themselves. Process-wide state such as the case mode,
 * the translation and the commands is put back after use.
 */
#include "ui/skin/custom/UCustomViewSettings.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/tests/PreferenceTestSupport.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/CmStringBuffer.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/skin/custom/UExtCustomViewSettings.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Four sets of settings for different questions. "plain" is read but not built, "row" is laid out
// in a view, "variants" has no ordinary items, and "ext" adds groups, commands and a condition
// that names another item. Some gaps are part of the tests: "none" and "w2" have no template, "a"
// is drawn through its alternative "alt", and "plain" contains a group although it is not
// extended. The differing template sizes let the layout tests recognise an item by its frame.
const char* const kCustomSkin =
    "<skin><resources>"
    "<customsettings name='plain' title='Panel' style='grouping|vertical'>"
    "<customitem name='a' title='A' group='2' alternative='alt'/>"
    "<customitem name='b' title='B' style='hidden' condition='extra'/>"
    "<customitem name='v1' title='V1' style='variant'/>"
    "<customitem name='c' title='C' style='fixed'/>"
    "<customgroup name='ignored'/>"
    "</customsettings>"
    "<customsettings name='row'><customitem name='a' alternative='alt'/><customitem name='b' condition='extra'/>"
    "<customitem name='none'/><customitem name='c'/></customsettings>"
    "<customsettings name='variants' style='sizewindow'><customitem name='v1' style='variant'/>"
    "<customitem name='v2' style='variant'/></customsettings>"
    "<customsettings name='ext' title='Ext' style='extended|commands' category='CustomViewTest'>"
    "<customitem name='x' title='X' group='top' command='Show X' shortcut='Ctrl+F5'/>"
    "<customitem name='y' title='Y' condition='x' command='Show Y'/>"
    "<customitem name='f' title='F' style='fixed'/>"
    "<customitem name='w1' title='W1' style='variant'/><customitem name='w2' title='W2' style='variant'/>"
    "<customgroup name='top' style='vertical'/><customgroup name='sub' parent='top' attach='left|top'/>"
    "</customsettings>"
    "</resources><templates>"
    "<template name='alt' size='0,0,30,10'/><template name='b' size='0,0,40,20'/>"
    "<template name='c' size='0,0,10,15'/><template name='v1' size='0,0,50,60'/>"
    "<template name='v2' size='0,0,70,80'/><template name='x' size='0,0,20,20'/>"
    "<template name='y' size='0,0,25,20'/><template name='f' size='0,0,5,20'/>"
    "<template name='w1' size='0,0,90,90'/>"
    "</templates></skin>";

// The process-wide skin manager with the custom view skin for one test; the description before it comes
// back afterwards.
class UICustomSkinScope
{
public:
    // The present description is kept before the new one replaces it. The initialiser of previous
    // already uses wizard, so wizard must stay declared ahead of it.
    UICustomSkinScope() : wizard(UIWizard::getInstance()), previous(wizard->peekDescription())
    {
        UIDescriptionReader reader(kCustomSkin, int32(strlen(kCustomSkin)));
        EXPECT_TRUE(reader.parse(nullptr));
        // The reader hands over its result with a reference, which is adopted here and not counted
        // again.
        description = CmRef<UIDescription>::adopt(reader.take(true));
        wizard->setDescription(description.get());
    }
    ~UICustomSkinScope() { wizard->setDescription(previous.get()); }

    UIWizard* wizard;
    CmRef<UIDescription> previous;
    CmRef<UIDescription> description;
};

// The view's controller: records the messages, the items the view is about to lose and the names it is
// asked for; answers the conditions it holds.
class UICustomTestController : public UHandler
{
public:
    // Message names in the order of arrival, never cleared, so a comparison also shows that
    // nothing else was sent.
    std::vector<std::string> messages;
    // The names from the latest "Reset State". The list is emptied first, so it does not add up
    // over several rebuilds.
    std::vector<std::string> visibleItems;
    // Names that reached this controller. The extended settings answer their own item names, so a
    // name found here was passed on.
    std::vector<std::string> asked;
    std::set<std::string> conditions;
    // Borrowed from the message and compared by address only.
    CmObject* resetParent = nullptr;
    // The balance of retain() and releaseRef(). The controller is a plain object of the test, so
    // the count does not govern its life; it shows whether the settings give back what they took.
    int32 retained = 0;

    void retain() override { ++retained; }
    void releaseRef() override { --retained; }
    int32 handleMessage(FMessage& message) override
    {
        messages.push_back(message.getName());
        if (message.isNamed("Reset State")) {
            resetParent = message.getObject("Parent");
            visibleItems.clear();
            // The list may be missing, in which case visibleItems stays empty.
            if (CmObject* list = message.getObject("Visible Items")) {
                CmLinkedListIterator it(static_cast<CmLinkedList*>(list));
                while (!it.done())
                    visibleItems.push_back(static_cast<CmString*>(it.next())->text());
            }
        }
        return 0;
    }
    CmObject* getObjectByName(const char* name) override
    {
        asked.push_back(name);
        return nullptr;
    }
    bool testCondition(const char* name) override { return conditions.count(name) != 0; }
};

// Returns the settings with the reference that getCustomSettings hands out. An unknown name gives
// an empty reference, so callers check the result before they use it.
CmRef<UCustomViewSettings> uiSettings(UICustomSkinScope& skin, const char* name)
{
    return CmRef<UCustomViewSettings>::adopt(skin.description->getCustomSettings(name));
}

// Writes the names in list order, with a comma between them and "-" after a hidden one. Items a, b
// and c with b hidden give "a,b-,c", so one comparison covers both order and visibility.
std::string uiItemNames(const CmLinkedList& list)
{
    std::string names;
    CmLinkedListIterator it(&list);
    while (!it.done()) {
        auto item = static_cast<UCustomSettingsItem*>(it.next());
        names += (names.empty() ? "" : ",") + std::string(item->getName().text()) + (item->isHidden() ? "-" : "");
    }
    return names;
}

// The frames in child order, which is also the order in which the items are laid out.
std::vector<URect> uiChildFrames(UView* view)
{
    std::vector<URect> frames;
    for (int32 i = 0; i < view->countChildren(); ++i)
        frames.push_back(view->getChild(i)->getFrame());
    return frames;
}

} // namespace

TEST(UCustomViewSettings, TheSkinElementMakesPlainOrExtendedSettings)
{
    UICustomSkinScope skin;
    EXPECT_EQ(skin.description->getCustomSettings("missing"), nullptr);

    auto plain = uiSettings(skin, "plain");
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->getClassName(), "UCustomViewSettings");
    EXPECT_STREQ(plain->getName().text(), "plain");
    EXPECT_EQ(plain->getFlags(), UCustomViewSettings::kGrouping | UCustomViewSettings::kVertical);
    EXPECT_EQ(plain->getVariantIndex(), -1);
    // "v1" stands between "b" and "c" in the skin but goes into the list of variants. It takes no
    // number among the items either, which is why "c" has the order 2 below.
    EXPECT_EQ(uiItemNames(plain->getItems()), "a,b-,c");
    EXPECT_EQ(uiItemNames(plain->getVariants()), "v1");
    UCustomSettingsItem* a = plain->findItem("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getGroupIndex(), 2);
    EXPECT_STREQ(a->getAlternative().text(), "alt");
    EXPECT_STREQ(plain->findItem("b")->getCondition().text(), "extra");
    EXPECT_TRUE(plain->findItem("c")->isFixed());
    EXPECT_EQ(plain->findItem("c")->getOrder(), 2);
    // One name lookup serves both lists, so a variant is found by findItem() too.
    EXPECT_EQ(plain->findItem("v1"), plain->getVariant(0));

    auto ext = uiSettings(skin, "ext");
    ASSERT_TRUE(ext);
    ASSERT_STREQ(ext->getClassName(), "UExtCustomViewSettings");
    auto extended = static_cast<UExtCustomViewSettings*>(ext.get());
    EXPECT_STREQ(extended->getCategory().text(), "CustomViewTest");
    EXPECT_EQ(uiItemNames(ext->getItems()), "x,y,f");
    EXPECT_EQ(uiItemNames(ext->getVariants()), "w1,w2");
    ASSERT_EQ(extended->countGroups(), 2);
    // A group without an "attach" attribute is attached on all sides.
    EXPECT_EQ(extended->findGroup("top")->getAttach(), uint32(UCustomSettingsGroup::kAttachAll));
    EXPECT_EQ(extended->findGroup("top")->getStyle(), UCustomSettingsGroup::kVertical);
    EXPECT_EQ(extended->findGroup("sub")->getAttach(), 0x300u);
    EXPECT_STREQ(extended->findGroup("sub")->getParentName().text(), "top");
    auto x = static_cast<UExtCustomSettingsItem*>(ext->findItem("x"));
    EXPECT_STREQ(x->getGroupName().text(), "top");
    EXPECT_STREQ(x->getCommand().text(), "Show X");
    UKeyCode key;
    key.fromString("Ctrl+F5");
    EXPECT_TRUE(x->getShortcut().isEqual(key));
    // Without this check the comparison above would also hold if both keys had failed to parse and
    // were empty.
    EXPECT_FALSE(x->getShortcut().isEmpty());

    // A copy has items of its own with the same state.
    auto copy = CmRef<CmObject>::adopt(ext->clone());
    ASSERT_TRUE(copy && copy->isTypeOf("UExtCustomViewSettings"));
    auto copied = static_cast<UExtCustomViewSettings*>(copy.get());
    EXPECT_EQ(uiItemNames(copied->getItems()), "x,y,f");
    // The copy must not share its items, or hiding one in the copy would hide it in the original.
    EXPECT_NE(copied->findItem("x"), ext->findItem("x"));
    EXPECT_EQ(copied->countGroups(), 2);
    // Loading settings with the style "commands" registers their commands in the process-wide
    // manager, so they are taken out again for the tests that follow.
    GCommandManager::getInstance()->removeCategory("CustomViewTest");
}

TEST(UCustomViewSettings, TheTitleIsTranslatedOnlyWhenTitlesAre)
{
    // The table is installed by address, so it has to stay alive until the former one is back. It
    // translates the single key "Panel" and returns other keys unchanged.
    static const CmTranslationFunctions translation = {
        [](const char* key) -> const char* { return std::strcmp(key, "Panel") == 0 ? "Tafel" : key; }, nullptr,
        nullptr};
    const CmTranslationFunctions* previous = CmTranslation::install(&translation);
    UICustomSkinScope skin;
    {
        UIOptionsScope options(kUITranslateTitles);
        EXPECT_STREQ(uiSettings(skin, "plain")->getTitle().text(), "Tafel");
    }
    {
        UIOptionsScope options(0);
        // The translation is still installed here. Only the option is off, so the title comes
        // through as the skin has it.
        EXPECT_STREQ(uiSettings(skin, "plain")->getTitle().text(), "Panel");
    }
    CmTranslation::install(previous);
}

namespace {

// What is stored for one item. The order needs a mark of its own for "not stored", since -1 would
// be an ordinary negative order and one case stores -5 on purpose.
struct UIStoredMember
{
    const char* item;
    int64 hidden; // -1: no "Hidden"
    int64 order;  // -100: no "Order"
};

// One stored state and the list it must lead to, starting from a (hidden), b, fixed, d.
struct UIRestoreCase
{
    const char* title;
    std::vector<UIStoredMember> stored;
    const char* expected; // names in display order, "-" after a hidden one
};

} // namespace

TEST(UCustomViewSettings, RestoredItemsTakeVisibilityPerItemAndOrderOnlyWhenComplete)
{
    // Hidden marks are taken item by item, while the order counts only if every item has one and
    // no two are equal. In the first case a=3, b=0, fixed=2 and d=1 sort to b, d, fixed, a, and b
    // is hidden. With a and b both at 1 the old order stays, yet d is still hidden. A stored item
    // without "Hidden" becomes visible, whereas an item that is not stored keeps its mark, as a
    // does in "missing item". The huge order does not fit 32 bits and must still sort last.
    const UIRestoreCase cases[] = {
        {"orders applied", {{"a", 0, 3}, {"b", 1, 0}, {"fixed", -1, 2}, {"d", -1, 1}}, "b-,d,fixed,a"},
        {"hidden for a fixed item is ignored", {{"a", 1, 0}, {"b", 0, 1}, {"fixed", 1, 2}, {"d", 0, 3}}, "a-,b,fixed,d"},
        {"gaps close up", {{"a", -1, 4}, {"b", -1, 0}, {"fixed", -1, 2}, {"d", -1, 6}}, "b,fixed,a,d"},
        {"shared order keeps the present order", {{"a", -1, 1}, {"b", -1, 1}, {"fixed", -1, 2}, {"d", 1, 0}},
         "a,b,fixed,d-"},
        {"missing item keeps its mark and the order", {{"b", -1, 0}, {"fixed", -1, 1}, {"d", -1, 2}}, "a-,b,fixed,d"},
        {"missing order", {{"a", -1, -100}, {"b", -1, 0}, {"fixed", -1, 2}, {"d", -1, 3}}, "a,b,fixed,d"},
        {"negative order counts 0", {{"a", -1, 1}, {"b", -1, -5}, {"fixed", -1, 2}, {"d", -1, 3}}, "b,a,fixed,d"},
        {"a fixed item takes its stored place", {{"a", -1, 0}, {"b", -1, 2}, {"fixed", -1, 1}, {"d", -1, 3}},
         "a,fixed,b,d"},
        {"huge orders", {{"a", -1, 9000000000000LL}, {"b", -1, 5}, {"fixed", -1, 2}, {"d", -1, 3}}, "fixed,d,b,a"},
    };
    for (const UIRestoreCase& c : cases) {
        SCOPED_TRACE(c.title);
        UCustomViewSettings settings("s", "S");
        // "a" starts hidden so that a mark that was kept can be told from one that was reset.
        settings.addItem(new UCustomSettingsItem("a", "A", "", UCustomSettingsItem::kHidden));
        settings.addItem(new UCustomSettingsItem("b", "B", "", 0));
        settings.addItem(new UCustomSettingsItem("fixed", "F", "", UCustomSettingsItem::kFixed));
        settings.addItem(new UCustomSettingsItem("d", "D", "", 0));
        // An index that restoring has to clear: the stored state names no variant, so -1 is
        // expected afterwards.
        settings.setVariantIndex(3);
        FAttributes stored;
        for (const UIStoredMember& m : c.stored) {
            FAttributes* member = new FAttributes();
            if (m.hidden >= 0)
                member->setInt("Hidden", m.hidden);
            if (m.order != -100)
                member->setInt("Order", m.order);
            stored.setObject(m.item, member, true);
        }
        // The answer is true even where the order is refused, because the marks were taken over
        // all the same.
        EXPECT_TRUE(settings.restoreItems(stored));
        EXPECT_EQ(uiItemNames(settings.getItems()), c.expected);
        EXPECT_EQ(settings.getVariantIndex(), -1);
        // Sorting must neither lose nor double an item.
        EXPECT_EQ(settings.countItems(), 4);
    }
}

// A name finds the first item of that name as the items stand now, then the first variant, in the default
// case mode: after a move, an added item or a change of the mode as well.
TEST(UCustomViewSettings, NamesFindTheFirstItemAsTheListsStandNow)
{
    UCustomViewSettings settings("s", "S");
    auto first = new UCustomSettingsItem("x", "1", "", 0);
    auto other = new UCustomSettingsItem("y", "y", "", 0);
    auto second = new UCustomSettingsItem("x", "2", "", 0);
    auto variant = new UCustomSettingsItem("v", "v", "", 0);
    settings.addItem(first);
    settings.addItem(other);
    settings.addItem(second);
    settings.addVariant(variant);
    EXPECT_EQ(settings.findItem("x"), first);
    EXPECT_EQ(settings.findItem("v"), variant);
    // Names are compared with case in the default mode, so "X" does not find "x".
    EXPECT_EQ(settings.findItem("X"), nullptr);
    CmLinkedList moved;
    moved.append(second);
    // Now the second "x" stands in front of the first, and the lookup has to follow the list and
    // not the order in which the items were added.
    settings.moveItemsBefore(first, moved);
    EXPECT_EQ(settings.findItem("x"), second);
    auto added = new UCustomSettingsItem("V", "V", "", 0);
    settings.addItem(added);
    EXPECT_EQ(settings.findItem("V"), added);
    // The case mode applies to the whole process. The lookups are made inside the switched section
    // and checked after the mode is back, which keeps that section as short as possible.
    const bool sensitive = CmStringBuffer::isCaseSensitiveDefault();
    CmStringBuffer::setCaseSensitiveDefault(false);
    UCustomSettingsItem* folded = settings.findItem("v");
    UCustomSettingsItem* upper = settings.findItem("Y");
    CmStringBuffer::setCaseSensitiveDefault(sensitive);
    EXPECT_EQ(folded, added) << "an item before a variant";
    EXPECT_EQ(upper, other);
}

TEST(UCustomViewSettings, ItemsMoveAroundAnAnchorAndComeBackFromPresets)
{
    UCustomViewSettings settings("s", "S");
    for (const char* name : {"a", "b", "c", "d", "e"})
        settings.addItem(new UCustomSettingsItem(name, name, "", 0));
    CmLinkedList moved;
    moved.append(settings.findItem("d"));
    moved.append(settings.findItem("b"));
    moved.append(settings.findItem("a")); // the anchor stays where it is
    // Each item goes directly before the anchor, which keeps the order of the given list: d, then
    // b, then the anchor a. The anchor's own entry in the list changes nothing.
    settings.moveItemsBefore(settings.findItem("a"), moved);
    EXPECT_EQ(uiItemNames(settings.getItems()), "d,b,a,c,e");
    CmLinkedList down;
    down.append(settings.findItem("b"));
    down.append(settings.findItem("d"));
    // Here the result is the reverse of the given list. Each item goes directly after the anchor,
    // so b gives e,b and then d gives e,d,b.
    settings.moveItemsAfter(settings.findItem("e"), down);
    EXPECT_EQ(uiItemNames(settings.getItems()), "a,c,e,d,b");

    settings.findItem("c")->setHidden(true);
    // The data is a snapshot taken with "c" hidden and the order a,c,e,d,b. The next steps change
    // both, so the preset has something to bring back.
    auto data = CmRef<FAttributes>::adopt(settings.makePresetData(&settings));
    ASSERT_TRUE(data);
    settings.showAll();
    settings.moveItemsBefore(settings.findItem("a"), down);
    EXPECT_EQ(uiItemNames(settings.getItems()), "b,d,a,c,e");

    // The preset brings back order and marks and tells the dependants.
    struct Watcher : CmObject
    {
        int32 changes = 0;
        // Counts the updates with code 1 and ignores others.
        void update(CmObject*, int32 code) override { changes += code == 1; }
    } watcher;
    settings.addDependent(&watcher);
    CmString notAttributes("x");
    // Data of the wrong type and missing data are refused with false, and the dependants hear
    // nothing of it.
    EXPECT_FALSE(settings.applyPresetData(&settings, &notAttributes));
    EXPECT_FALSE(settings.applyPresetData(&settings, nullptr));
    EXPECT_EQ(watcher.changes, 0);
    EXPECT_TRUE(settings.applyPresetData(&settings, data.get()));
    EXPECT_EQ(uiItemNames(settings.getItems()), "a,c-,e,d,b");
    // One notice for the whole preset, not one for each item that changed.
    EXPECT_EQ(watcher.changes, 1);
    // The watcher lives on the stack, so it has to be taken off before the test ends.
    settings.removeDependent(&watcher);
}

namespace {

class UCustomViewSettingsStore : public preftest::SettingsStoreFixture
{
protected:
    // Settings in the test's settings group with items whose names the settings file must carry.
    static UCustomViewSettings* makeSettings(const char* name)
    {
        // The caller receives the reference and adopts it. The names carry a blank, XML special
        // characters, a byte outside ASCII, and a dot and a bar, to show that the file brings them
        // back unchanged.
        auto settings = new UCustomViewSettings(name, "T");
        for (const char* item : {"plain", "with blank", "x<y&z>\"'", "Ger\xE4t", "a.b|c"})
            settings->addItem(new UCustomSettingsItem(item, item, "", 0));
        settings->addVariant(new UCustomSettingsItem("v", "V", "", UCustomSettingsItem::kVariant));
        return settings;
    }
};

} // namespace

TEST_F(UCustomViewSettingsStore, StateComesBackFromTheSettingsFile)
{
    // No variant, the first one and the largest value of an int16. The settings have a single
    // variant, so the last index also shows that it is stored and read as it is, without being
    // checked against the list.
    for (int16 variant : {int16(-1), int16(0), int16(32767)}) {
        SCOPED_TRACE(variant);
        // The settings are named after the fixture's group, and their state is stored under that
        // name.
        auto settings = CmRef<UCustomViewSettings>::adopt(makeSettings(group.c_str()));
        settings->findItem("with blank")->setHidden(true);
        settings->findItem("Ger\xE4t")->setHidden(true);
        CmLinkedList moved;
        moved.append(settings->findItem("a.b|c"));
        moved.append(settings->findItem("x<y&z>\"'"));
        settings->moveItemsBefore(settings->findItem("plain"), moved);
        // The two moved items come first in the order of the list, then "plain", then the two
        // hidden ones: "a.b|c", "x<y&z>\"'", "plain", "with blank-", "Ger\xE4t-".
        const std::string expected = uiItemNames(settings->getItems());
        settings->setVariantIndex(variant);
        ASSERT_TRUE(settings->storeState());
        // Has the store read its file again, so that the state below comes from the file and not
        // from memory.
        reloadStore();

        // Fresh settings with nothing hidden and the original order, so a match can only come from
        // restoring.
        auto read = CmRef<UCustomViewSettings>::adopt(makeSettings(group.c_str()));
        read->restoreState();
        EXPECT_FALSE(read->isStoredStateUnreadable());
        EXPECT_EQ(uiItemNames(read->getItems()), expected);
        EXPECT_EQ(read->getVariantIndex(), variant);
    }
}

TEST_F(UCustomViewSettingsStore, StateThatCannotBeReadChangesNothingAndStaysStored)
{
    auto badItem = [] {
        auto state = new FAttributes();
        state->setInt("plain", 3); // an item member that is no set
        return static_cast<CmObject*>(state);
    };
    auto badVariant = [] {
        auto state = new FAttributes();
        // Beyond 32767, the largest index an int16 can hold.
        state->setInt("Variant", 40000);
        return static_cast<CmObject*>(state);
    };
    auto notAttributes = [] { return static_cast<CmObject*>(new CmString("Setup")); };
    // The unary plus turns the lambdas, which are of three different types, into function pointers
    // of one type, as the braced list needs.
    for (auto make : {+badItem, +badVariant, +notAttributes}) {
        CmObject* stored = make();
        ASSERT_TRUE(pool()->setObject(group.c_str(), "Setup", stored, 0));
        auto settings = CmRef<UCustomViewSettings>::adopt(makeSettings(group.c_str()));
        // A state that differs from that of new settings, so that a restore which reset or half
        // changed it would be noticed.
        settings->findItem("plain")->setHidden(true);
        settings->setVariantIndex(0);
        settings->restoreState();
        EXPECT_TRUE(settings->isStoredStateUnreadable());
        EXPECT_TRUE(settings->findItem("plain")->isHidden());
        EXPECT_EQ(settings->getVariantIndex(), 0);
        // Storing is refused as long as the stored state could not be read, because it would
        // overwrite data that is still there.
        EXPECT_FALSE(settings->storeState());
        FDefaults* defaults = pool()->getDefaults(group.c_str(), 0, false);
        ASSERT_NE(defaults, nullptr);
        // Compared by address: the very object that was put in is still in the pool.
        EXPECT_EQ(defaults->getObject("Setup"), stored);
    }
}

TEST(UCustomViewSettings, RebuildingPlacesTheShownAvailableItemsInARowOrColumn)
{
    UICustomSkinScope skin;
    UICustomTestController controller;
    auto settings = uiSettings(skin, "row");
    ASSERT_TRUE(settings);
    auto view = CmRef<UView>::adopt(new UView(URect(5, 5, 300, 300), "custom"));
    // A child from before, which rebuilding has to remove.
    view->addView(new UView(URect(0, 0, 1, 1), "old"));
    settings->attachView(view.get(), &controller, nullptr);
    // Attaching takes exactly one reference to the controller.
    EXPECT_EQ(controller.retained, 1);
    EXPECT_EQ(settings->getHandler()->asObject(), settings.get());

    // "b" is not available (its condition is false) and "none" has no template: neither takes room.
    settings->rebuild();
    EXPECT_EQ(controller.messages, std::vector<std::string>{"Reset State"});
    EXPECT_EQ(controller.resetParent, view.get());
    // The report goes by the hidden marks alone, so "b" and "none" are listed although neither
    // gets a view.
    EXPECT_EQ(controller.visibleItems, (std::vector<std::string>{"a", "b", "none", "c"}));
    // Frames are left, top, right, bottom. "a" is drawn with "alt", 30 by 10, and "c", 10 by 15,
    // follows at x 30.
    EXPECT_EQ(uiChildFrames(view.get()), (std::vector<URect>{URect(0, 0, 30, 10), URect(30, 0, 40, 15)}));

    controller.conditions.insert("extra");
    // setItemVisible() rebuilds by itself. The condition now holds, so "b" takes 0 to 40 and "c"
    // moves to 40 to 50.
    settings->setItemVisible(settings->findItem("a"), false);
    EXPECT_EQ(controller.visibleItems, (std::vector<std::string>{"b", "none", "c"}));
    EXPECT_EQ(uiChildFrames(view.get()), (std::vector<URect>{URect(0, 0, 40, 20), URect(40, 0, 50, 15)}));

    // The new direction shows with the rebuild that showAll() makes. The heights 10, 20 and 15 add
    // up to the bottoms 10, 30 and 45.
    settings->setFlags(UCustomViewSettings::kVertical);
    settings->showAll();
    EXPECT_EQ(uiChildFrames(view.get()),
              (std::vector<URect>{URect(0, 0, 30, 10), URect(0, 10, 40, 30), URect(0, 30, 10, 45)}));

    // The settings keep one reference of their own (the item views built for it keep theirs).
    const int32 retained = controller.retained;
    settings->detachView();
    settings.reset();
    EXPECT_EQ(controller.retained, retained - 1);
}

TEST(UCustomViewSettings, SettingsWithOnlyVariantsShowTheFirst)
{
    UICustomSkinScope skin;
    UICustomTestController controller;
    auto settings = uiSettings(skin, "variants");
    auto parent = CmRef<UView>::adopt(new UView(URect(0, 0, 400, 400), "parent"));
    UView* view = new UView(URect(10, 20, 11, 21), "custom");
    parent->addView(view);
    settings->attachView(view, &controller, nullptr);
    settings->rebuild();
    // There are no ordinary items to show, so rebuilding changes the index from -1 to the first
    // variant.
    EXPECT_EQ(settings->getVariantIndex(), 0);
    ASSERT_EQ(view->countChildren(), 1);
    EXPECT_EQ(view->getFrame(), URect(10, 20, 60, 80)); // the variant's size at the view's place
    settings->setVariantIndex(1);
    settings->rebuild();
    // "v2" is 70 by 80, so the view at 10,20 reaches to 80,100.
    EXPECT_EQ(view->getFrame(), URect(10, 20, 80, 100));
    // A variant without template leaves the view empty.
    settings->setVariantIndex(5);
    settings->rebuild();
    EXPECT_EQ(view->countChildren(), 0);
    settings->detachView();
}

namespace {

// Extended settings of the skin with a view and a controller, the test's commands removed afterwards.
class UExtCustomViewSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = uiSettings(skin, "ext");
        ASSERT_TRUE(settings && settings->isExtended());
        ext = static_cast<UExtCustomViewSettings*>(settings.get());
        view = CmRef<UView>::adopt(new UView(URect(0, 0, 200, 100), "custom"));
        ext->attachView(view.get(), &controller, nullptr);
    }
    void TearDown() override
    {
        // A message still posted would reach the settings after they are gone, so it is cancelled
        // while the pointer is valid.
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelPosted(ext);
        ext->detachView();
        settings.reset();
        // The manager is shared by the whole process, so the category goes once the settings have
        // left it.
        GCommandManager::getInstance()->removeCategory("CustomViewTest");
    }
    // Looks the item's value up the way a view would, by name through the handler part. An unknown
    // item gives null.
    UValue* value(const char* item) { return static_cast<UValue*>(ext->getHandler()->getObjectByName(
                                              (std::string("customview.visible.") + item).c_str())); }
    // Sends a command message straight to the settings and returns their answer. The action is
    // held here for the length of the call.
    int32 command(const char* kind, const char* category, const char* name)
    {
        auto action = CmRef<GAction>::adopt(new GAction(category, name));
        FMessage message(kind);
        message.setObject("Action", action.get(), false);
        return ext->handleMessage(message);
    }

    // Declared first and so destroyed last: the settings, the view and the controller go before
    // the skin description is put back.
    UICustomSkinScope skin;
    UICustomTestController controller;
    CmRef<UCustomViewSettings> settings;
    // The same object as settings under its own type, without a reference. Both have to be changed
    // together.
    UExtCustomViewSettings* ext = nullptr;
    CmRef<UView> view;
};

} // namespace

TEST_F(UExtCustomViewSettingsTest, ItemNamesAreValuesAndConditionsOfTheHandlerPart)
{
    UHandler* handler = ext->getHandler();
    UValue* x = value("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->getTag(), UExtCustomSettingsItem::kVisibilityTag);
    // The settings are the target of the value, which is how a switch in a view reaches them.
    EXPECT_EQ(x->getTarget(), ext);
    EXPECT_NE(value("w2"), nullptr); // variants too
    EXPECT_EQ(handler->getObjectByName("customview.visible.unknown"), nullptr);
    EXPECT_EQ(handler->getObjectByName("level"), nullptr);
    // "x" and "w2" are missing from this list, because names the settings know are answered
    // without asking the controller.
    EXPECT_EQ(controller.asked, (std::vector<std::string>{"customview.visible.unknown", "level"}));

    controller.conditions.insert("outside");
    // An item's name is a condition that holds while the item is not hidden. Other names are left
    // to the controller.
    EXPECT_TRUE(handler->testCondition("x"));
    EXPECT_TRUE(handler->testCondition("outside"));
    EXPECT_FALSE(handler->testCondition("inside"));
    ext->findItem("x")->setHidden(true);
    EXPECT_FALSE(handler->testCondition("x"));
    // "y" depends on "x" through its condition.
    EXPECT_FALSE(ext->isItemAvailable(ext->findItem("y")));
    ext->findItem("x")->setHidden(false);
    // Availability is worked out at the time of the call, so no rebuild is needed in between.
    EXPECT_TRUE(ext->isItemAvailable(ext->findItem("y")));
}

TEST_F(UExtCustomViewSettingsTest, RebuildingSetsTheItemValues)
{
    // The settings declare groups: the view holds the top group's view, the items are in the groups.
    ext->rebuild();
    ASSERT_EQ(view->countChildren(), 1);
    EXPECT_TRUE(view->getFirstChild()->isTypeOf("UCustomGroupView"));
    EXPECT_EQ(value("x")->getValue(), 1);
    EXPECT_EQ(value("y")->getValue(), 1);
    EXPECT_TRUE(value("x")->isEnabled());
    EXPECT_FALSE(value("f")->isEnabled()); // fixed
    // No variant is chosen yet, so the values of the variants are 0.
    EXPECT_EQ(value("w1")->getValue(), 0);

    // Hiding "x" in place hides "y" too: its condition names "x" and no longer holds.
    ext->setItemVisible(ext->findItem("x"), false);
    EXPECT_EQ(value("x")->getValue(), 0);
    EXPECT_EQ(value("y")->getValue(), 0);
    EXPECT_FALSE(value("y")->isEnabled());
    EXPECT_EQ(value("f")->getValue(), 1);

    ext->setVariantIndex(1);
    ext->rebuild();
    // The value follows the chosen index, although "w2" has no template and the view stays empty.
    EXPECT_EQ(value("w2")->getValue(), 1);
    EXPECT_EQ(value("w1")->getValue(), 0);
}

TEST_F(UExtCustomViewSettingsTest, SwitchedValuesPostTheChangeToTheSettings)
{
    // Brings the values in line with the items first, so that each switch below is a real change.
    ext->rebuild();
    FMessenger* messenger = FMessenger::instance();
    // Switching "x" off posts "ShowItem", which hides it when it arrives.
    value("x")->setIntValue(0);
    EXPECT_TRUE(messenger->hasPosted(ext));
    // The item stays as it is until the message is dispatched, so the view is not rebuilt while
    // its own switch is still at work.
    messenger->dispatchPosted();
    EXPECT_TRUE(ext->findItem("x")->isHidden());
    // Switching on "y", which is not available without "x", posts nothing.
    value("y")->setIntValue(1);
    EXPECT_FALSE(messenger->hasPosted(ext));
    // A variant's own value cannot switch it off; another variant's value selects it.
    ext->setVariantIndex(0);
    ext->rebuild();
    // The value jumps back to 1 at once and nothing is posted, since some variant has to stay
    // chosen until another one takes over.
    value("w1")->setIntValue(0);
    EXPECT_EQ(value("w1")->getValue(), 1);
    EXPECT_FALSE(messenger->hasPosted(ext));
    value("w2")->setIntValue(1);
    EXPECT_TRUE(messenger->hasPosted(ext));
    messenger->dispatchPosted();
    EXPECT_EQ(ext->getVariantIndex(), 1);
    EXPECT_EQ(value("w2")->getValue(), 1);
    EXPECT_EQ(value("w1")->getValue(), 0);
}

TEST_F(UExtCustomViewSettingsTest, ItemCommandsAreRegisteredAndInterpreted)
{
    GCommandManager* manager = GCommandManager::getInstance();
    // The settings register while they load, so this holds before the first rebuild.
    EXPECT_TRUE(manager->hasHandler(ext));
    GCommand* show = manager->findCommand("CustomViewTest", "Show X");
    ASSERT_NE(show, nullptr);
    ASSERT_EQ(show->getDefaultKeyCount(), 1);
    EXPECT_TRUE(show->getDefaultKey(0).isEqual(static_cast<UExtCustomSettingsItem*>(ext->findItem("x"))->getShortcut()));
    UKeyCode key;
    EXPECT_TRUE(ext->getItemKey(ext->findItem("x"), key));
    EXPECT_TRUE(key.isEqual(show->getDefaultKey(0)));
    // "y" has a command without a shortcut and "f" has no command at all. Both answer false.
    EXPECT_FALSE(ext->getItemKey(ext->findItem("y"), key)); // a command without key
    EXPECT_FALSE(ext->getItemKey(ext->findItem("f"), key));
    // Loading again adds no second default key.
    ext->finishLoading();
    EXPECT_EQ(show->getDefaultKeyCount(), 1);

    ext->rebuild();
    // Answers of the settings: 0 for a command that is not theirs or cannot be used now, 1 for one
    // they take. hideX hides "y" along with "x", which makes "y" unavailable through its
    // condition. "Interpret" for "y" still answers 1 in that state and leaves the item hidden.
    const struct
    {
        const char* kind;
        const char* category;
        const char* name;
        bool hideX;
        int32 answer;
    } cases[] = {
        {"CanInterpret", "Other", "Show X", false, 0},
        {"CanInterpret", "CustomViewTest", "Unknown", false, 0},
        {"CanInterpret", "CustomViewTest", "Show X", false, 1},
        {"CanInterpret", "CustomViewTest", "Show Y", true, 0}, // hidden and unavailable without "x"
        {"Interpret", "CustomViewTest", "Show Y", true, 1},    // taken, nothing changes
        {"Interpret", "Other", "Show X", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        ext->findItem("x")->setHidden(c.hideX);
        ext->findItem("y")->setHidden(c.hideX);
        // setHidden() changes the mark alone. The values are brought up to date here, without a
        // rebuild.
        ext->updateItemValues();
        EXPECT_EQ(command(c.kind, c.category, c.name), c.answer);
        EXPECT_EQ(ext->findItem("y")->isHidden(), c.hideX);
    }
    FMessage noAction("CanInterpret");
    // A message without an action is not handled, which differs from the 0 for a foreign command.
    EXPECT_EQ(ext->handleMessage(noAction), -1);

    // "Interpret" toggles a usable item.
    ext->findItem("x")->setHidden(false);
    ext->rebuild();
    // The first call hides the visible "x", the second shows it again.
    EXPECT_EQ(command("Interpret", "CustomViewTest", "Show X"), 1);
    EXPECT_TRUE(ext->findItem("x")->isHidden());
    EXPECT_EQ(command("Interpret", "CustomViewTest", "Show X"), 1);
    EXPECT_FALSE(ext->findItem("x")->isHidden());

    // The settings leave the command manager when they go (the item views built for the handler part
    // hold the settings until then).
    ext->detachView();
    view.reset();
    // Kept for its address only and not followed once the settings are released.
    UExtCustomViewSettings* gone = ext;
    settings.reset();
    EXPECT_FALSE(manager->hasHandler(gone));
    // TearDown still works through ext and settings, so both get a valid object again.
    settings = CmRef<UCustomViewSettings>::adopt(new UExtCustomViewSettings("other", "", ""));
    ext = static_cast<UExtCustomViewSettings*>(settings.get());
}
