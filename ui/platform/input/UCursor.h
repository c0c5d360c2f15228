// A counted mouse cursor: a Windows standard cursor, one of the program's own cursor resources under a
// fixed name, a cursor resource of another module or a cursor file. Cursors made from resources are shared
// through a process-wide cache keyed by resource id and module, which keeps one reference to each until
// the terminator "UCursor" releases them at exit. Named cursor 0 is the system arrow; named cursor n is the
// program's cursor resource 1000 + n.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/bitmaps/UResourceRef.h"

struct HICON__;
struct HINSTANCE__;
class FPath;
class FStream;

class UCursor : public CmObject
{
    CM_CLASS(UCursor, CmObject)
public:
    // The named cursors; their names come from getCursorName.
    enum Id : int32 {
        kArrow = 0, kThinCross, kBeam, kCross, kPointHand, kMoveHand, kSizeHorizontal, kSizeVertical,
        kSplitHorizontal, kSplitVertical, kWait, kPencil, kEraser, kScissor, kBrush, kMagnifier, kPaint, kMute,
        kSpeaker, kCursorCount
    };
    // The Windows standard cursors.
    enum StandardCursor : int32 {
        kStandardArrow = 0, kStandardCross, kStandardNo, kStandardHelp, kStandardBeam, kStandardSizeWE,
        kStandardSizeNS, kStandardSizeNWSE, kStandardSizeNESW, kStandardSizeAll, kStandardWait,
        kStandardArrow2, kStandardCount
    };
    // The program's cursor resource of named cursor n is kResourceBase + n.
    enum : int32 { kResourceBase = 1000 };

    // No cursor.
    UCursor();
    // A cursor resource of the module (null: the program's).
    UCursor(int32 resourceId, HINSTANCE__* module);
    // A named cursor.
    explicit UCursor(int32 namedId);
    explicit UCursor(StandardCursor index);
    // A cursor file; the cursor made from it belongs to the object.
    explicit UCursor(FStream& stream);
    // Destroys only a cursor the object made itself.
    ~UCursor();

    HICON__* getHandle() const { return handle; }
    bool ownsHandle() const { return ownHandle != nullptr; }
    const UResourceRef& getResource() const { return resource; }

    // The cached named cursor, a reference for the caller; made and cached on first use.
    static UCursor* getCursor(int32 namedId);
    // The cached cursor resource of a module, a reference for the caller.
    static UCursor* getCursorForResource(int32 resourceId, HINSTANCE__* module);
    // The cached named cursor of the name, a reference for the caller (for setCursor, which takes it over);
    // null for a name not in the table.
    static UCursor* acquireCursorByName(const char* name);
    // The same cursor borrowed from the cache: no reference added, never to be handed on as owned.
    static UCursor* borrowCursorByName(const char* name);
    // Replaces the cached named cursor of the id: the old one is released, the new one retained.
    static void registerCursor(int32 id, UCursor* cursor);
    static const char* getCursorName(int32 id);
    // -1 for a name not in the table.
    static int32 findCursorId(const char* name);
    // A new cursor of a standard index (not cached).
    static UCursor* createSystemCursor(int32 index);
    // A new cursor from a cursor file; null when the file cannot be opened.
    static UCursor* createFromFile(FPath* path);
    static UCursor* createFromStream(FStream& stream);
    // Reads a cursor file: the 32 x 32 image, made into a cursor whose handle is also written to ownHandle.
    // A wrong header gives null; a file without entries or without a 32 x 32 entry gives the system arrow
    // (not owned).
    static HICON__* readCursorFile(FStream& stream, HICON__*& ownHandle);
    // The terminator's work: releases the cache's reference of every entry and empties the cache.
    static bool releaseCache();
    // Number of cached entries.
    static int32 countCached();

private:
    UCursor(const UCursor&) = delete;
    UCursor& operator=(const UCursor&) = delete;

    HICON__* handle;
    HICON__* ownHandle;
    UResourceRef resource;
};
