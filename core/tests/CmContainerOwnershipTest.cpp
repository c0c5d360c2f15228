// Ownership modes 0, 1 and 2 across every object container: insertion, removal, copy and destruction,
// with elements that count how many of them are alive.
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmDLinkedList.h"
#include "core/containers/CmIDLinkedList.h"
#include "core/containers/CmILinkedList.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmOrderedArray.h"
#include "core/containers/CmQueue.h"
#include "core/containers/CmStack.h"
#include "core/tests/CmContainerTestSupport.h"

#include <gtest/gtest.h>

// Bundles a container, the element type it can hold and the intrusive flag into one type, because
// a typed test receives a single type parameter per run.
template <class C, class E, bool Intrusive = false> struct CmOwnershipKind
{
    typedef C Container;
    typedef E Element;
    static const bool intrusive = Intrusive;
};

template <class Kind> class CmContainerOwnership : public ::testing::Test
{
};

// The intrusive lists are paired with DLinkItem and LinkItem, which derive from the link classes,
// since such a list chains its elements through the elements themselves. The other containers hold
// plain Items.
typedef ::testing::Types<CmOwnershipKind<CmLinkedList, cmtest::Item>, CmOwnershipKind<CmArray, cmtest::Item>,
                         CmOwnershipKind<CmOrderedArray, cmtest::Item>, CmOwnershipKind<CmDLinkedList, cmtest::Item>,
                         CmOwnershipKind<CmStack, cmtest::Item>, CmOwnershipKind<CmQueue, cmtest::Item>,
                         CmOwnershipKind<CmIDLinkedList, cmtest::DLinkItem, true>,
                         CmOwnershipKind<CmILinkedList, cmtest::LinkItem, true>>
    CmOwnershipKinds;
TYPED_TEST_SUITE(CmContainerOwnership, CmOwnershipKinds);

TYPED_TEST(CmContainerOwnership, InsertRemoveCopyDestroyInEveryMode)
{
    typedef typename TypeParam::Container Container;
    typedef typename TypeParam::Element Element;
    using cmtest::aliveItems;
    using cmtest::numbers;

    for (int16 mode : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        // Counts are compared with this starting value, so elements that are alive elsewhere do
        // not disturb the checks.
        const int32 alive = aliveItems();
        Container* c = new Container();
        c->setOwnership(mode);
        Element* e[4];
        for (int32 i = 0; i < 4; ++i) {
            e[i] = new Element(i + 1);
            ASSERT_TRUE(c->add(e[i]));
        }
        const int32 held = mode == 2 ? 2 : 1; // the caller's reference, and the container's in mode 2
        for (Element* x : e)
            EXPECT_EQ(x->getRefCount(), held);
        EXPECT_EQ(c->getCount(), 4);
        EXPECT_FALSE(c->add(nullptr));

        // Removal by identity releases by the mode.
        ASSERT_TRUE(c->remove(e[0]));
        // Four elements exist, and in mode 1 the removal deletes one, which leaves 3. From here on
        // e[0] dangles in mode 1, so it may be read only in the other modes.
        EXPECT_EQ(aliveItems(), alive + (mode == 1 ? 3 : 4));
        if (mode != 1) {
            EXPECT_EQ(e[0]->getRefCount(), 1);
            EXPECT_FALSE(c->containsIdentical(e[0]));
        }
        // Index 0 now holds e[1], because e[0] is gone; what stays is 3, 4.
        ASSERT_TRUE(c->removeAt(0));
        EXPECT_EQ(aliveItems(), alive + (mode == 1 ? 2 : 4));
        EXPECT_EQ(numbers(*c), (std::vector<int32>{3, 4}));

        // The copy takes the mode: clones in mode 1, the same objects counted once more in mode 2.
        CmContainer* copy = cmCast<CmContainer>(c->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->isClass(c->getClassName()));
        EXPECT_EQ(copy->getOwnership(), mode);
        EXPECT_EQ(copy->getRefCount(), 1);
        // An intrusive list can share an element only by taking its link, and that link is still
        // in use by the source. Clones bring links of their own, so mode 1 copies in full.
        const bool sharesLinks = TypeParam::intrusive && mode != 1;
        if (sharesLinks) {
            EXPECT_TRUE(copy->isEmpty()) << "the links stand in the source: a link cannot stand in two lists";
        } else {
            EXPECT_EQ(numbers(*copy), (std::vector<int32>{3, 4}));
        }
        if (mode == 1) {
            // Two elements left in the source plus their two clones make 4.
            EXPECT_EQ(aliveItems(), alive + 4) << "clones";
            EXPECT_FALSE(copy->containsIdentical(e[2]));
            EXPECT_EQ(copy->at(0)->getRefCount(), 1);
        } else if (mode == 2 && !sharesLinks) {
            // Three references: the caller's, the source's and the copy's.
            EXPECT_EQ(e[2]->getRefCount(), 3);
            EXPECT_TRUE(copy->containsIdentical(e[2]));
        } else {
            // Reached in mode 0 by every container and in mode 2 by the intrusive lists, whose
            // empty copy must not have raised a count.
            EXPECT_EQ(aliveItems(), alive + 4) << "no clones";
            EXPECT_EQ(e[2]->getRefCount(), held);
        }
        EXPECT_EQ(numbers(*c), (std::vector<int32>{3, 4})) << "the source is untouched";
        copy->decRef();
        // The copy held the only reference to itself, so it is destroyed here. In mode 1 its two
        // clones go with it and the source's two elements remain; in the other modes all four
        // elements stay alive.
        EXPECT_EQ(aliveItems(), alive + (mode == 1 ? 2 : 4));
        if (mode != 1) {
            EXPECT_EQ(e[2]->getRefCount(), held);
        }

        // Destruction releases what is left by the mode.
        c->decRef();
        EXPECT_EQ(aliveItems(), alive + (mode == 1 ? 0 : 4));
        // In mode 1 the container has deleted the elements, and touching them would be an error.
        // In modes 0 and 2 the caller still holds the creation reference of all four, including
        // the two removed earlier.
        if (mode != 1)
            for (Element* x : e) {
                EXPECT_EQ(x->getRefCount(), 1);
                x->decRef();
            }
        EXPECT_EQ(aliveItems(), alive) << "nothing leaked, nothing released twice";
    }
}

