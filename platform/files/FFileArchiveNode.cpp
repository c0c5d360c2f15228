/*
 * Keeps a tree in which a parent owns its children through a linked list and finds them by name
 * through an index made with the first child. Each child's order number ties the two together:
 * addChild hands it out, and rename uses it to put the child back in its place in the index.
 * Paths, depth and totals are worked out on demand by following the links.
 */
#include "platform/files/FFileArchiveNode.h"

#include "core/CmClassRecord.h"
#include "core/CmTextComparisons.h"
#include "core/containers/CmNameIndex.h"
#include "platform/files/FNPath.h"

#include <cstring>

CM_REGISTER_CLASS_NOFACTORY(FFileArchiveNode, 0);

FFileArchiveNode::FFileArchiveNode()
    : parent(nullptr), childOrder(0), nextChildOrder(0), nodeFlags(0), replacement(nullptr)
{
    children.setOwnership(CmContainer::kOwnsElements);
}

FFileArchiveNode::FFileArchiveNode(const FFileArchiveNode& other)
    : CmILink(), parent(other.parent), childOrder(other.childOrder), nextChildOrder(0), nodeFlags(other.nodeFlags),
      replacement(other.replacement)
{
    children.setOwnership(CmContainer::kOwnsElements);
    if (replacement)
        replacement->incRef();
    // Each clone starts with the original's parent pointer and order; addChild points it at this
    // copy and numbers it afresh from 0.
    for (FFileArchiveNode* child = other.getFirstChild(); child; child = child->nextSibling()) {
        auto copy = static_cast<FFileArchiveNode*>(child->clone());
        if (copy)
            addChild(copy);
    }
}

FFileArchiveNode::~FFileArchiveNode()
{
    // A child that someone else still references outlives the list, so its parent pointer is
    // cleared before it can dangle.
    for (FFileArchiveNode* child = getFirstChild(); child; child = child->nextSibling())
        child->parent = nullptr;
    children.removeAll();
    if (replacement)
        replacement->decRef();
}

bool FFileArchiveNode::isEqual(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FFileArchiveNode"))
        return false;
    auto node = static_cast<const FFileArchiveNode*>(other);
    return node->isFolder() == isFolder() && _stricmp(node->getNameText(), getNameText()) == 0;
}

int32 FFileArchiveNode::compare(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FFileArchiveNode"))
        return CmObject::compare(other);
    auto node = static_cast<const FFileArchiveNode*>(other);
    // The kind decides before the name: folder "z" sorts ahead of file "a".
    if (isFolder() != node->isFolder())
        return isFolder() ? -1 : 1;
    int c = _stricmp(getNameText(), node->getNameText());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool FFileArchiveNode::addChild(FFileArchiveNode* child)
{
    if (!child || child == this)
        return false;
    child->parent = this;
    if (!children.append(child))
        return false;
    child->childOrder = nextChildOrder++;
    if (!names)
        names.reset(new CmNameIndex);
    names->append(child->getNameText(), child);
    return true;
}

FFileArchiveNode* FFileArchiveNode::findChild(const char* name, bool foldersOnly) const
{
    const CmNameIndex::Entries* entries = name && names ? names->find(name) : nullptr;
    if (!entries)
        return nullptr;
    // Candidates are tried in list order, so among equal names the earliest added wins.
    for (CmObject* object : *entries) {
        auto child = static_cast<FFileArchiveNode*>(object);
        if (foldersOnly && !child->isFolder())
            continue;
        cmCountTextComparison();
        if (_stricmp(child->getNameText(), name) == 0)
            return child;
    }
    return nullptr;
}

void FFileArchiveNode::rename(const char* name)
{
    // A node its parent does not hold (a copy keeps the parent pointer) is only renamed.
    if (!parent || !parent->names || !parent->names->remove(getNameText(), this)) {
        setName(name);
        return;
    }
    // Removal from the index needed the old name, so the new one is set only now.
    setName(name);
    const uint32 order = childOrder;
    // The test is true for siblings added later: for order 3 it passes over 2 and stops at 5, so
    // equal names stay in list order.
    parent->names->insert(getNameText(), this,
                          [order](CmObject* other) { return static_cast<FFileArchiveNode*>(other)->childOrder > order; });
}

// Adds to *total without clearing it, so the caller sets the start value; deleted entries count
// too.
int32 FFileArchiveNode::measure(bool countFolders, bool recurse, int64* total) const
{
    int32 count = 0;
    for (FFileArchiveNode* child = getFirstChild(); child; child = child->nextSibling()) {
        if (child->isFolder()) {
            if (countFolders)
                ++count;
            if (recurse)
                count += child->measure(countFolders, recurse, total);
        } else {
            ++count;
            if (total)
                *total += child->getSize();
        }
    }
    return count;
}

void FFileArchiveNode::getPath(FPath& out) const
{
    CmCString folder;
    const FFileArchiveNode* chain[256];
    int32 n = 0;
    for (const FFileArchiveNode* up = parent; up && n < 256; up = up->parent)
        chain[n++] = up;
    // The chain runs from the parent up to the root, so it is read backwards to write the
    // outermost folder first.
    for (int32 i = n - 1; i >= 0; --i) {
        folder.append(chain[i]->getNameText());
        folder.append('\\');
    }
    if (!parent)
        folder = "\\"; // the root
    out.setFolder(folder.getText());
    out.setName(parent ? getNameText() : "");
    out.setPathType(isFolder() || !parent ? FPath::kFolder : FPath::kFile);
}

int32 FFileArchiveNode::getDepth() const
{
    int32 depth = 0;
    for (const FFileArchiveNode* up = parent; up; up = up->parent)
        ++depth;
    return depth;
}

void FFileArchiveNode::setReplacement(FNPath* path)
{
    // Taken before the old reference is dropped, so that setting the path already held cannot
    // destroy it in between.
    if (path)
        path->incRef();
    if (replacement)
        replacement->decRef();
    replacement = path;
}

bool FFileArchiveNode::isSafeName(const char* name)
{
    return FNPath::isSafeComponent(name) && std::strlen(name) <= size_t(kMaxNameLength);
}
