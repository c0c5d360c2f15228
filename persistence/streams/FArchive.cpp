/*
 * Shared base of the object archives: it passes reads and writes to readObjectData and
 * writeObjectData, and keeps one status for the whole run.
 */
#include "persistence/streams/FArchive.h"

#include "persistence/streams/FStream.h"

FArchive::FArchive(FStream* stream, bool writing)
    : stream(stream), writing(writing), status(kArchiveOk), tag(0),
      failedTransfersAtStart(stream ? stream->getFailedTransfers() : 0)
{
}

FArchive::~FArchive() {}

CmObject* FArchive::readObject(const char* expectedClass) { return readObjectData(expectedClass, true); }

CmObject* FArchive::readNewObjectData(const char* expectedClass)
{
    newOnly = true;
    CmObject* object = readObjectData(expectedClass, true);
    newOnly = false; // an archive that never asks leaves it to no later read
    return object;
}
bool FArchive::writeObject(CmObject* object) { return writeObjectData(object, true); }
int32 FArchive::getTag() { return tag; }
int32 FArchive::getClassTag(const char*) { return 0; }
bool FArchive::addObjectReference(CmObject*) { return false; }
bool FArchive::skipObject() { return false; }

int32 FArchive::getStatus()
{
    // Failures are counted from construction: if the stream had 2 failed transfers then, 2 is
    // still fine and 3 fails the archive.
    if (status == kArchiveOk && stream &&
        (!stream->isValid() || stream->getFailedTransfers() != failedTransfersAtStart))
        status = kArchiveStreamFailed;
    return status;
}

void FArchive::setStatus(int32 code)
{
    // The first failure stays; no later code, not even kArchiveOk, replaces it.
    if (status == kArchiveOk)
        status = code;
}
