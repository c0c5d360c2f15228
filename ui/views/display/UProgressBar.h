// A control that draws its value as a filled bar with an optional percentage and title, or as a moving
// block while the length of the work is unknown. A change of the value repaints the bar at once
// (double-buffered), so that progress shows while the main thread is busy and no paint message comes.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/handlers/UControl.h"

class UDrawPort;
class UProgressBarAnimation;

class UProgressBar : public UControl
{
    CM_CLASS_UNREGISTERED(UProgressBar, UControl)
public:
    enum Style : uint32 {
        kFramed = 0x1,       // the content inset by 2 pixels, the field border drawn in the margin
        kNoPercentage = 0x2, // no percentage text
        kBusy = 0x4          // the moving block instead of the value
    };
    enum : int32 { kFrameInset = 2 };

    // A control over the value (a fresh 0..100 integer value for null), no title, no animation.
    UProgressBar(const URect& frame, UValue* value, uint32 style);
    // Over a progress value of its own.
    UProgressBar(const URect& frame, uint32 style);
    // Stops and releases a running busy animation.
    ~UProgressBar();

    // Each followed by invalidate.
    void setStyle(uint32 bits);
    void addStyle(uint32 bits);
    void removeStyle(uint32 bits);
    uint32 getStyle() const { return style; }
    // Null clears the title; an attached bar redraws at once.
    void setText(const char* text);
    const CmCString& getText() const { return barTitle; }
    // The busy animation while it lives (from the first busy drawing until the style changes).
    UProgressBarAnimation* getAnimation() const { return animation; }

    // The bar (or the busy block) over the whole local rectangle.
    void draw(const URect& updateRect) override;
    // The field border around the whole area, for a framed bar.
    bool drawBackground(const URect& updateRect) override;
    // Nothing while hidden; only invalidated while drawing is deferred; otherwise drawn at once into an
    // offscreen that is copied to the window.
    bool redrawRect(const URect& rect) override;
    // The frame's rectangle, inset by 2 for a framed bar.
    void syncSize() override;

    // The text drawn with the bar: the title and the truncated percentage as "title (37 %)", "title" or
    // "37 %"; empty for neither.
    static CmCString composeText(const char* title, float fraction, bool showPercentage);

private:
    UProgressBar(const UProgressBar&) = delete;
    void drawBar(UDrawPort& port);
    void dropAnimation();

    uint32 style;
    CmCString barTitle;
    UProgressBarAnimation* animation = nullptr;
};
