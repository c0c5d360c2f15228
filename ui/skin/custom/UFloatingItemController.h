// The controllers of an item that floats in a window of its own. The item controller passes every
// request it does not answer to the custom view settings, so the item's template works as it would inside
// the view; it tells the template that it floats ("isFloatingItem"), hands out the window values as the
// sub-controller "floating", and adds the customize menus to the window's context menu. It closes its
// window when the settings go.
#pragma once

#include "core/CmObject.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/platform/windows/UWindowController.h"

class FMessage;
class UExtCustomViewSettings;
class UFloatingItemController;
class UWindow;

// The usual window values ("window.minimize", "window.maximize", "window.close", "window.title",
// "window.opacity") for the window whose controller is the owner.
class UFloatingWindowController : public UWindowController
{
    CM_CLASS_UNREGISTERED(UFloatingWindowController, UWindowController)
public:
    explicit UFloatingWindowController(UFloatingItemController* owner) : owner(owner) {}
    UFloatingWindowController(const UFloatingWindowController&) = delete;
    ~UFloatingWindowController() {}

    UWindow* getWindow() override;
    void forgetOwner() { owner = nullptr; }

private:
    UFloatingItemController* owner; // not owned: the owner owns this controller
};

class UFloatingItemController : public CmObject, public UHandlerForwarder
{
    CM_CLASS_UNREGISTERED(UFloatingItemController, CmObject)
public:
    static const char* const kFloatingCondition; // "isFloatingItem"
    static const char* const kWindowSubHandler;  // "floating"

    // Depends on the settings (not counted) and passes requests to their handler part.
    explicit UFloatingItemController(UExtCustomViewSettings* settings);
    UFloatingItemController(const UFloatingItemController&) = delete;
    ~UFloatingItemController();

    // The settings are going (code 2): the controller forgets them and its window closes later.
    void update(CmObject* subject, int32 code) override;
    // "ContextMenu": the layouts' "Layout" menu (when the settings have layouts) and the settings'
    // "Customize View" menu are added; then, as every message, it goes to the settings' handler part.
    int32 handleMessage(FMessage& message) override;

    //--- UHandler: the controller's own references.
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* asObject() override { return this; }
    bool testCondition(const char* name) override;
    UHandler* getSubHandler(const char* name) override;

    UExtCustomViewSettings* getSettings() const { return settings; }
    UFloatingWindowController* getWindowController() const { return windowController; }
    // The window whose controller this is, or null.
    UWindow* findWindow() const;

private:
    UExtCustomViewSettings* settings;             // not counted; a dependency
    UFloatingWindowController* windowController;  // owned
};
