#include "platform/files/FFileArchive.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/CmTextBuilder.h"
#include "persistence/archive/UProgressForwarder.h"
#include "persistence/streams/FFileStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileArchiveIterator.h"
#include "platform/files/FFileArchiveNode.h"
#include "platform/files/FFileArchiveSubStream.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

CM_REGISTER_CLASS(FFileArchive, 0);
CM_REGISTER_CLASS(FFileArchiveSubStream, 0);

namespace ffilearchive_detail {

const UTranslatableText kUnsafeNameError = {"Archive Error: The entry \"%s\" has a name that is not safe to extract!"};

struct AlertState
{
    bool enabled = true;
    FFileArchive::ErrorAlert alert = nullptr;
};

AlertState& alertState()
{
    static AlertState state;
    return state;
}

// The non-empty components of a backslash path text.
std::vector<std::string> pathPieces(const char* text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (const char* p = text ? text : ""; ; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
            if (*p == 0)
                break;
        } else {
            piece.push_back(*p);
        }
    }
    return pieces;
}

std::string trimmed(const std::string& text)
{
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos)
        return std::string();
    size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

FNFileSystem* nativeFiles() { return FNFileSystem::instance(); }

} // namespace ffilearchive_detail

namespace ffad = ffilearchive_detail;

// ---- sub-stream ----

FFileArchiveSubStream::FFileArchiveSubStream(FFileArchive* archive, FStream* stream, int64 offset, int64 size,
                                             int32 mode, bool ownStream)
    : FStreamProxy(stream, offset, size, mode), archive(archive), stream(stream), ownStream(ownStream)
{
    if (stream && !ownStream)
        stream->incRef();
    if (archive) {
        archive->incRef();
        InterlockedIncrement(reinterpret_cast<volatile LONG*>(&archive->openStreamCount));
    }
}

FFileArchiveSubStream::~FFileArchiveSubStream()
{
    if (stream) {
        if (ownStream)
            ffad::nativeFiles()->closeStream(stream);
        else
            stream->decRef();
    }
    if (archive) {
        InterlockedDecrement(reinterpret_cast<volatile LONG*>(&archive->openStreamCount));
        archive->decRef();
    }
}

// ---- archive ----

FFileArchive::FFileArchive()
    : archivePath(nullptr), archiveStream(nullptr), root(nullptr), treeModel(nullptr), cacheFolder(nullptr), flags(0),
      openStreamCount(0)
{
}

FFileArchive::FFileArchive(FPath* path) : FFileArchive()
{
    if (path)
        archivePath = static_cast<FPath*>(path->clone());
}

FFileArchive::FFileArchive(FStream* stream) : FFileArchive()
{
    archiveStream = stream;
    if (archiveStream)
        archiveStream->incRef();
}

FFileArchive::FFileArchive(const FFileArchive& other)
    : FFileSystem(other), archivePath(other.archivePath ? static_cast<FPath*>(other.archivePath->clone()) : nullptr),
      archiveStream(other.archiveStream), root(other.root), treeModel(nullptr), cacheFolder(nullptr), flags(other.flags),
      openStreamCount(0)
{
    if (archiveStream)
        archiveStream->incRef();
    if (root)
        root->incRef();
}

FFileArchive::~FFileArchive()
{
    setTreeModel(nullptr);
    if (archiveStream)
        archiveStream->decRef();
    if (root)
        root->decRef();
    if (archivePath)
        archivePath->decRef();
    if (cacheFolder) {
        if (!(flags & kPersistentCache))
            ffad::nativeFiles()->removeFolder(cacheFolder, true);
        cacheFolder->decRef();
    }
}

void FFileArchive::setTreeModel(CmObject* model)
{
    if (model)
        model->incRef();
    if (treeModel)
        treeModel->decRef();
    treeModel = model;
}

void FFileArchive::setRoot(FFileArchiveNode* node)
{
    if (root)
        root->decRef();
    root = node;
}

