/*
 * Paints the area around a scroll view's content and passes size changes between the two. Drawing
 * fills the uncovered strips, the whole update rectangle or nothing, depending on the owner's
 * styles, and then lets the base view draw. A resize of the client sends a message down to the
 * content, while a resize of the content makes the owner check its bars again. The owner may be
 * null, and the methods test for it.
 */
#include "ui/views/tables/UScrollClient.h"

#include "core/FMessage.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UScrollView.h"

UScrollClient::UScrollClient(const URect& frame, UScrollView* scrollView)
    : UView(frame), owner(scrollView)
{
    // Without a current scheme the brush stays as its default constructor made it.
    if (UScheme* scheme = UScheme::getCurrent())
        background = scheme->getBrush(UScheme::kColorWorkArea);
    setAttach(kAttachAll);
}

UScrollClient::UScrollClient(const UScrollClient& other)
    : UView(other), owner(other.owner), background(other.background)
{
}

void UScrollClient::draw(const URect& updateRect)
{
    {
        UDrawPort port(this);
        port.setBrush(background);
        UView* content = owner ? owner->getContentView() : nullptr;
        if (owner && owner->hasStyle(UScrollView::kFillUncovered)) {
            URect area;
            getLocalRect(area);
            URect covered = content ? content->getFrame() : URect();
            // The strips beside, above and below the content.
            const URect strips[4] = {URect(area.left, area.top, area.right, covered.top),
                                     URect(area.left, covered.bottom, area.right, area.bottom),
                                     URect(area.left, covered.top, covered.left, covered.bottom),
                                     URect(covered.right, covered.top, area.right, covered.bottom)};
            // A client of 100 by 80 with content at (0, 0, 60, 50) gets (0, 50, 100, 80) and (60,
            // 0, 100, 50); strips that are empty or outside the update rectangle fall out at
            // bound.
            for (const URect& strip : strips) {
                URect r(strip);
                if (r.bound(updateRect))
                    port.fillRect(r);
            }
        } else if (!owner || !owner->hasStyle(UScrollView::kNoBackground)) {
            port.fillRect(updateRect);
        }
    }
    UView::draw(updateRect);
}

bool UScrollClient::redrawRect(const URect& rect)
{
    if (!isVisible())
        return true;
    if (isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    // The client paints no background in this style, so it invalidates itself whole instead of
    // drawing over old pixels.
    if (owner && owner->hasStyle(UScrollView::kNoBackground)) {
        UWindowUpdateLock lock(this, false);
        invalidate();
        return true;
    }
    draw(rect);
    return true;
}

bool UScrollClient::sizeChanged(const URect& oldSize)
{
    if (UView* content = getFirstChild()) {
        FMessage message("UpdateSize");
        content->handleMessage(message);
    }
    return UView::sizeChanged(oldSize);
}

bool UScrollClient::resizeChild(UView* child, const URect& newFrame, bool redraw)
{
    child->setFrame(newFrame, redraw);
    if (owner)
        owner->updateScrollBars();
    return true;
}

int32 UScrollClient::handleMessage(FMessage& message)
{
    if (message.isNamed("ContextMenu") && message.getObject("BaseView") == this)
        if (UView* content = owner ? owner->getContentView() : nullptr)
            return content->handleMessage(message);
    return 0;
}
