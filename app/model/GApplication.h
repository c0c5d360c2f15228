// The application model of a document program, over the application object: the open documents and the
// File commands that create, open, save and revert them, the recently used documents with their menus,
// the standard File and Edit items bound to commands, the undo processor behind Edit Undo and Redo, the
// auto-save settings, the start-up action, the application preferences and the usage profiler. It creates
// the process-wide preference manager, loads the help map at start-up and gives keys that no view and no
// menu took to the command manager. A program derives its application from it.
//
// Sources: GApplication.cpp (construction, settings, start-up, messages, keys), GApplicationDocuments.cpp
// (documents and recent menus), GApplicationMenus.cpp (standard menus), GApplicationProfile.cpp (usage
// profiler), GApplicationUndo.cpp (action processors and the Edit menus' Undo and Redo).
#pragma once

#include "app/UApplication.h"
#include "app/model/UsageProfileIndex.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/settings/FIntSetting.h"
#include "persistence/settings/FSettingsFile.h"

class FFileType;
class FNPath;
class GActionProcessor;
class GActionProcessorBase;
class GRecentDocumentPaths;
class GPreferenceManager;
class UValue;

class GApplication : public UApplication
{
    CM_CLASS_UNREGISTERED(GApplication, UApplication)
public:
    // What start-up does when no document is open (window mode 1 stores each one less).
    enum StartupAction : int32 {
        kDoNothing = 0,
        kOpenLastProject = 1,
        kOpenDefaultTemplate = 2,
        kShowOpenDialog = 3,
        kShowTemplateDialog = 4,
        kShowOpenOptions = 5
    };
    enum : int32 { kDefaultAutoSaveInterval = 600000 };
    static const char* const kSettingsGroup;
    // The settings of group "GApplication" the model reads at start-up. Auto save and usage profiling are
    // on for any number but 0; the auto save interval (0.5 to 60 minutes, in milliseconds) and backup
    // files (1 to 25) are brought into their preferences' ranges; every stored start-up action is one
    // start-up carries out: numbers outside the table's show the open-document options.
    static constexpr FIntSetting kAutoSaveSetting{"GApplication", "Auto Save State", INT32_MIN, INT32_MAX, 0};
    static constexpr FIntSetting kAutoSaveIntervalSetting{"GApplication", "Auto Save Interval", 30000, 3600000,
                                                          kDefaultAutoSaveInterval, FStoredValue::Range::kClamp};
    static constexpr FIntSetting kAutoSaveFilesSetting{"GApplication", "Auto Save Files", 1, 25, 1,
                                                       FStoredValue::Range::kClamp};
    // The start-up action is stored one less in window mode (-1 there does nothing).
    static constexpr FIntSetting kStartupActionSetting{"GApplication", "Startup Action", INT32_MIN, INT32_MAX,
                                                       kDoNothing};
    static constexpr FIntSetting kUsageProfileSetting{"GApplication", "Usage Profile", INT32_MIN, INT32_MAX, 0};
    // Texts of the settings group: where the usage profile is mailed to (empty: the user enters the
    // recipient) and the page that explains the usage profile (empty: none).
    static const char* const kUsageProfileAddressKey;
    static const char* const kUsageProfileInfoKey;
    // The application preferences addPreferences registers.
    enum PreferenceFlags : int32 {
        kKnobModePreference = 0x1,
        kShowTipsPreference = 0x2,
        kMaxUndoPreference = 0x4,
        kAutoSavePreferences = 0x8,
        kBackupFilesPreference = 0x10, // with kAutoSavePreferences only
        kStartupPreference = 0x20,
        kDragDelayPreference = 0x40,
        kSliderModePreference = 0x80,
        kUsageProfilePreferences = 0x100,
        kAllPreferences = 0x1FF
    };
    // The tags by which preferenceChanged tells the application preferences apart.
    enum PreferenceTag : int32 {
        kShowTipsTag = 1000,
        kMaxUndoTag = 1001,
        kAutoSaveTag = 1002,
        kAutoSaveIntervalTag = 1003,
        kBackupFilesTag = 1004,
        kStartupActionTag = 1005,
        kKnobModeTag = 1006,
        kDragDelayTag = 1007,
        kSliderModeTag = 1008,
        kUsageProfileTag = 1009,
        kUsageProfileInfoTag = 1010,
        kSendUsageProfileTag = 1011
    };

    // The three arguments go to the application object unchanged. Unless start-up failed (another
    // instance runs) the recent list's application becomes this one and the preference manager exists.
    GApplication(int32 windowMode, const char* name, bool deferFrameWindow);
    // A member-wise copy that owns nothing and is not the process's application model.
    GApplication(const GApplication& other);
    ~GApplication();

