// A time-stamped event of the studio library: a link of an intrusive list with a start time in seconds
// (-1.0: as soon as possible), a length and a flag word.
#pragma once

#include "core/containers/CmIDLink.h"

class PEvent : public CmIDLink
{
    CM_CLASS (PEvent, CmIDLink)
public:
    enum : uint16 {
        kMidiEvent = 0x0004,      // a PMidiEvent (set by its constructors)
        kGenerated = 0x0010,      // made by a port itself (MIDI reset)
        kFromInput = 0x0080,      // received from a hardware input
        kGeneratedReset = 0x0100  // part of a MIDI reset
    };

    PEvent() : flags(0), time(-1.0), length(0.0) {}
    // An unlinked copy of the other's time, length and flags.
    PEvent(const PEvent& other) : CmIDLink(), flags(other.flags), time(other.time), length(other.length) {}

    virtual void setTime(double t) { time = t; }
    virtual double getTime() const { return time; }
    virtual void setLength(double l) { length = l < 0.0 ? 0.0 : l; }
    virtual double getLength() const { return length; }

    static CmObject* create() { return new PEvent(); }

    uint16 getFlags() const { return flags; }
    void setFlags(uint16 f) { flags = f; }
    void addFlags(uint16 f) { flags = (uint16)(flags | f); }

protected:
    uint16 flags;
    double time;
    double length;
};
