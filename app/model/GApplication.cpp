/*
 * Carries the application model through its life: construction, first-run settings, start-up,
 * messages and commands, and the final save. The constructor puts the action processor, the recent
 * list and the preference manager in place; initialize reads the store, startup copies it into the
 * members and picks a first action, and run saves it once the base class's run returns. Settings
 * travel back through storeDefaults, a static auto-saver that looks the model up itself. Commands
 * reach handleMessage as actions and go to the File or Edit interpreter, whose answer 0 lets the
 * base class try. Cleaning up process-wide objects is left to the primary model, not to its
 * copies.
 */
#include "app/model/GApplication.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GActionProcessorBase.h"
#include "app/commands/GCommandManager.h"
#include "app/help/UOnlineHelp.h"
#include "app/model/GDocument.h"
#include "app/model/GRecentDocumentPaths.h"
#include "app/preferences/GPreferenceManager.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/files/FPath.h"
#include "platform/startup/FInitializer.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindow.h"

namespace gapplication_detail {

// Constructed during static initialization, before any model need exist, so the function it names
// is static and looks up the model when it runs.
FInitializer gRegisterDefaults(&GApplication::registerDefaults, "GApplication");

struct AutoSaverRegistration
{
    // A namespace-scope object is used because its constructor is what gets the registration done
    // without a call from elsewhere.
    AutoSaverRegistration() { FDefaultPool::addAutoSaver(&GApplication::storeDefaults); }
};
AutoSaverRegistration gAutoSaver;

// The preference manager the application made (and holds); null when it did not make the current one.
GPreferenceManager*& ownedPreferenceManager()
{
    // One slot for the whole process, returned by reference so that callers can also clear it.
    // Being local to the function, it is ready even when another static initializer calls first.
    static GPreferenceManager* manager = nullptr;
    return manager;
}

// The process's application model, or null.
GApplication* theModel() { return cmCast<GApplication>(UApplication::getInstance()); }

// The caller gives up its message here: it is either handed to the messenger or released, so the
// pointer must not be used afterwards.
void postToApplication(FMessage* message)
{
    FMessenger* messenger = FMessenger::instance();
    UApplication* application = UApplication::getInstance();
    if (messenger && application)
        messenger->post(application, message, false);
    else
        message->release();
}

} // namespace gapplication_detail

using namespace gapplication_detail;

const char* const GApplication::kSettingsGroup = "GApplication";
const char* const GApplication::kUsageProfileAddressKey = "Usage Profile Address";
const char* const GApplication::kUsageProfileInfoKey = "Usage Profile Info";

//------------------------------------------------------------------------------------------------------------
// Construction and destruction
//------------------------------------------------------------------------------------------------------------

GApplication::GApplication(int32 mode, const char* name, bool deferFrameWindow)
    : UApplication(mode, name, deferFrameWindow), actionProcessor(nullptr), ownActionProcessor(nullptr),
      mainActionProcessor(nullptr), autoSave(false), autoSaveInterval(kDefaultAutoSaveInterval), autoSaveFiles(1),
      startupAction(kDoNothing), usageProfiling(false), hostExtension(nullptr), windowMode(mode),
      preferenceFlags(kAllPreferences), primary(true)
{
    // The ownership modes are set before the early return below, so the lists are in order for the
    // destructor even when start-up failed. In that case no process-wide object is touched and the
    // main processor stays null.
    documents.setOwnership(CmContainer::kSharesElements);
    usageProfiles.setOwnership(CmContainer::kOwnsElements);
    if (UController::hasStartupFailed())
        return;
    createMainActionProcessor();
    GRecentDocumentPaths::instance().setApplication(this);
    createPreferenceManager();
}

// The lists start empty and the processor pointers are copied without taking references. The host
// extension is left null because the destructor of a copy returns before releasing anything, so a
// reference taken here would leak.
GApplication::GApplication(const GApplication& other)
    : UApplication(other), actionProcessor(other.actionProcessor), ownActionProcessor(other.ownActionProcessor),
      mainActionProcessor(nullptr), autoSave(other.autoSave), autoSaveInterval(other.autoSaveInterval), autoSaveFiles(other.autoSaveFiles),
      startupAction(other.startupAction), usageProfiling(other.usageProfiling), hostExtension(nullptr),
      windowMode(other.windowMode), preferenceFlags(other.preferenceFlags), primary(false)
{
    documents.setOwnership(CmContainer::kSharesElements);
    usageProfiles.setOwnership(CmContainer::kOwnsElements);
}

