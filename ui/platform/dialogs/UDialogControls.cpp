/*
 * Wraps system EDIT and STATIC controls as views and adds a button that reports through a value.
 * The native controls exist only while their views are attached: attaching creates them from text
 * the view keeps, and removal destroys them, with the text field first copying its content back.
 * Every text field shares one replacement window procedure, which takes the dialog keys out of the
 * field and passes the rest to the system's edit procedure.
 */
#include "ui/platform/dialogs/UDialogControls.h"

#include "core/CmRef.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

#include <windows.h>

#include <vector>

namespace {

HFONT udialogFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The value of a dialog button: on/off, its target told at once.
UValue* newButtonValue(CmObject* target, int32 tag)
{
    // The new value's first reference goes to the caller, which adopts it; the button constructor
    // drops that reference once the base class has received the value.
    UValue* value = new UValue();
    value->setTarget(target, tag, false);
    value->setImmediateSignal(true);
    return value;
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// UDialogButton
//------------------------------------------------------------------------------------------------------------

UDialogButton::UDialogButton(const URect& frame, const char* text, CmObject* target, int32 tag)
    : UTextButton(frame, 0, CmRef<UValue>::adopt(newButtonValue(target, tag)).get(), text)
{
}

UDialogButton::UDialogButton(const URect& frame, const char* text, UValue* bound) : UTextButton(frame, 0, bound, text)
{
}

void UDialogButton::press()
{
    // The target may react by closing the dialog and releasing this button, so both the button and
    // its value are held until the method ends.
    CmRef<UDialogButton> self(this);
    CmRef<UValue> held(value);
    if (!held->isEnabled())
        return;
    // Going to the maximum is the change the target hears. The silent return to the minimum makes
    // the next press a change again; with signals left on, one click would be reported twice.
    held->setIntValue(held->getMax());
    held->enableSignals(false);
    held->setValue(held->getMin());
    held->enableSignals(true);
}

bool UDialogButton::onMouseDown(const UPoint&)
{
    press();
    return true;
}

bool UDialogButton::onKeyDown(UKeyCode key)
{
    // Only Return presses the button here; the keypad's Enter has its own key code and is left
    // unhandled.
    if (key.keyCode != UKeyCode::kKeyReturn)
        return false;
    press();
    return true;
}

int32 UDialogButton::getFittingWidth() const
{
    UScheme* scheme = getScheme();
    // Without a scheme, a default one supplies the minimum. If that is 80, a title 50 wide needs
    // 66 and gets 80, while a title 90 wide gets 106.
    int32 width = scheme ? scheme->getMetric(2) : UScheme().getMetric(2);
    int32 fitting = getTitleWidth() + 16;
    return fitting > width ? fitting : width;
}

//------------------------------------------------------------------------------------------------------------
// UDialogTextField
//------------------------------------------------------------------------------------------------------------

WNDPROC UDialogTextField::systemEditProc = nullptr;

UDialogTextField::UDialogTextField(const URect& frame, const char* initial, bool password)
    : UDialogControl(frame, nullptr, nullptr), text(initial ? initial : ""), password(password)
{
    setFocusable(true);
}

UDialogTextField::~UDialogTextField()
{
    destroyNativeWindow();
    // A password does not outlive the field in freed memory.
    if (password && !text.isEmpty())
        SecureZeroMemory(const_cast<char*>(text.text()), size_t(text.length()));
}

bool UDialogTextField::attached(UView* parentView)
{
    DWORD style = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | (password ? ES_PASSWORD : 0);
    // A field that still has its native control keeps it, so attaching again neither replaces the
    // procedure twice nor resets what was typed.
    if (!nativeWindow && createNativeWindow("EDIT", "", style, WS_EX_CLIENTEDGE)) {
        WNDPROC previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(nativeWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&fieldProc)));
        // All fields use the same EDIT class, so the procedure found on the first one serves the
        // later ones too.
        if (!systemEditProc)
            systemEditProc = previous;
        SendMessageA(nativeWindow, WM_SETFONT, reinterpret_cast<WPARAM>(udialogFont()), FALSE);
        // EM_LIMITTEXT restricts what the user can enter, not text set by SetWindowTextA.
        SendMessageA(nativeWindow, EM_LIMITTEXT, kMaxText, 0);
        SetWindowTextA(nativeWindow, text.text());
        EnableWindow(nativeWindow, isEnabled() ? TRUE : FALSE);
    }
    UControl::attached(parentView);
    return true;
}

