/*
 * Forwards requests to the target, which it retains; until one is set, the answers are null.
 */
#include "persistence/attributes/FXmlReference.h"

FXmlReference::FXmlReference(const FXmlReference& other) : FXmlObject(other), target(other.target)
{
    if (target)
        target->incRef();
}

FXmlReference::~FXmlReference()
{
    if (target)
        target->decRef();
}

void FXmlReference::setTarget(FXmlObject* object)
{
    // Retained before the old target is released, so setting the same target again cannot destroy
    // it.
    if (object)
        object->incRef();
    if (target)
        target->decRef();
    target = object;
}

CmObject* FXmlReference::getObject(const char* expectedClass)
{
    return target ? target->getObject(expectedClass) : nullptr;
}

FAttributes* FXmlReference::getAttributes() { return target ? target->getAttributes() : nullptr; }
