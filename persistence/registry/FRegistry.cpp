/*
 * Reads, writes, lists and deletes Windows registry entries named by a root index and an FPath,
 * where a folder path stands for a key and another path for a value inside its folder's key. The
 * typed readers and writers go through readValue and writeValue, which split the path, open the
 * key for that one call and close it on return. Numbers set with writeNumber and writeFloat are
 * stored as text, so they pass through the string functions. No key handle is kept between calls.
 */
#include "persistence/registry/FRegistry.h"

#include "core/CmByteBuffer.h"
#include "core/CmNumberRange.h"
#include "core/CmStringBuffer.h"
#include "platform/files/FPath.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The registry's own limits on names, in characters without the terminating zero.
const DWORD kMaxKeyNameLength = 255;
// Sizes the name buffer in enumerate, which serves value names and the shorter key names alike.
const DWORD kMaxValueNameLength = 16383;

// The hive of a root index; null for an index outside 0..2.
HKEY registryHive(int32 root)
{
    switch (root) {
    case FRegistry::kLocalMachine: return HKEY_LOCAL_MACHINE;
    case FRegistry::kCurrentUser: return HKEY_CURRENT_USER;
    case FRegistry::kClassesRoot: return HKEY_CLASSES_ROOT;
    default: return nullptr;
    }
}

// Shortens the key to the part before its trailing backslashes: "Software\App\" loses one
// character, and a key of backslashes alone becomes empty. The key is rebuilt only when its length
// changes.
void registryDropTrailingSlashes(CmCString& key)
{
    int32 n = key.length();
    while (n > 0 && key.getText()[n - 1] == '\\')
        --n;
    if (n != key.length())
        key = CmCString(key, n);
}

// Opens the key of a value operation: split path, checked root. Closes itself.
class RegistryKey
{
public:
    RegistryKey() : handle(nullptr) {}
    ~RegistryKey() { close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool open(HKEY hive, const char* key, REGSAM access)
    {
        close();
        if (!hive)
            return false;
        // A failed call resets the handle to null through the comma expression, so that close
        // never passes a stale handle to RegCloseKey.
        return RegOpenKeyExA(hive, key, 0, access, &handle) == ERROR_SUCCESS || (handle = nullptr, false);
    }
    // Opens the key, or makes it together with any missing parent keys, and keeps it across
    // restarts.
    bool create(HKEY hive, const char* key, REGSAM access)
    {
        close();
        if (!hive)
            return false;
        DWORD disposition = 0;
        return RegCreateKeyExA(hive, key, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &handle,
                               &disposition) == ERROR_SUCCESS ||
               (handle = nullptr, false);
    }
    void close()
    {
        if (handle)
            RegCloseKey(handle);
        handle = nullptr;
    }
    HKEY get() const { return handle; }

private:
    HKEY handle;
};

// Key text of a whole path, as key operations take it: the path's full text.
bool registryFullKey(const FPath* path, CmCString& key)
{
    if (!path)
        return false;
    // Unlike splitPath, this accepts an empty key, which stands for the hive itself, so the
    // entries directly below a root can be counted and listed.
    path->getFullPath(key);
    registryDropTrailingSlashes(key);
    return true;
}

} // namespace

FRegistry& FRegistry::getInstance()
{
    static FRegistry instance;
    return instance;
}

// Splits a path for the value operations. A folder path yields a null value name, which the
// registry calls take as the key's default value; another path yields its folder as key and its
// last part as value name. An empty key is refused, so values directly in a hive's root are out of
// reach.
bool FRegistry::splitPath(const FPath* path, CmCString& key, const char** valueName)
{
    if (!path)
        return false;
    if (path->isFolder()) {
        path->getFullPath(key);
        if (valueName)
            *valueName = nullptr;
    } else {
        path->getFolder(key);
        if (valueName)
            *valueName = path->getNameText().getText();
    }
    registryDropTrailingSlashes(key);
    return !key.isEmpty();
}

// Returns the number of bytes read, or 0 on failure; a value that exists but holds no data gives 0
// too. The size limit keeps the conversion to DWORD exact.
int64 FRegistry::readValue(int32 root, const FPath* path, void* buffer, int64 size, int32 expectedType)
{
    CmCString key;
    const char* valueName = nullptr;
    if (!splitPath(path, key, &valueName) || !registryHive(root) || size <= 0 || size > 0x7FFFFFFF || !buffer)
        return 0;
    RegistryKey handle;
    if (!handle.open(registryHive(root), key.getText(), KEY_QUERY_VALUE))
        return 0;
    DWORD type = 0;
    DWORD bytes = DWORD(size);
    // A value larger than the buffer makes this call fail, so data is never returned cut short.
    if (RegQueryValueExA(handle.get(), valueName, nullptr, &type, static_cast<BYTE*>(buffer), &bytes) !=
        ERROR_SUCCESS)
        return 0;
    // The type is known only after the data has been copied, so on a mismatch the buffer may
    // already have been overwritten although 0 is returned.
    if (expectedType != kAnyType && DWORD(expectedType) != type)
        return 0;
    return int64(bytes);
}

