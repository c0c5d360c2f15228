// The placeholder of an archived object: its class name and stored attributes until the object is made
// (once, on first request), then the object.
#pragma once

#include "core/CmCString.h"
#include "persistence/attributes/FXmlObject.h"

class FXmlInstance : public FXmlObject
{
    CM_CLASS_UNREGISTERED(FXmlInstance, FXmlObject)
public:
    // Takes over the caller's reference on the attributes.
    FXmlInstance(uint64 id, const char* className, FAttributes* attributes);
    FXmlInstance(const FXmlInstance& other);
    ~FXmlInstance();

    // Makes the object by class name and restores it from the stored attributes, once; null (for good)
    // when the class is unknown or the restore fails. A stored class that is not the expected one (nor
    // derived from it) is not made: the answer is null and the placeholder stays as it is.
    CmObject* getObject(const char* expectedClass = nullptr) override;
    // Null once the object has been made.
    FAttributes* getAttributes() override { return attributes; }

    const char* getArchiveClassName() const { return className.text(); }

private:
    CmObject* object;
    FAttributes* attributes;
    CmCString className;
};
