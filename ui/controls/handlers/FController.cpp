/*
 * Gives components a value's interface by name: getObjectByName finds the object, the cast admits
 * only a UValue, and queryInterface tries the controller interface before CmObject.
 */
#include "ui/controls/handlers/FController.h"

#include "ui/controls/values/UValue.h"

CM_DEFINE_IID(FControllerInterface, 0xB08C9B01, 0xB808459F, 0x8916F3C8, 0x44E358B1);

tresult CM_COMCALL FController::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    CM_QUERY_INTERFACE(iidBytes, obj, FControllerInterface, this)
    return CmObject::queryInterface(iidBytes, obj);
}

UValueInterface* CM_COMCALL FController::getValueInterface(const char* name)
{
    return UValue::getInterface(cmCast<UValue>(getObjectByName(name)));
}
