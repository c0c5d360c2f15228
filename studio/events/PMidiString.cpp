/*
 * Keeps the events of a string in an owning CmLinkedList that hangs in the inherited attachment
 * pointer. Both constructors make a fresh list, and the destructor empties and releases it,
 * because PMidiEvent never frees an attachment.
 */
#include "studio/events/PMidiString.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmLinkedList.h"
#include "studio/events/PEvent.h"

CM_REGISTER_CLASS_NOFACTORY(PMidiStringBase, 0);
CM_REGISTER_CLASS(PMidiString, 0);

static_assert(sizeof(PMidiString) <= kMidiEventBlockSize, "a pooled event must fit its block");

PMidiString::PMidiString()
{
    CmLinkedList* events = new CmLinkedList();
    events->setOwnership(CmContainer::kOwnsElements);
    attachment = events;
}

PMidiString::PMidiString(const PMidiString& other) : PMidiStringBase()
{
    CmLinkedList* events = new CmLinkedList();
    events->setOwnership(CmContainer::kOwnsElements);
    attachment = events;
    // Elements that are not a PEvent or that yield no clone are left out, so the copy can be
    // shorter than its source.
    if (CmLinkedList* source = other.list())
        for (CmLinkedListIterator it(source); !it.done();)
            if (PEvent* event = cmCast<PEvent>(it.next()))
                if (CmObject* copy = event->clone())
                    events->add(copy);
}

PMidiString::~PMidiString()
{
    if (CmLinkedList* events = list()) {
        // Ownership is set once more so that removeAll releases the elements whatever the list was
        // set to before.
        events->setOwnership(CmContainer::kOwnsElements);
        events->removeAll();
        events->release();
    }
    attachment = nullptr;
}

int32 PMidiString::getCount() const { return list() ? list()->getCount() : 0; }

PEvent* PMidiString::getEvent(int32 index) const
{
    return list() ? cmCast<PEvent>(list()->at(index)) : nullptr;
}

bool PMidiString::appendEvent(PEvent* event) { return event && list() && list()->add(event); }
