// The chain under the two template lists of plain values (CmTList, CmTSList), and its iterator: head, tail
// and count, insertion at either end, the searches and the removals. A node holds `next` and `value` and,
// doubly linked, `previous`; where a singly linked chain needs a predecessor it walks from the head.
// Access by index starts from the nearest of head, tail and the cursor where the last one ended.
#pragma once

#include "core/containers/CmChainCursor.h"
#include "core/containers/CmNodeSteps.h"
#include "core/containers/CmTContainer.h"

#include <new>
#include <type_traits>
#include <utility>

template <class T, class Traits, class Node> class CmTChainList;

// `previous` steps back along `previous` where the nodes have it, else by a walk from the head; at the head
// the iterator becomes done.
template <class T, class Traits, class Node> class CmTChainListIterator : public CmTIterator<T, Traits>
{
public:
    explicit CmTChainListIterator(const CmTChainList<T, Traits, Node>* list)
    : CmTIterator<T, Traits>(list), list(list), node(list->head)
    {
    }

    bool done() const override { return node == nullptr; }
    T* next() override
    {
        if (!node)
            return this->container->getSpare();
        T* e = &node->value;
        node = node->next;
        return e;
    }
    T* previous() override
    {
        if (!node)
            return this->container->getSpare();
        T* e = &node->value;
        node = list->predecessorOf(node);
        return e;
    }
    T* current() const override { return node ? &node->value : this->container->getSpare(); }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

private:
    const CmTChainList<T, Traits, Node>* list;
    Node* node;
};

template <class T, class Traits, class Node> class CmTChainList : public CmTContainer<T, Traits>
{
public:
    typedef CmTContainer<T, Traits> Base;
    typedef CmTIterator<T, Traits> Iterator;

    // A new node at the tail; false when no node can be had.
    bool add(const T& value) override { return linkAfter(tail, value); }
    // A new node at the head; false when no node can be had.
    bool prepend(const T& value) { return linkAfter(nullptr, value); }
    bool remove(const T& value) override
    {
        int32 i = 0;
        for (Node *n = head, *before = nullptr; n; before = n, n = n->next, ++i)
            if (Traits::equals(n->value, value)) {
                // The node before is where `removeAt` looks first.
                if (before)
                    cursor.found(i - 1, before);
                return removeAt(i);
            }
        return false;
    }
    // Index 0 and count-1 are `removeFirst` and `removeLast`; otherwise the node's predecessor takes its
    // `next` (and its successor its `previous`).
    bool removeAt(int32 index) override
    {
        if (index < 0 || index >= this->size)
            return false;
        T value;
        if (index == 0)
            return removeFirst(value);
        if (index == this->size - 1)
            return removeLast(value);
        Node* before = nodeAt(index - 1);
        unlinkAndFree(before->next, before);
        return true;
    }
    void removeAll() override
    {
        Node* n = head;
        head = tail = nullptr;
        this->size = 0;
        cursor.forget();
        while (n) {
            Node* following = n->next;
            delete n;
            n = following;
        }
    }

    T* at(int32 index) const override
    {
        Node* n = nodeAt(index);
        return n ? &n->value : this->spare;
    }
    T* find(const T& value) const override
    {
        for (Node* n = head; n; n = n->next)
            if (Traits::equals(n->value, value))
                return &n->value;
        return this->spare;
    }
    bool contains(const T& value) const override { return find(value) != this->spare; }
    int32 occurrences(const T& value) const override
    {
        int32 count = 0;
        for (Node* n = head; n; n = n->next)
            if (Traits::equals(n->value, value))
                ++count;
        return count;
    }
    Iterator* createIterator() const override { return new CmTChainListIterator<T, Traits, Node>(this); }

    // The head's value, unlinked; the spare's value when empty.
    T removeFirst()
    {
        T value = *this->spare;
        removeFirst(value);
        return value;
    }
    // The tail's value, unlinked; the spare's value when empty.
    T removeLast()
    {
        T value = *this->spare;
        removeLast(value);
        return value;
    }
    // The same, handing the removed value back through `out`; false (out untouched) when empty.
    bool removeFirst(T& out)
    {
        if (!head)
            return false;
        out = head->value;
        unlinkAndFree(head, nullptr);
        return true;
    }
    bool removeLast(T& out)
    {
        if (!tail)
            return false;
        out = tail->value;
        unlinkAndFree(tail, predecessorOf(tail));
        return true;
    }
    T* first() const { return head ? &head->value : this->spare; }
    // The first node (its next pointer and value), null when empty.
    const Node* firstNode() const { return head; }

protected:
    friend class CmTChainListIterator<T, Traits, Node>;

    CmTChainList() : head(nullptr), tail(nullptr) {}
    // A copy starts empty; the list copies the elements.
    CmTChainList(const CmTChainList& other) : Base(other), head(nullptr), tail(nullptr) {}
    ~CmTChainList() override { CmTChainList::removeAll(); }

    // The node at the index, or null when the index is outside 0..count-1.
    Node* nodeAt(int32 index) const
    {
        if (index < 0 || index >= this->size)
            return nullptr;
        return cursor.template nodeAt<Node, kDoubly>(head, tail, this->size, index);
    }
    // The node before `node`: its `previous`, or found by walking from the head; null at the head.
    Node* predecessorOf(const Node* node) const
    {
        if constexpr (kDoubly) {
            return node->previous;
        } else {
            if (node == head)
                return nullptr;
            Node* n = head;
            while (n && n->next != node)
                n = n->next;
            return n;
        }
    }
    // A new node after `before` (at the head when null); false when no node can be had.
    bool linkAfter(Node* before, const T& value)
    {
        Node* following = before ? before->next : head;
        Node* n;
        if constexpr (kDoubly)
            n = new (std::nothrow) Node{following, value, before};
        else
            n = new (std::nothrow) Node{following, value};
        if (!n)
            return false;
        if (before)
            before->next = n;
        else
            head = n;
        if (!following)
            tail = n;
        else if constexpr (kDoubly)
            following->previous = n;
        ++this->size;
        cursor.linked<Node>(before, following);
        return true;
    }
    // Unlinks `n` (`before` is its predecessor) and frees it.
    void unlinkAndFree(Node* n, Node* before)
    {
        Node* following = n->next;
        if (before)
            before->next = following;
        else
            head = following;
        if (following) {
            if constexpr (kDoubly)
                following->previous = before;
        } else {
            tail = before;
        }
        --this->size;
        cursor.unlinked<Node>(n, before, following);
        delete n;
    }

    Node* head;
    Node* tail;
    // Where the last access by index ended; whatever edits head, tail or the links corrects or forgets it.
    CmChainCursor cursor;

private:
    template <class N> static auto hasPrevious(int) -> decltype(std::declval<N*>()->previous, std::true_type());
    template <class> static std::false_type hasPrevious(...);

protected:
    static constexpr bool kDoubly = decltype(hasPrevious<Node>(0))::value;

private:
    CmTChainList& operator=(const CmTChainList&) = delete;
};
