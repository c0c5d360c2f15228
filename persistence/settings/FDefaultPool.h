// The settings store: named groups of values (FDefaults), objects that save their whole state into the
// store (auto-save objects), and two process-wide lists of callbacks that other subsystems register to
// load their own settings after the store is restored and to save them before it is written.
//
// One pool serves the process (instance). Start-up loads it from the settings file "Defaults" (load),
// then hands the saved state to the auto-save objects and calls the restorers (restoreAutoSavers); only
// from then on does save write the file, so that a store whose start-up failed never replaces it.
// Used on the main thread only; nothing here locks.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNameIndex.h"
#include "persistence/settings/FDefaultsInterface.h"
#include "persistence/settings/FStoredValue.h"

#include <map>
#include <unordered_map>
#include <vector>

class FDefaults;

class FDefaultPool : public CmObject, public FDefaultsInterface
{
    CM_CLASS_UNREGISTERED(FDefaultPool, CmObject)
public:
    typedef void (*Callback)();

    // Empty lists, neither loaded nor closed, no registry import.
    FDefaultPool();
    // Clones of the groups, the same auto-save objects (not owned), the flags; nothing pending.
    FDefaultPool(const FDefaultPool& other);
    ~FDefaultPool();

    // The process-wide pool, made on first use.
    static FDefaultPool* instance();

    // Answers FDefaultsInterface for both of its identifiers, otherwise as CmObject.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    // The pool lives for the whole run: the COM entries do not count (incRef/decRef do).
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }

    // The settings file's content: "Entries" (the groups that hold values) and "AutoSavers".
    bool storeAttributes(FAttributes& attributes) override;
    // Replaces the groups by the file's; keeps "AutoSavers" for restoreAutoSavers.
    bool restoreAttributes(FAttributes& attributes) override;

    // The first group of the name (default case mode) when its version matches; one of another version
    // is discarded with its values. With create a missing group is made, inserted in name order (without
    // regard to case). Null for a closed pool and a null or empty name.
    FDefaults* getDefaults(const char* group, int32 version = 0, bool create = true);
    // Removes the first group of that name and version; others of the name stay.
    void removeDefaults(const char* group, int32 version);

    // Through getDefaults(group, version, true): the group takes over the caller's reference (which the
    // caller keeps when the answer is false).
    bool setObject(const char* group, const char* key, CmObject* object, int32 version);
    CmObject* getObject(const char* group, const char* key, const char* className, int32 version);
    // Through getDefaults(group, 0, true).
    bool setInt64(const char* group, const char* key, int64 value);
    bool getInt64(const char* group, const char* key, int64* out);

    // Typed reads of a group of version 0 (FDefaults::readInt and the others): false or null when the
    // group or the key is missing, or when the value is refused.
    bool readInt(const char* group, const char* key, int32 minimum, int32 maximum, int32& out,
                 FStoredValue::Range range = FStoredValue::Range::kRefuse);
    bool readFlag(const char* group, const char* key, bool& out);
    bool readFloat(const char* group, const char* key, double minimum, double maximum, double& out);
    const char* readText(const char* group, const char* key, int32 maxLength);
    // A group of this store refused a stored value (`what` names it): when the store was read from its
    // settings file, the file is kept aside and the person told (settingsFileValueRefused), once per load.
    void valueRefused(const char* what);

    // FDefaultsInterface: the same through getDefaults(group, 0, true).
    bool CM_COMCALL setInt(const char* group, const char* key, int32 value) override;
    bool CM_COMCALL getInt(const char* group, const char* key, int32* out) override;
    bool CM_COMCALL setFloat(const char* group, const char* key, double value) override;
    bool CM_COMCALL getFloat(const char* group, const char* key, double* out) override;
    bool CM_COMCALL setString(const char* group, const char* key, const char* text) override;
    const char* CM_COMCALL getString(const char* group, const char* key) override;
    bool CM_COMCALL setObject(const char* group, const char* key, FInterface* object) override;
    FInterface* CM_COMCALL getObject(const char* group, const char* key) override;

    // Reads the settings file "Defaults"; false when it is missing or does not read.
    [[nodiscard]] bool load();
    // The groups came from the settings file (the last load read it).
    bool isReadFromFile() const { return readFromFile; }
    // Hands the kept "AutoSavers" state to the auto-save objects, calls the restorers in registration
    // order and marks the pool loaded; true.
    bool restoreAutoSavers();
    // Writes the settings file "Defaults" after calling the auto-savers (when asked); false, writing
    // nothing, before restoreAutoSavers has run; otherwise false when the file, or the own file of an
    // auto-saver that called autoSaverFailed, was not written.
    [[nodiscard]] bool save(bool runAutoSavers);
    // Called by an auto-saver whose own file could not be written, so that the save running it answers
    // false and its caller tells the person. A save clears it before it runs the auto-savers.
    static void autoSaverFailed();

    // Objects that store their whole state under their class name; the pool only points at them.
    bool addAutoSaveObject(CmObject* object);
    // Empties the groups and the auto-save objects; getDefaults answers null from then on.
    void close();

    // The older form of the store, kept in the registry under HKEY_CURRENT_USER; it is only read.
    // "Software\<vendor>\<application>\Defaults", followed by "(<version>)" for a version above 0.
    static void buildRegistryKey(int32 version, CmCString& out);
    // When the key's default value holds the version as a decimal text, takes that version as the
    // registry version and imports every subkey except "AutoSavers" as a group; restoreAutoSavers then
    // loads the auto-save objects from the form first. True when the registry version is not negative.
    bool importRegistryDefaults(int32 version);
    // Imports the key prefix + name as the group `name` (when it holds usable values) and each subkey as
    // the group "name\subkey", to any depth. Unreadable values are skipped.
    static void importRegistryKey(const char* prefix, const char* name, FDefaultPool* pool);

    // Process-wide callback lists shared by all pools.
    static bool addRestorer(Callback callback);
    static bool addAutoSaver(Callback callback);

    bool isLoaded() const { return loaded; }
    bool isClosed() const { return closed; }
    int32 getRegistryVersion() const { return registryVersion; }
    // The groups in list order (the pool owns them).
    const CmLinkedList& getGroups() const { return groups; }
    FDefaultsInterface* getInterface() { return this; }

    // The settings file of the store.
    static const char* const kFileName;
    static const char* const kRootName;

