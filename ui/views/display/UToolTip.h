// Tool tips: the process-wide collection decides, on every mouse move over an active window, which view's
// tip is active and registers that one view's text with its window's native tool-tip control; listeners
// hear when a tip becomes active or ends. The tip display mirrors the active tip into a string value
// ("tipValue") for a skinned tip view, following the mouse on idle passes.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "ui/controls/handlers/FController.h"
#include "ui/platform/drawing/UPoint.h"

#include <vector>

class FMessage;
class UStringValue;
class UView;
class UWindow;

class UToolTipListener
{
public:
    // A new tip became active; the position is in the window's coordinates.
    virtual void showTip(UWindow* window, const UPoint& position, UView* view) = 0;
    // The tip of that view ended.
    virtual void hideTip(UWindow* window, UView* view) = 0;

protected:
    ~UToolTipListener() {}
};

class UToolTipCollection : public CmObject
{
    CM_CLASS_UNREGISTERED(UToolTipCollection, CmObject)
public:
    // Register tips with the window's native control; tell the listeners.
    enum : int32 { kRegisterNative = 0x1, kTellListeners = 0x2 };

    UToolTipCollection();
    ~UToolTipCollection();

    // The process-wide collection, made on first use and released at exit.
    static UToolTipCollection* getInstance();
    // The view goes, hides or leaves its window: the process-wide collection forgets it, when there is one.
    static void forgetView(UView* view);

    // The mouse is at the position (window coordinates) of an active window. True.
    bool mouseMoved(UWindow* window, const UPoint& position);
    // Removes the active tip. True.
    bool hideCurrent();
    // When the view holds the active tip, its registration goes.
    void viewGone(UView* view);
    // Tells the listeners about the tip view under the mouse now, when there is one.
    void refreshAtMouse(UWindow* window);

    void addListener(UToolTipListener* listener);
    void removeListener(UToolTipListener* listener);

    UView* getCurrentView() const { return currentView; }
    const CmCString& getCurrentText() const { return currentText; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }

    // The topmost view under the position (window coordinates) that has a tip; null when none.
    static UView* findTipView(UWindow* window, const UPoint& position);
    // The view's tip text at a point in its own coordinates (controls may answer by point).
    static CmCString& getTipText(UView* view, const UPoint& where, CmCString& out);

private:
    void clearCurrent();

    UView* currentView;
    UWindow* currentWindow;
    CmCString currentText;
    int32 reserved;
    int32 flags;
    std::vector<UToolTipListener*> listeners;
};

class UToolTipDisplay : public FController, public UToolTipListener
{
    CM_CLASS_UNREGISTERED(UToolTipDisplay, FController)
public:
    // Listens to the process-wide collection from construction to destruction.
    UToolTipDisplay();
    ~UToolTipDisplay();

    // "tipValue": the tip text value; other names null.
    CmObject* getObjectByName(const char* name) override;
    // Asks the tip view for its text at the point (the view's coordinates) and shows it in the value.
    virtual void updateTipText(const UPoint& where);

    void showTip(UWindow* window, const UPoint& position, UView* view) override;
    void hideTip(UWindow* window, UView* view) override;
    // "Idle": follows the mouse over the tip view. 1; others 0.
    int32 handleMessage(FMessage& message) override;
    // The tip view's destruction ends the tip.
    void update(CmObject* subject, int32 changeCode) override;

    UStringValue* getTipValue() const { return tipValue; }
    UView* getTipView() const { return tipView; }

private:
    UToolTipDisplay(const UToolTipDisplay&) = delete;
    UToolTipDisplay& operator=(const UToolTipDisplay&) = delete;

    void* reservedField;
    UStringValue* tipValue;
    UView* tipView;
    UPoint mousePosition;
    bool idleRegistered;
};
