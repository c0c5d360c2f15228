/*
 * Runs a list view inside a popup window and reports which entry the user chose.
 * UPopupListClient::popup sizes and places the list, creates the window and stays in a nested loop
 * until the current popup list is cleared, which onDeactivated does for each way of closing. The
 * window writes the highlighted entry and the chosen flag straight into variables of popup and its
 * caller, so these must outlive the run. Mouse positions arrive in window coordinates and are
 * converted to the list view's before the client is asked about them.
 */
#include "ui/platform/windows/UPopupListWindow.h"

#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/input/UControllerServices.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UScrollView.h"

#include <algorithm>

namespace {

UPopupListWindow*& currentPopupList()
{
    static UPopupListWindow* list = nullptr;
    return list;
}

// The list's scroll view: the only one among its descendants, else the list view itself.
UScrollView* findListScrollView(UView* listView)
{
    if (!listView)
        return nullptr;
    CmArray found;
    listView->collectViews("UScrollView", &found, true);
    if (found.getCount() == 1)
        return static_cast<UScrollView*>(found.at(0));
    return listView->isTypeOf("UScrollView") ? static_cast<UScrollView*>(listView) : nullptr;
}

} // namespace

UPopupListWindow::UPopupListWindow(UPopupListClient* client, uint32 style, UView* listView, const URect& frame,
                                   int32* row, int32* column, bool* chosen)
    : UPopupWindow(frame, style), scrollView(findListScrollView(listView)), client(client), rowResult(row),
      columnResult(column), chosen(chosen)
{
    if (UWindowShape* shape = client->getWindowShape())
        setWindowShape(shape);
    if (listView)
        addView(listView);
    *chosen = false;
    setFocusable(true);
    // Without a selection nothing is highlighted, whatever the caller's variables held.
    if (!client->getSelection(*rowResult, *columnResult))
        *rowResult = *columnResult = -1;
}

UPopupListWindow::~UPopupListWindow()
{
    if (currentPopupList() == this)
        currentPopupList() = nullptr;
}

UPopupListWindow* UPopupListWindow::getCurrentPopupList() { return currentPopupList(); }

UPoint UPopupListWindow::toListView(const UPoint& windowPoint) const
{
    UPoint p(windowPoint);
    if (UView* list = client->getListView())
        list->windowToLocal(p);
    return p;
}

bool UPopupListWindow::onMouseMove(const UPoint& where)
{
    UView* list = client->getListView();
    UPoint p = toListView(where);
    int32 row = -1, column = -1;
    // Outside the list, or where the client finds no entry, both values are -1, so leaving the
    // list removes the highlight. They are reset after a failed lookup in case the client has
    // written to them.
    if (list && list->hitTest(p) && !client->getCellAt(p, row, column))
        row = column = -1;
    if (row == *rowResult && column == *columnResult)
        return true;
    // The old entry is switched off before its values are overwritten: going from row 2 to row 3
    // in column 0 clears (2, 0) and then highlights (3, 0).
    if (*rowResult != -1 || *columnResult != -1)
        client->setHighlight(*rowResult, *columnResult, false);
    *rowResult = row;
    *columnResult = column;
    if (row != -1 || column != -1)
        client->setHighlight(row, column, true);
    return true;
}

bool UPopupListWindow::onMouseDown(const UPoint& where)
{
    UView* list = client->getListView();
    UPoint p = toListView(where);
    if (!list || !list->hitTest(p))
        return true;
    if (client->handleClick(p))
        return true;
    // A control inside the list gets the click through the list view, and the popup stays out of
    // tracking; a press elsewhere on the list starts a drag that may end in a choice.
    UView* deepest = list->findViewAt(p, true);
    if (deepest && deepest != list && deepest->isTypeOf("UControl"))
        return list->onMouseDown(p);
    trackMouse();
    return true;
}

int32 UPopupListWindow::scrollInterval(int32 distance)
{
    // At 25 pixels the division gives 2 and the interval is 5 * 15 = 75 ms; at 65 it is 15 ms, and
    // from 70 on the lower limit of 5 applies.
    const int32 interval = (7 - distance / 10) * 15;
    return interval < 5 ? 5 : interval;
}

void UPopupListWindow::scrollWhileOutside(const UPoint& mouse, bool& stepped, uint32& lastStep)
{
    UView* list = client->getListView();
    if (!scrollView || !list)
        return;
    const int32 y = toListView(mouse).v;
    const int32 height = list->getHeight();
    if (y >= 0 && y <= height)
        return;
    const int32 distance = y < 0 ? -y : y - height;
    const uint32 now = UInputSource::get().getTickCount();
    // The first step is taken without waiting. Subtracting unsigned tick counts gives the right
    // interval even when the counter wraps round.
    if (stepped && int32(now - lastStep) < scrollInterval(distance))
        return;
    int32 step = 1;
    // With a vertical unit below 2 a step of 1 would hardly move the list, so the scheme's row
    // height is used instead.
    if (scrollView->getVerticalUnit() < 2) {
        UScheme* scheme = list->getScheme();
        step = scheme ? scheme->getMetric(UScheme::kMetricListRowHeight) : 1;
    }
    scrollView->setVerticalPosition(scrollView->getVerticalPosition() + (y < 0 ? -step : step));
    stepped = true;
    lastStep = now;
}

