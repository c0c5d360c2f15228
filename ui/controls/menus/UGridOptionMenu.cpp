#include "ui/controls/menus/UGridOptionMenu.h"

#include "core/CmRef.h"
#include "ui/controls/menus/UGridPopupView.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/windows/UPopupWindow.h"

UGridOptionMenu::UGridOptionMenu(const URect& frame, const char* title, UGridPopupView* gridView, UValue* value)
    : UOptionMenu(frame, kSizeDisplay, value, title, 0), grid(gridView)
{
    this->value->setMin(0);
    this->value->setMax(grid ? grid->getCellCount() - 1 : -1);
}

UGridOptionMenu::UGridOptionMenu(const UGridOptionMenu& other) : UOptionMenu(other), grid(other.grid)
{
    if (grid)
        grid->incRef();
}

UGridOptionMenu::~UGridOptionMenu()
{
    if (grid)
        grid->decRef();
}

bool UGridOptionMenu::onMouseDown(const UPoint&)
{
    if (!grid || !value->isEnabled())
        return true;
    CmRef<UGridOptionMenu> holdSelf(this);
    UPoint where(0, kGridTop);
    localToScreen(where);
    const int32 chosen = trackGrid(grid, where);
    if (chosen >= 0)
        value->setIntValue(chosen);
    return true;
}

int32 UGridOptionMenu::trackGrid(UGridPopupView* grid, const UPoint& where)
{
    const int32 buttons = UView::getMouseButtons();
    CmRef<UGridPopupView> holdGrid(grid);
    URect area(0, 0, grid->getWidth(), grid->getHeight());
    area.offset(where.h, where.v);
    area.moveInside(UDesktop::getScreenRect());
    grid->setFrame(URect(0, 0, area.getWidth(), area.getHeight()), false);
    grid->setHighlighted(-1);

    // The popup holds itself while open; this reference keeps the object until the end.
    UPopupWindow* popup = new UPopupWindow(area, 0);
    CmRef<UPopupWindow> holdPopup(popup);
    popup->setBackground(UBrush(UColor(UColor::kWhite)));
    grid->incRef(); // the popup's reference
    popup->addView(grid);
    popup->show();

    UInputSource::get().sleep(kTrackingDelay);
    // A press that opened the grid chooses at its release, wherever that happens.
    UMousePress press(buttons != 0 ? popup : nullptr);
    // Without a button held the grid follows the pointer until a button goes down; a press follows its
    // input to the release, whose place chooses.
    while ((buttons == 0 ? UView::getMouseButtons() == 0 : press.goesOn()) && UMousePress::trackingStep()) {
        UPoint mouse;
        grid->getMousePosition(mouse);
        grid->setHighlighted(grid->getLayout().findCell(mouse));
    }
    const int32 chosen = grid->getHighlighted();
    grid->setHighlighted(-1);

    popup->hide();
    if (popup->removeView(grid))
        grid->decRef();
    popup->close();
    if (UController* controller = UController::getInstance())
        controller->flushMessages();
    return chosen;
}