// Gives the size of the largest data among all values of the key, not that of the value named by
// the path: an upper bound for a buffer, found without reading the value itself.
int64 FRegistry::getMaxValueSize(int32 root, const FPath* path)
{
    CmCString key;
    if (!splitPath(path, key, nullptr) || !registryHive(root))
        return 0;
    RegistryKey handle;
    if (!handle.open(registryHive(root), key.getText(), KEY_QUERY_VALUE))
        return 0;
    DWORD maxData = 0;
    if (RegQueryInfoKeyA(handle.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &maxData, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return int64(maxData);
}

// Creates the key when it is missing and returns the size written. Because 0 also means failure, a
// successful write of no bytes cannot be told from a failed one.
int64 FRegistry::writeValue(int32 root, const FPath* path, const void* data, int64 size, int32 type)
{
    CmCString key;
    const char* valueName = nullptr;
    if (!splitPath(path, key, &valueName) || !registryHive(root) || size < 0 || size > 0x7FFFFFFF)
        return 0;
    if (size > 0 && !data)
        return 0;
    RegistryKey handle;
    if (!handle.create(registryHive(root), key.getText(), KEY_SET_VALUE))
        return 0;
    if (RegSetValueExA(handle.get(), valueName, 0, DWORD(type), static_cast<const BYTE*>(data), DWORD(size)) !=
        ERROR_SUCCESS)
        return 0;
    return size;
}

bool FRegistry::readDWord(int32 root, const FPath* path, uint32* out)
{
    uint32 value = 0;
    // Asking for exactly 4 bytes rejects both shorter and longer data, and out keeps its value on
    // failure.
    if (readValue(root, path, &value, 4, kDWord) != 4)
        return false;
    if (out)
        *out = value;
    return true;
}

bool FRegistry::writeDWord(int32 root, const FPath* path, uint32 value)
{
    return writeValue(root, path, &value, 4, kDWord) == 4;
}

int64 FRegistry::readBinary(int32 root, const FPath* path, void* buffer, int64 size)
{
    return readValue(root, path, buffer, size, kBinary);
}

int64 FRegistry::writeBinary(int32 root, const FPath* path, const void* data, int64 size)
{
    return writeValue(root, path, data, size, kBinary);
}

bool FRegistry::readString(int32 root, const FPath* path, CmCString& out)
{
    int64 size = getMaxValueSize(root, path);
    // The largest value of the key sizes the block: memory that cannot be had is a failed read.
    CmByteBuffer buffer;
    if (size <= 0 || size > 0x7FFFFFFF || !buffer.setSize(uint32(size)))
        return false;
    // If the value has grown past the measured size since, this read fails rather than returning
    // part of it.
    int64 read = readValue(root, path, buffer.data, size, kText);
    if (read <= 0)
        return false;
    const char* text = reinterpret_cast<const char*>(buffer.data);
    // Registry text may be stored without a terminating zero, so the search stays within the bytes
    // read: "abc" with its zero reads 4 bytes and gives length 3, and without it reads 3 and also
    // gives length 3.
    const void* zero = std::memchr(text, 0, size_t(read));
    int32 length = zero ? int32(static_cast<const char*>(zero) - text) : int32(read);
    out.assign(text, length);
    return true;
}

bool FRegistry::writeString(int32 root, const FPath* path, const char* text)
{
    if (!text)
        text = "";
    // The terminating zero is stored too, so even an empty text writes 1 byte and its success
    // differs from the 0 of a failure.
    int64 size = int64(std::strlen(text)) + 1;
    return writeValue(root, path, text, size, kText) == size;
}

bool FRegistry::readNumber(int32 root, const FPath* path, int32* out)
{
    CmCString text;
    if (!readString(root, path, text))
        return false;
    bool digits = false;
    const int64 value = cmParseInt64(text.getText(), &digits);
    if (digits && !cmFitsIn<int32>(value))
        return false; // never cut to its low bits
    // When no digits were found, out keeps the caller's value and the result is still true, so a
    // default set beforehand survives.
    if (digits && out)
        *out = int32(value);
    return true;
}

bool FRegistry::writeNumber(int32 root, const FPath* path, int32 value)
{
    char text[128];
    std::snprintf(text, sizeof text, "%ld", long(value));
    return writeString(root, path, text);
}

bool FRegistry::readDouble(int32 root, const FPath* path, double* out)
{
    CmCString text;
    if (!readString(root, path, text))
        return false;
    if (out)
        *out = std::atof(text.getText());
    return true;
}

bool FRegistry::writeFloat(int32 root, const FPath* path, double value)
{
    char text[512];
    // The format keeps six decimals, so 0.0000001 is stored as "0.000000". The largest double
    // needs 309 digits before the point, which fits the buffer.
    std::snprintf(text, sizeof text, "%f", value);
    return writeString(root, path, text);
}

bool FRegistry::removeValue(int32 root, const FPath* path)
{
    CmCString key;
    const char* valueName = nullptr;
    if (!splitPath(path, key, &valueName) || !registryHive(root))
        return false;
    RegistryKey handle;
    if (!handle.open(registryHive(root), key.getText(), KEY_SET_VALUE))
        return false;
    return RegDeleteValueA(handle.get(), valueName) == ERROR_SUCCESS;
}

// Deletes a key with everything below it, or a single value when the path is not a folder. An
// empty key is refused, so a whole hive cannot be named.
bool FRegistry::removeKey(int32 root, const FPath* path)
{
    if (!path || !registryHive(root))
        return false;
    if (!path->isFolder())
        return removeValue(root, path);
    CmCString key;
    if (!registryFullKey(path, key) || key.isEmpty())
        return false;
    HKEY hive = registryHive(root);
    // RegDeleteKeyA refuses a key that still has subkeys. For a key A holding B, this first try
    // fails, the recursion deletes A\B, and the last call below then deletes A.
    if (RegDeleteKeyA(hive, key.getText()) == ERROR_SUCCESS)
        return true;
    // Without subkeys the refusal had another cause, which emptying the key would not cure.
    if (countEntries(root, path, false) == 0)
        return false;

    // The names are gathered before anything is deleted, because deleting while enumerating would
    // shift the indexes and skip subkeys. The inner block also closes the handle before the
    // deletions start.
    std::vector<CmCString> names;
    {
        RegistryKey handle;
        if (!handle.open(hive, key.getText(), KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE))
            return false;
        for (DWORD index = 0;; ++index) {
            char name[kMaxKeyNameLength + 1];
            // The length goes in with room for the zero and comes back without it, so it must be
            // set again for each name.
            DWORD length = sizeof name;
            LONG result = RegEnumKeyExA(handle.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (result == ERROR_NO_MORE_ITEMS)
                break;
            if (result != ERROR_SUCCESS)
                return false;
            names.push_back(CmCString(name, int32(length)));
        }
    }
    bool ok = true;
    for (const CmCString& name : names) {
        FPath sub(*path);
        sub.descend(name.getText(), FPath::kFolder);
        // A subkey that cannot be deleted does not stop its siblings from being tried, but the
        // result becomes false.
        if (!removeKey(root, &sub))
            ok = false;
    }
    if (RegDeleteKeyA(hive, key.getText()) != ERROR_SUCCESS)
        ok = false;
    return ok;
}

int32 FRegistry::countEntries(int32 root, const FPath* path, bool values)
{
    CmCString key;
    if (!registryFullKey(path, key))
        return 0;
    RegistryKey handle;
    if (!handle.open(registryHive(root), key.getText(), KEY_QUERY_VALUE))
        return 0;
    DWORD subKeys = 0, valueCount = 0;
    if (RegQueryInfoKeyA(handle.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &valueCount, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return int32(values ? valueCount : subKeys);
}

// Puts the path of the entry at the index into out. Callers count the index up from 0 until the
// result is false, which marks the end of the list as well as an error; out is then unchanged.
bool FRegistry::enumerate(FPath& out, int32 root, const FPath* path, uint32 index, bool values)
{
    CmCString key;
    if (!registryFullKey(path, key))
        return false;
    RegistryKey handle;
    if (!handle.open(registryHive(root), key.getText(), KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS))
        return false;
    static_assert(kMaxValueNameLength >= kMaxKeyNameLength, "one buffer serves both");
    std::vector<char> name(kMaxValueNameLength + 1);
    DWORD length = DWORD(name.size());
    LONG result = values ? RegEnumValueA(handle.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr)
                         : RegEnumKeyExA(handle.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS)
        return false;
    // The caller may pass the same object as out and path; it is then extended in place. The key
    // was taken from the path earlier, so changing it here does no harm.
    if (&out != path)
        out = *path;
    out.descend(CmCString(name.data(), int32(length)).getText(), values ? FPath::kFile : FPath::kFolder);
    return true;
}

// A key that cannot be opened or queried counts as empty, so true does not prove that the key
// exists.
bool FRegistry::isKeyEmpty(int32 root, const FPath* path)
{
    CmCString key;
    if (!registryFullKey(path, key))
        return true;
    RegistryKey handle;
    if (!handle.open(registryHive(root), key.getText(), KEY_QUERY_VALUE))
        return true;
    DWORD subKeys = 0, valueCount = 0;
    if (RegQueryInfoKeyA(handle.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &valueCount, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return true;
    return subKeys == 0 && valueCount <= 1;
}
