/*
 * Shows a value as text with an arrow and lets a press choose a new value from a popup.
 * onMouseDown takes one of three routes: the menu of a menu value, a string list, or choices
 * listed from the value's range. A choice is set between beginEdit and endEdit, after a row or
 * index has been turned back into a value where the route needs it. The popup calls return their
 * choice only after the person has made it, so the code holds references to what it touches
 * afterwards. The kPressed bit spans that time and selects the arrow's look.
 */
#include "ui/controls/menus/UOptionMenu.h"

#include "core/CmRef.h"
#include "app/menus/UMenu.h"
#include "app/menus/UNativeMenu.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UControlLook.h"
#include "ui/controls/values/UMenuValue.h"
#include "ui/controls/values/UValueProxy.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UMatrixPopupClient.h"
#include "ui/views/tables/UStringList.h"

#include <windows.h>

// popupList asks a menu value for this interface; a value that answers shows its own popup in
// place of the list.
CM_DEFINE_IID(UMenuPopupInterface, 0xE6D7CD01, 0xFD384476, 0x9EEBF970, 0x5C05E337);

namespace {

// Being local to the function, the static exists from its first use, whatever the order in which
// other statics start. While it is empty, popupChoices uses the native menu.
UOptionMenu::ChoicePopup& optionMenuChoicePopup()
{
    static UOptionMenu::ChoicePopup popup;
    return popup;
}

// The system's menu metrics, read once: the height of an entry, of a separator and of the work area.
struct MenuMetrics
{
    int32 itemHeight = 0;
    int32 separatorHeight = 0;
    int32 areaHeight = 0;
};

const MenuMetrics& systemMenuMetrics()
{
    static MenuMetrics metrics;
    static bool measured = false;
    if (measured)
        return metrics;
    // Set before measuring, so a failed measurement is not repeated; the fallbacks below then stay
    // in force.
    measured = true;
    NONCLIENTMETRICSA nonClient = {};
    nonClient.cbSize = sizeof(nonClient);
    int32 menuHeight = GetSystemMetrics(SM_CYMENU);
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(nonClient), &nonClient, 0)) {
        menuHeight = nonClient.iMenuHeight;
        if (HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr)) {
            HFONT font = CreateFontIndirectA(&nonClient.lfMenuFont);
            HGDIOBJ previous = font ? SelectObject(display, font) : nullptr;
            TEXTMETRICA text = {};
            if (GetTextMetricsA(display, &text)) {
                const int32 leading = text.tmInternalLeading + text.tmExternalLeading;
                // A font of height 15 with an internal leading of 3 and no external leading gives
                // 15 + 3 + 2 = 20; without any leading it gives 15 + 3 = 18.
                metrics.itemHeight = text.tmInternalLeading || text.tmExternalLeading ? text.tmHeight + leading + 2
                                                                                       : text.tmHeight + 3;
            }
            // The font has to leave the device context first, since DeleteObject does not delete a
            // selected one.
            if (previous)
                SelectObject(display, previous);
            if (font)
                DeleteObject(font);
            DeleteDC(display);
        }
    }
    // Still 0 when the font could not be measured; the system's menu height then serves for an
    // entry.
    if (metrics.itemHeight <= 0)
        metrics.itemHeight = menuHeight;
    metrics.separatorHeight = menuHeight / 2;
    RECT work;
    metrics.areaHeight = SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) ? int32(work.bottom - work.top)
                                                                             : GetSystemMetrics(SM_CYSCREEN);
    return metrics;
}

// The native popup menu of the choices; the chosen index or -1.
int32 optionMenuNativePopup(const UPoint& where, const UChoiceList& choices)
{
    HMENU menu = UOptionMenu::createNativeChoiceMenu(choices);
    if (!menu)
        return -1;
    UController* controller = UController::getInstance();
    HWND owner = controller ? controller->getFrameWindow() : nullptr;
    // TrackPopupMenu needs an owner window, so the thread's active window stands in when no frame
    // window is known.
    if (!owner)
        owner = GetActiveWindow();
    // With TPM_RETURNCMD the call returns the chosen item's identifier, or 0 when nothing was
    // chosen. Identifiers are index + 1, so 3 means choice 2 and 0 stays free for a dismissed
    // menu.
    const int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, where.h, where.v, 0,
                                          owner, nullptr));
    DestroyMenu(menu);
    return chosen > 0 ? chosen - 1 : -1;
}

