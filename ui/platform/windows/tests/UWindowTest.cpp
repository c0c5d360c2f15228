// The window object: the close protocol, its controller and focus controller, child windows, activation,
// titles, and update suspension and exclusive redraws as far as they work without a display.
#include "app/UContextMenu.h"
#include "app/menus/UMenuBar.h"
#include "core/CmRef.h"
#include "core/FMessenger.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/controls/handlers/FController.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValueInterface.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace uwindowtest {

typedef std::vector<std::string> Log;

// Logs "tag:name" of every message and answers from a table (0 for names not in it).
class ScriptedController : public CmObject
{
    CM_CLASS_UNREGISTERED(ScriptedController, CmObject)
public:
    // The log is borrowed, not owned, so it must outlive the controller. The tag tells apart
    // several controllers that write into one log.
    ScriptedController(Log* log, const char* tag) : log(log), tag(tag) {}
    int32 handleMessage(FMessage& message) override
    {
        // The title and state are read while the message is being handled. A controller tagged "c"
        // thus writes "c:MsgCloseRequest(parent)" for a window titled "parent", and
        // "c:MsgWindowOnActivate1" when the state is 1.
        std::string entry = tag + ":" + message.getName();
        if (message.isNamed("MsgWindowOnActivate"))
            entry += std::to_string(message.getInt("State"));
        // The cast is unchecked, so a message sent here may only carry a UWindow under "Window".
        if (CmObject* window = message.getObject("Window"))
            entry += std::string("(") + static_cast<UWindow*>(window)->getTitle().text() + ")";
        log->push_back(entry);
        // An entry of -1 for MsgCloseRequest refuses a close. An empty table answers 0 throughout,
        // which lets the close go on and lets a message travel on to the next handler.
        auto found = answers.find(message.getName());
        return found == answers.end() ? 0 : found->second;
    }
    Log* log;
    std::string tag;
    std::map<std::string, int32> answers;
};

// A window that logs its closes and redraws; it can be told to stay in its parent's list.
class LogWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(LogWindow, UWindow)
public:
    LogWindow(const char* title, Log* log) : UWindow(URect(0, 0, 100, 100), 0, title), log(log) {}
    // Logs first, so the request stands before the closes it causes. With stays set it agrees
    // without calling the base class, so nothing closes and the window remains in its parent's
    // list.
    bool requestClose() override
    {
        log->push_back(std::string("request:") + getTitle().text());
        if (stays)
            return true;
        return UWindow::requestClose();
    }
    // Logging comes before the base call because the base closes the child windows. A parent's
    // entry therefore precedes those of its children when close() is called directly.
    void close() override
    {
        log->push_back(std::string("close:") + getTitle().text());
        UWindow::close();
    }
    // The entry records the call, not its success: it is written even when the base class refuses
    // to draw. "+" stands for a buffered redraw and "-" for an unbuffered one.
    bool redraw(bool buffered) override
    {
        log->push_back(std::string("redraw:") + getTitle().text() + (buffered ? "+" : "-"));
        return UWindow::redraw(buffered);
    }
    void activateWindow() override
    {
        log->push_back(std::string("activate:") + getTitle().text());
        UWindow::activateWindow();
    }
    Log* log;
    bool stays = false;
};

class WindowTest : public uctest::ControllerFixture
{
protected:
    // The fixture takes over the first reference and hands out a plain pointer. That pointer stays
    // valid after the window is closed, up to TearDown, so tests can look at closed windows.
    LogWindow* make(const char* title)
    {
        windows.push_back(CmRef<LogWindow>::adopt(new LogWindow(title, &log)));
        return windows.back().get();
    }
    CmRef<ScriptedController> makeController(const char* tag)
    {
        return CmRef<ScriptedController>::adopt(new ScriptedController(&log, tag));
    }
    // The windows are dropped before the base fixture is torn down, so its application controller
    // still exists while they are destroyed.
    void TearDown() override
    {
        windows.clear();
        uctest::ControllerFixture::TearDown();
    }
    // Declared before the windows so that it is destroyed after them, since windows and scripted
    // controllers write to it through plain pointers.
    Log log;
    std::vector<CmRef<LogWindow>> windows;
};

