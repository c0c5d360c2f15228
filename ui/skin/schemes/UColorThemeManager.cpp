/*
 * Holds the list of themes and a plain pointer to the current one, and carries a colour change out
 * to the program. selectTheme only switches and loads; applyTheme does the visible work, first the
 * default scheme, then the listeners, then the windows. Presets reach a theme through
 * applyPresetData, from the menu as well as from the editor panel, and are applied at once when
 * that theme is current. Start-up hooks create the manager and register the auto-saver, and a
 * static object releases the manager at exit.
 */
#include "ui/skin/schemes/UColorThemeManager.h"

#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/UPresetListValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/startup/FInitializer.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UColorTheme.h"
#include "ui/skin/schemes/UColorThemePanel.h"
#include "ui/skin/schemes/UScheme.h"

#include <vector>

namespace {

// selectTheme and openEditor must look for the editor under the same text; otherwise an old editor
// would stay open or a second one would appear.
const char* const kEditorClass = "UColorThemePanel";

UColorThemeManager*& themeManager()
{
    static UColorThemeManager* manager = nullptr;
    return manager;
}

// Ends the process-wide manager when the program exits.
struct ThemeManagerEnd
{
    ~ThemeManagerEnd() { UColorThemeManager::releaseInstance(); }
} themeManagerEnd;

bool createThemeManager()
{
    UColorThemeManager::createInstance();
    return true;
}

bool registerThemeSaver()
{
    FDefaultPool::addAutoSaver(&UColorThemeManager::saveCurrentTheme);
    return true;
}

FInitializer themeManagerHook(&createThemeManager, "UColorThemeManager");
FInitializer themeSaverHook(&registerThemeSaver, "UColorThemeAutoSaver", "UColorThemeManager");

} // namespace

//------------------------------------------------------------------------------------------------------------
// UColorThemeListenerEntry
//------------------------------------------------------------------------------------------------------------

bool UColorThemeListenerEntry::isEqual(const CmObject* other) const
{
    return other && other->isTypeOf("UColorThemeListenerEntry") &&
           static_cast<const UColorThemeListenerEntry*>(other)->listener == listener;
}

int32 UColorThemeListenerEntry::compare(const CmObject* other) const
{
    if (!other || !other->isTypeOf("UColorThemeListenerEntry"))
        return CmObject::compare(other);
    // Both priorities are widened to 32 bits before the subtraction, so it cannot overflow: 32767
    // - (-32768) = 65535 still has the right sign.
    return int32(priority) - int32(static_cast<const UColorThemeListenerEntry*>(other)->priority);
}

//------------------------------------------------------------------------------------------------------------
// UColorThemeManager
//------------------------------------------------------------------------------------------------------------

UColorThemeManager::UColorThemeManager() : currentTheme(nullptr)
{
    // The lists own what is put into them: findTheme and addListener hand over their new objects
    // and keep no reference of their own.
    themes.setOwnership(1);
    listeners.setOwnership(1);
}

UColorThemeManager::UColorThemeManager(const UColorThemeManager& other) : CmObject(other), currentTheme(nullptr)
{
    themes.setOwnership(1);
    listeners.setOwnership(1);
    CmLinkedListIterator it(&other.themes);
    while (!it.done()) {
        auto theme = static_cast<UColorTheme*>(it.next());
        auto copy = new UColorTheme(*theme);
        themes.append(copy);
        // The current theme is carried over by position, not by name, since the pointer must lead
        // into the copied list. If the other manager has none yet, it stays null and
        // getCurrentTheme chooses the default later.
        if (theme == other.currentTheme)
            currentTheme = copy;
    }
}

UColorThemeManager::~UColorThemeManager()
{
    // This pointer holds no reference, so it is cleared before the list lets go of the theme it
    // points to.
    currentTheme = nullptr;
    listeners.removeAll();
    themes.removeAll();
}

UColorThemeManager* UColorThemeManager::getInstance() { return themeManager(); }

UColorThemeManager* UColorThemeManager::createInstance()
{
    if (!themeManager())
        themeManager() = new UColorThemeManager();
    return themeManager();
}

