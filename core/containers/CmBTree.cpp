#include "core/containers/CmBTree.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmBTree, 0);

CmBTree::CmBTree(int32 o) : order(o < 3 ? 3 : o), root(nullptr) {}

CmBTree::CmBTree(const CmContainer& source) : order(3), root(nullptr) { copyFrom(source); }

CmBTree::CmBTree(const CmBTree& other) : CmContainer(other), order(other.order), root(nullptr) { copyFrom(other); }

CmBTree::~CmBTree() { CmBTree::removeAll(); }

CmBTree& CmBTree::assign(const CmBTree& other)
{
    if (&other == this)
        return *this;
    removeAll();
    order = other.order;
    copyFrom(other);
    return *this;
}

// ---- nodes

CmBTree::Node* CmBTree::newNode() const
{
    Node* n = new Node;
    n->count = 0;
    n->parent = nullptr;
    n->keys = new CmObject*[order]();
    n->children = new Node*[order + 1]();
    return n;
}

void CmBTree::freeNode(Node* node) const
{
    delete[] node->keys;
    delete[] node->children;
    delete node;
}

int32 CmBTree::childIndex(const Node* node, const CmObject* object)
{
    if (!object || !node)
        return -1;
    if (node->count == 0 || object->compare(node->keys[0]) < 0)
        return 0;
    if (object->compare(node->keys[node->count - 1]) >= 0)
        return node->count;
    int32 last = 0;
    for (int32 i = 0; i < node->count; ++i)
        if (object->compare(node->keys[i]) >= 0)
            last = i;
    return last + 1;
}

int32 CmBTree::keyIndex(const Node* node, const CmObject* object)
{
    if (!object || !node)
        return -1;
    for (int32 i = 0; i < node->count; ++i)
        if (object->compare(node->keys[i]) == 0)
            return i;
    return -1;
}

int32 CmBTree::identicalIndex(const Node* node, const CmObject* object)
{
    if (!node)
        return -1;
    for (int32 i = 0; i < node->count; ++i)
        if (node->keys[i] == object)
            return i;
    return -1;
}

int32 CmBTree::indexInParent(const Node* parent, const Node* child)
{
    if (!parent)
        return -1;
    for (int32 i = 0; i <= parent->count; ++i)
        if (parent->children[i] == child)
            return i;
    return -1;
}

void CmBTree::insertInNode(Node* node, int32 i, CmObject* element, Node* child, bool right) const
{
    for (int32 k = node->count; k > i; --k)
        node->keys[k] = node->keys[k - 1];
    int32 firstMoved = right ? i + 1 : i;
    for (int32 k = node->count + 1; k > firstMoved; --k)
        node->children[k] = node->children[k - 1];
    node->keys[i] = element;
    node->children[firstMoved] = child;
    ++node->count;
    if (child)
        child->parent = node;
}

bool CmBTree::removeFromNode(Node* node, int32 i, bool right) const
{
    if (i < 0 || i >= node->count)
        return false;
    for (int32 k = i; k < node->count - 1; ++k)
        node->keys[k] = node->keys[k + 1];
    for (int32 k = right ? i + 1 : i; k < node->count; ++k)
        node->children[k] = node->children[k + 1];
    node->keys[node->count - 1] = nullptr;
    node->children[node->count] = nullptr;
    --node->count;
    return true;
}

CmBTree::Node* CmBTree::splitNode(Node* node) const
{
    Node* right = newNode();
    right->parent = node->parent;
    int32 mid = node->count / 2;
    for (int32 k = mid + 1; k < node->count; ++k) {
        right->keys[right->count] = node->keys[k];
        node->keys[k] = nullptr;
        ++right->count;
    }
    for (int32 k = mid + 1, j = 0; k <= node->count; ++k, ++j) {
        right->children[j] = node->children[k];
        if (right->children[j])
            right->children[j]->parent = right;
        node->children[k] = nullptr;
    }
    node->keys[mid] = nullptr;
    node->count = mid;
    return right;
}

// ---- searches

int32 CmBTree::height() const
{
    int32 levels = 0;
    for (Node* n = root; n; n = n->children[0])
        ++levels;
    return levels;
}

CmBTree::Node* CmBTree::findLeaf(const CmObject* object) const
{
    if (!object)
        return nullptr;
    Node* n = root;
    while (n) {
        Node* child = n->children[childIndex(n, object)];
        if (!child)
            return n;
        n = child;
    }
    return nullptr;
}

