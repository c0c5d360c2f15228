/*
 * Lets a view act as a push button through a native child window, created on attaching and
 * destroyed on removal or destruction. Attaching also puts buttonProc in front of the system's
 * procedure and lends the window a font that the button keeps owning. Clicks and Return meet in
 * press, which writes the value; update then carries the value's enabled state back to the window
 * and the focus rule.
 */
#include "ui/controls/buttons/UTextButton.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

namespace {

int32 buttonMetric(const UView& view, int32 index)
{
    UScheme* scheme = view.getScheme();
    return scheme ? scheme->getMetric(index) : UScheme().getMetric(index);
}

// The scheme's label font as a native font the caller owns.
HFONT createLabelFont(const UView& view)
{
    // Without a scheme a temporary default one supplies the font. It lives to the end of the
    // return expression, long enough for createHandle.
    UScheme* scheme = view.getScheme();
    return scheme ? scheme->getFont(UScheme::kFontLabel).createHandle() : UScheme().getFont(UScheme::kFontLabel).createHandle();
}

} // namespace

WNDPROC UTextButton::systemButtonProc = nullptr;

UTextButton::UTextButton() : UTextButton(URect(), 0, nullptr, nullptr) {}

UTextButton::UTextButton(const URect& frame, int32 kind, UValue* value, const char* title)
    : UDialogControl(frame, title, value), kind(kind)
{
    setResizeNotify(true);
    setFocusable(true);
    // An empty frame becomes one at the origin, with metric 2 as its width and metric 1 as its
    // height.
    if (frame.isEmpty())
        setFrame(URect(0, 0, buttonMetric(*this, 2), buttonMetric(*this, 1)), false);
}

// nativeFont is left to its null initializer, so two buttons never delete the same font handle.
UTextButton::UTextButton(const UTextButton& other)
    : UDialogControl(other), defaultButton(other.defaultButton), kind(other.kind), active(other.active)
{
}

UTextButton::~UTextButton()
{
    // The window goes before the font because it still uses the handle that WM_SETFONT gave it.
    destroyNativeWindow();
    if (nativeFont)
        DeleteObject(nativeFont);
}

bool UTextButton::attached(UView* parentView)
{
    if (!nativeWindow && createNativeWindow("BUTTON", title.text(), BS_OWNERDRAW)) {
        WNDPROC previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(nativeWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&buttonProc)));
        // Windows of the system's button class start with the same procedure, so the one returned
        // by the first swap serves all buttons.
        if (!systemButtonProc)
            systemButtonProc = previous;
        if (!nativeFont)
            nativeFont = createLabelFont(*this);
        SendMessageA(nativeWindow, WM_SETFONT, reinterpret_cast<WPARAM>(nativeFont), FALSE);
        if (!value->isEnabled()) {
            EnableWindow(nativeWindow, FALSE);
            setFocusable(false);
        }
    }
    UControl::attached(parentView);
    return true;
}

bool UTextButton::removed(UView* parentView)
{
    destroyNativeWindow();
    if (nativeFont)
        DeleteObject(nativeFont);
    // Cleared so that the destructor does not delete the handle again and a later attach makes a
    // new font.
    nativeFont = nullptr;
    return UView::removed(parentView);
}

LRESULT CALLBACK UTextButton::buttonProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    UController* ui = UController::getInstance();
    if (ui && ui->handleWindowKeyMessage(handle, message, wParam, lParam))
        return 0;
    return CallWindowProcA(systemButtonProc, handle, message, wParam, lParam);
}

void UTextButton::press()
{
    CmRef<UValue> held(value); // the target may rebind the control's value
    if (held->isEnabled())
        held->setIntValue(held->getMax());
}

bool UTextButton::onMouseDown(const UPoint&)
{
    press();
    return true;
}

bool UTextButton::onKeyDown(UKeyCode key)
{
    if (key.keyCode != UKeyCode::kKeyReturn)
        return false;
    // With a disabled value press does nothing, yet the key still counts as handled.
    press();
    return true;
}

int32 UTextButton::handleMessage(FMessage& message)
{
    if (message.isNamed("Wheel"))
        return 0;
    return UDialogControl::handleMessage(message);
}

void UTextButton::update(CmObject* subject, int32 changeCode)
{
    if (subject != value)
        return;
    if (changeCode == 2)
        UDialogControl::update(subject, changeCode);
    else if (nativeWindow)
        setValueEnabled(value->isEnabled());
}

void UTextButton::setValueEnabled(bool enabled)
{
    UDialogControl::setValueEnabled(enabled);
    setFocusable(enabled);
}

void UTextButton::setDefaultButton(bool on)
{
    defaultButton = on;
    if (!nativeWindow)
        return;
    // The window draws the default button's frame from the flag; the native button stays owner-drawn (a
    // default push button style would make the system draw it instead).
    InvalidateRect(nativeWindow, nullptr, TRUE);
    // Paints now instead of waiting for the next paint message.
    UpdateWindow(nativeWindow);
}

void UTextButton::onFocusGained()
{
    if (!nativeWindow)
        return;
    UWindow* window = getWindow();
    // The cast checks nothing itself, so the type test has to come before it.
    if (window && (kind & kDefaultOnFocus) && window->isTypeOf("UModalDialog"))
        static_cast<UModalDialog*>(window)->setDefaultButton(this);
    UDialogControl::onFocusGained();
}

bool UTextButton::sizeChanged(const URect& oldSize)
{
    if (!nativeWindow)
        return true;
    if (getSize() == oldSize)
        return UDialogControl::sizeChanged(oldSize);
    UPoint origin(0, 0);
    getWindowOffset(origin);
    // A child window is placed relative to its parent's client area, hence the offset within the
    // window and not the view's own frame.
    MoveWindow(nativeWindow, origin.h, origin.v, getWidth(), getHeight(), TRUE);
    return true;
}

bool UTextButton::activate(bool state)
{
    active = state;
    return UDialogControl::activate(state);
}

int32 UTextButton::getTitleWidth() const
{
    UScheme* scheme = getScheme();
    if (scheme)
        return UDrawPort::measureStringWidth(scheme->getFont(UScheme::kFontLabel), title.text());
    return UDrawPort::measureStringWidth(UScheme().getFont(UScheme::kFontLabel), title.text());
}

void UTextButton::sizeToFit(int32, int32)
{
    if (title.isEmpty())
        return;
    const int32 wanted = getTitleWidth() + 25;
    if (frame.getWidth() >= wanted)
        return;
    URect fitted(frame);
    const int32 attach = getAttach() & (kAttachLeft | kAttachRight);
    if (attach == kAttachLeft) {
        fitted.right = fitted.left + wanted;
    } else if (attach == kAttachRight) {
        fitted.left = fitted.right - wanted;
    } else {
        // Attached to neither or both edges, the button grows around its centre. With wanted 85
        // and a frame from 100 to 160, left becomes (160 - 85 + 100) / 2 = 87 and right 172;
        // attached left it would be 100 to 185, attached right 75 to 160.
        fitted.left = (fitted.right - wanted + fitted.left) / 2;
        fitted.right = fitted.left + wanted;
    }
    if (parent)
        parent->resizeChild(this, fitted, isVisible());
    else
        setFrame(fitted, false);
}