// A range whose values may each become a choice: at least one, at most kMaxRangeChoices.
bool optionMenuRangeListable(const UValue* value)
{
    const int64 span = value->getSpan() + 1;
    return span >= 1 && span <= UOptionMenu::kMaxRangeChoices;
}

// A choice a person can make: inside the list, no separator, enabled.
bool isChoosable(const UChoiceList& choices, int32 chosen)
{
    return chosen >= 0 && chosen < int32(choices.size()) && !choices[chosen].separator && choices[chosen].enabled;
}

// The arrow strokes of the four directions, offsets from the centre: three pairs of points each.
const int8 kOptionMenuArrowStrokes[4][12] = {
    {-1, 0, -1, -1, 0, -2, 0, 1, 1, -3, 1, 2},
    {-1, -3, -1, 2, 0, -2, 0, 1, 1, -1, 1, 0},
    {-3, 1, 2, 1, -2, 0, 1, 0, -1, -1, 0, -1},
    {-2, -1, 3, -1, -1, 0, 2, 0, 0, 1, 1, 1},
};

// The one font that the option menus' getTextFont fills.
UFont& optionMenuSharedFont()
{
    // Never deleted, so references to it stay valid until the process ends.
    static UFont* shared = new UFont();
    return *shared;
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// Choices
//------------------------------------------------------------------------------------------------------------

UOptionMenu::ChoicePopup UOptionMenu::setChoicePopup(ChoicePopup popup)
{
    // The caller gets the previous function back and can pass it in again to restore it; an empty
    // one brings back the native menu.
    ChoicePopup previous = optionMenuChoicePopup();
    optionMenuChoicePopup() = popup;
    return previous;
}

// Adds up heights and starts a new column at the first entry that finds the sum above the area's
// height. With entries of 20 and an area of 100 the sum is 100 before entry 5, which stays, and
// 120 before entry 6, which breaks and restarts the sum at 0. Each flag is written afresh, so a
// list can be marked again.
void UOptionMenu::markColumnBreaks(UChoiceList& choices, int32 itemHeight, int32 separatorHeight, int32 areaHeight)
{
    int32 height = 0;
    for (size_t i = 0; i < choices.size(); ++i) {
        UChoiceEntry& entry = choices[i];
        entry.columnBreak = i > 0 && height > areaHeight;
        if (entry.columnBreak)
            height = 0;
        height += entry.separator ? separatorHeight : itemHeight;
    }
}

int32 UOptionMenu::popupChoices(const UPoint& where, UChoiceList& choices, bool menuBreak)
{
    // Breaks are marked before either popup runs, so a replacement set by setChoicePopup sees them
    // too.
    if (menuBreak) {
        const MenuMetrics& metrics = systemMenuMetrics();
        markColumnBreaks(choices, metrics.itemHeight, metrics.separatorHeight, metrics.areaHeight);
    }
    if (optionMenuChoicePopup())
        return optionMenuChoicePopup()(where, choices);
    return optionMenuNativePopup(where, choices);
}

// The caller destroys the menu. Separators have no identifier of their own but still use up an
// index, so identifier - 1 is the position in the list even behind a separator.
HMENU UOptionMenu::createNativeChoiceMenu(const UChoiceList& choices)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    for (size_t i = 0; i < choices.size(); ++i) {
        const UChoiceEntry& entry = choices[i];
        const UINT breakFlag = entry.columnBreak ? MF_MENUBARBREAK : 0;
        if (entry.separator)
            AppendMenuA(menu, MF_SEPARATOR | breakFlag, 0, nullptr);
        else
            AppendMenuA(menu,
                        MF_STRING | breakFlag | (entry.checked ? MF_CHECKED : 0) | (entry.enabled ? 0 : MF_GRAYED),
                        UINT_PTR(i + 1), getNativeMenuTitle(entry.title.text()).text());
    }
    return menu;
}

// Lists each value from minimum to maximum, so position p stands for minimum + p; callers rely on
// this to turn a chosen index back into a value. A range that is empty or longer than
// kMaxRangeChoices gives an empty list.
UChoiceList UOptionMenu::buildChoicesFromValue(UValue* value, bool noCheck)
{
    UChoiceList choices;
    if (!optionMenuRangeListable(value))
        return choices;
    const int32 current = value->getValue();
    for (int32 i = value->getMin(); i <= value->getMax(); ++i) {
        UChoiceEntry entry;
        value->getStringForValue(i, entry.title);
        entry.tag = i;
        entry.checked = !noCheck && i == current;
        choices.push_back(entry);
        // With INT32_MAX as the maximum the loop condition could never fail and ++i would
        // overflow, so the loop ends here.
        if (i == INT32_MAX)
            break;
    }
    return choices;
}