    // The process-wide preference manager, made (and kept by the application) when there is none yet.
    static GPreferenceManager* createPreferenceManager();

    //--- Start-up --------------------------------------------------------------------------------------
    // The application object's run; at its end the settings store is saved with its auto-savers.
    void run() override;
    // Writes the settings store with its auto-savers once it was loaded; a file that cannot be written is
    // told to the person once for the program's end.
    void storeSettingsAtQuit();
    // The pre-initializers, then the settings store is read.
    bool initialize() override;
    // The stored settings (auto save, start-up action, usage profile), the auto-saved objects and every
    // preference restored, the application object's start-up, the recent menus filled; then, while no
    // document is open, the start-up action (the open options dialog with Ctrl held).
    void startup() override;
    // The start-up initializer "GApplication": the recent list joins the settings file, the settings group
    // gets its first-run values, the application preferences of the model's flags are registered, the help
    // map is loaded. True.
    static bool registerDefaults();
    // The settings store's auto-saver: the settings group and the usage profile (one that cannot be
    // written fails the store's save, whose caller tells).
    static void storeDefaults();

    //--- Keys, messages --------------------------------------------------------------------------------
    // The menu bar's shortcuts first, then the command bound to the key.
    bool handleKeyCommand(const UKeyCode& key) override;
    // "UpdateEditMenus", "StartupAction", "ServiceAction" and the File and Edit commands.
    int32 handleMessage(FMessage& message) override;

    //--- Standard menus --------------------------------------------------------------------------------
    // The application object's File and Edit menus with their items bound to the standard commands (whose
    // default keys are registered first), and "Preferences..." and "Key Commands..." behind Revert.
    UMenuBar* createMenuBar() override;
    // The item of the tag in the menu, bound to the command; null when the menu has no such item.
    virtual UMenuItem* bindMenuItem(UMenu* menu, int32 tag, const char* category, const char* name);
    // The item fires the command (registered when missing): fixed while the command cannot be switched
    // off, hidden while it is off, showing the command's first key.
    virtual void bindMenuItemToCommand(UMenuItem* item, const char* category, const char* name, const char* title);
    // A new item of the menu bound to the command, at the index.
    virtual UMenuItem* addCommandMenuItem(UMenu* menu, const char* category, const char* name, const char* title,
                                          int32 index);
    // The standard commands of File, Edit and Navigate with their default keys.
    static void registerStandardKeyCommands();

    //--- Documents -------------------------------------------------------------------------------------
    // Opens the path when its type is one of the openable document types.
    bool openDocument(FPath* path, FPath* projectFolder) override;
    bool canOpenDocument(FPath* path) override;
    // A new document from a template (null: none); the caller's reference. None in this class.
    virtual CmObject* newDocument(CmObject* templateDocument);
    // Reads the document of the path (null: the open dialog; an open document of the chosen path is found
    // unless reload); the caller's reference, or null.
    virtual CmObject* loadDocument(FPath* path, bool reload);
    // Writes the document to the path (null: its own). A new file is written beside the target and
    // replaces it only once it is whole; false when anything failed (the old file is unchanged then).
    [[nodiscard]] virtual bool saveDocument(CmObject* document, FNPath* path);
    // The document that the File commands act on; none in this class.
    virtual CmObject* getActiveDocument() { return nullptr; }
    // Appends the document types (mode 1: to open, 0: to save); true.
    virtual bool getDocumentFileTypes(int32 mode, CmLinkedList& types);
    virtual FFileType& getDocumentFileType();
    // A new recent-documents menu (the application's menus list keeps it).
    virtual UMenu* addMenu(const char* title);
    // The path joins the recent list; the menus are rebuilt when the list changed. True (false for null).
    virtual bool addRecentDocument(FPath* path);
    // Fills the recent-documents menu (null: every one) with the recent paths.
    virtual void updateRecentMenu(UMenu* menu);
    void removeMenu(UMenu* menu) override;
    // The documents list holds a reference on each document while it is listed.
    void addDocument(CmObject* document);
    void removeDocument(CmObject* document);
    const CmLinkedList& getDocuments() const { return documents; }
    const CmLinkedList& getRecentMenus() const { return menus; }
    static GRecentDocumentPaths& getRecentDocumentPaths();
    static CmLinkedList& getRecentDocumentList();
    // The open document options dialog, run modally, unless one is open or the program is quitting.
    virtual void showOpenDocumentOptions();

