// An archived object carried by identity inside attribute containers: the instance with its stored
// attributes, or a reference to an instance of the same identity.
#pragma once

#include "core/CmObject.h"

class FAttributes;

class FXmlObject : public CmObject
{
    CM_CLASS_UNREGISTERED(FXmlObject, CmObject)
public:
    uint64 getID() const { return id; }

    // By identity: equal ids; ordered by the difference of the low 32 bits; hashed by id >> 4.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    int32 hash(int32 tableSize) const override;

    // The live object the placeholder stands for (no reference added) when it is of the expected class,
    // and the attributes stored for it. Without an expected class (null) nothing is made: only an object
    // made before for a reader that named its class is answered.
    virtual CmObject* getObject(const char* expectedClass = nullptr) = 0;
    virtual FAttributes* getAttributes() = 0;

protected:
    explicit FXmlObject(uint64 id) : id(id) {}
    FXmlObject(const FXmlObject& other) : CmObject(other), id(other.id) {}
    ~FXmlObject() {}

    uint64 id;
};
