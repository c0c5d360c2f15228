#include "studio/events/PEvent.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(PEvent, 0);

PEvent::PEvent()
    : userWord1(0), userWord2(0), userWord3(0), userWord4(0), source(nullptr), payload(nullptr), flags(0),
      time(-1.0), length(0.0), secondaryTime(0.0)
{
}

PEvent::PEvent(const PEvent& other)
    : CmIDLink(), userWord1(other.userWord1), userWord2(other.userWord2), userWord3(0),
      userWord4(other.userWord4), source(other.source), payload(other.payload), flags(other.flags),
      time(other.time), length(other.length), secondaryTime(other.secondaryTime)
{
    if (payload)
        payload->incRef();
}

PEvent::~PEvent()
{
    if (payload)
        payload->decRef();
}

void PEvent::setPayload(CmObject* object)
{
    if (object)
        object->incRef();
    if (payload)
        payload->decRef();
    payload = object;
}

void PEvent::setEndTime(double end)
{
    const double difference = end - time;
    setLength(difference < 0.0 ? 0.0 : difference);
}

void PEvent::moveStart(double delta)
{
    setTime(getTime() + delta);
    setLength(getLength() - delta);
    setSecondaryTime(getSecondaryTime() + delta);
}

void PEvent::shortenBy(double delta)
{
    const double shorter = getLength() - delta;
    setLength(shorter > 0.0 ? shorter : 0.0);
}
