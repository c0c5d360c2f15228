// Array of plain values kept in ascending order of their key. The traits' `compare` orders two elements
// by their keys; elements with equal keys stay in the order of their insertion.
#pragma once

#include "core/containers/CmTArray.h"

template <class T, class Traits = CmTTraits<T>> class CmTSortedArray : public CmTArray<T, Traits>
{
public:
    typedef CmTArray<T, Traits> Base;
    typedef CmTContainer<T, Traits> Container;

    explicit CmTSortedArray(int32 capacity = 0, int32 growStep = 10) : Base(capacity, growStep) {}

    Container* create() const override { return new CmTSortedArray(0, 10); }

    // The value may be one of the array's own elements: it is copied before the block grows or moves.
    bool add(const T& value) override
    {
        T held(value);
        if (!this->makeRoom())
            return false;
        int32 p = findInsertPosition(held);
        for (int32 i = this->count; i > p; --i)
            this->data[i] = this->data[i - 1];
        this->data[p] = held;
        ++this->count;
        return true;
    }

    // The first element with the value's key, front to back.
    bool remove(const T& value) override
    {
        int32 i = indexOfKey(value);
        return i >= 0 && this->removeAt(i);
    }
    T* find(const T& value) const override
    {
        int32 i = indexOfKey(value);
        return i >= 0 ? this->data + i : this->spare;
    }
    bool contains(const T& value) const override { return indexOfKey(value) >= 0; }
    int32 occurrences(const T& value) const override
    {
        int32 i = indexOfKey(value);
        if (i < 0)
            return 0;
        int32 n = 0;
        while (i < this->count && Traits::compare(this->data[i], value) == 0) {
            ++n;
            ++i;
        }
        return n;
    }

    // Where an element with the value's key goes: after every element whose key is not above it.
    virtual int32 findInsertPosition(const T& value) const
    {
        const T* d = this->data;
        int32 n = this->count;
        if (n == 0 || Traits::compare(d[0], value) > 0)
            return 0;
        if (Traits::compare(d[n - 1], value) <= 0)
            return n;
        // The first element whose key is above the value's.
        int32 lo = 1, hi = n - 1;
        while (lo < hi) {
            int32 mid = lo + (hi - lo) / 2;
            if (Traits::compare(d[mid], value) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    // Index of the first element with the value's key, -1 when none: binary search for the first
    // element whose key is not below it.
    int32 indexOfKey(const T& value) const
    {
        const T* d = this->data;
        int32 lo = 0, hi = this->count;
        while (lo < hi) {
            int32 mid = lo + (hi - lo) / 2;
            if (Traits::compare(d[mid], value) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo < this->count && Traits::compare(d[lo], value) == 0 ? lo : -1;
    }
};
