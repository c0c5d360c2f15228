#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FDependencies.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/selection/GSelection.h"
#include "edit/viewer/GViewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A viewer that notes the notices its selection sends it.
class NoticeViewer : public GViewer
{
    CM_CLASS_UNREGISTERED(NoticeViewer, GViewer)
public:
    void update(CmObject* subject, int32 code) override
    {
        if (subject == peekSelection())
            codes.push_back(code);
        GViewer::update(subject, code);
    }
    std::vector<int32> codes;
};

// A dependant that counts its updates.
class Watcher : public CmObject
{
    CM_CLASS_UNREGISTERED(Watcher, CmObject)
public:
    void update(CmObject*, int32) override { ++updates; }
    int updates = 0;
};

void deliverDeferred()
{
    if (FDependencies* manager = FDependencies::instance())
        manager->deliverDeferred(nullptr);
}

} // namespace

TEST(GSelection, HoldsEachObjectOnceByIdentityAndNeverTakesReferences)
{
    auto a = CmRef<CmString>::adopt(new CmString("same"));
    auto equal = CmRef<CmString>::adopt(new CmString("same"));
    auto selection = CmRef<GSelectionList>::adopt(new GSelectionList());
    EXPECT_TRUE(selection->add(a));
    EXPECT_FALSE(selection->add(a));
    EXPECT_EQ(1, selection->getSize());
    EXPECT_TRUE(selection->add(equal));
    EXPECT_EQ(2, selection->getSize());
    EXPECT_EQ(1, a->getRefCount());
    EXPECT_TRUE(selection->contains(a));
    EXPECT_FALSE(selection->removeAt(0));

    auto other = CmRef<CmString>::adopt(new CmString("same"));
    EXPECT_FALSE(selection->contains(other));
    EXPECT_FALSE(selection->remove(other));
    EXPECT_EQ(2, selection->getSize());

    // Insertion order, and a clone holds the same objects.
    auto copy = CmRef<GSelectionList>::adopt(static_cast<GSelectionList*>(selection->clone()));
    CmIterator* it = copy->getIterator();
    EXPECT_EQ(a.get(), it->next());
    EXPECT_EQ(equal.get(), it->next());
    EXPECT_EQ(nullptr, it->next());
    delete it;
    EXPECT_EQ(1, a->getRefCount());
    EXPECT_EQ(1, selection->isMultiple());
    EXPECT_TRUE(selection->isTypeOf("GSelection"));
    EXPECT_TRUE(selection->isTypeOf("CmContainer"));
    selection->removeAll();
    EXPECT_TRUE(selection->isEmpty());
}

TEST(GSelection, SignallingOffCollectsTheChangesIntoOneNoticeToTheOwner)
{
    auto viewer = CmRef<NoticeViewer>::adopt(new NoticeViewer());
    GSelection* selection = viewer->getSelection();
    ASSERT_NE(nullptr, selection);
    EXPECT_EQ(viewer.get(), selection->getOwner());
    auto a = CmRef<CmString>::adopt(new CmString("a"));
    auto b = CmRef<CmString>::adopt(new CmString("b"));

    selection->setSignalling(false);
    selection->setSignalling(false);
    selection->add(a);
    selection->add(b);
    selection->remove(a);
    deliverDeferred();
    EXPECT_TRUE(viewer->codes.empty());
    selection->setSignalling(true);
    EXPECT_EQ(std::vector<int32>({1}), viewer->codes);
    selection->setSignalling(true);
    EXPECT_EQ(1u, viewer->codes.size());

    // With signalling on, a change is told (at once without dependants).
    selection->add(a);
    deliverDeferred();
    EXPECT_EQ(2u, viewer->codes.size());
    // An object already selected signals nothing.
    selection->add(a);
    deliverDeferred();
    EXPECT_EQ(2u, viewer->codes.size());
}

