/*
 * Places the first child by the alignment bits, or in the split forms gives the second child the
 * room the first leaves. Everything runs through align, which is repeated after a child is added,
 * a child is resized or the view's own size changes, so the placement follows each of these.
 */
#include "ui/views/layout/UAlignView.h"

UAlignView::UAlignView(const URect& frame, int32 newAlign) : UView(frame), alignment(newAlign) {}

void UAlignView::align()
{
    UView* first = getFirstChild();
    if (!first)
        return;
    if (isSplit()) {
        if (countChildren() != 2)
            return;
        // Only the first child's size counts, not its position: in a view 100 wide, a first child
        // 30 wide leaves 30 .. 100 under kSplitH.
        URect rest;
        getLocalRect(rest);
        if (alignment & kSplitV)
            rest.top = first->getFrame().getHeight();
        if (alignment & kSplitH)
            rest.left = first->getFrame().getWidth();
        getLastChild()->setFrame(rest, true);
        return;
    }
    URect f(first->getFrame());
    // An axis without a bit keeps the child's position, and centring wins over the edge. In a view
    // 100 wide, a child 40 wide goes to 30 when centred and to 60 at the right.
    int32 x = f.left;
    int32 y = f.top;
    if (alignment & kCenterH)
        x = (getWidth() - f.getWidth()) / 2;
    else if (alignment & kRight)
        x = getWidth() - f.getWidth();
    if (alignment & kCenterV)
        y = (getHeight() - f.getHeight()) / 2;
    else if (alignment & kBottom)
        y = getHeight() - f.getHeight();
    f.offset(x - f.left, y - f.top);
    first->setFrame(f, true);
}

bool UAlignView::addView(UView* child)
{
    UView::addView(child);
    align();
    return true;
}

bool UAlignView::sizeChanged(const URect& oldSize)
{
    if (isSplit())
        UView::sizeChanged(oldSize);
    align();
    return true;
}

bool UAlignView::resizeChild(UView* child, const URect& newFrame, bool redraw)
{
    if (!UView::resizeChild(child, newFrame, redraw))
        return false;
    align();
    return true;
}
