/*
 * Opens a resource file as a tree of entries and hands out streams on them. The file begins with a
 * text marker and ends with a trailer whose last four bytes tell the version, and the trailer
 * gives the place of the directory. openArchive works backwards from there: trailer, compression
 * engine, directory through readEntries, then checks of names and ranges, and a failed check
 * closes the archive again. openStream decodes packed entries with the engine chosen at opening
 * and leaves the rest to FFileArchive. registerType connects the file type with its detector and
 * with openAsFileSystem.
 */
#include "persistence/archive/FResourceArchive.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FUID.h"
#include "persistence/archive/FResourceEntry.h"
#include "persistence/archive/FVfsHandler.h"
#include "persistence/streams/FCompressionEngine.h"
#include "persistence/streams/FCompressionStream.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/FStreamProxy.h"
#include "platform/UAlert.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FPreInitializer.h"

#include <cstring>

CM_REGISTER_CLASS(FResourceArchive, 0);

namespace fresourcearchive_detail {

const char kMarker[] = "Ravelmont Resource File\r\n";
// The marker's characters without the closing zero: 23 of text and 2 for the line end.
const int32 kMarkerLength = 25;
const int32 kLineBuffer = 254;
const char kCategory[] = "Compression Engine";
const UTranslatableText kCompressionError = {"Resource File Error: Compression not supported!"};
const UTranslatableText kUnsafeEntryError = {"Resource File Error: The entry \"%s\" has a name that is not safe!"};
const UTranslatableText kOutsideEntryError = {"Resource File Error: The entry \"%s\" lies outside the file!"};

// The signature has no closing zero, hence memcmp. 0 means that the version is unknown, and
// openArchive then refuses the file.
int32 versionOf(const char signature[4])
{
    if (std::memcmp(signature, "RRFF", 4) == 0)
        return 1;
    if (std::memcmp(signature, "RRF2", 4) == 0)
        return 2;
    if (std::memcmp(signature, "RRF3", 4) == 0)
        return 3;
    return 0;
}

bool isHexText(const char* text, int32 n)
{
    for (int32 i = 0; i < n; ++i) {
        char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The first file entry of the subtree whose stored bytes do not lie inside the file's `end` bytes.
FResourceEntry* findOutsideEntry(FFileArchiveNode* node, int64 end)
{
    for (FFileArchiveNode* child = node->getFirstChild(); child; child = child->nextSibling()) {
        auto* entry = static_cast<FResourceEntry*>(child);
        if (entry->isFolder()) {
            if (FResourceEntry* inner = findOutsideEntry(entry, end))
                return inner;
            continue;
        }
        // The size is compared with the room left, because offset plus size could overflow. With
        // an end of 1000, an offset of 900 and a size of 200, 200 exceeds the 100 left. The offset
        // is tested against the end first, so the room is never negative.
        if (entry->offset < 0 || entry->storedSize < 0 || entry->offset > end || entry->storedSize > end - entry->offset)
            return entry;
    }
    return nullptr;
}

bool preInitialize() { return FResourceArchive::registerType(); }

FPreInitializer registration(preInitialize, "FResourceArchive", 0);

} // namespace fresourcearchive_detail

namespace frad = fresourcearchive_detail;

FResourceArchive::FResourceArchive() : engine(nullptr), filter(nullptr), writeFailed(false) {}

FResourceArchive::FResourceArchive(FPath* path) : FFileArchive(path), engine(nullptr), filter(nullptr), writeFailed(false) {}

FResourceArchive::FResourceArchive(FStream* stream) : FFileArchive(stream), engine(nullptr), filter(nullptr), writeFailed(false) {}

// The copy shares the engine and takes its own reference, which its destructor gives back. A write
// failure of the other archive is not carried over.
FResourceArchive::FResourceArchive(const FResourceArchive& other)
    : FFileArchive(other), engine(other.engine), filter(other.filter), writeFailed(false)
{
    if (engine)
        engine->incRef();
}

FResourceArchive::~FResourceArchive()
{
    if (engine)
        engine->release();
}

// ---- type ----

const FFileType& FResourceArchive::getFileType()
{
    static const FFileType type("Ravelmont Resource File", "RRFF", "rrf", nullptr, nullptr);
    return type;
}

const FFileType* FResourceArchive::detectFileType(const char* data, int32 count)
{
    // The count is tested first so that the compare stays within the data.
    if (!data || count < frad::kMarkerLength || std::memcmp(data, frad::kMarker, frad::kMarkerLength) != 0)
        return nullptr;
    return &getFileType();
}

// Returns an archive that is already open, or null. One that fails to open is released here, so
// the caller has nothing to clean up.
FFileSystem* FResourceArchive::openAsFileSystem(FNPath* path)
{
    if (!path)
        return nullptr;
    FResourceArchive* archive = new FResourceArchive(path);
    if (!archive->openArchive()) {
        archive->release();
        return nullptr;
    }
    return archive;
}

bool FResourceArchive::registerType()
{
    // The function is handed to a pre-initializer both here and in PersistenceRegistrations.cpp;
    // the flag makes a second call do nothing but return true.
    static bool done = false;
    if (!done) {
        done = true;
        registerFileType(&getFileType());
        registerFileTypeDetector(detectFileType);
        FVfsHandler::registerHandler(getFileType(), openAsFileSystem);
    }
    return true;
}

// ---- engine ----

bool FResourceArchive::setCompressionEngine(const FUID* classId)
{
    // The old engine goes first, so a failure below leaves the archive with no engine rather than
    // with the former one.
    if (engine) {
        engine->release();
        engine = nullptr;
    }
    FCompressionStream::findCompressionEngineIn(nullptr); // makes sure engine components are adapted
    FComponentRegistry* registry = FComponentRegistry::instance();
    if (!registry)
        return false;
    // Without a class id the registry is asked by category alone.
    CmObject* made = classId ? registry->createComponentById(this, *classId, frad::kCategory)
                             : registry->createComponent(nullptr, frad::kCategory, 0);
    // The type is checked before the cast. A component of another type is released and counts as
    // no engine.
    if (made && made->isTypeOf("FCompressionEngine"))
        engine = static_cast<FCompressionEngine*>(made);
    else if (made)
        made->release();
    return engine != nullptr;
}

// ---- reading ----

FFileArchiveNode* FResourceArchive::newNode(bool folder)
{
    // findOutsideEntry and openStream cast nodes to FResourceEntry without a check, so this must
    // create that type, as readEntries does.
    return new FResourceEntry(folder ? FResourceEntry::kFolder : FResourceEntry::kFile);
}

bool FResourceArchive::closeArchive()
{
    // The engine was chosen for the file now being closed; the next opening picks its own.
    if (engine) {
        engine->release();
        engine = nullptr;
    }
    return FFileArchive::closeArchive();
}

bool FResourceArchive::openArchive()
{
    errorText = "";
    if (!FFileArchive::openArchive())
        return false;
    FStream* stream = archiveStream;
    stream->byteOrder = 0;
    stream->rewind();
    char line[frad::kLineBuffer + 2];
    std::memset(line, 0, sizeof line);
    stream->readTextLine(line, frad::kLineBuffer);
    // The marker includes its line end, so one is added to the line before the compare.
    std::strcat(line, "\r\n");
    if (std::strcmp(line, frad::kMarker) != 0) {
        closeArchive();
        return false;
    }

    int64 end = stream->seek(0, 2);
    char signature[4];
    int32 version = 0;
    // The smallest file has the marker and a short trailer, 25 + 16 = 41 bytes. The signature is
    // read first because the version decides how long the trailer is.
    if (end >= frad::kMarkerLength + 16 && stream->seek(end - 4, 0) == end - 4 && stream->read(signature, 4) == 4)
        version = frad::versionOf(signature);
    // Three 4-byte numbers and the signature make 16 bytes; from version 2 on, 32 characters of
    // engine id come before them, which makes 48.
    int64 trailerSize = version >= 2 ? 48 : 16;
    // The size is tested again for the longer trailer: from version 2 on, the file needs at least
    // 25 + 48 = 73 bytes.
    if (version == 0 || end < frad::kMarkerLength + trailerSize) {
        closeArchive();
        return false;
    }
    stream->seek(end - trailerSize, 0);
    char engineText[33];
    std::memset(engineText, 0, sizeof engineText);
    uint32 directorySize = 0, recordCount = 0, storedTrailerSize = 0;
    // The chain reads the fields in file order and stops at the first one that fails.
    bool read = (version < 2 || stream->read(engineText, 32) == 32) && stream->readUInt32(&directorySize) &&
                stream->readUInt32(&recordCount) && stream->readUInt32(&storedTrailerSize);
    // With an end of 1000, a directory of 200 and a trailer of 48, the directory starts at 752.
    // The sizes are widened first so that the subtraction cannot wrap, and the result must lie
    // between the marker and the trailer.
    int64 directoryStart = end - int64(directorySize) - int64(storedTrailerSize);
    if (!read || directoryStart < frad::kMarkerLength || directoryStart > end - trailerSize) {
        closeArchive();
        return false;
    }

    // Text that is not 32 hex digits, or that gives no valid id, does not stop the opening; no
    // engine is chosen then. A valid id whose engine cannot be made does refuse the file, since
    // its packed entries could not be read.
    if (version >= 2 && frad::isHexText(engineText, 32)) {
        FUID id;
        if (id.fromString(engineText) && id.isValid() && !setCompressionEngine(&id)) {
            closeArchive();
            if (errorAlertsEnabled())
                UAlert::show(frad::kCompressionError.getText());
            return false;
        }
    }

    stream->seek(directoryStart, 0);
    setRoot(newNode(true));
    bool good = true;
    // The record count from the trailer is an upper bound; an end record at the top level stops
    // the reading earlier.
    readEntries(root, recordCount, version, 0, &good);
    if (!good) {
        closeArchive();
        return false;
    }
    // Outside input: every name is one safe component and every entry lies inside the file, or the
    // archive does not open and the error names the entry.
    const UTranslatableText* problem = nullptr;
    FFileArchiveNode* bad = findUnsafeName(root);
    if (bad)
        problem = &frad::kUnsafeEntryError;
    else if ((bad = frad::findOutsideEntry(root, end)) != nullptr)
        problem = &frad::kOutsideEntryError;
    if (problem) {
        // The message is built before the archive closes, while the tree that `bad` belongs to is
        // still in place.
        CmCString message;
        message.format(problem->getText(), entryPathText(bad).text());
        closeArchive();
        reportError(message.text());
        return false;
    }
    return true;
}

// Returns how many records were used, nested ones and end records included, so that the caller can
// go on counting. With a count of 5, a folder first uses 1; if its call reads a file and an end
// record it returns 2, and 2 records remain for the parent.
int32 FResourceArchive::readEntries(FFileArchiveNode* parent, uint32 count, int32 version, int32 depth, bool* good)
{
    uint32 consumed = 0;
    while (consumed < count && *good) {
        // The reference holds the entry until addChild takes it, so leaving the loop early frees
        // it.
        auto entry = CmRef<FResourceEntry>::adopt(new FResourceEntry(0));
        if (!entry->read(*archiveStream, version)) {
            *good = false; // the directory runs past the end of the file
            break;
        }
        ++consumed;
        // An end record counts as used but does not join the tree.
        if (entry->isEndRecord())
            break;
        if (entry->isFolder()) {
            // Limits the recursion, since the nesting depth comes from the file.
            if (depth >= kMaxDepth) {
                *good = false;
                break;
            }
            // The inner call gets only what is left of the count. If that is 0, the folder stays
            // empty.
            consumed += uint32(readEntries(entry, count - consumed, version, depth + 1, good));
        }
        parent->addChild(entry.detach());
    }
    return int32(consumed);
}

FStream* FResourceArchive::openStream(FPath* path, int32 mode, int32* error)
{
    // Without an open archive stream there is no node, and the request falls through to the base
    // class, as it does for deleted or replaced entries and for writing.
    FFileArchiveNode* node = archiveStream ? fileNodeOf(path) : nullptr;
    if (node && !node->isDeleted() && !node->isReplaced() && !(mode & kStreamWrite)) {
        auto* entry = static_cast<FResourceEntry*>(node);
        // Stored bytes must lie inside the file.
        int64 end = archiveStream->seek(0, 2);
        if (entry->offset < 0 || entry->storedSize < 0 || entry->offset > end || entry->storedSize > end - entry->offset)
            return nullptr;
        if (!(entry->flags & FResourceEntry::kPacked) && entry->storedSize == 0)
            return new FMemoryStream(); // an empty entry reads as empty (a window of size 0 has no end)
        if (entry->flags & FResourceEntry::kPacked) {
            // A packed entry needs an engine, a size that is not negative and at least one stored
            // byte; otherwise there is nothing to decode.
            if (!engine || entry->unpackedSize < 0 || entry->storedSize == 0)
                return nullptr;
            auto window = CmRef<FStream>::adopt(openEntryStream(entry));
            if (!window)
                return nullptr;
            // The decoder reads through a window on the stored bytes and must be told the unpacked
            // size before its first read. If it cannot begin, it is released here and the caller
            // gets null.
            FCompressionStream* decoder = new FCompressionStream(window, engine);
            if (!decoder->beginDecoding(entry->unpackedSize)) {
                decoder->release();
                return nullptr;
            }
            return decoder;
        }
    }
    // Unpacked entries with content also end up here.
    return FFileArchive::openStream(path, mode, error);
}

int64 FResourceArchive::getStreamSize(FStream* stream)
{
    // For a decoder the unpacked size is wanted, not the number of stored bytes beneath it. A
    // compression stream whose target is not a proxy gives 0.
    if (stream && stream->isTypeOf("FCompressionStream")) {
        auto* decoder = static_cast<FCompressionStream*>(stream);
        FStream* target = decoder->getTarget();
        return target && target->isTypeOf("FStreamProxy") ? decoder->getUnpackedSize() : 0;
    }
    return FFileArchive::getStreamSize(stream);
}
