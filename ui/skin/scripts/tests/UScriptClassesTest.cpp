// The script classes as scripts reach them through the stand-in engine: drawing through "port" into a
// memory bitmap, the view, scheme, skin, alert, console and application objects, and the classes that
// scripts make (Bitmap, Rect, Timer) with the edge cases of their arguments.
#include "ui/skin/tests/ScriptTestSupport.h"

#include "app/tests/CommandTestSupport.h"
#include "platform/UAlert.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/scripts/UGraphicsView.h"
#include "ui/skin/scripts/UScriptClasses.h"
#include "ui/skin/scripts/UScriptObjects.h"

#include <string>
#include <vector>

using scripttest::ScriptHostTest;

namespace {

// Fixture for scripts judged by their effects. The helpers turn a script's outcome into something
// to compare: an object of a known class, pixels on a canvas, or an integer. Variables that one
// script sets are still there for the next script of the same test.
class UScriptClasses : public ScriptHostTest
{
protected:
    // The result as an object of the script class, or null.
    template <class T> T* resultObject(FTypedValue& result) { return static_cast<T*>(FScriptObject::object(result, T::descriptor)); }

    // A graphics view of the script drawn into a 40 x 20 canvas; false when the script does not compile.
    bool drawScript(const char* text, drawtest::Canvas& canvas)
    {
        CmRef<UIScript> script = compile(text);
        if (!script)
            return false;
        // The script runs inside draw(), where port is bound to the view's device; run on its own,
        // the drawing methods would have none. The device is taken away again because the canvas
        // belongs to the caller.
        CmRef<UGraphicsView> view = CmRef<UGraphicsView>::adopt(new UGraphicsView(URect(0, 0, 40, 20), "", script.get()));
        view->setDrawDevice(canvas.device.get());
        view->draw(URect(0, 0, 40, 20));
        view->setDrawDevice(nullptr);
        return true;
    }

    // A failed run or a result of another type is recorded with the script text but does not end
    // the test.
    int32 resultInt(const char* text)
    {
        FTypedValue result;
        EXPECT_TRUE(run(text, result)) << text;
        EXPECT_EQ(result.getBaseType(), FTypedValue::kInt) << text;
        return int32(result.getInt());
    }
};

// The scheme installed as the default one for a test.
class DefaultSchemeScope
{
public:
    // The initializer runs before the body, so saved already refers to the former default when
    // setDefault replaces it, and the destructor can put it back.
    explicit DefaultSchemeScope(UScheme* scheme) : saved(UScheme::getDefault()) { UScheme::setDefault(scheme); }
    ~DefaultSchemeScope() { UScheme::setDefault(saved.get()); }

private:
    CmRef<UScheme> saved;
};

// The alert hook is a lambda without captures and cannot reach a vector of the test, hence a
// static one. It outlives the test, so whoever uses it has to clear it first.
std::vector<std::string>& scriptAlerts()
{
    static std::vector<std::string> shown;
    return shown;
}

} // namespace

TEST_F(UScriptClasses, PortDrawsLinesInTheColourOfItsPen)
{
    drawtest::Canvas canvas(40, 20);
    ASSERT_TRUE(drawScript("port.setPen(0x0000FF)\nport.moveTo(2, 3)\nport.lineTo(12, 3)", canvas));
    // The pen number has red in its lowest byte, while the canvas answers red in its highest:
    // 0x0000FF becomes 0xFF0000.
    EXPECT_EQ(canvas.pixel(6, 3), 0xFF0000u) << "0x0000FF is pure red";
    // Both bounds of row() are included: columns 0 to 11 give twelve characters, two blank and ten
    // inked from x 2 to 11.
    EXPECT_EQ(canvas.row(3, 0, 11), "..##########");
    EXPECT_EQ(canvas.row(3, 13, 20), "........");
    EXPECT_EQ(canvas.row(2, 0, 20), ".....................");

    struct Case
    {
        const char* script;
        const char* what;
    };
    // Each script has to compile, so the blank canvas comes from the calls themselves: with too
    // few arguments or arguments of the wrong kind they draw nothing.
    const Case nothing[] = {
        {"port.moveTo(2, 3)\nport.lineTo(12)", "lineTo with one argument"},
        {"port.lineTo(12)\nport.moveTo(5)\nport.drawString(1, 2, 10)", "missing arguments and a string that is no text"},
        {"port.drawBitmap(Rect(0, 0, 4, 4), 0, 0)", "drawBitmap of something other than a bitmap"},
    };
    for (const Case& c : nothing) {
        SCOPED_TRACE(c.what);
        drawtest::Canvas blank(40, 20);
        ASSERT_TRUE(drawScript(c.script, blank));
        EXPECT_EQ(blank.countInked(), 0);
    }

    // A pen of anything but an integer is black.
    drawtest::Canvas black(40, 20);
    ASSERT_TRUE(drawScript("port.setPen(\"red\")\nport.moveTo(0, 1)\nport.lineTo(5, 1)", black));
    EXPECT_EQ(black.pixel(2, 1), drawtest::kBlack);
}

