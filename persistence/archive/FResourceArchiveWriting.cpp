// Writing resource archives: creating, building from a native folder, storing entries, the directory
// and trailer, and rewriting after the entries changed.
#include "persistence/archive/FResourceArchive.h"

#include "core/CmRef.h"
#include "core/FUID.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/archive/FResourceArchiveFilter.h"
#include "persistence/archive/FResourceEntry.h"
#include "persistence/archive/UProgressForwarder.h"
#include "persistence/streams/FCompressionEngine.h"
#include "persistence/streams/FCompressionStream.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileIterator.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/keys/FEncryptionKey.h"

#include <cstdio>
#include <vector>

namespace fresourcewriting_detail {

// Written without the array's closing zero byte: 23 characters of text plus CR and LF make the 25
// of kMarkerLength, so the first entry of a new file gets offset 25.
const char kMarker[] = "Ravelmont Resource File\r\n";
const int32 kMarkerLength = 25;
const int32 kBlock = 65536;
const float kQuality = 0.5f;
const UTranslatableText kAddingFile = {"Adding File: %s..."};

FNFileSystem* native() { return FNFileSystem::instance(); }

// Never below 1, so a missing notifier or a scale of zero cannot lead to a division by zero.
int32 scaleOf(UProgressNotifier* progress) { return progress && progress->getScale() > 0 ? progress->getScale() : 1; }

// The abort flag is a local variable of the method that started the progress, so the notifier must
// let go of its address before that method returns.
void endProgress(UProgressNotifier* progress)
{
    if (progress) {
        progress->end();
        progress->setAbortFlag(nullptr);
    }
}

} // namespace fresourcewriting_detail

namespace frwd = fresourcewriting_detail;

// Starts a new archive file in place of the current stream and tree. The old stream is released
// only once the new one exists, so a failed creation leaves it as it was. A short write of the
// marker does not fail the call; it is kept in writeFailed, which writeDirectory and saveArchive
// test at the end.
bool FResourceArchive::beginFile(FPath* output)
{
    if (!output)
        return false;
    FStream* stream = frwd::native()->createStream(output, kStreamRead | kStreamWrite | kStreamShareRead, nullptr);
    if (!stream)
        return false;
    if (archiveStream)
        archiveStream->decRef();
    archiveStream = stream;
    archiveStream->byteOrder = 0;
    writeFailed = false;
    if (archiveStream->write(frwd::kMarker, frwd::kMarkerLength) != frwd::kMarkerLength)
        writeFailed = true;
    setRoot(newNode(true));
    return true;
}

// Has to run before the finished file is moved or deleted, because the stream still holds it open.
// The tree goes as well; openArchive reads a new one from whichever file ends up in place.
void FResourceArchive::endFile()
{
    if (archiveStream) {
        frwd::native()->closeStream(archiveStream);
        archiveStream = nullptr;
    }
    setRoot(nullptr);
}

bool FResourceArchive::createArchive(int32 flags, const FUID* engineId)
{
    closeArchive();
    // The result is not tested: finishWith chooses the version by whether an engine is held, so
    // without one the archive is simply written plain.
    if (flags & kCreatePacked)
        setCompressionEngine(engineId);
    return archivePath && beginFile(archivePath);
}

// ---- storing ----

