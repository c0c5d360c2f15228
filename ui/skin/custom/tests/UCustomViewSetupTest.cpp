// The custom view setup dialog: the shown and hidden lists, moving items across and up or down, and the
// dialog opened from the "Customize View" menu.
#include "app/menus/UMenu.h"
#include "app/menus/UMenuItem.h"
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/UPresetListValue.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/skin/custom/UCustomView.h"
#include "ui/skin/custom/UCustomViewSettings.h"
#include "ui/skin/custom/UCustomViewSetupController.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ucustomsetuptest {

// Skin text the fixture loads for these tests. Of the seven plain items, s3 is fixed and s5 and s7
// start hidden, so the shown list begins as s1,s2,s4,s6 and the hidden list as s5,s7. Each item
// has a template of its own name, from which the view's children are counted, and
// "CustomViewSetup" holds the two named views in which the dialog's lists are looked for. Changing
// a style or the order here changes the expected strings in nearly every test below.
const char* const kSkin =
    "<skin><resources>"
    "<customsettings name='setup'>"
    "<customitem name='s1' title='One'/><customitem name='s2' title='Two'/>"
    "<customitem name='s3' title='Three' style='fixed'/><customitem name='s4' title='Four'/>"
    "<customitem name='s5' title='Five' style='hidden'/><customitem name='s6' title='Six'/>"
    "<customitem name='s7' title='Seven' style='hidden'/><customitem name='w' title='W' style='variant'/>"
    "</customsettings>"
    "</resources><templates>"
    "<template name='s1' size='0,0,10,10'/><template name='s2' size='0,0,10,10'/>"
    "<template name='s3' size='0,0,10,10'/><template name='s4' size='0,0,10,10'/>"
    "<template name='s5' size='0,0,10,10'/><template name='s6' size='0,0,10,10'/>"
    "<template name='s7' size='0,0,10,10'/><template name='w' size='0,0,20,20'/>"
    "<template name='host' size='0,0,100,20'><customview name='setup'/></template>"
    "<template name='CustomViewSetup' size='0,0,320,200'>"
    "<view name='visibleItems' size='0,0,140,180'/><view name='hiddenItems' size='180,0,140,180'/>"
    "</template>"
    "</templates></skin>";

// Handler for building the host view. It answers null for every name, so nothing in the skin gets
// a value from it.
class Controller : public UHandler
{
public:
    CmObject* getObjectByName(const char*) override { return nullptr; }
};

// The item names of the list's rows.
std::string rows(UCustomItemListDef* list)
{
    // Joined with commas and without a trailing one, so an empty list gives an empty string, which
    // the tests compare with "".
    std::string names;
    for (int32 row = 0; row < list->getView()->getRowCount(); ++row)
        names += (names.empty() ? "" : ",") + std::string(list->getItemAtRow(row)->getName().text());
    return names;
}

// All items in the order of the settings, fixed ones included, with "-" after a hidden one. Unlike
// rows() it shows where fixed and hidden items stand between the listed ones. The variant "w" does
// not appear in the expected orders.
std::string order(UCustomViewSettings* settings)
{
    std::string names;
    CmLinkedListIterator it(&settings->getItems());
    while (!it.done()) {
        auto item = static_cast<UCustomSettingsItem*>(it.next());
        names += (names.empty() ? "" : ",") + std::string(item->getName().text()) + (item->isHidden() ? "-" : "");
    }
    return names;
}

// Replaces the selection: old rows are cleared first, so an empty set of rows leaves nothing
// selected.
void selectRows(UCustomItemListDef* list, std::initializer_list<int32> selected)
{
    list->getView()->deselectAll();
    for (int32 row : selected)
        list->getView()->selectRow(row);
}

// Works a button of the dialog by setting its value to 1. The move test presses the same tag again
// in later cases, so a press has to act each time and not just on the first change of the value.
void press(UCustomViewSetupController& controller, int32 tag) { controller.getValue(tag)->setIntValue(1); }

} // namespace ucustomsetuptest

