// Walks that call only the members still listed: each member the walk began with that stands in the
// list when its turn comes is called, whatever the callouts do to the list, and asking whether it still
// stands costs the same for a list of any length.
#include "core/CmHeldCopy.h"
#include "core/CmListed.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmDLinkedList.h"
#include "core/containers/CmIndexedList.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmOrderedArray.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "core/threads/CmGuard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class ListedMember : public CmObject
{
    CM_CLASS_UNREGISTERED(ListedMember, CmObject)
public:
    explicit ListedMember(std::string name) : name(std::move(name)) {}
    // Runs onEnd while the name and both functions still exist, so the listener can use the member
    // and take it off its list by pointer.
    ~ListedMember()
    {
        if (onEnd)
            onEnd(this);
    }

    std::string name;
    std::function<void()> call;
    std::function<void(ListedMember*)> onEnd; // a listener leaves its list when it ends
};

// One list kind under the walk: members refer-only, added at the end.
struct WalkedList
{
    // Lists are deleted through a pointer to this base, so the destructor has to be virtual.
    virtual ~WalkedList() {}
    virtual void add(ListedMember* member) = 0;
    virtual void remove(ListedMember* member) = 0;
    virtual void clear() = 0;
    virtual void walk(const std::function<void(ListedMember*)>& call) = 0;
};

template <class Container> struct WalkedContainer : WalkedList
{
    // The list holds no references, so a member can end while it is listed; its onEnd then has to
    // take it off.
    WalkedContainer() { list.setOwnership(CmContainer::kReferOnly); }
    void add(ListedMember* member) override { list.add(member); }
    void remove(ListedMember* member) override { list.remove(member); }
    void clear() override { list.removeAll(); }
    void walk(const std::function<void(ListedMember*)>& call) override { cmForEachStillListed<ListedMember>(list, call); }
    Container list;
};

struct WalkedListed : WalkedList
{
    void add(ListedMember* member) override { list.add(member); }
    void remove(ListedMember* member) override { list.remove(member); }
    void clear() override { list.clear(); }
    void walk(const std::function<void(ListedMember*)>& call) override { cmForEachStillListed<ListedMember>(list, call); }
    CmListed<ListedMember> list;
};

struct WalkedIndexed : WalkedList
{
    WalkedIndexed() { list.setOwnership(CmContainer::kReferOnly); }
    void add(ListedMember* member) override { list.append(member); }
    void remove(ListedMember* member) override { list.removeFirstOf(member); }
    void clear() override { list.removeAll(); }
    void walk(const std::function<void(ListedMember*)>& call) override
    {
        // This kind names its operations differently, and the walk goes over the list inside it.
        cmForEachStillListed<ListedMember>(list.list(), call);
    }
    CmIndexedList list;
};

struct ListKind
{
    const char* name;
    // Makes a new list per call, so no case sees what an earlier one left behind.
    std::function<std::unique_ptr<WalkedList>()> make;
};

const ListKind kListKinds[] = {
    {"CmLinkedList", [] { return std::unique_ptr<WalkedList>(new WalkedContainer<CmLinkedList>()); }},
    {"CmDLinkedList", [] { return std::unique_ptr<WalkedList>(new WalkedContainer<CmDLinkedList>()); }},
    {"CmArray", [] { return std::unique_ptr<WalkedList>(new WalkedContainer<CmArray>()); }},
    {"CmListed", [] { return std::unique_ptr<WalkedList>(new WalkedListed()); }},
    {"CmIndexedList", [] { return std::unique_ptr<WalkedList>(new WalkedIndexed()); }},
};

// n members in a list of the kind, each leaving it when it ends.
struct Population
{
    Population(const ListKind& kind, int32 n) : list(kind.make())
    {
        for (int32 i = 0; i < n; ++i) {
            // Names run from a to z and then repeat, so they identify members only in short lists;
            // the long ones are merely counted.
            members.push_back(cmNew<ListedMember>(std::string(1, char('a' + i % 26))));
            WalkedList* in = list.get();
            // Captures the bare list pointer, so the list has to outlive every member made here.
            members.back()->onEnd = [in](ListedMember* member) { in->remove(member); };
            list->add(members.back().get());
        }
    }
    ~Population()
    {
        // The members go first: their onEnd still removes them from the list, which would be gone
        // if it were reset before.
        members.clear();
        list.reset();
    }
    std::vector<std::string> walk()
    {
        std::vector<std::string> told;
        list->walk([&told](ListedMember* member) {
            // Noted before the callout, which may change the list or start another walk.
            told.push_back(member->name);
            if (member->call)
                member->call();
        });
        return told;
    }

    std::unique_ptr<WalkedList> list;
    std::vector<CmRef<ListedMember>> members;
    // Set by the callout that walks again, so that the inner walk does not start a third one.
    bool nested = false;
};

} // namespace