bool FResourceArchive::storeEntry(FStream* source, FResourceEntry* entry, UProgressNotifier* progress)
{
    if (!archiveStream || !source || !entry)
        return false;
    // Called ahead of the packing decision, so anything the filter changes on the engine still
    // counts for this entry.
    if (filter)
        filter->beforeStore(this, entry);
    // A keyed engine packs even when the result grows, since plain storage would bypass the key.
    // Otherwise the estimate decides: 0.8 packs, 1.0 stores plain.
    bool pack = engine && (engine->isKeyed() ||
                           FCompressionStream::estimateCompressionRatio(source, engine, frwd::kQuality) < 1.0f);
    // Both branches must read from the first byte, wherever the estimate or the caller left the
    // position.
    source->rewind();
    entry->offset = archiveStream->tell();
    if (pack) {
        bool ok = FCompressionStream::compressStream(source, archiveStream, engine, frwd::kQuality, progress);
        entry->storedSize = archiveStream->tell() - entry->offset;
        // The source was rewound, so its position now equals the number of bytes consumed.
        entry->unpackedSize = source->tell();
        entry->flags |= FResourceEntry::kPacked;
        // An abort is not a write failure, and neither is a source that could not be read; only a
        // broken archive stream spoils the whole file.
        if (!ok && !(progress && progress->isAborted()))
            writeFailed = writeFailed || !archiveStream->isValid();
        return ok;
    }
    // During a rewrite the entry may come from a packed archive. A flag left set would make the
    // directory record disagree with the plain bytes stored here.
    entry->flags &= ~uint32(FResourceEntry::kPacked);
    std::vector<char> block(frwd::kBlock);
    int64 total = 0;
    bool ok = true;
    // Copies block by block until a read returns zero or less. A source of 150000 bytes goes over
    // as 65536, 65536 and 18928, and the next read ends the loop.
    for (;;) {
        int64 got = source->read(block.data(), frwd::kBlock);
        if (got < 0)
            ok = false; // a refused read leaves the content incomplete
        if (got <= 0)
            break;
        int64 put = archiveStream->write(block.data(), got);
        if (put > 0)
            total += put;
        if (progress) {
            progress->setProgress(int32(total / frwd::scaleOf(progress)));
            if (progress->isAborted()) {
                ok = false;
                break;
            }
        }
        if (put != got) {
            ok = false;
            writeFailed = true;
            break;
        }
    }
    // Set after a failure too, so the entry describes exactly the bytes that reached the file.
    entry->storedSize = entry->unpackedSize = total;
    return ok;
}

// ---- directory ----

int32 FResourceArchive::writeEntries(FFileArchiveNode* node, FStream& stream, int32 version, int32 depth)
{
    // The count covers end records as well. For a root with one file and one folder of two files:
    // 1 for the file, 1 for the folder, then 2 inside plus 1 end record, 5 in all.
    int32 written = 0;
    for (FFileArchiveNode* child = node->getFirstChild(); child; child = child->nextSibling()) {
        // A deleted folder is passed over with everything below it.
        if (child->isDeleted())
            continue;
        // The root's children stand at depth 0, so folders are accepted at depths 0 to 127.
        if (child->isFolder() && depth >= kMaxDepth)
            return -1; // the reader would refuse the directory
        if (!static_cast<FResourceEntry*>(child)->write(stream, version))
            return -1;
        ++written;
        if (child->isFolder()) {
            const int32 inner = writeEntries(child, stream, version, depth + 1);
            // A folder record named ".." is what isEndRecord recognises; its offset and sizes stay
            // zero.
            FResourceEntry end(FResourceEntry::kFolder);
            end.name = "..";
            if (inner < 0 || !end.write(stream, version))
                return -1;
            written += inner + 1;
        }
    }
    return written;
}

bool FResourceArchive::finishArchive() { return finishWith(root); }

// Takes the tree as an argument because saveArchive writes the entries of the old archive into the
// stream of the new one. Directory and trailer are put together in memory and appended with a
// single write at the current position, so this must follow the last storeEntry.
bool FResourceArchive::finishWith(FFileArchiveNode* tree)
{
    if (!archiveStream)
        return false;
    // Holding an engine is enough for version 2, even if each entry ended up stored plain, because
    // the trailer must then name the engine.
    int32 version = engine ? 2 : 1;
    auto directory = cmNew<FMemoryStream>();
    directory->byteOrder = 0;
    directory->setSize(4096);
    directory->rewind();
    const int32 count = tree ? writeEntries(tree, *directory, version, 0) : 0;
    if (count < 0)
        return false;
    // Taken before the trailer is added, so it counts the records alone.
    uint32 directorySize = uint32(directory->tell());
    if (version >= 2) {
        FUID id;
        engine->getClassId(id);
        char text[33];
        id.toString(text);
        directory->write(text, 32);
    }
    directory->writeUInt32(directorySize);
    directory->writeUInt32(uint32(count));
    // 48 is 32 hex digits plus four fields of 4 bytes; without the engine id only the 16 bytes of
    // those fields remain.
    directory->writeUInt32(version >= 2 ? 48 : 16);
    directory->write(version >= 2 ? "RRF2" : "RRFF", 4);
    // The position, not the buffer size set above, tells how much to append.
    int64 length = directory->tell();
    return directory->isValid() && archiveStream->write(directory->getData(), length) == length;
}