CmBTree::Node* CmBTree::findNodeEqual(const CmObject* object) const
{
    if (!object)
        return nullptr;
    for (Node* n = root; n; n = n->children[childIndex(n, object)])
        if (keyIndex(n, object) >= 0)
            return n;
    return nullptr;
}

// Equal elements may lie in every child between the first and the last of them, so the search for one
// very object looks into each of those children (a single child when the node holds no equal element).
CmBTree::Node* CmBTree::findIdenticalBelow(Node* node, const CmObject* object) const
{
    if (!node)
        return nullptr;
    if (identicalIndex(node, object) >= 0)
        return node;
    int32 high = childIndex(node, object);
    int32 low = high;
    while (low > 0 && object->compare(node->keys[low - 1]) == 0)
        --low;
    for (int32 i = low; i <= high; ++i)
        if (Node* found = findIdenticalBelow(node->children[i], object))
            return found;
    return nullptr;
}

CmBTree::Node* CmBTree::findNodeIdentical(const CmObject* object) const
{
    return object ? findIdenticalBelow(root, object) : nullptr;
}

CmObject* CmBTree::find(const CmObject* object) const
{
    Node* n = findNodeEqual(object);
    return n ? n->keys[keyIndex(n, object)] : nullptr;
}

bool CmBTree::contains(const CmObject* object) const { return object && root && find(object) != nullptr; }

int32 CmBTree::occurrences(const CmObject* object) const
{
    if (!object)
        return 0;
    int32 n = 0;
    CmBTreeIterator it(this);
    while (!it.done())
        if (object->compare(it.next()) == 0)
            ++n;
    return n;
}

CmIterator* CmBTree::newIterator() const { return new CmBTreeIterator(this); }

// ---- insertion

bool CmBTree::add(CmObject* object)
{
    if (!object)
        return false;
    Node* node = findLeaf(object);
    CmObject* element = object;
    Node* right = nullptr;
    bool placed = false;
    int32 slot = childIndex(node, element);
    while (node) {
        insertInNode(node, slot, element, right, true);
        if (node->count <= order - 1) {
            placed = true;
            break;
        }
        element = node->keys[node->count / 2];
        right = splitNode(node);
        if (!node->parent) {
            // The root was split: a new root above the two halves.
            Node* top = newNode();
            top->keys[0] = element;
            top->count = 1;
            top->children[0] = node;
            top->children[1] = right;
            node->parent = top;
            right->parent = top;
            root = top;
            placed = true;
            break;
        }
        // The middle element goes up beside the half that was split (its slot in the parent, which
        // also holds when equal elements surround it).
        slot = indexInParent(node->parent, node);
        node = node->parent;
    }
    if (!placed) {
        // The tree was empty.
        root = newNode();
        root->keys[0] = element;
        root->count = 1;
    }
    retainElement(object);
    ++size;
    return true;
}

// ---- removal

bool CmBTree::removeFromTree(Node* node, int32 slot, bool release)
{
    if (!node || slot < 0 || slot >= node->count)
        return false;
    if (release)
        releaseElement(node->keys[slot]);
    --size;

    if (node->children[slot + 1]) {
        // Replace the element by its in-order successor and remove that one from its leaf.
        Node* leaf = node->children[slot + 1];
        while (leaf->children[0])
            leaf = leaf->children[0];
        node->keys[slot] = leaf->keys[0];
        node = leaf;
        slot = 0;
    }
    removeFromNode(node, slot, false);

    const int32 minimum = (order - 1) / 2;
    while (node != root && node->count < minimum) {
        Node* parent = node->parent;
        int32 p = indexInParent(parent, node);
        if (p < 0)
            return false;
        Node* rightSibling = p < parent->count ? parent->children[p + 1] : nullptr;
        if (rightSibling) {
            if (rightSibling->count > minimum) {
                insertInNode(node, node->count, parent->keys[p], rightSibling->children[0], true);
                parent->keys[p] = rightSibling->keys[0];
                removeFromNode(rightSibling, 0, false);
                return true;
            }
            insertInNode(node, node->count, parent->keys[p], rightSibling->children[0], true);
            for (int32 k = 0; k < rightSibling->count; ++k)
                insertInNode(node, node->count, rightSibling->keys[k], rightSibling->children[k + 1], true);
            freeNode(rightSibling);
            removeFromNode(parent, p, true);
            node = parent;
            continue;
        }
        Node* leftSibling = p > 0 ? parent->children[p - 1] : nullptr;
        if (!leftSibling)
            return false;
        if (leftSibling->count > minimum) {
            int32 last = leftSibling->count - 1;
            insertInNode(node, 0, parent->keys[p - 1], leftSibling->children[last + 1], false);
            parent->keys[p - 1] = leftSibling->keys[last];
            removeFromNode(leftSibling, last, true);
            return true;
        }
        insertInNode(leftSibling, leftSibling->count, parent->keys[p - 1], node->children[0], true);
        for (int32 k = 0; k < node->count; ++k)
            insertInNode(leftSibling, leftSibling->count, node->keys[k], node->children[k + 1], true);
        freeNode(node);
        removeFromNode(parent, p - 1, true);
        node = parent;
    }

    if (root && root->count == 0) {
        Node* old = root;
        root = old->children[0];
        freeNode(old);
    }
    if (root)
        root->parent = nullptr;
    return true;
}

