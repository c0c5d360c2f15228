/*
 * Runs one set of tests over two linked list types, so that both keep the same contract, and adds
 * tests for what is checked on CmTSList alone: copying from another container and removal through
 * an out parameter. Helpers read a list forward and backward through its iterator. Reading both
 * ways after a change matters, because a broken link in one direction does not show in the other.
 * A lookup that finds nothing answers the list's spare element, so the tests compare pointers with
 * getSpare() instead of null.
 */
#include "core/containers/CmTArray.h"
#include "core/containers/CmTList.h"
#include "core/containers/CmTSList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class List> std::vector<int32> tListContents(const List& list)
{
    std::vector<int32> out;
    CmTIterator<int32>* it = list.createIterator();
    while (!it->done())
        out.push_back(*it->next());
    delete it;
    return out;
}

template <class List> std::vector<int32> tListBackwards(const List& list)
{
    std::vector<int32> out;
    CmTIterator<int32>* it = list.createIterator();
    // The iterator starts at the head, so it has to be moved to the tail before the walk back.
    it->last();
    while (!it->done())
        out.push_back(*it->previous());
    delete it;
    return out;
}

template <class List> void tListFill(List& list, std::initializer_list<int32> values)
{
    for (int32 v : values)
        EXPECT_TRUE(list.add(v));
}

} // namespace

// The fixture holds nothing; the typed suite needs a class template, and each test gets its list
// type as TypeParam.
template <class List> class CmTListBoth : public ::testing::Test
{
};

typedef ::testing::Types<CmTList<int32>, CmTSList<int32>> CmTListTypes;
TYPED_TEST_SUITE(CmTListBoth, CmTListTypes);

TYPED_TEST(CmTListBoth, AddAccessAndSearch)
{
    TypeParam list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.first(), list.getSpare());
    tListFill(list, {3, 1, 4, 1, 5});
    EXPECT_EQ(list.getCount(), 5);
    EXPECT_EQ(list.getSize(), 5);
    EXPECT_EQ(*list.first(), 3);
    EXPECT_EQ(*list.at(2), 4);
    EXPECT_EQ(list.at(-1), list.getSpare());
    EXPECT_EQ(list.at(5), list.getSpare());
    EXPECT_EQ(list.find(1), list.at(1)) << "the first equal value";
    EXPECT_EQ(list.find(9), list.getSpare());
    EXPECT_TRUE(list.contains(5));
    EXPECT_FALSE(list.contains(9));
    EXPECT_EQ(list.occurrences(1), 2);
    EXPECT_EQ(list.occurrences(9), 0);
    EXPECT_EQ(tListBackwards(list), (std::vector<int32>{5, 1, 4, 1, 3}));
}

TYPED_TEST(CmTListBoth, RemovalKeepsTheLinksConsistent)
{
    TypeParam list;
    tListFill(list, {1, 2, 3, 2, 4});
    EXPECT_TRUE(list.remove(2)) << "only the first node holding it";
    EXPECT_EQ(tListContents(list), (std::vector<int32>{1, 3, 2, 4}));
    EXPECT_FALSE(list.remove(9));
    // The list is now 1 3 2 4, so position 2 is the second of the two equal values.
    EXPECT_TRUE(list.removeAt(2));
    EXPECT_EQ(tListContents(list), (std::vector<int32>{1, 3, 4}));
    EXPECT_EQ(tListBackwards(list), (std::vector<int32>{4, 3, 1}));
    EXPECT_FALSE(list.removeAt(3));
    EXPECT_FALSE(list.removeAt(-1));
    EXPECT_TRUE(list.removeAt(2)) << "the last node";
    EXPECT_EQ(tListBackwards(list), (std::vector<int32>{3, 1}));
    EXPECT_TRUE(list.add(8));
    EXPECT_EQ(tListContents(list), (std::vector<int32>{1, 3, 8})) << "the tail moved back";
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_EQ(tListBackwards(list), (std::vector<int32>{8, 3}));
}

TYPED_TEST(CmTListBoth, EndsOfAOneNodeList)
{
    for (int32 index : {0, -2}) {
        TypeParam list;
        list.add(7);
        // removeAt (0) and removeAt (count - 1) both take the only node.
        EXPECT_TRUE(list.removeAt(index == 0 ? 0 : list.getCount() - 1));
        EXPECT_TRUE(list.isEmpty());
        EXPECT_EQ(list.first(), list.getSpare());
        EXPECT_EQ(tListBackwards(list), std::vector<int32>{});
        // Taking the only node has to reset both ends of the list; the 9 must become head and tail
        // at once, which the two walks check.
        EXPECT_TRUE(list.add(9));
        EXPECT_EQ(tListContents(list), std::vector<int32>{9});
        EXPECT_EQ(tListBackwards(list), std::vector<int32>{9});
    }
}

