/*
 * Keeps two lists of filters and picks from them in registration order, so an earlier filter wins
 * over a later one that also fits. Object conversion matches on source class, target class and the
 * filter's own consent. Import and export match on class or object and on the stream's file type,
 * then lend the stream to the chosen filter and let it do the work. The query methods use the same
 * searches without converting or moving data.
 */
#include "platform/convert/UConverter.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmIterator.h"
#include "persistence/streams/FStream.h"
#include "platform/convert/UFileFilter.h"
#include "platform/convert/UObjectFilter.h"
#include "platform/files/FFileType.h"

#include <cstring>

CM_REGISTER_CLASS(UConverter, 0);

namespace {

// Null and empty names count as equal, since strcmp must not be given null.
bool sameName(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

} // namespace

UConverter::UConverter() {}

// The copy holds references of its own, which its destruction gives back.
UConverter::UConverter(const UConverter& other) : CmObject(other)
{
    // The sharing mode is set before the lists are filled, so that the filters are appended under
    // it.
    objectFilters.setOwnership(CmContainer::kSharesElements);
    fileFilters.setOwnership(CmContainer::kSharesElements);
    objectFilters.appendAll(other.objectFilters);
    fileFilters.appendAll(other.fileFilters);
}

UConverter::~UConverter()
{
    // Removal normally hands a filter back undestroyed, so the lists must switch to owning before
    // they are emptied.
    fileFilters.setOwnership(CmContainer::kOwnsElements);
    fileFilters.removeAll();
    objectFilters.setOwnership(CmContainer::kOwnsElements);
    objectFilters.removeAll();
}

UConverter* UConverter::instance()
{
    // Being built on the first call, the registry is ready even for code that registers filters
    // during static initialization, whatever the order of the source files.
    static UConverter registry;
    return &registry;
}

void UConverter::addObjectFilter(UObjectFilter* filter) { objectFilters.append(filter); }

void UConverter::removeObjectFilter(UObjectFilter* filter) { objectFilters.removeObject(filter); }

CmIterator* UConverter::newObjectFilterIterator() const { return objectFilters.newIterator(); }

void UConverter::addFileFilter(UFileFilter* filter) { fileFilters.append(filter); }

void UConverter::removeFileFilter(UFileFilter* filter) { fileFilters.removeObject(filter); }

CmIterator* UConverter::newFileFilterIterator() const { return fileFilters.newIterator(); }

// The source class must match exactly, but the target may derive from className: a filter
// producing B, derived from A, qualifies for a request for A. The filter's accepts comes last, so
// it only sees objects of its source class. A null className or an unregistered target class
// disqualifies the filter.
bool UConverter::qualifies(UObjectFilter* filter, CmObject* object, const char* className) const
{
    if (!object->isClass(filter->getSourceClass()))
        return false;
    CmClassRegistry* classes = CmClassRegistry::instance();
    const CmClassRecord* target = classes ? classes->findRecord(filter->getTargetClass()) : nullptr;
    if (!target || !className || !target->isTypeOf(className))
        return false;
    return filter->accepts(object);
}

UObjectFilter* UConverter::findObjectFilter(CmObject* object, const char* className) const
{
    if (!object)
        return nullptr;
    for (CmLinkedListIterator it(&objectFilters); !it.done(); it.next()) {
        UObjectFilter* filter = static_cast<UObjectFilter*>(it.current());
        if (qualifies(filter, object, className))
            return filter;
    }
    return nullptr;
}

// True means that a filter qualifies; convert can still answer null if each qualifying filter
// fails to produce an object.
bool UConverter::canConvert(CmObject* object, const char* className) const
{
    return findObjectFilter(object, className) != nullptr;
}

CmObject* UConverter::convert(CmObject* object, const char* className) const
{
    if (!object)
        return nullptr;
    for (CmLinkedListIterator it(&objectFilters); !it.done(); it.next()) {
        UObjectFilter* filter = static_cast<UObjectFilter*>(it.current());
        if (!qualifies(filter, object, className))
            continue;
        // A null result moves the search on to the next qualifying filter, which is why this loop
        // does not use findObjectFilter: that would stop at the first.
        if (CmObject* result = filter->convert(object))
            return result;
    }
    return nullptr;
}

UFileFilter* UConverter::findFileFilter(const char* className, const FFileType* type) const
{
    // With no criterion at all the loop would answer the first filter registered, whatever it
    // handles.
    if (!className && !type)
        return nullptr;
    for (CmLinkedListIterator it(&fileFilters); !it.done(); it.next()) {
        UFileFilter* filter = static_cast<UFileFilter*>(it.current());
        if (className && !sameName(filter->getObjectClass(), className))
            continue;
        if (type && !filter->getFileType()->matches(*type))
            continue;
        return filter;
    }
    return nullptr;
}

UFileFilter* UConverter::findFileFilterFor(CmObject* object, const FFileType* type) const
{
    if (!object && !type)
        return nullptr;
    for (CmLinkedListIterator it(&fileFilters); !it.done(); it.next()) {
        UFileFilter* filter = static_cast<UFileFilter*>(it.current());
        // The filter decides through its virtual handlesObject, so a subclass can widen the exact
        // class match of the base.
        if (object && !filter->handlesObject(object))
            continue;
        if (type && !filter->getFileType()->matches(*type))
            continue;
        return filter;
    }
    return nullptr;
}

bool UConverter::exportObject(CmObject* object, FStream* stream) const
{
    if (!stream)
        return false;
    // A null object leaves the stream's type as the only criterion, so writeObject can receive
    // null and has to refuse it, as UTextFilter does.
    UFileFilter* filter = findFileFilterFor(object, &stream->getFileType());
    if (!filter || !filter->canWrite())
        return false;
    filter->setStream(stream);
    return filter->writeObject(object);
}

CmObject* UConverter::importObject(FStream* stream, const char* className) const
{
    if (!stream || !className)
        return nullptr;
    UFileFilter* filter = findFileFilter(className, &stream->getFileType());
    CmClassRegistry* classes = CmClassRegistry::instance();
    // The reference owns the new object from here, so the failing returns below release it,
    // including one that was only partly read. Only detach passes it to the caller.
    auto object = CmRef<CmObject>::adopt(classes ? classes->createObject(className) : nullptr);
    if (!object || !filter || !filter->canRead())
        return nullptr;
    // Registered filters may have been made without a stream, so it must be set before reading.
    filter->setStream(stream);
    if (!filter->readObject(object))
        return nullptr;
    return object.detach();
}

bool UConverter::canExport(CmObject* object) const { return canExport(object, nullptr); }

bool UConverter::canExport(CmObject* object, const FFileType* type) const
{
    UFileFilter* filter = findFileFilterFor(object, type);
    return filter && filter->canWrite();
}

bool UConverter::canHandle(bool read, CmObject* object, const FFileType* type) const
{
    UFileFilter* filter = findFileFilterFor(object, type);
    if (!filter)
        return false;
    return read ? filter->canRead() : filter->canWrite();
}

CmLinkedList* UConverter::getExportFileTypes(CmObject* object) const
{
    if (!object)
        return nullptr;
    auto types = CmRef<CmLinkedList>::adopt(new CmLinkedList());
    types->setOwnership(CmContainer::kOwnsElements);
    for (CmLinkedListIterator it(&fileFilters); !it.done(); it.next()) {
        UFileFilter* filter = static_cast<UFileFilter*>(it.current());
        if (!filter->canWrite() || !object->isTypeOf(filter->getObjectClass()))
            continue;
        // The list holds copies, so recognising a duplicate depends on find comparing types by
        // value and not by address.
        if (types->find(filter->getFileType()))
            continue;
        // A copy is needed because the list destroys its elements, while the original stays part
        // of the filter.
        types->append(new FFileType(*filter->getFileType()));
    }
    if (types->isEmpty())
        return nullptr;
    return types.detach();
}

// Without a class name the first filter matching the type decides alone, even if a later one could
// read it.
bool UConverter::canReadFileType(const FFileType* type) const { return canReadFileType(type, nullptr); }

bool UConverter::canReadFileType(const FFileType* type, const char* className) const
{
    UFileFilter* filter = findFileFilter(className, type);
    return filter && filter->canRead();
}
