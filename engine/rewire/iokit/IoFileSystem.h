// The I/O kit's stateless file-system service: opens files for streams and answers questions on paths.
#pragma once

#include "core/CmTypes.h"

class IoFile;
class IoPath;
class IoStream;

// Told the running total while a file is copied; answering false cancels the copy.
class IoCopyObserver
{
public:
    virtual bool copyProgress(int64 bytesCopied) = 0;

protected:
    ~IoCopyObserver() {}
};

class IoFileSystem
{
public:
    // The one process-wide instance.
    static IoFileSystem* getInstance();

    virtual void destroy();
    virtual bool exists(const IoPath& path);
    virtual bool createFolder(const IoPath& path);
    virtual void getNativePath(char* destination, int32 size, const IoPath& path);
    virtual bool copyFile(const IoPath& source, const IoPath& destination, IoCopyObserver* observer);
    // Last-write time in whole seconds since 1 January 1601; 0 when unknown.
    virtual int64 getModificationTime(const IoPath& path);
    // A new file owned by the caller, or null when it cannot be opened.
    virtual IoFile* openFile(IoStream& stream, int32 mode);

protected:
    virtual ~IoFileSystem() {}
};
