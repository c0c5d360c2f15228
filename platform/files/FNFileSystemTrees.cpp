// The native file system's folder-tree operations: recreating and copying folder trees, pruning empty
// folders and finding entries by name.
#include "platform/files/FNFileSystem.h"

#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNFolderWalker.h"
#include "platform/files/FNPath.h"

#include <set>
#include <vector>

namespace fnfs_trees_detail {

// Folders by identity: those a tree operation must not enter again (on its way down, already listed, or
// the targets a copy writes into).
struct FolderSet
{
    std::set<FNFolderIdentity> closed;
    bool contains(const FNFolderIdentity& id) const { return closed.count(id) != 0; }
    // A folder whose identity cannot be read is simply not recorded, so contains cannot recognise
    // it later.
    void close(const FPath* folder)
    {
        FNFolderIdentity id;
        if (id.read(folder) && !contains(id))
            closed.insert(id);
    }
};

// depth counts the levels of sub-folders still to enter: 0 copies just the files directly in
// source, 1 also those of its direct sub-folders, and a negative depth the whole tree. Shortcuts
// are left out.
void copyContents(FNFileSystem& fs, FPath* source, FPath* target, int32 depth, FolderSet& guard)
{
    guard.close(source);
    // With the target inside the source, as in copying C:\a to C:\a\b, the listing meets b itself;
    // closing it here keeps the copy from descending into its own output.
    guard.close(target);
    FNFileIterator iterator(source, 1);
    while (FPath* entry = iterator.next()) {
        if (entry->isShortcut())
            continue;
        if (entry->isFolder()) {
            if (depth == 0)
                continue;
            FNFolderIdentity id;
            // Nothing is taken out of the guard during a copy, so a folder reachable by two ways
            // is copied the first time it is met.
            if (id.read(entry) && guard.contains(id))
                continue;
            CmRef<FPath> sub = CmRef<FPath>::adopt(static_cast<FPath*>(target->clone()));
            sub->descend(entry->getNameText().getText(), FPath::kFolder);
            fs.createFolder(sub);
            CmRef<FPath> from = CmRef<FPath>::adopt(static_cast<FPath*>(entry->clone()));
            copyContents(fs, from, sub, depth < 0 ? -1 : depth - 1, guard);
        } else {
            CmRef<FPath> file = CmRef<FPath>::adopt(static_cast<FPath*>(target->clone()));
            file->descend(entry->getNameText().getText(), FPath::kFile);
            // copy may answer the very path it was given, which the CmRef already releases; a
            // different object has to be released here.
            FPath* made = fs.copy(entry, file, nullptr, nullptr);
            if (made && made != file.get())
                made->release();
        }
    }
}

} // namespace fnfs_trees_detail

// Recreates the folders without their files. A false answer part way leaves the folders made so
// far in place.
bool FNFileSystem::copyFolderStructure(FPath* source, FPath* target)
{
    if (!source || !target)
        return false;
    FNFolderWalker walker(source);
    bool insideSource = target->isInside(*source);
    while (FPath* entry = walker.next()) {
        if (!entry->isFolder())
            continue;
        // A target within the source would otherwise be walked as well, and the folders just
        // created would be recreated inside it.
        if (insideSource && (entry->isEqual(target) || entry->isInside(*target)))
            continue;
        // The names from the source down to the entry.
        std::vector<CmCString> names;
        // Climbs from the entry to the source, so the names come out deepest first: source C:\a
        // and entry C:\a\b\c give c, b. The reverse loop below then builds target\b\c.
        FNPath climb(*static_cast<FNPath*>(entry));
        while (!climb.isEqual(source)) {
            // Reaching a root or a nameless path means the source does not lie above the entry,
            // and going on would never meet it.
            if (climb.isRoot() || climb.getNameText().isEmpty())
                return false;
            names.push_back(climb.getNameText());
            if (!climb.ascend())
                return false;
            climb.setPathType(FPath::kFolder);
        }
        CmRef<FPath> made = CmRef<FPath>::adopt(static_cast<FPath*>(target->clone()));
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            made->descend(it->getText(), FPath::kFolder);
        // The walker hands out a folder before its contents, so the parent has already had its
        // turn.
        createFolder(made);
    }
    return true;
}

