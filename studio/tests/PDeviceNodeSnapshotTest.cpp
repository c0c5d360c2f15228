// Snapshots of device nodes: what is stored for parameters and children, how values come back, which
// child a sub-snapshot finds, and the filter.
#include "core/FDependencies.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "studio/devices/PSnapshotFilter.h"
#include "studio/tests/support/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two parameter nodes below a node without parameters.
struct SnapshotTree
{
    // A child is made with root as its parent and then handed to root by addChild. The tree holds
    // it from there on, so releasing root in the destructor is enough, and keys and pads are only
    // borrowed.
    SnapshotTree()
    {
        root = new PDeviceNode("root", nullptr, nullptr);
        keys = new ParameterTestNode("keys", 2, root);
        root->addChild(keys);
        pads = new ParameterTestNode("pads", 1, root);
        root->addChild(pads);
    }
    ~SnapshotTree() { root->release(); }

    PDeviceNode* root;
    ParameterTestNode* keys;
    ParameterTestNode* pads;
};

TEST(PDeviceNodeSnapshot, StoresParametersAndChildrenAndRestoresThem)
{
    SnapshotTree source;
    source.keys->parameter(0)->setValue(127);
    source.keys->parameter(1)->setValue(64);
    source.pads->parameter(0)->setValue(1);
    FAttributes snapshot;
    ASSERT_TRUE(source.root->storeSnapshot(snapshot, nullptr));
    // root has no parameters of its own, so its snapshot holds the list of children and not even
    // an empty tag list.
    EXPECT_FALSE(snapshot.hasMember("Parameter Tags"));
    ASSERT_EQ(2, snapshot.getListCount("SubSnapshots"));
    FAttributes* first = snapshot.getNextSubAttributes("SubSnapshots");
    EXPECT_STREQ("keys", first->getCString("SubNodeName"));
    EXPECT_EQ(0, first->getInt64Value("SubNodeIndex"));
    EXPECT_STREQ("keys", first->getCString("SubNodeClass"));
    int64 tag = 0;
    double value = 0;
    EXPECT_TRUE(first->getIntListItem("Parameter Tags", tag));
    EXPECT_EQ(0x401, tag);
    EXPECT_TRUE(first->getFloatListItem("Parameter Values", value));
    // The stored value is the position within the parameter's range, not the value itself: 127 in
    // 0 to 127 becomes 1.0, and 64 becomes 64/127.
    EXPECT_DOUBLE_EQ(1.0, value);
    first->release();
    // Reading the first child moved the list's position on, so without this the restore below
    // would begin at the second child.
    snapshot.rewindLists();

    SnapshotTree target;
    ChangeCounter told;
    target.keys->parameter(1)->setTarget(&told, 0x402, false);
    EXPECT_TRUE(target.root->restoreSnapshot(snapshot));
    EXPECT_EQ(1, told.changes); // set as the user's edit
    EXPECT_EQ(127, target.keys->parameter(0)->getValue());
    EXPECT_EQ(64, target.keys->parameter(1)->getValue());
    EXPECT_EQ(1, target.pads->parameter(0)->getValue());
    // told is destroyed before target, as the later of the two locals, so the parameter must not
    // keep pointing to it while the tree is released.
    target.keys->parameter(1)->setTarget(nullptr, 0, false);
}

TEST(PDeviceNodeSnapshot, EmptyNodesStoreNothingButTheirParentsNameThem)
{
    PDeviceNode* lonely = new PDeviceNode("lonely", nullptr, nullptr);
    FAttributes nothing;
    EXPECT_FALSE(lonely->storeSnapshot(nothing, nullptr));
    EXPECT_EQ(0, nothing.countMembers());
    lonely->release();

    PDeviceNode* top = new PDeviceNode("top", nullptr, nullptr);
    PDeviceNode* middle = new PDeviceNode("middle", nullptr, top);
    top->addChild(middle);
    PDeviceNode* leaf = new PDeviceNode("leaf", nullptr, middle);
    middle->addChild(leaf);
    FAttributes own;
    // The leaf stores nothing and gets no entry, so own stays empty, yet the result is true
    // because middle has a child. That result is what makes top write an entry for middle below.
    EXPECT_TRUE(middle->storeSnapshot(own, nullptr));
    EXPECT_EQ(0, own.countMembers());
    FAttributes snapshot;
    EXPECT_TRUE(top->storeSnapshot(snapshot, nullptr));
    ASSERT_EQ(1, snapshot.getListCount("SubSnapshots"));
    FAttributes* sub = snapshot.getNextSubAttributes("SubSnapshots");
    EXPECT_EQ(3, sub->countMembers());
    EXPECT_STREQ("middle", sub->getCString("SubNodeName"));
    sub->release();
    top->release();

    // A negative tag from the parameter protocol ends the store.
    ParameterTestNode* bad = new ParameterTestNode("bad", 3);
    bad->badTagAt = 1;
    FAttributes partial;
    EXPECT_FALSE(bad->storeSnapshot(partial, nullptr));
    // The first pair was stored before the second parameter gave the negative tag; the third was
    // not reached. The attributes keep what was written although the result is false.
    EXPECT_EQ(1, partial.getListCount("Parameter Tags"));
    bad->release();
}

