// The chain under the four object lists, and its iterator. A chain is made of nodes that hold an object
// (`next`, `object` and, doubly linked, `previous`) or of intrusive links that are the elements themselves
// (CmILink, CmIDLink). The chain keeps head, tail and count; the lists add allocation, retaining and their
// own insertion rules. It declares no virtual function of its own, so the lists keep the slots of CmContainer.
// The searches by equality ask each element's own `isEqual` with the argument; a null argument finds nothing.
// Access by index starts from the nearest of head, tail and the cursor where the last one ended.
#pragma once

#include "core/containers/CmChainCursor.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmNodeSteps.h"

#include <type_traits>

template <class Node>
class CmChainListIterator;

template <class Node>
class CmChainList : public CmContainer
{
public:
    // Node lists allocate a node per element; in intrusive lists the element is its own node.
    static constexpr bool kIntrusive = std::is_base_of<CmObject, Node>::value;
    typedef typename std::conditional<kIntrusive, Node, CmObject>::type Element;

    int32 getSize() const override { return size; }
    int32 getCount() const override { return size; }
    bool isEmpty() const override { return size == 0; }
    CmObject* at(int32 index) const override
    {
        Node* n = nodeAt(index);
        return n ? element(n) : nullptr;
    }
    CmObject* find(const CmObject* object) const override { return findElement(object); }
    bool contains(const CmObject* object) const override { return findElement(object) != nullptr; }
    int32 occurrences(const CmObject* object) const override
    {
        int32 count = 0;
        if (object)
            for (const Node* n = head; n; n = n->next)
                if (element(n)->isEqual(object))
                    ++count;
        return count;
    }

    // Index of the first equal element, or -1.
    int32 findIndex(const CmObject* object) const
    {
        int32 i = 0;
        if (object)
            for (const Node* n = head; n; n = n->next, ++i)
                if (element(n)->isEqual(object)) {
                    cursor.found(i, n);
                    return i;
                }
        return -1;
    }
    // Index of the iterator's current element itself, or -1.
    int32 indexOfCurrent(const CmIterator& iterator) const
    {
        const CmObject* object = iterator.current();
        int32 i = 0;
        if (object)
            for (const Node* n = head; n; n = n->next, ++i)
                if (element(n) == object) {
                    cursor.found(i, n);
                    return i;
                }
        return -1;
    }

protected:
    friend class CmChainListIterator<Node>;

    static Element* element(const Node* n)
    {
        if constexpr (kIntrusive)
            return const_cast<Node*>(n);
        else
            return n->object;
    }

    // Whether a container is an intrusive list: its elements are links that stand in it.
    static bool isIntrusiveList(const CmObject& container)
    {
        return container.isTypeOf("CmILinkedList") || container.isTypeOf("CmIDLinkedList");
    }

    CmChainList() : head(nullptr), tail(nullptr) { walks.tell(); }
    // A copy starts empty; the list copies the elements.
    CmChainList(const CmChainList& other) : CmContainer(other), head(nullptr), tail(nullptr) { walks.tell(); }
    ~CmChainList() {}

    // `removeAll`, then `copyFrom`; nothing when the source is this list.
    void assignFrom(const CmContainer& source)
    {
        if (&source != this) {
            removeAll();
            copyFrom(source);
        }
    }

    // Copies insert clones in mode 1 and the source's elements themselves in modes 0 and 2, except that an
    // intrusive list refuses the links of another intrusive list: a link cannot stand in two lists.
    bool addCopyOf(CmObject* object, const CmContainer& source) override
    {
        if (kIntrusive && ownership != kOwnsElements && isIntrusiveList(source))
            return false;
        return CmContainer::addCopyOf(object, source);
    }

