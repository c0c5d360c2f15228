/*
 * Supplies do-nothing defaults for a file system and two working operations built on its virtual
 * calls. Measuring walks an iterator and calls itself for subfolders. Copying reads the source
 * stream in blocks and writes them either through the disk replacement helper or into a stream the
 * target system creates; the same block loop fills both and also drives the progress display and
 * notices a cancel. A derived class gets working copies once it supplies exists, openStream,
 * createStream, closeStream and deleteFile, and progress also needs getFileSize.
 */
#include "platform/files/FFileSystem.h"

#include "core/CmClassRecord.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/streams/FStream.h"
#include "persistence/streams/UProgressNotifier.h"
#include "platform/files/FFileIterator.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FPath.h"

#include <cstdlib>

CM_REGISTER_CLASS_NOFACTORY(FFileSystem, 0);

namespace {

const int32 kFileCopyBlock = 65536;

} // namespace

FStream* FFileSystem::createStream(FPath*, int32, int32*) { return nullptr; }
FStream* FFileSystem::openStream(FPath*, int32, int32*) { return nullptr; }
bool FFileSystem::closeStream(FStream*) { return false; }
bool FFileSystem::deleteFile(FPath*) { return false; }
bool FFileSystem::exists(FPath*) { return false; }
bool FFileSystem::rename(FPath*, const char*) { return false; }
bool FFileSystem::move(FPath*, FPath*, bool) { return false; }
bool FFileSystem::createFolder(FPath*) { return false; }
FPath* FFileSystem::browseForFolder(FPath*, const char*) { return nullptr; }
FPath* FFileSystem::browseForFile(FPath*, const char*) { return nullptr; }
bool FFileSystem::setCurrentFolder(FPath*) { return false; }
bool FFileSystem::getVolumeInfo(FPath*, CmCString&) { return false; }
bool FFileSystem::removeFolder(FPath*, bool) { return false; }
bool FFileSystem::getFileTimes(FPath*, CmTime&, CmTime&) { return true; }
int64 FFileSystem::getStreamSize(FStream*) { return 0; }
int64 FFileSystem::getFileSize(FPath*) { return 0; }
int32 FFileSystem::reservedQuery(void*) { return 0; }
bool FFileSystem::checkFileName(CmCString&, int32) { return true; }
FFileIterator* FFileSystem::newIterator(FPath*, int32) { return nullptr; }

FPath* FFileSystem::copy(FPath* source, FPath* target, UProgressNotifier* progress, int32* error)
{
    // Replacing is switched off here, so a target that already exists makes the copy answer null.
    return copyFile(this, source, this, target, progress, false, error);
}

// Sizes are added to *totalSize, which is not reset here because the recursion shares it; the
// caller sets it to 0 first. A folder holding two files and a subfolder with one file counts 4
// with both flags set, 3 without countFolders, and 2 with neither.
int32 FFileSystem::measureFolder(FPath* folder, bool countFolders, bool recurse, int64* totalSize)
{
    FFileIterator* iterator = newIterator(folder, 1);
    if (!iterator)
        return 0;
    int32 count = 0;
    iterator->restart();
    while (FPath* entry = iterator->next()) {
        if (entry->isFolder()) {
            if (countFolders)
                ++count;
            // The entry belongs to this iterator and stays valid during the recursion, which works
            // on an iterator of its own and releases it before next() is called here again.
            if (recurse)
                count += measureFolder(entry, countFolders, recurse, totalSize);
        } else {
            ++count;
            if (totalSize)
                *totalSize += getFileSize(entry);
        }
    }
    iterator->release();
    return count;
}

FPath* FFileSystem::copyFile(FFileSystem* sourceSystem, FPath* source, FFileSystem* targetSystem, FPath* target,
                             UProgressNotifier* progress, bool replace, int32* error)
{
    if (!sourceSystem || !targetSystem || !source || !target)
        return nullptr;
    if (!sourceSystem->exists(source) || (!replace && targetSystem->exists(target)))
        return nullptr;
    int64 size = 0;
    if (progress) {
        size = sourceSystem->getFileSize(source);
        // Without a known size there is no range to show, so an empty file is copied with progress
        // and its abort check switched off.
        if (size <= 0)
            progress = nullptr;
    }
    FStream* in = sourceSystem->openStream(source, kStreamRead | kStreamShareRead, error);
    if (!in)
        return nullptr;

    // Fills an open target from the source stream and tells whether every byte arrived; closing or
    // removing the target is left to the code around it.
    auto copy = [&](FStream& out) {
        bool localAbort = false;
        int64 scale = 1;
        if (progress) {
            scale = progress->getScale();
            if (scale < 1)
                scale = 1;
            // The notifier counts in int32, so large sizes are scaled down. 5,000,000,000 bytes
            // give 5,000,000,000 / 2,147,483,647 + 1 = 3 and a maximum of 1,666,666,666.
            if (size > 0x7FFFFFFF && scale == 1)
                scale = size / 0x7FFFFFFF + 1;
            // A flag the caller has already set is kept; otherwise a local one is lent for the
            // length of the copy.
            if (!progress->getAbortFlag())
                progress->setAbortFlag(&localAbort);
            progress->begin();
            progress->setMinimum(0);
            progress->setMaximum(int32(size / scale));
            progress->setProgress(0);
            CmCString text("Copying File: ");
            text.append(source->getName());
            progress->setText(text.getText());
        }
        bool failed = false;
        char* block = static_cast<char*>(std::malloc(kFileCopyBlock));
        if (!block)
            failed = true;
        int64 total = 0;
        while (!failed) {
            int64 got = in->read(block, kFileCopyBlock);
            if (got < 0) {
                failed = true;
                break;
            }
            // A short write counts as a failure, since the target would lack bytes.
            if (got > 0 && out.write(block, got) != got) {
                failed = true;
                break;
            }
            if (progress) {
                total += got;
                progress->setProgress(int32(total / scale));
                if (progress->isAborted()) {
                    failed = true;
                    break;
                }
            }
            if (got == 0)
                break;
        }
        std::free(block);
        if (progress) {
            // The local flag dies with this call, so the notifier must not keep its address. A
            // flag of the caller's stays in place.
            if (progress->getAbortFlag() == &localAbort)
                progress->setAbortFlag(nullptr);
            progress->end();
        }
        return !failed;
    };

    bool copied;
    if (targetSystem == FNFileSystem::instance()) {
        // A file on the disk is replaced by a whole copy only: a failed or cancelled copy leaves a file
        // there as it was.
        copied = FFileReplacement::write(target, copy);
    } else {
        FStream* out = targetSystem->createStream(target, kStreamWrite, error);
        copied = out && copy(*out);
        // The stream is closed before the outcome is settled: a failed close spoils the copy, and
        // the deletion below then works on a file that is no longer open here. When no stream was
        // created, nothing is deleted.
        if (out && !targetSystem->closeStream(out))
            copied = false;
        if (out && !copied)
            targetSystem->deleteFile(target);
    }
    sourceSystem->closeStream(in);
    return copied ? target : nullptr;
}
