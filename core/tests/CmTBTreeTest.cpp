/*
 * Checks the B-tree container through its public calls and through its nodes. Small cases fix the
 * exact layout after a split or a merge, while the random test runs the tree beside a plain sorted
 * vector and compares the two. Walk helpers turn a tree into a list of pairs, and the shape check
 * descends from the root to verify parent links, key limits, ordering and leaf depth.
 */
#include "core/CmClassRecord.h"
#include "core/containers/CmTBTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Records with a key and a tag: the tree orders and compares keys only, so the tags show which of
// several equal elements a walk or a removal meets.
struct TBTreeItem
{
    int32 key;
    int32 tag;
};

struct TBTreeItemTraits
{
    static bool equals(const TBTreeItem& a, const TBTreeItem& b) { return a.key == b.key; }
    // Subtraction cannot overflow here, since the keys in these tests stay between 0 and 90.
    static int32 compare(const TBTreeItem& a, const TBTreeItem& b) { return a.key - b.key; }
};

typedef CmTBTree<TBTreeItem, TBTreeItemTraits> TBTreeItems;
typedef std::vector<std::pair<int32, int32>> TBTreePairs;

TBTreePairs tBTreeWalk(const TBTreeItems& tree)
{
    TBTreePairs out;
    CmTIterator<TBTreeItem, TBTreeItemTraits>* it = tree.createIterator();
    while (!it->done()) {
        // The pointer leads to the tree's own element, so key and tag are copied out at once.
        TBTreeItem* e = it->next();
        out.push_back({e->key, e->tag});
    }
    delete it;
    return out;
}

TBTreePairs tBTreeWalkBack(const TBTreeItems& tree)
{
    TBTreePairs out;
    CmTIterator<TBTreeItem, TBTreeItemTraits>* it = tree.createIterator();
    // A new iterator stands on the first element and must be moved to the end before walking back.
    it->last();
    while (!it->done()) {
        TBTreeItem* e = it->previous();
        out.push_back({e->key, e->tag});
    }
    delete it;
    return out;
}

// Checks the shape of a subtree: parents, key counts, order of keys against the bounds, equal leaf
// depth. Answers the number of keys.
template <class Node>
int32 tBTreeCheck(const Node* n, const Node* parent, int32 depth, int32& leafDepth, int32 order, bool isRoot,
                  const int32* low, const int32* high)
{
    EXPECT_EQ(n->parent, parent);
    // A node other than the root keeps at least this many keys: 1 for order 3, 3 for order 8. The
    // root may go down to a single key.
    int32 minimum = (order - 1) / 2;
    EXPECT_LE(n->count, order - 1);
    EXPECT_GE(n->count, isRoot ? 1 : minimum);
    int32 keys = n->count;
    // The bounds are inclusive because equal keys may lie on both sides of the key that separates
    // two subtrees.
    for (int32 i = 0; i < n->count; ++i) {
        if (low) {
            EXPECT_GE(n->keys[i].key, *low);
        }
        if (high) {
            EXPECT_LE(n->keys[i].key, *high);
        }
        if (i > 0) {
            EXPECT_LE(n->keys[i - 1].key, n->keys[i].key);
        }
    }
    // An empty first child slot marks a leaf, and then all its other slots must be empty too.
    if (n->children[0] == nullptr) {
        for (int32 i = 0; i <= order; ++i)
            EXPECT_EQ(n->children[i], nullptr);
        // The first leaf reached sets the depth that the later ones are measured against; a
        // negative value means none has been seen.
        if (leafDepth < 0)
            leafDepth = depth;
        EXPECT_EQ(depth, leafDepth) << "every leaf at the same depth";
        return keys;
    }
    for (int32 i = 0; i <= n->count; ++i) {
        EXPECT_NE(n->children[i], nullptr);
        // The expectation above records the failure but does not stop the test, so the null child
        // must be skipped before the descent.
        if (!n->children[i])
            continue;
        // Child i lies between keys i - 1 and i. For the keys 10 and 20, child 1 is held to
        // 10..20, while the outermost children take the missing bound from their parent.
        const int32* lo = i > 0 ? &n->keys[i - 1].key : low;
        const int32* hi = i < n->count ? &n->keys[i].key : high;
        keys += tBTreeCheck(n->children[i], n, depth + 1, leafDepth, order, false, lo, hi);
    }
    for (int32 i = n->count + 1; i <= order; ++i)
        EXPECT_EQ(n->children[i], nullptr);
    return keys;
}

