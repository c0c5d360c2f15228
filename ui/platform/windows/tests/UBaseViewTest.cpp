// Base views moving between the view tree, document windows, panels, popups and non-modal dialogs, the
// stored kind and the settings names, the "Always on Top" entry of their context menus, the views
// speaking for their windows; the window controller's named values driving a window.
#include "app/UContextMenu.h"
#include "app/tests/NativePopupSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/handlers/FController.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/UCompositeRegion.h"
#include "ui/platform/windows/UWindowController.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace ubaseviewtest {

// A controller that logs the messages it gets.
class PaneController : public FController
{
    // The class name given here matters: a plain base view takes "PaneController" as its settings
    // name in the first test.
    CM_CLASS_UNREGISTERED(PaneController, FController)
public:
    CmObject* getObjectByName(const char*) override { return nullptr; }
    // Every message is logged, a nameless one as an empty text, but only "ContextMenu" gets the
    // configurable answer. The others get 0, so the sender carries on as if nobody had handled
    // them.
    int32 handleMessage(FMessage& message) override
    {
        log.push_back(message.getName() ? message.getName() : "");
        if (message.isNamed("Windowized"))
            windowized = message.getObject("Window");
        if (message.isNamed("ContextMenu")) {
            UContextMenu* menu = cmCast<UContextMenu>(message.getObject("ContextMenu"));
            itemsSeen = menu ? menu->getItemCount() : -1;
            return contextAnswer;
        }
        return 0;
    }
    std::vector<std::string> log;
    // Kept without a reference and only compared with the window the test expects, never called
    // through.
    CmObject* windowized = nullptr;
    int32 contextAnswer = 0;
    // The start value -1 means the controller was not asked about a menu. A menu that arrives
    // empty gives 0, so the two cases can be told apart.
    int32 itemsSeen = -1;
};

// A real subclass of the base view, needed because a subclass takes its settings name from its own
// class while a plain base view takes its controller's.
class EditorPane : public UBaseView
{
    CM_CLASS_UNREGISTERED(EditorPane, UBaseView)
public:
    EditorPane() : UBaseView(URect(0, 0, 200, 100), UWindow::kSystemMenu | UWindow::kSizable, "Editor") {}
};

class BaseViewTest : public uctest::ControllerFixture
{
protected:
    // Reads the kind straight from the settings, past the view, so that a test sees what was
    // really stored. A missing group gives -1, which differs from every kind the tests store.
    static int32 storedState(const char* name)
    {
        FDefaults* group = FDefaultPool::instance()->getDefaults(name, 0, false);
        int32 state = -1;
        if (group)
            group->getInt("State", &state);
        return state;
    }
    // The screen position of the client area's top left corner, without the title bar and border
    // that the window's outer rectangle would include.
    static UPoint clientOrigin(UWindow* window)
    {
        POINT p = {0, 0};
        ClientToScreen(window->getWindowHandle(), &p);
        return UPoint(p.x, p.y);
    }
};

// The plain view has its name as soon as the controller is set, whereas the subclass stays
// nameless until storeState runs. The unforced store of 1 must fail and leave the 2 written just
// before.
TEST_F(BaseViewTest, SettingsNamesComeFromTheSubclassOrThePlainViewsController)
{
    auto plain = CmRef<UBaseView>::adopt(new UBaseView(URect(0, 0, 10, 10), 0, "plain"));
    auto controllerObject = CmRef<PaneController>::adopt(new PaneController());
    plain->setController(controllerObject.get());
    EXPECT_STREQ("PaneController", plain->getSettingsName().text());

    auto pane = CmRef<EditorPane>::adopt(new EditorPane());
    pane->setController(controllerObject.get());
    EXPECT_TRUE(pane->getSettingsName().isEmpty()) << "a subclass is named when it stores";
    EXPECT_TRUE(pane->storeState(2, true));
    EXPECT_STREQ("EditorPane", pane->getSettingsName().text());
    EXPECT_EQ(2, storedState("EditorPane"));
    EXPECT_FALSE(pane->storeState(1, false)) << "an existing entry is kept unless forced";
    EXPECT_EQ(2, storedState("EditorPane"));
}

