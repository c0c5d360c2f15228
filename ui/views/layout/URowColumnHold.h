// Holds a row or column's layout while many children are added to it, and lays it out once at the end.
// Only where one layout at the end places every child where a layout per child would: a stacking that stands
// alone (no parent to lay out again at each step) and fits itself without moving its children by their
// attach rules (kSuspendAttach), its children keeping the sizes they bring (no kSameCross, which stretches
// them by what was there before); or a container of equal or lined-up cells that keeps its size, whose
// every cell is set from all the children at once (kDistribute, or kAlignCells, whose cells only widen to
// the widest), as far as it does not flow. Otherwise the container lays out per child.
#pragma once

#include "ui/views/layout/URowColumn.h"

class URowColumnHold
{
public:
    explicit URowColumnHold(URowColumn* container)
        : container(container && canHold(*container) ? container : nullptr),
          was(this->container && this->container->getLayout().suspended), previous(innermost())
    {
        if (!this->container)
            return;
        this->container->getLayout().suspended = true;
        innermost() = this;
    }
    ~URowColumnHold()
    {
        if (!container)
            return;
        innermost() = previous;
        container->getLayout().suspended = was;
        container->layout();
    }
    URowColumnHold(const URowColumnHold&) = delete;
    URowColumnHold& operator=(const URowColumnHold&) = delete;

    bool isHolding() const { return container != nullptr; }

    static bool canHold(const URowColumn& container)
    {
        const URowColumnLayout& layout = container.getLayout();
        if (!layout.has(URowColumnLayout::kFlow) &&
            layout.has(URowColumnLayout::kDistribute | URowColumnLayout::kAlignCells))
            return true;
        return !container.getParent() && layout.has(URowColumnLayout::kSuspendAttach) &&
               !layout.has(URowColumnLayout::kSameCross | URowColumnLayout::kDistribute |
                           URowColumnLayout::kAlignCells);
    }

    // For a reader of the children's places while the view is held: lays it out now, as a layout per child
    // would have; the hold goes on. Nothing for a view that no hold of this thread holds.
    static void layOutNow(const UView* view)
    {
        for (URowColumnHold* hold = innermost(); hold; hold = hold->previous) {
            if (hold->container != view)
                continue;
            URowColumnLayout& layout = hold->container->getLayout();
            layout.suspended = hold->was;
            hold->container->layout();
            layout.suspended = true;
            return;
        }
    }

private:
    static URowColumnHold*& innermost()
    {
        static thread_local URowColumnHold* hold = nullptr;
        return hold;
    }

    URowColumn* container;
    bool was;
    URowColumnHold* previous;
};
