/*
 * Ties one text to its place in the registry and passes the work on: plain writes and the test go
 * to FRegistry, backed-up writes and reverts to the FRegistryBackup given with the call. The entry
 * keeps no record of having been applied; the test compares with what the registry holds at that
 * moment.
 */
#include "persistence/registry/FRegistryEntry.h"

#include "core/CmClassRecord.h"
#include "persistence/registry/FRegistry.h"
#include "persistence/registry/FRegistryBackup.h"
#include "platform/files/FPath.h"

CM_REGISTER_CLASS(FRegistryEntry, 0);

FRegistryEntry::FRegistryEntry() : root(0), path(nullptr) {}

FRegistryEntry::FRegistryEntry(int32 rootIndex, FPath* pathObject, const char* textValue)
    : root(rootIndex), path(pathObject), text(textValue)
{
}

FRegistryEntry::FRegistryEntry(const FRegistryEntry& other)
    : CmObject(other), root(other.root), path(other.path), text(other.text)
{
    // Both entries share one FPath, and each destructor gives back one reference.
    if (path)
        path->incRef();
}

FRegistryEntry::~FRegistryEntry()
{
    if (path)
        path->decRef();
}

CmObject* FRegistryEntry::create() { return new FRegistryEntry(); }

bool FRegistryEntry::apply(FRegistryBackup* backup)
{
    if (!backup)
        return FRegistry::writeString(root, path, text.getText());
    return backup->backupAndWrite(root, path, text.getText());
}

bool FRegistryEntry::revert(FRegistryBackup* backup)
{
    if (!backup)
        return false;
    return backup->restore(root, path);
}

bool FRegistryEntry::isApplied()
{
    CmCString current;
    return FRegistry::readString(root, path, current) && current.compare(text, kCaseDefault) == 0;
}
