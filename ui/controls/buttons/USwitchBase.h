// The base of button-like controls that move an integer value between a few states on a press or on
// the Return key. The low byte of the style word chooses the press mode (button, toggle, on, off, quiet
// button, menu, action menu, repeat, multi-state, message); further bits act on press, add a rollover
// look, need a modifier key, and so on. An optional film strip holds one frame per value state (group)
// and look (normal, pressed, mouse-over); the base maps value, press and rollover to a frame and draws
// it, its subclasses decide when. An optional command action is interpreted on every change of the value
// when the style asks for it.
#pragma once

#include "ui/controls/handlers/UControl.h"

class GAction;
class UBitmap;
class UDrawPort;

class USwitchBase : public UControl
{
    CM_CLASS_UNREGISTERED (USwitchBase, UControl)
public:
    enum Mode : int32 {
        kButton = 0,
        kToggle = 1,
        kOn = 2,
        kOff = 3,
        kQuietButton = 4,
        kMenu = 5,
        kActionMenu = 6,
        kRepeat = 7,
        kMultiState = 8,
        kMessage = 9
    };
    enum Style : int32 {
        kModeMask = 0xFF,
        kActOnPress = 0x100,
        kHideTextWhenDisabled = 0x200,
        kRollover = 0x400,
        kNoFace = 0x800,
        kNeedsModifier = 0x1000,
        kActAndPass = 0x2000,
        kPixelHitTest = 0x4000,
        kActionOnChange = 0x10000,
        kPressedWhileNotMin = 0x20000
    };
    enum : int32 { kKeyPressTime = 130, kFirstRepeatDelay = 650, kRepeatDelay = 50 };
    // Draw modes of the strip: normal, greyed.
    enum : int32 { kDrawNormal = 4, kDrawGreyed = 5 };

    // A value of its own: 0 to 100.
    USwitchBase();
    // A new on/off value of which the switch holds the only reference.
    USwitchBase(const URect& frame, UBitmap* bitmap, int32 style);
    // The value (a new on/off value for null).
    USwitchBase(const URect& frame, UValue* value, UBitmap* bitmap, int32 style);
    // The same style and references of its own on the strip and the action.
    USwitchBase(const USwitchBase& other);
    ~USwitchBase();

    //--- Slots after those of UControl.
    virtual void setStyle(int32 newStyle) { style = newStyle; }
    virtual int32 getStyle() const { return style; }
    // Keeps a reference on the new strip (null allowed) and invalidates the view.
    virtual void setBitmap(UBitmap* newBitmap);
    // Makes the command action with the two texts, or renames the one the switch has.
    virtual void setAction(const char* category, const char* name);

    // Code 1 from the value interprets the action first when the style has kActionOnChange.
    void update(CmObject* subject, int32 changeCode) override;

    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint&) override { return true; }
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint& where) override;
    bool onKeyDown(UKeyCode key) override;
    void drawFocus(bool show) override;

    UBitmap* getBitmap() const { return bitmap; }
    GAction* getAction() const { return action; }
    int32 getMode() const { return style & kModeMask; }

    // Looks per frame group: 3 with rollover, else 2.
    int32 getLookCount() const;
    // Frame groups of the mode (at least 1).
    int32 getGroupCount() const;
    // The group shown: 0 while the value is disabled; toggles and on buttons 1 when not at min; the value
    // itself in multi-state mode (within the strip's groups).
    int32 getGroupIndex() const;
    // 0 normal, 1 pressed, 2 mouse-over.
    int32 getLookState() const;
    int32 getFrameIndex() const { return getGroupIndex() * getLookCount() + getLookState(); }
    // The view's height without a strip; else the strip's height over groups times looks.
    int32 getFrameHeight() const;
    // The current frame over the whole view (the part that lies inside the strip).
    void drawFrame(UDrawPort* port, int32 drawMode);
    // "Switch Mouse Down" with the value's tag and the switch to the value's target; false without a
    // target or with a disabled value, else whether the target answered non-zero.
    bool sendMouseDownMessage();

protected:
    // A new on/off value for null; the switch keeps one reference.
    void takeOwnValue(UValue* given);
    // Steps up from any value but max, which goes back to min.
    void stepValue();
    // A press of every mode but toggle, on, off, menus and message; tracked tells that the release came.
    void pressButton(bool tracked);

    int32 style;
    UBitmap* bitmap;
    GAction* action;
};
