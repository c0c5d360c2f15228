/*
 * Draws a table's column headers and turns mouse actions on them into changes of the shared
 * UColumnList. Mouse moves pick either resizeColumn, near a border, or hotColumn, inside a header,
 * and a press acts on whichever was picked last. Widths, sort state and order are written to the
 * list, whose signal comes back through update and redraws this view along with the list's other
 * dependants. While a press is handled, kPressHandled freezes the picked columns, because the drag
 * loops process messages that may include further mouse events. The view holds a reference to its
 * list and its owner and observes both.
 */
#include "ui/views/tables/UColumnView.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/USprite.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UColumnSetup.h"
#include "ui/views/tables/UScrollView.h"

#include <algorithm>
#include <memory>

CM_REGISTER_CLASS(UColumnView, 0);

namespace column_view {

UScheme& schemeOf(const UView& view)
{
    if (UScheme* scheme = view.getScheme())
        return *scheme;
    // Made at the first view without a scheme and kept until the program ends, so the returned
    // reference stays valid.
    static UScheme fallback;
    return fallback;
}

const UBrush& windowBrushOf(const UView& view)
{
    UWindow* window = view.getWindow();
    return window ? window->getBackgroundBrush() : view.getBackgroundBrush();
}

// The title as the person sees it: alone, or with the translated tip.
CmCString toolTipOf(const UColumn& column)
{
    // A column titled Size with the tip Bytes reads "Size (Bytes)"; without a tip the title stands
    // alone.
    if (column.getTip().isEmpty())
        return column.getTitle();
    // "%s (%s)"
    CmStringBuffer text(column.getTitle().text());
    text.append(" (").append(CmTranslation::translate(column.getTip().text())).append(")");
    return CmCString(text.getText());
}

} // namespace column_view

UColumnView::UColumnView() {}

UColumnView::UColumnView(const URect& frame, UColumnList* list, UView* ownerView)
    : UView(frame), font(column_view::schemeOf(*this).getFont(UScheme::kFontColumn))
{
    observe(list, ownerView);
}

UColumnView::UColumnView(const UColumnView& other)
    : UView(other), font(other.font), setupName(other.setupName), viewFlags(other.viewFlags)
{
    observe(other.columns, other.owner);
}

UColumnView::~UColumnView()
{
    // Into the settings store, kept in memory until its file is written: a view without a setup name keeps
    // nothing, and the store refuses only once it is closed at the program's end.
    (void)UColumnSetup::store(columns, setupName.text());
    // The setup was stored above while the list was still held. The view stops observing before it
    // gives up its reference, which may be the last one and end the list.
    if (columns) {
        columns->removeDependent(this);
        columns->decRef();
        columns = nullptr;
    }
    if (owner) {
        owner->removeDependent(this);
        owner->decRef();
        owner = nullptr;
    }
}

// Meant for constructors: it overwrites both pointers without releasing what they held. Replacing
// the list later is the work of setColumnList.
void UColumnView::observe(UColumnList* list, UView* ownerView)
{
    columns = list;
    if (columns) {
        columns->incRef();
        columns->addDependent(this);
    }
    owner = ownerView;
    if (owner) {
        owner->incRef();
        owner->addDependent(this);
    }
}

void UColumnView::setColumnList(UColumnList* list)
{
    // With the same list, the release below could free it before the new reference is taken.
    if (list == columns)
        return;
    // Hovered columns belong to the old list.
    resizeColumn = nullptr;
    hotColumn = nullptr;
    if (columns) {
        columns->removeDependent(this);
        columns->decRef();
    }
    columns = list;
    if (columns) {
        columns->incRef();
        columns->addDependent(this);
    }
    if (isAttached())
        redrawNow();
}

// The setup is applied to the columns the list holds now, so they have to be added before the name
// is set. Neither the list nor this method triggers a redraw.
void UColumnView::setSetupName(const char* name)
{
    setupName = name ? name : "";
    UColumnSetup::apply(columns, setupName.text());
}

void UColumnView::redrawNow()
{
    invalidate();
    // The area stays invalid, so a view that is hidden or has its drawing deferred is painted
    // later.
    if (isDrawingDeferred() || !isVisible())
        return;
    if (UWindow* window = getWindow())
        window->redraw(true);
}

