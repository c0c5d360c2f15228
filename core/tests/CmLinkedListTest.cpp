// The singly linked list, the stack and the queue.
#include "core/CmRef.h"
#include "core/containers/CmDLinkedList.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmQueue.h"
#include "core/containers/CmStack.h"
#include "core/tests/CmContainerTestSupport.h"

#include <gtest/gtest.h>

using cmtest::Item;
using cmtest::numbers;
using cmtest::numbersBackwards;

namespace {

// Accepts every object when asked, while no element accepts it: shows which side a search asks.
class CmLinkedListTestWildcard : public CmObject
{
    CM_CLASS_UNREGISTERED(CmLinkedListTestWildcard, CmObject)
public:
    // The answer ignores the argument, so a match appears only when a search calls isEqual on this
    // object and passes the element.
    bool isEqual(const CmObject*) const override { return true; }
};

// A mode-1 list of items with the given numbers; the items are handed out for identity checks.
struct CmLinkedListTestFill
{
    CmRef<CmLinkedList> list = cmNew<CmLinkedList>();
    // Plain pointers without a reference of their own: each is usable only while the list, or
    // someone who took the item over, keeps it alive.
    std::vector<Item*> items;
    CmLinkedListTestFill(std::initializer_list<int32> values)
    {
        // The mode is set before the first add, so the list takes over the reference that each new
        // Item starts with and the tests need not release the items.
        list->setOwnership(CmContainer::kOwnsElements);
        for (int32 v : values) {
            items.push_back(new Item(v));
            list->add(items.back());
        }
    }
};

} // namespace

TEST(CmLinkedList, SortedInsertionKeepsEqualsInOrder)
{
    // With one element, 5 is both first and last. The new 5 lands at index 1, so equality with the
    // last element wins over equality with the first.
    CmLinkedListTestFill f({5});
    Item* equalToOnly = new Item(5);
    ASSERT_TRUE(f.list->addSorted(equalToOnly));
    EXPECT_EQ(f.list->at(1), equalToOnly) << "equal to the only element: appended";

    CmLinkedListTestFill g({2, 4, 4, 7});
    // Here 2 equals the first element but is below the last, 7. It goes in front of the existing
    // 2, so a tie at the head puts the newcomer first, unlike a tie in the middle.
    Item* equalToFirst = new Item(2);
    ASSERT_TRUE(g.list->addSorted(equalToFirst));
    EXPECT_EQ(g.list->at(0), equalToFirst) << "equal to the first (below the last): prepended";
    // The list is now 2, 2, 4, 4, 7. The new 4 passes both equal ones and takes index 4, just
    // before 7.
    Item* equalToMiddle = new Item(4);
    ASSERT_TRUE(g.list->addSorted(equalToMiddle));
    EXPECT_EQ(g.list->at(4), equalToMiddle) << "after the equal middle elements";
    ASSERT_TRUE(g.list->addSorted(new Item(5)));
    ASSERT_TRUE(g.list->addSorted(new Item(9)));
    ASSERT_TRUE(g.list->addSorted(new Item(0)));
    EXPECT_EQ(numbers(*g.list), (std::vector<int32>{0, 2, 2, 4, 4, 4, 5, 7, 9}));
    EXPECT_FALSE(g.list->addSorted(nullptr));

    CmRef<CmLinkedList> empty = cmNew<CmLinkedList>();
    Item three(3);
    EXPECT_TRUE(empty->addSorted(&three));
    // The item lives on the stack and is destroyed before the list, which was declared earlier.
    // Emptying the list here keeps it from holding a pointer to a dead object.
    empty->removeAll();
}

