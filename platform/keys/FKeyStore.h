// Named encryption keys, loaded from key files in a folder or from binary values in the registry.
// Key material is never logged.
#pragma once

#include "core/CmCString.h"
#include "core/containers/CmDictionary.h"

class FEncryptionKey;
class FPath;

class FKeyStore
{
public:
    // "Keys" for an empty name.
    explicit FKeyStore(const char* name = nullptr);
    FKeyStore(const FKeyStore&) = delete;
    FKeyStore& operator=(const FKeyStore&) = delete;
    ~FKeyStore() {}

    // The stored key or null (no reference added).
    FEncryptionKey* find(const char* name) const;
    // A copy of the key under the name; a key of an equal name is replaced.
    bool add(const char* name, const FEncryptionKey& key);
    // Every key file (extension "key") of 1 to 4,096 bytes in the folder, under its base name; the
    // number of keys stored afterwards.
    int32 loadFolder(FPath* folder);
    // Every binary value of 1 to 4,096 bytes under "Software\<vendor>\<store name>" of the machine's
    // registry, under its value name; the number of keys stored afterwards.
    int32 loadRegistry();

    const CmCString& getName() const { return name; }
    int32 count() const { return keys.getCount(); }

private:
    CmCString name;
    CmDictionary keys;
};
