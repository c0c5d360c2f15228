// Doubly linked list of plain values, with its iterator.
#pragma once

#include "core/containers/CmTContainer.h"

template <class T> struct CmTListNode
{
    CmTListNode* next;
    T value;
    CmTListNode* previous;
};

template <class T, class Traits> class CmTList;

template <class T, class Traits = CmTTraits<T>> class CmTListIterator : public CmTIterator<T, Traits>
{
public:
    typedef CmTListNode<T> Node;

    explicit CmTListIterator(const CmTList<T, Traits>* list)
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
        node = node->previous;
        return e;
    }
    T* current() const override { return node ? &node->value : this->container->getSpare(); }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

private:
    const CmTList<T, Traits>* list;
    Node* node;
};

template <class T, class Traits = CmTTraits<T>> class CmTList : public CmTContainer<T, Traits>
{
public:
    typedef CmTContainer<T, Traits> Base;
    typedef CmTIterator<T, Traits> Iterator;
    typedef CmTListNode<T> Node;

    CmTList() : head(nullptr), tail(nullptr) {}
    ~CmTList() override { removeAll(); }

    Base* create() const override { return new CmTList(); }

    // A new node at the tail; false when no node can be had.
    bool add(const T& value) override
    {
        Node* n = new (std::nothrow) Node{nullptr, value, tail};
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
        Node* n = nodeAt(index);
        n->previous->next = n->next;
        n->next->previous = n->previous;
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
    Iterator* createIterator() const override { return new CmTListIterator<T, Traits>(this); }

    // The head's value, unlinked; the spare's value when empty.
    T removeFirst()
    {
        if (!head)
            return *this->spare;
        Node* n = head;
        T value = n->value;
        head = n->next;
        if (head)
            head->previous = nullptr;
        else
            tail = nullptr;
        delete n;
        --this->size;
        return value;
    }
    // The tail's value, unlinked; the spare's value when empty.
    T removeLast()
    {
        if (!tail)
            return *this->spare;
        Node* n = tail;
        T value = n->value;
        tail = n->previous;
        if (tail)
            tail->next = nullptr;
        else
            head = nullptr;
        delete n;
        --this->size;
        return value;
    }
    T* first() const { return head ? &head->value : this->spare; }

protected:
    friend class CmTListIterator<T, Traits>;

    Node* nodeAt(int32 index) const
    {
        if (index < 0 || index >= this->size)
            return nullptr;
        Node* n = head;
        while (index-- > 0)
            n = n->next;
        return n;
    }

    Node* head;
    Node* tail;

    CmTList(const CmTList&) = delete;
};
