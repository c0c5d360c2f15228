// A registry text value that can be applied (written, optionally behind a backup), reverted from its
// backup, and tested for being in place.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class FPath;
class FRegistryBackup;

class FRegistryEntry : public CmObject
{
    CM_CLASS(FRegistryEntry, CmObject)
public:
    FRegistryEntry();
    // Takes over the caller's reference on `path`.
    FRegistryEntry(int32 root, FPath* path, const char* text);
    FRegistryEntry(const FRegistryEntry& other);
    ~FRegistryEntry();

    static CmObject* create();

    virtual bool apply(FRegistryBackup* backup);
    virtual bool revert(FRegistryBackup* backup);
    virtual bool isApplied();

    int32 getRoot() const { return root; }
    FPath* getPath() const { return path; }
    const CmCString& getText() const { return text; }

private:
    int32 root;
    FPath* path;
    CmCString text;
};
