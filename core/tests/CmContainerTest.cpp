// The generic operations of the container base: searches, copies and the callback walks.
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmDLinkedList.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmOrderedArray.h"
#include "core/tests/CmContainerTestSupport.h"

#include <gtest/gtest.h>

using cmtest::Item;
using cmtest::numbers;

namespace {

// The counter passed through data shows how many elements the walk visited. The cast to Item holds
// because the containers walked here contain nothing else.
bool cmContainerTestIsOdd(CmObject* e, void* data)
{
    ++*static_cast<int32*>(data);
    return static_cast<Item*>(e)->value % 2 != 0;
}

// Over 1, 2, 3, 2 this answers false for the first time at the third element.
bool cmContainerTestCountBelowThree(CmObject* e, void* data)
{
    ++*static_cast<int32*>(data);
    return static_cast<Item*>(e)->value < 3;
}

// Three containers of the same items 1, 2, 3, 2 in mode 1.
struct CmContainerTestFilled
{
    // The three containers are created by their member initializers, before the constructor body
    // runs, so all() can already be used there.
    CmRef<CmLinkedList> list = cmNew<CmLinkedList>();
    CmRef<CmArray> array = cmNew<CmArray>();
    CmRef<CmDLinkedList> dlist = cmNew<CmDLinkedList>();

    CmContainerTestFilled()
    {
        for (CmContainer* c : all()) {
            // The mode is set while the container is empty, so that it takes over the only
            // reference to each new Item and the test need not release them.
            c->setOwnership(CmContainer::kOwnsElements);
            for (int32 v : {1, 2, 3, 2})
                c->add(new Item(v));
        }
    }
    // The pointers are borrowed and stay valid only as long as the fixture lives.
    std::vector<CmContainer*> all() { return {list.get(), array.get(), dlist.get()}; }
};

} // namespace

TEST(CmContainer, NullAndOutOfRangeGiveNeutralAnswers)
{
    CmContainerTestFilled f;
    for (CmContainer* c : f.all()) {
        SCOPED_TRACE(c->getClassName());
        EXPECT_EQ(c->indexOf(nullptr), -1);
        EXPECT_EQ(c->find(nullptr), nullptr);
        // The qualified call names the base class's own version, so that the generic search is
        // checked along with the one the container itself answers with.
        EXPECT_EQ(c->CmContainer::find(nullptr), nullptr);
        EXPECT_FALSE(c->contains(nullptr));
        EXPECT_FALSE(c->containsIdentical(nullptr));
        EXPECT_EQ(c->occurrences(nullptr), 0);
        EXPECT_EQ(c->at(-1), nullptr);
        EXPECT_EQ(c->CmContainer::at(-1), nullptr);
        // The count, 4, is one past the last index and therefore out of range.
        EXPECT_EQ(c->at(c->getCount()), nullptr);
        EXPECT_FALSE(c->remove(nullptr));
        EXPECT_FALSE(c->removeAt(-1));
        EXPECT_FALSE(c->removeAt(c->getCount()));
        EXPECT_EQ(c->getCount(), 4);
    }
}

TEST(CmContainer, SearchesCompareContentsButIdentityIsExact)
{
    CmContainerTestFilled f;
    // These probes are never added to a container; they can match only by their number.
    Item two(2), nine(9);
    for (CmContainer* c : f.all()) {
        SCOPED_TRACE(c->getClassName());
        CmObject* found = c->find(&two);
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found, &two) << "the stored element, not the argument";
        // In 1, 2, 3, 2 the first element equal to 2 stands at index 1.
        EXPECT_EQ(found, c->at(1));
        EXPECT_EQ(c->CmContainer::find(&two), c->at(1));
        EXPECT_TRUE(c->contains(&two));
        EXPECT_TRUE(c->CmContainer::contains(&two));
        EXPECT_FALSE(c->containsIdentical(&two));
        // The second 2 is found as itself, although an equal element stands before it.
        EXPECT_TRUE(c->containsIdentical(c->at(3)));
        EXPECT_TRUE(c->CmContainer::containsIdentical(c->at(3)));
        EXPECT_EQ(c->occurrences(&two), 2);
        EXPECT_EQ(c->CmContainer::occurrences(&two), 2);
        EXPECT_EQ(c->indexOf(&two), 1);
        EXPECT_EQ(c->indexOf(&nine), -1);
        EXPECT_FALSE(c->contains(&nine));
        EXPECT_EQ(c->CmContainer::at(2), c->at(2));
        EXPECT_FALSE(c->remove(&two)) << "removal by object is by identity";
        EXPECT_EQ(c->getCount(), 4);
    }
}

