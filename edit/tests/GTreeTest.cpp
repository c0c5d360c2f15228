/*
 * Exercises a tree of entries through sorting, filling, adding, moving, removing, walking, path
 * lookup, storing and lifetime, and checks how the cost of bulk work grows. The expected results
 * are mostly lists of names, read back either from one folder's direct sub-entries or from an
 * iterator's walk. Where a tree takes its content from an informer, a test informer answers from a
 * table of names, can refuse removals and moves, and counts fills and comparisons. The growth
 * tests run the same job at a base size and at ten times that size, and judge the counted steps
 * and not the time, so they do not depend on the machine.
 */
#include "app/commands/GActionProcessor.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/GModel.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmIDLinkedList.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "core/tests/CmTripwireTestSupport.h"
#include "edit/selection/GSelection.h"
#include "edit/tests/ArchiveRoundTrip.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeCommand.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/trees/GTreeIterator.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A data model for informer tests: named models, each with the names of its children.
struct TreeModelData
{
    // A name mapped to an empty list is a folder that can be filled with nothing; a name missing
    // from the map makes the fill fail. The tests rely on that difference, so an empty folder
    // needs its own entry here.
    std::map<std::string, std::vector<std::string>> children; // by parent name
    std::map<std::string, CmRef<GModel>> models;

    // Makes the model on the first request and returns the same object afterwards, so a test can
    // ask for "x" again and compare pointers with what the tree holds. The map keeps one reference
    // for as long as the data lives; the returned pointer is borrowed and a caller that hands it
    // on as owned must add a reference first.
    GModel* model(const std::string& name)
    {
        auto& slot = models[name];
        if (!slot)
            slot = CmRef<GModel>::adopt(new GModel(name.c_str()));
        return slot;
    }
};

// Stands between the tree and the table: the tree asks it for sub-entries, for leave to remove or
// move, and for the order of two entries. The public fields let a test set the answers beforehand
// and read the counts afterwards.
class TestInformer : public GTreeInformer
{
    CM_CLASS_UNREGISTERED(TestInformer, GTreeInformer)
public:
    // Constructing the informer is enough to attach it to the tree: the tests find it through
    // getInformer() with no further call.
    TestInformer(GTree* tree, TreeModelData& data) : GTreeInformer(tree, 0), data(data) {}
    ~TestInformer() {}

    // Held by reference, so the data must outlive the informer. The tests and the fixture declare
    // the data first for this reason, which makes it the last to be destroyed.
    TreeModelData& data;
    int32 fills = 0;
    // Handed back by a successful fill. Zero leaves the order to the tree's own flags, while
    // kKeepOrder and kInvertSort change what the tree does with the list.
    uint8 fillAnswer = 0;
    bool allowRemove = true;
    bool allowMove = true;
    std::vector<std::string> removed;

    // Counts the request before looking the name up, so a refused fill counts too. An unknown name
    // answers false and leaves the list and the flags untouched; a known name answers true even if
    // nothing was added. Models go into the list in table order, unsorted, which lets the tests
    // see what the tree does about order.
    bool fillSubEntries(CmObject* object, CmContainer& list, uint8* outFlags) override
    {
        ++fills;
        auto it = data.children.find(static_cast<GModel*>(object)->getName());
        if (it == data.children.end())
            return false;
        for (const std::string& name : it->second) {
            GModel* child = data.model(name);
            child->addRef(); // one reference for the list
            list.add(child);
        }
        *outFlags = fillAnswer;
        return true;
    }
    // Answers from the table without making any model. A name with an empty list still answers
    // true, so a folder can claim sub-entries here and turn out to have none once it is filled.
    bool hasSubEntries(CmObject* object, GTreeEntry*) override
    {
        return data.children.count(static_cast<GModel*>(object)->getName()) > 0;
    }
    // A refusal returns before anything is recorded, so `removed` lists just the objects whose
    // removal was granted, in the order they were given.
    bool removeObjects(CmContainer& objects, CmObject*) override
    {
        if (!allowRemove)
            return false;
        for (int32 i = 0; i < objects.getCount(); ++i)
            removed.push_back(static_cast<GModel*>(objects.at(i))->getName());
        return true;
    }
    bool moveObjects(CmContainer&, CmObject*, CmObject*) override { return allowMove; }
    // Counts the call and leaves the verdict to the base class, so the order is the ordinary one
    // and `compares` measures the work of sorting.
    int32 compareEntries(GTreeEntry* a, GTreeEntry* b) override
    {
        ++compares;
        return GTreeInformer::compareEntries(a, b);
    }
    // Runs on over the informer's whole life. A test that has already added entries must take the
    // value before the step it measures and subtract it.
    int64 compares = 0;
};

// The display names of the entry's direct sub-entries.
std::vector<std::string> namesBelow(GTree& tree, GTreeEntry* entry)
{
    std::vector<std::string> names;
    for (GTreeEntry* e = entry->getFirstSubEntry(); e; e = e->nextSibling()) {
        // The display name is used because an entry made from a data object may have no name of
        // its own. It can be null, as for a data entry in a tree with no informer, and a
        // std::string must not be built from null, hence the placeholder.
        const char* name = tree.getDisplayName(e);
        names.push_back(name ? name : "<none>");
    }
    return names;
}

// Collects the names a forward walk yields. Without a start the root itself comes first; with a
// start the walk covers what lies below it and leaves the start out. For the named tree and kAll,
// starting at `a` gives a1, a2, a21.
std::vector<std::string> walk(GTree& tree, uint32 flags, GTreeEntry* start = nullptr)
{
    std::vector<std::string> names;
    GTreeIterator it = start ? GTreeIterator(&tree, start, flags) : GTreeIterator(&tree, flags);
    while (GTreeEntry* e = it.next()) {
        const char* name = tree.getDisplayName(e);
        names.push_back(name ? name : "<none>");
    }
    return names;
}

// A leaf (no folder bit), placed in sort order when the parent is sorted.
GTreeEntry* addLeaf(GTree& tree, GTreeEntry* parent, const char* name, CmObject* data = nullptr)
{
    // The folder bit must be cleared before the insertion, because a sorted parent picks the place
    // at that moment and puts leaves ahead of folders. The number must also be set by hand here;
    // the arrival-order test uses it to tell entries of the same name apart.
    auto entry = new GTreeEntry(&tree, name, parent, data);
    entry->setFlag(GTreeEntry::kFolder, false);
    entry->setID(tree.nextId());
    // On failure the new entry is still owned here and is released. On success the tree has it,
    // and the returned pointer is borrowed: it is good for as long as the tree keeps the entry.
    if (!tree.insertEntry(parent, entry, -1)) {
        entry->release();
        return nullptr;
    }
    return entry;
}

// root: a (a1, a2 (a21)), b, c
struct NamedTree
{
    // Made without kSortEntries, so entries stand in the order they are added. The entry pointers
    // below are borrowed from this tree, and removing an entry makes its pointer, and those of the
    // entries under it, unfit for use unless another reference is held.
    CmRef<GTree> tree = CmRef<GTree>::adopt(new GTree("root", nullptr, 0));
    GTreeEntry *a, *a1, *a2, *a21, *b, *c;
    // `a`, `a2` and `c` are folders, the rest leaves. `c` starts empty and serves as the target
    // for moves and additions.
    NamedTree()
    {
        GTreeEntry* root = tree->getRoot();
        a = tree->addNamedEntry(root, "a", -1);
        a1 = addLeaf(*tree, a, "a1");
        a2 = tree->addNamedEntry(a, "a2", -1);
        a21 = addLeaf(*tree, a2, "a21");
        b = addLeaf(*tree, root, "b");
        c = tree->addNamedEntry(root, "c", -1);
    }
};

} // namespace

