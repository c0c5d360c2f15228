/*
 * Runs the slave's render loop as the thread's body, so the slave must outlive the thread.
 */
#include "engine/rewire/ReWireThread.h"

#include "engine/rewire/ReWireSlave.h"

ReWireThread::ReWireThread(ReWireSlave* owner) : slave(owner) {}

int32 ReWireThread::run()
{
    slave->runRenderLoop();
    return 0;
}
