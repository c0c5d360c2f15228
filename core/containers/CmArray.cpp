#include "core/containers/CmArray.h"

#include "core/CmClassRecord.h"

#include <cstdint>
#include <vector>

CM_REGISTER_CLASS(CmArray, 0);

namespace {

void cmArrayInsertionSort(CmObject** a, int32 lo, int32 hi)
{
    for (int32 i = lo + 1; i <= hi; ++i) {
        CmObject* v = a[i];
        int32 j = i - 1;
        while (j >= lo && v->compare(a[j]) < 0) {
            a[j + 1] = a[j];
            --j;
        }
        a[j + 1] = v;
    }
}

// Quicksort on a[lo..hi]. Every scan is bounded by the range, so an inconsistent `compare` gives a wrong
// order but never leaves the block.
void cmArrayQuickSort(CmObject** a, int32 lo, int32 hi)
{
    while (hi - lo > 12) {
        CmObject* pivot = a[lo + (hi - lo) / 2];
        int32 i = lo, j = hi;
        while (i <= j) {
            while (i <= hi && a[i]->compare(pivot) < 0)
                ++i;
            while (j >= lo && a[j]->compare(pivot) > 0)
                --j;
            if (i <= j) {
                CmObject* t = a[i];
                a[i] = a[j];
                a[j] = t;
                ++i;
                --j;
            }
        }
        if (j >= hi || i <= lo)
            break; // no split: finish by insertion
        if (j - lo < hi - i) {
            cmArrayQuickSort(a, lo, j);
            lo = i;
        } else {
            cmArrayQuickSort(a, i, hi);
            hi = j;
        }
    }
    cmArrayInsertionSort(a, lo, hi);
}

} // namespace

CmArray::CmArray(int32 capacity, int32 step) : CmSlotArray(capacity, step) {}

CmArray::CmArray(const CmContainer& source) : CmSlotArray(source) { copyFrom(source); }

CmArray::CmArray(const CmArray& other) : CmSlotArray(other) { copyFrom(other); }

CmArray::~CmArray() { removeAll(); }

CmArray& CmArray::assign(const CmArray& other)
{
    assignFrom(other);
    return *this;
}

bool CmArray::add(CmObject* object)
{
    if (!object || !makeRoom())
        return false;
    placeAt(count, object);
    return true;
}

bool CmArray::insertAt(int32 index, CmObject* object)
{
    if (!object || index < 0 || index > count || !makeRoom())
        return false;
    placeAt(index, object);
    return true;
}

bool CmArray::replaceAt(int32 index, CmObject* object)
{
    if (!object || index < 0 || index >= count)
        return false;
    CmObject* old = data[index];
    // Count the new element before releasing the old one: they may be the same object.
    retainElement(object);
    data[index] = object;
    joinedWalks(object);
    leftWalks(old);
    releaseElement(old);
    return true;
}

bool CmArray::remove(const CmObject* object)
{
    int32 i = findIdentical(object);
    return i >= 0 && removeAt(i);
}

CmObject* CmArray::find(const CmObject* object) const
{
    int32 i = findIndex(object);
    return i >= 0 ? data[i] : nullptr;
}

bool CmArray::swap(int32 index1, int32 index2)
{
    if (index1 < 0 || index1 >= count || index2 < 0 || index2 >= count)
        return false;
    CmObject* t = data[index1];
    data[index1] = data[index2];
    data[index2] = t;
    return true;
}

void CmArray::sort()
{
    if (count > 1)
        cmArrayQuickSort(data, 0, count - 1);
}

