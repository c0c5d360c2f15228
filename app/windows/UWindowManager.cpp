/*
 * Keeps window layouts, workspaces and window factories for the process and connects them to
 * commands, menus and a settings file. Commands and menu choices arrive in handleMessage, which
 * calls the layout and workspace methods; changes to the layout list go through layoutsChanged,
 * which refreshes menus, signals observers and marks the manager modified. The layout lists own
 * their elements, while currentLayout and activeWorkspace merely point into them, so a pointer has
 * to be cleared before its element is released. Until initialize has run, handleMessage,
 * updateMenus and the settings callbacks do nothing. Stored forms are read into separate lists
 * first and moved over once the whole form has been read.
 */
#include "app/windows/UWindowManager.h"

#include "app/UApplication.h"
#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/menus/UWindowMenu.h"
#include "app/model/GApplication.h"
#include "app/windows/UNewLayoutDialog.h"
#include "app/windows/UWindowFactory.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManagerPanel.h"
#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmIterator.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/startup/FInitializer.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

CM_REGISTER_CLASS(UWindowManager, 0);

namespace {

// Managers other than this one exist too: loadLayouts builds a temporary one to read into. Code
// that touches shared menus or the command manager therefore compares this with the pointer first.
UWindowManager* instancePointer = nullptr;
bool initialized = false;

const char* const kLayoutsFile = "Window Layouts";
const char* const kLayoutsRoot = "Layouts";

} // namespace

namespace wmbinary {

// The binary form the manager writes, and the options its stored forms keep.
const int32 kVersion = 1;
// The bits are 0x10, 0x20 and 0x40, together 0x70. Run-time states such as kModified and
// kRestoring stay outside the mask, so reading a stored form cannot switch them.
const uint16 kStoredOptions = UWindowManager::kUseLayoutIds | UWindowManager::kUseProjectLayouts |
                              UWindowManager::kAutoInstantiate;

// Why a stored binary form is refused.
const char* const kEndsEarly = "The window layouts end early.";
const char* const kUnknownListForm = "The window layout list is of an unknown form.";
const char* const kLayoutCount = "The window layout list's number of layouts is outside 0 to 1000.";
const char* const kNotALayout = "The window layout list holds an object that is no window layout.";
const char* const kIndexOutside = "The stored layout index is outside the window layout list.";

// Hands the elements of one owning list to another (appended); the first ends empty.
void moveElements(CmArray& from, CmArray& into)
{
    // While the source list merely refers to its elements, removeAll forgets the pointers without
    // releasing the layouts, which by then belong to the other list. Ownership must be given back
    // after the removal, not before it, or the moved layouts would be released.
    from.setOwnership(CmContainer::kReferOnly);
    for (int32 i = 0; i < from.getCount(); ++i)
        into.add(from.at(i));
    from.removeAll();
    from.setOwnership(CmContainer::kOwnsElements);
}

} // namespace wmbinary

namespace {

FInitializer gWindowManagerHook(&UWindowManager::installSettingsCallbacks, "UWindowManager");

// The number after the prefix of a command name ("Layout 3" gives 3); 0 when there is none.
int32 numberAfter(const CmCString& name, int32 prefixLength)
{
    const char* text = name.text();
    // The length test keeps text + prefixLength inside the string. With prefix length 7, "Layout
    // 3" has 8 characters and passes, while a bare "Layout" has 6 and gives 0.
    if (!text || int32(std::strlen(text)) <= prefixLength)
        return 0;
    int32 number = 0;
    // Digits are read up to the first other character, so "Layout 12b" gives 12. A minus sign is
    // accepted as well, which is why callers test for a number above 0.
    return std::sscanf(text + prefixLength, "%d", &number) == 1 ? number : 0;
}

} // namespace

UWindowManager::UWindowManager()
    : flags(kAutoInstantiate), reserved(0xFFFF), currentLayout(nullptr), context(0), layoutsUnreadable(false),
      binaryError("")
{
    // Layout lists own what is added to them: removing an element gives up the list's reference.
    // Factories are shared with whoever registered them, and menus are just referred to, as they
    // belong to the code that asked for them.
    globalLayouts.setOwnership(CmContainer::kOwnsElements);
    projectLayouts.setOwnership(CmContainer::kOwnsElements);
    workspaces.setOwnership(CmContainer::kOwnsElements);
    factories.setOwnership(CmContainer::kSharesElements);
    menus.setOwnership(CmContainer::kReferOnly);
}

