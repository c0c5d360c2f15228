/*
 * Walks a position (x, y) through a rectangle and hands out rectangles or finished controls at it,
 * row by row. With left or right alignment, nextRect, takeRest and layoutRects move x along the
 * row; the methods that change y then call setAlignment with the unchanged alignment, which puts x
 * back to the row's start. Labels and buttons leave y alone so that several can share a row, while
 * text fields, lists, frames and separators end theirs. rowHeight is shared state: adding a label,
 * button or text field overwrites it, and later line steps use the new height.
 */
#include "ui/views/layout/UFormLayouter.h"

#include "core/containers/CmIterator.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/menus/USeparator.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/tables/UStringList.h"

#include <algorithm>

namespace {

int32 uformMetric(UView* container, int32 index)
{
    // The current scheme stands in only when there is no container; without a scheme the metric is
    // 0, so spacing and row height collapse to 0.
    UScheme* scheme = container ? container->getScheme() : UScheme::getCurrent();
    return scheme ? scheme->getMetric(index) : 0;
}

} // namespace

UFormLayouter::UFormLayouter(UView* container) : savedY(-1), alignment(kLeft), container(container)
{
    // The bounds must be set before initialise, which derives the start position from them.
    if (container)
        bounds.set(0, 0, container->getWidth(), container->getHeight());
    initialise(container);
}

UFormLayouter::UFormLayouter(const URect& area) : bounds(area), savedY(-1), alignment(kLeft), container(nullptr)
{
    initialise(nullptr);
}

void UFormLayouter::initialise(UView* schemeSource)
{
    // Spacing comes first because x and y are computed from it.
    spacing = uformMetric(schemeSource, UScheme::kMetricMargin);
    x = bounds.left + spacing;
    y = bounds.top + spacing;
    rowHeight = uformMetric(schemeSource, UScheme::kMetricDataFieldHeight);
    alignment = kLeft;
}

void UFormLayouter::setAlignment(int16 value)
{
    // Also serves as the return to the row's start: advance and the line methods pass the present
    // alignment again. An unknown value leaves both x and alignment as they were.
    switch (value) {
    case kCentre:
    case kSpread:
        x = bounds.left + (bounds.right - bounds.left) / 2;
        break;
    case kLeft:
        x = bounds.left + spacing;
        break;
    case kRight:
        x = bounds.right - spacing;
        break;
    default:
        return;
    }
    alignment = value;
}

void UFormLayouter::nextRect(int32 width, URect& out)
{
    out.top = y;
    out.bottom = y + rowHeight;
    switch (alignment) {
    case kLeft:
        out.left = x;
        out.right = x + width;
        x += spacing + width;
        break;
    case kRight:
        out.right = x;
        out.left = x - width;
        x -= spacing + width;
        break;
    default:
        // Centred and spread items lie around x, which does not move, so a second call gives the
        // same place; use layoutRects for several in a row. Halving rounds down: a width of 75
        // around x = 200 gives 163 to 237, 74 wide.
        out.left = x - width / 2;
        out.right = x + width / 2;
        break;
    }
}

void UFormLayouter::takeRest(URect& out)
{
    // With centred or spread alignment the caller's rectangle is left untouched.
    if (alignment == kLeft) {
        out.set(x, y, bounds.right - spacing, y + rowHeight);
        x = bounds.right - spacing;
    } else if (alignment == kRight) {
        out.set(bounds.left + spacing, y, x, y + rowHeight);
        x = bounds.left + spacing;
    }
}