namespace ucst = ucustomsetuptest;

// Builds a custom view from kSkin and a setup controller on the same settings, so that a test can
// press a button in the dialog and check the lists, the settings and the rebuilt view together.
// The view and the settings are plain pointers taken from the host's view tree and must not be
// used once the host is released.
class UCustomViewSetupTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // The scope has to be in place before the next line, which takes the skin manager from
        // UIWizard::getInstance().
        skin.reset(new UIWizardSkinScope(ucst::kSkin));
        host.assignAdopt(UIWizard::getInstance()->createView("host", &handler, nullptr));
        ASSERT_TRUE(host);
        view = static_cast<UCustomView*>(uctest::findViewOfClass(host.get(), "UCustomView"));
        ASSERT_NE(view, nullptr);
        // Attaching is what builds the children of the custom view, and the child counts in the
        // tests rely on it.
        view->attached(host.get());
        settings = view->getSettings();
        setup.assignAdopt(new UCustomViewSetupController(UCustomViewSettings::kSetupTemplate, settings));
        // The lists are asked for only after the dialog's view exists; the two checks below stop
        // the test early if the template did not yield them.
        dialogView.assignAdopt(setup->createView());
        ASSERT_TRUE(dialogView);
        ASSERT_NE(setup->getShownList(), nullptr);
        ASSERT_NE(setup->getHiddenList(), nullptr);
    }
    void TearDown() override
    {
        // Members would otherwise be destroyed only after the base class has torn down its
        // controller. They are released here by hand, in the reverse order of SetUp: the dialog
        // before the settings it edits, and the views before the skin they were built from.
        dialogView.reset();
        setup.reset();
        host.reset();
        skin.reset();
        uctest::ControllerFixture::TearDown();
    }

    std::unique_ptr<UIWizardSkinScope> skin;
    ucst::Controller handler;
    CmRef<UView> host;
    UCustomView* view = nullptr;
    UCustomViewSettings* settings = nullptr;
    CmRef<UCustomViewSetupController> setup;
    CmRef<UView> dialogView;
};

TEST_F(UCustomViewSetupTest, TheListsHoldTheShownAndHiddenItemsButNeverFixedOnes)
{
    // The controller and its lists report the class names "UDialogController" and "UMatrixDef" and
    // not the names of their C++ classes.
    EXPECT_STREQ(setup->getClassName(), "UDialogController");
    EXPECT_STREQ(setup->getShownList()->getClassName(), "UMatrixDef");
    // The fixed s3 is in neither list, though it still counts as an item and as a child of the
    // view.
    EXPECT_EQ(ucst::rows(setup->getShownList()), "s1,s2,s4,s6");
    EXPECT_EQ(ucst::rows(setup->getHiddenList()), "s5,s7");
    EXPECT_NE(setup->getObjectByName("showItems"), nullptr);
    EXPECT_NE(setup->getObjectByName("moveDown"), nullptr);
    // "Preset" is no object of the controller; it is reached as a sub-handler, as the preset test
    // shows.
    EXPECT_EQ(setup->getObjectByName("Preset"), nullptr);

    // Showing items moves them across, ends a variant and rebuilds the view at once.
    settings->setVariantIndex(0);
    ucst::selectRows(setup->getHiddenList(), {0, 1});
    ucst::press(*setup, UCustomViewSetupController::kShowItems);
    // s5 and s7 come back at their places in the item order and are not appended, because showing
    // changes only the mark and not the order.
    EXPECT_EQ(ucst::rows(setup->getShownList()), "s1,s2,s4,s5,s6,s7");
    EXPECT_EQ(ucst::rows(setup->getHiddenList()), "");
    EXPECT_EQ(settings->getVariantIndex(), -1);
    // Seven children: the six shown items and the fixed s3.
    EXPECT_EQ(view->countChildren(), 7);

    // Rows 0 and 5 of the full list are s1 and s7.
    ucst::selectRows(setup->getShownList(), {0, 5});
    ucst::press(*setup, UCustomViewSetupController::kHideItems);
    EXPECT_EQ(ucst::order(settings), "s1-,s2,s3,s4,s5,s6,s7-");
    // Two of the seven items are now hidden, which leaves five children.
    EXPECT_EQ(view->countChildren(), 5);

    // Nothing selected: nothing moves.
    ucst::selectRows(setup->getHiddenList(), {});
    ucst::press(*setup, UCustomViewSetupController::kShowItems);
    EXPECT_EQ(ucst::rows(setup->getHiddenList()), "s1,s7");

    // A preset applied while the dialog is open refreshes both lists.
    FAttributes data;
    // Everything is shown before the state is stored, so the applied data hides nothing: the
    // hidden list has to end up empty and the shown one with six rows, s3 left out.
    settings->showAll();
    ASSERT_TRUE(settings->storeItems(data));
    ASSERT_TRUE(settings->applyPresetData(settings, &data));
    EXPECT_EQ(ucst::rows(setup->getHiddenList()), "");
    EXPECT_EQ(ucst::rows(setup->getShownList()), "s1,s2,s4,s5,s6,s7");
}

