// The controller of an editor: its editing units (the first added is active), the tools they offer and
// the one selected for the whole editor (an index into the tool list that a group of tool buttons, the
// tool box popup and the commands share), and the cursor of the selected tool over the viewer under the
// mouse.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"

class GEditUnitController;
class GTool;
class UIntValue;

class GEditController : public CmObject
{
    CM_CLASS_UNREGISTERED(GEditController, CmObject)
public:
    // The tag of the tool-index value.
    enum : int32 { kToolIndexTag = 500000 };

    GEditController();
    ~GEditController();

    // The tool index selects its tool; a tool's option reaches the viewers' copies.
    void update(CmObject* subject, int32 changeCode) override;
    // "Select Tool" with "Index": that tool; 1.
    int32 handleMessage(FMessage& message) override;

    //--- Slots.
    // Appends the unit (the list takes over the reference); the first becomes active; the tool range is
    // recomputed and the first tool selected. False when the unit is already there.
    virtual bool addUnitController(GEditUnitController* unit);
    virtual bool removeUnitController(GEditUnitController* unit);
    virtual bool setActiveUnit(GEditUnitController* unit);
    // Every unit gets the tool; then the cursor follows.
    virtual void selectTool(GTool* tool);
    // Told true when a gesture that asks for it, or an accepted drag, begins over a viewer of the editor
    // and false when it ends; nothing here.
    virtual void reservedHookB(bool) {}

    GEditUnitController* getUnitAt(int32 index) const;
    GEditUnitController* getActiveUnit() const { return activeUnit; }
    int32 countUnits() const { return units.getCount(); }

    // The tools of all units in unit order, one per exact class (the first found); hidden ones only when
    // asked. Not counted. True when any.
    bool collectTools(CmLinkedList& out, bool withHidden) const;
    bool hasToolChoice() const;
    void resetToolIndex();
    // Selects the tool at the index; an index outside the tool list changes nothing.
    void setToolIndex(int32 index);
    UIntValue* getToolIndex() const { return toolIndex; }
    // The selected tool's cursor over the viewer under the mouse.
    void updateToolCursor();

private:
    GEditController(const GEditController&) = delete;

    UIntValue* toolIndex;
    CmLinkedList units;
    GEditUnitController* activeUnit;
};
