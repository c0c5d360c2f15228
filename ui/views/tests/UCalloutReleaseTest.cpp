// Every view and control the skin builder makes outlives its own callouts: built from a skin text into
// a panel whose value's target takes the panel out of its window and releases it on the first change (as
// a panel rebuilt by its controller), each kind goes through the UI's own roads (a press, a release, keys,
// the wheel, gaining and losing the focus, a drop, a menu choice, a timer) while freed memory is filled
// and kept aside: a call through a freed view faults, and a write into one is found afterwards.
#include "app/UContextMenu.h"
#include "app/windows/GWindowsBrowser.h"
#include "app/windows/GWindowsInformer.h"
#include "app/menus/UNativeMenu.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "edit/treeview/GFolderViewer.h"
#include "edit/treeview/tests/TreeViewerTestSupport.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/handlers/UHandlerTable.h"
#include "ui/controls/menus/UComboBox.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValueLinker.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/input/UTimer.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/tests/FullSkinTestSupport.h"
#include "ui/views/tables/UMatrixValue.h"
#include "ui/views/tables/UStringList.h"
#include "ui/views/tests/FreedMemoryWatch.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace callouttest {

// The entries "0" to "9": a range, a list and a text for every kind; it starts at 3.
CmRef<UStringListValue> makeValue()
{
    auto value = cmNew<UStringListValue>();
    for (const char* text : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
        value->addString(text);
    // 3 lies inside the range 0 to 9, so a step up, a step down and the hooks' answer 1 each give
    // a different value.
    value->setValue(3);
    return value;
}

// While armed, the first change it hears takes the panel out of its window and releases it.
class PanelReleaser : public CmObject
{
    CM_CLASS_UNREGISTERED(PanelReleaser, CmObject)
public:
    void update(CmObject*, int32 code) override
    {
        // A change heard while disarmed is ignored, so the tests can set up the value and clean up
        // without losing the panel.
        if (code == 1 && armed)
            releasePanel();
    }
    // Takes the panel out of its window and drops the reference the window held. It can be called
    // again at no cost: the cleanup of a test calls it whether or not a callout has already
    // released the panel.
    void releasePanel()
    {
        if (!panel)
            return;
        UView* going = panel;
        // Cleared before the panel leaves the window. Leaving can take the focus from a field,
        // whose commit changes the value and leads back here; that inner call then finds no panel
        // and returns.
        panel = nullptr;
        if (going->getParent())
            going->getParent()->removeView(going);
        // removeView hands the parent's reference back to its caller, so this release is the one
        // that lets the panel go.
        going->release();
        released = true;
    }
    UView* panel = nullptr; // the panel, in its window
    // Set just around the road under test, so that a release can be put down to that road.
    bool armed = false;
    // Stays true until build() or the test clears it. Cleanup through releasePanel sets it as
    // well, so it must be read before the cleanup.
    bool released = false;
};

// The panel's controller: the objects it names, and the one value under every other name.
class OneValueHandler : public UHandler
{
public:
    // Resolves the names in the skin text. A name without an entry in `named`, such as 'v' or
    // 'choices', gives the shared value, and a null name is looked up as the empty string. An
    // unknown name is therefore never an error here.
    CmObject* getObjectByName(const char* name) override
    {
        auto found = named.find(name ? name : "");
        return found != named.end() ? found->second.get() : value.get();
    }
    // Any message its panel passes on while the releaser is armed rebuilds the panel.
    int32 handleMessage(FMessage&) override
    {
        // Tests that must see the release come from a value change set `releaser` to null, which
        // turns this second road to a release off.
        if (releaser && releaser->armed)
            releaser->releasePanel();
        return 0;
    }
    CmRef<UValue> value;
    // Not owned: the fixture holds the releaser. Null means that messages release nothing.
    PanelReleaser* releaser = nullptr;
    // Entries here take precedence over the shared value; the map holds a reference to each
    // object.
    std::map<std::string, CmRef<CmObject>> named;
};

// Asked for its context menu, it adds an item and then rebuilds the panel around it: the panel leaves
// the window and is released, and this view with it.
class RebuildingOnContextMenu : public UView
{
public:
    RebuildingOnContextMenu(const URect& frame, PanelReleaser* releaser) : UView(frame), releaser(releaser)
    {
        // The context menu key goes to the view with the focus, so views in this part of the tree
        // must be able to take it.
        setFocusable(true);
    }
    int32 handleMessage(FMessage& message) override
    {
        // Other messages keep the behaviour of the base view; the rebuild belongs to the context
        // menu request alone.
        if (!message.isNamed("ContextMenu"))
            return UView::handleMessage(message);
        // The item goes in before the panel is released, so the menu has something to show
        // although its giver is gone by the time it pops up.
        if (UContextMenu* menu = static_cast<UContextMenu*>(message.getObject("ContextMenu")))
            menu->addItem("Rebuild", 1, nullptr);
        // This view may be destroyed when the call returns, so nothing after it may read a member;
        // the method ends with a constant.
        releaser->releasePanel();
        return 0;
    }
    PanelReleaser* releaser;
};

// A dependant or a target that runs its callout once, at the first change it hears.
class OnceOnChange : public CmObject
{
    CM_CLASS_UNREGISTERED(OnceOnChange, CmObject)
public:
    void update(CmObject*, int32 code) override
    {
        // Changes that come before a callout is set, or after it has run, pass without effect. The
        // linker road relies on this while it sets its master.
        if (code != 1 || !call)
            return;
        // The function is moved to the stack because it may release the last reference to this
        // object, and with it the member it would otherwise be running from.
        const std::function<void()> run = std::move(call);
        // A moved-from std::function has an unspecified content, so it is emptied by hand; a
        // change raised from inside the callout then finds nothing to run twice.
        call = nullptr;
        run();
    }
    std::function<void()> call;
};

// A counted handler that runs its callout once and then notes the message under its name.
class NotingHandler : public CmObject, public UHandler
{
    CM_CLASS_UNREGISTERED(NotingHandler, CmObject)
public:
    // The log is not owned and must outlive the handler, which writes to it on each message.
    NotingHandler(const char* name, std::vector<std::string>* log) : name(name), log(log) {}
    // Both counting calls of the handler interface go to the object's own count, so a table or
    // list that retains its entries really keeps this handler alive.
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* getObjectByName(const char*) override { return nullptr; }
    int32 handleMessage(FMessage&) override
    {
        if (call) {
            // As in OnceOnChange, the function runs from the stack, because it takes this handler
            // out of its table or list.
            const std::function<void()> run = std::move(call);
            call = nullptr;
            run();
        }
        // Reads two members after the callout has dropped the handler's entry. If the walker did
        // not hold the handler during the call, this line would read freed memory, which is what
        // the handler roads want to provoke.
        log->push_back(name);
        return 0;
    }
    std::function<void()> call;
    std::string name;
    std::vector<std::string>* log;
};

// A view that takes the focus: where the focus goes when it leaves the panel.
class FocusSink : public UView
{
public:
    explicit FocusSink(const URect& frame) : UView(frame) { setFocusable(true); }
};

// The first view in the tree (the root included) that takes the focus; null when none.
UView* firstFocusable(UView* view)
{
    // The search goes depth first with the parent before its children, so for a panel that takes
    // no focus the answer is the first focusable view in child order.
    if (view->isFocusable())
        return view;
    for (int32 i = 0; i < view->countChildren(); ++i)
        if (UView* found = firstFocusable(view->getChild(i)))
            return found;
    return nullptr;
}

// One element kind the builder makes: its tag (with the class for a "control") and its text, placed at
// (10, 10) of the panel.
struct Kind
{
    // The part before the first space is the tag. "switch pictured" covers the tag "switch", while
    // "control combobox" must also match a registered class in full.
    const char* name;
    const char* element;
    const char* made = nullptr; // the class the builder makes of it, where the row stands for one form
};

// Every view element of the skin language, and every control class registered with the builder.
const Kind kKinds[] = {
    {"view", "<view name='v' size='10,10,80,20'/>"},
    {"align", "<align size='10,10,80,20'><label title='a' size='0,0,40,16'/></align>"},
    {"alternative", "<alternative name='v' size='10,10,80,20'><label title='a' size='0,0,40,16'/></alternative>"},
    {"button", "<button name='v' title='Go' size='10,10,80,20'/>"},
    {"helpbutton", "<helpbutton title='?' size='10,10,22,22'/>"},
    {"switch", "<switch name='v' title='On' size='10,10,80,20'/>"},
    {"checkbox", "<checkbox name='v' title='Check' size='10,10,80,20'/>"},
    {"radiobutton", "<radiobutton name='v' title='A' size='10,10,80,20'/>"},
    {"bitmapradiobutton", "<bitmapradiobutton name='v' title='B' size='10,10,80,20'/>"},
    {"radiogroup",
     "<radiogroup name='v' align='vert' size='10,10,80,40'><radiobutton title='x' size='0,0,40,16'/>"
     "<radiobutton title='y' size='0,0,40,16'/></radiogroup>"},
    {"scrollbar", "<scrollbar name='v' size='10,10,120,16'/>"},
    {"slider", "<slider name='v' style='jump' size='10,10,120,20'/>"},
    {"knob", "<knob name='v' size='10,10,32,32'/>"},
    {"text", "<text name='v' size='10,10,80,18'/>"},
    {"edit", "<edit name='v' size='10,10,80,18'/>"},
    {"valuebox", "<valuebox name='v' size='10,10,80,18'/>"},
    {"rationalbox", "<rationalbox name='v' size='10,10,80,18'/>"},
    {"updownbox", "<updownbox name='v' size='10,10,16,24'/>"},
    {"optmenu", "<optmenu name='v' size='10,10,80,18'/>"},
    {"opttoggle", "<opttoggle name='v' size='10,10,80,18'/>"},
    {"bitmaptext", "<bitmaptext name='v' size='10,10,80,18'/>"},
    {"image", "<image name='v' bitmap='pic' size='10,10,20,10'/>"},
    {"label", "<label name='v' title='l' size='10,10,80,16'/>"},
    {"textview", "<textview name='v' title='t' size='10,10,80,30'/>"},
    {"expandable", "<expandable name='v' title='More' style='title' expandtemplate='x' size='10,10,100,16'/>"},
    {"rowcol", "<rowcol size='10,10,100,60'><label title='r' size='0,0,40,16'/></rowcol>"},
    {"row", "<row width='100' height='40'><label title='r' size='0,0,40,16'/></row>"},
    {"col", "<col width='100'><label title='c' size='0,0,40,16'/></col>"},
    {"rack", "<rack name='v' size='10,10,100,60'/>"},
    {"bitmapscale", "<bitmapscale name='v' bitmap='pic' background='pic' style='manipulate' size='10,10,100,16'/>",
     "UBitmapScale"},
    {"bitmapdisplay", "<bitmapdisplay name='v' bitmap='strip' size='10,10,20,10'/>", "UBitmapDisplay"},
    {"decor", "<decor title='Group' size='10,10,120,60'><label title='d' size='4,14,40,16'/></decor>"},
    {"multipane", "<multipane name='v' style='tabsTop' size='10,10,200,100'/>"},
    {"listbox", "<listbox name='v' size='10,10,100,80'/>"},
    {"matrix", "<matrix name='table' size='10,10,200,100'><columns><column name='c' title='C' width='60'/></columns></matrix>"},
    {"progressbar", "<progressbar name='v' size='10,10,100,12'/>"},
    {"a", "<a href='http://127.0.0.1/' title='link' size='10,10,100,16'/>"},
    {"scrolldisplay", "<scrolldisplay name='v' size='10,10,80,12'/>"},
    {"texteditor", "<texteditor name='v' size='10,10,200,100'/>"},
    {"pathselector", "<pathselector name='v' title='Folder' size='10,10,200,40'/>"},
    {"extensible", "<extensible name='v' base='x' extension='x' style='right|separator' size='10,10,100,40'/>"},
    {"hoverpad", "<hoverpad name='v' size='10,10,40,40'/>"},
    {"customview", "<customview name='tools' size='10,10,100,40'/>"},
    {"sizehandle", "<sizehandle size='10,10,20,20'/>"},
    {"separated",
     "<separated style='vertical'><view size='10,10,40,40'/><view size='0,0,40,40'/></separated>"},
    // The pictured forms, made from the resources of the panel's skin.
    {"switch pictured", "<switch name='v' bitmap='pic' size='10,10,20,10'/>", "USwitch"},
    {"switch with icon", "<switch name='v' bitmap='pic' icon='icon' size='10,10,20,10'/>", "UIconSwitch"},
    {"switch blinking", "<switch name='v' bitmap='pic' blink='v' size='10,10,20,10'/>", "UBlinkSwitch"},
    {"switch with text", "<switch name='v' title='On' bitmap='pic' size='10,10,60,20'/>", "UTextSwitch"},
    {"checkbox pictured", "<checkbox name='v' title='Check' bitmap='pic' size='10,10,80,20'/>", "UBitmapCheckBox"},
    {"checkbox crossed", "<checkbox name='v' title='Check' style='cross' size='10,10,80,20'/>", "UCrossCheckBox"},
    {"radiogroup pictured", "<radiogroup name='v' bitmaps='bars' size='10,10,80,40'/>", "URadioGroupControl"},
    {"scrollbar pictured", "<scrollbar name='v' bitmaps='bars' size='10,10,120,16'/>", "UBitmapScrollBar"},
    {"slider ribbon", "<slider name='v' bitmap='strip' size='10,10,120,20'/>", "URibbonSlider"},
    {"slider with handle", "<slider name='v' handle='pic' background='pic' size='10,10,120,20'/>", "UBitmapSlider"},
    {"knob animated", "<knob name='v' bitmap='strip' size='10,10,20,10'/>", "UAnimatedKnob"},
    {"knob with handle", "<knob name='v' handle='pic' background='pic' size='10,10,32,32'/>", "UBitmapKnob"},
    {"bitmaptext with font", "<bitmaptext name='v' bitmapfont='digits' size='10,10,80,18'/>", "UBitmapTextDisplay"},
    {"bitmaptext rotated", "<bitmaptext name='v' bitmapfont='digits' style='rotate-90' size='10,10,18,80'/>", "UBitmapRotateTextDisplay"},
    {"scrolldisplay with font", "<scrolldisplay name='v' bitmapfont='digits' size='10,10,80,12'/>", "UScrollDisplay"},
    {"control combobox", "<control name='v' class='combobox' size='10,10,80,20'/>"},
    {"control colorcell", "<control name='colour' class='colorcell' size='10,10,16,16'/>"},
    {"control uoffsetview",
     "<control name='v' class='uoffsetview' xvalue='v' yvalue='v' size='10,10,60,40'><label title='o' size='0,0,40,16'/></control>"},
    {"control ustretchview",
     "<control name='v' class='ustretchview' xvalue='v' size='10,10,60,40'><label title='s' size='0,0,40,16'/></control>"},
    {"control ExpansionBox", "<control name='v' class='ExpansionBox' size='10,10,12,12'/>"},
    {"control alternative",
     "<control name='v' class='alternative' size='10,10,60,20'><label title='1' size='0,0,40,16'/></control>"},
};

// Tags whose elements build no view of their own: they shape, repeat or select the views inside them.
// A "graphics" view is drawn by a skin script: without the script engine (an outside component) the
// builder makes none.
const std::set<std::string> kNotViews = {"template", "variant", "controller", "for", "set", "mutable", "font",
                                        "control", "columns", "column", "property", "graphics"};

} // namespace callouttest

