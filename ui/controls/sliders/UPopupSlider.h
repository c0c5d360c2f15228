// The small window with one slider that a knob, a compact slider or a value box shows beside it while it
// is pressed: the popup lies so that the handle is in line with the pointer along the track (the pointer
// is not moved while the button is held, which would lose the press's hold on the mouse under X), the
// slider's own drag runs until the button is released, taking the pointer's distance from the handle as
// an offset, the popup closes and the cursor goes back to where the press was. One at a time. It is also
// the controller (handler) of a skin template that builds its content.
#pragma once

#include "ui/controls/handlers/UHandler.h"
#include "ui/platform/windows/UPopupWindow.h"

class UIWizard;
class UValue;

class UPopupSlider : public UPopupWindow
{
    CM_CLASS_UNREGISTERED(UPopupSlider, UPopupWindow)
public:
    // Orientation codes, also the slider styles "vertical" and "horizontal".
    enum Orientation : int32 { kVertical = 0x1, kHorizontal = 0x8 };
    // The popup's size across and along the track; the slider's inset in it.
    enum : int32 { kThickness = 20, kLength = 150, kInset = 3 };
    // The scheme's kind of standard control that the popup holds.
    enum : int32 { kSchemeSlider = 5 };
    // The scheme part of the frame around the standard slider.
    enum : int32 { kFrameStyle = 2 };

    // A popup (not shown) with a slider for the value; the value is held. The template
    // "PopupSliderVertical" or "PopupSliderHorizontal" of the skin manager's skin (null: the current
    // one's) gives the content when it makes a view named "popupSlider"; otherwise the scheme's slider is
    // inset in a frame.
    UPopupSlider(UValue* value, int32 orientation, UIWizard* skin = nullptr);
    // Shares the slider and the value (the value with a reference of its own).
    UPopupSlider(const UPopupSlider& other);
    // Releases the value and puts the cursor back where it was saved, unless a button is still held (a
    // popup that saved none leaves it alone).
    ~UPopupSlider();

    // Opens a popup for the value beside the screen anchor (an open one closes first), runs the slider's
    // drag until the button is released, and closes it. The owner is held meanwhile and loses the
    // focus at the end; the skin manager that built the owner builds the popup.
    static void showPopupSlider(UView* owner, const UPoint& anchor, UValue* value, int32 orientation);
    // Where a popup of that size goes: across the track at the anchor (its left edge for a vertical
    // popup, its top for a horizontal one), along it so that the handle's centre (a point of the popup)
    // is in line with the pointer; kept within the screen rectangle.
    static UPoint placeAt(const UPoint& anchor, const UPoint& pointer, const UPoint& handle, const UPoint& size,
                          const URect& screen, bool vertical);

    // The centre of the slider's handle for the value, in the popup's coordinates: along the track where
    // the handle shows the value, across it the slider's middle.
    UPoint getHandleCentre(int32 orientation) const;
    // Keeps the screen place where the cursor goes back when the popup goes.
    void saveCursor(const UPoint& where);
    // Hands the slider the press of the pointer at the screen place (where the person pressed, which the
    // popup was placed for): it lands on the handle's centre, and the drag maps the pointer along the
    // track (TrackMap) within the screen rectangle. The slider's answer.
    bool startDrag(const UPoint& pointer, const URect& screen);

    // The pointer's place along the track turned into the slider's: the place of the press is the
    // handle's centre, and on each side of it the pointer's room towards the screen's edge covers at
    // least the handle's room towards that end of the track, so that the whole range lies within the
    // screen from any press without a jump at the press.
    struct TrackMap
    {
        int32 pointer = 0;        // the press along the track (screen)
        int32 handle = 0;         // the handle's centre along the track (slider)
        float towardsStart = 1.0f; // slider pixels per pointer pixel towards the screen's left or top
        float towardsEnd = 1.0f;   // towards its right or bottom
        int32 along(int32 screen) const;
        // The screen spans [screenStart, screenEnd); the handle can move roomStart pixels towards the
        // start of the slider's coordinates and roomEnd towards their end.
        static TrackMap make(int32 pointer, int32 screenStart, int32 screenEnd, int32 handle, int32 roomStart,
                             int32 roomEnd);
    };
    // The screen the popup lies in: the whole screen with one monitor, else the desktop's rectangle.
    static URect screenRect();

    UView* getSlider() const { return slider; }
    UValue* getValue() const { return value; }
    UHandler* getHandler() { return &handler; }

    // A value with tag 1 closes the popup (its dependants hear code 2 first).
    void update(CmObject* subject, int32 changeCode) override;

private:
    // The handle's centre for the value in the slider's own coordinates.
    UPoint getHandleCentreOnSlider(int32 orientation) const;

    // The handler a skin template is built with: "popupSlider" is the value; the view of that name
    // becomes the popup's slider.
    class HandlerPart : public UHandler
    {
    public:
        explicit HandlerPart(UPopupSlider* owner) : owner(owner) {}
        CmObject* asObject() override;
        CmObject* getObjectByName(const char* name) override;
        UView* viewCreated(UView* view, UIElement* element) override;

        UPopupSlider* owner;
    };

    HandlerPart handler{this};
    UView* slider;
    UValue* value;
    UPoint savedCursor;
    bool cursorSaved;
};