// The items carry the value itself as their tag, not their position: a range of 5..7 gives the
// tags 5, 6 and 7. A null value or a range that cannot be listed gives an empty menu, not null.
// The new menu belongs to the caller.
UMenu* UOptionMenu::buildMenuFromValue(UValue* value, CmObject* target, bool menuBreak, bool noCheck)
{
    UMenu* menu = new UMenu("", UMenuItem::kFixedMnemonic);
    menu->setFlag(kMenuFlagBreak, menuBreak);
    if (!value)
        return menu;
    for (const UChoiceEntry& entry : buildChoicesFromValue(value, noCheck)) {
        UMenuItem* item = menu->addItem(entry.title.text(), entry.tag, target);
        if (item && entry.checked)
            item->setChecked(true);
    }
    return menu;
}

// Finds the item that stands for the value, by tag or by position as the menu value works.
// preselectedTag is written only when a tag is found; otherwise it keeps what the caller put
// there, so callers start it at kNoDefaultTag.
UMenuItem* UOptionMenu::findCurrentItem(UMenuValue& menuValue, int32& preselectedTag)
{
    UMenu* menu = menuValue.getMenu();
    if (!menu)
        return nullptr;
    if (!menuValue.isByTag())
        return menu->getItemAt(menuValue.getValue());
    UMenuItem* item = menu->findItemByTag(menuValue.getValue());
    if (item)
        preselectedTag = item->getTag();
    return item;
}

// Does the work of a press without a control. The value's own menu pops up if it has items after
// buildEntries; otherwise the range is listed as choices. A null value, a dismissed popup, or a
// separator or disabled entry in the choices sets nothing and gives -1.
int32 UOptionMenu::popupValueMenu(const UPoint& where, UValue* value, bool menuBreak, bool noCheck)
{
    if (!value)
        return -1;
    // Running the popup or setting the value can lead to code that drops the last outside
    // reference; this one keeps the value until the return.
    CmRef<UValue> hold(value);
    CmRef<UMenuValue> menuValue(cmCast<UMenuValue>(value));
    CmRef<UMenu> menu;
    if (menuValue) {
        menuValue->buildEntries();
        if (menuValue->getMenu() && menuValue->getMenu()->getItemCount() > 0)
            menu = menuValue->getMenu();
    }
    if (!menu) {
        if (menuValue)
            menuValue->clearEntries();
        UChoiceList choices = buildChoicesFromValue(value, noCheck);
        const int32 chosen = popupChoices(where, choices, menuBreak);
        if (!isChoosable(choices, chosen))
            return -1;
        // Choice 2 of a range that starts at 5 sets 7.
        const int32 set = chosen + value->getMin();
        value->beginEdit();
        value->setIntValue(set);
        value->endEdit();
        return set;
    }
    int32 preselectedTag = UMenu::kNoDefaultTag;
    UMenuItem* current = findCurrentItem(*menuValue, preselectedTag);
    if (current && !noCheck)
        current->setChecked(true);
    int32 tag = 0;
    const int32 chosen = menu->popup(where, -1, &tag, preselectedTag);
    menuValue->clearEntries();
    int32 answer = -1;
    if (chosen >= 0) {
        const bool byTag = menuValue->isByTag();
        answer = byTag ? chosen : chosen + value->getMin();
        value->beginEdit();
        value->setIntValue(byTag ? tag : answer);
        value->endEdit();
    }
    menuValue->clearEntries();
    return answer;
}

//------------------------------------------------------------------------------------------------------------
// UOptionMenu
//------------------------------------------------------------------------------------------------------------

UOptionMenu::UOptionMenu() { alignment = kAlignLeft; }

// Only a control with a title and without kNoTitle takes the focus, which matches drawFocus
// marking the title. Its width is then fitted as well, unless kSizeDisplay keeps the given frame.
UOptionMenu::UOptionMenu(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth)
    : UTextDisplay(frame, style, value, title, fieldWidth)
{
    alignment = kAlignLeft;
    syncSize();
    if (!this->title.isEmpty() && !hasStyle(kNoTitle)) {
        setFocusable(true);
        if (!hasStyle(kSizeDisplay))
            sizeToFit();
    }
}