TEST(CmContainer, CopyFromTakesTheSourceModeAndAppends)
{
    struct Case
    {
        int16 sourceMode;
        bool clones;
        int32 extraCount; // references the copy adds to each source element
    } cases[] = {{0, false, 0}, {1, true, 0}, {2, false, 1}};
    // Each run starts with a target in mode 0 that already holds an element, so both the change of
    // mode and the appending can be seen.
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "source mode " << k.sourceMode);
        int32 alive = cmtest::aliveItems();
        CmRef<CmArray> source = cmNew<CmArray>();
        source->setOwnership(k.sourceMode);
        CmRef<Item> a = cmNew<Item>(1), b = cmNew<Item>(2);
        source->add(a);
        source->add(b);
        // In mode 1 the array releases the items when it is destroyed, and so do a and b. Without
        // a second reference each item would be released twice.
        if (k.sourceMode == 1) {
            a->incRef(); // the array took over one reference
            b->incRef();
        }
        CmRef<CmLinkedList> target = cmNew<CmLinkedList>();
        target->add(new Item(0)); // mode 0: the element lives on after the list
        CmObject* first = target->at(0);
        target->copyFrom(*source);
        EXPECT_EQ(target->getOwnership(), k.sourceMode);
        EXPECT_EQ(numbers(*target), (std::vector<int32>{0, 1, 2})) << "appended after what was there";
        EXPECT_EQ(target->containsIdentical(a), !k.clones);
        if (k.clones) {
            // A clone belongs to the list alone and does not inherit the count of its original,
            // which is 2 here.
            EXPECT_EQ(target->at(1)->getRefCount(), 1);
        }
        // In mode 0 only the CmRef counts, which gives 1. In mode 1 the CmRef and the array give
        // 2, and cloning adds nothing. In mode 2 the CmRef, the array and the list give 3.
        EXPECT_EQ(a->getRefCount(), (k.sourceMode == 0 ? 1 : 2) + k.extraCount);
        // Element 0 is taken out before the list is destroyed, because the list now has the
        // source's mode and would release the element by it, while the test releases it itself.
        target->removeFirst();
        first->decRef();
        target = nullptr;
        source = nullptr;
        a = nullptr;
        b = nullptr;
        EXPECT_EQ(cmtest::aliveItems(), alive);
    }
}

TEST(CmContainer, AddAllKeepsTheTargetModeAndRemoveAllOfRemovesByIdentity)
{
    int32 alive = cmtest::aliveItems();
    {
        // The inner block ends the life of all three containers before the final count of living
        // items.
        CmRef<CmArray> source = cmNew<CmArray>();
        source->setOwnership(CmContainer::kOwnsElements);
        for (int32 v : {4, 5})
            source->add(new Item(v));
        CmRef<CmDLinkedList> owning = cmNew<CmDLinkedList>();
        owning->setOwnership(CmContainer::kOwnsElements);
        EXPECT_TRUE(owning->addAll(*source));
        EXPECT_FALSE(owning->containsIdentical(source->at(0))) << "clones in mode 1";
        // Two originals and two clones.
        EXPECT_EQ(cmtest::aliveItems(), alive + 4);

        CmRef<CmLinkedList> sharing = cmNew<CmLinkedList>();
        sharing->setOwnership(CmContainer::kSharesElements);
        EXPECT_TRUE(sharing->addAll(*source));
        EXPECT_EQ(sharing->getOwnership(), CmContainer::kSharesElements);
        // One reference is the array's and one the sharing list's. Once removeAllOf has run, only
        // the array's is left.
        EXPECT_EQ(source->at(1)->getRefCount(), 2);
        EXPECT_TRUE(sharing->removeAllOf(*source));
        EXPECT_TRUE(sharing->isEmpty());
        EXPECT_EQ(source->at(1)->getRefCount(), 1);
        // The answer is true even though no element of the source stands in this list and nothing
        // is removed.
        EXPECT_TRUE(owning->removeAllOf(*source));
        EXPECT_EQ(owning->getCount(), 2) << "clones are other objects";

        // A container copies itself without walking into what it adds.
        owning->addAll(*owning);
        // The two elements present at the start are cloned once each. A walk that followed the
        // growing list would not end.
        EXPECT_EQ(numbers(*owning), (std::vector<int32>{4, 5, 4, 5}));
        owning->copyFrom(*owning);
        // Copying the list into itself doubles it again, from 4 to 8.
        EXPECT_EQ(owning->getCount(), 8);
    }
    EXPECT_EQ(cmtest::aliveItems(), alive);
}

