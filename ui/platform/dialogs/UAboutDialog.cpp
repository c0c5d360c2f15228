/*
 * Shows a picture in a box that works either as a modal about dialog or as a start-up splash. Both
 * constructors pick a window style, then go through build() to layout(), which sizes the box to
 * the picture or falls back to a captioned box with the application's name, and centres it. open()
 * then runs the about box modally and gives up the caller's reference, or fades the splash in and
 * returns with it still on screen. A press that no inner view takes moves or closes the box.
 */
#include "ui/platform/dialogs/UAboutDialog.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/input/UControllerServices.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/views/display/UImage.h"
#include "ui/views/text/ULabel.h"

#include <windows.h>

CM_REGISTER_CLASS(UAboutDialog, 0);

namespace {

// The bitmap resource of the program, or null when it cannot be loaded.
UBitmap* aboutBitmapResource(int32 id)
{
    // Width and height 0 without LR_DEFAULTSIZE keep the size stored in the resource. The caller
    // owns the reference of the returned bitmap.
    HANDLE picture = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                                LR_CREATEDIBSECTION);
    return picture ? new UBitmap(static_cast<HBITMAP>(picture)) : nullptr;
}

} // namespace

// Unframed wins over splash; the splash flag only matters for a framed box, where it drops the
// close box.
uint32 UAboutDialog::boxStyle(bool splash, bool framed)
{
    if (!framed)
        return kUnframedStyle;
    return splash ? kNoCloseBoxStyle : kFramedStyle;
}

UAboutDialog::UAboutDialog(bool splash, const char* title, int32 bitmapId, bool framed)
    : UModalDialog(URect(), boxStyle(splash, framed), title), splash(splash)
{
    UBitmap* bitmap = aboutBitmapResource(bitmapId);
    build(bitmap);
    if (bitmap)
        bitmap->decRef();
}

UAboutDialog::UAboutDialog(bool splash, const char* title, UBitmap* bitmap, bool framed)
    : UModalDialog(URect(), boxStyle(splash, framed), title), splash(splash)
{
    build(bitmap);
}

void UAboutDialog::build(UBitmap* bitmap)
{
    UView* content = nullptr;
    // A bitmap object without a handle counts as no picture, so layout() gets null and shows the
    // name instead.
    if (bitmap && bitmap->getHandle()) {
        URect bounds;
        bitmap->getBounds(bounds);
        content = new UImage(bounds, bitmap);
    }
    layout(content);
}

void UAboutDialog::layout(UView* content)
{
    UPoint wanted(kNoPictureWidth, kNoPictureHeight);
    if (content) {
        wanted = UPoint(content->getFrame().getWidth(), content->getFrame().getHeight());
        addView(content);
    } else {
        // An unframed style was chosen before it was known that there is no picture, so the frame
        // is put back here.
        style = (style & ~uint32(kFrameless | kNoBackgroundFill)) | kFrameBits;
        if (nativeWindow) {
            // The new frame around the wanted client area.
            SetWindowLongA(nativeWindow, GWL_STYLE, LONG(nativeStyle()));
            // AdjustWindowRectEx grows the rectangle outwards, so left and top usually turn
            // negative and the outer size is a difference: left -8 and right 308 give a width of
            // 316.
            RECT outer = {0, 0, wanted.h, wanted.v};
            AdjustWindowRectEx(&outer, DWORD(nativeStyle()), FALSE, DWORD(GetWindowLongA(nativeWindow, GWL_EXSTYLE)));
            SetWindowPos(nativeWindow, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            syncFrame();
            syncSize();
        }
        CmCString name = UController::getApplicationName();
        addView(new ULabel(URect(0, 0, wanted.h, wanted.v), name.text(), 0, ULabel::kAutoSize));
    }
    setWindowSize(wanted);

    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    if (!desktop) {
        centerOnScreen();
        return;
    }
    URect area;
    bool placed = false;
    if (desktop->updateMonitorCount() <= 1) {
        area = UDesktop::getScreenRect();
        placed = true;
    } else {
        placed = desktop->getMonitorRect(0, area, false);
    }
    if (!placed) {
        centerOnScreen();
        return;
    }
    URect box(0, 0, wanted.h, wanted.v);
    // A 300 x 200 box on a 1920 x 1080 screen lands at 810, 440.
    box.center(area);
    setPosition(UPoint(box.left, box.top));
}

ULabel* UAboutDialog::addLabel(const URect& rect, const char* text, const UFont& font, int32 style)
{
    ULabel* label = new ULabel(rect, text, style, ULabel::kAutoSize);
    // The font has to be set before sizeToFit(), which measures the text with it.
    label->setFont(font);
    label->sizeToFit();
    addView(label);
    return label;
}

void UAboutDialog::setStatusText(const char* text)
{
    if (!statusView)
        return;
    statusView->setTitle(text);
    statusView->invalidate();
    // Paints now instead of waiting for a paint message, as a busy start-up may not handle
    // messages for a while.
    redraw(false);
}

void UAboutDialog::open()
{
    if (!splash) {
        runModal();
        // This may be the last reference, so nothing of the dialog is touched afterwards.
        decRef();
        return;
    }
    // The splash never takes the activation: the window that follows it gets it, and closing the
    // splash waits for no window manager.
    setStateBits(kShowsInactive, true);
    // Fully transparent before show(), or the box would flash up before the fade.
    setOpacity(0.0f);
    show();
    redraw(false);
    UController* ui = UController::getInstance();
    UInputSource& input = UInputSource::get();
    // Steps 0 to 20 raise the opacity from 0 to 1 by 0.05. The 21 steps of at least 40 ms take 840
    // ms or more.
    for (int32 step = 0; step <= 20; ++step) {
        setOpacity(float(step) * 0.05f);
        // The unsigned difference stays right when the tick counter wraps to 0 during a step.
        uint32 start = input.getTickCount();
        do {
            if (ui)
                ui->getServices()->processPendingMessages();
        } while (int32(input.getTickCount() - start) < kFadeStepTime);
    }
}

bool UAboutDialog::onMouseDown(const UPoint& where)
{
    // Closing, or messages handled while dragging, can drop other references; this one keeps the
    // box alive until the method returns.
    CmRef<UAboutDialog> alive(this);
    pressed = true;
    if (UView::onMouseDown(where))
        return true;
    UController* ui = UController::getInstance();
    if (ui && ui->isDragStart()) {
        dragBox();
        return true;
    }
    close();
    return true;
}

void UAboutDialog::dragBox()
{
    UPoint corner;
    getPosition(corner);
    UPoint grab = UController::getMouseDownPosition();
    bool suspended = UWindow::setKeepOnScreenSuspended(true);
    UController* ui = UController::getInstance();
    // The position is worked out from the starting corner, so rounding or skipped moves don't add
    // up: corner 100, grab 500 and mouse 520 give 120. Messages handled in the loop can destroy
    // the window, hence the test of nativeWindow.
    for (UMousePress press(this); press.goesOn() && nativeWindow;) {
        UPoint mouse = UController::getMousePosition();
        setPosition(UPoint(corner.h + mouse.h - grab.h, corner.v + mouse.v - grab.v));
        if (ui)
            ui->getServices()->processPendingMessages();
    }
    UWindow::setKeepOnScreenSuspended(suspended);
}