// ---- errors ----

bool& FFileArchive::errorAlertsEnabled() { return ffad::alertState().enabled; }
void FFileArchive::setErrorAlert(ErrorAlert alert) { ffad::alertState().alert = alert; }

void FFileArchive::showError(const char* message)
{
    ffad::AlertState& state = ffad::alertState();
    if (!state.enabled || !message)
        return;
    if (state.alert)
        state.alert(message);
    else
        UAlert::show(message);
}

void FFileArchive::reportError(const char* message)
{
    errorText = message;
    showError(message);
}

CmCString FFileArchive::entryPathText(const FFileArchiveNode* node)
{
    std::vector<const char*> names;
    for (; node && node->getParent(); node = node->getParent())
        names.push_back(node->getNameText());
    CmTextBuilder path;
    for (size_t i = names.size(); i > 0; --i)
        path.add('\\').add(names[i - 1]);
    CmCString text;
    if (!path.moveTo(text))
        return {}; // out of memory: no text rather than a part of one
    return text;
}

FFileArchiveNode* FFileArchive::findUnsafeName(FFileArchiveNode* node)
{
    // Names that differ only in case would land on one file of the native file system.
    std::set<std::string> siblings;
    for (FFileArchiveNode* child = node ? node->getFirstChild() : nullptr; child; child = child->nextSibling()) {
        if (child->isDeleted())
            continue;
        if (!FFileArchiveNode::isSafeName(child->getNameText()))
            return child;
        std::string folded(child->getNameText());
        if (!folded.empty())
            CharUpperBuffA(&folded[0], DWORD(folded.size()));
        if (!siblings.insert(folded).second)
            return child;
        if (FFileArchiveNode* inner = findUnsafeName(child))
            return inner;
    }
    return nullptr;
}

// ---- entries ----

FFileArchiveNode* FFileArchive::findEntry(FPath* path) const
{
    if (!root || !path)
        return nullptr;
    FFileArchiveNode* node = root;
    for (const std::string& piece : ffad::pathPieces(path->getFullPathText().getText())) {
        node = node->findChild(piece.c_str());
        if (!node)
            return nullptr;
    }
    return node;
}

FFileArchiveNode* FFileArchive::fileNodeOf(FPath* path) const
{
    FFileArchiveNode* node = path && path->isFile() ? findEntry(path) : nullptr;
    return node && !node->isFolder() ? node : nullptr;
}

FFileArchiveNode* FFileArchive::createEntry(FPath* path)
{
    if (!path)
        return nullptr;
    std::vector<std::string> folders =
        ffad::pathPieces(path->isFolder() ? path->getFullPathText().getText() : path->getFolderText().getText());
    std::string name = path->isFolder() ? std::string() : ffad::trimmed(path->getNameText().getText());
    for (std::string& piece : folders) {
        piece = ffad::trimmed(piece);
        if (!piece.empty() && !FFileArchiveNode::isSafeName(piece.c_str()))
            return nullptr;
    }
    if (!path->isFolder() && !FFileArchiveNode::isSafeName(name.c_str()))
        return nullptr;
    if (!root) {
        FFileArchiveNode* made = newNode(true);
        if (!made)
            return nullptr;
        setRoot(made);
    }
    FFileArchiveNode* node = root;
    for (const std::string& piece : folders) {
        if (piece.empty())
            continue;
        FFileArchiveNode* child = node->findChild(piece.c_str(), true);
        if (!child) {
            child = newNode(true);
            if (!child)
                return nullptr;
            child->setName(piece.c_str());
            node->addChild(child);
        }
        node = child;
    }
    if (path->isFolder())
        return node;
    FFileArchiveNode* file = newNode(false);
    if (!file)
        return nullptr;
    file->setName(name.c_str());
    node->addChild(file);
    return file;
}

