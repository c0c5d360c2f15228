/*
 * Opens topmost native popups, hands them to the UI controller and ends them by elapsed time, by
 * lost activation or by an explicit close. The constructor makes the native window at once, and
 * the idle calls drive the timed end. runPopup blocks its caller in runNestedLoop until close
 * clears the flag that runFlag points to. Two shared pointers name the current and the running
 * popup; a run saves both before it starts and settles them afterwards, so runs can nest.
 */
#include "ui/platform/windows/UPopupWindow.h"

#include "core/CmRef.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/text/ULabel.h"

#include <windows.h>

namespace {

// Neither pointer holds a reference. The destructor takes a dying popup out of both, while close
// clears only the current one and leaves the running one to runNestedLoop.
struct UPopupState
{
    UPopupWindow* currentPopup = nullptr;
    UPopupWindow* runningPopup = nullptr;
};

UPopupState& popupState()
{
    static UPopupState state;
    return state;
}

// The scheme's brush (popups 19, messages 12); the face colour without a scheme.
UBrush popupSchemeBrush(int32 index)
{
    if (UScheme* scheme = UScheme::getCurrent())
        return scheme->getBrush(index);
    return UBrush(UColor(uint32(GetSysColor(COLOR_3DFACE))));
}

// The scheme's font 6 in its colour 13.
UFont popupMessageFont()
{
    UScheme* scheme = UScheme::getCurrent();
    if (!scheme)
        return UFont();
    UFont font(scheme->getFont(6));
    font.setColor(scheme->getColor(13));
    return font;
}

} // namespace

UPopupWindow::UPopupWindow() {}

UPopupWindow::UPopupWindow(const URect& requested, uint32 style, const char* title) : UWindow(requested, style, title)
{
    if (frame.getWidth() == 0 || frame.getHeight() == 0) {
        frame.set(50, 50, 100, 100);
        UView::syncSize();
    }
    createWindow();
    syncFrame();
    syncSize();
    if (UController* ui = UController::getInstance())
        ui->addPopupWindow(this);
    setBackground(popupSchemeBrush(19));
}

UPopupWindow::UPopupWindow(const UPopupWindow& other)
    : UWindow(other.frame, other.style, other.title.text()), autoCloseDelay(other.autoCloseDelay),
      autoCloseStart(other.autoCloseStart)
{
}

UPopupWindow::~UPopupWindow()
{
    clearCurrentPopup(this);
    if (state & kClosesByItself)
        enableIdle(false);
    if (popupState().runningPopup == this)
        popupState().runningPopup = nullptr;
    if (isAttached())
        removed();
    if (HWND handle = nativeWindow) {
        // The handle is unbound before DestroyWindow, so messages sent during the destruction find
        // no object behind it.
        setWindowHandle(nullptr);
        toolTipWindow = nullptr;
        DestroyWindow(handle);
    }
}

uint32 UPopupWindow::nativeStyleFor(uint32 style)
{
    uint32 native = WS_POPUP | frameStyleBits(style);
    // WS_CAPTION already contains WS_DLGFRAME, so the bit is added only without kCaption and
    // kSystemMenu: kDialogFrame alone gives WS_POPUP | WS_DLGFRAME.
    if ((style & kDialogFrame) && !(style & (kCaption | kSystemMenu)))
        native |= WS_DLGFRAME;
    return native;
}

bool UPopupWindow::createWindow()
{
    uint32 native = nativeStyleFor(style);
    const uint32 extended = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    RECT r;
    frame.getRECT(r);
    // The frame describes the client area. The rectangle grows by the borders and caption, so the
    // drawable part keeps the requested place and size.
    AdjustWindowRectEx(&r, native, FALSE, extended);
    HWND handle = CreateWindowExA(extended, UController::kPopupWindowClass, title.text(), native, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                  UController::getInstanceHandle(), nullptr);
    if (!handle)
        return false;
    setWindowHandle(handle);
    syncFrame();
    syncSize();
    return true;
}

void UPopupWindow::setAutoCloseTime(int32 milliseconds)
{
    if (milliseconds > 0) {
        enableIdle(true);
        state |= kClosesByItself;
        autoCloseDelay = milliseconds;
        autoCloseStart = UInputSource::get().getTickCount();
    } else {
        state &= ~uint32(kClosesByItself);
        enableIdle(false);
    }
}

void UPopupWindow::onIdle(uint32 ticks)
{
    // The unsigned difference survives a wrap of the tick counter: a start of 0xFFFFFF00 and ticks
    // of 0x100 give 0x200, so a delay of 500 has passed at 512.
    if ((state & kClosesByItself) && int32(ticks - autoCloseStart) >= autoCloseDelay) {
        close();
        return;
    }
    UWindow::onIdle(ticks);
}

