// The select-all/none companion: the menu items it adds and when they can be chosen, and the commands on
// the matrix view's selection or on a bit set of the caller's.
#include "app/UContextMenu.h"
#include "core/CmBitSet.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/tables/USelectAllNoneView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a companion view that adds "Select All" and "Select None" to a context menu and carries
// them out. The fixture builds a small matrix view and hands messages straight to the companion: a
// ContextMenu message fills the menu, and a MenuSelect message with a tag runs a command. The
// companion works on the bit set it is given, or on the matrix view's own row selection when that
// pointer is null. A current scheme has to be installed before the views are built.
class USelectAllNone : public ::testing::Test
{
protected:
    void SetUp() override { scheme = gesturetest::installKnownScheme(); }
    void TearDown() override { UScheme::setCurrent(nullptr); }

    // Makes a view of 200 by 100 placed at 10,20 with rows of 10 pixels. The definition and the
    // columns are created here and handed to the view.
    CmRef<UMatrixView> make(int32 rows)
    {
        auto columns = new UColumnList(0);
        columns->addColumn(50, "c");
        auto view = CmRef<UMatrixView>::adopt(new UMatrixView(URect(10, 20, 210, 120),
                                                              UMatrixView::kRowSelection,
                                                              new UMatrixDef(), columns, 16, 0));
        view->setRowHeight(10);
        view->setRowCount(rows);
        return view;
    }
    // Sends "ContextMenu" with the menu (and a place unless told not to); answers the result.
    int32 contextMenu(USelectAllNoneView& companion, UContextMenu& menu, bool withWhere = true)
    {
        // The place and the menu belong to the test and not to the message. They stay alive
        // because handleMessage has finished before this returns.
        UPoint where(5, 5);
        auto message = CmRef<FMessage>::adopt(new FMessage("ContextMenu"));
        message->setObject("ContextMenu", &menu, false);
        if (withWhere)
            message->setObject("Where", &where, false);
        return companion.handleMessage(*message);
    }
    // Sends a tag without going through a menu, so a command can be run whether or not its item is
    // enabled.
    int32 menuSelect(USelectAllNoneView& companion, int32 tag)
    {
        auto message = CmRef<FMessage>::adopt(new FMessage("MenuSelect"));
        message->setInt("Tag", tag);
        return companion.handleMessage(*message);
    }
    CmRef<UScheme> scheme;
};

TEST_F(USelectAllNone, CoversTheMatrixViewAndFollowsItsSize)
{
    auto view = make(3);
    USelectAllNoneView companion(view.get(), nullptr);
    // The frame is in the matrix view's coordinates: it starts at 0,0 and not at 10,20, and covers
    // the full 200 by 100.
    EXPECT_EQ(companion.getFrame(), URect(0, 0, 200, 100));
    EXPECT_EQ(companion.getAttach(), int32(UView::kAttachAll));
    EXPECT_TRUE(companion.hasFlag(UView::kVisible));
    EXPECT_TRUE(companion.isTypeOf("USelectAllNoneView"));
    EXPECT_TRUE(companion.isTypeOf("UView"));
}

// Which items can be chosen follows how many bits of the examined set are on.
TEST_F(USelectAllNone, ItemsAreEnabledWhereTheyChangeSomething)
{
    // Select All needs a bit that is off, and Select None one that is on. A set of no bits has
    // neither, so both items are disabled.
    struct Case {
        const char* name;
        int32 bitCount;
        std::vector<int32> on;
        bool allEnabled;
        bool noneEnabled;
    };
    const Case cases[] = {
        {"empty set: all and none at once", 0, {}, false, false},
        {"nothing on", 4, {}, true, false},
        {"some on", 4, {1, 3}, true, true},
        {"all on", 4, {0, 1, 2, 3}, false, true},
        {"one of one", 1, {0}, false, true},
    };
    // The two rows of the view match none of the set sizes below, and no row is selected, so the
    // expected states can come from the bit set alone.
    auto view = make(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the companion that points to it, so it is destroyed after it.
        CmBitSet bits(c.bitCount);
        for (int32 i : c.on)
            bits.setBit(i);
        USelectAllNoneView companion(view.get(), &bits);
        UContextMenu menu;
        EXPECT_EQ(contextMenu(companion, menu), 2);
        ASSERT_EQ(menu.getItemCount(), 2);
        EXPECT_EQ(std::string(menu.getItem(0)->getTitle().text()), "Select All");
        EXPECT_EQ(menu.getItem(0)->getTag(), USelectAllNoneView::kSelectAllTag);
        // The companion is the target of its own items, and their tags are what its MenuSelect
        // handling tells apart.
        EXPECT_EQ(menu.getItem(0)->getTarget(), &companion);
        EXPECT_EQ(menu.getItem(0)->isEnabled(), c.allEnabled);
        EXPECT_EQ(std::string(menu.getItem(1)->getTitle().text()), "Select None");
        EXPECT_EQ(menu.getItem(1)->getTag(), USelectAllNoneView::kSelectNoneTag);
        EXPECT_EQ(menu.getItem(1)->getTarget(), &companion);
        EXPECT_EQ(menu.getItem(1)->isEnabled(), c.noneEnabled);
    }
}

