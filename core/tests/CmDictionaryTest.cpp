// Associations and the list dictionary: keyed operations and what each ownership mode does to keys,
// values and associations.
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmDictionary.h"
#include "core/containers/CmLinkedList.h"
#include "core/tests/CmContainerTestSupport.h"

#include <gtest/gtest.h>

using cmtest::Item;

namespace {

// Keys 1..n with values 10..10n, inserted into a dictionary of the given mode. In modes 0 and 2 the
// fixture keeps its own references; in mode 1 the dictionary takes them over.
struct CmDictionaryTestFill
{
    // The fixture has no destructor, so in modes 0 and 2 a test has to call releaseOwn itself or
    // the items leak.
    CmRef<CmDictionary> dict = cmNew<CmDictionary>();
    // Plain pointers that count nothing. In mode 1 they dangle as soon as the dictionary drops the
    // entry, so tests read them afterwards only in the other modes.
    std::vector<Item*> keys, values;
    CmDictionaryTestFill(int16 mode, int32 n)
    {
        // Set before the first insert, because the mode decides what insert does with the
        // references: 0 counts nothing, 1 takes over the caller's, 2 adds one of its own.
        dict->setOwnership(mode);
        for (int32 i = 1; i <= n; ++i) {
            keys.push_back(new Item(i));
            values.push_back(new Item(10 * i));
            EXPECT_TRUE(dict->insert(keys.back(), values.back()));
        }
    }
    // Gives back the fixture's references (modes 0 and 2).
    void releaseOwn()
    {
        // Call this after the dictionary has let go of its entries. In mode 0 it holds uncounted
        // pointers, which would otherwise outlive the items.
        for (Item* x : keys)
            x->decRef();
        for (Item* x : values)
            x->decRef();
    }
};

} // namespace

TEST(CmAssociation, ComparesByKey)
{
    // Items on the stack work here because an association neither counts nor releases its key and
    // value.
    Item k1(1), k2(2), v(5);
    CmAssociation a(&k1, &v), b(&k2, nullptr), probe(&k1, nullptr), keyless;
    EXPECT_TRUE(a.isEqual(&probe));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_LT(a.compare(&b), 0);
    EXPECT_GT(b.compare(&a), 0);
    // The probe has no value while a has one, so the value plays no part in the comparison. This
    // is what lets a dictionary search with a key alone.
    EXPECT_EQ(a.compare(&probe), 0);
    EXPECT_EQ(keyless.compare(&a), -1) << "no key";
    EXPECT_FALSE(keyless.isEqual(&a));
    EXPECT_EQ(a.compare(&k1), -1) << "not an association";
    EXPECT_FALSE(a.isEqual(&k1));
    EXPECT_FALSE(a.isEqual(nullptr));
    EXPECT_EQ(a.compare(nullptr), -1);
    // The hash comes from the key, so associations that compare equal also hash alike.
    EXPECT_EQ(a.hash(7), k1.hash(7));
    // Without a key there is nothing to ask for a hash, yet the result must still lie between 0
    // and 12 for a size of 13.
    int32 h = keyless.hash(13);
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 13);
}

TEST(CmAssociation, CopiesCloneKeyAndValue)
{
    Item k(1), v(2);
    int32 alive = cmtest::aliveItems();
    CmAssociation a(&k, &v);
    CmRef<CmObject> copy = CmRef<CmObject>::adopt(a.clone());
    CmAssociation* c = cmCast<CmAssociation>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->getKey(), &k);
    EXPECT_TRUE(c->getKey()->isEqual(&k));
    EXPECT_EQ(cmtest::numberOf(c->getValue()), 2);
    // k and v were counted before alive was read, so the two extra items are the clones.
    EXPECT_EQ(cmtest::aliveItems(), alive + 2);
    // Kept because assigning the empty association overwrites both pointers without releasing
    // them; these are then the only way to reach the clones.
    CmObject* clonedKey = c->getKey();
    CmObject* clonedValue = c->getValue();
    CmAssociation empty;
    c->assign(empty);
    EXPECT_EQ(c->getKey(), nullptr) << "null stays null";
    c->assign(*c);
    clonedKey->decRef(); // the association never releases what it holds
    clonedValue->decRef();
    EXPECT_EQ(cmtest::aliveItems(), alive);
}