private:
    // The groups in name order: the list callers walk, with an ordered index of its nodes beside it, so
    // that a group is inserted where the list's sorted insertion puts it, or removed, without a walk.
    // A list restored out of name order keeps the walks (the index cannot tell their places).
    class GroupList : public CmLinkedList
    {
    public:
        GroupList() { setOwnership(kOwnsElements); }
        // After the last group, as restored: the index is kept while the list stays in order.
        bool append(FDefaults* group);
        // Where CmLinkedList::addSorted puts it: after its equals; before the first when it equals the
        // first and is below the last.
        bool addSorted(FDefaults* group);
        // Unlinks that very group and releases it.
        bool removeGroup(FDefaults* group);
        void removeAll() override;
        // The groups whose names equal this one's without regard to case, in list order.
        std::vector<FDefaults*> equalTo(const FDefaults* group) const;

    private:
        struct Less
        {
            bool operator()(const FDefaults* a, const FDefaults* b) const;
        };
        typedef std::multimap<const FDefaults*, Node*, Less> Order;

        bool place(FDefaults* group, Order::iterator at);

        Order order;                                                // the nodes in list order
        std::unordered_map<const FDefaults*, Order::iterator> places; // each group's entry in order
        bool inOrder = true;
    };

    FDefaultPool& operator=(const FDefaultPool&) = delete;
    void releasePending();
    // Files the group, which stands in the list, under its name in the index.
    void indexGroup(FDefaults* defaults);
    // Each auto-save object loads itself from its binary value under the registry form's "AutoSavers".
    void restoreAutoSaversFromRegistry();

    GroupList groups;
    CmNameIndex groupsByName; // the groups by name, in list order
    CmLinkedList autoSaveObjects;
    FAttributes* pendingAutoSavers;
    bool loaded;
    bool closed;
    bool readFromFile;
    int32 registryVersion;
};
