#include "core/containers/CmOrderedArray.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmOrderedArray, 0);

CmOrderedArray::CmOrderedArray(int32 capacity, int32 step) : CmSlotArray(capacity, step) {}

CmOrderedArray::CmOrderedArray(const CmContainer& source) : CmSlotArray(source) { copyFrom(source); }

CmOrderedArray::CmOrderedArray(const CmOrderedArray& other) : CmSlotArray(other) { copyFrom(other); }

CmOrderedArray::~CmOrderedArray() { removeAll(); }

CmOrderedArray& CmOrderedArray::assign(const CmOrderedArray& other)
{
    assignFrom(other);
    return *this;
}

bool CmOrderedArray::add(CmObject* object)
{
    if (!object || !makeRoom())
        return false;
    int32 p = findInsertPosition(object);
    if (p < 0)
        return false;
    placeAt(p, object);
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

CmObject* CmOrderedArray::find(const CmObject* object) const
{
    int32 i = findIndex(object);
    return i >= 0 ? data[i] : nullptr;
}
