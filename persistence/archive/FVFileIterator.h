// Walks a folder of a mount and hands out its items as virtual paths.
#pragma once

#include "platform/files/FFileIterator.h"

class FVFileSystem;

class FVFileIterator : public FFileIterator
{
    CM_CLASS(FVFileIterator, FFileIterator)
public:
    FVFileIterator();
    // Takes over the inner iterator and the translated folder.
    FVFileIterator(FVFileSystem* fileSystem, FPath* folder, FFileIterator* inner, FPath* targetFolder);
    // The same mount and folder; the inner iterator is shared with a reference of its own.
    FVFileIterator(const FVFileIterator& other);
    ~FVFileIterator();

    FPath* getCurrent() override { return current; }
    FPath* next() override;
    void restart() override;

private:
    FVFileSystem* fileSystem; // not owned
    FFileIterator* inner;
    FPath* current;
    FPath* targetFolder;
};