TEST(CmStillListed, EachMemberBegunWithThatStillStandsIsCalled)
{
    typedef std::vector<std::string> Told;
    struct Case
    {
        const char* callout; // what the second member's callout does
        std::function<void(Population&)> arm;
        Told told;
        // Counted by a second walk after the first has finished, so it shows the list's state and
        // not just who was called.
        int32 listedAfter;
    };
    const Case cases[] = {
        {"nothing", [](Population&) {}, {"a", "b", "c", "d", "e"}, 5},
        {"removes a later member",
         [](Population& p) { p.members[1]->call = [&p] { p.list->remove(p.members[3].get()); }; },
         {"a", "b", "c", "e"}, 4},
        {"removes itself",
         [](Population& p) { p.members[1]->call = [&p] { p.list->remove(p.members[1].get()); }; },
         {"a", "b", "c", "d", "e"}, 4},
        {"releases a later member",
         [](Population& p) { p.members[1]->call = [&p] { p.members[3] = nullptr; }; },
         {"a", "b", "c", "e"}, 4},
        {"adds a member",
         [](Population& p) {
             // The walk calls those it began with, so f is not told, though the list then holds
             // six.
             p.members[1]->call = [&p] {
                 p.members.push_back(cmNew<ListedMember>("f"));
                 p.list->add(p.members.back().get());
             };
         },
         {"a", "b", "c", "d", "e"}, 6},
        {"removes a later member and adds it again",
         [](Population& p) {
             // When its turn comes, d stands in the list again and is called. The list now reads
             // a, b, c, e, d, yet the walk keeps its own order and tells d before e.
             p.members[1]->call = [&p] {
                 p.list->remove(p.members[3].get());
                 p.list->add(p.members[3].get());
             };
         },
         {"a", "b", "c", "d", "e"}, 5},
        {"empties the list", [](Population& p) { p.members[1]->call = [&p] { p.list->clear(); }; }, {"a", "b"}, 0},
        {"walks the list again, whose third callout removes the last member",
         [](Population& p) {
             // Runs in both walks. The outer one tells a and b, then b's callout walks a, b, c and
             // d, where c removes e. The outer one goes on with c, whose second removal finds
             // nothing, and d; e no longer stands, so neither walk tells it.
             p.members[2]->call = [&p] { p.list->remove(p.members[4].get()); };
             p.members[1]->call = [&p] {
                 if (!p.nested) {
                     p.nested = true;
                     p.walk();
                 }
             };
         },
         {"a", "b", "c", "d"}, 4},
    };
    for (const ListKind& kind : kListKinds)
        for (const Case& c : cases) {
            Population p(kind, 5);
            c.arm(p);
            EXPECT_EQ(p.walk(), c.told) << kind.name << ": a callout that " << c.callout;
            int32 listed = 0;
            // Does not run the members' callouts, so counting leaves the list as it is.
            p.list->walk([&listed](ListedMember*) { ++listed; });
            EXPECT_EQ(listed, c.listedAfter) << kind.name << ": a callout that " << c.callout;
        }
}

TEST(CmStillListed, AMemberOnItsWayOutIsNotCalled)
{
    for (const ListKind& kind : kListKinds) {
        auto list = kind.make();
        std::vector<std::string> told;
        auto first = cmNew<ListedMember>("first");
        // Held by a bare pointer with the one reference from construction, so the release below
        // destroys it at a known moment.
        ListedMember* ending = new ListedMember("ending");
        auto last = cmNew<ListedMember>("last");
        // The ending member's callout starts a walk while its destructor runs, before it leaves.
        ending->onEnd = [&](ListedMember* member) {
            list->walk([&told](ListedMember* m) { told.push_back(m->name); });
            list->remove(member);
        };
        for (ListedMember* member : {first.get(), ending, last.get()})
            list->add(member);
        ending->release();
        // The ending member is still in the list during that walk, so being listed is not enough:
        // one whose destruction has begun is passed over.
        EXPECT_EQ(told, (std::vector<std::string>{"first", "last"})) << kind.name;
    }
}

