// Singly linked list of plain values, with its iterator. Steps back and removal at the tail walk from the
// head.
#pragma once

#include "core/containers/CmTContainer.h"

template <class T> struct CmTSListNode
{
    CmTSListNode* next;
    T value;
};

template <class T, class Traits> class CmTSList;

template <class T, class Traits = CmTTraits<T>> class CmTSListIterator : public CmTIterator<T, Traits>
{
public:
    typedef CmTSListNode<T> Node;

    explicit CmTSListIterator(const CmTSList<T, Traits>* list)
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
    // Moves to the predecessor, found by walking from the head; at the head the iterator becomes done.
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
    const CmTSList<T, Traits>* list;
    Node* node;
};

template <class T, class Traits = CmTTraits<T>> class CmTSList : public CmTContainer<T, Traits>
{
public:
    typedef CmTContainer<T, Traits> Base;
    typedef CmTIterator<T, Traits> Iterator;
    typedef CmTSListNode<T> Node;

    CmTSList() : head(nullptr), tail(nullptr) {}
    // A copy of any template container of this element type, in its iteration order.
    template <class OtherTraits>
    explicit CmTSList(const CmTContainer<T, OtherTraits>& other) : head(nullptr), tail(nullptr)
    {
        this->addAll(other);
    }
    CmTSList(const CmTSList& other) : Base(other), head(nullptr), tail(nullptr) { this->addAll(other); }
    ~CmTSList() override { removeAll(); }

    Base* create() const override { return new CmTSList(); }

    // A new node at the tail; false when no node can be had.
    bool add(const T& value) override
    {
        Node* n = new (std::nothrow) Node{nullptr, value};
        if (!n)
            return false;
        if (tail)
            tail->next = n;
        else
            head = n;
        tail = n;
        ++this->size;
        return true;
    }
    bool remove(const T& value) override
    {
        int32 i = 0;
        for (Node* n = head; n; n = n->next, ++i)
            if (Traits::equals(n->value, value))
                return removeAt(i);
        return false;
    }
    bool removeAt(int32 index) override
    {
        if (index < 0 || index >= this->size)
            return false;
        if (index == 0) {
            removeFirst();
            return true;
        }
        if (index == this->size - 1) {
            removeLast();
            return true;
        }
        Node* before = head;
        for (int32 i = 1; i < index; ++i)
            before = before->next;
        Node* n = before->next;
        before->next = n->next;
        delete n;
        --this->size;
        return true;
    }
    void removeAll() override
    {
        Node* n = head;
        head = tail = nullptr;
        this->size = 0;
        while (n) {
            Node* following = n->next;
            delete n;
            n = following;
        }
    }

    T* at(int32 index) const override
    {
        if (index < 0 || index >= this->size)
            return this->spare;
        Node* n = head;
        while (index-- > 0)
            n = n->next;
        return &n->value;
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
    Iterator* createIterator() const override { return new CmTSListIterator<T, Traits>(this); }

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
        Node* n = head;
        out = n->value;
        head = n->next;
        if (!head)
            tail = nullptr;
        delete n;
        --this->size;
        return true;
    }
    bool removeLast(T& out)
    {
        if (!tail)
            return false;
        Node* n = tail;
        out = n->value;
        tail = predecessorOf(n);
        if (tail)
            tail->next = nullptr;
        else
            head = nullptr;
        delete n;
        --this->size;
        return true;
    }
    T* first() const { return head ? &head->value : this->spare; }
    // The first node (its next pointer and value), null when empty.
    const Node* firstNode() const { return head; }

private:
    friend class CmTSListIterator<T, Traits>;

    Node* predecessorOf(const Node* node) const
    {
        if (node == head)
            return nullptr;
        Node* n = head;
        while (n && n->next != node)
            n = n->next;
        return n;
    }

    Node* head;
    Node* tail;

    CmTSList& operator=(const CmTSList&) = delete;
};
