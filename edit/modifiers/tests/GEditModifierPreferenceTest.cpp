/*
 * Drives the edit-modifier preference page through its view and its page object, against a global
 * pool with known contents. The fixture registers three sets, answers the page's questions itself
 * through the alert hook and records each message. A test opens the view, picks a category, feeds
 * held keys through the idle step, sends the assign button's message and reads the result back
 * from the table's cells. Edits land in a working copy, so the table and the global pool are
 * compared separately.
 */
#include "core/CmRef.h"
#include "edit/modifiers/GEditModifierPreference.h"
#include "edit/modifiers/GEditModifiers.h"
#include "edit/modifiers/tests/ModifierTestSupport.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/UAlert.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/tables/UStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using modifiertest::makeSet;

namespace {

// A page over a global pool of three sets registered out of name order.
class EditModifierPage : public uctest::ControllerFixture
{
protected:
    // The global pool is already empty here, as the member aside swapped its sets out during
    // construction. The question log and the answer are statics that outlive a test, so both are
    // reset before the hook is set.
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        GEditModifierPool* global = GEditModifierPool::getGlobal();
        global->add(makeSet("Size Objects", {{"Disable Snapping", 0}, {"Common Position", 0}}));
        global->add(makeSet("Drag & Drop", {{"Shared Copy", 3}, {"Constraint Direction", 4}, {"Copy", 2}}));
        global->add(makeSet("Controls", {{"Reset to Default Value", 4}}));
        item = CmRef<GEditModifierPreference>::adopt(new GEditModifierPreference());
        asked().clear();
        answer() = 1;
        UAlert::setAskHook(&noteQuestion);
    }
    // The defaults copy is static and would outlive this test, so it is dropped along with the
    // view and the page. The sets put aside come back later, when the fixture's members are
    // destroyed.
    void TearDown() override
    {
        if (view)
            view->release();
        item->viewClosed();
        item = nullptr;
        UAlert::setAskHook(nullptr);
        GEditModifierPreference::releaseDefaultsCopy();
        uctest::ControllerFixture::TearDown();
    }

    static std::vector<std::string>& asked()
    {
        static std::vector<std::string> questions;
        return questions;
    }
    static int32& answer()
    {
        static int32 button = 1;
        return button;
    }
    // The hook is called without a fixture pointer, which is why the log and the answer are
    // statics. The return value stands for the button pressed: in these tests 1 lets the
    // assignment through and 2 refuses it.
    static int32 noteQuestion(const char* message, const char*, const char*, const char*, bool*)
    {
        asked().push_back(message ? message : "");
        return answer();
    }

    // The fixture holds the reference in view and TearDown releases it; a test that opens a second
    // time must release the first view itself.
    GEditModifierView* open(const URect& frame = URect(0, 0, 400, 300))
    {
        view = static_cast<GEditModifierView*>(item->createView(frame));
        return view;
    }
    // Chooses the category row as the list reports it.
    void chooseCategory(const char* name)
    {
        UStringListWithTranslation* list = view->getCategories();
        for (int32 row = 0; row < list->getStringCount(); ++row)
            if (std::string(list->getString(row, false)) == name)
                list->setSelectedIndex(row);
    }
    std::vector<std::string> column(int32 index)
    {
        std::vector<std::string> texts;
        for (int32 row = 0; row < view->getTable()->getRowCount(); ++row)
            texts.push_back(view->getMatrix()->getCellText(index, row).text());
        return texts;
    }
    void pressAssign(int32 keys, int32 row)
    {
        view->getTable()->deselectAll();
        if (row >= 0)
            view->getTable()->selectRow(row);
        controller()->setModifiers(keys);
        // The idle step makes the view note the held keys. They are let go before the button's
        // message arrives, so the assignment has to use the noted mask, not the keys held at the
        // press.
        view->onIdle(0);
        controller()->setModifiers(0);
        auto button = CmRef<UValue>::adopt(new UValue());
        button->setTag(GEditModifierView::kAssignTag);
        button->setValue(1);
        view->update(button, 1);
    }

    modifiertest::GlobalPoolAside aside;
    CmRef<GEditModifierPreference> item;
    GEditModifierView* view = nullptr;
};

} // namespace

TEST_F(EditModifierPage, ShowsTheSetsByNameAndTheFirstSetsActions)
{
    open(URect(10, 20, 110, 320));
    ASSERT_NE(nullptr, view);
    // The width comes from the page, not from the narrower frame passed in; the left edge is kept.
    EXPECT_EQ(350, view->getFrame().getWidth());
    EXPECT_EQ(10, view->getFrame().left);
    CmCString path;
    EXPECT_TRUE(item->getPagePath(path));
    EXPECT_STREQ("Edit Modifiers", path.text());
    EXPECT_STREQ("Tool Modifiers", item->getName());

    UStringListWithTranslation* list = view->getCategories();
    ASSERT_EQ(3, list->getStringCount());
    EXPECT_STREQ("Controls", list->getString(0, false));
    EXPECT_STREQ("Drag & Drop", list->getString(1, false));
    EXPECT_STREQ("Size Objects", list->getString(2, false));
    EXPECT_EQ(0, list->getSelectedIndex());
    EXPECT_EQ(std::vector<std::string>({"Reset to Default Value"}), column(0));
    EXPECT_EQ(std::vector<std::string>({"Ctrl"}), column(1));

    chooseCategory("Drag & Drop");
    EXPECT_EQ(std::vector<std::string>({"Constraint Direction", "Copy", "Shared Copy"}), column(0));
    // The masks are 4, 2 and 3. Mask 3 is Shift 1 plus Alt 2 and reads "Alt+Shift" here, while
    // maskToText puts Shift first, so the page's wording must not be compared with the settings
    // text.
    EXPECT_EQ(std::vector<std::string>({"Ctrl", "Alt", "Alt+Shift"}), column(1));
    EXPECT_EQ(0, view->getTable()->getFirstSelectedRow());
    chooseCategory("Size Objects");
    EXPECT_EQ(std::vector<std::string>({"(none)", "(none)"}), column(1));
}

