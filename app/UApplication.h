// The application object: one per process. Its constructor creates the UI controller; run performs the
// start-up on the main thread (translation, look scheme, splash, start-up hooks, menus, splash hold) and
// hands control to the controller's message loop, which calls startup when it begins. It answers the
// standard Quit and About menu items and a second start of the program, loads skins and remembers the
// last one, and its destruction tears the framework's singletons down in a fixed order.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmTypes.h"
#include "platform/files/FNPath.h"

#include <atomic>

class CmContainer;
class FMainThread;
class FMessage;
class FPath;
class GActionProcessorBase;
class UController;
class UHandler;
class UIElement;
class UKeyCode;
class UMenu;
class UMenuBar;
class UMenuItem;
class UView;
class UWindow;
class UWindowMover;

class UApplication : public CmObject
{
    CM_CLASS_UNREGISTERED(UApplication, CmObject)

public:
    // The skin load in the background: none started, loading, loaded, failed.
    enum SkinLoadState : int32 { kSkinLoadNone = -2, kSkinLoading = 1, kSkinLoaded = 0, kSkinLoadFailed = -1 };
    // The standard menu items' tags: File 1-7, Edit 8-15, About 16 (in the help menu).
    enum StandardTag : int32 {
        kNewTag = 1, kOpenTag, kCloseTag, kSaveTag, kSaveAsTag, kRevertTag, kQuitTag,
        kUndoTag, kRedoTag, kCutTag, kCopyTag, kPasteTag, kDeleteTag, kSelectAllTag, kSelectNoneTag, kAboutTag
    };
    // The longest command-line text that start-up hands to openFile.
    enum : int32 { kMaxCommandLine = 259 };
    // The splash hold's pause between two checks; the background skin load's poll interval.
    enum : uint32 { kSplashCheckInterval = 20, kSkinLoadPollInterval = 100, kDefaultSplashTime = 8000 };

    // windowMode: the controller's frame mode; name: the application name (null: the translated
    // "Application"); deferFrameWindow: in the MDI frame mode the frame stays hidden until startup.
    UApplication(int32 windowMode, const char* name, bool deferFrameWindow);
    // A member-wise copy; only the original is the process's application.
    UApplication(const UApplication& other);
    // Clears the clipboard, tears the singletons down (destroySingletons), deletes the main thread and
    // forgets the process's application.
    ~UApplication();

    static UApplication* getInstance() { return theApp(); }

    //--- Start-up ----------------------------------------------------------------------------------------
    // The whole start-up, then the controller's loop until the program ends.
    virtual void run();
    // The end of start-up, called by the controller when its loop starts.
    virtual void startup();
    // Runs the pre-initializers; their result.
    virtual bool initialize();
    virtual void setActive(bool state) { active = state; }
    virtual bool isActive() { return active; }
    // The standard File and Edit menus in a new bar (the caller's reference).
    virtual UMenuBar* createMenuBar();
    // Tags 1-7: the File menu's item; 8-15: the Edit menu's; 16: the controller's help menu's; else null.
    virtual UMenuItem* getStandardMenuItem(int32 tag);
    virtual UMenu* getFileMenu() { return fileMenu; }
    virtual UMenu* getEditMenu() { return editMenu; }
    // A menu is going away: the command manager drops it from its macro menus.
    virtual void removeMenu(UMenu* menu);
    // One new scheme in the four process-wide scheme slots; true.
    virtual bool createScheme();
    // Asked by loadSkin after a skin was applied; false makes the load fail.
    virtual bool hookReturningTrue() { return true; }
    // The view of a skin "control" element whose class no one registered; none here.
    virtual UView* createCustomView(UIElement* /*element*/, UHandler* /*controller*/) { return nullptr; }
    // The process-wide window mover that moves and resizes windows by the mouse.
    virtual UWindowMover* createWindowMover();
    virtual bool canQuit() { return true; }
    virtual void reservedHook() {}
    virtual CmCString getName();
    virtual void setName(const char* name);
    virtual CmCString getVersion();
    virtual CmCString getBuild();
    virtual void setVersion(const char* version, const char* build);
    virtual int32 hookReturningOne() { return 1; }
    virtual void setApplicationTag(int32 tag);
    virtual int32 getApplicationTag();
    // The four-character creator code of the application's files: '????'.
    virtual uint32 getCreatorCode() { return 0x3F3F3F3F; }
    // Not as splash: an alert with the application's name; as splash nothing (a subclass shows its about
    // box and hands it to setSplashWindow).
    virtual void showAbout(bool asSplash);
    // Closes the splash window (a modal dialog is also released) and forgets it; the mouse and key input
    // that waits in the queue then goes with it.
    virtual void closeSplash();
    // A status text on the about box while it is open: on the splash "Initializing: " and the text.
    virtual void showInitializing(const char* text);
    virtual bool openDocument(FPath* /*path*/, FPath* /*projectFolder*/) { return false; }
    // openDocument with each path of the container, in order; true when one of them opened.
    virtual bool openDocuments(CmContainer* paths);
    virtual bool canOpenDocument(FPath* /*path*/) { return false; }
    // openDocument with the native path text as a file path.
    virtual bool openFile(const char* pathText);
    // A key that no view took: the controller's menu bar's shortcut keys; false for a key without character.
    virtual bool handleKeyCommand(const UKeyCode& key);
    // A usage-profile entry (category, name) grows by count; the base application keeps no usage profile.
    virtual void profileAction(const char* /*category*/, const char* /*name*/, int32 /*count*/) {}
    virtual void setUsageProfiling(bool /*on*/) {}
    virtual bool isUsageProfiling() { return false; }
    virtual CmObject* getHostExtension() { return nullptr; }
    // The component registry added a class description.
    virtual void componentClassAdded(CmObject* /*description*/) {}
    // The window manager is restoring a layout: windows do not take the focus meanwhile.
    virtual bool isRestoringLayout();
    // The action processor whose history Edit Undo and Redo walk; the base application has none (the
    // program's default processor serves then). Null asks for the application's fallback processor.
    virtual GActionProcessorBase* getActionProcessor() { return nullptr; }
    virtual void setActionProcessor(GActionProcessorBase* /*processor*/) {}

