// Keys, focus and activation: key translation, the application-command keys, the modifier texts, the two
// dispatch orders, the navigation keys with the focus search, the focus calls and the loop's routing of
// key messages.
#include "app/menus/UMenuBar.h"
#include "core/CmRef.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UFocusNavigator.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

using uctest::ControllerFixture;
using uctest::ScriptedInput;

namespace {

// Entries in the order of the calls, such as "a.down". Comparing a whole log checks who was asked,
// in which order, and that nobody else was.
typedef std::vector<std::string> KeyLog;

// A view that logs its key and focus calls under its name and takes the keys it is told to.
class KeyView : public UView
{
    CM_CLASS_UNREGISTERED(KeyView, UView)
public:
    // The name becomes the view's title, from which the log entries take their prefix. The log is
    // borrowed and has to outlive the view.
    KeyView(const char* name, KeyLog* log, const URect& frame = URect(0, 0, 50, 20)) : UView(frame, name), log(log) {}
    bool onKeyDown(UKeyCode key) override
    {
        log->push_back(std::string(getTitle().text()) + ".down");
        noteKey("down", key);
        // With `takes` set, a takeOnly of 0 takes any key; with 145 the view takes the A key,
        // while B is logged and passed on.
        return takes && (takeOnly == 0 || key.keyCode == takeOnly);
    }
    bool onKeyUp(UKeyCode key) override
    {
        log->push_back(std::string(getTitle().text()) + ".up");
        noteKey("up", key);
        return takes && (takeOnly == 0 || key.keyCode == takeOnly);
    }
    void onFocusGained() override { log->push_back(std::string(getTitle().text()) + ".gained"); }
    void onFocusLost() override { log->push_back(std::string(getTitle().text()) + ".lost"); }
    void drawFocus(bool on) override { log->push_back(std::string(getTitle().text()) + (on ? ".draw" : ".undraw")); }

    // The keys with a character, with their modifiers: "down s Ctrl".
    void noteKey(const char* what, const UKeyCode& key)
    {
        // Keys without a character, such as Shift or Ctrl themselves, stay out of `keys`; the call
        // is still in `log`.
        if (!key.character)
            return;
        std::string entry = std::string(what) + " " + key.character;
        if (key.modifiers)
            entry += std::string(" ") + UController::getModifierText(key.modifiers);
        keys.push_back(entry);
    }

    // Shared by the views and windows of a scene, so that the order across them can be compared;
    // `keys` belongs to this view alone.
    KeyLog* log;
    KeyLog keys;
    bool takes = false;
    uint8 takeOnly = 0;
};

} // namespace

namespace ukeyboardtest {

// A view of the control type, as far as the focus search asks.
class UControl : public KeyView
{
    // The class name given here is all that sets this type apart from KeyView, since it adds no
    // behaviour. The tests of the search among controls depend on it.
    CM_CLASS_UNREGISTERED(UControl, KeyView)
public:
    using KeyView::KeyView;
};

} // namespace ukeyboardtest

namespace {

// A window that logs its key calls and the focus it gains under its title. A key down it does not
// take still goes to UWindow's own handling, whose answer then counts; on key up `takes` alone
// decides.
class KeyWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(KeyWindow, UWindow)
public:
    KeyWindow(const char* name, KeyLog* log, const URect& frame = URect(0, 0, 400, 300))
        : UWindow(frame, 0, name), log(log)
    {
        show();
    }
    bool onKeyDown(UKeyCode key) override
    {
        log->push_back(std::string(getTitle().text()) + ".down");
        return takes || UWindow::onKeyDown(key);
    }
    bool onKeyUp(UKeyCode) override
    {
        log->push_back(std::string(getTitle().text()) + ".up");
        return takes;
    }
    // Only the gain is logged, so an expected log may hold "window.gained" but no matching loss.
    void onFocusGained() override { log->push_back(std::string(getTitle().text()) + ".gained"); }
    KeyLog* log;
    bool takes = false;
};

// A container that sends the focus from any child to the view it names.
class NavigatingView : public KeyView, public UFocusNavigator
{
    CM_CLASS_UNREGISTERED(NavigatingView, KeyView)
public:
    using KeyView::KeyView;
    // Answers for UFocusNavigator itself and leaves other ids to the base. The cast matters: the
    // navigator is the second base, with an address of its own inside the object, and a caller
    // that got the plain `this` as void* would call through the wrong function table.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (FUID::equal(iid, UFocusNavigator::iid.bytes())) {
            // The caller receives a counted reference and has to release it.
            addRef();
            *obj = static_cast<UFocusNavigator*>(this);
            return kResultOk;
        }
        return KeyView::queryInterface(iid, obj);
    }
    // Both counting methods go to KeyView, so references taken through the navigator interface and
    // through the view end in the same counter.
    uint32 CM_COMCALL addRef() override { return KeyView::addRef(); }
    uint32 CM_COMCALL release() override { return KeyView::release(); }
    UView* CM_COMCALL getNextFocusView(UView*, int32 forward) override
    {
        // Kept for the test to read: -1 means never asked, 0 a backward search.
        lastForward = forward;
        // Null means that the navigator has no answer, and the plain focus search then runs.
        return target;
    }
    UView* target = nullptr;
    int32 lastForward = -1;
};

// An application that logs its key commands.
class KeyApplication : public uctest::TestApplication
{
    CM_CLASS_UNREGISTERED(KeyApplication, uctest::TestApplication)
public:
    explicit KeyApplication(KeyLog* log) : uctest::TestApplication(UController::kHiddenFrame), log(log) {}
    // Logs "app" whether or not it takes the key, so a log without it shows that the dispatch
    // stopped at an earlier stage.
    bool handleKeyCommand(const UKeyCode&) override
    {
        log->push_back("app");
        return takes;
    }
    // The tests point this at the log of the current scene, because the application outlives the
    // scenes.
    KeyLog* log;
    bool takes = false;
};