TEST(CmLinkedList, PositionalInsertion)
{
    CmLinkedListTestFill f({1, 2, 3});
    Item* appended = new Item(4);
    EXPECT_TRUE(f.list->insertAt(3, appended)) << "the count appends";
    EXPECT_TRUE(f.list->insertAt(0, new Item(0))) << "0 prepends";
    // Each insertion offered this item is refused, so the reference stays with the test, which
    // gives it up at the end.
    Item* extra = new Item(9);
    // Two insertions have raised the count from 3 to 5, so 5 would still append and 6 is the first
    // index too far.
    EXPECT_FALSE(f.list->insertAt(6, extra)) << "count + 1";
    EXPECT_FALSE(f.list->insertAt(-1, extra));
    EXPECT_TRUE(f.list->insertAt(2, new Item(15)));
    EXPECT_EQ(numbers(*f.list), (std::vector<int32>{0, 1, 15, 2, 3, 4}));

    // Stack items serve as search keys only: the position is found by equality, so a separate Item
    // with the value 2 locates the 2 in the list.
    Item two(2), missing(8);
    EXPECT_TRUE(f.list->insertAfter(&two, new Item(25)));
    EXPECT_TRUE(f.list->insertBefore(&two, new Item(17)));
    Item zero(0), four(4);
    EXPECT_TRUE(f.list->insertBefore(&zero, new Item(-1))) << "before the head";
    EXPECT_TRUE(f.list->insertAfter(&four, new Item(5))) << "after the tail";
    EXPECT_FALSE(f.list->insertAfter(&missing, extra));
    EXPECT_FALSE(f.list->insertBefore(nullptr, extra));
    EXPECT_EQ(numbers(*f.list), (std::vector<int32>{-1, 0, 1, 15, 17, 2, 25, 3, 4, 5}));
    EXPECT_EQ(numbersBackwards(*f.list), (std::vector<int32>{5, 4, 3, 25, 2, 17, 15, 1, 0, -1}));
    EXPECT_TRUE(f.list->add(new Item(6))) << "the tail moved with the insertions";
    EXPECT_EQ(cmtest::numberOf(f.list->at(10)), 6);

    CmIterator* it = f.list->newIterator();
    it->next();
    it->next(); // at 1
    // The iterator stays on 1 through both insertions. Adding 11 behind it leaves its index at 2,
    // and adding 10 in front moves it to 3.
    EXPECT_TRUE(f.list->insertAfterCurrent(*it, new Item(11)));
    EXPECT_TRUE(f.list->insertBeforeCurrent(*it, new Item(10)));
    EXPECT_EQ(f.list->indexOfCurrent(*it), 3);
    EXPECT_EQ(numbers(*f.list), (std::vector<int32>{-1, 0, 10, 1, 11, 15, 17, 2, 25, 3, 4, 5, 6}));
    // Once the walk is over the iterator has no current element, so there is no place to insert at
    // and the index is -1.
    while (!it->done())
        it->next();
    EXPECT_FALSE(f.list->insertAfterCurrent(*it, extra));
    EXPECT_EQ(f.list->indexOfCurrent(*it), -1);
    delete it;
    extra->decRef();
}

// An index or iterator position acts on the first node that holds the object found there.
TEST(CmLinkedList, PositionsOfARepeatedObjectActOnItsFirstNode)
{
    Item a(1), b(2), x(9), y(8);
    CmRef<CmLinkedList> list = cmNew<CmLinkedList>();
    list->add(&a);
    list->add(&b);
    list->add(&a);
    // Index 2 holds a, whose first node is at index 0, so x goes in front of the whole list and
    // not between b and the second a.
    EXPECT_TRUE(list->insertAt(2, &x));
    EXPECT_EQ(numbers(*list), (std::vector<int32>{9, 1, 2, 1}));
    CmIterator* it = list->newIterator();
    // The iterator stands on the last node, yet its index is reported as 1, because that is where
    // a first occurs after x was put in front.
    it->last();
    EXPECT_EQ(list->indexOfCurrent(*it), 1);
    EXPECT_TRUE(list->insertBeforeCurrent(*it, &y));
    EXPECT_EQ(numbers(*list), (std::vector<int32>{9, 8, 1, 2, 1}));
    delete it;
    // Index 4 is the second a, but the node removed is the first one, at index 2: 9, 8, 1, 2, 1
    // becomes 9, 8, 2, 1.
    EXPECT_TRUE(list->removeAt(4));
    EXPECT_EQ(numbers(*list), (std::vector<int32>{9, 8, 2, 1}));
    EXPECT_EQ(numbersBackwards(*list), (std::vector<int32>{1, 2, 8, 9})) << "the tail stayed";
    list->removeAll();
}

