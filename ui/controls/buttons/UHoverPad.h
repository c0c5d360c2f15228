// An invisible control whose value is 1 while the mouse hovers over it and 0 otherwise; at most one pad
// in the program is hovered at a time. Options delay the hover by a 75 ms timer or restrict it to
// moments when a modifier key is held. Leaving a pad while a text edit takes typing keeps the hover
// until that edit signals.
#pragma once

#include "ui/controls/handlers/UControl.h"

class UTimer;

class UHoverPad : public UControl
{
    CM_CLASS (UHoverPad, UControl)
public:
    enum Options : int32 { kDelayed = 0x1, kModifierOnly = 0x2 };
    enum : uint32 { kDelay = 75 };

    UHoverPad() : options(0), timer(nullptr) {}
    // A null value binds a new integer value 0..100.
    UHoverPad(const URect& frame, UValue* value, int32 options);
    // The control part and the options; no pending timer.
    UHoverPad(const UHoverPad& other) : UControl(other), options(other.options), timer(nullptr) {}
    // Clears the hover of whichever pad is hovered, forgets an edit this pad watches, removes its timer.
    ~UHoverPad();

    // The watched edit's signal ends the hover.
    void update(CmObject* subject, int32 changeCode) override;
    // "Timer" hovers the pad when the mouse is inside; "Wheel" is passed on.
    int32 handleMessage(FMessage& message) override;
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint& where) override;

    int32 getOptions() const { return options; }
    // The pending delay timer, null when none.
    UTimer* getPendingTimer() const { return timer; }

    // The pad hovered now (null: none). Setting another sets the old pad's value to 0, then the new
    // pad's to 1, both through the value interface so that their targets hear of it.
    static UHoverPad* getHoveredPad();
    static void setHoveredPad(UHoverPad* pad);
    // The text edit whose signal ends a kept hover (null: none).
    static UView* getWatchedEdit();

private:
    // With kModifierOnly: hovered while a modifier is held, else cleared.
    void followModifiers();
    void removePendingTimer();
    static void forgetWatchedEdit();

    int32 options;
    UTimer* timer;
};
