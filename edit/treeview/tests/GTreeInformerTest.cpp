// The tree informer's own behaviour: its link to the tree, the order it gives, what the viewers attached
// to it have selected, and how an entry change reaches them in two phases with one redraw.
#include "core/CmRef.h"
#include "core/GModel.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/treeview/tests/TreeViewerTestSupport.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace treeviewtest;

namespace {

// A viewer that notes the entry notices it gets.
class NotedViewer : public GTreeViewer
{
    CM_CLASS_UNREGISTERED(NotedViewer, GTreeViewer)
public:
    NotedViewer(GTreeInformer* informer) : GTreeViewer(URect(0, 0, 100, 100), informer, 0) {}
    void update(CmObject* subject, int32 code) override
    {
        if (subject && subject->isTypeOf("GTreeEntry"))
            notices.push_back({LibraryInformer::nameOf(static_cast<GTreeEntry*>(subject)), code});
        GTreeViewer::update(subject, code);
    }
    std::vector<std::pair<std::string, int32>> notices;
};

} // namespace

TEST(GTreeInformer, TheFirstInformerKeepsTheTreeAndEitherGoingClearsTheLink)
{
    auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, 0));
    auto first = CmRef<GTreeInformer>::adopt(new GTreeInformer(tree, 0));
    {
        auto second = CmRef<GTreeInformer>::adopt(new GTreeInformer(tree, 0));
        EXPECT_EQ(first.get(), tree->getInformer());
        EXPECT_EQ(tree.get(), second->getTree());
    }
    // A tree has one informer: the second one's end clears the link to the first.
    EXPECT_EQ(nullptr, tree->getInformer());
}

TEST(GTreeInformer, FoldersComeFirstAndNamesCompareWithoutCase)
{
    Library library;
    library.children["Root"] = {"b", "A", "a", "z"};
    library.children["z"] = {"x"};
    auto tree = CmRef<GTree>::adopt(new GTree(nullptr, library.model("Root"), GTree::kRetainData));
    auto informer = CmRef<LibraryInformer>::adopt(new LibraryInformer(tree, library, 0));
    tree->fillSubEntries(tree->getRoot());
    GTreeEntry* upper = tree->findObject(library.model("A"));
    GTreeEntry* lower = tree->findObject(library.model("a"));
    GTreeEntry* b = tree->findObject(library.model("b"));
    GTreeEntry* folder = tree->findObject(library.model("z"));
    EXPECT_EQ(0, informer->compareEntries(upper, lower));
    EXPECT_LT(informer->compareEntries(upper, b), 0);
    EXPECT_LT(informer->compareEntries(folder, upper), 0);
    EXPECT_GT(informer->compareEntries(b, folder), 0);
    // An entry without a data object sorts as an empty name.
    GTreeEntry* unnamed = tree->addNamedEntry(tree->getRoot(), "zzz", -1);
    unnamed->setFlag(GTreeEntry::kFolder, false);
    EXPECT_LT(informer->compareEntries(unnamed, upper), 0);
}

TEST(GTreeInformer, DefaultsGiveNeutralAnswers)
{
    GTreeInformer informer;
    CmArray source(0, 4), out(0, 4);
    out.add(&informer);
    EXPECT_TRUE(informer.getInsertObjects(source, out));
    EXPECT_EQ(1, out.getCount());
    UBitmap* icon = reinterpret_cast<UBitmap*>(1);
    auto model = CmRef<GModel>::adopt(new GModel("m"));
    EXPECT_EQ(GTreeInformer::kUndecided, informer.getIcon(model, 0, icon));
    EXPECT_EQ(nullptr, icon);
    EXPECT_STREQ("m", informer.getEntryName(model));
    EXPECT_EQ(nullptr, informer.getEntryName(&informer));
    EXPECT_EQ(0, informer.deleteEntries(source));
    EXPECT_EQ(model.get(), informer.getDisplayObject(model));
    EXPECT_EQ(nullptr, GTreeInformer::findObjectOfClass(nullptr, "GModel"));
}

class GTreeInformerViewers : public TreeViewerFixture
{
};