// Tells the log which window closed.
class LogListener : public UWindowListener
{
public:
    explicit LogListener(Log* log) : log(log) {}
    // Reads the title through the services, so the window must still be able to answer while it
    // announces its close.
    void CM_COMCALL windowClosed(UWindowServices* window) override
    {
        log->push_back(std::string("closed:") + window->getTitle());
    }
    Log* log;
};

// A menu bar that logs what the windows ask of it.
class LogMenuBar : public UMenuBar
{
    CM_CLASS_UNREGISTERED(LogMenuBar, UMenuBar)
public:
    explicit LogMenuBar(Log* log) : log(log) {}
    // Unlike detach(), this logs after the base call. A null target is logged as "attach:frame".
    void attach(UWindow* target) override
    {
        UMenuBar::attach(target);
        log->push_back(std::string("attach:") + (target ? target->getTitle().text() : "frame"));
    }
    void detach() override
    {
        log->push_back("detach");
        UMenuBar::detach();
    }
    // The three entry methods replace those of the base class without calling them, so the tests
    // see what a window asks for while no real menu entry is made or changed.
    void addWindowEntry(UWindow* window) override { log->push_back(std::string("add:") + window->getTitle().text()); }
    void removeWindowEntry(UWindow* window) override
    {
        log->push_back(std::string("remove:") + window->getTitle().text());
    }
    void retitleWindowEntry(UWindow* window) override
    {
        log->push_back(std::string("retitle:") + window->getTitle().text());
    }
    Log* log;
};

// A controller with one value, "level".
class ValueController : public FController
{
    CM_CLASS_UNREGISTERED(ValueController, FController)
public:
    ValueController() : level(CmRef<UIntValue>::adopt(new UIntValue(0, 10))) {}
    // Returns a borrowed pointer that lives as long as the controller. The name must not be null,
    // because a std::string is built from it.
    CmObject* getObjectByName(const char* name) override
    {
        return std::string(name) == "level" ? level.get() : nullptr;
    }
    CmRef<UIntValue> level;
};

// A controller that keeps a zoom factor with its window's attributes.
class ZoomController : public FController, public UStateStore
{
    CM_CLASS_UNREGISTERED(ZoomController, FController)
public:
    explicit ZoomController(int32 zoom) : zoom(zoom) {}
    CmObject* getObjectByName(const char*) override { return nullptr; }
    // The controller is its own store, so the pointer is valid only as long as the controller
    // itself.
    UStateStore* getStateArchiver() override { return this; }
    bool storeState(FAttributes& attributes) override
    {
        attributes.setInt("Zoom", zoom);
        return true;
    }
    // Reads into a local first, so a missing "Zoom" key leaves the current factor untouched and is
    // reported as false.
    bool restoreState(FAttributes& attributes) override
    {
        int32 stored = 0;
        if (!attributes.getInt32("Zoom", stored))
            return false;
        zoom = stored;
        return true;
    }
    int32 zoom;
};

} // namespace uwindowtest

using namespace uwindowtest;

TEST_F(WindowTest, CloseRequestAsksTheControllerThenTheChildren)
{
    LogWindow* parent = make("parent");
    LogWindow* first = make("first");
    LogWindow* second = make("second");
    parent->addChildWindow(first);
    parent->addChildWindow(second);
    auto controller = makeController("c");
    parent->setController(controller);

    // The controller refuses: nothing closes, no child is asked.
    controller->answers["MsgCloseRequest"] = -1;
    EXPECT_FALSE(parent->requestClose());
    EXPECT_EQ(log, (Log{"request:parent", "c:MsgCloseRequest(parent)"}));
    EXPECT_EQ(parent->countChildWindows(), 2);

    // A child that agrees but stays first ends the request.
    log.clear();
    controller->answers.clear();
    // The first child now answers true but is still in the list, which the parent takes as a close
    // that did not happen. It returns false and never asks the second child.
    first->stays = true;
    EXPECT_FALSE(parent->requestClose());
    EXPECT_EQ(log, (Log{"request:parent", "c:MsgCloseRequest(parent)", "request:first"}));

    // Otherwise every child closes first, then the window.
    log.clear();
    first->stays = false;
    // The children are handled one after the other: the first is asked and closed before the
    // second is asked. A refusal further down the list would thus come after earlier children have
    // already closed.
    EXPECT_TRUE(parent->requestClose());
    EXPECT_EQ(log, (Log{"request:parent", "c:MsgCloseRequest(parent)", "request:first", "close:first",
                        "request:second", "close:second", "close:parent"}));
    EXPECT_EQ(parent->countChildWindows(), 0);
    EXPECT_EQ(first->getParentWindow(), nullptr);
    EXPECT_FALSE(parent->hasFlag(UView::kVisible));
}

