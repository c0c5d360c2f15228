// The object B-tree: node shapes after insertions and removals, the structural invariants under long
// random runs in several orders, equal elements, the iterator, ownership modes; and the B-tree dictionary.
#include "core/CmRef.h"
#include "core/containers/CmBTree.h"
#include "core/containers/CmBTreeDictionary.h"
#include "core/CmString.h"
#include "core/tests/CmArchiveTestSupport.h"
#include "core/tests/CmContainerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

using cmtest::Item;
using cmtest::numbers;
using cmtest::numbersBackwards;

namespace {

// A node's numbers: "[1 2]".
std::string cmBTreeTestNode(const CmBTreeNode* n)
{
    // Reads just the first count slots, so whatever lies beyond them never shows in a shape;
    // cmBTreeTestCheck tests those slots instead. A node without keys would print as "[]".
    std::string s = "[";
    for (int32 i = 0; i < n->count; ++i)
        s += (i ? " " : "") + std::to_string(cmtest::numberOf(n->keys[i]));
    return s + "]";
}

// The tree level by level, levels separated by " / ": "[2 4] / [1][3][5]".
std::string cmBTreeTestShape(const CmBTree& tree)
{
    // Walks breadth first: level holds the nodes of one depth and below gathers their children
    // from left to right. An empty tree puts nothing into level, so its shape is the empty string.
    std::string out;
    std::vector<const CmBTreeNode*> level;
    if (tree.getRoot())
        level.push_back(tree.getRoot());
    while (!level.empty()) {
        if (!out.empty())
            out += " / ";
        std::vector<const CmBTreeNode*> below;
        for (const CmBTreeNode* n : level) {
            out += cmBTreeTestNode(n);
            // A node with count keys has count + 1 child slots, hence the <=. On leaves these are
            // null, so below stays empty and ends the outer loop.
            for (int32 i = 0; i <= n->count; ++i)
                if (n->children[i])
                    below.push_back(n->children[i]);
        }
        level = below;
    }
    return out;
}

// Checks every invariant of the tree; answers the number of elements found.
int32 cmBTreeTestCheck(const CmBTree& tree, const CmBTreeNode* n, const CmBTreeNode* parent, int32 depth,
                       int32& leafDepth)
{
    // Recursive: checks one node, then its subtrees. The EXPECT macros do not stop the run, so one
    // broken node can report several failures.
    const int32 m = tree.getOrder();
    EXPECT_EQ(n->parent, parent);
    EXPECT_LE(n->count, m - 1);
    // Bounds by order m: order 3 allows 1 to 2 keys in a node, order 4 allows 1 to 3, order 9
    // allows 4 to 8. The root is exempt from the lower bound because a root split leaves it a
    // single key.
    if (parent)
        EXPECT_GE(n->count, (m - 1) / 2);
    else
        EXPECT_GE(n->count, 1);
    // Neighbours may compare equal, since the plain tree accepts duplicates; a strict test would
    // fail on them.
    for (int32 i = 1; i < n->count; ++i)
        EXPECT_LE(n->keys[i - 1]->compare(n->keys[i]), 0);
    // A node has at least m key slots and m + 1 child slots, one more of each than it may use at
    // rest. Slots past the used ones must be null, so a removal that shifts keys or children has
    // to clear the slot it vacates.
    for (int32 i = n->count; i < m; ++i)
        EXPECT_EQ(n->keys[i], nullptr);
    for (int32 i = n->count + 1; i <= m; ++i)
        EXPECT_EQ(n->children[i], nullptr);
    int32 found = n->count;
    const bool leaf = n->children[0] == nullptr;
    // leafDepth is shared by reference across the whole recursion: the first leaf reached stores
    // its depth, and the later ones are compared with it.
    if (leaf) {
        if (leafDepth < 0)
            leafDepth = depth;
        EXPECT_EQ(depth, leafDepth) << "all leaves at one depth";
    }
    // Children come all or none: if the first slot is null the others must be too, otherwise each
    // of the count + 1 slots must hold a node. The null test before the recursion keeps a failed
    // expectation from ending in a crash.
    for (int32 i = 0; i <= n->count; ++i) {
        EXPECT_EQ(n->children[i] == nullptr, leaf);
        if (n->children[i])
            found += cmBTreeTestCheck(tree, n->children[i], n, depth + 1, leafDepth);
    }
    return found;
}

void cmBTreeTestCheck(const CmBTree& tree)
{
    // -1 means that no leaf has been met. The root is passed as depth 1, so after the descent
    // leafDepth equals the tree's height and can be compared with height() below.
    int32 leafDepth = -1;
    int32 found = tree.getRoot() ? cmBTreeTestCheck(tree, tree.getRoot(), nullptr, 1, leafDepth) : 0;
    EXPECT_EQ(found, tree.getCount());
    // The structure was checked through the nodes; the two walks now check the iterator against
    // it. The backward walk, once reversed, must give the same numbers, duplicates included.
    std::vector<int32> walk = numbers(tree);
    EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end()));
    std::vector<int32> back = numbersBackwards(tree);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walk, back);
    EXPECT_EQ(tree.height(), leafDepth < 0 ? 0 : leafDepth);
}