GApplication::~GApplication()
{
    // A copy stops here; going on would strip the running model of its idle receiver and its
    // preference manager.
    if (!primary)
        return;
    // Nothing still waiting for the model reaches it once it is gone.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    UController* controller = UController::getInstance();
    if (controller && UApplication::getInstance())
        controller->removeIdleReceiver(UApplication::getInstance());
    releaseMainActionProcessor();
    if (GPreferenceManager* manager = ownedPreferenceManager()) {
        // The current manager is unset only if it is still the one made here; one installed later
        // by somebody else stays. Both pointers are cleared before the release, so nobody can
        // fetch the manager while it is being destroyed.
        if (GPreferenceManager::getInstance() == manager)
            GPreferenceManager::setInstance(nullptr);
        ownedPreferenceManager() = nullptr;
        manager->release();
    }
    // Another application may have taken over the recent list since; its registration is then
    // kept.
    if (GRecentDocumentPaths::instance().getApplication() == this)
        GRecentDocumentPaths::instance().setApplication(nullptr);
    setHostExtension(nullptr);
    // The index refers to counts that usageProfiles owns, so it is emptied before they are
    // deleted.
    usageIndex.clear();
    usageProfiles.removeAll();
    menus.removeAll();
    documents.removeAll();
}

GPreferenceManager* GApplication::createPreferenceManager()
{
    // A manager found here is not recorded in the owned slot, so the destructor will not release
    // what somebody else made.
    if (GPreferenceManager* existing = GPreferenceManager::getInstance())
        return existing;
    GPreferenceManager* manager = new GPreferenceManager();
    GPreferenceManager::setInstance(manager);
    ownedPreferenceManager() = manager;
    return manager;
}

void GApplication::setHostExtension(CmObject* object)
{
    // The new object gains its reference before the old one loses its own. Setting the same object
    // again would otherwise destroy it when this was its last reference.
    if (object)
        object->incRef();
    if (hostExtension)
        hostExtension->decRef();
    hostExtension = object;
}

//------------------------------------------------------------------------------------------------------------
// Settings
//------------------------------------------------------------------------------------------------------------

bool GApplication::registerDefaults()
{
    // Without a controller nothing is registered, yet the answer is still true, so this does not
    // count as a failure.
    if (!UController::getInstance())
        return true;
    FDefaultPool* pool = FDefaultPool::instance();
    static bool recentListAdded = false;
    // The flag keeps the recent list from joining the store twice when this runs again; a refused
    // attempt leaves it false and is retried on the next call.
    if (!recentListAdded)
        recentListAdded = pool->addAutoSaveObject(&GRecentDocumentPaths::instance());
    if (FDefaults* group = pool->getDefaults(kSettingsGroup, 0, true)) {
        GApplication* app = theModel();
        // The model's own mode is preferred; before there is a model the controller's frame mode
        // stands in.
        const int32 mode = app ? app->getWindowMode() : UController::getInstance()->getFrameMode();
        group->initInt(kAutoSaveSetting.key, 0);
        group->initInt(kAutoSaveIntervalSetting.key, kDefaultAutoSaveInterval);
        // With a hidden frame the first-run value is 5. startup() adds one, and 6 falls into the
        // default branch of runStartupAction, which shows the open options. In the other modes the
        // value is 0 and nothing is opened.
        group->initInt(kStartupActionSetting.key, mode == UController::kHiddenFrame ? kShowOpenOptions : kDoNothing);
        group->initInt(kUsageProfileSetting.key, 0);
    }
    if (GApplication* app = theModel())
        app->addPreferences(app->getPreferenceFlags());
    // The help map is program data that may be absent: without it, or past a broken entry, the help
    // shows the contents of its files.
    (void)UOnlineHelp::loadHelpMap();
    return true;
}