// Wraps the menu in a menu value and delegates. The temporary reference ends when the delegated
// constructor returns, so the control must hold its own by then, and the body can already reach
// the menu through the value.
UOptionMenu::UOptionMenu(const URect& frame, int32 style, UMenu* menu, const char* title, int32 fieldWidth, bool byTag)
    : UOptionMenu(frame, style, CmRef<UValue>::adopt(new UMenuValue(menu, byTag)).get(), title, fieldWidth)
{
    if (hasStyle(kMenuBreak))
        if (UMenu* own = getMenu())
            own->setFlag(kMenuFlagBreak, true);
    syncSize();
}

UOptionMenu::UOptionMenu(const UOptionMenu& other) : UTextDisplay(other), popupRect(other.popupRect) {}

// Looks through a proxy to the value it finally stands for, so a control bound to a proxy still
// finds its menu. Null means the value has no menu, and callers then list its range.
UMenuValue* UOptionMenu::getMenuValue() const
{
    if (UMenuValue* menuValue = cmCast<UMenuValue>(value))
        return menuValue;
    if (UValueProxy* proxy = cmCast<UValueProxy>(value))
        return cmCast<UMenuValue>(proxy->getInnermostValue());
    return nullptr;
}

UMenu* UOptionMenu::getMenu() const
{
    UMenuValue* menuValue = getMenuValue();
    return menuValue ? menuValue->getMenu() : nullptr;
}

// The menu gets a new value that works by position, not by tag, and takes over the old value's
// target and tag so that the same receiver is told of choices.
void UOptionMenu::setMenu(UMenu* menu)
{
    CmRef<UMenuValue> menuValue = CmRef<UMenuValue>::adopt(new UMenuValue(menu, false));
    if (value) {
        // A target the old value owns is released with it: the new value holds a reference of its own.
        CmObject* target = value->getTarget();
        const bool owned = value->ownsTarget() && target;
        if (owned)
            target->incRef();
        menuValue->setTarget(target, value->getTag(), owned);
    }
    setValueObject(menuValue.get());
}

// Sets the text area. The base class computes it and the arrow strip is then cut from its right,
// where drawArrowButton puts the button. The styles tested first keep the whole frame instead; a
// rollover arrow is laid over the text area's right end.
void UOptionMenu::syncSize()
{
    if (hasStyle(kRollover | kInvisible)) {
        size.set(0, 0, frame.getWidth(), frame.getHeight());
        return;
    }
    UTextDisplay::syncSize();
    if (!hasStyle(kNoDropDown))
        size.right -= arrowWidth();
}

// Fits the width to field, title and arrow; the two arguments are ignored. If the arrow is 12
// wide, a field of 60 and a title of 40 give 60 + 40 + 4 + 12 = 116, and a border metric of 2 adds
// 4 to make 120.
void UOptionMenu::sizeToFit(int32, int32)
{
    if (title.isEmpty() || hasStyle(kCommandMenu))
        return;
    syncSize();
    const UFont& titleFont =
        UControlLook::getScheme(this).getFont(isLed() ? UScheme::kFontSmallLabel : UScheme::kFontLabel);
    // Without a given field width the current text area counts, so syncSize has to run first.
    const int32 field = fieldWidth > 0 ? fieldWidth : size.getWidth();
    int32 wanted = field + UDrawPort::measureStringWidth(titleFont, title.text()) + 4 + arrowWidth();
    if (hasStyle(kBorder))
        wanted += isLed() ? 1 : 2 * borderMetric();
    if (wanted == frame.getWidth())
        return;
    URect fitted(frame);
    fitted.right = fitted.left + wanted;
    // The parent does the resizing when there is one; before the control is attached the frame is
    // set directly.
    if (parent)
        parent->resizeChild(this, fitted, isVisible());
    else
        setFrame(fitted, false);
}

// Frame, arrow and title are painted in the parent's coordinates, so after a resize the whole
// frame is invalidated there, not just the text area.
bool UOptionMenu::sizeChanged(const URect& oldSize)
{
    UView::sizeChanged(oldSize);
    if (oldSize != size) {
        syncSize();
        if (parent)
            parent->invalidateRect(frame);
    }
    return true;
}

