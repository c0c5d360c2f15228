// A MIDI event that carries a crescendo's two times and two levels; nothing in this system reads them.
#pragma once

#include "studio/events/PMidiEvent.h"

class PCrescendo : public PMidiEvent
{
    CM_CLASS (PCrescendo, PMidiEvent)
public:
    PCrescendo() : startValue(0.0), endValue(0.0), startLevel(100), endLevel(100) {}
    PCrescendo(const PCrescendo& other)
        : PMidiEvent(other), startValue(other.startValue), endValue(other.endValue), startLevel(other.startLevel),
          endLevel(other.endLevel)
    {
    }
    ~PCrescendo() {}

    double startValue;
    double endValue;
    int32 startLevel;
    int32 endLevel;
};
