// The scroll bar: a native "SCROLLBAR" child control showing a value (a scroll value brings its page
// size and steps). The native bar's requests and the mouse wheel change the value; the window hears
// "VerticalScroll" or "HorizontalScroll" when a scroll gesture starts and "ScrollDone" when it ends.
#pragma once

#include "ui/controls/handlers/UDialogControl.h"

class UScrollBar : public UDialogControl
{
    CM_CLASS_UNREGISTERED(UScrollBar, UDialogControl)
public:
    // The view flag that marks a scroll gesture in progress.
    enum : uint32 { kScrollGesture = 0x100000 };
    // Native scroll requests.
    enum : int32 {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kTop = 6,
        kBottom = 7,
        kEndScroll = 8
    };

    // Horizontal.
    UScrollBar();
    // A null value binds a new scroll value; the thickness becomes the scheme's scroll bar width.
    UScrollBar(const URect& frame, bool vertical, UValue* value);
    // No native window until attached.
    UScrollBar(const UScrollBar& other);
    ~UScrollBar() {}

    bool attached(UView* parent = nullptr) override;
    bool removed(UView* parent = nullptr) override;
    // Any notice but the value's end loads range, page and position into the native bar.
    void update(CmObject* subject, int32 changeCode) override;
    // A request of the native bar (the window calls this for its scroll messages).
    void onScroll(int32 request, int32 position);
    // "Wheel" along the bar's axis.
    int32 handleMessage(FMessage& message) override;
    // The native bar takes its own input.
    bool onMouseDown(const UPoint&) override { return true; }
    bool onKeyDown(UKeyCode) override { return true; }
    bool onKeyUp(UKeyCode) override { return true; }
    bool activate(bool) override { return true; }
    bool sizeChanged(const URect& oldSize) override;

    bool isVertical() const { return vertical != 0; }
    bool isScrolling() const { return hasFlag(kScrollGesture); }

protected:
    void loadNativeBar();

    uint16 vertical = 0;
};