// ---- building from a folder ----

bool FResourceArchive::addFolder(FFileArchiveNode* parent, FPath* folder, int16 options, UProgressNotifier* progress,
                                 bool* abort, FPath* output)
{
    auto iterator = CmRef<FFileIterator>::adopt(frwd::native()->newIterator(folder, 0));
    if (!iterator)
        return true;
    // Turns false for a source that cannot be opened or stored, but the walk goes on with the
    // remaining items. Only the abort flag, shared by all levels of the recursion, stops it early.
    bool answer = true;
    while (!*abort) {
        FPath* item = iterator->next();
        if (!item)
            break;
        if (item->isFolder()) {
            // A refused folder drops its whole subtree, and without kRecurse subfolders leave no
            // record at all.
            if (!(options & kRecurse) || (filter && !filter->accept(item)))
                continue;
            auto entry = CmRef<FFileArchiveNode>::adopt(newNode(true));
            entry->setName(item->getNameText().getText());
            if (!addFolder(entry, item, options, progress, abort, output) && !*abort)
                answer = false;
            // Kept on abort too: the directory must list what was stored.
            if (!(options & kSkipEmptyFolders) || entry->measure(false, true, nullptr) > 0)
                parent->addChild(entry.detach());
            continue;
        }
        // The file being written may lie in the folder itself.
        if (item->isEqual(output) || (archivePath && item->isEqual(archivePath)))
            continue;
        if (filter && !filter->accept(item))
            continue;
        FStream* source = frwd::native()->openStream(item, kStreamRead | kStreamShareRead, nullptr);
        if (!source) {
            answer = false;
            continue;
        }
        auto entry = CmRef<FResourceEntry>::adopt(static_cast<FResourceEntry*>(newNode(false)));
        entry->setName(item->getNameText().getText());
        bool stored;
        if (progress) {
            // storeEntry reports positions that begin at zero for each entry, while the notifier
            // was started with the total of the whole folder. Hence a fresh forwarder stands
            // between them for each file.
            progress->setText(entry->getNameText());
            UProgressOffsetForwarder forward(progress);
            stored = storeEntry(source, entry, &forward);
        } else {
            stored = storeEntry(source, entry, nullptr);
        }
        frwd::native()->closeStream(source);
        if (!stored && *abort)
            break; // the cut entry is not listed
        if (!stored)
            answer = false;
        // An entry without stored bytes gets no record, so an empty file stored plain is not
        // listed. One that failed partway is listed with the bytes it has, and the false answer
        // reports it.
        if (entry->storedSize > 0)
            parent->addChild(entry.detach());
    }
    return answer && !*abort;
}

bool FResourceArchive::writeDirectory(FPath* folder, int16 options, UProgressNotifier* progress, const FUID* engineId)
{
    closeArchive();
    if (!archivePath || !folder)
        return false;
    if (options & kPack)
        setCompressionEngine(engineId);
    // Built beside the archive; it takes the archive's place only when written whole, or when there was
    // no archive to lose.
    auto output = CmRef<FNPath>::adopt(FFileReplacement::newSibling(archivePath));
    if (!output || !beginFile(output))
        return false;
    // The notifier holds the address of this flag until endProgress clears it, and addFolder
    // watches the same flag.
    bool abort = false;
    if (progress) {
        int64 total = 0;
        frwd::native()->measureFolder(folder, false, (options & kRecurse) != 0, &total);
        progress->beginCounting(total, &abort);
    }
    bool answer = addFolder(root, folder, options, progress, &abort, output);
    // The directory is written even after an abort or an unreadable source, so that the file is
    // readable with what it holds. This value judges the file written; answer judges the sources.
    bool complete = finishArchive() && !writeFailed && archiveStream->isValid();
    frwd::endProgress(progress);
    endFile();
    bool existed = frwd::native()->exists(archivePath);
    // With one unreadable source, answer is false: an existing archive stays and the new file is
    // deleted, but where no archive existed the partial one is put in place. The method returns
    // false in both cases.
    bool placed = complete && (answer || !existed) && FFileReplacement::replace(output, archivePath);
    if (!placed)
        frwd::native()->deleteFile(output);
    openArchive();
    return answer && placed;
}

