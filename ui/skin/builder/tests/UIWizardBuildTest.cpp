/*
 * Loads small skin texts into a skin manager, builds their templates and compares the resulting
 * view trees, error texts and leftover state with what is expected. Most tests share a fixture:
 * its load step parses markup into the wizard's description, its build step makes a view with a
 * recording controller, and an alert hook counts the messages shown. The controller answers the
 * builder's questions from plain maps and sets, so a test steers a build by filling them before
 * it. Endless or growing skins are judged by counted work, not by time: names asked, conditions
 * tested, views offered, frames set and budget spent. The wiring tests at the end work on
 * program-wide state, the current skin manager and the installed builders, which they save first
 * and put back last.
 */
#include "ui/skin/builder/UIWizard.h"

#include "core/CmRef.h"
#include "core/containers/CmILinkedList.h"
#include "core/tests/CmWorkGrowth.h"
#include "platform/UAlert.h"
#include "platform/startup/FInitializer.h"
#include "platform/tests/FInitializerLookup.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/model/USkinClasses.h"
#include "ui/skin/tests/FullSkinTestSupport.h"
#include "ui/skin/tests/SkinVariableTestSupport.h"
#include "ui/views/plugins/UComponentView.h"
#include "ui/views/layout/UAlternateView.h"
#include "ui/views/layout/UCursorView.h"
#include "ui/views/layout/UExpandView.h"
#include "ui/views/layout/UExpansionBox.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/layout/UOffsetView.h"
#include "ui/views/layout/URowColumn.h"
#include "ui/views/layout/USeparatorView.h"
#include "ui/views/layout/UStretchView.h"
#include "ui/views/layout/UView.h"
#include "ui/views/layout/tests/UFrameCountingView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A controller with named values, conditions, sub-controllers and views of its own; it records the
// templates it is told of and may refuse or keep the views the builder offers.
class UIBuildTestController : public UHandler
{
public:
    // Raw pointers that the controller does not own: the tests keep the objects in CmRef locals
    // declared before the view, so the values outlive the views bound to them.
    std::map<std::string, CmObject*> values;
    // Names that hold; a name not in the set is answered with false, so a NOT condition on it is
    // true.
    std::set<std::string> conditions;
    std::map<std::string, UHandler*> subs;
    std::map<std::string, URect> ownViews; // element name -> frame of a view the controller makes
    std::set<std::string> refused;         // element names whose views the controller refuses
    std::vector<std::string> built;        // names of the templates built
    std::vector<std::string> asked;        // names asked as values

    // Goes on counting after the list of asked names has stopped growing, so the total holds for
    // builds that ask far more than 1000 names.
    int64 askedBytes = 0;                  // bytes of the names asked as values
    int64 tested = 0;                      // conditions asked
    int64 offered = 0;                     // views offered
    int64 titleBytes = 0;                  // bytes of the titles of the views offered

    CmObject* getObjectByName(const char* name) override
    {
        // The bytes are summed before the cap below is looked at. The cap keeps the list small
        // when an endless skin asks for names of about 250 KB again and again.
        askedBytes += int64(std::strlen(name));
        if (asked.size() < 1000)
            asked.push_back(name);
        // Looked up with find, since operator[] would add an empty entry for each unknown name. An
        // unknown name gives null, which the builder takes as no bound value.
        auto found = values.find(name);
        return found == values.end() ? nullptr : found->second;
    }
    bool testCondition(const char* name) override
    {
        // Counted before the lookup, so conditions that fail count as work too; the endless loops
        // consist largely of failing ones.
        ++tested;
        return conditions.count(name) != 0;
    }
    UHandler* getSubHandler(const char* name) override
    {
        // A name without an entry gives null, and the children of such a controller element are
        // then not built.
        auto found = subs.find(name);
        return found == subs.end() ? nullptr : found->second;
    }
    // Gives the builder a view of the controller's own for the names in the map. Null sends the
    // builder on to its other sources, the templates and the registered classes.
    UView* createView(UIElement* element, UIDescription*) override
    {
        auto found = ownViews.find(element->getName().getText());
        return found == ownViews.end() ? nullptr : new UView(found->second, "own");
    }
    // The builder keeps what is returned here: the view itself, another one in its place as the
    // frame counting controller does, or nothing when null refuses it. The counts are taken before
    // the decision, so refused views are counted as offered.
    UView* viewCreated(UView* view, UIElement* element) override
    {
        ++offered;
        titleBytes += view->getTitle().length();
        return refused.count(element->getName().getText()) ? nullptr : view;
    }
    // Called when a template is finished, so an inner template is recorded before the one that
    // holds it. The list stops at 1000 names to stay small in the endless builds.
    void templateBuilt(UView*, UIElement* element) override
    {
        if (built.size() < 1000)
            built.push_back(element->getName().getText());
    }
};

// The titles of the view's children in order.
std::vector<std::string> childTitles(UView* view)
{
    std::vector<std::string> titles;
    // A null view ends the loop at once and gives an empty list, so a failed build shows up as a
    // failed comparison and not as a crash.
    for (int32 i = 0; view && i < view->countChildren(); ++i)
        titles.push_back(view->getChild(i)->getTitle().getText());
    return titles;
}

// The count lives in a function's static because the hook that raises it is a lambda without
// captures and cannot reach a fixture's members. Being static it also survives from test to test,
// so it has to be reset.
int32& uiBuildAlerts()
{
    static int32 count = 0;
    return count;
}

// The fixture gives each test a fresh wizard and controller. A test's views are locals of its
// body, so they are gone before these two members are destroyed.
class UIWizardBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uiBuildAlerts() = 0;
        // The hook stands in for showing an alert, so a failing build is counted. The hook it
        // replaces is kept so that TearDown can put it back for the tests that follow.
        previousHook = UAlert::setShowHook([](const char*) { ++uiBuildAlerts(); });
    }
    void TearDown() override { UAlert::setShowHook(previousHook); }

    UAlert::ShowHook previousHook = nullptr;
    UIWizard wizard;
    UIBuildTestController controller;

    // Reads the templates into the wizard's description; false when the reader refuses the text.
    bool load(const std::string& templates)
    {
        const std::string text = "<skin><templates>" + templates + "</templates></skin>";
        // The reader is given a pointer and a length, so the text has to stay in scope until
        // parsing and taking are done; that is why it is a named local and not a temporary.
        UIDescriptionReader reader(text.c_str(), int32(text.size()));
        if (!reader.parse(nullptr))
            return false;
        // The local reference ends with this function, while the builds come later: they rely on
        // the wizard holding a reference of its own. A further load replaces the description,
        // which lets one test go through many skins with the same wizard.
        auto description = CmRef<UIDescription>::adopt(reader.take(true));
        wizard.setDescription(description.get());
        return description.get() != nullptr;
    }
    CmRef<UView> build(const char* name = "t", UHandler* handler = nullptr)
    {
        // The created view's reference is adopted, not added to, so the view goes when the
        // returned CmRef does. A failed build gives an empty CmRef, which tests as false.
        return CmRef<UView>::adopt(wizard.createView(name, handler ? handler : &controller, nullptr));
    }
};

// A mutable element of `count` variables $v0, $v1, ... around the content.
std::string manyVariables(int32 count, const std::string& content)
{
    // Names and settings are joined in step, since they are paired by position. For a count of 3
    // the names are "$v0|$v1|$v2" and the settings "0|1|2", so $v2 stands for "2".
    std::string names, settings;
    for (int32 i = 0; i < count; ++i) {
        names += (i ? "|$v" : "$v") + std::to_string(i);
        settings += (i ? "|" : "") + std::to_string(i);
    }
    return "<mutable variable='" + names + "' setting='" + settings + "'>" + content + "</mutable>";
}

// The odd frame of 7 by 9 and the title taken from the element's name let a test tell from the
// view alone that this function made it, and for which element.
UView* makeRegisteredView(UIElement* element, UHandler*) { return new UView(URect(0, 0, 7, 9), element->getName().getText()); }

} // namespace

TEST_F(UIWizardBuild, MissingTemplatesAndDescriptionsBuildNothing)
{
    EXPECT_EQ(wizard.createView("t", nullptr, nullptr), nullptr); // no description yet
    ASSERT_TRUE(load("<template name='t' size='0,0,10,10'/>"));
    EXPECT_EQ(wizard.createView("other", nullptr, nullptr), nullptr);
    // Template names are matched by case: "T" does not find "t".
    EXPECT_EQ(wizard.createView("T", nullptr, nullptr), nullptr);
    auto view = build();
    ASSERT_TRUE(view);
    // The root of a built template is a UBaseView, the class that carries the template's name and
    // the controller checked below; hence the casts.
    EXPECT_TRUE(view->isTypeOf("UBaseView"));
    EXPECT_STREQ(static_cast<UBaseView*>(view.get())->getTemplateName().getText(), "t");
    EXPECT_EQ(static_cast<UBaseView*>(view.get())->getController(), &controller);
    EXPECT_EQ(controller.built, std::vector<std::string>{"t"});
}