TEST(CmContainer, CallbackWalks)
{
    CmContainerTestFilled f;
    for (CmContainer* c : f.all()) {
        SCOPED_TRACE(c->getClassName());
        int32 calls = 0;
        c->forEach(&cmContainerTestCountBelowThree, &calls);
        // The calls are for 1, 2 and 3; the element 3 is the first that is not below three.
        EXPECT_EQ(calls, 3) << "stops at the first false";

        calls = 0;
        CmObject* first = c->findFirst(&cmContainerTestIsOdd, &calls);
        EXPECT_EQ(first, c->at(0));
        EXPECT_EQ(calls, 1);
        calls = 0;
        CmObject* last = c->findLast(&cmContainerTestIsOdd, &calls);
        EXPECT_EQ(last, c->at(2)) << "walking from the back";
        // From the back, 2 is rejected and 3 is accepted, so two calls are enough.
        EXPECT_EQ(calls, 2);

        int32 limit = 1;
        // The method belongs to Item but is passed as a method of the base class. Calling it
        // through that type is valid only while the elements really are Items.
        CmElementMethod above = static_cast<CmElementMethod>(&Item::isAbove);
        EXPECT_EQ(c->findFirstMethod(above, &limit), c->at(1));
        EXPECT_EQ(c->findLastMethod(above, &limit), c->at(3)) << "the later of two equal matches";
        limit = 9;
        // No value is above 9, and a search without a match answers null.
        EXPECT_EQ(c->findFirstMethod(above, &limit), nullptr);
        EXPECT_EQ(c->findLast(&cmContainerTestCountBelowThree, &calls), c->at(3));
        // The first number counts the calls and the second is the value to stop at, so the walk
        // ends on the 3 after three calls.
        int32 tally[2] = {0, 3};
        c->forEachMethod(static_cast<CmElementMethod>(&Item::tally), tally);
        EXPECT_EQ(tally[0], 3) << "stops at the first false";

        Item two(2);
        // The result is a new list that the caller must release. It is in mode 0, so releasing it
        // leaves the elements to their container.
        CmLinkedList* equal = c->selectEqual(&two);
        EXPECT_EQ(equal->getOwnership(), 0);
        EXPECT_EQ(equal->getCount(), 2);
        EXPECT_EQ(equal->at(0), c->at(1));
        EXPECT_EQ(equal->at(1), c->at(3));
        equal->decRef();

        calls = 0;
        CmLinkedList* odd = c->select(&cmContainerTestIsOdd, &calls);
        EXPECT_EQ(numbers(*odd), (std::vector<int32>{1, 3}));
        // Selecting has to test all four elements, unlike the searches, which stop at a match.
        EXPECT_EQ(calls, 4);
        odd->decRef();
    }
    CmRef<CmArray> empty = cmNew<CmArray>();
    // Even with a null object and an empty container the answer is a list, which still has to be
    // released.
    CmLinkedList* none = empty->selectEqual(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_EQ(none->getOwnership(), 0);
    none->decRef();
}

TEST(CmContainer, ClassRecords)
{
    CmClassRegistry* registry = CmClassRegistry::instance();
    EXPECT_EQ(registry->createObject("CmContainer"), nullptr) << "abstract, no factory";
    ASSERT_NE(registry->findRecord("CmContainer"), nullptr);
    struct Case
    {
        const char* name;
        const char* parent;
    } cases[] = {{"CmLinkedList", "CmContainer"}, {"CmArray", "CmContainer"},     {"CmOrderedArray", "CmContainer"},
                 {"CmDLinkedList", "CmContainer"}, {"CmStack", "CmLinkedList"},   {"CmQueue", "CmLinkedList"},
                 {"CmILinkedList", "CmContainer"}, {"CmIDLinkedList", "CmContainer"}, {"CmDictionary", "CmDLinkedList"},
                 {"CmILink", "CmObject"},          {"CmIDLink", "CmObject"},       {"CmAssociation", "CmObject"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CmClassRecord* record = registry->findRecord(k.name);
        ASSERT_NE(record, nullptr);
        // The direct parent is compared here, so a class hung under a more distant ancestor fails.
        EXPECT_STREQ(record->getParent()->getClassName(), k.parent);
        EXPECT_EQ(record->getVersion(), 0);
        CmRef<CmObject> made = CmRef<CmObject>::adopt(registry->createObject(k.name));
        ASSERT_NE(made.get(), nullptr);
        EXPECT_TRUE(made->isClass(k.name));
        EXPECT_TRUE(made->isTypeOf(k.parent));
        EXPECT_TRUE(made->isTypeOf("CmObject"));
        // The cast answers null for the links and the association, which have no elements or mode
        // to check.
        if (CmContainer* c = cmCast<CmContainer>(made.get())) {
            EXPECT_TRUE(c->isEmpty());
            EXPECT_EQ(c->getOwnership(), 0);
        }
    }
    // An array made through the registry begins with size 0 and a growth step of 10.
    CmRef<CmArray> array = CmRef<CmArray>::adopt(static_cast<CmArray*>(registry->createObject("CmArray")));
    EXPECT_EQ(array->getSize(), 0);
    EXPECT_EQ(array->getGrowBy(), 10);
}
