// The preset browser's tree: banks and presets filled on demand, the filter that flattens the tree to the
// matching banks and presets, the current preset found and shown, loading by click and by a selection
// after a quiet time, and closing the browser.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "studio/presets/PPresetChoiceInformer.h"
#include "studio/tests/support/PresetBankTestSupport.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/tests/GestureTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using presetbanktest::BankNode;
using presetbanktest::TestBank;

namespace {

typedef std::vector<std::string> Names;

// Top: Pad Init (0), Bass (1)
//   Synths: Pads: Warm (2), Glass (3); Deep: Dark (4)
//   Leads: Soft Pad (5), Saw (6)
//   Empty
class PresetBrowserTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        gesturetest::GestureFixture::SetUp();
        PPresetChoiceInformer::setFilterText("");
        top = CmRef<TestBank>::adopt(new TestBank("Top", {"Pad Init", "Bass"}));
        pads = top->addBank("Synths", {})->addBank("Pads", {"Warm", "Glass"});
        pads->addBank("Deep", {"Dark"});
        leads = top->addBank("Leads", {"Soft Pad", "Saw"});
        top->addBank("Empty", {});
        node = CmRef<BankNode>::adopt(new BankNode(top));
        informer = CmRef<PPresetChoiceInformer>::adopt(new PPresetChoiceInformer(top, node));
    }
    void TearDown() override
    {
        if (FMessenger* messenger = FMessenger::instance()) {
            messenger->cancelPosted(window);
            messenger->cancelPosted(informer);
        }
        informer = nullptr;
        node = nullptr;
        top = nullptr;
        PPresetChoiceInformer::setFilterText("");
        gesturetest::GestureFixture::TearDown();
    }

    GTree* tree() { return informer->getTree(); }
    std::string nameOf(GTreeEntry* entry)
    {
        const char* name = entry ? informer->getEntryName(entry->getDataObject()) : nullptr;
        return name ? name : "";
    }
    // The sub-entries of the entry (the root when null), filled when they were not yet.
    Names shown(GTreeEntry* folder = nullptr)
    {
        if (!folder)
            folder = tree()->getRoot();
        if (!folder->isFilled())
            tree()->fillSubEntries(folder);
        Names names;
        for (GTreeEntry* e = folder->getFirstSubEntry(); e; e = e->nextSibling())
            names.push_back(nameOf(e));
        return names;
    }
    // The first entry of the name among the filled entries, depth first.
    GTreeEntry* find(const std::string& name, GTreeEntry* from = nullptr)
    {
        if (!from)
            from = tree()->getRoot();
        for (GTreeEntry* e = from->getFirstSubEntry(); e; e = e->nextSibling()) {
            if (nameOf(e) == name)
                return e;
            if (GTreeEntry* found = find(name, e))
                return found;
        }
        return nullptr;
    }
    int32 selected() { return node->getPresetChoiceValue()->getValue(); }
    GTreeViewer* makeViewer() { return place(new GTreeViewer(URect(0, 0, 200, 300), informer, 0x2)); }
    void idleAfter(uint32 quiet)
    {
        FMessage idle("Idle");
        idle.setInt("CurrentTicks", int64(controller()->getLastInputTime() + quiet));
        informer->handleMessage(idle);
    }
    bool pending() { return informer->hasOption(PPresetChoiceInformer::kSelectionPending); }
    bool closing() { return FMessenger::instance()->hasPosted(window); }

    CmRef<TestBank> top;
    TestBank* pads = nullptr;
    TestBank* leads = nullptr;
    CmRef<BankNode> node;
    CmRef<PPresetChoiceInformer> informer;
};

} // namespace

TEST_F(PresetBrowserTest, WithoutAFilterBanksComeBeforePresetsInTheirOwnOrder)
{
    EXPECT_EQ(shown(), (Names{"Synths", "Leads", "Empty", "Pad Init", "Bass"}));
    EXPECT_EQ(shown(find("Synths")), (Names{"Pads"}));
    EXPECT_EQ(shown(find("Pads")), (Names{"Deep", "Warm", "Glass"}));
    // Whether a bank has entries, not how many; no entry may be removed.
    EXPECT_EQ(informer->countSubEntries(leads, false), 1);
    EXPECT_EQ(informer->countSubEntries(leads, true), 0);
    EXPECT_EQ(informer->countSubEntries(top->getChild(2), false), 0);
    EXPECT_EQ(informer->countSubEntries(top, true), 1);
    EXPECT_FALSE(informer->canRemove(find("Warm")->getDataObject(), false));
    EXPECT_FALSE(tree()->canMove(find("Warm"), find("Leads")));
    EXPECT_EQ(informer->getDeviceNode(find("Warm")), node.get());
}

