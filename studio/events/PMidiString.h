// A string of MIDI events that travels as one event: the string owns its elements, and a copy holds clones
// of them.
#pragma once

#include "studio/events/PMidiEvent.h"

class CmLinkedList;

class PMidiStringBase : public PMidiEvent
{
    CM_CLASS (PMidiStringBase, PMidiEvent)
public:
    PMidiStringBase() {}
    PMidiStringBase(const PMidiStringBase& other) : PMidiEvent(other) {}
    ~PMidiStringBase() {}

    // Slots after those of PEvent.
    virtual int32 getCount() const = 0;
    // Null outside 0..count-1.
    virtual PEvent* getEvent(int32 index) const = 0;
};

class PMidiString : public PMidiStringBase
{
    CM_CLASS (PMidiString, PMidiStringBase)
public:
    PMidiString();
    // A default string (the other's time and flags are not copied) with clones of the other's events.
    PMidiString(const PMidiString& other);
    // Releases the events.
    ~PMidiString();

    int32 getCount() const override;
    PEvent* getEvent(int32 index) const override;
    // The string takes over the caller's reference.
    bool appendEvent(PEvent* event);

private:
    CmLinkedList* list() const { return static_cast<CmLinkedList*>(attachment); }
};