TEST_F(BaseViewTest, TheStoredKindComesBackAndTheMenuEntrySwitchesBetweenPanelAndDocument)
{
    auto controllerObject = CmRef<PaneController>::adopt(new PaneController());
    auto pane = CmRef<EditorPane>::adopt(new EditorPane());
    pane->setController(controllerObject.get());
    // The store is forced, so an entry that already exists under this name cannot decide which
    // window comes back.
    ASSERT_TRUE(pane->storeState(UBaseView::kPanel, true));

    UWindow* panel = pane->setWindowState(UBaseView::kStoredKind, false, true);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isTypeOf("UPanel"));
    EXPECT_EQ(UBaseView::kPanel, pane->getWindowKind());
    EXPECT_EQ(1u, pane->getMenuFlags() & 1);
    EXPECT_EQ(panel, pane->getOwnWindow());
    EXPECT_EQ(controllerObject.get(), panel->getController());
    EXPECT_EQ(panel, controllerObject->windowized);
    EXPECT_STREQ("Editor", panel->getTitle().text());
    // The native handle is kept because the switch below closes the panel, after which only
    // IsWindow on the old handle can still be asked.
    HWND panelHandle = panel->getWindowHandle();

    // The same message a chosen menu entry sends, built by hand so that no popup has to be opened.
    // The answer 1 says the view took it.
    FMessage select("MenuSelect");
    select.setInt("Tag", UBaseView::kAlwaysOnTopTag);
    EXPECT_EQ(1, pane->handleMessage(select));
    UWindow* document = pane->getOwnWindow();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->isTypeOf("UDocWindow"));
    EXPECT_FALSE(IsWindow(panelHandle)) << "the panel was closed";
    EXPECT_EQ(UBaseView::kDocument, pane->getWindowKind());
    EXPECT_EQ(UBaseView::kDocument, storedState("EditorPane"));

    // A foreign tag must be passed on with 0 and must leave the window as it is, or the view would
    // swallow the commands of other menu entries.
    FMessage other("MenuSelect");
    other.setInt("Tag", 5);
    EXPECT_EQ(0, pane->handleMessage(other));
    EXPECT_EQ(document, pane->getOwnWindow());

    HWND documentHandle = document->getWindowHandle();
    // The view had no parent before it got a window, so leaving the window leaves it without one.
    pane->setWindowState(UBaseView::kInViewTree, false, false);
    EXPECT_EQ(UBaseView::kInViewTree, pane->getWindowKind());
    EXPECT_EQ(nullptr, pane->getParent());
    EXPECT_FALSE(IsWindow(documentHandle));
}

// Takes each kind through the same round: placed directly, placed again from the stored kind, then
// taken out. The stored entry has to survive the last step, since it decides where the view opens
// next time.
TEST_F(BaseViewTest, EveryKindMakesItsWindowIsStoredComesBackAndClosesOnTheWayOut)
{
    struct Case
    {
        int32 kind;
        const char* type;
    };
    const Case cases[] = {
        {UBaseView::kDocument, "UDocWindow"},
        {UBaseView::kPanel, "UPanel"},
        {UBaseView::kPopup, "UPopupWindow"},
        {UBaseView::kDialog, "UDialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto controllerObject = CmRef<PaneController>::adopt(new PaneController());
        auto pane = CmRef<EditorPane>::adopt(new EditorPane());
        pane->setController(controllerObject.get());
        // All four kinds share one settings entry. Each pass first writes its own kind to it, so
        // the stored kind read later cannot be the one of the pass before.
        pane->setSettingsName("BaseViewKinds");
        pane->setHelpTopic("kinds");

        UWindow* window = pane->setWindowState(c.kind, true, true);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isTypeOf(c.type));
        EXPECT_EQ(c.kind, pane->getWindowKind());
        EXPECT_EQ(c.kind, storedState("BaseViewKinds"));
        EXPECT_EQ(window, pane->getOwnWindow());
        EXPECT_EQ(window, controllerObject->windowized);
        EXPECT_EQ(controllerObject.get(), window->getController());
        EXPECT_STREQ("Editor", window->getTitle().text());
        EXPECT_STREQ("kinds", window->getHelpTopic().text());
        EXPECT_TRUE(IsWindowVisible(window->getWindowHandle()));
        HWND first = window->getWindowHandle();

        // The stored kind makes a new window of the same kind; the old one is closed.
        UWindow* again = pane->setWindowState(UBaseView::kStoredKind, false, true);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->isTypeOf(c.type));
        EXPECT_FALSE(IsWindow(first));
        EXPECT_EQ(c.kind, pane->getWindowKind());

        HWND second = again->getWindowHandle();
        // On the way out the call answers the window the view has just left. Only the pointer is
        // compared; that the window is closed is checked through the handle saved above.
        EXPECT_EQ(again, pane->setWindowState(UBaseView::kInViewTree, false, false));
        EXPECT_FALSE(IsWindow(second));
        EXPECT_EQ(UBaseView::kInViewTree, pane->getWindowKind());
        EXPECT_EQ(nullptr, pane->getParent());
        EXPECT_EQ(c.kind, storedState("BaseViewKinds")) << "leaving a window keeps the stored kind";
    }
}

