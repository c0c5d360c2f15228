// The render thread of the ReWire slave: waits for the mixer's start signals and renders blocks.
#pragma once

#include "core/threads/FThread.h"

class ReWireSlave;

class ReWireThread : public FThread
{
public:
    explicit ReWireThread(ReWireSlave* slave);

    int32 run() override;
    const char* getName() const override { return "ReWireThread"; }

private:
    ReWireSlave* slave;
};