// ---- rewriting ----

bool FResourceArchive::copyEntries(FResourceArchive* target, FFileArchiveNode* node, UProgressNotifier* progress)
{
    // Reads through this archive and stores into the target, yet storeEntry fills in the entries
    // of this tree. After the walk their offsets and sizes describe the new file and no longer fit
    // the old one.
    for (FFileArchiveNode* child = node->getFirstChild(); child; child = child->nextSibling()) {
        if (child->isDeleted())
            continue;
        if (progress && progress->isAborted())
            return false;
        if (child->isFolder()) {
            if (!copyEntries(target, child, progress))
                return false;
            continue;
        }
        auto* entry = static_cast<FResourceEntry*>(child);
        FPath path;
        child->getPath(path);
        // Opening by path yields the unpacked content, so the target can pack it afresh or store
        // it plain.
        FStream* source = openStream(&path, kStreamRead | kStreamShareRead, nullptr);
        if (!source) {
            if (!filter)
                return false;
            bool stop = true;
            filter->contentMissing(this, entry, &stop);
            if (stop)
                return false;
            child->setNodeFlag(FFileArchiveNode::kDeleted, true); // skipped: left out of the directory
            continue;
        }
        if (progress) {
            char text[600];
            std::snprintf(text, sizeof text, frwd::kAddingFile.getText(), entry->getNameText());
            progress->setText(text);
        }
        // No notifier is passed because progress counts entries here, not bytes. An abort is
        // therefore noticed between entries.
        bool stored = target->storeEntry(source, entry, nullptr);
        closeStream(source);
        if (progress)
            progress->advance(1);
        if (!stored)
            return false;
    }
    return true;
}

bool FResourceArchive::saveArchive(int32 options, FPath* target, UProgressNotifier* progress)
{
    if (!archivePath || !archiveStream || !root)
        return false;
    // An archive that already holds an engine stays packed without this option; kPack matters only
    // when none is held.
    if ((options & kPack) && !engine)
        setCompressionEngine(nullptr);
    bool abort = false;
    if (progress) {
        progress->setAbortFlag(&abort);
        progress->setText("");
        progress->setMinimum(0);
        progress->setMaximum(root->measure(false, true, nullptr));
        progress->setProgress(0);
        progress->begin();
    }
    // The new file is made beside the destination, which need not be the folder of this archive.
    FPath* destination = target && target->isTypeOf("FNPath") ? target : archivePath;
    auto output = CmRef<FNPath>::adopt(FFileReplacement::newSibling(destination));
    auto rewritten = CmRef<FResourceArchive>::adopt(output ? new FResourceArchive(output.get()) : nullptr);
    FUID engineId;
    if (engine)
        engine->getClassId(engineId);
    if (!rewritten ||
        !rewritten->createArchive(engine ? kCreatePacked : 0, engine && engineId.isValid() ? &engineId : nullptr)) {
        frwd::endProgress(progress);
        return false;
    }
    // The new engine was made from its class id alone. It needs the key before the first
    // storeEntry, which asks that engine whether it is keyed.
    if (engine && engine->isKeyed() && rewritten->engine) {
        FEncryptionKey key;
        engine->getKey(key);
        rewritten->engine->setKey(key);
    }
    // Lent for the copy so that beforeStore is called by the archive being written; contentMissing
    // comes from this one.
    rewritten->setFilter(filter);
    bool copied = copyEntries(rewritten, root, progress);
    rewritten->setFilter(nullptr);
    // Lists this archive's tree, whose entries copyEntries has just renumbered; the root of the
    // new archive was never filled.
    bool complete = rewritten->finishWith(root) && !rewritten->writeFailed && rewritten->archiveStream->isValid();
    rewritten->endFile();
    rewritten->closeArchive();
    rewritten = nullptr;
    // Both files must be closed before the replacement, since the destination may be the archive
    // open here. The renumbered tree must not be used with the old file either.
    closeArchive();
    bool answer = copied && complete && FFileReplacement::replace(output, destination);
    if (!answer)
        frwd::native()->deleteFile(output);
    frwd::endProgress(progress);
    // Opens the archive's own path, even when the result went to another target.
    if (!openArchive())
        answer = false;
    return answer;
}
