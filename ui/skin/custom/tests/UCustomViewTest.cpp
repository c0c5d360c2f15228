// Custom views made by the skin builder, their "Customize View" menu (built, popped up by a secondary
// click, acted on), their state kept through the settings file, and the layouts of the extended view.
#include "app/UContextMenu.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuItem.h"
#include "app/menus/UNativeMenu.h"
#include "app/tests/PreferenceTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/FPresetPool.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/skin/custom/UCustomView.h"
#include "ui/skin/custom/UCustomViewLayouts.h"
#include "ui/skin/custom/UCustomViewSettings.h"
#include "ui/skin/custom/UExtCustomViewSettings.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace ucustomviewtest {

// The skin of these tests; "@" stands for the settings name "panel" takes (a settings group of the test's
// own).
std::string skinText(const std::string& panel = "panel", bool withSetup = true)
{
    // The main settings have one item of each kind: "a" and "e" are plain, "b" starts hidden, "c"
    // is fixed, "d" has a condition that keeps it unavailable and "v1" is a variant. The item
    // templates differ in size so that a frame tells which item it belongs to. The "nesting"
    // template names settings "outer" that are not defined here; a test either adds them or relies
    // on their absence.
    std::string text =
        "<skin><resources>"
        "<customsettings name='" + panel + "' title='Panel'>"
        "<customitem name='a' title='A'/><customitem name='b' title='B' style='hidden'/>"
        "<customitem name='c' title='C' style='fixed'/><customitem name='d' title='D' condition='never'/>"
        "<customitem name='e' title='E'/><customitem name='v1' title='V1' style='variant'/>"
        "</customsettings>"
        "<customsettings name='inner'><customitem name='ia' title='Inner A'/></customsettings>"
        "<customsettings name='ext' style='extended'><customitem name='a' title='A'/></customsettings>"
        "<customsettings name='quiet' style='extended|nomenu'><customitem name='a' title='A'/></customsettings>"
        "<customsettings name='lay.one' title='One' style='extended'><customitem name='a' title='A'/>"
        "</customsettings>"
        "<customsettings name='lay.two' title='Two' style='extended|default'><customitem name='a' title='A'/>"
        "<customitem name='x' title='X'/></customsettings>"
        "</resources><templates>"
        "<template name='a' size='0,0,30,10'/><template name='b' size='0,0,40,20'/>"
        "<template name='c' size='0,0,10,15'/><template name='d' size='0,0,5,5'/>"
        "<template name='e' size='0,0,20,12'/><template name='v1' size='0,0,50,60'/>"
        "<template name='x' size='0,0,25,25'/><template name='ia' size='0,0,16,16'/>"
        "<template name='host' size='0,0,200,100'><customview name='" + panel + "' spacing='1,2,3,4'/></template>"
        "<template name='lay' size='0,0,200,100'><customview name='lay.'/></template>"
        "<template name='nesting' size='0,0,300,100'><customview name='outer'/></template>";
    // The setup template can be left out because the menu offers "Setup..." only when the skin has
    // it.
    if (withSetup)
        text += "<template name='CustomViewSetup' size='0,0,200,100'/>";
    text += "</templates></skin>";
    return text;
}

// The controller the custom views are built for: answers the sub-controllers it was given.
class Controller : public UHandler
{
public:
    CmObject* getObjectByName(const char*) override { return nullptr; }
    // The null check comes first, since comparing a std::string with a null pointer is undefined.
    // An empty pair gives null for every name.
    UHandler* getSubHandler(const char* name) override { return name && sub.first == name ? sub.second : nullptr; }
    std::pair<std::string, UHandler*> sub;
};

// Gives null when there is no such view; the cast keeps a null pointer null, and one test relies
// on that.
UCustomView* findCustomView(UView* view)
{
    return static_cast<UCustomView*>(uctest::findViewOfClass(view, "UCustomView"));
}