void tBTreeCheckShape(const TBTreeItems& tree)
{
    // An empty tree has no root node at all, so a root without keys counts as an error.
    if (!tree.getRoot()) {
        EXPECT_EQ(tree.getCount(), 0);
        return;
    }
    int32 leafDepth = -1;
    // The cast is needed for template deduction: a bare nullptr has no node type to deduce from.
    int32 keys = tBTreeCheck(tree.getRoot(), (const TBTreeItems::Node*)nullptr, 0, leafDepth, tree.getOrder(),
                             true, nullptr, nullptr);
    EXPECT_EQ(keys, tree.getCount());
}

// Registry-style elements: pointers to class records ordered by name.
typedef CmTBTree<CmClassRecord*, CmClassRecordOrder> TBTreeRecords;

std::vector<std::string> tBTreeNames(const TBTreeRecords& tree)
{
    std::vector<std::string> out;
    CmTIterator<CmClassRecord*, CmClassRecordOrder>* it = tree.createIterator();
    // The elements are themselves pointers, so one dereference gives the record pointer and the
    // arrow then reaches the record.
    while (!it->done())
        out.push_back((*it->next())->getClassName());
    delete it;
    return out;
}

} // namespace

TEST(CmTBTree, ThreeAscendingNamesSplitTheRoot)
{
    // The tree stores the addresses of these records. Declaring them before it makes them outlive
    // it.
    CmClassRecord a("Alpha"), b("Beta"), c("Gamma");
    TBTreeRecords tree(3);
    EXPECT_TRUE(tree.add(&a));
    EXPECT_TRUE(tree.add(&b));
    // A node of order 3 holds two keys. The third overflows it, so the middle name moves up into a
    // new root and the outer two become its leaves.
    EXPECT_TRUE(tree.add(&c));
    EXPECT_EQ(tree.getCount(), 3);
    const TBTreeRecords::Node* root = tree.getRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->count, 1);
    EXPECT_EQ(root->keys[0], &b);
    ASSERT_NE(root->children[0], nullptr);
    ASSERT_NE(root->children[1], nullptr);
    EXPECT_EQ(root->children[0]->count, 1);
    EXPECT_EQ(root->children[0]->keys[0], &a);
    EXPECT_EQ(root->children[1]->keys[0], &c);
    EXPECT_EQ(tBTreeNames(tree), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));

    // Removing the middle one leaves a single root holding the other two.
    CmClassRecord key("Beta");
    // A separate record with the same name is enough, because matching goes by name and not by
    // address. One key is left in each leaf, too few for two leaves under a root key, so they join
    // into one node.
    EXPECT_TRUE(tree.remove(&key));
    root = tree.getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->count, 2);
    EXPECT_EQ(root->children[0], nullptr);
    EXPECT_EQ(tBTreeNames(tree), (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST(CmTBTree, NamesOrderAsUnsignedBytesPrefixFirst)
{
    // The byte C3 is negative as a signed character and would sort before "A"; taken as unsigned
    // it comes after "a".
    CmClassRecord r1("Ab"), r2("A"), r3("a"), r4("B"), r5("\xC3\xA9t\xC3\xA9"), r6("Abc");
    TBTreeRecords tree;
    for (CmClassRecord* r : {&r1, &r2, &r3, &r4, &r5, &r6})
        tree.add(r);
    EXPECT_EQ(tBTreeNames(tree), (std::vector<std::string>{"A", "Ab", "Abc", "B", "a", "\xC3\xA9t\xC3\xA9"}));
    CmClassRecord probe("Abc");
    EXPECT_EQ(*tree.find(&probe), &r6);
    CmClassRecord missing("Abd");
    // A failed search answers the spare's address, not null, so callers must compare with
    // getSpare() or look at the content.
    EXPECT_EQ(tree.find(&missing), tree.getSpare());
    EXPECT_EQ(*tree.find(&missing), nullptr) << "the spare's content is null";
    EXPECT_FALSE(tree.contains(nullptr)) << "null equals nothing";
    EXPECT_FALSE(tree.remove(nullptr));
}

TEST(CmTBTree, DuplicatesAreStoredSideBySide)
{
    TBTreeItems tree;
    tree.add({4, 0});
    tree.add({2, 1});
    tree.add({4, 2});
    EXPECT_EQ(tree.occurrences({4, -1}), 2);
    EXPECT_TRUE(tree.contains({4, -1}));
    EXPECT_EQ(tBTreeWalk(tree), (TBTreePairs{{2, 1}, {4, 0}, {4, 2}})) << "equal elements in insertion order";
    // The probe's tag is ignored, so either element with key 4 may be the one removed; only the
    // count is checked.
    EXPECT_TRUE(tree.remove({4, -1}));
    EXPECT_EQ(tree.occurrences({4, -1}), 1);
    EXPECT_EQ(tree.getCount(), 2);
    EXPECT_EQ(tree.find({7, -1}), tree.getSpare());
    tBTreeCheckShape(tree);
}

TEST(CmTBTree, PositionalAccessAndRemoval)
{
    TBTreeItems tree;
    for (int32 k = 0; k < 10; ++k)
        tree.add({k * 10, k});
    EXPECT_EQ(tree.at(3)->key, 30);
    EXPECT_EQ(tree.at(-1), tree.getSpare());
    EXPECT_EQ(tree.at(10), tree.getSpare());
    EXPECT_FALSE(tree.removeAt(10));
    EXPECT_FALSE(tree.removeAt(-1));
    EXPECT_EQ(tree.getCount(), 10);
    EXPECT_TRUE(tree.removeAt(4));
    EXPECT_TRUE(tree.removeAt(0));
    // Positions shift with each removal. After 40 and 0 are gone, eight elements remain and
    // position 7 is the last, 90.
    EXPECT_TRUE(tree.removeAt(7));
    EXPECT_EQ(tBTreeWalk(tree), (TBTreePairs{{10, 1}, {20, 2}, {30, 3}, {50, 5}, {60, 6}, {70, 7}, {80, 8}}));
    tBTreeCheckShape(tree);

    TBTreeItems empty;
    EXPECT_FALSE(empty.removeAt(0));
    EXPECT_FALSE(empty.remove({1, 0}));
}

TEST(CmTBTree, WalksBackwardsAndEndsDone)
{
    TBTreeItems tree;
    TBTreePairs forward;
    for (int32 k = 0; k < 25; ++k) {
        // As 7 and 25 share no factor, each key from 0 to 24 appears once, but out of order: 0, 7,
        // 14, 21, 3 and so on.
        tree.add({(k * 7) % 25, k});
    }
    forward = tBTreeWalk(tree);
    TBTreePairs backward = tBTreeWalkBack(tree);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    for (size_t i = 0; i < forward.size(); ++i)
        EXPECT_EQ(forward[i].first, int32(i));

    CmTIterator<TBTreeItem, TBTreeItemTraits>* it = tree.createIterator();
    it->last();
    EXPECT_EQ(it->current()->key, 24);
    while (!it->done())
        it->previous();
    // Once past either end, both directions answer the spare until first() or last() sets the
    // iterator again.
    EXPECT_EQ(it->previous(), tree.getSpare());
    EXPECT_EQ(it->next(), tree.getSpare());
    it->first();
    EXPECT_EQ(it->current()->key, 0);
    // Removal goes by the current element, here key 0. The iterator is not used again after the
    // tree has changed, only deleted.
    EXPECT_TRUE(tree.removeCurrent(*it));
    EXPECT_FALSE(tree.contains({0, 0}));
    delete it;

    TBTreeItems empty;
    it = empty.createIterator();
    EXPECT_TRUE(it->done());
    it->last();
    EXPECT_TRUE(it->done());
    delete it;
}

TEST(CmTBTree, RemoveAllAndCreate)
{
    TBTreeItems tree(5);
    // Ascending keys load the right edge, so the splits happen there again and again.
    for (int32 k = 0; k < 50; ++k)
        tree.add({k, k});
    tBTreeCheckShape(tree);
    tree.removeAll();
    EXPECT_EQ(tree.getRoot(), nullptr);
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_TRUE(tree.add({1, 1}));
    CmTContainer<TBTreeItem, TBTreeItemTraits>* made = tree.create();
    EXPECT_TRUE(made->isEmpty());
    // The new tree has order 3, although the tree it was made from has order 5.
    EXPECT_EQ(static_cast<TBTreeItems*>(made)->getOrder(), 3);
    made->addAll(tree);
    EXPECT_EQ(made->getCount(), 1);
    delete made;
}

// Random insertions and removals with many equal keys, in trees of several orders, against a plain
// sorted sequence: the walk, the count and the shape must agree after every step.
TEST(CmTBTree, RandomOperationsKeepOrderAndShape)
{
    // Odd and even orders split a full node differently, so both kinds are covered.
    for (int32 order : {3, 4, 5, 8}) {
        TBTreeItems tree(order);
        TBTreePairs model;
        uint32 seed = 2024u + uint32(order);
        auto random = [&seed](uint32 n) {
            seed = seed * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after short cycles, so the lowest 8 are
            // dropped before the remainder is taken.
            return (seed >> 8) % n;
        };
        for (int32 step = 0; step < 1500; ++step) {
            // Of ten values, six add, three remove by key and one removes by position, so the tree
            // tends to grow over the run.
            uint32 op = random(10);
            int32 key = int32(random(30));
            if (op < 6) {
                ASSERT_TRUE(tree.add({key, step}));
                auto at = model.begin();
                while (at != model.end() && at->first <= key)
                    ++at;
                model.insert(at, {key, step});
            } else if (op < 9) {
                // Asked of the model before its own entry is erased, because the removal must
                // succeed exactly when the key was present.
                bool had = std::any_of(model.begin(), model.end(), [key](auto& p) { return p.first == key; });
                EXPECT_EQ(tree.remove({key, -1}), had);
                if (had) {
                    // Whichever equal element the search met is gone.
                    TBTreePairs walk = tBTreeWalk(tree);
                    // The tree may remove any of several equal elements, so the model learns which
                    // one from the walk. Tags are step numbers and thus unique, which makes the
                    // first pair absent from the walk the removed one.
                    auto gone = model.begin();
                    while (gone != model.end() &&
                           std::find(walk.begin(), walk.end(), *gone) != walk.end())
                        ++gone;
                    ASSERT_NE(gone, model.end());
                    EXPECT_EQ(gone->first, key);
                    model.erase(gone);
                }
            } else if (!model.empty()) {
                // The branch condition keeps the model non-empty here; otherwise the remainder
                // would be taken by zero.
                int32 position = int32(random(uint32(model.size())));
                ASSERT_TRUE(tree.removeAt(position));
                // The same position names the same element in both, as both keep equal keys in
                // insertion order.
                model.erase(model.begin() + position);
            }
            ASSERT_EQ(tree.getCount(), int32(model.size()));
            // A full walk and shape check visits every node, so it runs on each 50th step and
            // throughout the last steps.
            if (step % 50 == 0 || step > 1400) {
                ASSERT_EQ(tBTreeWalk(tree), model) << "order " << order << " step " << step;
                tBTreeCheckShape(tree);
                // Failures inside the shape helper do not end the test by themselves; stopping
                // here avoids a flood of follow-up messages.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
        // Emptying from the front drains the left edge and forces nodes to borrow or merge until
        // the root itself disappears.
        while (!model.empty()) {
            ASSERT_TRUE(tree.removeAt(0));
            model.erase(model.begin());
            tBTreeCheckShape(tree);
        }
        EXPECT_EQ(tree.getRoot(), nullptr);
    }
}
