// Ordered collection of plain values in a B-tree of a fixed order, duplicates allowed, with an in-order
// iterator. The traits order the elements (`compare` < 0: orders before) and decide equality for the
// searches; equal elements are walked in the order of their insertion.
#pragma once

#include "core/containers/CmTContainer.h"

template <class T> struct CmTBTreeNode
{
    int32 count;          // keys held
    CmTBTreeNode* parent; // null for the root
    T* keys;              // `order` slots: one more than a node keeps between operations
    CmTBTreeNode** children; // `order` + 1 slots, all null in a leaf

    bool isLeaf() const { return children[0] == nullptr; }

    // Position of a child among this node's children, -1 when it is not one.
    int32 indexOfChild(const CmTBTreeNode* child) const
    {
        for (int32 i = 0; i <= count; ++i)
            if (children[i] == child)
                return i;
        return -1;
    }
    // Stores the key at the index and the child left (side 0) or right (side 1) of it.
    void insertAt(int32 index, const T& key, CmTBTreeNode* child, int32 side)
    {
        for (int32 i = count; i > index; --i)
            keys[i] = keys[i - 1];
        for (int32 i = count + 1; i > index + side; --i)
            children[i] = children[i - 1];
        keys[index] = key;
        children[index + side] = child;
        if (child)
            child->parent = this;
        ++count;
    }
    // Drops the key at the index and the child left (side 0) or right (side 1) of it.
    void removeAt(int32 index, int32 side)
    {
        for (int32 i = index + 1; i < count; ++i)
            keys[i - 1] = keys[i];
        for (int32 i = index + side + 1; i <= count; ++i)
            children[i - 1] = children[i];
        children[count] = nullptr;
        --count;
    }
};

template <class T, class Traits> class CmTBTree;

template <class T, class Traits = CmTTraits<T>> class CmTBTreeIterator : public CmTIterator<T, Traits>
{
public:
    typedef CmTBTreeNode<T> Node;

    explicit CmTBTreeIterator(const CmTBTree<T, Traits>* tree)
    : CmTIterator<T, Traits>(tree), tree(tree), node(nullptr), index(0)
    {
        first();
    }

    bool done() const override { return node == nullptr; }
    T* current() const override { return node ? node->keys + index : this->container->getSpare(); }

    T* next() override
    {
        if (!node)
            return this->container->getSpare();
        T* e = node->keys + index;
        if (Node* right = node->children[index + 1]) {
            node = leftmost(right);
            index = 0;
        } else if (index < node->count - 1) {
            ++index;
        } else {
            for (;;) {
                Node* parent = node->parent;
                if (!parent) {
                    node = nullptr;
                    break;
                }
                int32 j = parent->indexOfChild(node);
                node = parent;
                if (j < parent->count) {
                    index = j;
                    break;
                }
            }
        }
        return e;
    }

    T* previous() override
    {
        if (!node)
            return this->container->getSpare();
        T* e = node->keys + index;
        if (Node* left = node->children[index]) {
            node = rightmost(left);
            index = node->count - 1;
        } else if (index > 0) {
            --index;
        } else {
            for (;;) {
                Node* parent = node->parent;
                if (!parent) {
                    node = nullptr;
                    break;
                }
                int32 j = parent->indexOfChild(node);
                node = parent;
                if (j > 0) {
                    index = j - 1;
                    break;
                }
            }
        }
        return e;
    }

    void first() override
    {
        node = tree->root ? leftmost(tree->root) : nullptr;
        index = 0;
    }
    void last() override
    {
        node = tree->root ? rightmost(tree->root) : nullptr;
        index = node ? node->count - 1 : 0;
    }

private:
    friend class CmTBTree<T, Traits>;

    static Node* leftmost(Node* n)
    {
        while (n->children[0])
            n = n->children[0];
        return n;
    }
    static Node* rightmost(Node* n)
    {
        while (n->children[n->count])
            n = n->children[n->count];
        return n;
    }

    const CmTBTree<T, Traits>* tree;
    Node* node;
    int32 index;
};