// Checks three things together: whether the entry is added, whether the controller is asked, and
// which of the two decides the answer.
TEST_F(BaseViewTest, TheContextMenuOffersAlwaysOnTopOnlyToViewsPlacedByTheirStoredKind)
{
    struct Case
    {
        const char* name;
        bool byStoredKind;
        int32 kind;
        bool ownController; // else the view's controller is its window's, which is not asked
        // A non-zero controller answer is passed on unchanged. With 0 the view answers 2 when it
        // added its entry and 0 when it did not, so the first row goes from 0 to 2 and the fifth
        // stays at 0.
        int32 controllerAnswer;
        int32 answer;
        int32 items;
        bool checked;
    };
    const Case cases[] = {
        {"stored panel: checked entry", true, UBaseView::kPanel, true, 0, 2, 1, true},
        {"stored document window: entry without check mark", true, UBaseView::kDocument, true, 0, 2, 1, false},
        {"the controller's non-zero answer holds", true, UBaseView::kPanel, true, 1, 1, 1, true},
        {"the window's own controller is not asked", true, UBaseView::kPanel, false, 1, 2, 1, true},
        {"placed directly: no entry", false, UBaseView::kPanel, true, 0, 0, 0, false},
        {"placed directly: the controller cancels", false, UBaseView::kDocument, true, -1, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto windowController = CmRef<PaneController>::adopt(new PaneController());
        auto paneController = CmRef<PaneController>::adopt(new PaneController());
        auto pane = CmRef<EditorPane>::adopt(new EditorPane());
        // Set before the window is made, because the new window takes over the view's controller.
        // The rows with ownController then give the view another one, so that view and window
        // differ.
        pane->setController(windowController.get());
        pane->setSettingsName("BaseViewContextMenu");
        ASSERT_TRUE(pane->storeState(c.kind, true));
        UWindow* window = pane->setWindowState(c.byStoredKind ? UBaseView::kStoredKind : c.kind, false, false);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(windowController.get(), window->getController());
        // The prepared answer goes to the controller the row is about. In the fourth row that is
        // the window's, and its 1 must not show up: the expected answer is 2.
        PaneController* asked = c.ownController ? paneController.get() : windowController.get();
        asked->contextAnswer = c.controllerAnswer;
        if (c.ownController)
            pane->setController(paneController.get());

        auto menu = CmRef<UContextMenu>::adopt(new UContextMenu("Popup Menu", window));
        FMessage message("ContextMenu");
        message.setObject("ContextMenu", menu.get(), false);
        message.setObject("BaseView", pane.get(), false);
        EXPECT_EQ(c.answer, pane->handleMessage(message));
        ASSERT_EQ(c.items, menu->getItemCount());
        // The controller sees the menu with the entry already in it, so one item is expected there
        // as well. For a controller that must not be asked, itemsSeen still has its start value
        // -1.
        EXPECT_EQ(c.ownController ? c.items : -1, asked->itemsSeen) << "the entry comes before the controller";
        if (c.items == 1) {
            UMenuItem* item = menu->getItem(0);
            EXPECT_STREQ("Always on Top", item->getTitle().text());
            EXPECT_EQ(UBaseView::kAlwaysOnTopTag, item->getTag());
            EXPECT_EQ(pane.get(), item->getTarget());
            EXPECT_EQ(c.checked, item->isChecked());
        }
        pane->setWindowState(UBaseView::kInViewTree, false, false);

        // Out of the window the view offers nothing, whatever its flags.
        auto outside = CmRef<UContextMenu>::adopt(new UContextMenu());
        // The same message is sent again with only the menu exchanged, so the missing window is
        // what makes the difference.
        message.setObject("ContextMenu", outside.get(), false);
        pane->handleMessage(message);
        EXPECT_EQ(0, outside->getItemCount());
    }
}

// Runs the whole way through a real popup: the menu is shown, the entry is picked by its title,
// and the view changes its window and stores the new kind.
TEST_F(BaseViewTest, ChoosingAlwaysOnTopFromTheWindowsMenuSwitchesPanelAndDocumentWindow)
{
    // The person picks "Always on Top" from each popup.
    popuptest::PopupAnswer popups([](HMENU menu) { return popuptest::commandTitled(menu, "Always on Top"); });
    auto pane = CmRef<EditorPane>::adopt(new EditorPane());
    pane->setSettingsName("BaseViewMenuSwitch");
    ASSERT_TRUE(pane->storeState(UBaseView::kPanel, true));
    UWindow* panel = pane->setWindowState(UBaseView::kStoredKind, false, true);
    ASSERT_NE(panel, nullptr);
    HWND panelHandle = panel->getWindowHandle();

    struct Step
    {
        // The popup's text as it is before the switch, while type and kind are those after it. The
        // panel therefore shows the check mark and turns into a document window, and the second
        // step goes back.
        const char* shown;
        const char* type;
        int32 kind;
    };
    const Step steps[] = {
        {"Always on Top (checked)", "UDocWindow", UBaseView::kDocument},
        {"Always on Top", "UPanel", UBaseView::kPanel},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.type);
        // Asked for again in each step, because the step before closed the window the view had.
        UWindow* window = pane->getOwnWindow();
        ASSERT_NE(window, nullptr);
        UContextMenu menu("Popup Menu", window);
        EXPECT_TRUE(menu.show(pane.get(), false));
        EXPECT_EQ(std::vector<std::string>{step.shown}, popups.texts);
        ASSERT_NE(pane->getOwnWindow(), nullptr);
        EXPECT_TRUE(pane->getOwnWindow()->isTypeOf(step.type));
        EXPECT_EQ(step.kind, pane->getWindowKind());
        EXPECT_EQ(step.kind, storedState("BaseViewMenuSwitch"));
    }
    EXPECT_FALSE(IsWindow(panelHandle));
    pane->setWindowState(UBaseView::kInViewTree, false, false);
}

