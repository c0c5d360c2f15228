// A container that keeps its first child centred or pushed to an edge, or lets a second child fill the
// room to the right of or below the first (the split forms).
#pragma once

#include "ui/views/layout/UView.h"

class UAlignView : public UView
{
    CM_CLASS_UNREGISTERED(UAlignView, UView)
public:
    enum Align : int32 {
        kCenterH = 0x1,
        kCenterV = 0x2,
        kRight = 0x4,
        kBottom = 0x8,
        kSplitH = 0x10,
        kSplitV = 0x20
    };

    UAlignView(const URect& frame, int32 align);
    UAlignView(const UAlignView& other) : UView(other), alignment(other.alignment) {}
    ~UAlignView() {}

    void align();
    bool isSplit() const { return (alignment & (kSplitH | kSplitV)) != 0; }
    int32 getAlign() const { return alignment; }

    bool addView(UView* child) override;
    // The split forms resize their attached children first; the others only align the first child.
    bool sizeChanged(const URect& oldSize) override;
    bool resizeChild(UView* child, const URect& frame, bool redraw) override;

private:
    int32 alignment;
};
