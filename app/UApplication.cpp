/*
 * Carries a program from construction to teardown around one application object. The constructor
 * creates the UI controller and installs the callbacks through which the layers below reach the
 * shell. run then works through the start-up steps in a fixed order and enters the controller's
 * loop, startup finishes the work from inside that loop, and the destructor takes the callbacks
 * out before it releases the singletons. The steps share the splash window, the quit flag and the
 * skin load state, and many of them test for a missing controller or splash. Paths from the
 * command line, a second start or a container all end in openDocument, which a subclass overrides
 * to open anything.
 */
#include "app/UApplication.h"

#include "app/AppRegistrations.h"
#include "app/alerts/UAlertWindow.h"
#include "app/alerts/UMainThreadRequest.h"
#include "app/commands/GCommandInterfaces.h"
#include "app/commands/GCommandManager.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/windows/UWindowManager.h"
#include "core/CmApplicationTexts.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"
#include "core/threads/FMainThread.h"
#include "platform/UAlert.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/files/FNFileSystem.h"
#include "platform/net/NMessenger.h"
#include "platform/startup/FFrameworkStartup.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FPostInitializer.h"
#include "platform/startup/FPreInitializer.h"
#include "platform/startup/FStartupNotice.h"
#include "platform/startup/FTerminator.h"
#include "platform/url/FHttpLoginPrompt.h"
#include "ui/platform/dialogs/UAboutDialog.h"
#include "ui/platform/input/UClipboard.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/skin/files/FSkinManager.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/scripts/UIScriptContext.h"
#include "ui/views/layout/UWindowMover.h"

#include <windows.h>

#include <ctime>
#include <string>

