#include "core/CmTextComparisons.h"
#include "core/containers/CmArray.h"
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

#include <string>
#include <vector>

namespace {

UIDescription* uiReadSkin(const std::string& text, UIWizard* wizard = nullptr)
{
    UIDescriptionReader reader(text.data(), int32(text.size()));
    EXPECT_TRUE(reader.parse(wizard)) << reader.getErrorText() << " in " << text;
    return reader.take(true);
}

} // namespace

TEST(UIDescriptionLookup, ConditionsOfVariantsIncludesAndViews)
{
    UIWizard* wizard = UIWizard::getInstance();
    wizard->clearDefines();
    wizard->define("big");
    wizard->define("Language:Asia");
    struct Case
    {
        const char* condition;
        bool holds;
    } cases[] = {{"big", true},           {"NOT big", false},         {"small", false},        {"big AND small", false},
                 {"big OR small", true},  {"NOT small AND big", true}, {"", false},           {"AND", false},
                 {"NOT", false},          {"big OR", true},           {"OR OR OR", false},     {"   ", false},
                 {"WINDOWS", true},       {"Language:Asia", true},    {"BIG", false},          {"big  AND\tbig", true},
                 {"NOT NOT big", true},   {"small OR NOT", false}};
    for (const Case& c : cases) {
        std::string condition = c.condition;
        UIDescription* description = uiReadSkin(
            "<skin><header><include file=\"a.xml\" condition=\"" + condition + "\"/></header><resources>"
            "<variant condition=\"" + condition + "\"><bitmap name=\"b\" path=\"b.png\"/></variant></resources>"
            "<templates><template name=\"t\"><variant condition=\"" + condition + "\"><view name=\"v\"/></variant>"
            "</template></templates></skin>",
            wizard);
        EXPECT_EQ(description->findBitmapElement("b") != nullptr, c.holds) << "variant: " << c.condition;
        CmArray includes(0, 4);
        includes.setOwnership(1);
        EXPECT_EQ(description->collectIncludes(&includes), (c.holds || condition.empty()) ? 1 : 0)
            << "include: " << c.condition << " (an empty condition includes)";
        UIElement* owner = description->findTemplate("t");
        EXPECT_EQ(owner->findView("v") != nullptr, c.holds) << "view: " << c.condition;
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
    EXPECT_FALSE(description->hasSchemeEntries());
    EXPECT_FALSE(description->getRoot()->hasScheme()) << "a reading lookup creates no scheme";
    UColor color;
    EXPECT_FALSE(description->getColor("frame", color));
    EXPECT_TRUE(description->getRoot()->hasScheme());
    description->setColor("frame", UColor(0x123456u));
    EXPECT_TRUE(description->getColor("frame", color));
    EXPECT_EQ(color.getRGB(), 0x123456u);
    CmCString value;
    EXPECT_TRUE(description->getInfo("Skin-Name", value));
    EXPECT_STREQ(value.text(), "Dark");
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
    into->merge(other);
    CmCString value;
    EXPECT_TRUE(into->getInfo("a", value));
    EXPECT_STREQ(value.text(), "mine");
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
        bool expected;
    } cases[] = {{"a", true}, {"b", true}, {"c", true},  {"d", true},  {"e", true},
                 {"f", false}, {"g", false}, {"h", false}, {"missing", true}};
    for (const Case& c : cases)
        EXPECT_EQ(owner->getBoolProperty(c.name, true), c.expected) << c.name;
    EXPECT_FALSE(owner->getBoolProperty("missing", false));
    EXPECT_EQ(owner->countProperties(), 10);
    EXPECT_STREQ(owner->getPropertyName(8), "n");
    EXPECT_STREQ(owner->getPropertyValue(7), "");
    EXPECT_EQ(owner->getPropertyValue(10), nullptr);
    EXPECT_EQ(owner->getIntProperty("n", 5), 42);
    EXPECT_EQ(owner->getIntProperty("x", 5), 0);
    EXPECT_EQ(owner->getIntProperty("missing", 5), 5);
    description->decRef();
}

namespace {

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
    UIDescriptionOptions = saved & ~uint32(kUISortedSections);
    auto description = new UIDescription();
    UIElement* templates = description->getRoot()->getTemplates();
    UIElement* first = uiAddTemplate(templates, "dup");
    UIElement* second = uiAddTemplate(templates, "dup");
    templates->addChild(new UIElement("plain"));
    uiAddTemplate(templates, "plain");
    EXPECT_EQ(description->findTemplate("dup"), first);
    EXPECT_EQ(description->findTemplate("plain"), nullptr) << "the first of the name is no template";
    EXPECT_EQ(description->findTemplate("none"), nullptr);
    first->setName("other");
    EXPECT_EQ(description->findTemplate("dup"), second);
    EXPECT_EQ(description->findTemplate("other"), first);
    UIElement* inserted = new UITemplateElement();
    inserted->setName("dup");
    templates->insertChild(inserted, 0);
    EXPECT_EQ(description->findTemplate("dup"), inserted);
    EXPECT_TRUE(templates->removeChild(inserted));
    delete inserted;
    EXPECT_EQ(description->findTemplate("dup"), second);
    {
        UISkinBudgetScope budget("lookups");
        EXPECT_NE(description->findTemplate("other"), nullptr);
        EXPECT_EQ(description->findTemplate("missing"), nullptr);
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
                for (int32 i = 0; i < n; ++i)
                    added.push_back(uiAddTemplate(templates, "t" + std::to_string(n - i)));
                description->sortSections();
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