// Frames in child order, so one comparison checks the number, the order and the places of the
// items.
std::vector<URect> childFrames(UView* view)
{
    std::vector<URect> frames;
    for (int32 i = 0; i < view->countChildren(); ++i)
        frames.push_back(view->getChild(i)->getFrame());
    return frames;
}

// Each entry as "title:tag" with "+" when checked and "-" when disabled; separators as "-".
std::string describeMenu(UMenu* menu)
{
    std::string text;
    for (int32 i = 0; i < menu->getItemCount(); ++i) {
        UMenuItem* item = menu->getItemAt(i);
        if (!text.empty())
            text += " ";
        // A separator is written as "|" and skips the rest, as it has no title, tag or marks to
        // show.
        if (item->isSeparator()) {
            text += "|";
            continue;
        }
        text += std::string(item->getTitle().text()) + ":" + std::to_string(item->getTag());
        // The check mark comes before the disabled mark, so an entry that is checked and disabled
        // ends in "+-".
        if (item->isChecked())
            text += "+";
        if (!item->isEnabled())
            text += "-";
    }
    return text;
}

// Picks no entry of every native popup and records the title of its first entry.
class PopupRecorder
{
public:
    // Installs a responder that takes the place of the tracking of native menus, so no popup waits
    // for input. The lambda keeps a pointer to this recorder, which must therefore stay at its
    // address until the destructor puts the previous responder back.
    PopupRecorder()
    {
        previous = UNativeMenu::setTrackResponder([this](HMENU__* handle, const UPoint&) {
            // Zeroed so that a menu without a readable first entry is recorded as an empty string.
            char text[100] = {};
            GetMenuStringA(handle, 0, text, sizeof text, MF_BYPOSITION);
            firstEntries.push_back(text);
            // Zero stands for no choice, so opening a menu in these tests changes no settings.
            return 0;
        });
    }
    ~PopupRecorder() { UNativeMenu::setTrackResponder(previous); }

    // One title for each popup, in the order they opened; the size tells how many there were.
    std::vector<std::string> firstEntries;

private:
    UNativeMenu::TrackResponder previous;
};

// Picks the menu entry of the tag.
UMenuItem* entryOfTag(UMenu* menu, int32 tag) { return menu->findItemByTag(tag); }

} // namespace ucustomviewtest

namespace ucvt = ucustomviewtest;

TEST(UCustomView, TheBuilderMakesTheViewOfTheSettingsAndBuildsItsItemsWhenAttached)
{
    UIWizardSkinScope skin(ucvt::skinText());
    ucvt::Controller controller;
    auto host = CmRef<UView>::adopt(UIWizard::getInstance()->createView("host", &controller, nullptr));
    ASSERT_TRUE(host);
    UCustomView* view = ucvt::findCustomView(host.get());
    ASSERT_NE(view, nullptr);
    UCustomViewSettings* settings = view->getSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->getName().text(), "panel");
    // The links run both ways: the view holds the settings, the settings know their view, and they
    // pass on to the controller the view was built for.
    EXPECT_EQ(settings->getView(), view);
    EXPECT_EQ(settings->getNextHandler(), &controller);
    // Plain settings take the secondary click for themselves; the extended ones tested further
    // down do not.
    EXPECT_TRUE(view->hasFlag(UView::kOwnSecondaryClick));
    // Building the host makes only the view itself. The items follow at the first attachment.
    EXPECT_EQ(view->countChildren(), 0);

    // The first attachment restores and builds: a row with margins 1, 2 and spacing 3, all of one height;
    // the view fits around it. "b" is hidden, "d" is not available.
    view->attached(host.get());
    // Worked out: "a" is 30 wide and spans 1 to 31, "c" starts 3 later at 34 and is 10 wide, "e"
    // starts at 47 and is 20 wide. All take the height of the tallest, the 15 of "c", and so run
    // from 2 to 17.
    EXPECT_EQ(ucvt::childFrames(view),
              (std::vector<URect>{URect(1, 2, 31, 17), URect(34, 2, 44, 17), URect(47, 2, 67, 17)}));
    // The last item ends at 67 and the margin of 1 follows, which gives 68; in height 17 and the
    // margin of 2 give 19.
    EXPECT_EQ(view->getFrame().getWidth(), 68);
    EXPECT_EQ(view->getFrame().getHeight(), 19);
    // The first attachment clears the pending mark, which is why attaching again below adds no
    // second set of children.
    EXPECT_EQ(view->getViewFlags() & UCustomView::kRestorePending, 0);
    view->attached(host.get()); // only once
    EXPECT_EQ(view->countChildren(), 3);

    // A controller that holds settings of the name gives them to the view.
    auto held = CmRef<UCustomViewSettings>::adopt(UIWizard::getInstance()->getDescription()->getCustomSettings("panel"));
    // From here on the controller answers "panel" with the handler of these settings.
    controller.sub = {"panel", held->getHandler()};
    auto again = CmRef<UView>::adopt(UIWizard::getInstance()->createView("host", &controller, nullptr));
    ASSERT_TRUE(again);
    // The very same object, so several views can share settings through their controller.
    EXPECT_EQ(ucvt::findCustomView(again.get())->getSettings(), held.get());

    // No settings of the name: no view.
    UIWizardSkinScope other(ucvt::skinText("renamed"));
    // The controller must not offer settings any more, or the view could still find some.
    controller.sub = {};
    // The template asks for "outer", which neither the skin nor the controller knows. The host is
    // still made, just without the custom view.
    auto none = CmRef<UView>::adopt(UIWizard::getInstance()->createView("nesting", &controller, nullptr));
    ASSERT_TRUE(none);
    EXPECT_EQ(ucvt::findCustomView(none.get()), nullptr);
}

