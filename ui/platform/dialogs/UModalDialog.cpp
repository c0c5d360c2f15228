/*
 * Carries a modal dialog from construction to destruction. The constructor creates and centres the
 * native window and makes the dialog scheme current; runModal hands control to the UI controller's
 * modal loop, close ends that loop, and the destructor restores the earlier scheme and destroys
 * the window. In between, modalWindowProc answers close requests itself and passes ordinary
 * messages to the shared handler, while onKeyDown turns keys into a click on the default button or
 * a close request. The button helpers compute their layout from scheme metrics, with a built-in
 * table as fallback.
 */
#include "ui/platform/dialogs/UModalDialog.h"

#include "app/help/UOnlineHelp.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessenger.h"
#include "core/containers/CmArray.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/skin/schemes/UScheme.h"

#include <windows.h>

#include <commctrl.h>

CM_REGISTER_CLASS(UModalDialog, 0);

namespace {

// Built-in scheme metrics when no scheme is current: margin, button height, button width, data field
// height.
int32 umodalDefaultMetric(int32 index)
{
    static const int32 defaults[] = {8, 22, 80, 20, 80, 2, 18, 16};
    // An index outside the eight entries gives 0 instead of reading past the table.
    return index >= 0 && index < int32(sizeof defaults / sizeof defaults[0]) ? defaults[index] : 0;
}

} // namespace

UModalDialog::UModalDialog() {}

// kNoCloseBoxStyle is 0xFFFFFFFE, a marker with nearly every bit set, so it is replaced as a
// whole; combining it with kDialogBits would switch on unrelated styles.
UModalDialog::UModalDialog(const URect& frame, uint32 dialogStyle, const char* title)
    : UWindow(frame, dialogStyle == kNoCloseBoxStyle ? kCaptionWithoutClose : (dialogStyle | kDialogBits), title)
{
    // Takes out the 0xF0 group that kDialogBits has just added, reducing 0x400F2 to 0x40002 beside
    // the caller's own bits.
    if (style & kFrameless)
        style &= ~uint32(kFrameBits);
    // The modal lock is still empty here, so this native window is owned by the controller's
    // client window.
    createWindow();
    syncFrame();
    syncSize();
    // The views built for the dialog take the dialog look.
    previousScheme = UScheme::getCurrent();
    // The reference keeps the earlier scheme alive while the dialog runs, so the destructor can
    // make it current again.
    if (previousScheme)
        previousScheme->incRef();
    if (UScheme* dialogScheme = UScheme::getDialogScheme()) {
        UScheme::setCurrent(dialogScheme);
        schemeSwitched = true;
    }
    centerOnScreen();
}

UModalDialog::~UModalDialog()
{
    if (isAttached())
        removed();
    setDefaultButton(nullptr);
    // The window part releases the controller object itself.
    if (UHandler* handler = controllerHandler) {
        // The field is cleared before the release, so getControllerHandler answers null if the
        // release leads back into this dialog.
        controllerHandler = nullptr;
        handler->releaseRef();
    }
    if (nativeWindow) {
        HWND handle = nativeWindow;
        // Detached before DestroyWindow, whose messages arrive synchronously and would otherwise
        // find a half-destroyed dialog behind the handle.
        setWindowHandle(nullptr);
        DestroyWindow(handle);
    }
    // The tooltip window is owned by the dialog's native window, and Windows destroys owned
    // windows with their owner; only the pointer is left to clear.
    toolTipWindow = nullptr;
    // A message still queued for this dialog would otherwise be delivered to a deleted object.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    // schemeSwitched covers the case where no scheme was current before: null is then put back.
    // With neither set, the current scheme is left alone.
    if (previousScheme || schemeSwitched)
        UScheme::setCurrent(previousScheme);
    if (previousScheme)
        previousScheme->decRef();
    previousScheme = nullptr;
}

UScheme* UModalDialog::getScheme() const
{
    UScheme* dialogScheme = UScheme::getDialogScheme();
    return dialogScheme ? dialogScheme : UWindow::getScheme();
}

UModalDialog* UModalDialog::fromHandle(HWND handle)
{
    UWindow* window = UWindow::fromHandle(handle);
    return window && window->isTypeOf("UModalDialog") ? static_cast<UModalDialog*>(window) : nullptr;
}

uint32 UModalDialog::nativeStyle() const
{
    uint32 native = WS_POPUP | frameStyleBits(style);
    if (!(style & (kCaption | kSystemMenu | kFrameless)))
        native |= WS_DLGFRAME;
    return native;
}

