/*
 * Keeps the recent paths in an owning list and stores it either as attributes or in binary form.
 * Both ways of reading collect the entries in a temporary list first and pass them through
 * takeExisting, which keeps the usable ones. A selected menu item's tag is taken as an index, and
 * a copy of that entry goes to the application, which must have been set before.
 */
#include "app/model/GRecentDocumentPaths.h"

#include "app/model/GApplication.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmIterator.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

CM_REGISTER_CLASS(GRecentDocumentPaths, 0);

namespace {

bool fileExists(FPath* path)
{
    FNFileSystem* files = FNFileSystem::instance();
    return files && path && files->exists(path);
}

} // namespace

GRecentDocumentPaths::GRecentDocumentPaths(int32 listLimit) : limit(listLimit), application(nullptr)
{
    paths.setOwnership(CmContainer::kOwnsElements);
}

GRecentDocumentPaths::GRecentDocumentPaths(const GRecentDocumentPaths& other)
    : CmObject(other), limit(other.limit), application(other.application)
{
    paths.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < other.paths.getCount(); ++i)
        if (CmObject* path = other.paths.at(i))
            paths.append(path->clone());
}

GRecentDocumentPaths& GRecentDocumentPaths::instance()
{
    static GRecentDocumentPaths list(kDefaultLimit);
    return list;
}

FPath* GRecentDocumentPaths::getPathAt(int32 index) const { return static_cast<FPath*>(paths.at(index)); }

// Leaves at most count - 1 entries: trimTo(9) on a list of 9 drops one and leaves 8. A count of
// zero or less empties the list.
void GRecentDocumentPaths::trimTo(int32 count)
{
    while (paths.getCount() > 0 && paths.getCount() >= count)
        if (CmObject* last = paths.removeLast())
            last->decRef();
}

bool GRecentDocumentPaths::add(FPath* path)
{
    if (!path)
        return false;
    // With a limit of 10 this leaves at most 8 entries, so a new path in front makes 9, which is
    // limit - 1.
    trimTo(limit - 1);
    const int32 index = paths.findIndex(path);
    if (index == 0)
        return false;
    if (index > 0) {
        CmObject* listed = paths.at(index);
        // The owning list gives up its reference on removal; this extra one keeps the path alive
        // until prepend takes it over.
        listed->incRef();
        paths.removeAt(index);
        paths.prepend(listed);
        return true;
    }
    paths.prepend(path->clone());
    return true;
}

void GRecentDocumentPaths::setLimit(int32 n)
{
    limit = n;
    trimTo(n);
}

bool GRecentDocumentPaths::storeAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < paths.getCount(); ++i)
        if (FNPath* path = cmCast<FNPath>(paths.at(i)))
            attributes.appendObject("Paths", path, false);
    return true;
}

void GRecentDocumentPaths::takeExisting(CmLinkedList& source)
{
    while (CmObject* entry = source.removeFirst()) {
        FNPath* path = cmCast<FNPath>(entry);
        // Room is tested before the file, so a full list causes no further file lookups. An
        // appended entry passes its reference to the list; the others are released.
        if (path && paths.getCount() < limit - 1 && fileExists(path))
            paths.append(path);
        else
            entry->decRef();
    }
}

bool GRecentDocumentPaths::restoreAttributes(FAttributes& attributes)
{
    paths.removeAll();
    CmLinkedList read;
    read.setOwnership(CmContainer::kOwnsElements);
    // A stored list longer than the limit is read no further than that.
    for (int32 i = 0; i < limit - 1; ++i) {
        auto path = CmRef<FNPath>::adopt(new FNPath());
        if (!attributes.restoreNextObject("Paths", path))
            break;
        read.append(path.detach());
    }
    takeExisting(read);
    return true;
}

bool GRecentDocumentPaths::load(FArchive& archive)
{
    CmLinkedList read;
    const bool loaded = read.load(archive);
    // The stored ownership is the file's word; the entries' references passed to the list.
    read.setOwnership(CmContainer::kOwnsElements);
    // The old entries go even when reading failed; whatever was read is still taken over, and the
    // result reports the failure.
    paths.removeAll();
    takeExisting(read);
    return loaded;
}

bool GRecentDocumentPaths::save(FArchive& archive) { return paths.save(archive); }

int32 GRecentDocumentPaths::handleMessage(FMessage& message)
{
    if (message.isNamed("MenuCanSelect"))
        return 1;
    if (!message.isNamed("MenuSelect"))
        return 0;
    const int64 tag = message.getInt("Tag");
    // The range is tested on the 64-bit tag, so narrowing cannot turn a huge tag into a valid
    // index.
    FPath* entry = tag >= 0 && tag < paths.getCount() ? getPathAt(int32(tag)) : nullptr;
    if (application && entry) {
        CmRef<GApplication> holder(application);
        // The copy stays valid even if the list drops the entry during loading, while the holder
        // keeps the application alive.
        auto copy = CmRef<FPath>::adopt(static_cast<FPath*>(entry->clone()));
        CmRef<CmObject> document = CmRef<CmObject>::adopt(application->loadDocument(copy, false));
        (void)document;
    }
    return 1;
}