TEST(UCustomView, AStoredStateThatCannotBeReadIsToldWhenTheViewAppears)
{
    // The process id keeps the stored state of test runs going on at the same time apart.
    const std::string name = "unread" + std::to_string(GetCurrentProcessId());
    FDefaultPool* pool = FDefaultPool::instance();
    auto stored = new FAttributes();
    // A state with this variant number counts as one that cannot be read, which the alert below
    // shows.
    stored->setInt("Variant", 40000);
    ASSERT_TRUE(pool->setObject(name.c_str(), "Setup", stored, 0));
    // Has to exist before the view is attached, as the alert comes during the attachment.
    preftest::AlertsSeen alerts;
    {
        UIWizardSkinScope skin(ucvt::skinText(name));
        ucvt::Controller controller;
        auto host = CmRef<UView>::adopt(UIWizard::getInstance()->createView("host", &controller, nullptr));
        UCustomView* view = ucvt::findCustomView(host.get());
        ASSERT_NE(view, nullptr);
        view->attached(host.get());
        EXPECT_EQ(alerts.seen().size(), 1u);
        // Changes the settings so that there would be something new to store when the view goes at
        // the end of this block.
        view->getSettings()->setVariantIndex(0);
    }
    EXPECT_EQ(alerts.seen().size(), 1u) << "told once";
    FDefaults* defaults = pool->getDefaults(name.c_str(), 0, false);
    ASSERT_NE(defaults, nullptr);
    // Compares the pointers: the pool must still hold the very object put in above and no
    // rewritten state.
    EXPECT_EQ(defaults->getObject("Setup"), stored) << "the unreadable state is left alone";
    // Takes the test's group out of the pool again so that nothing of it remains for later tests.
    pool->removeDefaults(name.c_str(), 0);
}

