// A counted native cursor. Cursors by id are cached process-wide: 0 is the system arrow, every other id
// the program's cursor resource 1000 + id.
#pragma once

#include "core/CmObject.h"

struct HICON__;

class UCursor : public CmObject
{
    CM_CLASS_UNREGISTERED(UCursor, CmObject)
public:
    enum Id : int32 {
        kArrow = 0, kThinCross, kBeam, kCross, kPointHand, kMoveHand, kSizeHorizontal, kSizeVertical,
        kSplitHorizontal, kSplitVertical, kWait, kPencil, kEraser, kScissor, kBrush, kMagnifier, kPaint, kMute,
        kSpeaker, kCursorCount
    };

    explicit UCursor(HICON__* handle = nullptr) : handle(handle) {}

    HICON__* getHandle() const { return handle; }
    // The cursor of the id, retained for the caller; null for an unknown id.
    static UCursor* getCursor(int32 id);

private:
    HICON__* handle;
};
