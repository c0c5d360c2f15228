// How the editing tools show and remove temporary feedback in a view: each area is either invalidated
// for the next paint or drawn at once, drawn through a transparent window lying over the view, or
// inverted. The ready-made pieces of feedback collect what they drew, so that one erase removes it.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

class UDrawPort;
class UTransparentWindow;
class UView;

class UOverlayDrawing : public CmObject
{
    CM_CLASS(UOverlayDrawing, CmObject)
public:
    enum Mode : int32 {
        kWindowMode = 0, // drawn by the transparent window's drawOverlay
        kInvalidate = 1, // invalidated; drawn now: the view's window redrawn at once
        kRedraw = 2,     // drawn now: the area redrawn at once; else invalidated
        kInvert = 3      // inverted
    };

    UOverlayDrawing();
    // Copies the mode.
    UOverlayDrawing(const UOverlayDrawing& other);
    ~UOverlayDrawing();

    // The stored window going away is forgotten.
    void update(CmObject* subject, int32 changeCode) override;

    void setMode(int32 value) { mode = value; }
    int32 getMode() const { return mode; }
    // A new port on the view that the caller releases; null for no view.
    UDrawPort* openPort(UView* view);
    // Shows or removes the area (view coordinates) as the mode says.
    void drawArea(const URect& area, UView* view, bool now);

    // The window of the window mode (retained; the drawing becomes its dependant); null leaves it.
    void setWindow(UTransparentWindow* window);
    UTransparentWindow* getWindow() const { return window; }
    // Adds a drawn rectangle to the area (in window mode mapped through the port's transform).
    void addArea(UDrawPort* port, const URect& rect);
    const URect& getArea() const { return area; }
    // Removes what was drawn: drawArea of the collected area, which is emptied.
    void erase(UView* view, bool now);

    // Ready-made feedback drawn through a port on the view, added to the area.
    void drawFeedbackRect(UDrawPort* port, const URect& rect);
    void drawFeedbackBar(UDrawPort* port, const URect& rect);
    void drawFeedbackLabel(UDrawPort* port, const CmCString& text, const UPoint& where);

private:
    int32 mode;
    UTransparentWindow* window;
    URect area;
};