// Follows one menu through the states of its settings. The tags matter as much as the titles,
// since choosing an entry is resolved through its tag.
TEST(UCustomView, TheCustomizeMenuListsItemsVariantsPresetsAndSetup)
{
    const std::string name = "menu" + std::to_string(GetCurrentProcessId());
    UIWizardSkinScope skin(ucvt::skinText(name));
    ucvt::Controller controller;
    auto host = CmRef<UView>::adopt(UIWizard::getInstance()->createView("host", &controller, nullptr));
    UCustomView* view = ucvt::findCustomView(host.get());
    ASSERT_NE(view, nullptr);
    view->attached(host.get());
    UCustomViewSettings* settings = view->getSettings();

    auto menu = CmRef<UMenu>::adopt(settings->buildContextMenu());
    EXPECT_STREQ(menu->getTitle().text(), "Customize View");
    // Item tags are the position plus one, counting every item: the fixed "C" is left out of the
    // menu but keeps its number 3, so "D" has 4. "D" is checked because it is not hidden and
    // disabled because it is not available.
    EXPECT_EQ(ucvt::describeMenu(menu.get()),
              "A:1+ B:2 D:4+- E:5+ | Show All:1001 Default:2001 | V1:1002 | Setup...:2023");

    // Everything shown: "Show All" is disabled; an active variant unchecks the items and enables it.
    settings->showAll();
    // A menu is a picture of the state at the time it is built, so it is built anew after each
    // change.
    menu.assignAdopt(settings->buildContextMenu());
    EXPECT_EQ(ucvt::describeMenu(menu.get()),
              "A:1+ B:2+ D:4+- E:5+ | Show All:1001- Default:2001 | V1:1002 | Setup...:2023");
    settings->setVariantIndex(0);
    menu.assignAdopt(settings->buildContextMenu());
    // The marks of the items themselves are kept while the variant is active; the menu only stops
    // showing them as checked.
    EXPECT_EQ(ucvt::describeMenu(menu.get()),
              "A:1 B:2 D:4- E:5 | Show All:1001 Default:2001 | V1:1002+ | Setup...:2023");
    // Ends the variant again before the presets are added.
    settings->setVariantIndex(-1);

    // Presets of the list named like the settings: at most 21.
    FPresetList* list = FPresetPool::instance()->getList(name.c_str(), 0, nullptr);
    ASSERT_NE(list, nullptr);
    // More presets than the menu takes, to reach its limit.
    for (int32 i = 0; i < 30; ++i)
        list->addPreset(new FAttributes(), ("P" + std::to_string(i)).c_str(), true, -1);
    menu.assignAdopt(settings->buildContextMenu());
    // Four items; a separator with "Show All" and "Default"; a separator with the variant; a
    // separator with 21 presets; a separator with "Setup...".
    EXPECT_EQ(menu->getItemCount(), 4 + 3 + 2 + 22 + 2);
    // Preset tags start at 2002, so P0 has 2002 and P20 has 2022. The next number, 2023, belongs
    // to "Setup...", and a 22nd preset would take the same tag.
    EXPECT_NE(menu->findItemByTag(2022), nullptr);
    EXPECT_STREQ(menu->findItemByTag(2022)->getTitle().text(), "P20");
    EXPECT_EQ(menu->findItemByTag(2023)->getTitle(), CmCString("Setup..."));
    // The list comes from the shared pool and would otherwise keep these presets.
    list->removeAllEntries();

    // Without the setup template there is no "Setup...".
    UIWizardSkinScope plain(ucvt::skinText(name, false));
    // The settings are the same as before; only the skin now lacks the setup template.
    menu.assignAdopt(settings->buildContextMenu());
    EXPECT_EQ(menu->findItemByTag(2023), nullptr);
}

