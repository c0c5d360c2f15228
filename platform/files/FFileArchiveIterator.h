// Walks the children of a folder of an archive in list order (deleted entries included) and answers each
// child's path inside the archive. It holds the archive's entry tree while it exists.
#pragma once

#include "platform/files/FFileIterator.h"
#include "platform/files/FPath.h"

class FFileArchiveNode;

class FFileArchiveIterator : public FFileIterator
{
    CM_CLASS(FFileArchiveIterator, FFileIterator)
public:
    FFileArchiveIterator();
    FFileArchiveIterator(FFileArchiveNode* root, FFileArchiveNode* folder, FPath* folderPath);
    FFileArchiveIterator(const FFileArchiveIterator& other);
    ~FFileArchiveIterator();

    FPath* getCurrent() override;
    FPath* next() override;
    void restart() override;

private:
    FFileArchiveNode* root; // one reference: keeps the folder and its children alive
    FFileArchiveNode* folder;
    FFileArchiveNode* position; // the child that `next` answers
    bool hasCurrent;
    FPath current;
};