// Follows a shape from the skin text through the template to the native window region, first for
// templates that name a shape and then for those with only a background bitmap.
TEST_F(BaseViewTest, TheSkinTemplatesShapeOutlinesTheWindowTheViewSpeaksFor)
{
    auto files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
    // A 40 by 30 bitmap whose top left 5 by 5 pixels have the mask colour: pixel (4, 4) is
    // transparent, pixel (5, 4) is not.
    files->files["img\\outline.bmp"] = bmpFile(40, 30, [](int32 x, int32 y) { return x < 5 && y < 5 ? 0xFF00FFu : 0x204020u; });
    CmRef<UIDescription> skin = readSkinDescription(
        "<skin><resources><bitmap name=\"outline\" path=\"img/outline.bmp\" mask=\"#FF00FF\"/>"
        "<shape name=\"rounded\"><area bitmap=\"outline\"/></shape></resources>"
        "<templates><template name=\"shaped\" shape=\"rounded\"/><template name=\"plain\"/>"
        "<template name=\"unknown shape\" shape=\"nothing\"/>"
        "<template name=\"backed\" background=\"outline\"/>"
        "<template name=\"backed and shaped\" background=\"outline\" shape=\"rounded\"/></templates></skin>",
        files.get());
    UIWizard* wizard = UIWizard::getInstance();
    // Holds a reference to the description in use, so that it outlives its replacement and can be
    // put back at the end of the test.
    CmRef<UIDescription> previous(wizard->peekDescription());
    wizard->setDescription(skin.get());
    UWindowShape* rounded = skin->getShape("rounded");
    ASSERT_NE(rounded, nullptr);

    struct Case
    {
        const char* templateName;
        UWindowShape* shape;
    };
    // Only the first template leads to a shape. One without a shape, one naming an unknown shape
    // and a template that does not exist all have to give null and an ordinary rectangular window.
    const Case cases[] = {{"shaped", rounded}, {"plain", nullptr}, {"unknown shape", nullptr}, {"missing", nullptr},
                          {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        auto pane = CmRef<EditorPane>::adopt(new EditorPane());
        pane->setSettingsName("BaseViewShape");
        pane->setTemplateName(c.templateName);
        EXPECT_EQ(c.shape, pane->getTemplateShape());
        UWindow* window = pane->setWindowState(UBaseView::kDocument, true, true);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(c.shape, window->getWindowShape());
        // GetWindowRgn copies into a region the caller has already made, hence the empty one. It
        // returns ERROR for a window without a region, and the copy remains the test's to delete.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(c.shape != nullptr, GetWindowRgn(window->getWindowHandle(), region) != ERROR);
        DeleteObject(region);

        // A second base view in the window leaves the outline alone.
        auto inner = CmRef<EditorPane>::adopt(new EditorPane());
        // The window takes over one reference with addView. The extra one is for it, so that the
        // test's own reference stays valid.
        inner->incRef();
        window->addView(inner.get());
        EXPECT_EQ(c.shape, window->getWindowShape());
        pane->setWindowState(UBaseView::kInViewTree, false, false);
    }
    // A background bitmap with a transparent colour outlines the windows of a template without a shape;
    // the template keeps the outline for every view built from it.
    {
        auto backed = CmRef<UView>::adopt(wizard->createView("backed", nullptr, nullptr));
        // The type is checked before the cast below, since createView returns a plain UView.
        ASSERT_TRUE(backed && backed->isTypeOf("UBaseView"));
        UBaseView* root = static_cast<UBaseView*>(backed.get());
        UWindowShape* outline = root->getTemplateShape();
        ASSERT_NE(outline, nullptr);
        EXPECT_NE(outline, rounded);
        // Two views built from one template must get the very same outline object, which shows
        // that it is made once and kept with the template.
        auto again = CmRef<UView>::adopt(wizard->createView("backed", nullptr, nullptr));
        EXPECT_EQ(outline, static_cast<UBaseView*>(again.get())->getTemplateShape());
        root->setSettingsName("BaseViewShape");
        UWindow* window = root->setWindowState(UBaseView::kDocument, true, true);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(outline, window->getWindowShape());
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(ERROR, GetWindowRgn(window->getWindowHandle(), region));
        DeleteObject(region);
        root->setWindowState(UBaseView::kInViewTree, false, false);

        // With both a background and a shape in the template, the named shape wins and the
        // bitmap's outline is not used.
        auto shaped = CmRef<UView>::adopt(wizard->createView("backed and shaped", nullptr, nullptr));
        EXPECT_EQ(rounded, static_cast<UBaseView*>(shaped.get())->getTemplateShape()) << "the shape resource first";
    }
    // Without a skin there is no template.
    wizard->setDescription(nullptr);
    auto pane = CmRef<EditorPane>::adopt(new EditorPane());
    pane->setTemplateName("shaped");
    EXPECT_EQ(nullptr, pane->getTemplateShape());
    // The wizard is shared by the whole program, so later tests would run without a skin if the
    // description were not put back.
    wizard->setDescription(previous.get());
}

TEST_F(BaseViewTest, MovingIntoANewWindowClosesTheOldAndKeepsTheScreenPositionUnlessCentred)
{
    auto pane = CmRef<EditorPane>::adopt(new EditorPane());
    pane->setSettingsName("BaseViewMoveTest");
    UWindow* first = pane->setWindowState(UBaseView::kDocument, false, true);
    ASSERT_NE(first, nullptr);
    pane->setPosition(UPoint(120, 130));
    // Read after setPosition, so it is the place the view has on the screen at the moment of the
    // change, which the second window has to take over.
    UPoint before = clientOrigin(first);
    HWND firstHandle = first->getWindowHandle();

    UWindow* second = pane->setWindowState(UBaseView::kDocument, false, true);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(firstHandle));
    EXPECT_NE(firstHandle, second->getWindowHandle());
    UPoint position;
    second->getPosition(position);
    EXPECT_EQ(before, position) << "the new window's corner is where the view was on the screen";
    // The position has passed to the window, so the view itself starts at 0 inside it.
    EXPECT_EQ(0, pane->getFrame().left);
    EXPECT_EQ(UView::kAttachAll, pane->getAttach());

    UWindow* popup = pane->setWindowState(UBaseView::kPopup, false, true);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isTypeOf("UPopupWindow"));
    EXPECT_EQ(UBaseView::kPopup, pane->getWindowKind());
    pane->setWindowState(UBaseView::kInViewTree, false, false);
}

