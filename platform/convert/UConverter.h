// The process-wide registry of converters: object filters that turn an object of one class into a new
// object of another, and file filters that move objects in and out of byte streams of a file type.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"

class CmIterator;
class FFileType;
class FStream;
class UFileFilter;
class UObjectFilter;

class UConverter : public CmObject
{
    CM_CLASS(UConverter, CmObject)
public:
    UConverter();
    // Copies both lists; the copy holds a reference to each filter.
    UConverter(const UConverter& other);
    // Destroys every filter still registered.
    ~UConverter();

    // The process-wide registry, made on first use and destroyed at exit.
    static UConverter* instance();

    // Registered filters belong to the registry; a removed one goes back to its caller undestroyed.
    void addObjectFilter(UObjectFilter* filter);
    void removeObjectFilter(UObjectFilter* filter);
    CmIterator* newObjectFilterIterator() const;
    void addFileFilter(UFileFilter* filter);
    void removeFileFilter(UFileFilter* filter);
    CmIterator* newFileFilterIterator() const;

    // The first object filter whose source class is exactly the object's class, whose target class is
    // registered and of type className, and that accepts the object; null when none. The object must
    // not be null.
    UObjectFilter* findObjectFilter(CmObject* object, const char* className) const;
    bool canConvert(CmObject* object, const char* className) const;
    // A new object of type className (the caller owns it) from the first qualifying filter that
    // answers one; null for a null object or when none does.
    CmObject* convert(CmObject* object, const char* className) const;

    // The first file filter that matches every criterion given (exact class name, matching type); null
    // when none matches or neither is given.
    UFileFilter* findFileFilter(const char* className, const FFileType* type) const;
    // The same with a filter that handles the object in place of the class name.
    UFileFilter* findFileFilterFor(CmObject* object, const FFileType* type) const;
    // Writes the object through the filter of the stream's type.
    bool exportObject(CmObject* object, FStream* stream) const;
    // A new object of the class read through the filter of the stream's type (the caller owns it), or
    // null.
    CmObject* importObject(FStream* stream, const char* className) const;
    bool canExport(CmObject* object) const;
    bool canExport(CmObject* object, const FFileType* type) const;
    bool canHandle(bool read, CmObject* object, const FFileType* type) const;
    // A new list owning a copy of each distinct type that a writing filter of the object's class or a
    // base class offers, in registration order; null when there is none.
    CmLinkedList* getExportFileTypes(CmObject* object) const;
    bool canReadFileType(const FFileType* type) const;
    bool canReadFileType(const FFileType* type, const char* className) const;

private:
    bool qualifies(UObjectFilter* filter, CmObject* object, const char* className) const;

    CmLinkedList objectFilters;
    CmLinkedList fileFilters;
};