// Layouts are duplicated, so the copy can be changed or destroyed without touching the source's
// lists. The unreadable mark and the error text start afresh because they describe the source's
// own reads.
UWindowManager::UWindowManager(const UWindowManager& other)
    : CmObject(other), flags(other.flags), reserved(other.reserved), currentLayout(nullptr), context(other.context),
      layoutsUnreadable(false), binaryError("")
{
    globalLayouts.setOwnership(CmContainer::kOwnsElements);
    projectLayouts.setOwnership(CmContainer::kOwnsElements);
    workspaces.setOwnership(CmContainer::kOwnsElements);
    factories.setOwnership(CmContainer::kSharesElements);
    const CmArray* sources[] = {&other.globalLayouts, &other.projectLayouts, &other.workspaces};
    CmArray* targets[] = {&globalLayouts, &projectLayouts, &workspaces};
    for (int32 l = 0; l < 3; ++l)
        for (int32 i = 0; i < sources[l]->getCount(); ++i) {
            UWindowLayout* copy = new UWindowLayout(*static_cast<UWindowLayout*>(sources[l]->at(i)));
            targets[l]->add(copy);
            // The two borrowed pointers are translated while copying: if the source's current
            // layout is its third global layout, the copy's pointer ends at its own third layout.
            // A current layout found in none of the three lists leaves the pointer null.
            if (sources[l]->at(i) == other.currentLayout)
                currentLayout = copy;
            if (sources[l]->at(i) == other.activeWorkspace)
                activeWorkspace = copy;
        }
    for (int32 i = 0; i < other.factories.getCount(); ++i)
        factories.append(other.factories.at(i));
    for (int32 i = 0; i < other.menus.getCount(); ++i)
        menus.append(other.menus.at(i));
}

UWindowManager::~UWindowManager()
{
    // A temporary manager passes through here too and must leave the command handler and the
    // process-wide pointer alone.
    if (this == instancePointer) {
        if (GCommandManager* commands = GCommandManager::getInstance())
            commands->removeHandler(this);
        instancePointer = nullptr;
    }
    // The borrowed pointers go first, so neither points to a released layout while the lists are
    // emptied.
    currentLayout = nullptr;
    activeWorkspace = nullptr;
    globalLayouts.removeAll();
    projectLayouts.removeAll();
    workspaces.removeAll();
    factories.removeAll();
    menus.removeAll();
}

UWindowManager* UWindowManager::getInstance()
{
    if (!instancePointer)
        instancePointer = new UWindowManager();
    return instancePointer;
}

UWindowManager* UWindowManager::peekInstance() { return instancePointer; }

void UWindowManager::destroyInstance()
{
    // Releasing the last reference runs the destructor, which needs instancePointer still set to
    // recognise itself and unregister from the command manager. The pointer is therefore cleared
    // after the release.
    if (UWindowManager* manager = instancePointer) {
        manager->release();
        instancePointer = nullptr;
    }
    // With the flag down, a later initialize sets up a fresh manager.
    initialized = false;
}

void UWindowManager::initialize()
{
    if (initialized)
        return;
    // Set before the command manager is looked up: without one, menus and settings still work, but
    // no handler or default keys are added, and a second call returns at once.
    initialized = true;
    UWindowManager* manager = getInstance();
    GCommandManager* commands = GCommandManager::getInstance();
    if (!commands)
        return;
    commands->addHandler(manager);
    const uint8 alt = UKeyCode::kAlt;
    UKeyCode organize('W', uint8('W' + UKeyCode::kCharacterBase), 0);
    organize.normalize();
    // The names are a contract with handleMessage, which compares them literally and parses the
    // number after "Workspace ", and with fillWorkspacesMenu, which binds its items to the same
    // names. Changing one here means changing it in all three places.
    const GDefaultKeyCommand table[] = {
        {"Workspaces", "New", UKeyCode(0, UKeyCode::kKeyPad0, UKeyCode::kCtrl)},
        {"Workspaces", "Lock/Unlock Active Workspace", UKeyCode(0, UKeyCode::kKeyPad0, alt)},
        {"Workspaces", "Organize", organize},
        {"Workspaces", "Workspace 1", UKeyCode(0, UKeyCode::kKeyPad0 + 1, alt)},
        {"Workspaces", "Workspace 2", UKeyCode(0, UKeyCode::kKeyPad0 + 2, alt)},
        {"Workspaces", "Workspace 3", UKeyCode(0, UKeyCode::kKeyPad0 + 3, alt)},
        {"Workspaces", "Workspace 4", UKeyCode(0, UKeyCode::kKeyPad0 + 4, alt)},
        {"Workspaces", "Workspace 5", UKeyCode(0, UKeyCode::kKeyPad0 + 5, alt)},
        {"Workspaces", "Workspace 6", UKeyCode(0, UKeyCode::kKeyPad0 + 6, alt)},
        {"Workspaces", "Workspace 7", UKeyCode(0, UKeyCode::kKeyPad0 + 7, alt)},
        {"Workspaces", "Workspace 8", UKeyCode(0, UKeyCode::kKeyPad0 + 8, alt)},
        {"Workspaces", "Workspace 9", UKeyCode(0, UKeyCode::kKeyPad9, alt)}};
    commands->addDefaultKeyCommands(table, int32(sizeof table / sizeof table[0]));
}

