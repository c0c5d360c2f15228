// A time-stamped event of the studio library: a link of an intrusive list with a start time in seconds
// (-1.0: as soon as possible), a length and a flag word. Only what the engine's MIDI glue needs of it.
#pragma once

#include "core/containers/CmIDLink.h"

class PEvent : public CmIDLink
{
    CM_CLASS_UNREGISTERED (PEvent, CmIDLink)
public:
    enum : uint16 { kMidiEvent = 0x0004 };

    PEvent() : flags(0), time(-1.0), length(0.0) {}
    // An unlinked copy of the other's time, length and flags.
    PEvent(const PEvent& other) : CmIDLink(), flags(other.flags), time(other.time), length(other.length) {}

    virtual void setTime(double t) { time = t; }
    virtual double getTime() const { return time; }
    virtual void setLength(double l) { length = l < 0.0 ? 0.0 : l; }
    virtual double getLength() const { return length; }

    uint16 getFlags() const { return flags; }
    void setFlags(uint16 f) { flags = f; }

protected:
    uint16 flags;
    double time;
    double length;
};
