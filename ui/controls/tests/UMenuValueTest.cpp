/*
 * Checks a menu value whose number means either the position of an entry or the tag an entry
 * carries. The cases with entries share one menu, with positions 0 to 2 and tags 10, 0 and 30, and
 * compare range, shown text and steps in the two modes. A recording target counts the updates that
 * steps send. The last case works through the menu interface and a clone, where reference counts
 * and the moment the range is recomputed matter.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "ui/controls/UMenuValue.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace valuetest;

namespace {

// "A" (10), a separator (0), "B" (30).
CmRef<UMenuValue> makeMenu(bool byTag)
{
    CmRef<UMenuValue> value = CmRef<UMenuValue>::adopt(new UMenuValue(byTag));
    value->addEntry("A", 10);
    value->addSeparator();
    value->addEntry("B", 30);
    // Fits the range to the entries and the mode: 0 to 2 by position, 0 to 30 by tag.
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
    value->setValue(1);
    EXPECT_EQ(" - ", shown(value));
    value->setValue(0);

    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    value->setTarget(target, 0, false);
    value->increment();
    EXPECT_EQ(2, value->getValue());
    EXPECT_EQ("B", shown(value));
    EXPECT_EQ(1, target->updates());
    // At the last entry a step neither moves the value nor sends an update, so the count stays 1.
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
    value->increment();
    EXPECT_EQ(30, value->getValue());
    value->setValue(99);  // no entry carries it: kept, shown as none, no steps from it
    EXPECT_EQ(99, value->getValue());
    EXPECT_EQ(" - ", shown(value));
    value->increment();
    value->decrement();
    EXPECT_EQ(99, value->getValue());
}

TEST(UMenuValueTest, AnEmptyMenuShowsNoChoice)
{
    // Without entries the top position is the count minus one, so -1 lies below the minimum of 0;
    // by tag both ends are 0.
    CmRef<UMenuValue> value = CmRef<UMenuValue>::adopt(new UMenuValue());
    EXPECT_EQ(0, value->getMin());
    EXPECT_EQ(-1, value->getMax());
    EXPECT_EQ(" - ", shown(value));
    CmRef<UMenuValue> tags = CmRef<UMenuValue>::adopt(new UMenuValue(true));
    EXPECT_EQ(0, tags->getMin());
    EXPECT_EQ(0, tags->getMax());
}

TEST(UMenuValueTest, TheMenuInterfaceSwitchesModeWithoutTouchingTheRange)
{
    CmRef<UMenuValue> value = makeMenu(false);
    UMenuValueInterface* menu = nullptr;
    ASSERT_EQ(kResultOk, value->queryInterface(UMenuValueInterface::iid.bytes(), reinterpret_cast<void**>(&menu)));
    // The interface holds a second reference, which the release below gives back.
    EXPECT_EQ(2, value->getRefCount());
    EXPECT_FALSE(menu->isByTag());
    menu->setByTag(true);
    EXPECT_TRUE(value->isByTag());
    // The switch alone keeps the position maximum of 2; updateRange then works out the tag maximum
    // of 30.
    EXPECT_EQ(2, value->getMax());
    menu->updateRange();
    EXPECT_EQ(30, value->getMax());
    EXPECT_EQ(nullptr, menu->getMenu());
    menu->release();
    EXPECT_EQ(1, value->getRefCount());

    CmRef<CmObject> copy = CmRef<CmObject>::adopt(value->clone());
    UMenuValue* other = static_cast<UMenuValue*>(copy.get());
    EXPECT_TRUE(other->isByTag());
    EXPECT_EQ(3, other->countEntries());
    EXPECT_STREQ("B", other->getEntryTitle(2));
    EXPECT_TRUE(other->isTypeOf("UIntValue"));
    EXPECT_STREQ("UIntValue", other->getClassRecord()->getClassName());
}
