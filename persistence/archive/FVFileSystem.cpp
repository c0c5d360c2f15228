/*
 * Presents a native folder, an archive or another file system as a mount with paths of its own. An
 * operation first checks that something is mounted and, where it changes content, that the mount
 * is writable; then it translates the path and passes the call to the target. With a root set,
 * virtual paths are rebuilt below that native folder; without one, the target receives a plain
 * clone. Paths coming back from iteration or browsing take the opposite way through toVirtualPath.
 */
#include "persistence/archive/FVFileSystem.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/archive/FVFileIterator.h"
#include "persistence/archive/FVfsHandler.h"
#include "persistence/streams/FFileStream.h"
#include "persistence/streams/UProgressNotifier.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <cstring>
#include <string>
#include <vector>

CM_REGISTER_CLASS(FVFileSystem, 0);

namespace fvfilesystem_detail {

// Splits at backslashes and drops empty pieces, so leading, doubled and trailing separators
// vanish: \docs\\a.txt gives "docs" and "a.txt". Null text gives an empty list.
std::vector<std::string> componentsOf(const char* text)
{
    std::vector<std::string> out;
    std::string piece;
    for (const char* p = text ? text : "";; ++p) {
        if (*p == '\\' || *p == 0) {
            if (!piece.empty())
                out.push_back(piece);
            piece.clear();
            if (!*p)
                break;
        } else {
            piece.push_back(*p);
        }
    }
    return out;
}

// A path that steps up, or names the current folder, could leave the mount.
bool isStep(const std::string& piece)
{
    // True for a piece made only of dots and spaces, such as "..", "." or ". ."; "a.." still
    // counts as a name.
    size_t end = piece.find_last_not_of(". ");
    return end == std::string::npos;
}

// Holds a translated path for the length of one call.
struct Translated
{
    // The path is null when none was given or translation refused it, so callers test it before
    // they use it.
    Translated(const FVFileSystem* fs, FPath* path) : path(path ? fs->toTargetPath(path) : nullptr) {}
    ~Translated()
    {
        if (path)
            path->release();
    }
    FPath* path;
};

} // namespace fvfilesystem_detail

namespace fvfd = fvfilesystem_detail;

FVFileSystem::FVFileSystem() : mountPath(nullptr), target(nullptr), root(nullptr), flags(kMounted) {}

// A native folder is served by the native file system below a root; a native file is opened by the
// first handler whose type matches, and root stays null. For other paths, or without a matching
// handler, target stays null and the operations refuse.
FVFileSystem::FVFileSystem(FPath* path, bool readOnly)
    : mountPath(nullptr), target(nullptr), root(nullptr), flags(uint8(readOnly ? kMounted : kMounted | kWritable))
{
    if (!path)
        return;
    mountPath = static_cast<FPath*>(path->clone());
    if (!path->isTypeOf("FNPath"))
        return;
    FNPath* native = static_cast<FNPath*>(path);
    if (path->isFolder()) {
        target = FNFileSystem::instance();
        // The destructor releases target, so the shared instance needs a reference for this mount.
        target->incRef();
        root = new FNPath(*native);
        return;
    }
    const FFileType& type = path->getFileType();
    CmIterator* it = FVfsHandler::handlers().newIterator();
    while (!it->done()) {
        auto* handler = static_cast<FVfsHandler*>(it->next());
        if (handler && handler->fileType && handler->factory && handler->fileType->matches(type)) {
            target = handler->factory(native);
            break;
        }
    }
    delete it;
}

// Takes over the caller's reference to the file system: nothing is added here, yet the destructor
// releases it.
FVFileSystem::FVFileSystem(FFileSystem* fileSystem, bool readOnly)
    : mountPath(nullptr), target(fileSystem), root(nullptr), flags(uint8(readOnly ? kMounted : kMounted | kWritable))
{
}

FVFileSystem::FVFileSystem(const FVFileSystem& other)
    : FFileSystem(other), mountPath(other.mountPath ? static_cast<FPath*>(other.mountPath->clone()) : nullptr),
      target(other.target), root(other.root ? new FNPath(*other.root) : nullptr), flags(other.flags)
{
    if (target)
        target->incRef();
}

FVFileSystem::~FVFileSystem()
{
    if (mountPath)
        mountPath->release();
    if (target)
        target->release();
    if (root)
        root->release();
}

void FVFileSystem::setWritable(bool state) { flags = uint8(state ? (flags | kWritable) : (flags & ~kWritable)); }

// ---- paths ----

