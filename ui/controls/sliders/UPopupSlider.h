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
    // Saves the cursor position, given back when the popup goes.
    void saveCursor();
    // Hands the slider a press at the handle's centre; its drag takes the pointer's distance from there
    // (pointer minus handle centre) as an offset. Its answer.
    bool startDrag(const UPoint& offset);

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