using namespace callouttest;

// The stage for the callout tests: a 500 by 400 window with a focusable sink outside the panel,
// one shared value whose target is the releaser, and pop-up hooks that answer at once. Each test
// calls build(), arms the releaser, sends input through press() or the controller under a
// FreedMemoryWatch, and asks whether the panel went and whether its memory stayed as filled.
class UCalloutRelease : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // The rows with a <control> tag need their classes known to the builder before the first
        // build.
        fullskin::registerControlClasses();
        files = cmNew<UIMemoryFileSystem>();
        files->files["img\\pic.bmp"] = bmpFile(20, 10);
        // With framecount='4' in the skin text, the 40 pixels of height make frames of 10, the
        // height of the animated knob and bitmapdisplay rows.
        files->files["img\\strip.bmp"] = bmpFile(20, 40);
        // The wizard is one instance for the whole program and build() replaces its description,
        // so the old one is kept and put back in TearDown.
        savedDescription = UIWizard::getInstance()->peekDescription();
        input = new uctest::ScriptedInput();
        window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(40, 40, 540, 440), 0, "callouts"));
        window->show();
        // The sink spans 400 to 480 across and 300 to 380 down, beyond the 300 by 200 panel, so a
        // click on it can't land in the panel. The window takes the reference; the member is a
        // plain pointer.
        sink = new FocusSink(URect(400, 300, 480, 380));
        window->addView(sink);
        value = makeValue();
        releaser = cmNew<PanelReleaser>();
        // This link is what the tests turn on: a change of the value reaches
        // PanelReleaser::update, which drops the panel while the control that made the change is
        // still running.
        value->setTarget(releaser, 1, false);
        handler.value = value.get();
        handler.releaser = releaser;
        // A table shows the definition of a matrix value, whose target is the releaser too.
        auto table = cmNew<UMatrixValue>();
        table->setTarget(releaser, 1, false);
        handler.named["table"] = table.get();
        auto colour = cmNew<UColorValue>();
        colour->setTarget(releaser, 1, false);
        handler.named["colour"] = colour.get();
        // A real pop-up menu would wait for a user. This one answers the id of the second item, or
        // of the first when the menu has a single item.
        previousTrack = UNativeMenu::setTrackResponder(
            [](HMENU__* menu, const UPoint&) { return int32(GetMenuItemID(menu, GetMenuItemCount(menu) > 1 ? 1 : 0)); });
        // Both hooks answer 1, which differs from the starting value 3, so a choice made through
        // them is a real change.
        previousChoice = UOptionMenu::setChoicePopup([](const UPoint&, const UChoiceList&) { return 1; });
        previousList = UComboBox::setListPopup([](const UPoint&, UStringList&) { return 1; });
    }
    void TearDown() override
    {
        // The hooks are shared by the whole program; left in place they would answer the menus of
        // later tests.
        UNativeMenu::setTrackResponder(previousTrack);
        UOptionMenu::setChoicePopup(previousChoice);
        UComboBox::setListPopup(previousList);
        input->onTick = nullptr;
        // A test that stopped at a failed assertion may still have its panel in the window; if the
        // panel is gone already, this does nothing.
        releaser->releasePanel();
        // Members are destroyed in reverse order of declaration, so the releaser goes before the
        // value. Cutting the targets here leaves no value naming a releaser that is gone.
        value->setTarget(nullptr, 0, false);
        for (const char* name : {"table", "colour"})
            static_cast<UValue*>(handler.named[name].get())->setTarget(nullptr, 0, false);
        window->close();
        window = nullptr;
        // Restored after the panel and the window have gone, so no view built from the test's
        // description is still standing.
        UIWizard::getInstance()->setDescription(savedDescription.get());
        delete input;
        uctest::ControllerFixture::TearDown();
    }

    // Builds the element into a panel of the window through the skin builder; the releaser holds the
    // panel's reference. Answers the view built for the element (the panel's first child).
    UView* build(const char* element)
    {
        // The element goes into template 't' as its only content. The resources in front of it
        // serve the rows that name a bitmap, strip, collection, font or settings list, and
        // template 'x' serves the expandable and extensible rows.
        const std::string text = std::string("<skin><resources>"
                                             "<bitmap name='pic' path='img/pic.bmp'/>"
                                             "<bitmap name='icon' path='img/pic.bmp'/>"
                                             "<filmstrip name='strip' path='img/strip.bmp' framecount='4'/>"
                                             "<collection name='bars'><bitmap name='bar0' path='img/pic.bmp'/>"
                                             "<bitmap name='bar1' path='img/pic.bmp'/></collection>"
                                             "<bitmapfont name='digits' bitmap='pic' chars='0123456789' columns='10'/>"
                                             "<customsettings name='tools' title='Tools'>"
                                             "<customitem name='one' title='One' command='Edit|Copy'/></customsettings>"
                                             "</resources><templates>"
                                             "<template name='x' size='0,0,40,20'><label title='x' size='0,0,40,16'/></template>"
                                             "<template name='t' size='0,0,300,200'>") +
                                 element + "</template></templates></skin>";
        UIDescriptionReader reader(text.c_str(), int32(text.size()));
        EXPECT_TRUE(reader.parse(nullptr)) << text;
        auto description = CmRef<UIDescription>::adopt(reader.take(true));
        // Set before the build, so that the image paths are looked up among the files in memory
        // and not on disk.
        description->setFileSystem(files, nullptr);
        UIWizard::getInstance()->setDescription(description.get());
        UView* panel = UIWizard::getInstance()->createView("t", &handler, nullptr);
        EXPECT_NE(panel, nullptr) << element;
        if (!panel)
            return nullptr;
        window->addView(panel); // takes the builder's reference
        // The releaser gets a plain pointer to the panel. The reference itself lies with the
        // window and comes back through removeView.
        releaser->panel = panel;
        releaser->released = false;
        // The previous road may have left another value. The releaser is disarmed here, so going
        // back to 3 releases nothing.
        value->setValue(3);
        EXPECT_GT(panel->countChildren(), 0) << "the builder made a view of " << element;
        return panel->countChildren() > 0 ? panel->getChild(0) : nullptr;
    }
    // Null once the releaser has let the panel go; the roads with several steps ask this before
    // they touch the view again.
    UView* panel() const { return releaser->panel; }

    // The centre of the view in window and in screen coordinates.
    static UPoint centreInWindow(UView* view)
    {
        // Starts from the view's own coordinates. An 80 by 20 view at (10, 10) gives (40, 10),
        // which becomes (50, 20) in the window when the panel stands at its origin.
        UPoint centre(view->getWidth() / 2, view->getHeight() / 2);
        view->localToWindow(centre);
        return centre;
    }
    UPoint toScreen(const UPoint& inWindow) const
    {
        UPoint screen(inWindow);
        window->localToScreen(screen);
        return screen;
    }

    // A press of the buttons at the window point, held for 60 ms of the scripted clock, then released.
    void press(const UPoint& inWindow, int32 buttons)
    {
        const UPoint screen = toScreen(inWindow);
        input->cursor = screen;
        const int32 key = buttons == UController::kPrimaryButton ? VK_LBUTTON : VK_RBUTTON;
        input->down[key] = true;
        const uint32 start = input->ticks;
        // A control that tracks the mouse in a loop of its own sees the button down until the
        // clock has moved 60 beyond the start, then up, so the loop ends. The unsigned difference
        // stays right when the clock wraps around.
        input->onTick = [start, key](uctest::ScriptedInput& in) { in.down[key] = in.ticks - start < 60; };
        UController::setMouseDown(screen, buttons);
        // A reference for the time of the call, since the press can run callouts that change the
        // window's content and its owners.
        CmRef<UWindow> held(window.get());
        held->onMouseDown(inWindow);
        input->onTick = nullptr;
        // A control without a tracking loop may never move the clock, so the button is also let go
        // here.
        input->down[key] = false;
    }

    void focusOn(UView* view)
    {
        if (view)
            controller()->setFocusView(view);
    }

    // Types the text into the open edit field, if one has the keyboard focus.
    static void typeIntoField(const char* text)
    {
        // An edit control under the focus is a native child window, so it is found through the
        // system's focus. With another kind of window focused, nothing is typed and the same road
        // still works for controls without a field.
        HWND field = GetFocus();
        char name[16] = {};
        if (!field || !GetClassNameA(field, name, sizeof name) || lstrcmpiA(name, "Edit") != 0)
            return;
        // Selects the whole text, so the typed characters replace it: a field showing "3" ends as
        // "7", not "37".
        SendMessageA(field, EM_SETSEL, 0, -1);
        // Sent, not posted: each character has been handled when the call returns. The cast to
        // uint8 keeps characters above 127 from turning into large sign-extended values.
        for (const char* c = text; *c; ++c)
            SendMessageA(field, WM_CHAR, WPARAM(uint8(*c)), 1);
    }

    // Made in SetUp and deleted in TearDown, before the base fixture ends.
    uctest::ScriptedInput* input = nullptr;
    CmRef<UIDescription> savedDescription;
    CmRef<UIMemoryFileSystem> files;
    CmRef<UDocWindow> window;
    FocusSink* sink = nullptr;
    CmRef<UStringListValue> value;
    CmRef<PanelReleaser> releaser;
    // The builder gets its address, so it has to outlive each panel; TearDown releases the panel
    // while this member still stands.
    OneValueHandler handler;
    UNativeMenu::TrackResponder previousTrack;
    UOptionMenu::ChoicePopup previousChoice;
    UComboBox::ListPopup previousList;
};

