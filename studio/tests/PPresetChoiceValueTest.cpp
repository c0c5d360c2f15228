// The preset value of device nodes: the range and text over a bank tree, renaming, following the bank's
// numbering and its destruction, and the node that makes the value, loads what it selects and keeps the
// selection in its attribute and binary forms.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "studio/devices/PDeviceNode.h"
#include "studio/devices/PPresetChoiceValue.h"
#include "studio/presets/PPresetBank.h"
#include "studio/tests/support/PresetBankTestSupport.h"

#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using presetbanktest::BankNode;
using presetbanktest::TestBank;

// The text starts out as `before`, which tells two results apart that would otherwise look alike:
// a toString that writes an empty text turns "kept" into "", while one that writes nothing leaves
// "kept" standing.
std::string textOf(UValue* value, const char* before = "")
{
    CmCString text(before);
    value->toString(text);
    return text.text();
}

// P0 P1; A: a0 a1 a2 with A1: x0; B: b0 b1. Global numbers: top 0-1, A 2-4, A1 5, B 6-7.
CmRef<TestBank> newBankTree()
{
    auto top = CmRef<TestBank>::adopt(new TestBank("Top", {"P0", "P1"}));
    // addBank answers the new child, so the chained call hangs A1 under A and not under Top. The
    // numbering runs depth first, a bank's own presets before its children's, which is why x0 (5)
    // sits between a2 (4) and b0 (6).
    top->addBank("A", {"a0", "a1", "a2"})->addBank("A1", {"x0"});
    top->addBank("B", {"b0", "b1"});
    return top;
}

} // namespace

