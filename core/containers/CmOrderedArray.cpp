#include "core/containers/CmOrderedArray.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmObjectSlots.h"
#include "core/containers/CmArray.h"

#include <cstdint>
#include <new>

CM_REGISTER_CLASS(CmOrderedArray, 0);

CmOrderedArray::CmOrderedArray(int32 capacity, int32 step) : growBy(step), count(0), data(nullptr)
{
    if (capacity > 0 && (data = CmObjectSlots::allocate(capacity)) != nullptr)
        size = capacity;
}

CmOrderedArray::CmOrderedArray(const CmContainer& source) : growBy(0), count(0), data(nullptr)
{
    int32 n = source.getCount();
    if (n > 0 && (data = CmObjectSlots::allocate(n)) != nullptr)
        size = n;
    copyFrom(source);
}

CmOrderedArray::CmOrderedArray(const CmOrderedArray& other)
: CmContainer(other), growBy(other.growBy), count(0), data(nullptr)
{
    if (other.size > 0 && (data = CmObjectSlots::allocate(other.size)) != nullptr)
        size = other.size;
    copyFrom(other);
}

CmOrderedArray::~CmOrderedArray()
{
    removeAll();
    delete[] data;
}

CmOrderedArray& CmOrderedArray::assign(const CmOrderedArray& other)
{
    if (&other == this)
        return *this;
    removeAll();
    delete[] data;
    data = nullptr;
    size = 0;
    growBy = other.growBy;
    if (other.size > 0 && (data = CmObjectSlots::allocate(other.size)) != nullptr)
        size = other.size;
    copyFrom(other);
    return *this;
}

bool CmOrderedArray::resize(int32 capacity)
{
    if (capacity <= 0)
        removeAll();
    return CmObjectSlots::resize(*this, data, size, count, capacity);
}

bool CmOrderedArray::add(CmObject* object)
{
    if (!object)
        return false;
    if (count >= size) {
        if (growBy <= 0 || size > INT32_MAX - growBy || !resize(size + growBy))
            return false;
    }
    int32 p = findInsertPosition(object);
    if (p < 0)
        return false;
    for (int32 i = count; i > p; --i)
        data[i] = data[i - 1];
    data[p] = object;
    ++count;
    retainElement(object);
    return true;
}

int32 CmOrderedArray::findIndex(const CmObject* object) const
{
    if (count == 0 || !object)
        return -1;
    if (count < 3) {
        for (int32 i = 0; i < count; ++i)
            if (data[i]->isEqual(object))
                return i;
        return -1;
    }
    int32 lo = 0, hi = count - 1;
    while (lo <= hi) {
        int32 mid = (lo + hi) / 2;
        int32 c = data[mid]->compare(object);
        if (c == 0) {
            while (mid > 0 && data[mid - 1]->compare(object) == 0)
                --mid;
            return mid;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

int32 CmOrderedArray::findInsertPosition(const CmObject* object) const
{
    if (!object || count >= size)
        return -1;
    if (count == 0)
        return 0;
    if (object->compare(data[0]) < 0)
        return 0;
    if (object->compare(data[count - 1]) >= 0)
        return count;
    int32 lo = 0, hi = count - 1, mid = 0, c = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        c = object->compare(data[mid]);
        if (c == 0)
            break;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (c < 0)
        return mid;
    while (mid < count && object->compare(data[mid]) >= 0)
        ++mid;
    return mid;
}

bool CmOrderedArray::removeAt(int32 index)
{
    return CmObjectSlots::removeAt(*this, data, count, index);
}

bool CmOrderedArray::removeCurrent(CmIterator& iterator)
{
    return removeAt(CmObjectSlots::indexOfIdentical(data, count, iterator.current()));
}

bool CmOrderedArray::remove(const CmObject* object)
{
    int32 i = findIndex(object);
    if (i < 0)
        return false;
    for (; i < count; ++i)
        if (data[i]->isEqual(object))
            return removeAt(i);
    return false;
}

bool CmOrderedArray::removeIdentical(const CmObject* object)
{
    int32 i = findIndex(object);
    if (i < 0)
        return false;
    for (; i < count; ++i)
        if (data[i] == object)
            return removeAt(i);
    return false;
}

void CmOrderedArray::removeAll()
{
    CmObjectSlots::releaseAll(*this, data, count);
}

CmObject* CmOrderedArray::at(int32 index) const { return index >= 0 && index < count ? data[index] : nullptr; }

CmObject* CmOrderedArray::find(const CmObject* object) const
{
    int32 i = findIndex(object);
    return i >= 0 ? data[i] : nullptr;
}

bool CmOrderedArray::contains(const CmObject* object) const { return findIndex(object) >= 0; }

int32 CmOrderedArray::occurrences(const CmObject* object) const
{
    return CmObjectSlots::countEqual(data, count, object);
}

int32 CmOrderedArray::indexOfCurrent(const CmIterator& iterator) const
{
    return CmObjectSlots::indexOfIdentical(data, count, iterator.current());
}

CmIterator* CmOrderedArray::newIterator() const { return new CmArrayIterator(this); }