// A command menu shows its menu's title, or the control's own title without a menu, since the
// value then names no current choice to display.
CmCString& UOptionMenu::getDisplayText(CmCString& out) const
{
    if (hasStyle(kCommandMenu)) {
        const UMenu* menu = getMenu();
        out = menu ? menu->getTitle() : title;
        return out;
    }
    return UTextDisplay::getDisplayText(out);
}

// The rollover branch returns a reference to the one font shared by all option menus. The next
// call on any of them overwrites it, so use the result before asking again.
const UFont& UOptionMenu::getTextFont() const
{
    if (!hasStyle(kRollover) || (isMouseOver() && !hasStyle(kTransparent)))
        return UTextDisplay::getTextFont();
    UFont& shared = optionMenuSharedFont();
    UScheme& scheme = UControlLook::getScheme(this);
    shared = (ownResources & kOwnFont) ? font : scheme.getFont(UScheme::kFontLabel);
    // A font the control owns keeps its colour while the value is enabled; a disabled value gets
    // the inactive colour in both cases.
    if (value->isEnabled()) {
        if (!(ownResources & kOwnFont))
            shared.setColor(scheme.getColor(UScheme::kColorLabelColor));
    } else {
        shared.setColor(scheme.getColor(UScheme::kColorLabelColorInactive));
    }
    shared.setMode(0);
    return shared;
}

// Turns the wheel into steps of the value. Wheel messages that may not change anything are still
// answered with 1 and so do not reach the base class.
int32 UOptionMenu::handleMessage(FMessage& message)
{
    if (!message.isNamed("Wheel"))
        return UTextDisplay::handleMessage(message);
    if (message.getInt("Axis") == 2 || !value->isEnabled() || hasStyle(kCommandMenu))
        return 1;
    int64 direction = message.getInt("Distance");
    // Outside the reversed mode a positive distance moves towards lower values: a distance of 1
    // becomes -1 and decrements.
    if (value->getMode() != UValue::kModeReversedRange)
        direction = -direction;
    CmRef<UOptionMenu> holdSelf(this);
    CmRef<UWindow> holdWindow(getWindow());
    // The second pass runs only when the first step landed on a separator's text, and then steps
    // once more the same way.
    for (int32 step = 0; step < 2; ++step) {
        if (direction >= 0)
            value->increment();
        else
            value->decrement();
        CmCString text;
        value->toString(text);
        if (text.compare(UMenuValue::kSeparator, kCaseSensitive) != 0)
            break;
    }
    return 1;
}

// Moves the value by key without opening the popup. Keys with modifiers and keys not listed give
// false, which leaves them to others.
bool UOptionMenu::onKeyDown(UKeyCode key)
{
    if (hasStyle(kCommandMenu) || !value->isEnabled() || key.modifiers != 0)
        return false;
    const int32 current = value->getValue();
    int32 next;
    switch (key.keyCode) {
    case UKeyCode::kKeyEnd:
        next = value->getMax();
        break;
    case UKeyCode::kKeyHome:
        next = value->getMin();
        break;
    case UKeyCode::kKeyUp:
    case UKeyCode::kKeyPageUp:
    case UKeyCode::kKeyPadMinus:
        // Compared before subtracting, so the step stays in the range and cannot overflow at its
        // lower end.
        next = current > value->getMin() ? current - 1 : value->getMin();
        break;
    case UKeyCode::kKeyDown:
    case UKeyCode::kKeyPageDown:
    case UKeyCode::kKeyPadPlus:
        next = current < value->getMax() ? current + 1 : value->getMax();
        break;
    default:
        return false;
    }
    // At the end of the range the key counts as handled, but the value is not set again.
    if (next != current)
        value->setIntValue(next);
    return true;
}

bool UOptionMenu::onMouseEnter(const UPoint&)
{
    if (!hasStyle(kRollover))
        return false;
    setMouseOver(true);
    invalidate();
    return true;
}

bool UOptionMenu::onMouseLeave(const UPoint&)
{
    if (hasStyle(kRollover)) {
        setMouseOver(false);
        invalidate();
    }
    return true;
}

// A rollover control answers false and leaves the press to the normal route. Otherwise the press
// opens the popup from here; the point does not matter, because onMouseDown places the popup from
// the frame.
bool UOptionMenu::onMouseDownInFrame(const UPoint& where)
{
    if (hasStyle(kRollover))
        return false;
    if (!value->isEnabled())
        return true;
    onMouseDown(where);
    return true;
}

