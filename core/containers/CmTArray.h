// Growable array of plain values, with its iterator. The size field is the capacity; elements stand at
// the front of the block, which grows by at least `growBy` elements (by half its capacity once that is more).
#pragma once

#include "core/containers/CmGrowth.h"
#include "core/containers/CmTContainer.h"

template <class T, class Traits> class CmTArray;

template <class T, class Traits = CmTTraits<T>> class CmTArrayIterator : public CmTIterator<T, Traits>
{
public:
    explicit CmTArrayIterator(const CmTArray<T, Traits>* array) : CmTIterator<T, Traits>(array), index(0) {}

    bool done() const override { return index < 0 || index >= this->container->getCount(); }
    T* next() override
    {
        T* e = current();
        if (!done())
            ++index;
        return e;
    }
    T* previous() override
    {
        T* e = current();
        if (!done())
            --index;
        return e;
    }
    T* current() const override { return this->container->at(index); }
    void first() override { index = 0; }
    void last() override { index = this->container->getCount() - 1; }

    int32 getIndex() const { return index; }

private:
    int32 index;
};

template <class T, class Traits = CmTTraits<T>> class CmTArray : public CmTContainer<T, Traits>
{
public:
    typedef CmTContainer<T, Traits> Base;
    typedef CmTIterator<T, Traits> Iterator;

    explicit CmTArray(int32 capacity = 0, int32 growStep = 10) : growBy(growStep), count(0), data(nullptr)
    {
        if (capacity > 0 && (data = allocateBlock(capacity)) != nullptr)
            this->size = capacity;
    }
    ~CmTArray() override { delete[] data; }

    Base* create() const override { return new CmTArray(0, 10); }
    int32 getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }

    // The value may be one of the array's own elements: it is copied before the block grows.
    bool add(const T& value) override
    {
        T held(value);
        if (!makeRoom())
            return false;
        data[count++] = held;
        return true;
    }

    // 0 empties the array and frees the block; a smaller capacity drops the elements beyond it.
    // False, with nothing changed, when the block cannot be had.
    bool setCapacity(int32 capacity)
    {
        if (capacity <= 0) {
            removeAll();
            delete[] data;
            data = nullptr;
            this->size = 0;
            return true;
        }
        T* block = allocateBlock(capacity);
        if (!block)
            return false;
        if (count > capacity)
            count = capacity;
        for (int32 i = 0; i < count; ++i)
            block[i] = data[i];
        delete[] data;
        data = block;
        this->size = capacity;
        return true;
    }

    bool remove(const T& value) override
    {
        int32 i = indexOf(value);
        return i >= 0 && removeAt(i);
    }
    // Later elements move one slot down; the slot that falls out of use keeps its old contents.
    bool removeAt(int32 index) override
    {
        if (index < 0 || index >= count)
            return false;
        for (int32 i = index + 1; i < count; ++i)
            data[i - 1] = data[i];
        --count;
        return true;
    }
    // Takes out, in one pass, the elements the test accepts (asked front to back); each other element
    // moves at most once. The number taken out.
    template <class Test> int32 removeWhere(Test test)
    {
        int32 kept = 0;
        for (int32 i = 0; i < count; ++i) {
            if (test(data[i]))
                continue;
            if (kept != i)
                data[kept] = data[i];
            ++kept;
        }
        const int32 taken = count - kept;
        count = kept;
        return taken;
    }
    // The elements stay constructed in the block until overwritten or freed.
    void removeAll() override { count = 0; }

    T* at(int32 index) const override { return (index >= 0 && index < count) ? data + index : this->spare; }
    T* find(const T& value) const override
    {
        int32 i = indexOf(value);
        return i >= 0 ? data + i : this->spare;
    }
    bool contains(const T& value) const override { return indexOf(value) >= 0; }
    int32 occurrences(const T& value) const override
    {
        int32 n = 0;
        for (int32 i = 0; i < count; ++i)
            if (Traits::equals(data[i], value))
                ++n;
        return n;
    }
    Iterator* createIterator() const override { return new CmTArrayIterator<T, Traits>(this); }

    int32 indexOf(const T& value) const
    {
        for (int32 i = 0; i < count; ++i)
            if (Traits::equals(data[i], value))
                return i;
        return -1;
    }

    int32 getGrowBy() const { return growBy; }
    void setGrowBy(int32 step) { growBy = step; }
    T* getData() const { return data; }
    T& operator[](int32 index) const { return *at(index); }

protected:
    // Room for one more element: grows a full array (see cmGrownCapacity). False when it cannot.
    bool makeRoom()
    {
        if (count < this->size)
            return true;
        int32 grown = cmGrownCapacity(this->size, growBy);
        return grown > 0 && setCapacity(grown);
    }

    static T* allocateBlock(int32 capacity)
    {
        if (capacity <= 0 || size_t(capacity) > SIZE_MAX / sizeof(T))
            return nullptr;
        return new (std::nothrow) T[capacity]();
    }

    int32 growBy;
    int32 count;
    T* data;

private:
    CmTArray(const CmTArray&) = delete;
};
