// The preset panel's layout and buttons, and the organizer dialog's rename, delete, OK and Cancel on its
// working copy.
#include "core/CmRef.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/UOrganizePresetsDialog.h"
#include "edit/presets/UPresetController.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/presets/UPresetOptionMenu.h"
#include "edit/presets/UPresetView.h"
#include "edit/tests/PresetTestSupport.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/tests/SkinOwnerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/URowSelection.h"
#include "ui/views/tables/UStringList.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the preset operations instead of running them.
class ViewCountingValue : public UPresetListValue
{
    CM_CLASS_UNREGISTERED(ViewCountingValue, UPresetListValue)
public:
    explicit ViewCountingValue(FPresetList* list) : UPresetListValue(nullptr, list, kObjectMode) {}
    ~ViewCountingValue() {}

    // Answers success without asking for a name or touching the list, so a test sees exactly which
    // operation a button reached, and in which order.
    bool storePreset(const char*, UIWizard*) override
    {
        calls.push_back("store");
        return true;
    }
    bool removeCurrentPreset() override
    {
        calls.push_back("remove");
        return true;
    }

    std::vector<std::string> calls;
};

// The first control below the view whose value carries the tag.
UControl* controlTagged(UView* view, int32 tag)
{
    // A null view ends the loop at once, so the recursion needs no check of its own. Each child is
    // tested before its descendants, and a child that is no control is still searched, as panels
    // may hold the buttons.
    for (int32 i = 0; view && i < view->countChildren(); ++i) {
        UView* child = view->getChild(i);
        UControl* control = cmCast<UControl>(child);
        if (control && control->getValueObject() && control->getValueObject()->getTag() == tag)
            return control;
        if (UControl* found = controlTagged(child, tag))
            return found;
    }
    return nullptr;
}

// Raises the value to 1 and takes it back to 0, the way a push button is pressed and released. A
// failed assertion leaves just this function, not the test that called it, so a missing button is
// reported and the test goes on.
void press(UControl* control)
{
    ASSERT_NE(control, nullptr);
    control->getValueObject()->setIntValue(1);
    control->getValueObject()->setValue(0);
}

// A current scheme with the given margin, button height and data field height while it lives.
class SchemeMetrics
{
public:
    SchemeMetrics(int32 margin, int32 buttonHeight, int32 fieldHeight, int32 buttonWidth = 60)
        : scheme(CmRef<UScheme>::adopt(new UScheme()))
    {
        scheme->setMetric(UScheme::kMetricMargin, margin);
        scheme->setMetric(UScheme::kMetricButtonHeight, buttonHeight);
        scheme->setMetric(UScheme::kMetricDataFieldHeight, fieldHeight);
        scheme->setMetric(UScheme::kMetricButtonWidth, buttonWidth);
        UScheme::setCurrent(scheme.get());
    }
    // Leaves no scheme current instead of bringing back an earlier one. Where two instances
    // overlap, metrics have to be read before the newer one ends.
    ~SchemeMetrics() { UScheme::setCurrent(nullptr); }

    CmRef<UScheme> scheme;
};

// Three modifiable presets a, b, c and a read-only r between b and c when asked.
CmRef<FPresetList> organizerList(bool withReadOnly)
{
    // With the read-only preset the rows are a b r c, so c moves from row 2 to row 3; the row
    // numbers in the cases below depend on it.
    auto list = CmRef<FPresetList>::adopt(new FPresetList("L"));
    addTestPreset(*list, "a", 1);
    addTestPreset(*list, "b", 2);
    if (withReadOnly)
        addTestPreset(*list, "r", 9, false);
    addTestPreset(*list, "c", 3);
    return list;
}

std::vector<std::string> rowsOf(UStringList& strings)
{
    std::vector<std::string> rows;
    for (int32 i = 0; i < strings.getStringCount(); ++i)
        rows.push_back(strings.getString(i).text());
    return rows;
}

URowSelection rowSet(std::vector<int32> rows)
{
    URowSelection set;
    for (int32 row : rows)
        set.add(row);
    return set;
}

// Stands in for what a person would type. The hook is a free function with no object to read from,
// so the answer is passed through this variable, and an empty one means the question was
// cancelled.
std::string typedName;
bool answerTyped(const char*, const char*, CmCString& text)
{
    if (typedName.empty())
        return false;
    text = typedName.c_str();
    return true;
}

} // namespace