FPath* FVFileSystem::toTargetPath(FPath* virtualPath) const
{
    if (!virtualPath)
        return nullptr;
    if (!root)
        return static_cast<FPath*>(virtualPath->clone());
    if (virtualPath->isRoot()) {
        // Returns the shared root object with one more reference, not a copy, so callers must not
        // modify the result.
        root->incRef();
        return root;
    }
    std::vector<std::string> pieces = fvfd::componentsOf(virtualPath->getFullPathText().getText());
    // One step piece refuses the whole path. This happens before anything is built, so the result
    // cannot climb above the root.
    for (const std::string& piece : pieces)
        if (fvfd::isStep(piece))
            return nullptr;
    FNPath* out = new FNPath(*root);
    for (size_t i = 0; i < pieces.size(); ++i) {
        bool last = i + 1 == pieces.size();
        out->descend(pieces[i].c_str(), last && virtualPath->isFile() ? FPath::kFile : FPath::kFolder);
    }
    return out;
}

// Cuts the root's text out of the item's folder text: with root text C:\data and folder text
// C:\data\docs, \docs remains. The caller owns the new path.
FPath* FVFileSystem::toVirtualPath(FPath* targetPath) const
{
    if (!targetPath)
        return nullptr;
    if (!root)
        return static_cast<FPath*>(targetPath->clone());
    std::string folder = targetPath->getFolderText().getText() ? targetPath->getFolderText().getText() : "";
    std::string rootText = root->getFullPathText().getText() ? root->getFullPathText().getText() : "";
    size_t at = rootText.empty() ? std::string::npos : folder.find(rootText);
    if (at != std::string::npos)
        folder.erase(at, rootText.size());
    return new FPath(targetPath->getNameText().getText(), folder.c_str(), targetPath->getPathType());
}

// ---- operations ----

FStream* FVFileSystem::createStream(FPath* path, int32 mode, int32* error)
{
    if (!target || !isWritable())
        return nullptr;
    fvfd::Translated t(this, path);
    FStream* stream = t.path ? target->createStream(t.path, mode, error) : nullptr;
    // The stream goes on using the translated path after t has released it, so it gets a further
    // reference here. closeStream gives that back, which is why such a stream must be closed
    // through this class.
    if (stream && stream->isTypeOf("FFileStream") && static_cast<FFileStream*>(stream)->getPath())
        static_cast<FFileStream*>(stream)->getPath()->incRef();
    return stream;
}

FStream* FVFileSystem::openStream(FPath* path, int32 mode, int32* error)
{
    if (!target)
        return nullptr;
    fvfd::Translated t(this, path);
    FStream* stream = t.path ? target->openStream(t.path, mode, error) : nullptr;
    if (stream && stream->isTypeOf("FFileStream") && static_cast<FFileStream*>(stream)->getPath())
        static_cast<FFileStream*>(stream)->getPath()->incRef();
    return stream;
}

bool FVFileSystem::closeStream(FStream* stream)
{
    if (!target || !stream)
        return false;
    // Fetched before closing, because the stream may be gone afterwards; the reference is dropped
    // only when the target has finished with it.
    FPath* held = stream->isTypeOf("FFileStream") ? static_cast<FFileStream*>(stream)->getPath() : nullptr;
    bool done = target->closeStream(stream);
    if (held)
        held->decRef();
    return done;
}

bool FVFileSystem::deleteFile(FPath* path)
{
    if (!target || !isWritable())
        return false;
    fvfd::Translated t(this, path);
    return t.path && target->deleteFile(t.path);
}

bool FVFileSystem::exists(FPath* path)
{
    if (!target)
        return false;
    fvfd::Translated t(this, path);
    return t.path && target->exists(t.path);
}

bool FVFileSystem::rename(FPath* path, const char* newName)
{
    if (!target || !isWritable())
        return false;
    fvfd::Translated t(this, path);
    return t.path && target->rename(t.path, newName);
}

bool FVFileSystem::move(FPath* source, FPath* destination, bool updateSource)
{
    if (!target || !isWritable())
        return false;
    fvfd::Translated from(this, source), to(this, destination);
    return from.path && to.path && target->move(from.path, to.path, updateSource);
}

FPath* FVFileSystem::copy(FPath* source, FPath* destination, UProgressNotifier* progress, int32* error)
{
    if (!target || !isWritable())
        return nullptr;
    fvfd::Translated from(this, source), to(this, destination);
    if (!from.path || !to.path)
        return nullptr;
    FPath* done = target->copy(from.path, to.path, progress, error);
    if (!done)
        return nullptr;
    // The target may answer with the very path it was given, which `to` already releases. Only a
    // different object is released here.
    if (done != to.path)
        done->release();
    // The caller gets back its own destination path, without a new reference.
    return destination;
}

