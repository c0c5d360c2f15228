// The about box: a modal dialog that shows the application's about picture. The same window serves as
// the start-up splash: faded in and left open while the application starts, showing status texts, until
// the application closes it. A click on the box closes it; dragging moves it.
#pragma once

#include "ui/platform/dialogs/UModalDialog.h"

class UBitmap;
class ULabel;
class UFont;

class UAboutDialog : public UModalDialog
{
    CM_CLASS(UAboutDialog, UModalDialog)
public:
    // Box styles: borderless and skinned; a framed about box (a framed splash has a caption without
    // close box).
    enum : uint32 { kUnframedStyle = 0x10008200, kFramedStyle = 0x280 };
    // Size of the box without picture; the fade's opacity step and the least time of a step.
    enum : int32 { kNoPictureWidth = 300, kNoPictureHeight = 200, kFadeStepTime = 40 };

    // The picture is the bitmap resource of the program; without it the box shows the application's name
    // in a normal caption.
    UAboutDialog(bool splash, const char* title, int32 bitmapId, bool framed);
    // The same with a given bitmap (null: no picture); its bounds give the picture size.
    UAboutDialog(bool splash, const char* title, UBitmap* bitmap, bool framed);
    UAboutDialog(const UAboutDialog&) = delete;

    // Sizes the box to the content (else 300 x 200 with the application's name and a normal caption)
    // and centres it on the first monitor.
    void layout(UView* content);
    // A splash fades in and stays open; an about box runs modally and is released (the caller's
    // reference goes).
    void open();
    // A label sized to its text in the font, added to the box.
    ULabel* addLabel(const URect& rect, const char* text, const UFont& font, int32 style);
    void setStatusView(UView* view) { statusView = view; }
    UView* getStatusView() const { return statusView; }
    // The status view shows the text at once; nothing without one.
    void setStatusText(const char* text);
    bool isSplash() const { return splash; }
    // A press that no view inside takes: a drag moves the box, a click closes it. True.
    bool onMouseDown(const UPoint& where) override;
    // The box has had a press (a splash's hold ends with it).
    bool wasPressed() const { return pressed; }

private:
    static uint32 boxStyle(bool splash, bool framed);
    void build(UBitmap* bitmap);
    // Follows the mouse with the box while a button is held.
    void dragBox();

    bool splash;
    bool pressed = false;
    UView* statusView = nullptr;
};