bool UModalDialog::createWindow()
{
    DWORD native = nativeStyle();
    RECT outer;
    frame.getRECT(outer);
    // The frame describes the client area, so the rectangle is grown by the borders and caption of
    // the native style before it is used as the outer window size.
    AdjustWindowRectEx(&outer, native, FALSE, 0);
    UController* ui = UController::getInstance();
    HWND owner = modalLock.getDisabledWindow();
    if (!owner)
        owner = ui ? ui->getClientWindow() : nullptr;
    HWND handle = CreateWindowExA(0, UController::kModalWindowClass, title.text(), native, outer.left, outer.top,
                                  outer.right - outer.left, outer.bottom - outer.top, owner, nullptr,
                                  UController::getInstanceHandle(), nullptr);
    if (!handle)
        return true;
    setWindowHandle(handle);
    // Replaces the class's window procedure only after creation, so messages sent from within
    // CreateWindowExA still go to the class's own procedure.
    SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&modalWindowProc));
    toolTipWindow = CreateWindowExA(0, "tooltips_class32", nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle, nullptr,
                                    UController::getInstanceHandle(), nullptr);
    syncFrame();
    syncSize();
    return true;
}

LRESULT CALLBACK UModalDialog::modalWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        // Asks the system's dialog keyboard handling to leave all keys to this window, so that
        // Return and Esc can get to onKeyDown.
        return DLGC_WANTALLKEYS;
    case WM_CLOSE:
        if (UModalDialog* dialog = fromHandle(handle)) {
            // Closing may drop the last outside reference; this one keeps the dialog valid until
            // requestClose returns. Answering 0 keeps the default handling from destroying the
            // native window.
            dialog->incRef();
            dialog->requestClose();
            dialog->decRef();
        }
        return 0;
    default:
        break;
    }
    int32 result = handleWindowMessage(handle, message, wParam, lParam);
    if (result == -1)
        return DefWindowProcA(handle, message, wParam, lParam);
    return result;
}

int32 UModalDialog::defaultMetric(int32 index) { return umodalDefaultMetric(index); }

int32 UModalDialog::getMetric(int32 index) const
{
    UScheme* scheme = getScheme();
    return scheme ? scheme->getMetric(index) : umodalDefaultMetric(index);
}

bool UModalDialog::runModal()
{
    if (!(state & kPlacementGiven))
        centerOnScreen();
    if (UController* ui = UController::getInstance())
        ui->beginModal(this);
    return true;
}

void UModalDialog::close()
{
    // The owner is enabled again before the loop ends, so it can take the activation back when the
    // dialog goes.
    if (modalLock.isLocked())
        modalLock.unlock();
    if (UController* ui = UController::getInstance())
        ui->endModal(this);
}

bool UModalDialog::onKeyDown(UKeyCode key)
{
    if ((key.keyCode == UKeyCode::kKeyReturn || key.keyCode == UKeyCode::kKeyEnter) && defaultButton) {
        // Holds the button across the click, which may close the dialog and make it let go of its
        // default button. Without a default button, Return and Enter fall through to UWindow.
        CmRef<UControl> button(defaultButton);
        button->onMouseDown(UPoint(0, 0));
        return true;
    }
    if (key.keyCode == UKeyCode::kKeyEsc) {
        incRef();
        requestClose();
        decRef();
        return true;
    }
    return UWindow::onKeyDown(key);
}

bool UModalDialog::onActivated()
{
    UWindow::onActivated();
    if (UView* focus = getFocusView())
        if (focus->isTypeOf("UDialogControl"))
            focus->onFocusGained();
    return true;
}

void UModalDialog::update(CmObject* subject, int32 code)
{
    if (controller)
        controller->update(subject, code);
}

void UModalDialog::setDefaultButton(UControl* button)
{
    // Setting the same button again must stop here: the code below would turn its default look on
    // and then off.
    if (button == defaultButton)
        return;
    if (button) {
        button->incRef();
        button->setDefaultButton(true);
    }
    if (defaultButton) {
        defaultButton->setDefaultButton(false);
        defaultButton->decRef();
    }
    defaultButton = button;
}

bool UModalDialog::takeDefaultButtonOf(UView* view)
{
    if (!view)
        return false;
    CmArray controls;
    view->collectViews("UControl", &controls, true);
    for (int32 i = 0; i < controls.getCount(); ++i) {
        UControl* control = static_cast<UControl*>(controls.at(i));
        if (control->isDefaultButton()) {
            setDefaultButton(control);
            return true;
        }
    }
    return false;
}

UDialogButton* UModalDialog::findControlByTag(UView* view, int32 tag)
{
    // Searches depth first: a child, then everything below it, then the next sibling. A null view
    // ends the loop at once and gives null.
    for (int32 i = 0; view && i < view->countChildren(); ++i) {
        UView* child = view->getChild(i);
        if (child->isTypeOf("UDialogButton") && static_cast<UDialogButton*>(child)->getTag() == tag)
            return static_cast<UDialogButton*>(child);
        if (UDialogButton* found = findControlByTag(child, tag))
            return found;
    }
    return nullptr;
}

void UModalDialog::setControllerHandler(UHandler* handler)
{
    // Retained before the old handler is released, so setting the same handler again cannot drop
    // its count to zero in between.
    if (handler)
        handler->retain();
    UHandler* old = controllerHandler;
    controllerHandler = handler;
    setController(handler ? handler->asObject() : nullptr);
    if (old)
        old->releaseRef();
}

