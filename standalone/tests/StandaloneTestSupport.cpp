/*
 * Drives a whole standalone application inside a test process and observes it from outside. A
 * fixture prepares a private configuration file and pending removal of the stored settings, then
 * creates the application; a script of steps runs from a timer inside the application's own
 * message loop until it finishes or a step waits too long. Helper objects replace process-wide
 * hooks for alerts, start-up lists and menus while they live and put them back on destruction, so
 * their scope decides what a run sees. The remaining functions find views, send clicks, and read
 * pixels or captured samples to check the outcome.
 */
#include "standalone/tests/StandaloneTestSupport.h"

#include "core/containers/CmIterator.h"
#include "app/UApplication.h"
#include "app/menus/UNativeMenu.h"
#include "core/containers/CmLinkedList.h"
#include "core/tests/CmTestWaitUntil.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/UAlert.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FStartupLists.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneSetup.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "engine/plugin/ZolPlug.h"
#include "tools/screengrab/PngFile.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/input/UTimer.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <cstdio>
#include <cstring>

namespace standalone_test {

namespace {

// The alert hooks are plain functions without a context argument, so they reach the recorder
// through this pointer. It holds one recorder: a second would take over, and its destructor would
// clear the pointer for both.
AlertRecorder* currentRecorder = nullptr;

// Scripted answers are used up front to back, and 1 is the reply once they run out or no recorder
// exists. With answers {2, 3}, three questions get 2, 3 and 1.
int32 answerQuestion(const char* message, const char*, const char*, const char*, bool*)
{
    if (!currentRecorder)
        return 1;
    currentRecorder->questions.push_back(message ? message : "");
    if (currentRecorder->answers.empty())
        return 1;
    const int32 answer = currentRecorder->answers.front();
    currentRecorder->answers.erase(currentRecorder->answers.begin());
    return answer;
}

void recordMessage(const char* message)
{
    if (!currentRecorder)
        return;
    currentRecorder->messages.push_back(message ? message : "");
    UApplication* application = UApplication::getInstance();
    // Pushed once per message, so index i here tells whether the splash window was up when
    // messages[i] was shown.
    currentRecorder->splashShown.push_back(application && application->getSplashWindow());
}

// Runs the script's steps on the controller's timer.
class ScriptRunner : public CmObject
{
    CM_CLASS_UNREGISTERED(ScriptRunner, CmObject)
public:
    ScriptRunner(LoopScript& script, ProgramApplication* application, uint32 limitMs, bool quitAfterLast)
        : script(script), application(application), limit(limitMs), quitAfterLast(quitAfterLast),
          start(GetTickCount())
    {
    }
    // Runs at most one step per timer tick. A step may itself pump messages, for instance in a
    // modal dialog, and the timer can then fire inside it; busy makes that nested tick return 0
    // instead of starting the next step too early.
    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("Timer") || busy)
            return 0;
        UController* controller = UController::getInstance();
        // Nothing before the start-up road has run (the splash lets timers run while it shows).
        if (!controller || !application->startedUp) {
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to
            // 0x10 it gives 32 ms. Since start is reset only after a step has run, the first step
            // shares its time limit with the start-up.
            if (GetTickCount() - start > limit && controller)
                giveUp(controller, "the program's start-up");
            return 1;
        }
        busy = true;
        if (next < script.steps.size()) {
            LoopScript::Step& step = script.steps[next];
            // A step without a ready condition runs on the first tick that reaches it; otherwise
            // the condition is asked again on each tick until it holds or the limit passes.
            if (!step.ready || step.ready()) {
                ++next;
                script.done.push_back(step.what);
                if (step.run)
                    step.run();
                start = GetTickCount(); // the next step's wait begins
                if (next == script.steps.size() && quitAfterLast && controller)
                    controller->quit();
            } else if (GetTickCount() - start > limit) {
                giveUp(controller, step.what);
            }
        } else if (quitAfterLast && controller) {
            // Reached with an empty script, or when the loop is still running after the quit that
            // followed the last step; the request is then repeated.
            controller->quit();
        } else if (GetTickCount() - start > limit) {
            giveUp(controller, "the program to end after the last step");
        }
        busy = false;
        return 1;
    }
    // The wait for `what` ended at the time limit: the loop is asked to quit.
    void giveUp(UController* controller, const std::string& what)
    {
        // Quitting only asks the loop to end, so the outcome is kept in stuckAt and timedOut for
        // LoopScript::run to read after the loop has returned.
        script.stuckAt = what;
        timedOut = true;
        if (controller)
            controller->quit();
    }

