/*
 * Walks folder trees without recursion, using a list of folders still to be listed as a stack.
 * next() takes a folder off its front, lists it through a file iterator and puts the sub-folders
 * it may enter back on the front. The identity Windows gives an opened folder decides whether it
 * was listed before, which is what stops loops through links. The roots are kept apart from the
 * pending list, so restart() can begin the same walk again.
 */
#include "platform/files/FNFolderWalker.h"

#include "core/containers/CmLinkedList.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <windows.h>


namespace fnfolderwalker_detail {

// 126 is 2 + 4 + 8 + 16 + 32 + 64, one bit for each drive kind from 2 to 64.
const int32 kAllVolumeKinds = 126;

} // namespace fnfolderwalker_detail

bool FNFolderIdentity::read(const FPath* folder)
{
    char text[FNPath::kMaxNativePath];
    if (!FNFileSystem::getCheckedNativePath(folder, text, nullptr))
        return false;
    // Asking for no access rights is enough to query the identity, and full sharing avoids clashes
    // with other users of the folder. Without FILE_FLAG_BACKUP_SEMANTICS Windows opens no folders
    // at all. Links are followed, so a link reports its target's identity.
    HANDLE h = CreateFileA(text, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    // The fields change on success alone; next() relies on a failed read leaving a fresh identity
    // at zero.
    if (ok) {
        volume = info.dwVolumeSerialNumber;
        indexHigh = info.nFileIndexHigh;
        indexLow = info.nFileIndexLow;
    }
    return ok;
}

FNFolderWalker::FNFolderWalker(int32 kindMask)
    : iterator(nullptr), pending(new CmLinkedList()), roots(new CmLinkedList()), folder(nullptr)
{
    addVolumes(kindMask);
    restart();
}

FNFolderWalker::FNFolderWalker(const FPath* root)
    : iterator(nullptr), pending(new CmLinkedList()), roots(new CmLinkedList()), folder(nullptr)
{
    roots->setOwnership(CmContainer::kOwnsElements);
    if (root)
        roots->append(root->clone());
    else
        addVolumes(fnfolderwalker_detail::kAllVolumeKinds);
    restart();
}

FNFolderWalker::FNFolderWalker(const CmLinkedList& rootList)
    : iterator(nullptr), pending(new CmLinkedList()), roots(new CmLinkedList()), folder(nullptr)
{
    roots->setOwnership(CmContainer::kOwnsElements);
    CmIterator* it = rootList.newIterator();
    while (!it->done())
        if (CmObject* root = it->next())
            roots->append(root->clone());
    delete it;
    if (roots->isEmpty())
        addVolumes(fnfolderwalker_detail::kAllVolumeKinds);
    restart();
}

FNFolderWalker::~FNFolderWalker()
{
    dropListing();
    pending->release();
    roots->release();
}

void FNFolderWalker::addVolumes(int32 kindMask)
{
    roots->setOwnership(CmContainer::kOwnsElements);
    FNFileSystem::instance()->listVolumes(*roots, kindMask);
}

void FNFolderWalker::dropListing()
{
    if (iterator) {
        iterator->release();
        iterator = nullptr;
    }
    if (folder) {
        folder->release();
        folder = nullptr;
    }
}

// Pending folders are used up and released during a walk, so they are clones; the roots themselves
// stay for the next restart.
void FNFolderWalker::restart()
{
    dropListing();
    // Without forgetting the earlier identities, the roots would count as already listed and the
    // new walk would end at once.
    listed.clear();
    pending->removeAll();
    pending->setOwnership(CmContainer::kOwnsElements);
    CmIterator* it = roots->newIterator();
    while (!it->done())
        pending->append(it->next()->clone());
    delete it;
}

FPath* FNFolderWalker::getCurrent() { return iterator ? iterator->getCurrent() : nullptr; }

FPath* FNFolderWalker::next()
{
    for (;;) {
        while (!iterator) {
            CmObject* head = pending->removeFirst();
            if (!head)
                return nullptr;
            auto candidate = static_cast<FPath*>(head);
            FNFolderIdentity identity;
            // An unreadable identity does not rule a folder out; the folderExists test below still
            // decides.
            bool known = identity.read(candidate) && listed.count(identity) != 0;
            if (known || !FNFileSystem::instance()->folderExists(candidate)) {
                candidate->release();
                continue;
            }
            if (identity.volume || identity.indexHigh || identity.indexLow)
                listed.insert(identity);
            // The walker takes over the candidate here, and dropListing releases it together with
            // the iterator.
            folder = candidate;
            iterator = new FNFileIterator(folder, 0);
        }
        // The attributes belong to the entry about to be handed out, so they must be read before
        // next() moves the iterator on.
        uint32 attributes = iterator->getCurrentAttributes();
        FPath* entry = iterator->next();
        if (!entry) {
            dropListing();
            continue;
        }
        bool enter = entry->isFolder() && !entry->isShortcut() && entry->isVisible() &&
                     !(attributes & FILE_ATTRIBUTE_SYSTEM);
        // The entry belongs to the iterator, so a clone is queued. Meeting a and then b leaves b,
        // a in front, and b is listed first.
        if (enter)
            pending->prepend(entry->clone());
        return entry;
    }
}
