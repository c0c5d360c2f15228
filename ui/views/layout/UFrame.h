// The framed container: draws one of the scheme's standard parts (a border, a raised or sunken panel, a
// titled group box...) around its children, keeps them inside the border or below the title, and gives
// them its own background brush or its parent's.
#pragma once

#include "ui/platform/drawing/UBrush.h"
#include "ui/views/layout/UView.h"

class UFrame : public UView
{
    CM_CLASS_UNREGISTERED(UFrame, UView)
public:
    // Styles with a meaning of their own; 0 and above is the scheme part drawn.
    enum Style : int32 {
        kFilled = -1,          // filled with the own brush; no inset
        kRoundFilled = -2,     // a rounded fill (corner 15) with the own brush
        kLine = -3,            // a one-pixel line in the brush's colour; no inset
        kInvisible = -4,       // nothing drawn
        kSwallowClicks = -5,   // presses on the frame itself are taken
        kSwallowWheel = -6,    // "Wheel" messages are taken
        kTitledGroup = 2,      // with kTitledPanel: with a title, the children start below it
        kTitledPanel = 3,
        kLinedPart = 17        // the scheme's part 17 with a pen in the brush's colour
    };

    UFrame();
    // The own brush is the scheme's "windowback".
    UFrame(const URect& frame, int32 style, const char* title);
    // The own brush is the scheme brush of the index.
    UFrame(const URect& frame, int32 style, int32 brushIndex, const char* title);
    UFrame(const UFrame& other);

    void setBrush(const UBrush& value) { brush = value; }
    const UBrush& getBrush() const { return brush; }
    int32 getStyle() const { return style; }
    // Grows or shrinks the frame (top-left kept) so that content of that size fits inside the border.
    void setContentSize(const URect& content, bool redraw);

    int32 handleMessage(FMessage& message) override;
    bool drawBackground(const URect& updateRect) override;
    // The parent's for a style of 0 or more; the own brush otherwise.
    const UBrush& getBackgroundBrush() const override;
    bool onMouseDown(const UPoint& where) override;
    void setTitle(const char* text) override;
    void syncSize() override;

private:
    int32 style;
    UBrush brush;
};