// Guards the table itself: a view tag or control class added to the skin language without a row
// here would slip past the release tests, so this test fails until it gets one.
TEST_F(UCalloutRelease, TheTableNamesEveryViewKindOfTheSkinLanguage)
{
    std::set<std::string> covered;
    // Cuts each name at its first space, so "knob", "knob animated" and "knob with handle" all
    // count for the tag "knob".
    for (const Kind& kind : kKinds)
        covered.insert(std::string(kind.name).substr(0, std::string(kind.name).find(' ')));
    const UITagRow* table = UIDescription::getTagTable();
    for (int32 i = 0; table[i].tag && i < 93; ++i) {
        // The element is made just to ask for its type. Tags that don't make a view element, and
        // those listed in kNotViews, need no row.
        std::unique_ptr<UIElement> element(UIDescription::createElement(i));
        if (!element || !element->isType(UIViewElement::kType) || kNotViews.count(table[i].tag))
            continue;
        EXPECT_TRUE(covered.count(table[i].tag)) << table[i].tag << " has no row in the callout table";
    }
    for (const auto& hook : fullskin::controlClassHooks())
        EXPECT_TRUE(covered.count("control") && [&] {
            // A control class needs a row of its own: for the class "combobox" a name equal to
            // "control combobox" must exist. The single tag "control" in `covered` would not show
            // which class is missing.
            for (const Kind& kind : kKinds)
                if (std::string(kind.name) == std::string("control ") + hook.className)
                    return true;
            return false;
        }()) << hook.className << " has no row in the callout table";
}