void FNFileSystem::copyFolderContents(FPath* source, FPath* target, int32 depth)
{
    if (!source || !target)
        return;
    fnfs_trees_detail::FolderSet guard;
    fnfs_trees_detail::copyContents(*this, source, target, depth, guard);
}

namespace fnfs_trees_detail {

// A folder already on the way down (reached again through a link) keeps something.
bool pruneEmpty(FNFileSystem& fs, FPath* folder, FolderSet& above)
{
    FNFolderIdentity id;
    bool pushed = id.read(folder);
    if (pushed) {
        if (above.contains(id))
            return false;
        above.closed.insert(id);
    }
    bool empty = true;
    // Emptied sub-folders are collected and removed after the inner block has closed the iterator,
    // so the folder is not changed while it is being listed.
    std::vector<CmRef<FPath>> emptied;
    {
        FNFileIterator iterator(folder, 0);
        while (FPath* entry = iterator.next()) {
            if (entry->isFolder() && !entry->isShortcut()) {
                CmRef<FPath> sub = CmRef<FPath>::adopt(static_cast<FPath*>(entry->clone()));
                if (pruneEmpty(fs, sub, above)) {
                    emptied.push_back(sub);
                    continue;
                }
            }
            empty = false;
        }
    }
    // A sub-folder that cannot be removed still occupies this folder, which then no longer counts
    // as empty for its parent either.
    for (auto& sub : emptied)
        if (!fs.removeFolder(sub, false))
            empty = false;
    // Taken out again on the way up, so the set holds just the folders between the start and the
    // current one.
    if (pushed)
        above.closed.erase(id);
    return empty;
}

// Appends a clone of each entry with the name, folders included, and searches a matching folder
// inside too. Unlike pruneEmpty it keeps identities for good, so no recorded folder is listed
// twice.
void findIn(FPath* folder, const char* name, CmLinkedList& results, FolderSet& seen)
{
    FNFolderIdentity id;
    if (id.read(folder)) {
        if (seen.contains(id))
            return;
        seen.closed.insert(id);
    }
    // Collecting the sub-folders first lets the iterator close before the recursion, so deep trees
    // do not pile up open listings.
    std::vector<CmRef<FPath>> folders;
    {
        FNFileIterator iterator(folder, 1);
        while (FPath* entry = iterator.next()) {
            if (entry->getNameText().compare(name, kCaseDefault) == 0)
                results.append(entry->clone());
            if (entry->isFolder() && !entry->isShortcut())
                folders.push_back(CmRef<FPath>::adopt(static_cast<FPath*>(entry->clone())));
        }
    }
    for (auto& sub : folders)
        findIn(sub, name, results, seen);
}

} // namespace fnfs_trees_detail

// Sub-folders are removed but the given folder is not; the result tells whether it is empty now,
// so the caller can decide about it.
bool FNFileSystem::removeEmptyFolders(FPath* folder)
{
    if (!folder)
        return false;
    fnfs_trees_detail::FolderSet above;
    return fnfs_trees_detail::pruneEmpty(*this, folder, above);
}

bool FNFileSystem::isFolderEmpty(FPath* folder)
{
    FNFileIterator iterator(folder, 0);
    return iterator.getCurrent() == nullptr;
}

// Hits are added to whatever results already holds; the list is not cleared first.
bool FNFileSystem::findFiles(const char* name, FPath* folder, CmLinkedList& results)
{
    if (!folder || !name)
        return false;
    fnfs_trees_detail::FolderSet seen;
    fnfs_trees_detail::findIn(folder, name, results, seen);
    return false;
}
