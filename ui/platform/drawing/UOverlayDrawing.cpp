/*
 * Draws passing feedback such as frames, bars and labels over a view and takes it away again. The
 * feedback methods add the rectangle they covered to one running area, which erase empties and
 * hands to drawArea. The mode decides how it is removed: by repainting the view, by inverting, or
 * through the transparent window. In window mode the area passes through the port's transform when
 * stored and is shifted back to the view when erased.
 */
#include "ui/platform/drawing/UOverlayDrawing.h"

#include "core/CmClassRecord.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/windows/UTransparentWindow.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UView.h"

CM_REGISTER_CLASS(UOverlayDrawing, 0);

UOverlayDrawing::UOverlayDrawing() : mode(kInvalidate), window(nullptr), area(0, 0, 0, 0) {}

// A copy takes the mode but neither window nor area, as those belong to feedback drawn by the
// original.
UOverlayDrawing::UOverlayDrawing(const UOverlayDrawing& other)
    : CmObject(other), mode(other.mode), window(nullptr), area(0, 0, 0, 0)
{
}

UOverlayDrawing::~UOverlayDrawing() { setWindow(nullptr); }

void UOverlayDrawing::update(CmObject* subject, int32 changeCode)
{
    if (subject && subject == window && changeCode == UView::kChangeDestroyed) {
        // The registry keeps a destroyed subject's pairs: leave it, without a release.
        window->removeDependent(this);
        window = nullptr;
    }
    CmObject::update(subject, changeCode);
}

// The caller owns the new port and has to release it.
UDrawPort* UOverlayDrawing::openPort(UView* view) { return view ? new UDrawPort(view) : nullptr; }

void UOverlayDrawing::drawArea(const URect& rect, UView* view, bool now)
{
    if (!view)
        return;
    switch (mode) {
    case kWindowMode:
        if (window) {
            UDrawPort* port = openPort(view);
            window->drawOverlay(port, rect);
            port->decRef();
        }
        break;
    case kInvalidate:
        view->invalidateRect(rect);
        // Invalidating just marks the area for painting; with now set, the window is also told to
        // redraw.
        if (now)
            if (UWindow* viewWindow = view->getWindow())
                viewWindow->redraw(true);
        break;
    case kRedraw:
        if (now)
            view->redrawRect(rect);
        else
            view->invalidateRect(rect);
        break;
    case kInvert: {
        UDrawPort* port = openPort(view);
        // Inverting the same rectangle a second time restores its pixels, so one operation both
        // draws and erases.
        port->invertRect(rect);
        port->decRef();
        break;
    }
    default:
        break;
    }
}

void UOverlayDrawing::setWindow(UTransparentWindow* value)
{
    // Without this test, setting the same window again could release its last reference before it
    // is retained below.
    if (value == window)
        return;
    if (window) {
        // The link is cut before the release, which may end the window.
        window->removeDependent(this);
        window->decRef();
    }
    window = value;
    if (window) {
        window->incRef();
        window->addDependent(this);
    }
}

void UOverlayDrawing::addArea(UDrawPort* port, const URect& rect)
{
    URect added = rect;
    if (mode == kWindowMode && port)
        port->getTransform().transformRect(added);
    // An empty area is replaced, so that its corner at 0, 0 cannot stretch the result. Adding 10,
    // 10, 20, 20 and then 30, 10, 40, 20 gives 10, 10, 40, 20.
    if (area.isEmpty())
        area = added;
    else
        area.join(added);
}

void UOverlayDrawing::erase(UView* view, bool now)
{
    if (area.isEmpty())
        return;
    URect removed = area;
    if (mode == kWindowMode && view) {
        UPoint offset(0, 0);
        view->windowToLocal(offset);
        removed.offset(offset);
    }
    // The area is emptied before drawing, so feedback added during the repaint starts a new area
    // and is not lost.
    area.set(0, 0, 0, 0);
    drawArea(removed, view, now);
}

void UOverlayDrawing::drawFeedbackRect(UDrawPort* port, const URect& rect)
{
    if (mode == kWindowMode)
        port->frameRect(rect);
    else
        port->invertRect(rect);
    addArea(port, rect);
}

void UOverlayDrawing::drawFeedbackBar(UDrawPort* port, const URect& rect)
{
    if (mode != kWindowMode) {
        port->invertRect(rect);
        addArea(port, rect);
        return;
    }
    // The band is one unit wider on both sides: a bar from 50 to 52 gets one from 49 to 53. Its
    // light edge keeps the dark bar visible on a dark background.
    URect band(rect.left - 1, rect.top, rect.right + 1, rect.bottom);
    UBrush white(UColor::kWhite);
    white.setAlpha(0.8f);
    port->setBrush(white);
    port->fillRect(band);
    UBrush black(UColor::kBlack);
    black.setAlpha(0.7f);
    port->setBrush(black);
    port->fillRect(rect);
    // The wider band is recorded, not the bar, so that erasing covers the light edges too.
    addArea(port, band);
}

void UOverlayDrawing::drawFeedbackLabel(UDrawPort* port, const CmCString& text, const UPoint& where)
{
    UView* view = port->getView();
    UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
    UFont font;
    // Without a scheme the label keeps the default font of size 12.
    if (scheme)
        font = scheme->getFont(UScheme::kFontSmallData);
    font.setMode(0);
    font.setColor(UColor(UColor::kBlack));
    port->setFont(font);
    URect box;
    port->getStringRect(text.text(), box);
    int32 textHeight = box.getHeight();
    box.left -= 5;
    box.right += 5;
    // Subtracting the box's own corner makes the position independent of where getStringRect put
    // it. For a point at 100, 50 and a text height of 12, the box starts at 115, 64.
    box.offset(where.h + 15 - box.left, where.v + textHeight + 2 - box.top);
    port->setFillColor(UColor::kWhite);
    port->fillRect(box);
    port->setPenColor(UColor::kBlack);
    port->frameRect(box);
    port->drawStringInRect(text.text(), box, 0, 0);
    addArea(port, box);
}