TEST_F(WindowTest, ClosingAWindowClosesItsChildrenAndLeavesItsParent)
{
    LogWindow* top = make("top");
    LogWindow* middle = make("middle");
    LogWindow* leaf = make("leaf");
    top->addChildWindow(middle);
    middle->addChildWindow(leaf);
    // close() is called directly, so no "request:" entry appears and nobody can refuse. It works
    // downwards to the leaf and also takes the window out of its parent's list.
    middle->close();
    EXPECT_EQ(log, (Log{"close:middle", "close:leaf"}));
    EXPECT_EQ(top->countChildWindows(), 0);
    EXPECT_EQ(leaf->getParentWindow(), nullptr);
}

TEST_F(WindowTest, ChildWindowsMoveBetweenParents)
{
    LogWindow* a = make("a");
    LogWindow* b = make("b");
    LogWindow* child = make("child");
    a->addChildWindow(child);
    // Adding the same child again must not list it twice, or the count would be 2 and a later
    // removal would leave an entry behind.
    a->addChildWindow(child);
    EXPECT_EQ(a->countChildWindows(), 1);
    // The new parent takes the child away from the old one, so a window is in one parent's list at
    // a time.
    b->addChildWindow(child);
    EXPECT_EQ(a->countChildWindows(), 0);
    EXPECT_EQ(child->getParentWindow(), b);
    // Setting the parent from the child's side keeps the parents' lists in step, just as
    // addChildWindow() does.
    child->setParentWindow(nullptr);
    EXPECT_EQ(b->countChildWindows(), 0);
    child->setParentWindow(a);
    EXPECT_EQ(a->getChildWindow(0), child);
    EXPECT_TRUE(a->canCloseTree());
}

TEST_F(WindowTest, ControllerFocus)
{
    LogWindow* window = make("w");
    auto controller = makeController("c");
    auto other = makeController("o");
    window->setController(controller);
    // One reference is held by the local variable and one by the window.
    EXPECT_EQ(controller->getRefCount(), 2);

    window->setControllerFocus(other);
    EXPECT_EQ(log, (Log{"o:SetControllerFocus"}));
    // The window's own controller counts as none.
    log.clear();
    // The window's own controller is still told that it has the focus, but getControllerFocus()
    // reports null. Otherwise one controller would stand in both places of the message search.
    window->setControllerFocus(controller);
    EXPECT_EQ(log, (Log{"o:ResetControllerFocus", "c:SetControllerFocus"}));
    EXPECT_EQ(window->getControllerFocus(), nullptr);

    // Messages go to the focus controller first; its non-zero answer ends the search.
    window->setControllerFocus(other);
    log.clear();
    other->answers["Ask"] = 5;
    FMessage ask("Ask");
    EXPECT_EQ(window->handleMessage(ask), 5);
    EXPECT_EQ(log, (Log{"o:Ask"}));
    log.clear();
    // The focus controller has no answer for this name and returns 0, so the message goes on to
    // the window's controller, whose 7 becomes the result.
    controller->answers["Other"] = 7;
    FMessage otherMessage("Other");
    EXPECT_EQ(window->handleMessage(otherMessage), 7);
    EXPECT_EQ(log, (Log{"o:Other", "c:Other"}));

    // The count falls back to 1, which also shows that giving this controller the focus earlier
    // left no extra reference behind.
    window->setController(nullptr);
    EXPECT_EQ(controller->getRefCount(), 1);
}

TEST_F(WindowTest, NamedWindowMessages)
{
    LogWindow* window = make("w");
    FMessage redrawMessage("redrawWindow");
    // The answer 1 means the message was recognised, not that anything was painted; the window
    // here has no native handle.
    EXPECT_EQ(window->handleMessage(redrawMessage), 1);
    FMessage close("closeWindow");
    EXPECT_EQ(window->handleMessage(close), 1);
    EXPECT_EQ(log, (Log{"redraw:w+", "request:w", "close:w"}));

    // A posted close waits for the loop.
    log.clear();
    LogWindow* later = make("later");
    // The true result only says that the close was posted. The window is asked and closed once
    // dispatchPosted() delivers it.
    EXPECT_TRUE(later->postClose());
    EXPECT_TRUE(log.empty());
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(log, (Log{"request:later", "close:later"}));
}