// A view in an ordinary parent has no window to leave: asking for the view tree resets its kind,
// answers null and keeps the parent, unlike leaving a window, which ends with no parent.
TEST_F(BaseViewTest, OutsideAWindowOnlyTheKindChangesAndUnknownKindsMakeNoWindow)
{
    auto holder = CmRef<UView>::adopt(new UView(URect(0, 0, 300, 300)));
    auto pane = CmRef<EditorPane>::adopt(new EditorPane());
    pane->setSettingsName("BaseViewUnknownKind");
    // The holder takes over this reference when the view is added; the test keeps its own.
    pane->incRef();
    holder->addView(pane.get());
    pane->setWindowKind(UBaseView::kDocument);
    EXPECT_EQ(nullptr, pane->setWindowState(UBaseView::kInViewTree, false, false));
    EXPECT_EQ(UBaseView::kInViewTree, pane->getWindowKind());
    EXPECT_EQ(holder.get(), pane->getParent());

    auto loose = CmRef<EditorPane>::adopt(new EditorPane());
    loose->setSettingsName("BaseViewUnknownKind");
    // 9 is none of the kinds. No window is made and the view gets no parent, yet the number is
    // kept as its kind.
    EXPECT_EQ(nullptr, loose->setWindowState(9, false, true));
    EXPECT_EQ(9, loose->getWindowKind());
    EXPECT_EQ(nullptr, loose->getParent());
}