// The arrays' changes made in one pass (a filter, a batch) reach the walks as single changes do. The
// first member's callout changes the list; positions are those of the walk.
TEST(CmStillListed, ChangesMadeInOnePassAreToldToTheWalks)
{
    typedef std::vector<ListedMember*> Order;
    struct Case
    {
        const char* callout;
        std::function<void(CmOrderedArray&, const Order&)> change;
        // Positions in the walk of the members expected to be called, counted from 0.
        std::vector<int32> told;
    };
    const Case cases[] = {
        {"filters out the third and fourth member",
         [](CmOrderedArray& list, const Order& o) {
             EXPECT_EQ(list.removeWhere([&o](CmObject* e) { return e == o[2] || e == o[3]; }), 2);
         },
         {0, 1, 4}},
        {"removes the fourth member and adds it back in a batch",
         [](CmOrderedArray& list, const Order& o) {
             // The member is out of the list between the two steps; the batch has to report its
             // return, or position 3 would be missing from the walk.
             list.remove(o[3]);
             CmObject* const batch[] = {o[3]};
             EXPECT_TRUE(list.addBatch(batch, 1));
         },
         {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // ListedMember brings no compare of its own, so the array need not keep the members in the
        // order they were made; the names play no part.
        CmOrderedArray list(0, 10);
        list.setOwnership(CmContainer::kReferOnly);
        std::vector<CmRef<ListedMember>> members;
        std::vector<CmObject*> batch;
        for (int32 i = 0; i < 5; ++i) {
            members.push_back(cmNew<ListedMember>(std::string(1, char('a' + i))));
            batch.push_back(members.back().get());
        }
        ASSERT_TRUE(list.addBatch(batch.data(), 5));
        // Made before any change, so it begins with all five members and has to learn of what
        // happens to the list afterwards.
        CmStillListed<ListedMember> walk(list);
        Order order;
        // Copies the walk's order up front, so the changes and the checks below mean the same
        // positions.
        for (int32 i = 0; i < walk.count(); ++i)
            order.push_back(walk.at(i));
        std::vector<int32> told;
        for (int32 i = 0; i < walk.count(); ++i)
            if (walk.stands(order[size_t(i)])) {
                told.push_back(i);
                if (i == 0)
                    c.change(list, order);
            }
        EXPECT_EQ(told, c.told) << "a callout that " << c.callout;
    }
}

// A fault that a guard catches leaves the walk's scope without its destructor: the guard takes the walk
// off its list, so that the list's later changes and walks reach nothing of it.
TEST(CmStillListed, AFaultCaughtInACalloutLeavesNoWalkOnTheList)
{
    for (const ListKind& kind : kListKinds) {
        Population p(kind, 4);
        // Remembered for comparison: after the fault the innermost walk must be this one again,
        // not the one that was abandoned.
        CmListWalkRecord* const before = CmListWalk::innermostWalk();
        // A structured exception, not a C++ one; the guard answers false when it has caught it.
        p.members[1]->call = [] { RaiseException(0xE0004C57u, 0, 0, nullptr); };
        EXPECT_FALSE(cmGuarded([&p] { p.walk(); }, cmFilterExecuteHandler)) << kind.name;
        EXPECT_EQ(before, CmListWalk::innermostWalk()) << kind.name;
        // Replaces the callout that raised, so the next walk can finish. With a removed and e
        // added, the list is b, c, d, e; b's callout takes out c, which leaves b, d, e to tell.
        p.members[1]->call = [&p] { p.list->remove(p.members[2].get()); };
        p.list->remove(p.members[0].get());
        p.members.push_back(cmNew<ListedMember>("e"));
        p.list->add(p.members.back().get());
        EXPECT_EQ(p.walk(), (std::vector<std::string>{"b", "d", "e"})) << kind.name;
    }
}

TEST(CmStillListed, AskingWhetherAMemberStillStandsCostsTheSameForAnyLength)
{
    struct Load
    {
        const char* callouts;
        std::function<void(Population&)> arm;
    };
    const Load loads[] = {
        {"change nothing", [](Population&) {}},
        {"each add a member",
         [](Population& p) {
             // Fixed before the walk, as the callouts make the vector longer; members added later
             // get no callout, so the additions end after n.
             const size_t begun = p.members.size();
             for (size_t i = 0; i < begun; ++i)
                 p.members[i]->call = [&p] {
                     p.members.push_back(cmNew<ListedMember>("new"));
                     p.list->add(p.members.back().get());
                 };
         }},
    };
    const auto searched = [](const ListKind& kind, const Load& load, int32 n) {
        Population p(kind, n);
        // Room for the n members and one more from each callout, so the vector does not move while
        // the walk runs.
        p.members.reserve(size_t(2 * n));
        load.arm(p);
        // The visit counter is a running total, so only the difference across the walk counts;
        // building the list is left out.
        const int64 before = cmElementVisits();
        const size_t told = p.walk().size();
        const int64 steps = cmElementVisits() - before;
        EXPECT_EQ(told, size_t(n)) << kind.name;
        return steps;
    };
    const int32 n = 300;
    for (const ListKind& kind : kListKinds)
        for (const Load& load : loads) {
            const int64 small = searched(kind, load, n);
            // From 300 to 3000 members, n log n grows about 14 times, while searching the list
            // anew for each member would cost about 100 times as much.
            const int64 large = searched(kind, load, 10 * n);
            EXPECT_TRUE(cmWorkGrowsAtMostNLogN(small, large, n, 10))
                << kind.name << ", callouts that " << load.callouts << ": " << small << " -> " << large;
        }
}
