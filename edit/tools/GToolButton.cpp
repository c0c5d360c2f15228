/*
 * Shows tools as buttons and gathers them in a popup at the mouse. A GToolButton follows its tool
 * as a dependent and, once it is switched on, offers the tool's options in a menu. GToolPopup
 * makes itself the target of its buttons: a button's value arrives in its update and leaves as a
 * "Select Tool" message with the tool's index, while a changed tool is handed to the controller
 * directly. Reference counts carry the lifetimes, because menus and clicks can let go of a button
 * or popup that is still running a method.
 */
#include "edit/tools/GToolButton.h"

#include "app/menus/UMenu.h"
#include "app/menus/UMenuItem.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "edit/controllers/GEditController.h"
#include "edit/tools/GTool.h"
#include "edit/tools/GToolSupport.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/windows/UDesktop.h"

CM_REGISTER_CLASS(GToolButton, 0);

namespace tool_button {

// Switch kind 2 (a two-state switch) acting on the press.
const int32 kToolButtonStyle = 0x102;

} // namespace tool_button

//------------------------------------------------------------------------------------------------------------
// GToolButton
//------------------------------------------------------------------------------------------------------------

GToolButton::GToolButton() : tool(nullptr) {}

GToolButton::GToolButton(const URect& frame, UBitmap* stateBitmap, GTool* buttonTool, int32 style, int32)
    : UIconSwitch(frame, stateBitmap, buttonTool ? buttonTool->getIcon() : nullptr, style | tool_button::kToolButtonStyle),
      tool(buttonTool)
{
    if (tool) {
        if (const char* title = tool->getTitle()) {
            setToolTip(title);
            setTitle(title);
        }
        // The button becomes a dependent only if the tool has options by now, and the destructor
        // repeats this test. Options must therefore be added before the button is created. The
        // direct call to update shows the current option's icon from the start.
        if (tool->countOptions() > 0) {
            tool->addDependent(this);
            update(tool, 1);
        }
    }
    if (value)
        value->setImmediateSignal(true);
}

GToolButton::GToolButton(const GToolButton& other) : UIconSwitch(other), tool(other.tool)
{
    if (tool) {
        // The destructor releases the tool, so a copy needs a reference of its own; the
        // constructor above takes over its creator's instead.
        tool->addRef();
        if (tool->countOptions() > 0)
            tool->addDependent(this);
    }
}

GToolButton::~GToolButton()
{
    if (tool) {
        // The button leaves the dependents before the release, which may be the last one and end
        // the tool.
        if (tool->countOptions() > 0)
            tool->removeDependent(this);
        tool->release();
    }
}

// A bitmap of 30 x 120 gives a button of 30 x 30.
void GToolButton::getButtonSize(UBitmap* stateBitmap, URect& out)
{
    if (stateBitmap)
        out.set(0, 0, stateBitmap->getWidth(), stateBitmap->getHeight() / 4);
    else
        out.set(0, 0, 30, 30);
}

void GToolButton::update(CmObject* subject, int32 changeCode)
{
    if (tool && subject == tool) {
        GToolOption* option = tool->getOptionAt(tool->getCurrentOptionIndex());
        // An option without an icon falls back to the tool's. The icon is set only when it differs
        // from the one shown.
        UBitmap* shown = option && option->getIcon() ? option->getIcon() : tool->getIcon();
        if (shown != getIcon())
            setIcon(shown);
        return;
    }
    UIconSwitch::update(subject, changeCode);
}

