// A window that lies over a view (or a rectangle of the screen) and shows the temporary feedback of
// editing tools above it without drawing into the view. It paints nothing of its own: a subclass draws
// the feedback in drawOverlay. Made over a view, it covers the view's visible part and follows it when
// told of the view's size changes (as the view's dependant).
//
// The window has no native window unless one is asked for: openLayeredWindow makes a layered popup that
// lets the mouse through and shows only what drawOverlay drew (the rest keyed out). Where the system
// refuses a layered window there is none, and an overlay drawing in window mode draws on the view itself.
#pragma once

#include "ui/platform/windows/UWindow.h"

class UDrawPort;

class UTransparentWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(UTransparentWindow, UWindow)
public:
    enum { kKeyColor = 0xFF00FF };

    UTransparentWindow(const URect& frame, int32 style, bool flag);
    // Over the view's visible part; the option is not read.
    UTransparentWindow(UView* view, int32 style, int32 option);
    UTransparentWindow(const UTransparentWindow& other);
    // Withdraws the size checks still posted for the window.
    ~UTransparentWindow();

    // A size change of a view (code 11): a size check now and one more posted.
    void update(CmObject* subject, int32 changeCode) override;
    // "Idle" and the size check answer 1; every other message 0.
    int32 handleMessage(FMessage& message) override;
    // The area (frame coordinates) drawn by drawOverlay through a port on the window.
    bool drawBackground(const URect& area) override;
    bool createWindow() override { return false; }

    // Follows the covered view's visible frame on the screen; nothing without covered view.
    virtual void checkSize(bool force);
    // Draws the feedback of the area; nothing here.
    virtual void drawOverlay(UDrawPort* port, const URect& area);

    // The layered native window; false (and none) where the system refuses it.
    bool openLayeredWindow();
    bool isLayered() const { return layered; }

    UView* getCoveredView() const { return coveredView; }
    bool getFlag() const { return flag; }

    static const char* const kSizeCheckMessage;

private:
    UView* coveredView;
    bool flag;
    bool layered;
};
