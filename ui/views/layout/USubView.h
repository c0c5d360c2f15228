// A record of a view's place: its frame and its depth in the tree.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/URect.h"

class USubView : public CmObject
{
    CM_CLASS(USubView, CmObject)
public:
    USubView() : depth(0) {}
    USubView(int32 depth, const URect& frame) : frame(frame), depth(depth) {}
    USubView(const USubView& other) : CmObject(other), frame(other.frame), depth(other.depth) {}
    ~USubView() {}

    const URect& getFrame() const { return frame; }
    void setFrame(const URect& newFrame) { frame = newFrame; }
    int32 getDepth() const { return depth; }
    void setDepth(int32 newDepth) { depth = newDepth; }

private:
    URect frame;
    int32 depth;
};
