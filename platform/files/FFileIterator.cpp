/*
 * Serves as an empty walk: it answers null and restarts nothing.
 */
#include "platform/files/FFileIterator.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(FFileIterator, 0);

FPath* FFileIterator::getCurrent() { return nullptr; }
FPath* FFileIterator::next() { return nullptr; }
void FFileIterator::restart() {}
