// Walks over a view's children reach each child without stepping through the ones before it: adding,
// moving, resizing, laying out a row, telling the children they are attached or removed and removing every
// child step through no list node and search no list per child, for a view of n children and one of ten
// times as many.
#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/views/layout/URowColumn.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct ChildWalkCase
{
    const char* walk;
    std::function<void(UView& parent)> run;
};

// Work: one per child the walk passes, plus the list nodes index access stepped over and the elements
// searches compared.
int64 walkWork(UView& parent, int32 n, const ChildWalkCase& c)
{
    const int64 before = cmNodeSteps() + cmElementVisits();
    c.run(parent);
    return cmNodeSteps() + cmElementVisits() - before + n;
}

// A child that counts the times it is told it is attached or removed, and on the first takes its target
// (a sibling) out of the parent.
class TakingChild : public UView
{
public:
    TakingChild() : UView(URect(0, 0, 10, 10)) {}
    bool attached(UView* parentView) override
    {
        ++told;
        takeTarget();
        return UView::attached(parentView);
    }
    bool removed(UView* parentView) override
    {
        ++told;
        takeTarget();
        return UView::removed(parentView);
    }
    UView* target = nullptr;
    int32 told = 0;

private:
    void takeTarget()
    {
        if (target && getParent() && getParent()->removeView(target))
            target->release();
        target = nullptr;
    }
};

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
        {"attached and removed", [](UView& v) {
             v.attached(nullptr);
             v.removed(nullptr);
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

TEST(UViewChildWalk, AChildTakenOutWhileTheOthersAreToldIsNotTold)
{
    struct Case
    {
        int32 taker;
        int32 target;
        const char* told; // per child, the four children in their first order
    };
    const Case cases[] = {{1, 2, "1101"}, {1, 0, "1111"}, {2, 3, "1110"}, {0, 0, "1111"}};
    for (bool attaching : {true, false}) {
        for (const Case& c : cases) {
            auto parent = CmRef<UView>::adopt(new UView(URect(0, 0, 100, 100)));
            std::vector<CmRef<TakingChild>> children;
            for (int32 i = 0; i < 4; ++i) {
                children.push_back(CmRef<TakingChild>(new TakingChild()));
                parent->addView(children.back().get());
            }
            children[size_t(c.taker)]->target = children[size_t(c.target)].get();
            if (attaching)
                parent->attached(nullptr);
            else
                parent->removed(nullptr);
            std::string told;
            for (const auto& child : children)
                told += std::to_string(child->told);
            EXPECT_EQ(c.told, told) << attaching << " " << c.taker << " takes " << c.target;
        }
    }
}