void UColorThemeManager::releaseInstance()
{
    UColorThemeManager* manager = themeManager();
    // Cleared before the reference is dropped, so that anything destroyed during or after the
    // release gets null from getInstance and does not try to leave a listener list that is going
    // away.
    themeManager() = nullptr;
    if (manager)
        manager->decRef();
}

void UColorThemeManager::saveCurrentTheme()
{
    // A stored state that could not be read is left alone (and was told): nothing to save then.
    UColorThemeManager* manager = getInstance();
    UColorTheme* theme = manager ? manager->getCurrentTheme() : nullptr;
    if (theme && !theme->isStoredStateUnreadable() && !theme->saveState())
        FDefaultPool::autoSaverFailed();
}

UColorTheme* UColorThemeManager::findTheme(const char* name, bool create)
{
    // A null name is looked up as the empty name, which is a theme name like others here; only
    // selectTheme turns it into the default name.
    const char* wanted = name ? name : "";
    CmLinkedListIterator it(&themes);
    while (!it.done()) {
        auto theme = static_cast<UColorTheme*>(it.next());
        if (theme->getName().compare(wanted, kCaseDefault) == 0)
            return theme;
    }
    if (!create)
        return nullptr;
    auto theme = new UColorTheme(wanted);
    themes.append(theme);
    return theme;
}

UColorTheme* UColorThemeManager::getCurrentTheme()
{
    // The default theme is made current here without a call to loadState; in this class
    // selectTheme is the place that reads stored colours.
    if (!currentTheme)
        currentTheme = findTheme(UColorTheme::kDefaultName, true);
    return currentTheme;
}

void UColorThemeManager::selectTheme(const char* name)
{
    // Into the open settings store, which takes it; a state that could not be read stays as it is.
    if (currentTheme)
        (void)currentTheme->saveState();
    // The editor keeps a pointer to the theme that was current when it opened, so it is closed
    // before the switch; left open, it would go on changing the earlier theme.
    if (UDesktop* desktop = UDesktop::getInstance())
        if (UWindow* editor = desktop->findWindowForModel(kEditorClass, nullptr))
            editor->close();
    if (!name || !*name)
        name = UColorTheme::kDefaultName;
    // A theme met before is found again rather than made anew, so pointers to it stay good; its
    // stored state is then read over the items it has.
    currentTheme = findTheme(name, true);
    currentTheme->loadState();
}

void UColorThemeManager::applyTheme(UColorTheme* theme, UColorThemeItem* item)
{
    if (!theme)
        theme = getCurrentTheme();
    UWaitCursor wait;
    // The scheme comes first because a listener may redraw at once, as the theme editor's view
    // does, and must then find the new scheme colours.
    if (UScheme* scheme = UScheme::getDefault())
        scheme->applyColorTheme(theme);
    // A listener may remove itself or another while it is told: each is told only while still listed.
    // The walk counts the listeners' entries as they join and leave, so that asking costs no search.
    std::vector<const void*> told;
    // The listener pointers are copied out first, so that the telling loop does not depend on a
    // list that themeChanged may alter.
    CmLinkedListIterator it(&listeners);
    while (!it.done())
        told.push_back(static_cast<UColorThemeListenerEntry*>(it.next())->getListener());
    const CmListWalk walk(
        listeners.listWalks(), std::move(told),
        [this](const void* listener) { return isListening(static_cast<UColorThemeListener*>(const_cast<void*>(listener))); },
        [](const void* entry) -> const void* {
            return static_cast<const UColorThemeListenerEntry*>(static_cast<const CmObject*>(entry))->getListener();
        });
    for (const void* listener : walk.begun())
        if (walk.stillListed(listener))
            static_cast<UColorThemeListener*>(const_cast<void*>(listener))->themeChanged(theme, item);
    // What the windows show was drawn in the colours before.
    if (UDesktop* desktop = UDesktop::getInstance()) {
        CmLinkedList windows;
        // The list only refers to the windows; if it owned them, its end would release windows
        // that are still open.
        windows.setOwnership(CmContainer::kReferOnly);
        desktop->collectWindows(nullptr, windows);
        CmLinkedListIterator it(&windows);
        while (!it.done()) {
            auto window = static_cast<UWindow*>(it.next());
            window->invalidate();
            window->redraw(true);
        }
    }
}