TEST(UPresetView, SizeAndLayoutFollowTheSchemeMetrics)
{
    // Has to exist before the views, whose frames are worked out from the current scheme's
    // metrics.
    SchemeMetrics metrics(8, 20, 16);
    auto list = CmRef<FPresetList>::adopt(new FPresetList("L"));
    struct Case
    {
        bool wide;
        URect frame, menu, store, remove;
    };
    // The child frames are relative to the view: the menu starts at 8, the margin, and not at 5 +
    // 8. The same margin parts the controls, 96 + 8 = 104 and 182 + 8 = 190, and the wide frame is
    // 4 * 8 + 248 = 280 across.
    const Case cases[] = {
        {true, URect(5, 6, 5 + 280, 6 + 48), URect(8, 0, 96, 20), URect(104, 0, 182, 20), URect(190, 0, 268, 20)},
        // narrow: 2*20 + 34 + 16 + 8 = 98 tall, always 100 wide
        {false, URect(5, 6, 105, 104), URect(), URect(), URect()},
    };
    for (const Case& c : cases) {
        auto value = CmRef<ViewCountingValue>::adopt(new ViewCountingValue(list));
        auto view = CmRef<UPresetView>::adopt(new UPresetView(UPoint(5, 6), value.get(), c.wide));
        EXPECT_EQ(view->getFrame(), c.frame) << c.wide;
        ASSERT_NE(view->getOptionMenu(), nullptr);
        EXPECT_EQ(view->getOptionMenu()->getValueObject(), value.get());
        EXPECT_TRUE(view->getOptionMenu()->getStyle() & 0x20);
        if (c.wide) {
            EXPECT_EQ(view->getOptionMenu()->getFrame(), c.menu);
            UControl* store = controlTagged(view.get(), UPresetView::kStoreTag);
            UControl* remove = controlTagged(view.get(), UPresetView::kRemoveTag);
            ASSERT_NE(store, nullptr);
            ASSERT_NE(remove, nullptr);
            EXPECT_EQ(store->getFrame(), c.store);
            EXPECT_EQ(remove->getFrame(), c.remove);
        } else {
            // The menu over Store over Remove, inside the frame's margins.
            UControl* store = controlTagged(view.get(), UPresetView::kStoreTag);
            UControl* remove = controlTagged(view.get(), UPresetView::kRemoveTag);
            ASSERT_NE(store, nullptr);
            ASSERT_NE(remove, nullptr);
            // One button height plus one margin, 20 + 8 = 28, lies between the tops of the two
            // buttons. The menu above them has the data field height instead, which makes the next
            // step 16 + 8 = 24.
            EXPECT_EQ(remove->getFrame().top - store->getFrame().top, 8 + 20);
            EXPECT_EQ(store->getFrame().top - view->getOptionMenu()->getFrame().top, 16 + 8);
            EXPECT_EQ(view->getOptionMenu()->getFrame().getHeight(), 16);
            EXPECT_EQ(remove->getFrame().getWidth(), view->getOptionMenu()->getFrame().getWidth());
        }
    }
    // Becomes the current scheme in place of the first, and frameFor answers from it without any
    // view. A margin of 3 gives 12 + 248 = 260 for the wide form, while the narrow one stays at
    // 100.
    SchemeMetrics other(3, 20, 16);
    EXPECT_EQ(UPresetView::frameFor(UPoint(0, 0), false).getWidth(), 100);
    EXPECT_EQ(UPresetView::frameFor(UPoint(0, 0), true).getWidth(), 4 * 3 + 248);
}

TEST(UPresetView, TheButtonsStoreAndRemove)
{
    auto list = CmRef<FPresetList>::adopt(new FPresetList("L"));
    auto value = CmRef<ViewCountingValue>::adopt(new ViewCountingValue(list));
    auto view = CmRef<UPresetView>::adopt(new UPresetView(UPoint(0, 0), value.get(), true));
    // The press goes from the button's value through the view to the overridden operation of the
    // list value, so the recorded calls prove the wiring without changing a list.
    press(controlTagged(view.get(), UPresetView::kStoreTag));
    press(controlTagged(view.get(), UPresetView::kRemoveTag));
    EXPECT_EQ(value->calls, (std::vector<std::string>{"store", "remove"}));
}

TEST(UPresetView, RemoveWithoutACurrentPresetChangesNothing)
{
    auto list = organizerList(false);
    // A real list value and not the counting one, because here the list itself has to show that
    // nothing was removed.
    auto value = CmRef<UPresetListValue>::adopt(new UPresetListValue(nullptr, list, UPresetListValue::kObjectMode));
    value->setValue(-1);
    auto view = CmRef<UPresetView>::adopt(new UPresetView(UPoint(0, 0), value.get(), false));
    press(controlTagged(view.get(), UPresetView::kRemoveTag));
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"a", "b", "c"}));
}

// The name question of a preset view's Store comes from the skin manager that built the view, also while
// another one is current; a view no skin built asks with the current one.
class PresetViewSkinTest : public skinowner::Fixture
{
};