TEST(UCustomView, MenuEntriesShowHideChooseVariantsPresetsAndTheDefault)
{
    const std::string name = "act" + std::to_string(GetCurrentProcessId());
    UIWizardSkinScope skin(ucvt::skinText(name));
    ucvt::Controller controller;
    auto host = CmRef<UView>::adopt(UIWizard::getInstance()->createView("host", &controller, nullptr));
    UCustomView* view = ucvt::findCustomView(host.get());
    ASSERT_NE(view, nullptr);
    view->attached(host.get());
    UCustomViewSettings* settings = view->getSettings();
    // Builds a new menu for every choice, as a real popup would, and hands the entry straight to
    // the settings. A failed check inside leaves only this lambda and not the test.
    auto pick = [&](int32 tag) {
        auto menu = CmRef<UMenu>::adopt(settings->buildContextMenu());
        UMenuItem* entry = menu->findItemByTag(tag);
        ASSERT_NE(entry, nullptr) << tag;
        settings->onMenuItem(entry);
    };

    pick(2); // show "b"
    EXPECT_FALSE(settings->findItem("b")->isHidden());
    // "a", "b", "c" and "e"; "d" is never among the children because its condition keeps it out.
    EXPECT_EQ(view->countChildren(), 4);
    pick(1); // hide "a"
    EXPECT_TRUE(settings->findItem("a")->isHidden());
    EXPECT_EQ(view->countChildren(), 3);

    pick(1002); // the variant alone
    EXPECT_EQ(settings->getVariantIndex(), 0);
    // A variant replaces all items and takes its whole template size, without the margins that the
    // row of items has.
    EXPECT_EQ(ucvt::childFrames(view), (std::vector<URect>{URect(0, 0, 50, 60)}));
    pick(1001); // "Show All" ends the variant
    EXPECT_EQ(settings->getVariantIndex(), -1);
    EXPECT_EQ(view->countChildren(), 4); // "d" stays unavailable

    // "Default" brings back the skin's marks and order.
    CmLinkedList moved;
    moved.append(settings->findItem("e"));
    // Puts "e" before "a", so that "Default" has both an order and a mark to bring back.
    settings->moveItemsBefore(settings->findItem("a"), moved);
    pick(2001);
    EXPECT_STREQ(settings->getItem(0)->getName().text(), "a");
    EXPECT_TRUE(settings->findItem("b")->isHidden());
    // "b" is hidden once more, which leaves "a", "c" and "e".
    EXPECT_EQ(view->countChildren(), 3);

    // A preset of the list named like the settings.
    FPresetList* list = FPresetPool::instance()->getList(name.c_str(), 0, nullptr);
    // "b" is already hidden by the default, so the preset data made next has both items hidden.
    settings->findItem("a")->setHidden(true);
    list->addPreset(settings->makePresetData(settings), "Without A and B", true, -1);
    // Shows everything first, so that the checks below can only hold if the preset was really
    // applied.
    settings->showAll();
    pick(2002);
    EXPECT_TRUE(settings->findItem("a")->isHidden());
    EXPECT_TRUE(settings->findItem("b")->isHidden());
    // Only "c" and "e" remain.
    EXPECT_EQ(view->countChildren(), 2);
    list->removeAllEntries();
}

// "Default" reads the skin of the skin manager that built the view, also when it is not the application's.
TEST(UCustomView, TheDefaultComesFromTheSkinThatBuiltTheView)
{
    const std::string name = "own" + std::to_string(GetCurrentProcessId());
    // The application's skin is empty, so a default looked up there would find no settings of the
    // name.
    UIWizardSkinScope application("<skin/>");
    auto building = CmRef<UIWizard>::adopt(new UIWizard());
    ASSERT_TRUE(building->loadDescriptionText(ucvt::skinText(name).c_str()));
    ucvt::Controller controller;
    // Built by the other manager directly and not through UIWizard::getInstance(), which is the
    // case under test.
    auto host = CmRef<UView>::adopt(building->createView("host", &controller, nullptr));
    UCustomView* view = ucvt::findCustomView(host.get());
    ASSERT_NE(view, nullptr);
    view->attached(host.get());
    UCustomViewSettings* settings = view->getSettings();
    CmLinkedList moved;
    moved.append(settings->findItem("e"));
    settings->moveItemsBefore(settings->findItem("a"), moved);
    // Makes sure the order really changed; without it the final check could pass although
    // "Default" did nothing.
    ASSERT_STREQ(settings->getItem(0)->getName().text(), "e");
    auto menu = CmRef<UMenu>::adopt(settings->buildContextMenu());
    UMenuItem* entry = menu->findItemByTag(UCustomViewSettings::kDefaultTag);
    ASSERT_NE(entry, nullptr);
    settings->onMenuItem(entry);
    EXPECT_STREQ(settings->getItem(0)->getName().text(), "a");
}