bool GToolButton::onMouseDown(const UPoint& where)
{
    // A value at its maximum means the switch is already on, so its tool is the selected one. In
    // the other cases the press works the switch as usual.
    if (!tool || !value || value->getValue() != value->getMax() || tool->countOptions() == 0)
        return UIconSwitch::onMouseDown(where);
    // Button and tool are held because the menu and the calls after it may drop the last outside
    // reference to either.
    CmRef<GToolButton> self(this);
    CmRef<GTool> held(tool);
    UPoint at(0, 0);
    // The button's top left corner in screen coordinates, moved down by its height, opens the menu
    // just below it.
    localToScreen(at);
    at.v += getHeight();
    CmRef<UMenu> menu = CmRef<UMenu>::adopt(new UMenu());
    const int32 current = tool->getCurrentOptionIndex();
    // Each item carries the option's index as its number, so the result of popup can go straight
    // to selectOptionAt.
    for (int32 i = 0; i < tool->countOptions(); ++i)
        menu->addItem(tool->getOptionAt(i)->getTitle().text(), i, nullptr, nullptr,
                      i == current ? uint32(UMenuItem::kChecked) : 0);
    const int32 chosen = menu->popup(at, -1);
    menu = nullptr;
    // A negative result means nothing was chosen; choosing the checked option again changes
    // nothing either.
    if (chosen < 0 || chosen == tool->getCurrentOptionIndex())
        return true;
    tool->selectOptionAt(chosen);
    // A button whose value has no target reports to the target of its parent control's value, if
    // there is one. A GToolPopup that gets this call passes the tool on to its controller.
    CmObject* target = value->getTarget();
    if (!target)
        if (UControl* parentControl = cmCast<UControl>(getParent()))
            if (UValue* parentValue = parentControl->getValueObject())
                target = parentValue->getTarget();
    if (target)
        target->update(tool, 1);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// GToolPopup
//------------------------------------------------------------------------------------------------------------

GToolPopup::GToolPopup(GEditController* editController, bool clickThroughRelease)
    : UPopupWindow(URect(0, 0, 1, 1), 0x10000200), controller(editController), clickThrough(clickThroughRelease),
      columns(0)
{
    setStyle(getStyle() | 0x200);
    UBitmap* stateBitmap = edit_tools::skinBitmap("bmOnOffButtonToolBox");
    // Without the bitmap or the controller the popup stays without buttons, with 0 columns, and is
    // not shown.
    if (!stateBitmap || !controller)
        return;
    // Buttons for the shown tools; each is tagged with its tool's position in the list with hidden tools,
    // the index that selects it.
    CmLinkedList tools;
    controller->collectTools(tools, true);
    // The cells have the buttons' size, so that neighbours meet without overlapping.
    URect cell;
    GToolButton::getButtonSize(stateBitmap, cell);
    int32 count = 0;
    for (int32 i = 0; i < tools.getCount(); ++i)
        if (!static_cast<GTool*>(tools.at(i))->hasFlag(GTool::kHidden))
            ++count;
    // Two rows are aimed at, with at least four columns: 11 tools give 6 columns in rows of 6 and
    // 5, and 5 tools give 4 columns in rows of 4 and 1.
    columns = (count + 1) / 2;
    if (columns < 4)
        columns = 4;
    int32 inRow = 0;
    for (int32 i = 0; i < tools.getCount(); ++i) {
        GTool* tool = static_cast<GTool*>(tools.at(i));
        if (tool->hasFlag(GTool::kHidden))
            continue;
        // The button takes over this reference and releases it in its destructor.
        tool->addRef();
        GToolButton* button = new GToolButton(cell, stateBitmap, tool, 0, 0);
        button->setTarget(this, i);
        addView(button);
        if (++inRow == columns) {
            inRow = 0;
            // Back to the left edge and one cell down. The offsets only move the cell, so its size
            // still holds when the popup is placed below.
            cell.offset(-cell.left, cell.getHeight());
        } else {
            cell.offset(cell.getWidth(), 0);
        }
    }
    sizeToFit(0, 0);
    UPoint at = UController::getMousePosition();
    // Half a cell up and left puts the mouse on the middle of the first button: with cells of 30 x
    // 30 and the mouse at (200, 100), the popup starts at (185, 85). Near a screen edge moveInside
    // shifts it.
    const int32 half = cell.getWidth() / 2;
    at.h -= half;
    at.v -= half;
    URect placed(at.h, at.v, at.h + frame.getWidth(), at.v + frame.getHeight());
    placed.moveInside(UDesktop::getScreenRect());
    setFrame(placed);
    if (UController* ui = UController::getInstance())
        ui->setCursor(UCursor::getCursor(UCursor::kArrow), this);
    show();
}

GToolPopup::GToolPopup(const GToolPopup& other)
    : UPopupWindow(other), controller(other.controller), clickThrough(other.clickThrough), columns(other.columns)
{
}

void GToolPopup::update(CmObject* subject, int32 changeCode)
{
    if (!controller || changeCode != 1 || !subject)
        return;
    if (UValue* button = cmCast<UValue>(subject)) {
        FMessage* message = new FMessage("Select Tool");
        // The tag is the position that the constructor gave the button, counted with the hidden
        // tools, so the controller must count them too.
        message->setInt("Index", button->getTag());
        FMessenger::instance()->post(controller, message, false);
    } else if (subject->isTypeOf("GTool")) {
        controller->update(subject, 1);
    }
}

// With inside false every child loses the active look, wherever the point lies.
void GToolPopup::trackActive(const UPoint& where, bool inside)
{
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        child->setActiveState(inside && child->getFrame().pointInside(where));
    }
}

bool GToolPopup::onMouseMove(const UPoint& where)
{
    trackActive(where, true);
    return true;
}

bool GToolPopup::onMouseEnter(const UPoint& where)
{
    trackActive(where, true);
    return true;
}

bool GToolPopup::onMouseLeave(const UPoint& where)
{
    trackActive(where, false);
    return true;
}

bool GToolPopup::onMouseUp(const UPoint& where)
{
    // With clickThrough the release of the mouse acts as a press on whatever lies under it, so a
    // tool can be picked in one movement.
    if (clickThrough) {
        addRef();
        UView::onMouseDown(where);
        // The reference added above keeps the popup alive during the press. If it is the only one
        // left, the popup was let go meanwhile: the release ends it, and no member may be touched
        // afterwards, so close is skipped.
        if (getRefCount() == 1) {
            release();
            return true;
        }
        release();
    }
    close();
    return true;
}
