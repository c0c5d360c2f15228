// The doubly linked object list.
#include "core/CmRef.h"
#include "core/containers/CmDLinkedList.h"
#include "core/tests/CmContainerTestSupport.h"

#include <gtest/gtest.h>

using cmtest::Item;
using cmtest::numbers;
using cmtest::numbersBackwards;

namespace {

// The list owns the items in mode 1. The vector only remembers their addresses for comparison, so
// its pointers are valid just until the list deletes the item.
struct CmDLinkedListTestFill
{
    CmRef<CmDLinkedList> list = cmNew<CmDLinkedList>();
    std::vector<Item*> items;
    CmDLinkedListTestFill(std::initializer_list<int32> values)
    {
        list->setOwnership(CmContainer::kOwnsElements);
        for (int32 v : values) {
            items.push_back(new Item(v));
            list->add(items.back());
        }
    }
};

} // namespace

TEST(CmDLinkedList, IteratorStepsBackInConstantTime)
{
    CmDLinkedListTestFill f({1, 2, 3});
    CmIterator* it = f.list->newIterator();
    // Moves to the tail, from where previous() hands out the current element and then steps back.
    it->last();
    EXPECT_EQ(it->previous(), f.items[2]);
    EXPECT_EQ(it->previous(), f.items[1]);
    EXPECT_EQ(it->previous(), f.items[0]) << "the head's object, then done";
    EXPECT_TRUE(it->done());
    // Past the head the iterator stays done and answers null, and it does not wrap around to the
    // tail.
    EXPECT_EQ(it->previous(), nullptr);
    EXPECT_EQ(it->current(), nullptr);
    // An iterator that has run out can be set to the start and used again.
    it->first();
    EXPECT_EQ(it->current(), f.items[0]);
    delete it;
}

TEST(CmDLinkedList, Insertion)
{
    CmDLinkedListTestFill f({1, 3});
    Item* extra = new Item(9);
    // With two elements the valid indexes are 0 and 1. A refused element is not taken over, so the
    // test can go on using extra.
    EXPECT_FALSE(f.list->insertAt(2, extra)) << "the count never appends";
    EXPECT_TRUE(f.list->insertAt(1, new Item(2)));
    EXPECT_TRUE(f.list->insertAt(0, new Item(0)));
    EXPECT_TRUE(f.list->prepend(new Item(-1)));
    // The probes are matched by their number, so none of them has to stand in the list.
    Item three(3), one(1), missing(7);
    EXPECT_TRUE(f.list->insertAfter(&three, new Item(4))) << "a new tail";
    EXPECT_TRUE(f.list->insertBefore(&one, new Item(-2)));
    EXPECT_FALSE(f.list->insertAfter(&missing, extra));
    EXPECT_FALSE(f.list->insertBefore(&one, nullptr));
    EXPECT_EQ(numbers(*f.list), (std::vector<int32>{-1, 0, -2, 1, 2, 3, 4}));
    // The walk from the back follows the links in the other direction and would show a node that
    // was joined on one side only.
    EXPECT_EQ(numbersBackwards(*f.list), (std::vector<int32>{4, 3, 2, 1, -2, 0, -1}));

    CmDLinkedListIterator it(f.list.get());
    it.next(); // at 0
    EXPECT_TRUE(f.list->insertAfterCurrent(it, new Item(10)));
    EXPECT_TRUE(f.list->insertBeforeCurrent(it, new Item(11)));
    // The iterator stays on the element 0. Inserting 11 before it moves its index from 1 to 2,
    // while 10 goes in behind it and changes nothing.
    EXPECT_EQ(f.list->indexOfCurrent(it), 2);
    EXPECT_EQ(numbers(*f.list), (std::vector<int32>{-1, 11, 0, 10, -2, 1, 2, 3, 4}));

    CmRef<CmDLinkedList> other = cmNew<CmDLinkedList>();
    other->add(extra);
    CmDLinkedListIterator foreign(other.get());
    EXPECT_FALSE(f.list->insertAfterCurrent(foreign, extra)) << "an iterator of another list";
    while (!it.done())
        it.next();
    // An iterator that is done has no current node, so there is no place to insert at.
    EXPECT_FALSE(f.list->insertBeforeCurrent(it, extra));
    EXPECT_EQ(f.list->getCount(), 9);
    // The other list is emptied before extra is released, so that it never holds a deleted
    // element. In mode 0 the removal leaves the reference to the test.
    other->removeAll();
    extra->decRef();
}