class UCustomViewClicks : public uctest::ControllerFixture
{
protected:
    // Sends a mouse press as the platform would. The controller is given the position in screen
    // coordinates and the buttons before the view is called, so both agree with the local point
    // passed to it. In these tests 4 is the secondary button and 1 the primary one.
    void press(UView* view, const UPoint& where, int32 buttons)
    {
        // A copy, because localToScreen changes the point it is given while the local one is still
        // needed.
        UPoint screen(where);
        view->localToScreen(screen);
        UController::setMouseDown(screen, buttons);
        view->onMouseDown(where);
    }
};

TEST_F(UCustomViewClicks, ASecondaryClickOpensTheMenuOfTheInnermostPlainCustomView)
{
    // The outer view shows one item whose template holds another custom view.
    std::string skin = ucvt::skinText();
    // Replacing zero characters inserts the text in front of the closing tag, which adds settings
    // and a template to the common skin.
    skin.replace(skin.find("</resources>"), 0,
                 "<customsettings name='outer'><customitem name='holder' title='Holder'/></customsettings>");
    skin.replace(skin.find("</templates>"), 0,
                 "<template name='holder' size='0,0,100,40'><customview name='inner'/></template>");
    UIWizardSkinScope scope(skin);
    ucvt::Controller handler;
    auto host = CmRef<UView>::adopt(UIWizard::getInstance()->createView("nesting", &handler, nullptr));
    UCustomView* outer = ucvt::findCustomView(host.get());
    ASSERT_NE(outer, nullptr);
    // The inner view is part of the item "holder" and exists only once the outer view has built
    // its items.
    outer->attached(host.get());
    UCustomView* inner = ucvt::findCustomView(outer);
    ASSERT_NE(inner, nullptr);
    // The inner view has its own pending build, so it is attached by hand too; otherwise it would
    // have no item.
    inner->attached(inner->getParent());
    ASSERT_EQ(inner->countChildren(), 1);

    ucvt::PopupRecorder popups;
    // Both presses go to the outer view, which has to find out what lies under the point. The
    // inner item is 16 by 16, so (5,5) falls on it, while (90,35) is still within the 100 by 40
    // holder but beside the inner view.
    press(outer, UPoint(5, 5), 4); // inside the inner view
    press(outer, UPoint(90, 35), 4); // beside it
    EXPECT_EQ(popups.firstEntries, (std::vector<std::string>{"Inner A", "Holder"}));

    // A primary press, or Alt and Ctrl held together, opens nothing.
    press(outer, UPoint(90, 35), 1);
    // Only the two modifiers together hold the menu back. Alt alone still opens it, and that is
    // the third popup counted below.
    controller()->setModifiers(UController::kAlt | UController::kCtrl);
    press(outer, UPoint(90, 35), 4);
    controller()->setModifiers(UController::kAlt);
    press(outer, UPoint(90, 35), 4);
    // Modifiers stay set on the controller until they are changed, so they are cleared here.
    controller()->setModifiers(0);
    EXPECT_EQ(popups.firstEntries.size(), 3u);
}

