/*
 * Loads cursors from resources, from the system or from a cursor file, and shares the ones
 * requested by id through a list searched from front to back. On a miss the new object's first
 * reference stays with the list and a second is added for the caller. Objects made from a standard
 * index or a stream bypass the list, so their only reference goes to the caller. The list has no
 * lock, so its users have to stay on one thread.
 */
#include "ui/platform/input/UCursor.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFileSystem.h"
#include "platform/files/FNFileSystem.h"
#include "platform/startup/FTerminator.h"
#include "ui/platform/input/UController.h"

#include <windows.h>

#include <cstring>
#include <vector>

CM_REGISTER_CLASS(UCursor, 0);

namespace {

// The position is the id, so the order has to follow the Id enumeration. Names are matched
// exactly: id 12 is found as "erasor" and under no other spelling.
const char* const ucursorNames[UCursor::kCursorCount] = {
    "arrow",           "thin-cross",     "beam",  "cross",  "pointhand", "movehand", "size-horizontal",
    "size-vertical",   "split-horizontal", "split-vertical", "wait", "pencil", "erasor", "scissor", "brush",
    "magnifier",       "paint",          "mute",  "speaker"};

// Indexed by StandardCursor. The first and last entries are equal, so kStandardArrow and
// kStandardArrow2 load the same cursor.
const WORD ucursorStandardIds[UCursor::kStandardCount] = {32512, 32515, 32648, 32651, 32513, 32644,
                                                          32645, 32642, 32643, 32646, 32514, 32512};

struct UCursorCacheEntry
{
    int32 id;
    HINSTANCE module;
    UCursor* cursor;
};

// Built on the first call, so the list exists even when a cursor is requested during static
// initialisation.
std::vector<UCursorCacheEntry>& ucursorCache()
{
    static std::vector<UCursorCacheEntry> cache;
    return cache;
}

// The pointer leads into the vector and is valid only until an entry is added or erased.
UCursorCacheEntry* ucursorFind(int32 id, HINSTANCE module)
{
    for (UCursorCacheEntry& entry : ucursorCache())
        if (entry.id == id && entry.module == module)
            return &entry;
    return nullptr;
}

// With a null module Windows hands out its own shared cursor, which must not be destroyed; callers
// therefore never store it as an owned handle.
HCURSOR ucursorSystemArrow() { return LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); }

FTerminator gCursorTerminator(&UCursor::releaseCache, "UCursor");

// Little-endian numbers of a cursor file, whatever the stream's own byte order.
bool ucursorRead(FStream& stream, uint8* bytes, int64 count) { return stream.read(bytes, count) == count; }
uint16 ucursorWord(const uint8* p) { return uint16(p[0] | (p[1] << 8)); }
// Each byte is widened before the shift; a top byte of 0x80 or more would otherwise be shifted
// into the sign bit of an int.
uint32 ucursorLong(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }

} // namespace

UCursor::UCursor() : handle(nullptr), ownHandle(nullptr), resource(UResourceRef::kNone, 0) {}

UCursor::UCursor(int32 resourceId, HINSTANCE module)
    : handle(nullptr), ownHandle(nullptr), resource(UResourceRef::kCursor, resourceId, module)
{
    handle = resource.loadCursor();
}

// A plain integer selects this constructor, a StandardCursor value the next one. Id 4, for
// example, loads resource 1004, while id 0 skips the resource.
UCursor::UCursor(int32 namedId)
    : handle(nullptr), ownHandle(nullptr),
      resource(namedId == kArrow ? UResourceRef::kNone : UResourceRef::kCursor, kResourceBase + namedId)
{
    handle = namedId == kArrow ? ucursorSystemArrow() : resource.loadCursor();
}

// An index outside the table leaves the handle null.
UCursor::UCursor(StandardCursor index) : handle(nullptr), ownHandle(nullptr), resource(UResourceRef::kNone, 0)
{
    if (index >= 0 && index < kStandardCount)
        handle = LoadCursorA(nullptr, MAKEINTRESOURCEA(ucursorStandardIds[index]));
}

UCursor::UCursor(FStream& stream) : handle(nullptr), ownHandle(nullptr), resource(UResourceRef::kNone, 0)
{
    // After a successful read both members hold the same handle; when the reader falls back to the
    // system arrow only handle is set, and the destructor leaves it alone.
    handle = readCursorFile(stream, ownHandle);
}

UCursor::~UCursor()
{
    if (ownHandle)
        DestroyCursor(ownHandle);
}

UCursor* UCursor::getCursor(int32 namedId)
{
    if (UCursorCacheEntry* entry = ucursorFind(namedId, nullptr)) {
        entry->cursor->incRef();
        return entry->cursor;
    }
    // The object is cached whatever its handle turned out to be, so a load that gave null is not
    // tried again.
    UCursor* cursor = new UCursor(namedId);
    ucursorCache().push_back({namedId, nullptr, cursor});
    cursor->incRef();
    return cursor;
}

UCursor* UCursor::getCursorForResource(int32 resourceId, HINSTANCE module)
{
    if (UCursorCacheEntry* entry = ucursorFind(resourceId, module)) {
        entry->cursor->incRef();
        return entry->cursor;
    }
    UCursor* cursor = new UCursor(resourceId, module);
    ucursorCache().push_back({resourceId, module, cursor});
    cursor->incRef();
    return cursor;
}

