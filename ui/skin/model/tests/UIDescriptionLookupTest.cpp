/*
 * Asks descriptions for their elements by name and checks both the answers and what the search
 * costs. Skins are mostly parsed from short texts by uiReadSkin, while the template tests build
 * their section in code through uiAddTemplate; either way the test holds a reference that it gives
 * back with decRef. The wizard's defines and UIDescriptionOptions outlive a single test, so tests
 * that change them reset them at their end. The growth tests read the global counters of names
 * compared and elements visited around the lookups alone, and have cmWorkOfGrowsAtMostNLogN run
 * them at one size and at ten times that size.
 */
#include "core/CmTextComparisons.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace {

// Parses the text and hands the description to the caller, who must release it. The wizard
// supplies the defines that conditions are tested against and may be left out when the skin has
// none.
UIDescription* uiReadSkin(const std::string& text, UIWizard* wizard = nullptr)
{
    UIDescriptionReader reader(text.data(), int32(text.size()));
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one. A parse error is therefore recorded and the function
    // goes on to take().
    EXPECT_TRUE(reader.parse(wizard)) << reader.getErrorText() << " in " << text;
    return reader.take(true);
}

} // namespace

TEST(UIDescriptionLookup, ConditionsOfVariantsIncludesAndViews)
{
    UIWizard* wizard = UIWizard::getInstance();
    // The instance is shared, so defines left by an earlier test would change which conditions
    // hold.
    wizard->clearDefines();
    wizard->define("big");
    wizard->define("Language:Asia");
    struct Case
    {
        const char* condition;
        // Words are split at runs of blanks and tabs and compared with their case, so "BIG" is not
        // "big". "WINDOWS" holds without being defined here. An incomplete condition is no error:
        // "big OR" keeps the value of "big", while a lone "NOT", a lone "AND" or only blanks do
        // not hold.
        bool holds;
    } cases[] = {{"big", true},           {"NOT big", false},         {"small", false},        {"big AND small", false},
                 {"big OR small", true},  {"NOT small AND big", true}, {"", false},           {"AND", false},
                 {"NOT", false},          {"big OR", true},           {"OR OR OR", false},     {"   ", false},
                 {"WINDOWS", true},       {"Language:Asia", true},    {"BIG", false},          {"big  AND\tbig", true},
                 {"NOT NOT big", true},   {"small OR NOT", false}};
    for (const Case& c : cases) {
        std::string condition = c.condition;
        // One skin carries the condition in three places, on an include, on a variant of the
        // resources and on a variant inside a template, so each row checks that the three agree.
        UIDescription* description = uiReadSkin(
            "<skin><header><include file=\"a.xml\" condition=\"" + condition + "\"/></header><resources>"
            "<variant condition=\"" + condition + "\"><bitmap name=\"b\" path=\"b.png\"/></variant></resources>"
            "<templates><template name=\"t\"><variant condition=\"" + condition + "\"><view name=\"v\"/></variant>"
            "</template></templates></skin>",
            wizard);
        EXPECT_EQ(description->findBitmapElement("b") != nullptr, c.holds) << "variant: " << c.condition;
        CmArray includes(0, 4);
        includes.setOwnership(1);
        // Only the truly empty condition differs between the places: its include is collected
        // though its variant does not hold. The row of three blanks is not empty() and expects 0
        // includes.
        EXPECT_EQ(description->collectIncludes(&includes), (c.holds || condition.empty()) ? 1 : 0)
            << "include: " << c.condition << " (an empty condition includes)";
        UIElement* owner = description->findTemplate("t");
        EXPECT_EQ(owner->findView("v") != nullptr, c.holds) << "view: " << c.condition;
        // With false as its second argument findViewElement finds the view whatever the condition
        // says, where findView above respects it.
        EXPECT_NE(owner->findViewElement("v", false), nullptr);
        description->decRef();
    }
    wizard->clearDefines();
}