// Builds the lParam of a key message: a repeat count of 1 in the low word, the scan code from bit
// 16 and the extended flag in bit 24. With scan code 0x1C, main Return gives 0x001C0001 and keypad
// Enter 0x011C0001. The previous-state and release bits stay clear, also for the WM_KEYUP messages
// posted with it.
LPARAM keyParam(int32 virtualKey, bool extended)
{
    UINT scan = MapVirtualKeyA(UINT(virtualKey), 0);
    return LPARAM(1 | (scan << 16) | (extended ? (1u << 24) : 0));
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// Translation
//------------------------------------------------------------------------------------------------------------

TEST_F(ControllerFixture, KeyTranslationByTheTwoTables)
{
    // Marks a row whose character is not checked. It differs from -1, which a row uses to say that
    // the output was left untouched.
    const char kAnyCharacter = -2;
    struct Case
    {
        const char* what;
        int32 virtualKey;
        bool extended;
        // The virtual keys that the scripted keyboard reports as down during the translation.
        std::vector<int32> held;
        bool result;
        int32 keyCode;
        char character;
    };
    // Several rows differ only in the extended flag, which tells keys with the same virtual key
    // apart: VK_HOME is the keypad's 7 (key code 31) without it and Home (10) with it, and
    // VK_RETURN gives 4 or 19 in the same way. For the shifted rows both the general and the
    // left-hand virtual key are held, as on a real keyboard.
    const Case cases[] = {
        {"keypad 7 with Num Lock", VK_NUMPAD7, false, {}, true, 31, kAnyCharacter},
        {"keypad 7 without Num Lock", VK_HOME, false, {}, true, 31, 0},
        {"Home of the navigation block", VK_HOME, true, {}, true, 10, 0},
        {"main Return", VK_RETURN, false, {}, true, 4, '\r'},
        {"keypad Enter", VK_RETURN, true, {}, true, 19, '\r'},
        {"letter", 'A', false, {}, true, 145, 'a'},
        {"shifted letter", 'A', false, {VK_SHIFT, VK_LSHIFT}, true, 145, 'A'},
        {"Ctrl+A keeps the plain character", 'A', false, {VK_CONTROL, VK_LCONTROL}, true, 145, 'a'},
        {"digit", '5', false, {}, true, 133, '5'},
        {"Tab", VK_TAB, false, {}, true, 2, '\t'},
        {"Space", VK_SPACE, false, {}, true, 7, ' '},
        {"Escape has no character", VK_ESCAPE, false, {}, true, 6, 0},
        {"Backspace has no character", VK_BACK, false, {}, true, 1, 0},
        {"F5", VK_F5, false, {}, true, 44, 0},
        {"keypad divide", VK_DIVIDE, true, {}, true, 39, '/'},
        {"application key", VK_APPS, true, {}, true, 58, 0},
        {"right Ctrl", VK_CONTROL, true, {}, true, 55, 0},
        {"left Shift", VK_LSHIFT, false, {}, true, 54, 0},
        {"Delete of the navigation block", VK_DELETE, true, {}, true, 22, 0},
        {"keypad point without Num Lock", VK_DELETE, false, {}, true, 38, 0},
        {"Caps Lock", VK_CAPITAL, false, {}, false, -1, -1},
        {"unmapped key without character", VK_LWIN, false, {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so that the keys held for one row are up again in the next.
        ScriptedInput input;
        for (int32 key : c.held)
            input.down[key] = true;
        // Start values that show whether the outputs were written. Caps Lock expects both still at
        // -1, while the unmapped Windows key expects both set to 0.
        char character = -1;
        int32 keyCode = -1;
        EXPECT_EQ(controller()->translateKey(keyParam(c.virtualKey, c.extended), c.virtualKey, character, keyCode),
                  c.result)
            << c.what;
        EXPECT_EQ(keyCode, c.keyCode) << c.what;
        if (c.character != kAnyCharacter) { // the keypad's character is the keyboard layout's business
            EXPECT_EQ(character, c.character) << c.what;
        }
    }
}

TEST_F(ControllerFixture, ApplicationCommandsAndModifierTexts)
{
    struct Case
    {
        int32 command;
        int32 keyState;
        // The key code in the object before the call. Command 99 has no key of its own: with 0
        // here the call fails, with 145 it succeeds and keeps 145.
        uint8 keyCodeBefore;
        bool result;
        uint8 keyCode;
        uint8 modifiers;
    };
    // A mouse button in the key state adds no modifier, as the MK_LBUTTON row shows. A refused
    // command leaves the modifiers alone as well: 99 with MK_CONTROL ends with 0, not with Ctrl.
    const Case cases[] = {
        {14, 0, 0, true, 59, 0},
        {13, MK_CONTROL, 0, true, 60, UKeyCode::kCtrl},
        {9, MK_CONTROL | MK_SHIFT, 0, true, 64, UKeyCode::kCtrl | UKeyCode::kShift},
        {10, MK_LBUTTON, 0, true, 63, 0},
        {99, MK_CONTROL, 0, false, 0, 0},
        {99, MK_SHIFT, 145, true, 145, UKeyCode::kShift}, // the key code already there counts
    };
    for (const Case& c : cases) {
        UKeyCode key(0, c.keyCodeBefore, 0);
        EXPECT_EQ(controller()->keyFromAppCommand(c.command, c.keyState, key), c.result) << c.command;
        EXPECT_EQ(key.keyCode, c.keyCode) << c.command;
        EXPECT_EQ(key.modifiers, c.modifiers) << c.command;
    }

    // The bits are Shift 1, Alt 2, Ctrl 4 and Meta 8. The text has an order of its own that does
    // not follow them: 6 = 4 + 2 reads "Ctrl+Alt", and 7 puts Shift first and Alt last.
    const std::pair<int32, const char*> texts[] = {
        {0, ""}, {1, "Shift"}, {7, "Shift+Ctrl+Alt"}, {8, "Meta"}, {15, "Shift+Ctrl+Alt+Meta"}, {6, "Ctrl+Alt"}};
    for (auto& t : texts)
        EXPECT_STREQ(UController::getModifierText(t.first), t.second) << t.first;
    // Parsing is not the plain reverse of the texts: "Command+Option" gives 6, the bits of Ctrl
    // and Alt, and "Control" gives 8, the bit of Meta and not that of Ctrl. Case counts, so
    // "shift+ctrl" gives 0.
    const std::pair<const char*, int32> parsed[] = {
        {"Command+Option", 6}, {"Shift+Ctrl", 5}, {"Control", 8}, {"Meta+Alt", 10}, {"shift+ctrl", 0}, {"", 0}};
    for (auto& p : parsed)
        EXPECT_EQ(UController::parseModifiers(p.first), p.second) << p.first;

    ScriptedInput input;
    input.down[VK_SHIFT] = true;
    input.down[VK_MENU] = true;
    // Shift (1) and Alt (2) are down, which makes 3; the services object has to report the same
    // value as the controller.
    EXPECT_EQ(controller()->updateModifiers(), 3);
    EXPECT_EQ(controller()->getServices()->getModifiers(), 3);
    // setModifier changes one bit of the stored state without reading the keyboard: 3 with 4 set
    // and 1 cleared is 6, although Shift is still down in the script.
    controller()->setModifier(4, true);
    controller()->setModifier(1, false);
    EXPECT_EQ(controller()->getModifiers(), 6);
}

//------------------------------------------------------------------------------------------------------------
// Dispatch orders
//------------------------------------------------------------------------------------------------------------

namespace {

// A desktop with a document window (a view under the mouse inside a group), a focus view in it, a modal
// window and a full-screen window; every stage logs and may take the key.
struct DispatchScene
{
    explicit DispatchScene(UController* controller) : controller(controller)
    {
        document = new KeyWindow("document", &log);
        group = new KeyView("group", &log, URect(100, 100, 300, 200));
        // Inside the group at (100, 100) this covers (110, 110) to (160, 140) of the window, so a
        // cursor at (115, 115) falls into it.
        underMouse = new KeyView("mouse", &log, URect(10, 10, 60, 40));
        focus = new KeyView("focus", &log, URect(0, 0, 50, 20));
        focus->setFocusable(true);
        group->addView(underMouse);
        document->addView(group);
        document->addView(focus);
        modal = new KeyWindow("modal", &log);
        fullScreen = new KeyWindow("fullscreen", &log);
        UDesktop* desktop = controller->getDesktop();
        controller->addDocumentWindow(document);
        desktop->getModalPlane()->addView(modal);
        controller->addFullScreenWindow(fullScreen);
        controller->setFocusView(focus);
        // Setting the scene up may log focus calls; the log is emptied so that it starts with the
        // dispatch under test.
        log.clear();
    }
    ~DispatchScene()
    {
        controller->setModalRunning(false);
        // The value -1 clears the focus view. Null would leave `focus` set in the controller while
        // its window goes away.
        controller->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
        // One loop serves all three windows, although only `modal` was put into the modal plane.
        // The decRef at its end drops the reference the scene has held since `new`.
        for (UWindow* window : {document, modal, fullScreen}) {
            controller->windowClosed(window);
            controller->getDesktop()->getModalPlane()->removeView(window);
            window->decRef();
        }
    }

    UController* controller;
    KeyLog log;
    KeyWindow* document;
    KeyWindow* modal;
    KeyWindow* fullScreen;
    KeyView* group;
    KeyView* underMouse;
    KeyView* focus;
};

} // namespace

// Uses no fixture, because the application itself has to log here. It is made first, and the
// controller is looked up only once it exists. Each row builds a fresh scene, lets at most one
// stage take the key, and compares both the result and the whole path the key took.
TEST(UControllerKeys, DispatchOrders)
{
    KeyLog appLog;
    KeyApplication app(&appLog);
    UController* controller = UController::getInstance();
    ScriptedInput input;
    input.cursor = UPoint(115, 115); // inside "mouse" (window coordinates equal screen ones: no native window)

    // The stage that takes the key in a row; the other stages log it and refuse.
    enum Taker { kNobody, kFocus, kModal, kDocument, kFullScreen, kApp, kMouse, kGroup };
    struct Case
    {
        const char* what;
        UKeyCode key;
        bool up;
        Taker taker;
        bool modalLoop;
        bool hold;
        bool result;
        KeyLog expected;
    };
    const UKeyCode x('x', 0xC8, 0);
    // Key code 54 is the one that the translation gives for the left Shift; the key has no
    // character.
    const UKeyCode shift(0, 54, UKeyCode::kShift);
    // A key down goes from the focus view to the modal, document and full-screen windows and then
    // to the application. A key up ends at the document window. Shift starts at the view under the
    // mouse and climbs its parents, so "document.down" comes before "focus.down" in that row: the
    // window is the last of those ancestors. In the row with the modal loop the application is set
    // to take the key, yet is not reached.
    const Case cases[] = {
        {"nobody takes", x, false, kNobody, false, false, false,
         {"focus.down", "modal.down", "document.down", "fullscreen.down", "app"}},
        {"the application takes", x, false, kApp, false, false, true,
         {"focus.down", "modal.down", "document.down", "fullscreen.down", "app"}},
        {"the focus view takes", x, false, kFocus, false, false, true, {"focus.down"}},
        {"the modal window takes", x, false, kModal, false, false, true, {"focus.down", "modal.down"}},
        {"the document takes", x, false, kDocument, false, false, true,
         {"focus.down", "modal.down", "document.down"}},
        {"a holding window swallows", x, false, kNobody, false, true, true, {"focus.down", "holder.down"}},
        {"a modal loop keeps it from the windows behind and the application", x, false, kApp, true, false, false,
         {"focus.down", "modal.down"}},
        {"Shift goes to the view under the mouse first", shift, false, kMouse, false, false, true, {"mouse.down"}},
        {"then to its ancestors", shift, false, kGroup, false, false, true, {"mouse.down", "group.down"}},
        {"then on as any key", shift, false, kFocus, false, false, true,
         {"mouse.down", "group.down", "document.down", "focus.down"}},
        {"key up: nobody", x, true, kNobody, false, false, false, {"focus.up", "modal.up", "document.up"}},
        {"key up: Shift from the mouse view", shift, true, kGroup, false, false, true, {"mouse.up", "group.up"}},
        {"key up: never the application", x, true, kApp, false, false, false,
         {"focus.up", "modal.up", "document.up"}},
    };
    for (const Case& c : cases) {
        DispatchScene scene(controller);
        // Has to follow the scene, as the log of the previous row is gone by now.
        app.log = &scene.log;
        app.takes = c.taker == kApp;
        scene.focus->takes = c.taker == kFocus;
        scene.modal->takes = c.taker == kModal;
        scene.document->takes = c.taker == kDocument;
        scene.fullScreen->takes = c.taker == kFullScreen;
        scene.underMouse->takes = c.taker == kMouse;
        scene.group->takes = c.taker == kGroup;
        controller->setModalRunning(c.modalLoop);
        // Put in no plane of the desktop, so the dispatch can reach it only through the hold. It
        // refuses the key, and still the result is true and the search stops there.
        CmRef<KeyWindow> holder = cmNew<KeyWindow>("holder", &scene.log);
        if (c.hold)
            controller->beginApplicationHold(holder.get());
        bool result = c.up ? controller->dispatchKeyUp(c.key) : controller->dispatchKeyDown(c.key);
        // The hold ends before the checks and before `holder` is released, so neither the next row
        // nor the controller meets a window that is gone.
        if (c.hold)
            controller->endApplicationHold(holder.get());
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(scene.log, c.expected) << c.what;
    }
}

namespace {

// A menu bar whose shortcuts log and may be taken.
class KeyMenuBar : public UMenuBar
{
public:
    KeyMenuBar(const char* name, KeyLog* log, bool takes) : name(name), log(log), takes(takes) {}
    // A fixed answer in place of a real shortcut search: a row then depends only on whether the
    // bar is asked and what it says.
    bool handleKey(const UKeyCode&) override
    {
        log->push_back(name);
        return takes;
    }
    const char* name;
    KeyLog* log;
    bool takes;
};

// A document window with a menu bar of its own.
class KeyWindowWithBar : public KeyWindow
{
public:
    // The bar is borrowed; the caller keeps it alive as long as the window may be asked for it.
    KeyWindowWithBar(const char* name, KeyLog* log, UMenuBar* bar) : KeyWindow(name, log), bar(bar) {}
    UMenuBar* getMenuBar() const override { return bar; }
    UMenuBar* bar;
};

} // namespace

TEST(UControllerKeys, TheMainMenuBarServesDocumentWindowsWithoutABar)
{
    KeyLog appLog;
    KeyApplication app(&appLog);
    UController* controller = UController::getInstance();
    const UKeyCode x('x', 0xC8, 0);
    struct Case
    {
        const char* what;
        bool ownBar;
        bool mainTakes;
        bool result;
        KeyLog expected;
    };
    // The menu bar is asked right after the document window, before the full-screen window and the
    // application. In the last row the main bar would take the key, but the result is false: the
    // window's own bar refuses it, and the main bar is not asked in its place.
    const Case cases[] = {
        {"the main bar takes a shortcut of a window without a bar", false, true, true,
         {"focus.down", "modal.down", "document.down", "mainbar"}},
        {"the main bar passes it on", false, false, false,
         {"focus.down", "modal.down", "document.down", "mainbar", "fullscreen.down", "app"}},
        {"a window's own bar stands before the main bar", true, true, false,
         {"focus.down", "modal.down", "document.down", "ownbar", "fullscreen.down", "app"}},
    };
    for (const Case& c : cases) {
        DispatchScene scene(controller);
        app.log = &scene.log;
        app.takes = false;
        controller->setMenuBar(new KeyMenuBar("mainbar", &scene.log, c.mainTakes));
        // Declared before the window that points at it, so it is released after that window.
        CmRef<KeyMenuBar> own = cmNew<KeyMenuBar>("ownbar", &scene.log, false);
        CmRef<KeyWindowWithBar> document;
        if (c.ownBar) {
            // Above the scene's document, with the focus view still in the scene's own window.
            document = cmNew<KeyWindowWithBar>("document", &scene.log, own.get());
            controller->addDocumentWindow(document.get());
        }
        EXPECT_EQ(controller->dispatchKeyDown(x), c.result) << c.what;
        if (c.ownBar)
            controller->windowClosed(document.get());
        // The main bar writes to this scene's log, so it leaves the controller while the scene
        // still exists.
        controller->setMenuBar(nullptr);
        EXPECT_EQ(scene.log, c.expected) << c.what;
    }
}

//------------------------------------------------------------------------------------------------------------
// Navigation
//------------------------------------------------------------------------------------------------------------

namespace {

// A window: [a, group1 [b (not focusable), c, hidden, c2], d (disabled), group2 [e]]; c, c2 and e are
// controls.
struct FocusScene
{
    // Builds one window in which each kind of obstacle to the focus occurs once: b is not
    // focusable, hidden is not visible and d is disabled. That leaves a, c, c2 and e to be
    // reached, of which a is focusable but no control.
    explicit FocusScene(UController* controller) : controller(controller)
    {
        window = new KeyWindow("window", &log);
        a = focusable("a", URect(0, 0, 50, 20), false);
        group1 = new KeyView("group1", &log, URect(0, 30, 200, 80));
        b = new KeyView("b", &log, URect(0, 0, 50, 20));
        c = focusable("c", URect(0, 25, 50, 45), true);
        hidden = focusable("hidden", URect(60, 0, 100, 20), true);
        hidden->setFlag(UView::kVisible, false);
        c2 = focusable("c2", URect(110, 25, 160, 45), true);
        d = focusable("d", URect(0, 90, 50, 110), true);
        d->setEnabled(false);
        group2 = new KeyView("group2", &log, URect(0, 120, 200, 160));
        e = focusable("e", URect(0, 0, 50, 20), true);
        group1->addView(b);
        group1->addView(c);
        group1->addView(hidden);
        group1->addView(c2);
        group2->addView(e);
        // Added in the order in which the tests expect Tab to visit the views.
        window->addView(a);
        window->addView(group1);
        window->addView(d);
        window->addView(group2);
        controller->addDocumentWindow(window);
    }
    // Makes a view that can take the focus. `control` chooses the type that the search among
    // controls accepts; otherwise a plain KeyView is made, which only the Tab search finds.
    KeyView* focusable(const char* name, const URect& frame, bool control)
    {
        KeyView* view = control ? new ukeyboardtest::UControl(name, &log, frame) : new KeyView(name, &log, frame);
        view->setFocusable(true);
        return view;
    }
    ~FocusScene()
    {
        // The two focus roles are cleared in different ways, -1 for the focus view and null for
        // the edit focus view, while the views they point at still exist.
        controller->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
        controller->setEditFocusView(nullptr);
        controller->windowClosed(window);
        window->decRef();
    }
    // Turns the focus view into its title, with "none" for no view, so that the tables can name
    // start and end as text.
    std::string focusName() const
    {
        UView* view = controller->getFocusView();
        return view ? view->getTitle().text() : "none";
    }

    UController* controller;
    KeyLog log;
    KeyWindow* window;
    KeyView *a, *group1, *b, *c, *hidden, *c2, *d, *group2, *e;
};

} // namespace

TEST_F(ControllerFixture, TabAndArrowsMoveTheFocus)
{
    struct Case
    {
        const char* from;
        UKeyCode key;
        bool result;
        const char* to;
    };
    // The arguments are character, key code and modifiers: Tab is character 9 with key code 2, and
    // the arrows have a key code but no character.
    const UKeyCode tab(9, 2, 0), backTab(9, 2, UKeyCode::kShift), ctrlTab(9, 2, UKeyCode::kCtrl);
    const UKeyCode left(0, 11, 0), right(0, 13, 0), altRight(0, 13, UKeyCode::kAlt), f1(0, 40, 0);
    // Tab walks the whole window and enters the groups; the arrows stay among the controls of one
    // parent. In group1 these are c and c2, so Right from c and Left from c both arrive at c2, the
    // second by wrapping around.
    const Case cases[] = {
        {"a", tab, true, "c"},          // b cannot take the focus
        {"c", tab, true, "c2"},         // hidden is skipped
        {"c2", tab, true, "e"},         // d (disabled) is skipped, group2 is entered
        {"e", tab, true, "a"},          // wrap-around in the window
        {"a", backTab, true, "e"},      // backwards wraps to the last
        {"e", backTab, true, "c2"},
        {"a", ctrlTab, false, "a"},     // no navigation key with Ctrl
        {"c", right, true, "c2"},
        {"c2", right, true, "c"},       // among controls the search wraps in the parent
        {"c", left, true, "c2"},
        {"e", left, false, "e"},        // the only control of its parent
        {"a", right, false, "a"},       // a is no control
        {"c", altRight, false, "c"},
        {"c", f1, false, "c"},
        {"none", tab, true, "a"},       // without a focus view the first in the top document window
        {"none", right, false, "none"}, // ... but not among controls only
    };
    for (const Case& c : cases) {
        // A new scene for each row, so that a focus moved by one row is not the start of the next.
        FocusScene scene(controller());
        KeyView* views[] = {scene.a, scene.c, scene.c2, scene.e};
        // "none" matches no title, so in those rows no focus is set.
        for (KeyView* view : views)
            if (std::string(c.from) == view->getTitle().text())
                controller()->setFocusView(view);
        // Checks the start itself: without it, a row that expects no movement could pass although
        // the focus was never where it says.
        EXPECT_EQ(scene.focusName(), c.from);
        EXPECT_EQ(controller()->handleNavigationKey(c.key), c.result) << c.from << " key " << int(c.key.keyCode);
        EXPECT_EQ(scene.focusName(), c.to) << c.from << " key " << int(c.key.keyCode);
    }
}

// Covers two exceptions to the plain search: an ancestor with a navigator of its own, which is
// asked before the search runs, and an edit field, whose parent may take certain keys before they
// move the focus.
TEST_F(ControllerFixture, FocusNavigatorAndEditFieldsComeFirst)
{
    FocusScene scene(controller());
    // A navigating ancestor decides where the focus goes.
    CmRef<NavigatingView> navigator = cmNew<NavigatingView>("navigator", &scene.log, URect(0, 170, 200, 220));
    KeyView* inside = scene.focusable("inside", URect(0, 0, 40, 20), true);
    navigator->addView(inside);
    // addView takes over a reference, as with the scene's other children, which are handed over
    // straight from `new`. The CmRef keeps one of its own, so a second is needed for the window.
    navigator->incRef();
    scene.window->addView(navigator.get());
    navigator->target = scene.a;
    controller()->setFocusView(inside);
    EXPECT_TRUE(controller()->moveFocus(false, false));
    EXPECT_EQ(navigator->lastForward, 0);
    EXPECT_EQ(scene.focusName(), "a");
    // The focus ends at a again, but by another way: going forward from `inside`, the last
    // focusable view in the window, the search wraps around to the first.
    navigator->target = nullptr; // no answer: the plain search
    controller()->setFocusView(inside);
    EXPECT_TRUE(controller()->moveFocus(true, false));
    EXPECT_EQ(scene.focusName(), "a");

    // The focus view is an edit field: its parent sees Tab and the vertical keys first.
    controller()->setFocusView(scene.c);
    controller()->setEditFocusView(scene.c);
    // With the parent taking keys, Tab counts as handled and the focus stays on the edit field.
    scene.group1->takes = true;
    scene.log.clear();
    EXPECT_TRUE(controller()->handleNavigationKey(UKeyCode(9, 2, 0)));
    EXPECT_EQ(scene.focusName(), "c");
    EXPECT_EQ(scene.log, KeyLog{"group1.down"});
    scene.group1->takes = false;
    scene.log.clear();
    // Key code 14 moves no focus in this window, so once the parent has refused it the call
    // answers false.
    EXPECT_FALSE(controller()->handleNavigationKey(UKeyCode(0, 14, 0))); // Down: parent asked, then nothing
    EXPECT_EQ(scene.log, KeyLog{"group1.down"});
    scene.log.clear();
    EXPECT_TRUE(controller()->handleNavigationKey(UKeyCode(0, 13, 0))); // Right: the parent is not asked
    // Neither "c.undraw" nor "c.lost" is in this log. The window has no native window here; the
    // next test attaches one and expects both calls.
    EXPECT_EQ(scene.log, (KeyLog{"window.gained", "c2.gained", "c2.draw"}));
    EXPECT_EQ(scene.focusName(), "c2");
}

TEST_F(ControllerFixture, FocusCallsAndTheSavedFocus)
{
    FocusScene scene(controller());
    // Attach the window to a native window so that focus changes draw and tell the views.
    HWND native = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    scene.window->setWindowHandle(native);
    scene.log.clear();
    controller()->setFocusView(scene.a);
    // Nothing had the focus before, so there is no view to undraw or to tell of a loss.
    EXPECT_EQ(scene.log, (KeyLog{"window.gained", "a.gained", "a.draw"}));
    scene.log.clear();
    controller()->setFocusView(scene.c);
    // The old view is undrawn and told of its loss before the new one hears of its gain, so two
    // views never show the focus at once. The window is told first, even though the focus stays
    // inside it.
    EXPECT_EQ(scene.log, (KeyLog{"window.gained", "a.undraw", "a.lost", "c.gained", "c.draw"}));
    EXPECT_EQ(scene.window->getFocusView(), scene.c);

    scene.log.clear();
    // Saving takes the focus away from both the controller and the window, but c is remembered for
    // restoreFocus.
    controller()->saveFocus();
    EXPECT_EQ(controller()->getFocusView(), nullptr);
    EXPECT_EQ(scene.window->getFocusView(), nullptr);
    EXPECT_EQ(scene.log, (KeyLog{"c.undraw", "c.lost"}));
    scene.log.clear();
    controller()->restoreFocus();
    EXPECT_EQ(controller()->getFocusView(), scene.c);
    EXPECT_EQ(scene.window->getFocusView(), scene.c);
    // Restoring brings back the view alone: unlike setFocusView it does not tell the window again.
    EXPECT_EQ(scene.log, (KeyLog{"c.gained", "c.draw"}));

    // The edit focus view: clearing it forgets the focus view that is the same view.
    controller()->setEditFocusView(scene.c);
    EXPECT_EQ(controller()->getEditFocusView(), scene.c);
    scene.log.clear();
    controller()->clearEditFocusView(nullptr);
    // Only the loss is told on this way; no "c.undraw" comes with it.
    EXPECT_EQ(scene.log, KeyLog{"c.lost"});
    EXPECT_EQ(controller()->getEditFocusView(), nullptr);
    controller()->setEditFocusView(scene.c);
    controller()->setEditFocusView(nullptr);
    EXPECT_EQ(controller()->getFocusView(), nullptr);

    // -1 clears the focus view; null changes nothing.
    controller()->setFocusView(scene.e);
    controller()->setFocusView(nullptr);
    EXPECT_EQ(controller()->getFocusView(), scene.e);
    controller()->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
    EXPECT_EQ(controller()->getFocusView(), nullptr);

    // A removed view is forgotten as focus view.
    controller()->setFocusView(scene.e);
    scene.group2->removeView(scene.e);
    EXPECT_EQ(controller()->getFocusView(), nullptr);
    // removeView hands the parent's reference back to the caller, who has to drop it; the
    // controller has forgotten the view by then.
    scene.e->decRef();
    // The window lets go of the handle first, so that it does not hold one that is already
    // destroyed.
    scene.window->setWindowHandle(nullptr);
    DestroyWindow(native);
}

//------------------------------------------------------------------------------------------------------------
// The loop's routing of key messages
//------------------------------------------------------------------------------------------------------------

namespace {

// A window procedure gets no pointer to the test, so the messages are collected in a static that
// each row empties before it posts.
std::vector<UINT>& routedToProc()
{
    static std::vector<UINT> messages;
    return messages;
}

// Records the key messages that get as far as the window, then offers them to the controller's
// window key handling. What the controller takes ends here; the rest gets the system's default
// handling.
LRESULT CALLBACK keyRoutingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_CHAR) {
        routedToProc().push_back(message);
        if (UController::getInstance()->handleWindowKeyMessage(window, message, wParam, lParam))
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// Runs real messages through the controller's loop and compares two logs: which views were offered
// the key, and which messages then arrived at the native window.
TEST_F(ControllerFixture, LoopOffersKeysToViewsBeforeWindows)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &keyRoutingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "UiLoopKeyRouting";
    RegisterClassA(&wc);
    FocusScene scene(controller());
    HWND native = CreateWindowExA(0, "UiLoopKeyRouting", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    // A native edit field as a child window: keys posted to it belong to it, and the views must
    // not see them even though view a would take the A key.
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, native, nullptr, nullptr,
                                nullptr);
    scene.window->setWindowHandle(native);
    controller()->setFocusView(scene.a);
    scene.a->takes = true;
    scene.a->takeOnly = 145; // takes the A key only

    struct Case
    {
        const char* what;
        HWND target;
        UINT message;
        int32 virtualKey;
        bool suspended;
        KeyLog viewLog;
        std::vector<UINT> procLog;
    };
    // A refused B shows the usual way: a and then the window log it, after which the message goes
    // to the procedure. The procedure calls the controller too, yet "a.down" stands in the log
    // only once, so a plain key is not offered a second time. The system key of the last row is,
    // which is why its pair appears twice.
    const Case cases[] = {
        {"a key a view takes never reaches the window", native, WM_KEYDOWN, 'A', false, {"a.down"}, {}},
        {"a key nobody takes goes to the window once", native, WM_KEYDOWN, 'B', false,
         {"a.down", "window.down"}, {WM_KEYDOWN}},
        {"key up likewise", native, WM_KEYUP, 'B', false, {"a.up", "window.up"}, {WM_KEYUP}},
        {"an edit field's keys never reach the views", edit, WM_KEYDOWN, 'A', false, {}, {}},
        {"while tracking is suspended a key nobody took is dropped", native, WM_KEYDOWN, 'B', true,
         {"a.down", "window.down"}, {}},
        // A system key nobody took goes to the window even while suspended, and the window's key handling
        // offers it once more.
        {"system key", native, WM_SYSKEYDOWN, 'B', true,
         {"a.down", "window.down", "a.down", "window.down"}, {WM_SYSKEYDOWN}},
    };
    for (const Case& c : cases) {
        ShowWindow(native, SW_SHOWNA);
        scene.log.clear();
        routedToProc().clear();
        controller()->setMouseTrackingSuspended(c.suspended);
        // Posted, not sent: a sent message would go straight to the window procedure and pass by
        // the loop whose routing is tested.
        PostMessageA(c.target, c.message, WPARAM(c.virtualKey), keyParam(c.virtualKey, false));
        controller()->flushMessages();
        // Put back before the checks, so that a suspended row does not affect what follows.
        controller()->setMouseTrackingSuspended(false);
        EXPECT_EQ(scene.log, c.viewLog) << c.what;
        std::vector<UINT> procLog;
        // WM_CHAR is made from a key down by translation; the rows list only the messages that
        // were posted.
        for (UINT m : routedToProc())
            if (m != WM_CHAR)
                procLog.push_back(m);
        EXPECT_EQ(procLog, c.procLog) << c.what;
    }
    scene.window->setWindowHandle(nullptr);
    // Destroying the window takes its edit child along. It has to come before the class is
    // unregistered, which fails while a window of the class exists.
    DestroyWindow(native);
    UnregisterClassA("UiLoopKeyRouting", GetModuleHandleA(nullptr));
}

namespace {

// The controller's modifiers as each press and release of the primary button reaches the window.
KeyLog& pressModifiers()
{
    static KeyLog log;
    return log;
}

// Reads the controller's modifiers at the moment the button message arrives, giving "press Shift"
// or plain "press". Read after the loop had run, they would show only the final state.
LRESULT CALLBACK pressRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        std::string entry = message == WM_LBUTTONDOWN ? "press" : "release";
        if (const int32 modifiers = UController::getInstance()->getModifiers())
            entry += std::string(" ") + UController::getModifierText(modifiers);
        pressModifiers().push_back(entry);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

using uctest::keyInput;

// The keys pressed in order and let go in the reverse order: a quick combination.
std::vector<INPUT> combination(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys)
        inputs.push_back(keyInput(key, false));
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        inputs.push_back(keyInput(*key, true));
    return inputs;
}

} // namespace

// A person's quick combination reaches a busy program whole: by the time the loop takes the key's
// messages the modifier is up again. The key and the press carry the modifiers that were held when they
// were made, not those held when the loop gets to them.
TEST_F(ControllerFixture, AQuickCombinationKeepsItsModifiersWhenTheLoopTakesItLate)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &pressRecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "UiLoopLateModifiers";
    RegisterClassA(&wc);
    FocusScene scene(controller());
    HWND native = CreateWindowExA(WS_EX_TOPMOST, "UiLoopLateModifiers", "", WS_POPUP | WS_VISIBLE, 200, 200, 60, 60,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    scene.window->setWindowHandle(native);
    controller()->setFocusView(scene.a);
    scene.a->takes = true;
    // SendInput feeds the system's input, which goes to the foreground window and its focus, not
    // to a window of the caller's choice.
    SetForegroundWindow(native);
    SetFocus(native);
    // Stops the test here if another window is in front, before any keys are typed into it.
    ASSERT_EQ(native, GetForegroundWindow()) << "the keys come to this window";
    // The middle of the window, which covers (200, 200) to (260, 260).
    const POINT inside = {230, 230};
    ASSERT_EQ(native, WindowFromPoint(inside)) << "the presses come to this window";

    // Put together by hand, because the click has to stand between the press and the release of
    // Shift.
    std::vector<INPUT> shiftClick = {keyInput(VK_SHIFT, false)};
    uctest::pushClick(shiftClick, inside);
    shiftClick.push_back(keyInput(VK_SHIFT, true));
    struct Case
    {
        const char* what;
        std::vector<INPUT> input;
        KeyLog keys;    // what reached the focus view, the modifier keys themselves left out
        KeyLog presses; // the controller's modifiers at the window's press and release
    };
    // The second row shows that each message has modifiers of its own: Ctrl goes up before S, so
    // the press reads "s Ctrl" and the release plain "s". With Ctrl held the character stays the
    // plain one, so Shift+Ctrl+O is expected as "o" and not "O".
    const Case cases[] = {
        {"Ctrl+S", combination({VK_CONTROL, 'S'}), {"down s Ctrl", "up s Ctrl"}, {}},
        {"Ctrl let go before S", {keyInput(VK_CONTROL, false), keyInput('S', false), keyInput(VK_CONTROL, true),
                                  keyInput('S', true)},
         {"down s Ctrl", "up s"}, {}},
        {"Alt+F, system keys", combination({VK_MENU, 'F'}), {"down f Alt", "up f Alt"}, {}},
        {"Shift+Ctrl+O", combination({VK_SHIFT, VK_CONTROL, 'O'}), {"down o Shift+Ctrl", "up o Shift+Ctrl"}, {}},
        {"a click with Shift held", shiftClick, {}, {"press Shift", "release Shift"}},
    };
    for (const Case& c : cases) {
        scene.a->keys.clear();
        pressModifiers().clear();
        // Copied because SendInput wants an array it may write to, while the rows are constant.
        std::vector<INPUT> input = c.input;
        // The count is smaller when the system did not accept all of the input; the rest of the
        // row would then check a combination that was never complete.
        ASSERT_EQ(UINT(input.size()), SendInput(UINT(input.size()), input.data(), sizeof(INPUT))) << c.what;
        // The whole combination is in: the keyboard holds no modifier now, while its messages still wait.
        EXPECT_FALSE((GetAsyncKeyState(VK_CONTROL) | GetAsyncKeyState(VK_MENU) | GetAsyncKeyState(VK_SHIFT)) & 0x8000)
            << c.what;
        controller()->flushMessages();
        EXPECT_EQ(c.keys, scene.a->keys) << c.what;
        EXPECT_EQ(c.presses, pressModifiers()) << c.what;
    }
    // Leaves the controller without modifiers, whatever state the last row or a failed one ended
    // in.
    controller()->setModifiers(0);
    scene.window->setWindowHandle(nullptr);
    DestroyWindow(native);
    UnregisterClassA("UiLoopLateModifiers", GetModuleHandleA(nullptr));
}

// While a key is held, its repeats pile up in the queue. Each row fills the queue, waits until the
// scripted key goes up or another key arrives, and compares what is left waiting.
TEST_F(ControllerFixture, WaitingWhileAKeyIsHeldEatsItsRepeats)
{
    // Never shown; it only gives the posted messages a window of this thread to belong to.
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    struct Case
    {
        const char* what;
        UKeyCode key;
        int32 virtualKey;
        std::vector<std::pair<UINT, int32>> queued;
        std::vector<std::pair<UINT, int32>> left; // what waits in the queue afterwards
    };
    // In the second row the first A is eaten and B ends the wait, so B and the A behind it stay,
    // in that order. The last two rows have only half of the key: key code 12 has no character,
    // and '-' comes without a key code, so the virtual key has to be found in another way each
    // time.
    const Case cases[] = {
        {"letter repeats are eaten", UKeyCode('a', 145, 0), 'A',
         {{WM_KEYDOWN, 'A'}, {WM_KEYDOWN, 'A'}, {WM_SYSKEYDOWN, 'A'}}, {}},
        {"another key ends the wait", UKeyCode('a', 145, 0), 'A',
         {{WM_KEYDOWN, 'A'}, {WM_KEYDOWN, 'B'}, {WM_KEYDOWN, 'A'}}, {{WM_KEYDOWN, 'B'}, {WM_KEYDOWN, 'A'}}},
        {"a table key found by its held virtual key", UKeyCode(0, 12, 0), VK_UP, {{WM_KEYDOWN, VK_UP}}, {}},
        {"a character found through the layout", UKeyCode('-', 0, 0), VK_OEM_MINUS,
         {{WM_KEYDOWN, VK_OEM_MINUS}}, {}},
    };
    for (const Case& c : cases) {
        // Empties the queue of key messages left from before, so that what remains afterwards
        // comes from this row alone.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            ;
        // The Up arrow is posted as an extended key, which is how the arrow of the navigation
        // block reports itself.
        for (auto& q : c.queued)
            PostMessageA(window, q.first, WPARAM(q.second), keyParam(q.second, c.virtualKey == VK_UP));
        ScriptedInput input;
        input.down[c.virtualKey] = true;
        // The key is let go once the queue holds no more of its repeats.
        int32 virtualKey = c.virtualKey;
        // Looks without removing, so the check does not itself eat a repeat. It is what lets the
        // key go: with the queue empty and the key still down, the wait would have no reason to
        // end. In the row with B the queue never becomes empty, so there it is the other key that
        // ends it.
        input.onTick = [virtualKey](ScriptedInput& in) {
            MSG waiting;
            if (!PeekMessageA(&waiting, nullptr, WM_KEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE))
                in.down[virtualKey] = false;
        };
        // The answer is true both when the key was let go and when another key cut the wait short.
        EXPECT_TRUE(controller()->waitWhileKeyHeld(c.key)) << c.what;
        std::vector<std::pair<UINT, int32>> left;
        // Takes out what still waits, oldest first, so the comparison covers the order as well.
        while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            left.push_back({msg.message, int32(msg.wParam)});
        EXPECT_EQ(left, c.left) << c.what;
    }
    DestroyWindow(window);
}
