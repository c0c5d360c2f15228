// What a MIDI input port calls for every event it receives, on the delivering thread (a MIDI driver's
// callback thread): implementations lock their own data.
#pragma once

#include "core/CmTypes.h"

class PEvent;

class PMidiListener
{
public:
    virtual void receive(uint32 context, PEvent* event) = 0;

protected:
    ~PMidiListener() {}
};