// A template whose size has no width and height is first fitted around its children and then moved
// to the position its size names.
TEST_F(UIWizardBuild, TemplatesWithoutSizeFitTheirChildrenAndMoveToTheirPosition)
{
    const struct
    {
        // A size attribute reads left, top, width, height, while a URect holds the four edges.
        // "10,20,0,0" around a child of 50 by 30 therefore ends as a frame from 10,20 to 60,50.
        const char* size;
        int32 left, top, width, height;
    } cases[] = {
        {"10,20,0,0", 10, 20, 50, 30}, // fitted, then placed
        {"0,0,80,90", 0, 0, 80, 90},   // the template's own size
        {"5,6,80,90", 5, 6, 80, 90},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(load(std::string("<template name='t' size='") + c.size +
                         "'><view title='a' size='0,0,50,30'/></template>"));
        auto view = build();
        ASSERT_TRUE(view) << c.size;
        const URect& frame = view->getFrame();
        EXPECT_EQ(frame.getWidth(), c.width) << c.size;
        EXPECT_EQ(frame.getHeight(), c.height) << c.size;
        EXPECT_EQ(frame.left, c.left) << c.size;
        EXPECT_EQ(frame.top, c.top) << c.size;
    }
    // At (0, 20) the template stays where fitting left it.
    ASSERT_TRUE(load("<template name='t' size='0,20,0,0'><view size='0,0,50,30'/></template>"));
    auto view = build();
    EXPECT_EQ(view->getFrame().getWidth(), 50);
    EXPECT_EQ(view->getFrame().left, 0);
}

// Walks through the elements that decide whether their children are built: a condition from the
// controller, its negation, no condition, a name defined by a set element, and a known and an
// unknown sub-controller. A font element makes no view, yet its children are built.
TEST_F(UIWizardBuild, VariantsSetsAndControllersChooseWhatIsBuilt)
{
    UIBuildTestController sub;
    controller.subs["sub"] = &sub;
    // "x" is left out here, so a variant asking for it can hold only through the names defined in
    // the wizard itself.
    controller.conditions = {"drexMode"};
    ASSERT_TRUE(load("<template name='t'>"
                     "<variant condition='drexMode'><view title='drex' size='0,0,5,5'/></variant>"
                     "<variant condition='NOT drexMode'><view title='plain' size='0,0,5,5'/></variant>"
                     "<variant><view title='always' size='0,0,5,5'/></variant>"
                     "<set condition='x'><variant condition='x'><view title='inSet' size='0,0,5,5'/></variant></set>"
                     "<variant condition='x'><view title='afterSet' size='0,0,5,5'/></variant>"
                     "<controller name='sub'><view name='subView' title='sub' size='0,0,5,5'/></controller>"
                     "<controller name='none'><view title='unknownSub' size='0,0,5,5'/></controller>"
                     "<font name='f'><view title='inFont' size='0,0,5,5'/></font>"
                     "</template>"));
    // The second round defines "x" before the build. The set element still removes it at its end,
    // so "afterSet" is missing both times and the two rounds expect the same titles.
    for (bool definedBefore : {false, true}) {
        if (definedBefore)
            wizard.define("x");
        auto view = build();
        ASSERT_TRUE(view);
        EXPECT_EQ(childTitles(view.get()), (std::vector<std::string>{"drex", "always", "inSet", "sub", "inFont"}));
        EXPECT_FALSE(wizard.isDefined("x")) << "a set element undefines its name, defined before or not";
    }
}

TEST_F(UIWizardBuild, LoopsCountStepAndLeaveGaps)
{
    // The expected titles fit a pass count of the span plus one, divided by the step and rounded
    // down. For "0,10" by 3 that is 11 / 3 = 3 passes, so 9 is not reached; for "0,3" it is 4
    // passes, and for the falling "3,1" it is 3.
    const struct
    {
        const char* loop;
        std::vector<std::string> titles;
    } cases[] = {
        {"range='0,10' step='3'", {"v0", "v3", "v6"}},
        {"range='0,3'", {"v0", "v1", "v2", "v3"}},
        {"range='3,1'", {"v3", "v2", "v1"}},
        {"range='4,4'", {"v4"}},
        {"range='0,3' step='0'", {}},                        // no step, no pass
        {"range='0,3' condition='ok$i'", {"v0"}},            // the first failing pass ends the loop
        {"range='0,3' condition='ok$i' style='failskip'", {"v0", "v2"}},
    };
    // The loop variable is put into the condition's name at each pass, so 'ok$i' asks for ok0,
    // ok1, ok2 and ok3. Passes 1 and 3 fail: without a style the loop ends at pass 1, with
    // failskip it goes on and still makes v2.
    controller.conditions = {"ok0", "ok2"};
    for (const auto& c : cases) {
        ASSERT_TRUE(load(std::string("<template name='t' size='0,0,100,100'><for variable='$i' ") + c.loop +
                         "><label title='v$i' size='0,0,5,5'/></for></template>"));
        auto view = build();
        ASSERT_TRUE(view) << c.loop;
        EXPECT_EQ(childTitles(view.get()), c.titles) << c.loop;
        // The loop's variable has to leave the scope with the loop, also when a failing condition
        // ended it early; a leftover would be substituted into texts built later.
        EXPECT_EQ(wizard.countVariables(), 0) << c.loop;
    }
    // A failing pass with failspace leaves the gap of one offset.
    ASSERT_TRUE(load("<template name='t' size='0,0,100,100'><for variable='$i' range='0,2' offset='0,20' "
                     "condition='ok$i' style='failspace'><label title='v$i' size='0,0,5,5'/></for></template>"));
    auto view = build();
    // Pass 0 stands at top 0. Pass 1 fails but its offset of 20 is still taken, so pass 2 stands
    // at 2 * 20 = 40 and not at 20.
    ASSERT_EQ(view->countChildren(), 2);
    EXPECT_EQ(view->getChild(0)->getFrame().top, 0);
    EXPECT_EQ(view->getChild(1)->getFrame().top, 40);
}

TEST_F(UIWizardBuild, MutableElementsSetTheirVariablesForTheirChildren)
{
    // Names and settings are cut at the bars, trimmed, freed of empty pieces and only then paired.
    // " $a | | $b " leaves $a and $b, "x |y" leaves x and y, so "$a$b" reads "xy". With one
    // setting for two names, $b becomes an empty text.
    const struct
    {
        const char* variable;
        const char* setting;
        const char* title;
    } cases[] = {
        {"$a|$b", "1|2", "12"},
        {" $a | | $b ", "x |y", "xy"}, // trimmed, empty pieces dropped
        {"$a|$b", "1", "1"},           // a name without its setting stands for nothing
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(load(std::string("<template name='t' size='0,0,10,10'><mutable variable='") + c.variable +
                         "' setting='" + c.setting + "'><label title='$a$b' size='0,0,5,5'/></mutable></template>"));
        auto view = build();
        ASSERT_TRUE(view);
        EXPECT_EQ(childTitles(view.get()), std::vector<std::string>{c.title}) << c.variable;
        EXPECT_EQ(wizard.countVariables(), 0);
    }
}

TEST_F(UIWizardBuild, NestedVariablesExpandWithinTheReadersBoundOrFailWithAText)
{
    // Each level's setting names the level outside it twelve times: levels nested deep enough multiply
    // the label's text past the bound of a value the reader takes.
    auto nested = [](int32 levels) {
        // The helper returns the opening elements and fills in the closing ones through its second
        // argument, so it has to run before the closing text is used. Levels count from 0, hence
        // the innermost variable of 6 levels is $5.
        std::string close;
        const std::string open = nestedSkinVariables(levels, close);
        return "<template name='t' size='0,0,10,10'>" + open + "<label title='$" + std::to_string(levels - 1) +
               "' size='0,0,5,5'/>" + close + "</template>";
    };
    ASSERT_TRUE(load(nested(6)));
    auto view = build();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countChildren(), 1);
    // The outermost level holds the single "x" and each of the five levels inside it repeats the
    // text twelve times: 12 * 12 * 12 * 12 * 12 = 248832 bytes, still within the bound.
    EXPECT_EQ(view->getChild(0)->getTitle().length(), 248832) << "12^5 times \"x\"";
    EXPECT_EQ(wizard.getErrorText().length(), 0);

    // One level more would make 12 times 248832, or 2985984 bytes. This runs into the bound of one
    // text, not the budget of the whole build, and so has an error text of its own.
    ASSERT_TRUE(load(nested(7)));
    view = build();
    EXPECT_FALSE(view) << "a build that ran past a bound hands nothing on";
    EXPECT_STREQ(wizard.getErrorText().text(), "Skin variable text too long!");
    EXPECT_EQ(uiBuildAlerts(), 1) << "and is told";
    // The build was given up inside seven nested mutable elements, and each of them still has to
    // take its variable back out of scope.
    EXPECT_EQ(wizard.countVariables(), 0);
}