TEST(CmLinkedList, RemovalAndHandOver)
{
    int32 alive = cmtest::aliveItems();
    {
        CmLinkedListTestFill f({1, 2, 3, 4});
        Item* first = static_cast<Item*>(f.list->removeFirst());
        EXPECT_EQ(first->value, 1);
        EXPECT_EQ(first->getRefCount(), 1) << "the list's reference passed to the caller";
        // All four items still live: three in the list and the removed one, which lasts until the
        // caller's decRef.
        EXPECT_EQ(cmtest::aliveItems(), alive + 4);
        first->decRef();
        Item* last = static_cast<Item*>(f.list->removeLast());
        EXPECT_EQ(last->value, 4);
        last->decRef();
        EXPECT_EQ(numbersBackwards(*f.list), (std::vector<int32>{3, 2}));
        // Adding right after removeLast shows that the tail moved back to 3; a stale tail would
        // lose the new element or link it to a released node.
        EXPECT_TRUE(f.list->add(new Item(5)));
        EXPECT_EQ(numbers(*f.list), (std::vector<int32>{2, 3, 5}));

        Item equal(3);
        EXPECT_FALSE(f.list->remove(&equal)) << "equal but not identical";
        EXPECT_FALSE(f.list->removeObject(&equal));
        // Removal goes by identity, so the pointer is fetched from the list itself. This takes out
        // 3 and leaves 2, 5, which makes index 1 the tail below.
        EXPECT_TRUE(f.list->removeObject(f.list->at(1)));
        EXPECT_TRUE(f.list->removeAt(1)) << "the tail";
        EXPECT_TRUE(f.list->removeAt(0));
        EXPECT_TRUE(f.list->isEmpty());
        EXPECT_EQ(f.list->removeFirst(), nullptr);
        EXPECT_EQ(f.list->removeLast(), nullptr);
        EXPECT_EQ(f.list->getFirst(), nullptr);
        // Adding to a list that was emptied element by element checks that both ends were reset.
        EXPECT_TRUE(f.list->add(new Item(8)));
        EXPECT_EQ(numbersBackwards(*f.list), std::vector<int32>{8});

        CmIterator* it = f.list->newIterator();
        EXPECT_TRUE(f.list->removeCurrent(*it));
        delete it;
        EXPECT_TRUE(f.list->isEmpty());
    }
    // The count is taken after the inner scope closes, so that the list and the stack item are
    // gone and only leaked items could make a difference.
    EXPECT_EQ(cmtest::aliveItems(), alive);
}

TEST(CmLinkedList, ReplaceAtCountsByTheMode)
{
    CmRef<CmLinkedList> list = cmNew<CmLinkedList>();
    list->setOwnership(CmContainer::kSharesElements);
    CmRef<Item> a = cmNew<Item>(1), b = cmNew<Item>(2);
    list->add(a);
    // One reference belongs to the CmRef and one to the list. Replacing the element gives back the
    // list's reference to a and takes one on b.
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_TRUE(list->replaceAt(0, b));
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 2);
    // Index 1 equals the count. insertAt would append there, but replaceAt needs an existing
    // element.
    EXPECT_FALSE(list->replaceAt(1, a));
    EXPECT_FALSE(list->replaceAt(0, nullptr));

    // The same object again: counted before the old reference goes, so it survives.
    Item* only = new Item(3);
    list->add(only);
    only->decRef(); // the list holds the only reference now
    // The count goes from 1 to 2 and back to 1. Releasing first would take it to 0 and destroy the
    // object before it could be stored again.
    EXPECT_TRUE(list->replaceAt(1, only));
    EXPECT_EQ(only->getRefCount(), 1);
    EXPECT_EQ(cmtest::numberOf(list->at(1)), 3);
}

TEST(CmLinkedList, SearchesAskTheElementsButIndexOfAsksTheArgument)
{
    CmLinkedListTestFill f({1, 2, 2});
    CmLinkedListTestWildcard any;
    // These four searches call isEqual on the elements, and an Item does not accept the wildcard.
    // indexOf calls it on the argument, which accepts the head at once and gives 0.
    EXPECT_EQ(f.list->find(&any), nullptr);
    EXPECT_FALSE(f.list->contains(&any));
    EXPECT_EQ(f.list->occurrences(&any), 0);
    EXPECT_EQ(f.list->findIndex(&any), -1);
    EXPECT_EQ(f.list->indexOf(&any), 0);
    Item two(2);
    EXPECT_EQ(f.list->findIndex(&two), 1);
    EXPECT_EQ(f.list->occurrences(&two), 2);
    EXPECT_TRUE(f.list->containsIdentical(f.items[2]));
}