TEST(CmDictionary, KeyedOperations)
{
    // Mode 0 leaves the counts of keys and values alone, so the stack items below can go in as
    // well.
    CmDictionaryTestFill f(0, 3);
    Item two(2), nine(9), twenty(20);
    EXPECT_FALSE(f.dict->insert(&two, &nine)) << "an equal key is present";
    EXPECT_EQ(f.dict->getCount(), 3);
    EXPECT_EQ(f.dict->find(&two), f.keys[1]) << "the stored key, not the value";
    EXPECT_EQ(f.dict->lookup(&two), f.values[1]);
    EXPECT_EQ(f.dict->lookup(&nine), nullptr);
    EXPECT_TRUE(f.dict->contains(&two));
    EXPECT_FALSE(f.dict->contains(&nine));
    EXPECT_EQ(f.dict->occurrences(&two), 1);
    EXPECT_EQ(f.dict->occurrences(nullptr), 0);
    // Searches by equality of the value: twenty is another object than the stored value 20, yet it
    // leads to key 2.
    EXPECT_EQ(f.dict->keyOf(&twenty), f.keys[1]);
    EXPECT_EQ(f.dict->keyOf(&nine), nullptr);
    CmAssociation* found = f.dict->findAssociation(&two);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getValue(), f.values[1]);
    // Entries keep the order of insertion and the index starts at 0, so key 2 is at 1.
    EXPECT_EQ(f.dict->at(1), found);
    EXPECT_EQ(f.dict->findAssociation(nullptr), nullptr);
    EXPECT_FALSE(f.dict->insert(nullptr, &nine));

    // keyOf skips entries without a value.
    EXPECT_TRUE(f.dict->replaceValue(&two, nullptr));
    Item zero(0);
    EXPECT_TRUE(f.dict->insert(&zero, nullptr));
    // Key 2 has just lost its 20 and key 0 never had a value, so the search passes two entries
    // with null and finds nothing.
    EXPECT_EQ(f.dict->keyOf(&twenty), nullptr);
    // Replacing needs an existing key; a missing one is refused, not inserted.
    EXPECT_FALSE(f.dict->replaceValue(&nine, &twenty));

    // add takes associations with a new key only.
    EXPECT_FALSE(f.dict->add(&two)) << "not an association";
    CmAssociation* duplicate = new CmAssociation(&two, nullptr);
    EXPECT_FALSE(f.dict->add(duplicate));
    // A refused add takes no reference, so the caller still has to release the association.
    duplicate->decRef();
    CmAssociation* keyless = new CmAssociation();
    EXPECT_FALSE(f.dict->add(keyless));
    keyless->decRef();
    // No decRef follows, since an accepted association now belongs to the dictionary.
    EXPECT_TRUE(f.dict->add(new CmAssociation(&nine, &twenty)));
    EXPECT_EQ(f.dict->lookup(&nine), &twenty);

    EXPECT_TRUE(f.dict->remove(&nine));
    EXPECT_TRUE(f.dict->remove(&zero));
    EXPECT_FALSE(f.dict->remove(&zero));
    // Five entries, with keys 1, 2, 3, 0 and 9, less the two removed.
    EXPECT_EQ(f.dict->getCount(), 3);
    // The dictionary goes first, while the items its entries point to still exist.
    f.dict = nullptr;
    f.releaseOwn();
}

TEST(CmDictionary, EveryModeReleasesKeysValuesAndAssociationsOnce)
{
    for (int16 mode : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        Item one(1), four(4); // probes
        int32 alive = cmtest::aliveItems();
        {
            CmDictionaryTestFill f(mode, 4);
            // In mode 2 the fixture and the dictionary hold one reference each. In the other modes
            // there is a single one, the fixture's in mode 0 and the dictionary's in mode 1.
            const int32 held = mode == 2 ? 2 : 1;
            EXPECT_EQ(f.keys[0]->getRefCount(), held);
            EXPECT_EQ(f.values[0]->getRefCount(), held);
            // Taken from key 4, the entry that outlasts the three removals below.
            CmAssociation* association = f.dict->findAssociation(f.keys[3]);
            association->incRef(); // to see the dictionary give its reference back
            EXPECT_EQ(association->getRefCount(), 2);

            // Removal by key, by index and by iterator release the entry the same way.
            EXPECT_TRUE(f.dict->remove(&one));
            // Key 1 is already gone, so index 0 is key 2. The new iterator then stands on key 3,
            // which leaves only key 4.
            EXPECT_TRUE(f.dict->removeAt(0));
            CmIterator* it = f.dict->newIterator();
            EXPECT_TRUE(f.dict->removeCurrent(*it));
            delete it;
            EXPECT_EQ(f.dict->getCount(), 1);
            if (mode == 1) {
                // Four pairs make 8 items; three removed pairs took 6 with them, and key 4 and its
                // value remain.
                EXPECT_EQ(cmtest::aliveItems(), alive + 2) << "keys and values of removed entries released";
            } else {
                // All 8 are still alive, held by the fixture, though the dictionary has dropped
                // three entries.
                EXPECT_EQ(cmtest::aliveItems(), alive + 8);
                EXPECT_EQ(f.keys[0]->getRefCount(), 1);
                EXPECT_EQ(f.values[2]->getRefCount(), 1);
            }

            // Replacing a value counts the new one and releases the old one by the mode.
            Item* replacement = new Item(99);
            EXPECT_TRUE(f.dict->replaceValue(&four, replacement));
            EXPECT_EQ(replacement->getRefCount(), mode == 2 ? 2 : 1);
            if (mode != 1) {
                // Not checked in mode 1, where replacing destroyed the old value and the pointer
                // no longer leads to an item.
                EXPECT_EQ(f.values[3]->getRefCount(), 1);
            }

            f.dict->removeAll();
            EXPECT_TRUE(f.dict->isEmpty());
            EXPECT_EQ(f.dict->getOwnership(), mode) << "the mode stays";
            EXPECT_EQ(association->getRefCount(), 1) << "the dictionary released its association";
            association->decRef();
            if (mode == 1) {
                EXPECT_EQ(cmtest::aliveItems(), alive);
            } else {
                EXPECT_EQ(replacement->getRefCount(), 1);
                // The replacement is not in the fixture's lists and needs its own release. The
                // value it displaced is still listed, so releaseOwn covers that one.
                replacement->decRef();
                f.releaseOwn();
            }
        }
        EXPECT_EQ(cmtest::aliveItems(), alive);
    }
}

