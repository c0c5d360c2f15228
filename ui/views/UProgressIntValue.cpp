/*
 * Stores each new value, then pumps busy messages, changed or not.
 */
#include "ui/views/UProgressIntValue.h"

#include "ui/views/UProgressPump.h"

void UProgressIntValue::setValue(int32 newValue)
{
    UIntValue::setValue(newValue);
    pumpBusyMessages();
}