bool UColumnView::canMoveColumns() const { return columns && columns->hasFlag(UColumnList::kColumnsMovable); }

bool UColumnView::canSortColumns() const { return columns && columns->hasFlag(UColumnList::kColumnsSortable); }

int32 UColumnView::handleMessage(FMessage&) { return 0; }

void UColumnView::update(CmObject* subject, int32 changeCode)
{
    if (!subject)
        return;
    if (subject == columns) {
        redrawNow();
        return;
    }
    // The header follows its owner's width. With fewer than two visible columns it is kNarrowExtra
    // wider than the owner.
    if (subject == owner && changeCode == kChangeSize && columns) {
        int32 width = owner->getFrame().getWidth();
        if (columns->countVisibleColumns() < 2)
            width += kNarrowExtra;
        // The frame is touched only when the width really differs, which spares the redraw that
        // setFrame is asked for.
        if (frame.getWidth() != width) {
            URect wanted(frame);
            wanted.right = wanted.left + width;
            setFrame(wanted, true);
        }
    }
}

//------------------------------------------------------------------------------------------------------------
// Drawing
//------------------------------------------------------------------------------------------------------------

void UColumnView::drawHeaderCell(UScheme& scheme, UDrawPort& port, const URect& rect, int32)
{
    scheme.drawButton(port, rect, nullptr);
}

void UColumnView::drawHeaderText(UScheme& scheme, UDrawPort& port, const URect& rect, const char* text)
{
    scheme.drawLabelText(port, rect, text ? text : "");
}

void UColumnView::draw(const URect& updateRect)
{
    if (!columns)
        return;
    UScheme& scheme = column_view::schemeOf(*this);
    UDrawPort port(this);
    UView* scroller = getScrollView();
    if (!(scroller && scroller->isTypeOf("UScrollView") &&
          static_cast<UScrollView*>(scroller)->hasStyle(UScrollView::kNoBlit))) {
        port.setBrush(column_view::windowBrushOf(*this));
        port.fillRect(updateRect);
    }
    port.setFont(font);
    const int32 width = getWidth();
    const int32 height = getHeight();
    const URect whole(0, 0, width, height);
    const int32 visible = columns->countVisibleColumns();
    if (visible == 0) {
        drawHeaderCell(scheme, port, whole, 0);
        return;
    }
    // A single column fills the whole view whatever its own width, and shows no sort marker.
    if (visible == 1) {
        drawHeaderCell(scheme, port, whole, 0);
        drawHeaderText(scheme, port, whole, columns->getVisibleColumn(0)->getTitle().text());
        return;
    }
    URect clip;
    port.getClipRect(clip);
    const bool sortable = columns->hasFlag(UColumnList::kColumnsSortable);
    int32 left = 0;
    for (int32 i = 0; i < columns->getColumnCount(); ++i) {
        UColumn* column = columns->getColumn(i);
        if (!column->isVisible())
            continue;
        const URect cell(left, 0, left + column->width, height);
        // The text of the previous cell narrowed the clip, so the full one comes back before the
        // next button is drawn.
        port.setClipRect(clip);
        drawHeaderCell(scheme, port, cell, 0);
        URect text(cell);
        if (sortable && column->number == columns->sortingColumn) {
            // The marker gets a square as wide as the header is high, and the title starts after
            // it. At a height of 20 the square is inset by 5 and the text moves 20 to the right.
            URect square(cell.left, cell.top, cell.left + cell.getHeight(), cell.bottom);
            square.inset(height / 4);
            scheme.drawSortMarker(port, square, columns->hasFlag(UColumnList::kColumnsSortReversed));
            text.left += cell.getHeight();
        }
        URect textClip(cell);
        // Long titles are cut kTextInset before the cell's right edge, so they do not run over the
        // button's border.
        textClip.right -= kTextInset;
        port.setClipRect(textClip);
        drawHeaderText(scheme, port, text, column->getTitle().text());
        left = cell.right;
        if (left > width)
            break;
    }
    port.setClipRect(clip);
    // The rest of the width right of the last column is drawn as one empty header.
    if (left < width)
        drawHeaderCell(scheme, port, URect(left, 0, width, height), 0);
}

