/*
 * Ties the life of a native dialog window to its view object. Construction turns the style word
 * into Windows styles, creates the window, joins the controller's document windows and then
 * switches the current scheme; destruction detaches the views before the native window goes. In
 * between, activation keeps the document plane's order in step, and a message answered with zero
 * climbs to the parent window. Steps that need the controller are skipped when there is none.
 */
#include "ui/platform/dialogs/UDialog.h"

#include "core/FMessage.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/skin/schemes/UScheme.h"

#include <windows.h>

namespace {

const uint32 kPopupDialog = 0x10000000;

} // namespace

UDialog::UDialog(const URect& frame, uint32 dialogStyle, const char* title)
    : UWindow(frame, dialogStyle | kDialogStyle, title)
{
    createWindow();
    if (UController* ui = UController::getInstance())
        ui->addDocumentWindow(this);
    syncFrame();
    syncSize();
    if (UScheme* dialogScheme = UScheme::getDialogScheme())
        UScheme::setCurrent(dialogScheme);
}

UDialog::~UDialog()
{
    if (isAttached())
        removed();
    if (HWND handle = nativeWindow) {
        // The handle is cleared first, so the object no longer names the window while
        // DestroyWindow sends its closing messages.
        setWindowHandle(nullptr);
        toolTipWindow = nullptr;
        DestroyWindow(handle);
    }
    UController* ui = UController::getInstance();
    // GetFocus returns null when no window of this thread has the focus, so a focus already held
    // by another of its windows stays put.
    if (!GetFocus() && ui && ui->getFrameWindow())
        SetFocus(ui->getFrameWindow());
}

void UDialog::nativeStylesFor(uint32 style, bool mdiClient, uint32& native, uint32& extended)
{
    // For a popup, the caption and sizing bits have no effect; the maximize and minimize bits
    // below still count.
    if (style & kPopupDialog) {
        native = WS_POPUP;
        if (style & kSystemMenu)
            native |= WS_SYSMENU;
        extended = (style & kSystemMenu) ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    } else {
        native = WS_CLIPCHILDREN;
        if (style & kSystemMenu)
            native |= WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
        if (style & kCaption)
            native |= WS_CAPTION;
        if (style & kSizable)
            native |= WS_THICKFRAME;
        if (style & kCaptionSystemMenu)
            native |= WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
        extended = mdiClient ? uint32(WS_EX_MDICHILD)
                             : uint32(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
    }
    if (style & kMaximizable)
        native |= WS_MAXIMIZEBOX;
    if (style & kMinimizable)
        native |= WS_MINIMIZEBOX;
}

bool UDialog::createWindow()
{
    UController* ui = UController::getInstance();
    uint32 native = 0, extended = 0;
    nativeStylesFor(style, ui && ui->getFrameMode() == UController::kMdiFrame, native, extended);
    RECT outer;
    frame.getRECT(outer);
    // The frame describes the client area, so the rectangle grows by borders and caption. With 4
    // pixel borders and a 20 pixel caption, 100,100 to 300,200 becomes 96,76 to 304,204.
    AdjustWindowRectEx(&outer, native, FALSE, extended);
    HWND handle = CreateWindowExA(extended, UController::kDocWindowClass, getTitle().text(), native, outer.left,
                                  outer.top, outer.right - outer.left, outer.bottom - outer.top,
                                  ui ? ui->getClientWindow() : nullptr, nullptr, UController::getInstanceHandle(),
                                  nullptr);
    if (!handle)
        return true;
    setWindowHandle(handle);
    createToolTipControl();
    BringWindowToTop(handle);
    SendMessageA(handle, WM_NCACTIVATE, TRUE, 0);
    syncFrame();
    return true;
}

bool UDialog::onActivated()
{
    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    // A dialog already on top skips the reordering and the focus change.
    if (desktop && desktop->getTopDocumentWindow() != this) {
        desktop->getDocumentPlane()->bringToFront(this);
        ui->focusWindow(this);
    }
    UView::activate(true);
    return true;
}

bool UDialog::onDeactivated()
{
    UView::activate(false);
    return true;
}

int32 UDialog::handleMessage(FMessage& message)
{
    int32 answer = UWindow::handleMessage(message);
    if (answer != 0 || message.isNamed("ContextMenu"))
        return answer;
    UWindow* parent = getParentWindow();
    if (parent && !parent->isTypeOf("UDesktop"))
        return parent->handleMessage(message);
    return answer;
}

UScheme* UDialog::getScheme() const
{
    UScheme* dialogScheme = UScheme::getDialogScheme();
    return dialogScheme ? dialogScheme : UWindow::getScheme();
}