// Fills a mode-1 tree with the numbers given.
void cmBTreeTestFill(CmBTree& tree, std::initializer_list<int32> values)
{
    // Nothing else keeps the new items, so the tree must own its elements or they leak. A failing
    // ASSERT here leaves just this helper, not the test that called it.
    for (int32 v : values)
        ASSERT_TRUE(tree.add(new Item(v)));
}

} // namespace

TEST(CmBTree, OrderBelowThreeIsRaised)
{
    // Order 3 is the floor: 0, 1 and 2 are raised to it without an error, while 7 is kept. The
    // registry's object, made without an order, ends up at 3 as well.
    for (int32 order : {0, 1, 2, 3})
        EXPECT_EQ(CmBTree(order).getOrder(), 3);
    EXPECT_EQ(CmBTree(7).getOrder(), 7);
    CmRef<CmObject> made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmBTree"));
    ASSERT_TRUE(made);
    EXPECT_EQ(static_cast<CmBTree*>(made.get())->getOrder(), 3);
    EXPECT_TRUE(made->isTypeOf("CmContainer"));
    CmRef<CmObject> dict = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmBTreeDictionary"));
    ASSERT_TRUE(dict);
    EXPECT_TRUE(dict->isTypeOf("CmBTree"));
}

TEST(CmBTree, ShapesOfOrderThree)
{
    // The default order is 3, so a node holds at most two keys and the third one forces a split.
    CmBTree tree;
    tree.setOwnership(CmContainer::kOwnsElements);
    EXPECT_EQ(tree.height(), 0);
    EXPECT_EQ(cmBTreeTestShape(tree), "");
    cmBTreeTestFill(tree, {1, 2});
    EXPECT_EQ(cmBTreeTestShape(tree), "[1 2]");
    EXPECT_EQ(tree.height(), 1);
    // The leaf would become [1 2 3]; its middle key 2 moves up into a new root and the height
    // grows from 1 to 2.
    cmBTreeTestFill(tree, {3});
    EXPECT_EQ(cmBTreeTestShape(tree), "[2] / [1][3]");
    // 4 fits beside 3, then 5 makes [3 4 5] overflow and 4 moves up beside 2. The root still has
    // room, so the height stays at 2.
    cmBTreeTestFill(tree, {4, 5});
    EXPECT_EQ(cmBTreeTestShape(tree), "[2 4] / [1][3][5]");
    EXPECT_EQ(tree.height(), 2);
    cmBTreeTestCheck(tree);

    // Removing the root's 2 from [2] / [1][3]: 3 moves up, the emptied leaf merges with [1].
    CmBTree small;
    small.setOwnership(CmContainer::kOwnsElements);
    cmBTreeTestFill(small, {1, 2, 3});
    // A probe on the stack is enough, because remove looks for an equal element, not for this
    // object. The tree never holds the probe, so owning its elements does not affect it.
    Item two(2);
    ASSERT_TRUE(small.remove(&two));
    EXPECT_EQ(cmBTreeTestShape(small), "[1 3]");
    cmBTreeTestCheck(small);
}

