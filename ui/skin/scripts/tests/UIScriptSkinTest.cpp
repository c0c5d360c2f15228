// The skin's scripting paths: compiled "script" elements, the "onLoad" script, scripted "graphics" views
// and the "script:" and "inline:" event actions of switches; each does nothing without the UI script
// context.
#include "ui/skin/tests/ScriptTestSupport.h"

#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/events/UIEventCollection.h"
#include "ui/skin/events/UIEventHandler.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/scripts/UGraphicsView.h"

#include <cstring>
#include <string>

using scripttest::ScriptHostTest;

namespace {

// Shared skin text. The scripts onLoad, paint and off compile; broken lacks the comma between its
// arguments and must fail. No script is called missing, yet a graphics view and a switch action
// both ask for it, to reach the paths for an unknown name.
const char* const kSkin =
    "<skin><scripts>"
    "<script name='onLoad'>console.print(\"loaded \")</script>"
    "<script name='paint'>port.setPen(0x00FF00)\nport.moveTo(0, 2)\nport.lineTo(view.width, 2)</script>"
    "<script name='off'>console.print(\"off \")</script>"
    "<script name='broken'>port.lineTo(1 2)</script>"
    "</scripts><templates>"
    "<template name='drawn' size='0,0,40,20'><graphics name='g' title='Drawn' script='paint' size='0,0,30,10'/></template>"
    "<template name='unknown' size='0,0,40,20'><graphics script='missing' size='0,0,30,10'/></template>"
    "<template name='switches' size='0,0,60,20'>"
    "<switch name='s' size='0,0,20,20' onSwitchon='inline:console.print(&quot;on &quot;)' onSwitchoff='script:off'"
    " onMousedown='script:missing' onMouseup='inline:x = (' onMouseover='someAnimation'/>"
    "</template></templates></skin>";

// A description read from the skin text, as the file "demo.xml".
CmRef<UIDescription> readSkin(const char* text = kSkin)
{
    UIDescriptionReader reader(text, int32(std::strlen(text)));
    EXPECT_TRUE(reader.parse(nullptr)) << reader.getErrorText();
    CmRef<UIDescription> description = CmRef<UIDescription>::adopt(reader.take(true));
    // The file name becomes part of a script's source name: an error in broken is reported under
    // demo.xml@broken.
    FPath path("demo.xml", "C:\\skins\\", FPath::kFile);
    description->setFileSystem(nullptr, &path);
    return description;
}

class UIScriptSkin : public ScriptHostTest
{
protected:
    void TearDown() override
    {
        // The view and the description, with the scripts compiled for them, go before the base
        // ends the script host. As members they would otherwise live until the fixture itself is
        // destroyed, which is after TearDown.
        built = nullptr;
        wizard.setDescription(nullptr);
        ScriptHostTest::TearDown();
    }

    // The template built by a skin manager of its own over the description.
    UView* build(UIDescription* description, const char* name)
    {
        // Installing a new description runs its onLoad script, so output() already holds text
        // after the first build. built holds only the last view: a further build replaces it, and
        // pointers into the former view must not be used any more.
        wizard.setDescription(description);
        built = CmRef<UView>::adopt(wizard.createView(name, nullptr, nullptr));
        return built.get();
    }

    UIWizard wizard;
    CmRef<UView> built;
};

// Without the UI script context (the engine is never loaded).
class UIScriptSkinWithoutContext : public uctest::ControllerFixture
{
};

} // namespace

TEST_F(UIScriptSkin, ScriptsCompileOnFirstUseUnderTheirSourceName)
{
    CmRef<UIDescription> description = readSkin();
    UIScript* paint = description->getScript("paint");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(description->getScript("paint"), paint) << "compiled once, then cached";
    EXPECT_EQ(description->getScript("missing"), nullptr);
    EXPECT_EQ(description->getScript(""), nullptr);
    EXPECT_EQ(description->getScript("broken"), nullptr);
    // Only the script that does not compile is reported; unknown names answer null without a word.
    EXPECT_EQ(output(), "demo.xml@broken(1): Error 1001: 'port.lineTo(1 2)' ')' expected\n");

    clearOutput();
    description->runOnLoad();
    EXPECT_EQ(output(), "loaded ");
}

TEST_F(UIScriptSkin, ANewDescriptionOfTheSkinManagerRunsItsOnLoadScriptOnce)
{
    CmRef<UIDescription> description = readSkin();
    wizard.setDescription(description.get());
    wizard.setDescription(description.get());
    // The second call passes the description that is already set, so onLoad is not run again.
    EXPECT_EQ(output(), "loaded ");
    wizard.setDescription(nullptr);
}

TEST_F(UIScriptSkin, GraphicsViewsDrawWithTheirScript)
{
    CmRef<UIDescription> description = readSkin();
    UView* root = build(description.get(), "drawn");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->countChildren(), 1);
    UView* view = root->getChild(0);
    ASSERT_TRUE(view->isTypeOf("UGraphicsView"));
    EXPECT_STREQ(view->getTitle().getText(), "Drawn");
    EXPECT_EQ(view->getFrame(), URect(0, 0, 30, 10));
    // The view uses the description's compiled script, not one of its own.
    EXPECT_EQ(static_cast<UGraphicsView*>(view)->getScript(), description->getScript("paint"));

    drawtest::Canvas canvas(40, 20);
    // The canvas ends with this test and the view lives until TearDown, so the device is attached
    // for the drawing only.
    view->setDrawDevice(canvas.device.get());
    view->draw(URect(0, 0, 30, 10));
    view->setDrawDevice(nullptr);
    EXPECT_EQ(canvas.pixel(10, 2), 0x00FF00u);
    // The script draws from x 0 to view.width, which is 30, at y 2. Right and bottom of a
    // rectangle are exclusive, so one row of pixels gives 2 to 3.
    EXPECT_EQ(canvas.inked(), URect(0, 2, 30, 3)) << "a line as wide as the view";

    // A script the skin does not have makes no view.
    UView* other = build(description.get(), "unknown");
    // The template itself is still built, only the child is left out.
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->countChildren(), 0);
}