bool UWindowManager::isInitialized() { return initialized; }

// Looks at the pointer directly, so asking never creates a manager.
bool UWindowManager::isRestoringLayout() { return instancePointer && instancePointer->hasFlag(kRestoring); }

bool UWindowManager::installSettingsCallbacks()
{
    static bool installed = false;
    // The guard keeps a repeated call from adding the callbacks twice, which would load and save
    // the layouts twice. The defaults are registered on every call.
    if (!installed) {
        installed = true;
        // A file that does not read is told by its reader.
        FDefaultPool::addRestorer([] { (void)loadLayouts(); });
        FDefaultPool::addAutoSaver([] {
            // Having nothing to save is a normal outcome; just a real write failure is passed on
            // to the pool.
            if (saveLayouts() == FSettingsResult::kFailed)
                FDefaultPool::autoSaverFailed();
        });
    }
    return registerDefaults();
}

bool UWindowManager::registerDefaults()
{
    FDefaultPool* pool = FDefaultPool::instance();
    if (FDefaults* group = pool ? pool->getDefaults("Window Manager", 0, true) : nullptr)
        group->initInt("Keep Open", 1);
    return true;
}

FSettingsResult UWindowManager::loadLayouts()
{
    if (!initialized || !instancePointer)
        return FSettingsResult::kNothingToDo;
    // Read apart: a file that does not read whole leaves the layouts as they are.
    auto read = CmRef<UWindowManager>::adopt(new UWindowManager());
    // Looked up before reading, because a failed read alone does not tell a missing file, which is
    // normal on a first run, from one that is there but does not read.
    const bool existed = settingsFileExists(kLayoutsFile);
    if (!loadObjectFromFile(kLayoutsFile, kLayoutsRoot, read)) {
        // This is what later stops saveLayouts from overwriting the file; a missing file clears
        // it, so the first save can create one.
        instancePointer->layoutsUnreadable = existed;
        return existed ? FSettingsResult::kFailed : FSettingsResult::kNothingToDo;
    }
    UWindowManager* manager = instancePointer;
    manager->layoutsUnreadable = false;
    // The layouts are moved, not copied. The temporary manager is left with an empty list, so its
    // release at the end of the method does not take them along.
    manager->takeGlobalLayouts(read->globalLayouts);
    const uint16 options = wmbinary::kStoredOptions;
    // Takes the stored bits from the file and keeps the others of the running manager. With 0x0A
    // here (modified, workspaces enabled) and 0x50 read, the result is 0x5A.
    manager->flags = uint16((manager->flags & ~options) | (read->flags & options));
    manager->updateMenus();
    return FSettingsResult::kDone;
}

FSettingsResult UWindowManager::saveLayouts()
{
    if (!initialized || !instancePointer)
        return FSettingsResult::kNothingToDo;
    // Layouts that could not be read are not replaced by what little this run has, unless it changed them.
    if (instancePointer->layoutsUnreadable && !instancePointer->isModified())
        return FSettingsResult::kNothingToDo;
    return saveObjectToFile(kLayoutsFile, kLayoutsRoot, instancePointer, false) ? FSettingsResult::kDone
                                                                                 : FSettingsResult::kFailed;
}

//--- Factories.

void UWindowManager::addFactory(UWindowFactory* factory)
{
    if (factory)
        factories.append(factory);
}

bool UWindowManager::removeFactory(UWindowFactory* factory)
{
    // Identity is tested first, so a factory that was never registered gives false without remove
    // being called.
    return factory && factories.containsIdentical(factory) && factories.remove(factory);
}

UWindowFactory* UWindowManager::getFactory(int32 index) const
{
    return index >= 0 && index < factories.getCount() ? static_cast<UWindowFactory*>(factories.at(index)) : nullptr;
}

CmRef<UWindowFactory> UWindowManager::findFactoryById(const char* id) const
{
    if (!id)
        return nullptr;
    // The loop runs over a held copy of the list because getFactoryId is outside code that may
    // change the registry; iterating the live list could then lose its place.
    for (const CmRef<UWindowFactory>& factory : cmHeldCopy<UWindowFactory>(factories)) {
        const char* own = factory->getFactoryId();
        if (own && std::strcmp(own, id) == 0)
            return factory;
    }
    return nullptr;
}

CmRef<UWindowFactory> UWindowManager::findFactoryForWindow(UWindow* window) const
{
    if (!window)
        return nullptr;
    // Keeps the window alive while the factories answer, since their code may let go of it.
    CmRef<UWindow> asked(window);
    const std::vector<CmRef<UWindowFactory>> held = cmHeldCopy<UWindowFactory>(factories);
    const CmStillListed<UWindowFactory> listed(factories);
    // A factory unregistered by an earlier one's answer is still held in the copy, but is no
    // longer asked. The first factory that claims the window wins, so registration order decides.
    for (const CmRef<UWindowFactory>& factory : held)
        if (listed.stands(factory) && factory->isFactoryOf(window))
            return factory;
    return nullptr;
}

