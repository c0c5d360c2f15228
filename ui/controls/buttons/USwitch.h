// The switch drawn from a film strip: the frame of the current value, press and rollover over the whole
// view, greyed while the value is disabled, sized to one frame. The wheel never steps it; with the pixel
// hit test a press on a transparent pixel of the strip goes to the views below. Variants draw an icon
// over the frame or a function of the caller's.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/buttons/USwitchBase.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"

class UIconSwitch;

class USwitch : public USwitchBase
{
    CM_CLASS_UNREGISTERED (USwitch, USwitchBase)
public:
    USwitch() {}
    USwitch(const URect& frame, UBitmap* bitmap, int32 style);
    USwitch(const URect& frame, UValue* value, UBitmap* bitmap, int32 style);

    void draw(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    int32 handleMessage(FMessage& message) override;
    bool onMouseDown(const UPoint& where) override;

    // One frame's size with a strip; without one an empty frame takes the scheme's button size.
    void sizeToBitmap();
    // The strip's pixel under the local point of the current frame is fully transparent.
    bool isTransparentAt(const UPoint& where) const;
};

// A switch with an icon centred over the frame, moved by an offset; the frame is never greyed, the icon is.
class UIconSwitch : public USwitch
{
    CM_CLASS_UNREGISTERED (UIconSwitch, USwitch)
public:
    enum : int32 { kIconNormal = 3, kIconGreyed = 8 };

    UIconSwitch();
    UIconSwitch(const URect& frame, UBitmap* bitmap, UBitmap* icon, int32 style);
    UIconSwitch(const URect& frame, UBitmap* bitmap, UBitmap* icon, int32 style, UValue* value);
    UIconSwitch(const UIconSwitch& other);
    ~UIconSwitch();

    //--- Slots after those of USwitchBase.
    // Keeps a reference on the new icon; an attached, visible switch draws it at once.
    virtual void setIcon(UBitmap* newIcon);
    virtual UBitmap* getIcon() const { return icon; }

    void draw(const URect& updateRect) override;

    const UPoint& getIconOffset() const { return iconOffset; }
    void setIconOffset(const UPoint& offset) { iconOffset = offset; }

protected:
    UPoint iconOffset;
    UBitmap* icon;
};

// Draws the strip frame (when there is a strip), then calls the caller's drawing function with the
// port, the local rectangle, whether the look is pressed and the value.
class UCustomSwitch : public USwitch
{
    CM_CLASS_UNREGISTERED (UCustomSwitch, USwitch)
public:
    typedef void (*DrawFunction)(UDrawPort* port, const URect& rect, bool pressed, UValue* value);

    UCustomSwitch() : drawFunction(nullptr) {}
    UCustomSwitch(const URect& frame, DrawFunction function, int32 style, UBitmap* bitmap);
    UCustomSwitch(const URect& frame, UValue* value, DrawFunction function, int32 style, UBitmap* bitmap);

    void draw(const URect& updateRect) override;
    void setDrawFunction(DrawFunction function) { drawFunction = function; }

protected:
    DrawFunction drawFunction;
};

// A switch that draws one of two texts centred in a text rectangle over its frame: the on text for
// the pressed look (style words 0 and 4) or for frames 1 and 2 (style words 1 and 2); other style
// words and a disabled value draw no text.
class UStateTextSwitch : public USwitch
{
    CM_CLASS_UNREGISTERED (UStateTextSwitch, USwitch)
public:
    UStateTextSwitch() {}
    UStateTextSwitch(const URect& frame, UBitmap* bitmap, const char* offText, const char* onText, int32 style);
    UStateTextSwitch(const URect& frame, UBitmap* bitmap, const char* offText, const char* onText, UValue* value,
                     int32 style);

    void draw(const URect& updateRect) override;

    void setTextRect(const URect& rect) { textRect = rect; }
    // The text the switch shows now and its font; null for none.
    const char* getShownText(const UFont** font) const;

protected:
    void takeTexts(const URect& frame, const char* offText, const char* onText);

    UFont onFont;
    UFont offFont;
    CmCString onText;
    CmCString offText;
    URect textRect;
};
