/*
 * Lays a native EDIT window over a control while text is typed and carries that text into the
 * control's value. open() loads the value's text and makes the window, whose messages then pass
 * through fieldProc to handleFieldMessage(); keys go to the owner first, which may hand them back
 * to onKeyDown(). close() reads the text, destroys the window and leaves it to commit() to compare
 * the text with the remembered one. The cell holds no lasting reference to owner or value, so
 * attach() must name both before it can open.
 */
#include "ui/controls/text/UTextEditCell.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <vector>

namespace {

WNDPROC& editCellSystemProc()
{
    static WNDPROC proc = nullptr;
    return proc;
}

// Set only while Return runs the owner's onFocusLost, so that commit() can tell a Return from a
// plain loss of focus.
bool& editCellReturnPressed()
{
    static bool pressed = false;
    return pressed;
}

bool editCellIsCharacterKey(const UKeyCode& key)
{
    return key.keyCode == 0 || key.keyCode > UKeyCode::kNamedKeyCount;
}

int32 editCellModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

} // namespace

UTextEditCell::UTextEditCell()
    : owner(nullptr), value(nullptr), window(nullptr), nativeFont(nullptr), nativeBrush(nullptr), flags(0),
      maxLength(-1)
{
}

// The native handles stay with the original, or two cells would destroy the same window. kClosing
// is dropped, since a copy made during a close could otherwise not open.
UTextEditCell::UTextEditCell(const UTextEditCell& other)
    : CmObject(other), owner(nullptr), value(nullptr), brush(other.brush), window(nullptr), nativeFont(nullptr),
      nativeBrush(nullptr), flags(other.flags & ~kClosing), text(other.text), maxLength(other.maxLength)
{
}

UTextEditCell::~UTextEditCell()
{
    if (isOpen())
        close();
}

bool UTextEditCell::isReturnPressed() { return editCellReturnPressed(); }

// The procedure is compared first because the user data of a foreign window may hold anything and
// must not be read as a cell.
UTextEditCell* UTextEditCell::fromHandle(HWND handle)
{
    if (!handle || GetWindowLongPtrA(handle, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&UTextEditCell::fieldProc))
        return nullptr;
    return reinterpret_cast<UTextEditCell*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
}

void UTextEditCell::attach(UView* newOwner, UValue* newValue)
{
    owner = newOwner;
    value = newValue;
    if (value)
        value->toString(text);
    nativeFont = nullptr;
}

// An open field keeps its typed text, which close() then compares with the new value's text and
// commits into the new value.
void UTextEditCell::setValue(UValue* newValue)
{
    value = newValue;
    if (value)
        value->toString(text);
}

void UTextEditCell::open(const UFont& font, const UBrush& fieldBrush, int32 alignment)
{
    brush = fieldBrush;
    if (brush.getColor() == font.getColor()) {
        UColor inverse(font.getColor());
        inverse.invert();
        brush.setColor(inverse);
    }
    // kClosing stops a focus change that comes back during close() from opening a second field.
    if (!value || !value->isEnabled() || (flags & kClosing) || !owner)
        return;
    UWindow* ownerWindow = owner->getWindow();
    if (!ownerWindow || !ownerWindow->getWindowHandle())
        return;
    if (window) {
        SetFocus(window);
        return;
    }
    value->toString(text);

    UPoint offset(0, 0);
    owner->getWindowOffset(offset);
    URect rect(offset.h, offset.v, offset.h + owner->getWidth(), offset.v + owner->getHeight());
    if (UTextDisplay* display = cmCast<UTextDisplay>(owner)) {
        const int32 inset = display->getTextInset();
        rect.left += inset;
        rect.right -= inset;
        int32 metrics[4] = {};
        UDrawPort::measureFontMetrics(font, metrics);
        const int32 height = metrics[0], descent = metrics[2];
        // The vertical alignment sits in the bits 0xF0. With neither top nor bottom the field is
        // centred: for a rectangle from 100 to 120 and a font height of 14, top becomes 100 + (120
        // - 14 - 100) / 2 = 103 and bottom 117.
        const int32 vertical = display->getAlignment() & 0xF0;
        if (vertical == UTextDisplay::kAlignBottom)
            rect.top = rect.bottom - height + descent;
        else if (vertical != UTextDisplay::kAlignTop)
            rect.top = rect.top + (rect.bottom - height - rect.top) / 2;
        rect.bottom = rect.top + height;
    }

    DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (alignment & UTextDisplay::kAlignRight)
        style |= ES_RIGHT;
    else if (alignment & UTextDisplay::kAlignLeft)
        style |= ES_LEFT;
    else
        style |= ES_CENTER;
    if (flags & kPassword)
        style |= ES_PASSWORD;
    HWND made = CreateWindowExA(0, "EDIT", text.text(), style, rect.left, rect.top, rect.getWidth(), rect.getHeight(),
                                ownerWindow->getWindowHandle(), nullptr, UController::getInstanceHandle(), nullptr);
    if (!made)
        return;
    // The cell is stored in the user data before the procedure is switched, because fieldProc
    // finds its cell there.
    window = made;
    SetWindowLongPtrA(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(made, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UTextEditCell::fieldProc)));
    // Saving fieldProc as its own predecessor would make CallWindowProcA call it without end.
    if (previous != &UTextEditCell::fieldProc)
        editCellSystemProc() = previous;
    nativeBrush = CreateSolidBrush(brush.getColor().getColorRef());
    nativeFont = font.createHandle();
    SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(nativeFont), TRUE);
    SendMessageA(made, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    SetFocus(made);
    if (UController* controller = UController::getInstance())
        controller->setEditFocusView(owner);
    SendMessageA(made, EM_SETSEL, 0, -1);
}