void GApplication::storeDefaults()
{
    // The auto-saver is registered for the whole process and can be called when no model exists;
    // the stored values are then left as they are.
    GApplication* app = theModel();
    if (!app)
        return;
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool->getDefaults(kSettingsGroup, 0, true))
        return;
    // A field outside what its reader takes is not stored: the stored value stays.
    (void)kAutoSaveSetting.write(pool, app->isAutoSave() ? 1 : 0);
    (void)kAutoSaveIntervalSetting.write(pool, app->getAutoSaveInterval());
    (void)kAutoSaveFilesSetting.write(pool, app->getAutoSaveFiles());
    (void)kStartupActionSetting.write(pool, app->getStartupAction());
    (void)kUsageProfileSetting.write(pool, app->isUsageProfiling() ? 1 : 0);
    // Told with the settings file by whoever saves the store.
    if (app->saveUsageProfile() == FSettingsResult::kFailed)
        FDefaultPool::autoSaverFailed();
}

void GApplication::setAutoSave(bool state)
{
    // Returning on an unchanged state keeps the model from joining the idle receivers twice. It
    // also means the member must not be assigned directly before calling this, or the receiver
    // list would not follow.
    if (state == autoSave)
        return;
    autoSave = state;
    if (UController* controller = UController::getInstance()) {
        if (state)
            controller->addIdleReceiver(this);
        else
            controller->removeIdleReceiver(this);
    }
}

//------------------------------------------------------------------------------------------------------------
// Start-up
//------------------------------------------------------------------------------------------------------------

void GApplication::run()
{
    UApplication::run();
    // A copy's run leaves the settings file to the primary model.
    if (primary)
        storeSettingsAtQuit();
}

void GApplication::storeSettingsAtQuit()
{
    FDefaultPool* pool = FDefaultPool::instance();
    // The order of the tests matters. A store that was not loaded is not written, as that could
    // replace the person's file with defaults. The save is attempted on every call, even after an
    // earlier failure; the flag silences only the repeated message.
    if (!pool->isLoaded() || pool->save(true) || quitSaveFailureTold)
        return;
    quitSaveFailureTold = true;
    GPreferenceManager::tellSettingsNotWritten();
}

bool GApplication::initialize()
{
    // The store is read whatever the base class answers, and that answer alone is returned.
    const bool done = UApplication::initialize();
    // Without a file (a first start) the defaults stay; a file that cannot be read is told by its reader.
    (void)FDefaultPool::instance()->load();
    return done;
}

void GApplication::startup()
{
    FDefaultPool* pool = FDefaultPool::instance();
    pool->restoreAutoSavers();
    // The two switches are read into locals because the members are bool and because setAutoSave
    // must still see the old state to notice a change. A missing key leaves 0, which means off.
    int32 autoSaveState = 0;
    int32 profiling = 0;
    if (pool->getDefaults(kSettingsGroup, 0, true)) {
        // Each field keeps its value when its key is missing or its value refused.
        kAutoSaveSetting.read(pool, autoSaveState);
        kAutoSaveIntervalSetting.read(pool, autoSaveInterval);
        kAutoSaveFilesSetting.read(pool, autoSaveFiles);
        kStartupActionSetting.read(pool, startupAction);
        kUsageProfileSetting.read(pool, profiling);
    } else {
        // Without a settings group the present values are fed back, so the two setters below
        // change nothing.
        autoSaveState = autoSave ? 1 : 0;
        profiling = usageProfiling ? 1 : 0;
    }
    setAutoSave(autoSaveState != 0);
    // The flag has to be set before the profile is loaded, since loading does nothing while
    // profiling is off.
    setUsageProfiling(profiling != 0);
    loadUsageProfile();
    UApplication::startup();
    updateRecentMenu(nullptr);
    // A document that is already open by now replaces the start-up action, and the Ctrl check with
    // it.
    if (!documents.isEmpty())
        return;
    UController* controller = getController();
    // Ctrl held at this moment overrides the stored action, even one that does nothing.
    if (controller && (controller->updateModifiers() & UController::kCtrl)) {
        showOpenDocumentOptions();
        return;
    }
    // Window mode counts from "Open Last Project"; the largest number shows the options either way.
    const bool counted = windowMode == UController::kHiddenFrame && startupAction < INT32_MAX;
    // With a hidden frame a stored -1 becomes 0 and does nothing, while 0 becomes 1 and opens the
    // last project. In the other modes a stored 0 stays 0 and does nothing.
    runStartupAction(counted ? startupAction + 1 : startupAction);
}

