// Walks over a view's children reach each child without stepping through the ones before it: adding,
// moving, resizing, laying out a row and removing every child step through no list node, for a view of n
// children and one of ten times as many.
#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/views/layout/URowColumn.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ChildWalkCase
{
    const char* walk;
    std::function<void(UView& parent)> run;
};

// Work: one per child the walk passes, plus the list nodes index access stepped over.
int64 walkWork(UView& parent, int32 n, const ChildWalkCase& c)
{
    const int64 before = cmNodeSteps();
    c.run(parent);
    return cmNodeSteps() - before + n;
}

} // namespace

TEST(UViewChildWalk, EveryWalkOverTheChildrenStepsThroughNoListNode)
{
    const ChildWalkCase cases[] = {
        {"positionChanged", [](UView& v) { v.setFrame(URect(5, 5, 105, 105)); }},
        {"sizeChanged with attached children", [](UView& v) { v.setFrame(URect(0, 0, 300, 300)); }},
        {"children by index", [](UView& v) {
             for (int32 i = 0; i < v.countChildren(); ++i)
                 EXPECT_EQ(v.getChild(i)->getParent(), &v);
         }},
        {"row layout", [](UView& v) { static_cast<URowColumn&>(v).layout(); }},
        {"bring to front and send to back", [](UView& v) {
             v.bringToFront(v.getChild(0));
             v.sendToBack(v.getLastChild());
         }},
        {"removeAllViews", [](UView& v) {
             v.removeAllViews();
             EXPECT_EQ(v.countChildren(), 0);
         }},
    };
    const int32 n = 800;
    for (const ChildWalkCase& c : cases) {
        int64 work[2] = {};
        for (int32 round = 0; round < 2; ++round) {
            const int32 count = round == 0 ? n : 10 * n;
            auto parent = CmRef<URowColumn>::adopt(new URowColumn(URect(0, 0, 100, 100), 0));
            parent->getLayout().suspended = true;
            for (int32 i = 0; i < count; ++i) {
                UView* child = new UView(URect(0, 0, 10, 10));
                child->setAttach(UView::kAttachAll);
                ASSERT_TRUE(parent->addView(child));
            }
            parent->getLayout().suspended = false;
            work[round] = walkWork(*parent, count, c);
        }
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(work[0], work[1], n, 10)) << c.walk << ": " << work[0] << " -> " << work[1];
    }
}
