// A text display for a numeric value that the person can also change: by typing into the edit cell's
// field while the box has the focus, by the small up and down arrows at its right (held, they repeat),
// by the keyboard, by the mouse wheel, by dragging with the middle button and, in the stepping mouse
// modes, by holding or dragging a plain click. An optional value bar under the field shows the value's
// place in its range.
#pragma once

#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/text/UTextEditCell.h"

class UMousePress;

class UValueBox : public UTextDisplay
{
    CM_CLASS_UNREGISTERED (UValueBox, UTextDisplay)
public:
    enum Style : int32 {
        kNoUpDown = 0x8000,
        kPopupSlider = 0x10000,
        kPopupVertiSlider = 0x20000,
        kNoSlider = 0x40000,
        kHorizValueBar = 0x80000,
        kBilinear = 0x100000,
        kCloseOnReturnEscape = 0x200000,
        kCloseAfterChange = 0x400000
    };
    enum Arrow : int32 { kNoArrow = 0, kUpArrow = 1, kDownArrow = 2 };

    UValueBox();
    // A null value binds a new integer value 0..100 that only the box holds.
    UValueBox(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth);
    // Over a new integer value of the range, set to the value without a change signal.
    UValueBox(const URect& frame, int32 style, int32 value, int32 min, int32 max, const char* title,
              int32 fieldWidth);
    UValueBox(const UValueBox& other);
    ~UValueBox();

    void setValueObject(UValue* newValue) override;
    // A change of the bound value redraws the value bar at once.
    void update(CmObject* subject, int32 changeCode) override;
    // Steps the value; always taken.
    int32 handleMessage(FMessage& message) override;
    void draw(const URect& updateRect) override;
    bool drawBackground(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseDownInFrame(const UPoint& where) override;
    bool onKeyDown(UKeyCode key) override;
    bool onKeyUp(UKeyCode key) override { return cell.onKeyUp(key); }
    bool isFocusable() const override;
    void onFocusGained() override;
    void onFocusLost() override { cell.close(); }
    // The dotted mark beside the title of a framed box.
    void drawFocus(bool on) override;
    void sizeToFit(int32 marginH = 0, int32 marginV = 0) override;
    void syncSize() override;

    // Normalized steps of a hundredth (a twentieth of that for fine steps) for a wide continuous range,
    // else single steps.
    void stepBy(int32 delta);
    // Runs the popup slider over the value, below the field or to its right, until the button is up.
    void showPopupSlider(bool below);
    // The 3-pixel handle in the value bar's strip at the value's place in its range.
    void getValueBarHandleRect(const URect& bar, URect& out) const;
    // Draws the value bar under the field (parent coordinates).
    void drawValueBar(UDrawPort& port);
    // Draws the arrows beside the field (parent coordinates), one of them pressed.
    void drawUpDown(UDrawPort& port, int32 pressed);
    // The arrow under a point of the frame, kNoArrow outside both.
    int32 arrowAt(const UPoint& inFrame) const;
    UTextEditCell& getCell() { return cell; }

    // The process-wide reaction to a plain click: 0 typing, 1 stepping by click, 2 stepping by drag.
    static int32 getMouseMode();
    static void setMouseMode(int32 mode);
    // The preference "Value Box/Time Control Mode" of the mouse mode on the page Editing / Controls,
    // stored at ("UValueBox", "Mouse Mode"); nothing while there is no preference manager.
    static void registerMouseModePreference();
    // The preference's callback (its value only, tag kMouseModeTag): fills the value with the mouse mode,
    // or applies the chosen entry.
    static void syncMouseModePreference(UValue* preferenceValue, bool apply);
    enum : int32 { kMouseModeTag = 123 };

    // Delays of a held arrow: the first repeat, then every later one (ms).
    enum : uint32 { kArrowFirstDelay = 200, kArrowRepeatDelay = 50 };
    // Delays of a held click in mouse mode 1: before the second step, the third, every later one (ms).
    enum : uint32 { kClickSecondDelay = 300, kClickThirdDelay = 100, kClickRepeatDelay = 30 };
    // Pixels of upward drag per step in mouse mode 2 after the first step.
    enum : int32 { kDragPixelsPerStep = 3 };

protected:
    void setup();
    // The wheel steps by one: up for a positive distance, else down.
    void wheelStep(int64 distance) override;
    // Ends the gesture; with "close-after-change" asks the window to close.
    void endStepEdit() override;
    // While a button is held: steps up or down, two at a time with Shift, by where the pointer lies
    // against the press point; level, on in the last direction (up at first).
    void trackMiddleDrag(const UPoint& where);
    // Mouse mode 1: steps at once and again while the button is held, ever faster.
    void trackClickSteps(int32 delta);
    // Mouse mode 2: steps by the upward distance the pointer moves while the button is held.
    void trackDragSteps();
    // Steps with the arrow under the pointer at once, after the first delay and then repeatedly, until
    // the buttons are up; the arrow under the pointer shows pressed.
    void trackArrows(int32 arrow);
    // Runs tracking passes until the clock reaches the tick; false when the press ended first.
    static bool holdUntil(UMousePress& press, uint32 tick);
    void drawArrows(int32 pressed);
    int32 arrowWidth() const { return isLed() ? 7 : 10; }
    // A local point (the field's top-left is the origin) that counts as a press on the value bar: 6
    // pixels or less above the field's bottom edge.
    bool onValueBar(const UPoint& where) const
    {
        return hasStyle(kHorizValueBar) && size.getHeight() - where.v <= 6;
    }
    // The bar's 7-pixel area under the field, parent coordinates.
    URect valueBarArea() const;

    UTextEditCell cell;
};
