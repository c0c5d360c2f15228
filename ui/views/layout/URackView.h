// A column of expandable slots that takes part in expanding as a group, controls which slots are open
// and stores their states under the slots' names with the view tree.
#pragma once

#include "core/containers/CmArray.h"
#include "ui/views/layout/URowColumn.h"

class CmBitSet;
class UExpandView;
class UValue;

class URackView : public URowColumn
{
public:
    URackView();
    // A column, persistent; the value (shared) hears 0 whenever a slot says its state changed.
    URackView(const URect& frame, UValue* value);
    URackView(const URackView& other);
    ~URackView();

    bool isClass(const char* name) const override;
    const char* getClassName() const override { return "URackView"; }
    bool isTypeOf(const char* name) const override { return isClass(name); }
    CmObject* clone() const override { return new URackView(*this); }
    CmObject* destroy(uint32 flags) override;

    // Slots in the order of adding (the expand views among the children).
    int32 countSlots() const { return slots.getCount(); }
    UExpandView* getSlot(int32 index) const;
    int32 indexOfFirstExpanded() const;
    bool isAllCollapsed() const { return indexOfFirstExpanded() < 0; }
    void setAllExpanded(bool state);
    // Exclusive: every slot is open exactly when it is the slot; otherwise the slot closes.
    void expandOnly(UExpandView* slot, bool exclusive);
    void expandNext(bool exclusive);
    void expandPrevious();
    void expandFirst();
    UExpandView* findSlot(const char* name) const;
    bool setSlotExpanded(const char* name, bool state, bool exclusive);
    bool isSlotExpanded(const char* name) const;
    void setExpandedFromBits(const CmBitSet& bits);

    bool addView(UView* view) override;
    // A slot that leaves the rack leaves the slot list too.
    bool removeView(UView* view) override;
    void removeAllViews() override;
    // "UExpandViewAware": 1. "expandStateChanged": the value becomes 0 as a user edit; 1.
    int32 handleMessage(FMessage& message) override;
    // An integer per slot under the slot's name: 1 open, 0 closed. A missing member closes the slot.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    CmArray slots; // the expand view children, not owned; by index: walks over the slots reach each at once
    UValue* value;
};