// Small skins that ask for endless work: every loop, variable and nesting spends one budget of the build,
// which stops once it runs out, hands nothing on and tells why. The work done is counted through the
// controller: the conditions it was asked and the bytes of the value names it was asked for.
TEST_F(UIWizardBuild, SmallSkinsThatAskForEndlessWorkStopWithAToldFailure)
{
    // Levels of mutable variables, each naming the one outside it twelve times: about 250 KB of text.
    std::string closeVariable;
    // The closing elements are written into the string declared above as a side effect, so this
    // call has to come before the cases that use them.
    const std::string longVariable = nestedSkinVariables(6, closeVariable);
    // Twenty templates of twenty nested rows, each holding a reference to the next in its
    // innermost row: t, d1, d2 and so on to d19. No template nests more than 20 rows, but built
    // into one another they would reach 400. The last one names d20, which does not exist.
    std::string deepTemplates;
    for (int32 t = 0; t < 20; ++t) {
        std::string rows, ends;
        for (int32 i = 0; i < 20; ++i) {
            rows += "<row>";
            ends += "</row>";
        }
        deepTemplates += "<template name='" + std::string(t == 0 ? "t" : "d" + std::to_string(t)) + "'>" + rows +
                         "<view name='d" + std::to_string(t + 1) + "'/>" + ends + "</template>";
    }
    struct Case
    {
        const char* what;
        std::string templates;
        const char* error;
    };
    // The cases wear out different things. Three loops of 10000 ask for 10^12 passes and make no
    // view. The long variable put into 2500 titles would copy about 622 MB. 4000 variables in
    // scope of 60000 labels would take 240 million lookups, and a title of 100000 bytes in 2000
    // views would copy 200 MB. Each has to end in the same error, whichever limit is met first.
    const Case cases[] = {
        {"three nested loops of 10000 passes making no view",
         "<template name='t'><for variable='$i' range='1,10000'><for variable='$j' range='1,10000'>"
         "<for variable='$k' range='1,10000' condition='c$k' style='failskip'/></for></for></template>",
         "Skin too large to build!"},
        {"a loop of 2^32 passes",
         "<template name='t'><for variable='$i' range='-2147483647,2147483647' condition='c' style='failspace'/>"
         "</template>",
         "Skin too large to build!"},
        {"a long variable repeated by a loop",
         "<template name='t'>" + longVariable + "<for variable='$i' range='1,10000'><label name='$5' size='0,0,1,1'/>"
         "</for>" + closeVariable + "</template>",
         "Skin too large to build!"},
        {"loops of variables and defined names",
         "<template name='t'><for variable='$i' range='1,10000'><for variable='$j' range='1,10000'>"
         "<set condition='s$j'><mutable variable='$a|$b|$c' setting='1|2|3'><variant condition='c$a'/></mutable>"
         "</set></for></for></template>",
         "Skin too large to build!"},
        {"rows nested through templates past the build's depth", deepTemplates, "Skin too large to build!"},
        {"three nested loops of 10000 passes around a variant that makes nothing",
         "<template name='t'><for variable='$a' range='1,10000'><for variable='$b' range='1,10000'>"
         "<for variable='$c' range='1,10000'><variant condition='NOT WINDOWS'><view/></variant></for></for></for>"
         "</template>",
         "Skin too large to build!"},
        {"a loop of 2500 passes around the long variable titling a label",
         "<template name='t'><for variable='$i' range='1,2500'>" + longVariable + "<label title='$5'/>" +
             closeVariable + "</for></template>",
         "Skin too large to build!"},
        {"the long variable around a loop of 2500 labels titled with it",
         "<template name='t'>" + longVariable + "<for variable='$i' range='1,2500'><label title='$5'/></for>" +
             closeVariable + "</template>",
         "Skin too large to build!"},
        {"4000 variables over a loop of 60000 labels",
         "<template name='t'>" + manyVariables(4000, "<for variable='$i' range='1,60000'><label title='t'/></for>") +
             "</template>",
         "Skin too large to build!"},
        {"4000 variables over a loop of 60000 untitled labels",
         "<template name='t'>" + manyVariables(4000, "<for variable='$i' range='1,60000'><label/></for>") +
             "</template>",
         "Skin too large to build!"},
        {"a 100 KB template title in 2000 views",
         "<template name='big' title='" + std::string(100000, 'x') + "' size='0,0,5,5'/>"
         "<template name='t'><for variable='$i' range='1,2000'><view name='big'/></for></template>",
         "Skin too large to build!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(load(c.templates));
        // The controller is shared by the cases, so its counters start from zero for each one;
        // otherwise the sums of several builds would be held against the limits of one.
        controller.tested = 0;
        controller.askedBytes = 0;
        controller.offered = 0;
        controller.titleBytes = 0;
        uiBuildAlerts() = 0;
        EXPECT_FALSE(build());
        // The error text tells why the build stopped and the context text names the template that
        // was asked for, even when the limit was met in a template nested inside it.
        EXPECT_STREQ(wizard.getErrorText().text(), c.error);
        EXPECT_STREQ(wizard.getContextText().text(), "t");
        // One failed build tells its failure once. Loops and templates further out, which are also
        // given up, must not add alerts of their own.
        EXPECT_EQ(uiBuildAlerts(), 1);
        // The limits are compared with what the controller saw and not with the budget's own
        // totals, so work the budget forgot to charge would show here.
        EXPECT_LE(controller.tested, int64(UISkinBudget::kMaxSteps));
        EXPECT_LE(controller.askedBytes, int64(UISkinBudget::kMaxBytes));
        EXPECT_LE(controller.offered, int64(UISkinBudget::kMaxViews));
        EXPECT_LE(controller.titleBytes, int64(UISkinBudget::kMaxBytes));
        // Giving up has to unwind like a normal end: variables leave the scope and names defined
        // by set elements are removed. "s1" is one of the names the case with 's$j' defines on its
        // way.
        EXPECT_EQ(wizard.countVariables(), 0);
        EXPECT_FALSE(wizard.isDefined("s1"));
    }
    // The next build has a budget of its own.
    ASSERT_TRUE(load("<template name='t' size='0,0,10,10'><for variable='$i' range='1,3'><label title='v$i' "
                     "size='0,0,5,5'/></for></template>"));
    // The last case above left the count at 1; a sound build must leave it at 0.
    uiBuildAlerts() = 0;
    auto view = build();
    ASSERT_TRUE(view);
    EXPECT_EQ(childTitles(view.get()), (std::vector<std::string>{"v1", "v2", "v3"}));
    EXPECT_EQ(uiBuildAlerts(), 0);
}

// Each variable in scope is a step of every text substituted and each title copied into a view costs its
// bytes: the budget counts the work a skin's size does not show, and ten times the input costs about ten
// times the work. (Skins that ask for more stop with their told failure: the test of endless skins.)
TEST_F(UIWizardBuild, VariablesInScopeAndCopiedTitlesAreChargedToTheBuild)
{
    const std::string bigTitle(10000, 'x');
    struct Case
    {
        const char* what;
        // In the variable cases this is also the number of steps that one substituted text costs
        // at the least.
        int32 n;         // variables in scope, or copies of a titled template
        bool variables;  // variables, else copies
        bool tenfold;    // ten times the case before
        // For 400 variables over 10 labels: each label's title is substituted once against the 400
        // in scope, so at least 10 * 400 = 4000 steps. For the copies it is one step for each
        // view.
        int64 minSteps;  // of the budget, at least
        int64 minBytes;
    };
    // Order matters: a case marked tenfold is compared with the case directly before it, so the
    // smaller one of each pair has to come first.
    const Case cases[] = {
        {"400 variables over 10 labels", 400, true, false, 10 * 400, 0},
        {"4000 variables over 10 labels", 4000, true, true, 10 * 4000, 0},
        {"a 10 KB template title in 10 views", 10, false, false, 10, 10 * 10000},
        {"a 10 KB template title in 100 views", 100, false, true, 100, 100 * 10000},
    };
    int64 stepsOfSmaller = 0, bytesOfSmaller = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The title 't$i' gives each label a text to substitute, which is what makes the variables
        // in scope cost steps. The other kind of loop copies the template "big" with its 10000
        // byte title instead.
        const std::string loop = c.variables ? "<for variable='$i' range='1,10'><label title='t$i'/></for>"
                                             : "<for variable='$i' range='1," + std::to_string(c.n) +
                                                   "'><view name='big'/></for>";
        ASSERT_TRUE(load("<template name='big' title='" + bigTitle + "' size='0,0,5,5'/><template name='t'>" +
                         (c.variables ? manyVariables(c.n, loop) : loop) + "</template>"));
        // Opened before the build so that the build is charged to this budget, and its totals can
        // still be read once the build has returned.
        UISkinBudgetScope budget("test");
        ASSERT_TRUE(build());
        const int64 steps = budget.budget().getSteps();
        const int64 bytes = budget.budget().getBytes();
        EXPECT_GE(steps, c.minSteps);
        EXPECT_GE(bytes, c.minBytes);
        // 12 in place of 10 leaves room for costs that do not grow evenly with the input. Work
        // that grew with the square of the input would come to about 100 times and fail clearly.
        if (c.tenfold) {
            // Ten times the input costs about ten times the work.
            EXPECT_LE(steps, 12 * stepsOfSmaller);
            EXPECT_LE(bytes, 12 * bytesOfSmaller);
        }
        stepsOfSmaller = steps;
        bytesOfSmaller = bytes;
    }
}

