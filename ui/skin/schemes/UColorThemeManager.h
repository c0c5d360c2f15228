// The process-wide keeper of colour themes: every theme met so far, the theme in use (chosen by the name
// of the loaded skin) and the objects told when a theme is applied. A start-up initializer makes the one
// manager and registers the saving of the current theme's state with the settings store's auto-savers;
// the manager lives until the process ends. Main thread only.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"

class FMessage;
class UColorTheme;
class UColorThemeItem;
class UMenu;

// Told when a theme is applied; a null item means the whole theme changed.
class UColorThemeListener
{
public:
    virtual ~UColorThemeListener() {}
    virtual void themeChanged(UColorTheme* theme, UColorThemeItem* item) = 0;
};

// A listener with its priority: entries are equal when their listeners are, and order by priority (lower
// first).
class UColorThemeListenerEntry : public CmObject
{
    CM_CLASS_UNREGISTERED(UColorThemeListenerEntry, CmObject)
public:
    UColorThemeListenerEntry(UColorThemeListener* listener, int16 priority) : listener(listener), priority(priority) {}
    UColorThemeListenerEntry(const UColorThemeListenerEntry& other)
        : CmObject(other), listener(other.listener), priority(other.priority)
    {
    }
    ~UColorThemeListenerEntry() {}

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;

    UColorThemeListener* getListener() const { return listener; }
    int16 getPriority() const { return priority; }

private:
    UColorThemeListener* listener; // not owned
    int16 priority;
};

class UColorThemeManager : public CmObject
{
    CM_CLASS_UNREGISTERED(UColorThemeManager, CmObject)
public:
    UColorThemeManager();
    // Copies of the themes (the current one is the copy of the other's current theme); no listeners.
    UColorThemeManager(const UColorThemeManager& other);
    ~UColorThemeManager();

    // The process-wide manager; null until start-up made it.
    static UColorThemeManager* getInstance();
    // Makes the process-wide manager when there is none and answers it.
    static UColorThemeManager* createInstance();
    // Releases the process-wide manager.
    static void releaseInstance();
    // The settings store's auto-saver: the current theme's state, when the manager exists.
    static void saveCurrentTheme();

    // The first theme of the name (default case mode); none: with create a new theme is appended and
    // answered, else null.
    UColorTheme* findTheme(const char* name, bool create);
    // The current theme; without one the theme "UColorTheme" becomes current.
    UColorTheme* getCurrentTheme();
    // Saves the current theme's state, closes an open theme editor and makes the named theme (an empty
    // or null name: "UColorTheme") current with its stored state. Neither applies it nor tells anyone.
    void selectTheme(const char* name);
    // Under the wait cursor: the default scheme takes the theme's scheme colours, then every listener in
    // order is told and every window redraws. A null theme is the current one.
    void applyTheme(UColorTheme* theme, UColorThemeItem* item);

    // Inserted after the entries of lower or equal priority.
    void addListener(UColorThemeListener* listener, int16 priority);
    // The first entry of the listener, when there is one.
    void removeListener(UColorThemeListener* listener);
    int32 countListeners() const { return listeners.getCount(); }
    bool isListening(UColorThemeListener* listener) const;

    // The theme menu (the caller's): "Edit Theme..." (tag 10000), then the presets of the current theme's
    // preset list, each tagged with its index in the list and aimed at the manager.
    UMenu* buildMenu();
    // "MenuSelect": tag 10000 opens the editor; another tag naming a preset of the current theme's list
    // applies that preset. 1 for "MenuSelect", else 0.
    int32 handleMessage(FMessage& message) override;
    // Activates the open theme editor, else opens a new one centred on the screen.
    void openEditor();
    enum : int32 { kEditThemeTag = 10000 };

    // A theme's stored form as a new attribute set for the caller; null for any other object.
    FAttributes* makePresetData(CmObject* object);
    // A theme takes the data (items the data does not mention keep their colours) and, when it is the
    // current theme, is applied. True.
    bool applyPresetData(CmObject* object, FAttributes* data);

    int32 countThemes() const { return themes.getCount(); }

private:
    UColorThemeManager& operator=(const UColorThemeManager&) = delete;

    CmLinkedList themes;    // owning, in creation order
    UColorTheme* currentTheme; // one of themes
    CmLinkedList listeners; // owning entries, sorted by priority
};