FNPath* FFileArchive::getCacheFolder()
{
    if (cacheFolder)
        return cacheFolder;
    CmCString name("File Archive");
    if (archivePath && !archivePath->getNameText().isEmpty())
        name = archivePath->getNameText();
    bool persistent = archivePath && (flags & kPersistentCache);
    if (persistent) {
        // The same archive finds its folder again.
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "(%04X)",
                      unsigned(CmString::hashText(archivePath->getFullPathText().getText(), 65535)));
        name.insert(0, prefix);
    }
    ffad::nativeFiles()->checkFileName(name, '_');
    FNPath* folder = new FNPath(name.getText(), FFolderLocations::kTemporaryFolder, FPath::kFolder, "~Cache", true);
    if (!persistent)
        folder->makeUnique();
    if (!ffad::nativeFiles()->createFolder(folder)) {
        folder->release();
        return nullptr;
    }
    cacheFolder = folder;
    return cacheFolder;
}

FNPath* FFileArchive::getNativeFile(FFileArchiveNode* node)
{
    if (!node)
        return nullptr;
    if (FNPath* replacement = node->getReplacement()) {
        replacement->incRef();
        return replacement;
    }
    FPath inner;
    node->getPath(inner);
    return cacheFileOf(inner.getFullPathText().getText(), node->isFolder());
}

FNPath* FFileArchive::cacheFileOf(const char* entryPathText, bool folderPath)
{
    FNPath* folder = getCacheFolder();
    if (!folder)
        return nullptr;
    // Only single safe components: nothing leaves the cache folder.
    CmCString text = folder->getFullPathText();
    CmTextBuilder path;
    path.add(text);
    if (!text.isEmpty() && text.getText()[text.length() - 1] != '\\')
        path.add('\\');
    for (const std::string& piece : ffad::pathPieces(entryPathText)) {
        if (!FFileArchiveNode::isSafeName(piece.c_str()))
            return nullptr;
        path.add(piece.c_str()).add('\\');
    }
    if (!path.moveTo(text))
        return nullptr;
    if (text.length() > 0)
        text.resize(text.length() - 1);
    if (text.length() >= FNPath::kMaxNativePath)
        return nullptr;
    return new FNPath(text.getText(), folderPath ? FPath::kFolder : FPath::kFile);
}

void FFileArchive::dump(FStream* stream) const
{
    if (!stream || !root)
        return;
    struct Walker
    {
        FStream* out;
        void walk(const FFileArchiveNode* node, int32 depth)
        {
            std::string line(size_t(depth), '\t');
            char text[600];
            if (node->isFolder()) {
                const char* name = node->getNameText();
                std::snprintf(text, sizeof text, "<%s>\n", name && name[0] ? name : "root");
                line += text;
                out->writeText(line.c_str(), false);
                for (FFileArchiveNode* child = node->getFirstChild(); child; child = child->nextSibling())
                    walk(child, depth + 1);
                return;
            }
            std::snprintf(text, sizeof text, "\"%s\" size = %lld Bytes, offset = %lld\n", node->getNameText(),
                          static_cast<long long>(node->getSize()), static_cast<long long>(node->getOffset()));
            line += text;
            out->writeText(line.c_str(), false);
        }
    };
    Walker walker = {stream};
    walker.walk(root, 0);
}

// ---- file system ----

FStream* FFileArchive::createStream(FPath* path, int32 mode, int32* error)
{
    if (!path || !path->isFile())
        return nullptr;
    FFileArchiveNode* node = findEntry(path);
    if (node && node->isFolder())
        return nullptr;
    if (!node)
        node = createEntry(path);
    if (!node)
        return nullptr;
    auto native = CmRef<FNPath>::adopt(getNativeFile(node));
    if (!native)
        return nullptr;
    FStream* stream = ffad::nativeFiles()->createStream(native, mode, error);
    if (stream) {
        node->setNodeFlag(FFileArchiveNode::kReplaced, true);
        node->setNodeFlag(FFileArchiveNode::kDeleted, false);
    }
    return stream;
}

