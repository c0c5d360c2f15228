/*
 * Walks one folder's children by following sibling links, writing each child's path into a path
 * object held in the iterator itself. The position runs one child ahead of the path last answered.
 * Only the root is reference counted; the folder and position pointers rely on that tree staying
 * alive.
 */
#include "platform/files/FFileArchiveIterator.h"

#include "core/CmClassRecord.h"
#include "platform/files/FFileArchiveNode.h"

CM_REGISTER_CLASS(FFileArchiveIterator, 0);

FFileArchiveIterator::FFileArchiveIterator()
    : root(nullptr), folder(nullptr), position(nullptr), hasCurrent(false)
{
}

FFileArchiveIterator::FFileArchiveIterator(FFileArchiveNode* root, FFileArchiveNode* folder, FPath* folderPath)
    : FFileIterator(folderPath), root(root), folder(folder), position(nullptr), hasCurrent(false)
{
    if (root)
        root->incRef();
    restart();
}

FFileArchiveIterator::FFileArchiveIterator(const FFileArchiveIterator& other)
    : FFileIterator(other), root(other.root), folder(other.folder), position(other.position),
      hasCurrent(other.hasCurrent), current(other.current)
{
    if (root)
        root->incRef();
}

FFileArchiveIterator::~FFileArchiveIterator()
{
    if (root)
        root->decRef();
}

FPath* FFileArchiveIterator::getCurrent() { return hasCurrent ? &current : nullptr; }

FPath* FFileArchiveIterator::next()
{
    if (!position) {
        hasCurrent = false;
        return nullptr;
    }
    // Each call overwrites the same path object, so a caller that needs an earlier answer must
    // copy it.
    position->getPath(current);
    hasCurrent = true;
    position = position->nextSibling();
    return &current;
}

void FFileArchiveIterator::restart()
{
    position = folder ? folder->getFirstChild() : nullptr;
    hasCurrent = false;
}
