// The base of every control: a view bound to exactly one value (one reference; never none: a fresh
// integer value 0..100 stands in). The control is its value's dependant and redraws on change code 1;
// user gestures change the value, which tells its target. It also takes the mouse wheel, resets the
// value to its default on a modifier click, asks its controller for tool tips and tells a component
// target the modifiers before a switch changes the value.
#pragma once

#include "ui/views/layout/UView.h"

class UPoint;
class UValue;
class UValueInterface;

// Offered by a component that is a value's target: hears the modifiers of a switch press.
class UModifierTargetInterface : public FInterface
{
public:
    static const FUID iid;

    virtual void CM_COMCALL setModifiers(UValueInterface* value, int32 modifiers) = 0; // 3

protected:
    ~UModifierTargetInterface() {}
};

class UControl : public UView
{
    CM_CLASS_UNREGISTERED (UControl, UView)
public:
    // A fresh value 0..100, not watched.
    UControl();
    // The value with a reference of its own (a fresh one for null); the view takes its enabled state.
    UControl(const URect& frame, const char* title, UValue* value);
    // A new integer value of the range, set to value.
    UControl(const URect& frame, const char* title, int32 value, int32 min, int32 max);
    // A new integer value with a default.
    UControl(const URect& frame, const char* title, int32 value, int32 min, int32 max, int32 defaultValue);
    // Binds the same value.
    UControl(const UControl& other);
    ~UControl();

    //--- Slots after those of UView.
    // Null binds a fresh value; an attached control then shows the new value.
    virtual void setValueObject(UValue* value);
    virtual void setDefaultButton(bool) {}
    virtual bool isDefaultButton() const { return false; }
    virtual void setValue(int32 v);
    virtual int32 getValue() const;
    virtual int32 getMin() const;
    virtual void setMin(int32 v);
    virtual int32 getMax() const;
    virtual void setMax(int32 v);
    virtual int32 clamp(int32 v) const;
    // The value's and the view's enabled state.
    virtual void setValueEnabled(bool enabled);
    virtual bool isValueEnabled() const;
    // Not owned.
    virtual void setTarget(CmObject* target, int32 tag);
    virtual void setTag(int32 tag);
    virtual int32 getTag() const;
    virtual bool offersValue() const { return true; }
    virtual bool reservedControlHook(void*) { return false; }
    // Asked before the control's value is handed to a component.
    virtual bool acceptsValueAccess() const { return true; }

    UValue* getValueObject() const { return value; }

    // Code 1 from the value: enabled state, focus and a redraw. Code 2: a fresh value.
    void update(CmObject* subject, int32 changeCode) override;
    // "Wheel" only: handleWheel with the horizontal wheel declined.
    int32 handleMessage(FMessage& message) override;
    // The controller's answer to "GetToolTip", else the view's own text.
    CmCString& getToolTipAt(CmCString& out, const UPoint& where) const;

    // At the start of a press: a primary-button press with exactly the modifiers of "Reset to Default
    // Value" resets the value; true when it went to its default.
    bool resetToDefaultOnClick();
    // Hands the value and the modifiers to a target component that offers UModifierTargetInterface.
    void passModifiersToTarget();

    // The modifiers of "Reset to Default Value" in the edit-modifier set "Controls" (0: no reset); Ctrl
    // while the set is not registered.
    static int32 getResetModifiers();
    // The start-up hook's work: the set "Controls" with "Reset to Default Value" = Ctrl joins the global
    // edit-modifier pool, where the user can change it; nothing when the pool has the set.
    static void registerResetModifiers();

protected:
    // Holds the value (a fresh one for null) and watches it.
    void bind(UValue* newValue, bool watch);
    // The current modifier mask (Shift 1, Alt 2, Ctrl 4).
    static int32 currentModifiers();
    // The value's position moved by a wheel distance of a hundredth each (a five-hundredth with Shift),
    // held to 0..1.
    float wheelPosition(int64 distance) const;

    // The control's "Wheel" message: 0 for another message or a disabled or on/off value; else 1, the
    // horizontal wheel (Axis 2) taken as the vertical one with horizontalAsVertical and swallowed
    // without, the vertical one through turnWheelHeld (bracketed).
    int32 handleWheel(FMessage& message, bool horizontalAsVertical);
    // Key and wheel steps hold this control until they have stopped touching it (the value's target may
    // release it on any step). Moves the value `count` line steps up (negative: down), between
    // beginStepEdit and endStepEdit when bracketed.
    void stepHeld(int32 count, bool bracketed);
    // A wheel turn: the distance turned round for a reversed range and once more with `invert`, then
    // wheelStep, between beginEdit and the editing flag cleared when bracketed. Holds as stepHeld.
    void turnWheelHeld(int64 distance, bool invert, bool bracketed);
    // A discrete value or one spanning less than 150 moves one line step (down only for a negative
    // distance), any other by wheelMove.
    virtual void wheelStep(int64 distance);
    // A continuous value's wheel move: to wheelPosition, the target told.
    virtual void wheelMove(int64 distance);
    // The edit around key steps: beginEdit and endEdit where the value uses edit brackets.
    virtual void beginStepEdit();
    virtual void endStepEdit();
    // Invalidates the rectangle of a visible control and, unless drawing is deferred, has its window
    // repaint at once (erase: the window's redraw argument); true.
    bool redrawThroughWindow(const URect& rect, bool erase);

    UValue* value;
};
