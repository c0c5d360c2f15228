// The small window with one slider that a knob, a compact slider or a value box shows under the mouse
// while it is pressed: the cursor jumps onto the slider's handle, the slider's own drag runs until the
// button is released, the popup closes and the cursor goes back to where the press was. One at a time.
// It is also the controller (handler) of a skin template that builds its content.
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
    // Releases the value and puts the cursor back where it was before the popup moved it (a popup that
    // never moved it leaves it alone).
    ~UPopupSlider();

    // Opens a popup for the value at the screen anchor (an open one closes first), runs the slider's
    // drag until the button is released, and closes it. The owner is held meanwhile and loses the
    // focus at the end; the skin manager that built the owner builds the popup.
    static void showPopupSlider(UView* owner, const UPoint& anchor, UValue* value, int32 orientation);
    // Where a popup of that size goes for an anchor: centred on it across the track, kept within the
    // screen rectangle along it.
    static UPoint placeAt(const UPoint& anchor, const UPoint& size, const URect& screen, bool vertical);

    // Saves the cursor position and puts the cursor onto the slider's handle.
    void placeCursor(int32 orientation);
    // Hands the slider a press at the mouse position; its answer.
    bool startDrag();

    UView* getSlider() const { return slider; }
    UValue* getValue() const { return value; }
    UHandler* getHandler() { return &handler; }

    // A value with tag 1 closes the popup (its dependants hear code 2 first).
    void update(CmObject* subject, int32 changeCode) override;

private:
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