    //--- Undo ------------------------------------------------------------------------------------------
    // The processor that Edit Undo and Redo act on and whose actions the Edit menus name.
    GActionProcessorBase* getActionProcessor() override { return actionProcessor; }
    // Null: the own processor, else the main one. A change posts "UpdateEditMenus".
    void setActionProcessor(GActionProcessorBase* processor) override;
    // The own processor when set, else the main one.
    GActionProcessorBase* getMainActionProcessor() const;
    // Replaces the main processor as fallback (null: none); the current one follows when it was the
    // fallback. A change of the current one posts "UpdateEditMenus".
    void setMainActionProcessor(GActionProcessorBase* processor);
    // The answer to "UpdateEditMenus": the Undo and Redo items of the main menu bar name the current
    // processor's actions and are enabled only when there is one (and it is not grouping).
    virtual void updateEditMenus();
    static void updateEditMenu(UMenuBar* menuBar, GActionProcessorBase* processor);

    //--- Usage profiler --------------------------------------------------------------------------------
    // Counts an action while profiling is on; any thread.
    void profileAction(const char* category, const char* name, int32 count) override;
    void setUsageProfiling(bool on) override { usageProfiling = on; }
    bool isUsageProfiling() override { return usageProfiling; }
    // The settings file "Usage Profile", read into or written from the counts while profiling is on
    // (nothing to do while it is off).
    void loadUsageProfile();
    FSettingsResult saveUsageProfile();
    // With at least 5 entries and 20 actions: the profile written, renamed "Sent Usage Profile" and
    // prepared as a mail's attachment; the sent counts leave only once the mail was handed over. Fewer:
    // the user is told. Nothing without the browser object.
    void sendUsageProfile();
    const CmLinkedList& getUsageProfiles() const { return usageProfiles; }

    //--- Application preferences ----------------------------------------------------------------------
    // Registers the items of the flags with the preference manager (nothing without one).
    void addPreferences(int32 flags);
    // The change callback of the application preferences: code 0 fills the value from the setting, code 1
    // takes it into the setting.
    static void preferenceChanged(UValue* value, int32 code);
    // The knob mode preference changed.
    virtual void knobModeChanged(int32 /*mode*/) {}
    // The flags the start-up registers (every application preference unless the program chooses).
    void setPreferenceFlags(int32 flags) { preferenceFlags = flags; }
    int32 getPreferenceFlags() const { return preferenceFlags; }

    //--- Settings and objects ---------------------------------------------------------------------------
    // Joins or leaves the controller's idle receivers with the flag; no save is made on idle.
    void setAutoSave(bool state);
    bool isAutoSave() const { return autoSave; }
    void setAutoSaveInterval(int32 milliseconds) { autoSaveInterval = milliseconds; }
    int32 getAutoSaveInterval() const { return autoSaveInterval; }
    void setAutoSaveFiles(int32 count) { autoSaveFiles = count; }
    int32 getAutoSaveFiles() const { return autoSaveFiles; }
    void setStartupAction(int32 action) { startupAction = action; }
    int32 getStartupAction() const { return startupAction; }
    CmObject* getHostExtension() override { return hostExtension; }
    // Releases the previous object, holds the new one.
    void setHostExtension(CmObject* object);
    // The window mode given to the constructor: 0 frame window, 1 separate windows.
    int32 getWindowMode() const { return windowMode; }

protected:
    // The File command of the action: "CanInterpret" (ask) or "Interpret"; 0 for names it does not know.
    int32 interpretFileCommand(const CmCString& name, bool ask);
    int32 interpretEditCommand(const CmCString& name, bool ask);
    void runStartupAction(int32 action);
    // The document's path, or null.
    static FPath* pathOf(CmObject* document);

    CmLinkedList documents;
    CmLinkedList menus;
    GActionProcessorBase* actionProcessor;
    GActionProcessorBase* ownActionProcessor;
    GActionProcessor* mainActionProcessor; // the program's default processor, made by the constructor
    bool autoSave;
    int32 autoSaveInterval;
    int32 autoSaveFiles;
    int32 startupAction;
    CmLinkedList usageProfiles;
    UsageProfileIndex usageIndex; // the first count of each category and name in usageProfiles
    bool usageProfiling;
    CmObject* hostExtension;
    int32 windowMode;
    int32 preferenceFlags;
    // This object is the process's application model (not a copy).
    bool primary;
    // The person was told that the settings could not be written at the end.
    bool quitSaveFailureTold = false;

private:
    // The main action processor becomes the program's default and the current one; released at the end.
    void createMainActionProcessor();
    void releaseMainActionProcessor();
    // The save commands of the active document.
    int32 saveActiveDocument(bool newVersion);
    int32 saveActiveDocumentAs();
    int32 revertActiveDocument();
};