//--- Layouts.

CmArray& UWindowManager::getLayoutList() { return hasFlag(kUseProjectLayouts) ? projectLayouts : globalLayouts; }

// The range check other methods rely on: they pass indexes through unchecked, including the -1 of
// a failed search, and test for null.
UWindowLayout* UWindowManager::getLayout(int32 index)
{
    CmArray& list = getLayoutList();
    return index >= 0 && index < list.getCount() ? static_cast<UWindowLayout*>(list.at(index)) : nullptr;
}

int32 UWindowManager::getLayoutId(int32 index)
{
    UWindowLayout* layout = getLayout(index);
    return layout ? layout->getId() : -1;
}

const char* UWindowManager::getLayoutName(int32 index)
{
    // Static, so the returned text outlives the call; it is translated once, at the first call.
    static const CmCString notFound(CmTranslation::translate("Not found"));
    UWindowLayout* layout = getLayout(index);
    return layout ? layout->getName().text() : notFound.text();
}

bool UWindowManager::isCurrentLayout(int32 index)
{
    UWindowLayout* layout = getLayout(index);
    // The null test matters when no layout is current: an index outside the list would otherwise
    // compare null with null and count as current.
    return layout && layout == currentLayout;
}

int32 UWindowManager::indexOfLayout(UWindowLayout* layout)
{
    CmArray& list = getLayoutList();
    for (int32 i = 0; i < list.getCount(); ++i)
        if (list.at(i) == layout)
            return i;
    return -1;
}

// Also -1 when the current layout is not in the list in use, for example one set through
// setCurrentLayout from elsewhere.
int32 UWindowManager::getCurrentLayoutIndex() { return currentLayout ? indexOfLayout(currentLayout) : -1; }

// IDs are not required to be unique; the first layout in list order wins.
int32 UWindowManager::findIndexById(int32 id)
{
    CmArray& list = getLayoutList();
    for (int32 i = 0; i < list.getCount(); ++i)
        if (static_cast<UWindowLayout*>(list.at(i))->getId() == id)
            return i;
    return -1;
}

// Besides refreshing the menus this sets the modified flag, which is what permits saveLayouts to
// replace a file that could not be read. Call it after the lists and currentLayout are consistent,
// since updateMenus signals observers.
void UWindowManager::layoutsChanged()
{
    updateMenus();
    setModified();
}

int32 UWindowManager::newLayout(bool askName)
{
    char name[51];
    // The default name comes from the count alone: with four layouts in the list it is "Layout 5".
    std::snprintf(name, sizeof name, "Layout %d", int(getLayoutCount() + 1));
    UWindowLayout* layout = new UWindowLayout(name);
    if (askName) {
        // The dialog lets other code run, which could drop the last other reference to the
        // manager; the hold keeps this valid for the steps after it.
        CmRef<UWindowManager> hold(this);
        if (!UNewLayoutDialog::askName(layout, CmTranslation::translate("New Window Layout"))) {
            // The layout is in no list yet, so giving up this one reference is all the clean-up a
            // cancel needs.
            layout->release();
            return -1;
        }
    }
    layout->capture(context);
    getLayoutList().add(layout);
    // The list owns the layout from here on and currentLayout just borrows it, so the layout has
    // to be added first.
    currentLayout = layout;
    layoutsChanged();
    return getLayoutCount() - 1;
}

bool UWindowManager::recaptureLayout(bool askName)
{
    if (!currentLayout)
        return false;
    CmRef<UWindowManager> hold(this);
    // Keeps the layout alive during the dialog even if it is removed from its list meanwhile.
    CmRef<UWindowLayout> held(currentLayout);
    if (askName && !UNewLayoutDialog::askName(currentLayout, CmTranslation::translate("Recapture Layout")))
        return false;
    // Another layout may have become current, or none, while the dialog was open. The person
    // confirmed the held one, so nothing is captured.
    if (currentLayout != held.get())
        return false;
    currentLayout->capture(context);
    layoutsChanged();
    return true;
}

bool UWindowManager::activateLayout(int32 index)
{
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    CmRef<UWindowManager> hold(this);
    CmRef<UWindowLayout> held(layout);
    // Activating the current layout again restores the windows once more without marking the
    // manager modified.
    if (layout != currentLayout) {
        currentLayout = layout;
        layoutsChanged();
    }
    // Restoring windows runs their code, which might remove this layout or release the manager;
    // the two holds above cover this call and the signal.
    layout->restore(0);
    signal(1);
    return true;
}

bool UWindowManager::removeLayout(int32 index)
{
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    // The borrowed pointer is dropped before removeAt releases the layout. Observers are thus told
    // twice: once that no layout is current, and again when the list has become shorter.
    if (layout == currentLayout) {
        currentLayout = nullptr;
        layoutsChanged();
    }
    const bool removed = getLayoutList().removeAt(index);
    if (removed)
        layoutsChanged();
    return removed;
}