TEST(CmLinkedList, IteratorStepsBackFromTheHead)
{
    CmLinkedListTestFill f({1, 2, 3});
    CmIterator* it = f.list->newIterator();
    EXPECT_EQ(cmtest::numberOf(it->current()), 1);
    // previous returns the object it is leaving and then steps. From the head it steps off the
    // list, and after that neither next nor previous leads back; only first or last sets a
    // position again.
    EXPECT_EQ(it->previous(), f.items[0]) << "the head's object";
    EXPECT_TRUE(it->done());
    EXPECT_EQ(it->next(), nullptr);
    EXPECT_EQ(it->previous(), nullptr);
    EXPECT_EQ(it->current(), nullptr);
    it->last();
    EXPECT_EQ(it->previous(), f.items[2]);
    EXPECT_EQ(it->current(), f.items[1]);
    it->first();
    EXPECT_EQ(it->next(), f.items[0]);
    delete it;
}

TEST(CmLinkedList, CopiesAndAssignment)
{
    int32 alive = cmtest::aliveItems();
    {
        CmLinkedListTestFill f({1, 2});
        CmLinkedList copy(*f.list);
        EXPECT_EQ(copy.getOwnership(), CmContainer::kOwnsElements);
        EXPECT_EQ(numbers(copy), (std::vector<int32>{1, 2}));
        // Copying an owning list clones its elements, so both lists can release their own items
        // without releasing one twice.
        EXPECT_FALSE(copy.containsIdentical(f.items[0]));
        copy.assign(copy);
        EXPECT_EQ(copy.getCount(), 2) << "assigning itself changes nothing";

        CmRef<CmLinkedList> other = cmNew<CmLinkedList>();
        other->add(f.items[1]);
        // Assignment takes over the source's mode along with its elements: the copy stops owning
        // and now holds the very item that f owns.
        copy.assign(*other);
        EXPECT_EQ(copy.getOwnership(), 0);
        EXPECT_EQ(copy.getCount(), 1);
        EXPECT_EQ(copy.at(0), f.items[1]);
        EXPECT_TRUE(copy.appendAll(*f.list));
        // Appending a list to itself adds just the three elements present at the start, 2, 1, 2,
        // giving six; a walk that followed the growing tail would not end.
        EXPECT_TRUE(copy.appendAll(copy));
        EXPECT_EQ(numbers(copy), (std::vector<int32>{2, 1, 2, 2, 1, 2}));
        EXPECT_TRUE(copy.containsIdentical(f.items[0])) << "never a clone";
        copy.removeAll();
    }
    EXPECT_EQ(cmtest::aliveItems(), alive);
}

TEST(CmStack, PushPopTopAndBottom)
{
    CmRef<CmStack> stack = cmNew<CmStack>();
    stack->setOwnership(CmContainer::kOwnsElements);
    EXPECT_EQ(stack->top(), nullptr);
    EXPECT_EQ(stack->pop(), nullptr);
    for (int32 v : {1, 2, 3})
        EXPECT_TRUE(stack->push(new Item(v)));
    EXPECT_FALSE(stack->push(nullptr));
    EXPECT_EQ(cmtest::numberOf(stack->top()), 3);
    // push works at the head and add at the tail, so mixing them puts 0 beneath 1 although it came
    // last.
    EXPECT_TRUE(stack->add(new Item(0)));
    EXPECT_EQ(numbers(*stack), (std::vector<int32>{3, 2, 1, 0})) << "add puts the object at the bottom";
    CmObject* popped = stack->pop();
    EXPECT_EQ(cmtest::numberOf(popped), 3);
    EXPECT_EQ(popped->getRefCount(), 1);
    popped->decRef();
    CmObject* bottom = stack->removeBottom();
    EXPECT_EQ(cmtest::numberOf(bottom), 0);
    bottom->decRef();
    CmStack copy(*stack);
    EXPECT_EQ(numbers(copy), (std::vector<int32>{2, 1}));
    EXPECT_TRUE(copy.isClass("CmStack"));
    EXPECT_TRUE(copy.isTypeOf("CmLinkedList"));
}