TEST_F(UScriptClasses, PortDrawsTextsAndBitmaps)
{
    drawtest::Canvas text(40, 20);
    ASSERT_TRUE(drawScript("port.drawString(\"Hi\", 2, 15)", text));
    const URect inked = text.inked();
    EXPECT_FALSE(inked.isEmpty());
    // The letters of this text do not go below the base line at y 15. bottom is exclusive, so ink
    // in row 15 gives 16.
    EXPECT_LE(inked.bottom, 16) << "the base line is at the point";

    // A bitmap the script made: its pixels are copied at the point.
    CmRef<UDIBitmap> blue = drawtest::solidBitmap(3, 2, 0x0000FF);
    // Published under a name, the wrapper can be passed by a script like a bitmap it made. The
    // colour 0x0000FF is in pixel order here and means blue; as a pen number it would be red.
    CmRef<USBitmap> wrapped = CmRef<USBitmap>::adopt(new USBitmap(blue.get()));
    context()->getEngineContext()->addObject("blue", wrapped->getScriptInterface());
    drawtest::Canvas canvas(40, 20);
    ASSERT_TRUE(drawScript("port.drawBitmap(blue, 5, 6)", canvas));
    EXPECT_EQ(canvas.pixel(5, 6), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(7, 7), 0x0000FFu);
    EXPECT_EQ(canvas.inked(), URect(5, 6, 8, 8));
}

TEST_F(UScriptClasses, UnboundPortAndViewAnswerNotHandled)
{
    FTypedValue x, result;
    x.setInt(1);
    FTypedValue pair[2];
    pair[0].setInt(1);
    pair[1].setInt(2);
    // Two integers are enough for lineTo and moveTo, so their refusal comes from the absent device
    // and not from the arguments.
    FScriptArguments arguments = {2, pair, context()->getEngineContext()};
    FScriptInterface* port = context()->getPort()->getScriptInterface();
    // Relies on the method ids being consecutive from kLineTo to kDrawBitmap. A method added
    // behind kDrawBitmap is covered only when this bound moves along.
    for (int32 method = USDrawDevice::kLineTo; method <= USDrawDevice::kDrawBitmap; ++method)
        EXPECT_EQ(port->invoke(uint8(method), &arguments, &result), kResultFalse) << method;
    FScriptInterface* view = context()->getViewObject()->getScriptInterface();
    EXPECT_EQ(view->getProperty(USView::kWidth, &result), kResultFalse);
    EXPECT_EQ(view->setProperty(USView::kTitle, &x), kResultFalse);
    EXPECT_EQ(view->invoke(0, &arguments, &result), kResultFalse);
}

TEST_F(UScriptClasses, ViewTitleAndSize)
{
    CmRef<UView> view = CmRef<UView>::adopt(new UView(URect(0, 0, 25, 12), "Old"));
    CmRef<UIScript> script = compile("view.title = \"New\"\nview.width = 99\nsize = view.width + view.height");
    ASSERT_TRUE(script);
    ASSERT_TRUE(script->run(view.get()));
    EXPECT_STREQ(view->getTitle().getText(), "New");
    EXPECT_EQ(view->getWidth(), 25) << "width cannot be set";
    EXPECT_EQ(resultInt("return size"), 37);

    // A title of anything but a text is the empty title.
    CmRef<UIScript> number = compile("view.title = 5");
    ASSERT_TRUE(number->run(view.get()));
    EXPECT_STREQ(view->getTitle().getText(), "");
}