TYPED_TEST(CmTListBoth, RemoveFirstAndLast)
{
    TypeParam list;
    // An empty list answers 0 here, which a caller cannot tell from a stored 0. Check the count
    // first, or use the form with an out parameter where the list has it.
    EXPECT_EQ(list.removeFirst(), 0) << "the spare's value";
    EXPECT_EQ(list.removeLast(), 0);
    EXPECT_TRUE(list.isEmpty());
    tListFill(list, {1, 2, 3});
    EXPECT_EQ(list.removeFirst(), 1);
    EXPECT_EQ(list.removeLast(), 3);
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.removeLast(), 2);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.removeFirst(), 0);
    list.add(4);
    EXPECT_EQ(tListBackwards(list), std::vector<int32>{4});
}

TYPED_TEST(CmTListBoth, IteratorStepsAndRemoveCurrent)
{
    TypeParam list;
    tListFill(list, {1, 2, 3});
    CmTIterator<int32>* it = list.createIterator();
    // next() answers 1 and moves to 2. previous() then answers 2, the element it stands on, and
    // moves back to 1, so the same value comes twice when the direction turns.
    EXPECT_EQ(*it->next(), 1);
    EXPECT_EQ(*it->current(), 2);
    EXPECT_EQ(*it->previous(), 2);
    EXPECT_EQ(*it->previous(), 1) << "at the head previous answers the head and becomes done";
    EXPECT_TRUE(it->done());
    // Once done, the iterator stays done: stepping or reading answers the spare and does not start
    // again at the head.
    EXPECT_EQ(it->next(), list.getSpare());
    EXPECT_EQ(it->current(), list.getSpare());
    EXPECT_TRUE(it->done());
    // last() makes a finished iterator usable again.
    it->last();
    EXPECT_EQ(*it->current(), 3);
    // Takes the node under the iterator, here the tail 3. The iterator is only deleted afterwards,
    // so nothing here tells where it stands after the removal.
    EXPECT_TRUE(list.removeCurrent(*it));
    EXPECT_EQ(tListContents(list), (std::vector<int32>{1, 2}));
    delete it;

    list.removeAll();
    EXPECT_EQ(list.getCount(), 0);
    it = list.createIterator();
    EXPECT_TRUE(it->done());
    delete it;
}

TYPED_TEST(CmTListBoth, CreateAndAddAll)
{
    TypeParam list;
    tListFill(list, {5, 6});
    // create() answers an empty list of the same element type, without the 5 and 6, and the caller
    // deletes it.
    CmTContainer<int32>* made = list.create();
    EXPECT_TRUE(made->isEmpty());
    made->add(1);
    // The elements go behind the one already there, giving 1 5 6.
    made->addAll(list);
    EXPECT_EQ(made->getCount(), 3);
    EXPECT_EQ(*made->at(2), 6);
    delete made;
}

TEST(CmTSList, CopiesAnyContainerOfTheElementType)
{
    CmTArray<int32> array;
    for (int32 v : {9, 8, 7})
        array.add(v);
    CmTSList<int32> fromArray(array);
    EXPECT_EQ(tListContents(fromArray), (std::vector<int32>{9, 8, 7}));
    CmTSList<int32> copy(fromArray);
    // Growing the copy must leave the source at three elements: the two lists share no nodes.
    copy.add(6);
    EXPECT_EQ(tListContents(copy), (std::vector<int32>{9, 8, 7, 6}));
    EXPECT_EQ(fromArray.getCount(), 3);
    EXPECT_NE(copy.getSpare(), fromArray.getSpare()) << "each list has a spare of its own";
}

TEST(CmTSList, RemovalHandsRecordsBackThroughAnOutParameter)
{
    // The record has equality but no ordering, which is enough for the list to hold it.
    struct Pair
    {
        int32 subject, dependant;
        bool operator==(const Pair& o) const { return subject == o.subject && dependant == o.dependant; }
    };
    CmTSList<Pair> list;
    list.add({1, 10});
    list.add({2, 20});
    list.add({3, 30});
    Pair out{0, 0};
    EXPECT_TRUE(list.removeLast(out));
    EXPECT_EQ(out.subject, 3);
    EXPECT_TRUE(list.removeFirst(out));
    EXPECT_EQ(out.dependant, 10);
    EXPECT_TRUE(list.removeFirst(out));
    EXPECT_EQ(out.subject, 2);
    // No stored record holds -1, so a write to the out parameter by a failed removal would show.
    out = {-1, -1};
    EXPECT_FALSE(list.removeFirst(out));
    EXPECT_FALSE(list.removeLast(out));
    EXPECT_EQ(out.subject, -1) << "untouched when empty";
}