FStream* FFileArchive::openStream(FPath* path, int32 mode, int32* error)
{
    if (!archiveStream)
        return nullptr;
    FFileArchiveNode* node = fileNodeOf(path);
    if (!node && (flags & kPersistentCache) && path && path->isFile() && !findEntry(path)) {
        // A copy left in the kept cache folder stands for the entry.
        auto cached = CmRef<FNPath>::adopt(cacheFileOf(path->getFullPathText().getText(), false));
        if (!cached || !ffad::nativeFiles()->exists(cached))
            return nullptr;
        node = createEntry(path);
        if (!node)
            return nullptr;
        node->setNodeFlag(FFileArchiveNode::kReplaced, true);
        return ffad::nativeFiles()->openStream(cached, mode, error);
    }
    if (!node || node->isDeleted())
        return nullptr;
    if ((mode & kStreamWrite) && !node->isReplaced()) {
        auto native = CmRef<FNPath>::adopt(getNativeFile(node));
        if (!native)
            return nullptr;
        FPath* copied = FFileSystem::copyFile(this, path, ffad::nativeFiles(), native, nullptr, true, error);
        if (copied) {
            if (copied != native.get())
                copied->release();
            node->setNodeFlag(FFileArchiveNode::kReplaced, true);
            return ffad::nativeFiles()->openStream(native, mode, error);
        }
    }
    if (!node->isReplaced()) {
        if (node->getOffset() < 0 || node->getPackedSize() <= 0)
            return nullptr;
        return openEntryStream(node);
    }
    auto native = CmRef<FNPath>::adopt(getNativeFile(node));
    if (!native)
        return nullptr;
    if (node->getReplacement())
        mode |= kStreamShareRead;
    return ffad::nativeFiles()->openStream(native, mode, error);
}

FStream* FFileArchive::openEntryStream(FFileArchiveNode* node)
{
    if (!node || !archiveStream)
        return nullptr;
    if ((flags & kStreamPerEntry) && archivePath) {
        FStream* own = ffad::nativeFiles()->openStream(archivePath, kStreamRead | kStreamShareRead, nullptr);
        if (own) {
            own->byteOrder = archiveStream->byteOrder;
            return new FFileArchiveSubStream(this, own, node->getOffset(), node->getPackedSize(), kStreamRead, true);
        }
    }
    return new FFileArchiveSubStream(this, archiveStream, node->getOffset(), node->getPackedSize(), kStreamRead,
                                     false);
}

bool FFileArchive::closeStream(FStream* stream) { return ffad::nativeFiles()->closeStream(stream); }

bool FFileArchive::deleteFile(FPath* path)
{
    FFileArchiveNode* node = path ? findEntry(path) : nullptr;
    if (!node || node == root)
        return false;
    if (node->isReplaced() && !node->getReplacement()) {
        // Only the archive's own cache copy goes; a native file that stands in for the entry is the
        // user's and stays.
        auto native = CmRef<FNPath>::adopt(getNativeFile(node));
        if (!native)
            return false;
        ffad::nativeFiles()->deleteFile(native);
    }
    node->setNodeFlag(FFileArchiveNode::kDeleted, true);
    return true;
}

bool FFileArchive::exists(FPath* path)
{
    FFileArchiveNode* node = path ? findEntry(path) : nullptr;
    return node && !node->isDeleted();
}

bool FFileArchive::rename(FPath* path, const char* newName)
{
    FFileArchiveNode* node = path ? findEntry(path) : nullptr;
    if (!node || node == root || node->isDeleted() || !FFileArchiveNode::isSafeName(newName))
        return false;
    node->rename(newName);
    return true;
}

bool FFileArchive::getFileTimes(FPath* path, CmTime& modified, CmTime& created)
{
    FFileArchiveNode* node = path ? findEntry(path) : nullptr;
    if (!node)
        return false;
    if (node->isReplaced()) {
        auto native = CmRef<FNPath>::adopt(getNativeFile(node));
        return native && ffad::nativeFiles()->getFileTimes(native, modified, created);
    }
    return archivePath && ffad::nativeFiles()->getFileTimes(archivePath, modified, created);
}

