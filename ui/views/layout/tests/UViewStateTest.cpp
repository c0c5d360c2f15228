// View state persistence: persistent views store their records breadth first with their depths, and a
// rebuilt tree gets them back at the stored frame, only when its shape still matches.
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uviewstatetest {


// Stores its "Value" and notes, on restore, the value and where its frame stood at that moment.
class StateView : public UView
{
    CM_CLASS_UNREGISTERED(StateView, UView)
public:
    StateView(const char* name, const URect& frame, bool persistent, int32 value = 0)
        : UView(frame, name), value(value)
    {
        setFlag(kPersistent, persistent);
    }

    bool storeAttributes(FAttributes& attributes) override
    {
        attributes.setMemberInt("Value", value);
        attributes.setCString("Name", getTitle().text(), true);
        return true;
    }
    bool restoreAttributes(FAttributes& attributes) override
    {
        attributes.getInt32("Value", value);
        restoredAtLeft = frame.left;
        ++restores;
        return true;
    }

    int32 value;
    int32 restoredAtLeft = -1;
    int restores = 0;
};

StateView* add(UView* parent, const char* name, const URect& frame, bool persistent, int32 value = 0)
{
    StateView* view = new StateView(name, frame, persistent, value);
    parent->addView(view);
    return view;
}

CmRef<UView> newRoot(int32 width = 400) { return CmRef<UView>::adopt(new UView(URect(0, 0, width, 300), "root")); }

// Names and depths of the stored records, in order.
std::vector<std::string> records(FAttributes& state)
{
    std::vector<std::string> out;
    state.resetList("SubViews");
    while (FAttributes* entry = state.getNextSubAttributes("SubViews")) {
        const char* name = entry->getCString("Name");
        out.push_back(std::string(name ? name : "?") + "@" + std::to_string(entry->getInt64Value("View Depth")));
        entry->decRef();
    }
    return out;
}


TEST(UViewState, StoresTheFrameAndThePersistentViewsBreadthFirst)
{
    CmRef<UView> root = newRoot();
    StateView* a = add(root.get(), "a", URect(0, 0, 100, 100), true);
    add(a, "c", URect(0, 0, 10, 10), true);
    UView* plain = add(root.get(), "plain", URect(100, 0, 200, 100), false);
    add(plain, "d", URect(0, 0, 10, 10), true);
    add(root.get(), "b", URect(200, 0, 300, 100), true);
    root->setFlag(UView::kPersistent, true); // the view itself is never among the records

    auto state = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(root->storeViewState(*state));
    URect frame;
    ASSERT_TRUE(state->restoreObject("FrameRect", &frame));
    EXPECT_EQ(frame, URect(0, 0, 400, 300));
    EXPECT_EQ(records(*state), (std::vector<std::string>{"a@1", "b@1", "c@2", "d@2"}));
}

TEST(UViewState, ViewWithoutChildrenStoresAndReadsNothing)
{
    CmRef<UView> root = newRoot();
    auto state = CmRef<FAttributes>::adopt(new FAttributes());
    EXPECT_TRUE(root->storeViewState(*state));
    EXPECT_EQ(state->countMembers(), 0);
    EXPECT_TRUE(root->restoreViewState(*state));
}

TEST(UViewState, RebuiltTreeGetsTheRecordsAtTheStoredFrame)
{
    // Stored 400 wide; the rebuilt tree is 500 wide, its right-attached view 100 pixels further right.
    auto state = CmRef<FAttributes>::adopt(new FAttributes());
    {
        CmRef<UView> before = newRoot(400);
        StateView* pane = add(before.get(), "pane", URect(300, 0, 400, 50), true, 7);
        pane->setAttach(UView::kAttachRight);
        add(pane, "inner", URect(0, 0, 10, 10), true, 9);
        ASSERT_TRUE(before->storeViewState(*state));
    }
    CmRef<UView> after = newRoot(500);
    StateView* pane = add(after.get(), "pane", URect(400, 0, 500, 50), true);
    pane->setAttach(UView::kAttachRight);
    StateView* inner = add(pane, "inner", URect(0, 0, 10, 10), true);

    ASSERT_TRUE(after->restoreViewState(*state));
    EXPECT_EQ(pane->value, 7);
    EXPECT_EQ(inner->value, 9);
    EXPECT_EQ(pane->restoredAtLeft, 300); // laid out at 400 while the records were applied
    EXPECT_EQ(after->getFrame(), URect(0, 0, 500, 300));
    EXPECT_EQ(pane->getFrame(), URect(400, 0, 500, 50)); // and at 500 again

    // The same block read a second time applies its records again from the first one.
    pane->value = 0;
    ASSERT_TRUE(after->restoreViewState(*state));
    EXPECT_EQ(pane->value, 7);
}

TEST(UViewState, TreeOfAnotherShapeKeepsItsViews)
{
    auto state = CmRef<FAttributes>::adopt(new FAttributes());
    {
        // Breadth first: a (depth 1), then b and c below their plain parents (depth 2).
        CmRef<UView> before = newRoot();
        add(before.get(), "a", URect(0, 0, 10, 10), true, 1);
        add(add(before.get(), "x", URect(0, 0, 50, 50), false), "b", URect(0, 0, 10, 10), true, 2);
        add(add(before.get(), "y", URect(0, 0, 50, 50), false), "c", URect(0, 0, 10, 10), true, 3);
        ASSERT_TRUE(before->storeViewState(*state));
    }

    {
        // One persistent view more: the counts differ and no record is applied.
        CmRef<UView> grown = newRoot(350);
        StateView* a = add(grown.get(), "a", URect(0, 0, 10, 10), true);
        add(add(grown.get(), "x", URect(0, 0, 50, 50), false), "b", URect(0, 0, 10, 10), true);
        add(add(grown.get(), "y", URect(0, 0, 50, 50), false), "c", URect(0, 0, 10, 10), true);
        add(grown.get(), "extra", URect(0, 0, 10, 10), true);
        EXPECT_TRUE(grown->restoreViewState(*state));
        EXPECT_EQ(a->restores, 0);
        EXPECT_EQ(grown->getFrame(), URect(0, 0, 350, 300));
    }

    {
        // Same count, b now at depth 1: a is restored, b stops the restore, c (depth 2 again) is not reached.
        CmRef<UView> moved = newRoot();
        StateView* a = add(moved.get(), "a", URect(0, 0, 10, 10), true);
        StateView* b = add(moved.get(), "b", URect(0, 0, 10, 10), true);
        StateView* c = add(add(moved.get(), "y", URect(0, 0, 50, 50), false), "c", URect(0, 0, 10, 10), true);
        EXPECT_TRUE(moved->restoreViewState(*state));
        EXPECT_EQ(a->value, 1);
        EXPECT_EQ(b->restores, 0);
        EXPECT_EQ(c->restores, 0);
    }
}

TEST(UViewState, RecordsWithoutDepthAndBlocksWithoutFrame)
{
    CmRef<UView> root = newRoot();
    StateView* only = add(root.get(), "only", URect(0, 0, 10, 10), true);

    auto noFrame = CmRef<FAttributes>::adopt(new FAttributes());
    FAttributes* entry = new FAttributes();
    entry->setMemberInt("Value", 5);
    noFrame->addSubAttributes("SubViews", entry);
    EXPECT_FALSE(root->restoreViewState(*noFrame));
    EXPECT_EQ(only->restores, 0);

    // An entry without "View Depth" is applied without the depth check.
    URect frame(0, 0, 400, 300);
    noFrame->storeObject("FrameRect", &frame);
    EXPECT_TRUE(root->restoreViewState(*noFrame));
    EXPECT_EQ(only->value, 5);
}

} // namespace uviewstatetest