// While the view is alone in its window, title, size and help topic go through to the window. With
// a second view beside it the same calls change only the view.
TEST_F(BaseViewTest, TheOnlyViewSpeaksForItsWindow)
{
    auto pane = CmRef<EditorPane>::adopt(new EditorPane());
    pane->setSettingsName("BaseViewOnlyView");
    UWindow* window = pane->setWindowState(UBaseView::kDocument, true, true);
    ASSERT_NE(window, nullptr);
    pane->setTitle("Renamed");
    EXPECT_STREQ("Renamed", window->getTitle().text());
    pane->setWindowSize(UPoint(260, 140));
    UPoint size;
    window->getWindowSize(size);
    EXPECT_EQ(UPoint(260, 140), size);
    pane->getWindowSize(size);
    EXPECT_EQ(UPoint(260, 140), size);
    pane->setHelpTopic("editing");
    EXPECT_STREQ("editing", window->getHelpTopic().text());

    // A second view in the window: the base view no longer speaks for it.
    window->addView(new UView(URect(0, 0, 5, 5)));
    // Every forwarding call depends on this answer. Once it is null, the title stays "Renamed" and
    // the window stays 260 by 140 although the view is set to 50 by 40.
    EXPECT_EQ(nullptr, pane->getOwnWindow());
    pane->setTitle("Inner");
    EXPECT_STREQ("Renamed", window->getTitle().text());
    pane->setWindowSize(UPoint(50, 40));
    window->getWindowSize(size);
    EXPECT_EQ(UPoint(260, 140), size);
    EXPECT_EQ(50, pane->getWidth());
    CmRef<UWindow> held(window); // closing gives back the view's reference
    // Closing still works for a view that no longer speaks for its window. The window object lives
    // on through the held reference, so its cleared handle can be checked.
    pane->closeWindow();
    EXPECT_EQ(nullptr, held->getWindowHandle());
}