// Runs each kind through each road with a fresh panel. A pair passes when no kept block was
// changed; a call through a freed view would fault before that. The two counts at the end make
// sure that releases took place at all, since a road that releases nothing proves nothing.
TEST_F(UCalloutRelease, EveryKindOutlivesEachOfItsCallouts)
{
    struct Callout
    {
        const char* name;
        bool changes; // some kind changes its value on this road (others only call out)
        std::function<void(UView*)> run;
    };
    const Callout callouts[] = {
        {"press", true, [this](UView* view) { press(centreInWindow(view), UController::kPrimaryButton); }},
        {"release", false,
         [this](UView* view) {
             // The points are taken while the view is known to stand; after onMouseUp it may be
             // gone.
             const UPoint at = centreInWindow(view);
             UController::setMouseDown(toScreen(at), UController::kPrimaryButton);
             CmRef<UWindow> held(window.get());
             // The button goes up without a press before it, so a control meets a release it has
             // not been tracking.
             held->onMouseUp(at);
         }},
        {"keys", true,
         [this](UView* view) {
             // The focus goes to the first view that takes it, which may lie deeper than the
             // element's own view or be the panel itself; failing that, the element's view is
             // tried.
             focusOn(firstFocusable(panel()) ? firstFocusable(panel()) : view);
             // The set mixes steps, a page move, the space bar and Return, so that controls which
             // step, toggle or commit each find a key they answer to.
             const UKeyCode keys[] = {UKeyCode(0, UKeyCode::kKeyUp),     UKeyCode(0, UKeyCode::kKeyDown),
                                      UKeyCode(0, UKeyCode::kKeyPageUp), UKeyCode(' ', 0),
                                      UKeyCode(0, UKeyCode::kKeyRight),  UKeyCode(0, UKeyCode::kKeyReturn)};
             for (const UKeyCode& key : keys) {
                 // An earlier key may have released the panel, and the remaining keys would then
                 // test nothing.
                 if (!panel())
                     break;
                 controller()->dispatchKeyDown(key);
                 // Sent even when the key down released the panel, which checks that the key up
                 // does not go to the freed view.
                 controller()->dispatchKeyUp(key);
             }
         }},
        {"wheel", true,
         [this](UView* view) {
             const UPoint screen = toScreen(centreInWindow(view));
             // Packed as in WM_MOUSEWHEEL: -120 shifted by 16 gives 0xFF880000, whose high word
             // reads as -120 again, with no key flags below. The position has h in the low word
             // and v in the high word; the uint16 casts keep a negative h from spilling into v.
             dispatchMouseWheel(uintptr_t(uint32(-WHEEL_DELTA) << 16),
                                intptr_t(uint32(uint16(screen.h)) | uint32(uint16(screen.v)) << 16));
         }},
        {"focus gain", false, [this](UView* view) { focusOn(firstFocusable(panel()) ? firstFocusable(panel()) : view); }},
        {"focus loss", true,
         [this](UView* view) {
             focusOn(firstFocusable(panel()) ? firstFocusable(panel()) : view);
             // Replaces the shown "3" with "7", so the commit on losing the focus is a real
             // change; an unchanged text could leave the value silent.
             typeIntoField("7");
             focusOn(sink);
         }},
        {"drop", false,
         [this](UView* view) {
             const UPoint screen = toScreen(centreInWindow(view));
             UDragPack* pack = new UDragPack(cmNew<CmString>("7").get(), nullptr, 0);
             // Keeps the pack valid up to leave(), whatever the drop and the release of the panel
             // let go of.
             CmRef<UDragPack> held(pack);
             pack->enter(window, nullptr);
             pack->moveTo(screen, 0);
             // Uses the point computed at the start, because the view it came from may not survive
             // the drop.
             pack->drop(screen);
             pack->leave();
         }},
        {"menu choice", true,
         [this](UView* view) {
             press(centreInWindow(view), UController::kPrimaryButton);
             // The view belongs to the panel, so its centre may be asked for a second time only
             // while the panel stands.
             if (panel())
                 press(centreInWindow(view), UController::kSecondaryButton);
         }},
        {"timer", false,
         [this](UView* view) {
             // The timer is dispatched by hand on the next lines, so the road doesn't wait for it
             // to fall due.
             UTimer* timer = controller()->addTimer(view, 0, 10000);
             // The view may take its timers along when it goes; this reference keeps the timer
             // valid for removeTimer.
             CmRef<UTimer> held(timer);
             controller()->dispatchTimer(timer);
             controller()->removeTimer(timer);
         }},
    };
    std::map<std::string, int32> releasesByCallout;
    for (const Kind& kind : kKinds) {
        int32 releases = 0;
        for (const Callout& callout : callouts) {
            SCOPED_TRACE(std::string(kind.name) + ", " + callout.name);
            UView* view = build(kind.element);
            // build() has already recorded the failure, and the other roads of this kind would
            // fail the same way.
            if (!view)
                break;
            if (kind.made) {
                // The most derived class (some have no class record of their own).
                const std::string made = std::to_string(std::strlen(kind.made)) + kind.made;
                // The compiler's type name is the length of the class name followed by the name:
                // "USwitch" has 7 letters and is compared as "7USwitch". It shows that the
                // attributes of a row led to the intended form and not to the plain one.
                ASSERT_EQ(made, typeid(*view).name());
            }
            {
                // Starts after the build, so the kept blocks are those freed on the road itself.
                FreedMemoryWatch watch;
                releaser->armed = true;
                callout.run(view);
                releaser->armed = false;
                // Must stand inside the block: the end of the watch gives the kept memory back,
                // and the count would be lost.
                EXPECT_EQ(0, watch.writtenAfterFree()) << "freed memory was written";
            }
            // Read before the cleanup below, because releasePanel sets the same flag for a panel
            // that the road left standing.
            if (releaser->released) {
                ++releases;
                ++releasesByCallout[callout.name];
            }
            // For a panel that still stands, the focus leaves it first while the releaser is
            // disarmed, so an open field commits without effect on the cleanup.
            controller()->setFocusView(sink);
            releaser->releasePanel();
        }
        // Without a release on at least one road, the checks for this kind would have passed
        // without testing anything.
        EXPECT_GT(releases, 0) << kind.name << " was released by none of its callouts";
    }
    for (const Callout& callout : callouts) {
        // The same check from the other side. Release, focus gain, drop and timer are marked false
        // and may go by without releasing a kind.
        if (callout.changes) {
            EXPECT_GT(releasesByCallout[callout.name], 0) << "no kind was released during its " << callout.name;
        }
    }
}

