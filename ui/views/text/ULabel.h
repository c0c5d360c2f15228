// A static text: the view's title drawn in a font of its own with an alignment inside the view; with
// auto-size the frame follows the text. The blinking label hides and shows itself in a 500 ms rhythm on
// the UI controller's idle passes while it blinks.
#pragma once

#include "ui/platform/drawing/UFont.h"
#include "ui/views/layout/UView.h"

class FMessage;

class ULabel : public UView
{
    CM_CLASS_UNREGISTERED(ULabel, UView)
public:
    // Alignment word: horizontal part & 0x0F (1 left, 2 right, else centred), vertical part & 0xF0 (0x10 top,
    // 0x20 bottom, else centred). Flag bit 0: auto-size.
    enum : int32 { kAlignLeft = 1, kAlignRight = 2, kAlignTop = 0x10, kAlignBottom = 0x20 };
    enum : int32 { kAutoSize = 1 };

    ULabel();
    // The current scheme's label font (1) in its label colour (20); sized to its text with auto-size.
    ULabel(const URect& frame, const char* text, int32 alignment, int32 flags);
    ULabel(const ULabel& other);

    // Refits with auto-size.
    virtual void setFont(const UFont& font);
    const UFont& getFont() const { return font; }
    int32 getAlignment() const { return alignment; }
    bool isAutoSize() const { return (labelFlags & kAutoSize) != 0; }

    // The same text again changes nothing; else the title, a refit with auto-size, and a redraw.
    void setTitle(const char* text) override;
    // The title inside the local area moved in by one pixel at top and bottom.
    void draw(const URect& updateRect) override;
    // Redraws when the change moves the text inside the view.
    bool sizeChanged(const URect& oldSize) override;
    // The frame takes the text's size, anchored as the alignment says; margins are not used.
    void sizeToFit(int32 marginH = 0, int32 marginV = 0) override;

private:
    UFont font;
    int32 alignment;
    int32 labelFlags;
};

class UBlinkLabel : public ULabel
{
    CM_CLASS_AS_BASE(UBlinkLabel, ULabel)
public:
    enum : uint32 { kBlinkPeriod = 500 };

    UBlinkLabel(const URect& frame, const char* text, int32 alignment, int32 flags);
    // A copy does not blink.
    UBlinkLabel(const UBlinkLabel& other);
    ~UBlinkLabel();

    // On: an idle receiver of the UI controller. Off: no longer one, and shown.
    void setBlinking(bool on);
    bool isBlinking() const { return blinking; }
    int32 getPeriod() const { return period; }
    // "Idle": hidden for the first half of each period of the tick count (remainders 0 to half the
    // period), shown for the rest; 1. Every other message: 0.
    int32 handleMessage(FMessage& message) override;

private:
    bool blinking;
    int32 period;
};
