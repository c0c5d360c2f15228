// The process-wide registry of preference items. Items stand in a tree of pages named by the code that
// registers them; the manager loads every item from the settings store after start-up, saves every item
// before the store writes its file, and stores and restores all items as one set of attributes (the
// preference configurations). The application creates the one manager before any subsystem registers
// and releases it at exit; a subsystem registers nothing while there is none. With commands enabled,
// switches and choices get key commands of the category "Preferences" that step them.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"

class CmCString;
class CmContainer;
class GPreference;
class GPreferenceValue;
class GTree;
class GTreeEntry;

class GPreferenceManager : public CmObject
{
    CM_CLASS(GPreferenceManager, CmObject)
public:
    // The tree: root "Preferences" without data; entries own their items. All switches off.
    GPreferenceManager();
    // Leaves the command handlers; releases the tree and with it every item.
    ~GPreferenceManager();

    // The process-wide manager, or null. The holder of the pointer keeps the manager's reference.
    static GPreferenceManager* getInstance();
    static void setInstance(GPreferenceManager* manager);

    // The entry at the end of a page path (texts ended by a null pointer; null: the root), matched byte for
    // byte by page name or item name. With create a missing page is appended to its parent.
    GTreeEntry* findPage(const char** names, bool create);
    // Appends the item to its page (made when missing); the tree takes over the item's reference. Items
    // shown as rows are not listed in the page tree. With commands enabled a switch or choice gets the
    // command "<page key> - <item key>" (the English keys of the shown names) titled with the shown names.
    // On failure the item is released and the answer is false.
    bool addPreference(GPreference* item, const char** pagePath, const char* title = nullptr);
    // The item at a path whose last text may name an item; null when none.
    GPreference* findPreference(const char** path);
    // The items directly on the page, in tree order, added to out; true when out then holds anything.
    bool collectPreferences(const char** pagePath, CmContainer* out);

    // Every item, in tree order (a page before its contents, contents in the order they were added).
    void loadAll();
    // False when an item's own file could not be written.
    [[nodiscard]] bool saveAll();
    // Writes the settings file (its auto-savers first when asked); when it, or a settings file the caller
    // wrote before (othersWritten false), could not be written, the person is told once that their
    // settings were not kept. Answers whether all were written.
    static bool writeSettingsFile(bool runAutoSavers, bool othersWritten = true);
    static void tellSettingsNotWritten();

    // Every item with a page path as a sub-attributes member named by the path; with store-marked-only
    // just the items of the marked entries.
    bool storeAttributes(FAttributes& attributes) override;
    // Every item whose member is there takes it and is touched.
    bool restoreAttributes(FAttributes& attributes) override;

    // "CanInterpret" of the category "Preferences": 1. "Interpret": the first value item with the action's
    // name as its command name steps and shows its new state for a moment (1); without one "Changed: %s"
    // is shown and the answer is 0, so that the search goes on. Everything else: 0.
    int32 handleMessage(FMessage& message) override;
    // Joins or leaves the command manager's handlers when the switch changes.
    void setCommandsEnabled(bool state);
    bool areCommandsEnabled() const { return commandsEnabled; }

    // Runs the preference editor modally; the focus ("Page-Subpage", the names below the root) selects
    // the first page of that path that holds items, else the editor's remembered entry is selected.
    virtual void openEditor(const char* focus);

    void setConfigurationsEnabled(bool state) { configurationsEnabled = state; }
    bool areConfigurationsEnabled() const { return configurationsEnabled; }
    void setStoreMarkedOnly(bool state) { storeMarkedOnly = state; }
    bool isStoreMarkedOnly() const { return storeMarkedOnly; }

    GTree* getTree() const { return tree; }

    // The settings store's restore and auto-save callbacks: loadAll or saveAll of the manager, when there
    // is one.
    static void preferencesRestorer();
    static void preferencesAutoSaver();

private:
    GPreferenceManager(const GPreferenceManager&) = delete;
    GPreferenceManager& operator=(const GPreferenceManager&) = delete;

    // The item of an entry, or null for a page.
    static GPreference* itemOf(GTreeEntry* entry);
    // The name an entry is matched by: the item's name, or the page's.
    static const char* nameOf(GTreeEntry* entry);
    static void storeItem(FAttributes& attributes, GPreference* item);
    void addKeyCommand(GTreeEntry* page, GPreferenceValue* item);
    GPreferenceValue* findCommandItem(const CmCString& name);

    CmRef<GTree> tree;
    bool configurationsEnabled;
    bool storeMarkedOnly;
    bool commandsEnabled;
};