void GApplication::runStartupAction(int32 action)
{
    switch (action) {
    case kDoNothing:
        return;
    case kOpenLastProject: {
        FPath* last = GRecentDocumentPaths::instance().getPathAt(0);
        // With an empty recent list the program starts without a document; no dialog takes its
        // place.
        if (!last)
            return;
        // The load gets its own copy of the path, because the entry belongs to the recent list,
        // which can change while a document is being opened.
        auto copy = CmRef<FPath>::adopt(static_cast<FPath*>(last->clone()));
        // loadDocument returns a reference for the caller. Adopting it into a temporary drops it
        // at once, so the document lives on through whoever else holds it, such as the documents
        // list. The other cases do the same.
        CmRef<CmObject>::adopt(loadDocument(copy, false));
        return;
    }
    case kOpenDefaultTemplate:
        // The path is null here as for the open dialog below; only the second argument tells the
        // two requests apart.
        CmRef<CmObject>::adopt(loadDocument(nullptr, true));
        return;
    case kShowOpenDialog:
        CmRef<CmObject>::adopt(loadDocument(nullptr, false));
        return;
    case kShowTemplateDialog:
        CmRef<CmObject>::adopt(newDocument(nullptr));
        return;
    // Takes kShowOpenOptions and every number outside the table, negative ones included.
    default:
        showOpenDocumentOptions();
        return;
    }
}

//------------------------------------------------------------------------------------------------------------
// Keys and messages
//------------------------------------------------------------------------------------------------------------

bool GApplication::handleKeyCommand(const UKeyCode& key)
{
    // The base class goes first, so a key bound both to a menu shortcut and to a command runs the
    // menu item.
    if (UApplication::handleKeyCommand(key))
        return true;
    GCommandManager* commands = GCommandManager::getInstance();
    return commands && commands->executeKeyCommand(key);
}

int32 GApplication::handleMessage(FMessage& message)
{
    if (message.isNamed("UpdateEditMenus")) {
        updateEditMenus();
        return 1;
    }
    if (message.isNamed("StartupAction")) {
        // Type 0 makes a new document, 1 loads the given path, and any other number shows the open
        // options if a hidden-frame program still has no document.
        const int64 type = message.getInt("Type");
        if (type == 0) {
            CmRef<CmObject>::adopt(newDocument(nullptr));
        } else if (type == 1) {
            // Stays null when the message carries no path, which makes loadDocument show the open
            // dialog.
            CmRef<FPath> copy;
            if (FPath* path = cmCast<FPath>(message.getObject("Path")))
                copy = CmRef<FPath>::adopt(static_cast<FPath*>(path->clone()));
            CmRef<CmObject>::adopt(loadDocument(copy, false));
            // Loading may be cancelled or fail, so a second message of type 2 follows. It is
            // posted rather than handled here, so the check for an open document runs after this
            // message is finished, and the options come back if nothing was opened.
            FMessage* next = new FMessage("StartupAction");
            next->setInt("Type", 2);
            postToApplication(next);
        } else if (windowMode == UController::kHiddenFrame && documents.isEmpty()) {
            showOpenDocumentOptions();
        }
        return 1;
    }
    if (message.isNamed("ServiceAction")) {
        const char* command = message.getString("Command");
        // The null test must come first, as the string is built from the pointer. Other service
        // commands end here with 0 and are not offered to the base class.
        if (!command || CmCString(command) != "OpenFile")
            return 0;
        if (UApplication* application = UApplication::getInstance())
            application->openDocument(cmCast<FPath>(message.getObject("Path")),
                                      cmCast<FPath>(message.getObject("ProjectDir")));
        return 1;
    }
    const bool ask = message.isNamed("CanInterpret");
    if (ask || message.isNamed("Interpret")) {
        if (GAction* action = cmCast<GAction>(message.getObject("Action"))) {
            // Holds the action while its command runs, since a command can open dialogs or close
            // windows and the message may not be the last to let go of it.
            CmRef<GAction> held(action);
            int32 answer = 0;
            if (action->getCategory() == "File")
                answer = interpretFileCommand(action->getName(), ask);
            else if (action->getCategory() == "Edit")
                answer = interpretEditCommand(action->getName(), ask);
            // Both 1 and -1 are final answers; for a query, -1 means that the command is known but
            // not available now. Only 0 passes the message on.
            if (answer != 0)
                return answer;
        }
    }
    return UApplication::handleMessage(message);
}