bool UWindowManager::renameLayout(int32 index, const char* text)
{
    if (UWindowLayout* layout = getLayout(index)) {
        layout->setName(text);
        layoutsChanged();
    }
    return true;
}

void UWindowManager::setLayoutId(int32 index, int32 id)
{
    if (UWindowLayout* layout = getLayout(index)) {
        layout->setId(id);
        layoutsChanged();
    }
}

bool UWindowManager::toggleLayoutLock(int32 index)
{
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    layout->setFlag(UWindowLayout::kLocked, !layout->isLocked());
    // The kept menus show workspaces and not layouts, so a layout's lock needs a signal but no
    // refill.
    signal(1);
    setModified();
    return true;
}

void UWindowManager::setCurrentLayout(UWindowLayout* layout)
{
    if (layout == currentLayout)
        return;
    // No reference is taken: the caller must see to it that the layout stays alive, normally by
    // having it in one of the owning lists.
    currentLayout = layout;
    layoutsChanged();
}

// The new layout joins no list and does not become current; its reference passes to the caller.
// Screen size recording is on just for the capture and is off afterwards, whatever it was before.
UWindowLayout* UWindowManager::captureNewLayout(int32 captureContext)
{
    UWindowLayout* layout = new UWindowLayout();
    setRecordScreenSize(true);
    layout->capture(captureContext);
    setRecordScreenSize(false);
    return layout;
}

void UWindowManager::applyLayout(CmObject* layout, int32 restoreContext)
{
    // The type test has to precede the static_cast, as the argument may be any object or null.
    if (!layout || !layout->isTypeOf("UWindowLayout"))
        return;
    setRecordScreenSize(true);
    static_cast<UWindowLayout*>(layout)->restore(restoreContext);
    setRecordScreenSize(false);
}

bool UWindowManager::restoreWindowFromLayout(UWindow* window, int32 restoreContext, CmObject* layout)
{
    setRecordScreenSize(true);
    bool done = layout && layout->isTypeOf("UWindowLayout") &&
                static_cast<UWindowLayout*>(layout)->restoreWindow(restoreContext, window);
    setRecordScreenSize(false);
    // A window the layout could not place is still shown and activated, so it does not stay
    // hidden. The result remains false, telling the caller that no stored position was applied.
    if (!done && window) {
        window->show();
        window->activateWindow();
    }
    return done;
}

//--- Options and menus.

void UWindowManager::setUseLayoutIds(bool on)
{
    setFlag(kUseLayoutIds, on);
    layoutsChanged();
}

void UWindowManager::setUseProjectLayouts(bool on)
{
    setFlag(kUseProjectLayouts, on);
    // The current layout belongs to the list that was in use, so it does not carry over. This also
    // happens when the option is set to the value it already has.
    if (currentLayout) {
        currentLayout = nullptr;
        layoutsChanged();
    }
    layoutsChanged();
}

void UWindowManager::enableWorkspaces()
{
    setFlag(kWorkspacesEnabled, true);
    updateMenus();
}

void UWindowManager::disableWorkspaces()
{
    setFlag(kWorkspacesEnabled, false);
    updateMenus();
}

UMenu* UWindowManager::createWorkspacesMenu()
{
    UMenu* menu = new UMenu(CmTranslation::translate("Workspaces"), UMenuItem::kNoCleanUp, nullptr);
    fillWorkspacesMenu(menu);
    // The list does not keep the menu alive, and updateMenus goes through it at every change. The
    // owner has to call removeMenu before the menu is destroyed.
    menus.append(menu);
    return menu;
}