    // Held by reference: the script must outlive the runner, which writes done and stuckAt into
    // it.
    LoopScript& script;
    ProgramApplication* application;
    uint32 limit;
    bool quitAfterLast;
    DWORD start;
    size_t next = 0;
    bool busy = false;
    bool timedOut = false;
};

} // namespace

std::string applicationName()
{
    // A null module handle means the running executable, so the name is derived from the test
    // program's own path.
    char module[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    return OrbeluneApplication::nameForModule(module).text();
}

OrbeluneApplication* app() { return OrbeluneApplication::getCurrent(); }

OrbeluneSetupDialog* setupDialog() { return app() ? app()->getSetupDialog() : nullptr; }

UWindow* editorWindow()
{
    ZolPlug* plugin = app() ? app()->getPlugin() : nullptr;
    return plugin ? static_cast<UWindow*>(plugin->getEditorWindow()) : nullptr;
}

// Needs the set-up dialog to be open, because the dialog and its controller are used without a
// null check.
UValue* setupValue(const char* name)
{
    return static_cast<UValue*>(setupDialog()->getController()->getObjectByName(name));
}

// True once the window has been painted and no part of it is waiting for repainting. The FALSE
// argument keeps this query from erasing the background.
bool painted(UWindow* window)
{
    return window && window->getWindowHandle() && (window->getState() & UWindow::kPainted) &&
           !GetUpdateRect(window->getWindowHandle(), nullptr, FALSE);
}

std::string besideProgram(const char* fileName)
{
    char module[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string path(module);
    // Keeps the trailing backslash: for C:\bin\t.exe the last one is at index 6, so the text is
    // cut from 7 on, leaving C:\bin\. Without a backslash, npos + 1 wraps to 0 and only fileName
    // is returned.
    path.erase(path.find_last_of('\\') + 1);
    return path + fileName;
}

AlertRecorder::AlertRecorder()
{
    currentRecorder = this;
    UAlert::setAskHook(&answerQuestion);
    UAlert::setShowHook(&recordMessage);
}

AlertRecorder::~AlertRecorder()
{
    UAlert::setAskHook(nullptr);
    UAlert::setShowHook(nullptr);
    currentRecorder = nullptr;
}

// Blocks until the application's loop ends, and returns false if there was no controller or a wait
// reached the limit.
bool LoopScript::run(ProgramApplication* application, uint32 limitMs, bool quitAfterLastStep)
{
    UController* controller = application->getController();
    if (!controller) {
        ADD_FAILURE() << "the application has no controller to run the script";
        return false;
    }
    ScriptRunner* runner = new ScriptRunner(*this, application, limitMs, quitAfterLastStep);
    UTimer* timer = controller->addTimer(runner, 0, 50);
    {
        // The inner scope puts the start-up lists back as soon as the loop has ended, before the
        // result is evaluated.
        ProgramHooks hooks;
        application->run();
    }
    // The controller is looked up again because the one fetched earlier may be gone after the run.
    // The timer is removed before the runner is released, so that it can't call a released object.
    if (UController* still = UController::getInstance())
        still->removeTimer(timer);
    // Read before release(), which may destroy the runner.
    const bool ended = !runner->timedOut;
    if (!ended)
        testwait::tellGaveUp("\"" + stuckAt + "\"", limitMs, nullptr);
    runner->release();
    return ended;
}

// Puts a copy of each start-up list in place and keeps the original, so additions and removals
// during the run touch only the copy. A kind without a list stays null.
ProgramHooks::ProgramHooks() : initializersRun(haveInitializersRun())
{
    using namespace fstartup_detail;
    for (int32 kind = 0; kind < kHookKinds; ++kind) {
        CmLinkedList* original = listOf(HookKind(kind), false);
        CmLinkedList* copy = nullptr;
        if (original) {
            copy = new CmLinkedList();
            CmIterator* it = original->newIterator();
            while (!it->done())
                copy->add(it->next());
            delete it;
        }
        saved[kind] = exchangeList(HookKind(kind), copy);
    }
}

ProgramHooks::~ProgramHooks()
{
    using namespace fstartup_detail;
    // exchangeList hands back the list in use during the run, which is deleted while the saved
    // original takes its place again.
    for (int32 kind = 0; kind < kHookKinds; ++kind)
        delete exchangeList(HookKind(kind), static_cast<CmLinkedList*>(saved[kind]));
    // Cleared only if the initializers had not run before this object was made, which brings the
    // flag back to its earlier state.
    if (!initializersRun)
        clearInitializersRun();
}

StandinDriver::StandinDriver()
{
    hooks.load();
    configure("");
}

StandinDriver::~StandinDriver()
{
    if (hooks.configure)
        hooks.configure(nullptr);
}

bool StandinDriver::configure(const std::string& settings)
{
    // The fixed settings come first and the caller's text is appended, so it must continue the
    // same semicolon-separated form. The result is true only if the hook was loaded and returned
    // 0.
    const std::string all = "clock=manual;output=none;capture=400;sampleType=19;" + settings;
    return hooks.configure && hooks.configure(all.c_str()) == 0;
}

int32 StandinDriver::step(int32 count) { return hooks.step ? hooks.step(count) : 0; }

std::vector<float> StandinDriver::capture(int32 channel) const
{
    std::vector<float> samples;
    if (!hooks.capture)
        return samples;
    // The first call passes no buffer and yields the size in bytes; the second fills the vector. A
    // size of 1600 gives 400 floats, and a remainder smaller than one float is dropped.
    const int32 bytes = hooks.capture(channel, nullptr, 0);
    if (bytes <= 0)
        return samples;
    samples.resize(size_t(bytes) / sizeof(float));
    hooks.capture(channel, samples.data(), int32(samples.size() * sizeof(float)));
    return samples;
}

void ProgramFixture::SetUp()
{
    UApplication::setSplashTime(0);
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's configuration.
    configFile = std::string(folder) + "standalone_tests_" + std::to_string(GetCurrentProcessId()) + ".cfg";
    setInstrumentConfig("marker=1");
    SetEnvironmentVariableA("ZOL_INSTRUMENT_CONFIG", configFile.c_str());
    // Only marks the settings for removal; makeApplication does the work, since an application
    // must exist first.
    forgetSettings();
    // The time information the process keeps beside the settings starts as a fresh process's.
    OrbeluneSetup::setCurrentTimeInfo(OrbeluneApplication::kTempo.fallback, OrbeluneApplication::kNumerator.fallback,
                                      OrbeluneApplication::kDenominator.fallback);
}

void ProgramFixture::TearDown()
{
    if (midiInstalled)
        PMmeMidiSystem::set(nullptr);
    SetEnvironmentVariableA("ZOL_INSTRUMENT_CONFIG", nullptr);
    DeleteFileA(configFile.c_str());
    UApplication::setSplashTime(UApplication::kDefaultSplashTime);
}

// The caller owns the returned application and must release it, as runProgram does.
ProgramApplication* ProgramFixture::makeApplication()
{
    ProgramApplication* application = new ProgramApplication(applicationName().c_str());
    if (freshStart)
        removeSettings();
    // Cleared so that a second application in the same test finds the settings the first one left,
    // unless forgetSettings is called in between.
    freshStart = false;
    return application;
}

bool ProgramFixture::runProgram(LoopScript& script)
{
    ProgramApplication* application = makeApplication();
    const bool ended = script.run(application);
    application->release();
    return ended;
}

void ProgramFixture::installMidi(PMmeMidiSystem* system)
{
    PMmeMidiSystem::set(system);
    // Tells TearDown to unset the system, so a test that installed none leaves the current one
    // alone.
    midiInstalled = true;
}

void ProgramFixture::setInstrumentConfig(const std::string& text)
{
    // Mode "w" replaces the whole earlier text. If the file can't be opened, the function returns
    // silently and nothing is written.
    FILE* out = fopen(configFile.c_str(), "w");
    if (!out)
        return;
    fputs(text.c_str(), out);
    fclose(out);
}

void ProgramFixture::forgetSettings() { freshStart = true; }

void ProgramFixture::removeSettings()
{
    // The settings folder follows the application's vendor and name, known once it exists.
    deleteSettingsFile(FDefaultPool::kFileName);
    // The process's store keeps what the last application had: it goes too.
    FDefaultPool* pool = FDefaultPool::instance();
    // Takes index 0 each time because removal shrinks the list; a rising index would skip groups.
    // The loop ends only if every removeDefaults call really removes its group.
    while (pool->getGroups().getCount() > 0) {
        FDefaults* group = static_cast<FDefaults*>(pool->getGroups().at(0));
        pool->removeDefaults(group->getName().text(), group->getVersion());
    }
}

const ZolInstrumentHook* ProgramFixture::instrument()
{
    // GetModuleHandleA neither loads the module nor adds a reference, so the result is null until
    // something else has loaded it, and the hook must not be used after it is unloaded.
    HMODULE module = GetModuleHandleA("standalone_tests.dll");
    if (!module)
        return nullptr;
    ZolInstrumentHookProc proc = (ZolInstrumentHookProc)(void*)GetProcAddress(module, kZolInstrumentHookName);
    return proc ? proc() : nullptr;
}

// Searches depth first, with a parent before its children. The root itself isn't tested, a match
// is still searched for further matches inside it, and results are appended to whatever out
// already holds.
void findViews(UView* root, const char* type, std::vector<UView*>& out)
{
    if (!root)
        return;
    for (int32 i = 0; i < root->countChildren(); ++i) {
        UView* child = root->getChild(i);
        if (child->isTypeOf(type))
            out.push_back(child);
        findViews(child, type, out);
    }
}

UView* findControlOf(UView* root, const char* type, CmObject* value)
{
    std::vector<UView*> views;
    findViews(root, type, views);
    for (UView* view : views) {
        // The type test must come before the cast to UControl, since type may name views that
        // aren't controls.
        if (!view->isTypeOf("UControl"))
            continue;
        if (value && static_cast<CmObject*>(static_cast<UControl*>(view)->getValueObject()) == value)
            return view;
    }
    return nullptr;
}

uint32 clientPixel(UWindow* window, int32 x, int32 y)
{
    HWND handle = window ? window->getWindowHandle() : nullptr;
    // This value can't be mistaken for a colour, because the top byte of a converted pixel is
    // always 0.
    if (!handle)
        return 0xFFFFFFFF;
    HDC dc = GetDC(handle);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(handle, dc);
    // COLORREF keeps red in the lowest byte, and the result has it highest: red 0x12, green 0x34,
    // blue 0x56 arrive as 0x00563412 and leave as 0x00123456.
    return uint32(GetRValue(c)) << 16 | uint32(GetGValue(c)) << 8 | GetBValue(c);
}

bool saveScreenshot(HWND window, const std::string& path)
{
    RECT r;
    if (!window || !GetWindowRect(window, &r))
        return false;
    const int32 width = r.right - r.left, height = r.bottom - r.top;
    // The grab reads the screen: the window comes in front of the others (a dialog beside it may overlap
    // it) and is drawn, frame included, before.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    // A wait (that takes no message) lets the drawing reach the screen.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 300, 0);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so it is swapped
    // out first.
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for rows from top to bottom; a positive one would deliver the picture
    // upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits per pixel a row is exactly width * 4 bytes, so no row padding has to be skipped.
    std::vector<uint8_t> bgra(size_t(width) * size_t(height) * 4);
    GetDIBits(memory, bitmap, 0, UINT(height), bgra.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        // Swaps blue and red and drops the fourth byte: 30 20 10 00 becomes 10 20 30.
        rgb[i * 3] = bgra[i * 4 + 2];
        rgb[i * 3 + 1] = bgra[i * 4 + 1];
        rgb[i * 3 + 2] = bgra[i * 4];
    }
    return pngfile::write(path, width, height, rgb);
}

void click(UView* view, const UPoint& local)
{
    // localToWindow changes its argument in place, so it works on a copy.
    UPoint where(local);
    view->localToWindow(where);
    HWND native = view->getWindow()->getWindowHandle();
    const LPARAM at = MAKELPARAM(where.h, where.v);
    // SendMessageA returns only after the window has handled the message, so the whole click has
    // been processed when this function returns. The button flag is absent from the release
    // because the button is no longer down then.
    SendMessageA(native, WM_MOUSEMOVE, 0, at);
    SendMessageA(native, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(native, WM_LBUTTONUP, 0, at);
}

MenuChoices::MenuChoices()
{
    // Answers the popup without showing it: offered receives the titles of the latest menu, and
    // the index of the first title equal to pick is returned, or -1 if none matches. pick is read
    // when the menu opens, so it can be set after construction.
    previousChoice = UOptionMenu::setChoicePopup([this](const UPoint&, const UChoiceList& choices) {
        offered.clear();
        for (const UChoiceEntry& entry : choices)
            offered.push_back(entry.title.text());
        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i].title == pick.c_str())
                return int32(i);
        return int32(-1);
    });
    previousTrack = UNativeMenu::setTrackResponder([this](HMENU__* handle, const UPoint&) {
        offered.clear();
        // 0 stands for no choice. The loop doesn't stop at a match, so all titles are recorded and
        // the last of several equal ones decides the id.
        int32 id = 0;
        for (int i = 0; i < GetMenuItemCount(handle); ++i) {
            char text[128] = "";
            GetMenuStringA(handle, UINT(i), text, sizeof text, MF_BYPOSITION);
            // The native entries carry their mnemonics.
            std::string plain;
            // Removes each ampersand, so &Open is compared and recorded as Open.
            for (const char* c = text; *c; ++c)
                if (*c != '&')
                    plain += *c;
            offered.push_back(plain);
            if (pick == plain)
                id = int32(GetMenuItemID(handle, i));
        }
        return id;
    });
}

MenuChoices::~MenuChoices()
{
    // The installed responders capture this object, so they must be replaced before it goes.
    UOptionMenu::setChoicePopup(previousChoice);
    UNativeMenu::setTrackResponder(previousTrack);
}

} // namespace standalone_test
