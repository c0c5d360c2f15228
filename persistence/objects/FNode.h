// The named tree node: a name, a parent (not counted) and the child nodes in order. Sibling names are
// kept unique by numbering ("Name 2", "Name 3", ...); children are found by name, by translated display
// name and by backslash path. A parent holds one reference of each child: the reference a caller hands to
// addChild or insertChild becomes the parent's. The attribute form stores the whole subtree.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

#include <memory>

class CmArray;
class CmContainer;
class FStream;
namespace fnode_detail {
class ChildNames;
}

class FNode : public CmObject
{
    CM_CLASS(FNode, CmObject)
public:

    FNode();
    // Sets the parent and then the name (made unique among the parent's children), but does not add the
    // node to the parent: the creator does.
    FNode(const char* name, FNode* parent);
    // The name and the parent; the copy starts without children.
    FNode(const FNode& other);
    // Releases every child.
    ~FNode();

    static CmObject* create() { return new FNode(); }

    // "IDString" (the name, shared) and the object list "Children".
    bool storeAttributes(FAttributes& attributes) override;
    // Children first (each list entry that is a node), then the name.
    bool restoreAttributes(FAttributes& attributes) override;

    // Names compare in the default case mode.
    virtual bool hasSameName(const FNode* node) const;
    virtual const CmCString& getName() const;
    // Null empties the name; without a parent an empty text keeps it; with a parent a name another child
    // carries is numbered until it is unique (unchanged when no free number is found).
    virtual void setName(const char* text);
    // Names from below the ancestor (or the root) down to this node, joined by backslashes; empty for the
    // ancestor itself and for a root. Always true.
    virtual bool getPath(CmCString& out, const FNode* ancestor) const;
    // By exact name, else by the key whose translation is the name.
    virtual FNode* findChild(const char* name) const;
    virtual FNode* getParent() const;
    virtual int32 countChildren() const;
    virtual FNode* getChild(int32 index) const;
    // The children as a list, for walks that call out; null before the first child.
    const CmContainer* getChildList() const;
    // Appends the node (true without change when it is already a child; the caller keeps its reference
    // then). False for null, for this node and for one of its ancestors.
    virtual bool addChild(FNode* node);
    // An index below 0 appends; false for null, an index above the count, this node or an ancestor.
    virtual bool insertChild(FNode* node, int32 index);
    // Detaches the node and hands its reference back to the caller; false when it was not a child (its
    // parent is cleared all the same).
    virtual bool removeChild(FNode* node);
    // The first child whose isEqual accepts the node; -1 for none.
    virtual int32 indexOfChild(const FNode* node) const;
    // Detaches and releases every child, the last first.
    virtual void removeAllChildren();
    // This node's position among its parent's children; -1 without a parent.
    virtual int32 getIndex() const;

    FNode* findChildExact(const char* name) const;
    bool hasChild(const char* name) const { return findChildExact(name) != nullptr; }
    // Null or empty path: this node when selfForEmpty, else null.
    FNode* findByPath(const char* path, bool selfForEmpty) const;
    // Sets the parent and renames this node when the parent has a child of its name.
    void setParent(FNode* node);
    // With includeSelf this node first; then per child its descendants (when recursive) and the child.
    void collectNodes(CmContainer& container, bool recursive, bool includeSelf);
    // Renames each child that repeats an earlier child's name; true when no two names were equal.
    bool makeChildNamesUnique();

private:
    bool isSelfOrAncestor(const FNode* node) const;
    bool makeChildren();
    // Files the child, which now stands in the children at `index`, in the name index.
    void indexChild(FNode* child, int32 index);
    // Refiles the children of that name's key in the order of the children.
    void reindexName(const char* text);

    CmCString name;
    FNode* parent;
    CmArray* children;
    // The children by name (ASCII letters folded) in child order, and the children held, beside the list.
    std::unique_ptr<fnode_detail::ChildNames> childNames;
};
