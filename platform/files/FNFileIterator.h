// Lists one folder of the Windows file system, entry by entry, as native paths ("." and ".." skipped).
// The entry handed out is the iterator's own and valid until its next call.
#pragma once

#include "platform/files/FFileIterator.h"
#include "platform/files/FNPath.h"

class FNFileIterator : public FFileIterator
{
    CM_CLASS(FNFileIterator, FFileIterator)
public:
    explicit FNFileIterator(FPath* folder = nullptr, uint8 mode = 0);
    // A copy searches on its own and stands where the original stood.
    FNFileIterator(const FNFileIterator& other);
    ~FNFileIterator();

    // Takes a new folder and restarts.
    void init(FPath* folder, uint8 mode);

    FPath* getCurrent() override;
    FPath* next() override;
    void restart() override;

private:
    void closeSearch();
    bool step();

    FNPath current;
    uint8 mode;
    FNPath* folder;
    void* findHandle;
    void* findData;
    bool done;
    int32 position; // entries stepped over since the search began
};
