// The process-wide keeper of window layouts and registry of window factories. Factories register as
// they are made; layouts capture and restore the panel and document windows. An application that
// initializes the manager gets its "Window Layout" and "Workspaces" commands and menu choices answered
// (the "Organize" ones open the organizer panel), the window menu's title kept, and the global layouts
// read from and written to the settings file "Window Layouts" (a file that cannot be read changes nothing
// and is not written over). Its binary form holds the options and the global layouts.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/settings/FSettingsFile.h"

class CmContainer;
class FArchive;
class FAttributes;
class UMenu;
class UWindow;
class UWindowFactory;
class UWindowLayout;

class UWindowManager : public CmObject
{
    CM_CLASS(UWindowManager, CmObject)
public:
    enum Flags : uint16 {
        kRestoring = 0x01,
        kModified = 0x02,
        kRecordScreenSize = 0x04,
        kWorkspacesEnabled = 0x08,
        kUseLayoutIds = 0x10,
        kUseProjectLayouts = 0x20,
        kAutoInstantiate = 0x40
    };
    // The most layouts a stored list may hold.
    enum : int32 { kMaxLayouts = 1000 };
    // The tags of the manager's menu items ("MenuSelect"): layout N and workspace N (from 0) have the first
    // tag of their kind plus N.
    enum MenuTags : int32 {
        kTagNewLayout = 2,
        kTagOrganizeLayouts = 3,
        kTagFirstLayout = 4,
        kTagRecaptureLayout = 1024,
        kTagNewWorkspace = 1025,
        kTagFirstWorkspace = 1026,
        kTagOrganizeWorkspaces = 2046,
        kTagLockWorkspace = 2048
    };

    UWindowManager();
    // Copies of the layouts, the same factories.
    UWindowManager(const UWindowManager& other);
    ~UWindowManager();

    // The process-wide manager, made on first use.
    static UWindowManager* getInstance();
    static UWindowManager* peekInstance();
    // Ends the process-wide manager (the application's teardown).
    static void destroyInstance();
    // Once per process: the manager answers commands and reads and writes its settings file.
    static void initialize();
    static bool isInitialized();
    static bool isRestoringLayout();
    // The start-up initializer "UWindowManager": the settings store's callbacks (once; the layouts read
    // after the store was restored, written before it is saved, where a failed write fails the store's
    // save) and registerDefaults. True.
    static bool installSettingsCallbacks();
    // The settings group "Window Manager" with "Keep Open" (default 1).
    static bool registerDefaults();
    // Settings callbacks: the global layouts from and to "Window Layouts", once initialized. Nothing to do
    // before that and without a file; a file that does not read fails (its reader tells) and is not
    // replaced by a save until this run changes the layouts (nothing to do till then).
    static FSettingsResult loadLayouts();
    static FSettingsResult saveLayouts();

    void addFactory(UWindowFactory* factory);
    // False when the factory was not registered.
    bool removeFactory(UWindowFactory* factory);
    // Held: the caller calls it, and a factory (outside code) may unregister itself or another meanwhile.
    CmRef<UWindowFactory> findFactoryById(const char* id) const;
    // Asks each factory registered when it begins (held while it answers) whether the window is its own.
    CmRef<UWindowFactory> findFactoryForWindow(UWindow* window) const;
    int32 countFactories() const { return factories.getCount(); }
    // In registration order; null outside.
    UWindowFactory* getFactory(int32 index) const;

    // The current layout list: the project layouts while they are used, else the global ones.
    CmArray& getLayoutList();
    int32 getLayoutCount() { return getLayoutList().getCount(); }
    UWindowLayout* getLayout(int32 index);
    int32 getLayoutId(int32 index);
    const char* getLayoutName(int32 index);
    bool isCurrentLayout(int32 index);
    int32 indexOfLayout(UWindowLayout* layout);
    int32 getCurrentLayoutIndex();
    UWindowLayout* getCurrentLayout() const { return currentLayout; }
    int32 findIndexById(int32 id);
    // A new layout of the current windows appended and made current; its index. With askName the layout
    // name dialog names it first (-1 when the person cancels).
    int32 newLayout(bool askName = false);
    // The current layout captures the windows anew, after the layout name dialog when askName is set (false
    // when the person cancels).
    bool recaptureLayout(bool askName = false);
    bool activateLayout(int32 index);
    bool removeLayout(int32 index);
    bool renameLayout(int32 index, const char* text);
    void setLayoutId(int32 index, int32 id);
    bool toggleLayoutLock(int32 index);
    void setCurrentLayout(UWindowLayout* layout);
    UWindowLayout* captureNewLayout(int32 context);
    void applyLayout(CmObject* layout, int32 context);
    bool restoreWindowFromLayout(UWindow* window, int32 context, CmObject* layout);