int64 FFileArchive::getStreamSize(FStream* stream)
{
    if (!stream)
        return 0;
    if (stream->isTypeOf("FFileStream"))
        return ffad::nativeFiles()->getStreamSize(stream);
    if (stream->isTypeOf("FStreamProxy"))
        return static_cast<FStreamProxy*>(stream)->getWindowSize();
    return 0;
}

int64 FFileArchive::getFileSize(FPath* path)
{
    FFileArchiveNode* node = path ? findEntry(path) : nullptr;
    if (!node || node->isFolder())
        return 0;
    if (node->isReplaced()) {
        auto native = CmRef<FNPath>::adopt(getNativeFile(node));
        return native ? ffad::nativeFiles()->getFileSize(native) : 0;
    }
    return node->getSize();
}

FFileIterator* FFileArchive::newIterator(FPath* folder, int32)
{
    FFileArchiveNode* node = folder ? findEntry(folder) : nullptr;
    if (!node || node->isDeleted() || !node->isFolder())
        return nullptr;
    return new FFileArchiveIterator(root, node, folder);
}

// ---- archive operations ----

bool FFileArchive::writeDirectory(FPath*, int16, UProgressNotifier*, const FUID*) { return false; }
bool FFileArchive::saveArchive(int32, FPath*, UProgressNotifier*) { return false; }
FFileArchiveNode* FFileArchive::newNode(bool) { return nullptr; }

bool FFileArchive::openArchive()
{
    if (archivePath) {
        if (archiveStream)
            closeArchive();
        archiveStream = ffad::nativeFiles()->openStream(archivePath, kStreamRead | kStreamShareRead, nullptr);
    }
    return archiveStream != nullptr;
}

bool FFileArchive::closeArchive()
{
    if (archivePath && archiveStream) {
        // Entry windows may still hold the stream: it closes with its last holder.
        archiveStream->decRef();
        archiveStream = nullptr;
    }
    setRoot(nullptr);
    setTreeModel(nullptr);
    return true;
}

bool FFileArchive::setReplacementFile(FPath* entryPath, FNPath* nativeFile)
{
    if (!entryPath || !entryPath->isFile())
        return false;
    FFileArchiveNode* node = findEntry(entryPath);
    if (node && node->isFolder())
        return false;
    if (!node)
        node = createEntry(entryPath);
    if (!node)
        return false;
    node->setNodeFlag(FFileArchiveNode::kReplaced, true);
    node->setReplacement(nativeFile);
    return true;
}

bool FFileArchive::applyOverrideFolder(bool addMissing)
{
    if (!archivePath)
        return false;
    CmCString base;
    archivePath->getBaseName(base, false);
    if (base.isEmpty())
        return false;
    CmCString overrideText(archivePath->getFolderText());
    overrideText.append(base);
    FNPath override(overrideText.getText(), FPath::kFolder);
    if (!ffad::nativeFiles()->folderExists(&override))
        return false;
    // Folders still to visit, each with its path relative to the override folder.
    std::vector<std::pair<CmRef<FNPath>, std::string>> pending;
    pending.emplace_back(cmNew<FNPath>(override), std::string("\\"));
    while (!pending.empty()) {
        auto folder = pending.back();
        pending.pop_back();
        auto it = CmRef<FFileIterator>::adopt(ffad::nativeFiles()->newIterator(folder.first, 0));
        if (!it)
            continue;
        while (FPath* item = it->next()) {
            std::string relative = folder.second + item->getNameText().getText();
            if (item->isFolder()) {
                if (pending.size() < 1024)
                    pending.emplace_back(CmRef<FNPath>::adopt(new FNPath(*static_cast<FNPath*>(item))), relative + "\\");
                continue;
            }
            FPath entryPath(relative.c_str(), FPath::kFile);
            FFileArchiveNode* node = fileNodeOf(&entryPath);
            if (!node && addMissing)
                node = createEntry(&entryPath);
            if (!node)
                continue;
            auto copy = CmRef<FNPath>::adopt(new FNPath(*static_cast<FNPath*>(item)));
            node->setNodeFlag(FFileArchiveNode::kReplaced, true);
            node->setReplacement(copy);
        }
    }
    return true;
}