TEST(CmDictionary, AddInModeTwoCountsAssociationKeyAndValue)
{
    int32 alive = cmtest::aliveItems();
    {
        CmRef<CmDictionary> dict = cmNew<CmDictionary>();
        dict->setOwnership(CmContainer::kSharesElements);
        CmRef<Item> key = cmNew<Item>(1), value = cmNew<Item>(2);
        CmRef<CmAssociation> association = cmNew<CmAssociation>(key.get(), value.get());
        EXPECT_TRUE(dict->add(association));
        // One reference is the test's and one the dictionary's. Key and value are counted by the
        // dictionary, as an association alone would count neither.
        EXPECT_EQ(association->getRefCount(), 2);
        EXPECT_EQ(key->getRefCount(), 2);
        EXPECT_EQ(value->getRefCount(), 2);
        // Destroying the dictionary must undo all three increments, taking each count from 2 back
        // to 1.
        dict = nullptr;
        EXPECT_EQ(association->getRefCount(), 1);
        EXPECT_EQ(key->getRefCount(), 1);
        EXPECT_EQ(value->getRefCount(), 1);
    }
    EXPECT_EQ(cmtest::aliveItems(), alive);
}

TEST(CmDictionary, CopiesOwnTheirAssociations)
{
    for (int16 mode : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        int32 alive = cmtest::aliveItems();
        {
            CmDictionaryTestFill f(mode, 2);
            CmDictionary* copy = static_cast<CmDictionary*>(f.dict->clone());
            EXPECT_EQ(copy->getOwnership(), mode);
            EXPECT_EQ(copy->getCount(), 2);
            EXPECT_NE(copy->at(0), f.dict->at(0)) << "an association of its own";
            Item two(2);
            EXPECT_EQ(cmtest::numberOf(copy->lookup(&two)), 20);
            // In mode 1 both dictionaries release their keys, so sharing one would release it
            // twice; the copy needs clones. In the other modes both point to the same key.
            EXPECT_EQ(copy->find(&two) == f.keys[1], mode != 1) << "clones of keys in mode 1";
            if (mode == 2) {
                // The fixture, the original dictionary and the copy each hold one.
                EXPECT_EQ(f.keys[1]->getRefCount(), 3);
            }

            // Copying into a dictionary that has the key already keeps the entry there.
            CmRef<CmDictionary> other = cmNew<CmDictionary>();
            other->setOwnership(mode);
            Item* key = new Item(2);
            Item* value = new Item(7);
            other->insert(key, value);
            // Key 1 is new and goes in, key 2 is skipped. That gives 2 entries, and key 2 keeps
            // its 7 instead of taking the 20.
            other->addAll(*f.dict);
            EXPECT_EQ(other->getCount(), 2);
            EXPECT_EQ(cmtest::numberOf(other->lookup(&two)), 7);
            other = nullptr;
            if (mode != 1) {
                key->decRef();
                value->decRef();
            }

            // Both dictionaries go before the fixture's items do. In mode 1 they were the last
            // owners, which is why releaseOwn is left out then.
            copy->decRef();
            f.dict = nullptr;
            if (mode != 1)
                f.releaseOwn();
        }
        // Would also reveal clones made for the skipped key 2 and never released.
        EXPECT_EQ(cmtest::aliveItems(), alive);
    }
}

TEST(CmDictionary, ClassAndFactory)
{
    CmRef<CmObject> made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmDictionary"));
    ASSERT_NE(made.get(), nullptr);
    EXPECT_TRUE(made->isTypeOf("CmDLinkedList"));
    EXPECT_TRUE(made->isTypeOf("CmContainer"));
    CmDictionary* dict = cmCast<CmDictionary>(made.get());
    ASSERT_NE(dict, nullptr);
    // A dictionary from the class registry starts in mode 0, so without a call to setOwnership it
    // releases neither keys nor values.
    EXPECT_EQ(dict->getOwnership(), 0);
    EXPECT_TRUE(dict->isEmpty());
}
