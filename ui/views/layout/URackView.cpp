/*
 * Keeps a list of the expand views among a column's children and opens, closes, finds and stores
 * them through it. Adding and removing views updates that list beside the child list, and indexes
 * used here count slots, not children. The stepping methods find the first open slot and hand its
 * neighbour to expandOnly. A slot's report of a changed state arrives as a message and reaches the
 * shared value as 0.
 */
#include "ui/views/layout/URackView.h"

#include "core/CmBitSet.h"
#include "core/CmStringBuffer.h"
#include "core/FMessage.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/controls/values/UValue.h"
#include "ui/views/layout/UExpandView.h"

URackView::URackView() : value(nullptr) {}

URackView::URackView(const URect& frame, UValue* value) : URowColumn(frame, URowColumnLayout::kVertical), value(value)
{
    setFlag(kPersistent, true);
    if (value)
        value->addRef();
}

URackView::URackView(const URackView& other) : URowColumn(other), value(other.value)
{
    if (value)
        value->addRef();
}

URackView::~URackView()
{
    if (value)
        value->release();
}

bool URackView::isClass(const char* name) const { return cmNameEquals(name, "URackView"); }

// Bit 0 of flags frees the object; without it only the destructor runs and the storage stays with
// the caller. Either way the returned pointer refers to an object that has ended.
CmObject* URackView::destroy(uint32 flags)
{
    if (flags & 1)
        delete this;
    else
        this->~URackView();
    return this;
}

UExpandView* URackView::getSlot(int32 index) const { return static_cast<UExpandView*>(slots.at(index)); }

int32 URackView::indexOfFirstExpanded() const
{
    for (int32 i = 0; i < countSlots(); ++i)
        if (getSlot(i)->isExpanded())
            return i;
    return -1;
}

void URackView::setAllExpanded(bool state)
{
    for (int32 i = 0; i < countSlots(); ++i)
        getSlot(i)->setExpanded(state);
}

void URackView::expandOnly(UExpandView* slot, bool exclusive)
{
    if (!exclusive) {
        if (slot)
            slot->setExpanded(false);
        return;
    }
    for (int32 i = 0; i < countSlots(); ++i)
        getSlot(i)->setExpanded(getSlot(i) == slot);
}

void URackView::expandNext(bool exclusive)
{
    if (countSlots() == 0)
        return;
    const int32 first = indexOfFirstExpanded();
    // With 3 slots, first 0 leads to slot 1; first 2 and first -1 (nothing open) both lead to slot
    // 0.
    const int32 next = (first < 0 || first + 1 >= countSlots()) ? 0 : first + 1;
    expandOnly(getSlot(next), exclusive);
}

void URackView::expandPrevious()
{
    if (countSlots() == 0)
        return;
    const int32 first = indexOfFirstExpanded();
    // With 4 slots, first 2 leads to slot 1, while first 0 and first -1 (nothing open) both lead
    // to slot 3.
    expandOnly(getSlot(first > 0 ? first - 1 : countSlots() - 1), true);
}

void URackView::expandFirst()
{
    if (countSlots() > 0)
        expandOnly(getSlot(0), true);
}

UExpandView* URackView::findSlot(const char* name) const
{
    // Of several slots with the same title the one added first is found, so the others cannot be
    // reached by name.
    for (int32 i = 0; i < countSlots(); ++i)
        if (getSlot(i)->getTitle() == (name ? name : ""))
            return getSlot(i);
    return nullptr;
}

bool URackView::setSlotExpanded(const char* name, bool state, bool exclusive)
{
    UExpandView* slot = findSlot(name);
    if (!slot)
        return false;
    // The state is passed on as expandOnly's own exclusive argument: true opens this slot and
    // closes the others, false closes this slot and leaves the others as they are.
    if (exclusive)
        expandOnly(slot, state);
    else
        slot->setExpanded(state);
    return true;
}

bool URackView::isSlotExpanded(const char* name) const
{
    UExpandView* slot = findSlot(name);
    return slot && slot->isExpanded();
}

void URackView::setExpandedFromBits(const CmBitSet& bits)
{
    // Bit i belongs to the slot at index i, and bits past the last slot are not looked at.
    for (int32 i = 0; i < countSlots(); ++i)
        getSlot(i)->setExpanded(bits.isSet(i));
}

bool URackView::addView(UView* view)
{
    if (!UView::addView(view))
        return true;
    layout();
    // The slots are children, and the view was none before: it is not among them yet.
    if (view->getParent() == this && view->isClass("UExpandView"))
        slots.add(view);
    return true;
}

bool URackView::removeView(UView* view)
{
    if (!URowColumn::removeView(view))
        return false;
    // Children that are not expand views were never listed, so finding no index is normal here.
    const int32 at = slots.findIdentical(view);
    if (at >= 0)
        slots.removeAt(at);
    return true;
}

void URackView::removeAllViews()
{
    URowColumn::removeAllViews();
    slots.removeAll();
}

int32 URackView::handleMessage(FMessage& message)
{
    if (message.isNamed("UExpandViewAware"))
        return 1;
    if (message.isNamed("expandStateChanged")) {
        if (value)
            value->setIntValue(0);
        return 1;
    }
    return CmObject::handleMessage(message);
}

bool URackView::storeAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < countSlots(); ++i)
        attributes.setMemberInt(getSlot(i)->getTitle().text(), getSlot(i)->isExpanded() ? 1 : 0);
    return true;
}

bool URackView::restoreAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < countSlots(); ++i) {
        int64 state = 0;
        const bool found = attributes.getInt64(getSlot(i)->getTitle().text(), state);
        // Stored numbers from 1 up open the slot, 0 and negative ones close it. As the title is
        // the key, a slot retitled since the storing does not get its old state back.
        getSlot(i)->setExpanded(found && state >= 1);
    }
    return true;
}
