// Sorted container of objects: a B-tree ordered by the elements' `compare`, and its in-order iterator.
// Every comparison asks the argument's own `compare` against the stored element (negative: the argument
// sorts before it). Elements that compare equal may be stored side by side; a new one goes after them.
//
// A tree of order m holds at most m - 1 elements and m children per node; every node but the root holds
// at least (m - 1) / 2 elements, and all leaves lie at the same depth.
#pragma once

#include "core/containers/CmContainer.h"

struct CmBTreeNode
{
    int32 count;
    CmBTreeNode* parent;
    CmObject** keys;        // m slots; slot m - 1 only between an insertion and its split
    CmBTreeNode** children; // m + 1 slots, all null in a leaf
};

class CmBTree : public CmContainer
{
    CM_CLASS(CmBTree, CmContainer)
public:
    typedef CmBTreeNode Node;

    // An order below 3 is raised to 3.
    explicit CmBTree(int32 order = 3);
    // Order 3, then `copyFrom` (takes the source's mode; clones in mode 1).
    explicit CmBTree(const CmContainer& source);
    // The other's order, then its elements in ascending order (clones in mode 1).
    CmBTree(const CmBTree& other);
    ~CmBTree();

    static CmObject* create() { return new CmBTree(); }

    int32 getSize() const override { return size; }
    int32 getCount() const override { return size; }
    bool isEmpty() const override { return size == 0; }
    bool add(CmObject* object) override;
    // Removes the very object the iterator stands on.
    bool removeCurrent(CmIterator& iterator) override;
    // Removes the first stored element that the object compares equal to.
    bool remove(const CmObject* object) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    CmObject* find(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    // Counts the elements that the object compares equal to.
    int32 occurrences(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    CmBTree& assign(const CmBTree& other);

    int32 getOrder() const { return order; }
    Node* getRoot() const { return root; }
    // Levels: 0 for an empty tree, 1 for a root without children.
    int32 height() const;

    // The leaf where the object would be inserted; null for an empty tree.
    Node* findLeaf(const CmObject* object) const;
    // The first node on the search path holding an element that the object compares equal to.
    Node* findNodeEqual(const CmObject* object) const;
    // The node holding that very object.
    Node* findNodeIdentical(const CmObject* object) const;

    // Node helpers.
    static int32 childIndex(const Node* node, const CmObject* object);
    static int32 keyIndex(const Node* node, const CmObject* object);
    static int32 identicalIndex(const Node* node, const CmObject* object);
    static int32 indexInParent(const Node* parent, const Node* child);

protected:
    // Removes the element at the slot, releasing it by the mode when `release` is set.
    bool removeFromTree(Node* node, int32 slot, bool release);
    // Unlinks the very object without releasing it.
    bool unlinkIdentical(const CmObject* object);

private:
    friend class CmBTreeIterator;

    Node* newNode() const;
    void freeNode(Node* node) const;
    void insertInNode(Node* node, int32 i, CmObject* element, Node* child, bool right) const;
    bool removeFromNode(Node* node, int32 i, bool right) const;
    Node* splitNode(Node* node) const;
    Node* findIdenticalBelow(Node* node, const CmObject* object) const;
    void clearSubtree(Node* node);

    int32 order;
    Node* root;
};

class CmBTreeIterator : public CmIterator
{
public:
    explicit CmBTreeIterator(const CmBTree* tree);

    bool done() const override { return node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return node ? node->keys[index] : nullptr; }
    void first() override;
    void last() override;

private:
    void toSuccessor();
    void toPredecessor();

    const CmBTree* tree;
    CmBTreeNode* node;
    int32 index;
};