    //--- Workspaces: layouts a person switches between, each remembering its own arrangement.
    int32 getWorkspaceCount() const { return workspaces.getCount(); }
    UWindowLayout* getWorkspace(int32 index) const;
    int32 getActiveWorkspaceIndex() const;
    UWindowLayout* getActiveWorkspace() const { return activeWorkspace; }
    int32 getWorkspaceId(int32 index) const;
    // The translated "Not found" for a position without a workspace.
    const char* getWorkspaceName(int32 index) const;
    bool renameWorkspace(int32 index, const char* text);
    void setWorkspaceId(int32 index, int32 id);
    int32 findWorkspaceIndexById(int32 id) const;
    // Not the active workspace.
    bool removeWorkspace(int32 index);
    // Appends "Workspace <n>" (named in the layout name dialog with askName) and activates it; its index,
    // or -1.
    int32 newWorkspace(bool askName);
    // Records the windows into the workspace being left (unless locked) and restores the chosen one.
    bool activateWorkspace(int32 index);
    bool toggleWorkspaceLock(int32 index);
    // A copy of the layout of the current layout list as a new workspace.
    bool addLayoutToWorkspaces(int32 index);
    // The workspace (the active one captured anew) as a new layout of the current layout list.
    bool addWorkspaceToLayouts(int32 index);
    // The container's layouts (taken over) become the workspaces; without any, copies of the global layouts
    // when AutoInstantiate is set, else one workspace "Main". The first becomes active.
    void setWorkspaces(CmContainer* layouts);
    // The document form: "Workspaces" ("Active Workspace Index", "Layouts") and "Project Layouts"; false,
    // storing nothing, when either list holds more than kMaxLayouts layouts.
    bool storeWorkspaces(FAttributes& attributes);
    bool restoreWorkspaces(FAttributes& attributes);

    void setUseLayoutIds(bool on);
    void setUseProjectLayouts(bool on);
    void setAutoInstantiate(bool on) { setFlag(kAutoInstantiate, on); }
    void enableWorkspaces();
    void disableWorkspaces();
    bool hasFlag(uint16 flag) const { return (flags & flag) != 0; }
    void setModified() { setFlag(kModified, true); }
    void clearModified() { setFlag(kModified, false); }
    bool isModified() const { return hasFlag(kModified); }
    void setRecordScreenSize(bool on) { setFlag(kRecordScreenSize, on); }
    bool recordsScreenSize() const { return hasFlag(kRecordScreenSize); }
    void setRestoring(bool on) { setFlag(kRestoring, on); }
    CmArray& getGlobalLayouts() { return globalLayouts; }
    CmArray& getProjectLayouts() { return projectLayouts; }

    // A new "Workspaces" menu, filled and kept (the caller owns it).
    UMenu* createWorkspacesMenu();
    // The lock, new and organize items, then the workspaces (at most nine, then "More...").
    void fillWorkspacesMenu(UMenu* menu);
    // Refills the kept menus (empty and disabled while workspaces are disabled) and sets the window menu's
    // title: "Window", followed by the active workspace's number.
    void updateMenus();
    // The menu is no longer kept (it is going).
    void removeMenu(UMenu* menu);
    int32 countMenus() const { return menus.getCount(); }
    // The organizer panel "Organize Workspaces" brought to the front, or opened.
    void openPanel();

    // "Interpret" of the category "Window Layout" and "MenuSelect" of the manager's items.
    int32 handleMessage(FMessage& message) override;
    // "Layouts", "UseLayoutIDs", "UseProjectLayouts", "AutoInstantiate"; false, storing nothing, with more
    // than kMaxLayouts layouts.
    bool storeAttributes(FAttributes& attributes) override;
    // Layouts of another class, and those past the limit, are left out.
    bool restoreAttributes(FAttributes& attributes) override;
    // The binary form: version 1, the options UseLayoutIDs, UseProjectLayouts and AutoInstantiate, the
    // global layouts as a layout list and the reserved word. Another version reads as nothing; a form that
    // does not read whole changes nothing.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    // A layout list followed by a 32-bit index: the layout at the index with a reference for the caller;
    // null when the list does not read or the index is outside it.
    [[nodiscard]] UWindowLayout* loadLayoutFromArchive(FArchive& archive);
    // The layout list: a 32-bit marker 0, the count, each layout's binary form. False for more than
    // kMaxLayouts layouts, or for one that its reader would refuse.
    [[nodiscard]] bool saveLayoutList(FArchive& archive, const CmArray& list);
    // Appends the stored layouts to the owning list (a marker -1 stands for none); false, with nothing
    // appended, when the list does not read whole.
    [[nodiscard]] bool loadLayoutList(FArchive& archive, CmArray& list);
    // Why the last binary save or load was refused; empty after one that succeeded.
    const char* getBinaryError() const { return binaryError; }

private:
    void setFlag(uint16 flag, bool on) { flags = on ? uint16(flags | flag) : uint16(flags & ~flag); }
    // Menus updated, modified set.
    void layoutsChanged();
    // Replaces the workspace at the index (the old one released) by the layout (taken over).
    void replaceWorkspace(int32 index, UWindowLayout* layout);
    // A new layout of the current windows with the workspace's name and ID; null when the capture failed.
    UWindowLayout* recordWorkspace(UWindowLayout* workspace, uint16 extraFlags, bool screenSize);
    // Fills the list from a stored object list of layouts, within kMaxLayouts.
    void readLayoutList(FAttributes& attributes, const char* key, CmArray& list);
    // The layouts of the owning list read apart replace the global layouts (the list ends empty).
    void takeGlobalLayouts(CmArray& read);
    // Records why a binary form was refused; false.
    bool refuseBinary(FArchive& archive, const char* reason);

    uint16 flags;
    uint16 reserved; // kept by the binary form only
    CmArray globalLayouts;  // owning
    CmArray projectLayouts; // owning
    UWindowLayout* currentLayout;
    CmArray workspaces; // owning
    UWindowLayout* activeWorkspace = nullptr;
    CmLinkedList factories; // shared
    CmLinkedList menus;     // refers only
    int32 context;
    bool layoutsUnreadable; // the settings file is there but did not read
    const char* binaryError;
};