void UColorThemeManager::addListener(UColorThemeListener* listener, int16 priority)
{
    if (!listener)
        return;
    // There is no check for a listener that is already listed: adding it twice makes two entries,
    // and each needs its own removeListener.
    auto entry = new UColorThemeListenerEntry(listener, priority);
    // After every entry of lower or equal priority, so that equal priorities keep their order.
    CmLinkedListIterator it(&listeners);
    while (!it.done()) {
        CmObject* next = it.next();
        // With priorities 0, 0, 5 a new 0 compares as 0, 0 and then -5, so it goes in before the 5
        // and after both older zeros.
        if (entry->compare(next) < 0) {
            listeners.insertBefore(next, entry);
            return;
        }
    }
    listeners.append(entry);
}

bool UColorThemeManager::isListening(UColorThemeListener* listener) const
{
    CmLinkedListIterator it(&listeners);
    while (!it.done())
        if (static_cast<UColorThemeListenerEntry*>(it.next())->getListener() == listener)
            return true;
    return false;
}

void UColorThemeManager::removeListener(UColorThemeListener* listener)
{
    CmLinkedListIterator it(&listeners);
    while (!it.done()) {
        auto entry = static_cast<UColorThemeListenerEntry*>(it.next());
        if (entry->getListener() == listener) {
            // The removal releases the entry and changes the list under the iterator, so the
            // method must return here without another step.
            listeners.removeObject(entry);
            return;
        }
    }
}

FAttributes* UColorThemeManager::makePresetData(CmObject* object)
{
    if (!object || !object->isTypeOf("UColorTheme"))
        return nullptr;
    auto data = new FAttributes();
    object->storeAttributes(*data);
    return data;
}

bool UColorThemeManager::applyPresetData(CmObject* object, FAttributes* data)
{
    // Unsuitable arguments are ignored and still answered with true, so the result does not tell
    // whether a preset was taken.
    if (!object || !data || !object->isTypeOf("UColorTheme") || !data->isTypeOf("FAttributes"))
        return true;
    auto theme = static_cast<UColorTheme*>(object);
    theme->restoreAttributes(*data);
    // A theme that is not current only has its items changed; nothing is told or redrawn for it.
    if (theme == currentTheme)
        applyTheme(theme, nullptr);
    return true;
}

UMenu* UColorThemeManager::buildMenu()
{
    auto menu = new UMenu(CmTranslation::translate("Color Theme"), UMenuItem::kFixedMnemonic);
    if (UCommandMenuItem* edit = menu->addItem(CmTranslation::translate("Edit Theme..."), kEditThemeTag, this))
        edit->setFlag(UMenuItem::kFixedState, true);
    if (FPresetList* list = getCurrentTheme()->getPresetList())
        if (list->countPresets() > 0)
            UPresetListValue::buildPresetMenu(list, -1, this, menu, true);
    return menu;
}

int32 UColorThemeManager::handleMessage(FMessage& message)
{
    if (message.isNamed("MenuCanSelect"))
        return 1;
    if (!message.isNamed("MenuSelect"))
        return 0;
    // Applying a preset runs listener code and redraws windows; this reference keeps the manager
    // alive until the method returns.
    CmRef<UColorThemeManager> alive(this);
    int32 tag = int32(message.getInt("Tag"));
    if (tag == kEditThemeTag) {
        openEditor();
        return 1;
    }
    UColorTheme* theme = getCurrentTheme();
    FPresetList* list = theme->getPresetList();
    // The tag is compared with the count only after resolveIndex has accepted it, and the object
    // found is still checked for null and type before the cast.
    if (list && UPresetListValue::resolveIndex(tag, list) && tag < list->countPresets()) {
        CmObject* data = list->getPresetObject(tag);
        if (data && data->isTypeOf("FAttributes"))
            applyPresetData(theme, static_cast<FAttributes*>(data));
    }
    return 1;
}

void UColorThemeManager::openEditor()
{
    UDesktop* desktop = UDesktop::getInstance();
    if (UWindow* open = desktop ? desktop->findWindowForModel(kEditorClass, nullptr) : nullptr) {
        open->activateWindow();
        return;
    }
    auto panel = new UColorThemePanel(); // holds itself until it closes
    panel->centerOnScreen();
    panel->show();
}
