// The container in which objects travel between a source and a target inside the user interface: a
// drag carries one and the program's clipboard is one. A receiver asks for an item as the class it can
// handle; the package hands the item itself when it is of that class, else has the converter registry
// make one of that class from it.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmArray.h"

struct HWND__;

class UDataPackage : public CmObject
{
    CM_CLASS(UDataPackage, CmObject)
public:
    UDataPackage();
    // The copy holds references of its own to the same items.
    UDataPackage(const UDataPackage& other);
    ~UDataPackage() {}

    // Releases and removes every item.
    virtual void removeAll();
    // Appends the item with a reference of the package's own; false for null.
    virtual bool addItem(CmObject* item);
    virtual int32 getCount() const;
    // The item at the index (borrowed); with a class name only when the item is of that type; null
    // outside the array.
    virtual CmObject* getItem(int32 index, const char* className = nullptr) const;

    // The item as an object of the class with one reference for the caller: the item itself (retained)
    // when it is of that type, else what the converter registry makes of it; null without item or when
    // no converter can.
    CmObject* getItemAs(int32 index, const char* className) const;
    // Whether getItemAs would answer an object.
    bool canGetItemAs(int32 index, const char* className) const;
    // Replaces every path item by the object that a converter makes of it for "CmObject", where one can.
    void resolvePaths();

    // The native window of the UI controller's active window, else its frame window; null without
    // controller.
    static HWND__* getOwnerWindowHandle();

private:
    CmArray items;
};