// An intrusive list made from a container that is no intrusive list takes the links themselves in modes 0
// and 2 (counted once more in mode 2) and clones in mode 1, through the constructor, `assign` and `addAll`.
template <class Kind> class CmIntrusiveListCopy : public ::testing::Test
{
};

typedef ::testing::Types<CmOwnershipKind<CmIDLinkedList, cmtest::DLinkItem, true>,
                         CmOwnershipKind<CmILinkedList, cmtest::LinkItem, true>>
    CmIntrusiveKinds;
TYPED_TEST_SUITE(CmIntrusiveListCopy, CmIntrusiveKinds);

TYPED_TEST(CmIntrusiveListCopy, TakesTheLinksOfOtherContainers)
{
    typedef typename TypeParam::Container Container;
    typedef typename TypeParam::Element Element;
    using cmtest::aliveItems;
    using cmtest::numbers;

    // The source is an array, so the links of its elements are free and a list can take them,
    // unlike in a copy from one intrusive list to another.
    for (int16 mode : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        const int32 alive = aliveItems();
        CmRef<CmArray> source = cmNew<CmArray>();
        source->setOwnership(mode);
        Element* e[2] = {new Element(1), new Element(2)};
        for (Element* x : e)
            source->add(x);
        for (int32 way = 0; way < 3; ++way) {
            SCOPED_TRACE(::testing::Message() << "way " << way);
            CmRef<Container> copy;
            if (way == 0) {
                // The new list starts with one reference, which adopt takes over without counting
                // again.
                copy = CmRef<Container>::adopt(new Container(*source));
            } else if (way == 1) {
                copy = cmNew<Container>();
                // No mode is set before this, as assign takes the mode of the source.
                copy->assign(*source);
            } else {
                copy = cmNew<Container>();
                // addAll works by the mode of the target, so the mode has to be set before the
                // elements are added.
                copy->setOwnership(mode);
                EXPECT_TRUE(copy->addAll(*source));
            }
            EXPECT_EQ(copy->getOwnership(), mode);
            EXPECT_EQ(numbers(*copy), (std::vector<int32>{1, 2}));
            EXPECT_EQ(copy->containsIdentical(e[0]), mode != 1);
            // In mode 1 there are two originals and two clones; otherwise the list holds the two
            // originals themselves.
            EXPECT_EQ(aliveItems(), alive + (mode == 1 ? 4 : 2));
            if (mode == 2) {
                EXPECT_EQ(e[0]->getRefCount(), 3) << "the caller's, the array's and the list's";
            }
            // The list must be gone before the next way starts, because the same two elements are
            // then linked into a new list.
            copy = nullptr;
            EXPECT_EQ(aliveItems(), alive + 2);
            EXPECT_EQ(e[0]->getRefCount(), mode == 2 ? 2 : 1);
            EXPECT_EQ(numbers(*source), (std::vector<int32>{1, 2})) << "the source is untouched";
        }
        // The array goes first: in mode 1 it deletes the elements, in mode 2 it gives back its own
        // references, and the caller's references are released after it.
        source = nullptr;
        if (mode != 1)
            for (Element* x : e)
                x->decRef();
        EXPECT_EQ(aliveItems(), alive);
    }
}

TYPED_TEST(CmContainerOwnership, RemoveAllAndReuse)
{
    typedef typename TypeParam::Container Container;
    typedef typename TypeParam::Element Element;
    using cmtest::aliveItems;

    for (int16 mode : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        const int32 alive = aliveItems();
        CmRef<Container> c = cmNew<Container>();
        c->setOwnership(mode);
        std::vector<Element*> kept;
        for (int32 i = 0; i < 5; ++i) {
            Element* x = new Element(i);
            c->add(x);
            // Only elements that outlive removeAll are remembered; in mode 1 the pointers would
            // dangle.
            if (mode != 1)
                kept.push_back(x);
        }
        c->removeAll();
        EXPECT_TRUE(c->isEmpty());
        EXPECT_EQ(c->getCount(), 0);
        // An index that was valid before removeAll must answer null and not a stale element.
        EXPECT_EQ(c->at(0), nullptr);
        EXPECT_EQ(aliveItems(), alive + (mode == 1 ? 0 : 5));
        for (Element* x : kept)
            EXPECT_EQ(x->getRefCount(), 1);
        // The emptied container takes new elements again.
        Element* again = new Element(7);
        EXPECT_TRUE(c->add(again));
        EXPECT_EQ(c->getCount(), 1);
        EXPECT_EQ(c->at(0), again);
        // Destroys the container and releases the new element by the mode: it is deleted in mode
        // 1, while in modes 0 and 2 the caller's reference is left and is given back next.
        c = nullptr;
        if (mode != 1)
            again->decRef();
        for (Element* x : kept)
            x->decRef();
        EXPECT_EQ(aliveItems(), alive);
    }
}
