// The file system of the Windows disk: one process-wide instance through which the program creates,
// opens, deletes, renames, moves and copies files, creates and removes folders and reads attributes,
// sizes, volume names, drive kinds and free space. Paths inside a mounted archive go to the archive's
// own file system. Only native paths are accepted; a native path that is too long, names a device, steps
// up with "..", or holds characters the file system does not allow is refused with the system's invalid
// name error before any system call.
#pragma once

#include "platform/files/FFileSystem.h"

class FFileType;
class FFileStream;
class FNPath;

class FNFileSystem : public FFileSystem
{
    CM_CLASS(FNFileSystem, FFileSystem)
public:
    // Drive kinds.
    enum : int32 {
        kDriveUnknown = 0,
        kDriveFixed = 2,
        kDriveRemovable = 4,
        kDriveCompactDisc = 8,
        kDriveRamDisk = 16,
        kDriveRemote = 32,
        kDriveArchive = 64
    };
    // Framework file error codes.
    enum : int32 {
        kFileErrorOther = -2000,
        kFileErrorDevice = -2001,
        kFileErrorNotFound = -2002,
        kFileErrorInvalidName = -2003,
        kFileErrorDiskFull = -2004,
        kFileErrorReadOnly = -2005,
        kFileErrorAccessDenied = -2006
    };

    FNFileSystem();
    FNFileSystem(const FNFileSystem& other);
    ~FNFileSystem();

    // The process-wide instance, made on first use.
    static FNFileSystem* instance();

    FStream* createStream(FPath* path, int32 mode, int32* error) override;
    FStream* openStream(FPath* path, int32 mode, int32* error) override;
    bool closeStream(FStream* stream) override;
    bool deleteFile(FPath* path) override;
    bool exists(FPath* path) override;
    bool rename(FPath* path, const char* newName) override;
    bool move(FPath* source, FPath* target, bool updateSource) override;
    FPath* copy(FPath* source, FPath* target, UProgressNotifier* progress, int32* error) override;
    bool createFolder(FPath* path) override;
    bool setCurrentFolder(FPath* path) override;
    bool getVolumeInfo(FPath* path, CmCString& out) override;
    bool removeFolder(FPath* path, bool withContent) override;
    int64 getStreamSize(FStream* stream) override;
    int64 getFileSize(FPath* path) override;
    bool checkFileName(CmCString& name, int32 replacement) override;
    FFileIterator* newIterator(FPath* folder, int32 mode) override;

    virtual bool moveToRecycleBin(FPath* path);
    // Gives the path the type and its extension and renames the file; on failure the path is restored.
    virtual bool changeFileType(FPath* path, const FFileType& type);
    virtual bool folderExists(FPath* path);
    virtual bool reservedNativeQuery(void* argument);
    virtual bool formatFileSize(FPath* path, CmCString& out, int32 maxUnit);
    virtual int32 getDriveKind(FPath* path);
    virtual const char* getDriveKindName(int32 kind);
    // A new copy of the path taken up to its root; the caller owns it.
    virtual FNPath* newRootPath(FPath* path);
    virtual bool getDiskSpace(FPath* path, int64* free, int64* total);
    virtual bool isWritable(FPath* path);
    virtual bool setWritable(FPath* path, bool writable);
    virtual bool isHidden(FPath* path);
    virtual bool reservedNativeFlag();
    virtual bool isAbsolutePath(const FPath* path);
    virtual bool isRootPath(const char* text);
    // 1 written or created, 2 deleted, 4 renamed; nothing in this file system.
    virtual void notifyChange(int32 kind, FPath* path, FPath* oldPath = nullptr);

    static int32 mapSystemError(int32 code);
    static bool getSystemErrorText(int32 code, CmCString& out);
    // Makes a folder text legal while keeping its backslashes and its first colon.
    static bool checkFolderName(CmCString& folderText, char replacement);
    // The native text of a path the system may act on, into a buffer of 260 bytes; false, with the
    // system error code in *error (when given), for anything else.
    static bool getCheckedNativePath(const FPath* path, char* out, int32* error);

    bool resolveShortcut(FNPath& path);
    bool createShortcut(FNPath& target, FNPath& location);
    uint32 getVolumeSerialNumber(FPath* path);
    bool getDeviceNumberText(FPath* path, CmCString& out);
    static FNPath* newDriveRootPath(uint32 unitMask);

    // The folder in which file dialogs start when a caller gives none.
    FNPath* getDefaultPath() const { return defaultPath; }

private:
    bool isArchivePath(FPath* path) const;
    bool rootText(FPath* path, CmCString& out);

    FNPath* defaultPath;
};