UCursor* UCursor::acquireCursorByName(const char* name)
{
    const int32 id = findCursorId(name);
    return id < 0 ? nullptr : getCursor(id);
}

UCursor* UCursor::borrowCursorByName(const char* name)
{
    UCursor* cursor = acquireCursorByName(name);
    // The pointer returned stays good only while the entry does: registerCursor for the same id or
    // releaseCache can end it.
    if (cursor)
        cursor->decRef(); // the cache keeps its own reference
    return cursor;
}

// A null cursor just removes the entry, and the next getCursor for that id loads the resource
// again.
void UCursor::registerCursor(int32 id, UCursor* cursor)
{
    std::vector<UCursorCacheEntry>& cache = ucursorCache();
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].id == id && cache[i].module == nullptr) {
            // Saved before the erase, which destroys the entry. One match is enough, because
            // entries are added only when their key is absent.
            UCursor* old = cache[i].cursor;
            cache.erase(cache.begin() + long(i));
            old->decRef();
            break;
        }
    }
    if (!cursor)
        return;
    cursor->incRef();
    cache.push_back({id, nullptr, cursor});
}

const char* UCursor::getCursorName(int32 id) { return id >= 0 && id < kCursorCount ? ucursorNames[id] : nullptr; }

int32 UCursor::findCursorId(const char* name)
{
    if (!name)
        return -1;
    for (int32 i = 0; i < kCursorCount; ++i)
        if (std::strcmp(ucursorNames[i], name) == 0)
            return i;
    return -1;
}

// The cast selects the standard-cursor constructor, which also does the range check.
UCursor* UCursor::createSystemCursor(int32 index) { return new UCursor(StandardCursor(index)); }

UCursor* UCursor::createFromFile(FPath* path)
{
    FNFileSystem* files = FNFileSystem::instance();
    if (!path || !files)
        return nullptr;
    int32 error = 0;
    FStream* stream = files->openStream(path, kStreamRead, &error);
    if (!stream)
        return nullptr;
    // The constructor reads all it needs, so the stream can be released right after. A file that
    // opens but has a wrong header still yields an object, with a null handle.
    UCursor* cursor = new UCursor(*stream);
    stream->decRef();
    return cursor;
}

UCursor* UCursor::createFromStream(FStream& stream) { return new UCursor(stream); }

HCURSOR UCursor::readCursorFile(FStream& stream, HCURSOR& own)
{
    own = nullptr;
    uint8 header[6];
    // Six bytes: a zero word, the type word, which is 2 for cursors, and the number of directory
    // entries.
    if (!ucursorRead(stream, header, 6) || ucursorWord(header) != 0 || ucursorWord(header + 2) != 2)
        return nullptr;
    int32 count = ucursorWord(header + 4);
    if (count == 0)
        return ucursorSystemArrow();
    bool found = false;
    uint8 entry[16];
    // Stops at the first 32 x 32 entry, whose bytes then remain in the buffer for the hot spot and
    // offset below.
    for (int32 i = 0; i < count && !found; ++i) {
        if (!ucursorRead(stream, entry, 16))
            return ucursorSystemArrow();
        found = entry[0] == 32 && entry[1] == 32;
    }
    if (!found)
        return ucursorSystemArrow();
    int32 hotX = ucursorWord(entry + 4);
    int32 hotY = ucursorWord(entry + 6);
    int64 imageOffset = ucursorLong(entry + 12);
    // Past the 40-byte bitmap header and the two-colour palette: the XOR mask, then the AND mask.
    uint8 xorMask[128];
    uint8 andMask[128];
    // The skip is 40 + 2 * 4 = 48 bytes; each mask takes 32 rows of 4 bytes, 128 in all.
    if (stream.seek(imageOffset + 48, 0) != imageOffset + 48 || !ucursorRead(stream, xorMask, 128) ||
        !ucursorRead(stream, andMask, 128))
        return nullptr;
    // The file holds the bottom row first.
    for (int32 row = 0; row < 16; ++row) {
        // Row 0 changes places with row 31, bytes 0 to 3 with 124 to 127. Sixteen rounds suffice;
        // 32 would restore the old order.
        for (int32 b = 0; b < 4; ++b) {
            std::swap(xorMask[row * 4 + b], xorMask[(31 - row) * 4 + b]);
            std::swap(andMask[row * 4 + b], andMask[(31 - row) * 4 + b]);
        }
    }
    // CreateCursor expects the AND mask first, the reverse of the file's order.
    own = CreateCursor(UController::getInstanceHandle(), hotX, hotY, 32, 32, andMask, xorMask);
    return own;
}

bool UCursor::releaseCache()
{
    std::vector<UCursorCacheEntry> entries;
    // Emptying the shared list first means that code run by a decRef finds it empty instead of
    // changing the vector being walked. Cursors still referenced elsewhere survive.
    entries.swap(ucursorCache());
    for (UCursorCacheEntry& entry : entries)
        entry.cursor->decRef();
    return true;
}

int32 UCursor::countCached() { return int32(ucursorCache().size()); }
