#include "ui/skin/builder/UINamedValueRegistry.h"

#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "core/FDependencies.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct UINamedValueCase
{
    const char* descriptor;
    const char* className; // null: no value
    int32 value;
    int32 min;
    int32 max;
};

const UINamedValueCase kUINamedValueCases[] = {
    {"ctrl:bool:true", "UValue", 1, 0, 1},
    {"glob:bool: true ", "UValue", 1, 0, 1},
    {"ctrl:bool", "UValue", 0, 0, 1},
    {"ctrl:bool:yes", "UValue", 0, 0, 1},
    {"glob:int:0:10:5", "UIntValue", 5, 0, 10},
    {"glob:int:0:10:50", "UIntValue", 10, 0, 10},  // clamped
    {"ctrl:int::10", "UIntValue", 10, 10, 10},     // the empty piece is dropped: 10 is the minimum
    {"ctrl:int: -3 : 4 ", "UIntValue", 0, -3, 4},  // pieces are trimmed
    {"ctrl:int:x:7:3", "UIntValue", 3, 0, 7},      // not a number: 0
    {"ctrl:int", "UIntValue", 0, 0, 0},
    {"ctrl:int:0:99999999999:5", "UIntValue", 5, 0, 2147483647},
    {"ctrl:float:1", nullptr, 0, 0, 0},
    {"CTRL:bool", nullptr, 0, 0, 0},
    {" ctrl:bool", nullptr, 0, 0, 0},
    {"ctrlx:bool", nullptr, 0, 0, 0},
    {"ctrl:", nullptr, 0, 0, 0},
    {"glob::", nullptr, 0, 0, 0},
    {"glob", nullptr, 0, 0, 0},
    {"", nullptr, 0, 0, 0},
};

} // namespace

TEST(UINamedValueRegistry, DescriptorsMakeTheValuesTheyDescribeOrNothing)
{
    for (const UINamedValueCase& c : kUINamedValueCases) {
        SCOPED_TRACE(c.descriptor);
        UINamedValueRegistry registry;
        int owner = 0;
        auto value = CmRef<UValue>::adopt(registry.find(c.descriptor, &owner));
        if (!c.className) {
            EXPECT_EQ(value.get(), nullptr);
            EXPECT_EQ(registry.countOwnerValues() + registry.countGlobalValues(), 0);
            continue;
        }
        ASSERT_TRUE(value);
        EXPECT_STREQ(value->getClassName(), c.className);
        EXPECT_EQ(value->getValue(), c.value);
        EXPECT_EQ(value->getMin(), c.min);
        EXPECT_EQ(value->getMax(), c.max);
        const bool global = c.descriptor[0] == 'g';
        EXPECT_EQ(registry.countGlobalValues(), global ? 1 : 0);
        EXPECT_EQ(registry.countOwnerValues(), global ? 0 : 1);
    }
    // The process-wide lookup refuses other prefixes without making the registry.
    if (!UINamedValueRegistry::peekInstance()) {
        EXPECT_EQ(findNamedUiValue("value", nullptr), nullptr);
        EXPECT_EQ(UINamedValueRegistry::peekInstance(), nullptr);
    }
}

TEST(UINamedValueRegistry, OwnerValuesAreSharedPerOwnerAndGoWithTheirLastHolder)
{
    UINamedValueRegistry registry;
    int ownerA = 0, ownerB = 0;
    auto a1 = CmRef<UValue>::adopt(registry.find("ctrl:bool:true", &ownerA));
    auto a2 = CmRef<UValue>::adopt(registry.find("ctrl:bool:true", &ownerA));
    auto b = CmRef<UValue>::adopt(registry.find("ctrl:bool:true", &ownerB));
    ASSERT_TRUE(a1 && b);
    EXPECT_EQ(a1.get(), a2.get());
    EXPECT_NE(a1.get(), b.get());
    EXPECT_EQ(a1->getRefCount(), 2); // the registry keeps none of its own
    EXPECT_EQ(registry.countOwnerValues(), 2);

    a1->setValue(0);
    a1.reset();
    EXPECT_EQ(registry.countOwnerValues(), 2);
    a2.reset();
    EXPECT_EQ(registry.countOwnerValues(), 1);
    // A new lookup starts from the descriptor's initial state again.
    auto again = CmRef<UValue>::adopt(registry.find("ctrl:bool:true", &ownerA));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getValue(), 1);
    EXPECT_EQ(registry.countOwnerValues(), 2);
}