// The row's width attribute is a minimum: a child of 150 leaves the row at 200, a child of 250
// widens it to 250. Margin and spacing are 0 so that the child's width alone decides.
TEST_F(UIWizardBuild, RowsKeepTheirWidthOrGrowToTheirChildren)
{
    const struct
    {
        int32 child;
        int32 expected;
    } cases[] = {{150, 200}, {250, 250}};
    for (const auto& c : cases) {
        ASSERT_TRUE(load("<template name='t'><row width='200' margin='0' spacing='0'><view size='0,0," +
                         std::to_string(c.child) + ",10'/></row></template>"));
        auto view = build();
        ASSERT_TRUE(view);
        ASSERT_EQ(view->countChildren(), 1);
        UView* row = view->getChild(0);
        EXPECT_TRUE(row->isTypeOf("URowColumn"));
        EXPECT_EQ(row->getFrame().getWidth(), c.expected) << c.child;
    }
}

// Offers, for each plain view the builder makes, a view of the same frame that counts the frames it is given.
class UIFrameCountingController : public UIBuildTestController
{
public:
    // The counting views are given this very counter and add to it together. The controller
    // therefore has to outlive them, which the tests ensure by declaring it before the view.
    int64 framesSet = 0;

    UView* viewCreated(UView* view, UIElement* element) override
    {
        if (element->getType() != UIViewElement::kType || view->countChildren() > 0)
            return view;
        return new UFrameCountingView(view->getFrame(), framesSet);
    }
};

TEST_F(UIWizardBuild, ARowOfManyViewsIsLaidOutOnceWhereALayoutPerViewPutsThem)
{
    // The row is built with 100 and then with 1000 views, so that the growth of the work can be
    // told apart from its fixed part.
    const int32 n = 100;
    int64 framesSet[2] = {0, 0};
    for (int32 count : {n, 10 * n}) {
        std::string views;
        std::vector<URect> sizes;
        for (int32 i = 0; i < count; ++i) {
            // Widths run through 5 to 15 and heights through 4 to 10 in cycles of 11 and 7, so a
            // size pair comes back after 77 views and a view put in a neighbour's place has
            // another frame.
            sizes.push_back(URect(0, 0, 5 + i % 11, 4 + i % 7));
            // With left and top at 0 the right and bottom edges equal the width and height, so the
            // same numbers serve the size attribute and the URect used for comparison.
            views += "<view size='0,0," + std::to_string(sizes.back().right) + "," +
                     std::to_string(sizes.back().bottom) + "'/>";
        }
        ASSERT_TRUE(load("<template name='t'><row margin='2' spacing='3'>" + views + "</row></template>"));
        // Declared before the view, so the counter is still there while the counting views are
        // destroyed.
        UIFrameCountingController counting;
        auto view = build("t", &counting);
        ASSERT_TRUE(view);
        ASSERT_EQ(view->countChildren(), 1);
        UView* row = view->getChild(0);
        ASSERT_EQ(row->countChildren(), count);

        // The same views added one by one to a row that lays out at each.
        auto perView = CmRef<URowColumn>::adopt(
            new URowColumn(URect(), int32(URowColumnLayout::kHorizontal | URowColumnLayout::kSuspendAttach)));
        // Mirrors the margin of 2 and the spacing of 3 in the skin's row; with other numbers the
        // frames compared below could not match.
        perView->setMargins(2, 2, 3, 3);
        for (const URect& size : sizes)
            perView->addView(new UView(size));
        for (int32 i = 0; i < count; ++i)
            ASSERT_EQ(perView->getChild(i)->getFrame(), row->getChild(i)->getFrame()) << count << " " << i;
        // Slot 0 holds the count for n views and slot 1 that for ten times as many; comparing the
        // frames has added nothing, as the second row is made of uncounted views.
        framesSet[count == n ? 0 : 1] = counting.framesSet;
    }
    // At most 4 frames set for each view, 400 in all. Laying out the whole row again after each
    // added view would take about 100 * 100 / 2 = 5000.
    EXPECT_LE(framesSet[0], 4 * n);
    // Allows growth like n log n: 10 * ln(1000) / ln(100) = 10 * 1.5, so ten times the views may
    // set at most 15 times the frames. A layout for each view would set about 100 times as many.
    EXPECT_LE(double(framesSet[1]), 10.0 * std::log(10.0 * n) / std::log(double(n)) * double(framesSet[0]));
}

// In a table the cells of a column share the width of its widest cell, and that is known only
// after the last row. The test checks the resulting widths and that finding them does not lay the
// table out again for each row.
TEST_F(UIWizardBuild, ATableOfManyRowsLinesUpItsCellsOnceWithTheWidestOfEachColumn)
{
    // The two cases spell the same kind of table in different elements: a column with the table
    // style around rows, and the general rowcol element given its direction through the style.
    const struct
    {
        const char* open;
        const char* close;
        const char* openLine;
        const char* closeLine;
    } cases[] = {
        {"<col style='table' margin='0' spacing='1'>", "</col>", "<row margin='0' spacing='2'>", "</row>"},
        {"<rowcol style='vertical|table' size='0,0,300,300'>", "</rowcol>", "<rowcol style='horizontal'>",
         "</rowcol>"},
    };
    const int32 n = 40;
    for (const auto& c : cases) {
        int64 framesSet[2] = {0, 0};
        for (int32 count : {n, 10 * n}) {
            std::string rows;
            int32 widest[3] = {0, 0, 0};
            for (int32 i = 0; i < count; ++i) {
                rows += c.openLine;
                for (int32 k = 0; k < 3; ++k) {
                    // Widths lie between 5 and 33. As 7 and 29 share no divisor, each column meets
                    // its widest cell of 33 within 29 rows, but at different places: counted from
                    // 0, first in row 4, row 19 and row 5. A table sized from its first rows alone
                    // would be caught.
                    const int32 width = 5 + (i * 7 + k * 11) % 29;
                    widest[k] = std::max(widest[k], width);
                    rows += "<view size='0,0," + std::to_string(width) + ",8'/>";
                }
                rows += c.closeLine;
            }
            ASSERT_TRUE(load(std::string("<template name='t'>") + c.open + rows + c.close + "</template>"));
            UIFrameCountingController counting;
            auto view = build("t", &counting);
            ASSERT_TRUE(view);
            UView* table = view->getChild(0);
            ASSERT_EQ(table->countChildren(), count) << c.open;
            for (int32 i = 0; i < count; ++i)
                for (int32 k = 0; k < 3; ++k)
                    ASSERT_EQ(widest[k], table->getChild(i)->getChild(k)->getFrame().getWidth())
                        << c.open << " " << count << " " << i;
            framesSet[count == n ? 0 : 1] = counting.framesSet;
        }
        // Given the two counts, the smaller size and the factor of 10 between the sizes, this
        // allows the work to grow like n log n and no faster.
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(framesSet[0], framesSet[1], n, 10))
            << c.open << ": " << framesSet[0] << " then " << framesSet[1];
    }
}

TEST_F(UIWizardBuild, SeparatorsInARowTakeTheirPlacesFromTheLaidOutNeighbours)
{
    // With no margin and a spacing of 10, x ends at 30, a runs from 40 to 90 and b from 100 to
    // 140. The gap between a and b, from 90 to 100, is where the separator belongs; it can be
    // known only once the row has been laid out.
    ASSERT_TRUE(load("<template name='t'><row margin='0' spacing='10'><view title='x' size='0,0,30,20'/>"
                     "<separated><view title='a' size='0,0,50,20'/><view title='b' size='0,0,40,20'/></separated>"
                     "</row></template>"));
    auto view = build();
    ASSERT_TRUE(view);
    UView* row = view->getChild(0);
    // The three views come first and the separator after them, so it is child 3 although it stands
    // between children 1 and 2.
    ASSERT_EQ(row->countChildren(), 4);
    ASSERT_TRUE(row->getChild(3)->isTypeOf("USeparatorView"));
    // The neighbours stood 10 apart when the separator was made: it took that gap and left them their widths.
    EXPECT_EQ(URect(40, 0, 90, 20), row->getChild(1)->getFrame());
    EXPECT_EQ(URect(100, 0, 140, 20), row->getChild(2)->getFrame());
    EXPECT_EQ(10, row->getChild(3)->getFrame().getWidth());
}