TEST_F(WindowTest, AWindowMenuEntryActivatesTheWindowItNames)
{
    LogWindow* window = make("w");
    LogWindow* other = make("other");
    CmObject plain;
    // The window answers 1 only if the item's target is the window itself and its tag marks a
    // window entry. The third case has the right title and target, but its tag of 3 makes it an
    // ordinary command.
    struct Case
    {
        const char* name;
        const char* itemTitle; // null: no item
        int32 tag;
        CmObject* target;
        CmObject* attribute; // given in place of an item when set
        int32 answer;
    } cases[] = {
        {"entry for the window", "w", -2, window, nullptr, 1},
        {"entry for another window", "other", -1, other, nullptr, -1},
        {"an item with a tag of its own", "w", 3, window, nullptr, -1},
        {"no item", nullptr, -1, nullptr, nullptr, -1},
        {"not a menu item", nullptr, -1, nullptr, &plain, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        FMessage select("MenuSelect");
        CmRef<UMenuItem> item;
        if (c.itemTitle) {
            item = CmRef<UMenuItem>::adopt(new UCommandMenuItem(c.itemTitle, c.tag, c.target, nullptr, 0));
            select.setObject("MenuItem", item.get(), false);
        } else if (c.attribute) {
            // Puts an object of another class under the same key, so the window has to check the
            // type before it treats the object as a menu item.
            select.setObject("MenuItem", c.attribute, false);
        }
        EXPECT_EQ(window->handleMessage(select), c.answer);
        // Every case but the first must leave the log empty: an unrecognised selection may not
        // activate the window as a side effect.
        EXPECT_EQ(log, c.answer == 1 ? Log{"activate:w"} : Log{});
    }
}

TEST_F(WindowTest, ActivationTellsTheControllerAndTheFollowers)
{
    LogWindow* window = make("w");
    LogWindow* follower = make("follower");
    LogWindow* plain = make("plain");
    // Only the child with this style is shown and hidden with its parent. The plain child is shown
    // beforehand to prove that deactivation leaves it visible.
    follower->setStyle(UWindow::kFollowsParentActivation);
    window->addChildWindow(follower);
    window->addChildWindow(plain);
    auto controller = makeController("c");
    window->setController(controller);
    plain->show();

    window->activate(true);
    EXPECT_EQ(log, (Log{"c:MsgWindowOnActivate1"}));
    // The local variable named controller hides the fixture's method of that name, so the method
    // has to be reached through this.
    EXPECT_EQ(this->controller()->getActiveWindow(), window);
    EXPECT_TRUE(follower->hasFlag(UView::kVisible));
    window->activate(false);
    EXPECT_FALSE(follower->hasFlag(UView::kVisible));
    EXPECT_TRUE(plain->hasFlag(UView::kVisible));
    EXPECT_EQ(this->controller()->getActiveWindow(), nullptr);

    log.clear();
    // The controller is told after the title has changed, as the logged message already carries
    // the new one.
    window->setTitle("renamed");
    EXPECT_EQ(log, (Log{"c:MsgWindowTitle(renamed)"}));
    EXPECT_TRUE(window->hasTitle("renamed"));
}

TEST_F(WindowTest, FocusViewIsForgottenWhenItLeaves)
{
    LogWindow* window = make("w");
    UView* view = new UView(URect(0, 0, 10, 10));
    window->addView(view);
    window->setFocusView(view);
    EXPECT_TRUE(window->isFocusView(view));
    // The window must drop its focus pointer here, since it would otherwise point to a view that
    // may be destroyed after leaving. The test's own reference keeps this view alive until
    // decRef().
    window->removeView(view);
    EXPECT_EQ(window->getFocusView(), nullptr);
    view->decRef();
}

TEST_F(WindowTest, NestedUpdateLocksRedrawOnceAtTheEnd)
{
    LogWindow* window = make("w");
    // Suspension is lifted first, because a lock that finds the window already suspended neither
    // redraws it nor ends the suspension.
    window->suspendUpdates(false);
    UView* view = new UView(URect(0, 0, 10, 10));
    window->addView(view);
    {
        // A lock taken on a view works on the window that holds it, so both report deferred
        // drawing.
        UWindowUpdateLock outer(view, true);
        EXPECT_TRUE(window->isDrawingDeferred());
        EXPECT_TRUE(view->isDrawingDeferred());
        {
            UWindowUpdateLock inner(window);
        }
        // The inner lock found the window suspended by the outer one, so its end changes nothing.
        // The single redraw comes from the outer lock.
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (Log{"redraw:w+"}));
    EXPECT_FALSE(window->isDrawingDeferred());

    // A lock left by an exception only puts the suspension back.
    log.clear();
    // Stack unwinding runs the lock's destructor, which has to tell this from a normal exit: it
    // restores the suspension state but skips the redraw.
    try {
        UWindowUpdateLock lock(window);
        throw std::runtime_error("left");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(window->isDrawingDeferred());

    // A window suspended before the lock stays so and is not redrawn.
    window->suspendUpdates(true);
    {
        UWindowUpdateLock lock(window);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(window->isDrawingDeferred());
}

TEST_F(WindowTest, RedrawNeedsAVisibleWindow)
{
    LogWindow* window = make("w");
    window->setFlag(UView::kVisible, false);
    EXPECT_FALSE(window->redraw(true));
    // Without a native window there is nothing to invalidate, validate or paint.
    window->setFlag(UView::kVisible, true);
    // Visibility is set and suspension lifted, so the missing native handle is the only one of
    // these conditions left to make the calls return false.
    window->suspendUpdates(false);
    EXPECT_FALSE(window->redraw(false));
    EXPECT_FALSE(window->invalidateRect(URect(0, 0, 5, 5)));
    EXPECT_FALSE(window->validateRect(URect(0, 0, 5, 5)));
    EXPECT_FALSE(window->drawBackground(URect(0, 0, 5, 5)));
}

TEST_F(WindowTest, ExclusiveRedraw)
{
    // Real native windows are needed because the test reads their update regions. They are created
    // visible, since a hidden window gathers no update region.
    HWND nativeA = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND nativeB = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    LogWindow* a = make("a");
    LogWindow* b = make("b");
    a->setWindowHandle(nativeA);
    b->setWindowHandle(nativeB);
    b->suspendUpdates(false);
    UDesktop* desktop = controller()->getDesktop();
    desktop->getDocumentPlane()->addView(a);
    desktop->getDocumentPlane()->addView(b);

    UWindow::setExclusiveRedraw(a);
    EXPECT_FALSE(b->invalidateRect(URect(0, 0, 10, 10)));
    EXPECT_TRUE(a->invalidateRect(URect(0, 0, 10, 10)));
    log.clear();
    EXPECT_FALSE(b->redraw(true));
    // Empties the native update region of b, so that the region found later can only come from
    // ending the exclusive redraw.
    ValidateRect(nativeB, nullptr);

    // The end invalidates every other window and posts one redraw to the desktop.
    FMessenger::instance()->cancelPosted(desktop);
    UWindow::setExclusiveRedraw(nullptr);
    // Ending it a second time must add nothing: after the dispatch each window has been redrawn
    // just once.
    UWindow::setExclusiveRedraw(nullptr);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(nativeB, &update, FALSE));
    EXPECT_TRUE(FMessenger::instance()->hasPosted(desktop));
    FMessenger::instance()->dispatchPosted();
    EXPECT_FALSE(FMessenger::instance()->hasPosted(desktop));
    // The first entry comes from the direct call on b while a was exclusive. The dispatched redraw
    // then starts with b, which was added last and so lies in front, and goes on to a.
    EXPECT_EQ(log, (Log{"redraw:b+", "redraw:b+", "redraw:a+"})); // the refused one, then front to back

    desktop->getDocumentPlane()->removeView(a);
    desktop->getDocumentPlane()->removeView(b);
}

TEST_F(WindowTest, ServicesDriveTheWindow)
{
    LogWindow* window = make("w");
    UWindowServices* services = nullptr;
    int32 before = window->getRefCount();
    // The query adds a reference that the caller must give back. After release() the services
    // pointer remains usable here only because the fixture still holds the window.
    ASSERT_EQ(window->queryInterface(UWindowServices::iid.bytes(), reinterpret_cast<void**>(&services)), kResultOk);
    EXPECT_EQ(services, window->getServices());
    EXPECT_EQ(window->getRefCount(), before + 1);
    EXPECT_EQ(UWindow::fromServices(services), window);
    services->release();
    EXPECT_EQ(window->getRefCount(), before);

    EXPECT_STREQ(services->getTitle(), "w");
    services->setTitle("renamed");
    EXPECT_TRUE(window->hasTitle("renamed"));
    services->show(true);
    EXPECT_TRUE(window->isVisible());
    services->show(false);
    EXPECT_FALSE(window->isVisible());

    // A window, found behind another window's services, takes this one as its child; other objects do not.
    LogWindow* parent = make("parent");
    EXPECT_EQ(services->attachToParent(parent->getServices()), kResultOk);
    EXPECT_EQ(window->getParentWindow(), parent);
    CmRef<CmObject> plain = CmRef<CmObject>::adopt(new CmObject());
    // A failed attachment must leave the existing parent in place instead of first detaching the
    // window.
    EXPECT_EQ(services->attachToParent(plain.get()), kResultFalse);
    EXPECT_EQ(window->getParentWindow(), parent);

    // The front of its plane.
    UWindowPlane* plane = controller()->getDesktop()->getDocumentPlane();
    plane->addView(window);
    // Views added later lie in front, so parent covers window at this point and bringToFront() has
    // something to change.
    plane->addView(parent);
    EXPECT_EQ(services->bringToFront(), kResultOk);
    EXPECT_EQ(plane->getFrontWindow(), window);
    EXPECT_EQ(parent->getServices()->bringToFront(), kResultOk);
    EXPECT_EQ(plane->getFrontWindow(), parent);
    plane->removeView(window);
    plane->removeView(parent);
    // Off the plane there is no order to change, so the call reports kResultFalse.
    EXPECT_EQ(services->bringToFront(), kResultFalse);

    // Values of the controller by name.
    EXPECT_EQ(services->getControllerValue("level"), nullptr);
    CmRef<ValueController> values = CmRef<ValueController>::adopt(new ValueController());
    window->setController(values.get());
    // The value comes back with a reference of its own, which is released below. Without a
    // controller, or for a name it does not know, the result is null and there is nothing to
    // release.
    FInterface* level = services->getControllerValue("level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(UValue::fromInterface(level), values->level.get());
    level->release();
    EXPECT_EQ(services->getControllerValue("other"), nullptr);
    window->setController(nullptr);
}

TEST_F(WindowTest, ListenersHearOfTheCloseOnce)
{
    LogWindow* window = make("w");
    // The listeners live on the stack while the fixture's window outlives them. The window keeps
    // no pointer to them past the close, because closing empties its list.
    LogListener first(&log), second(&log);
    UWindowServices* services = window->getServices();
    EXPECT_EQ(services->addListener(&first), kResultOk);
    // The second registration is ignored: the log below holds one "closed:w", not two.
    services->addListener(&first);
    services->addListener(&second);
    services->removeListener(&second);
    EXPECT_EQ(services->addListener(nullptr), kInvalidArgument);

    // A refused close tells nobody.
    auto controller = makeController("c");
    window->setController(controller);
    controller->answers["MsgCloseRequest"] = -1;
    EXPECT_EQ(services->close(), kResultFalse);
    EXPECT_EQ(log, (Log{"request:w", "c:MsgCloseRequest(w)"}));

    log.clear();
    controller->answers.clear();
    EXPECT_EQ(services->close(), kResultOk);
    EXPECT_EQ(log, (Log{"request:w", "c:MsgCloseRequest(w)", "close:w", "closed:w"}));
    log.clear();
    // close() runs again in full, but no "closed:w" follows it.
    window->close();
    EXPECT_EQ(log, (Log{"close:w"})) << "the list was emptied";
    window->setController(nullptr);
}

// Many listeners coming, leaving (every other, from the back) and coming again: the close tells those
// that stay once each, in the order they came, and no add or removal searches the others.
TEST_F(WindowTest, ListenersComeAndGoWithoutASearchOverTheOthers)
{
    struct CountedListener : UWindowListener
    {
        void CM_COMCALL windowClosed(UWindowServices*) override { told->push_back(id); }
        int32 id = 0;
        std::vector<int32>* told = nullptr;
    };
    // n must be even. With n = 4 the loop removes 3 and 1, then 3 comes back at the end, giving 0,
    // 2, 3. With n = 5 it would remove 4, 2 and 0, and the expected list would no longer fit.
    auto work = [this](int32_t n) {
        LogWindow* window = make("w");
        // Sized once and never grown, so the addresses given to the window stay valid until the
        // close has emptied its list.
        std::vector<CountedListener> listeners(static_cast<size_t>(n));
        std::vector<int32> told;
        // Taken after the window is made, so the difference covers only the listener calls and the
        // close.
        const int64_t before = cmElementVisits();
        for (int32 i = 0; i < n; ++i) {
            listeners[size_t(i)].id = i;
            listeners[size_t(i)].told = &told;
            window->addListener(&listeners[size_t(i)]);
            window->addListener(&listeners[size_t(i)]); // once only
        }
        for (int32 i = n - 1; i >= 0; i -= 2)
            window->removeListener(&listeners[size_t(i)]);
        // Removing an absent listener must do nothing, and must not need a search to find that
        // out.
        window->removeListener(&listeners[size_t(n - 1)]); // gone already
        window->addListener(&listeners[size_t(n - 1)]);    // comes again, last
        window->close();
        const int64_t visits = cmElementVisits() - before;
        std::vector<int32> expected;
        for (int32 i = 0; i < n; i += 2)
            expected.push_back(i);
        expected.push_back(n - 1);
        EXPECT_EQ(told, expected);
        return visits;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

TEST_F(WindowTest, MenuBarsAndWindowMenuEntries)
{
    LogWindow* parent = make("parent");
    LogWindow* child = make("child");
    CmRef<LogMenuBar> bar = CmRef<LogMenuBar>::adopt(new LogMenuBar(&log));
    CmRef<LogMenuBar> other = CmRef<LogMenuBar>::adopt(new LogMenuBar(&log));
    // The later checks compare with this starting count, so they hold whatever references the bar
    // already has.
    int32 references = bar->getRefCount();
    parent->setMenuBar(bar.get());
    EXPECT_EQ(parent->getMenuBar(), bar.get());
    EXPECT_EQ(bar->getRefCount(), references + 1);
    EXPECT_EQ(bar->getWindow(), parent);

    // In the hidden-frame mode a child's entry lives in its parent's own menu bar.
    parent->addChildWindow(child);
    // The entry is retitled after the change, so the log shows the new title, and the later
    // removal does too.
    child->setTitle("renamed");
    parent->removeChildWindow(child);
    EXPECT_EQ(log, (Log{"attach:parent", "add:child", "retitle:renamed", "remove:renamed"}));

    // A new bar replaces the old one, which is detached and released.
    log.clear();
    // The old bar is detached before the new one is attached, and the window gives back the
    // reference it held on it.
    parent->setMenuBar(other.get());
    EXPECT_EQ(bar->getRefCount(), references);
    EXPECT_EQ(log, (Log{"detach", "attach:parent"}));
    log.clear();
    parent->setMenuBar(nullptr);
    EXPECT_EQ(log, (Log{"detach"}));
    EXPECT_EQ(parent->getMenuBar(), nullptr);
}

TEST_F(WindowTest, TheControllersStateTravelsWithTheWindowsAttributes)
{
    auto keeper = cmNew<ZoomController>(4);
    auto plain = cmNew<ValueController>();
    struct Case
    {
        const char* what;
        CmObject* storer;
        // The reader starts at 1 and takes 4 only if "Zoom" was stored. In the other two cases the
        // key is absent, so it keeps 1, and both storing and restoring the window still succeed.
        int32 zoomAfter; // of a new zoom controller (1) that restores
    } const cases[] = {
        {"a controller with an archiver", keeper.get(), 4},
        {"a controller without one", plain.get(), 1},
        {"no controller", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWindow* source = make("source");
        source->setController(c.storer);
        auto archive = cmNew<FAttributes>();
        ASSERT_TRUE(source->storeAttributes(*archive));
        EXPECT_NE(nullptr, archive->findMember("Position")) << "the window's own keys stay";

        LogWindow* target = make("target");
        auto reader = cmNew<ZoomController>(1);
        target->setController(reader.get());
        ASSERT_TRUE(target->restoreAttributes(*archive));
        EXPECT_EQ(c.zoomAfter, reader->zoom);
        target->setController(nullptr);
        source->setController(nullptr);
    }
}
