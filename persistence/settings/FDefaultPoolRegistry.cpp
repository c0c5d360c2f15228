// The settings store's import of its older registry form.
#include "persistence/settings/FDefaultPool.h"

#include "core/CmApplicationTexts.h"
#include "core/CmNumberRange.h"
#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/registry/FRegistry.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/settings/FDefaultsRegistryValue.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FPath.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace fdefaultpoolregistry_detail {

// Names one subkey of the store's key in two places: the import passes it over as a group, and the
// auto-save objects look for their values under it.
const char* const kAutoSaversKey = "AutoSavers";
// A value name of up to 127 characters fits; a longer one makes the enumeration call fail for that
// value, which is then skipped.
const DWORD kValueNameSize = 128; // characters, the zero included
// Registry key names are limited to 255 characters, so with the zero each of them fits.
const DWORD kKeyNameSize = 256;

// An open key of HKEY_CURRENT_USER for reading; closes itself.
class ImportKey
{
public:
    // The handle is reset to null when the key does not open, so get() doubles as the test for
    // success and the destructor closes only what was opened.
    explicit ImportKey(const char* key) : handle(nullptr)
    {
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
            handle = nullptr;
    }
    ~ImportKey()
    {
        if (handle)
            RegCloseKey(handle);
    }
    ImportKey(const ImportKey&) = delete;
    ImportKey& operator=(const ImportKey&) = delete;
    HKEY get() const { return handle; }

private:
    HKEY handle;
};

// A byte block for registry data, one byte longer than asked so that a text always ends in a zero.
class ImportBlock
{
public:
    // The memory starts zeroed, and capacity() reports the size without the extra byte. A call
    // told that capacity cannot write to the last byte, so it stays zero however often the block
    // is reused.
    explicit ImportBlock(DWORD size) : bytes(static_cast<char*>(std::calloc(size_t(size) + 1, 1))), size(size) {}
    ~ImportBlock() { std::free(bytes); }
    ImportBlock(const ImportBlock&) = delete;
    ImportBlock& operator=(const ImportBlock&) = delete;
    bool made() const { return bytes != nullptr; }
    char* data() const { return bytes; }
    // Also 0 when the allocation failed, so a caller that checks the capacity needs no separate
    // check of made().
    DWORD capacity() const { return bytes ? size : 0; }

private:
    char* bytes;
    DWORD size;
};

// The number of subkeys of an open key; 0 when it cannot be told.
DWORD countSubkeys(HKEY key)
{
    DWORD count = 0;
    // A null key is accepted because the caller passes on the handle of a key that may not have
    // opened; the answer 0 then makes its loop do nothing.
    if (!key || RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return count;
}

// The text of a REG_SZ value up to its first zero or its end (the registry does not promise a zero).
CmCString importText(const char* data, DWORD length)
{
    // The length has to bound the scan as well: the block is reused from value to value, so bytes
    // of a longer earlier text may follow. The data "42" gives 2 characters whether its length is
    // 2, or 3 with the zero counted.
    DWORD n = 0;
    while (n < length && data[n])
        ++n;
    return CmCString(data, int32(n));
}

// The object of a REG_BINARY value holding an object record; null (nothing held) otherwise.
CmObject* importObject(void* data, DWORD length)
{
    // The memory stream takes a 32-bit signed length, so a larger one must be turned away before
    // the conversion.
    if (length == 0 || length > 0x7FFFFFFF)
        return nullptr;
    FMemoryStream stream(data, int32(length));
    FBinaryArchive archive(&stream, false);
    CmObject* read = archive.readObject("FDefaultsRegistryValue");
    if (!read)
        return nullptr;
    // The record is held by a CmRef from here on, so each return below releases it. The object is
    // taken out of it for the caller, who then owns a reference.
    auto record = CmRef<FDefaultsRegistryValue>::adopt(static_cast<FDefaultsRegistryValue*>(read));
    if (archive.getStatus() != kArchiveOk || record->getType() != FDefaultsRegistryValue::kObject)
        return nullptr;
    return record->takeObject();
}

} // namespace fdefaultpoolregistry_detail

namespace fdprd = fdefaultpoolregistry_detail;

// Version 0 gives a path ending in "Defaults", version 2 one ending in "Defaults(2)". No backslash
// follows; callers append one before they add a subkey.
void FDefaultPool::buildRegistryKey(int32 version, CmCString& out)
{
    out = "Software\\";
    out.append(FFolderLocations::getVendorName());
    out.append("\\");
    out.append(CmApplicationTexts::name());
    out.append("\\");
    out.append("Defaults");
    if (version > 0) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "(%d)", int(version));
        out.append(suffix);
    }
}

