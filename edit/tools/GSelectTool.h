// The select tool: a click selects an object, Shift and Ctrl add and toggle, a double click opens, a
// press on a selected object drags the selection (copying or constraining it with the keys of the
// edit-modifier set "Drag & Drop"), and a press on empty space draws the rubber band.
#pragma once

#include "edit/tools/GTool.h"
#include "ui/platform/input/UDragPack.h"

class CmObject;
class GEditModifiers;

// The drag's key settings from the set "Drag & Drop": which keys copy and which hold the drag to an axis.
class GDragKeyModifiers : public UDragKeySettings
{
public:
    explicit GDragKeyModifiers(const GEditModifiers& set);
    ~GDragKeyModifiers() {}

    // The modifiers equal the (non-zero) "Copy" or "Shared Copy" mask.
    bool isCopy(int32 modifiers) override;
    // Every bit of the (non-zero) "Constraint Direction" mask is held.
    bool isConstraint(int32 modifiers) override;

    int32 getCopyMask() const { return copy; }
    int32 getSharedCopyMask() const { return sharedCopy; }
    int32 getConstraintMask() const { return constraint; }

private:
    int32 copy;
    int32 sharedCopy;
    int32 constraint;
};

class GSelectTool : public GTool
{
    CM_CLASS_UNREGISTERED(GSelectTool, GTool)
public:
    explicit GSelectTool(GViewer* viewer = nullptr, bool crossHair = false);
    GSelectTool(const GSelectTool& other) : GTool(other) {}
    ~GSelectTool() {}

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    // Leaving the viewer sets the arrow cursor.
    void mouseMoved(const UPoint& where, bool inside) override;
    UBitmap* getIcon() override;
    const char* getTitle() override;
    int32 getSelectionKind() override { return 1; }
    const char* getName() override { return "Select Tool"; }
    //--- Slot after those of GTool.
    // exclusive: the object alone is selected.
    virtual void selectObject(CmObject* object, bool exclusive);

    void toggleObject(CmObject* object);
    // Drags the viewer's selection; the pressed object is the drag's reference object.
    void dragSelection(CmObject* pressed);
    // A press on an object with a modifier: a drag drags the selection, a click toggles or selects.
    GManipulator* clickObject(CmObject* object, bool toggle);

    //--- The modifier sets of the global pool.
    static const char* const kDragDropSet;    // "Drag & Drop"
    static const char* const kSelectToolSet;  // "Select Tool"
    // The masks of "Copy", "Shared Copy" and "Constraint Direction" of the set "Drag & Drop"; Alt,
    // Shift+Alt and Ctrl while the pool has no such set.
    static int32 getCopyModifiers();
    static int32 getSharedCopyModifiers();
    static int32 getConstraintModifiers();
    // The set "Drag & Drop" with the three masks joins the pool.
    static void registerDragDropModifiers(int32 copy, int32 sharedCopy, int32 constraint);
    static void setSelectToolModifiers(const char* action, int32 mask);
    static bool isSelectToolModifier(const char* action);
};