TEST_F(PresetBrowserTest, AFilterShowsTheMatchingBanksFlatAndTheirPresets)
{
    auto field = CmRef<UStringValue>::adopt(new UStringValue());
    field->setText("PAD");
    informer->update(field, 0); // the filter field's edits
    EXPECT_EQ(std::string(PPresetChoiceInformer::getFilterText().text()), "PAD");
    tree()->reset();
    // Pads from any depth, Leads for its Soft Pad, and the top bank's own matching preset.
    EXPECT_EQ(shown(), (Names{"Pads", "Leads", "Pad Init"}));
    // A bank that matches shows all it holds; below it, everything matches through it.
    EXPECT_EQ(shown(find("Pads")), (Names{"Deep", "Warm", "Glass"}));
    EXPECT_EQ(shown(find("Deep")), (Names{"Dark"}));
    EXPECT_EQ(shown(find("Leads")), (Names{"Soft Pad"}));
    // Every bank offers to open while filtering, even an empty one.
    EXPECT_EQ(informer->countSubEntries(top->getChild(2), false), 1);

    auto preset = CmRef<PBrowsePreset>::adopt(informer->getMatchingPreset(leads, 0));
    ASSERT_NE(preset, nullptr);
    EXPECT_STREQ(preset->getName(), "Soft Pad");
    EXPECT_EQ(preset->getIndex(), 0);
    EXPECT_EQ(informer->getMatchingPreset(leads, 1), nullptr);
    EXPECT_EQ(informer->countMatchingPresets(nullptr), 0);
}

TEST_F(PresetBrowserTest, AFilteredBankIsFilledInOnePassOverItsPresets)
{
    informer->setFilter("pad");
    // A bank of n presets below the top, every other one matching: the names compared for n and 10 n.
    auto comparedToFill = [&](int32 n) -> int64_t {
        std::vector<std::string> names;
        for (int32 i = 0; i < n; ++i)
            names.push_back((i % 2 ? "Saw " : "Pad ") + std::to_string(i));
        auto root = CmRef<TestBank>::adopt(new TestBank("Top", {}));
        TestBank* bank = root->addBank("Many", names);
        auto many = CmRef<BankNode>::adopt(new BankNode(root));
        auto browser = CmRef<PPresetChoiceInformer>::adopt(new PPresetChoiceInformer(root, many));
        CmArray list(0, 10);
        list.setOwnership(CmContainer::kOwnsElements);
        const int64 before = cmElementVisits();
        EXPECT_TRUE(browser->fillSubEntries(bank, list, nullptr));
        const int64_t compared = cmElementVisits() - before;
        EXPECT_EQ(list.getCount(), (n + 1) / 2);
        auto last = cmCast<PBrowsePreset>(list.at(list.getCount() - 1));
        EXPECT_TRUE(last && last->getIndex() == (n - 1) / 2 * 2 && last->getName() == names[size_t(last->getIndex())]);
        return compared;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(comparedToFill, 1000, 10, shown)) << shown;
}

TEST_F(PresetBrowserTest, TheSameFilterAgainRefillsNothingAndANewOneRefillsTheShownTree)
{
    GTreeViewer* viewer = makeViewer();
    informer->setFilter("pad");
    EXPECT_EQ(shown(), (Names{"Pads", "Leads", "Pad Init"}));
    GTreeEntry* first = tree()->getRoot()->getFirstSubEntry();
    informer->setFilter("pad");
    EXPECT_EQ(tree()->getRoot()->getFirstSubEntry(), first);
    informer->setFilter("saw");
    EXPECT_EQ(shown(), (Names{"Leads"}));
    EXPECT_EQ(shown(find("Leads")), (Names{"Saw"}));
    informer->setFilter("");
    EXPECT_EQ(shown(), (Names{"Synths", "Leads", "Empty", "Pad Init", "Bass"}));
    EXPECT_NE(viewer->getCurrentEntry(), nullptr);
}

