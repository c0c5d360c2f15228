/*
 * Stores the two class names by which UConverter selects an object filter, and leaves the
 * conversion itself to subclasses.
 */
#include "platform/convert/UObjectFilter.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(UObjectFilter, 0);

UObjectFilter::UObjectFilter(const char* sourceClass, const char* targetClass)
    : sourceClass(sourceClass), targetClass(targetClass)
{
}

UObjectFilter::UObjectFilter(const UObjectFilter& other)
    : CmObject(other), sourceClass(other.sourceClass), targetClass(other.targetClass)
{
}

const char* UObjectFilter::getSourceClass() const { return sourceClass.text(); }

const char* UObjectFilter::getTargetClass() const { return targetClass.text(); }

// Because of this refusal UConverter never selects a filter that does not override accepts.
bool UObjectFilter::accepts(CmObject*) { return false; }

CmObject* UObjectFilter::convert(CmObject*) { return nullptr; }
