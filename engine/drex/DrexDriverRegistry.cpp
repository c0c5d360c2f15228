/*
 * Builds the list of installed drivers from the registry and creates, tracks and releases their
 * COM objects. The constructor walks the registry once; each usable entry becomes a record that is
 * reachable through the chain, by index and by its shortened name. loadByName ties the rest
 * together: it looks the name up, unloads the current driver, creates the new object and publishes
 * it to DrexDriverCalls. currentIndex and the pointer in DrexDriverCalls describe the same driver
 * and have to change together.
 */
#include "engine/drex/DrexDriverRegistry.h"

#include "engine/drex/DrexDriverCalls.h"
#include "engine/drex/DrexInterface.h"

#include "core/containers/CmNodeSteps.h"
#include "core/threads/CmGuard.h"

#include <objbase.h>

#include <cstring>

namespace drex_registry {

// Set by getInstance and cleared by destroyInstance or by the destructor, whichever comes first.
DrexDriverRegistry* instance = nullptr;

// Reads a text value of an open key into buffer (size bytes with the terminator); false when missing.
bool readText(HKEY key, const char* valueName, char* buffer, DWORD size)
{
    DWORD type = 0;
    // One byte is held back for the terminator, because registry text may be stored without one.
    // Text that does not fit makes the query fail, so a value is read whole or not at all.
    DWORD bytes = size - 1;
    memset(buffer, 0, size);
    if (RegQueryValueExA(key, valueName, nullptr, &type, (BYTE*)buffer, &bytes) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    buffer[size - 1] = 0;
    return true;
}

// The class's in-process server: HKEY_CLASSES_ROOT "clsid\\<id>\\InprocServer32", default value, and
// the file it names must exist. Registry key names compare without case, as the lower-cased search does.
bool hasServer(const char* classText)
{
    // A backslash would make the key open walk into subkeys, and an empty text would open the
    // "clsid" key itself, so neither may stand for a class.
    if (!classText[0] || strchr(classText, '\\'))
        return false;
    HKEY classes = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "clsid", 0, KEY_READ, &classes) != ERROR_SUCCESS)
        return false;
    bool found = false;
    HKEY entry = nullptr;
    if (RegOpenKeyExA(classes, classText, 0, KEY_READ, &entry) == ERROR_SUCCESS) {
        HKEY server = nullptr;
        if (RegOpenKeyExA(entry, "InprocServer32", 0, KEY_READ, &server) == ERROR_SUCCESS) {
            char path[512];
            if (readText(server, nullptr, path, sizeof(path)) && path[0])
                found = GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
            RegCloseKey(server);
        }
        RegCloseKey(entry);
    }
    RegCloseKey(classes);
    return found;
}

void copyName(char* out, const char* text)
{
    // At most 127 characters are taken, which with the terminator fills the 128 bytes of a
    // record's name.
    const size_t length = strnlen(text, 127);
    memcpy(out, text, length);
    out[length] = 0;
}

// Release of a driver object: the driver is outside code, so a fault inside it must not end the host.
void releaseGuarded(IDrexDriver* driver)
{
    cmGuarded([driver]() { driver->release(); }, &cmFilterExecuteHandler);
}

} // namespace drex_registry

DrexDriverRegistry::DrexDriverRegistry() : records(nullptr), count(0), currentIndex(-1), comInitialized(false)
{
    enumerate();
    if (count > 0) {
        const HRESULT result = CoInitialize(nullptr);
        // S_FALSE means COM was already initialised on this thread, but it still counts as a
        // successful call that needs its own CoUninitialize. Other results must not be balanced,
        // so the destructor goes by this flag.
        comInitialized = result == S_OK || result == S_FALSE;
    }
}