TEST_F(PresetBrowserTest, TheCurrentPresetIsShownSelectedElseTheFirstEntry)
{
    GTreeViewer* viewer = makeViewer();
    node->getPresetChoiceValue()->setValue(3); // Glass
    informer->selectCurrentPreset();
    ASSERT_NE(viewer->getCurrentEntry(), nullptr);
    EXPECT_EQ(nameOf(viewer->getCurrentEntry()), "Glass");
    EXPECT_TRUE(informer->isCurrentPreset(find("Glass")));
    EXPECT_FALSE(informer->isCurrentPreset(find("Warm")));
    EXPECT_TRUE(find("Pads")->isExpanded());
    EXPECT_FALSE(find("Leads")->isExpanded());
    EXPECT_TRUE(FMessenger::instance()->hasPosted(informer)); // "WantFocus"
    FMessage focus("WantFocus");
    EXPECT_EQ(informer->handleMessage(focus), 1);
    EXPECT_EQ(controller()->getFocusView(), viewer);

    top->current = 99; // no preset of the tree
    auto other = CmRef<BankNode>::adopt(new BankNode(top));
    auto second = CmRef<PPresetChoiceInformer>::adopt(new PPresetChoiceInformer(top, other));
    GTreeViewer* secondViewer = place(new GTreeViewer(URect(200, 0, 400, 300), second, 0x2));
    second->selectCurrentPreset();
    EXPECT_EQ(nameOf(secondViewer->getCurrentEntry()), "Synths");
    FMessenger::instance()->cancelPosted(second);
}

TEST_F(PresetBrowserTest, ClicksLoadPresetsOpenBanksAndClose)
{
    GTreeViewer* viewer = makeViewer();
    tree()->expandAll(true);
    const URect cell(0, 0, 100, 16);
    // A click on a preset that is not current loads it and leaves the browser open.
    EXPECT_TRUE(informer->entryClicked(find("Warm"), cell, 0, viewer, GTreeInformer::kClick));
    EXPECT_EQ(selected(), 2);
    ASSERT_FALSE(pads->loads.empty());
    EXPECT_EQ(pads->loads.back().local, 0);
    EXPECT_EQ(pads->loads.back().node, node.get());
    EXPECT_FALSE(closing());
    // Now current: a second click closes.
    EXPECT_TRUE(informer->entryClicked(find("Warm"), cell, 0, viewer, GTreeInformer::kClick));
    EXPECT_TRUE(closing());
    FMessenger::instance()->cancelPosted(window);
    // A double click loads and closes.
    EXPECT_TRUE(informer->entryClicked(find("Soft Pad"), cell, 0, viewer, GTreeInformer::kDoubleClick));
    EXPECT_EQ(selected(), 5);
    EXPECT_TRUE(closing());
    FMessenger::instance()->cancelPosted(window);
    // A bank opens and closes.
    GTreeEntry* leadsEntry = find("Leads");
    const bool wasExpanded = leadsEntry->isExpanded();
    EXPECT_TRUE(informer->entryClicked(leadsEntry, cell, 0, viewer, GTreeInformer::kClick));
    EXPECT_NE(leadsEntry->isExpanded(), wasExpanded);
    EXPECT_FALSE(closing());
}

TEST_F(PresetBrowserTest, ASelectionLoadsAfterAQuietTimeAndOpensABankAfterALongerOne)
{
    GTreeViewer* viewer = makeViewer();
    tree()->expandAll(true);
    const size_t loadsBefore = pads->loads.size();
    viewer->showEntryRow(find("Glass"), false, false);
    informer->selectionChanged(viewer);
    idleAfter(50);
    EXPECT_TRUE(pending());
    EXPECT_EQ(pads->loads.size(), loadsBefore);
    idleAfter(PPresetChoiceInformer::kLoadPause);
    EXPECT_FALSE(pending());
    EXPECT_EQ(selected(), 3);

    // The current preset again loads nothing.
    const size_t loadsAfter = pads->loads.size();
    informer->selectionChanged(viewer);
    idleAfter(300);
    EXPECT_FALSE(pending());
    EXPECT_EQ(pads->loads.size(), loadsAfter);

    // A bank opens only after the longer pause.
    GTreeEntry* leadsEntry = find("Leads");
    tree()->setExpanded(leadsEntry, false);
    viewer->showEntryRow(leadsEntry, false, false);
    informer->selectionChanged(viewer);
    idleAfter(300);
    EXPECT_FALSE(pending());
    EXPECT_FALSE(leadsEntry->isExpanded());
    informer->selectionChanged(viewer);
    idleAfter(PPresetChoiceInformer::kExpandPause);
    EXPECT_TRUE(leadsEntry->isExpanded());
    EXPECT_FALSE(pending());
}