TEST(UINamedValueRegistry, GlobalValuesKeepTheirStateUntilTheRegistryGoes)
{
    auto registry = CmRef<UINamedValueRegistry>::adopt(new UINamedValueRegistry());
    int ownerA = 0, ownerB = 0;
    auto a = CmRef<UValue>::adopt(registry->find("glob:int:0:10:5", &ownerA));
    auto b = CmRef<UValue>::adopt(registry->find("glob:int:0:10:5", &ownerB));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    a->setValue(7);
    UValue* kept = a.get();
    CmRef<UValue> watch(kept);
    a.reset();
    b.reset();
    EXPECT_EQ(kept->getRefCount(), 2); // the registry's and the watcher's
    auto c = CmRef<UValue>::adopt(registry->find("glob:int:0:10:5", nullptr));
    EXPECT_EQ(c.get(), kept);
    EXPECT_EQ(c->getValue(), 7);
    c.reset();
    registry.reset();
    EXPECT_EQ(kept->getRefCount(), 1); // the registry gave its reference back
}

TEST(UINamedValueRegistry, OwnerValuesThatOutliveTheRegistryNoLongerTellIt)
{
    auto registry = CmRef<UINamedValueRegistry>::adopt(new UINamedValueRegistry());
    int owner = 0;
    auto value = CmRef<UValue>::adopt(registry->find("ctrl:int:0:3:1", &owner));
    ASSERT_TRUE(value);
    FDependencies* manager = FDependencies::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->countDependents(value.get()), 1);
    registry.reset();
    EXPECT_EQ(manager->countDependents(value.get()), 0);
    value.reset(); // its destruction notice reaches no one
}

namespace {

// A controller that records the names it was asked for.
class UINamedValueTestController : public UHandler
{
public:
    std::vector<std::string> asked;
    CmObject* getObjectByName(const char* name) override
    {
        asked.push_back(name);
        return nullptr;
    }
};

UValue* uiControlValue(UView* view, int32 index)
{
    UView* child = view->getChild(index);
    return child && child->isTypeOf("UControl") ? static_cast<UControl*>(child)->getValueObject() : nullptr;
}

} // namespace

TEST(UINamedValueRegistry, TheViewBuilderBindsNamedValuesPerOwnerAndKeepsNoReference)
{
    UIWizard wizard;
    const std::string text = "<skin><templates>"
                             "<template name='a' size='0,0,100,100'>"
                             "<checkbox name='ctrl:bool:true' title='1'/><checkbox name='ctrl:bool:true' title='2'/>"
                             "<slider name='glob:int:0:10:5' size='0,40,80,50'/></template>"
                             "<template name='b' size='0,0,100,100'>"
                             "<checkbox name='ctrl:bool:true' title='3'/>"
                             "<slider name='glob:int:0:10:5' size='0,40,80,50'/><checkbox name='plain'/></template>"
                             "</templates></skin>";
    UIDescriptionReader reader(text.c_str(), int32(text.size()));
    ASSERT_TRUE(reader.parse(nullptr));
    auto description = CmRef<UIDescription>::adopt(reader.take(true));
    wizard.setDescription(description.get());

    UINamedValueTestController ownerA, ownerB;
    auto viewA = CmRef<UView>::adopt(wizard.createView("a", &ownerA, nullptr));
    auto viewB = CmRef<UView>::adopt(wizard.createView("b", &ownerB, nullptr));
    ASSERT_TRUE(viewA && viewB);
    ASSERT_EQ(viewA->countChildren(), 3);
    ASSERT_EQ(viewB->countChildren(), 3);

    UValue* sharedA = uiControlValue(viewA.get(), 0);
    ASSERT_NE(sharedA, nullptr);
    EXPECT_EQ(uiControlValue(viewA.get(), 1), sharedA);
    EXPECT_EQ(sharedA->getValue(), 1);
    EXPECT_EQ(sharedA->getRefCount(), 2); // one per control: the builder gave its reference back
    UValue* ownB = uiControlValue(viewB.get(), 0);
    EXPECT_NE(ownB, sharedA);
    EXPECT_EQ(uiControlValue(viewA.get(), 2), uiControlValue(viewB.get(), 1));
    EXPECT_EQ(uiControlValue(viewA.get(), 2)->getMax(), 10);
    // Only the plain name reached a controller.
    EXPECT_TRUE(ownerA.asked.empty());
    EXPECT_EQ(ownerB.asked, std::vector<std::string>{"plain"});

    // When its controls are gone, the owner's next build starts from the initial state.
    sharedA->setValue(0);
    const int32 before = UINamedValueRegistry::getInstance()->countOwnerValues();
    viewA.reset();
    EXPECT_EQ(UINamedValueRegistry::getInstance()->countOwnerValues(), before - 1);
    viewA = CmRef<UView>::adopt(wizard.createView("a", &ownerA, nullptr));
    ASSERT_TRUE(viewA);
    EXPECT_EQ(uiControlValue(viewA.get(), 0)->getValue(), 1);
}