void UFormLayouter::layoutRects(int32 width, CmLinkedList& rects)
{
    const int32 n = rects.getCount();
    int32 left = 0;
    int32 step = spacing + width;
    if (alignment == kCentre) {
        // Centres the whole group on x: three rectangles of 50 with spacing 10 around x = 200
        // start at 200 - 10 - 75 = 115, then 175 and 235, ending at 285.
        left = x - ((n - 1) * spacing) / 2 - (n * width) / 2;
    } else if (alignment == kSpread) {
        // The free width is split into n + 1 equal gaps, both ends included: three rectangles of
        // 80 in bounds from 0 to 400 get gaps of 40 and start at 40, 160 and 280. An empty list
        // divides by 1.
        const int32 gap = (bounds.right - n * width - bounds.left) / (n + 1);
        left = bounds.left + gap;
        step = gap + width;
    }
    CmLinkedListIterator it(&rects);
    for (int32 i = 0; i < n && !it.done(); ++i) {
        URect* r = static_cast<URect*>(it.next());
        r->top = y;
        r->bottom = y + rowHeight;
        if (alignment == kLeft) {
            r->left = x;
            r->right = x + width;
            x += spacing + width;
        } else if (alignment == kRight) {
            r->left = x - width;
            r->right = x;
            x -= spacing + width;
        } else {
            r->left = left + i * step;
            r->right = r->left + width;
        }
    }
}

void UFormLayouter::place(UView* view, uint16 attach)
{
    // An attach of 0 keeps the view's own setting. Without a container the new view is not added
    // anywhere, and the pointer returned by the add method is the caller's only way to it.
    if (attach != 0)
        view->setAttach(attach);
    if (container)
        container->addView(view);
}

void UFormLayouter::advance(int32 height)
{
    y += spacing + height;
    setAlignment(alignment);
}

ULabel* UFormLayouter::addLabel(int32 width, const char* title, uint16 attach)
{
    // Set before nextRect, which takes the rectangle's height from it; this replaces a height
    // given through setRowHeight.
    rowHeight = uformMetric(container, UScheme::kMetricDataFieldHeight);
    URect r;
    nextRect(width, r);
    const int32 labelAlignment = (alignment == kCentre || alignment == kSpread) ? 0 : ULabel::kAlignLeft;
    auto* label = new ULabel(r, title, labelAlignment, ULabel::kAutoSize);
    place(label, attach);
    return label;
}

ULabel* UFormLayouter::addLabel(const char* title, uint16 attach)
{
    UScheme* scheme = container ? container->getScheme() : UScheme::getCurrent();
    UFont font;
    if (scheme)
        font = scheme->getFont(UScheme::kFontLabel);
    return addLabel(UDrawPort::measureStringWidth(font, title ? title : ""), title, attach);
}

UTextButton* UFormLayouter::addButton(int32 width, const char* title, uint16 attach, int32 kind)
{
    rowHeight = uformMetric(container, UScheme::kMetricButtonHeight);
    URect r;
    nextRect(width, r);
    auto* button = new UTextButton(r, kind, nullptr, title);
    place(button, attach);
    return button;
}

UTextButton* UFormLayouter::addButton(const char* title, uint16 attach, int32 kind)
{
    return addButton(uformMetric(container, UScheme::kMetricButtonWidth), title, attach, kind);
}

UTextEdit* UFormLayouter::addTextEdit(int32 width, int32 margin, const char* title, const char* text, uint16 attach)
{
    rowHeight = uformMetric(container, UScheme::kMetricDataFieldHeight);
    URect r;
    nextRect(width, r);
    auto* edit = new UTextEdit(r, 1, text, title, margin);
    place(edit, attach);
    advance(rowHeight);
    return edit;
}

UTextEdit* UFormLayouter::addTextEdit(int32 margin, const char* title, const char* text, uint16 attach)
{
    return addTextEdit(fullWidth(), margin, title, text, attach);
}

UStringList* UFormLayouter::addStringList(int32 width, int32 height)
{
    URect r;
    nextRect(width, r);
    // The list's own height replaces the row height in the rectangle and in the step down, while
    // rowHeight itself stays for the rows that follow.
    r.bottom = r.top + height;
    auto* list = new UStringList(r, 0x80010, 0, nullptr);
    place(list, 0);
    advance(height);
    return list;
}