namespace uapplication_detail {

const UTranslatableText kApplication = {"Application"};
const UTranslatableText kInitializing = {"Initializing: "};

// The value sits in a function-local static behind a reference, so setSplashTime works before an
// application object exists and even from another file's static initializer.
int32& splashTime()
{
    static int32 milliseconds = UApplication::kDefaultSplashTime;
    return milliseconds;
}

// Reads -1 until setApplicationTag stores another value.
int32& applicationTag()
{
    static int32 tag = -1;
    return tag;
}

// A press of a mouse button or a key, in or outside a window's client area.
bool isPressMessage(uint32 message)
{
    // Double-click messages are listed because Windows sends the second press of a quick pair as
    // one of them instead of a button-down. Releases and moves give false, so they are drained
    // during the splash hold without ending it.
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN:
    case WM_NCXBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// One row of a standard menu: tag (0 with the title "~-~" for a separator), title, the letter of its Ctrl
// shortcut (0 none; kept as character and key code, as typed keys come), item flags.
struct MenuRow
{
    int32 tag;
    UTranslatableText title;
    // 'S' becomes a key with character 'S', key code 'S' plus UKeyCode::kCharacterBase (cut to
    // eight bits) and the Ctrl modifier; see buildMenu.
    char ctrlLetter;
    uint32 flags;
};

// Tags used here must stay within kNewTag to kQuitTag, because getStandardMenuItem chooses the
// File menu by that range before it looks for the item. The order of the rows is the order on
// screen and may change freely.
const MenuRow kFileRows[] = {
    {UApplication::kNewTag, {"New"}, 'N', 0},
    {UApplication::kOpenTag, {"Open..."}, 'O', 0},
    {UApplication::kCloseTag, {"Close"}, 'W', 0},
    {0, {"~-~"}, 0, 0},
    {UApplication::kSaveTag, {"Save"}, 'S', 0},
    {UApplication::kSaveAsTag, {"Save As..."}, 0, 0},
    {UApplication::kRevertTag, {"Revert"}, 0, 0},
    {0, {"~-~"}, 0, 0},
    {UApplication::kQuitTag, {"Quit"}, 'Q', 0},
};

// The same rule holds here for kUndoTag to kSelectNoneTag. Undo and Redo carry kFixedState, which
// also makes buildMenu create them disabled.
const MenuRow kEditRows[] = {
    {UApplication::kUndoTag, {"Undo"}, 'Z', UMenuItem::kFixedState},
    {UApplication::kRedoTag, {"Redo"}, 'Y', UMenuItem::kFixedState},
    {0, {"~-~"}, 0, 0},
    {UApplication::kCutTag, {"Cut"}, 'X', 0},
    {UApplication::kCopyTag, {"Copy"}, 'C', 0},
    {UApplication::kPasteTag, {"Paste"}, 'V', 0},
    {UApplication::kDeleteTag, {"Delete"}, 0, 0},
    {0, {"~-~"}, 0, 0},
    {UApplication::kSelectAllTag, {"Select All"}, 'A', 0},
    {UApplication::kSelectNoneTag, {"Select None"}, 0, 0},
};

const UTranslatableText kFileTitle = {"File"};
const UTranslatableText kEditTitle = {"Edit"};

// The menu of the rows, every item aimed at the target.
UMenu* buildMenu(const UTranslatableText& title, uint32 flags, const MenuRow* rows, int32 count, CmObject* target)
{
    // The menu is new and goes to the caller; createMenuBar hands it on to the bar. Titles are
    // fetched through getText at this moment, so a translation has to be loaded before the menus
    // are built, as run does.
    UMenu* menu = new UMenu(title.getText(), flags);
    for (int32 i = 0; i < count; ++i) {
        const MenuRow& row = rows[i];
        // Only the tag decides that a row is a separator; the title in such a row is not read. A
        // command therefore cannot use tag 0.
        if (row.tag == 0) {
            menu->addItem("~-~", 0, nullptr);
            continue;
        }
        // A row for which the menu returns no item is passed over, and the rows after it are still
        // added.
        UCommandMenuItem* item = menu->addItem(row.title.getText(), row.tag, target, nullptr, row.flags);
        if (!item)
            continue;
        if (row.ctrlLetter)
            item->setKey(UKeyCode(row.ctrlLetter, uint8(uint8(row.ctrlLetter) + UKeyCode::kCharacterBase), UKeyCode::kCtrl));
        else if (row.tag == UApplication::kDeleteTag)
            item->setKey(UKeyCode(0, UKeyCode::kKeyDelete, 0));
        // Undo and Redo start out disabled, as there is nothing to undo when the menu is built.
        if (row.flags & UMenuItem::kFixedState)
            item->setEnabled(false);
        if (row.tag == UApplication::kQuitTag)
            item->setName("quit item");
    }
    return menu;
}

// The text of "AppStartedTwice": without white space at both ends and without any double quote.
std::string cleanCommandLine(const char* text)
{
    // Trimming comes before the quotes are dropped, so blanks inside quotes survive: a text of two
    // blanks, "C:\a b.txt" in quotes and a line break gives C:\a b.txt. Null gives an empty
    // string.
    std::string line(text ? text : "");
    size_t first = line.find_first_not_of(" \t\r\n\v\f");
    size_t last = line.find_last_not_of(" \t\r\n\v\f");
    // A text of nothing but white space has no first character to keep. Without this test substr
    // would get npos as its start and throw.
    line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    std::string out;
    for (char c : line)
        if (c != '"')
            out += c;
    return out;
}

} // namespace uapplication_detail

using namespace uapplication_detail;

// Returns a reference so that the constructor and destructor can assign the pointer through it. It
// is null before the first application and after that application's destruction.
UApplication*& UApplication::theApp()
{
    static UApplication* application = nullptr;
    return application;
}

//------------------------------------------------------------------------------------------------------------
// Construction and destruction
//------------------------------------------------------------------------------------------------------------

UApplication::UApplication(int32 windowMode, const char* name, bool deferFrameWindow)
    : quitFlag(false), deferFrameWindow(deferFrameWindow), skinLoadState(kSkinLoadNone), fileMenu(nullptr),
      editMenu(nullptr), splashWindow(nullptr), active(true), path(), mainThread(nullptr)
{
    // Created ahead of the controller and deleted only after destroySingletons has let the
    // controller go.
    mainThread = new FMainThread();
    (void)appRegistrationsLinked();
    // The name and the process-wide pointer are set before the controller is made, so code that
    // runs during its construction already finds both.
    CmApplicationTexts::name() = name ? name : kApplication.getText();
    theApp() = this;
    // The pointer is not kept: later code reaches the controller through UController::getInstance,
    // and destroySingletons gives back the reference that this new created.
    UController* controller = new UController(windowMode);
    (void)controller;
    // A failed controller start does not stop construction. The flag records it, the host classes
    // stay unregistered, and run returns before it shows anything; the callbacks below are still
    // installed, so the destructor has the same work in both cases.
    if (UController::hasStartupFailed())
        quitFlag = true;
    else
        runHostClassRegistrations();

    FHostApplication host;
    host.receiver = static_cast<CmObject*>(this);
    // The lambda captures nothing, as a plain function pointer requires, and looks the controller
    // up at each call. Without a controller, or in a mode other than the MDI frame, the answer is
    // null.
    host.frameWindow = []() -> void* {
        UController* c = UController::getInstance();
        return c && c->getFrameMode() == UController::kMdiFrame ? c->getFrameWindow() : nullptr;
    };
    host.isMainThread = &UController::isUIThread;
    host.componentClassAdded = &UApplication::noteComponentClass;
    // Components' commands go through the command manager's host interface.
    host.command = [](const char* category, const char* name, bool execute) -> tresult {
        // The manager is looked up per call, so a command that arrives while there is none gets
        // kResultFalse.
        GCommandManagerInterface* manager = GCommandManager::getHostInterface();
        if (!manager)
            return kResultFalse;
        // The same callback serves both questions: execute runs the command, otherwise the manager
        // is only asked whether it could.
        return execute ? manager->executeCommand(category, name) : manager->canExecuteCommand(category, name);
    };
    FHostContext::install(&host);
    FStartupNotice::install(&UApplication::showStartupNotice);
    // Server logins of the HTTP client are asked on this (the UI) thread.
    setHttpLoginPrompt(&UCommonDialog::askHttpLogin);
    // Alerts show the shell's alert window; other threads hand theirs to this one.
    UMainThreadRequest::setShuttingDown(false);
    UAlertWindow::installPresenter();
}

// The menus and the splash window are copied as bare pointers with no reference taken. mainThread
// stays null and theApp is left alone, so the copy's destructor stops at its theApp test and tears
// nothing down. The atomic skin state has to be read with load, since an atomic cannot be copied.
UApplication::UApplication(const UApplication& other)
    : CmObject(other), quitFlag(other.quitFlag), deferFrameWindow(other.deferFrameWindow),
      skinLoadState(other.skinLoadState.load()), fileMenu(other.fileMenu), editMenu(other.editMenu),
      splashWindow(other.splashWindow), active(other.active), path(other.path), mainThread(nullptr)
{
}

UApplication::~UApplication()
{
    // Notices still posted to the application ("UpdateEditMenus") go with it.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    // A copy, or an application that a later one has replaced, leaves here; the process-wide state
    // belongs to the object that theApp names.
    if (theApp() != this)
        return;
    if (UClipboard* clipboard = UClipboard::getInstance())
        clipboard->removeAll();
    // Removed only while it is still the prompt this class installed; one that other code put in
    // its place stays.
    if (getHttpLoginPrompt() == &UCommonDialog::askHttpLogin)
        setHttpLoginPrompt(nullptr);
    // Threads that still wait for an alert answer 0; later alerts use the message box.
    UMainThreadRequest::setShuttingDown(true);
    // The callbacks go before the singletons, so that releasing those cannot call back through an
    // application that is being taken down.
    UAlert::setPresenter(nullptr);
    FStartupNotice::install(nullptr);
    FHostContext::install(nullptr);
    destroySingletons();
    delete mainThread;
    mainThread = nullptr;
    // Cleared last: while destroySingletons runs, getInstance still returns this object.
    theApp() = nullptr;
}

void UApplication::destroySingletons()
{
    // With the teardown switched off only the window mover and the controller are released; the
    // other singletons and the hook lists are left as they are.
    const bool all = isSingletonTeardownOn();
    if (all) {
        if (NMessenger* lan = NMessenger::instance())
            lan->stop();
        if (FMessenger::instance())
            FMessenger::clearInstance();
        delete CmClassRegistry::instance();
        FSkinManager::setInstance(nullptr);
        if (UIWizard* wizard = UIWizard::peekInstance())
            wizard->release();
        UIScriptContext::destroyInstance();
        UWindowManager::destroyInstance();
    }
    UWindowMover::releaseGlobal();
    // The class-wide pointer is cleared before the reference is dropped, so code that runs while
    // the controller is destroyed does not pick it up again through getInstance.
    if (UController* controller = UController::getInstance()) {
        UController::clearInstance();
        controller->decRef();
    }
    // After a start that run broke off, discardHookLists has already disposed of four of these
    // lists, so their dispose functions must bear a second call.
    if (all) {
        disposePreInitializers();
        disposeInitializers();
        disposePostInitializers();
        disposeTerminators();
        disposeHostClassRegistrars();
    }
}

UController* UApplication::getController() const { return UController::getInstance(); }

bool UApplication::isRestoringLayout() { return UWindowManager::isRestoringLayout(); }

//------------------------------------------------------------------------------------------------------------
// Class-wide values
//------------------------------------------------------------------------------------------------------------

CmCString UApplication::getName() { return CmApplicationTexts::name(); }

// Null gives an empty name here, while the constructor turns null into the text of kApplication.
void UApplication::setName(const char* name) { CmApplicationTexts::name() = name ? name : ""; }

CmCString UApplication::getVersion() { return CmApplicationTexts::version(); }

CmCString UApplication::getBuild() { return CmApplicationTexts::build(); }

void UApplication::setVersion(const char* version, const char* build)
{
    CmApplicationTexts::version() = version ? version : "";
    CmApplicationTexts::build() = build ? build : "";
}

void UApplication::setApplicationTag(int32 tag) { applicationTag() = tag; }

int32 UApplication::getApplicationTag() { return applicationTag(); }

void UApplication::setSplashTime(int32 milliseconds) { splashTime() = milliseconds; }

int32 UApplication::getSplashTime() { return splashTime(); }

CmCString UApplication::getSettingsFolderName() { return CmApplicationTexts::getSettingsFolderComponent(); }

// The seconds and the milliseconds come from two clocks that do not turn over together, so the raw
// sum can step back. In second 100 a tick count of 5999 gives 100999; at tick 6000, still in
// second 100, the sum is 100000, and the method returns 101000 instead. Calls within one tick are
// kept apart in the same way.
int64 UApplication::makeUniqueTimeStamp()
{
    static int64 last = 0;
    int64 stamp = int64(std::time(nullptr)) * 1000 + int64(GetTickCount() % 1000);
    if (stamp <= last)
        stamp = last + 1;
    last = stamp;
    return stamp;
}

//------------------------------------------------------------------------------------------------------------
// Start-up
//------------------------------------------------------------------------------------------------------------

bool UApplication::createScheme()
{
    // One object fills all four slots. The closing decRef gives up the creator's reference, so
    // from then on the scheme lives by the references of the slots.
    UScheme* scheme = new UScheme();
    UScheme::setDefault(scheme);
    UScheme::setDialogScheme(scheme);
    UScheme::setMenuScheme(scheme);
    UScheme::setCurrent(scheme);
    scheme->decRef();
    return true;
}

bool UApplication::setupScheme()
{
    if (!createScheme())
        return false;
    // The slots are read back instead of taking the scheme from createScheme, because an override
    // may fill them with different objects. The comparisons below give each distinct scheme one
    // initialization; with the base createScheme only this first block does any work.
    UScheme* standard = UScheme::getDefault();
    if (standard) {
        standard->initColors();
        standard->initFonts();
    }
    UScheme* dialog = UScheme::getDialogScheme();
    if (dialog && dialog != standard) {
        dialog->initColors();
        dialog->initFonts();
    }
    UScheme* third = UScheme::getMenuScheme();
    if (third && third != standard && third != dialog) {
        third->initColors();
        third->initFonts();
    }
    return true;
}

UWindowMover* UApplication::createWindowMover() { return UWindowMover::createGlobal(); }

bool UApplication::initialize() { return runPreInitializers(); }

// Used where run gives up before the controller's loop, when the remaining hooks will not be
// needed.
void UApplication::discardHookLists()
{
    disposePreInitializers();
    disposeInitializers();
    disposePostInitializers();
    disposeTerminators();
}

void UApplication::run()
{
    // Once the loop has ended nothing delivers what other threads post: their alerts answer 0 from then
    // on, before the program's own teardown waits for those threads.
    struct LoopEnd
    {
        // A destructor does this so that the early returns of run are covered as well as the
        // normal end of the loop.
        ~LoopEnd() { UMainThreadRequest::setShuttingDown(true); }
    } loopEnd;
    // An earlier run on the same object left the flag true through LoopEnd, so it is cleared again
    // here.
    UMainThreadRequest::setShuttingDown(false);
    if (UController::hasStartupFailed()) {
        quitFlag = true;
        return;
    }
    // Without an installed translation the built-in texts stay; a file that does not read is told by it.
    (void)CmTranslation::startupLoad();
    // Has to come before showAbout, so that a splash window is created with its colours and fonts
    // in place.
    setupScheme();
    // Taken before the splash appears, so the time the hooks use counts towards the splash time:
    // with 8000 ms and hooks that take 3000 ms, holdSplash waits about 5000 ms more.
    uint32 start = UInputSource::get().getTickCount();
    showAbout(true);
    UController* controller = getController();
    // Lets the splash work off its messages now, since the hooks that follow keep this thread
    // busy.
    if (splashWindow && controller)
        controller->flushMessages();
    initialize();
    // A subclass stops the start by setting quitFlag in initialize; the value initialize returns
    // is not looked at.
    if (quitFlag) {
        closeSplash();
        discardHookLists();
        return;
    }
    // Here the result does count: false ends the start and sets quitFlag, so the owner can see
    // through isQuitFlagSet that the loop was not entered.
    if (!runInitializers()) {
        closeSplash();
        discardHookLists();
        quitFlag = true;
        return;
    }
    // The reference from createMenuBar passes to the controller, or is dropped when there is none.
    // An override may return null for a program without a menu bar.
    if (UMenuBar* menuBar = createMenuBar()) {
        if (controller)
            controller->setMenuBar(menuBar);
        else
            menuBar->decRef();
    }
    // Only waits; the splash stays open until startup closes it. Without a splash it returns at
    // once.
    holdSplash(start);
    createWindowMover();
    // Returns when the loop has ended. In between the controller calls startup, so the second half
    // of the start-up happens inside this call.
    if (controller)
        controller->run(this);
}

void UApplication::holdSplash(uint32 start)
{
    UInputSource& input = UInputSource::get();
    UController* controller = getController();
    bool ended = false;
    // Each pass empties the whole input queue, even after a press was found, so nothing typed or
    // clicked at the splash is left for a later window.
    while (splashWindow && !ended) {
        // Input that waits is the hold's: a press, however short, ends it and reaches no window.
        for (uint32 message = input.takeQueuedInput(); message; message = input.takeQueuedInput())
            ended = ended || isPressMessage(message);
        // The button and modifier states are polled as well, which catches a key or button already
        // held down. The tick difference is taken unsigned and then cast, so it stays right when
        // the counter wraps: from 0xFFFFFF00 to 0x00000100 is 512 ms.
        ended = ended || UController::getMouseButtons() != 0 || (controller && controller->getModifiers() != 0) ||
                splashWasPressed() || int32(input.getTickCount() - start) > splashTime();
        if (!ended)
            input.sleep(kSplashCheckInterval);
    }
    if (!splashWindow)
        return;
    // A button that ended the hold is the hold's until it is let go (at most another splash time): its
    // moves and its release go with its press.
    const uint32 held = input.getTickCount();
    // The wait is bounded, so a button that stays down cannot block the start for good; with the
    // default time it gives up after about 8000 ms.
    while (UController::getMouseButtons() != 0 && int32(input.getTickCount() - held) <= splashTime()) {
        input.sleep(kSplashCheckInterval);
        while (input.takeQueuedInput())
            ;
    }
    // The release may arrive between the last emptying of the queue and the test that found the
    // buttons up, so the queue is emptied once more.
    while (input.takeQueuedInput())
        ;
}

bool UApplication::splashWasPressed() const
{
    // The type test has to come before the cast; a splash window of another class gives false and
    // is ended by the other conditions of the hold.
    return splashWindow && splashWindow->isTypeOf("UAboutDialog") &&
           static_cast<const UAboutDialog*>(splashWindow)->wasPressed();
}

void UApplication::startup()
{
    runPostInitializers();
    if (const FNPath* folder = UController::getModuleFolder()) {
        FNPath current(*folder);
        FNFileSystem::instance()->setCurrentFolder(&current);
    }
    // The loader thread reports through the atomic state and must leave kSkinLoading on each way
    // out, failure included, or this loop does not end. With kSkinLoadNone no load was started and
    // there is nothing to wait for.
    if (skinLoadState != kSkinLoadNone) {
        while (skinLoadState == kSkinLoading)
            UInputSource::get().sleep(kSkinLoadPollInterval);
        if (skinLoadState == kSkinLoadFailed)
            if (UController* controller = getController())
                controller->quit();
    }
    // Closed before the frame is shown, because closing also throws away the waiting input, which
    // would otherwise reach the frame.
    closeSplash();
    UController* controller = getController();
    if (controller && controller->getMenuBar())
        controller->getMenuBar()->attach(nullptr);
    if (controller && deferFrameWindow && controller->getFrameMode() == UController::kMdiFrame)
        controller->showFrameWindow();
    // Comes last, so a document opens with the skin, the menu bar and the frame already in place.
    openCommandLine();
}

void UApplication::openCommandLine()
{
    const char* commandLine = UController::getCommandLine();
    if (!commandLine || !*commandLine)
        return;
    // A longer text is cut to kMaxCommandLine characters: of 300 the first 259 are kept.
    std::string text(commandLine, strnlen(commandLine, kMaxCommandLine));
    typedef DWORD(WINAPI * LongPathFunction)(LPCSTR, LPSTR, DWORD);
    if (HMODULE kernel = GetModuleHandleA("KERNEL32.DLL")) {
        // The function is looked up at run time, so the program still starts on a Windows without
        // it; the path then stays as it was given.
        LongPathFunction longPath = reinterpret_cast<LongPathFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GetLongPathNameA")));
        if (longPath) {
            char converted[kMaxCommandLine + 1] = {};
            DWORD n = longPath(text.c_str(), converted, kMaxCommandLine);
            // The function returns 0 when it fails, for instance because the file does not exist,
            // and the needed size when the buffer is too small. In both cases the text is kept
            // unconverted.
            if (n > 0 && n < DWORD(kMaxCommandLine))
                text.assign(converted, n);
        }
    }
    // A leading quote is skipped and the path ends before the next one: "C:\a b.txt" in quotes
    // followed by /x gives C:\a b.txt. Without quotes the whole text is taken as one path, blanks
    // included.
    size_t begin = !text.empty() && text[0] == '"' ? 1 : 0;
    size_t quote = text.find('"', begin);
    text = text.substr(begin, quote == std::string::npos ? std::string::npos : quote - begin);
    openFile(text.c_str());
}

//------------------------------------------------------------------------------------------------------------
// Menus, about box and splash
//------------------------------------------------------------------------------------------------------------

UMenuBar* UApplication::createMenuBar()
{
    UMenuBar* bar = new UMenuBar();
    // The fields keep plain pointers beside the bar, for getStandardMenuItem. A second call makes
    // them point to the newer bar's menus.
    fileMenu = buildMenu(kFileTitle, 0, kFileRows, int32(sizeof kFileRows / sizeof kFileRows[0]), this);
    bar->addMenu(fileMenu);
    editMenu = buildMenu(kEditTitle, UMenuItem::kStaysEnabled, kEditRows, int32(sizeof kEditRows / sizeof kEditRows[0]),
                         this);
    bar->addMenu(editMenu);
    return bar;
}

UMenuItem* UApplication::getStandardMenuItem(int32 tag)
{
    UMenu* menu = nullptr;
    // Relies on StandardTag numbering each menu's tags without gaps. Before createMenuBar has run,
    // or when an override does not set the fields, the menu is null and so is the answer.
    if (tag >= kNewTag && tag <= kQuitTag)
        menu = fileMenu;
    else if (tag >= kUndoTag && tag <= kSelectNoneTag)
        menu = editMenu;
    else if (tag == kAboutTag) {
        UController* controller = getController();
        UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
        menu = bar ? bar->getHelpMenu() : nullptr;
    }
    return menu ? menu->findItemByTag(tag) : nullptr;
}

void UApplication::removeMenu(UMenu* menu)
{
    if (GCommandManager* commands = GCommandManager::getInstance())
        commands->removeMenu(menu);
    if (UWindowManager* manager = UWindowManager::peekInstance())
        manager->removeMenu(menu);
}

void UApplication::showAbout(bool asSplash)
{
    // As splash the base class does nothing, so splashWindow stays null and the hold, the status
    // texts and closeSplash have nothing to do.
    if (!asSplash)
        UAlert::show(getName().text());
}

void UApplication::closeSplash()
{
    UWindow* splash = splashWindow;
    if (!splash)
        return;
    // Forgotten before it is closed, so a nested closeSplash or showInitializing set off by the
    // closing finds no splash and returns.
    splashWindow = nullptr;
    splash->close();
    if (splash->isTypeOf("UModalDialog"))
        splash->decRef();
    // What was pressed while the splash showed was meant for it: no window that opens in its place gets it.
    UInputSource& input = UInputSource::get();
    while (input.takeQueuedInput())
        ;
}

void UApplication::showInitializing(const char* text)
{
    if (!splashWindow || !splashWindow->isTypeOf("UAboutDialog"))
        return;
    UAboutDialog* about = static_cast<UAboutDialog*>(splashWindow);
    const char* shown = text ? text : "";
    CmCString status;
    // On the splash "Fonts" shows as "Initializing: Fonts", and an empty text still shows the
    // prefix. On an ordinary about box an empty or null text leaves the old status standing.
    if (about->isSplash()) {
        status = kInitializing.getText();
        status.append(shown);
    } else if (*shown) {
        status = shown;
    } else {
        return;
    }
    about->setStatusText(status.text());
    // Lets the new text be painted while the hooks hold this thread. Other handlers can run inside
    // this call and may even close the splash, so the about box must not be used after it.
    if (UController* controller = getController())
        controller->processPendingMessages();
}

// A plain function for FStartupNotice, which passes no object. A notice that comes while there is
// no application is dropped.
void UApplication::showStartupNotice(const char* text)
{
    if (UApplication* application = theApp())
        application->showInitializing(text);
}

void UApplication::noteComponentClass(CmObject* description)
{
    if (UApplication* application = theApp())
        application->componentClassAdded(description);
}

//------------------------------------------------------------------------------------------------------------
// Documents and keys
//------------------------------------------------------------------------------------------------------------

bool UApplication::openDocuments(CmContainer* paths)
{
    if (!paths)
        return false;
    bool opened = false;
    CmIterator* it = paths->newIterator();
    while (!it->done()) {
        // A failed document does not stop the rest, and elements that are not an FPath are passed
        // over; the type test must come before the cast.
        CmObject* element = it->next();
        if (element && element->isTypeOf("FPath") && openDocument(static_cast<FPath*>(element), nullptr))
            opened = true;
    }
    delete it;
    return opened;
}

bool UApplication::openFile(const char* pathText)
{
    // adopt takes over the reference of the new object, which is released on return. An
    // openDocument that keeps the path must therefore take a reference of its own.
    CmRef<FNPath> file = CmRef<FNPath>::adopt(new FNPath(pathText ? pathText : "", FPath::kFile));
    return openDocument(file.get(), nullptr);
}

bool UApplication::handleKeyCommand(const UKeyCode& key)
{
    if (key.character == 0)
        return false;
    UController* controller = getController();
    UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
    return bar && bar->handleKey(key);
}

//------------------------------------------------------------------------------------------------------------
// Messages
//------------------------------------------------------------------------------------------------------------

int32 UApplication::handleMessage(FMessage& message)
{
    if (message.isNamed("MenuSelect")) {
        int64 tag = message.getInt("Tag");
        if (tag == kQuitTag) {
            // The selection counts as handled even when canQuit refuses, so a refused Quit is not
            // offered to another handler.
            if (canQuit())
                if (UController* controller = getController())
                    controller->quit();
            return 1;
        }
        if (tag == kAboutTag) {
            showAbout(false);
            return 1;
        }
        return 0;
    }
    if (message.isNamed("MenuCanSelect")) {
        int64 tag = message.getInt("Tag");
        // Other tags give 0, which leaves the state of their items to whoever else answers for
        // them.
        return tag == kQuitTag || tag == kAboutTag ? 1 : 0;
    }
    if (message.isNamed("AppStartedTwice")) {
        // The text comes as a string object, or as the plain text that the controller's hand-over sends.
        const char* text = nullptr;
        // The plain text is asked for only when no object is there. An object of another type
        // leaves text null, and the message is then answered without opening anything.
        CmObject* object = message.getObject("CommandLine");
        if (object && object->isTypeOf("CmString"))
            text = static_cast<CmString*>(object)->text();
        else if (!object)
            text = message.getString("CommandLine");
        if (!text)
            return 1;
        std::string line = cleanCommandLine(text);
        UController* controller = getController();
        if (controller && controller->getFrameMode() == UController::kMdiFrame && controller->getFrameWindow()) {
            HWND frame = controller->getFrameWindow();
            ShowWindow(frame, SW_RESTORE);
            SetForegroundWindow(frame);
        }
        // The line may be empty, as after a second start without a file, and is passed on all the
        // same, so openDocument must cope with an empty path. openCommandLine returns early in
        // that case.
        openFile(line.c_str());
        return 1;
    }
    return 0;
}