// Repaints at once because the popup call that follows does not return until it closes. With
// deferred drawing an invalidation has to do. The port on the parent is closed by its block before
// draw opens another on this view.
void UOptionMenu::showPressedLook()
{
    if (hasStyle(kNoDropDown) || (hasStyle(kTransparent) && !hasStyle(kRollover)) || !parent)
        return;
    if (isDrawingDeferred()) {
        parent->invalidateRect(frame);
        return;
    }
    {
        UDrawPort port(parent);
        drawArrowButton(port);
    }
    URect local;
    draw(getLocalRect(local));
}

// Opens the popup at the frame's lower left corner and returns true in every case, so a press on a
// disabled control is consumed too.
bool UOptionMenu::onMouseDown(const UPoint&)
{
    if (!value->isEnabled())
        return true;
    // Setting the value can reach a target that removes this control or closes its window, yet
    // members are used until the last line.
    CmRef<UOptionMenu> holdSelf(this);
    CmRef<UWindow> holdWindow(getWindow());
    UPoint where(0, frame.getHeight());
    localToScreen(where);
    ownResources |= kPressed;
    showPressedLook();

    CmRef<UMenuValue> menuValue(getMenuValue());
    const bool command = hasStyle(kCommandMenu);
    const bool menuBreak = hasStyle(kMenuBreak);
    // Sends a kPopupSelect control past its menu to the list branch below.
    const bool listFirst = hasStyle(kPopupSelect) && !hasStyle(kCommandMenu | kUpdateEnabled);
    if (menuValue && menuValue->getMenu() && !listFirst) {
        menuValue->buildEntries();
        CmRef<UMenu> menu(menuValue->getMenu());
        if (menuBreak)
            menu->setFlag(kMenuFlagBreak, true);
        if (hasStyle(kUpdateEnabled))
            menu->canSelect();
        int32 preselectedTag = UMenu::kNoDefaultTag;
        UMenuItem* current = nullptr;
        if (!command) {
            // The range has to match the freshly built entries before the current item is looked
            // up.
            menuValue->getMenuInterface()->updateRange();
            current = findCurrentItem(*menuValue, preselectedTag);
            if (current)
                current->setChecked(true);
        }
        // The check mark is taken off after the popup has run, so the item must outlive it even if
        // the menu's entries change meanwhile.
        CmRef<UMenuItem> holdCurrent(current);
        int32 tag = 0;
        const int32 chosen = menu->popup(where, -1, &tag, preselectedTag);
        if (current)
            current->setChecked(false);
        if (chosen >= 0) {
            value->beginEdit();
            value->setIntValue(menuValue->isByTag() ? tag : chosen);
            value->endEdit();
        }
        menuValue->clearEntries();
    } else if (hasStyle(kPopupSelect)) {
        popupList(menuValue.get());
    } else {
        CmRef<CmObject> holdTarget(value->getTarget());
        // Read before the popup opens, so the chosen index is counted from the minimum the list
        // was built with.
        const int32 minimum = value->getMin();
        const int32 current = value->getValue();
        UChoiceList choices = buildChoicesFromValue(value, command);
        const int32 chosen = popupChoices(where, choices, menuBreak);
        // Choosing the current entry again does nothing in a normal menu, but a command menu sets
        // the value even then, since a command may be repeated.
        if (isChoosable(choices, chosen) && (command || chosen + minimum != current)) {
            value->beginEdit();
            value->setIntValue(chosen + minimum);
            value->endEdit();
        }
    }

    ownResources &= ~kPressed;
    // A rollover control the mouse has left needs no released arrow, because it shows one only
    // under the mouse.
    if (!hasStyle(kRollover) || isMouseOver())
        showPressedLook();
    return true;
}