TEST_F(UScriptClasses, SchemeMetricsColoursAndNamedColours)
{
    CmRef<UScheme> scheme = CmRef<UScheme>::adopt(new UScheme());
    // Colour n of the scheme has the property id 16 + n: this one is id 16, the one at index 2 is
    // id 18. Components have 16 bits, and the script sees the upper 8 of each.
    scheme->setColor(0, UColor(uint16(0), uint16(0), uint16(0xFFFF)));
    scheme->setColor(2, UColor(uint16(0x1200), uint16(0x3400), uint16(0x5600)));
    scheme->setMetric(0, 7);
    scheme->setMetric(15, 21);
    scheme->setNamedColor("accent", UColor(uint16(0xAB00), uint16(0xCD00), uint16(0xEF00)));
    DefaultSchemeScope installed(scheme.get());

    EXPECT_EQ(resultInt("return scheme.buttonface"), 0xFF0000) << "colour id 16 of pure blue";
    EXPECT_EQ(resultInt("return scheme.margin"), 7);
    EXPECT_EQ(resultInt("return scheme.15"), 21);
    // Members without a name are reached by their id. Red 0x12, green 0x34 and blue 0x56 are
    // packed with blue on top: 0x563412.
    EXPECT_EQ(resultInt("return scheme.18"), 0x563412);
    EXPECT_EQ(resultInt("return scheme.getColor(\"accent\")"), 0xEFCDAB);

    FScriptInterface* object = nullptr;
    CmRef<USScheme> direct = CmRef<USScheme>::adopt(new USScheme());
    object = direct->getScriptInterface();
    FTypedValue value;
    EXPECT_EQ(object->getProperty(55, &value), kResultFalse);
    EXPECT_EQ(object->getProperty(-1, &value), kResultFalse);
    EXPECT_EQ(object->setProperty(0, &value), kResultFalse);
    FTypedValue empty;
    empty.setText("");
    FScriptArguments noName = {1, &empty, nullptr};
    EXPECT_EQ(object->invoke(USScheme::kGetColor, &noName, &value), kResultFalse);
    EXPECT_STREQ(USScheme::descriptor().properties[0].name, "margin");
    EXPECT_STREQ(USScheme::descriptor().properties[1].name, "buttonface");
    EXPECT_EQ(USScheme::descriptor().properties[1].id, 16);
}

TEST_F(UScriptClasses, SkinBitmapsAreCachedUntilTheSkinIsReloaded)
{
    UIWizard* wizard = UIWizard::getInstance();
    // The wizard is the global one. Its description is held here and put back at the end, so that
    // later tests find it unchanged.
    CmRef<UIDescription> saved(wizard->peekDescription());
    CmRef<UIDescription> description = CmRef<UIDescription>::adopt(new UIDescription());
    UIBitmapElement* knob = new UIBitmapElement("knob", nullptr);
    knob->setBitmap(drawtest::solidBitmap(6, 4, 0x00FF00).get());
    description->getRoot()->getResources()->addChildSorted(knob);
    wizard->setDescription(description.get());

    FTypedValue first, second, third;
    ASSERT_TRUE(run("return skin.getBitmap(\"knob\")", first));
    ASSERT_TRUE(run("return skin.getBitmap(\"knob\")", second));
    USBitmap* bitmap = resultObject<USBitmap>(first);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(resultObject<USBitmap>(second), bitmap);
    EXPECT_EQ(bitmap->getBitmap()->getWidth(), 6);
    // Tells the listeners that the skin changed without changing it. The skin object is one of
    // them and drops its cache, so the next request makes a new wrapper for the same bitmap.
    wizard->notifyListeners();
    ASSERT_TRUE(run("return skin.getBitmap(\"knob\")", third));
    EXPECT_NE(resultObject<USBitmap>(third), bitmap);

    FTypedValue missing;
    ASSERT_TRUE(run("return skin.getBitmap(\"absent\")", missing));
    EXPECT_EQ(missing.getType(), FTypedValue::kEmpty);

    // A bitmap the script made becomes a resource of the skin.
    ASSERT_TRUE(run("made = Bitmap(5, 3, 32)\nskin.addBitmap(\"made\", made)\nskin.addBitmap(\"\", made)\n"
                    "skin.addBitmap(\"rect\", Rect(1, 1))\nreturn 1",
                    first));
    // The two other addBitmap calls, one without a name and one with a Rect, add nothing; the
    // script still runs on to its return.
    UBitmap* added = description->getBitmap("made", true);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getWidth(), 5);
    EXPECT_EQ(description->getBitmap("rect", true), nullptr);
    wizard->setDescription(saved.get());
}