// A quiet stretch puts the signalling back as it found it: nested inside another one (a tool's rebuild
// inside a viewer's refill) it leaves the notices held, and the outermost end sends the one notice.
TEST(GSelection, AQuietStretchPutsTheSignallingBackAsItWas)
{
    auto viewer = CmRef<NoticeViewer>::adopt(new NoticeViewer());
    GSelection* selection = viewer->getSelection();
    ASSERT_NE(nullptr, selection);
    auto a = CmRef<CmString>::adopt(new CmString("a"));
    {
        GSelectionQuiet outer(selection);
        {
            GSelectionQuiet inner(selection);
            selection->add(a);
            inner.end();
            EXPECT_FALSE(selection->isSignalling());
            inner.end(); // once only
        }
        EXPECT_FALSE(selection->isSignalling());
        deliverDeferred();
        EXPECT_TRUE(viewer->codes.empty());
    }
    EXPECT_TRUE(selection->isSignalling());
    EXPECT_EQ(std::vector<int32>({1}), viewer->codes);
    // An owner that holds the notices back itself keeps them held.
    selection->setSignalling(false);
    {
        GSelectionQuiet quiet(selection);
        selection->remove(a);
    }
    EXPECT_FALSE(selection->isSignalling());
    EXPECT_EQ(1u, viewer->codes.size());
}

TEST(GSelection, AnOwnerlessSelectionStillSignalsItsDependants)
{
    CmObject* made = CmClassRegistry::instance()->createObject("GSelectionList");
    ASSERT_NE(nullptr, made);
    auto selection = CmRef<GSelectionList>::adopt(static_cast<GSelectionList*>(made));
    EXPECT_EQ(nullptr, selection->getOwner());
    EXPECT_EQ(nullptr, CmClassRegistry::instance()->createObject("GSelection"));
    auto watcher = CmRef<Watcher>::adopt(new Watcher());
    selection->addDependent(watcher);
    auto a = CmRef<CmString>::adopt(new CmString("a"));
    selection->add(a);
    deliverDeferred();
    EXPECT_EQ(1, watcher->updates);
    selection->removeDependent(watcher);
}

// Taking selected objects out one at a time finds each one's place without a walk over the others, by
// object or by an iterator standing on it, in a clone too: for n objects and ten times as many, from the last
// backwards, with the objects left in the order they were added.
TEST(GSelection, RemovingEachObjectDoesNotWalkTheOthers)
{
    struct Case
    {
        const char* road;
        bool fromClone;
        int32 step; // 2: every other one, from the last; 1: all of them
        void (*removeOne)(GSelectionList& selection, CmObject* object);
    };
    const Case cases[] = {
        {"by object", false, 2, [](GSelectionList& s, CmObject* o) { EXPECT_TRUE(s.remove(o)); }},
        {"by object, from a clone", true, 2, [](GSelectionList& s, CmObject* o) { EXPECT_TRUE(s.remove(o)); }},
        {"by an iterator on the last", false, 1,
         [](GSelectionList& s, CmObject* o) {
             CmIterator* it = s.getIterator();
             it->last();
             EXPECT_EQ(o, it->current());
             EXPECT_TRUE(s.removeCurrent(*it));
             delete it;
         }},
    };
    for (const Case& c : cases) {
        const auto work = [&c](int32 count) {
            std::vector<CmRef<CmString>> objects;
            auto made = CmRef<GSelectionList>::adopt(new GSelectionList());
            for (int32 i = 0; i < count; ++i) {
                objects.push_back(CmRef<CmString>::adopt(new CmString(std::to_string(i).c_str())));
                made->add(objects.back());
            }
            auto selection = c.fromClone ? CmRef<GSelectionList>::adopt(static_cast<GSelectionList*>(made->clone())) : made;
            const int64 before = cmElementVisits() + cmNodeSteps();
            for (int32 i = count - 1; i >= 0; i -= c.step)
                c.removeOne(*selection, objects[size_t(i)]);
            const int64 done = cmElementVisits() + cmNodeSteps() - before + count;
            EXPECT_FALSE(selection->remove(objects[size_t(count - 1)])) << c.road;
            std::vector<CmObject*> left, expected;
            CmIterator* it = selection->getIterator();
            while (!it->done())
                left.push_back(it->next());
            delete it;
            for (int32 i = 0; i < count; ++i)
                if ((count - 1 - i) % c.step != 0)
                    expected.push_back(objects[size_t(i)]);
            EXPECT_EQ(left, expected) << c.road;
            EXPECT_EQ(selection->getCount(), int32(expected.size())) << c.road;
            for (CmObject* kept : expected)
                EXPECT_TRUE(selection->contains(kept)) << c.road;
            return int64_t(done);
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 400, 10, shown)) << c.road << ": " << shown;
    }
}