TEST_F(PresetViewSkinTest, StoreAsksForTheNameWithTheSkinManagerThatBuiltTheView)
{
    for (bool built : {true, false}) {
        SCOPED_TRACE(built ? "inside a view the other skin manager built" : "a view no skin built");
        auto list = organizerList(false);
        auto value = CmRef<UPresetListValue>::adopt(new UPresetListValue(nullptr, list, UPresetListValue::kObjectMode));
        // The holder is the only difference between the two rounds: one comes from the other skin
        // manager, the other is constructed directly. The preset view inside is made the same way
        // in both.
        auto holder = built ? CmRef<UView>::adopt(other->createView("panel", nullptr, nullptr))
                            : CmRef<UView>::adopt(new UView(URect(0, 0, 300, 100), "loose"));
        ASSERT_TRUE(holder);
        UPresetView* view = new UPresetView(UPoint(0, 0), value.get(), true);
        // Has to come before the press, since the view was not built by a skin itself and the
        // expected manager depends on the holder it sits in.
        holder->addView(view);
        EXPECT_EQ(skinowner::askedTemplateOf([&] { press(controlTagged(view, UPresetView::kStoreTag)); }),
                  built ? "ask of other" : "ask of current");
        EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"a", "b", "c"})); // cancelled: nothing stored
    }
}

// A preset controller asks with the skin manager of the dialog that owns it, else with the current one.
TEST_F(PresetViewSkinTest, TheControllersCommandsAskWithTheSkinManagerItWasGiven)
{
    for (bool given : {true, false}) {
        SCOPED_TRACE(given ? "given the other skin manager" : "given none");
        auto list = organizerList(false);
        auto value = new UPresetListValue(nullptr, list, UPresetListValue::kObjectMode);
        // Makes a the current preset before the commands run, so that renaming has a preset to ask
        // about.
        value->setValue(0);
        auto controller = CmRef<UPresetController>::adopt(new UPresetController(value, given ? other.get() : nullptr));
        for (const char* command : {"store preset", "rename preset"}) {
            SCOPED_TRACE(command);
            UValue* run = cmCast<UValue>(controller->getObjectByName(command));
            ASSERT_NE(run, nullptr);
            // Setting the command's value to 1 runs it, and the helper reports whose template the
            // question came from. The value goes back to 0 afterwards, outside the measured call.
            EXPECT_EQ(skinowner::askedTemplateOf([&] { run->setIntValue(1); }), given ? "ask of other" : "ask of current");
            run->setIntValue(0);
        }
        EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"a", "b", "c"}));
    }
}

class OrganizePresetsTest : public ::testing::Test
{
protected:
    // The hook is shared by all list values, so the earlier one is kept and put back in TearDown;
    // otherwise later tests would get typed answers instead of the real question. Clearing the
    // name there makes the next test start from a cancelled answer.
    void SetUp() override { previous = UPresetListValue::setNameAskHook(&answerTyped); }
    void TearDown() override
    {
        UPresetListValue::setNameAskHook(previous);
        typedName.clear();
    }

    UPresetListValue::NameAskHook previous = nullptr;
};

TEST_F(OrganizePresetsTest, DeletingAndRenamingActOnTheWorkingCopyUntilOk)
{
    struct Case
    {
        bool withReadOnly;
        std::vector<int32> deleted;
        int32 renamed;
        const char* newName;
        std::vector<std::string> rows;
    };
    // Traced for the third case: of a b r c, rows 1, 2 and 3 are asked to go, b and c do, and r
    // stays because it is read-only. No case both deletes and renames an existing row, so the
    // results don't depend on whether a rename counts rows before or after the deletion.
    const Case cases[] = {
        {false, {0, 2}, -1, "", {"b"}},
        {false, {}, 0, "b", {"b", "b", "c"}},       // a taken name is accepted here
        {true, {1, 2, 3}, -1, "", {"a", "r"}},      // the read-only preset stays
        {true, {}, 2, "x", {"a", "b", "r", "c"}},   // and keeps its name
        {false, {5}, 7, "x", {"a", "b", "c"}},      // rows outside the list
    };
    for (bool ok : {false, true}) {
        for (const Case& c : cases) {
            auto list = organizerList(c.withReadOnly);
            // Taken by value before the dialog exists, as the reference for both the untouched
            // list and a cancelled dialog.
            const std::vector<std::string> before = presetNamesOf(*list);
            auto dialog = CmRef<UOrganizePresetsDialog>::adopt(new UOrganizePresetsDialog(list, nullptr));
            UStringList* strings = dialog->getStringList();
            ASSERT_NE(strings, nullptr);
            EXPECT_EQ(rowsOf(*strings), before);
            typedName = c.newName;
            dialog->deleteRows(rowSet(c.deleted));
            dialog->renameRow(c.renamed);
            EXPECT_EQ(rowsOf(*strings), c.rows);
            // Every row stays next to its preset.
            EXPECT_EQ(presetNamesOf(*dialog->getWorkingCopy()), c.rows);
            // Until a button is pressed the edits show in the rows and the working copy alone. OK
            // then carries them to the list, and Cancel leaves it as it was.
            EXPECT_EQ(presetNamesOf(*list), before);
            press(controlTagged(dialog.get(), ok ? UOrganizePresetsDialog::kOkTag : UOrganizePresetsDialog::kCancelTag));
            EXPECT_EQ(presetNamesOf(*list), ok ? c.rows : before);
        }
    }
}

