// The ordered array: sorted insertion and binary search.
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmOrderedArray.h"
#include "core/tests/CmContainerTestSupport.h"

#include <gtest/gtest.h>

using cmtest::Item;
using cmtest::numbers;

namespace {

// Ordered by number, but equal (`isEqual`) only to itself.
class CmOrderedArrayTestKey : public CmObject
{
    CM_CLASS_UNREGISTERED(CmOrderedArrayTestKey, CmObject)
public:
    explicit CmOrderedArrayTestKey(int32 v) : value(v) {}
    int32 compare(const CmObject* other) const override
    {
        int32 v = static_cast<const CmOrderedArrayTestKey*>(other)->value;
        return value < v ? -1 : (value > v ? 1 : 0);
    }
    int32 value;
};

} // namespace

TEST(CmOrderedArray, AddKeepsOrderAndInsertionOrderOfEquals)
{
    CmRef<CmOrderedArray> a = cmNew<CmOrderedArray>();
    a->setOwnership(CmContainer::kOwnsElements);
    Item* firstThree = new Item(3);
    Item* secondThree = new Item(3);
    for (Item* x : {new Item(5), new Item(1), firstThree, secondThree})
        EXPECT_TRUE(a->add(x));
    EXPECT_EQ(numbers(*a), (std::vector<int32>{1, 3, 3, 5}));
    EXPECT_EQ(a->at(1), firstThree);
    EXPECT_EQ(a->at(2), secondThree);
    Item* equalToFirst = new Item(1);
    EXPECT_TRUE(a->add(equalToFirst));
    EXPECT_EQ(a->at(1), equalToFirst) << "after the equal first element";
    EXPECT_FALSE(a->add(nullptr));
    EXPECT_EQ(a->getSize(), 10);

    Item three(3);
    EXPECT_EQ(a->findIndex(&three), 2);
    EXPECT_EQ(a->find(&three), firstThree);
    EXPECT_EQ(a->occurrences(&three), 2);
    EXPECT_TRUE(a->remove(&three)) << "an equal other object removes the element";
    EXPECT_EQ(a->at(2), secondThree);
    EXPECT_FALSE(a->removeIdentical(&three));
    EXPECT_TRUE(a->removeIdentical(secondThree));
    EXPECT_EQ(numbers(*a), (std::vector<int32>{1, 1, 5}));
    EXPECT_FALSE(a->remove(&three));
}

TEST(CmOrderedArray, FindUsesIsEqualBelowThreeAndCompareFromThree)
{
    CmOrderedArrayTestKey k1(1), k2(2), k3(3), probe(2);
    CmRef<CmOrderedArray> a = cmNew<CmOrderedArray>();
    a->add(&k1);
    a->add(&k2);
    EXPECT_FALSE(a->contains(&probe)) << "two elements: isEqual, which is identity here";
    EXPECT_TRUE(a->contains(&k2));
    a->add(&k3);
    EXPECT_TRUE(a->contains(&probe)) << "three elements: compare";
    EXPECT_EQ(a->find(&probe), &k2);
    EXPECT_FALSE(a->remove(&probe)) << "removal still needs isEqual";
    EXPECT_TRUE(a->removeIdentical(&k2));
    a->removeAll();
}

TEST(CmOrderedArray, FindIndexGivesTheFirstOfARun)
{
    CmRef<CmOrderedArray> a = cmNew<CmOrderedArray>();
    a->setOwnership(CmContainer::kOwnsElements);
    for (int32 v : {7, 4, 2, 4, 4})
        a->add(new Item(v));
    EXPECT_EQ(numbers(*a), (std::vector<int32>{2, 4, 4, 4, 7}));
    struct Case
    {
        int32 value, index, insert;
    } cases[] = {{4, 1, 4}, {2, 0, 1}, {7, 4, 5}, {1, -1, 0}, {5, -1, 4}, {8, -1, 5}};
    for (const Case& k : cases) {
        Item probe(k.value);
        EXPECT_EQ(a->findIndex(&probe), k.index) << k.value;
        EXPECT_EQ(a->findInsertPosition(&probe), k.insert) << k.value;
    }
    EXPECT_EQ(a->findIndex(nullptr), -1);
    EXPECT_EQ(a->findInsertPosition(nullptr), -1);
}

TEST(CmOrderedArray, FullArraysAndCopies)
{
    CmRef<CmOrderedArray> fixed = CmRef<CmOrderedArray>::adopt(new CmOrderedArray(2, 0));
    fixed->setOwnership(CmContainer::kOwnsElements);
    EXPECT_TRUE(fixed->add(new Item(2)));
    EXPECT_TRUE(fixed->add(new Item(1)));
    Item probe(0);
    EXPECT_EQ(fixed->findInsertPosition(&probe), -1) << "full";
    Item* extra = new Item(0);
    EXPECT_FALSE(fixed->add(extra));
    extra->decRef();
    EXPECT_EQ(numbers(*fixed), (std::vector<int32>{1, 2}));

    CmRef<CmLinkedList> list = cmNew<CmLinkedList>();
    list->add(fixed->at(1));
    list->add(fixed->at(0));
    CmOrderedArray fromList(*list);
    EXPECT_EQ(fromList.getSize(), 2);
    EXPECT_EQ(fromList.getGrowBy(), 0);
    EXPECT_EQ(numbers(fromList), (std::vector<int32>{1, 2})) << "sorted again";
    EXPECT_FALSE(fromList.add(fixed->at(0)));

    CmOrderedArray copy(*fixed);
    EXPECT_EQ(copy.getOwnership(), CmContainer::kOwnsElements);
    EXPECT_EQ(copy.getSize(), 2);
    EXPECT_FALSE(copy.containsIdentical(fixed->at(0)));
    EXPECT_TRUE(copy.resize(1));
    EXPECT_EQ(numbers(copy), std::vector<int32>{1});
    copy.assign(*fixed);
    EXPECT_EQ(numbers(copy), (std::vector<int32>{1, 2}));

    CmIterator* it = copy.newIterator();
    it->last();
    EXPECT_EQ(copy.indexOfCurrent(*it), 1);
    EXPECT_TRUE(copy.removeCurrent(*it));
    EXPECT_EQ(copy.getCount(), 1);
    delete it;
}
