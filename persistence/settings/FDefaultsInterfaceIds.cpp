/*
 * Defines the identifiers of two settings interfaces: two constants for the first, one through a
 * macro for the other.
 */
#include "persistence/settings/FDefaultsFileInterface.h"
#include "persistence/settings/FDefaultsInterface.h"

const FUID FDefaultsInterface::iid(0x14960B00, 0xA15411D5, 0xBECC00A0, 0xC9A636BC);
const FUID FDefaultsInterface::iid2(0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13);
CM_DEFINE_IID(FDefaultsFileInterface, 0x16F53ECD, 0xF4CC455A, 0xB765DA9F, 0x70E53E53);