CmCString& UTextEditCell::readField(CmCString& out) const
{
    // The whole text, however long.
    const int length = GetWindowTextLengthA(window);
    std::vector<char> buffer(size_t(length) + 1, 0);
    GetWindowTextA(window, buffer.data(), length + 1);
    out = buffer.data();
    return out;
}

// The order matters: the text is read while the window exists, the window is forgotten before it
// is destroyed, and the commit follows, when setText() writes to the value instead of the field.
void UTextEditCell::close()
{
    if (!window)
        return;
    // The commit sets the value, whose target may release the owner and this cell with it.
    CmRef<UView> hold = cmHold(owner);
    flags |= kClosing;
    CmCString typed;
    readField(typed);
    HWND closing = window;
    // With window null, fieldProc passes the messages of the destruction straight to the system
    // procedure, and a nested close() returns at once.
    window = nullptr;
    DestroyWindow(closing);
    if (nativeFont)
        DeleteObject(nativeFont);
    if (nativeBrush)
        DeleteObject(nativeBrush);
    nativeFont = nullptr;
    nativeBrush = nullptr;
    if (UController* controller = UController::getInstance())
        if (controller->getEditFocusView() == owner)
            controller->setEditFocusView(nullptr);
    commit(typed);
    // The qualified call runs CmObject's own signal even if the owner overrides it. kClosing is
    // still set, so a dependent that reacts during the call cannot reopen the field.
    if (owner)
        owner->CmObject::signal(1);
    flags &= ~kClosing;
}

// Unchanged text leaves the value alone, except after Return with kAlwaysNotify or a modifier
// held, when the target is updated again. If the text was "12", typing "13" sets the value, while
// clicking away with "12" does nothing. A disabled value takes nothing, which Escape relies on.
void UTextEditCell::commit(const CmCString& typed)
{
    if (!value || !value->isEnabled())
        return;
    if (typed != text) {
        setText(typed.text());
    } else if (value->getTarget() && editCellReturnPressed() &&
               ((flags & kAlwaysNotify) || editCellModifiers() != 0)) {
        value->updateTarget();
    }
}

void UTextEditCell::setText(const char* newText)
{
    if (window) {
        SetWindowTextA(window, newText ? newText : "");
        return;
    }
    text = newText ? newText : "";
    if (!value || !value->isEnabled())
        return;
    // The value's target may release the owner, this cell and the owner's value.
    CmRef<UView> hold = cmHold(owner);
    // Callbacks may give the cell another value, so the edit is ended and read back on the one it
    // began with. The answer about brackets is kept so that begin and end pair up.
    CmRef<UValue> edited = cmHold(value);
    const bool brackets = value->usesEditBrackets();
    if (brackets)
        value->beginEdit();
    edited->setString(text.text());
    if (brackets)
        edited->endEdit();
    edited->toString(text);
}

CmCString& UTextEditCell::getText(CmCString& out) const
{
    if (window)
        return readField(out);
    out = text;
    return out;
}

void UTextEditCell::setSelection(int32 start, int32 end)
{
    if (window)
        SendMessageA(window, EM_SETSEL, WPARAM(start), LPARAM(end));
}

bool UTextEditCell::fillBackground(const URect& rect)
{
    if (!window || !owner)
        return false;
    UDrawPort port(owner);
    port.setBrush(brush);
    port.fillRect(rect);
    return true;
}

