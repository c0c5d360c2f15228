/*
 * Tests a value that chooses one entry of a menu, either by leaf index or by the tag an entry
 * carries. A helper fills the value's own menu and then refreshes the range, and the cases set,
 * step and print the value while a recording target counts what it is told. Later cases go through
 * the menu interface, submenus and clones, and follow the reference counts by which values keep a
 * shared menu alive.
 */
#include "core/CmClassRecord.h"
#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "ui/controls/values/UMenuValue.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace valuetest;

namespace {

// "A" (10), a separator (0), "B" (30).
CmRef<UMenuValue> makeMenu(bool byTag)
{
    CmRef<UMenuValue> value = CmRef<UMenuValue>::adopt(new UMenuValue(nullptr, byTag));
    value->getMenu()->addItem("A", 10, nullptr);
    value->getMenu()->addItem(UMenuValue::kSeparator, 0, nullptr);
    value->getMenu()->addItem("B", 30, nullptr);
    // Run once the entries are in, so the limits cover them: 0..2 as indexes, 0..30 as tags.
    value->updateRange();
    return value;
}

} // namespace

TEST(UMenuValueTest, IndexModeStepsOverSeparators)
{
    CmRef<UMenuValue> value = makeMenu(false);
    EXPECT_EQ(0, value->getMin());
    EXPECT_EQ(2, value->getMax());
    value->setValue(0);
    EXPECT_EQ("A", shown(value));
    // Setting a value directly may land on the separator, which prints like no choice; the steps
    // below pass over it.
    value->setValue(1);
    EXPECT_EQ(" - ", shown(value));
    value->setValue(0);

    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    value->setTarget(target, 0, false);
    // From index 0 the step passes the separator at 1 and lands on 2, and the target hears of one
    // change, not two.
    value->increment();
    EXPECT_EQ(2, value->getValue());
    EXPECT_EQ("B", shown(value));
    EXPECT_EQ(1, target->updates());
    value->increment();
    EXPECT_EQ(2, value->getValue());
    EXPECT_EQ(1, target->updates());
    value->decrement();
    EXPECT_EQ(0, value->getValue());
    value->decrement();
    EXPECT_EQ(0, value->getValue());
    EXPECT_EQ(2, target->updates());
}

TEST(UMenuValueTest, TagModeTakesAnyTagAndStepsByTags)
{
    CmRef<UMenuValue> value = makeMenu(true);
    EXPECT_EQ(0, value->getMin());  // the separator's tag counts
    EXPECT_EQ(30, value->getMax());
    value->setValue(10);
    EXPECT_EQ("A", shown(value));
    // A step goes to the next entry's tag, from 10 to 30, and not to 11.
    value->increment();
    EXPECT_EQ(30, value->getValue());
    // No entry carries 99; the separator's 0 is no entry either (a tag search never answers a separator):
    // kept, shown as none, no steps from it.
    for (int32 unchosen : {99, 0}) {
        // 99 lies above the maximum of 30 and is still kept, so setValue does not hold a tag to
        // the range.
        value->setValue(unchosen);
        EXPECT_EQ(unchosen, value->getValue());
        EXPECT_EQ(" - ", shown(value));
        value->increment();
        value->decrement();
        EXPECT_EQ(unchosen, value->getValue());
    }
}

TEST(UMenuValueTest, AnEmptyMenuShowsNoChoice)
{
    // Without entries the index range is empty: the maximum lies one below the minimum.
    CmRef<UMenuValue> value = CmRef<UMenuValue>::adopt(new UMenuValue());
    EXPECT_EQ(0, value->getMin());
    EXPECT_EQ(-1, value->getMax());
    EXPECT_EQ(" - ", shown(value));
    CmRef<UMenuValue> tags = CmRef<UMenuValue>::adopt(new UMenuValue(nullptr, true));
    EXPECT_EQ(0, tags->getMin());
    EXPECT_EQ(0, tags->getMax());
}

