/*
 * Stores the new value before pumping, so pending paints can show it.
 */
#include "ui/views/display/UProgressIntValue.h"

#include "ui/views/display/UProgressPump.h"

void UProgressIntValue::setValue(int32 newValue)
{
    UIntValue::setValue(newValue);
    pumpBusyMessages();
}