// Appends to whatever the menu holds; updateMenus empties a kept menu before calling it.
void UWindowManager::fillWorkspacesMenu(UMenu* menu)
{
    if (!menu)
        return;
    GApplication* binder = cmCast<GApplication>(UApplication::getInstance());
    // Ties an item to the command of the same name in the "Workspaces" category, and does nothing
    // without an application of the expected class or without an item.
    auto bind = [binder](UMenuItem* item, const char* name) {
        if (binder && item)
            binder->bindMenuItemToCommand(item, "Workspaces", name, nullptr);
    };
    const bool locked = activeWorkspace && activeWorkspace->isLocked();
    UMenuItem* lock = menu->addItem(
        CmTranslation::translate(locked ? "Unlock Active Workspace" : "Lock Active Workspace"), kTagLockWorkspace, this);
    if (lock && !activeWorkspace)
        lock->setEnabled(false);
    bind(lock, "Lock/Unlock Active Workspace");
    bind(menu->addItem(CmTranslation::translate("New Workspace"), kTagNewWorkspace, this), "New");
    bind(menu->addItem(CmTranslation::translate("Organize..."), kTagOrganizeWorkspaces, this), "Organize");
    menu->addItem(UCommandMenuItem::kSeparatorTitle, 0, nullptr);
    for (int32 i = 0; i < workspaces.getCount(); ++i) {
        const int32 n = i + 1;
        // With twelve workspaces, nine are listed and the tenth pass adds "More...", which shares
        // the organizer's tag and ends the loop.
        if (n > 9) {
            menu->addItem(CmTranslation::translate("More..."), kTagOrganizeWorkspaces, this);
            break;
        }
        UWindowLayout* workspace = static_cast<UWindowLayout*>(workspaces.at(i));
        char prefix[20];
        // A dot marks a locked workspace: the third one reads "(3) - Name", or "(3.) - Name" when
        // locked.
        std::snprintf(prefix, sizeof prefix, workspace->isLocked() ? "(%d.) - " : "(%d) - ", int(n));
        CmCString text(prefix);
        text.append(workspace->getName().text() ? workspace->getName().text() : "");
        // The tag carries the position, whereas the command bound below carries the ID while
        // layout IDs are in use. The third workspace with ID 7 gets tag 1028 and "Workspace 7",
        // and handleMessage resolves each in its own way.
        UMenuItem* item = menu->addItem(text.text(), kTagFirstWorkspace + i, this);
        if (!item)
            continue;
        if (workspace == activeWorkspace)
            item->setChecked(true);
        const int32 number = hasFlag(kUseLayoutIds) ? workspace->getId() : n;
        // Default commands exist for 1 to 9, so a workspace with an ID outside that range stays
        // selectable by menu but is bound to no command.
        if (number >= 1 && number <= 9) {
            char name[20];
            std::snprintf(name, sizeof name, "Workspace %d", int(number));
            bind(item, name);
        }
    }
}

void UWindowManager::updateMenus()
{
    // Copies and the temporary manager of loadLayouts get here too, through restoreAttributes for
    // instance, and must not retitle the application's menus from their own state.
    if (!initialized || this != instancePointer)
        return;
    CmRef<UWindowManager> hold(this);
    const bool enabled = hasFlag(kWorkspacesEnabled);
    for (int32 i = 0; i < menus.getCount(); ++i) {
        UMenu* menu = static_cast<UMenu*>(menus.at(i));
        menu->removeAllItems();
        menu->setEnabled(enabled);
        if (enabled)
            fillWorkspacesMenu(menu);
    }
    CmCString title(CmTranslation::translate("Window"));
    const int32 active = getActiveWorkspaceIndex();
    if (enabled && active >= 0) {
        char suffix[24];
        // With the second workspace active the title becomes "Window (2)", or "Window (2.)" when
        // it is locked.
        std::snprintf(suffix, sizeof suffix, activeWorkspace->isLocked() ? " (%d.)" : " (%d)", int(active + 1));
        title.append(suffix);
    }
    auto retitle = [&title](UMenuBar* bar) {
        if (UMenu* menu = bar ? bar->getWindowMenu() : nullptr)
            if (!(menu->getTitle() == title.text()))
                menu->setTitle(title.text());
    };
    UController* controller = UController::getInstance();
    // Either the controller has one menu bar for the application, or the document windows may each
    // bring their own, and then every one found on the document plane is retitled.
    if (UMenuBar* bar = controller ? controller->getMenuBar() : nullptr) {
        retitle(bar);
    } else if (UWindowPlane* plane =
                   controller && controller->getDesktop() ? controller->getDesktop()->getDocumentPlane() : nullptr) {
        for (int32 i = 0; i < plane->countChildren(); ++i)
            if (UWindow* window = plane->getWindowAt(i))
                retitle(window->getMenuBar());
    }
    signal(1);
}

void UWindowManager::removeMenu(UMenu* menu) { menus.remove(menu); }

void UWindowManager::openPanel() { UWindowManagerPanel::open(); }

//--- Commands.