TEST_F(UCustomViewSetupTest, MovingUpOrDownKeepsTheSelectionTogetherAndStopsAtTheEnds)
{
    struct Case
    {
        const char* title;
        std::vector<int32> selected; // rows of the shown list: s1, s2, s4, s6
        int32 tag;
        const char* order;
        std::vector<int32> selectedAfter;
    };
    // The settings start as s1,s2,s3,s4,s5-,s6,s7-, and rows count only the shown items that are
    // not fixed. Row 2 is s4: moving it up puts it before s2, the row above, and so past s3 as
    // well. Rows 0 and 2 are s1 and s4: moving them down puts both after s6, the row below the
    // last selected one, so they become neighbours in rows 2 and 3.
    const Case cases[] = {
        {"the first one up: nothing", {0}, UCustomViewSetupController::kMoveUp, "s1,s2,s3,s4,s5-,s6,s7-", {0}},
        {"the last one down: nothing", {3}, UCustomViewSetupController::kMoveDown, "s1,s2,s3,s4,s5-,s6,s7-", {3}},
        {"one up past a fixed item", {2}, UCustomViewSetupController::kMoveUp, "s1,s4,s2,s3,s5-,s6,s7-", {1}},
        {"three apart up by one", {1, 2, 3}, UCustomViewSetupController::kMoveUp, "s2,s4,s6,s1,s3,s5-,s7-", {0, 1, 2}},
        {"two down around hidden ones", {0, 2}, UCustomViewSetupController::kMoveDown, "s2,s3,s5-,s6,s1,s4,s7-",
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The skin's order and marks again.
        for (int32 i = 7; i >= 1; --i) {
            // Each round puts one item at the very front, from s7 down to s1, so whatever order
            // the last case left ends as s1 to s7.
            CmLinkedList one;
            one.append(settings->findItem(("s" + std::to_string(i)).c_str()));
            settings->moveItemsBefore(settings->getItem(0), one);
            settings->findItem(("s" + std::to_string(i)).c_str())->setHidden(i == 5 || i == 7);
        }
        // The marks above were set on the items directly, so the rebuild and the signal are asked
        // for here by hand, before any row is selected.
        settings->rebuild();
        settings->signal(1);
        // A variant is active while the items move, and the expected orders have to come out all
        // the same.
        settings->setVariantIndex(0);
        // Drops the selection left from the case before, which would otherwise move along.
        ucst::selectRows(setup->getShownList(), {});
        for (int32 row : c.selected)
            setup->getShownList()->getView()->selectRow(row);
        ucst::press(*setup, c.tag);
        EXPECT_EQ(ucst::order(settings), c.order);
        // The selection has to follow the moved items to their new rows, so that a second press
        // would move the same ones.
        std::vector<int32> selectedAfter;
        for (int32 row = 0; row < setup->getShownList()->getView()->getRowCount(); ++row)
            if (setup->getShownList()->getView()->isRowSelected(row))
                selectedAfter.push_back(row);
        EXPECT_EQ(selectedAfter, c.selectedAfter);
    }
}

// The dialog comes from the skin of the skin manager that built the custom view, also while another one
// (a skin host's, without the template) is current.
TEST_F(UCustomViewSetupTest, SetupFromTheMenuRunsTheDialogOfTheSkinTemplate)
{
    auto other = CmRef<UIWizard>::adopt(new UIWizard());
    ASSERT_TRUE(other->loadDescriptionText("<skin><templates><template name='x'/></templates></skin>"));
    const bool otherCurrent[] = {false, true};
    for (bool another : otherCurrent) {
        SCOPED_TRACE(another ? "another skin manager current" : "the view's skin manager current");
        // Both branches give the manager that was current before, so the one restoring call below
        // serves both passes.
        UIWizard* previous = another ? UIWizard::setCurrent(other.get()) : UIWizard::peekCurrent();
        std::string title;
        // Stays -1 if the dialog never runs, which tells that apart from a dialog without lists.
        int32 lists = -1;
        // Called while the dialog is modal. Only round 0 looks at the window, and the findings go
        // into the variables declared above, which therefore outlive the scope.
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            if (round == 0) {
                title = window->getTitle().text();
                std::vector<UView*> found;
                // A std::function, because the walk calls itself for each child: the matrices may
                // lie at any depth below the window.
                std::function<void(UView*)> walk = [&](UView* v) {
                    for (int32 i = 0; i < v->countChildren(); ++i) {
                        if (v->getChild(i)->isTypeOf("UMatrixView"))
                            found.push_back(v->getChild(i));
                        walk(v->getChild(i));
                    }
                };
                walk(window);
                lists = int32(found.size());
            }
            return false; // the person closes the dialog
        });
        auto menu = CmRef<UMenu>::adopt(settings->buildContextMenu());
        UMenuItem* entry = menu->findItemByTag(UCustomViewSettings::kSetupTag);
        ASSERT_NE(entry, nullptr);
        // Returns only when the dialog has been closed, so the title and the number of lists can
        // be checked right after it.
        settings->onMenuItem(entry);
        UIWizard::setCurrent(previous);
        EXPECT_EQ(title, "Setup...");
        EXPECT_EQ(lists, 2);
        EXPECT_FALSE(controller()->isModalRunning());
    }
}

