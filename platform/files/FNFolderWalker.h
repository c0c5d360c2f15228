// Walks whole folder trees of the Windows file system, one folder listing at a time: every entry of a
// folder is handed out, and each visible sub-folder (not a shortcut, not a system folder) is listed after
// the current listing ends, the one met last first. A folder reached a second time (through a link or
// junction that leads back up) is handed out but not listed again, so a walk always ends.
#pragma once

#include "core/CmTypes.h"
#include "core/containers/CmNodeSteps.h"

#include <set>

class CmLinkedList;
class FNFileIterator;
class FPath;

// The identity of a folder on its volume (what links and junctions share with their target).
struct FNFolderIdentity
{
    uint32 volume = 0;
    uint32 indexHigh = 0;
    uint32 indexLow = 0;

    // False when the folder cannot be opened.
    [[nodiscard]] bool read(const FPath* folder);
    bool operator==(const FNFolderIdentity& other) const
    {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
    // The order of the sets of folders met; each comparison counts as an element visited.
    bool operator<(const FNFolderIdentity& other) const
    {
        cmCountElementVisits(1);
        if (volume != other.volume)
            return volume < other.volume;
        return indexHigh != other.indexHigh ? indexHigh < other.indexHigh : indexLow < other.indexLow;
    }
};

class FNFolderWalker
{
public:
    // The roots are the volumes of the kinds in the mask (FNFileSystem's drive kinds).
    explicit FNFolderWalker(int32 kindMask);
    // The root is a copy of the path; null: every volume of the kinds 2 to 64.
    explicit FNFolderWalker(const FPath* root);
    // Copies of the list's paths; an empty list: every volume of the kinds 2 to 64.
    explicit FNFolderWalker(const CmLinkedList& rootList);
    ~FNFolderWalker();

    // The next entry (owned by the walker, valid until the next call); null when the walk is over.
    FPath* next();
    // The listing's current entry (the one the next call hands out), or null.
    FPath* getCurrent();
    // Starts again at the roots.
    void restart();

private:
    FNFolderWalker(const FNFolderWalker&) = delete;
    FNFolderWalker& operator=(const FNFolderWalker&) = delete;
    void addVolumes(int32 kindMask);
    void dropListing();

    FNFileIterator* iterator;
    CmLinkedList* pending;
    CmLinkedList* roots;
    FPath* folder;
    std::set<FNFolderIdentity> listed;
};
