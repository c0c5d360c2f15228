// A straight control that shows and edits its value by the place of a handle along a vertical or a
// horizontal track. Presses jump, touch, ramp or move relatively (the process-wide slider mode, or a
// style bit for one slider); Shift drags ten times finer from where it was pressed; a drag across the
// default stops on it. Keys and the wheel step the value. Three looks: the standard one in the scheme's
// colours, the volume wedge, and the value bar that opens the popup slider when pressed. A value change
// repaints only the strip the handle leaves and the handle at its new place.
#pragma once

#include "ui/controls/handlers/UControl.h"

#include <functional>

class UDrawPort;
class UMousePress;

class USlider : public UControl
{
    CM_CLASS_UNREGISTERED(USlider, UControl)
public:
    enum Style : int32 {
        kVertical = 0x1,
        kVerticalSmall = 0x2,
        kVerticalSmallReversed = 0x4,
        kHorizontal = 0x8,
        kHorizontalSmall = 0x10,
        kHorizontalSmallReversed = 0x20,
        kNoReverse = 0x40,
        kJump = 0x80,
        kTouch = 0x100,
        kRamp = 0x200,
        kBorder = 0x400,
        kPopup = 0x800,
        kVolume = 0x1000,
        kMouseTransparent = 0x2000
    };
    // The slider mode: what a press beside the handle does.
    enum Mode : int32 { kModeJump = 0, kModeTouch = 1, kModeRamp = 2, kModeRelative = 3 };
    // The ramp zone at each end of a small ramp slider.
    enum : int32 { kRampZone = 12 };

    USlider(const URect& frame, int32 style, UValue* value);
    USlider(const URect& frame, int32 style, int32 value, int32 min, int32 max);
    USlider(const URect& frame, int32 style, int32 value, int32 min, int32 max, int32 defaultValue);
    // Style, handle length and the last drawn position.
    USlider(const USlider& other);
    ~USlider() {}

    //--- Slots after those of UControl.
    virtual int32 getHandleLength() const { return handleLength; }
    virtual void setHandleLength(int32 length) { handleLength = length; }
    // The track and the background inside the area.
    virtual void drawTrack(UDrawPort& port, const URect& area, bool force);
    virtual void drawHandle(UDrawPort& port, const URect& handle, bool force);
    // The handle's rectangle at a normalized position; the travel through the pointer when given.
    virtual void getHandleRect(URect& out, float position, int32* travel) const;

    // Any of the vertical styles.
    bool isVertical() const { return (style & (kVertical | kVerticalSmall | kVerticalSmallReversed)) != 0; }
    // A reversed style, or the value's inverted mode unless "no-reverse".
    bool isReversed() const;
    // "ramp" with a small handle that has ramp zones (not the reversed horizontal one).
    bool isRampSmall() const;
    // The normalized value a local point stands for, the grab point of the handle at the point; with fine
    // a tenth of the way from the last value.
    float getValueAtPoint(const UPoint& where, int32 travel, bool fine, float last, int32 grab) const;
    int32 getStyle() const { return style; }
    // The slider's local point that a screen place of the pointer stands for during a drag.
    typedef std::function<UPoint(const UPoint& screen)> PointerMap;
    // A press of the pointer at the screen place whose points on the slider, the press's own and its
    // drag's, the map gives: the press of a popup, whose handle lies at the map's point for the place
    // where the person pressed.
    bool pressMapped(const UPoint& screen, const PointerMap& map);
    // How many pixels the handle can move from where the value puts it towards the start of the local
    // coordinates (left or top) and towards their end before the value reaches that end of its range.
    void getHandleRoom(int32& towardsStart, int32& towardsEnd) const;
    float getLastDrawnPosition() const { return lastDrawnPosition; }

    // The process-wide slider mode (0 jump, 1 touch, 2 ramp, 3 relative), read at every press.
    static int16 getSliderMode();
    static void setSliderMode(int16 mode);

    //--- UView
    void syncSize() override;
    bool drawBackground(const URect& updateRect) override;
    void draw(const URect& updateRect) override;
    // Repaints the strip the handle left and the handle at its new place.
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(UKeyCode key) override;
    // A slider shows no focus mark.
    void drawFocus(bool) override {}
    bool attached(UView* parent = nullptr) override;
    // The horizontal wheel moves a horizontal slider like the vertical one.
    int32 handleMessage(FMessage& message) override;

protected:
    // The common part of the constructors.
    void setUp();
    // The value's position for drawing: -1 while the value is disabled.
    float currentPosition();
    // A press at the local point, made at the screen place; the drag's points come from the map (the
    // local points of the screen places when none).
    bool press(const UPoint& where, const UPoint& screen, const PointerMap& map);
    // The pointer of the press on the slider, moved back by the shift.
    UPoint pointerOnSlider(const UMousePress& press, const PointerMap& map, const UPoint& shift) const;
    // The ramp of a press beside the handle, until the handle reaches the mouse or the button is up.
    void runRamp(const UPoint& where, const UPoint& screen, const PointerMap& map, int32 grab, float start,
                 bool reversed);
    // The drag of a press, until the button is up; its points are moved back by the shift.
    void runDrag(const UPoint& reference, const UPoint& screen, const PointerMap& map, const UPoint& shift,
                 bool inHandle, int32 travel, int32 grab, float start, bool hasDefault, float defaultPosition);
    // Screen point of the popup slider's anchor.
    UPoint popupAnchor() const;

    int32 style;
    int32 handleLength;
    float lastDrawnPosition;
};

// A horizontal slider with the volume look that always jumps.
class UVolumeSlider : public USlider
{
    CM_CLASS_UNREGISTERED(UVolumeSlider, USlider)
public:
    enum : int32 { kVolumeStyle = kHorizontal | kHorizontalSmall | kJump | kVolume };

    UVolumeSlider(const URect& frame, UValue* value) : USlider(frame, kVolumeStyle, value) {}
    UVolumeSlider(const UVolumeSlider& other) : USlider(other) {}
    ~UVolumeSlider() {}
};
