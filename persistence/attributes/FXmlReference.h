// A second mention of an archived object: resolved by the archive readers to the instance of the same id.
#pragma once

#include "persistence/attributes/FXmlObject.h"

class FXmlReference : public FXmlObject
{
    CM_CLASS_UNREGISTERED(FXmlReference, FXmlObject)
public:
    explicit FXmlReference(uint64 id) : FXmlObject(id), target(nullptr) {}
    FXmlReference(const FXmlReference& other);
    ~FXmlReference();

    CmObject* getObject(const char* expectedClass = nullptr) override;
    FAttributes* getAttributes() override;

    FXmlObject* getTarget() const { return target; }
    // Holds the target with a reference of its own.
    void setTarget(FXmlObject* object);

private:
    FXmlObject* target;
};