TEST(CmBTree, RemovalBorrowsFromRightThenLeftAndMerges)
{
    struct Case
    {
        const char* what;
        // The list's backing array lives as long as the cases array, because the aggregate is
        // initialised directly from the braces. Copying a Case out to outlive the array would
        // leave this member dangling.
        std::initializer_list<int32> fill;
        int32 remove;
        const char* before;
        const char* after;
    };
    // Borrowing goes through the parent: removing 1 from [2] / [1][3 4] brings 2 down and sends 3
    // up. In the third case the left sibling [1 2] could lend a key, yet the result is a merge
    // with the right one, [7], so the right side is used up before the left is looked at. In the
    // last case the merge to [2 3] empties the node above, which merges with [6] around 4, and the
    // height drops from 3 to 2.
    const Case cases[] = {
        {"borrow from the right sibling", {1, 2, 3, 4}, 1, "[2] / [1][3 4]", "[3] / [2][4]"},
        {"borrow from the left sibling", {3, 4, 5, 1}, 5, "[4] / [1 3][5]", "[3] / [1][4]"},
        {"right sibling is tried first", {2, 4, 6, 1, 7, 5}, 5, "[4 6] / [1 2][5][7]", "[4] / [1 2][6 7]"},
        {"merge with the right sibling", {1, 2, 3, 4, 5}, 1, "[2 4] / [1][3][5]", "[4] / [2 3][5]"},
        {"merge into the left sibling", {1, 2, 3, 4, 5}, 5, "[2 4] / [1][3][5]", "[2] / [1][3 4]"},
        {"inner element replaced by its successor", {1, 2, 3, 4, 5}, 4, "[2 4] / [1][3][5]", "[2] / [1][3 5]"},
        {"root collapses", {1, 2, 3, 4, 5, 6, 7}, 1, "[4] / [2][6] / [1][3][5][7]", "[4 6] / [2 3][5][7]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CmBTree tree;
        tree.setOwnership(CmContainer::kOwnsElements);
        // The order of the values matters, not just the set: it decides which leaf holds the spare
        // key when the removal starts.
        cmBTreeTestFill(tree, c.fill);
        EXPECT_EQ(cmBTreeTestShape(tree), c.before);
        Item probe(c.remove);
        EXPECT_TRUE(tree.remove(&probe));
        EXPECT_EQ(cmBTreeTestShape(tree), c.after);
        // The values in each case are distinct, so a second removal finds nothing. It must also
        // leave the tree intact, which is why the full check comes after it.
        EXPECT_FALSE(tree.remove(&probe));
        cmBTreeTestCheck(tree);
    }
}

TEST(CmBTree, RandomRunsKeepInvariantsInEveryOrder)
{
    for (int32 order : {3, 4, 5, 6, 9}) {
        SCOPED_TRACE(::testing::Message() << "order " << order);
        // Baseline for the leak check at the end of the pass, taken before this order's tree
        // creates any item.
        const int32 alive = cmtest::aliveItems();
        CmBTree tree(order);
        tree.setOwnership(CmContainer::kOwnsElements);
        // A multiset, because 1500 steps over 300 values are bound to repeat some, and the tree
        // keeps duplicates.
        std::multiset<int32> model;
        // A fixed seed for each order makes a failing run repeatable. The arithmetic is unsigned
        // and wraps; the low 8 bits are dropped because they repeat with short periods in such a
        // generator.
        uint32 seed = 12345u + uint32(order);
        auto rnd = [&seed](uint32 n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int32 step = 0; step < 1500; ++step) {
            int32 v = int32(rnd(300));
            // Roughly two steps in three add, so the tree keeps growing while removals still hit
            // it in many shapes.
            if (rnd(3) != 0) {
                ASSERT_TRUE(tree.add(new Item(v)));
                model.insert(v);
            } else {
                Item probe(v);
                // Asked of the model before the removal, so a probe for a missing value must make
                // remove answer false. Erasing by iterator drops one copy; erasing by value would
                // drop all equal ones and the model would drift from the tree.
                bool present = model.count(v) > 0;
                ASSERT_EQ(tree.remove(&probe), present);
                if (present)
                    model.erase(model.find(v));
            }
            if (step % 50 == 0)
                cmBTreeTestCheck(tree);
            // cmBTreeTestCheck reports failures without stopping the test; leaving here avoids a
            // flood of follow-on messages from a broken tree.
            if (::testing::Test::HasFailure())
                return;
        }
        cmBTreeTestCheck(tree);
        // The multiset iterates in ascending order, so both sides can be compared directly, with
        // each duplicate in its place.
        EXPECT_EQ(numbers(tree), std::vector<int32>(model.begin(), model.end()));
        for (int32 v = 0; v < 300; v += 7) {
            Item probe(v);
            EXPECT_EQ(tree.occurrences(&probe), int32(model.count(v)));
            EXPECT_EQ(tree.contains(&probe), model.count(v) > 0);
        }
        // Drain it through removeAt and removeCurrent.
        while (!tree.isEmpty()) {
            // Each round removes one element, so the parity alternates: odd counts remove from the
            // middle by index, even counts remove the last element through an iterator.
            if (tree.getCount() % 2) {
                ASSERT_TRUE(tree.removeAt(tree.getCount() / 2));
            } else {
                CmIterator* it = tree.newIterator();
                it->last();
                ASSERT_TRUE(tree.removeCurrent(*it));
                // newIterator hands over an object that the caller must delete. It is made anew
                // for each removal, not used again after the tree has changed.
                delete it;
            }
            // Zero is a multiple of 97 too, so the emptied tree is also checked.
            if (tree.getCount() % 97 == 0)
                cmBTreeTestCheck(tree);
        }
        EXPECT_EQ(tree.getRoot(), nullptr);
        // Taken while the tree still exists, so the items must have been released by the removals,
        // not by the destructor.
        EXPECT_EQ(cmtest::aliveItems(), alive);
    }
}

TEST(CmBTree, EqualElementsAndIdentity)
{
    CmBTree tree;
    Item a(5), b(5), c(5), d(5), low(1), high(9);
    // With two keys to a node, four equal elements cannot share one. Middle keys moving up give [5
    // 5] / [1][5][5 9], so equals sit in the root as well as in leaves, and a search may not stop
    // at one node.
    for (Item* x : {&a, &low, &b, &high, &c, &d})
        ASSERT_TRUE(tree.add(x));
    cmBTreeTestCheck(tree);
    // Equal elements follow the ones already there, in insertion order.
    std::vector<CmObject*> walk;
    CmIterator* it = tree.newIterator();
    while (!it->done())
        walk.push_back(it->next());
    delete it;
    EXPECT_EQ(walk, (std::vector<CmObject*>{&low, &a, &b, &c, &d, &high}));

    Item five(5);
    EXPECT_EQ(tree.occurrences(&five), 4);
    // find promises an equal element, not the first one, so any of the four is accepted.
    CmObject* found = tree.find(&five);
    EXPECT_TRUE(found == &a || found == &b || found == &c || found == &d);
    // five is equal to four stored elements but is not one of them; containsIdentical goes by
    // address.
    EXPECT_FALSE(tree.containsIdentical(&five));

    // removeCurrent takes the very object, wherever the splits put it among its equals.
    for (CmObject* target : {static_cast<CmObject*>(&a), static_cast<CmObject*>(&c)}) {
        CmIterator* pos = tree.newIterator();
        // This loop has no test for the end, so the target must be in the tree.
        while (pos->current() != target)
            pos->next();
        EXPECT_TRUE(tree.removeCurrent(*pos));
        delete pos;
        EXPECT_FALSE(tree.containsIdentical(target));
        cmBTreeTestCheck(tree);
    }
    EXPECT_TRUE(tree.containsIdentical(&b));
    EXPECT_TRUE(tree.containsIdentical(&d));

    // remove by an equal object removes a stored one.
    EXPECT_TRUE(tree.remove(&five));
    // Four equal elements less a, c and the one just removed leave one; low and high make the
    // count 3.
    EXPECT_EQ(tree.occurrences(&five), 1);
    EXPECT_EQ(tree.getCount(), 3);
    // Null is answered, not followed: searches find nothing and add refuses it.
    EXPECT_EQ(tree.find(nullptr), nullptr);
    EXPECT_FALSE(tree.contains(nullptr));
    EXPECT_FALSE(tree.add(nullptr));
    EXPECT_EQ(tree.findNodeEqual(nullptr), nullptr);
}

TEST(CmBTree, IteratorWalksBothWays)
{
    CmBTree tree;
    tree.setOwnership(CmContainer::kOwnsElements);
    // On an empty tree the iterator is done from the start, next gives null, and last has nothing
    // to move to.
    CmIterator* empty = tree.newIterator();
    EXPECT_TRUE(empty->done());
    EXPECT_EQ(empty->next(), nullptr);
    empty->last();
    EXPECT_TRUE(empty->done());
    delete empty;

    cmBTreeTestFill(tree, {3, 1, 5, 2, 4});
    EXPECT_EQ(numbers(tree), (std::vector<int32>{1, 2, 3, 4, 5}));
    EXPECT_EQ(numbersBackwards(tree), (std::vector<int32>{5, 4, 3, 2, 1}));
    CmIterator* it = tree.newIterator();
    EXPECT_EQ(cmtest::numberOf(it->current()), 1);
    it->next();
    it->next();
    // Like next, previous returns the current element and then moves. Two next calls stand on 3,
    // so previous gives 3 and leaves the iterator on 2.
    EXPECT_EQ(cmtest::numberOf(it->previous()), 3);
    EXPECT_EQ(cmtest::numberOf(it->current()), 2);
    it->first();
    // Stepping back from the first element still returns it, then runs off the front, which counts
    // as done just like running off the end.
    EXPECT_EQ(cmtest::numberOf(it->previous()), 1);
    EXPECT_TRUE(it->done());
    delete it;
    EXPECT_EQ(cmtest::numberOf(tree.at(3)), 4);
    // Positions start at 0 in sorted order: 4 is at 3, and 5 is one past the last and gives null.
    EXPECT_EQ(tree.at(5), nullptr);
    Item three(3);
    EXPECT_EQ(tree.indexOf(&three), 2);
}

TEST(CmBTree, OwnershipModesAndCopies)
{
    for (int16 mode : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        const int32 alive = cmtest::aliveItems();
        CmBTree* tree = new CmBTree(4);
        tree->setOwnership(mode);
        Item* e[5];
        for (int32 i = 0; i < 5; ++i) {
            // Added in descending order, so e[0] holds 5 while the walks below come out ascending.
            e[i] = new Item(5 - i);
            ASSERT_TRUE(tree->add(e[i]));
            // Mode 2 counts a reference of its own beside the creator's. Modes 0 and 1 leave the
            // count at 1; in mode 1 the creator's reference passes to the tree.
            EXPECT_EQ(e[i]->getRefCount(), mode == 2 ? 2 : 1);
        }
        // Copy: same order and mode, clones in mode 1.
        CmBTree* copy = static_cast<CmBTree*>(tree->clone());
        EXPECT_EQ(copy->getOrder(), 4);
        EXPECT_EQ(copy->getOwnership(), mode);
        EXPECT_EQ(numbers(*copy), (std::vector<int32>{1, 2, 3, 4, 5}));
        EXPECT_EQ(cmtest::aliveItems(), alive + (mode == 1 ? 10 : 5));
        EXPECT_EQ(copy->containsIdentical(e[0]), mode != 1);

        CmBTree assigned;
        assigned.assign(*tree);
        EXPECT_EQ(numbers(assigned), (std::vector<int32>{1, 2, 3, 4, 5}));
        // Assigning a tree to itself must not clear the source before copying from it.
        assigned.assign(assigned);
        EXPECT_EQ(assigned.getCount(), 5);
        // Emptied before the counts below: clones or references still held here would shift them.
        assigned.removeAll();

        EXPECT_TRUE(tree->remove(e[0]));
        // In mode 1 five originals less one plus five clones make 9. In the other modes the
        // removed item lives on, so 5 remain.
        EXPECT_EQ(cmtest::aliveItems(), alive + (mode == 1 ? 9 : 5));
        copy->decRef();
        tree->decRef();
        // In modes 0 and 2 the creator's reference is the last one and is dropped here. In mode 1
        // the trees have already deleted the items and e holds dead pointers, so the loop must be
        // skipped.
        if (mode != 1)
            for (Item* x : e) {
                EXPECT_EQ(x->getRefCount(), 1);
                x->decRef();
            }
        EXPECT_EQ(cmtest::aliveItems(), alive);
    }
}

// ---- dictionary

namespace {

struct CmBTreeDictionaryTestFill
{
    CmRef<CmBTreeDictionary> dict = cmNew<CmBTreeDictionary>();
    std::vector<Item*> keys, values;
    CmBTreeDictionaryTestFill(int16 mode, int32 n)
    {
        // Set before the first insert, so that all entries are taken in under the same mode.
        dict->setOwnership(mode);
        // Keys go in descending, so keys[j] holds n - j: with n = 20, keys[13] is key 7; with n =
        // 6, keys[5] is key 1.
        for (int32 i = n; i >= 1; --i) {
            keys.push_back(new Item(i));
            values.push_back(new Item(10 * i));
            EXPECT_TRUE(dict->insert(keys.back(), values.back()));
        }
    }
    void releaseOwn()
    {
        // Gives back the creator's references, for modes 0 and 2 only. In mode 1 the dictionary
        // has taken them over, and calling this would release the objects twice.
        for (Item* x : keys)
            x->decRef();
        for (Item* x : values)
            x->decRef();
    }
};

} // namespace

TEST(CmBTreeDictionary, KeyedOperations)
{
    CmBTreeDictionaryTestFill f(CmContainer::kOwnsElements, 20);
    CmBTreeDictionary& d = *f.dict;
    EXPECT_EQ(d.getCount(), 20);
    cmBTreeTestCheck(d);
    Item k7(7), k99(99);
    EXPECT_EQ(d.find(&k7), f.keys[13]) << "the stored key object";
    EXPECT_EQ(cmtest::numberOf(d.lookup(&k7)), 70);
    EXPECT_TRUE(d.contains(&k7));
    EXPECT_EQ(d.occurrences(&k7), 1);
    EXPECT_FALSE(d.contains(&k99));
    EXPECT_EQ(d.lookup(&k99), nullptr);
    EXPECT_EQ(d.find(nullptr), nullptr);
    EXPECT_EQ(d.occurrences(nullptr), 0);

    // A key already present: refused, count kept, the caller keeps both objects.
    Item* dupKey = new Item(7);
    Item* dupValue = new Item(700);
    EXPECT_FALSE(d.insert(dupKey, dupValue));
    EXPECT_FALSE(d.insert(nullptr, dupValue));
    EXPECT_EQ(d.getCount(), 20);
    EXPECT_EQ(dupKey->getRefCount(), 1);
    // The association is refused for its key, so it stays with the caller. Releasing it below does
    // not take dupKey and dupValue with it; both are used afterwards.
    CmAssociation* dupAssoc = new CmAssociation(dupKey, dupValue);
    EXPECT_FALSE(d.add(dupAssoc));
    EXPECT_FALSE(d.add(dupKey)) << "not an association";
    CmAssociation* keyless = new CmAssociation(nullptr, dupValue);
    EXPECT_FALSE(d.add(keyless));
    keyless->decRef();
    dupAssoc->decRef();
    dupKey->decRef();

    // The dictionary owns its values, so dupValue now belongs to it and is not released here. The
    // baseline below is taken after this step, so the drop of 2 is key 7 and dupValue.
    EXPECT_TRUE(d.replaceValue(&k7, dupValue));
    EXPECT_EQ(d.lookup(&k7), dupValue);
    EXPECT_FALSE(d.replaceValue(&k99, nullptr));

    const int32 alive = cmtest::aliveItems();
    EXPECT_TRUE(d.remove(&k7));
    EXPECT_EQ(cmtest::aliveItems(), alive - 2) << "key and value released";
    EXPECT_FALSE(d.remove(&k7));
    cmBTreeTestCheck(d);
    EXPECT_EQ(numbers(d).size(), 19u);
}

TEST(CmBTreeDictionary, EveryRemovalReleasesTheEntryByTheMode)
{
    for (int16 mode : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        const int32 alive = cmtest::aliveItems();
        {
            CmBTreeDictionaryTestFill f(mode, 6);
            CmBTreeDictionary& d = *f.dict;
            for (Item* k : f.keys)
                EXPECT_EQ(k->getRefCount(), mode == 2 ? 2 : 1);
            // The association handed to add is taken over (mode 2 counts one of its own).
            Item* key = new Item(50);
            Item* value = new Item(500);
            CmAssociation* a = new CmAssociation(key, value);
            ASSERT_TRUE(d.add(a));
            EXPECT_EQ(a->getRefCount(), mode == 2 ? 2 : 1);
            EXPECT_EQ(d.findAssociation(key), a);
            {
                // The block ends the probe's life before the item counts below, which it would
                // otherwise raise by one.
                Item k50(50);
                EXPECT_TRUE(d.remove(&k50));
            }
            // In mode 2 the creator still holds its own reference to the association and must drop
            // it. In modes 0 and 1 the dictionary held the single one, so a must not be touched
            // after the removal.
            if (mode == 2) {
                EXPECT_EQ(a->getRefCount(), 1);
                a->decRef();
            }
            if (mode != 1) {
                EXPECT_EQ(key->getRefCount(), 1);
                key->decRef();
                value->decRef();
            }

            CmIterator* it = d.newIterator();
            EXPECT_TRUE(d.removeCurrent(*it)); // key 1
            delete it;
            EXPECT_TRUE(d.removeAt(0));        // key 2
            EXPECT_EQ(d.getCount(), 4);
            // Six pairs are 12 items; the pairs of keys 1 and 2 are gone, which leaves 8.
            if (mode == 1)
                EXPECT_EQ(cmtest::aliveItems(), alive + 8);
            else
                EXPECT_EQ(f.keys[5]->getRefCount(), 1) << "key 1 released by the mode";

            CmBTreeDictionary* copy = static_cast<CmBTreeDictionary*>(d.clone());
            EXPECT_EQ(copy->getOwnership(), mode);
            EXPECT_EQ(numbers(*copy).size(), 4u);
            Item k3(3);
            EXPECT_EQ(cmtest::numberOf(copy->lookup(&k3)), 30);
            // Mode 1 clones the keys, so the copy finds an equal key at another address; in the
            // other modes both dictionaries share the key object. keys[3] is key 3.
            EXPECT_EQ(copy->find(&k3) == f.keys[3], mode != 1);
            copy->decRef();
            d.removeAll();
            EXPECT_TRUE(d.isEmpty());
            // Keys 1 and 2, already removed from the dictionary, are still alive in these modes
            // and are released here with the rest.
            if (mode != 1)
                f.releaseOwn();
        }
        EXPECT_EQ(cmtest::aliveItems(), alive);
    }
}

TEST(CmBTreeDictionary, BinaryFormRoundTripInsertsThroughAdd)
{
    const int32 alive = ArchTestCounted::alive();
    FMemoryStream stream;
    {
        CmBTreeDictionary dict;
        dict.setOwnership(CmContainer::kOwnsElements);
        // Names go in unsorted, so the order checked after loading comes from the tree. Each value
        // is the length of its name, 5 for "Mixer".
        for (const char* name : {"Panel", "Mixer", "Browser", "Editor"})
            ASSERT_TRUE(dict.insert(new CmString(name), new ArchTestCounted(int32(std::strlen(name)))));
        archtest::TestArchive out(&stream, true);
        EXPECT_TRUE(dict.save(out));
    }
    EXPECT_EQ(ArchTestCounted::alive(), alive);
    // Loading must start at the first byte written, and the stream still stands at the end after
    // the save.
    stream.rewind();
    {
        CmBTreeDictionary back;
        archtest::TestArchive in(&stream, false);
        EXPECT_TRUE(back.load(in));
        // back was given no mode of its own, so this one comes from the stored data, and with it
        // the duty to delete the loaded objects.
        EXPECT_EQ(back.getOwnership(), CmContainer::kOwnsElements);
        ASSERT_EQ(back.getCount(), 4);
        cmBTreeTestCheck(back);
        std::vector<std::string> keys;
        CmIterator* it = back.newIterator();
        while (!it->done())
            keys.push_back(static_cast<CmString*>(static_cast<CmAssociation*>(it->next())->getKey())->text());
        delete it;
        EXPECT_EQ(keys, (std::vector<std::string>{"Browser", "Editor", "Mixer", "Panel"}));
        CmString probe("Mixer");
        ArchTestCounted* value = cmCast<ArchTestCounted>(back.lookup(&probe));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->value, 5);
    }
    EXPECT_EQ(ArchTestCounted::alive(), alive);
}