// Follows a native text field through its commit. Losing the focus writes "7" to the value, the
// value's target releases the panel, and the code that took the focus away must return without
// touching the field it came from.
TEST_F(UCalloutRelease, AFieldWhoseCommitOnFocusLossReleasesItsPanelIsNotTouchedAfterwards)
{
    struct Case
    {
        const char* name;
        const char* element;
        std::function<void()> leave;
    };
    const auto tab = [this] { controller()->dispatchKeyDown(UKeyCode(0, UKeyCode::kKeyTab)); };
    const auto elsewhere = [this] { focusOn(sink); };
    // The sink is 80 by 80 at (400, 300), so the press lands at (440, 340), clear of the panel.
    const auto click = [this] { press(centreInWindow(sink), UController::kPrimaryButton); };
    // saveFocus makes the field commit and so releases it; restoreFocus must then cope with a
    // focus view that no longer exists.
    const auto saved = [this] {
        controller()->saveFocus();
        controller()->restoreFocus();
    };
    handler.releaser = nullptr; // only the commit's change releases the panel
    const Case cases[] = {
        {"text edit, focus set elsewhere", "<edit name='v' size='10,10,80,18'/>", elsewhere},
        {"text edit, Tab", "<edit name='v' size='10,10,80,18'/>", tab},
        {"text edit, a click elsewhere", "<edit name='v' size='10,10,80,18'/>", click},
        {"text edit, the application deactivated", "<edit name='v' size='10,10,80,18'/>", saved},
        {"value box, focus set elsewhere", "<valuebox name='v' size='10,10,80,18'/>", elsewhere},
        {"value box, Tab", "<valuebox name='v' size='10,10,80,18'/>", tab},
        {"value box, a click elsewhere", "<valuebox name='v' size='10,10,80,18'/>", click},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UView* field = build(c.element);
        ASSERT_NE(field, nullptr);
        focusOn(field);
        // An open field has a native window of its own with the keyboard focus. If the focus were
        // still on the document window, typeIntoField would do nothing and the case would test no
        // commit.
        ASSERT_NE(GetFocus(), window->getWindowHandle()) << "the field opened";
        typeIntoField("7");
        {
            FreedMemoryWatch watch;
            releaser->armed = true;
            c.leave();
            releaser->armed = false;
            EXPECT_TRUE(releaser->released) << "the commit set the value";
            // `field` is compared as an address and not read, since the object behind it is gone.
            EXPECT_TRUE(watch.wasFreed(field));
            EXPECT_EQ(0, watch.writtenAfterFree());
        }
        // The fixture holds the value apart from the panel, so the committed 7 can be read after
        // the release.
        EXPECT_EQ(7, value->getValue());
        focusOn(sink);
    }
}