    // "MenuSelect" and "MenuCanSelect" of the Quit and About items, "AppStartedTwice".
    int32 handleMessage(FMessage& message) override;

    //--- Scheme, skins -----------------------------------------------------------------------------------
    // createScheme, then the system's colours, fonts and metrics into the distinct schemes of the slots.
    bool setupScheme();
    // Loads the skin file into the skin manager and puts it in use: with a skin-pack manager installed
    // only a valid pack it lists; the skin's colour theme, its resources preloaded, the listeners told.
    // The file is remembered as "LastSkinfile". With showErrors a failure is told by an alert.
    [[nodiscard]] bool loadSkin(const FPath& skinFile, bool showErrors);
    // Without a skin-pack manager false; else the remembered skin, the manager's default skin, then its
    // first pack, each tried once, until one loads.
    [[nodiscard]] bool loadLastSkin(bool showErrors);
    // loadLastSkin without alerts on a thread of its own; startup waits for it and quits when it failed.
    void loadLastSkinInBackground();

    //--- Fields ------------------------------------------------------------------------------------------
    bool isQuitFlagSet() const { return quitFlag; }
    bool isDeferFrameWindow() const { return deferFrameWindow; }
    int32 getSkinLoadState() const { return skinLoadState.load(); }
    void setPath(const FNPath& newPath) { path = newPath; }
    const FNPath& getPath() const { return path; }
    UWindow* getSplashWindow() const { return splashWindow; }
    // The window shown as splash (its reference passes to the application; null: none).
    void setSplashWindow(UWindow* window) { splashWindow = window; }
    FMainThread* getMainThread() const { return mainThread; }
    UController* getController() const;

    //--- Class-wide values -------------------------------------------------------------------------------
    static void setSplashTime(int32 milliseconds);
    static int32 getSplashTime();
    // The settings-folder name, or the application name while that is empty.
    static CmCString getSettingsFolderName();
    // Milliseconds since 1970 (whole seconds) plus the tick count's milliseconds, always above the last.
    static int64 makeUniqueTimeStamp();
    // Tears the framework's singletons down, each only when it exists (the application's destruction).
    static void destroySingletons();

protected:
    bool quitFlag;
    bool deferFrameWindow;
    std::atomic<int32> skinLoadState; // written by the skin loader thread, read by startup
    UMenu* fileMenu;
    UMenu* editMenu;
    UWindow* splashWindow;

private:
    static UApplication*& theApp();
    static void showStartupNotice(const char* text);
    static void noteComponentClass(CmObject* description);
    // The splash stays until a button, a key or a modifier is pressed, the splash is clicked, or the
    // splash time since start has passed. The input that waits meanwhile, and the moves and release of a
    // button that ended the hold, are taken: no window gets them.
    void holdSplash(uint32 start);
    bool splashWasPressed() const;
    void discardHookLists();
    void openCommandLine();

    bool active;
    FNPath path;
    FMainThread* mainThread;
};
