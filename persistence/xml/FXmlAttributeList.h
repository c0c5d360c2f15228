// The attributes of one tag in document order: an array that owns its FXmlAttribute objects, with value
// lookups by name (default case mode, the first attribute of a name wins).
#pragma once

#include "core/containers/CmArray.h"

class FXmlAttribute;

class FXmlAttributeList : public CmArray
{
    CM_CLASS_UNREGISTERED(FXmlAttributeList, CmArray)
public:
    FXmlAttributeList();
    // A copy of every FXmlAttribute of the container (the parser's attribute array, another list).
    explicit FXmlAttributeList(const CmContainer& source);
    FXmlAttributeList(const FXmlAttributeList& other);
    ~FXmlAttributeList() {}

    FXmlAttribute* getAttributeAt(int32 index) const;
    // The texts at an index; the empty text for an empty or missing one.
    const char* getNameAt(int32 index) const;
    const char* getValueAt(int32 index) const;
    // The value text (the empty text for an empty value); null when the attribute is absent.
    const char* getValue(const char* name) const;
    FXmlAttribute* find(const char* name) const;
    // Replaces the value of the first attribute of that name or appends a new attribute; true.
    bool setValue(const char* name, const char* value);

    using CmArray::find;
};