// Opens the list of a combo box in two ways. The popup hook chooses entry 1 at once, the choice
// changes the shared value, and the box is released while it is still handling its own choice.
TEST_F(UCalloutRelease, AComboBoxWhoseChoiceReleasesItsPanelIsNotTouchedAfterwards)
{
    // The shown text is a value of its own; the choices are the releasing list.
    handler.named["text"] = cmNew<UStringValue>("3").get();
    handler.releaser = nullptr; // only the choice releases the panel
    struct Case
    {
        const char* name;
        std::function<void(UComboBox*)> open;
    };
    const Case cases[] = {
        {"the Down key",
         [this](UComboBox* combo) {
             focusOn(combo);
             controller()->dispatchKeyDown(UKeyCode(0, UKeyCode::kKeyDown));
         }},
        {"the arrow button",
         [this](UComboBox* combo) {
             // The point lies 6 pixels inside the right edge: in the 80 by 20 box at (10, 10) that
             // is (74, 10) locally and (84, 20) in the window.
             UPoint arrow(combo->getWidth() - 6, combo->getHeight() / 2);
             combo->localToWindow(arrow);
             press(arrow, UController::kPrimaryButton);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 'text' finds the separate string value in `named`, while 'choices' has no entry there
        // and so gives the shared list. Setting the shown text therefore doesn't release the
        // panel, but the choice does.
        UView* built = build("<control name='text' class='combobox' menu='choices' size='10,10,80,20'/>");
        // Checked before the cast to UComboBox below, which itself would not notice another class.
        ASSERT_TRUE(built && built->isTypeOf("UComboBox"));
        {
            FreedMemoryWatch watch;
            releaser->armed = true;
            c.open(static_cast<UComboBox*>(built));
            releaser->armed = false;
            EXPECT_TRUE(releaser->released) << "the choice was set";
            EXPECT_TRUE(watch.wasFreed(built));
            EXPECT_EQ(0, watch.writtenAfterFree());
        }
        EXPECT_EQ(1, value->getValue());
    }
}

// The receiver adds its item and then drops the panel in the middle of the request. The menu must
// still pop up once with that item, and the views that have gone must not be asked any further.
TEST_F(UCalloutRelease, AContextMenuWhoseReceiverRebuildsThePanelAsksOnlyWhatStands)
{
    struct Case
    {
        const char* name;
        std::function<void(UView*)> open;
    };
    const Case cases[] = {
        {"a secondary press", [this](UView* leaf) { press(centreInWindow(leaf), UController::kSecondaryButton); }},
        {"the context menu key",
         [this](UView* leaf) {
             focusOn(leaf);
             controller()->dispatchKeyDown(UKeyCode(0, UKeyCode::kKeyAppKey));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel holds the receiver that rebuilds it, and that one the view pressed.
        UView* panelView = new UView(URect(0, 0, 300, 200));
        RebuildingOnContextMenu* receiver = new RebuildingOnContextMenu(URect(10, 10, 110, 110), releaser);
        // The leaf spans 10 to 50 inside a receiver that itself starts at (10, 10), so its centre
        // is (40, 40) in the window and the press meets the leaf first.
        UView* leaf = new FocusSink(URect(10, 10, 50, 50));
        receiver->addView(leaf);
        panelView->addView(receiver);
        window->addView(panelView);
        // This panel doesn't come from build(), so the releaser is told by hand. It needs no
        // arming, because the receiver calls releasePanel directly.
        releaser->panel = panelView;
        releaser->released = false;
        int32 tracked = 0;
        // The comma expression counts the popup and then answers 0. The lambda refers to the local
        // counter, so the earlier responder must be back before the counter goes out of scope.
        auto previous = UNativeMenu::setTrackResponder([&tracked](HMENU__*, const UPoint&) { return ++tracked, 0; });
        {
            FreedMemoryWatch watch;
            c.open(leaf);
            EXPECT_TRUE(releaser->released) << "the receiver was asked";
            EXPECT_TRUE(watch.wasFreed(receiver));
            EXPECT_EQ(0, watch.writtenAfterFree());
        }
        UNativeMenu::setTrackResponder(previous);
        EXPECT_EQ(1, tracked) << "the menu with the receiver's item popped up";
    }
}

// Covers notifications that don't come through the controller's input. In each road a callout
// drops the object that is calling it or being walked, and the expected log shows that the
// remaining members are still told, in order.
TEST_F(UCalloutRelease, TheRoadsOutsideDispatchHoldWhatTheyCallAndTellEveryMemberStillListed)
{
    typedef std::vector<std::string> Log;
    struct Road
    {
        const char* name;
        // The answer points to an object that is already gone, so it serves as an address for
        // wasFreed and must not be read.
        std::function<const void*(Log&)> run; // answers the object that a callout let go
        Log told;
    };
    handler.releaser = nullptr; // only the value's change releases the panel
    const auto droppedAtOnce = [](Log& log, bool edit) -> const void* {
        // detach hands over the one reference, so the release in the callout is the last and
        // destroys the value in the middle of its own notification.
        UStringListValue* value = makeValue().detach();
        // Makes the value tell its dependants inside the set call; the callout then runs while
        // setValue or setIntValue is still at work on the value.
        value->setImmediateSignal(true);
        auto dropper = cmNew<OnceOnChange>();
        dropper->call = [value, &log] {
            log.push_back("told");
            value->release();
        };
        value->addDependent(dropper);
        // Both calls move the value from 3 to 5; they differ in the entry point, the first
        // standing for an edit by the user.
        if (edit)
            value->setIntValue(5);
        else
            value->setValue(5);
        return value;
    };
    const auto handlers = [](Log& log, bool table) -> const void* {
        auto first = CmRef<NotingHandler>::adopt(new NotingHandler("first", &log));
        auto second = CmRef<NotingHandler>::adopt(new NotingHandler("second", &log));
        auto third = CmRef<NotingHandler>::adopt(new NotingHandler("third", &log));
        NotingHandler* leaving = first.get();
        FMessage message("Note");
        if (table) {
            UHandlerTable walked;
            for (NotingHandler* each : {first.get(), second.get(), third.get()})
                walked.addEntry(each->name.c_str(), each);
            // Afterwards the table holds the last reference, so removeEntry would destroy the
            // handler during its own call unless the walk keeps it.
            first = nullptr; // the table's reference is the last
            leaving->call = [&walked, leaving] { walked.removeEntry(leaving); };
            walked.handleMessage(message);
        } else {
            // Made on the heap because the callout gives up the list's reference; the table in the
            // other branch is a local and ends with its block.
            UHandlerList* walked = new UHandlerList(nullptr, true);
            for (NotingHandler* each : {first.get(), second.get(), third.get()})
                walked->addHandler(each);
            first = nullptr;
            leaving->call = [walked, leaving] {
                // The handler leaves first and the list's own reference goes second, both while
                // handleMessage is walking. "second" and "third" must still be told.
                walked->removeHandler(leaving);
                walked->releaseRef();
            };
            walked->handleMessage(message);
        }
        return leaving;
    };
    const Road roads[] = {
        {"a value told at once whose dependant drops it", [&](Log& log) { return droppedAtOnce(log, false); },
         {"told"}},
        {"a user edit told at once whose dependant drops the value", [&](Log& log) { return droppedAtOnce(log, true); },
         {"told"}},
        {"a row removed from its panel whose field's commit rebuilds the panel",
         [this](Log& log) -> const void* {
             UView* row = build("<view size='10,10,200,40'><edit name='v' size='0,0,80,18'/></view>");
             UView* field = row ? row->getChild(0) : nullptr;
             if (!field)
                 return nullptr;
             focusOn(field);
             typeIntoField("7");
             // Kept before the removal, because panel() answers null once the releaser has run.
             UView* going = panel();
             releaser->armed = true;
             // Removing the row takes the focus from its field. The field commits 7, and the
             // releaser drops the very panel whose removeView is still running.
             going->removeView(row);
             releaser->armed = false;
             row->release(); // the panel's reference, handed to the caller
             log.push_back(std::to_string(value->getValue()));
             return going;
         },
         {"7"}},
        {"a linker whose first linked value leaves and lets the linker go",
         [](Log& log) -> const void* {
             // Declared before the linked values, so it is destroyed after them and no value
             // outlives its target.
             std::vector<CmRef<OnceOnChange>> targets;
             std::vector<CmRef<UStringListValue>> linkedValues;
             auto master = makeValue();
             // With the signal at once, the linked values and their targets are told within
             // setValue below.
             master->setImmediateSignal(true);
             UValueLinker* linker = new UValueLinker();
             for (int32 i = 0; i < 3; ++i) {
                 targets.push_back(cmNew<OnceOnChange>());
                 linkedValues.push_back(makeValue());
                 linkedValues.back()->setTarget(targets.back(), 0, false);
                 linker->addLinkedValue(linkedValues.back());
             }
             linker->setMaster(master); // told before any callout is armed
             for (size_t i = 0; i < targets.size(); ++i) {
                 const std::string name(1, char('a' + i));
                 targets[i]->call = [&log, name] { log.push_back(name); };
             }
             UStringListValue* first = linkedValues[0];
             // Replaces the letter callout of the first target. It notes "a" itself, then takes
             // the first value out of the linker and drops the linker while the linker is passing
             // the change on.
             targets[0]->call = [&log, linker, first] {
                 log.push_back("a");
                 linker->removeLinkedValue(first);
                 linker->release();
             };
             master->setValue(7);
             // Read after the linker has gone. Each linked value must have moved from 3 to 7, the
             // removed one included, since it was told after it was set.
             for (const auto& linked : linkedValues)
                 log.push_back(std::to_string(linked->getValue()));
             return linker;
         },
         {"a", "b", "c", "7", "7", "7"}},
        {"a handler table whose first handler takes its entry out", [&](Log& log) { return handlers(log, true); },
         {"first", "second", "third"}},
        {"a handler list whose first handler leaves and lets the list go", [&](Log& log) { return handlers(log, false); },
         {"first", "second", "third"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Declared before the watch, so the watch ends first and the log's own memory is freed
        // normally afterwards.
        Log log;
        FreedMemoryWatch watch;
        const void* gone = road.run(log);
        // Null means that the row road could not build its views, and nothing was tested.
        ASSERT_NE(nullptr, gone);
        EXPECT_TRUE(watch.wasFreed(gone)) << "the callout let it go";
        EXPECT_EQ(0, watch.writtenAfterFree()) << "freed memory was written";
        EXPECT_EQ(road.told, log);
        // The row road gave the focus to a field that is gone, so the next road starts with it on
        // a view that stands.
        controller()->setFocusView(sink);
    }
}

// The tree viewers' own press handling: a press whose selection makes the informer refill the pressed
// entry's folder frees the entry the press began with; the press goes on with the one in its row.
class UCalloutReleaseViewers : public treeviewtest::TreeViewerFixture
{
};

// Presses the row of "Snare" while the informer answers the new selection by refilling "Drums".
// The pressed entry is freed in the middle of the press, and the click reported afterwards must
// name the entry that took over its row.
TEST_F(UCalloutReleaseViewers, APressWhoseSelectionRefillsTheFolderTouchesNoFreedEntry)
{
    GTreeViewer* treeViewer = makeViewer(0);
    GFolderViewer* folder = place(new GFolderViewer(URect(200, 0, 400, 300), treeViewer));
    treeViewer->showEntryRow(entry("Drums"), false, false);
    // Expanded so that "Snare" has a row in the tree viewer too; the folder viewer beside it lists
    // the content of the shown folder.
    tree->setExpanded(entry("Drums"), true);
    struct Case
    {
        const char* name;
        GTreeViewerBase* viewer;
        int32 doubleClickState;
    };
    const Case cases[] = {
        {"folder viewer, a click", folder, -1},
        {"tree viewer, a double click", treeViewer, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.viewer->syncSelection(false);
        const int32 row = c.viewer->getEntryRow(entry("Snare"));
        ASSERT_GE(row, 0);
        URect rect;
        ASSERT_TRUE(c.viewer->getEntryRectOfRow(row, rect));
        // Kept as an address to compare. The refill makes a new entry for "Snare", and the kept
        // memory can't be reused for it, so the two addresses differ.
        const GTreeEntry* pressed = entry("Snare");
        bool refilled = false;
        informer->onSelectionChange = [&] {
            // The refill may change the selection again; the flag keeps it to one per case.
            if (!refilled) {
                refilled = true;
                informer->entryChanged(library.model("Drums"), false, true);
            }
        };
        informer->clicks.clear();
        {
            FreedMemoryWatch watch;
            UController::setDoubleClickState(c.doubleClickState);
            // The point lies 6 pixels inside the right edge of the row and 8 below its top.
            click(c.viewer, UPoint(rect.right - 6, rect.top + 8));
            UController::setDoubleClickState(-1);
            // The hook refers to locals of this case and is cleared before they go out of scope.
            informer->onSelectionChange = nullptr;
            ASSERT_TRUE(refilled) << "the press changed the selection";
            EXPECT_TRUE(watch.wasFreed(pressed)) << "the refill let the pressed entry go";
            EXPECT_EQ(0, watch.writtenAfterFree());
        }
        ASSERT_EQ(1u, informer->clicks.size());
        // entry() looks "Snare" up afresh, so the reported click must carry the new entry and not
        // the address in `pressed`.
        EXPECT_EQ(entry("Snare"), informer->clicks.back().entry) << "the entry that now stands in the row";
    }
}

// The windows browser rebuilds its tree whenever a window opens or closes: a viewer that named an entry
// of the old tree (its open folder, after a click below the rows took the current entry away) names
// none afterwards, and the next selection writes only into the new tree.
TEST_F(UCalloutRelease, ABrowserRebuiltUnderItsViewerLeavesTheViewerNamingNoFreedEntry)
{
    // Gives the browser's tree an entry that can be pressed, and whose address can be followed
    // through the rebuild.
    auto first = CmRef<UDocWindow>::adopt(new UDocWindow(URect(60, 60, 260, 200), 0, "First"));
    first->show();
    auto* browser = new GWindowsBrowserView(URect(0, 0, 380, 300), false);
    window->addView(browser);
    GTreeViewerBase* viewer = browser->getViewer();
    GWindowsInformer* informer = browser->getInformer();
    // Gives a point in the row of the window's entry, 20 from its left edge and halfway down, in
    // window coordinates. The entry is looked up on each call, so it also works on the rebuilt
    // tree.
    const auto rowOf = [&](UWindow* shown) {
        GTreeEntry* entry = informer->getTree()->findObject(shown);
        URect rect;
        EXPECT_TRUE(entry && viewer->getEntryRectOfRow(viewer->getEntryRow(entry), rect)) << shown->getTitle().text();
        UPoint at(rect.left + 20, rect.top + rect.getHeight() / 2);
        viewer->localToWindow(at);
        return at;
    };
    UController::setDoubleClickState(-1);
    press(rowOf(first), UController::kPrimaryButton);
    URect last;
    ASSERT_TRUE(viewer->getEntryRectOfRow(viewer->getRowCount() - 1, last));
    UPoint below(20, last.bottom + 4);
    // A point outside the viewer would go to another view, and the click could not clear the
    // current entry.
    ASSERT_LT(below.v, viewer->getHeight()) << "the viewer reaches below its rows";
    viewer->localToWindow(below);
    press(below, UController::kPrimaryButton);
    ASSERT_EQ(nullptr, viewer->getCurrentEntry()) << "the click below the rows took the current entry away";
    // Taken after the clicks and before the second window opens, so it belongs to the tree that is
    // about to be replaced.
    const GTreeEntry* old = informer->getTree()->findObject(first);
    CmRef<UDocWindow> second;
    {
        FreedMemoryWatch watch;
        second = CmRef<UDocWindow>::adopt(new UDocWindow(URect(80, 80, 280, 220), 0, "Second"));
        second->show();
        // The news of the opened window is posted, so the tree is rebuilt here and not inside
        // show().
        FMessenger::instance()->dispatchPosted();
        ASSERT_TRUE(watch.wasFreed(old)) << "the tree was rebuilt";
        // Changing the selection makes the viewer deal with what it had open or selected. If it
        // still named an entry of the old tree, the write would show in the next check.
        press(rowOf(second), UController::kPrimaryButton);
        EXPECT_EQ(0, watch.writtenAfterFree()) << "freed memory was written";
    }
    CmLinkedList selected;
    informer->collectSelection(selected, true, nullptr);
    // Exactly one window may be selected: the press on the second replaced the selection, and
    // nothing of the first click is left in the new tree.
    ASSERT_EQ(1, selected.getCount());
    EXPECT_EQ(second.get(), selected.at(0));
    window->removeView(browser);
    // The browser goes before the windows are closed, so their closing finds no browser to
    // rebuild.
    browser->release();
    for (UDocWindow* shown : {first.get(), second.get()}) {
        // The override answers its former state, which is put back after each close so that other
        // tests see it unchanged.
        const bool override = UWindow::setCloseOverride(true);
        shown->close();
        UWindow::setCloseOverride(override);
    }
    // Delivers the messages that the closings posted now, so they don't reach the next test.
    FMessenger::instance()->dispatchPosted();
}
