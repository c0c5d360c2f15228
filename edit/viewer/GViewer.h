// The base of every editing view: a view that shows a model, holds a tool, a selection and a cross-hair
// cursor, and belongs to an edit unit. A mouse press becomes a gesture of the current tool (a
// manipulator) that runs until the buttons are released; the tool hears of the modifier keys and of the
// mouse entering, moving and leaving; the cross-hair follows the mouse for tools that want it and is
// mirrored into the unit's other viewers. The viewer takes part in drag and drop (its own selection is
// moved or duplicated through an "Edit" action, foreign objects are tested through overridable hooks),
// answers whether the "Edit" commands are available and scrolls objects into view. Subclasses say which
// objects they show (findObjectAt, getObjectBounds, collectObjectsInRect...) and carry the edits out.
#pragma once

#include "ui/views/layout/UView.h"

class CmContainer;
class CmStringBuffer;
class GEditController;
class GEditUnitController;
class GManipulator;
class GSelection;
class GTool;
class UCrossHairCursor;
class UDragPack;

class GViewer : public UView
{
    CM_CLASS_UNREGISTERED(GViewer, UView)
public:
    enum Options : uint32 {
        kTakesUnitTool = 0x1,   // a copy of the unit's tool when the viewer joins a unit
        kFreeVertical = 0x2,    // drags and drops keep the vertical grab offset
        kKeepSelection = 0x4    // a tool of another selection kind leaves the selection alone
    };

    GViewer();
    // Holds the model (a reference) and hears its changes.
    GViewer(const URect& frame, CmObject* model);
    // The same model, tool, selection, unit and cross-hair, each held by the copy too.
    GViewer(const GViewer& other);
    ~GViewer();

    int32 handleMessage(FMessage& message) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint& where) override;
    bool onKeyDown(UKeyCode key) override;
    bool onKeyUp(UKeyCode key) override;
    void onFocusGained() override;
    bool acceptsDrag(const UPoint& where, UDragPack* pack) override;
    bool onDragLeave(const UPoint& where, UDragPack* pack) override;
    bool onDragOver(const UPoint& where, UDragPack* pack) override;
    int32 onDrop(const UPoint& where, UDragPack* pack) override;
    bool removed(UView* parent = nullptr) override;
    bool attached(UView* parent = nullptr) override;
    // The view's drawing, then the cross-hair's part of the area.
    void draw(const URect& updateRect) override;

    //--- Slots after those of UView.
    virtual CmObject* getModel() const { return model; }
    virtual void setModel(CmObject* newModel);
    virtual GEditUnitController* getUnitController() const { return unitController; }
    // Passed on to the child viewers.
    virtual void setUnitController(GEditUnitController* unit);
    virtual GEditController* getEditController() const;
    // Takes over the caller's reference.
    virtual void setSelection(GSelection* newSelection);
    // Made on first use by createSelection.
    virtual GSelection* getSelection();
    virtual GSelection* createSelection();
    // One object that stands for the selection dragged elsewhere (a new reference); null.
    virtual CmObject* createDragObject(GSelection* selection);
    virtual bool selectionWillChange(GSelection* selection);
    virtual bool selectionChanged(GSelection* selection);
    // A nested viewer under the point decides; null without one.
    virtual GManipulator* createManipulator(GTool* tool, const UPoint& where);
    virtual bool applyManipulation(GManipulator* manipulator);
    virtual bool manipulationStep(GManipulator* manipulator, const UPoint& where);
    virtual bool directManipulation(GManipulator* manipulator, const UPoint& where);
    // Moves the point to the viewer's grid or rows; true.
    virtual bool snapPoint(UPoint& where, CmObject* context);
    virtual CmObject* findObjectAt(const UPoint& where);
    virtual bool collectObjectsInRect(const URect& rect, CmContainer& out);
    virtual bool getObjectBounds(CmObject* object, URect& out);
    virtual bool getSelectionBounds(GSelection* selection, URect& out);
    virtual void scrollToObject(CmObject* object, bool horizontally, bool vertically);
    virtual bool setFocusObject(CmObject* object, bool clicked);
    virtual bool canDropObject(const UPoint& where, CmObject* object);
    // The drop test.
    virtual bool handleDrop(const UPoint& where, UDragPack* pack);
    virtual bool getDragText(const UPoint& where, UDragPack* pack, CmStringBuffer& out);
    virtual bool getDragOffset(const UPoint& topLeft, UDragPack* pack, UPoint& out);
    // The own tool, else the enclosing viewer's.
    virtual GTool* getTool() const;
    virtual void setTool(GTool* tool);
    virtual bool snapCrossHairPoint(UPoint& where, CmObject* context);
    virtual bool isCrossHairEnabled();
    virtual void drawCrossHair(const URect& rect);
    virtual bool showsDragCrossHair() { return false; }

    GViewer* findParentViewer() const;
    void showCrossHair(const UPoint& where, CmObject* context, bool verticalOnly, bool fromUnit);
    void moveCrossHair(const UPoint& where, CmObject* context, bool fromUnit);
    void hideCrossHair(bool fromUnit);
    bool getCrossHairPoint(UPoint& out) const;
    // Replaces a foreign drag's selection item by the objects it stands for.
    bool unpackDraggedSelection(UDragPack* pack);

    uint32 getOptions() const { return options; }
    void setOptions(uint32 value) { options = value; }
    bool hasOption(uint32 option) const { return (options & option) != 0; }
    GTool* getOwnTool() const { return tool; }
    GSelection* peekSelection() const { return selection; }
    UCrossHairCursor* getCrossHair() const { return crossHair; }

private:
    // Hides, releases and forgets a shown cross-hair; tells the unit unless fromUnit.
    void dropCrossHair(bool fromUnit);
    // Shift 54, Ctrl 55, Alt 56 without a character: the modifier bit; 0 for any other key.
    static int32 modifierBitOf(const UKeyCode& key);

    CmObject* model;
    GTool* tool;
    GSelection* selection;
    GEditUnitController* unitController;
    uint32 options;
    UCrossHairCursor* crossHair;
};