// Drawing callback of the sprite that trackMoveOrSort drags along: the title on a filled rectangle
// with a double frame.
void UColumnView::drawDraggedColumn(UDrawDevice* device, USprite* sprite)
{
    if (!device || !sprite)
        return;
    URect r(sprite->getFrame());
    r.offset(1, 1);
    auto column = reinterpret_cast<UColumn*>(intptr_t(sprite->getUserData()));
    UDrawPort* port = cmCast<UDrawPort>(device);
    if (column && column->isTypeOf("UColumn")) {
        // The device need not be a port with a view; without one, the fill uses the brush the
        // device already has.
        if (port && port->getView())
            device->setBrush(column_view::windowBrushOf(*port->getView()));
        device->fillRect(r);
        URect clip;
        device->getClipRect(clip);
        URect textClip(r);
        textClip.right -= kTextInset;
        device->setClipRect(textClip);
        device->drawStringInRect(column->getTitle().text(), r, 1, kTextInset);
        // The frames need the full clip back, as the text clip would cut off their right side.
        device->setClipRect(clip);
    }
    device->setPenColor(0);
    device->frameRect(r);
    URect inner(r);
    inner.inset(1);
    device->frameRect(inner);
}

//------------------------------------------------------------------------------------------------------------
// Mouse
//------------------------------------------------------------------------------------------------------------

bool UColumnView::onMouseEnter(const UPoint& where) { return onMouseMove(where); }

bool UColumnView::onMouseMove(const UPoint& where)
{
    // During a press the picked columns must stay as they are, since the tracking methods work on
    // them. A list with fewer than two columns offers nothing to resize or move.
    if ((viewFlags & kPressHandled) || !columns || !columns->hasFlag(UColumnList::kColumnsInteractive) ||
        columns->getColumnCount() < 2)
        return true;
    // The previous picks are remembered so that the cursor is set only when its kind changes, not
    // at each move.
    const bool wasResize = resizeColumn != nullptr;
    const bool wasMove = hotColumn && hotColumn->hasFlag(UColumn::kColumnMovable);
    resizeColumn = nullptr;
    hotColumn = nullptr;
    UColumn* hovered = nullptr;
    const int32 x = where.h;
    int32 left = 0;
    for (int32 i = 0; i < columns->getColumnCount(); ++i) {
        UColumn* column = columns->getColumn(i);
        if (!column->isVisible())
            continue;
        const int32 right = left + column->width;
        if (left <= x && x <= right)
            hovered = column;
        // The border is tested before the inside of the column, so a press near the right edge
        // resizes instead of moving or sorting. For an edge at 100 the zone runs from 100 -
        // kBorderSlop to 100 + kBorderSlop. Columns of fixed width have no such zone.
        if (right - kBorderSlop <= x && x <= right + kBorderSlop && !column->hasFlag(UColumn::kColumnFixedWidth)) {
            resizeColumn = column;
            break;
        }
        // Both the list and the column have to allow an action. A column that can only be sorted
        // becomes hot as well, but gets no hand cursor.
        const bool movable = columns->hasFlag(UColumnList::kColumnsMovable) && column->hasFlag(UColumn::kColumnMovable);
        const bool sortable =
            columns->hasFlag(UColumnList::kColumnsSortable) && column->hasFlag(UColumn::kColumnSortable);
        if ((movable || sortable) && left < x && x < right) {
            hotColumn = column;
            break;
        }
        left = right;
        if (left + kBorderSlop > x)
            break;
    }
    if (resizeColumn) {
        if (!wasResize)
            setCursor(UCursor::getCursor(UCursor::kSplitHorizontal));
    } else if (hotColumn && hotColumn->hasFlag(UColumn::kColumnMovable)) {
        if (!wasMove)
            setCursor(UCursor::getCursor(UCursor::kMoveHand));
    } else if (wasResize || wasMove) {
        // The cursor is given back only if this view had changed it, so a cursor set elsewhere is
        // left alone.
        setCursor(nullptr);
    }
    if (hovered)
        setToolTip(column_view::toolTipOf(*hovered).text());
    return true;
}

bool UColumnView::onMouseLeave(const UPoint&)
{
    // A drag may leave the view; the picked column and its cursor have to last until the button is
    // released.
    if (viewFlags & kPressHandled)
        return true;
    if (resizeColumn || hotColumn)
        setCursor(nullptr);
    resizeColumn = nullptr;
    hotColumn = nullptr;
    return true;
}

