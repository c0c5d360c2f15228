/*
 * Collects keys by name from a folder's key files and from binary values in the machine's
 * registry. Both loaders pass each key through add, which stores its own copy, so the key loaded
 * last under a name wins. They read through a fixed stack buffer that is wiped at the end, and
 * return the total held, not the number just loaded.
 */
#include "platform/keys/FKeyStore.h"

#include "core/CmString.h"
#include "persistence/registry/FRegistry.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNFileSystem.h"
#include "platform/keys/FEncryptionKey.h"

#include <windows.h>

namespace {

const int32 kKeyDataLimit = 4096;

} // namespace

FKeyStore::FKeyStore(const char* storeName) : name(storeName && storeName[0] ? storeName : "Keys")
{
    keys.setOwnership(1);
}

FEncryptionKey* FKeyStore::find(const char* keyName) const
{
    CmString wanted(keyName ? keyName : "");
    return static_cast<FEncryptionKey*>(keys.lookup(&wanted));
}

bool FKeyStore::add(const char* keyName, const FEncryptionKey& key)
{
    CmString wanted(keyName ? keyName : "");
    // Removing first makes an equal name a replacement; if the insert then fails, the name has no
    // key.
    keys.remove(&wanted);
    CmString* storedName = new CmString(keyName ? keyName : "");
    FEncryptionKey* copy = new FEncryptionKey(key);
    if (keys.insert(storedName, copy))
        return true;
    // A failed insert leaves both new objects to this method, which drops its references.
    storedName->release();
    copy->release();
    return false;
}

int32 FKeyStore::loadFolder(FPath* folder)
{
    if (!folder)
        return count();
    FNFileSystem* files = FNFileSystem::instance();
    FNFileIterator entries(folder, 0);
    uint8 data[kKeyDataLimit];
    while (FPath* entry = entries.next()) {
        CmCString extension;
        if (!entry->isFile() || !entry->getExtension(extension) ||
            extension.compare(FEncryptionKey::keyFileType().getExtension(), kCaseInsensitive) != 0)
            continue;
        FStream* stream = files->openStream(entry, kStreamRead | kStreamShareRead, nullptr);
        if (!stream)
            continue;
        int64 size = files->getStreamSize(stream);
        // This check keeps the read within data and skips sizes of zero or below.
        if (size > 0 && size <= kKeyDataLimit) {
            int64 got = stream->read(data, size);
            CmCString baseName;
            if (got > 0 && entry->getBaseName(baseName, false))
                add(baseName.getText(), FEncryptionKey(data, int32(got)));
        }
        files->closeStream(stream);
    }
    SecureZeroMemory(data, sizeof data);
    return count();
}

int32 FKeyStore::loadRegistry()
{
    CmCString keyText = CmCString("Software\\") + FFolderLocations::getVendorName() + "\\" + name;
    FPath key(keyText.getText(), FPath::kFolder);
    uint8 data[kKeyDataLimit];
    FPath value;
    for (uint32 index = 0; FRegistry::enumerate(value, FRegistry::kLocalMachine, &key, index, true); ++index) {
        int64 got = FRegistry::readBinary(FRegistry::kLocalMachine, &value, data, sizeof data);
        // Passing the count keeps keys with zero bytes whole, since a length of -1 would stop at
        // the first one.
        if (got > 0)
            add(value.getNameText().getText(), FEncryptionKey(data, int32(got)));
    }
    SecureZeroMemory(data, sizeof data);
    return count();
}