TEST_F(BaseViewTest, AWindowClosedByItsCloseRequestGivesBackTheViewsReference)
{
    // However the window closes, the view and the window must not keep each other alive.
    auto pane = CmRef<EditorPane>::adopt(new EditorPane());
    pane->setSettingsName("BaseViewClosedByRequest");
    CmRef<UWindow> window(pane->setWindowState(UBaseView::kDocument, true, true));
    ASSERT_NE(nullptr, window.get());
    EXPECT_EQ(2, window->getRefCount()); // the view's and this test's
    // The window is closed through its own request and not through the view, and the view must
    // still let go: the count falls from 2 to 1, the test's reference.
    EXPECT_TRUE(window->requestClose());
    EXPECT_EQ(1, window->getRefCount());
    EXPECT_EQ(nullptr, window->getWindowHandle());
}

//------------------------------------------------------------------------------------------------------------
// Window controller
//------------------------------------------------------------------------------------------------------------

// A window controller that knows its window.
class KnownWindowController : public UWindowController
{
    CM_CLASS_UNREGISTERED(KnownWindowController, UWindowController)
public:
    // The plain controller finds no window in these tests, so this one is simply told which to
    // drive. The pointer holds no reference; the test's own reference keeps the window alive.
    UWindow* getWindow() override { return window; }
    UWindow* window = nullptr;
};

class WindowControllerTest : public uctest::ControllerFixture
{
protected:
    // Value changes reach the window through posted messages. Without this call after setValue,
    // the checks would look at a window that has not yet heard of the change.
    static void deliver() { UController::deliverPosted(); }
};

TEST_F(WindowControllerTest, NamesGiveTheFiveValuesExactly)
{
    auto controllerObject = CmRef<UWindowController>::adopt(new UWindowController());
    const char* names[] = {"window.minimize", "window.maximize", "window.close", "window.title", "window.opacity"};
    std::vector<CmObject*> values;
    for (const char* name : names) {
        CmObject* value = controllerObject->getObjectByName(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_TRUE(value->isTypeOf("UValue")) << name;
        values.push_back(value);
    }
    EXPECT_TRUE(values[3]->isTypeOf("UStringValue"));
    // The position in the list of names decides the type: index 3 is the title and index 4 the
    // opacity, a whole number up to 100 that starts at 0.
    EXPECT_EQ(100, static_cast<UIntValue*>(values[4])->getMax());
    EXPECT_EQ(0, static_cast<UIntValue*>(values[4])->getValue());
    // Names are compared exactly: another case, a mere prefix or a trailing blank finds nothing.
    for (const char* other : {"Window.minimize", "window", "", "window.opacity "})
        EXPECT_EQ(nullptr, controllerObject->getObjectByName(other)) << other;
    EXPECT_EQ(nullptr, controllerObject->getWindow()) << "no window without key";
}

TEST_F(WindowControllerTest, ValueChangesDriveTheWindowAsItsStyleAllows)
{
    struct Case
    {
        const char* name;
        uint32 style;
        const char* value;
        int32 set;
        // The value read back after delivery. It differs from the value set only where the
        // window's style refuses the change: maximize is set to 1 without the flag and returns to
        // 0.
        int32 valueAfter;
        bool minimized, maximized, closed;
    };
    const uint32 all = UWindow::kSystemMenu | UWindow::kMinimizable | UWindow::kMaximizable | UWindow::kSizable;
    // Minimize and close are expected to do nothing at 1, as they act on the way back to 0, which
    // the next test covers. Maximize acts at 1 directly.
    const Case cases[] = {
        {"minimize set to 1 does nothing", all, "window.minimize", 1, 1, false, false, false},
        {"maximize without the flag snaps back", UWindow::kSystemMenu, "window.maximize", 1, 0, false, false, false},
        {"maximize with the flag", all, "window.maximize", 1, 1, false, true, false},
        {"close set to 1 does nothing", all, "window.close", 1, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(60, 60, 300, 200), c.style, "driven"));
        window->show();
        auto controllerObject = CmRef<KnownWindowController>::adopt(new KnownWindowController());
        controllerObject->window = window.get();
        UValue* value = static_cast<UValue*>(controllerObject->getObjectByName(c.value));
        value->setValue(c.set);
        deliver();
        EXPECT_EQ(c.valueAfter, value->getValue());
        EXPECT_EQ(c.minimized, window->isMinimized());
        EXPECT_EQ(c.maximized, window->isMaximized());
        // A closed window is recognised by its missing native handle; the object itself is still
        // held by the test.
        EXPECT_EQ(c.closed, window->getWindowHandle() == nullptr);
        window->close();
    }
}