TEST(UIDescriptionLookup, IncludesTranslationsInfoColoursAndDefines)
{
    UIDescription* description =
        uiReadSkin("<skin><header><info name=\"Skin-Name\" value=\"Dark\"/><translations file=\"t.xml\"/>"
                   "<include file=\"x.xml\"/></header><definitions><define name=\"d\" value=\"3\"/></definitions></skin>");
    CmArray paths(0, 4);
    paths.setOwnership(1);
    EXPECT_EQ(description->collectIncludes(&paths), 1) << "translations are not includes";
    // These two checks must come before the first getColor. That call fails for the unknown
    // colour, yet it leaves a scheme section behind, as the check after it shows.
    EXPECT_FALSE(description->hasSchemeEntries());
    EXPECT_FALSE(description->getRoot()->hasScheme()) << "a reading lookup creates no scheme";
    UColor color;
    EXPECT_FALSE(description->getColor("frame", color));
    EXPECT_TRUE(description->getRoot()->hasScheme());
    // No entry named "frame" exists yet, so setColor has to add one, not just change a value.
    description->setColor("frame", UColor(0x123456u));
    EXPECT_TRUE(description->getColor("frame", color));
    EXPECT_EQ(color.getRGB(), 0x123456u);
    CmCString value;
    EXPECT_TRUE(description->getInfo("Skin-Name", value));
    EXPECT_STREQ(value.text(), "Dark");
    // The last argument decides whether a missing entry may be added: with false "Author" is
    // refused and nothing changes, with true it is created.
    EXPECT_FALSE(description->setInfo("Author", "me", false));
    EXPECT_TRUE(description->setInfo("Author", "me", true));
    EXPECT_TRUE(description->getInfo("Author", value));
    EXPECT_STREQ(value.text(), "me");
    int32 define = 0;
    EXPECT_TRUE(description->getDefine("d", define));
    EXPECT_EQ(define, 3);
    EXPECT_FALSE(description->getDefine("e", define));
    description->decRef();
}

TEST(UIDescriptionLookup, MergeKeepsTheReceiversElementsFirst)
{
    UIOptionsScope options(0x1D);
    UIDescription* into = uiReadSkin("<skin><header><info name=\"a\" value=\"mine\"/></header>"
                                     "<resources><bitmap name=\"b\" path=\"mine.png\"/></resources></skin>");
    UIDescription* other = uiReadSkin("<skin><header><info name=\"a\" value=\"theirs\"/></header>"
                                      "<resources><bitmap name=\"b\" path=\"theirs.png\"/><bitmap name=\"c\" "
                                      "path=\"c.png\"/></resources><scripts><script name=\"s\">x</script></scripts>"
                                      "<templates><template name=\"t\"/></templates></skin>");
    // The merge takes `other` over, so only `into` is released at the end.
    into->merge(other);
    CmCString value;
    EXPECT_TRUE(into->getInfo("a", value));
    EXPECT_STREQ(value.text(), "mine");
    // Both entries named "a" are now in the header: a clash does not drop the incoming one. The
    // receiver's comes first, and that is why getInfo answers "mine".
    EXPECT_EQ(into->getRoot()->getHeader()->countChildren(), 2);
    EXPECT_NE(into->findBitmapElement("c"), nullptr);
    EXPECT_NE(into->findTemplate("t"), nullptr);
    EXPECT_EQ(into->findScript("s"), nullptr) << "the merged description's scripts go with it";
    into->decRef();
}