bool FFileArchive::extractFile(FPath* entryPath, FPath* targetFolder, UProgressNotifier* progress)
{
    if (!targetFolder || !targetFolder->isTypeOf("FNPath") || !entryPath || !entryPath->isFile())
        return false;
    FFileArchiveNode* node = fileNodeOf(entryPath);
    if (!node || node->isDeleted())
        return false;
    if (!FFileArchiveNode::isSafeName(node->getNameText())) {
        CmCString message;
        message.format(ffad::kUnsafeNameError.getText(), entryPathText(node).text());
        reportError(message.text());
        return false;
    }
    FNPath target(node->getNameText(), *targetFolder, FPath::kFile);
    FPath* done = FFileSystem::copyFile(this, entryPath, ffad::nativeFiles(), &target, progress, true, nullptr);
    if (done && done != &target)
        done->release();
    return done != nullptr;
}

bool FFileArchive::extractFolder(FPath* folderPath, FPath* targetFolder, UProgressNotifier* progress)
{
    if (!targetFolder || !targetFolder->isTypeOf("FNPath") || !folderPath || !folderPath->isFolder())
        return false;
    FFileArchiveNode* node = findEntry(folderPath);
    if (!node || !node->isFolder() || node->isDeleted())
        return false;
    // Nothing is extracted when any name would not land inside the target, and the person is told which.
    FFileArchiveNode* unsafe = node != root && !FFileArchiveNode::isSafeName(node->getNameText()) ? node
                                                                                                 : findUnsafeName(node);
    if (unsafe) {
        CmCString message;
        message.format(ffad::kUnsafeNameError.getText(), entryPathText(unsafe).text());
        reportError(message.text());
        return false;
    }
    CmRef<FNPath> target(static_cast<FNPath*>(targetFolder));
    if (node != root) {
        target = CmRef<FNPath>::adopt(new FNPath(node->getNameText(), *targetFolder, FPath::kFolder));
        if (!ffad::nativeFiles()->createFolder(target))
            return false;
    }
    bool abort = false;
    if (progress) {
        int64 total = 0;
        node->measure(false, true, &total);
        progress->beginCounting(total, &abort);
    }
    bool ok = extractNode(node, target, progress, &abort);
    if (progress) {
        progress->end();
        progress->setAbortFlag(nullptr);
    }
    return ok;
}

bool FFileArchive::extractNode(FFileArchiveNode* node, FNPath* target, UProgressNotifier* progress, bool* abort)
{
    for (FFileArchiveNode* child = node->getFirstChild(); child; child = child->nextSibling()) {
        if (*abort)
            return true;
        if (child->isDeleted())
            continue;
        // Each name is one safe component, so nothing lands outside the target folder.
        if (!FFileArchiveNode::isSafeName(child->getNameText()))
            return false;
        FPath childPath;
        child->getPath(childPath);
        if (child->isFolder()) {
            FNPath sub(child->getNameText(), *target, FPath::kFolder);
            if (!ffad::nativeFiles()->createFolder(&sub) || !extractNode(child, &sub, progress, abort))
                return false;
            continue;
        }
        bool ok;
        if (progress) {
            progress->setText(child->getNameText());
            UProgressOffsetForwarder forward(progress);
            ok = extractFile(&childPath, target, &forward);
        } else {
            ok = extractFile(&childPath, target, nullptr);
        }
        if (!ok)
            return *abort;
    }
    return true;
}
