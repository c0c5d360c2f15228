// The process-wide table of mounted archives. A mounted archive shows as a volume whose paths have the
// form type://name\inner\path; the native file system hands operations on such paths to the archive's
// own file system with the inner path.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "platform/files/FFileIterator.h"
#include "platform/files/FNPath.h"

class CmLinkedList;
class FFileSystem;
class FPath;
struct ArchiveTableItem;
template <class T> struct CmTTraits;
template <class T, class Traits> class CmTHashTable;

// Describes an archive to mount.
class FArchiveMountSource
{
public:
    virtual void reserved1() {}
    virtual void reserved2() {}
    virtual void reserved3() {}
    virtual bool getMountInfo(FFileSystem** fileSystem, CmCString& type, CmCString& name) = 0;
    // The entry that describes the archive is being destroyed.
    virtual void unmounted() = 0;

protected:
    ~FArchiveMountSource() {}
};

// One mounted archive: its type, its name, its file system (not owned) and its source.
class FileSystemEntry : public CmObject
{
    CM_CLASS_UNREGISTERED(FileSystemEntry, CmObject)
public:
    explicit FileSystemEntry(FArchiveMountSource* source) : fileSystem(nullptr), source(source) {}
    ~FileSystemEntry();

    CmCString type;
    CmCString name;
    FFileSystem* fileSystem;
    FArchiveMountSource* source;
};

// Lists a folder inside a mounted archive and hands its entries out as native paths of the archive form.
class FFileIteratorUrlWrapper : public FFileIterator
{
    CM_CLASS(FFileIteratorUrlWrapper, FFileIterator)
public:
    FFileIteratorUrlWrapper();
    FFileIteratorUrlWrapper(FPath* innerPath, FileSystemEntry* entry);
    FFileIteratorUrlWrapper(const FFileIteratorUrlWrapper& other);
    ~FFileIteratorUrlWrapper();

    FPath* getCurrent() override;
    FPath* next() override;
    void restart() override {}

private:
    FPath* wrap(FPath* entry);

    FNPath current;
    FPath* innerPath;
    CmCString prefix;
    FFileIterator* inner;
};

class FArchiveManager
{
public:
    static FArchiveManager* instance();
    static void releaseInstance();

    bool mount(FArchiveMountSource* source);
    bool isMounted(const FPath* path) const;
    bool isMountedText(const char* text) const;
    FFileSystem* getFileSystem(const FPath* path) const;
    // A new path inside the archive (beginning with a backslash), or null.
    FPath* toInnerPath(const FPath* path) const;
    FFileIterator* newIterator(const FPath* path) const;
    FNPath* getRootPath(const char* name) const;
    // A new folder path "type://name" for each entry, in table order (ownership as FNFileSystem::listVolumes).
    void addRootPaths(CmLinkedList& list) const;
    FileSystemEntry* findEntry(const char* name) const;
    bool contains(const char* name) const { return findEntry(name) != nullptr; }
    int32 countEntries() const;
    // A new folder path "type://name" of the index-th entry in table order (the caller owns it), or null.
    FNPath* getRootPathAt(int32 index) const;

    // The text before "://" (at index 1 or later); false for no archive text.
    static bool getArchiveType(const char* text, CmCString& out);
    // The text after "://" up to the first backslash, upper-cased; false when nothing follows "://".
    static bool getArchiveName(const char* text, CmCString& out);
    static bool getArchiveNameOfPath(const FPath* path, CmCString& out);
    static bool getArchiveKey(const FPath* path, CmCString& out);
    static bool isArchiveRootText(const char* text);
    static bool isArchiveRoot(const FPath* path);
    static int32 hashName(const char* text, int32 n);

private:
    FArchiveManager();
    ~FArchiveManager();
    FileSystemEntry* entryAt(int32 index) const;

    CmTHashTable<ArchiveTableItem, CmTTraits<ArchiveTableItem>>* table;
};
