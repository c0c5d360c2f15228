// The virtual file system: one native folder or one archive file mounted as a file system whose paths are
// relative to the mount (backslash-separated; the mount's root is the path "\"). Every operation is
// forwarded to the mounted file system with its paths translated; a read-only mount refuses the writing
// operations. Virtual paths never step out of a mounted folder.
#pragma once

#include "platform/files/FFileIterator.h"
#include "platform/files/FFileSystem.h"

class FNPath;

class FVFileSystem : public FFileSystem
{
    CM_CLASS(FVFileSystem, FFileSystem)
public:
    enum Flags : uint8 { kMounted = 1, kWritable = 2 };

    // Nothing mounted.
    FVFileSystem();
    // A folder mounts the native file system under it; a file mounts what the first handler of its
    // type makes of it (nothing without one).
    FVFileSystem(FPath* path, bool readOnly);
    // Takes over the caller's reference; virtual paths go to it unchanged.
    FVFileSystem(FFileSystem* fileSystem, bool readOnly);
    // Refers to the same mount, with references of its own.
    FVFileSystem(const FVFileSystem& other);
    ~FVFileSystem();

    bool isMounted() const { return target != nullptr; }
    bool isWritable() const { return (flags & kWritable) != 0; }
    void setWritable(bool state);
    FFileSystem* getTarget() const { return target; }

    // New paths for the caller; null for a path that would step out of the mount.
    FPath* toTargetPath(FPath* virtualPath) const;
    FPath* toVirtualPath(FPath* targetPath) const;

    FStream* createStream(FPath* path, int32 mode, int32* error) override;
    FStream* openStream(FPath* path, int32 mode, int32* error) override;
    bool closeStream(FStream* stream) override;
    bool deleteFile(FPath* path) override;
    bool exists(FPath* path) override;
    bool rename(FPath* path, const char* newName) override;
    bool move(FPath* source, FPath* destination, bool updateSource) override;
    // The caller's own destination path on success.
    FPath* copy(FPath* source, FPath* destination, UProgressNotifier* progress, int32* error) override;
    bool createFolder(FPath* path) override;
    FPath* browseForFolder(FPath* start, const char* title) override;
    FPath* browseForFile(FPath* start, const char* title) override;
    bool setCurrentFolder(FPath* path) override;
    bool getVolumeInfo(FPath* path, CmCString& out) override;
    bool removeFolder(FPath* path, bool withContent) override;
    bool getFileTimes(FPath* path, CmTime& modified, CmTime& created) override;
    int64 getStreamSize(FStream* stream) override;
    int64 getFileSize(FPath* path) override;
    bool checkFileName(CmCString& name, int32 replacement) override;
    FFileIterator* newIterator(FPath* folder, int32 mode) override;

    // Copies each item of the folder into the destination folder until one fails; true when all did.
    static bool copyFolderItems(FFileSystem* fileSystem, FPath* folder, FPath* destination,
                                UProgressNotifier* progress);

private:
    FPath* mountPath;
    FFileSystem* target;
    FNPath* root;
    uint8 flags;
};