TEST_F(UScriptClasses, AlertAndConsoleShowNonEmptyTexts)
{
    scriptAlerts().clear();
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* message) { scriptAlerts().push_back(message); });
    FTypedValue result;
    // EXPECT and not ASSERT: leaving the test here would keep the hook installed.
    EXPECT_TRUE(run("alert.warn(\"Careful\")\nalert.warn(\"\")\nalert.warn(3)\nconsole.print(\"one\")\n"
                    "console.print(\"\")\nconsole.print(\" two\")",
                    result));
    UAlert::setShowHook(previous);
    EXPECT_EQ(scriptAlerts(), std::vector<std::string>{"Careful"});
    EXPECT_EQ(output(), "one two");

    // Without a console on the context, print writes nothing.
    context()->setConsole(nullptr);
    EXPECT_TRUE(run("console.print(\"lost\")", result));
    EXPECT_EQ(output(), "one two");
}

TEST_F(UScriptClasses, ApplicationNamesAndFiresOnlyRegisteredCommands)
{
    cmdtest::ManagerScope scope;
    std::vector<std::string> log;
    CmRef<cmdtest::ScriptedHandler> handler = CmRef<cmdtest::ScriptedHandler>::adopt(new cmdtest::ScriptedHandler(&log, "h", 1, 1));
    scope.addHandler(handler.get());
    scope.manager()->addCommand("View", "Zoom");

    FTypedValue result;
    ASSERT_TRUE(run("return theApp.name", result));
    EXPECT_STREQ(result.getText(), app->getName().getText());
    const CmCString oldVersion = app->getVersion(), oldBuild = app->getBuild();
    app->setVersion("2.5", "77");
    FTypedValue version;
    // The outcome is only stored here and asserted after the real version is back, so a failed run
    // cannot leave the test version in app.
    const bool ran = run("return theApp.version", version);
    app->setVersion(oldVersion.getText(), oldBuild.getText());
    ASSERT_TRUE(ran);
    EXPECT_STREQ(version.getText(), "2.5");

    // The third argument chooses the question: 1 lets the handler carry the command out through
    // Interpret, 0 only asks CanInterpret. The log shows that one call leads to just one of them.
    EXPECT_EQ(resultInt("return theApp.command(\"View\", \"Zoom\", 1)"), 1);
    EXPECT_EQ(log, std::vector<std::string>{"h:Interpret View/Zoom"});
    log.clear();
    EXPECT_EQ(resultInt("return theApp.command(\"View\", \"Zoom\", 0)"), 1);
    EXPECT_EQ(log, std::vector<std::string>{"h:CanInterpret View/Zoom"});
    log.clear();
    // An unregistered command is a handled call with the integer 0 as its answer, while the empty
    // category further down gives no result at all.
    EXPECT_EQ(resultInt("return theApp.command(\"File\", \"Delete Everything\")"), 0);
    EXPECT_TRUE(log.empty()) << "an unregistered command reaches no handler";

    ASSERT_TRUE(run("return theApp.command(\"\", \"Zoom\")", result));
    EXPECT_EQ(result.getType(), FTypedValue::kEmpty) << "an empty category is not handled";
    handler->interpretAnswer = 0;
    EXPECT_EQ(resultInt("return theApp.command(\"View\", \"Zoom\")"), 0) << "nobody took it";
}

TEST_F(UScriptClasses, BitmapsAndSections)
{
    EXPECT_EQ(resultInt("return Bitmap().width + Bitmap().height"), 2);
    EXPECT_EQ(resultInt("b = Bitmap(8, 6, 32)\nreturn b.height - b.width"), -2);
    EXPECT_EQ(resultInt("return Bitmap(8, 6, 32).getSection(Rect(1, 1, 4, 3)).width"), 3);
    FTypedValue result;
    // A rectangle with left equal to right, an object that is no rectangle, and no argument. The
    // script goes on in each case and receives an empty value.
    const char* const refused[] = {"return Bitmap(8, 6, 32).getSection(Rect(2, 2, 2, 5))",
                                   "return Bitmap(8, 6, 32).getSection(Bitmap(2, 2, 32))",
                                   "return Bitmap(8, 6, 32).getSection()"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(run(text, result));
        EXPECT_EQ(result.getType(), FTypedValue::kEmpty);
    }
}

