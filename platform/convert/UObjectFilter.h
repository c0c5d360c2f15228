// A filter that makes a new object of one target class from an object of one source class.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class UObjectFilter : public CmObject
{
    CM_CLASS(UObjectFilter, CmObject)
public:
    UObjectFilter() {}
    UObjectFilter(const char* sourceClass, const char* targetClass);
    UObjectFilter(const UObjectFilter& other);
    ~UObjectFilter() {}

    // Class names; the empty text when there is none.
    virtual const char* getSourceClass() const;
    virtual const char* getTargetClass() const;
    // Whether the filter converts this very object; the base converts nothing.
    virtual bool accepts(CmObject* object);
    // A new object of the target class that the caller owns, or null.
    virtual CmObject* convert(CmObject* object);

private:
    CmCString sourceClass;
    CmCString targetClass;
};
