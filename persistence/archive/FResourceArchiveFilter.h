// What a caller may plug into the writing of a resource archive: which source files and folders go in,
// a look at each entry just before its bytes are stored, and what to do with an entry whose content
// cannot be opened while the archive is rewritten. The caller keeps the filter alive.
#pragma once

class FPath;
class FResourceArchive;
class FResourceEntry;

class FResourceArchiveFilter
{
public:
    virtual bool accept(FPath* path) = 0;
    virtual void beforeStore(FResourceArchive* archive, FResourceEntry* entry) = 0;
    // *stop comes preset to true, which stops the rewrite; false skips the entry.
    virtual void contentMissing(FResourceArchive* archive, FResourceEntry* entry, bool* stop) = 0;

protected:
    ~FResourceArchiveFilter() {}
};
