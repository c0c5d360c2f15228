// A column that shows the views of a numbered list of slots offered by a source: every slot up to the last
// used one, plus one empty slot after it, growing and shrinking as slots are filled and emptied.
#pragma once

#include "ui/views/layout/URowColumn.h"

// What a slot column asks of its slots; each operation gets back the context the column was given.
class USlotSource
{
public:
    virtual int32 getSlotCount(void* context) = 0;
    virtual bool isSlotEmpty(int32 index, void* context) = 0;
    // A new view for the slot (the caller's reference), or null.
    virtual UView* createSlotView(int32 index, void* context) = 0;

protected:
    ~USlotSource() {}
};

// Answers URowColumn's class names; a copy is a plain URowColumn. Neither context nor source is owned.
class USlotColumn : public URowColumn
{
public:
    USlotColumn(const URect& frame, void* context, USlotSource* source);

    CmObject* destroy(uint32 flags) override;

    // Brings the shown slots up to date after the slot changed; false for an index outside the slots.
    bool updateSlot(int32 index);
    // "Update Slot" with "Index": updateSlot; answered 1 either way.
    int32 handleMessage(FMessage& message) override;
    // The parent view takes the column's size.
    void fitParent();

private:
    void addSlotView(int32 index);

    void* context;
    USlotSource* source;
};