TEST_F(UIWizardBuild, SeparatedGroupsGetASeparatorBetweenNeighbours)
{
    ASSERT_TRUE(load("<template name='t' size='0,0,300,100'><separated min-topleft='20'>"
                     "<view title='a' size='0,0,50,50'/><view title='b' size='60,0,50,50'/>"
                     "<view title='c' size='120,0,50,50'/></separated></template>"));
    auto view = build();
    ASSERT_TRUE(view);
    // Three views have two gaps between them, so two separators follow at the end, as children 3
    // and 4.
    ASSERT_EQ(view->countChildren(), 5);
    for (int32 i = 0; i < 3; ++i)
        EXPECT_FALSE(view->getChild(i)->isTypeOf("USeparatorView"));
    for (int32 i = 3; i < 5; ++i) {
        ASSERT_TRUE(view->getChild(i)->isTypeOf("USeparatorView"));
        // The skin gives a minimum for the top or left side only. The 35 on the other side is what
        // a separator has when the skin says nothing.
        EXPECT_EQ(static_cast<USeparatorView*>(view->getChild(i))->getMinimumBefore(), 20);
        EXPECT_EQ(static_cast<USeparatorView*>(view->getChild(i))->getMinimumAfter(), 35);
    }
}

TEST_F(UIWizardBuild, TemplatesTakeTheirSchemeStyleAndLimits)
{
    // Declared before the view, so the scheme is still there when the view that refers to it is
    // destroyed.
    UScheme scheme;
    USchemeClass::registerClass("UIWizardBuild.scheme", &scheme);
    // Building a template with a scheme makes that scheme the current one, which is program-wide
    // state; it is saved here and compared and put back after the build.
    UScheme* saved = UScheme::getCurrent();
    ASSERT_TRUE(load("<template name='t' size='0,0,10,10' scheme='UIWizardBuild.scheme' style='dialogstyle|sizable' "
                     "sizelimit='10,20,300,400' attach='right'/>"));
    auto view = build();
    UScheme* current = UScheme::getCurrent();
    // The old scheme is put back and the class unregistered before the checks that follow, as a
    // failing ASSERT leaves the test at once and would otherwise leave the program with a scheme
    // from this test's stack.
    UScheme::setCurrent(saved);
    CmILinkedList& list = USchemeClass::getList();
    // Relies on the class registered above still being the last in the list; a registration added
    // after it in this test would make this line remove the wrong one.
    list.removeLast()->decRef();
    ASSERT_TRUE(view);
    UBaseView* base = static_cast<UBaseView*>(view.get());
    EXPECT_EQ(current, &scheme);
    EXPECT_EQ(base->getScheme(), &scheme);
    EXPECT_EQ(base->getWindowStyle(), 0x400F2u | 1u);
    // Size limits are taken as four plain numbers. A size attribute with the same text would have
    // its third and fourth numbers added to the first two.
    EXPECT_EQ(base->getSizeLimits(), URect(10, 20, 300, 400));
    // The mask covers all attach flags, so this shows that attach='right' set at least one of
    // them, not which.
    EXPECT_NE(base->getFlags() & UView::kAttachAll, 0u);
}

// Given a base view, the builder fills that view and makes no other: the old child goes, title and
// frame come from the template, and the same pointer is returned. "3,4,60,70" becomes the edges 3,
// 4, 3 + 60 = 63 and 4 + 70 = 74.
TEST_F(UIWizardBuild, AnExistingBaseViewIsBuiltAnew)
{
    ASSERT_TRUE(load("<template name='t' title='New' size='3,4,60,70'><view title='a' size='0,0,5,5'/></template>"));
    auto existing = CmRef<UBaseView>::adopt(new UBaseView(URect(0, 0, 10, 10), 0, "Old"));
    existing->addView(new UView(URect(0, 0, 1, 1), "old child"));
    UIBuildTestController other;
    existing->setController(&other);
    // The result is compared as a plain pointer and not adopted, since the CmRef above already
    // owns the view; adopting it again would release it twice.
    EXPECT_EQ(wizard.createView("t", &controller, existing.get()), existing.get());
    EXPECT_EQ(childTitles(existing.get()), std::vector<std::string>{"a"});
    EXPECT_STREQ(existing->getTitle().getText(), "New");
    EXPECT_EQ(existing->getFrame(), URect(3, 4, 63, 74));
    EXPECT_EQ(existing->getController(), &other); // an existing view keeps its controller
    // The controller was declared after the view and so is destroyed before it; it is taken off
    // here so that the view does not end with a pointer to it.
    existing->setController(nullptr);
}

// Shows the order in which a named view element finds its view: the controller's own, then a
// template of that name, then a registered class, and a plain view when none of them knows the
// name.
TEST_F(UIWizardBuild, ViewElementsMakeTheControllersTemplatesOrRegisteredViews)
{
    UViewClass::registerClass("UIWizardBuild.registered", makeRegisteredView);
    controller.ownViews["mine"] = URect(0, 0, 11, 12);
    ASSERT_TRUE(load("<template name='inner' size='0,0,40,30'><view title='innerChild' size='0,0,5,5'/></template>"
                     "<template name='mine' size='0,0,99,99'/>"
                     "<template name='t' size='0,0,200,200'>"
                     "<view name='inner' size='5,6,0,0'/>"
                     "<view name='inner' size='5,6,70,0'/>"
                     "<view name='mine' size='0,0,11,12'/>"
                     "<view name='UIWizardBuild.registered' attach='left'/>"
                     "<view name='nothing' title='plain' size='1,2,3,4'/>"
                     "</template>"));
    auto view = build();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countChildren(), 5);
    EXPECT_EQ(view->getChild(0)->getFrame(), URect(5, 6, 45, 36)); // the template's size at the element's place
    EXPECT_EQ(childTitles(view->getChild(0)), std::vector<std::string>{"innerChild"});
    // Width and height are chosen one by one: the element's 70 replaces the template's 40, while
    // its height of 0 leaves the template's 30. Placed at 5,6 that gives the edges 75 and 36.
    EXPECT_EQ(view->getChild(1)->getFrame(), URect(5, 6, 75, 36));
    EXPECT_STREQ(view->getChild(2)->getTitle().getText(), "own"); // the controller's view; no template looked for
    EXPECT_STREQ(view->getChild(3)->getTitle().getText(), "UIWizardBuild.registered");
    EXPECT_EQ(view->getChild(4)->getFrame(), URect(1, 2, 4, 6));
    EXPECT_STREQ(view->getChild(4)->getTitle().getText(), "plain");
    // "mine" is missing although there is a template of that name, as the controller's view came
    // first. The two inner templates were finished before the one around them, hence "t" at the
    // end.
    EXPECT_EQ(controller.built, (std::vector<std::string>{"inner", "inner", "t"}));
}

TEST_F(UIWizardBuild, ControlElementsMakeRegisteredClassesCaseSensitively)
{
    // Registered in small letters, while the second control below asks for it with capitals. The
    // first control's name holds "$n", for which no variable is in scope, so it reaches the view's
    // title unchanged.
    UControlClass::registerClass("UIWizardBuild.combobox", makeRegisteredView);
    ASSERT_TRUE(load("<template name='t' size='0,0,100,100'>"
                     "<control name='c$n' class='UIWizardBuild.combobox'/>"
                     "<control name='d' class='UIWizardBuild.ComboBox'/>"
                     "</template>"));
    auto view = build();
    ASSERT_TRUE(view);
    // The unregistered capitals find nothing, and no application makes a view.
    EXPECT_EQ(childTitles(view.get()), std::vector<std::string>{"c$n"});
}

