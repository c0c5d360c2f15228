// An entry of an archive shown as a file system: a file or a folder with its children. The node class of
// an archive format supplies the name and the position of the entry's data; the base keeps the tree, the
// deleted and replaced marks and the native file that stands in for a replaced entry.
#pragma once

#include "core/CmCString.h"
#include "core/containers/CmILink.h"
#include "core/containers/CmILinkedList.h"

#include <memory>

class CmNameIndex;
class FNPath;
class FPath;

class FFileArchiveNode : public CmILink
{
    CM_CLASS(FFileArchiveNode, CmILink)
public:
    enum NodeFlags : uint32 { kDeleted = 1, kReplaced = 2 };
    // Entry names are single path components of at most this many characters.
    enum : int32 { kMaxNameLength = 255 };

    FFileArchiveNode();
    // Copies the flags, the replacement and the parent pointer, and clones the children.
    FFileArchiveNode(const FFileArchiveNode& other);
    ~FFileArchiveNode();

    virtual bool isFolder() const = 0;
    virtual void getName(CmCString& out) const = 0;
    virtual const char* getNameText() const = 0;
    virtual void setName(const char* name) = 0;
    // Where the entry's stored bytes begin in the archive file.
    virtual int64 getOffset() const = 0;
    // The length of the entry's content.
    virtual int64 getSize() const = 0;
    // The number of bytes the entry occupies in the archive file (the packed length of a packed entry).
    virtual int64 getPackedSize() const = 0;

    // Same kind of node, same folder flag and names equal without regard to case.
    bool isEqual(const CmObject* other) const override;
    // Folders before files, then names without regard to case.
    int32 compare(const CmObject* other) const override;

    // Makes this node the child's parent and appends it (the list takes over the caller's reference).
    bool addChild(FFileArchiveNode* child);
    // The first child whose name equals the text without regard to case; of the folders only when asked.
    // A name index beside the children finds it without a walk over them.
    FFileArchiveNode* findChild(const char* name, bool foldersOnly = false) const;
    // Gives the node a new name, keeping the parent's index of its children's names up to date. A node
    // with a parent is renamed here, never by setName alone.
    void rename(const char* name);
    // Number of files below (and of folders when asked), adding the files' content lengths to *total.
    int32 measure(bool countFolders, bool recurse, int64* total) const;
    // The node's path inside the archive: "\" for the root, folders end with a backslash.
    void getPath(FPath& out) const;
    // Levels between the node and the root (0 for the root).
    int32 getDepth() const;

    FFileArchiveNode* getParent() const { return parent; }
    const CmILinkedList& getChildren() const { return children; }
    FFileArchiveNode* getFirstChild() const { return static_cast<FFileArchiveNode*>(children.getHead()); }
    FFileArchiveNode* nextSibling() const { return static_cast<FFileArchiveNode*>(getNext()); }

    uint32 getNodeFlags() const { return nodeFlags; }
    bool isDeleted() const { return (nodeFlags & kDeleted) != 0; }
    bool isReplaced() const { return (nodeFlags & kReplaced) != 0; }
    void setNodeFlag(uint32 flag, bool state) { nodeFlags = state ? (nodeFlags | flag) : (nodeFlags & ~flag); }
    FNPath* getReplacement() const { return replacement; }
    // Holds the native file with a reference of its own; null clears it.
    void setReplacement(FNPath* path);

    // A name an entry may carry: one component of at most 255 characters, not "." or "..", no drive,
    // separator, wildcard or control character, not ending in a dot or blank (which the system would
    // strip, turning ".. " into a step up).
    static bool isSafeName(const char* name);

private:
    FFileArchiveNode* parent;
    CmILinkedList children;
    std::unique_ptr<CmNameIndex> names; // the children by name, in list order
    uint32 childOrder;                  // where the node stands among its parent's children
    uint32 nextChildOrder;
    uint32 nodeFlags;
    FNPath* replacement;
};