TEST(PPresetChoiceValue, RangeAndTextFollowTheBankTree)
{
    auto bank = newBankTree();
    auto node = CmRef<BankNode>::adopt(new BankNode(bank));
    auto value = CmRef<PPresetChoiceValue>::adopt(new PPresetChoiceValue(node, bank, 0));
    EXPECT_EQ(value->getMin(), 0);
    EXPECT_EQ(value->getMax(), 7);
    EXPECT_TRUE(value->isDiscrete());
    EXPECT_EQ(value->getMode(), int32(UValue::kModeReversedRange));
    struct Case
    {
        int32 set;
        int32 index;
        const char* text;
    };
    // The rows 12 and -3 lie outside 0 to 7 and are clipped to the nearer end, giving 7 and 0. Row
    // 5 is the only one whose preset lies two levels below the top.
    const Case cases[] = {{1, 1, "P1"}, {4, 4, "a2"}, {5, 5, "x0"}, {7, 7, "b1"}, {12, 7, "b1"}, {-3, 0, "P0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        value->setValue(c.set);
        EXPECT_EQ(value->getValue(), c.index);
        EXPECT_EQ(textOf(value), c.text);
    }

    // Without owner or bank: 0 to 0 and an empty text.
    auto bare = CmRef<PPresetChoiceValue>::adopt(new PPresetChoiceValue());
    EXPECT_EQ(bare->getMax(), 0);
    EXPECT_EQ(textOf(bare, "kept"), "");
    EXPECT_FALSE(bare->setBank(bank, 1)); // no owner
    // A bank passed without an owner is not taken, so getBank answers null although the bank
    // itself is alive and has presets.
    auto ownerless = CmRef<PPresetChoiceValue>::adopt(new PPresetChoiceValue(nullptr, bank, 3));
    EXPECT_EQ(ownerless->getBank(), nullptr);
    auto empty = CmRef<TestBank>::adopt(new TestBank("Empty", {}));
    // Owner and bank are both present here, but there is nothing to choose from: the text is
    // cleared, just as for a value without a bank.
    auto none = CmRef<PPresetChoiceValue>::adopt(new PPresetChoiceValue(node, empty, 0));
    EXPECT_EQ(textOf(none, "kept"), "");
}

TEST(PPresetChoiceValue, ANumberOutsideTheTreeLeavesTheText)
{
    auto bank = newBankTree();
    auto node = CmRef<BankNode>::adopt(new BankNode(bank));
    // 8 is one past the last preset. It has to come in through the constructor, because setValue
    // would clip it to 7 and the text would become "b1" instead of staying "kept".
    auto value = CmRef<PPresetChoiceValue>::adopt(new PPresetChoiceValue(node, bank, 8));
    EXPECT_EQ(textOf(value, "kept"), "kept");
}

TEST(PPresetChoiceValue, SettingSignalsOnlyAChange)
{
    auto bank = newBankTree();
    auto node = CmRef<BankNode>::adopt(new BankNode(bank));
    auto value = CmRef<PPresetChoiceValue>::adopt(new PPresetChoiceValue(node, bank, 2));
    // Whatever construction left queued is delivered before the watcher exists, so its count
    // covers only the setValue calls below.
    FDependencies::instance()->deliverDeferred();
    valuetest::Watcher counter(value);
    value->setValue(2);
    EXPECT_EQ(counter.delivered(), 0);
    value->setValue(3);
    EXPECT_EQ(counter.delivered(), 1);
}

TEST(PPresetChoiceValue, TypedTextRenamesTheSelectedPresetWhereTheBankAllows)
{
    for (bool renamable : {true, false}) {
        SCOPED_TRACE(renamable);
        auto bank = newBankTree();
        auto node = CmRef<BankNode>::adopt(new BankNode(bank));
        // Global number 6 is the first preset of B (6 - 6 = local 0), so the rename must end up in
        // names[0] of that bank.
        auto value = CmRef<PPresetChoiceValue>::adopt(new PPresetChoiceValue(node, bank, 6));
        FDependencies::instance()->deliverDeferred();
        // Child 0 of the top bank is A and child 1 is B. The flag is set on the bank that holds
        // the preset, not on Top, since that bank decides whether the rename is allowed.
        auto b = static_cast<TestBank*>(bank->getChild(1));
        b->renamable = renamable;
        valuetest::Watcher counter(value);
        value->setString("Bright");
        EXPECT_EQ(b->names[0], renamable ? "Bright" : "b0");
        // A refused rename must stay silent: nothing changed, so there is nothing to redraw or
        // store.
        EXPECT_EQ(counter.delivered(), renamable ? 1 : 0);
    }
}

TEST(PPresetChoiceValue, ChangesOfTheBanksNumberingKeepTheSelection)
{
    // `position` is the first number affected, and `delta` tells how many presets came (positive)
    // or went (negative) there. `after` is the selection expected afterwards.
    struct Case
    {
        const char* what;
        int32 index;
        int32 position;
        int32 delta;
        int32 after;
        int32 signals;
    };
    // An insertion at or before the selection shifts it: 4 with 2 added at 2 becomes 6. A removal
    // at 3 of two presets takes 3 and 4, so selection 4 is gone and the fallback applies; a
    // removal at 1 of two takes 1 and 2, so 4 becomes 2. Changes behind the selection leave the
    // number but still signal, because the range differs; only a delta of 0 is silent.
    const Case cases[] = {
        {"no change", 4, 0, 0, 4, 0},
        {"added before", 4, 2, 2, 6, 1},
        {"added at the selection", 4, 4, 1, 5, 1},
        {"added after", 4, 5, 3, 4, 1},
        {"removed before", 4, 1, -2, 2, 1},
        {"removed after", 4, 5, -1, 4, 1},
        {"removed the selection", 4, 3, -2, 6, 1}, // the bank's current preset
        {"removed range ends at the selection", 4, 4, -1, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bank = newBankTree();
        // This is the number the value falls back to when its own preset is among those removed.
        bank->current = 6;
        auto node = CmRef<BankNode>::adopt(new BankNode(bank));
        auto value = CmRef<PPresetChoiceValue>::adopt(new PPresetChoiceValue(node, bank, c.index));
        FDependencies::instance()->deliverDeferred();
        valuetest::Watcher counter(value);
        // The test only announces the change and edits no preset names, so the result depends on
        // position and delta alone.
        bank->numberingChanged(c.position, c.delta);
        EXPECT_EQ(value->getValue(), c.after);
        EXPECT_EQ(counter.delivered(), c.signals);
    }
}

TEST(PPresetChoiceValue, ABankThatGoesLeavesTheValueWithoutPresets)
{
    auto bank = newBankTree();
    auto node = CmRef<BankNode>::adopt(new BankNode(bank));
    auto value = CmRef<PPresetChoiceValue>::adopt(new PPresetChoiceValue(node, bank, 3));
    // The clone has to learn of the bank's end on its own account, so the loop below checks it
    // next to the original.
    auto copy = CmRef<PPresetChoiceValue>::adopt(static_cast<PPresetChoiceValue*>(value->clone()));
    EXPECT_EQ(copy->getBank(), bank.get());
    EXPECT_EQ(copy->getValue(), 3);
    // The node refers to the bank as well, so this link is cut before the test gives up its own
    // reference.
    node->bank = nullptr;
    bank = nullptr; // destroyed: both values hear it
    for (PPresetChoiceValue* v : {value.get(), copy.get()}) {
        EXPECT_EQ(v->getBank(), nullptr);
        EXPECT_EQ(v->getMax(), 0);
        EXPECT_EQ(textOf(v, "kept"), "");
    }
}

TEST(PDeviceNodePresets, TheValueIsMadeOnDemandOverTheTopBank)
{
    auto plain = CmRef<BankNode>::adopt(new BankNode(nullptr));
    EXPECT_EQ(plain->getPresetChoiceValue(), nullptr);
    EXPECT_FALSE(plain->testCondition("HasPresetValue"));

    auto bank = newBankTree();
    bank->current = 5;
    auto node = CmRef<BankNode>::adopt(new BankNode(bank));
    EXPECT_EQ(node->getObjectByName("preset"), nullptr); // not made by asking for it by name
    EXPECT_TRUE(node->testCondition("HasPresetValue"));
    auto value = cmCast<PPresetChoiceValue>(node->getPresetChoiceValue());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(node->getPresetChoiceValue(), value);
    EXPECT_EQ(node->getObjectByName("preset"), value);
    // A value made on demand starts at the bank's current preset, not at 0.
    EXPECT_EQ(value->getValue(), 5);
    EXPECT_EQ(value->getTarget(), node.get());
    EXPECT_EQ(value->getTag(), 0);
    EXPECT_EQ(value->getOwnerNode(), node.get());
}

TEST(PDeviceNodePresets, ChoosingAPresetLoadsItThroughItsBank)
{
    auto bank = newBankTree();
    auto node = CmRef<BankNode>::adopt(new BankNode(bank));
    UValue* value = node->getPresetChoiceValue();
    ASSERT_NE(value, nullptr);
    value->setIntValue(5); // a user edit: the node hears it
    // Number 5 is x0, the first preset of A1, so the load must arrive there with local number 0;
    // Top, where the value's numbering starts, is not asked to load it.
    auto a1 = static_cast<TestBank*>(bank->getChild(0)->getChild(0));
    ASSERT_EQ(a1->loads.size(), 1u);
    EXPECT_EQ(a1->loads[0].local, 0);
    EXPECT_EQ(a1->loads[0].node, node.get());
    EXPECT_EQ(value->getValue(), 5);
    EXPECT_TRUE(bank->loads.empty());

    // Number 1 is P1, one of Top's own presets, so a load would show up in the list checked next.
    value->setValue(1); // programmatic: nothing loads
    EXPECT_TRUE(bank->loads.empty());
}

TEST(PDeviceNodePresets, TheSelectionIsKeptInBothStoredForms)
{
    auto bank = newBankTree();
    auto node = CmRef<BankNode>::adopt(new BankNode(bank));
    node->getPresetChoiceValue()->setValue(6);

    auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(node->storeAttributes(*attributes));
    int32 stored = -1;
    EXPECT_TRUE(attributes->getInt32("Selected Preset", stored));
    EXPECT_EQ(stored, 6);

    auto back = CmRef<BankNode>::adopt(new BankNode(bank));
    EXPECT_TRUE(back->restoreAttributes(*attributes));
    // Asked by name first, because getPresetChoiceValue would make a missing value itself and hide
    // that restoring had not made one.
    ASSERT_NE(back->getObjectByName("preset"), nullptr);
    EXPECT_EQ(back->getPresetChoiceValue()->getValue(), 6);
    EXPECT_EQ(back->getPresetChoiceValue()->getTarget(), back.get());
    auto bankless = CmRef<BankNode>::adopt(new BankNode(nullptr));
    EXPECT_FALSE(bankless->restoreAttributes(*attributes));
    EXPECT_STREQ(bankless->getTitle().text(), "Synth"); // the rest is read all the same

    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    {
        FBinaryArchive archive(stream, true);
        ASSERT_TRUE(node->save(archive));
    }
    struct Case
    {
        const char* what;
        TestBank* bank;
        bool loads;
    };
    const Case cases[] = {{"with a bank", bank, true}, {"without a bank", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rounds read the same record, so the stream goes back to its start each time.
        stream->rewind();
        auto loaded = CmRef<BankNode>::adopt(new BankNode(c.bank));
        FBinaryArchive archive(stream, false);
        EXPECT_EQ(loaded->load(archive), c.loads);
        if (c.loads) {
            ASSERT_NE(loaded->getObjectByName("preset"), nullptr);
            EXPECT_EQ(loaded->getPresetChoiceValue()->getValue(), 6);
        }
    }

    // A record without a selection drops the node's value.
    auto unselected = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    // Without a bank this node has no preset value, so the record it saves carries no selection.
    auto fresh = CmRef<BankNode>::adopt(new BankNode(nullptr));
    {
        FBinaryArchive archive(unselected, true);
        ASSERT_TRUE(fresh->save(archive));
    }
    unselected->rewind();
    FBinaryArchive archive(unselected, false);
    // The node still holds its value at 6 from above; loading the record must take it away, not
    // keep the old selection.
    EXPECT_TRUE(node->load(archive));
    EXPECT_EQ(node->getObjectByName("preset"), nullptr);
}