int32 UWindowManager::handleMessage(FMessage& message)
{
    if (!initialized)
        return -1;
    if (message.isNamed("Interpret")) {
        // The workspace switch governs both categories: while workspaces are disabled, "Window
        // Layout" commands are passed over as well.
        if (!hasFlag(kWorkspacesEnabled))
            return 0;
        GAction* action = cmCast<GAction>(message.getObject("Action"));
        if (!action)
            return -1;
        CmRef<UWindowManager> hold(this);
        const CmCString& name = action->getName();
        if (action->getCategory() == "Workspaces") {
            if (name == "New") {
                newWorkspace(true);
            } else if (name == "Organize") {
                openPanel();
            } else if (name == "Lock/Unlock Active Workspace") {
                toggleWorkspaceLock(getActiveWorkspaceIndex());
            } else if (std::strncmp(name.text() ? name.text() : "", "Workspace", 9) == 0) {
                // The prefix is "Workspace" plus a space, ten characters. "Workspace 3" yields 3,
                // meaning index 2, or the workspace with ID 3 while layout IDs are in use; 0 or no
                // number does nothing.
                const int32 number = numberAfter(name, 10);
                if (number > 0)
                    activateWorkspace(hasFlag(kUseLayoutIds) ? findWorkspaceIndexById(number) : number - 1);
            }
            return 1;
        }
        if (!(action->getCategory() == "Window Layout"))
            return 0;
        if (name == "New") {
            newLayout(true);
        } else if (name == "Recapture") {
            recaptureLayout(true);
        } else if (name == "Organize") {
            openPanel();
        } else if (std::strncmp(name.text() ? name.text() : "", "Layout", 6) == 0) {
            // An ID that no layout has turns into -1, which activateLayout rejects. The command
            // still counts as handled.
            const int32 number = numberAfter(name, 7);
            if (number > 0)
                activateLayout(hasFlag(kUseLayoutIds) ? findIndexById(number) : number - 1);
        }
        return 1;
    }
    if (message.isNamed("MenuSelect")) {
        if (!hasFlag(kWorkspacesEnabled))
            return -1;
        CmRef<UWindowManager> hold(this);
        // The tag ranges do not overlap: layouts take 4 to 1003 and workspaces 1026 to 2025, with
        // the single tags outside both. Raising kMaxLayouts beyond 1020 would run into
        // kTagRecaptureLayout.
        const int64 tag = message.getInt("Tag");
        if (tag == kTagNewLayout)
            newLayout(true);
        else if (tag == kTagRecaptureLayout)
            recaptureLayout(true);
        else if (tag == kTagOrganizeLayouts || tag == kTagOrganizeWorkspaces)
            openPanel();
        else if (tag == kTagNewWorkspace)
            newWorkspace(true);
        else if (tag == kTagLockWorkspace)
            toggleWorkspaceLock(getActiveWorkspaceIndex());
        else if (tag >= kTagFirstLayout && tag < kTagFirstLayout + kMaxLayouts)
            activateLayout(int32(tag - kTagFirstLayout));
        else if (tag >= kTagFirstWorkspace && tag < kTagFirstWorkspace + kMaxLayouts)
            activateWorkspace(int32(tag - kTagFirstWorkspace));
        return 1;
    }
    return 0;
}

//--- Stored form.

bool UWindowManager::storeAttributes(FAttributes& attributes)
{
    if (globalLayouts.getCount() > kMaxLayouts)
        return false; // a restore takes no more
    for (int32 i = 0; i < globalLayouts.getCount(); ++i)
        attributes.addToObjectList("Layouts", globalLayouts.at(i), false);
    attributes.setInt("UseLayoutIDs", hasFlag(kUseLayoutIds) ? 1 : 0);
    attributes.setInt("UseProjectLayouts", hasFlag(kUseProjectLayouts) ? 1 : 0);
    attributes.setInt("AutoInstantiate", hasFlag(kAutoInstantiate) ? 1 : 0);
    return true;
}

bool UWindowManager::restoreAttributes(FAttributes& attributes)
{
    // Only a current layout from the global list is about to be released; one from the project
    // layouts stays current.
    if (currentLayout && globalLayouts.containsIdentical(currentLayout))
        currentLayout = nullptr;
    globalLayouts.removeAll();
    readLayoutList(attributes, "Layouts", globalLayouts);
    // An option missing from the attributes keeps its present value, because setFlag runs just
    // when getBool finds one.
    bool on = false;
    if (attributes.getBool("UseLayoutIDs", on))
        setFlag(kUseLayoutIds, on);
    if (attributes.getBool("UseProjectLayouts", on))
        setFlag(kUseProjectLayouts, on);
    if (attributes.getBool("AutoInstantiate", on))
        setFlag(kAutoInstantiate, on);
    updateMenus();
    return true;
}

bool UWindowManager::refuseBinary(FArchive& archive, const char* reason)
{
    // Just the pointer is stored, so the reason must outlive the manager; the callers here pass
    // the constants at the top.
    binaryError = reason;
    // Marks the archive itself as failed, so code reading further from it can notice. The constant
    // false lets callers refuse and return in one statement.
    archive.setStatus(kArchiveReadFailed);
    return false;
}

void UWindowManager::takeGlobalLayouts(CmArray& read)
{
    // The membership test needs the old list intact, so it comes before removeAll.
    if (currentLayout && globalLayouts.containsIdentical(currentLayout))
        currentLayout = nullptr;
    globalLayouts.removeAll();
    wmbinary::moveElements(read, globalLayouts);
}

bool UWindowManager::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    binaryError = "";
    if (!stream)
        return false;
    // Tested before the first write, so a refused save leaves the stream untouched.
    if (globalLayouts.getCount() > kMaxLayouts) {
        binaryError = wmbinary::kLayoutCount;
        return false;
    }
    // The order is the format and load reads it back step by step: version, options, layout list,
    // reserved word. Without layouts this is 4 + 2 + 8 + 2 = 16 bytes, the 8 being the list's
    // marker and count.
    stream->writeInt32(wmbinary::kVersion);
    stream->writeUInt16(uint16(flags & wmbinary::kStoredOptions));
    if (!saveLayoutList(archive, globalLayouts))
        return false;
    stream->writeUInt16(reserved);
    return archive.getStatus() == kArchiveOk;
}