DrexDriverRegistry::~DrexDriverRegistry()
{
    if (drex_registry::instance == this)
        drex_registry::instance = nullptr;
    // Driver objects are released while their records still exist and COM is still initialised;
    // releaseDriver finds the object through the record, so the deletion below has to come after.
    for (DrexDriverRecord* r = records; r; r = r->next)
        if (r->driver)
            releaseDriver(r->index);
    DrexDriverCalls::setCurrent(nullptr);
    while (records) {
        DrexDriverRecord* next = records->next;
        delete records;
        records = next;
    }
    if (comInitialized)
        CoUninitialize();
}

DrexDriverRegistry* DrexDriverRegistry::getInstance(bool create)
{
    if (!drex_registry::instance && create)
        drex_registry::instance = new DrexDriverRegistry();
    return drex_registry::instance;
}

void DrexDriverRegistry::destroyInstance()
{
    DrexDriverRegistry* list = drex_registry::instance;
    // The pointer is cleared before the release, so getInstance no longer hands out the list while
    // it is being torn down.
    drex_registry::instance = nullptr;
    if (list)
        list->release();
}

void DrexDriverRegistry::enumerate()
{
    HKEY root = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\drex", 0, KEY_READ, &root) != ERROR_SUCCESS)
        return;
    // tail points at the link to fill next, which keeps the chain in registry order without a walk
    // to its end or a special case for the first record.
    DrexDriverRecord** tail = &records;
    for (DWORD index = 0;; ++index) {
        char keyName[128];
        DWORD nameSize = sizeof(keyName);
        const LONG result = RegEnumKeyExA(root, index, keyName, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA)
            continue;  // a key name longer than a record holds: not a driver this host can list
        if (result != ERROR_SUCCESS)
            break;
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        char classText[256];
        if (drex_registry::readText(key, "clsid", classText, sizeof(classText)) &&
            drex_registry::hasServer(classText)) {
            DrexDriverRecord* record = new DrexDriverRecord();
            memset(record, 0, sizeof(*record));
            // count grows just for accepted entries, so indices have no gaps: if the second of
            // three keys is rejected, the third key gets index 1.
            record->index = count;
            WCHAR wide[256] = {};
            CLSID id = {};
            if (MultiByteToWideChar(CP_ACP, 0, classText, -1, wide, 256) > 0 && CLSIDFromString(wide, &id) == NOERROR)
                memcpy(record->classId, &id, 16);
            char description[256];
            if (drex_registry::readText(key, "description", description, sizeof(description)))
                drex_registry::copyName(record->name, description);
            else
                drex_registry::copyName(record->name, keyName);
            *tail = record;
            tail = &record->next;
            // The record must be in byIndex and counted before getDriverName is called below,
            // because find checks the index against count and reads byIndex.
            byIndex.push_back(record);
            ++count;
            char shortName[32];
            getDriverName(record->index, shortName, 32);
            // emplace leaves an existing entry alone, so of two drivers with the same shortened
            // name the first in registry order is the one loadByName reaches.
            firstByName.emplace(shortName, record->index);
        }
        RegCloseKey(key);
    }
    RegCloseKey(root);
}

DrexDriverRecord* DrexDriverRegistry::find(int32 index) const
{
    cmCountElementVisits(1);
    return index >= 0 && index < count ? byIndex[size_t(index)] : nullptr;
}

const DrexDriverRecord* DrexDriverRegistry::getRecord(int32 index) const { return find(index); }

// The terminator is always part of size. With size 32, a name of 31 characters is copied whole,
// while one of 40 is cut to 28 characters plus "..." and the terminator, again 32 bytes.
int32 DrexDriverRegistry::getDriverName(int32 index, char* buffer, int32 size) const
{
    if (!buffer)
        return kDrexNullArgument;
    const DrexDriverRecord* record = find(index);
    if (!record)
        return kDrexNoSuchDriver;
    // No room even for a terminator: nothing is written, yet the call still answers kDrexOk.
    if (size <= 0)
        return kDrexOk;
    const int32 length = (int32)strlen(record->name);
    if (length >= size) {
        // Four bytes go to "..." and its terminator. Size 4 therefore gives just "...", and sizes
        // 1 to 3 make kept negative and give an empty string.
        const int32 kept = size - 4;
        if (kept < 0) {
            buffer[0] = 0;
            return kDrexOk;
        }
        memcpy(buffer, record->name, (size_t)kept);
        memcpy(buffer + kept, "...", 4);
    } else {
        memcpy(buffer, record->name, (size_t)length + 1);
    }
    return kDrexOk;
}