void UPopupWindow::close()
{
    clearCurrentPopup(this);
    if (runFlag)
        *runFlag = false;
    if (state & kClosesByItself)
        setAutoCloseTime(0);
    // Read before UWindow::close, which clears nativeWindow. A second close finds no window and so
    // gives back only the reference taken on the next line.
    bool open = nativeWindow != nullptr;
    incRef();
    UWindow::close();
    if (open)
        decRef(); // the reference the popup held on itself while open
    decRef();
}

bool UPopupWindow::onDeactivated()
{
    if (state & kClosesOnDeactivation) {
        // Cleared first, so a deactivation that arrives while the popup is closing does not start
        // another close.
        state &= ~uint32(kClosesOnDeactivation);
        close();
        return true;
    }
    return UWindow::onDeactivated();
}

void UPopupWindow::runNestedLoop(const std::function<bool()>& running)
{
    UController* ui = UController::getInstance();
    if (!ui)
        return;
    // A run may start inside a mouse press, during which UWindow suspends the tracking and keeps
    // presses from the views. It is lifted for the loop and put back afterwards.
    bool wasSuspended = ui->setMouseTrackingSuspended(false);
    UPopupWindow* previous = popupState().runningPopup;
    popupState().runningPopup = this;
    int32 round = 0;
    while (running())
        if (!ui->nestedLoopTurn(this, round, running)) {
            // The responder gave up: the popup goes as a person's click elsewhere would take it.
            if (running())
                onDeactivated();
            if (running())
                close();
            break;
        }
    popupState().runningPopup = previous;
    if (wasSuspended)
        ui->setMouseTrackingSuspended(true);
}

void UPopupWindow::runPopup()
{
    state |= kClosesOnDeactivation;
    // Closing drops the popup's own reference, yet runFlag is still used after the loop, so the
    // object must outlast it.
    CmRef<UPopupWindow> keep(this);
    UPopupWindow* outer = popupState().currentPopup;
    popupState().currentPopup = this;
    bool running = true; // this run's own flag: only closing this popup ends it
    bool* outerRun = runFlag;
    runFlag = &running;
    runNestedLoop([&running] { return running; });
    // The flag lives in this stack frame, so the pointer must not stay behind. Putting back the
    // former value also lets a popup be run again inside its own run.
    runFlag = outerRun;
    // The popup whose run this one interrupted is current again while that run goes on.
    popupState().currentPopup = outer && outer->runFlag && *outer->runFlag ? outer : nullptr;
}

UPopupWindow* UPopupWindow::showMessage(const char* text, int32 milliseconds)
{
    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    if (desktop)
        desktop->closeWindowsOfType("UPopupWindow");
    ULabel* label = new ULabel(URect(0, 0, 10, 10), text, 0, ULabel::kAutoSize);
    label->setFont(popupMessageFont());
    URect area = label->getFrame();
    // Five pixels of margin on the left and right: a label from 0 to 100 becomes -5 to 105, and
    // the offset then makes it 0 to 110.
    area.left -= 5;
    area.right += 5;
    area.offset(-area.left, -area.top);
    label->setFrame(area, false);
    // Centred only after the label has its frame: the label stays at (0, 0) inside the popup while
    // the same rectangle becomes the popup's place.
    if (desktop)
        desktop->centerInMainArea(area);
    UPopupWindow* popup = new UPopupWindow(area, kDialogFrame, nullptr);
    popup->setBackground(popupSchemeBrush(12));
    popup->addView(label);
    popup->show();
    // Set after show, so a deactivation during the showing does not close the message.
    popup->state |= kClosesOnDeactivation;
    if (milliseconds > 0)
        popup->setAutoCloseTime(milliseconds);
    return popup;
}

UPopupWindow* UPopupWindow::getCurrentPopup() { return popupState().currentPopup; }
UPopupWindow* UPopupWindow::getRunningPopup() { return popupState().runningPopup; }
void UPopupWindow::setRunningPopup(UPopupWindow* popup) { popupState().runningPopup = popup; }

void UPopupWindow::clearCurrentPopup(UPopupWindow* popup)
{
    // A popup that is not the current one leaves the pointer alone, so its end does not displace
    // another popup's run.
    if (popupState().currentPopup == popup)
        popupState().currentPopup = nullptr;
}

LRESULT CALLBACK popupWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The answer -1 means not handled and leads to the default procedure, so a handler cannot use
    // -1 as its own result.
    int32 answer = handleWindowMessage(handle, message, wParam, lParam);
    if (answer == -1)
        return DefWindowProcA(handle, message, wParam, lParam);
    return answer;
}
