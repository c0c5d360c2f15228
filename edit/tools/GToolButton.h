// The tools of an editor as the user sees them: a tool button shows its tool's icon (or its current
// option's) and, once its tool is the selected one, a press opens the menu of the tool's options; the
// tool box is a small popup window of tool buttons that opens at the mouse.
#pragma once

#include "ui/controls/buttons/USwitch.h"
#include "ui/platform/windows/UPopupWindow.h"

class GEditController;
class GTool;
class UBitmap;

class GToolButton : public UIconSwitch
{
    CM_CLASS(GToolButton, UIconSwitch)
public:
    GToolButton();
    // Takes over a reference of the tool that its creator added.
    GToolButton(const URect& frame, UBitmap* stateBitmap, GTool* tool, int32 style, int32 option);
    GToolButton(const GToolButton& other);
    ~GToolButton();

    // The tool's current option changed: its icon (else the tool's).
    void update(CmObject* subject, int32 changeCode) override;
    // On the selected tool with options: the option menu.
    bool onMouseDown(const UPoint& where) override;

    GTool* getTool() const { return tool; }

    // One button cut from a state bitmap of four stacked states; 30 x 30 without one.
    static void getButtonSize(UBitmap* stateBitmap, URect& out);

private:
    GTool* tool;
};

class GToolPopup : public UPopupWindow
{
    CM_CLASS_UNREGISTERED(GToolPopup, UPopupWindow)
public:
    // Builds the buttons of the controller's visible tools, places the popup at the mouse and shows it.
    GToolPopup(GEditController* controller, bool clickThrough);
    GToolPopup(const GToolPopup& other);
    ~GToolPopup() {}

    // A button's value posts "Select Tool" to the controller; a tool's change reaches the controller.
    void update(CmObject* subject, int32 changeCode) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint& where) override;

    GEditController* getController() const { return controller; }
    int32 getColumns() const { return columns; }

private:
    // Every child gets the active look exactly when the point lies in its frame.
    void trackActive(const UPoint& where, bool inside);

    GEditController* controller;
    bool clickThrough;
    int32 columns;
};