TEST_F(UCustomViewClicks, ExtendedSettingsAddTheirMenuToTheContextMenuUnlessTheySayNomenu)
{
    UIWizardSkinScope scope(ucvt::skinText());
    ucvt::Controller handler;
    for (const char* name : {"ext", "quiet"}) {
        SCOPED_TRACE(name);
        auto settings = UIWizard::getInstance()->getDescription()->getCustomSettings(name);
        auto view = CmRef<UCustomView>::adopt(new UCustomView(settings, &handler, URect(0, 0, 100, 50)));
        // Attached without a parent: the settings can be built and the messages answered all the
        // same.
        view->attached(nullptr);
        EXPECT_FALSE(view->hasFlag(UView::kOwnSecondaryClick));
        ucvt::PopupRecorder popups;
        press(view.get(), UPoint(5, 5), 4);
        // The press opens nothing by itself, as an extended view only adds to a context menu that
        // someone else collects.
        EXPECT_TRUE(popups.firstEntries.empty());

        UContextMenu menu;
        FMessage message("ContextMenu");
        message.setObject("ContextMenu", &menu, false);
        const bool offers = std::string(name) == "ext";
        // With "ext" the message is answered with 2 and the menu gains one entry; with "nomenu" it
        // is answered with 0 and the menu stays empty.
        EXPECT_EQ(view->handleMessage(message), offers ? 2 : 0);
        ASSERT_EQ(menu.getItemCount(), offers ? 1 : 0);
        if (offers) {
            EXPECT_STREQ(menu.getItem(0)->getTitle().text(), "Customize View");
            UMenu* sub = menu.getItem(0)->getSubMenu();
            ASSERT_NE(sub, nullptr);
            // Choosing an entry reaches the settings through "MenuSelect".
            sub->findItemByTag(1)->select();
            // Proof that the choice arrived: the entry with tag 1 stands for the first item, "a",
            // which was shown and is now hidden.
            EXPECT_TRUE(settings->findItem("a")->isHidden());
        }
        // Answered by both views, so "nomenu" turns off the menu and not this message.
        FMessage aware("UExpandViewAware");
        EXPECT_EQ(view->handleMessage(aware), 1);
    }
}

// Adds nothing to its base, which gives the tests their own settings group, the pool and
// reloadStore(); the name only groups the tests.
class UCustomViewStore : public preftest::SettingsStoreFixture
{
};

TEST_F(UCustomViewStore, TheViewStoresItsStateWhenItGoesAndTheNextViewFindsItInTheSettingsFile)
{
    // The custom settings take the name of the test's group, so their state is stored under that
    // group.
    UIWizardSkinScope skin(ucvt::skinText(group));
    ucvt::Controller controller;
    {
        auto host = CmRef<UView>::adopt(UIWizard::getInstance()->createView("host", &controller, nullptr));
        UCustomView* view = ucvt::findCustomView(host.get());
        ASSERT_NE(view, nullptr);
        view->attached(host.get());
        UCustomViewSettings* settings = view->getSettings();
        // The block changes marks and order, since both belong to the state. With the order
        // a,b,c,d,e, moving "e" before "b" gives a,e,b,c,d. The state is stored when the host goes
        // at the closing brace, so the reload has to come after it.
        settings->setItemVisible(settings->findItem("a"), false);
        settings->setItemVisible(settings->findItem("b"), true);
        CmLinkedList moved;
        moved.append(settings->findItem("e"));
        settings->moveItemsBefore(settings->findItem("b"), moved);
    }
    // Makes the pool start from the settings file again; without it the second view could find the
    // state still held in memory.
    reloadStore();
    auto host = CmRef<UView>::adopt(UIWizard::getInstance()->createView("host", &controller, nullptr));
    UCustomView* view = ucvt::findCustomView(host.get());
    ASSERT_NE(view, nullptr);
    view->attached(host.get());
    UCustomViewSettings* settings = view->getSettings();
    EXPECT_TRUE(settings->findItem("a")->isHidden());
    EXPECT_FALSE(settings->findItem("b")->isHidden());
    // Index 1 counts the hidden "a" in front, so "e" is the second item although it is the first
    // one in view.
    EXPECT_STREQ(settings->getItem(1)->getName().text(), "e");
    EXPECT_EQ(view->countChildren(), 3); // e, b, c
}