bool CmBTree::unlinkIdentical(const CmObject* object)
{
    Node* n = findNodeIdentical(object);
    return n && removeFromTree(n, identicalIndex(n, object), false);
}

bool CmBTree::removeCurrent(CmIterator& iterator)
{
    CmObject* o = iterator.current();
    Node* n = findNodeIdentical(o);
    return n && removeFromTree(n, identicalIndex(n, o), true);
}

bool CmBTree::remove(const CmObject* object)
{
    Node* n = findNodeEqual(object);
    return n && removeFromTree(n, keyIndex(n, object), true);
}

bool CmBTree::removeAt(int32 index)
{
    CmObject* o = at(index);
    Node* n = findNodeIdentical(o);
    return n && removeFromTree(n, identicalIndex(n, o), true);
}

void CmBTree::clearSubtree(Node* node)
{
    if (!node)
        return;
    for (int32 i = 0; i < node->count; ++i) {
        releaseElement(node->keys[i]);
        clearSubtree(node->children[i]);
    }
    clearSubtree(node->children[node->count]);
    freeNode(node);
}

void CmBTree::removeAll()
{
    Node* old = root;
    root = nullptr;
    size = 0;
    clearSubtree(old);
}

// ---- iterator

CmBTreeIterator::CmBTreeIterator(const CmBTree* t) : tree(t), node(nullptr), index(0) { first(); }

void CmBTreeIterator::first()
{
    node = tree->root;
    index = 0;
    while (node && node->children[0])
        node = node->children[0];
}

void CmBTreeIterator::last()
{
    node = tree->root;
    while (node && node->children[node->count])
        node = node->children[node->count];
    index = node ? node->count - 1 : 0;
}

CmObject* CmBTreeIterator::next()
{
    if (!node)
        return nullptr;
    CmObject* e = node->keys[index];
    toSuccessor();
    return e;
}

CmObject* CmBTreeIterator::previous()
{
    if (!node)
        return nullptr;
    CmObject* e = node->keys[index];
    toPredecessor();
    return e;
}

void CmBTreeIterator::toSuccessor()
{
    if (CmBTreeNode* child = node->children[index + 1]) {
        while (child->children[0])
            child = child->children[0];
        node = child;
        index = 0;
        return;
    }
    if (index < node->count - 1) {
        ++index;
        return;
    }
    CmBTreeNode* n = node;
    for (;;) {
        CmBTreeNode* parent = n->parent;
        int32 p = CmBTree::indexInParent(parent, n);
        if (!parent || p < 0) {
            node = nullptr;
            return;
        }
        n = parent;
        if (p < parent->count) {
            node = parent;
            index = p;
            return;
        }
    }
}

void CmBTreeIterator::toPredecessor()
{
    if (CmBTreeNode* child = node->children[index]) {
        while (child->children[child->count])
            child = child->children[child->count];
        node = child;
        index = child->count - 1;
        return;
    }
    if (index >= 1) {
        --index;
        return;
    }
    CmBTreeNode* n = node;
    for (;;) {
        CmBTreeNode* parent = n->parent;
        int32 p = CmBTree::indexInParent(parent, n);
        if (!parent || p < 0) {
            node = nullptr;
            return;
        }
        n = parent;
        if (p > 0) {
            node = parent;
            index = p - 1;
            return;
        }
    }
}