TEST_F(GTreeInformerViewers, CollectSelectionAddsWhatAttachedViewersSelectedOnce)
{
    GTreeViewer* viewer = makeViewer(0);
    ASSERT_EQ(1, informer->countViewers());
    viewer->showEntryRow(entry("Bass"), false, false);
    CmArray list(0, 4);
    EXPECT_TRUE(informer->collectSelection(list, false, nullptr));
    ASSERT_EQ(1, list.getCount());
    EXPECT_EQ(entry("Bass"), list.at(0));
    EXPECT_FALSE(informer->collectSelection(list, false, nullptr));
    CmArray objects(0, 4);
    EXPECT_TRUE(informer->collectSelection(objects, true, viewer));
    EXPECT_EQ(library.model("Bass"), objects.at(0));
    // A viewer that is not attached adds nothing.
    GTreeViewer other(URect(0, 0, 10, 10), nullptr, 0);
    CmArray none(0, 4);
    EXPECT_FALSE(informer->collectSelection(none, false, &other));
    EXPECT_EQ(0, none.getCount());
}

TEST_F(GTreeInformerViewers, AFilledFolderIsRefilledBetweenTheTwoPhases)
{
    auto viewer = CmRef<NotedViewer>::adopt(new NotedViewer(informer));
    tree->setExpanded(entry("Drums"), true);
    library.children["Drums"] = {"Kick", "Clap"};
    informer->entryChanged(entry("Drums"), true, true);
    ASSERT_EQ(2u, viewer->notices.size());
    EXPECT_EQ(std::make_pair(std::string("Drums"), 0), viewer->notices[0]);
    EXPECT_EQ(std::make_pair(std::string("Drums"), 0x300), viewer->notices[1]);
    EXPECT_NE(nullptr, entry("Clap"));
    EXPECT_EQ(nullptr, entry("Snare"));
    // A folder never filled is not refilled: one notice only.
    viewer->notices.clear();
    library.children["Keys"] = {"Piano"};
    ASSERT_FALSE(entry("Keys")->isFilled());
    informer->entryChanged(library.model("Keys"), false, true);
    ASSERT_EQ(1u, viewer->notices.size());
    EXPECT_EQ(0x200, viewer->notices[0].second);
    EXPECT_EQ(nullptr, entry("Piano"));
}

TEST_F(GTreeInformerViewers, EveryViewerHearsTheChangeWithTheWindowSuspendedAsBefore)
{
    NotedViewer* first = place(new NotedViewer(informer));
    auto second = CmRef<NotedViewer>::adopt(new NotedViewer(informer));
    window->suspendUpdates(false);
    informer->entryChanged(entry("Bass"), true, false);
    EXPECT_FALSE(window->isDrawingDeferred());
    ASSERT_EQ(1u, first->notices.size());
    ASSERT_EQ(1u, second->notices.size());
    EXPECT_EQ(0x100, second->notices[0].second);
    // Updates that were already suspended stay so.
    window->suspendUpdates(true);
    informer->entryChanged(entry("Bass"), true, false);
    EXPECT_TRUE(window->isDrawingDeferred());
    window->suspendUpdates(false);
}

// Collecting what the viewers selected looks each selected element up without a walk over the list it
// fills: for n selected entries and ten times as many, each collected once, after what the list held.
TEST_F(GTreeInformerViewers, CollectingTheSelectionWalksNoListPerElement)
{
    GTreeViewer* viewer = makeViewer(0);
    GTreeSelection* selection = viewer->getTreeSelection();
    ASSERT_NE(selection, nullptr);
    const auto work = [&](int32 count) {
        selection->removeAll();
        GTreeEntry* folder = tree->addNamedEntry(tree->getRoot(), ("n" + std::to_string(count)).c_str(), -1);
        std::vector<CmObject*> expected;
        for (int32 i = 0; i < count; ++i) {
            GTreeEntry* e = tree->addNamedEntry(folder, ("e" + std::to_string(i)).c_str(), -1);
            EXPECT_TRUE(selection->add(e));
            expected.push_back(e);
        }
        // The list already holds the last one: it stays where it is and comes no second time.
        CmArray list(0, 4);
        list.add(expected.back());
        expected.insert(expected.begin(), expected.back());
        expected.pop_back();
        const int64 before = cmElementVisits() + cmNodeSteps();
        EXPECT_TRUE(informer->collectSelection(list, false, nullptr));
        const int64 done = cmElementVisits() + cmNodeSteps() - before + count;
        std::vector<CmObject*> collected;
        for (int32 i = 0; i < list.getCount(); ++i)
            collected.push_back(list.at(i));
        EXPECT_EQ(collected, expected);
        EXPECT_FALSE(informer->collectSelection(list, false, nullptr));
        return int64_t(done);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}
