// A time-stamped event of the studio library: a link of an intrusive list with a start time in seconds
// (-1.0, any negative time: as soon as possible), a length that never goes negative, a second time that
// moves with the start, a flag word and a few words and references for subclasses.
#pragma once

#include "core/FInterface.h"
#include "core/containers/CmIDLink.h"

// The event as components read it.
class PEventInterface : public FInterface
{
public:
    // The interface that the event's source offers for its events, without a reference; null when none.
    virtual FInterface* CM_COMCALL getSourceInterface() = 0;
    // For the interface of a queued event: that of the event after it, null after the last or for an
    // interface of something else.
    virtual PEventInterface* CM_COMCALL getNextEvent(FInterface* event) = 0;
    virtual double CM_COMCALL getTimeValue() = 0;
    virtual double CM_COMCALL getLengthValue() = 0;
    virtual double CM_COMCALL getEndTimeValue() = 0;
    virtual double CM_COMCALL getSecondaryTimeValue() = 0;
    virtual bool CM_COMCALL reservedQuery(void* argument) = 0;

    static const FUID iid;
    // What getSourceInterface asks the source for.
    static const FUID sourceIid;

protected:
    ~PEventInterface() {}
};

class PEvent : public CmIDLink
{
    CM_CLASS (PEvent, CmIDLink)
public:
    enum : uint16 {
        kMidiEvent = 0x0004,       // a PMidiEvent (set by its constructors)
        kGenerated = 0x0010,       // made by a port itself (MIDI reset)
        kFromInput = 0x0080,       // received from a hardware input
        kGeneratedReset = 0x0100,  // part of a MIDI reset
        kNoAutoNoteOff = 0x0200,   // a note on that gets no generated note off
        kFlag0800 = 0x0800         // cleared by outputs before sending
    };

    PEvent();
    // An unlinked copy: every member but userWord3 (0 in the copy); the payload is counted once more.
    PEvent(const PEvent& other);
    // Releases the payload.
    ~PEvent();

    static CmObject* create() { return new PEvent(); }

    // The event interface gives the interface part.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    PEventInterface* getInterface() { return &interfacePart; }

    // Slots after those of CmObject.
    virtual void setTime(double t) { time = t; }
    virtual double getTime() const { return time; }
    virtual void setLength(double l) { length = l < 0.0 ? 0.0 : l; }
    virtual double getLength() const { return length; }
    // The length up to the end; 0 for an end before the start.
    virtual void setEndTime(double end);
    virtual double getEndTime() const { return length + time; }
    virtual void setSecondaryTime(double t) { secondaryTime = t; }
    virtual double getSecondaryTime() const { return secondaryTime; }
    // Moves the start by delta and keeps the end; the secondary time moves with the start.
    virtual void moveStart(double delta);
    // Shortens the length by delta, not below 0.
    virtual void shortenBy(double delta);

    uint16 getFlags() const { return flags; }
    void setFlags(uint16 f) { flags = f; }
    void addFlags(uint16 f) { flags = (uint16)(flags | f); }
    void clearFlag0800() { flags = (uint16)(flags & ~kFlag0800); }

    // The producer of the event (not counted).
    CmObject* getSource() const { return source; }
    void setSource(CmObject* object) { source = object; }
    // A counted object that travels with the event (the event takes a reference).
    CmObject* getPayload() const { return payload; }
    void setPayload(CmObject* object);

    int32 userWord1;
    int32 userWord2;
    int32 userWord3;
    int32 userWord4;

protected:
    CmObject* source;
    CmObject* payload;
    uint16 flags;
    double time;
    double length;
    double secondaryTime;

private:
    class InterfacePart : public PEventInterface
    {
    public:
        explicit InterfacePart(PEvent* owner) : event(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        FInterface* CM_COMCALL getSourceInterface() override;
        PEventInterface* CM_COMCALL getNextEvent(FInterface* other) override;
        double CM_COMCALL getTimeValue() override { return event->time; }
        double CM_COMCALL getLengthValue() override { return event->length; }
        double CM_COMCALL getEndTimeValue() override { return event->time + event->length; }
        double CM_COMCALL getSecondaryTimeValue() override { return event->secondaryTime; }
        bool CM_COMCALL reservedQuery(void*) override { return false; }

    private:
        PEvent* event;
    };

    InterfacePart interfacePart;
};