TEST(PDeviceNodeSnapshot, RestoredValuesAreCheckedAndTruncated)
{
    struct Case
    {
        const char* what;
        int64 tag;
        double value;
        bool restores;
        int32 expected; // the parameter's value afterwards (it starts at 5)
    };
    // A value of 0.5 in the range 0 to 127 gives 63.5, which is cut to 63. Values outside 0 to 1
    // are refused and not clamped: 1.0000001 leaves the parameter at 5.
    const Case cases[] = {
        {"one is the maximum", 0x401, 1.0, true, 127},
        {"zero is the minimum", 0x401, 0.0, true, 0},
        {"products truncate", 0x401, 0.5, true, 63},
        {"above one", 0x401, 1.0000001, false, 5},
        {"below zero", 0x401, -0.1, false, 5},
        {"negative tag", -1, 0.5, false, 5},
        {"unknown tag", 0x999, 0.5, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterTestNode* node = new ParameterTestNode("node", 2);
        node->parameter(0)->setValue(5);
        node->parameter(1)->setValue(5);
        FAttributes snapshot;
        // This valid pair for the second parameter stands first in each case, so the test can tell
        // that a refused pair does not undo the one before it.
        snapshot.addToIntList("Parameter Tags", 0x402);
        snapshot.addToFloatList("Parameter Values", 1.0);
        snapshot.addToIntList("Parameter Tags", c.tag);
        snapshot.addToFloatList("Parameter Values", c.value);
        EXPECT_EQ(c.restores, node->restoreSnapshot(snapshot));
        EXPECT_EQ(127, node->parameter(1)->getValue()); // pairs before a bad one stay applied
        EXPECT_EQ(c.expected, node->parameter(0)->getValue());
        node->release();
    }

    // More tags than values: the extra tags are not read.
    ParameterTestNode* node = new ParameterTestNode("node", 2);
    FAttributes longer;
    longer.addToIntList("Parameter Tags", 0x401);
    longer.addToIntList("Parameter Tags", 0x402);
    longer.addToFloatList("Parameter Values", 1.0);
    // One value serves only the first tag. The second parameter keeps its initial 0, and the
    // surplus tag is no failure.
    EXPECT_TRUE(node->restoreSnapshot(longer));
    EXPECT_EQ(127, node->parameter(0)->getValue());
    EXPECT_EQ(0, node->parameter(1)->getValue());
    node->release();
}

// Truncation is why the round trip is checked for whole ranges: v is stored as a fraction, and a
// product a hair below the whole number would come back as v - 1. The ranges add a negative
// minimum and a wide span.
TEST(PDeviceNodeSnapshot, EveryIntegerValueComesBackAsStored)
{
    const std::pair<int32, int32> ranges[] = {{0, 127}, {-64, 63}, {0, 16383}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.second);
        ParameterTestNode* source = new ParameterTestNode("node", 1);
        ParameterTestNode* target = new ParameterTestNode("node", 1);
        // Both nodes need the same range, because a snapshot carries only the fraction and not the
        // limits.
        for (ParameterTestNode* node : {source, target}) {
            node->parameter(0)->setMin(range.first);
            node->parameter(0)->setMax(range.second);
        }
        // Counting the misses gives one report per range in place of up to 16384 separate
        // failures.
        int32 wrong = 0;
        for (int32 v = range.first; v <= range.second; ++v) {
            source->parameter(0)->setValue(v);
            FAttributes snapshot;
            source->storeSnapshot(snapshot, nullptr);
            target->restoreSnapshot(snapshot);
            wrong += target->parameter(0)->getValue() != v ? 1 : 0;
        }
        EXPECT_EQ(0, wrong);
        source->release();
        target->release();
    }
}

