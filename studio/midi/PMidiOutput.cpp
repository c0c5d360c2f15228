/*
 * Passes port messages to the owner, or to CmObject when ownerless.
 */
#include "studio/midi/PMidiOutput.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(PMidiOutput, 0);

int32 PMidiOutput::handleMessage(FMessage& message)
{
    return owner ? owner->handleMessage(message) : CmObject::handleMessage(message);
}