TEST_F(UIScriptSkin, SwitchEventActionsRunTheirScripts)
{
    CmRef<UIDescription> description = readSkin();
    UView* root = build(description.get(), "switches");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->countChildren(), 1);
    UView* control = root->getChild(0);
    UIEventCollection* events = UIEventCollection::getInstance();
    struct Case
    {
        int32 kind;
        bool registered;
    };
    // What decides is whether the action can be prepared when the view is built: one that cannot
    // leaves no handler at all. The switch names no action for mouse-out.
    const Case cases[] = {
        {UIEventCollection::kMouseOver, false}, // an animation without animated bitmap
        {UIEventCollection::kMouseOut, false},
        {UIEventCollection::kMouseDown, false}, // a script the skin lacks
        {UIEventCollection::kMouseUp, false},   // inline text that does not compile
        {UIEventCollection::kSwitchOn, true},
        {UIEventCollection::kSwitchOff, true},
    };
    for (const Case& c : cases) {
        UIEventHandler* handler = events->getHandler(control, c.kind);
        EXPECT_EQ(handler != nullptr, c.registered) << c.kind;
        if (handler) {
            EXPECT_TRUE(handler->isClass("UIScriptExecutor")) << c.kind;
        }
    }
    UIScriptExecutor* off = static_cast<UIScriptExecutor*>(events->getHandler(control, UIEventCollection::kSwitchOff));
    // An action with the script: prefix shares the compiled script of the description and
    // remembers the switch as its view.
    EXPECT_EQ(off->getScript(), description->getScript("off"));
    EXPECT_EQ(off->getView(), control);

    // Building the switch ran onLoad, whose text would otherwise come first.
    clearOutput();
    EXPECT_TRUE(UIEventCollection::fireEvent(control, UIEventCollection::kSwitchOn));
    EXPECT_TRUE(UIEventCollection::fireEvent(control, UIEventCollection::kSwitchOff));
    EXPECT_EQ(output(), "on off ");
    // A script handler never finishes: it stays the running one of its set.
    EXPECT_EQ(events->getHandlerSet(control)->getRunning(), off);
}

TEST_F(UIScriptSkinWithoutContext, EveryScriptingPathDoesNothing)
{
    ASSERT_EQ(UIScriptContext::getInstance(), nullptr);
    CmRef<UIDescription> description = readSkin();
    EXPECT_EQ(description->getScript("paint"), nullptr);
    description->runOnLoad();

    UIWizard wizard;
    wizard.setDescription(description.get());
    CmRef<UView> drawn = CmRef<UView>::adopt(wizard.createView("drawn", nullptr, nullptr));
    ASSERT_TRUE(drawn);
    // Without a compiled script no graphics view is made, just as for an unknown script name.
    EXPECT_EQ(drawn->countChildren(), 0);
    CmRef<UView> switches = CmRef<UView>::adopt(wizard.createView("switches", nullptr, nullptr));
    ASSERT_TRUE(switches);
    // The switch is still built; it only has no handlers, not even for the actions that work with
    // a context.
    ASSERT_EQ(switches->countChildren(), 1);
    EXPECT_FALSE(UIEventCollection::getInstance()->hasHandlers(switches->getChild(0)));
}

TEST(UIGraphicsElement, ReadsWritesAndRecordsItsScript)
{
    UIGraphicsElement element;
    EXPECT_FALSE(element.isValid()) << "a graphics element names a script";
    FXmlAttributeList attributes;
    attributes.setValue("script", "paint");
    attributes.setValue("size", "1,2,3,4");
    element.readAttributes(attributes);
    EXPECT_TRUE(element.isValid());
    EXPECT_STREQ(element.getScript().getText(), "paint");
    FXmlAttributeList written;
    element.writeAttributes(written);
    EXPECT_STREQ(written.getValue("script"), "paint");

    FMemoryStream* stream = new FMemoryStream();
    ASSERT_TRUE(element.writeBinary(*stream));
    // Back to the start: after writing, the stream stands behind the data.
    stream->seek(0, 0);
    UIGraphicsElement copy;
    ASSERT_TRUE(copy.readBinary(*stream));
    EXPECT_STREQ(copy.getScript().getText(), "paint");
    // The four numbers are left, top, width and height, so the bottom is 2 + 4 = 6.
    EXPECT_EQ(copy.getCoordinate("bottom"), 6);
    // The stream is reference counted; this gives up the reference from new.
    stream->decRef();

    // The reader drops a graphics element without script.
    const char* text = "<skin><templates><template name='t'><graphics size='0,0,5,5'/></template></templates></skin>";
    UIDescriptionReader reader(text, int32(std::strlen(text)));
    ASSERT_TRUE(reader.parse(nullptr));
    CmRef<UIDescription> description = CmRef<UIDescription>::adopt(reader.take(true));
    // The template stays, its graphics child was already dropped while parsing.
    EXPECT_EQ(description->findTemplate("t")->countChildren(), 0);
}