bool UTextEditCell::updateFromValue()
{
    if (value)
        value->toString(text);
    if (!window)
        return false;
    // Setting the text puts the caret back to the start. In immediate mode the value may have
    // changed through the typing itself, so a field that already shows the same text is left alone
    // and the caret stays.
    if (flags & kImmediate) {
        CmCString shown;
        if (readField(shown).compare(text, kCaseSensitive) == 0)
            return true;
    }
    SetWindowTextA(window, text.text());
    return true;
}

// Full means at the limit, not above it: with maxLength 4, "1234" is full, while
// enforceMaxLength() starts cutting at "12345".
bool UTextEditCell::isFull() const
{
    if (maxLength < 0)
        return false;
    CmCString current;
    return getText(current).length() >= maxLength;
}

void UTextEditCell::enforceMaxLength()
{
    if (maxLength < 0)
        return;
    CmCString current;
    if (getText(current).length() <= maxLength)
        return;
    CmCString cut(current.text(), maxLength);
    setText(cut.text());
}

void UTextEditCell::applyTypedText()
{
    if (!(flags & kImmediate) || !value)
        return;
    CmCString current;
    value->setString(getText(current).text());
}

bool UTextEditCell::onKeyDown(const UKeyCode& key)
{
    UController* controller = UController::getInstance();
    switch (key.keyCode) {
    case UKeyCode::kKeyTab:
    case UKeyCode::kKeyPageUp:
    case UKeyCode::kKeyPageDown:
        return controller && controller->handleNavigationKey(key);
    case UKeyCode::kKeyUp:
    case UKeyCode::kKeyDown:
        // Range and list values step here; other values leave the arrow to the parent. A UValueBox
        // takes the unmodified arrows before they get here.
        if (value && (value->getMode() == UValue::kModeRange || value->getMode() == UValue::kModeList)) {
            if (key.keyCode == UKeyCode::kKeyUp)
                value->increment();
            else
                value->decrement();
            return true;
        }
        if (CmRef<UView> parent = owner ? owner->getParent() : nullptr)
            return parent->onKeyDown(key);
        return false;
    case UKeyCode::kKeyReturn:
    case UKeyCode::kKeyEnter: {
        if (!owner)
            return true;
        CmRef<UView> hold(owner);
        editCellReturnPressed() = true;
        owner->onFocusLost();
        editCellReturnPressed() = false;
        leaveFocus();
        // A modal dialog with this style bit gets the Return itself, and kCloseWindow then has no
        // effect.
        if (UWindow* ownerWindow = owner->getWindow()) {
            if (ownerWindow->isTypeOf("UModalDialog") && (ownerWindow->getStyle() & 0x80000000u))
                ownerWindow->onKeyDown(key);
            else if (flags & kCloseWindow)
                ownerWindow->postClose();
        }
        return true;
    }
    case UKeyCode::kKeyEsc: {
        if (!value || !owner)
            return true;
        CmRef<UView> hold(owner);
        UValue* edited = value;
        {
            // The value is disabled while the focus leaves, so that the text is not taken; both switches
            // come back as they were.
            UValueSwitchHold quiet(edited, UValueSwitchHold::kSignals, false);
            const bool wasEnabled = edited->isEnabled();
            edited->setEnabled(false);
            owner->onFocusLost();
            leaveFocus();
            edited->setEnabled(wasEnabled);
        }
        if (flags & kCloseWindow)
            if (UWindow* ownerWindow = owner->getWindow())
                ownerWindow->postClose();
        return true;
    }
    default:
        // A full field swallows plain and shifted characters. Keys with other modifiers go
        // through, so that shortcuts still work.
        if (window && !(key.modifiers & ~UKeyCode::kShift) && editCellIsCharacterKey(key) && isFull())
            return true;
        return false;
    }
}

bool UTextEditCell::onKeyUp(const UKeyCode& key)
{
    // Delete sends no WM_CHAR, so immediate mode picks up the change when the key is released.
    if (key.keyCode == UKeyCode::kKeyDelete)
        applyTypedText();
    return true;
}

void UTextEditCell::leaveFocus()
{
    if ((flags & kKeepFocus) || !owner)
        return;
    UWindow* ownerWindow = owner->getWindow();
    UController* controller = UController::getInstance();
    if (!ownerWindow || !controller)
        return;
    if (ownerWindow->isTypeOf("UModalDialog") || ownerWindow->isTypeOf("UDialog")) {
        // The owner is made unfocusable for the moment, so that moveFocus cannot land on it again;
        // its former setting comes back afterwards.
        const bool focusable = owner->hasFlag(UView::kFocusable);
        owner->setFocusable(false);
        controller->moveFocus(true, false);
        owner->setFocusable(focusable);
        return;
    }
    for (UView* ancestor = owner->getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (ancestor->acceptsFocus()) {
            controller->setFocusView(ancestor);
            return;
        }
    }
    controller->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
    ownerWindow->setFocusView(nullptr);
}