TEST(UIDescriptionLookup, Properties)
{
    UIDescription* description = uiReadSkin(
        "<skin><templates><template name=\"t\"><property name=\"a\" value=\"1\"/><property name=\"b\" value=\"10\"/>"
        "<property name=\"c\" value=\"Yes\"/><property name=\"d\" value=\"TRUE\"/><property name=\"e\" value=\"untrue\"/>"
        "<property name=\"f\" value=\"0\"/><property name=\"g\" value=\"no\"/><property name=\"h\" value=\"\"/>"
        "<property name=\"n\" value=\"42px\"/><property name=\"x\" value=\"px\"/></template></templates></skin>");
    UIElement* owner = description->findTemplate("t");
    struct Case
    {
        const char* name;
        // Expected when the default is true, so the false rows show that a value present in the
        // skin, even an empty one, overrides the default. "untrue" and "10" count as true, so a
        // value need not be exactly "true" or "1".
        bool expected;
    } cases[] = {{"a", true}, {"b", true}, {"c", true},  {"d", true},  {"e", true},
                 {"f", false}, {"g", false}, {"h", false}, {"missing", true}};
    for (const Case& c : cases)
        EXPECT_EQ(owner->getBoolProperty(c.name, true), c.expected) << c.name;
    EXPECT_FALSE(owner->getBoolProperty("missing", false));
    EXPECT_EQ(owner->countProperties(), 10);
    // Indexes count from 0 in document order: "h" is 7, "n" is 8 and "x" is 9. Index 10 is one
    // past the end and gives null, whereas the empty value of "h" gives an empty string.
    EXPECT_STREQ(owner->getPropertyName(8), "n");
    EXPECT_STREQ(owner->getPropertyValue(7), "");
    EXPECT_EQ(owner->getPropertyValue(10), nullptr);
    // The leading digits of "42px" are read and the rest is ignored. "px" has no digits and gives
    // 0, not 5: the default is only for a property that is absent.
    EXPECT_EQ(owner->getIntProperty("n", 5), 42);
    EXPECT_EQ(owner->getIntProperty("x", 5), 0);
    EXPECT_EQ(owner->getIntProperty("missing", 5), 5);
    description->decRef();
}

