/*
 * Steps an iterator of the mounted file system and turns each item into a virtual path. The path
 * handed out is held here and released by the following step, so a caller that keeps it longer
 * needs its own reference or copy.
 */
#include "persistence/archive/FVFileIterator.h"

#include "core/CmClassRecord.h"
#include "persistence/archive/FVFileSystem.h"
#include "platform/files/FPath.h"

CM_REGISTER_CLASS(FVFileIterator, 0);

FVFileIterator::FVFileIterator() : fileSystem(nullptr), inner(nullptr), current(nullptr), targetFolder(nullptr) {}

FVFileIterator::FVFileIterator(FVFileSystem* fileSystem, FPath* folder, FFileIterator* inner, FPath* targetFolder)
    : FFileIterator(folder), fileSystem(fileSystem), inner(inner), current(nullptr), targetFolder(targetFolder)
{
}

FVFileIterator::FVFileIterator(const FVFileIterator& other)
    : FFileIterator(other), fileSystem(other.fileSystem), inner(other.inner), current(nullptr),
      targetFolder(other.targetFolder ? static_cast<FPath*>(other.targetFolder->clone()) : nullptr)
{
    // Because the inner iterator is shared, stepping the copy also moves the original; only the
    // current item is separate.
    if (inner)
        inner->incRef();
}

FVFileIterator::~FVFileIterator()
{
    if (current)
        current->release();
    if (inner)
        inner->release();
    if (targetFolder)
        targetFolder->release();
}

FPath* FVFileIterator::next()
{
    if (current) {
        current->release();
        current = nullptr;
    }
    FPath* item = inner ? inner->next() : nullptr;
    if (item && fileSystem)
        current = fileSystem->toVirtualPath(item);
    return current;
}

void FVFileIterator::restart()
{
    if (inner)
        inner->restart();
}
