// Writes registry texts behind a backup of their previous text and restores them from it. The backup of
// value N in key K is the value "<suffix>.N" in K; of a key's default value, the value "<suffix>". The
// text "~~~" in a backup records that the value did not exist.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class FPath;

class FRegistryBackup : public CmObject
{
    CM_CLASS(FRegistryBackup, CmObject)
public:
    // A null or empty suffix becomes the application's name followed by ".bak".
    explicit FRegistryBackup(const char* suffix = nullptr);
    FRegistryBackup(const FRegistryBackup& other);
    ~FRegistryBackup() {}

    static CmObject* create();

    // A new path naming the backup value of `path` (the caller releases it); null for a null path.
    FPath* makeBackupPath(const FPath* path) const;
    [[nodiscard]] bool backupAndWrite(int32 root, const FPath* path, const char* text);
    [[nodiscard]] bool restore(int32 root, const FPath* path);

    const CmCString& getSuffix() const { return suffix; }

    static const char* const kMissingMark; // "~~~"

private:
    CmCString suffix;
};