// Deleting every other one of many rows moves each row that stays, in the list and in the working copy,
// at most once: slots moved for n rows and ten times as many grow at most as n log n. Read-only presets
// among the deleted stay, each beside its row.
TEST_F(OrganizePresetsTest, DeletingManyRowsMovesEachRowThatStaysOnce)
{
    std::string shown;
    const bool bounded = cmWorkOfGrowsAtMostNLogN(
        [](int32 n) -> int64_t {
            auto list = CmRef<FPresetList>::adopt(new FPresetList("L"));
            std::vector<std::string> kept;
            URowSelection rows;
            for (int32 i = 0; i < n; ++i) {
                const std::string name = "p" + std::to_string(i);
                // Picks rows 2, 6, 10 and so on, which are even and therefore among the selected
                // ones. With n = 8 the selection is 0 2 4 6, of which just 0 and 4 go, and p1 p2
                // p3 p5 p6 p7 remain.
                const bool readOnly = i % 4 == 2;
                addTestPreset(*list, name.c_str(), i, !readOnly);
                if (i % 2 == 0)
                    rows.add(i);
                if (i % 2 == 1 || readOnly)
                    kept.push_back(name);
            }
            rows.addRange(n + 3, n + 9); // past the end
            auto dialog = CmRef<UOrganizePresetsDialog>::adopt(new UOrganizePresetsDialog(list, nullptr));
            // The slot counter is a running total, so the difference around deleteRows leaves out
            // the moves made while filling the list and building the dialog.
            const int64 before = cmSlotMoves();
            dialog->deleteRows(rows);
            const int64 moved = cmSlotMoves() - before;
            EXPECT_EQ(rowsOf(*dialog->getStringList()), kept);
            EXPECT_EQ(presetNamesOf(*dialog->getWorkingCopy()), kept);
            EXPECT_EQ(list->countPresets(), n);
            // The added n puts a linear floor under the measured work, so the comparison between
            // sizes doesn't rest on a count of 0.
            return moved + n;
        },
        300, 10, shown);
    EXPECT_TRUE(bounded) << shown;
}

TEST_F(OrganizePresetsTest, TheButtonsActOnTheSelectedRows)
{
    auto list = organizerList(false);
    auto dialog = CmRef<UOrganizePresetsDialog>::adopt(new UOrganizePresetsDialog(list, "Mine"));
    EXPECT_STREQ(dialog->getTitle().text(), "Mine");
    UStringList* strings = dialog->getStringList();
    // The buttons take their rows from the list's selection: row 1 is b, which becomes "renamed".
    // The row is still meant to be selected for the second press, where the empty answer has to
    // leave the name alone.
    strings->selectRow(1);
    typedName = "renamed";
    press(controlTagged(dialog.get(), UOrganizePresetsDialog::kRenameTag));
    EXPECT_EQ(rowsOf(*strings), (std::vector<std::string>{"a", "renamed", "c"}));
    typedName.clear(); // a cancelled question renames nothing
    press(controlTagged(dialog.get(), UOrganizePresetsDialog::kRenameTag));
    EXPECT_EQ(rowsOf(*strings), (std::vector<std::string>{"a", "renamed", "c"}));
    // Drops row 1 first, as it would otherwise be deleted along with the others. The two calls
    // that follow add up to one selection, and a single press removes both rows.
    strings->deselectAll();
    strings->selectRow(0);
    strings->selectRow(2);
    press(controlTagged(dialog.get(), UOrganizePresetsDialog::kDeleteTag));
    EXPECT_EQ(rowsOf(*strings), (std::vector<std::string>{"renamed"}));
    press(controlTagged(dialog.get(), UOrganizePresetsDialog::kOkTag));
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"renamed"}));
}

TEST_F(OrganizePresetsTest, WithoutAListTheDialogIsEmpty)
{
    // With no list there is nothing to build, so the dialog has neither string list nor child
    // views. The null title falls back to the default one checked below.
    auto dialog = CmRef<UOrganizePresetsDialog>::adopt(new UOrganizePresetsDialog(nullptr, nullptr));
    EXPECT_EQ(dialog->getStringList(), nullptr);
    EXPECT_EQ(dialog->countChildren(), 0);
    EXPECT_STREQ(dialog->getTitle().text(), "Organize Presets");
}