bool UTextEditCell::onMouseDown(const UPoint&)
{
    // False for an open field lets WM_LBUTTONDOWN reach the native window, which places the caret.
    if (!owner || owner->hasFocus() || window)
        return false;
    if (UController* controller = UController::getInstance())
        controller->setFocusView(owner);
    return true;
}

int32 UTextEditCell::handleMessage(FMessage& message)
{
    if (message.isNamed("Idle"))
        return 1;
    if (!window)
        return 0;
    if (message.isNamed("MenuCanSelect")) {
        const int64 tag = message.getInt("Tag");
        return tag >= 8 && tag <= 15 ? 1 : 0;
    }
    if (message.isNamed("MenuSelect"))
        return 1;
    return 0;
}

LRESULT CALLBACK UTextEditCell::fieldProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    UTextEditCell* cell = reinterpret_cast<UTextEditCell*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
    if (!cell || cell->window != handle)
        return CallWindowProcA(editCellSystemProc(), handle, message, wParam, lParam);
    // Keys, presses and typing call out to the owner and the value: their targets may release the owner
    // and this cell with it.
    CmRef<UView> hold = cmHold(cell->owner);
    return cell->handleFieldMessage(handle, message, wParam, lParam);
}

LRESULT UTextEditCell::handleFieldMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC system = editCellSystemProc();
    switch (message) {
    case WM_GETDLGCODE:
        // Without this a dialog's keyboard handling could take Tab, Return and the arrows before
        // the field sees them.
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        UController* controller = UController::getInstance();
        if (controller && owner) {
            char character = 0;
            int32 keyCode = 0;
            if (controller->translateKey(lParam, int32(wParam), character, keyCode)) {
                const int32 modifiers = controller->updateModifiersFromMessage();
                UKeyCode key(character, uint8(keyCode), uint8(modifiers));
                if (owner->onKeyDown(key))
                    return 0;
                // With Num Lock off the keypad would move the caret, so the digit is put in by
                // hand: a key code 7 above kKeyPad0 gives '0' + 7 = '7'. The window is compared
                // again because the owner's onKeyDown may have closed the field.
                if (keyCode >= UKeyCode::kKeyPad0 && keyCode <= UKeyCode::kKeyPad9 &&
                    !(GetKeyState(VK_NUMLOCK) & 1) && window == handle) {
                    // Calling the system procedure directly passes by the WM_CHAR case below, so
                    // the value is updated here.
                    CallWindowProcA(system, handle, WM_CHAR, WPARAM('0' + keyCode - UKeyCode::kKeyPad0), 0);
                    applyTypedText();
                    return 0;
                }
            }
        }
        return CallWindowProcA(system, handle, message, wParam, lParam);
    }
    case WM_CHAR: {
        if (owner && owner->isTypeOf("UKeyCodeEdit"))
            return 0;
        // A printable character beyond the maximum length is refused, however the key arrived.
        if (wParam >= 32 && isFull()) {
            // A selection would be replaced, so typing is still accepted then. Codes below 32,
            // such as Backspace, pass even in a full field.
            DWORD start = 0, end = 0;
            SendMessageA(handle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            if (start == end)
                return 0;
        }
        LRESULT result = CallWindowProcA(system, handle, message, wParam, lParam);
        applyTypedText();
        return result;
    }
    case WM_LBUTTONDOWN: {
        POINT screen = {int16(LOWORD(lParam)), int16(HIWORD(lParam))};
        ClientToScreen(handle, &screen);
        // The press went to the native window, so it is recorded here for code that asks
        // UController about it, such as UValueBox::onMouseDown.
        UController::setMouseDown(UPoint(screen.x, screen.y), UController::kPrimaryButton);
        if (owner) {
            UPoint local(screen.x, screen.y);
            owner->screenToLocal(local);
            if (owner->onMouseDown(local))
                return 0;
        }
        return CallWindowProcA(system, handle, message, wParam, lParam);
    }
    case WM_PASTE: {
        LRESULT result = CallWindowProcA(system, handle, message, wParam, lParam);
        // The pasted text is cut before it goes to the value, so that immediate mode does not send
        // the overlong one.
        enforceMaxLength();
        applyTypedText();
        return result;
    }
    default:
        return CallWindowProcA(system, handle, message, wParam, lParam);
    }
}
