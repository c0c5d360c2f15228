#include "ui/platform/dialogs/UDialogControls.h"

#include "ui/controls/UValue.h"
#include "ui/platform/UController.h"
#include "ui/platform/UKeyCode.h"
#include "ui/platform/UWindow.h"
#include "ui/skin/UScheme.h"

#include <windows.h>

#include <vector>

namespace {

// Key codes of the keys a native control hands to its window.
const uint8 kKeyReturn = 4;
const uint8 kKeyEsc = 6;
const uint8 kKeyEnter = 19;

HFONT udialogFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

} // namespace

//------------------------------------------------------------------------------------------------------------
// UDialogControl
//------------------------------------------------------------------------------------------------------------

UDialogControl::UDialogControl(const URect& frame, const char* title) : UView(frame, title) {}

UDialogControl::~UDialogControl() { destroyControl(); }

UDialogControl* UDialogControl::fromHandle(HWND handle)
{
    if (!handle || GetPropA(handle, "UDialogControl") == nullptr)
        return nullptr;
    return reinterpret_cast<UDialogControl*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
}

bool UDialogControl::attached(UView* parentView)
{
    UWindow* window = getWindow();
    HWND parentHandle = window ? window->getWindowHandle() : nullptr;
    if (!control && parentHandle) {
        UPoint origin(0, 0);
        localToWindow(origin);
        control = createControl(parentHandle, URect(origin, getWidth(), getHeight()));
        if (control) {
            SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            SetPropA(control, "UDialogControl", reinterpret_cast<HANDLE>(1));
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(udialogFont()), FALSE);
            nativeProc = SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&controlProc));
            EnableWindow(control, isEnabled() ? TRUE : FALSE);
        }
    }
    return UView::attached(parentView);
}

bool UDialogControl::removed(UView* parentView)
{
    destroyControl();
    return UView::removed(parentView);
}

void UDialogControl::destroyControl()
{
    if (!control)
        return;
    HWND handle = control;
    control = nullptr;
    SetWindowLongPtrA(handle, GWLP_WNDPROC, nativeProc);
    RemovePropA(handle, "UDialogControl");
    SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
    DestroyWindow(handle);
    nativeProc = 0;
}

bool UDialogControl::setFrame(const URect& newFrame, bool redraw)
{
    bool result = UView::setFrame(newFrame, redraw);
    if (control) {
        UPoint origin(0, 0);
        localToWindow(origin);
        MoveWindow(control, origin.h, origin.v, getWidth(), getHeight(), redraw ? TRUE : FALSE);
    }
    return result;
}

void UDialogControl::onFocusGained()
{
    UView::onFocusGained();
    if (control && GetFocus() != control)
        SetFocus(control);
}

void UDialogControl::setEnabled(bool enabled)
{
    UView::setEnabled(enabled);
    if (control)
        EnableWindow(control, enabled ? TRUE : FALSE);
}

LRESULT CALLBACK UDialogControl::controlProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    UDialogControl* view = fromHandle(handle);
    WNDPROC next = view ? reinterpret_cast<WNDPROC>(view->nativeProc) : nullptr;
    if (view && (message == WM_KEYDOWN || message == WM_CHAR)) {
        bool toWindow = wParam == VK_RETURN || wParam == VK_ESCAPE;
        if (message == WM_KEYDOWN && wParam == VK_TAB) {
            HWND parentHandle = GetParent(handle);
            bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            HWND nextControl = GetNextDlgTabItem(parentHandle, handle, back ? TRUE : FALSE);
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
            UWindow* window = view->getWindow();
            uint8 code = wParam == VK_ESCAPE ? kKeyEsc : ((lParam & 0x1000000) ? kKeyEnter : kKeyReturn);
            if (window) {
                window->incRef();
                window->onKeyDown(UKeyCode(0, code, 0));
                window->decRef();
            }
            return 0;
        }
    }
    return next ? CallWindowProcA(next, handle, message, wParam, lParam) : DefWindowProcA(handle, message, wParam, lParam);
}