    // The node at the index, or null when the index is outside 0..count-1.
    Node* nodeAt(int32 index) const
    {
        if (index < 0 || index >= size)
            return nullptr;
        return cursor.template nodeAt<Node, kDoubly>(head, tail, size, index);
    }
    Element* findElement(const CmObject* object) const
    {
        Node* n = firstEqualNode(object);
        return n ? element(n) : nullptr;
    }
    // The first node whose element equals the object, and the node before it.
    Node* firstEqualNode(const CmObject* object, Node** before = nullptr) const
    {
        if (!object)
            return nullptr;
        Node* previous = nullptr;
        int32 steps = 0;
        for (Node* n = head; n; previous = n, n = n->next, ++steps)
            if (element(n)->isEqual(object)) {
                cmCountElementVisits(steps + 1);
                cursor.found(steps, n);
                if (before)
                    *before = previous;
                return n;
            }
        cmCountElementVisits(steps);
        return nullptr;
    }
    // The first node holding that very element, and the node before it.
    Node* nodeOf(const CmObject* object, Node** before = nullptr) const
    {
        if (!object)
            return nullptr;
        Node* previous = nullptr;
        int32 compared = 0;
        for (Node* n = head; n; previous = n, n = n->next, ++compared)
            if (element(n) == object) {
                cmCountElementVisits(compared + 1);
                cursor.found(compared, n);
                if (before)
                    *before = previous;
                return n;
            }
        cmCountElementVisits(compared);
        return nullptr;
    }

    // Links a node after `before` (at the head when null) and counts it; retaining is the caller's.
    void linkNodeAfter(Node* before, Node* n)
    {
        Node* following = before ? before->next : head;
        n->next = following;
        if (before)
            before->next = n;
        else
            head = n;
        if constexpr (kDoubly) {
            n->previous = before;
            if (following)
                following->previous = n;
        }
        if (!following)
            tail = n;
        ++size;
        cursor.linked<Node>(before, following);
        joinedWalks(element(n));
    }
    // Unlinks a node of this chain; `before` is its predecessor (a doubly linked node knows its own). The
    // node's fields are left as they were.
    void unchainNode(Node* n, Node* before)
    {
        if constexpr (kDoubly)
            before = n->previous;
        Node* following = n->next;
        if (before)
            before->next = following;
        else
            head = following;
        if constexpr (kDoubly) {
            if (following)
                following->previous = before;
        }
        if (!following)
            tail = before;
        --size;
        cursor.unlinked<Node>(n, before, following);
        leftWalks(element(n));
    }
    // The node before `n` (null at the head); `found` tells whether `n` is in the chain.
    Node* predecessorOf(const Node* n, bool& found) const
    {
        Node* before = nullptr;
        for (Node* p = head; p; before = p, p = p->next)
            if (p == n) {
                found = true;
                return before;
            }
        found = false;
        return nullptr;
    }
    // Empties the chain first, so that a destructor run meanwhile sees the list empty, then hands each
    // former node to `drop` (front to back).
    template <class Drop>
    void dropAllNodes(Drop drop)
    {
        Node* n = head;
        head = tail = nullptr;
        size = 0;
        cursor.forget();
        walks.cleared();
        while (n) {
            Node* following = n->next;
            drop(n);
            n = following;
        }
    }

    Node* head;
    Node* tail;
    // Where the last access by index ended; whatever edits head, tail or the links corrects or forgets it.
    CmChainCursor cursor;

private:
    template <class T>
    static auto hasPrevious(int) -> decltype(std::declval<T*>()->previous, std::true_type());
    template <class>
    static std::false_type hasPrevious(...);

protected:
    static constexpr bool kDoubly = decltype(hasPrevious<Node>(0))::value;
};

// Steps forward along `next`; steps back along `previous` where the nodes have it, else by a walk from the
// head. Stepping back from the head makes the iterator done.
template <class Node>
class CmChainListIterator : public CmIterator
{
public:
    explicit CmChainListIterator(const CmChainList<Node>* list) : list(list), node(list->head) {}

    bool done() const override { return node == nullptr; }
    CmObject* next() override
    {
        if (!node)
            return nullptr;
        cmCountElementVisits(1);
        CmObject* object = CmChainList<Node>::element(node);
        node = node->next;
        return object;
    }
    CmObject* previous() override
    {
        if (!node)
            return nullptr;
        CmObject* object = CmChainList<Node>::element(node);
        if constexpr (CmChainList<Node>::kDoubly) {
            node = node->previous;
        } else {
            Node* before = nullptr;
            int32 visited = 0;
            for (Node* n = list->head; n && n != node; n = n->next, ++visited)
                before = n;
            cmCountElementVisits(visited);
            node = before;
        }
        return object;
    }
    CmObject* current() const override { return node ? CmChainList<Node>::element(node) : nullptr; }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

protected:
    const CmChainList<Node>* list;
    Node* node;
};