bool UColumnView::onMouseDown(const UPoint& where)
{
    viewFlags |= kPressHandled;
    // Signals and messages handled during the press may release this view; the reference keeps it
    // alive until the flag is cleared at the end.
    CmRef<UColumnView> alive(this);
    UController* controller = UController::getInstance();
    // The press relies on what the last mouse move picked, not on its own position.
    if (resizeColumn && columns) {
        if (controller && controller->isDoubleClick()) {
            // Without a provider, a double click on a border does nothing.
            if (UColumnWidthProvider* provider = columns->widthProvider) {
                // The minimum goes in first and fitWidth has the last word. An optimal width of 30
                // with a minimum of 50 gives 50.
                const int32 width = UColumn::fitWidth(
                    std::max(provider->getOptimalWidth(resizeColumn->number), resizeColumn->minWidth));
                if (width != resizeColumn->width) {
                    resizeColumn->width = width;
                    publishWidthChange();
                }
            }
        } else {
            trackResize();
        }
    } else if (canMoveColumns() || canSortColumns()) {
        trackMoveOrSort(where);
    }
    viewFlags &= ~kPressHandled;
    return true;
}

// Lets every dependant take in the new width before anything is painted, so that header and table
// change in one redraw. The caller has already written the width into the column.
void UColumnView::publishWidthChange()
{
    if (!columns)
        return;
    UWindow* window = getWindow();
    const bool wasDeferred = window && window->isDrawingDeferred();
    if (window)
        window->suspendUpdates(true);
    // Deferred notices are delivered as well while the window is still suspended, so their changes
    // are part of the same redraw.
    columns->signal(1);
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferred(nullptr);
    if (window) {
        // The earlier state is restored instead of simply switching updates on, so a caller that
        // had suspended the window keeps it suspended.
        window->suspendUpdates(wasDeferred);
        window->redraw(true);
    }
}

void UColumnView::trackResize()
{
    UWindow* window = getWindow();
    UController* controller = UController::getInstance();
    if (!window || !controller || !resizeColumn)
        return;
    // The list keeps the column while the drag runs (a signal could remove it).
    CmRef<UColumn> column(resizeColumn);
    const int32 startWidth = column->width;
    int32 delta = 0;
    URect visible;
    getVisibleRect(visible);
    // The visible area at the start is the reference for how far the header has scrolled during
    // the drag.
    const URect first(visible);
    UMousePress press(this);
    UPoint last;
    window->getMousePosition(last);
    while (press.goesOn() && controller->processPendingMessages()) {
        UPoint now;
        window->getMousePosition(now);
        // With the height pinned, a purely vertical move counts as no move.
        now.v = last.v;
        UPoint local(now);
        windowToLocal(local);
        // Past either visible edge, the header scrolls after the mouse, so a column can grow
        // beyond what the window shows.
        if (local.h < visible.left || local.h > visible.right) {
            scrollPointIntoView(local);
            getVisibleRect(visible);
        }
        // Window coordinates do not notice scrolling, so the scrolled distance is added. With the
        // mouse resting at 300 and the header scrolled by 40, the position counts as 340 and the
        // column widens by 40.
        now.h += visible.left - first.left;
        if (now == last)
            continue;
        delta += now.h - last.h;
        // The width is computed from the start width and the whole way, not from the last width.
        // From 100 with a minimum of 50, dragging 80 to the left stops at 50, and the column grows
        // again only once the mouse has come back 30.
        const int32 width = UColumn::fitWidth(std::max(startWidth + delta, column->minWidth));
        if (width != column->width) {
            column->width = width;
            publishWidthChange();
            // The new width may have changed the layout and with it the visible area.
            getVisibleRect(visible);
        }
        last = now;
    }
}