bool UDialogTextField::removed(UView* parentView)
{
    // The text must be read before the control is destroyed; getText then answers from this copy,
    // and a later attach starts with it.
    if (nativeWindow)
        text = getText();
    destroyNativeWindow();
    return UView::removed(parentView);
}

CmCString UDialogTextField::getText() const
{
    if (!nativeWindow)
        return text;
    // The buffer has room for 1023 characters and the terminating zero; anything longer in the
    // control is cut off there.
    std::vector<char> buffer(kMaxText + 1, 0);
    GetWindowTextA(nativeWindow, buffer.data(), int(buffer.size()));
    CmCString result(buffer.data());
    // The buffer may hold a password, so it is cleared before its memory is freed.
    SecureZeroMemory(buffer.data(), buffer.size());
    return result;
}

void UDialogTextField::setText(const char* newText)
{
    text = newText ? newText : "";
    if (nativeWindow)
        SetWindowTextA(nativeWindow, text.text());
}

void UDialogTextField::onFocusGained()
{
    UDialogControl::onFocusGained();
    if (nativeWindow)
        SendMessageA(nativeWindow, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK UDialogTextField::fieldProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    UDialogControl* view = fromHandle(handle);
    if (view && (message == WM_KEYDOWN || message == WM_CHAR)) {
        bool toWindow = wParam == VK_RETURN || wParam == VK_ESCAPE;
        if (message == WM_KEYDOWN && wParam == VK_TAB) {
            HWND parentHandle = GetParent(handle);
            bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            HWND nextControl = GetNextDlgTabItem(parentHandle, handle, back ? TRUE : FALSE);
            // A control with a view gets the focus through the controller, which keeps its focus
            // view in step; one without a view, or with no controller, gets it directly from
            // Windows.
            UDialogControl* nextView = fromHandle(nextControl);
            UController* ui = UController::getInstance();
            if (nextView && ui)
                ui->setFocusView(nextView);
            else if (nextControl)
                SetFocus(nextControl);
            return 0;
        }
        if (message == WM_CHAR && (toWindow || wParam == '\t'))
            return 0; // no beep for keys the window took
        if (toWindow) {
            // Bit 24 of lParam marks an extended key, which tells the keypad's Enter from the main
            // Return: 0x011C0001 gives kKeyEnter, 0x001C0001 gives kKeyReturn.
            uint8 code = wParam == VK_ESCAPE ? UKeyCode::kKeyEsc : ((lParam & 0x1000000) ? UKeyCode::kKeyEnter : UKeyCode::kKeyReturn);
            if (UWindow* window = view->getWindow()) {
                // The key may close the window, so it is held during the call, and the field's
                // view is not touched afterwards.
                CmRef<UWindow> held(window);
                held->onKeyDown(UKeyCode(0, code, 0));
            }
            return 0;
        }
    }
    return systemEditProc ? CallWindowProcA(systemEditProc, handle, message, wParam, lParam)
                          : DefWindowProcA(handle, message, wParam, lParam);
}

//------------------------------------------------------------------------------------------------------------
// UDialogLabel
//------------------------------------------------------------------------------------------------------------

UDialogLabel::UDialogLabel(const URect& frame, const char* text) : UDialogControl(frame, text, nullptr) {}

bool UDialogLabel::attached(UView* parentView)
{
    // SS_NOPREFIX shows an ampersand as typed instead of underlining the next character.
    if (!nativeWindow && createNativeWindow("STATIC", title.text(), SS_NOPREFIX | SS_LEFT))
        SendMessageA(nativeWindow, WM_SETFONT, reinterpret_cast<WPARAM>(udialogFont()), FALSE);
    UControl::attached(parentView);
    return true;
}

bool UDialogLabel::removed(UView* parentView)
{
    destroyNativeWindow();
    return UView::removed(parentView);
}