TEST(GTreeSorting, LeavesBeforeFoldersByNameInEitherDirection)
{
    auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, GTree::kSortEntries));
    GTreeEntry* root = tree->getRoot();
    addLeaf(*tree, root, "b");
    addLeaf(*tree, root, "a");
    tree->addNamedEntry(root, "c", -1); // a folder
    EXPECT_EQ(namesBelow(*tree, root), (std::vector<std::string>{"a", "b", "c"}));

    // Descending order applies within the leaves and within the folders, not across them: b now
    // precedes a, but the folder c stays last.
    root->setSortKey(-1);
    root->sortSubEntries();
    EXPECT_EQ(namesBelow(*tree, root), (std::vector<std::string>{"b", "a", "c"}));
    // Reversing is not the same as sorting the other way. It mirrors b, a, c into c, a, b, so the
    // folder comes first, where a sort would have left it behind the leaves.
    root->reverseSortOrder(); // the key turns round and so does the list, folder and all
    EXPECT_EQ(root->getSortKey(), 1);
    EXPECT_EQ(namesBelow(*tree, root), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(GTreeSorting, InsertionKeepsOrderAndEqualEntriesInArrivalOrder)
{
    // Equal to the first entry goes after it, equal to the last after it, equal in the middle after
    // the others of its kind.
    const std::vector<std::string> arrivals = {"m", "m", "d", "x", "d", "m", "x", "a", "a"};
    auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, GTree::kSortEntries));
    GTreeEntry* root = tree->getRoot();
    std::vector<GTreeEntry*> made;
    for (const std::string& name : arrivals)
        made.push_back(addLeaf(*tree, root, name.c_str()));
    // Names alone could not show whether equal entries kept their order, so each is paired with
    // its number.
    std::vector<std::pair<std::string, int32>> got;
    for (GTreeEntry* e = root->getFirstSubEntry(); e; e = e->nextSibling())
        got.emplace_back(e->getName(), e->getID());
    std::vector<std::pair<std::string, int32>> expected;
    for (GTreeEntry* e : made)
        expected.emplace_back(e->getName(), e->getID());
    // The entries are still in arrival order here, so a stable sort by name gives exactly the
    // required result. Counting arrivals from 1, the a's come out as 8, 9, the d's as 3, 5, the
    // m's as 1, 2, 6 and the x's as 4, 7.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    EXPECT_EQ(got, expected);
}

TEST(GTreeSorting, DataEntriesWithoutInformerStaySorted)
{
    auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, GTree::kSortEntries | GTree::kRetainData));
    GTreeEntry* root = tree->getRoot();
    auto data = CmRef<GModel>::adopt(new GModel("data"));
    addLeaf(*tree, root, "k");
    addLeaf(*tree, root, nullptr, data);
    addLeaf(*tree, root, "b");
    tree->addNamedEntry(root, "f", -1);
    addLeaf(*tree, root, "a");
    // The framework's text comparison puts the empty name after the others.
    EXPECT_EQ(namesBelow(*tree, root), (std::vector<std::string>{"a", "b", "k", "<none>", "f"}));
    // Checks each neighbouring pair with the entries' own comparison as well, so the order must
    // agree with the rule that insertion uses and not just with the list written out above.
    // Looking at the next sibling first keeps the last entry from being compared with null.
    for (GTreeEntry* e = root->getFirstSubEntry(); e && e->nextSibling(); e = e->nextSibling())
        EXPECT_LE(GTreeEntry::compareEntries(tree, e, e->nextSibling()), 0);
}

TEST(GTreeSorting, InsertionAndWholeSortAgreeAt40And41Entries)
{
    // Runs once at the insertion sort limit and once just above it, so that both sides of the
    // limit must give the same result as a stable sort of the names.
    for (int32 count : {int32(GTreeEntry::kMaxInsertionSort), int32(GTreeEntry::kMaxInsertionSort) + 1}) {
        SCOPED_TRACE(count);
        auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, 0));
        GTreeEntry* root = tree->getRoot();
        std::vector<std::string> names;
        // Stepping by 17 modulo the count scatters the names but makes every run the same. For a
        // count of 40 the numbers go 0, 17, 34, 11 and so on; every seventh name, from the first,
        // goes without the final x, giving n0, n17x, n34x, n11x.
        for (int32 i = 0; i < count; ++i) {
            // A fixed shuffle of distinct names, and some repeated ones.
            std::string name = "n" + std::to_string((i * 17) % count) + (i % 7 == 0 ? "" : "x");
            names.push_back(name);
            addLeaf(*tree, root, name.c_str());
        }
        // The tree was made without kSortEntries, so the leaves still stand in the scattered
        // order. The folder is marked sorted by hand before the sort is asked for.
        root->setSorted(true);
        root->sortSubEntries();
        std::vector<std::string> expected = names;
        std::stable_sort(expected.begin(), expected.end());
        EXPECT_EQ(namesBelow(*tree, root), expected);
        EXPECT_EQ(root->getRowCount(), -1);
    }
}

TEST(GTreeFilling, EmptyFolderIsFilledOnceAndStaysCollapsed)
{
    TreeModelData data;
    data.children["top"] = {"empty"};
    data.children["empty"] = {};
    auto tree = CmRef<GTree>::adopt(new GTree(nullptr, data.model("top"), GTree::kSortEntries));
    auto informer = CmRef<TestInformer>::adopt(new TestInformer(tree, data));
    ASSERT_EQ(tree->getInformer(), informer.get());

    ASSERT_TRUE(tree->setExpanded(tree->getRoot(), true));
    GTreeEntry* empty = tree->getRoot()->getFirstSubEntry();
    ASSERT_NE(empty, nullptr);
    // Read after the root was expanded, since that already cost a fill. The difference at the end
    // then belongs to the empty folder alone.
    const int32 fillsBefore = informer->fills;
    // Expanding asks the informer, gets nothing and so fails, but the folder must still count as
    // filled. The later hasSubEntries() call must not ask again, which the total of one extra fill
    // confirms.
    EXPECT_FALSE(tree->setExpanded(empty, true));
    EXPECT_TRUE(empty->isFilled());
    EXPECT_TRUE(empty->isSorted());
    EXPECT_FALSE(empty->isExpanded());
    EXPECT_FALSE(tree->hasSubEntries(empty, false));
    EXPECT_EQ(informer->fills, fillsBefore + 1);
}

