// One name/value pair of an XML tag, as the parser hands it out and the writer takes it.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class FXmlAttribute : public CmObject
{
    CM_CLASS_UNREGISTERED(FXmlAttribute, CmObject)
public:
    // Copies both texts; either may be null.
    FXmlAttribute(const char* name = nullptr, const char* value = nullptr) : name(name), value(value) {}
    FXmlAttribute(const FXmlAttribute& other) : CmObject(other), name(other.name), value(other.value) {}
    ~FXmlAttribute() {}

    CmCString name;
    CmCString value;
};