TEST_F(EditModifierPage, AssigningTheKeysOfAnotherActionOfTheSetAsksFirst)
{
    open();
    chooseCategory("Drag & Drop");
    // Ctrl for "Copy" (row 1): "Constraint Direction" has it.
    answer() = 2;
    pressAssign(UController::kCtrl, 1);
    ASSERT_EQ(1u, asked().size());
    EXPECT_NE(std::string::npos, asked()[0].find("Constraint Direction"));
    EXPECT_EQ(std::vector<std::string>({"Ctrl", "Alt", "Alt+Shift"}), column(1));

    answer() = 1;
    pressAssign(UController::kCtrl, 1);
    EXPECT_EQ(2u, asked().size());
    // Answer 1 moves the keys: Constraint Direction drops from 4 to 0 and Copy goes from 2 to 4,
    // so the two never share a mask.
    EXPECT_EQ(std::vector<std::string>({"(none)", "Ctrl", "Alt+Shift"}), column(1));

    // No key held clears the action without a question; a mask used only in another set needs none.
    pressAssign(0, 2);
    EXPECT_EQ(std::vector<std::string>({"(none)", "Ctrl", "(none)"}), column(1));
    chooseCategory("Size Objects");
    pressAssign(UController::kCtrl, 0);
    EXPECT_EQ(2u, asked().size());
    EXPECT_EQ(std::vector<std::string>({"Ctrl", "(none)"}), column(1));

    // Without a selected row the conflict is still asked about, and no action takes the keys.
    pressAssign(UController::kCtrl, -1);
    EXPECT_EQ(3u, asked().size());
    // Answer 1 is still in force, so Disable Snapping loses its Ctrl although nothing receives it.
    EXPECT_EQ(std::vector<std::string>({"(none)", "(none)"}), column(1));

    // The global pool keeps its masks until the page is applied.
    GEditModifierPool* global = GEditModifierPool::getGlobal();
    EXPECT_EQ(2, global->find("Drag & Drop")->getModifiers("Copy"));
    item->applyValues();
    EXPECT_EQ(4, global->find("Drag & Drop")->getModifiers("Copy"));
    EXPECT_EQ(0, global->find("Drag & Drop")->getModifiers("Constraint Direction"));
}

TEST_F(EditModifierPage, TheKeysFieldShowsTheModifiersHeldNow)
{
    open();
    controller()->setModifiers(UController::kShift | UController::kCtrl);
    view->onIdle(0);
    EXPECT_EQ(UController::kShift | UController::kCtrl, view->getLastModifiers());
    CmCString shown;
    view->getKeysDisplay()->getValueObject()->toString(shown);
    EXPECT_STREQ("Ctrl+Shift", shown.text());
    controller()->setModifiers(0);
}

TEST_F(EditModifierPage, DefaultsComeFromThePoolAsItWasBeforeTheSettingsWereRead)
{
    GEditModifierPool* global = GEditModifierPool::getGlobal();
    // Nothing was restored yet: no defaults to go back to.
    open();
    chooseCategory("Controls");
    pressAssign(UController::kShift, 0);
    item->updateValues();
    EXPECT_EQ(std::vector<std::string>({"Shift"}), column(1));
    // Closing without applying drops the Shift, so the global pool still has 4 when the defaults
    // copy is made below; otherwise the reset would show Shift instead of Ctrl.
    item->viewClosed();
    view->release();
    view = nullptr;

    // The stored settings are read (the defaults copy is made first), then the page resets to the
    // registered defaults; cancelling leaves the global pool as the settings made it.
    auto stored = CmRef<FAttributes>::adopt(new FAttributes());
    GEditModifierPool changed;
    changed.add(makeSet("Controls", {{"Reset to Default Value", 1}}));
    changed.storeAttributes(*stored);
    item->restoreAttributes(*stored);
    EXPECT_EQ(1, global->find("Controls")->getModifiers("Reset to Default Value"));
    open();
    chooseCategory("Controls");
    EXPECT_EQ(std::vector<std::string>({"Shift"}), column(1));
    item->updateValues();
    EXPECT_EQ(std::vector<std::string>({"Ctrl"}), column(1));
    item->viewClosed();
    EXPECT_EQ(nullptr, item->getWorkingCopy());
    EXPECT_EQ(1, global->find("Controls")->getModifiers("Reset to Default Value"));
}
