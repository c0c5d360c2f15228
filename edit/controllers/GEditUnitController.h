// An editing unit of an editor: its frame view, the viewers inside it and the unit's tools. It hands the
// editor's selected tool to its viewers (each viewer that takes tools gets a copy of its own), passes
// messages and change notices to them and keeps their cross-hair cursors in step. GEditFrame is the
// unit's frame view: the viewers attached inside it join the unit.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "edit/selection/GIdentityList.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/views/layout/UView.h"

class FAttributes;
class FDefaults;
class GEditController;
class GEditFrame;
class GTool;
class GViewer;
class UWindow;

class GEditUnitController : public CmObject, public UHandler
{
    CM_CLASS_UNREGISTERED(GEditUnitController, CmObject)
public:
    enum : int32 { kPreferredWidth = 300 };

    GEditUnitController();
    ~GEditUnitController();

    // The same call to every viewer in list order.
    void update(CmObject* subject, int32 changeCode) override;
    // "ContextMenu" 0, "Idle" 1; others go to the viewers (see the source).
    int32 handleMessage(FMessage& message) override;
    // A unit keeps nothing of its own; its subclasses do.
    bool storeAttributes(FAttributes&) override { return true; }
    bool restoreAttributes(FAttributes&) override { return true; }

    //--- UHandler: only messages; the rest keeps the defaults.
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* asObject() override { return this; }
    CmObject* getObjectByName(const char*) override { return nullptr; }
    using UHandler::createView;

    //--- The unit's slots.
    // The unit's frame view (a GEditFrame holding its viewers); null here.
    virtual UView* createView(const URect&) { return nullptr; }
    virtual int32 getPreferredWidth() { return kPreferredWidth; }
    // True when the unit has a minimum size; false here.
    virtual bool getMinimumSize(int32&, int32&) { return false; }
    virtual UView* createToolbarView() { return nullptr; }
    virtual bool getWindowTitle(CmCString&) { return false; }
    virtual bool getHelpTopic(CmCString&) { return false; }
    // The unit's class name, version 0.
    virtual bool getSettingsName(CmCString& name, int32& version);
    // The window's title becomes the unit's title (when it has one and the editor has a window).
    virtual void updateWindowTitle(bool becomesActive);
    virtual void windowActivated(bool) {}
    virtual bool canClose() { return true; }
    // Every viewer invalidated; true.
    virtual bool invalidateViews();
    // The edit controller's setActiveUnit(this); false without one.
    virtual bool activate();
    virtual bool isActive() const;
    // Moves a listed viewer to the head of the list.
    virtual void bringViewerToFront(GViewer* viewer);
    // The current tool; every viewer that takes tools gets a copy of it (none for null). True.
    virtual bool setTool(GTool* tool);
    // Appends the viewer (once), tells it its unit and gives it a copy of the current tool.
    virtual void addViewer(GViewer* viewer);
    virtual void removeViewer(GViewer* viewer);
    virtual GViewer* getViewAt(int32 index) const;
    virtual GViewer* getFirstFocusableViewer() const;
    virtual GEditFrame* getTarget() const { return target; }
    virtual void setTarget(GEditFrame* frame) { target = frame; }
    virtual GEditController* getEditController() const { return editController; }
    virtual void setEditController(GEditController* controller) { editController = controller; }
    // The cross-hair of the source viewer at the same window position in every other viewer (vertical
    // line only, without reporting back).
    virtual void showCrossHair(const UPoint& where, CmObject* context, GViewer* source);
    virtual void moveCrossHair(const UPoint& where, CmObject* context, GViewer* source);
    virtual void hideCrossHair(GViewer* source);
    virtual UWindow* getWindow() const;

    // The list takes over the caller's reference.
    void addTool(GTool* tool);
    // The settings group of getSettingsName (made when missing); null when it answers false.
    FDefaults* getDefaults();
    const CmLinkedList& getTools() const { return tools; }
    const CmContainer& getViewers() const { return viewers; }
    GTool* getCurrentTool() const { return currentTool; }

    // The key code of an editor's cursor command ("Left", "Add Up", "Top", ...); add: the movement adds
    // to the selection. False for any other name (keyCode untouched, add false).
    static bool parseCursorCommand(const char* name, int32& keyCode, bool& add);

private:
    GEditUnitController(const GEditUnitController&) = delete;
    // A copy of the tool for a viewer that takes tools; the viewer's tool is cleared for null.
    static void giveTool(GViewer* viewer, GTool* tool);
    // The source's point in another viewer's coordinates.
    static UPoint pointIn(GViewer* viewer, GViewer* source, const UPoint& where);
    // Calls each viewer the list had when the walk began that is still in it, held while it is called.
    template <class F> void forEachViewer(F call) const;

    GEditController* editController;
    GEditFrame* target;
    // Each found by identity without a walk: a skin may attach many.
    GIdentityList viewers;
    CmLinkedList tools;
    GTool* currentTool;
};

// The frame view of a unit.
class GEditFrame : public UView
{
    CM_CLASS_UNREGISTERED(GEditFrame, UView)
public:
    GEditFrame() : unit(nullptr) {}
    // Becomes the unit's target.
    GEditFrame(const URect& frame, GEditUnitController* unit);
    GEditFrame(const GEditFrame& other) : UView(other), unit(other.unit) {}
    ~GEditFrame() {}

    // The unit becomes the active one first.
    bool onMouseDown(const UPoint& where) override;
    // "ContextMenu" activates the unit; every message answers 0.
    int32 handleMessage(FMessage& message) override;

    GEditUnitController* getUnitController() const { return unit; }
    GEditController* getEditController() const;
    // The first viewer of the unit whose visible area holds the mouse; null when none.
    GViewer* findViewerUnderMouse() const;

private:
    GEditUnitController* unit;
};
