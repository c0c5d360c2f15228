/*
 * Orders address keys by their integer values, since relational comparison of unrelated pointers
 * is unspecified; a null other counts as address 0.
 */
#include "persistence/objects/FPointer.h"

#include "core/CmClassRecord.h"

#include <cstdint>

CM_REGISTER_CLASS(FPointer, 0);

int32 FPointer::compare(const CmObject* other) const
{
    uintptr_t mine = reinterpret_cast<uintptr_t>(pointer);
    uintptr_t theirs = other ? reinterpret_cast<uintptr_t>(static_cast<const FPointer*>(other)->pointer) : 0;
    return mine > theirs ? 1 : (mine < theirs ? -1 : 0);
}
