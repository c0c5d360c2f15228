// A filter that reads objects of one class from a stream of one file type, or writes them to one.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "platform/files/FFileType.h"

class FPath;
class FStream;

class UFileFilter : public CmObject
{
    CM_CLASS(UFileFilter, CmObject)
public:
    UFileFilter() : stream(nullptr) {}
    // The stream is borrowed; the type and the class name are copied.
    UFileFilter(FStream* stream, const char* objectClass, const FFileType& fileType);
    UFileFilter(const UFileFilter& other);
    ~UFileFilter() {}

    // The base reads and writes nothing.
    [[nodiscard]] virtual bool readObject(CmObject* object);
    virtual bool canRead();
    [[nodiscard]] virtual bool writeObject(CmObject* object);
    virtual bool canWrite();
    // The object's class is exactly the filter's class (a derived class does not count).
    virtual bool handlesObject(CmObject* object);
    virtual FFileType* getFileType();
    // The empty text when there is none.
    virtual const char* getObjectClass() const;
    // The stream of the next read or write; not owned.
    virtual void setStream(FStream* stream);

    // Writes the object to a whole new native file at the given path, or one the person chooses in a
    // save dialog, which replaces a file there only when written whole. A failed write is told and
    // leaves a file there as it was.
    [[nodiscard]] bool exportToFile(CmObject* object, FPath* path);

protected:
    FStream* getStream() const { return stream; }

private:
    FStream* stream;
    FFileType fileType;
    CmCString objectClass;
};