namespace ucustomsetuptest {

// Takes the place of the question for a preset name: it supplies "Mine" and returns true for an
// answer that was given.
bool nameMine(const char*, const char*, CmCString& text)
{
    text = "Mine";
    return true;
}

} // namespace ucustomsetuptest

TEST_F(UCustomViewSetupTest, ThePresetControlsStoreAndRecallTheItemState)
{
    UHandler* presets = setup->getSubHandler("Preset");
    ASSERT_NE(presets, nullptr);
    // A second request gives the same handler, so the values fetched from it belong to one set of
    // controls. The name has to match in case as well.
    EXPECT_EQ(setup->getSubHandler("Preset"), presets);
    EXPECT_EQ(setup->getSubHandler("preset"), nullptr);
    auto value = cmCast<UPresetListValue>(presets->getObjectByName("preset list"));
    ASSERT_NE(value, nullptr);
    ASSERT_NE(value->getList(), nullptr);
    // The preset list carries the name of the settings, which is how presets of different custom
    // views are kept apart.
    EXPECT_STREQ(value->getList()->getID(), "setup");

    // "store preset" as a skin button would press it; the person names the preset.
    UPresetListValue::NameAskHook previous = UPresetListValue::setNameAskHook(&ucst::nameMine);
    const std::string before = ucst::order(settings);
    const std::string shownBefore = ucst::rows(setup->getShownList());
    // Compared as a difference, so presets already in the list do not disturb the test.
    const int32 count = value->getList()->countPresets();
    cmCast<UValue>(presets->getObjectByName("store preset"))->setIntValue(1);
    // The hook is put back at once, before a failing check can leave the test.
    UPresetListValue::setNameAskHook(previous);
    ASSERT_EQ(value->getList()->countPresets(), count + 1);
    // After storing, the value stands at the new preset, so it gives the index needed for
    // recalling and removing it.
    const int32 stored = value->getValue();
    EXPECT_STREQ(value->getList()->getPresetName(stored), "Mine");

    // Recalling it after a change brings the items back, and the lists follow.
    ucst::selectRows(setup->getShownList(), {0});
    ucst::press(*setup, UCustomViewSetupController::kHideItems);
    EXPECT_NE(ucst::order(settings), before);
    value->setValue(stored);
    EXPECT_EQ(ucst::order(settings), before);
    EXPECT_EQ(ucst::rows(setup->getShownList()), shownBefore);
    // Removes the stored preset so that the list is left with the presets it had before.
    value->getList()->removePreset(stored);

    // Settings without a name offer none.
    auto unnamed = CmRef<UCustomViewSettings>::adopt(new UCustomViewSettings("", ""));
    auto other = CmRef<UCustomViewSetupController>::adopt(
        new UCustomViewSetupController(UCustomViewSettings::kSetupTemplate, unnamed.get()));
    EXPECT_EQ(other->getSubHandler("Preset"), nullptr);
}

