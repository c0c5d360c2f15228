// One archive file (a directory of entries and their data) presented as a file system. The directory is
// a tree of nodes; an entry's content is read through a window on the archive file; entries can be
// deleted, renamed, replaced by native files (entries written through the archive become files in a cache
// folder) and extracted into native folders. Reading and writing the archive's own format, and making its
// nodes, is the subclass's task. Paths inside the archive are backslash paths whose root is "\".
#pragma once

#include "core/CmCString.h"
#include "platform/files/FFileSystem.h"

class FFileArchiveNode;
class FNPath;
class FUID;

class FFileArchive : public FFileSystem
{
    CM_CLASS(FFileArchive, FFileSystem)
public:
    enum Flags : uint32 {
        kPersistentCache = 1, // the cache folder is named after the archive's full path and kept; a missing
                              // entry whose cache file exists is taken back from it
        kStreamPerEntry = 2   // each entry stream opens the archive file anew
    };

    FFileArchive();
    // Keeps a copy of the path; the archive is closed until openArchive.
    explicit FFileArchive(FPath* path);
    // Takes a reference to an open stream.
    explicit FFileArchive(FStream* stream);
    // Copies the path; shares the stream and the entry tree (with references of its own).
    FFileArchive(const FFileArchive& other);
    ~FFileArchive();

    // A replacement file for the entry in the cache folder, created anew.
    FStream* createStream(FPath* path, int32 mode, int32* error) override;
    // A window on the entry's stored bytes, or the native file that replaced its content.
    FStream* openStream(FPath* path, int32 mode, int32* error) override;
    bool closeStream(FStream* stream) override;
    // Marks the entry deleted (a cache copy of its content is removed).
    bool deleteFile(FPath* path) override;
    // An entry exists when it is found and not deleted.
    bool exists(FPath* path) override;
    // False for a name an entry may not carry.
    bool rename(FPath* path, const char* newName) override;
    bool getFileTimes(FPath* path, CmTime& modified, CmTime& created) override;
    // A file stream's size, a window's length; 0 for anything else.
    int64 getStreamSize(FStream* stream) override;
    int64 getFileSize(FPath* path) override;
    FFileIterator* newIterator(FPath* folder, int32 mode) override;

    // Builds a new archive from a native folder (the subclass); false here.
    [[nodiscard]] virtual bool writeDirectory(FPath* folder, int16 options, UProgressNotifier* progress, const FUID* engineId);
    // Opens the archive file of a path-based archive (closing a stream opened before); true when a
    // stream is open. Reading the directory is the subclass's.
    virtual bool openArchive();
    // Rewrites the archive (the subclass); false here.
    [[nodiscard]] virtual bool saveArchive(int32 options, FPath* target, UProgressNotifier* progress);
    // Drops the stream and the entry tree.
    virtual bool closeArchive();
    // Lets the files of the folder beside the archive named after it stand in for entries (and, with
    // addMissing, add entries for files the archive lacks); true when that folder exists.
    virtual bool applyOverrideFolder(bool addMissing);
    // Copies a file entry into a native folder.
    virtual bool extractFile(FPath* entryPath, FPath* targetFolder, UProgressNotifier* progress);
    // Copies an archive folder and everything below it into a native folder.
    virtual bool extractFolder(FPath* folderPath, FPath* targetFolder, UProgressNotifier* progress);
    // Lets a native file stand for the entry (made when missing); null clears the replacement file.
    virtual bool setReplacementFile(FPath* entryPath, FNPath* nativeFile);
    // A new node of the archive's node class; null here.
    virtual FFileArchiveNode* newNode(bool folder);
    // A stream on the stored bytes of an entry.
    virtual FStream* openEntryStream(FFileArchiveNode* node);

    // The node of a path inside the archive (deleted nodes included); the root for "\" or an empty path.
    FFileArchiveNode* findEntry(FPath* path) const;
    // The node of a path, made with its folders when missing; null when a component is no safe name.
    FFileArchiveNode* createEntry(FPath* path);
    // The native file of an entry: its replacement file, else its place in the cache folder; a new
    // reference for the caller, or null when it cannot be named.
    FNPath* getNativeFile(FFileArchiveNode* node);
    // The folder of replacement copies, made on first use under the temporary folder.
    FNPath* getCacheFolder();
    // A listing of the entry tree: folders as "<name>", files with their size and offset, indented by
    // depth with tabs.
    void dump(FStream* stream) const;

    FPath* getArchivePath() const { return archivePath; }
    FStream* getArchiveStream() const { return archiveStream; }
    FFileArchiveNode* getRoot() const { return root; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 value) { flags = value; }
    int32 getOpenStreamCount() const { return openStreamCount; }
    // The tree view model over the entries, made on demand by the layer that shows trees (which this
    // library does not know): the archive keeps the object that holds it until the archive closes.
    CmObject* getTreeModel() const { return treeModel; }
    // Holds the object with a reference of its own (null releases the one held).
    void setTreeModel(CmObject* model);

    // Whether archive errors are shown to the user (on unless turned off), and who shows them.
    typedef void (*ErrorAlert)(const char* message);
    static bool& errorAlertsEnabled();
    static void setErrorAlert(ErrorAlert alert);
    // Shows through the alert given, else through the program's alert function.
    static void showError(const char* message);
    // The last error an open or an extraction of this archive met, naming the entry; "" when none.
    const char* getErrorText() const { return errorText.text(); }

    // The entry's path inside the archive ("\\folder\\name") as text.
    static CmCString entryPathText(const FFileArchiveNode* node);
    // The first entry of the subtree whose name is not one safe component; null when all are.
    static FFileArchiveNode* findUnsafeName(FFileArchiveNode* node);

protected:
    friend class FFileArchiveSubStream;

    // Replaces the root (the archive takes over the caller's reference).
    void setRoot(FFileArchiveNode* node);
    bool extractNode(FFileArchiveNode* node, FNPath* target, UProgressNotifier* progress, bool* abort);
    FFileArchiveNode* fileNodeOf(FPath* path) const;
    // The native file for an entry path text inside the cache folder; null when it cannot be named.
    FNPath* cacheFileOf(const char* entryPathText, bool folder);
    // Keeps the text as the last error and shows it.
    void reportError(const char* message);

    FPath* archivePath;
    FStream* archiveStream;
    FFileArchiveNode* root;
    CmObject* treeModel;
    FNPath* cacheFolder;
    uint32 flags;
    volatile int32 openStreamCount;
    CmCString errorText;
};