UHandler* UModalDialog::getControllerHandler() const
{
    // If setController has meanwhile installed another object, the stored handler no longer speaks
    // for the dialog and is not given out.
    return controllerHandler && controllerHandler->asObject() == controller ? controllerHandler : nullptr;
}

UView* UModalDialog::addHelpButton(const char* helpKey)
{
    if (!UOnlineHelp::getInstance())
        return nullptr;
    UScheme* scheme = getScheme();
    if (!scheme)
        scheme = &UScheme::getStandard();
    const int32 m = getMetric(0);
    const int32 bh = getMetric(1);
    const int32 bw = getMetric(2);
    const int32 height = getHeight();
    // With the default metrics (margin 8, button 80 x 22) and a height of 200, the button occupies
    // (8, 170) to (88, 192).
    UView* button = scheme->createControl(1, URect(m, height - m - bh, m + bw, height - m), 0, nullptr, helpKey);
    if (!button)
        return nullptr;
    button->setAttach(UView::kAttachBottom);
    addView(button);
    return button;
}

void UModalDialog::addStandardButtons(int32 okTag, int32 cancelTag, UPoint* firstButton)
{
    if (UHandler* handler = getControllerHandler())
        if (handler->testCondition("hasOwnButtons"))
            return;
    int32 m = getMetric(0);
    int32 bh = getMetric(1);
    int32 width = getWidth();
    int32 height = getHeight();
    // For a 300 x 200 dialog with default metrics the row starts as (16, 162, 284, 200). The
    // unskinned offset makes it (24, 170, 292, 208), so buttons 22 high end 8 above the bottom
    // edge, level with the help button.
    URect row(2 * m, height - 2 * m - bh, width - 2 * m, height);
    if (style & kSizeGrip)
        row.right -= getMetric(6);
    bool skinned = isSkinned();
    if (skinned)
        row.offset(0, 2);
    else
        row.offset(m, m);
    // A skinned dialog lets the two buttons overlap by 2 pixels; otherwise a margin separates
    // them.
    int32 spacing = skinned ? -2 : m;

    // The controller's "ok" and "cancel" values, when it has them, are the buttons' values; otherwise the
    // buttons tell the dialog with their tags.
    UHandler* handler = getControllerHandler();
    UValue* okValue = handler ? cmCast<UValue>(handler->getObjectByName("ok")) : nullptr;
    UValue* cancelValue = handler ? cmCast<UValue>(handler->getObjectByName("cancel")) : nullptr;
    const URect blank(0, 0, 0, bh);
    const char* okText = CmTranslation::translate("OK");
    UDialogButton* ok =
        okValue ? new UDialogButton(blank, okText, okValue) : new UDialogButton(blank, okText, this, okTag);
    UDialogButton* cancel = nullptr;
    if (cancelTag != kNoCancel) {
        const char* cancelText = CmTranslation::translate("Cancel");
        cancel = cancelValue ? new UDialogButton(blank, cancelText, cancelValue)
                             : new UDialogButton(blank, cancelText, this, cancelTag);
    }
    int32 okWidth = ok->getFittingWidth();
    int32 cancelWidth = cancel ? cancel->getFittingWidth() : 0;
    int32 rowWidth = okWidth + (cancel ? spacing + cancelWidth : 0);

    // The row is right-aligned in its rectangle; a dialog too narrow for it widens.
    int32 missing = rowWidth + 4 * m - row.getWidth();
    // Two 80-wide buttons with spacing 8 need 168, plus 32 of margins. A 200-wide dialog has a row
    // of 168, so 32 are missing: the dialog becomes 232 wide and the row 200. At 300 wide the
    // result is -68 and nothing changes.
    if (missing > 0) {
        // Done before the row view exists, so its attachment does not stretch it as well; the row
        // rectangle is widened by hand.
        setWindowSize(UPoint(width + missing, height));
        row.right += missing;
    }
    UView* rowView = new UView(row);
    rowView->setAttach(UView::kAttachLeft | UView::kAttachRight | UView::kAttachBottom);
    int32 x = row.getWidth() - rowWidth;
    if (x < 0)
        x = 0;
    // Button frames are relative to the row: in the 200-wide row, OK spans 32 to 112 and Cancel
    // 120 to 200.
    ok->setFrame(URect(x, 0, x + okWidth, bh), false);
    ok->setAttach(UView::kAttachRight);
    rowView->addView(ok);
    if (cancel) {
        int32 cx = x + okWidth + spacing;
        cancel->setFrame(URect(cx, 0, cx + cancelWidth, bh), false);
        cancel->setAttach(UView::kAttachRight);
        rowView->addView(cancel);
    }
    setDefaultButton(ok);
    addView(rowView);
    if (firstButton) {
        // Adding the row's origin converts the position to dialog coordinates; in the widened
        // example x is 24 + 32 = 56.
        UPoint where(row.left + x, row.top);
        *firstButton = where;
    }
}