TEST_F(UScriptClasses, RectsFromTheirArgumentsAndProperties)
{
    struct Case
    {
        const char* script;
        URect expected;
    };
    // Four numbers are the edges, two are width and height, three give the empty rectangle.
    // Fractions are cut towards zero: 1.9 gives 1 and -3.7 gives -3. Setting width or height moves
    // the right or bottom edge: 5 + 10 = 15 and 5 + 1 = 6. A text given to left counts as 0. set()
    // with two numbers and the unknown property 7 change nothing.
    const Case cases[] = {
        {"return Rect(1, 2, 3, 4)", URect(1, 2, 3, 4)},
        {"return Rect(6, 7)", URect(0, 0, 6, 7)},
        {"return Rect(1, 2, 3)", URect(0, 0, 0, 0)},
        {"return Rect()", URect(0, 0, 0, 0)},
        {"return Rect(1.9, 2, -3.7, 4)", URect(1, 2, -3, 4)},
        {"r = Rect(5, 5, 8, 8)\nr.width = 10\nreturn r", URect(5, 5, 15, 8)},
        {"r = Rect(5, 5, 8, 8)\nr.height = 1\nr.left = \"x\"\nreturn r", URect(0, 5, 8, 6)},
        {"r = Rect()\nr.set(1, 2, 3, 4)\nr.set(9, 9)\nr.7 = 3\nreturn r", URect(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FTypedValue result;
        ASSERT_TRUE(run(c.script, result));
        USRect* rect = resultObject<USRect>(result);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->getRect(), c.expected);
    }
    EXPECT_EQ(resultInt("r = Rect(5, 5, 8, 9)\nreturn r.width + r.height + r.right"), 3 + 4 + 8);
}

TEST_F(UScriptClasses, TimerWithoutOnTimerReportsAndDoesNotStart)
{
    FTypedValue result;
    ASSERT_TRUE(run("t = Timer(40)\nstarted = t.start()\nreturn t", result));
    USTimer* timer = resultObject<USTimer>(result);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getPeriod(), 40);
    // No timer was made: start needs a function first and answers 0 without one.
    EXPECT_EQ(timer->getTimer(), nullptr);
    EXPECT_EQ(resultInt("return started"), 0);
    EXPECT_NE(output().find("Timer::onTimer not assigned!"), std::string::npos) << output();
}

TEST_F(UScriptClasses, TimerTicksUntilItsFunctionReturnsZero)
{
    FTypedValue result;
    ASSERT_TRUE(run("function once\n  console.print(\"tick\")\n  return 0\nend\n"
                    "function again\n  console.print(\"tock\")\n  return 1\nend\n"
                    "t = Timer(0, once)\nstarted = t.start()\nreturn t",
                    result));
    USTimer* timer = resultObject<USTimer>(result);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getPeriod(), USTimer::kDefaultPeriod) << "a zero period keeps the default";
    EXPECT_EQ(resultInt("return started"), 1);
    ASSERT_NE(timer->getTimer(), nullptr);
    // The tick is delivered by hand, so the test does not wait for the period to pass.
    controller()->dispatchTimer(timer->getTimer());
    EXPECT_EQ(output(), "tick");
    EXPECT_EQ(timer->getTimer(), nullptr) << "a zero answer stops the timer after its first tick";

    // result is overwritten here, but timer stays usable: the script variable t still refers to
    // the same object. A stopped timer starts again with its new function and period.
    ASSERT_TRUE(run("t.onTimer = again\nt.period = 30\nt.start()\nreturn t", result));
    ASSERT_NE(timer->getTimer(), nullptr);
    EXPECT_EQ(timer->getPeriod(), 30);
    controller()->dispatchTimer(timer->getTimer());
    controller()->dispatchTimer(timer->getTimer());
    EXPECT_EQ(output(), "ticktocktock");
    ASSERT_NE(timer->getTimer(), nullptr);
    ASSERT_TRUE(run("t.kill()\nreturn t.onTimer", result));
    EXPECT_EQ(timer->getTimer(), nullptr);
    // kill stops the timer but leaves onTimer assigned.
    EXPECT_EQ(result.getType(), FTypedValue::kFunction);

    // Anything but a function reference clears onTimer.
    ASSERT_TRUE(run("t.onTimer = 5\nreturn t.start()", result));
    EXPECT_EQ(result.getInt(), 0);
}