// Opens the import only if the stored text equals the version asked for. On a mismatch nothing is
// imported and registryVersion stays as it was, so the answer can still be true because an earlier
// call found its version.
bool FDefaultPool::importRegistryDefaults(int32 version)
{
    CmCString key;
    buildRegistryKey(version, key);
    auto keyPath = cmNew<FPath>();
    keyPath->setFullPath(key.getText(), FPath::kFolder);
    int32 stored = ~version; // differs from the version when the text holds no number
    if (!FRegistry::readNumber(FRegistry::kCurrentUser, keyPath, &stored) || stored != version)
        return registryVersion >= 0;
    // Set before any subkey is read, so the version counts as found even when the key holds no
    // groups.
    registryVersion = version;

    fdprd::ImportKey handle(key.getText());
    // Appended only after the key has been opened: from here on the text serves as the prefix to
    // which importRegistryKey adds the group names.
    key.append("\\");
    DWORD subkeys = fdprd::countSubkeys(handle.get());
    for (DWORD index = 0; index < subkeys; ++index) {
        char name[fdprd::kKeyNameSize];
        // Must be set anew in each round, because the call replaces it with the length of the name
        // it found.
        DWORD length = fdprd::kKeyNameSize;
        LONG result = RegEnumKeyExA(handle.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            continue;
        // Applies to the direct subkeys only; a key of this name deeper down is imported like any
        // other group.
        if (CmCString(name).compare(fdprd::kAutoSaversKey, kCaseDefault) != 0)
            importRegistryKey(key.getText(), name, this);
    }
    return registryVersion >= 0;
}

// The prefix stays the same through the recursion while the name grows. With the prefix
// "...\Defaults\", the key "A" with a subkey "B" is read as "...\Defaults\A" and then
// "...\Defaults\A\B", giving the groups "A" and "A\B".
void FDefaultPool::importRegistryKey(const char* prefix, const char* name, FDefaultPool* pool)
{
    if (!pool || !name)
        return;
    CmCString keyText(prefix);
    keyText.append(name);
    fdprd::ImportKey handle(keyText.getText());
    if (!handle.get())
        return;

    DWORD subkeys = 0;
    DWORD valueCount = 0;
    // Receives the size in bytes of the key's longest value, so that one block serves all its
    // values in turn.
    DWORD maxData = 0;
    if (RegQueryInfoKeyA(handle.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &valueCount, nullptr,
                         &maxData, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    fdprd::ImportBlock block(maxData);

    // The group's version is the decimal text in the key's unnamed value. It stays 0 when that
    // value is missing, is not a REG_SZ, holds no number or does not fit 32 bits.
    int32 version = 0;
    if (maxData > 0 && block.made()) {
        DWORD type = 0;
        DWORD length = block.capacity();
        if (RegQueryValueExA(handle.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(block.data()),
                             &length) == ERROR_SUCCESS &&
            type == REG_SZ) {
            bool digits = false;
            const int64 parsed = cmParseInt64(fdprd::importText(block.data(), length).getText(), &digits);
            if (digits && cmFitsIn<int32>(parsed))
                version = int32(parsed);
        }
    }

    // Made only when the first usable value turns up, so a key that merely holds subkeys leaves no
    // empty group behind.
    FDefaults* group = nullptr;
    // Without a block the values are passed over, but the subkeys below are still imported. The
    // unnamed value, with a name length of 0, is skipped here because it was read above as the
    // version.
    for (DWORD index = 0; index < valueCount && block.made(); ++index) {
        char valueName[fdprd::kValueNameSize];
        DWORD nameLength = fdprd::kValueNameSize;
        DWORD type = 0;
        // Both lengths are input and output of the call, so they go back to the full buffer sizes
        // for each value.
        DWORD length = block.capacity();
        LONG result = RegEnumValueA(handle.get(), index, valueName, &nameLength, nullptr, &type,
                                    reinterpret_cast<BYTE*>(block.data()), &length);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        // Too long a name or a value that grew since the key was measured: skipped.
        if (result != ERROR_SUCCESS || nameLength == 0)
            continue;
        if (type == REG_SZ) {
            // No group means the pool does not take any, so the subkeys are given up along with
            // the remaining values.
            if (!group && !(group = pool->getDefaults(name, version, true)))
                return;
            group->setString(valueName, fdprd::importText(block.data(), length).getText());
        } else if (type == REG_BINARY) {
            CmObject* object = fdprd::importObject(block.data(), length);
            if (!object)
                continue;
            if (!group && !(group = pool->getDefaults(name, version, true))) {
                // No group has taken over the reference yet, so it is released here. After
                // setObject below it belongs to the group and must not be released.
                object->decRef();
                return;
            }
            group->setObject(valueName, object);
        }
    }

    for (DWORD index = 0; index < subkeys; ++index) {
        char subkey[fdprd::kKeyNameSize];
        DWORD length = fdprd::kKeyNameSize;
        LONG result = RegEnumKeyExA(handle.get(), index, subkey, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            continue;
        CmCString groupName(name);
        groupName.append("\\");
        groupName.append(subkey);
        importRegistryKey(prefix, groupName.getText(), pool);
    }
}

// Needs the registryVersion that importRegistryDefaults accepted, since the path is built from it.
// An object with no readable value is passed over and keeps the state it has.
void FDefaultPool::restoreAutoSaversFromRegistry()
{
    CmCString key;
    buildRegistryKey(registryVersion, key);
    key.append("\\");
    key.append(fdprd::kAutoSaversKey);
    key.append("\\");
    CmLinkedListIterator it(&autoSaveObjects);
    while (!it.done()) {
        CmObject* object = it.next();
        // The class name is the name of the value, and the key text before it is the key that
        // holds it.
        auto path = cmNew<FPath>(object->getClassName(), key.getText(), FPath::kFile);
        int64 size = FRegistry::getMaxValueSize(FRegistry::kCurrentUser, path);
        if (size <= 0 || size > 0x7FFFFFFF)
            continue;
        // The braces matter: with parentheses the line would declare a function taking a DWORD
        // named size instead of making a block.
        fdprd::ImportBlock block{DWORD(size)};
        if (block.capacity() == 0)
            continue;
        int64 read = FRegistry::readBinary(FRegistry::kCurrentUser, path, block.data(), size);
        if (read <= 0)
            continue;
        // The stream covers the bytes actually read, which may be fewer than the size measured
        // before.
        FMemoryStream stream(block.data(), int32(read));
        FBinaryArchive archive(&stream, false);
        object->load(archive);
    }
}