int32 GApplication::interpretFileCommand(const CmCString& name, bool ask)
{
    if (name == "New") {
        if (!ask)
            CmRef<CmObject>::adopt(newDocument(nullptr));
        return 1;
    }
    if (name == "Open") {
        if (ask)
            return 1;
        // The wait cursor lasts until the return, so it covers the whole of loadDocument.
        UWaitCursor busy;
        CmRef<CmObject>::adopt(loadDocument(nullptr, false));
        return -1;
    }
    if (name == "Close") {
        UController* controller = getController();
        UDesktop* desktop = controller ? controller->getDesktop() : nullptr;
        UWindow* window = desktop ? desktop->getTopDocumentWindow() : nullptr;
        // Close is available only while there is a top document window. When it is run without
        // one, nothing happens and the answer is the same -1.
        if (ask)
            return window ? 1 : -1;
        if (window)
            window->requestClose();
        return -1;
    }
    if (name == "Save" || name == "Save New Version") {
        CmObject* document = getActiveDocument();
        // The type test guards the cast: getActiveDocument returns a plain CmObject, and canSave
        // may be called only once it is known to be a GDocument.
        if (ask)
            return document && document->isTypeOf("GDocument") && static_cast<GDocument*>(document)->canSave() ? 1 : -1;
        return saveActiveDocument(name == "Save New Version");
    }
    if (name == "Save As") {
        if (ask)
            return getActiveDocument() ? 1 : -1;
        return saveActiveDocumentAs();
    }
    if (name == "Revert") {
        // Reverting needs a file to read again, so a document without a path answers -1.
        if (ask)
            return pathOf(getActiveDocument()) ? 1 : -1;
        return revertActiveDocument();
    }
    if (name == "Preferences") {
        if (!ask)
            if (GPreferenceManager* manager = GPreferenceManager::getInstance())
                manager->openEditor(nullptr);
        return 1;
    }
    if (name == "Key Commands") {
        if (!ask)
            if (GCommandManager* commands = GCommandManager::getInstance())
                commands->showEditor(false);
        return 1;
    }
    if (name == "Quit") {
        // canQuit is consulted only when the command is run; a query answers 1 without it. The
        // answer is also 1 when quitting was refused, because the command has been dealt with.
        if (!ask && canQuit())
            if (UController* controller = getController())
                controller->quit();
        return 1;
    }
    return 0;
}

int32 GApplication::interpretEditCommand(const CmCString& name, bool ask)
{
    if (name == "Undo" || name == "Redo") {
        // Undo and Redo answer 1 even without a processor; whether their menu items are enabled is
        // decided in updateEditMenus instead.
        if (!ask && actionProcessor) {
            // An undone or redone action may switch the current processor, so this reference keeps
            // the running one alive until the call returns.
            CmRef<GActionProcessorBase> held(actionProcessor);
            if (name == "Undo")
                actionProcessor->undo();
            else
                actionProcessor->redo();
        }
        return 1;
    }
    if (name == "History") {
        // The history needs the two stacks of a GActionProcessor; with a current processor of
        // another type the command is unavailable.
        GActionProcessor* processor = cmCast<GActionProcessor>(actionProcessor);
        const bool any = processor && (!processor->getUndoStack().isEmpty() || !processor->getRedoStack().isEmpty());
        if (!ask && any) {
            CmRef<GActionProcessor> held(processor);
            processor->showHistory();
        }
        // Query and run give the same answer: 1 if either stack holds an action, otherwise -1 with
        // no window shown.
        return any ? 1 : -1;
    }
    return 0;
}
