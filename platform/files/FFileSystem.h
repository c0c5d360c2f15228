// The abstract file system: files and folders are created, opened as streams, deleted, renamed, moved,
// copied, listed and measured through it, whatever holds them. The base answers as if nothing could be
// done, except `copy` and `measureFolder`, which it builds on the other operations.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class CmTime;
class FFileIterator;
class FPath;
class FStream;
class UProgressNotifier;

// Open modes of createStream and openStream.
enum FStreamMode : int32 {
    kStreamRead = 0x01,
    kStreamWrite = 0x02,
    kStreamShareRead = 0x04,
    kStreamShareWrite = 0x08,
    kStreamCreateFolders = 0x10, // with write access: make a refused file writable and try once more
    kStreamUnbuffered = 0x20,    // write-through with write access, else unbuffered reading
    kStreamSequential = 0x40
};

class FFileSystem : public CmObject
{
    CM_CLASS(FFileSystem, CmObject)
public:
    FFileSystem() {}
    FFileSystem(const FFileSystem& other) : CmObject(other) {}
    ~FFileSystem() {}

    // A new stream on an empty file, or null with the system error code in *error.
    virtual FStream* createStream(FPath* path, int32 mode, int32* error);
    // A new stream on an existing file, or null with the system error code in *error.
    virtual FStream* openStream(FPath* path, int32 mode, int32* error);
    virtual bool closeStream(FStream* stream);
    virtual bool deleteFile(FPath* path);
    virtual bool exists(FPath* path);
    virtual bool rename(FPath* path, const char* newName);
    virtual bool move(FPath* source, FPath* target, bool updateSource);
    // The target path on success (the caller receives a reference when the answer is not `target`).
    virtual FPath* copy(FPath* source, FPath* target, UProgressNotifier* progress, int32* error);
    virtual bool createFolder(FPath* path);
    virtual FPath* browseForFolder(FPath* start, const char* title);
    virtual FPath* browseForFile(FPath* start, const char* title);
    virtual bool setCurrentFolder(FPath* path);
    virtual bool getVolumeInfo(FPath* path, CmCString& out);
    virtual bool removeFolder(FPath* path, bool withContent);
    virtual bool getFileTimes(FPath* path, CmTime& modified, CmTime& created);
    virtual int64 getStreamSize(FStream* stream);
    virtual int64 getFileSize(FPath* path);
    virtual int32 reservedQuery(void* argument);
    // True when the name had to be changed.
    virtual bool checkFileName(CmCString& name, int32 replacement);
    virtual FFileIterator* newIterator(FPath* folder, int32 mode);
    virtual int32 measureFolder(FPath* folder, bool countFolders, bool recurse, int64* totalSize);

    // Copies one file between two file systems through streams. A file on the disk is replaced by a whole
    // copy only (a failed or cancelled copy leaves a file there as it was); in another file system the
    // target is deleted when the copy fails or is cancelled. The target path on success, null on failure.
    [[nodiscard]] static FPath* copyFile(FFileSystem* sourceSystem, FPath* source, FFileSystem* targetSystem,
                                         FPath* target, UProgressNotifier* progress, bool replace, int32* error);
};