bool FVFileSystem::createFolder(FPath* path)
{
    if (!target || !isWritable())
        return false;
    fvfd::Translated t(this, path);
    return t.path && target->createFolder(t.path);
}

FPath* FVFileSystem::browseForFolder(FPath* start, const char* title)
{
    if (!target || !isWritable())
        return nullptr;
    fvfd::Translated t(this, start);
    FPath* chosen = t.path ? target->browseForFolder(t.path, title) : nullptr;
    if (!chosen)
        return nullptr;
    // The choice belongs to the target's file system, so it is translated back before the original
    // is released.
    FPath* out = toVirtualPath(chosen);
    chosen->release();
    return out;
}

FPath* FVFileSystem::browseForFile(FPath*, const char*) { return nullptr; }

bool FVFileSystem::setCurrentFolder(FPath* path)
{
    if (!target)
        return false;
    fvfd::Translated t(this, path);
    return t.path && target->setCurrentFolder(t.path);
}

bool FVFileSystem::getVolumeInfo(FPath* path, CmCString& out)
{
    if (!target) {
        out = "";
        return false;
    }
    fvfd::Translated t(this, path);
    return t.path && target->getVolumeInfo(t.path, out);
}

bool FVFileSystem::removeFolder(FPath* path, bool withContent)
{
    if (!target || !isWritable())
        return false;
    fvfd::Translated t(this, path);
    return t.path && target->removeFolder(t.path, withContent);
}

bool FVFileSystem::getFileTimes(FPath* path, CmTime& modified, CmTime& created)
{
    if (!target)
        return false;
    fvfd::Translated t(this, path);
    return t.path && target->getFileTimes(t.path, modified, created);
}

int64 FVFileSystem::getStreamSize(FStream* stream) { return target ? target->getStreamSize(stream) : 0; }

int64 FVFileSystem::getFileSize(FPath* path)
{
    if (!target)
        return 0;
    fvfd::Translated t(this, path);
    return t.path ? target->getFileSize(t.path) : 0;
}

bool FVFileSystem::checkFileName(CmCString& name, int32 replacement)
{
    return target ? target->checkFileName(name, replacement) : false;
}

FFileIterator* FVFileSystem::newIterator(FPath* folder, int32 mode)
{
    if (!target || !folder)
        return nullptr;
    // Held by hand instead of through Translated, because a successful call passes it on to the
    // iterator. The failure branch below has to release it.
    FPath* translated = toTargetPath(folder);
    if (!translated)
        return nullptr;
    // The mount's own root exists whenever something is mounted.
    bool present = folder->isRoot() || target->exists(translated) ||
                   (root && translated->isTypeOf("FNPath") &&
                    FNFileSystem::instance()->folderExists(translated));
    FFileIterator* inner = present ? target->newIterator(translated, mode) : nullptr;
    if (!inner) {
        translated->release();
        return nullptr;
    }
    // The iterator keeps a plain pointer to this file system, which must outlive it.
    return new FVFileIterator(this, folder, inner, translated);
}

// Copies the items of a folder from the given file system into a native folder, one level per
// call. The destination itself is not created here. The first failure ends the copy and leaves
// what was copied so far; a folder that yields no iterator counts as empty.
bool FVFileSystem::copyFolderItems(FFileSystem* fileSystem, FPath* folder, FPath* destination,
                                   UProgressNotifier* progress)
{
    if (!fileSystem || !folder || !destination)
        return false;
    if (progress)
        progress->begin();
    bool ok = true;
    auto it = CmRef<FFileIterator>::adopt(fileSystem->newIterator(folder, 0));
    while (ok && it) {
        FPath* item = it->next();
        if (!item)
            break;
        if (item->isFolder()) {
            auto sub = CmRef<FNPath>::adopt(new FNPath(item->getNameText().getText(), *destination, FPath::kFolder));
            // The folder must exist before its items are copied into it. The nested call gets no
            // notifier, so begin and end run once for the whole copy, and files in subfolders
            // report no progress.
            ok = FNFileSystem::instance()->createFolder(sub) && copyFolderItems(fileSystem, item, sub, nullptr);
            continue;
        }
        auto into = CmRef<FNPath>::adopt(new FNPath(item->getNameText().getText(), *destination, FPath::kFile));
        FPath* done = FFileSystem::copyFile(fileSystem, item, FNFileSystem::instance(), into, progress, true, nullptr);
        ok = done != nullptr;
        // As in copy, the result may be the path passed in, which `into` already owns.
        if (done && done != into.get())
            done->release();
    }
    if (progress)
        progress->end();
    return ok;
}