TEST_F(UIWizardBuild, ControlKindsAreMadeByTheControlBuilderWithTheirBoundValues)
{
    auto level = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    // The three controls carry the same name and are therefore bound to the same value object,
    // which the loop below compares by its pointer.
    controller.values["level"] = level.get();
    ASSERT_TRUE(load("<template name='t' size='0,0,200,200'>"
                     "<button name='level' title='Go' size='3,4,50,20'/>"
                     "<checkbox name='level' title='Box' size='0,30,60,45'/>"
                     "<radiogroup name='level' align='vert' spacing='4' size='0,50,80,0'>"
                     "<radiobutton title='A' size='0,0,50,10'/><radiobutton title='B' size='0,0,50,10'/>"
                     "</radiogroup>"
                     "</template>"));
    auto view = build();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countChildren(), 3);
    const char* const kinds[] = {"UTextButton", "UCheckBox", "URadioGroup"};
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(kinds[i]);
        UView* child = view->getChild(i);
        EXPECT_STREQ(child->getClassName(), kinds[i]);
        ASSERT_TRUE(child->isTypeOf("UControl"));
        EXPECT_EQ(static_cast<UControl*>(child)->getValueObject(), level.get());
    }
    // Left 3 and top 4 with a width of 50 and a height of 20 give the edges 53 and 24.
    EXPECT_EQ(view->getChild(0)->getFrame(), URect(3, 4, 53, 24));
    // The group's buttons are built once, through the view builder, and stacked.
    UView* group = view->getChild(2);
    ASSERT_EQ(group->countChildren(), 2);
    EXPECT_STREQ(group->getChild(0)->getTitle().getText(), "A");
    EXPECT_STREQ(group->getChild(1)->getTitle().getText(), "B");
    // The first button is 10 high and the group's spacing is 4, so the second one starts at 14,
    // although both have a top of 0 in the skin.
    EXPECT_EQ(group->getChild(1)->getFrame().top, 14);
}

TEST_F(UIWizardBuild, TheControlClassesOfTheViewsRegisterAtStartUpAndBuildFromSkins)
{
    for (const auto& c : fullskin::controlClassHooks()) {
        SCOPED_TRACE(c.hook);
        // The hook is looked up by its name among the start-up hooks, so a control class whose
        // hook was not registered fails here and not later as a missing view.
        FInitializer* hook = fstartup_test::findInitializer(c.hook);
        ASSERT_NE(hook, nullptr);
        // The class may be registered already, by the program's start or an earlier test. The hook
        // runs only when it is not, so no class is registered twice.
        if (!UControlClass::isRegistered(c.className)) {
            EXPECT_TRUE(hook->getFunction()());
        }
        EXPECT_TRUE(UControlClass::isRegistered(c.className));
    }
    auto colour = CmRef<UColorValue>::adopt(new UColorValue());
    auto x = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    auto y = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    auto page = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    auto open = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    auto notAValue = CmRef<CmObject>::adopt(new CmObject());
    // Set before the build, so the views take these positions while they are made: x at its
    // maximum of 100, and page 1 of the pages 0 and 1. y and open keep their starting values.
    x->setValue(100);
    page->setValue(1);
    controller.values["cell"] = colour.get();
    controller.values["x"] = x.get();
    controller.values["y"] = y.get();
    controller.values["text"] = notAValue.get(); // counts as none
    controller.values["page"] = page.get();
    controller.values["open"] = open.get();
    ASSERT_TRUE(load("<template name='t' size='0,0,400,400'>"
                     "<control name='box' class='combobox' size='0,0,120,20'/>"
                     "<control name='cell' class='colorcell' size='0,30,20,50'/>"
                     "<control class='uoffsetview' xvalue='x' yvalue='text' style='invert-yvalue' size='0,60,100,40'>"
                     "<view size='0,0,20,10'/></control>"
                     "<control class='ustretchview' xvalue='x' yvalue='y' xminpercent='25' yminpercent='250' "
                     "style='stretch-left|stretch-bottom' size='0,110,100,40'><view size='0,0,100,40'/></control>"
                     "<control name='open' class='ExpansionBox' boxStyle='minus' backCol='#102030' penCol='#405060' "
                     "size='0,160,11,11'/>"
                     "<control name='open' class='ExpansionBox' boxStyle='transparent' backCol='#102030' "
                     "size='20,160,31,171'/>"
                     "<control name='page' class='alternative' style='resizeToChild' size='0,180,50,50'/>"
                     "<control name='nothing' class='UIWizardBuild.noSuchClass' size='0,240,5,5'/>"
                     "</template>"));
    auto view = build();
    ASSERT_TRUE(view);
    // Eight controls are written in the skin and seven are made, so the last one left no empty
    // view behind either.
    ASSERT_EQ(view->countChildren(), 7) << "an unregistered class makes nothing";
    EXPECT_TRUE(view->getChild(0)->isTypeOf("UComboBox"));
    EXPECT_TRUE(view->getChild(1)->isTypeOf("UColorCell"));

    // The offset view moves its content to the value's far end: x at its maximum, y not a value.
    ASSERT_TRUE(view->getChild(2)->isTypeOf("UOffsetView"));
    UOffsetView* offset = static_cast<UOffsetView*>(view->getChild(2));
    EXPECT_EQ(offset->getXValue(), x.get());
    // The name "text" was answered with an object that is not a value. It is dropped and the axis
    // stays unbound, where using it as a value would call it by a type it does not have.
    EXPECT_EQ(offset->getYValue(), nullptr);
    EXPECT_EQ(offset->getStyle(), int32(UOffsetView::kInvertY));
    EXPECT_EQ(offset->getFrame(), URect(0, 60, 100, 100));
    ASSERT_EQ(offset->countChildren(), 1);
    offset->update(x.get(), 1); // the value's change signal
    // The view is 100 wide and its content 20, so at the maximum of x the content has moved by the
    // free space of 100 - 20 = 80.
    EXPECT_EQ(offset->getChild(0)->getFrame().left, 80);

    ASSERT_TRUE(view->getChild(3)->isTypeOf("UStretchView"));
    UStretchView* stretch = static_cast<UStretchView*>(view->getChild(3));
    EXPECT_EQ(stretch->getStyle(), int32(UStretchView::kStretchLeft | UStretchView::kStretchBottom));
    ASSERT_EQ(stretch->countChildren(), 1);
    // x at its maximum keeps the full width; y at its minimum takes the whole minimum (250 % held to 100 %).
    EXPECT_EQ(stretch->getChild(0)->getFrame().getWidth(), 100);
    EXPECT_EQ(stretch->getChild(0)->getFrame().getHeight(), 40);
    x->setValue(0);
    stretch->update(x.get(), 1);
    // At its minimum x leaves the xminpercent of the full width: 25 % of 100 is 25. As the left
    // edge is the one that moves, the right edge stays at 100.
    EXPECT_EQ(stretch->getChild(0)->getFrame().getWidth(), 25);
    EXPECT_EQ(stretch->getChild(0)->getFrame().right, 100) << "stretched from the left";

    ASSERT_TRUE(view->getChild(4)->isTypeOf("UExpansionBox"));
    UExpansionBox* box = static_cast<UExpansionBox*>(view->getChild(4));
    EXPECT_EQ(box->getValueObject(), open.get());
    // The one word 'minus' in the skin sets two flags, the frame and the lasting minus sign.
    EXPECT_EQ(box->getBoxStyle(), int32(UExpansionBox::kFramed | UExpansionBox::kAlwaysMinus));
    UColor back, pen;
    // The expected colours are parsed from the same texts as in the skin, so the test depends on
    // the two colours reaching the right places and not on how a colour is stored.
    ASSERT_TRUE(UColor::parseColor("#102030", back));
    ASSERT_TRUE(UColor::parseColor("#405060", pen));
    EXPECT_EQ(box->getBackColor(), back);
    EXPECT_EQ(box->getPenColor(), pen);
    UExpansionBox* clear = static_cast<UExpansionBox*>(view->getChild(5));
    EXPECT_EQ(clear->getBoxStyle(), int32(UExpansionBox::kTransparent));
    EXPECT_EQ(clear->getBackColor(), UColor(UColor::kWhite)) << "a transparent box keeps its colours";

    ASSERT_TRUE(view->getChild(6)->isTypeOf("UAlternateView"));
    UAlternateView* pages = static_cast<UAlternateView*>(view->getChild(6));
    EXPECT_EQ(pages->getValueObject(), page.get());
    EXPECT_EQ(pages->getOptions(), int32(UAlternateView::kResizeToChild));
}