// Fills the list and returns the value behind each row. The table is needed because tags need not
// follow the rows: items tagged 7 and 3 give rows 0 and 1 the values 7 and 3. A menu value that
// works by position goes through the range like a plain value, and a range that cannot be listed
// leaves both list and table empty.
std::vector<int32> UOptionMenu::fillList(UStringList& list, UMenuValue* menuValue) const
{
    std::vector<int32> rowValues;
    const int32 current = value->getValue();
    int32 currentRow = -1;
    UMenu* menu = menuValue ? menuValue->getMenu() : nullptr;
    if (menu && menuValue->isByTag()) {
        for (int32 i = 0; i < menu->getItemCount(); ++i) {
            const UMenuItem* item = menu->getItemAt(i);
            list.appendString(item->getTitle().text() ? item->getTitle().text() : "");
            rowValues.push_back(item->getTag());
            if (rowValues.back() == current)
                currentRow = i;
        }
    } else if (optionMenuRangeListable(value)) {
        CmCString text;
        for (int32 v = value->getMin(); v <= value->getMax(); ++v) {
            value->getStringForValue(v, text);
            list.appendString(text.text() ? text.text() : "");
            if (v == current)
                currentRow = int32(rowValues.size());
            rowValues.push_back(v);
            if (v == INT32_MAX)
                break;
        }
    }
    // A current value that matches no row leaves the list without a selection.
    if (currentRow >= 0) {
        list.selectRow(currentRow);
        list.showCurrentRow(0, currentRow);
    }
    return rowValues;
}

// Lets the person pick a row of a string list and sets the value that fillList noted for it. A
// menu value that offers UMenuPopupInterface handles the popup instead, and then nothing is set
// here.
void UOptionMenu::popupList(UMenuValue* menuValue)
{
    if (menuValue) {
        void* custom = nullptr;
        if (menuValue->queryInterface(UMenuPopupInterface::iid.bytes(), &custom) == kResultOk && custom) {
            UPoint where(0, frame.getHeight());
            localToScreen(where);
            UMenuPopupInterface* popup = static_cast<UMenuPopupInterface*>(custom);
            popup->showPopup(where);
            // Gives back the reference that queryInterface handed out.
            popup->release();
            return;
        }
        // Done before fillList, which reads the minimum and maximum.
        menuValue->updateRange();
    }
    // popupRect comes first, then the field width, then the frame. The scroll bar's width is added
    // to the list below, so the rows keep this width beside it.
    const int32 width = popupRect.getWidth() > 0 ? popupRect.getWidth()
                        : fieldWidth > 0         ? fieldWidth
                                                 : frame.getWidth();
    const int32 height = popupRect.getHeight() > 0 ? popupRect.getHeight() : int32(kListPopupHeight);
    const int32 scrollBar = UControlLook::getScheme(this).getMetric(UScheme::kMetricScrollBarWidth);
    CmRef<UStringList> list =
        CmRef<UStringList>::adopt(new UStringList(URect(0, 0, width + scrollBar, height), kListPopupStyle, 0, nullptr));
    const std::vector<int32> rowValues = fillList(*list, menuValue);

    // The list opens below the text area, moved by popupRect's corner: a rectangle with left 4 and
    // top 2 shifts it by 4 and 2.
    UPoint where(0, size.getHeight());
    localToScreen(where);
    where.h += popupRect.left;
    where.v += popupRect.top;
    UMatrixPopupClient client(list.get());
    int32 row = -1;
    int32 column = -1;
    // The row is checked against the table as well, since it indexes rowValues below.
    if (!client.popup(where, &row, &column, 0) || row < 0 || row >= int32(rowValues.size()))
        return;
    value->beginEdit();
    value->setIntValue(rowValues[size_t(row)]);
    value->endEdit();
}

// Draws three strokes, each taking four numbers of the direction's table row: start offset, then
// end offset. A direction outside 0..3 has no table row and draws nothing.
void UOptionMenu::drawArrow(UDrawPort& port, const URect& rect, int32 direction)
{
    if (direction < 0 || direction > 3)
        return;
    // In a strip from 100 with a width of 13 the centre is 100 + 6 - 1 = 105.
    const int32 cx = rect.left + rect.getWidth() / 2 - 1;
    const int32 cy = rect.top + rect.getHeight() / 2;
    const int8* strokes = kOptionMenuArrowStrokes[direction];
    for (int32 i = 0; i < 12; i += 4) {
        port.moveTo(UPoint(cx + strokes[i], cy + strokes[i + 1]));
        port.lineTo(UPoint(cx + strokes[i + 2], cy + strokes[i + 3]));
    }
}

