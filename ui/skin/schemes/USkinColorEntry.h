// One further named colour of a scheme: a name that is no colour key, and its colour.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "ui/platform/drawing/UColor.h"

class USkinColorEntry : public CmObject
{
    CM_CLASS_UNREGISTERED(USkinColorEntry, CmObject)
public:
    USkinColorEntry(const char* name, const UColor& color) : name(name), color(color) {}
    USkinColorEntry(const USkinColorEntry& other) : CmObject(other), name(other.name), color(other.color) {}
    ~USkinColorEntry() {}

    const CmCString& getName() const { return name; }
    const UColor& getColor() const { return color; }
    void setColor(const UColor& value) { color = value; }

private:
    CmCString name;
    UColor color;
};