int32 DrexDriverRegistry::listDriverNames(char** buffers, int32 maximum) const
{
    // A negative maximum makes n negative: the loop does not run and the answer is 0.
    const int32 n = count < maximum ? count : maximum;
    for (int32 i = 0; i < n; ++i)
        getDriverName(i, buffers[i], 32);
    return n < 0 ? 0 : n;
}

bool DrexDriverRegistry::getLoadedDriverName(char* buffer) const
{
    if (!buffer)
        return false;
    buffer[0] = 0;
    if (currentIndex < 0)
        return false;
    return getDriverName(currentIndex, buffer, 32) == kDrexOk;
}

// Creates the object without making it current; loadByName does that. The refusals before
// CoCreateInstance leave *out as it was, while a failed creation sets it to null.
int32 DrexDriverRegistry::openDriver(int32 index, IDrexDriver** out)
{
    if (!out)
        return kDrexNullArgument;
    DrexDriverRecord* record = find(index);
    if (!record)
        return kDrexNoSuchDriver;
    if (record->driver)
        return kDrexAlreadyCreated;
    CLSID id;
    memcpy(&id, record->classId, 16);
    void* object = nullptr;
    // The class identifier is passed as the interface identifier too, so the driver has to answer
    // to its own class id as an interface.
    const HRESULT result = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, id, &object);
    if (FAILED(result) || !object) {
        *out = nullptr;
        // A call that succeeds but delivers no object is reported as E_NOINTERFACE, so the answer
        // is not mistaken for success.
        return FAILED(result) ? (int32)result : (int32)E_NOINTERFACE;
    }
    record->driver = (IDrexDriver*)object;
    *out = record->driver;
    return kDrexOk;
}

// Unknown indices and drivers that were not created also answer kDrexOk. currentIndex is left
// alone here; unloadCurrent resets it.
int32 DrexDriverRegistry::releaseDriver(int32 index)
{
    DrexDriverRecord* record = find(index);
    if (record && record->driver) {
        IDrexDriver* driver = record->driver;
        // Both pointers to the object are cleared before its release, so nothing can reach it
        // again, even when the release faults halfway.
        record->driver = nullptr;
        if (DrexDriverCalls::getCurrent() == driver)
            DrexDriverCalls::setCurrent(nullptr);
        drex_registry::releaseGuarded(driver);
    }
    return kDrexOk;
}

void DrexDriverRegistry::unloadCurrent()
{
    if (currentIndex >= 0)
        releaseDriver(currentIndex);
    currentIndex = -1;
}

bool DrexDriverRegistry::loadByName(const char* name)
{
    if (!name)
        return false;
    cmCountElementVisits(1);
    // The lookup comes before the unload, so an unknown name leaves the current driver loaded.
    // Names are stored as cut to 32 bytes, so a longer full name is not found.
    const auto named = firstByName.find(name);
    if (named == firstByName.end())
        return false;
    const int32 found = named->second;

    char previous[32];
    // The name is copied now because unloadCurrent resets currentIndex. Asking for the driver that
    // is already current releases it and creates it anew.
    const bool hadPrevious = getLoadedDriverName(previous);
    unloadCurrent();

    IDrexDriver* driver = nullptr;
    if (openDriver(found, &driver) == kDrexOk) {
        DrexDriverCalls::setCurrent(driver);
        currentIndex = found;
        return true;
    }
    // The previous driver again where it opens; the chosen one failed either way.
    if (hadPrevious && strcmp(previous, name) != 0)
        (void)loadByName(previous);
    // False even when the previous driver came back, so the caller has to ask which driver is
    // current. The nested call goes no deeper: by then nothing is current, so it has no previous
    // driver to fall back on.
    return false;
}