TEST_F(WindowControllerTest, SettingBackToZeroMinimisesOrClosesAndOpacityFollowsItsFlag)
{
    const uint32 style = UWindow::kSystemMenu | UWindow::kMinimizable | UWindow::kOpacityChangeable;
    // One switch stands for two style flags: the first run allows both minimising and opacity
    // changes, the second has only the system menu and allows neither.
    for (bool minimizable : {true, false}) {
        auto window = CmRef<UDocWindow>::adopt(
            new UDocWindow(URect(60, 60, 300, 200), minimizable ? style : UWindow::kSystemMenu, "driven"));
        window->show();
        auto controllerObject = CmRef<KnownWindowController>::adopt(new KnownWindowController());
        controllerObject->window = window.get();
        UValue* minimize = static_cast<UValue*>(controllerObject->getObjectByName("window.minimize"));
        // The step back to 0 is what minimises, so the value is first raised to 1 and delivered;
        // otherwise there would be no change to send.
        minimize->setValue(1);
        deliver();
        minimize->setValue(0);
        deliver();
        EXPECT_EQ(minimizable, window->isMinimized()) << minimizable;

        UIntValue* opacity = static_cast<UIntValue*>(controllerObject->getObjectByName("window.opacity"));
        opacity->setValue(40);
        deliver();
        // 40 of 100 becomes an opacity of 0.4. Without the flag the window stays fully opaque at
        // 1.0.
        EXPECT_FLOAT_EQ(minimizable ? 0.4f : 1.0f, window->getOpacity()) << minimizable;

        UValue* closeValue = static_cast<UValue*>(controllerObject->getObjectByName("window.close"));
        // Closing takes the same two steps as minimising, and it must work in both runs because
        // both styles have the system menu.
        closeValue->setValue(1);
        deliver();
        closeValue->setValue(0);
        deliver();
        EXPECT_EQ(nullptr, window->getWindowHandle());
    }
}

// Covers the other direction, from the window's messages to the values, and the time before the
// controller knows a window.
TEST_F(WindowControllerTest, WindowMessagesKeepTheValuesInStepAndNoWindowIgnoresChanges)
{
    auto window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(60, 60, 300, 200), UWindow::kSystemMenu, "Title one"));
    auto controllerObject = CmRef<KnownWindowController>::adopt(new KnownWindowController());
    UStringValue* title = static_cast<UStringValue*>(controllerObject->getObjectByName("window.title"));
    UValue* maximize = static_cast<UValue*>(controllerObject->getObjectByName("window.maximize"));

    FMessage titleMessage("MsgWindowTitle");
    // The message counts as handled even without a window; only the title value stays empty.
    EXPECT_EQ(1, controllerObject->handleMessage(titleMessage));
    EXPECT_TRUE(title->getText().isEmpty()) << "no window, no title";
    // The window's style lacks the maximize flag, but the controller does not know the window yet,
    // so nothing puts the 1 back to 0.
    maximize->setValue(1);
    deliver();
    EXPECT_EQ(1, maximize->getValue()) << "without window nothing snaps back";

    controllerObject->window = window.get();
    EXPECT_EQ(1, controllerObject->handleMessage(titleMessage));
    EXPECT_STREQ("Title one", title->getText().text());

    FMessage maximized("MsgWindowMaximized");
    // The value is still 1 from the step above, so the 0 read afterwards can only come from this
    // message.
    maximized.setInt("state", 0);
    EXPECT_EQ(1, controllerObject->handleMessage(maximized));
    EXPECT_EQ(0, maximize->getValue());
    FMessage other("SomethingElse");
    EXPECT_EQ(0, controllerObject->handleMessage(other));
    window->close();
}

} // namespace ubaseviewtest
