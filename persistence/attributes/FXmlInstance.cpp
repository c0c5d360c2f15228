#include "persistence/attributes/FXmlInstance.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"

FXmlInstance::FXmlInstance(uint64 id, const char* className, FAttributes* attributes)
    : FXmlObject(id), object(nullptr), attributes(attributes), className(className)
{
}

FXmlInstance::FXmlInstance(const FXmlInstance& other)
    : FXmlObject(other), object(other.object), attributes(other.attributes), className(other.className)
{
    if (object)
        object->incRef();
    if (attributes)
        attributes->incRef();
}

FXmlInstance::~FXmlInstance()
{
    if (attributes)
        attributes->decRef();
    if (object)
        object->decRef();
}

CmObject* FXmlInstance::getObject(const char* expectedClass)
{
    if (object || !attributes)
        return object && (!expectedClass || object->isTypeOf(expectedClass)) ? object : nullptr;
    CmClassRegistry* registry = CmClassRegistry::instance();
    CmObject* made = expectedClass && registry ? registry->createObjectOfClass(className.text(), expectedClass)
                                               : nullptr;
    if (!made)
        return nullptr; // not what the caller asked for, or nothing to make: nothing is made
    // The object is in place before it restores itself, so that a reference back to this placeholder
    // meets the object being restored.
    object = made;
    if (!made->restoreAttributes(*attributes)) {
        object = nullptr;
        made->decRef();
        return nullptr;
    }
    FAttributes* stored = attributes;
    attributes = nullptr;
    stored->decRef();
    return object;
}