// Each lookup finds its entry in steps that grow with the logarithm of the entries, not their number: the
// descriptor comparisons of n names and of ten times as many, each made, found again and let go.
TEST(UINamedValueRegistry, LookupsCompareByTheLogarithmOfTheEntries)
{
    const struct
    {
        int32 names;
        bool tenfold; // ten times the case before
    } cases[] = {{2000, false}, {20000, true}};
    int64 comparisonsOfSmaller = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        UINamedValueRegistry registry;
        int owners[7] = {};
        std::vector<CmRef<UValue>> held;
        for (int32 round = 0; round < 2; ++round)
            for (int32 i = 0; i < c.names; ++i) {
                const std::string global = "glob:int:0:" + std::to_string(i);
                const std::string owned = "ctrl:bool:" + std::to_string(i);
                auto value = CmRef<UValue>::adopt(registry.find(global.c_str(), nullptr));
                auto own = CmRef<UValue>::adopt(registry.find(owned.c_str(), &owners[i % 7]));
                ASSERT_TRUE(value && own);
                EXPECT_EQ(value->getMax(), i);
                if (round == 0) {
                    held.push_back(own);
                } else {
                    EXPECT_EQ(own.get(), held[size_t(i)].get()) << "found again, not made anew";
                }
            }
        EXPECT_EQ(registry.countGlobalValues(), c.names);
        EXPECT_EQ(registry.countOwnerValues(), c.names);
        held.clear();
        EXPECT_EQ(registry.countOwnerValues(), 0);
        // For each name ten index steps: two makings of three (a search, two insertions), two searches
        // again and a removal of two; a step walks at most twice the logarithm of the entries.
        const int64 operations = 10 * int64(c.names);
        int32 log2 = 1;
        while ((1 << log2) < 2 * c.names)
            ++log2;
        const int64 comparisons = registry.countComparisons();
        EXPECT_LE(comparisons, operations * 2 * (log2 + 2));
        if (c.tenfold) {
            EXPECT_LE(comparisons, 14 * comparisonsOfSmaller);
        }
        comparisonsOfSmaller = comparisons;
    }
}

namespace {

// The string class's default case mode for the length of a scope.
class UINamedValueCaseScope
{
public:
    explicit UINamedValueCaseScope(bool sensitive) : was(CmStringBuffer::isCaseSensitiveDefault())
    {
        CmStringBuffer::setCaseSensitiveDefault(sensitive);
    }
    ~UINamedValueCaseScope() { CmStringBuffer::setCaseSensitiveDefault(was); }

private:
    bool was;
};

} // namespace

// The string class's default case mode decides which descriptors are equal; the oldest equal entry is found.
TEST(UINamedValueRegistry, EqualDescriptorsFollowTheDefaultCaseModeAndTheOldestIsFound)
{
    UINamedValueRegistry registry;
    int owner = 0;
    auto first = CmRef<UValue>::adopt(registry.find("ctrl:int:0:9:1:x", &owner));
    auto second = CmRef<UValue>::adopt(registry.find("ctrl:int:0:9:2:X", &owner));
    auto other = CmRef<UValue>::adopt(registry.find("ctrl:int:0:9:1:X", &owner));
    auto global = CmRef<UValue>::adopt(registry.find("glob:bool:true:x", nullptr));
    ASSERT_TRUE(first && second && other && global);
    EXPECT_NE(first.get(), other.get()) << "compared exactly by default";
    EXPECT_EQ(registry.countOwnerValues(), 3);

    UINamedValueCaseScope insensitive(false);
    auto folded = CmRef<UValue>::adopt(registry.find("ctrl:int:0:9:1:X", &owner));
    EXPECT_EQ(folded.get(), first.get()) << "the oldest of the equal entries";
    auto globalFolded = CmRef<UValue>::adopt(registry.find("glob:bool:true:X", nullptr));
    EXPECT_EQ(globalFolded.get(), global.get());
    EXPECT_EQ(registry.countGlobalValues(), 1);
    // When the oldest goes, the next oldest is found.
    folded.reset();
    first.reset();
    EXPECT_EQ(registry.countOwnerValues(), 2);
    auto next = CmRef<UValue>::adopt(registry.find("ctrl:int:0:9:1:x", &owner));
    EXPECT_EQ(next.get(), other.get());
    EXPECT_EQ(next->getValue(), 1);
    EXPECT_EQ(registry.countOwnerValues(), 2);
}
