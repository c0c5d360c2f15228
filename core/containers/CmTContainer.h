// Template containers of plain values: the common interface, the iterator base and the per-instance traits.
//
// Values are held by value; the containers never count references. Element access answers a pointer to
// the stored value, and the container's spare element where there is none (never null), so callers check
// the range or `done` first.
#pragma once

#include "core/CmTypes.h"

#include <cstdint>
#include <new>
#include <type_traits>

// What differs between instances: equality and order of two elements. The ordered containers
// (sorted array, B-tree) order by `compare` and the sorted array also treats `compare` == 0 as
// "equal key". An instance with its own rules passes a traits class of the same shape.
template <class T> struct CmTTraits
{
    static bool equals(const T& a, const T& b) { return a == b; }
    static int32 compare(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

// One-word pointer instances compare the words.
template <class T> struct CmTTraits<T*>
{
    static bool equals(T* a, T* b) { return a == b; }
    static int32 compare(T* a, T* b)
    {
        uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
};

template <class T, class Traits> class CmTContainer;

// The abstract iterator. A new iterator stands at the first element; `next` and `previous` answer the
// element at the position and then move; at an exhausted position they answer the spare element.
template <class T, class Traits = CmTTraits<T>> class CmTIterator
{
public:
    typedef CmTContainer<T, Traits> Container;

    explicit CmTIterator(const Container* c) : container(const_cast<Container*>(c)) {}
    virtual ~CmTIterator() {}
    virtual bool done() const = 0;
    virtual T* next() = 0;
    virtual T* previous() = 0;
    virtual T* current() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;

    Container* getContainer() const { return container; }

protected:
    Container* container;

private:
    CmTIterator(const CmTIterator&) = delete;
    CmTIterator& operator=(const CmTIterator&) = delete;
};

template <class T, class Traits = CmTTraits<T>> class CmTContainer
{
public:
    typedef T Element;
    typedef CmTIterator<T, Traits> Iterator;

    CmTContainer() : spare(new T()), size(0) {}
    virtual ~CmTContainer() { delete spare; }

    virtual CmTContainer* create() const = 0;
    virtual int32 getSize() const { return size; }
    virtual int32 getCount() const { return size; }
    virtual bool isEmpty() const { return size == 0; }
    virtual bool add(const T& value) = 0;
    // Removes the first element equal to the iterator's current one.
    virtual bool removeCurrent(Iterator& iterator)
    {
        if (iterator.done())
            return false;
        T value = *iterator.current();
        return remove(value);
    }
    virtual bool remove(const T& value) = 0;
    virtual bool removeAt(int32 index) = 0;
    virtual void removeAll() = 0;

    virtual T* at(int32 index) const
    {
        if (index < 0 || index >= getCount())
            return spare;
        Iterator* it = createIterator();
        T* found = spare;
        for (int32 i = 0; !it->done(); ++i) {
            T* e = it->next();
            if (i == index) {
                found = e;
                break;
            }
        }
        delete it;
        return found;
    }
    // The generic search answers null when nothing is equal; the concrete containers answer the spare.
    virtual T* find(const T& value) const
    {
        Iterator* it = createIterator();
        T* found = nullptr;
        while (!it->done()) {
            T* e = it->next();
            if (Traits::equals(*e, value)) {
                found = e;
                break;
            }
        }
        delete it;
        return found;
    }
    virtual bool contains(const T& value) const { return CmTContainer::find(value) != nullptr; }
    virtual int32 occurrences(const T& value) const
    {
        Iterator* it = createIterator();
        int32 n = 0;
        while (!it->done())
            if (Traits::equals(*it->next(), value))
                ++n;
        delete it;
        return n;
    }
    // A new iterator on the heap; the caller deletes it.
    virtual Iterator* createIterator() const = 0;

    // Adds every element of another container of this element type, in its iteration order.
    template <class OtherTraits> void addAll(const CmTContainer<T, OtherTraits>& other)
    {
        CmTIterator<T, OtherTraits>* it = other.createIterator();
        while (!it->done())
            add(*it->next());
        delete it;
    }

    // The element answered where there is none.
    T* getSpare() const { return spare; }

protected:
    // A copy starts empty with a spare of its own; the subclass fills it.
    CmTContainer(const CmTContainer&) : spare(new T()), size(0) {}

    T* spare;
    int32 size;

private:
    CmTContainer& operator=(const CmTContainer&) = delete;
};
