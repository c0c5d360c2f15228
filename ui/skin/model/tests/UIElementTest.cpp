/*
 * Exercises the skin element tree: the tag table that turns names and type numbers into elements,
 * the type test that follows base classes, sorted and plain child insertion, lookup by name and
 * type, and the sections a skin root creates on demand. Elements are made on the heap by
 * UIDescription and handed to a parent, which owns them until removeChild gives them back. Tests
 * that depend on sorting set kUISortedSections for a scope, because addChildSorted orders by name
 * only while that option is on.
 */
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Returns an element without a parent, owned by the caller until a parent takes it. The type needs
// a factory, since the result of createElement is used unchecked: 16, 24 and 25 give null.
UIElement* uiTestNamed(int32 type, const char* name)
{
    UIElement* element = UIDescription::createElement(type);
    element->setName(name);
    return element;
}

std::string uiTestNames(const UIElement* parent)
{
    std::string names;
    for (int32 i = 0; i < parent->countChildren(); ++i)
        names += std::string(names.empty() ? "" : ",") + parent->getChild(i)->getName().getText();
    return names;
}

} // namespace

TEST(UIDescriptionTagTable, EveryRowCreatesItsOwnTypeExceptTheThreeWithoutFactory)
{
    // A row's index is its type number: findTag must return i, and createElement(i) must build an
    // element of type i. A row inserted in the middle would shift the numbers of the rows behind
    // it.
    const UITagRow* table = UIDescription::getTagTable();
    for (int32 i = 0; i < UIDescription::kTagCount; ++i) {
        SCOPED_TRACE(table[i].tag);
        EXPECT_EQ(UIDescription::findTag(table[i].tag), i);
        std::unique_ptr<UIElement> element(UIDescription::createElement(i));
        if (i == 16 || i == 24 || i == 25) {
            EXPECT_EQ(element, nullptr);
            continue;
        }
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getType(), i);
        EXPECT_TRUE(element->isType(i));
        EXPECT_TRUE(element->isType(0));
        std::unique_ptr<UIElement> copy(element->newInstance());
        EXPECT_EQ(copy->getType(), i);
        // Views are every tag from "view" on except the column definitions, and "separated".
        bool view = (i >= 46 && i != 88 && i != 89) || i == 41;
        EXPECT_EQ(element->isType(46), view);
    }
    EXPECT_STREQ(table[0].tag, "unknown");
    EXPECT_STREQ(table[92].tag, "sizehandle");
    EXPECT_EQ(UIDescription::findTag("Bitmap"), -1); // exact, case-sensitive
    EXPECT_EQ(UIDescription::findTag(nullptr), -1);
    EXPECT_EQ(UIDescription::createElement(93), nullptr);
    EXPECT_EQ(UIDescription::createElement(-1), nullptr);
}

