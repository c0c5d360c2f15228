/*
 * Keeps an ordered list of shared bitmaps and a pointer to the current one. Constructors delegate
 * to the empty one, fill the list through add or addResource and then choose the first member. The
 * current pointer takes no reference of its own, so it relies on the list holding the bitmap.
 */
#include "ui/platform/bitmaps/UBitmapCollection.h"

#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/bitmaps/UResourceBitmap.h"

UBitmapCollection::UBitmapCollection() : items(5, 5), current(nullptr)
{
    items.setOwnership(CmContainer::kSharesElements);
}

UBitmapCollection::UBitmapCollection(UBitmap* first) : UBitmapCollection()
{
    if (add(first))
        current = first;
}

UBitmapCollection::UBitmapCollection(int32 firstId, int32 count, HINSTANCE__* module) : UBitmapCollection()
{
    for (int32 i = 0; i < count; ++i)
        addResource(firstId + i, module);
    // With a count of 0 the list is empty, getAt answers null and nothing is current; add alone
    // never changes that, only select does.
    current = getAt(0);
}

UBitmapCollection::UBitmapCollection(const int32* ids, HINSTANCE__* module) : UBitmapCollection()
{
    for (; ids && *ids; ++ids)
        addResource(*ids, module);
    current = getAt(0);
}

UBitmapCollection::UBitmapCollection(const UBitmapCollection& other)
    : CmObject(other), items(5, 5), current(other.current)
{
    items.setOwnership(CmContainer::kSharesElements);
    for (int32 i = 0; i < other.items.getCount(); ++i)
        items.add(other.items.at(i));
}

UBitmapCollection::~UBitmapCollection() { items.removeAll(); }

bool UBitmapCollection::addResource(int32 id, HINSTANCE__* module)
{
    auto bitmap = new UBitmapResource(id, module);
    add(bitmap);
    // Drops the creator's reference, so that the list's own reference alone keeps the bitmap
    // alive.
    bitmap->decRef();
    return true;
}

bool UBitmapCollection::add(UBitmap* bitmap)
{
    if (!bitmap)
        return false;
    items.add(bitmap);
    return true;
}

bool UBitmapCollection::select(int32 index)
{
    UBitmap* chosen = getAt(index);
    if (!chosen)
        return false;
    current = chosen;
    return true;
}

int32 UBitmapCollection::getCount() { return items.getCount(); }

UBitmap* UBitmapCollection::getAt(int32 index)
{
    if (index < 0 || index >= items.getCount())
        return nullptr;
    return static_cast<UBitmap*>(items.at(index));
}

UBitmap* UBitmapCollection::getCurrent() { return current; }