// Needs a list and a column; trackMoveOrSort checks both before calling.
void UColumnView::sortBy(UColumn* column)
{
    uint16 transient = UColumnList::kColumnsSortChanged;
    // A second click on the sorting column turns the direction round; another column starts in
    // normal direction. The toggled flag tells dependants that only the direction changed.
    if (column->number == columns->sortingColumn) {
        columns->flags ^= UColumnList::kColumnsSortReversed;
        transient |= UColumnList::kColumnsSortToggled;
    } else {
        columns->sortingColumn = int16(column->number);
        columns->flags &= uint16(~UColumnList::kColumnsSortReversed);
    }
    // The transient flags are there only while the signal runs, so dependants must read them in
    // their update.
    columns->flags |= transient;
    columns->signal(1);
    columns->flags &= uint16(~(UColumnList::kColumnsSortChanged | UColumnList::kColumnsSortToggled));
}

void UColumnView::trackMoveOrSort(const UPoint& where)
{
    if (!columns || columns->getColumnCount() < 2 || !hotColumn)
        return;
    // The sort signal or a message handled during the drag could release the list or the column,
    // so both are held until the end.
    CmRef<UColumnList> list(columns);
    CmRef<UColumn> column(hotColumn);
    UController* controller = UController::getInstance();
    // A press on a sortable column sorts unless the mouse starts to drag. A column that can only
    // be moved goes straight into the drag without that question.
    if (columns->hasFlag(UColumnList::kColumnsSortable) && column->hasFlag(UColumn::kColumnSortable) &&
        !(controller && controller->isDragStart())) {
        sortBy(column.get());
        return;
    }
    if (!column->hasFlag(UColumn::kColumnMovable) || !controller)
        return;
    int32 left = 0;
    int32 right = 0;
    int32 from = -1;
    // The column is looked up by identity because moveColumn takes positions, while a column keeps
    // its number when moved.
    for (int32 i = 0; i < columns->getColumnCount(); ++i)
        if (columns->getColumn(i) == column.get())
            from = i;
    // The column may have left the list since the mouse move that picked it.
    if (from < 0 || !columns->getPositionExtent(from, left, right))
        return;

    UDrawPort port(this);
    port.setFont(font);
    std::unique_ptr<USprite> sprite(new USprite(this, URect(left, 0, right, getHeight()), 0, &drawDraggedColumn,
                                                UPoint(0, 0), int32(reinterpret_cast<intptr_t>(column.get()))));
    URect visible;
    getVisibleRect(visible);
    // The sprite is kept within the visible part of the header.
    sprite->setLimits(visible);
    sprite->show(&port);
    int32 offset = 0;
    UPoint last(where);
    for (UMousePress press(this); press.goesOn() && controller->processPendingMessages();) {
        UPoint now;
        getMousePosition(now);
        if (now.h >= visible.left && now.h <= visible.right) {
            if (now != last) {
                // Sums up the horizontal way of the mouse; after the loop it tells how far the
                // column's left edge was carried.
                offset += now.h - last.h;
                sprite->moveTo(&port, UPoint(offset, 0));
                last = now;
            }
        } else {
            // The sprite is taken off the screen before the header scrolls and shown again at its
            // new place afterwards.
            sprite->hide(&port);
            if (scrollPointIntoView(now)) {
                port.refreshDevice();
                // Scrolling changes the visible area, so both the edge test and the sprite's
                // limits need the new one.
                getVisibleRect(visible);
                sprite->setLimits(visible);
            }
            offset += now.h - last.h;
            last = now;
            sprite->setPosition(UPoint(offset, 0));
            sprite->show(&port);
        }
    }
    sprite->hide(&port);
    sprite.reset();
    // A drag that ends where it began moves nothing.
    if (offset == 0)
        return;
    const int32 newLeft = left + offset;
    int32 edge = 0;
    int32 to = 0;
    for (int32 i = 0; i < columns->getColumnCount(); ++i) {
        UColumn* other = columns->getColumn(i);
        // Counts the columns whose left edge is not beyond the dropped left edge; hidden ones
        // count but add no width. With widths 100, 50 and 80, the first column dropped at 120
        // passes the edges 0 and 100 and stops at 150, which gives 2.
        if (newLeft < edge)
            break;
        ++to;
        if (other->isVisible())
            edge += other->width;
    }
    // The count includes the dragged column itself when it moves right, while moveColumn wants the
    // position after its removal; the 2 of the example becomes 1.
    if (to > from)
        --to;
    // Refuses an unchanged position or a way across a column that cannot be moved; a successful
    // move signals, and update then redraws the header.
    columns->moveColumn(from, to);
}