TEST_F(USelectAllNone, ASeparatorGoesBeforeTheItemsOnlyAfterOthers)
{
    auto view = make(3);
    USelectAllNoneView companion(view.get(), nullptr);
    UContextMenu menu;
    menu.addItem("Copy", 7, nullptr);
    // The answer is still 2 with a separator added, so it is not the number of entries put into
    // the menu.
    EXPECT_EQ(contextMenu(companion, menu), 2);
    // One item was there already: Copy, the separator and the two commands make 4.
    ASSERT_EQ(menu.getItemCount(), 4);
    EXPECT_EQ(std::string(menu.getItem(1)->getTitle().text()), "~-~");
    // The separator has no tag and no target, so it can't be taken for a command.
    EXPECT_EQ(menu.getItem(1)->getTag(), 0);
    EXPECT_EQ(menu.getItem(1)->getTarget(), nullptr);
    EXPECT_EQ(std::string(menu.getItem(2)->getTitle().text()), "Select All");
}

TEST_F(USelectAllNone, AContextMenuWithoutMenuOrPlaceAddsNothing)
{
    auto view = make(3);
    USelectAllNoneView companion(view.get(), nullptr);
    UContextMenu menu;
    // A missing place or a missing menu gives -1, and the menu is left untouched. An unrelated
    // message gives 0, which keeps the two apart.
    EXPECT_EQ(contextMenu(companion, menu, false), -1);
    EXPECT_EQ(menu.getItemCount(), 0);
    UPoint where(5, 5);
    auto bare = CmRef<FMessage>::adopt(new FMessage("ContextMenu"));
    bare->setObject("Where", &where, false);
    EXPECT_EQ(companion.handleMessage(*bare), -1);
    auto other = CmRef<FMessage>::adopt(new FMessage("Wheel"));
    EXPECT_EQ(companion.handleMessage(*other), 0);
}

TEST_F(USelectAllNone, CommandsWorkOnTheViewsSelection)
{
    auto view = make(4);
    USelectAllNoneView companion(view.get(), nullptr);
    EXPECT_EQ(menuSelect(companion, USelectAllNoneView::kSelectAllTag), 1);
    EXPECT_EQ(view->getSelection().count(), 4);
    UContextMenu menu;
    // The states are worked out when the menu is filled: with all 4 rows selected, Select All has
    // nothing left to do.
    contextMenu(companion, menu);
    EXPECT_FALSE(menu.getItem(0)->isEnabled());
    EXPECT_TRUE(menu.getItem(1)->isEnabled());
    EXPECT_EQ(menuSelect(companion, USelectAllNoneView::kSelectNoneTag), 1);
    EXPECT_TRUE(view->getSelection().isEmpty());
    view->selectRow(2);
    EXPECT_EQ(menuSelect(companion, 5), 1); // another tag changes nothing
    EXPECT_TRUE(view->isRowSelected(2));
    EXPECT_EQ(view->getSelection().count(), 1);
}

TEST_F(USelectAllNone, CommandsOnAnOwnSetLeaveTheSelectionAlone)
{
    auto view = make(4);
    view->selectRow(1);
    // Six bits against four rows: a count of 6 after Select All can come only from this set.
    CmBitSet ticked(6);
    ticked.setBit(4);
    USelectAllNoneView companion(view.get(), &ticked);
    EXPECT_EQ(menuSelect(companion, USelectAllNoneView::kSelectAllTag), 1);
    EXPECT_EQ(ticked.countSet(), 6);
    // The selected row 1 stays the whole selection through both commands.
    EXPECT_EQ(view->getSelection().count(), 1);
    EXPECT_TRUE(view->isRowSelected(1));
    EXPECT_EQ(menuSelect(companion, USelectAllNoneView::kSelectNoneTag), 1);
    EXPECT_TRUE(ticked.isEmpty());
    EXPECT_TRUE(view->isRowSelected(1));
}

} // namespace