// A child is taken only if its class agrees with the stored one. Name and index can each lead to
// it: name b with index 0 still reaches child 1, and the unknown zzz with index 2 reaches child 2,
// whose class a fits although its name is c.
TEST(PDeviceNodeSnapshot, SubSnapshotsFindTheirChildByIndexNameAndClass)
{
    // Children: 0 "a" (class "a"), 1 "b" (class "b"), 2 "c" (class "a").
    struct Case
    {
        const char* what;
        const char* name;
        int32 index;
        const char* className;
        int32 restored; // the child that takes the value, -1 for none
    };
    const Case cases[] = {
        {"index, name and class agree", "b", 1, "b", 1},
        {"index of another class, name elsewhere", "b", 0, "b", 1},
        {"name and index both of another class", "a", 1, "x", -1},
        {"name unknown, index of the class", "zzz", 2, "a", 2},
        {"name unknown, index of another class", "zzz", 1, "a", -1},
        {"index outside", "zzz", 7, "a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PDeviceNode* root = new PDeviceNode("root", nullptr, nullptr);
        ParameterTestNode* children[3] = {new ParameterTestNode("a", 1, root), nullptr, nullptr};
        root->addChild(children[0]);
        children[1] = new ParameterTestNode("b", 1, root);
        root->addChild(children[1]);
        children[2] = new ParameterTestNode("c", 1, root);
        // The node's class equals its name at first, so c gets class a by restoring attributes.
        // The name is given along with it so that it stays c.
        FAttributes classA;
        classA.setString("ClassName", "a", true);
        classA.setString("DeviceNode Name", "c", true);
        children[2]->restoreAttributes(classA);
        root->addChild(children[2]);

        FAttributes snapshot;
        FAttributes* sub = new FAttributes();
        sub->setString("SubNodeName", c.name, true);
        sub->setInt("SubNodeIndex", c.index);
        sub->setString("SubNodeClass", c.className, true);
        sub->addToIntList("Parameter Tags", 0x401);
        sub->addToFloatList("Parameter Values", 1.0);
        snapshot.addSubAttributes("SubSnapshots", sub);
        EXPECT_EQ(c.restored >= 0, root->restoreSnapshot(snapshot));
        for (int32 i = 0; i < 3; ++i)
            EXPECT_EQ(i == c.restored ? 127 : 0, children[i]->parameter(0)->getValue()) << i;
        root->release();
    }
}

// An entry that has only one of name, index and class is passed over without counting as a
// failure, while one with an unknown tag makes the result false. Neither keeps pads, further down
// the list, from getting its value.
TEST(PDeviceNodeSnapshot, IncompleteSubSnapshotsAreSkippedAndFailuresDoNotStopTheRest)
{
    SnapshotTree tree;
    FAttributes snapshot;
    FAttributes* incomplete = new FAttributes();
    incomplete->setString("SubNodeName", "keys", true);
    snapshot.addSubAttributes("SubSnapshots", incomplete);
    FAttributes* failing = new FAttributes();
    failing->setString("SubNodeName", "keys", true);
    failing->setInt("SubNodeIndex", 0);
    failing->setString("SubNodeClass", "keys", true);
    failing->addToIntList("Parameter Tags", 0x499);
    failing->addToFloatList("Parameter Values", 0.5);
    snapshot.addSubAttributes("SubSnapshots", failing);
    FAttributes* good = new FAttributes();
    good->setString("SubNodeName", "pads", true);
    good->setInt("SubNodeIndex", 1);
    good->setString("SubNodeClass", "pads", true);
    good->addToIntList("Parameter Tags", 0x401);
    good->addToFloatList("Parameter Values", 1.0);
    snapshot.addSubAttributes("SubSnapshots", good);
    // A skipped entry after the failed one shows that a later entry does not turn the result back
    // to true.
    FAttributes* skippedLast = new FAttributes();
    skippedLast->setInt("SubNodeIndex", 0);
    snapshot.addSubAttributes("SubSnapshots", skippedLast);
    EXPECT_FALSE(tree.root->restoreSnapshot(snapshot));
    EXPECT_EQ(127, tree.pads->parameter(0)->getValue());

    FAttributes onlyIncomplete;
    FAttributes* lacking = new FAttributes();
    lacking->setString("SubNodeClass", "keys", true);
    onlyIncomplete.addSubAttributes("SubSnapshots", lacking);
    EXPECT_TRUE(tree.root->restoreSnapshot(onlyIncomplete));
}

TEST(PDeviceNodeSnapshot, OffTheMainThreadChangesGoThroughTheDeferredQueue)
{
    // No UI controller runs in this test program: every restore counts as another thread's.
    ParameterTestNode* node = new ParameterTestNode("node", 1);
    UIntValue* value = node->parameter(0);
    value->setImmediateSignal(true);
    ChangeCounter watcher;
    value->addDependent(&watcher);
    FAttributes snapshot;
    snapshot.addToIntList("Parameter Tags", 0x401);
    snapshot.addToFloatList("Parameter Values", 1.0);
    EXPECT_TRUE(node->restoreSnapshot(snapshot));
    EXPECT_EQ(127, value->getValue());
    // The value is already 127, but the watcher has heard nothing, although the parameter asks for
    // immediate signals. It is told once deliverDeferred runs, and the flag is still set
    // afterwards.
    EXPECT_EQ(0, watcher.changes);
    FDependencies::instance()->deliverDeferred(value);
    EXPECT_EQ(1, watcher.changes);
    EXPECT_TRUE(value->getFlags() & UValue::kImmediateSignal);
    value->removeDependent(&watcher);
    node->release();
}

// Chooses the parameters by a list of states.
class StateFilter : public PSnapshotFilter
{
public:
    bool acceptsNode(PDeviceNode* node) override { return node->getName() != "refused"; }
    // Zero makes the node fall back to its own parameters, as the test below shows after clearing
    // the states.
    int32 countTagStates(PDeviceNode*) override { return (int32)states.size(); }
    void collectTagStates(CmContainer& list, PDeviceNode*) override
    {
        for (const ParameterTagState& state : states)
            list.add(new ParameterTagState(state));
    }
    std::vector<ParameterTagState> states;
};

TEST(PDeviceNodeSnapshot, FilterChoosesParametersAndSuppliesValues)
{
    ParameterTestNode* node = new ParameterTestNode("node", 2);
    node->parameter(1)->setValue(127);
    StateFilter filter;
    // A state brings its own value only if it is marked as having one. So 0x402 gives the
    // parameter's 127 as 1.0, 0x401 gives 0.25 although the parameter stands at 0, and 0x999,
    // which the node does not know, gives 0.0. The pairs follow the order of the states, not that
    // of the parameters.
    filter.states = {ParameterTagState(0x402, 0.0f, false), ParameterTagState(0x401, 0.25f, true),
                     ParameterTagState(0x999, 0.0f, false)};
    FAttributes snapshot;
    EXPECT_TRUE(node->storeSnapshot(snapshot, &filter));
    const std::pair<int64, double> expected[] = {{0x402, 1.0}, {0x401, 0.25}, {0x999, 0.0}};
    for (const auto& pair : expected) {
        int64 tag = 0;
        double value = -1;
        EXPECT_TRUE(snapshot.getIntListItem("Parameter Tags", tag));
        EXPECT_TRUE(snapshot.getFloatListItem("Parameter Values", value));
        EXPECT_EQ(pair.first, tag);
        EXPECT_DOUBLE_EQ(pair.second, value);
    }

    // Without states the node's own parameters are stored; a refused node stores none.
    filter.states.clear();
    FAttributes own;
    EXPECT_TRUE(node->storeSnapshot(own, &filter));
    EXPECT_EQ(2, own.getListCount("Parameter Tags"));
    ParameterTestNode* refused = new ParameterTestNode("refused", 2);
    FAttributes none;
    EXPECT_FALSE(refused->storeSnapshot(none, &filter));
    EXPECT_EQ(0, none.countMembers());
    refused->release();
    node->release();

    ParameterTagState* state = new ParameterTagState();
    EXPECT_EQ(-1, state->tag);
    EXPECT_FALSE(state->hasValue);
    state->release();
}

// The filter's states are reached once each: the nodes stepped over grow at most as n log n from n states to
// ten times as many, and every state is stored in its order.
TEST(PDeviceNodeSnapshot, FilteredStatesAreStoredInOneWalk)
{
    const int32 n = 30;
    const int32 factor = 10;
    auto stepsFor = [](int32 count) {
        ParameterTestNode* node = new ParameterTestNode("node", 1);
        StateFilter filter;
        for (int32 i = 0; i < count; ++i)
            filter.states.push_back(ParameterTagState(0x1000 + i, 0.5f, true));
        FAttributes snapshot;
        const int64 before = cmNodeSteps();
        EXPECT_TRUE(node->storeSnapshot(snapshot, &filter));
        // Taken before the lists are read back, so that reading does not count. Adding count keeps
        // the result at count or more, even if the walk records no steps.
        const int64 steps = cmNodeSteps() - before + count;
        node->release();
        EXPECT_EQ(count, snapshot.getListCount("Parameter Tags"));
        int64 tag = 0;
        // The loop would end early on a missing tag without a failure of its own; the count
        // checked above covers that case.
        for (int32 i = 0; i < count && snapshot.getIntListItem("Parameter Tags", tag); ++i)
            EXPECT_EQ(0x1000 + i, tag);
        return steps;
    };
    std::string shown;
    // From 30 to 300 states, n log n grows about 16.8 times. A walk that started from the head for
    // each state would grow close to 100 times.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(stepsFor, n, factor, shown)) << shown;
}

} // namespace