UStringList* UFormLayouter::addStringList(int32 height) { return addStringList(fullWidth(), height); }

UFrame* UFormLayouter::addFrame(int32 width, int32 height, int32 style, const char* title)
{
    URect r;
    nextRect(width, r);
    r.bottom = r.top + height;
    auto* frame = new UFrame(r, style, title);
    place(frame, 0);
    advance(height);
    return frame;
}

UFrame* UFormLayouter::addFrame(int32 height, int32 style, const char* title)
{
    return addFrame(fullWidth(), height, style, title);
}

void UFormLayouter::reserveRect(int32 height, URect& out)
{
    // The full width fits between the margins only from the row's start; items placed earlier in
    // the same row have already moved x.
    nextRect(fullWidth(), out);
    out.bottom = out.top + height;
    advance(height);
}

USeparator* UFormLayouter::addSeparator()
{
    // The line spans the bounds without margins. With spacing 10 and y = 100 it takes 105 to 110,
    // and the next row starts at 120.
    const int32 half = spacing / 2;
    y += half;
    auto* separator = new USeparator(URect(bounds.left, y, bounds.right, y + half));
    place(separator, 0);
    y += half + spacing;
    setAlignment(alignment);
    return separator;
}

void UFormLayouter::nextLine() { advance(rowHeight); }

void UFormLayouter::previousLine()
{
    // Undoes nextLine only while rowHeight is the same; adding a control of another height in
    // between changes the step.
    y -= spacing + rowHeight;
    setAlignment(alignment);
}

void UFormLayouter::halfLine()
{
    y += (spacing + rowHeight) / 2;
    setAlignment(alignment);
}

void UFormLayouter::previousHalfLine()
{
    y -= (spacing + rowHeight) / 2;
    setAlignment(alignment);
}

void UFormLayouter::moveDown(int32 amount)
{
    y += amount;
    setAlignment(alignment);
}

void UFormLayouter::moveUp(int32 amount)
{
    y -= amount;
    setAlignment(alignment);
}

void UFormLayouter::startBottom(int32 height)
{
    // Keeps where the upper rows ended, for getRemainingRect. With bounds.bottom 300, spacing 10
    // and height 20 the bottom section starts at 270.
    savedY = y;
    y = bounds.bottom - spacing - (height == -1 ? rowHeight : height);
    setAlignment(alignment);
}

void UFormLayouter::toTop()
{
    y = bounds.top + spacing;
    setAlignment(alignment);
}

void UFormLayouter::getRemainingRect(URect& out) const
{
    // A savedY of -1 means that no bottom section was started. Otherwise the area ends one spacing
    // above y, so ask before moving on from the first bottom row.
    if (savedY == -1)
        out.set(bounds.left + spacing, y, bounds.right - spacing, bounds.bottom - spacing);
    else
        out.set(bounds.left + spacing, savedY, bounds.right - spacing, y - spacing);
}

int32 UFormLayouter::alignWidths(CmIterator* views, UView* container, int32 minimumWidth)
{
    if (!views)
        return 0;
    // Two passes are needed, since the final width is known only after every view was seen. Widths
    // 60 and 80 with a minimum of 70 make both 80; with left edges 10 and 100 the result is 180.
    int32 widest = minimumWidth;
    while (CmObject* object = views->next())
        widest = std::max(widest, static_cast<UView*>(object)->getFrame().getWidth());
    views->first();
    int32 largestRight = 0;
    bool any = false;
    while (CmObject* object = views->next()) {
        UView* view = static_cast<UView*>(object);
        URect r(view->getFrame());
        if (r.getWidth() != widest) {
            r.right = r.left + widest;
            view->setFrame(r, false);
        }
        if (container)
            container->addView(view);
        // The first view sets the edge outright, so that a negative right edge is not hidden by
        // the initial 0.
        largestRight = any ? std::max(largestRight, view->getFrame().right) : view->getFrame().right;
        any = true;
    }
    delete views;
    return largestRight;
}
