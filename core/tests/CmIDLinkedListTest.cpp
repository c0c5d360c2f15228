// The intrusive doubly linked list.
#include "core/CmRef.h"
#include "core/containers/CmIDLinkedList.h"
#include "core/tests/CmContainerTestSupport.h"

#include <gtest/gtest.h>

using cmtest::DLinkItem;
using cmtest::numbers;
using cmtest::numbersBackwards;

namespace {

// Links on the stack, in a mode-0 list.
struct CmIDLinkedListTestFill
{
    CmIDLinkedList list;
    // The fill count may be at most 5, the number of links in this array; links beyond it stay
    // free for a test to use elsewhere.
    DLinkItem links[5] = {DLinkItem(1), DLinkItem(2), DLinkItem(3), DLinkItem(4), DLinkItem(5)};
    explicit CmIDLinkedListTestFill(int32 n)
    {
        for (int32 i = 0; i < n; ++i)
            list.append(&links[i]);
    }
    // Members are destroyed in reverse order, the links before the list, so the list lets go of
    // them here while they still exist.
    ~CmIDLinkedListTestFill() { list.removeAll(); }
};

// Puts the list into owning mode and appends fresh links, whose counts it takes over. Links
// already present would stay in front, so the callers pass an empty list when they expect just
// these values.
std::vector<int32> cmIDLinkedListTestOwned(CmIDLinkedList& list, std::initializer_list<int32> values)
{
    list.setOwnership(CmContainer::kOwnsElements);
    for (int32 v : values)
        list.append(new DLinkItem(v));
    return numbers(list);
}

} // namespace

TEST(CmIDLinkedList, UnlinkJudgesMembershipByTheFields)
{
    DLinkItem lone(9);
    CmIDLinkedListTestFill f(1);
    // Both fields of the lone link are null, which is also how an only element looks; the list
    // must see that it is not the head.
    EXPECT_FALSE(f.list.unlink(&lone)) << "never inserted";
    EXPECT_EQ(f.list.getCount(), 1);
    // An only element is head and tail at once, so taking it out has to clear both ends.
    EXPECT_TRUE(f.list.unlink(&f.links[0]));
    EXPECT_TRUE(f.list.isEmpty());
    EXPECT_EQ(f.list.getHead(), nullptr);
    EXPECT_EQ(f.list.getTail(), nullptr);
    EXPECT_FALSE(f.list.unlink(&f.links[0]));

    CmIDLinkedListTestFill g(3);
    EXPECT_TRUE(g.list.unlink(&g.links[1]));
    // unlink clears both fields of the link it takes out, unlike removeFirst and removeLast, which
    // leave one of them standing.
    EXPECT_EQ(g.links[1].getNext(), nullptr);
    EXPECT_EQ(g.links[1].getPrevious(), nullptr);
    EXPECT_EQ(numbers(g.list), (std::vector<int32>{1, 3}));
    EXPECT_EQ(numbersBackwards(g.list), (std::vector<int32>{3, 1}));
    // The 2 has already gone, so the predecessor of the tail is the 1, which becomes head and tail
    // together.
    EXPECT_TRUE(g.list.unlink(&g.links[2]));
    EXPECT_EQ(g.list.getTail(), &g.links[0]);
    EXPECT_EQ(g.links[0].getNext(), nullptr);
}

TEST(CmIDLinkedList, StaleLinksAreNotUnlinked)
{
    CmIDLinkedListTestFill f(3);
    f.list.removeAll(); // mode 0: the links keep their fields
    EXPECT_EQ(f.links[1].getPrevious(), &f.links[0]);
    EXPECT_EQ(f.links[1].getNext(), &f.links[2]);
    EXPECT_TRUE(f.list.isEmpty());

    // The neighbours move on; the middle link's fields still name them.
    f.list.append(&f.links[0]);
    f.list.append(&f.links[2]);
    // Trusting the stale fields would join 1 and 3 again and lower the count although the link is
    // no member. A neighbour has to point back before a link is accepted.
    EXPECT_FALSE(f.list.unlink(&f.links[1])) << "its neighbours do not point back at it";
    EXPECT_EQ(numbers(f.list), (std::vector<int32>{1, 3}));
    EXPECT_EQ(f.list.getCount(), 2);
}