// Every property of an element asked by index, as a plug view reads its element: the children are searched
// once, not at each ask, so n properties among other children, and ten times as many, cost visits that
// grow at most as n log n. A change of the children is seen by the next ask.
TEST(UIDescriptionLookup, PropertiesAskedByIndexSearchTheChildrenOnce)
{
    // Returns the work for n properties. The skin gives each property a view as its neighbour, so
    // the element has 2n children and an index among the properties is not an index among the
    // children.
    auto work = [](int32_t n) {
        std::string text = "<skin><templates><template name=\"t\">";
        for (int32_t i = 0; i < n; ++i)
            text += "<property name=\"p" + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\"/><view/>";
        UIDescription* description = uiReadSkin(text + "</template></templates></skin>");
        UIElement* owner = description->findTemplate("t");
        const int64_t before = cmElementVisits();
        // countProperties is asked again on each round, so it must not search the children each
        // time either; one search per round would already make the visits grow with the square of
        // n.
        for (int32_t i = 0; i < owner->countProperties(); ++i) {
            EXPECT_EQ("p" + std::to_string(i), owner->getPropertyName(i));
            EXPECT_EQ(std::to_string(i), owner->getPropertyValue(i));
        }
        const int64_t visits = cmElementVisits() - before;
        EXPECT_EQ(owner->countProperties(), n);
        UIElement* first = owner->getChild(0);
        // A removed child belongs to the caller, hence the delete. It was "p0", so each later
        // property moves down by one: index 0 is now "p1" and index n - 1 is past the end.
        EXPECT_TRUE(owner->removeChild(first));
        delete first;
        EXPECT_EQ(owner->countProperties(), n - 1);
        EXPECT_STREQ(owner->getPropertyName(0), "p1");
        EXPECT_EQ(owner->getPropertyName(n - 1), nullptr);
        description->decRef();
        // Adding n gives the measure a linear floor, so the sizes can still be compared when the
        // counters hardly move.
        return visits + n;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << shown;
}

namespace {

// The section owns the new template; the pointer returned is only for comparing and changing it,
// and must not be deleted while the template is a child.
UIElement* uiAddTemplate(UIElement* templates, const std::string& name)
{
    UIElement* added = new UITemplateElement();
    added->setName(name.c_str());
    templates->addChild(added);
    return added;
}

} // namespace

// Unsorted, the first child of a name wins (none when it is no template), also after a rename, an
// insertion before it and a removal; each lookup is a step of the skin budget in force, with its bytes.
TEST(UIDescriptionLookup, TheFirstTemplateOfANameWinsAsTheSectionChanges)
{
    const uint32 saved = UIDescriptionOptions;
    // Sorting is switched off so that the order of insertion, and with it which child is first,
    // stays under the test's control.
    UIDescriptionOptions = saved & ~uint32(kUISortedSections);
    auto description = new UIDescription();
    UIElement* templates = description->getRoot()->getTemplates();
    UIElement* first = uiAddTemplate(templates, "dup");
    UIElement* second = uiAddTemplate(templates, "dup");
    // This plain element takes the name before the template added next, so the lookup stops at it
    // and answers null instead of going on to the template.
    templates->addChild(new UIElement("plain"));
    uiAddTemplate(templates, "plain");
    EXPECT_EQ(description->findTemplate("dup"), first);
    EXPECT_EQ(description->findTemplate("plain"), nullptr) << "the first of the name is no template";
    EXPECT_EQ(description->findTemplate("none"), nullptr);
    // The rename is made on the element itself, without telling the description. The next lookups
    // must still notice: "dup" passes to the second template and "other" finds the first.
    first->setName("other");
    EXPECT_EQ(description->findTemplate("dup"), second);
    EXPECT_EQ(description->findTemplate("other"), first);
    UIElement* inserted = new UITemplateElement();
    inserted->setName("dup");
    templates->insertChild(inserted, 0);
    EXPECT_EQ(description->findTemplate("dup"), inserted);
    // The inserted template is the caller's again after the removal. The lookup that follows must
    // answer the second one and not the deleted element.
    EXPECT_TRUE(templates->removeChild(inserted));
    delete inserted;
    EXPECT_EQ(description->findTemplate("dup"), second);
    {
        UISkinBudgetScope budget("lookups");
        EXPECT_NE(description->findTemplate("other"), nullptr);
        EXPECT_EQ(description->findTemplate("missing"), nullptr);
        // The hit and the miss cost one step each. The bytes are the lengths of the names asked
        // for, 5 for "other" and 7 for "missing".
        EXPECT_EQ(budget.budget().getSteps(), 2);
        EXPECT_EQ(budget.budget().getBytes(), 5 + 7);
    }
    description->decRef();
    UIDescriptionOptions = saved;
}

// Finding each of n templates and of ten times as many, sorted or not, compares a number of names that
// grows at most as n log n.
TEST(UIDescriptionLookup, EachTemplateIsFoundWithoutComparingTheOthers)
{
    const uint32 saved = UIDescriptionOptions;
    for (bool sorted : {false, true}) {
        UIDescriptionOptions = sorted ? (saved | uint32(kUISortedSections)) : (saved & ~uint32(kUISortedSections));
        std::string shown;
        const bool bounded = cmWorkOfGrowsAtMostNLogN(
            [](int32 n) -> int64_t {
                auto description = new UIDescription();
                UIElement* templates = description->getRoot()->getTemplates();
                std::vector<UIElement*> added;
                // Names run downwards, "t300" to "t1" for n = 300, so the order of insertion is
                // not the sorted one. The pointers are kept by insertion index, which stays valid
                // for the comparison however the section is reordered.
                for (int32 i = 0; i < n; ++i)
                    added.push_back(uiAddTemplate(templates, "t" + std::to_string(n - i)));
                description->sortSections();
                // Read after building and sorting, so that only the lookups are measured, the one
                // that finds nothing included.
                const int64 before = cmTextComparisons();
                for (int32 i = 0; i < n; ++i)
                    EXPECT_EQ(description->findTemplate(("t" + std::to_string(n - i)).c_str()), added[size_t(i)]);
                EXPECT_EQ(description->findTemplate("missing"), nullptr);
                const int64 compared = cmTextComparisons() - before;
                description->decRef();
                return compared + n;
            },
            300, 10, shown);
        EXPECT_TRUE(bounded) << (sorted ? "sorted: " : "unsorted: ") << shown;
    }
    UIDescriptionOptions = saved;
}

namespace {

// A kind of named lookup: the section it reads, one element of it (`%N` the name, `%V` a value from the
// element's number) and the lookup, true when it answers the element whose number is `want` (true
// whenever the answer shows no number).
struct UINamedLookupKind
{
    const char* kind;
    const char* open;
    const char* element;
    const char* close;
    // A plain function pointer, so the lambdas in the table can capture nothing and get all they
    // need from their arguments.
    bool (*lookup)(UIDescription* description, const std::string& name, int32 want);
};

// Each loop runs until its placeholder is gone, so a name must not contain "%N" itself or the
// first loop would never end. The number becomes at least six hexadecimal digits: 300 gives
// "00012C".
std::string uiFillElement(const char* pattern, const std::string& name, int32 number)
{
    std::string text(pattern);
    for (size_t at; (at = text.find("%N")) != std::string::npos;)
        text.replace(at, 2, name);
    // Room enough for any 32-bit number, which needs at most eight digits and the terminator.
    char value[16];
    std::snprintf(value, sizeof value, "%06X", unsigned(number));
    for (size_t at; (at = text.find("%V")) != std::string::npos;)
        text.replace(at, 2, value);
    return text;
}

const UINamedLookupKind kUINamedLookupKinds[] = {
    {"colour", "<scheme>", "<color name=\"%N\" value=\"#%V\"/>", "</scheme>",
     [](UIDescription* description, const std::string& name, int32 want) {
         // "#00012C" is read as the colour 0x00012C, which is 300 again, so the colour tells which
         // element answered.
         UColor color;
         return description->getColor(name.c_str(), color) && color.getRGB() == uint32(want);
     }},
    {"set colour", "<scheme>", "<color name=\"%N\" value=\"#%V\"/>", "</scheme>",
     [](UIDescription* description, const std::string& name, int32 want) {
         // Changes the existing colour and adds one under a new name before reading both back, so
         // a lookup has to stay right and cheap while the section grows between the asks.
         description->setColor(name.c_str(), UColor(uint32(want) + 1));
         description->setColor(("new " + name).c_str(), UColor(uint32(want) + 2));
         UColor color, added;
         return description->getColor(name.c_str(), color) && color.getRGB() == uint32(want) + 1 &&
                description->getColor(("new " + name).c_str(), added) && added.getRGB() == uint32(want) + 2;
     }},
    {"define", "<definitions>", "<define name=\"%N\" value=\"#%V\"/>", "</definitions>",
     [](UIDescription* description, const std::string& name, int32 want) {
         // Starts at -1, which no element is numbered, so a value left untouched cannot pass for
         // the right answer. The define's "#" text is read as hexadecimal, like a colour.
         int32 value = -1;
         return description->getDefine(name.c_str(), value) && value == want;
     }},
    {"info", "<header>", "<info name=\"%N\" value=\"%V\"/>", "</header>",
     [](UIDescription* description, const std::string& name, int32 want) {
         UIElement* info = description->findInfo(name.c_str());
         return info && uiFillElement("%V", name, want) == static_cast<UIInfoElement*>(info)->getValue().text();
     }},
    {"set info", "<header>", "<info name=\"%N\" value=\"%V\"/>", "</header>",
     [](UIDescription* description, const std::string& name, int32 want) {
         // The new entry gets the looked-up name as its value. Afterwards the original must still
         // answer its own number, so adding entries must not disturb those already there.
         CmCString value;
         return description->setInfo(("new " + name).c_str(), name.c_str(), true) &&
                description->getInfo(("new " + name).c_str(), value) && name == value.text() &&
                description->getInfo(name.c_str(), value) && uiFillElement("%V", name, want) == value.text();
     }},
    {"script", "<scripts>", "<script name=\"%N\">%V</script>", "</scripts>",
     [](UIDescription* description, const std::string& name, int32 want) {
         UIElement* script = description->findScript(name.c_str());
         return script && uiFillElement("%V", name, want) == script->getText();
     }},
    {"collection", "<resources>", "<collection name=\"%N\"/>", "</resources>",
     [](UIDescription* description, const std::string& name, int32) {
         // Null is the right answer here whichever element is found, so for this kind, the cursor
         // and the animation it is the counted work that matters.
         return description->getCollection(name.c_str()) == nullptr; // no bitmaps, no collection
     }},
    {"cursor", "<resources>", "<cursor name=\"%N\" path=\"%V.cur\"/>", "</resources>",
     [](UIDescription* description, const std::string& name, int32) {
         return description->getCursor(name.c_str()) == nullptr; // no file system, no file
     }},
    {"animation", "<resources>", "<animation name=\"%N\" bitmap=\"%V\"/>", "</resources>",
     [](UIDescription* description, const std::string& name, int32) {
         return description->createAnimation(name.c_str(), nullptr, nullptr) == nullptr; // no strip
     }},
};

// A skin with n elements of the kind, "k1" to "kn" in reverse, each numbered as named, then two named
// "twin", numbered 1 and 2.
std::string uiNamedLookupSkin(const UINamedLookupKind& kind, int32 n)
{
    std::string text = std::string("<skin>") + kind.open;
    for (int32 i = n; i >= 1; --i)
        text += uiFillElement(kind.element, "k" + std::to_string(i), i);
    text += uiFillElement(kind.element, "twin", 1) + uiFillElement(kind.element, "twin", 2);
    return text + kind.close + "</skin>";
}

} // namespace

// Each of n names of a section and of ten times as many is looked up once: the names compared grow at
// most as n log n, and of two elements of one name the first answers.
TEST(UIDescriptionLookup, EachNamedElementIsFoundWithoutComparingTheOthers)
{
    // Left unsorted, the section keeps document order, and the first "twin" is the one numbered 1.
    UIOptionsScope options(UIDescriptionOptions & ~uint32(kUISortedSections));
    for (const UINamedLookupKind& kind : kUINamedLookupKinds) {
        std::string shown;
        const bool bounded = cmWorkOfGrowsAtMostNLogN(
            [&kind](int32 n) -> int64_t {
                UIDescription* description = uiReadSkin(uiNamedLookupSkin(kind, n));
                // Names compared and elements visited are added up, so a lookup cannot hide its
                // cost by walking the children without comparing names. Parsing lies before this
                // reading and is not counted.
                const int64 before = cmTextComparisons() + cmElementVisits();
                // Asked from "k1" up, while the skin lists "kn" first. A scan from the front would
                // compare n names for "k1", n - 1 for "k2" and so on: 45150 for n = 300 and
                // 4501500 for n = 3000. That is about a hundredfold, where n log n allows about
                // fourteenfold.
                for (int32 i = 1; i <= n; ++i)
                    EXPECT_TRUE(kind.lookup(description, "k" + std::to_string(i), i)) << kind.kind << " k" << i;
                EXPECT_TRUE(kind.lookup(description, "twin", 1)) << kind.kind << ": the first of a name answers";
                const int64 work = cmTextComparisons() + cmElementVisits() - before;
                description->decRef();
                return work + n;
            },
            300, 10, shown);
        EXPECT_TRUE(bounded) << kind.kind << ": " << shown;
    }
}