TEST_F(UIWizardBuild, CommonStepsBindFocusTipsCursorsAndTheControllersWord)
{
    auto level = CmRef<UStringValue>::adopt(new UStringValue("bound text"));
    controller.values["level"] = level.get();
    // The builder offers this view like the others and is given null for it, so it must not show
    // up among the children.
    controller.refused = {"refused"};
    ASSERT_TRUE(load("<template name='t' size='0,0,300,300'>"
                     "<label name='level' title='Title' size='0,0,50,10'/>"
                     "<label title='unbound' size='0,20,50,10'/>"
                     "<view name='nofocus' focus='no' size='0,40,5,5'/>"
                     "<view name='tip' tip='a tip' size='0,50,5,5'/>"
                     "<view name='refused' size='0,60,5,5'/>"
                     "<view name='pointer' cursor='UIWizardBuild.noSuchCursor' size='0,70,5,5'/>"
                     "<view name='fit' size='3,80,0,0'><view size='0,0,20,8'/></view>"
                     "<view name='beamed' title='beamed' cursor='beam' size='0,90,5,6'/>"
                     "</template>"));
    auto view = build();
    ASSERT_TRUE(view);
    // Eight elements, less the refused one, plus the cursor view put in front of the beamed one.
    // The indexes below follow from that: 4 is the view with the unknown cursor, 5 the fitted one,
    // 6 the cursor view and 7 the beamed view.
    ASSERT_EQ(view->countChildren(), 8);
    ASSERT_TRUE(view->getChild(0)->isTypeOf("ULabel"));
    // The bound value's text wins over the title attribute; the label below, without a name, keeps
    // its own title.
    EXPECT_STREQ(static_cast<ULabel*>(view->getChild(0))->getTitle().getText(), "bound text");
    EXPECT_STREQ(static_cast<ULabel*>(view->getChild(1))->getTitle().getText(), "unbound");
    EXPECT_FALSE(view->getChild(2)->hasFlag(UView::kFocusable));
    CmCString tip;
    EXPECT_STREQ(view->getChild(3)->getToolTip(tip).getText(), "a tip");
    EXPECT_FALSE(view->getChild(4)->isTypeOf("UCursorView")); // no such cursor: no cursor view
    // A width and height of 0 fit the view to its child of 20 by 8, after which it keeps its place
    // at 3,80.
    const URect& fitted = view->getChild(5)->getFrame();
    EXPECT_EQ(fitted.left, 3);
    EXPECT_EQ(fitted.getWidth(), 20);
    EXPECT_EQ(fitted.getHeight(), 8);
    // A cursor view over the view's frame goes in first.
    ASSERT_TRUE(view->getChild(6)->isTypeOf("UCursorView"));
    EXPECT_EQ(view->getChild(6)->getFrame(), URect(0, 90, 5, 96));
    EXPECT_STREQ(view->getChild(7)->getTitle().getText(), "beamed");
    // The view, align and control kinds do not bind their names.
    EXPECT_EQ(std::count(controller.asked.begin(), controller.asked.end(), "nofocus"), 0);
}

// A replaced skin may hold anything: each of these templates builds a view or nothing, ends, and leaves the
// wizard without variables or defined names; a sound template builds as before afterwards.
TEST_F(UIWizardBuild, MalformedTemplatesBuildSomethingOrNothingAndEnd)
{
    // Sixty rows inside one another with a single view in the innermost, for the case near the end
    // of the list that tests nesting within one template.
    std::string deep;
    for (int32 i = 0; i < 60; ++i)
        deep += "<row>";
    deep += "<view size='0,0,5,5'/>";
    for (int32 i = 0; i < 60; ++i)
        deep += "</row>";
    // The texts stress different steps: references that lead back to themselves, 150 * 150 = 22500
    // views, a range spanning 4294967295 values, which an int32 cannot count, attributes missing
    // or empty, sizes at the edge of int32, and the element kinds without their attributes. What
    // they build is left open on purpose; the loop checks the state left behind.
    const std::string cases[] = {
        "<template name='t'><view name='t'/></template>",                                  // reaches itself
        "<template name='t'><view name='a'/></template><template name='a'><view name='b'/></template>"
        "<template name='b'><view name='a'/></template>",                                  // a cycle of three
        "<template name='t'><for variable='$i' range='0,149'><for variable='$j' range='0,149'>"
        "<view size='0,0,1,1'/></for></for></template>",                                   // too many views
        "<template name='t'><for variable='$i' range='-2147483647,2147483647'><view/></for></template>",
        "<template name='t'><for variable='$i' range='0,5' step='-3'><view/></for></template>",
        "<template name='t'><for range='0,2'><view title='$i'/></for></template>",         // no variable name
        "<template name='t'><mutable variable='' setting='1|2|3'><view/></mutable></template>",
        "<template name='t'><mutable variable='$a|$b|$c'><view title='$a$b$c'/></mutable></template>",
        "<template name='t'><set><view/></set><set condition='NOT'><view/></set></template>",
        "<template name='t'><controller><view/></controller></template>",
        "<template name='t' size='0,0,2147483647,2147483647'><view size='-5,-5,-10,-10'/></template>",
        "<template name='t' size='2147483647,2147483647,2147483647,2147483647'><view/></template>",
        "<template name='t' background='none' scheme='none' shape='none' sizelimit='9,9,1,1'/>",
        "<template name='t'><separated bitmap='none'><view/></separated><separated/></template>",
        "<template name='t'><label/><image/><image bitmap='none'/><align/><decor bgcolor='nonsense'/>"
        "<rowcol spacing='1,2'/><multipane style='hideFrame' tabwidth='-3'/><listbox/><hoverpad/>"
        "<alternative/><textview/><rack/><template name='inner'/><columns/><column/></template>",
        "<template name='t'><extensible/><matrix/><graphics/><a/><scrolldisplay/><progressbar/>"
        "<customview/><bitmapscale/><bitmapdisplay/><texteditor/><pathselector/><sizehandle/>"
        "<expandable/></template>",
        "<template name='t'><button/><slider/><knob/><text/><edit/><radiogroup><radiobutton/></radiogroup>"
        "<control class=''/></template>",
        "<template name='t'><variant condition='AND OR NOT'><view/></variant><variant condition='   '/></template>",
        "<template name='t'>" + deep + "</template>",
    };
    for (const std::string& templates : cases) {
        if (!load(templates))
            continue; // the reader refused the text: nothing to build
        auto view = build();
        if (view) {
            // A partly sound template may still give a view, and its root then has the same class
            // as that of any other template.
            EXPECT_TRUE(view->isTypeOf("UBaseView")) << templates;
        }
        EXPECT_EQ(wizard.countVariables(), 0) << templates;
        EXPECT_FALSE(wizard.isDefined("NOT")) << templates;
    }
    // Built with the same wizard that went through all the cases above, so anything they left in
    // it would show here.
    ASSERT_TRUE(load("<template name='t' size='0,0,10,10'><view title='a' size='0,0,5,5'/></template>"));
    auto view = build();
    ASSERT_TRUE(view);
    EXPECT_EQ(childTitles(view.get()), std::vector<std::string>{"a"});
}

TEST_F(UIWizardBuild, ACycleOfTemplatesStopsAtItsFirstRepeat)
{
    ASSERT_TRUE(load("<template name='t' size='0,0,50,50'><view title='top' size='0,0,5,5'/><view name='a'/></template>"
                     "<template name='a' size='0,0,40,40'><view title='inA' size='0,0,5,5'/><view name='t'/></template>"));
    auto view = build();
    ASSERT_TRUE(view);
    // The second title is empty because it belongs to the view of template "a", which has no title
    // of its own. Only "a" is checked further down: its single child shows that the reference to
    // "t" added nothing, not even an empty view.
    ASSERT_EQ(childTitles(view.get()), (std::vector<std::string>{"top", ""}));
    // "a" was built once; its reference back to "t" made nothing.
    EXPECT_EQ(childTitles(view->getChild(1)), std::vector<std::string>{"inA"});
}

TEST_F(UIWizardBuild, DescriptionTextsBecomeTheDescriptionOrMergeIntoIt)
{
    // Null and text that does not parse, here with a template left open, are refused with false
    // and no crash.
    EXPECT_FALSE(wizard.loadDescriptionText(nullptr));
    EXPECT_FALSE(wizard.loadDescriptionText("<skin><templates><template name='a'></skin>"));
    EXPECT_EQ(wizard.peekDescription(), nullptr) << "a refused text leaves no description";

    ASSERT_TRUE(wizard.loadDescriptionText("<skin><templates><template name='a' size='0,0,10,10'/></templates></skin>"));
    // Kept as a plain pointer for comparison: the second text must add its templates to this same
    // object, as anyone holding it would otherwise go on with an outdated description.
    UIDescription* first = wizard.peekDescription();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(wizard.loadDescriptionText(
        "<skin><templates><template name='b' size='0,0,40,10'><view name='v' size='0,0,20,5'/>"
        "<view size='v.right+3,0,5,5'/></template></templates></skin>"));
    EXPECT_EQ(wizard.peekDescription(), first) << "merged into the description there was";
    EXPECT_NE(first->findTemplate("a"), nullptr);
    EXPECT_NE(first->findTemplate("b"), nullptr);
    auto view = build("b");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countChildren(), 2);
    // The size refers to the view named "v", whose right edge is at 20, so "v.right+3" gives a
    // left edge of 23.
    EXPECT_EQ(view->getChild(1)->getFrame().left, 23) << "the merged templates' sizes are resolved";

    EXPECT_FALSE(wizard.loadDescriptionText("<skin><templates><template name='c'></skin>"));
    EXPECT_EQ(first->findTemplate("c"), nullptr) << "a refused text changes nothing";
}