TEST(CmIDLinkedList, EndsAndHandOver)
{
    CmIDLinkedList empty;
    EXPECT_EQ(empty.removeFirst(), nullptr);
    EXPECT_EQ(empty.removeLast(), nullptr);

    CmIDLinkedListTestFill one(1);
    EXPECT_EQ(one.list.removeFirst(), &one.links[0]);
    EXPECT_TRUE(one.list.isEmpty());
    EXPECT_EQ(one.list.getTail(), nullptr);

    CmIDLinkedListTestFill f(3);
    EXPECT_EQ(f.list.removeFirst(), &f.links[0]);
    EXPECT_EQ(f.links[0].getNext(), &f.links[1]) << "keeps its old next";
    // The list side is put right even though the removed link keeps its field: the new head has no
    // previous link.
    EXPECT_EQ(f.links[1].getPrevious(), nullptr);
    EXPECT_EQ(f.list.removeLast(), &f.links[2]);
    EXPECT_EQ(f.links[2].getPrevious(), &f.links[1]) << "keeps its old previous";
    EXPECT_EQ(f.links[1].getNext(), nullptr);
    EXPECT_EQ(numbers(f.list), std::vector<int32>{2});
}

TEST(CmIDLinkedList, Insertion)
{
    CmIDLinkedListTestFill f(2);
    DLinkItem x(10), y(11), z(12), w(13), v(14);
    // With two elements the valid positions are 0 to 2. The refused link stays free and is used
    // again for the insertion that follows.
    EXPECT_FALSE(f.list.insertAt(3, &x));
    EXPECT_FALSE(f.list.insertAt(-1, &x));
    EXPECT_TRUE(f.list.insertAt(2, &x)) << "the count appends";
    // From 1, 2, 10 the steps are 1, 11, 2, 10 and then 12, 1, 11, 2, 10.
    EXPECT_TRUE(f.list.insertAt(1, &y));
    EXPECT_TRUE(f.list.insertAt(0, &z));
    EXPECT_EQ(numbers(f.list), (std::vector<int32>{12, 1, 11, 2, 10}));
    EXPECT_TRUE(f.list.insertAfter(&x, &w)) << "a new tail";
    EXPECT_TRUE(f.list.insertBefore(&z, &v)) << "a new head";
    EXPECT_EQ(numbersBackwards(f.list), (std::vector<int32>{13, 10, 2, 11, 1, 12, 14}));

    DLinkItem foreign(20), extra(21);
    CmIDLinkedList other;
    other.append(&foreign);
    // Only two links were filled into f, so its fifth is free to stand in the other list and serve
    // as a foreign position.
    other.append(&f.links[4]);
    // The position is a proper link with proper neighbours, just not in this list; accepting it
    // would count an element here that is chained elsewhere.
    EXPECT_FALSE(f.list.insertAfter(&f.links[4], &extra)) << "a position in another list";
    EXPECT_FALSE(f.list.insertBefore(nullptr, &extra));
    other.removeAll();

    CmIterator* it = f.list.newIterator();
    it->last();
    // The iterator stands on the tail 13. The new link takes index 6 and the current one moves to
    // 7, and the iterator remains on the 13, which the removal then takes out.
    EXPECT_TRUE(f.list.insertBeforeCurrent(*it, &extra));
    EXPECT_EQ(f.list.indexOfCurrent(*it), 7);
    EXPECT_EQ(f.list.indexOfEqual(&extra), 6);
    EXPECT_TRUE(f.list.removeCurrent(*it));
    delete it;
    EXPECT_EQ(f.list.getTail(), &extra);
    // The 13 was freed by the removal above, so it can replace the head 14, whose next field is
    // cleared in turn. That frees the 14 to replace the tail at index 6.
    EXPECT_TRUE(f.list.replaceAt(0, &w));
    EXPECT_EQ(f.list.getHead(), &w);
    EXPECT_EQ(v.getNext(), nullptr);
    EXPECT_TRUE(f.list.replaceAt(6, &v));
    EXPECT_EQ(f.list.getTail(), &v);
    EXPECT_EQ(numbers(f.list), (std::vector<int32>{13, 12, 1, 11, 2, 10, 14}));
    EXPECT_EQ(numbersBackwards(f.list), (std::vector<int32>{14, 10, 2, 11, 1, 12, 13}));
}

