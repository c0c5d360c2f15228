// The file system of the Windows disk: one process-wide instance through which the program creates,
// opens, deletes, renames, moves and copies files, creates and removes folders and reads attributes,
// sizes, volume names, drive kinds and free space. Paths inside a mounted archive go to the archive's
// own file system. Only native paths are accepted; a native path that is too long, names a device, steps
// up with "..", or holds characters the file system does not allow is refused with the system's invalid
// name error before any system call.
#pragma once

#include "platform/files/FFileSystem.h"

class CmLinkedList;
class FFileType;
class FFileStream;
class FNPath;
class UWindow;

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
    // Folder dialogs starting in `start` (a native path) or else the default path, which then takes
    // the chosen folder. browseForFolder creates a missing folder; browseForFile accepts only an
    // existing one. The chosen folder with a reference for the caller; null when cancelled or refused.
    FPath* browseForFolder(FPath* start, const char* title) override;
    FPath* browseForFile(FPath* start, const char* title) override;
    bool setCurrentFolder(FPath* path) override;
    bool getVolumeInfo(FPath* path, CmCString& out) override;
    bool removeFolder(FPath* path, bool withContent) override;
    // The last-write and creation times as local date and time of day to the second; false when the
    // file cannot be opened or its times cannot be read.
    bool getFileTimes(FPath* path, CmTime& modified, CmTime& created) override;
    int64 getStreamSize(FStream* stream) override;
    int64 getFileSize(FPath* path) override;
    bool checkFileName(CmCString& name, int32 replacement) override;
    FFileIterator* newIterator(FPath* folder, int32 mode) override;

    // File dialogs. Without a native start path, the folder remembered for the preselected file type
    // (settings group "Default Paths") is the start; afterwards the start path, or that remembered
    // folder, takes the chosen file's folder. The option word counts only with an initial path. The
    // chosen path with a reference for the caller; null when cancelled.
    virtual FPath* chooseFileToOpen(const char* title, CmLinkedList* fileTypes, int32 typeIndex, FPath* start,
                                    FPath* initial, int32 options, UWindow* owner);
    virtual FPath* chooseFileToOpenOfType(const char* title, const FFileType& type, FPath* start, FPath* initial,
                                          int32 options, UWindow* owner);
    // Adds the chosen paths to `result` (which then shares them) in the dialog's order; their number.
    virtual int32 chooseFilesToOpen(const char* title, CmLinkedList* result, CmLinkedList* fileTypes,
                                    int32 typeIndex, FPath* start, FPath* initial, int32 options, UWindow* owner);
    virtual FPath* chooseFileToSave(const char* title, CmLinkedList* fileTypes, int32 typeIndex, FPath* start,
                                    FPath* initial, int32 options, UWindow* owner);
    virtual FPath* chooseFileToSaveOfType(const char* title, const FFileType& type, FPath* start, FPath* initial,
                                          int32 options, UWindow* owner);

    virtual bool moveToRecycleBin(FPath* path);
    // Gives the path the type and its extension and renames the file; on failure the path is restored.
    virtual bool changeFileType(FPath* path, const FFileType& type);
    virtual bool folderExists(FPath* path);
    virtual bool reservedNativeQuery(void* argument);
    virtual bool formatFileSize(FPath* path, CmCString& out, int32 maxUnit);
    // Adds a new folder path for each volume whose drive kind is in the mask (bit 64: the mounted
    // archives first). The list should own (mode 1) or share (mode 2) its elements; in mode 0 the
    // references pass to the caller. False when the system's drive list does not fit its buffer.
    virtual bool listVolumes(CmLinkedList& out, int32 kindMask);
    virtual int32 getDriveKind(FPath* path);
    virtual const char* getDriveKindName(int32 kind);
    // A new copy of the path taken up to its root; the caller owns it.
    virtual FNPath* newRootPath(FPath* path);
    virtual bool getDiskSpace(FPath* path, int64* free, int64* total);
    virtual bool isWritable(FPath* path);
    virtual bool setWritable(FPath* path, bool writable);
    virtual bool isHidden(FPath* path);
    // The stream of a URL's protocol handler (attached when missing), or null. The stream carries the
    // reference that closeStream drops; the handler keeps one of its own.
    virtual FStream* openUrlStream(FPath* path);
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

    // Volume messages: "VolMount" and "VolUnmount" with the drive's root folder ("kRootPath") are posted
    // to every listener (not owned; it removes itself before it goes). The hidden device window that
    // receives the system's device-change broadcasts exists while there are listeners.
    virtual void addVolumeListener(CmObject* listener);
    virtual void removeVolumeListener(CmObject* listener);
    // Only the two volume message names are accepted.
    virtual bool postVolumeMessage(const char* name, FNPath* root);
    // The device window, null while there are no listeners.
    static void* getDeviceWindow();
    // The shell "opens" the path (its associated program), or the program with the quoted path as its
    // parameter; true when the shell reports success.
    virtual bool shellOpen(const char* program, FPath* path);
    // The explorer shows an existing item (a file selected in its folder).
    virtual void showInExplorer(FPath* path);

    // Folder trees. Recreates the source's folders (no files) inside the target; false when an entry does
    // not lead back to the source. A target inside the source is not recreated inside itself.
    virtual bool copyFolderStructure(FPath* source, FPath* target);
    // Copies the files of the source into the target and, to the depth (-1: all), its folders with their
    // contents; shortcuts are skipped. Neither the target nor a folder reached twice is entered.
    virtual void copyFolderContents(FPath* source, FPath* target, int32 depth);
    // Removes the empty folders below the folder (the folder stays); true when nothing else was there.
    virtual bool removeEmptyFolders(FPath* folder);
    virtual bool isFolderEmpty(FPath* folder);
    // Adds to `results` a new copy of every entry of that name in the folder's tree, folder by folder in
    // listing order. Always false: the results are the answer.
    virtual bool findFiles(const char* name, FPath* folder, CmLinkedList& results);

    // The folder in which file dialogs start when a caller gives none.
    FNPath* getDefaultPath() const { return defaultPath; }
    // The settings key under which the folder last chosen for files of the type is remembered.
    static CmCString defaultPathKey(const FFileType& type);
    // Stores the default path under "Global Default" in "Default Paths" (an auto-saver of the settings
    // store, registered by the start-up hook "FNFileSystem").
    static void saveDefaultPath();

private:
    bool isArchivePath(FPath* path) const;
    // Runs a file dialog of kind 0, 1 or 2 as the choose operations do; the chosen paths into `chosen`.
    int32 chooseFiles(int32 kind, const char* title, CmLinkedList* fileTypes, int32 typeIndex, FPath* start,
                      FPath* initial, int32 options, UWindow* owner, CmLinkedList& chosen);
    FPath* browse(int32 kind, FPath* start, const char* title);
    bool rootText(FPath* path, CmCString& out);

    FNPath* defaultPath;
};
