// The intrusive singly linked list.
#include "core/CmRef.h"
#include "core/containers/CmILinkedList.h"
#include "core/tests/CmContainerTestSupport.h"

#include <gtest/gtest.h>

using cmtest::LinkItem;
using cmtest::numbers;
using cmtest::numbersBackwards;

namespace {

// Links on the stack, in a mode-0 list.
struct CmILinkedListTestFill
{
    CmILinkedList list;
    LinkItem links[5] = {LinkItem(1), LinkItem(2), LinkItem(3), LinkItem(4), LinkItem(5)};
    explicit CmILinkedListTestFill(int32 n)
    {
        for (int32 i = 0; i < n; ++i)
            list.append(&links[i]);
    }
    // Runs before the members are destroyed. The links would go first, being declared last, and
    // this removeAll writes to links.
    ~CmILinkedListTestFill() { list.removeAll(); }
};

} // namespace

TEST(CmILinkedList, AppendClearsNextAndUnlinkKeepsEndsRight)
{
    LinkItem a(1), b(2), stray(9);
    CmILinkedList list;
    ASSERT_TRUE(list.append(&a));
    ASSERT_TRUE(list.append(&b));
    LinkItem c(3);
    CmILinkedList other;
    other.append(&c);
    other.append(&stray); // c.next now points at stray
    other.removeFirst();
    EXPECT_EQ(c.getNext(), nullptr) << "a link leaving a list has next null";
    // The stray link is still in this list, so prepending sets c's next to it and gives the
    // following removal a field to clear.
    other.prepend(&c);
    ASSERT_EQ(c.getNext(), &stray);
    // Unlike the doubly linked list, this one clears next in its links when it is emptied, even in
    // mode 0.
    other.removeAll();
    EXPECT_EQ(c.getNext(), nullptr);

    EXPECT_FALSE(list.unlink(&stray)) << "not in the list";
    EXPECT_EQ(list.getCount(), 2);
    // A single chain has no way back from the tail, so its predecessor must be found for it to
    // become the new tail with a null next.
    EXPECT_TRUE(list.unlink(&b));
    EXPECT_EQ(list.getTail(), &a);
    EXPECT_EQ(a.getNext(), nullptr);
    EXPECT_TRUE(list.unlink(&a));
    EXPECT_EQ(list.getHead(), nullptr);
    EXPECT_EQ(list.getTail(), nullptr);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.unlink(&a));
}

TEST(CmILinkedList, AddRefusesObjectsThatAreNotLinks)
{
    CmILinkedList list;
    CmObject plain;
    EXPECT_FALSE(list.add(&plain));
    EXPECT_FALSE(list.add(nullptr));
    EXPECT_TRUE(list.isEmpty());
}

TEST(CmILinkedList, PositionalOperations)
{
    CmILinkedListTestFill f(3);
    LinkItem x(10), y(11), z(12);
    // Valid positions are 0 to 2 here; the doubly linked list would accept the count itself as an
    // append.
    EXPECT_FALSE(f.list.insertAt(3, &x)) << "the count never appends";
    EXPECT_TRUE(f.list.insertAt(1, &x));
    EXPECT_TRUE(f.list.insertAt(0, &y));
    EXPECT_EQ(numbers(f.list), (std::vector<int32>{11, 1, 10, 2, 3}));
    // Taking both out restores 1, 2, 3 and frees the two links for the replacements that follow.
    EXPECT_TRUE(f.list.unlink(&x));
    EXPECT_TRUE(f.list.unlink(&y));

    EXPECT_TRUE(f.list.replaceAt(0, &x));
    EXPECT_EQ(f.list.getHead(), &x);
    EXPECT_EQ(f.links[0].getNext(), nullptr);
    EXPECT_TRUE(f.list.replaceAt(2, &y));
    EXPECT_EQ(f.list.getTail(), &y);
    EXPECT_FALSE(f.list.replaceAt(3, &z));
    EXPECT_EQ(numbers(f.list), (std::vector<int32>{10, 2, 11}));
    // Appending goes through the tail pointer. Had the replacement left it on the old 3, the 12
    // would be chained behind a link outside the list.
    EXPECT_TRUE(f.list.append(&z)) << "the tail is right after a replacement";
    EXPECT_EQ(numbers(f.list), (std::vector<int32>{10, 2, 11, 12}));

    LinkItem two(2), after(20), before(19);
    // The position is found by equality: the probe itself is in no list, and the 20 goes behind
    // the stored link of value 2.
    EXPECT_TRUE(f.list.insertAfter(&two, &after));
    EXPECT_TRUE(f.list.insertBefore(&two, &before));
    EXPECT_EQ(numbers(f.list), (std::vector<int32>{10, 19, 2, 20, 11, 12}));
    EXPECT_EQ(numbersBackwards(f.list), (std::vector<int32>{12, 11, 20, 2, 19, 10}));
    EXPECT_EQ(f.list.findEqual(&two), &f.links[1]);
    EXPECT_TRUE(f.list.containsEqual(&two));
    // The link of value 1 was replaced by the 10 and nothing else has that value.
    EXPECT_FALSE(f.list.removeEqual(&f.links[0])) << "no link equals it";
    EXPECT_TRUE(f.list.removeEqual(&before));
    EXPECT_EQ(f.list.removeLast(), &z);
    EXPECT_EQ(f.list.getTail(), &y);
    EXPECT_EQ(y.getNext(), nullptr);

    CmIterator* it = f.list.newIterator();
    // The list is 10, 2, 20, 11 and the iterator moves to the 2. The 19 goes in behind it, then
    // the 2 is removed, which leaves 10, 19, 20, 11.
    it->next();
    EXPECT_EQ(f.list.indexOfCurrent(*it), 1);
    EXPECT_TRUE(f.list.insertAfterCurrent(*it, &before));
    EXPECT_TRUE(f.list.removeCurrent(*it));
    EXPECT_EQ(numbers(f.list), (std::vector<int32>{10, 19, 20, 11}));
    delete it;
}

TEST(CmILinkedList, CloneCarriesNextUntilInserted)
{
    CmILinkedListTestFill f(2);
    CmRef<CmObject> copy = CmRef<CmObject>::adopt(f.links[0].clone());
    LinkItem* clone = cmCast<LinkItem>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getNext(), &f.links[1]);
    CmILinkedList other;
    other.append(clone);
    // The clone came with the original's next; appending has to clear it, or the one-element list
    // would lead into the other one.
    EXPECT_EQ(clone->getNext(), nullptr);
    other.removeAll();
}

TEST(CmILinkedList, SearchingSlotsAndRemove)
{
    CmILinkedListTestFill f(3);
    LinkItem three(3);
    EXPECT_EQ(f.list.find(&three), &f.links[2]);
    EXPECT_TRUE(f.list.contains(&three));
    EXPECT_EQ(f.list.occurrences(&three), 1);
    // The search above matched by equality, whereas removal asks for the link that is itself
    // chained here.
    EXPECT_FALSE(f.list.remove(&three)) << "an equal link that is not in the list is not unlinked";
    EXPECT_TRUE(f.list.remove(&f.links[2]));
    EXPECT_TRUE(f.list.removeAt(0));
    EXPECT_EQ(numbers(f.list), std::vector<int32>{2});
    CmIterator* it = f.list.newIterator();
    // With one element left, previous() returns it and steps off the front, so the iterator is
    // done at once.
    EXPECT_EQ(it->previous(), &f.links[1]);
    EXPECT_TRUE(it->done());
    delete it;
}