TEST(CmIDLinkedList, SortedInsertion)
{
    // Begins empty; the insertions 3, 1, 5, 2 touch an empty list, the front, the back and the
    // middle, giving 1, 2, 3, 5.
    CmIDLinkedListTestFill f(0);
    f.list.addSorted(&f.links[2]);
    f.list.addSorted(&f.links[0]);
    f.list.addSorted(&f.links[4]);
    f.list.addSorted(&f.links[1]);
    DLinkItem firstEqual(1), lastEqual(5), middle(3);
    EXPECT_TRUE(f.list.addSorted(&firstEqual));
    EXPECT_EQ(f.list.getHead(), &firstEqual) << "equal to the first: first";
    EXPECT_TRUE(f.list.addSorted(&lastEqual));
    EXPECT_EQ(f.list.getTail(), &lastEqual) << "equal to the last: last";
    EXPECT_TRUE(f.list.addSorted(&middle));
    // The order is now 1, 1, 2, 3, 3, 5, 5: the original 3 is at index 3 and the new one follows
    // at 4.
    EXPECT_EQ(f.list.at(4), &middle) << "after its equal";
    EXPECT_EQ(numbers(f.list), (std::vector<int32>{1, 1, 2, 3, 3, 5, 5}));
    EXPECT_FALSE(f.list.addSorted(nullptr));
}

TEST(CmIDLinkedList, WholeChains)
{
    int32 alive = cmtest::aliveItems();
    {
        CmIDLinkedList a, b, empty;
        EXPECT_EQ(cmIDLinkedListTestOwned(a, {1, 2}), (std::vector<int32>{1, 2}));
        b.setOwnership(CmContainer::kOwnsElements);
        b.append(new DLinkItem(3));
        b.append(new DLinkItem(4));
        // An operation of a list on itself is refused, since the same chain would be source and
        // target at once.
        EXPECT_FALSE(a.swap(a));
        EXPECT_FALSE(a.takeFrom(a));
        EXPECT_FALSE(a.appendList(a));
        EXPECT_TRUE(a.appendList(empty)) << "nothing to join";
        EXPECT_EQ(a.getCount(), 2);

        // The links themselves change lists, no copies are made, so the source ends up empty and
        // the receiver alone releases them.
        EXPECT_TRUE(a.appendList(b));
        EXPECT_TRUE(b.isEmpty());
        EXPECT_EQ(numbers(a), (std::vector<int32>{1, 2, 3, 4}));
        EXPECT_EQ(numbersBackwards(a), (std::vector<int32>{4, 3, 2, 1}));

        CmIDLinkedList c;
        EXPECT_TRUE(c.appendList(a)) << "an empty list takes the chain and its mode";
        EXPECT_EQ(c.getOwnership(), CmContainer::kOwnsElements);
        EXPECT_EQ(c.getCount(), 4);
        EXPECT_TRUE(a.isEmpty());

        // The list gave its chain away and is empty, so it can be filled again with a single link
        // for the front.
        cmIDLinkedListTestOwned(a, {0});
        EXPECT_TRUE(c.prependList(a));
        EXPECT_EQ(numbers(c), (std::vector<int32>{0, 1, 2, 3, 4}));
        EXPECT_EQ(numbersBackwards(c), (std::vector<int32>{4, 3, 2, 1, 0}));

        CmIDLinkedList d;
        DLinkItem kept(7);
        d.append(&kept);
        // The modes travel with the chains: d now owns five links, and c refers to the link on the
        // stack in mode 0.
        EXPECT_TRUE(d.swap(c));
        EXPECT_EQ(d.getOwnership(), CmContainer::kOwnsElements);
        EXPECT_EQ(c.getOwnership(), 0);
        EXPECT_EQ(numbers(c), std::vector<int32>{7});
        EXPECT_EQ(d.getCount(), 5);

        cmIDLinkedListTestOwned(a, {8, 9});
        EXPECT_TRUE(a.takeFrom(d)) << "releases its own links first";
        // The links 8 and 9 are gone; the five links of the chain and the one on the stack remain.
        EXPECT_EQ(cmtest::aliveItems(), alive + 5 + 1);
        EXPECT_EQ(numbers(a), (std::vector<int32>{0, 1, 2, 3, 4}));
        // The stack link was declared after c and is destroyed before it, so c drops it first.
        c.removeAll();
    }
    EXPECT_EQ(cmtest::aliveItems(), alive);
}