//------------------------------------------------------------------------------------------------------------
// UDialogButton
//------------------------------------------------------------------------------------------------------------

UDialogButton::UDialogButton(const URect& frame, const char* text, CmObject* target, int32 tag)
    : UDialogControl(frame, text), value(new UValue())
{
    value->setTarget(target, tag, false);
    value->setImmediateSignal(true);
}

UDialogButton::~UDialogButton()
{
    destroyControl();
    value->decRef();
}

int32 UDialogButton::getTag() const { return value->getTag(); }

void UDialogButton::press()
{
    incRef();
    value->incRef();
    value->setIntValue(value->getMax());
    value->enableSignals(false);
    value->setValue(value->getMin());
    value->enableSignals(true);
    value->decRef();
    decRef();
}

void UDialogButton::setDefaultButton(bool on)
{
    defaultLook = on;
    if (control)
        SendMessageA(control, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

int32 UDialogButton::getFittingWidth() const
{
    UScheme* scheme = getScheme();
    int32 width = scheme ? scheme->getMetric(2) : 80;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, udialogFont());
    SIZE extent = {};
    GetTextExtentPoint32A(dc, title.text(), int(title.length()), &extent);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return extent.cx + 16 > width ? extent.cx + 16 : width;
}

HWND UDialogButton::createControl(HWND parentHandle, const URect& rect)
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (defaultLook ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    return CreateWindowExA(0, "BUTTON", title.text(), style, rect.left, rect.top, rect.getWidth(), rect.getHeight(),
                           parentHandle, nullptr, UController::getInstanceHandle(), nullptr);
}

//------------------------------------------------------------------------------------------------------------
// UDialogTextField
//------------------------------------------------------------------------------------------------------------

UDialogTextField::UDialogTextField(const URect& frame, const char* initial, bool password)
    : UDialogControl(frame, nullptr), text(initial ? initial : ""), password(password)
{
}

UDialogTextField::~UDialogTextField()
{
    if (control)
        text = getText();
    destroyControl();
    // A password does not outlive the field in freed memory.
    if (password && !text.isEmpty())
        SecureZeroMemory(const_cast<char*>(text.text()), size_t(text.length()));
}

CmCString UDialogTextField::getText() const
{
    if (!control)
        return text;
    std::vector<char> buffer(kMaxText + 1, 0);
    GetWindowTextA(control, buffer.data(), int(buffer.size()));
    CmCString result(buffer.data());
    SecureZeroMemory(buffer.data(), buffer.size());
    return result;
}

void UDialogTextField::setText(const char* newText)
{
    text = newText ? newText : "";
    if (control)
        SetWindowTextA(control, text.text());
}

void UDialogTextField::onFocusGained()
{
    UDialogControl::onFocusGained();
    if (control)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

HWND UDialogTextField::createControl(HWND parentHandle, const URect& rect)
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | (password ? ES_PASSWORD : 0);
    HWND handle = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", style, rect.left, rect.top, rect.getWidth(),
                                  rect.getHeight(), parentHandle, nullptr, UController::getInstanceHandle(), nullptr);
    if (handle) {
        SendMessageA(handle, EM_LIMITTEXT, kMaxText, 0);
        SetWindowTextA(handle, text.text());
    }
    return handle;
}

//------------------------------------------------------------------------------------------------------------
// UDialogLabel
//------------------------------------------------------------------------------------------------------------

UDialogLabel::UDialogLabel(const URect& frame, const char* text) : UDialogControl(frame, text) {}

HWND UDialogLabel::createControl(HWND parentHandle, const URect& rect)
{
    return CreateWindowExA(0, "STATIC", title.text(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFT, rect.left,
                           rect.top, rect.getWidth(), rect.getHeight(), parentHandle, nullptr,
                           UController::getInstanceHandle(), nullptr);
}