int32 CmArray::findInsertPosition(const CmObject* object, int32 from, int32 to) const
{
    if (!object)
        return -1;
    if (count == 0)
        return 0;
    int32 hi = (to > 0 && to < count) ? to : count - 1;
    int32 lo = from < 0 ? 0 : (from > count ? count : from);
    if (hi == count - 1 && object->compare(data[count - 1]) >= 0)
        return count;
    if (lo == 0 && object->compare(data[0]) <= 0)
        return 0;
    int32 mid = lo;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        int32 c = object->compare(data[mid]);
        if (c == 0)
            break;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // Past the elements the object does not compare below, so that it follows its equals: steps that
    // double from `mid`, then a binary search in the last step, so a long run of equals costs its log.
    if (mid >= count || object->compare(data[mid]) < 0)
        return mid;
    int32 below = mid; // the object does not compare below data[below]
    int32 above = count;
    for (int64 step = 1; below + step < count; step *= 2) {
        int32 probe = int32(below + step);
        if (object->compare(data[probe]) < 0) {
            above = probe;
            break;
        }
        below = probe;
    }
    int32 l = below + 1, h = above;
    while (l < h) {
        int32 m = l + (h - l) / 2;
        if (object->compare(data[m]) >= 0)
            l = m + 1;
        else
            h = m;
    }
    return l;
}

bool CmArray::addSorted(CmObject* object)
{
    if (!object)
        return false;
    if (count == 0)
        return add(object);
    return insertAt(findInsertPosition(object, 0, -1), object);
}

bool CmArray::mergeSorted(const CmContainer& source)
{
    // The source's elements first: `at` may walk, and the source may be this array.
    std::vector<CmObject*> incoming;
    CmIterator* it = source.newIterator();
    while (!it->done())
        if (CmObject* e = it->next())
            incoming.push_back(e);
    delete it;
    int32 n = int32(incoming.size());
    if (n == 0)
        return true;
    if (n > INT32_MAX - count)
        return false;
    if (count + n > size && !resize(count + n))
        return false;

    if (count == 0 || incoming[0]->compare(data[count - 1]) >= 0) {
        for (int32 k = 0; k < n; ++k) {
            data[count + k] = incoming[k];
            joinedWalks(incoming[k]);
            retainElement(incoming[k]);
        }
        count += n;
        return true;
    }
    if (incoming[n - 1]->compare(data[0]) <= 0) {
        for (int32 i = count - 1; i >= 0; --i)
            data[i + n] = data[i];
        for (int32 k = 0; k < n; ++k) {
            data[k] = incoming[k];
            joinedWalks(incoming[k]);
            retainElement(incoming[k]);
        }
        count += n;
        return true;
    }

    // Insertion indexes, alternately from the front and the back within the narrowing range.
    std::vector<int32> positions(size_t(n), 0);
    int32 lo = 0, hi = count - 1;
    int32 i = 0, j = n - 1;
    while (i <= j) {
        int32 p = findInsertPosition(incoming[size_t(i)], lo, hi);
        positions[size_t(i++)] = p;
        if (p > lo && p - 1 <= hi)
            lo = p - 1;
        if (i > j)
            break;
        p = findInsertPosition(incoming[size_t(j)], lo, hi);
        positions[size_t(j--)] = p;
        if (p < hi)
            hi = p;
    }
    // Indexes must not fall: a source that is not sorted gives a wrong order, never a broken block.
    for (int32 k = 0; k < n; ++k) {
        int32& p = positions[size_t(k)];
        if (p < 0)
            p = 0;
        if (p > count)
            p = count;
        if (k > 0 && p < positions[size_t(k - 1)])
            p = positions[size_t(k - 1)];
    }

    // Place from the back: every existing element moves once, by the number of source elements before it.
    for (int32 k = n - 1; k >= 0; --k) {
        int32 p = positions[size_t(k)];
        int32 end = k == n - 1 ? count : positions[size_t(k + 1)];
        for (int32 e = end - 1; e >= p; --e)
            data[e + k + 1] = data[e];
        data[p + k] = incoming[size_t(k)];
        joinedWalks(incoming[size_t(k)]);
        retainElement(incoming[size_t(k)]);
    }
    count += n;
    return true;
}