bool UWindowManager::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    binaryError = "";
    int32 version = 0;
    if (!stream || !stream->readInt32(&version))
        return refuseBinary(archive, wmbinary::kEndsEarly);
    // Succeeds without reading on: the rest of the form is left in the stream and the manager
    // stays as it was.
    if (version != wmbinary::kVersion)
        return true;
    uint16 options = 0;
    if (!stream->readUInt16(&options))
        return refuseBinary(archive, wmbinary::kEndsEarly);
    // Collects the layouts apart from the live list. An early return releases what was read, and
    // the manager changes only after the closing word has arrived.
    CmArray read;
    read.setOwnership(CmContainer::kOwnsElements);
    if (!loadLayoutList(archive, read))
        return false;
    uint16 word = 0;
    if (!stream->readUInt16(&word))
        return refuseBinary(archive, wmbinary::kEndsEarly);
    takeGlobalLayouts(read);
    flags = uint16((flags & ~wmbinary::kStoredOptions) | (options & wmbinary::kStoredOptions));
    reserved = word;
    updateMenus();
    return true;
}

UWindowLayout* UWindowManager::loadLayoutFromArchive(FArchive& archive)
{
    FStream* stream = archive.getStream();
    binaryError = "";
    CmArray read;
    read.setOwnership(CmContainer::kOwnsElements);
    // This call also refuses an archive without a stream, so the stream can be used below without
    // a test of its own.
    if (!loadLayoutList(archive, read))
        return nullptr;
    int32 index = 0;
    if (!stream->readInt32(&index)) {
        refuseBinary(archive, wmbinary::kEndsEarly);
        return nullptr;
    }
    // A list stored with marker -1 or count 0 is empty, so every index is refused.
    if (index < 0 || index >= read.getCount()) {
        refuseBinary(archive, wmbinary::kIndexOutside);
        return nullptr;
    }
    UWindowLayout* layout = static_cast<UWindowLayout*>(read.at(index));
    // The local list releases its layouts on return; the extra reference keeps the chosen one
    // alive and belongs to the caller.
    layout->addRef();
    return layout;
}

bool UWindowManager::saveLayoutList(FArchive& archive, const CmArray& list)
{
    FStream* stream = archive.getStream();
    binaryError = "";
    if (!stream)
        return false;
    const int32 count = list.getCount();
    const char* refusal = count > kMaxLayouts ? wmbinary::kLayoutCount : nullptr;
    // The whole list is checked before anything is written, which also makes the static_cast in
    // the writing loop valid.
    for (int32 i = 0; i < count && !refusal; ++i)
        if (!cmCast<UWindowLayout>(list.at(i)))
            refusal = wmbinary::kNotALayout;
    if (refusal) {
        binaryError = refusal;
        return false;
    }
    stream->writeInt32(0);
    stream->writeInt32(count);
    for (int32 i = 0; i < count; ++i) {
        UWindowLayout* layout = static_cast<UWindowLayout*>(list.at(i));
        // A failure here comes after the marker, the count and any earlier layouts are already in
        // the stream, so the caller must discard the output.
        if (!layout->save(archive)) {
            binaryError = layout->getBinaryError();
            return false;
        }
    }
    return archive.getStatus() == kArchiveOk;
}

bool UWindowManager::loadLayoutList(FArchive& archive, CmArray& list)
{
    FStream* stream = archive.getStream();
    binaryError = "";
    int32 marker = 0;
    if (!stream || !stream->readInt32(&marker))
        return refuseBinary(archive, wmbinary::kEndsEarly);
    if (marker == -1)
        return true;
    int32 count = 0;
    if (marker != 0)
        return refuseBinary(archive, wmbinary::kUnknownListForm);
    if (!stream->readInt32(&count))
        return refuseBinary(archive, wmbinary::kEndsEarly);
    // Checked before the loop, so a damaged count cannot make it create layouts without end.
    if (count < 0 || count > kMaxLayouts)
        return refuseBinary(archive, wmbinary::kLayoutCount);
    CmArray read;
    read.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < count; ++i) {
        auto layout = cmNew<UWindowLayout>();
        if (!layout->load(archive)) {
            binaryError = layout->getBinaryError();
            return false;
        }
        // detach hands the reference to the owning list. If a later layout fails to load, that
        // list releases the ones already read and the caller's list is unchanged.
        read.add(layout.detach());
    }
    // Appends behind what the caller's list already holds; load and loadLayoutFromArchive pass in
    // an empty one.
    wmbinary::moveElements(read, list);
    return true;
}
