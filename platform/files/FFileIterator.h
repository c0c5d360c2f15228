// The abstract folder iterator of every file system. The entries it hands out are owned by the iterator
// and valid until its next call.
#pragma once

#include "core/CmObject.h"

class FPath;

class FFileIterator : public CmObject
{
    CM_CLASS(FFileIterator, CmObject)
public:
    explicit FFileIterator(FPath* folderPath = nullptr) : folderPath(folderPath) {}
    FFileIterator(const FFileIterator& other) : CmObject(other), folderPath(other.folderPath) {}
    ~FFileIterator() {}

    // The current entry, null when there is none.
    virtual FPath* getCurrent();
    // The current entry, then advances; null at the end.
    virtual FPath* next();
    // Back to the first entry.
    virtual void restart();

    FPath* getFolderPath() const { return folderPath; }

protected:
    FPath* folderPath; // not owned
};