TEST(UIDescriptionTagTable, TypeTestsFollowTheBaseClasses)
{
    struct Case
    {
        const char* tag;
        std::vector<int32> is;
        std::vector<int32> isNot;
    };
    // A filmstrip answers to 9, 8 and 7 but not to 10. A row answers to 36 and 35 but not to 46,
    // so rows do not count as views although they can hold them.
    const Case cases[] = {
        {"filmstrip", {9, 8, 7}, {10, 46}},  {"section", {13, 8, 7}, {9}},    {"cursor", {14, 7}, {8}},
        {"translations", {26, 5}, {4}},     {"rack", {73, 72, 46}, {47}},   {"matrix", {87, 78, 46}, {72}},
        {"edit", {61, 60, 46}, {62}},       {"row", {36, 35}, {37, 46}},    {"columns", {88}, {46, 89}},
        {"template", {47, 46}, {48}},       {"include", {5}, {26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::unique_ptr<UIElement> element(UIDescription::createElement(c.tag));
        ASSERT_NE(element, nullptr);
        for (int32 t : c.is)
            EXPECT_TRUE(element->isType(t)) << t;
        for (int32 t : c.isNot)
            EXPECT_FALSE(element->isType(t)) << t;
    }
}

TEST(UIElementTree, SortedInsertionKeepsEqualNamesInArrivalOrder)
{
    UIOptionsScope options(kUISortedSections);
    UIElement parent;
    for (const char* name : {"m", "c", "x", "c", "a", "m", "z"})
        parent.addChildSorted(uiTestNamed(8, name));
    EXPECT_EQ(uiTestNames(&parent), "a,c,c,m,m,x,z");
    for (int32 i = 0; i < parent.countChildren(); ++i)
        EXPECT_EQ(parent.getChild(i)->getParent(), &parent);

    // A later "c" goes after both earlier ones.
    UIElement* late = uiTestNamed(18, "c");
    parent.addChildSorted(late);
    // a, c, c fill indexes 0 to 2, so the third c lands at 3, ahead of m. Its type differs from
    // theirs, which shows that only the name decides the place.
    EXPECT_EQ(parent.indexOfChild(late), 3);

    // The inner scope turns sorting off, and addChildSorted then appends: b ends up behind z,
    // although by name it belongs at index 1.
    UIOptionsScope plain(0);
    parent.addChildSorted(uiTestNamed(8, "b"));
    EXPECT_EQ(parent.getChild(parent.countChildren() - 1)->getName(), "b");
}

TEST(UIElementTree, SortedLookupIsLinearBelowThreeChildrenAndBinaryFromThree)
{
    UIOptionsScope options(kUISortedSections);
    UIElement two;
    // Out of order on purpose: a linear search still finds "a".
    two.addChild(uiTestNamed(8, "b"));
    two.addChild(uiTestNamed(8, "a"));
    EXPECT_NE(UIElement::findElement(&two, "a", 8), nullptr);

    UIElement three;
    // The middle child is b; a sorts before it, so the search goes left, meets c and gives up. A
    // section searched this way must therefore be filled in name order.
    three.addChild(uiTestNamed(8, "c"));
    three.addChild(uiTestNamed(8, "b"));
    three.addChild(uiTestNamed(8, "a"));
    EXPECT_EQ(UIElement::findElement(&three, "a", 8), nullptr); // the binary search misses it

    // A bitmap "knob" among sorted resources: a shape "knob" is not found.
    UIElement resources;
    for (const char* name : {"alpha", "knob", "zeta"})
        resources.addChildSorted(uiTestNamed(8, name));
    EXPECT_NE(UIElement::findElement(&resources, "knob", 8), nullptr);
    EXPECT_EQ(UIElement::findElement(&resources, "knob", 18), nullptr);
    EXPECT_EQ(UIElement::findElement(&resources, "none", 0), nullptr);

    // Equal names: the search walks back and forth for the type.
    UIElement mixed;
    mixed.addChildSorted(uiTestNamed(8, "a"));
    mixed.addChildSorted(uiTestNamed(8, "k"));
    mixed.addChildSorted(uiTestNamed(14, "k"));
    mixed.addChildSorted(uiTestNamed(18, "k"));
    mixed.addChildSorted(uiTestNamed(8, "z"));
    // The middle of the five children is the cursor at index 2. Type 18 is found one step after it
    // and type 8 one step before it.
    EXPECT_EQ(UIElement::findElement(&mixed, "k", 18)->getType(), 18);
    EXPECT_EQ(UIElement::findElement(&mixed, "k", 8)->getType(), 8);
    // Type 7 is a base of both 8 and 14, and the middle child already fits, so the result is not
    // the first k in child order.
    EXPECT_EQ(UIElement::findElement(&mixed, "k", 7)->getType(), 14); // the middle one is a cursor
    EXPECT_EQ(UIElement::findElement(nullptr, "k", 0), nullptr);
}

TEST(UIElementTree, FindTemplateTakesTheFirstElementOfTheName)
{
    UIOptionsScope options(kUISortedSections);
    UIDescription* description = new UIDescription();
    UIElement* templates = description->getRoot()->getTemplates();
    templates->addChildSorted(uiTestNamed(47, "a"));
    // Equal names keep arrival order, so this element stands ahead of the template b. Unlike
    // findElement, findTemplate does not move on to a neighbour when the type is wrong.
    templates->addChildSorted(uiTestNamed(43, "b")); // a "for" element
    templates->addChildSorted(uiTestNamed(47, "b"));
    templates->addChildSorted(uiTestNamed(47, "c"));
    // The binary search meets the "for" element first: no template.
    EXPECT_EQ(description->findTemplate("b"), nullptr);
    EXPECT_NE(description->findTemplate("c"), nullptr);
    EXPECT_EQ(description->findTemplate("d"), nullptr);
    description->decRef();
}

TEST(UIElementTree, InsertRemoveAndAncestry)
{
    UIElement root;
    UIElement* a = uiTestNamed(46, "a");
    UIElement* b = uiTestNamed(36, "b");
    UIElement* c = uiTestNamed(46, "c");
    root.addChild(a);
    root.insertChild(b, -5); // clamped to the front
    a->insertChild(c, 99);   // clamped to the end
    EXPECT_EQ(uiTestNames(&root), "b,a");
    EXPECT_EQ(c->getRoot(), &root);
    EXPECT_TRUE(root.isAncestorOf(c));
    EXPECT_FALSE(c->isAncestorOf(&root));
    EXPECT_FALSE(a->isAncestorOf(a));
    // The walk starts at the parent, so c, itself a 46, does not find itself. b has type 36 but is
    // a sibling of a, not an ancestor of c.
    EXPECT_EQ(c->findAncestor(46), a);
    EXPECT_EQ(c->findAncestor(36), nullptr);

    EXPECT_EQ(UIElement::findChild(&root, "c", 0, false), nullptr);
    EXPECT_EQ(UIElement::findChild(&root, "c", 0, true), c);
    EXPECT_EQ(UIElement::findChild(&root, "c", 47, true), nullptr);
    EXPECT_EQ(UIElement::findChild(nullptr, "c", 0, true), nullptr);

    EXPECT_TRUE(a->removeChild(c));
    EXPECT_EQ(c->getParent(), a); // left as it was: the caller owns the element now
    // The child list decides, not the parent pointer, so a second removal fails even though c
    // still points to a.
    EXPECT_FALSE(a->removeChild(c));
    delete c;

    root.addChild(uiTestNamed(36, "d"));
    EXPECT_EQ(root.removeChildrenOfType(36), 2);
    EXPECT_EQ(uiTestNames(&root), "a");
}

TEST(UISkinElement, SectionsAreFoundOrCreatedOnce)
{
    UIDescription* description = new UIDescription();
    UISkinElement* root = description->getRoot();
    EXPECT_EQ(root->getDescription(), description);
    EXPECT_FALSE(root->hasScheme());
    EXPECT_FALSE(description->hasSchemeEntries());
    EXPECT_FALSE(root->hasScheme()); // the test creates nothing

    UIElement* existing = UIDescription::createElement("resources");
    root->addChild(existing);
    EXPECT_EQ(root->getResources(), existing);
    // The first request creates the section behind the existing resources; later requests return
    // the same one.
    UIElement* scheme = root->getScheme();
    EXPECT_EQ(scheme->getType(), 21);
    EXPECT_EQ(root->getChild(root->countChildren() - 1), scheme); // appended
    EXPECT_EQ(root->getScheme(), scheme);
    EXPECT_EQ(scheme->getDescription(), description);
    // An empty scheme section does not count as having entries; it takes a child to change the
    // answer.
    EXPECT_FALSE(description->hasSchemeEntries());
    scheme->addChild(UIDescription::createElement("color"));
    EXPECT_TRUE(description->hasSchemeEntries());

    UIElement* replacement = UIDescription::createElement("scheme");
    root->setScheme(replacement);
    EXPECT_EQ(root->getScheme(), replacement);
    EXPECT_EQ(root->indexOfChild(scheme), -1);
    EXPECT_FALSE(description->hasSchemeEntries());
    EXPECT_EQ(root->getSection(8), nullptr);
    description->decRef();
}