TEST(CmQueue, FirstInFirstOut)
{
    int32 alive = cmtest::aliveItems();
    {
        CmRef<CmQueue> queue = cmNew<CmQueue>();
        queue->setOwnership(CmContainer::kOwnsElements);
        EXPECT_EQ(queue->peek(), nullptr);
        EXPECT_EQ(queue->dequeue(), nullptr);
        EXPECT_TRUE(queue->enqueue(new Item(1)));
        EXPECT_TRUE(queue->enqueue(new Item(2)));
        EXPECT_EQ(cmtest::numberOf(queue->peek()), 1);
        CmObject* front = queue->dequeue();
        EXPECT_EQ(cmtest::numberOf(front), 1);
        EXPECT_EQ(front->getRefCount(), 1) << "handed over with its reference";
        EXPECT_EQ(cmtest::aliveItems(), alive + 2);
        front->decRef();
        EXPECT_EQ(queue->getCount(), 1);
        // clone hands its caller a reference, and adopt takes it over without counting another, so
        // the copy is released with this scope.
        CmRef<CmObject> copy = CmRef<CmObject>::adopt(queue->clone());
        EXPECT_TRUE(copy->isClass("CmQueue"));
        // The front item has been released, which leaves 2 in the queue and its clone in the copy:
        // two items above the starting count.
        EXPECT_EQ(cmtest::aliveItems(), alive + 2);
    }
    EXPECT_EQ(cmtest::aliveItems(), alive);
}

// One walk takes out every element that passes the test, at the head, in the middle and at the tail,
// releases each by the mode and leaves the ends right for the next additions.
TEST(CmLinkedList, RemoveWhereTakesOutEveryMatchInOneWalk)
{
    const struct
    {
        const char* what;
        std::vector<int32> values;
        std::vector<int32> left;
    } cases[] = {
        {"none match", {1, 3, 5}, {1, 3, 5}},
        {"all match", {2, 4, 6}, {}},
        {"head and tail", {2, 1, 3, 4}, {1, 3}},
        {"runs in the middle", {1, 2, 4, 3, 6, 8, 5}, {1, 3, 5}},
        {"empty", {}, {}},
    };
    // The cast relies on the lists below holding nothing but Items.
    auto even = [](CmObject* e) { return static_cast<Item*>(e)->value % 2 == 0; };
    const int32 alive = cmtest::aliveItems();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CmLinkedList singly;
        CmDLinkedList doubly;
        // The casts give both pointers one type, which the braced list needs for the loop to
        // deduce its element type.
        for (CmContainer* list : {static_cast<CmContainer*>(&singly), static_cast<CmContainer*>(&doubly)}) {
            list->setOwnership(CmContainer::kOwnsElements);
            for (int32 v : c.values)
                list->add(new Item(v));
        }
        const int32 matches = int32(c.values.size() - c.left.size());
        EXPECT_EQ(singly.removeWhere(even), matches);
        EXPECT_EQ(doubly.removeWhere(even), matches);
        // Both lists keep their own survivors, hence the factor 2. For "head and tail", 2 and 4 go
        // from each list and 1 and 3 stay, so four items remain alive.
        EXPECT_EQ(cmtest::aliveItems(), alive + 2 * int32(c.left.size())) << "each match released";
        // One addition at each end uses the head and tail that removeWhere left behind. For "all
        // match" the lists are empty by then and must become 7, 9.
        EXPECT_TRUE(singly.add(new Item(9)) && doubly.add(new Item(9)) && singly.prepend(new Item(7)) &&
                    doubly.prepend(new Item(7)));
        std::vector<int32> expected = c.left;
        expected.insert(expected.begin(), 7);
        expected.push_back(9);
        EXPECT_EQ(numbers(singly), expected);
        EXPECT_EQ(numbers(doubly), expected);
        std::vector<int32> backwards(expected.rbegin(), expected.rend());
        // The forward order can be right while the links backwards are wrong, so the doubly linked
        // list is also read from its tail.
        EXPECT_EQ(numbersBackwards(doubly), backwards);
    }
    EXPECT_EQ(cmtest::aliveItems(), alive);
}