template <class T, class Traits = CmTTraits<T>> class CmTBTree : public CmTContainer<T, Traits>
{
public:
    typedef CmTContainer<T, Traits> Base;
    typedef CmTIterator<T, Traits> Iterator;
    typedef CmTBTreeNode<T> Node;

    // The most children a node may have (at least 3).
    explicit CmTBTree(int32 treeOrder = 3) : order(treeOrder < 3 ? 3 : treeOrder), root(nullptr) {}
    ~CmTBTree() override { removeAll(); }

    Base* create() const override { return new CmTBTree(3); }

    // Inserts after any equal elements. False, with the tree unchanged, when a node cannot be had.
    bool add(const T& value) override
    {
        // Every node that splits needs a new node, and a splitting root one more: get them first.
        Node* leaf = root;
        while (leaf && !leaf->isLeaf())
            leaf = leaf->children[childIndex(leaf, value)];
        int32 needed = 0;
        Node* n = leaf;
        while (n && n->count == order - 1) {
            ++needed;
            n = n->parent;
        }
        if (!n)
            ++needed; // a new root
        Node* spareNodes[64];
        for (int32 i = 0; i < needed; ++i)
            if (!(spareNodes[i] = newNode())) {
                while (i-- > 0)
                    freeNode(spareNodes[i]);
                return false;
            }
        int32 used = 0;

        T key = value;
        Node* pendingChild = nullptr;
        n = leaf;
        int32 at = leaf ? childIndex(leaf, value) : 0;
        while (n) {
            n->insertAt(at, key, pendingChild, 1);
            if (n->count < order) {
                ++this->size;
                return true;
            }
            // Split: the new right node takes the keys and children after the middle key.
            int32 middle = n->count / 2;
            Node* right = spareNodes[used++];
            right->parent = n->parent;
            for (int32 i = middle + 1; i < n->count; ++i)
                right->keys[i - middle - 1] = n->keys[i];
            for (int32 i = middle + 1; i <= n->count; ++i) {
                Node* child = n->children[i];
                right->children[i - middle - 1] = child;
                if (child)
                    child->parent = right;
                n->children[i] = nullptr;
            }
            right->count = n->count - middle - 1;
            key = n->keys[middle];
            n->count = middle;
            pendingChild = right;
            // The middle key goes up beside the node that split, right of it.
            Node* parent = n->parent;
            if (parent)
                at = parent->indexOfChild(n);
            n = parent;
        }
        Node* newRoot = spareNodes[used++];
        newRoot->keys[0] = key;
        newRoot->count = 1;
        newRoot->children[0] = root;
        newRoot->children[1] = pendingChild;
        if (root)
            root->parent = newRoot;
        if (pendingChild)
            pendingChild->parent = newRoot;
        root = newRoot;
        ++this->size;
        return true;
    }

    // Deletes the first stored element equal to the value that the search meets.
    bool remove(const T& value) override
    {
        int32 index;
        Node* n = search(value, index);
        if (!n)
            return false;
        deleteKey(n, index);
        return true;
    }

    // Deletes the element at an in-order position.
    bool removeAt(int32 position) override
    {
        if (!root || position < 0 || position >= this->size)
            return false;
        CmTBTreeIterator<T, Traits> it(this);
        for (int32 i = 0; i < position; ++i)
            it.next();
        deleteKey(it.node, it.index);
        return true;
    }

    void removeAll() override
    {
        freeSubtree(root);
        root = nullptr;
        this->size = 0;
    }

    // The stored element equal to the value that the search meets, else the spare.
    T* find(const T& value) const override
    {
        int32 index;
        Node* n = search(value, index);
        return n ? n->keys + index : this->spare;
    }
    bool contains(const T& value) const override
    {
        int32 index;
        return search(value, index) != nullptr;
    }
    Iterator* createIterator() const override { return new CmTBTreeIterator<T, Traits>(this); }

    int32 getOrder() const { return order; }
    const Node* getRoot() const { return root; }
    int32 getMinimumKeys() const { return (order - 1) / 2; }

private:
    friend class CmTBTreeIterator<T, Traits>;

    static bool before(const T& a, const T& b) { return Traits::compare(a, b) < 0; }

    // The number of the node's keys that order before the key or equal it.
    static int32 childIndex(const Node* n, const T& key)
    {
        int32 i = 0;
        while (i < n->count && !before(key, n->keys[i]))
            ++i;
        return i;
    }

    Node* search(const T& value, int32& index) const
    {
        Node* n = root;
        while (n) {
            for (int32 i = 0; i < n->count; ++i)
                if (Traits::equals(n->keys[i], value)) {
                    index = i;
                    return n;
                }
            n = n->children[childIndex(n, value)];
        }
        return nullptr;
    }

    void deleteKey(Node* n, int32 index)
    {
        --this->size;
        if (!n->isLeaf()) {
            Node* leaf = n->children[index + 1];
            while (leaf->children[0])
                leaf = leaf->children[0];
            n->keys[index] = leaf->keys[0];
            n = leaf;
            index = 0;
        }
        n->removeAt(index, 0);

        const int32 minimum = getMinimumKeys();
        while (n != root && n->count < minimum) {
            Node* parent = n->parent;
            int32 i = parent->indexOfChild(n);
            if (i < parent->count) {
                Node* sibling = parent->children[i + 1];
                if (sibling->count > minimum) {
                    // Borrow from the right: the parent's key comes down, the sibling's first key goes up.
                    n->insertAt(n->count, parent->keys[i], sibling->children[0], 1);
                    parent->keys[i] = sibling->keys[0];
                    sibling->removeAt(0, 0);
                    break;
                }
                // Merge the right sibling into the node.
                n->insertAt(n->count, parent->keys[i], sibling->children[0], 1);
                for (int32 k = 0; k < sibling->count; ++k)
                    n->insertAt(n->count, sibling->keys[k], sibling->children[k + 1], 1);
                freeNode(sibling);
                parent->removeAt(i, 1);
            } else {
                Node* sibling = parent->children[i - 1];
                if (sibling->count > minimum) {
                    // Borrow from the left: the parent's key comes down, the sibling's last key goes up.
                    n->insertAt(0, parent->keys[i - 1], sibling->children[sibling->count], 0);
                    parent->keys[i - 1] = sibling->keys[sibling->count - 1];
                    sibling->removeAt(sibling->count - 1, 1);
                    break;
                }
                // Merge the node into the left sibling.
                sibling->insertAt(sibling->count, parent->keys[i - 1], n->children[0], 1);
                for (int32 k = 0; k < n->count; ++k)
                    sibling->insertAt(sibling->count, n->keys[k], n->children[k + 1], 1);
                freeNode(n);
                parent->removeAt(i - 1, 1);
            }
            n = parent;
        }

        if (root->count == 0) {
            Node* old = root;
            root = old->children[0];
            if (root)
                root->parent = nullptr;
            freeNode(old);
        }
    }

    Node* newNode() const
    {
        Node* n = new (std::nothrow) Node;
        if (!n)
            return nullptr;
        n->count = 0;
        n->parent = nullptr;
        n->keys = new (std::nothrow) T[order]();
        n->children = new (std::nothrow) Node*[order + 1]();
        if (!n->keys || !n->children) {
            freeNode(n);
            return nullptr;
        }
        return n;
    }
    static void freeNode(Node* n)
    {
        delete[] n->keys;
        delete[] n->children;
        delete n;
    }
    // Children before their parent.
    static void freeSubtree(Node* n)
    {
        if (!n)
            return;
        for (int32 i = 0; i <= n->count; ++i)
            freeSubtree(n->children[i]);
        freeNode(n);
    }

    int32 order;
    Node* root;

    CmTBTree(const CmTBTree&) = delete;
};