TEST(UIWizardBuildWiring, ARadioGroupsVariantsAskTheSkinManagerThatBuilds)
{
    // Another skin manager is made the current one, and only the local one below knows "extra". If
    // the radio group asked the current manager for its variants, the condition would fail and the
    // group would stay empty.
    UIWizard* savedCurrent = UIWizard::setCurrent(UIWizard::getInstance());
    UIWizard building;
    building.define("extra");
    ASSERT_TRUE(building.loadDescriptionText(
        "<skin><templates><template name=\"t\" size=\"0,0,100,100\">"
        "<radiogroup name=\"level\" align=\"vert\" size=\"0,0,80,60\">"
        "<variant condition=\"extra\"><radiobutton title=\"a\" size=\"0,0,50,10\"/>"
        "<radiobutton title=\"b\" size=\"0,0,50,10\"/></variant>"
        "</radiogroup></template></templates></skin>"));
    EXPECT_FALSE(UIWizard::getInstance()->isDefined("extra"));
    auto view = CmRef<UView>::adopt(building.createView("t", nullptr, nullptr));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countChildren(), 1);
    // The two buttons sit inside a variant, so they are there only if the condition was put to the
    // wizard that runs this build.
    EXPECT_EQ(view->getChild(0)->countChildren(), 2) << "the building skin manager's names hold";
    UIWizard::setCurrent(savedCurrent);
}

TEST(UIWizardBuildWiring, StartUpInstallsTheBuildersOfExpandableAndComponentViews)
{
    // Both builders are program-wide. They are saved and cleared first, so that what is found
    // after the hook has run was put there by the hook and not by the program's start.
    UExpandView::TemplateBuilder previousExpand = UExpandView::getTemplateBuilder();
    UComponentViewBuilder previousComponent = setComponentViewBuilder(nullptr);
    UExpandView::setTemplateBuilder(nullptr);
    FInitializer* hook = fstartup_test::findInitializer("UIWizard");
    ASSERT_NE(hook, nullptr) << "the skin layer registers its start-up hook";
    ASSERT_TRUE(hook->getFunction()());
    EXPECT_NE(UExpandView::getTemplateBuilder(), nullptr);

    // A skin manager made while there is no current one becomes the current one, so clearing it
    // here is what makes the wizard below current.
    UIWizard* savedCurrent = UIWizard::setCurrent(nullptr);
    {
        UIWizard skin; // the current skin manager, as the instance is in the program
        ASSERT_TRUE(skin.loadDescriptionText(
            "<skin><templates>"
            "<template name=\"main\" size=\"0,0,200,100\"><expandable name=\"open\" title=\"More\" "
            "style=\"title\" expandtemplate=\"details\" size=\"0,0,200,16\"/></template>"
            "<template name=\"details\" size=\"0,0,200,40\"><label title=\"inside\" size=\"0,0,100,16\"/></template>"
            "</templates></skin>"));
        UIBuildTestController controller;
        auto view = CmRef<UView>::adopt(skin.createView("main", &controller, nullptr));
        ASSERT_TRUE(view);
        ASSERT_EQ(view->countChildren(), 1);
        ASSERT_STREQ(view->getChild(0)->getClassName(), "UExpandView");
        auto expand = static_cast<UExpandView*>(view->getChild(0));
        // The build made only the closed view with its title. The content is built now, through
        // the installed template builder, from the template named in expandtemplate.
        EXPECT_TRUE(expand->setExpanded(true)) << "the content comes from the skin's template";
        EXPECT_TRUE(expand->isExpanded());
        ASSERT_NE(expand->getContentView(), nullptr);
        EXPECT_EQ(expand->getContentView()->countChildren(), 1);

        // A component's description builds with a skin manager of its own.
        UComponentViewBuilder component = setComponentViewBuilder(nullptr);
        // The setter hands back the builder that was installed, which is how the test gets hold of
        // the one from the hook. None is installed from here until the saved one is put back at
        // the end.
        ASSERT_NE(component, nullptr);
        const std::string text =
            "<skin><templates><template name=\"c\" size=\"0,0,30,20\" title=\"from component\"/></templates></skin>";
        UIDescriptionReader reader(text.c_str(), int32(text.size()));
        ASSERT_TRUE(reader.parse(nullptr));
        auto description = CmRef<UIDescription>::adopt(reader.take(true));
        auto built = CmRef<UView>::adopt(component(description.get(), "c", nullptr));
        ASSERT_TRUE(built);
        EXPECT_STREQ(built->getTitle().text(), "from component");
        // A template name that the description does not have gives null, just as with a wizard
        // used directly.
        EXPECT_EQ(component(description.get(), "absent", nullptr), nullptr);
        // Releasing the view releases the skin manager it kept, and with that the manager's
        // reference to the description. The local reference is the one left, hence the count of 1
        // below.
        built.reset(); // the view kept the skin manager that built it
        EXPECT_EQ(description->getRefCount(), 1) << "the builder's skin manager let the description go";
        // The component's own skin manager was made while there was a current one and must not
        // have taken its place.
        EXPECT_EQ(UIWizard::peekCurrent(), &skin);
    }
    // Comes after the block, so the wizard that was current in it and the views built from it are
    // already gone when the saved state is put back.
    UIWizard::setCurrent(savedCurrent);
    UExpandView::setTemplateBuilder(previousExpand);
    setComponentViewBuilder(previousComponent);
}

TEST(UIWizardBuildWiring, ExpandableViewsExpandWithTheSkinManagerThatBuiltThem)
{
    // Saved for the end of the test, as the hook run below installs the program's builders anew.
    UExpandView::TemplateBuilder previousExpand = UExpandView::getTemplateBuilder();
    UComponentViewBuilder previousComponent = setComponentViewBuilder(nullptr);
    FInitializer* hook = fstartup_test::findInitializer("UIWizard");
    ASSERT_NE(hook, nullptr);
    ASSERT_TRUE(hook->getFunction()());
    const std::string skin =
        "<skin><templates>"
        "<template name=\"main\" size=\"0,0,200,100\"><expandable name=\"open\" title=\"More\" "
        "style=\"title\" expandtemplate=\"details\" size=\"0,0,200,16\"/></template>"
        "<template name=\"details\" size=\"0,0,200,40\"><label title=\"inside\" size=\"0,0,100,16\"/></template>"
        "</templates></skin>";
    // Expands the view's only child and counts the views in its content. The result tells failures
    // apart: -1 when there is no single expandable child, 0 when it did not expand or has no
    // content, and 1 for the one label of the "details" template.
    auto expandFirstChild = [](UView* view) {
        if (!view || view->countChildren() != 1 || !view->getChild(0)->isTypeOf("UExpandView"))
            return -1;
        auto expand = static_cast<UExpandView*>(view->getChild(0));
        if (!expand->setExpanded(true) || !expand->getContentView())
            return 0;
        return expand->getContentView()->countChildren();
    };

    UIWizard* savedCurrent = UIWizard::setCurrent(nullptr);
    {
        // Its skin has no template "details", so an expansion that asked the current skin manager
        // would find nothing to show.
        UIWizard current; // the current skin manager, without the expansion's template
        ASSERT_EQ(UIWizard::peekCurrent(), &current);
        ASSERT_TRUE(current.loadDescriptionText("<skin><templates><template name=\"other\"/></templates></skin>"));

        // A skin manager that is not current (a skin host's): its view expands after the build, from its
        // skin, while the view keeps it.
        UIBuildTestController hostController;
        // Declared outside the block below, so the view outlives the local reference to its skin
        // manager, and after the controller, so the controller outlives the view.
        CmRef<UView> view;
        {
            auto other = CmRef<UIWizard>::adopt(new UIWizard());
            ASSERT_TRUE(other->loadDescriptionText(skin.c_str()));
            view = CmRef<UView>::adopt(other->createView("main", &hostController, nullptr));
        }
        // The local reference to the skin manager has ended, so the expansion works only because
        // the view holds the manager that built it.
        EXPECT_EQ(expandFirstChild(view.get()), 1);

        // A component's view, built by a skin manager of its own that is gone once the build ends.
        UComponentViewBuilder component = setComponentViewBuilder(nullptr);
        ASSERT_NE(component, nullptr);
        UIDescriptionReader reader(skin.c_str(), int32(skin.size()));
        ASSERT_TRUE(reader.parse(nullptr));
        auto description = CmRef<UIDescription>::adopt(reader.take(true));
        UIBuildTestController controller;
        auto built = CmRef<UView>::adopt(component(description.get(), "main", &controller));
        // The builder has returned, and the skin manager it made is reachable through the view
        // alone; the content still has to come from that manager's skin.
        EXPECT_EQ(expandFirstChild(built.get()), 1);
        // Neither of the two other skin managers, nor the expansions done with them, may change
        // which one is current.
        EXPECT_EQ(UIWizard::peekCurrent(), &current);
    }
    UIWizard::setCurrent(savedCurrent);
    UExpandView::setTemplateBuilder(previousExpand);
    setComponentViewBuilder(previousComponent);
}
