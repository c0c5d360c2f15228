// A numbered set of bitmaps with one current member, for pictures that change with a state. The
// collection holds a reference to each member.
#pragma once

#include "core/containers/CmArray.h"

class UBitmap;
struct HINSTANCE__;

class UBitmapCollection : public CmObject
{
    CM_CLASS_UNREGISTERED(UBitmapCollection, CmObject)
public:
    UBitmapCollection();
    // The bitmap (a reference taken) becomes the first member and the current one.
    explicit UBitmapCollection(UBitmap* first);
    // Resource bitmaps first, first + 1, ..., first + count - 1 of the module; the first is current.
    UBitmapCollection(int32 firstId, int32 count, HINSTANCE__* module);
    // A resource bitmap per id of the list, which ends with 0; the first is current.
    UBitmapCollection(const int32* ids, HINSTANCE__* module);
    // The same members and current member.
    UBitmapCollection(const UBitmapCollection& other);
    ~UBitmapCollection();

    //--- Slots after those of CmObject.
    virtual bool isValid() { return true; }
    // Appends a new resource bitmap; true.
    virtual bool addResource(int32 id, HINSTANCE__* module);
    // Appends the bitmap with a reference; true (false for null).
    virtual bool add(UBitmap* bitmap);
    // Makes the member at the index current; an index that names no member answers false and keeps the
    // current one.
    virtual bool select(int32 index);
    virtual int32 getCount();
    // Null outside the members.
    virtual UBitmap* getAt(int32 index);
    virtual UBitmap* getCurrent();

private:
    UBitmapCollection& operator=(const UBitmapCollection&) = delete;

    CmArray items;
    UBitmap* current; // one of the items
};