// Each row of a list reaches its item without walking the items before it: reading every row of n items
// and of ten times as many visits items a number of times that grows at most as n log n, and the rows
// hold the items of the list's mark in order, fixed ones left out.
TEST_F(UCustomViewSetupTest, EveryRowReachesItsItemWithoutWalkingTheItemsBefore)
{
    for (bool hiddenList : {false, true}) {
        // Handed to the measurement and printed when it fails; it has nothing to do with the shown
        // list.
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(
            [&](int32 n) -> int64_t {
                auto many = CmRef<UCustomViewSettings>::adopt(new UCustomViewSettings("many", "Many"));
                std::vector<std::string> expected;
                for (int32 i = 0; i < n; ++i) {
                    const std::string name = "i" + std::to_string(i);
                    // The hidden mark wins where both rules fit. Item 4 is hidden although 4 % 5
                    // is 4, while 9 and 14 are fixed. Of the first 15 items, 1, 4, 7, 10 and 13
                    // are hidden and eight are shown, so each list has to skip items of both other
                    // kinds.
                    const uint16 flags = i % 3 == 1 ? UCustomSettingsItem::kHidden
                                                    : (i % 5 == 4 ? UCustomSettingsItem::kFixed : 0);
                    many->addItem(new UCustomSettingsItem(name.c_str(), name.c_str(), nullptr, flags));
                    const bool hidden = (flags & UCustomSettingsItem::kHidden) != 0;
                    if (!(flags & UCustomSettingsItem::kFixed) && hidden == hiddenList)
                        expected.push_back(name);
                }
                auto list = CmRef<UCustomItemListDef>::adopt(new UCustomItemListDef(many.get(), hiddenList));
                // Read after the items and the list are made, so that only counting and reading
                // the rows is measured.
                const int64 before = cmElementVisits();
                const int32 count = list->countRows();
                std::vector<std::string> listed;
                for (int32 row = 0; row < count; ++row)
                    listed.push_back(list->getRowText(row));
                const int64 visited = cmElementVisits() - before;
                EXPECT_EQ(listed, expected);
                // The row just past the end gives null and no item.
                EXPECT_EQ(list->getItemAtRow(count), nullptr);
                // The added n keeps the measure above zero even if reading the rows visits
                // nothing, and being linear it does not loosen the bound. From 300 to 3000 items,
                // n log n grows about 14 times, whereas a walk from the start for each row would
                // grow about 100 times.
                return visited + n;
            },
            300, 10, shown))
            << (hiddenList ? "hidden: " : "shown: ") << shown;
    }
}