void UPopupListWindow::trackMouse()
{
    // Messages processed in the loop may close and release the popup; this reference keeps the
    // object valid until the method returns.
    CmRef<UPopupListWindow> alive(this);
    UController* ui = UController::getInstance();
    bool stepped = false;
    uint32 lastStep = 0;
    // The press stays until the choice: the release's place decides it.
    UMousePress press(this);
    while (press.goesOn()) {
        UPoint mouse;
        getMousePosition(mouse);
        // Scrolling comes first, so the highlight then falls on the entry that has moved under the
        // mouse, even if the mouse stands still.
        scrollWhileOutside(mouse, stepped, lastStep);
        onMouseMove(mouse);
        if (ui) {
            UControllerServices* services = ui->getServices();
            services->processPendingMessages();
            if (services->isEscapePressed()) {
                *chosen = false;
                onDeactivated();
                return;
            }
        }
        if (!nativeWindow)
            return; // closed while the messages were processed
    }
    UPoint mouse;
    getMousePosition(mouse);
    UView* list = client->getListView();
    // A release outside the list chooses nothing and leaves the popup open.
    if (list && list->hitTest(toListView(mouse)))
        finish(true);
}

void UPopupListWindow::finish(bool choose)
{
    // Only a pair of -1 values counts as no entry, and then a requested choice is turned into a
    // dismissal.
    if (*rowResult == -1 && *columnResult == -1)
        choose = false;
    *chosen = choose;
    onDeactivated();
}

bool UPopupListWindow::onDeactivated()
{
    // Clearing the pointer is what ends the nested loop in popup. It happens before close, and a
    // later call closes only if a native window is still there.
    if (currentPopupList() == this)
        currentPopupList() = nullptr;
    if (nativeWindow)
        close();
    return true;
}

bool UPopupListWindow::offerKey(UView* view, const UKeyCode& key)
{
    if (view->onKeyDown(key))
        return true;
    for (int32 i = 0; i < view->countChildren(); ++i)
        if (offerKey(view->getChild(i), key))
            return true;
    return false;
}

bool UPopupListWindow::onKeyDown(UKeyCode key)
{
    if (key.keyCode == UKeyCode::kKeyEsc) {
        *chosen = false;
        onDeactivated();
        return true;
    }
    if (key.keyCode == UKeyCode::kKeyReturn) {
        // The client's selection overwrites the entry highlighted by the mouse, so Return chooses
        // the selection. Without one the popup stays open.
        if (client->getSelection(*rowResult, *columnResult))
            finish(true);
        return true;
    }
    UView* list = client->getListView();
    return list && offerKey(list, key);
}

bool UPopupListClient::popup(const UPoint& where, int32* row, int32* column, uint32 style)
{
    // On refusal the caller's row and column are left untouched.
    if (currentPopupList() || !listView || !row || !column)
        return false;
    URect bounds = listView->getFrame();
    bounds.offset(-bounds.left, -bounds.top);
    int32 width = std::max(bounds.getWidth(), getEntriesWidth());
    URect monitor;
    // A view 120 wide whose entries need 200 becomes 200 wide, but on a monitor 150 wide it gets
    // 150 - 16 = 134. The inner limit keeps the width at 1 or more.
    if (UDesktop::getNearestMonitorArea(where, monitor))
        width = std::min(width, std::max(1, monitor.getWidth() - 2 * UPopupListWindow::kMonitorMargin));
    bounds.right = bounds.left + width;
    listView->setFrame(bounds, false);
    URect area = bounds;
    area.offset(where.h, where.v);
    UDesktop::moveOntoNearestMonitor(where, area, UPopupListWindow::kMonitorMargin);
    UController* ui = UController::getInstance();
    if (ui)
        ui->clearEditFocusView(nullptr);
    bool chosen = false;
    listView->incRef(); // the popup takes this reference over
    UPopupListWindow* list = new UPopupListWindow(this, style, listView, area, row, column, &chosen);
    currentPopupList() = list;
    list->show();
    if (ui)
        ui->setFocusView(list);
    // The loop ends after the popup has closed, yet the list view must still be taken out of it;
    // this reference keeps it alive until the decRef below.
    list->incRef();
    list->runNestedLoop([] { return currentPopupList() != nullptr; });
    // The list view goes back to its owner before the popup is released.
    if (list->removeView(listView))
        listView->decRef();
    list->decRef();
    return chosen;
}