TEST_F(UCustomViewStore, LayoutsSwitchTheSettingsRememberTheLastAndHandOutFollowingValues)
{
    std::string skin = ucvt::skinText();
    // Layouts named after the test's settings group, so that the remembered layout is the test's own.
    for (size_t at = skin.find("lay."); at != std::string::npos; at = skin.find("lay.", at + group.size() + 1))
        skin.replace(at, 3, group);
    UIWizardSkinScope scope(skin);
    const std::string prefix = group + ".";
    // Gathers the settings whose names begin with the prefix, in the order of the skin; a prefix
    // that matches none gives null.
    auto layouts = CmRef<UCustomViewLayouts>::adopt(UIWizard::getInstance()->getDescription()->getCustomLayouts(prefix.c_str()));
    ASSERT_TRUE(layouts);
    ASSERT_EQ(layouts->countLayouts(), 2);
    EXPECT_STREQ(layouts->getLayout(0)->getTitle().text(), "One");
    EXPECT_TRUE(layouts->getLayout(1)->isDefault());
    EXPECT_EQ(UIWizard::getInstance()->getDescription()->getCustomLayouts("none."), nullptr);

    ucvt::Controller controller;
    {
        // The layout template builds the layouts view; the default layout comes first.
        auto host = CmRef<UView>::adopt(UIWizard::getInstance()->createView("lay", &controller, nullptr));
        // The skin asks for a custom view whose name ends in a dot, and what comes out is the
        // extended view with layouts.
        auto view = static_cast<UExtCustomView*>(uctest::findViewOfClass(host.get(), "UExtCustomView"));
        ASSERT_NE(view, nullptr);
        view->attached(host.get());
        UCustomViewLayouts* viewLayouts = view->getLayouts();
        // Nothing is remembered yet, so the layout with the style "default" is taken although it
        // is the second one.
        EXPECT_EQ(view->getSettings()->getName(), CmCString((prefix + "two").c_str()));
        EXPECT_EQ(view->countChildren(), 2);

        // A value of an item that only the second layout has follows it, and nothing in the first.
        auto value = static_cast<UValue*>(viewLayouts->getObjectByName("customview.visible.x"));
        // The value is made for the name of an item and is 1 while the item is visible.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getValue(), 1);
        // Asking again gives the same value, so a control may keep it while the layouts change. A
        // name that no layout has gives null.
        EXPECT_EQ(viewLayouts->getObjectByName("customview.visible.x"), value);
        EXPECT_EQ(viewLayouts->getObjectByName("customview.visible.nothing"), nullptr);

        auto menu = CmRef<UMenu>::adopt(viewLayouts->buildLayoutMenu());
        // The tags are the indexes of the layouts, and the current one is checked.
        EXPECT_EQ(ucvt::describeMenu(menu.get()), "One:0 Two:1+");
        menu->findItemByTag(0)->select();
        EXPECT_EQ(view->getSettings()->getName(), CmCString((prefix + "one").c_str()));
        EXPECT_EQ(view->countChildren(), 0); // built at the next attachment
        view->attached(host.get());
        EXPECT_EQ(view->countChildren(), 1);
        // The first layout has no "x", so the value kept from before falls to 0 without being
        // fetched again.
        EXPECT_EQ(value->getValue(), 0);

        UContextMenu context;
        FMessage message("ContextMenu");
        message.setObject("ContextMenu", &context, false);
        // With more than one layout the view puts its "Layout" menu in front of the "Customize
        // View" entry.
        EXPECT_EQ(view->handleMessage(message), 2);
        ASSERT_EQ(context.getItemCount(), 2);
        EXPECT_STREQ(context.getItem(0)->getTitle().text(), "Layout");
        EXPECT_STREQ(context.getItem(1)->getTitle().text(), "Customize View");
    }
    reloadStore();
    auto host = CmRef<UView>::adopt(UIWizard::getInstance()->createView("lay", &controller, nullptr));
    auto view = static_cast<UExtCustomView*>(uctest::findViewOfClass(host.get(), "UExtCustomView"));
    ASSERT_NE(view, nullptr);
    // The remembered layout wins over the default one, even though the view was made anew from the
    // file.
    EXPECT_EQ(view->getSettings()->getName(), CmCString((prefix + "one").c_str()));
    // The choice of layout is stored under the prefix with its dot, not under the plain group
    // name, so it is removed here separately.
    pool()->removeDefaults(prefix.c_str(), 0);
}