// Paints button and arrow into a strip at the control's right. Except in the rollover style the
// strip is in the parent's coordinates, since the text area is moved by the frame's origin, and so
// the port must belong to the parent.
void UOptionMenu::drawArrowButton(UDrawPort& port)
{
    UScheme& scheme = UControlLook::getScheme(this);
    URect strip;
    if (hasStyle(kRollover)) {
        port.useLocalCoordinates();
        URect local;
        getLocalRect(local);
        strip.set(local.right - 1 - arrowWidth(), local.top + 2, local.right - 1, local.bottom - 1);
    } else {
        URect field(size);
        field.offset(frame.left, frame.top);
        strip.set(field.right, field.top, field.right + arrowWidth(), field.bottom);
        if (hasStyle(kBorder) && !isLed()) {
            // Widens the strip over the border: a metric of 3 grows it by 2 on each side, after
            // which the top moves back by 1.
            const int32 grow = borderMetric() - 1;
            strip.inset(-grow, -grow);
            strip.top += 1;
        }
    }
    if (!isLed()) {
        if (ownResources & kPressed) {
            scheme.drawPart(port, strip, 10);
        } else {
            URect raised(strip);
            raised.right -= 1;
            scheme.drawPart(port, raised, 9);
        }
        port.setPen(value->isEnabled() ? UPen(UColor(UColor::kBlack)) : scheme.getPen(UScheme::kColorLabelColorInactive));
    } else {
        if (!hasStyle(kTransparent | kRollover)) {
            UBrush fieldBrush;
            getFieldBrush(fieldBrush);
            port.setBrush(fieldBrush);
            port.fillRect(strip);
        }
        port.setPen(UPen(getLedGadgetColor()));
    }
    drawArrow(port, strip, kArrowDown);
}

// Paints the inside of the control. A rollover control paints its arrow and text here; the others
// leave the arrow to drawBackground and the text to the base class.
void UOptionMenu::draw(const URect& updateRect)
{
    if (hasStyle(kInvisible))
        return;
    URect local;
    getLocalRect(local);
    // At the minimum a kHideFirst control shows a blank field; a transparent one leaves even the
    // background alone.
    if (hasStyle(kHideFirst) && value->getValue() == value->getMin()) {
        if (!hasStyle(kTransparent)) {
            UDrawPort port(this);
            UBrush fieldBrush;
            getFieldBrush(fieldBrush);
            port.setBrush(fieldBrush);
            port.fillRect(local);
        }
        return;
    }
    if (hasStyle(kRollover)) {
        UDrawPort port(this);
        if (isMouseOver() && value->isEnabled())
            drawArrowButton(port);
        port.useLocalCoordinates();
        URect textRect(local);
        textRect.left += 3;
        drawText(port, textRect);
        return;
    }
    UTextDisplay::draw(updateRect);
}

// Paints what surrounds the text area. The frame spans text area and arrow strip, so it has to
// come before the button that lies on it.
bool UOptionMenu::drawBackground(const URect&)
{
    if (hasStyle(kInvisible))
        return true;
    if (hasStyle(kNoDropDown) && !hasStyle(kBorder) && title.isEmpty())
        return true;
    UScheme& scheme = UControlLook::getScheme(this);
    UDrawPort port(parent ? parent : this);
    URect outer(size);
    outer.offset(frame.left, frame.top);
    if (hasStyle(kRollover)) {
        // A rollover control has a box only while the mouse is over it and its value is enabled.
        if (isMouseOver() && value->isEnabled()) {
            if (hasStyle(kTransparent))
                scheme.drawField(port, outer, false);
            else
                scheme.drawPart(port, outer, kPartFieldBox);
        }
        return true;
    }
    // syncSize cut the strip from the text area; it is added back so the frame encloses both.
    if (!hasStyle(kNoDropDown))
        outer.right += arrowWidth();
    drawFieldFrame(port, outer);
    if (!hasStyle(kNoDropDown) || (hasStyle(kTransparent) && hasStyle(kBorder)))
        drawArrowButton(port);
    drawTitle(port, outer);
    return true;
}

bool UOptionMenu::redrawRect(const URect& rect)
{
    if (hasStyle(kInvisible))
        return true;
    return UTextDisplay::redrawRect(rect);
}

// The mark sits on the title, so without one there is nothing to draw.
void UOptionMenu::drawFocus(bool on)
{
    if (!hasStyle(kBorder) || isLed() || title.isEmpty())
        return;
    drawTitleFocusMark(on, arrowWidth(), 0, 3);
}

//------------------------------------------------------------------------------------------------------------
// UOptionPopup
//------------------------------------------------------------------------------------------------------------

bool UOptionPopup::onMouseDown(const UPoint&)
{
    // True consumes the press although no popup opens.
    if (!value->isEnabled())
        return true;
    return openPopup();
}