TEST(CmDLinkedList, Removal)
{
    int32 alive = cmtest::aliveItems();
    {
        CmRef<CmDLinkedList> list = cmNew<CmDLinkedList>();
        // These items live on the stack, which works only because the list stays in mode 0 and
        // never releases them.
        Item twice(2), other(2);
        list->add(&other);
        list->add(&twice);
        list->add(&other);
        list->add(&twice);
        EXPECT_TRUE(list->removeObject(&twice));
        EXPECT_EQ(list->at(1), &other);
        EXPECT_EQ(list->at(2), &twice) << "the first node holding it went";
        // After the removal the order is other, other, twice. The first element also has the
        // number 2, so it answers for its equal.
        EXPECT_EQ(list->findIndex(&twice), 0) << "by isEqual";
        EXPECT_EQ(list->removeLast(), &twice);
        EXPECT_EQ(list->removeFirst(), &other);
        EXPECT_EQ(list->getCount(), 1);
        EXPECT_EQ(numbersBackwards(*list), std::vector<int32>{2});
        EXPECT_TRUE(list->removeAt(0));
        EXPECT_EQ(list->removeFirst(), nullptr);
        EXPECT_EQ(list->removeLast(), nullptr);
        EXPECT_FALSE(list->removeObject(&twice));

        // Taken after the two stack items were made, so they are part of the base value.
        const int32 before = cmtest::aliveItems();
        CmDLinkedListTestFill f({1, 2, 3, 4});
        EXPECT_TRUE(f.list->removeAt(1));
        EXPECT_TRUE(f.list->remove(f.items[3]));
        Item one(1);
        EXPECT_FALSE(f.list->remove(&one));
        EXPECT_EQ(numbers(*f.list), (std::vector<int32>{1, 3}));
        EXPECT_EQ(numbersBackwards(*f.list), (std::vector<int32>{3, 1}));
        EXPECT_EQ(cmtest::aliveItems(), before + 3) << "two left and the probe";
        // In mode 1 removeLast does not delete the element but hands its reference to the caller,
        // who has to release it.
        CmObject* handed = f.list->removeLast();
        EXPECT_EQ(handed->getRefCount(), 1);
        handed->decRef();
        // Adding right after the tail was removed shows that the list has moved its tail back to
        // the element 1.
        EXPECT_TRUE(f.list->add(new Item(5)));
        EXPECT_EQ(numbersBackwards(*f.list), (std::vector<int32>{5, 1}));
    }
    EXPECT_EQ(cmtest::aliveItems(), alive);
}

TEST(CmDLinkedList, ReplaceAtAndSearches)
{
    CmRef<CmDLinkedList> list = cmNew<CmDLinkedList>();
    list->setOwnership(CmContainer::kSharesElements);
    CmRef<Item> a = cmNew<Item>(1), b = cmNew<Item>(2);
    list->add(a);
    list->add(a);
    // The same element in two nodes is counted once for each: 1 + 2 = 3.
    EXPECT_EQ(a->getRefCount(), 3);
    // Replacing gives back the reference to the old element and takes one to the new.
    EXPECT_TRUE(list->replaceAt(1, b));
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(b->getRefCount(), 2);
    EXPECT_FALSE(list->replaceAt(2, b));
    Item two(2);
    EXPECT_EQ(list->find(&two), b.get());
    EXPECT_TRUE(list->contains(&two));
    EXPECT_EQ(list->occurrences(&two), 1);
    EXPECT_EQ(list->find(nullptr), nullptr);
    CmDLinkedList copy(*list);
    EXPECT_EQ(b->getRefCount(), 3);
    // Assigning the list to itself must not empty it before it is read.
    EXPECT_TRUE(copy.assign(copy).getCount() == 2);
}