TEST(GTreeFilling, InformerOrderAndSortState)
{
    struct Case
    {
        uint32 treeFlags;
        uint8 answer;
        std::vector<std::string> order;
        bool sortedAfter;
    };
    // The informer gives c, a, b in every case. kKeepOrder leaves that order alone yet marks the
    // folder sorted. kInvertSort turns the tree's own setting round: a sorting tree leaves the
    // list as given and unsorted, and a tree that does not sort puts it in order. A zero answer
    // follows the tree's flag.
    const Case cases[] = {
        {GTree::kSortEntries, 0, {"a", "b", "c"}, true},
        {GTree::kSortEntries, GTreeInformer::kKeepOrder, {"c", "a", "b"}, true},
        {GTree::kSortEntries, GTreeInformer::kInvertSort, {"c", "a", "b"}, false},
        {0, GTreeInformer::kInvertSort, {"a", "b", "c"}, true},
        {0, 0, {"c", "a", "b"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.treeFlags << "/" << int(c.answer));
        TreeModelData data;
        data.children["top"] = {"c", "a", "b"};
        GModel* top = data.model("top");
        top->addRef(); // the root adopts a reference
        auto tree = CmRef<GTree>::adopt(new GTree(nullptr, top, c.treeFlags | GTree::kAdoptData));
        auto informer = CmRef<TestInformer>::adopt(new TestInformer(tree, data));
        // Must be set before the fill, which is when the informer hands it over.
        informer->fillAnswer = c.answer;
        ASSERT_TRUE(tree->fillSubEntries(tree->getRoot()));
        EXPECT_EQ(namesBelow(*tree, tree->getRoot()), c.order);
        EXPECT_EQ(tree->getRoot()->isSorted(), c.sortedAfter);
    }
}

// A sorted folder filled from the informer is put in order with comparisons that grow as n log n, whatever
// order the informer gives: for n objects and ten times as many; the entries end in
// sort order and each carries the sorted flag.
TEST(GTreeFilling, ASortedFillComparesAsASortDoes)
{
    const auto work = [](int32 count) {
        TreeModelData data;
        std::vector<std::string> sortedNames;
        // For a count of 300 the numbers run 150 to 299 and then 0 to 149. Placing the entries one
        // by one with a search from the end would then pass the whole upper half for each of the
        // lower half, which is the cost the growth check would show.
        for (int32 k = 0; k < count; ++k) {
            // The upper half rising, then the lower half rising: each of the lower half goes in before
            // the whole upper half.
            const int32 i = (k + count / 2) % count;
            // Padding with zeros to six digits makes the text order equal the number order, so
            // std::sort on the names gives the expected sequence.
            char name[16];
            std::snprintf(name, sizeof name, "e%06d", i);
            data.children["top"].push_back(name);
            sortedNames.push_back(name);
        }
        std::sort(sortedNames.begin(), sortedNames.end());
        auto tree = CmRef<GTree>::adopt(new GTree(nullptr, data.model("top"), GTree::kSortEntries));
        auto informer = CmRef<TestInformer>::adopt(new TestInformer(tree, data));
        EXPECT_TRUE(tree->fillSubEntries(tree->getRoot()));
        EXPECT_EQ(namesBelow(*tree, tree->getRoot()), sortedNames);
        EXPECT_TRUE(tree->getRoot()->isSorted());
        // Counted first and checked once, so that a failure gives one message and not one for each
        // entry.
        int32 unsorted = 0;
        for (GTreeEntry* e = tree->getRoot()->getFirstSubEntry(); e; e = e->nextSibling())
            unsorted += e->isSorted() ? 0 : 1;
        EXPECT_EQ(unsorted, 0);
        // The informer is new in each run and nothing was compared before the fill, so the total
        // can be used as it stands. Adding the count keeps the figure above zero.
        return int64_t(informer->compares + count);
    };
    std::string shown;
    // The sizes are 300 and 3000. Work that grows as n log n rises about 14 times between them,
    // quadratic work 100 times.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

// A sorted folder the informer does not fill, and the models put in it; names come in equal pairs.
struct SortedFolderFill
{
    // The members are initialised in the order they are declared: the informer needs the tree and
    // the data, and the root needs the tree. Moving one above what it uses would read it before it
    // is made.
    TreeModelData data;
    CmRef<GTree> tree = CmRef<GTree>::adopt(new GTree("root", nullptr, GTree::kSortEntries | GTree::kRetainData));
    CmRef<TestInformer> informer = CmRef<TestInformer>::adopt(new TestInformer(tree, data));
    GTreeEntry* root = tree->getRoot();
    // Keeps each model alive for the whole run, so the raw pointers in the expected lists stay
    // good while entries come and go. Growth of the vector moves the references, not the models.
    std::vector<CmRef<GModel>> held;

    // Halving makes neighbours share a name: 0 and 1 both give e000000, 2 and 3 both give e000001.
    // Equal names with different models are what reveal whether the order of arrival was kept.
    static std::string nameOf(int32 i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "e%06d", i / 2);
        return std::string(name);
    }
    // A new model named for i, held by the fixture.
    GModel* model(int32 i)
    {
        // Each call makes a fresh model, even for a number used before. Callers read held.back()
        // straight afterwards to get the model just made, so no other call may come between the
        // two.
        held.push_back(CmRef<GModel>::adopt(new GModel(nameOf(i).c_str())));
        return held.back().get();
    }
    // Adds the models of every fourth i from `first` below `count` at once; answers them in order.
    std::vector<std::pair<std::string, GModel*>> addEveryFourth(int32 first, int32 count)
    {
        std::vector<std::pair<std::string, GModel*>> added;
        CmArray objects(0, 10);
        // Starting from 0 this takes 0, 4, 8, whose names are e000000, e000002, e000004. Every
        // second name is therefore already present before the main step adds its objects, and
        // these meet equal entries as well as gaps.
        for (int32 i = first; i < count; i += 4) {
            objects.add(model(i));
            added.emplace_back(nameOf(i), held.back().get());
        }
        EXPECT_TRUE(tree->addObjects(root, objects));
        return added;
    }
};

// Objects added to a sorted folder that already holds entries land where adding them one at a time puts
// them: after the entries not greater than them, equal ones in the order they came. The comparisons grow as
// n log n for n objects and ten times as many, though each of the lower half goes in before the whole upper
// half.
TEST(GTreeAdding, ObjectsAddedToASortedFolderAreMergedInOnePass)
{
    const auto work = [](int32 count) {
        SortedFolderFill fill;
        GTree* tree = fill.tree.get();
        GTreeEntry* root = fill.root;
        TestInformer* informer = fill.informer.get();
        // The entries already in the folder lead the expected list and the new ones are appended
        // as they arrive. The stable sort then puts existing entries before new ones of the same
        // name: e000000 ends as the old model for 0, the new one for 0, and the new one for 1.
        std::vector<std::pair<std::string, GModel*>> expected = fill.addEveryFourth(0, count);
        CmLinkedList added;
        for (int32 k = 0; k < count; ++k) {
            const int32 i = (k + count / 2) % count;
            added.append(fill.model(i));
            expected.emplace_back(fill.nameOf(i), fill.held.back().get());
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        // Filling the folder beforehand was also compared and counted, so the counter is read here
        // and only the difference is taken as the work of this call.
        const int64 comparesBefore = informer->compares;
        EXPECT_TRUE(tree->addObjects(root, added));
        const int64 done = informer->compares - comparesBefore + count;
        std::vector<std::pair<std::string, GModel*>> got;
        int32 unsorted = 0;
        for (GTreeEntry* e = root->getFirstSubEntry(); e; e = e->nextSibling()) {
            // The model pointer is part of the pair because two or three entries can share a
            // display name; a swap among them would go unnoticed by name.
            got.emplace_back(tree->getDisplayName(e), static_cast<GModel*>(e->getDataObject()));
            unsorted += e->isSorted() ? 0 : 1;
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(unsorted, 0);
        EXPECT_EQ(root->getRowCount(), -1);
        return int64_t(done);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

// An undoable insert of many objects into a sorted folder the informer does not fill (a macro of one
// insert per object) places them where inserting them one at a time puts them, undo takes them out and
// redo puts them back in the same places. The comparisons of the insert and of the redo grow as n log n,
// though each of the lower half goes in before the whole upper half.
TEST(GTreeAdding, AnInsertMacroIntoASortedFolderIsPlacedInOnePass)
{
    const auto work = [](int32 count) {
        SortedFolderFill fill;
        GTree* tree = fill.tree.get();
        GTreeEntry* root = fill.root;
        TestInformer* informer = fill.informer.get();
        // Starts at 1, so the models are those of 1, 5, 9, again under every second name. Their
        // names rise, so this list is already in sorted order and can be compared directly with
        // the folder after the undo.
        const std::vector<std::pair<std::string, GModel*>> before = fill.addEveryFourth(1, count);
        std::vector<std::pair<std::string, GModel*>> expected = before;
        auto macro = CmRef<GTreeMacroCommand>::adopt(new GTreeMacroCommand(tree));
        // One insert command per object, with the upper half first and then the lower half. The
        // expected list grows in the same order, so equal names must finish in command order.
        for (int32 k = 0; k < count; ++k) {
            const int32 i = (k + count / 2) % count;
            macro->getCommands().add(new GTreeInsertCommand(tree, root, fill.model(i), nullptr, false));
            expected.emplace_back(fill.nameOf(i), fill.held.back().get());
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        // Reads the folder afresh at each call, because the same check is made after the insert,
        // the undo and the redo.
        const auto entriesBelow = [&] {
            std::vector<std::pair<std::string, GModel*>> got;
            for (GTreeEntry* e = root->getFirstSubEntry(); e; e = e->nextSibling())
                got.emplace_back(tree->getDisplayName(e), static_cast<GModel*>(e->getDataObject()));
            return got;
        };
        GActionProcessor processor;
        int64 compares = informer->compares;
        // Performed through the processor, which is what makes the undo and redo below possible.
        // The folder was not expanded by the test itself; the insert has to leave it so.
        EXPECT_TRUE(macro->perform("Insert", &processor));
        int64 done = informer->compares - compares;
        EXPECT_EQ(entriesBelow(), expected);
        EXPECT_TRUE(root->isExpanded());
        processor.undo();
        EXPECT_EQ(entriesBelow(), before);
        // The counter is read again after the undo, so the comparisons of the undo stay out of the
        // total. What remains is the insert plus the redo.
        compares = informer->compares;
        processor.redo();
        done += informer->compares - compares;
        EXPECT_EQ(entriesBelow(), expected);
        return int64_t(done + count);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

// A macro whose inserts into a filled folder cannot be undone (the informer fills it again) keeps only the
// others; for n such inserts between n undoable ones, and ten times as many, the walks over the macro's
// commands grow at most as n log n.
TEST(GTreeAdding, AMacroLetsGoOfItsCommandsThatCannotBeUndoneInOneWalk)
{
    const auto work = [](int32 count) {
        TreeModelData data;
        // The empty list lets the fill below succeed without adding anything, so the folder counts
        // as filled and starts out empty.
        data.children["filled"] = {};
        auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, GTree::kRetainData));
        auto informer = CmRef<TestInformer>::adopt(new TestInformer(tree, data));
        GTreeEntry* root = tree->getRoot();
        GTreeEntry* filled = root->createSubEntry(tree, nullptr, data.model("filled"), -1);
        EXPECT_TRUE(tree->fillSubEntries(filled));
        auto macro = CmRef<GTreeMacroCommand>::adopt(new GTreeMacroCommand(tree));
        std::vector<CmRef<GModel>> models;
        // Even numbers go to the root and odd ones to the filled folder, so the commands to be
        // dropped alternate with those to be kept. With a count of 300 there are 600 commands and
        // 300 must remain. Dropping each one by a search from the front would make the visits grow
        // with the square of the count.
        for (int32 i = 0; i < 2 * count; ++i) {
            models.push_back(CmRef<GModel>::adopt(new GModel(("m" + std::to_string(i)).c_str())));
            macro->getCommands().add(
                new GTreeInsertCommand(tree, i % 2 ? filled : root, models.back().get(), nullptr, false));
        }
        GActionProcessor processor;
        const int64 before = cmElementVisits();
        EXPECT_TRUE(macro->perform("Insert", &processor));
        const int64 visits = cmElementVisits() - before;
        EXPECT_EQ(count, macro->getCommands().getCount());
        int32 intoRoot = 0;
        // The right number alone would not show that the right commands stayed, so each survivor's
        // parent is checked. The cast holds because the test adds nothing but insert commands to
        // this macro.
        for (CmLinkedListIterator it(&macro->getCommands()); !it.done(); it.next())
            intoRoot += static_cast<GTreeInsertCommand*>(it.current())->getParentEntry() == root ? 1 : 0;
        EXPECT_EQ(count, intoRoot);
        return int64_t(visits + count);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

TEST(GTreeFilling, RefreshFillsAgainAndKeepsExpansion)
{
    TreeModelData data;
    data.children["top"] = {"a"};
    auto tree = CmRef<GTree>::adopt(new GTree(nullptr, data.model("top"), GTree::kRetainData));
    auto informer = CmRef<TestInformer>::adopt(new TestInformer(tree, data));
    ASSERT_TRUE(tree->setExpanded(tree->getRoot(), true));
    // Changing the table does not reach the tree by itself; the refresh has to ask the informer
    // again. The root was expanded before and must still be so afterwards, though its sub-entries
    // were replaced.
    data.children["top"] = {"a", "b"};
    ASSERT_TRUE(tree->refreshEntry(tree->getRoot()));
    EXPECT_EQ(namesBelow(*tree, tree->getRoot()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(tree->getRoot()->isExpanded());

    // The root was filled by the informer, so it loses its sub-entries, and with nothing left
    // below it must also be collapsed.
    tree->forgetFilledEntries();
    EXPECT_FALSE(tree->getRoot()->hasSubEntries());
    EXPECT_FALSE(tree->getRoot()->isExpanded());
}

TEST(GTreeWalk, FlagsChooseTheEntries)
{
    NamedTree t;
    // Expands the root and `a` but neither `a2` nor `c`. The walk limited to expanded folders
    // therefore shows a2 and c themselves but not a21 or d below them.
    t.tree->setExpanded(t.tree->getRoot(), true);
    t.tree->setExpanded(t.a, true);
    auto model = CmRef<GModel>::adopt(new GModel("d"));
    t.tree->setFlags(GTree::kRetainData);
    GTreeEntry* d = t.tree->addObject(t.c, model, nullptr, -1);
    // Needed for the names: `d` was added with data and no name, and the walk can show it as "d"
    // because an informer is there to supply the display name.
    auto informer = CmRef<GTreeInformer>::adopt(new GTreeInformer(t.tree, 0));
    (void)d;
    struct Case
    {
        uint32 flags;
        std::vector<std::string> names;
    };
    // `d` appears among the folders as well as the data entries, since addObject() leaves the
    // folder bit set. With no flags the walk does not descend and yields the root alone.
    const Case cases[] = {
        {GTreeIterator::kAll, {"root", "a", "a1", "a2", "a21", "b", "c", "d"}},
        {GTreeIterator::kDescend | GTreeIterator::kExpandedOnly, {"root", "a", "a1", "a2", "b", "c"}},
        {GTreeIterator::kAll | GTreeIterator::kFoldersOnly, {"root", "a", "a2", "c", "d"}},
        {GTreeIterator::kAll | GTreeIterator::kDataOnly, {"d"}},
        {0, {"root"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(walk(*t.tree, c.flags), c.names);
        EXPECT_EQ(t.tree->countEntries(c.flags), int32(c.names.size()));
    }
    EXPECT_EQ(walk(*t.tree, GTreeIterator::kAll, t.a), (std::vector<std::string>{"a1", "a2", "a21"}));
    EXPECT_EQ(walk(*t.tree, 0, t.a), (std::vector<std::string>{"a1", "a2"}));
    // Positions count from zero with the root as 0: a is 1, a1 is 2, a2 is 3, a21 is 4, b is 5, c
    // is 6 and d is 7. Position 8 is one past the end and answers null.
    EXPECT_EQ(t.tree->getEntryAt(4, GTreeIterator::kAll), t.a21);
    EXPECT_EQ(t.tree->indexOf(t.c, GTreeIterator::kAll), 6);
    EXPECT_EQ(t.tree->getEntryAt(8, GTreeIterator::kAll), nullptr);
}

TEST(GTreeWalk, BackwardsIsTheForwardWalkReversed)
{
    NamedTree t;
    for (GTreeEntry* start : {static_cast<GTreeEntry*>(nullptr), t.a}) {
        SCOPED_TRACE(start ? "below a" : "whole tree");
        std::vector<std::string> forward = walk(*t.tree, GTreeIterator::kAll, start);
        GTreeIterator it = start ? GTreeIterator(t.tree, start, GTreeIterator::kAll)
                                 : GTreeIterator(t.tree, GTreeIterator::kAll);
        // Puts the iterator behind the final entry, so the first previous() yields that entry and
        // not the one before it. Without this the reversed list would miss entries.
        it.last();
        std::vector<std::string> backward;
        while (GTreeEntry* e = it.previous())
            backward.push_back(e->getName());
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward);
    }
}

TEST(GTreeWalk, HiddenEntriesAreSkippedWithTheirSubEntries)
{
    class HidingInformer : public GTreeInformer
    {
    public:
        explicit HidingInformer(GTree* tree) : GTreeInformer(tree, 0) {}
        // Refuses just a2. The name of a21 would pass, so its absence from the walk shows that a
        // hidden entry takes everything below it along. The informer is consulted here because the
        // walk asks for it with kAskInformer.
        bool isEntryShown(GTreeEntry* entry) override { return std::string(entry->getName()) != "a2"; }
    };
    NamedTree t;
    auto informer = CmRef<HidingInformer>::adopt(new HidingInformer(t.tree));
    EXPECT_EQ(walk(*t.tree, GTreeIterator::kAll | GTreeIterator::kAskInformer),
              (std::vector<std::string>{"root", "a", "a1", "b", "c"}));
}

TEST(GTreeMoving, IntoOwnSubtreeFailsAndChangesNothing)
{
    NamedTree t;
    const std::vector<std::string> before = walk(*t.tree, GTreeIterator::kAll);
    // Tries the entry itself, its child and its grandchild. Any of these as the new parent would
    // cut the branch off into a loop, so the single move, the query and the list move must each
    // refuse.
    for (GTreeEntry* target : {t.a, t.a2, t.a21}) {
        EXPECT_FALSE(t.tree->moveEntry(t.a, target));
        EXPECT_FALSE(t.tree->canMove(t.a, target));
        CmArray list(0, 1);
        list.add(t.a);
        EXPECT_FALSE(t.tree->moveEntries(list, target));
    }
    EXPECT_EQ(walk(*t.tree, GTreeIterator::kAll), before);
}

TEST(GTreeMoving, MovesEntriesAndAsksTheInformer)
{
    NamedTree t;
    EXPECT_TRUE(t.tree->canMove(t.a2, t.c));
    EXPECT_FALSE(t.tree->canMove(t.a2, t.a)); // already there
    // Building the tree may have marked it modified, so the mark is cleared to make sure that the
    // one found below comes from the move.
    t.tree->setModified(false);
    ASSERT_TRUE(t.tree->moveEntry(t.a2, t.c));
    EXPECT_TRUE(t.tree->isModified());
    EXPECT_EQ(t.a2->getParentEntry(), t.c);
    EXPECT_EQ(walk(*t.tree, GTreeIterator::kAll), (std::vector<std::string>{"root", "a", "a1", "b", "c", "a2", "a21"}));

    // a1 stands under `a` and b under the root. A list has to come from one parent, so the whole
    // move is refused.
    CmArray list(0, 2);
    list.add(t.a1);
    list.add(t.b); // another parent
    EXPECT_FALSE(t.tree->moveEntries(list, t.c));

    TreeModelData data;
    data.children["top"] = {"x", "y"};
    data.children["x"] = {};
    data.children["y"] = {};
    auto tree = CmRef<GTree>::adopt(new GTree(nullptr, data.model("top"), GTree::kRetainData));
    auto informer = CmRef<TestInformer>::adopt(new TestInformer(tree, data));
    tree->fillSubEntries(tree->getRoot());
    GTreeEntry* x = tree->getRoot()->getFirstSubEntry();
    GTreeEntry* y = x->nextSibling();
    // The informer's refusal must be final and leave the entry where it was, although the tree
    // itself has no objection to x going under y.
    informer->allowMove = false;
    EXPECT_FALSE(tree->moveEntry(x, y));
    EXPECT_EQ(x->getParentEntry(), tree->getRoot());
    informer->setOptions(GTreeInformer::kNoDrag);
    EXPECT_FALSE(tree->canMove(x, y));
}

TEST(GTreeRemoving, RootRefusedInformerConsulted)
{
    NamedTree t;
    EXPECT_FALSE(t.tree->removeEntry(t.tree->getRoot()));
    EXPECT_FALSE(t.tree->canRemove(t.tree->getRoot(), false));
    // a2 goes with its sub-entry a21, so neither pointer may be used after this line. That leaves
    // a1 as the last one under `a`, which sets up the check on the emptied list.
    EXPECT_TRUE(t.tree->removeEntry(t.a2));
    EXPECT_EQ(namesBelow(*t.tree, t.a), (std::vector<std::string>{"a1"}));
    EXPECT_TRUE(t.tree->removeEntry(t.a1));
    EXPECT_FALSE(t.a->hasSubEntries());
    EXPECT_EQ(t.a->getSubEntries(), nullptr); // an empty list is released

    TreeModelData data;
    data.children["top"] = {"x", "y"};
    auto tree = CmRef<GTree>::adopt(new GTree(nullptr, data.model("top"), GTree::kRetainData));
    auto informer = CmRef<TestInformer>::adopt(new TestInformer(tree, data));
    tree->fillSubEntries(tree->getRoot());
    // The refused attempt must leave the entry in place and the record empty. After the granted
    // one the record holds x once, which shows that the first attempt added nothing.
    informer->allowRemove = false;
    EXPECT_FALSE(tree->removeObject(data.model("x")));
    EXPECT_NE(tree->findObject(data.model("x")), nullptr);
    informer->allowRemove = true;
    EXPECT_TRUE(tree->removeObject(data.model("x")));
    EXPECT_EQ(tree->findObject(data.model("x")), nullptr);
    EXPECT_EQ(informer->removed, (std::vector<std::string>{"x"}));
}

TEST(GTreeData, DestroyedDataLeavesItsParentWhenObserved)
{
    TreeModelData data;
    data.children["top"] = {"x", "y"};
    auto tree = CmRef<GTree>::adopt(new GTree(nullptr, data.model("top"), GTree::kRetainData | GTree::kObserveData));
    auto informer = CmRef<TestInformer>::adopt(new TestInformer(tree, data));
    tree->fillSubEntries(tree->getRoot());
    // The table is changed before the signal, so that x cannot come back if the folder is filled
    // again. The model itself stays alive, held by the data; the signal alone makes the observing
    // tree let go of its entry.
    data.children["top"] = {"y"};
    data.model("x")->signal(2);
    EXPECT_EQ(tree->findObject(data.model("x")), nullptr);
    EXPECT_EQ(namesBelow(*tree, tree->getRoot()), (std::vector<std::string>{"y"}));
}

TEST(GTreePaths, PathsAndLookups)
{
    NamedTree t;
    CmCString path;
    ASSERT_TRUE(t.tree->getPath(t.a21, path, '/', nullptr));
    EXPECT_STREQ(path.text(), "root/a/a2/a21");
    // Given a start, the path leaves the start's own name out, and findByPath() with the same
    // start takes it back in that form, as the last check shows.
    ASSERT_TRUE(t.tree->getPath(t.a21, path, '/', t.a));
    EXPECT_STREQ(path.text(), "a2/a21");
    struct Case
    {
        const char* path;
        GTreeEntry* expected;
    };
    // Without a start a path must begin with the root's name, so "a/a2" and "a2" find nothing
    // although the entries exist. A missing last part gives null, not the nearest entry, and so
    // does an empty path.
    const Case cases[] = {
        {"root/a/a2/a21", t.a21}, {"root", t.tree->getRoot()}, {"root/c", t.c},
        {"a/a2", nullptr},        {"a2", nullptr},             {"root/a/zz", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(t.tree->findByPath(c.path, '/', nullptr, false), c.expected);
    }
    EXPECT_EQ(t.tree->findByPath("a2/a21", '/', t.a, false), t.a21);
}

TEST(GTreeEquality, EntriesCompareByTheirData)
{
    auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, GTree::kRetainData));
    auto one = CmRef<GModel>::adopt(new GModel("one"));
    auto same = CmRef<GModel>::adopt(new GModel("one"));
    auto model = CmRef<GModel>::adopt(new GModel("model"));
    // Two entries for the same object are equal through their data until their sub-entry counts
    // differ. The two named entries show the opposite: the same name without data is not enough.
    GTreeEntry* e1 = tree->addObject(tree->getRoot(), one, nullptr, -1);
    GTreeEntry* e2 = tree->addObject(tree->getRoot(), one, nullptr, -1);
    GTreeEntry* named1 = tree->addNamedEntry(tree->getRoot(), "n", -1);
    GTreeEntry* named2 = tree->addNamedEntry(tree->getRoot(), "n", -1);
    EXPECT_TRUE(e1->isEqual(e2));
    EXPECT_TRUE(e1->isEqual(e1));
    EXPECT_FALSE(named1->isEqual(named2)); // no data: never equal
    EXPECT_FALSE(e1->isEqual(named1));
    EXPECT_TRUE(e1->isEqual(one));
    EXPECT_FALSE(e1->isEqual(model));
    tree->addNamedEntry(e1, "sub", -1);
    EXPECT_FALSE(e1->isEqual(e2)); // different numbers of sub-entries
    EXPECT_TRUE(tree->containsObject(one));
    (void)same;
}

TEST(GTreeStoring, BinaryFormKeepsStructureAndDropsFilledEntries)
{
    auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, GTree::kRetainData));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->addNamedEntry(root, "a", -1);
    // The temporary reference ends with this statement, so the model survives only because the
    // tree was made to retain its data.
    tree->addObject(a, CmRef<GModel>::adopt(new GModel("m")), nullptr, -1);
    GTreeEntry* filled = tree->addNamedEntry(root, "filled", -1);
    tree->addNamedEntry(filled, "child", -1);
    // No informer is attached, so the flags that a fill and an expansion would leave are set by
    // hand. Storing must drop the child, which could be filled again, and the flags that would
    // describe it as present.
    filled->setFlags(uint16(filled->getFlags() | GTreeEntry::kFilled | GTreeEntry::kExpanded | GTreeEntry::kOpen));
    GTreeEntry* kept = tree->addNamedEntry(root, "kept", -1);
    tree->addNamedEntry(kept, "stays", -1);
    // kStoreFilled is the exception: the folder counts as filled, but its sub-entries are written
    // and must come back.
    kept->setFlags(uint16(kept->getFlags() | GTreeEntry::kFilled | GTreeEntry::kStoreFilled));
    // Set so that the check after the round trip shows that storing the tree clears it.
    tree->setModified(true);

    CmRef<CmObject> read = roundTripBinary(tree);
    EXPECT_FALSE(tree->isModified());
    auto copy = cmCast<GTree>(read);
    ASSERT_NE(copy, nullptr);
    GTreeEntry* copyRoot = copy->getRoot();
    EXPECT_EQ(copyRoot->getParent(), copy);
    EXPECT_EQ(namesBelow(*copy, copyRoot), (std::vector<std::string>{"a", "filled", "kept"}));
    GTreeEntry* copyA = copyRoot->getFirstSubEntry();
    ASSERT_TRUE(copyA->hasSubEntries());
    auto model = cmCast<GModel>(copyA->getFirstSubEntry()->getDataObject());
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->getName(), "m");
    EXPECT_EQ(copyA->getFirstSubEntry()->getParentEntry(), copyA);
    GTreeEntry* copyFilled = copyA->nextSibling();
    EXPECT_FALSE(copyFilled->hasSubEntries());
    EXPECT_FALSE(copyFilled->isFilled());
    EXPECT_FALSE(copyFilled->isExpanded());
    EXPECT_FALSE(copyFilled->hasFlag(GTreeEntry::kOpen));
    GTreeEntry* copyKept = copyFilled->nextSibling();
    EXPECT_EQ(namesBelow(*copy, copyKept), (std::vector<std::string>{"stays"}));
    // The highest number is stored with the tree, not worked out from the entries read: the copy
    // agrees with the original even though "child" was dropped.
    EXPECT_EQ(copy->getLastId(), tree->getLastId());
    EXPECT_EQ(copyKept->getID(), kept->getID());
}

TEST(GTreeStoring, AttributeFormKeepsStoredFlags)
{
    auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, 0));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->addNamedEntry(root, "a", -1);
    tree->addNamedEntry(a, "a1", -1);
    GTreeEntry* filled = tree->addNamedEntry(root, "filled", -1);
    tree->addNamedEntry(filled, "child", -1);
    // Marked as filled by hand. In this form the sub-entries are dropped but the flag itself is
    // kept, unlike in the binary form, where it is cleared on reading back.
    filled->setFlags(uint16(filled->getFlags() | GTreeEntry::kFilled));

    auto copy = CmRef<GTree>::adopt(new GTree());
    ASSERT_TRUE(roundTripXml(tree, copy));
    EXPECT_EQ(walk(*copy, GTreeIterator::kAll), (std::vector<std::string>{"root", "a", "a1", "filled"}));
    GTreeEntry* copyFilled = copy->findByPath("root/filled", '/', nullptr, true);
    ASSERT_NE(copyFilled, nullptr);
    EXPECT_TRUE(copyFilled->isFilled());
    EXPECT_FALSE(copyFilled->hasSubEntries());
    // The dropped "child" had the later number, so the copy's last number is that of "filled" and
    // lies below the original tree's.
    EXPECT_EQ(copy->getLastId(), filled->getID()); // the highest number among the entries read

    auto empty = cmNew<FAttributes>();
    EXPECT_FALSE(copy->restoreAttributes(*empty)); // no "Root"
}

// Counts how often it is made.
class TreeListProbe : public CmObject
{
    CM_CLASS(TreeListProbe, CmObject)
public:
    TreeListProbe() { ++made(); }
    // One count serves the whole program, so a test must compare with the value it read beforehand
    // and not with zero. Being local to the function, it is set up on first use.
    static int32& made()
    {
        static int32 count = 0;
        return count;
    }
};
// Registered so that the class can be made from its stored name. Without this the probe among the
// sub-entries would be missing for the wrong reason, and the data object could not be made.
CM_REGISTER_CLASS(TreeListProbe, 0);

// A stored sub-entry that names another class is passed over without being made; the entries after it
// are read.
TEST(GTreeStoring, StoredSubEntriesOfAnotherClassAreNotMade)
{
    // Builds what a stored object looks like after parsing: a class name, a number and a set of
    // attributes holding just a name. No object of the named class is made at this point.
    auto named = [](const char* className, uint64 id, const char* name) {
        auto stored = new FAttributes();
        stored->setCString("Name", name, true);
        return new FXmlInstance(id, className, stored);
    };
    auto stored = cmNew<FAttributes>();
    stored->setCString("Name", "parent", true);
    // The probe stands between the two entries, so reading b shows that the foreign one is skipped
    // and does not end the list.
    stored->addToObjectList("SubEntries", named("GTreeEntry", 1, "a"), true);
    stored->addToObjectList("SubEntries", named("TreeListProbe", 2, "probe"), true);
    stored->addToObjectList("SubEntries", named("GTreeEntry", 3, "b"), true);
    // The same class is allowed here, so one probe is made. This also proves that the class could
    // have been made for the sub-entry and was passed over by choice.
    stored->setMemberObject("DataObject", named("TreeListProbe", 4, "data"), 1);
    const int32 made = TreeListProbe::made();
    auto entry = CmRef<GTreeEntry>::adopt(new GTreeEntry());
    ASSERT_TRUE(entry->restoreAttributes(*stored));
    EXPECT_EQ(entry->countSubEntries(false), 2);
    EXPECT_EQ(TreeListProbe::made(), made + 1); // the data object, which may be of any class
}

TEST(GTreeStoring, StoredReferenceBackToAnEntryFailsTheRead)
{
    // An entry whose stored sub-entry is a reference to the entry itself.
    auto stream = cmNew<FMemoryStream>();
    // Written by hand in the order the reader takes it, since no proper tree could be stored with
    // such a loop. The order and width of each value matter: one out of place would make the read
    // fail for another reason than the loop.
    stream->writeInt32(-1);
    stream->writeStr("GTreeEntry");
    stream->writeInt16(3);
    stream->writeInt32(0);          // no data object
    stream->writeUInt16(0x0260);    // flags
    stream->writeInt32(1);          // one sub-entry:
    stream->writeInt32(2);          // the entry itself (class 1, object 2)
    stream->writeStr("loop");
    stream->writeInt32(0);
    stream->rewind();
    FObjectArchive reader(stream, false);
    // The entry is still being read when the reference to it turns up. The failure must show both
    // ways, with no object returned and an error status on the reader.
    auto read = CmRef<CmObject>::adopt(reader.readObject("GTreeEntry"));
    EXPECT_FALSE(read);
    EXPECT_NE(reader.getStatus(), kArchiveOk);
}

// An entry that outlives the list it stood in (another holder keeps it) names no parent afterwards:
// its folder may be gone by the time that holder asks, whichever way the list went.
TEST(GTreeLifetime, AnEntryOutlivingItsListNamesNoParent)
{
    struct Case
    {
        const char* name;
        std::function<void(GTree&, GTreeEntry* folder, GTreeEntry* held)> release;
        int32 ended; // folders that went with it
    };
    // Each case makes the list under the folder go away by a different road. The count at the end
    // is 0 where the folder itself stays in the tree and 1 where it is freed along with its list.
    const Case cases[] = {
        {"the folder clears its sub-entries", [](GTree&, GTreeEntry* folder, GTreeEntry*) { folder->clearSubEntries(); }, 0},
        {"the tree refreshes the folder", [](GTree& tree, GTreeEntry* folder, GTreeEntry*) { tree.refreshEntry(folder); }, 0},
        {"the tree forgets its filled entries",
         [](GTree& tree, GTreeEntry* folder, GTreeEntry*) {
             // forgetFilledEntries() goes by this flag, and no informer filled the folder here, so
             // it is set by hand.
             folder->setFlag(GTreeEntry::kFilled, true);
             tree.forgetFilledEntries();
         },
         0},
        {"the entry is removed", [](GTree& tree, GTreeEntry*, GTreeEntry* held) { tree.removeEntry(held); }, 0},
        {"the folder is removed and freed", [](GTree& tree, GTreeEntry* folder, GTreeEntry*) { tree.removeEntry(folder); }, 1},
        {"the tree is reset, freeing the folder", [](GTree& tree, GTreeEntry*, GTreeEntry*) { tree.reset(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so the counts start from zero, and declared before the tree so that
        // it outlives the folder it watches.
        CmTripwireSet tripwires;
        auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, 0));
        auto folder = new Tripwired<GTreeEntry>(tree.get(), "folder", tree->getRoot(), nullptr);
        ASSERT_TRUE(tree->insertEntry(tree->getRoot(), folder, -1));
        // Built without adopt(), so it holds a reference of its own beside the one in the folder's
        // list. That is what keeps the entry alive after the list has gone.
        CmRef<GTreeEntry> held(tree->addNamedEntry(folder, "held", -1));
        GTreeEntry* below = tree->addNamedEntry(held, "below", -1);
        c.release(*tree, folder, held);
        EXPECT_EQ(tripwires.ended(), c.ended);
        EXPECT_EQ(held->getParentEntry(), nullptr);
        // With no parent left there is no way up to a tree either. An answer other than null would
        // have had to go through the folder, which in two of the cases is already freed.
        EXPECT_EQ(held->getTree(), nullptr);
        EXPECT_EQ(below->getParentEntry(), held.get()) << "its own sub-entries stay with it";
        EXPECT_EQ(tripwires.touches(), 0) << "no freed folder was asked";
        EXPECT_EQ(walk(*tree, GTreeIterator::kAll), c.ended ? (std::vector<std::string>{"root"})
                                                            : (std::vector<std::string>{"root", "folder"}));
    }
}

TEST(GTreeLifetime, CopiesShareTheRootAndReleaseOnce)
{
    auto model = CmRef<GModel>::adopt(new GModel("m"));
    // Declared outside the inner block so that the root entry outlives the tree, its copy and the
    // informer, and its state can be checked once they are gone.
    CmRef<GTreeEntry> root;
    {
        auto tree = CmRef<GTree>::adopt(new GTree(nullptr, model, GTree::kRetainData));
        tree->addNamedEntry(tree->getRoot(), "x", -1);
        auto informer = CmRef<GTreeInformer>::adopt(new GTreeInformer(tree, 0));
        auto copy = CmRef<CmObject>::adopt(tree->clone());
        auto copyTree = cmCast<GTree>(copy);
        ASSERT_NE(copyTree, nullptr);
        EXPECT_EQ(copyTree->getRoot(), tree->getRoot());
        EXPECT_EQ(copyTree->getInformer(), informer.get());
        root = tree->getRoot();
    }
    // Both trees shared this root, and each must have given back its own reference, leaving the
    // one held here. A parent pointer left in place would refer to a freed tree.
    EXPECT_EQ(root->getRefCount(), 1);
    EXPECT_EQ(root->getParent(), nullptr);
    root = nullptr;
    // Freeing the root gives back its hold on the model, so the test's reference is again the only
    // one. A missed release would leave 2; a double one would have freed the model too early.
    EXPECT_EQ(model->getRefCount(), 1);
}

// Lists of entries or objects handed to the tree are walked once: each element is reached without
// stepping through the list nodes before it, for a list of n elements and one of ten times as many, and
// the entries end in the list's order.
TEST(GTreeHandedLists, EachElementIsReachedWithoutSteppingThroughTheOnesBeforeIt)
{
    struct Case
    {
        const char* walk;
        bool listsEntries; // the list holds leaves of `a`, otherwise new data objects
        std::function<bool(NamedTree&, CmLinkedList&)> run;
        std::function<GTreeEntry*(NamedTree&)> endsBelow;
    };
    const Case cases[] = {
        {"addObjects", false, [](NamedTree& t, CmLinkedList& l) { return t.tree->addObjects(t.c, l); },
         [](NamedTree& t) { return t.c; }},
        {"moveEntries", true, [](NamedTree& t, CmLinkedList& l) { return t.tree->moveEntries(l, t.c); },
         [](NamedTree& t) { return t.c; }},
        {"removeEntries", true, [](NamedTree& t, CmLinkedList& l) { return t.tree->removeEntries(l); },
         [](NamedTree& t) { return t.a; }},
    };
    const int32 n = 400;
    for (const Case& c : cases) {
        int64 work[2] = {};
        for (int32 round = 0; round < 2; ++round) {
            const int32 count = round == 0 ? n : 10 * n;
            NamedTree t;
            // Empties `a`, so that the leaves added below are the only entries in it. a1, a2 and
            // a21 must not be used after this.
            ASSERT_TRUE(t.tree->removeEntry(t.a1) && t.tree->removeEntry(t.a2));
            std::vector<CmRef<GModel>> data;
            std::vector<std::string> names;
            CmLinkedList list;
            for (int32 i = 0; i < count; ++i) {
                names.push_back("e" + std::to_string(i));
                if (c.listsEntries) {
                    list.append(addLeaf(*t.tree, t.a, names.back().c_str()));
                } else {
                    data.push_back(CmRef<GModel>::adopt(new GModel(names.back().c_str())));
                    list.append(data.back());
                }
            }
            // Read after the list is built, so that the steps taken in preparing the test are left
            // out.
            const int64 before = cmNodeSteps();
            ASSERT_TRUE(c.run(t, list)) << c.walk;
            work[round] = cmNodeSteps() - before + count;
            GTreeEntry* below = c.endsBelow(t);
            if (c.listsEntries) {
                // Moving must bring all the names to `c` in list order, and removing must leave
                // `a` with none; comparing the folder with `c` tells the two cases apart.
                EXPECT_EQ(namesBelow(*t.tree, below), below == t.c ? names : std::vector<std::string>{}) << c.walk;
            } else {
                // The count is checked with an assertion that stops the test, because the loop
                // below indexes `data` once per entry and would run past its end if there were too
                // many. The objects are compared and not the names, since no informer is there to
                // name them.
                ASSERT_EQ(below->countSubEntries(false), count) << c.walk;
                int32 i = 0;
                for (GTreeEntry* e = below->getFirstSubEntry(); e; e = e->nextSibling())
                    EXPECT_EQ(e->getDataObject(), data[size_t(i++)].get()) << c.walk;
            }
        }
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(work[0], work[1], n, 10)) << c.walk << ": " << work[0] << " -> " << work[1];
    }
}

// Taking entries out of a folder, re-sorting them and selecting them one at a time finds each one without
// a walk over its siblings or the selected ones: for n entries and ten times as many, with the order left
// as before.
TEST(GTreeOneAtATime, EachEntryIsFoundWithoutAWalkOverTheOthers)
{
    struct Case
    {
        const char* road;
        uint32 treeFlags;
        // Runs over the entries below `folder`, given in their order.
        std::function<void(GTree&, GTreeEntry* folder, const std::vector<GTreeEntry*>&)> run;
        // False for the removal case, where the entries at odd positions go and those at 0, 2, 4
        // and so on must remain in their order.
        bool keepsAll;
    };
    const Case cases[] = {
        {"every other entry removed, from the last", 0,
         [](GTree& tree, GTreeEntry*, const std::vector<GTreeEntry*>& entries) {
             // The decrement inside the condition lets an unsigned index run down to 0 without
             // wrapping. Going from the last entry is the dear way round for a search that starts
             // at the front, so such a walk would show in the counts.
             for (size_t i = entries.size(); i-- > 0;)
                 if (i % 2) {
                     ASSERT_TRUE(tree.removeEntry(entries[i]));
                 }
         },
         false},
        {"every entry re-sorted, from the last", GTree::kSortEntries,
         [](GTree&, GTreeEntry* folder, const std::vector<GTreeEntry*>& entries) {
             // Each entry is already in its right place, so the order must not change; what is
             // measured is the cost of finding the entry and its place.
             for (size_t i = entries.size(); i-- > 0;)
                 ASSERT_TRUE(folder->resort(entries[i]));
         },
         true},
        {"every entry selected and found selected", 0,
         [](GTree&, GTreeEntry*, const std::vector<GTreeEntry*>& entries) {
             auto selection = CmRef<GSelectionList>::adopt(new GSelectionList());
             for (GTreeEntry* e : entries)
                 ASSERT_TRUE(selection->add(e));
             // Adding an entry a second time must be refused, which makes the selection look for
             // each one among all the others. The count afterwards confirms that no entry went in
             // twice.
             for (GTreeEntry* e : entries)
                 ASSERT_FALSE(selection->add(e));
             EXPECT_EQ(selection->getCount(), int32(entries.size()));
             EXPECT_TRUE(selection->remove(entries.front()));
             EXPECT_FALSE(selection->contains(entries.front()));
             EXPECT_TRUE(selection->contains(entries.back()));
             selection->removeAll();
             EXPECT_FALSE(selection->contains(entries.back()));
         },
         true},
    };
    for (const Case& c : cases) {
        const auto work = [&c](int32 count) {
            auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, c.treeFlags));
            GTreeEntry* folder = tree->addNamedEntry(tree->getRoot(), "folder", -1);
            std::vector<GTreeEntry*> entries;
            std::vector<std::string> names, kept;
            for (int32 i = 0; i < count; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "e%06d", i);
                entries.push_back(addLeaf(*tree, folder, name));
                names.push_back(name);
                if (c.keepsAll || i % 2 == 0)
                    kept.push_back(name);
            }
            EXPECT_EQ(namesBelow(*tree, folder), names) << c.road;
            // Both counters are added, so a walk shows whether it runs over array elements or list
            // nodes. They are read after the check above, which itself steps through the folder.
            const int64 before = cmElementVisits() + cmNodeSteps();
            c.run(*tree, folder, entries);
            const int64 done = cmElementVisits() + cmNodeSteps() - before + count;
            EXPECT_EQ(namesBelow(*tree, folder), kept) << c.road;
            return int64_t(done);
        };
        std::string shown;
        // The sizes are 400 and 4000. Finding each entry by a walk over its siblings would raise
        // the work about 100 times, against about 14 times for n log n.
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 400, 10, shown)) << c.road << ": " << shown;
    }
}