TEST(UMenuValueTest, TheMenuInterfaceSwitchesModeWithoutTouchingTheRange)
{
    CmRef<UMenuValue> value = makeMenu(false);
    UMenuValueInterface* menu = nullptr;
    // The interface comes with a reference of its own, hence the count of 2; release() below gives
    // it back.
    ASSERT_EQ(kResultOk, value->queryInterface(UMenuValueInterface::iid.bytes(), reinterpret_cast<void**>(&menu)));
    EXPECT_EQ(2, value->getRefCount());
    EXPECT_FALSE(menu->isByTag());
    // The mode changes at once, but the maximum stays the last index, 2, until updateRange takes
    // it from the tags.
    menu->setByTag(true);
    EXPECT_TRUE(value->isByTag());
    EXPECT_EQ(2, value->getMax());
    menu->updateRange();
    EXPECT_EQ(30, value->getMax());
    // The menu's own menu interface, without a reference.
    EXPECT_EQ(value->getMenu()->getMenuInterface(), menu->getMenu());
    EXPECT_EQ(3, menu->getMenu()->getItemCount());
    EXPECT_EQ(1, value->getMenu()->getRefCount());
    menu->release();
    EXPECT_EQ(1, value->getRefCount());

    // clone() hands back a new object typed as its base, so it is adopted and cast. The mode comes
    // along, and the menu is the same object, not a copy.
    CmRef<CmObject> copy = CmRef<CmObject>::adopt(value->clone());
    UMenuValue* other = static_cast<UMenuValue*>(copy.get());
    EXPECT_TRUE(other->isByTag());
    EXPECT_EQ(value->getMenu(), other->getMenu());  // shared
    EXPECT_STREQ("B", other->getMenu()->getItemAt(2)->getTitle().text());
    EXPECT_TRUE(other->isTypeOf("UIntValue"));
    EXPECT_STREQ("UIntValue", other->getClassRecord()->getClassName());
}

namespace {

// "A" (1), then a submenu "More" with "C" (5) and "D" (7), then an empty submenu.
CmRef<UMenu> makeNestedMenu()
{
    CmRef<UMenu> menu = CmRef<UMenu>::adopt(new UMenu());
    menu->addItem("A", 1, nullptr);
    UMenu* more = new UMenu("More");
    more->addItem("C", 5, nullptr);
    more->addItem("D", 7, nullptr);
    menu->addItemObject(more);
    menu->addItemObject(new UMenu("Empty"));
    return menu;
}

} // namespace

TEST(UMenuValueTest, LeavesOfSubmenusAreChoicesAndSubmenusAreNot)
{
    CmRef<UMenu> menu = makeNestedMenu();
    struct Case
    {
        bool byTag;
        int32 min, max;
        std::vector<std::pair<int32, std::string>> shown; // value -> text
        int32 from, afterIncrement;
    };
    // Leaves are numbered depth first: A is 0, C and D inside the submenu are 1 and 2, and the
    // submenus take no number. By tag, 3 lies within 1..7 but belongs to no leaf, so it shows no
    // choice.
    const Case cases[] = {
        {false, 0, 2, {{0, "A"}, {1, "C"}, {2, "D"}}, 0, 1},
        // the empty submenu is passed over: the tags of the leaves alone bound the range
        {true, 1, 7, {{1, "A"}, {5, "C"}, {7, "D"}, {3, " - "}}, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byTag ? "tags" : "leaf indexes");
        CmRef<UMenuValue> value = CmRef<UMenuValue>::adopt(new UMenuValue(menu, c.byTag));
        EXPECT_EQ(c.min, value->getMin());
        EXPECT_EQ(c.max, value->getMax());
        for (const auto& s : c.shown) {
            value->setValue(s.first);
            EXPECT_EQ(s.second, shown(value)) << s.first;
        }
        value->setValue(c.from);
        value->increment();
        EXPECT_EQ(c.afterIncrement, value->getValue());
    }
}

TEST(UMenuValueTest, ValuesHoldAndShareTheirMenuWhichShowsNoMnemonics)
{
    // The test itself holds the first reference, until decRef() below.
    UMenu* menu = new UMenu();
    EXPECT_EQ(0u, menu->getFlags() & UMenuItem::kFixedMnemonic);
    {
        CmRef<UMenuValue> value = CmRef<UMenuValue>::adopt(new UMenuValue(menu, false));
        EXPECT_EQ(menu, value->getMenu());
        EXPECT_EQ(2, menu->getRefCount());
        // The constructor sets this flag on the menu it is given, so a menu shared with others is
        // changed too.
        EXPECT_NE(0u, menu->getFlags() & UMenuItem::kFixedMnemonic);
        // The clone takes a reference to the same menu: the test's, the value's and the clone's
        // make 3.
        CmRef<CmObject> copy = CmRef<CmObject>::adopt(value->clone());
        EXPECT_EQ(menu, static_cast<UMenuValue*>(copy.get())->getMenu());
        EXPECT_EQ(3, menu->getRefCount());
    }
    EXPECT_EQ(1, menu->getRefCount()) << "each copy released its reference once";
    menu->decRef();

    CmRef<UMenuValue> own = CmRef<UMenuValue>::adopt(new UMenuValue());
    ASSERT_NE(nullptr, own->getMenu());
    EXPECT_EQ(0, own->getMenu()->getItemCount());
    EXPECT_EQ(1, own->getMenu()->getRefCount());
    EXPECT_NE(0u, own->getMenu()->getFlags() & UMenuItem::kFixedMnemonic);
}
