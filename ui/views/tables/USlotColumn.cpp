/*
 * Builds and maintains a column of slot views in which the child index is the slot index.
 * Construction shows the slots up to the last used one and one empty slot behind it; later updates
 * add or remove views at the end only and then fit the parent to the new size. The index match
 * holds only while the source delivers a view for each slot asked for.
 */
#include "ui/views/tables/USlotColumn.h"

#include "core/FMessage.h"
#include "core/containers/CmArray.h"

#include <vector>

USlotColumn::USlotColumn(const URect& frame, void* context, USlotSource* source)
    : URowColumn(frame, URowColumnLayout::kVertical), context(context), source(source)
{
    // The views are made from the last slot down, each going in front, and the one empty slot after the last
    // used one at the end.
    const int32 count = source ? source->getSlotCount(context) : 0;
    std::vector<UView*> front; // in the order made
    UView* after = nullptr;
    size_t afterAt = 0; // the views made before it
    bool usedMet = false;
    for (int32 i = count - 1; i >= 0; --i) {
        const bool empty = source->isSlotEmpty(i, context);
        // Empty slots behind the last used one are skipped, but slot 0 is made even when all are
        // empty.
        if (empty && !usedMet && i != 0)
            continue;
        if (UView* view = source->createSlotView(i, context))
            front.push_back(view);
        if (!usedMet && !empty) {
            usedMet = true;
            if (i != count - 1) {
                after = source->createSlotView(i + 1, context);
                afterAt = front.size();
            }
        }
    }
    // The views in the order they join: each in front, the empty slot after the last used one at the end.
    std::vector<Addition> additions;
    additions.reserve(front.size() + 1);
    // With slots 0 and 2 of 5 used, front holds the views 2, 1, 0 and afterAt is 1. The column
    // grows as 2, then 2 3, then 1 2 3, then 0 1 2 3. The loop runs to front.size() inclusive
    // because the empty slot can come last, as when only slot 0 is used.
    for (size_t k = 0; k <= front.size(); ++k) {
        if (k == afterAt && after)
            additions.push_back(Addition{after, false});
        if (k < front.size())
            additions.push_back(Addition{front[k], true});
    }
    addEach(additions);
}

CmObject* USlotColumn::destroy(uint32 flags)
{
    if (flags & 1)
        delete this;
    else
        this->~USlotColumn();
    return this;
}

void USlotColumn::addSlotView(int32 index)
{
    // The new reference passes to the column if the view is added; otherwise it is released here.
    UView* view = source->createSlotView(index, context);
    if (view && !addView(view))
        view->release();
}

bool USlotColumn::updateSlot(int32 index)
{
    const int32 shown = countChildren();
    const int32 count = source ? source->getSlotCount(context) : 0;
    if (index < 0 || index > count - 1)
        return false;
    if (!source->isSlotEmpty(index, context)) {
        // Only filling the last shown slot or one beyond it lengthens the column. With 4 shown of
        // 6, filling slot 3 adds just slot 4.
        if (index >= shown - 1) {
            for (int32 slot = shown; slot <= index; ++slot)
                addSlotView(slot);
            if (index < count - 1)
                addSlotView(index + 1);
        }
    } else {
        // Drops the last view while it and the one before are both empty, which leaves one empty
        // slot. If 0 is used, 1 is empty and 2 was just emptied, views 3 and 2 go and 1 stays.
        // Slot 0 is never removed.
        for (int32 j = shown - 1; j > 0 && j < count && source->isSlotEmpty(j, context) &&
                                  source->isSlotEmpty(j - 1, context);
             --j) {
            UView* child = getChild(j);
            removeView(child);
            child->release();
        }
    }
    fitParent();
    return true;
}

int32 USlotColumn::handleMessage(FMessage& message)
{
    if (message.isNamed("Update Slot")) {
        updateSlot(int32(message.getInt("Index")));
        return 1;
    }
    return CmObject::handleMessage(message);
}

void USlotColumn::fitParent()
{
    UView* up = getParent();
    if (!up)
        return;
    URect r(up->getFrame());
    if (r.getWidth() == frame.getWidth() && r.getHeight() == frame.getHeight())
        return;
    r.right = r.left + frame.getWidth();
    r.bottom = r.top + frame.getHeight();
    if (UView* grand = up->getParent())
        grand->resizeChild(up, r, true);
    else
        up->setFrame(r, true);
}