TEST(CmIDLinkedList, RemoveAllInModeZeroTouchesNoLink)
{
    CmIDLinkedListTestFill f(3);
    f.list.removeAll();
    EXPECT_TRUE(f.list.isEmpty());
    EXPECT_EQ(f.links[0].getNext(), &f.links[1]);
    EXPECT_EQ(f.links[2].getPrevious(), &f.links[1]);
    // A count of 1 shows that emptying released nothing; the fields above show that it wrote
    // nothing to the links either.
    EXPECT_EQ(f.links[0].getRefCount(), 1);
}

TEST(CmIDLinkedList, CloneCarriesTheNeighbours)
{
    CmIDLinkedListTestFill f(3);
    CmRef<CmObject> copy = CmRef<CmObject>::adopt(f.links[1].clone());
    DLinkItem* clone = cmCast<DLinkItem>(copy.get());
    ASSERT_NE(clone, nullptr);
    // Cloning copies both fields, but the neighbours go on pointing at the original, so the clone
    // looks linked without being a member.
    EXPECT_EQ(clone->getPrevious(), &f.links[0]);
    EXPECT_EQ(clone->getNext(), &f.links[2]);
    EXPECT_FALSE(f.list.unlink(clone)) << "its neighbours do not point back at it";
    CmIDLinkedList other;
    other.append(clone);
    // Appending overwrites the copied fields; otherwise a walk through the new list would run on
    // into the old one.
    EXPECT_EQ(clone->getNext(), nullptr);
    EXPECT_EQ(clone->getPrevious(), nullptr);
    other.removeAll();
}

TEST(CmIDLinkedList, SearchesAndRemove)
{
    CmIDLinkedListTestFill f(4);
    DLinkItem three(3), nine(9);
    EXPECT_EQ(f.list.findEqual(&three), &f.links[2]);
    EXPECT_EQ(f.list.find(&three), &f.links[2]);
    EXPECT_TRUE(f.list.contains(&three));
    EXPECT_EQ(f.list.occurrences(&three), 1);
    EXPECT_EQ(f.list.findEqual(nullptr), nullptr);
    EXPECT_EQ(f.list.indexOfEqual(&nine), -1);
    // Searching goes by equality, but remove works on the very link it is given, and this one has
    // null fields and is not the head.
    EXPECT_FALSE(f.list.remove(&three)) << "an equal link outside the list is not unlinked";
    EXPECT_FALSE(f.list.removeEqual(&nine));
    EXPECT_TRUE(f.list.removeEqual(&f.links[2]));
    EXPECT_TRUE(f.list.remove(&f.links[3]));
    EXPECT_TRUE(f.list.removeAt(0));
    EXPECT_EQ(numbers(f.list), std::vector<int32>{2});
    EXPECT_FALSE(f.list.add(nullptr));
    // The list needs the fields of a link to chain an element, so an object without them is
    // refused, just as null is.
    CmObject plain;
    EXPECT_FALSE(f.list.add(&plain)) << "not a link";
}
