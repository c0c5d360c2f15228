// Device nodes: titles and class identifiers, lookups, parameter addresses, the parameter protocol, the
// automation switches, the freeze lock, the attribute and binary forms and the node interface.
#include "core/CmString.h"
#include "core/CmUID.h"
#include "core/FDependencies.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "studio/devices/PDevice.h"
#include "studio/devices/PDeviceNode.h"
#include "studio/devices/PDeviceTree.h"
#include "studio/presets/PHostPresets.h"
#include "studio/tests/support/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// The 33 characters hold the 32 hex digits of an identifier and the closing zero. Returning a
// std::string copies them out of the local buffer, so callers can cut and join the digits freely.
std::string hexOf(const CmUID& id)
{
    char text[33];
    id.toString(text);
    return text;
}

// A node that carries an extra class identifier.
PDeviceNode* nodeWithClass(const char* name, const CmUID& id, FNode* parent)
{
    // Ownership of the new node goes to the caller. Passing a parent here does not insert the
    // node, so callers still call addChild or insertChild.
    PDeviceNode* node = new PDeviceNode(name, nullptr, parent);
    // The reference from creation is given back right after addClassID, so this function leaves no
    // reference of its own behind. An added identifier goes in front of the two that each new node
    // has, which the attribute test relies on when it looks for its extra one at index 0.
    CmUID* own = new CmUID(&id);
    node->addClassID(own);
    own->release();
    return node;
}

// A null title falls back to the name, while a given title replaces it. The second half covers the
// tree: a clone shares the root node instead of copying the nodes below it.
TEST(PDeviceNode, NewNodeTakesItsNameAsTitleAndCarriesTwoClassIDs)
{
    PDeviceNode* node = new PDeviceNode("Channels", nullptr, nullptr);
    EXPECT_STREQ("Channels", node->getTitle().text());
    EXPECT_STREQ("Channels", node->getNodeClassName().text());
    ASSERT_EQ(2, node->countClassIDs());
    EXPECT_TRUE(node->getClassID(0)->isEqual(&PDeviceNode::nodeClassB()));
    EXPECT_TRUE(node->getClassID(1)->isEqual(&PDeviceNode::nodeClassA()));
    // An index past the last identifier answers null, so a caller may probe without asking for the
    // count first.
    EXPECT_EQ(nullptr, node->getClassID(2));
    EXPECT_TRUE(node->isTypeOf("FNode"));
    node->release();

    PDeviceNode* titled = new PDeviceNode("Synth", "My Synth", nullptr);
    EXPECT_STREQ("My Synth", titled->getTitle().text());
    titled->release();
    PDeviceNode* plain = new PDeviceNode();
    EXPECT_STREQ("", plain->getTitle().text());
    plain->release();

    PDeviceTree* tree = new PDeviceTree();
    EXPECT_STREQ("Device Root", tree->getRoot()->getName().text());
    EXPECT_STREQ("Devices", tree->getTreeName().text());
    PDeviceNode* device = new PDeviceNode("D", nullptr, nullptr);
    // The device is not released here after addNode succeeds, because the tree's nodes now hold
    // it.
    EXPECT_TRUE(tree->addNode(device));
    PDeviceTree* copy = static_cast<PDeviceTree*>(tree->clone());
    EXPECT_EQ(tree->getRoot(), copy->getRoot());
    // The original tree goes first on purpose: the copy must hold the shared root by a reference
    // of its own, or the next line would read a destroyed node.
    tree->release();
    EXPECT_EQ(1, copy->getRoot()->countChildren());
    copy->release();
}

TEST(PDeviceNode, FindChildPrefersNamesOverTitles)
{
    PDeviceNode* parent = new PDeviceNode("Parent", nullptr, nullptr);
    PDeviceNode* byTitle = new PDeviceNode("first", "Keys", parent);
    PDeviceNode* byName = new PDeviceNode("Keys", "Other", parent);
    parent->addChild(byTitle);
    // With only one child present, its title is enough for a match.
    EXPECT_EQ(byTitle, parent->findChild("Keys"));
    parent->addChild(byName);
    // The child matching by title comes earlier in the list, yet the later one matching by name
    // wins. All names therefore have to be tried before any title is accepted, not both for one
    // child after the other.
    EXPECT_EQ(byName, parent->findChild("Keys"));
    EXPECT_EQ(byName, parent->findChild("Other"));
    EXPECT_EQ(nullptr, parent->findChild("None"));
    parent->release();
}

// An address is a chain of steps in brackets followed by a rest. A step "[id]" stays at the node
// if it carries the identifier, and "[id,number]" goes down to a child, counting from zero.
TEST(PDeviceNode, ParameterAddressesResolveStepByStep)
{
    const CmUID id(0x11111111, 0x22222222, 0x33333333, 0x44444444);
    const std::string hex = hexOf(id);
    PDeviceNode* root = nodeWithClass("Root", id, nullptr);
    // This child lacks the identifier and takes child index 0, so the table can tell a number
    // among carriers from a plain child index: number 1 means "second", which sits at child index
    // 2.
    PDeviceNode* other = new PDeviceNode("other", nullptr, root);
    root->addChild(other);
    PDeviceNode* first = nodeWithClass("first", id, root);
    root->addChild(first);
    PDeviceNode* second = nodeWithClass("second", id, root);
    root->addChild(second);
    PDeviceNode* deep = nodeWithClass("deep", id, second);
    second->addChild(deep);

    // A null node means that the address does not resolve, and a null rest means that the
    // remaining text is not checked. The last field tells whether the identifier handed back is
    // valid after the call.
    struct Case
    {
        std::string path;
        PDeviceNode* node;
        const char* rest;
        bool found;
    };
    // In "[id,1][id,0][Tag:3]" the first step reaches "second", the next its child "deep", and the
    // tag step is left as the rest. That trailing tag leaves the identifier invalid, whereas a
    // plain rest such as "writeEnable" keeps it valid. The malformed rows use 31 digits, a letter
    // outside the hex range, an empty number, a missing bracket and a wrong separator, and each
    // one fails as a whole. A bare name without a step fails too, though an empty path answers the
    // starting node.
    const Case cases[] = {
        {"", root, "", false},
        {"[Tag:12]", root, "[Tag:12]", false},
        {"writeEnable", nullptr, nullptr, false},
        {"[" + hex + ",1]writeEnable", second, "writeEnable", true},
        {"[" + hex + ",0]", first, "", true},
        {"[" + hex + ",2]", nullptr, nullptr, false},
        {"[" + hex + ",1][" + hex + ",0][Tag:3]", deep, "[Tag:3]", false},
        {"[" + hex + "]deviceName", root, "deviceName", true},
        {"[" + hex + "][" + hex + ",0]", first, "", true},
        {"[" + hex.substr(1) + ",1]writeEnable", nullptr, nullptr, false},
        {"[" + hex.substr(0, 31) + "G,1]", nullptr, nullptr, false},
        {"[" + hex + ",12345]", nullptr, nullptr, false},
        {"[" + hex + ",]", nullptr, nullptr, false},
        {"[" + hex + ",1", nullptr, nullptr, false},
        {"[" + hex + ";1]", nullptr, nullptr, false},
        {"[" + hexOf(PDeviceNode::nodeClassA()) + "]", root, "", true},
        {"[" + hexOf(CmUID(1, 2, 3, 4)) + "]", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The path is an in-out argument: resolvePath cuts off the steps it has used, so each row
        // needs a fresh string, and what is left afterwards is compared with the expected rest.
        CmCString path(c.path.c_str());
        CmUID found;
        EXPECT_EQ(c.node, root->resolvePath(path, &found));
        if (c.rest) {
            EXPECT_STREQ(c.rest, path.text());
        }
        EXPECT_EQ(c.found, found.isValid());
    }
    root->release();
}

// The child a step "[id,number]" names: the number-th device-node child carrying the identifier.
PDeviceNode* nthCarrying(PDeviceNode* parent, const CmUID& id, int32 number)
{
    // This is the slow, plain count that the address test compares resolvePath with. Children that
    // are not device nodes fail the cast and are not counted.
    for (int32 i = 0; i < parent->countChildren(); ++i)
        if (PDeviceNode* child = cmCast<PDeviceNode>(parent->getChild(i)))
            for (int32 j = 0; j < child->countClassIDs(); ++j)
                if (child->getClassID(j)->isEqual(&id)) {
                    // The number is tested before it is lowered. For number 1 the first carrier
                    // sees 1 and leaves 0, and the second carrier sees 0 and is returned.
                    if (number-- == 0)
                        return child;
                    // Leaving the inner loop counts a child once, even if it holds the same
                    // identifier twice.
                    break;
                }
    return nullptr;
}

// After each change every number is resolved again and compared with a fresh count by nthCarrying,
// so an answer remembered from before the change would show up as a difference.
TEST(PDeviceNode, AddressStepsFollowChangesOfTheChildrenAndTheirIdentifiers)
{
    const CmUID id(0x51515151, 0x52525252, 0x53535353, 0x54545454);
    const std::string hex = hexOf(id);
    PDeviceNode* root = new PDeviceNode("Root", nullptr, nullptr);
    PDeviceNode* plain = new PDeviceNode("plain", nullptr, root);
    root->addChild(plain);
    for (const char* name : {"a", "b", "c"})
        root->addChild(nodeWithClass(name, id, root));

    // Builds the stored form of a node that carries the identifier. Restoring a child from it
    // replaces that child's identifiers without moving the child in its parent's list.
    auto attributesWithClass = [&](const char* name) {
        PDeviceNode* model = nodeWithClass(name, id, nullptr);
        auto attributes = cmNew<FAttributes>();
        EXPECT_TRUE(model->storeAttributes(*attributes));
        model->release();
        return attributes;
    };
    struct Case
    {
        const char* change;
        std::function<void()> apply;
    };
    // The changes build on each other, so their order matters. The children start as plain, a, b,
    // c; after the insertion they are first, plain, a, b, c. Index 2 is then "a", which is
    // removed, and after "last" is appended index 1 is still "plain". The two restore steps
    // therefore take the identifier from "plain" and give it back.
    const Case cases[] = {
        {"nothing changed", [] {}},
        {"a child without the identifier takes it", [&] {
             CmUID* own = new CmUID(&id);
             plain->addClassID(own);
             own->release();
         }},
        {"a carrier inserted first", [&] { root->insertChild(nodeWithClass("first", id, root), 0); }},
        {"a carrier removed", [&] {
             FNode* gone = root->getChild(2);
             // A failing assertion leaves only this lambda, so the lookups below would still run
             // for this change.
             ASSERT_TRUE(root->removeChild(gone));
             // Removing a child hands its reference to the caller, who has to release it.
             gone->release();
         }},
        {"a carrier appended", [&] { root->addChild(nodeWithClass("last", id, root)); }},
        {"a child restored with other identifiers", [&] {
             PDeviceNode* child = cmCast<PDeviceNode>(root->getChild(1));
             auto other = cmNew<FAttributes>();
             PDeviceNode* model = new PDeviceNode("model", nullptr, nullptr);
             EXPECT_TRUE(model->storeAttributes(*other));
             model->release();
             child->restoreAttributes(*other);
         }},
        {"a child restored with the identifier", [&] {
             auto attributes = attributesWithClass("back");
             cmCast<PDeviceNode>(root->getChild(1))->restoreAttributes(*attributes);
         }},
        {"all children removed, one added", [&] {
             root->removeAllChildren();
             root->addChild(nodeWithClass("only", id, root));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        // The upper bound is included: there are at most as many carriers as children, so the last
        // number asked always lies past the last carrier and must give null on both sides.
        for (int32 number = 0; number <= root->countChildren(); ++number) {
            SCOPED_TRACE(number);
            CmCString path(("[" + hex + "," + std::to_string(number) + "]").c_str());
            EXPECT_EQ(nthCarrying(root, id, number), root->resolvePath(path, nullptr));
        }
    }
    root->release();
}

// Walking the children anew for each address would make the work quadratic: ten times the children
// would cost about a hundred times the visits, far beyond the n log n allowed.
TEST(PDeviceNode, ResolvingAnAddressPerChildDoesNotWalkTheOthers)
{
    const CmUID id(0x61616161, 0x62626262, 0x63636363, 0x64646464);
    const std::string hex = hexOf(id);
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(
        [&](int32 n) {
            PDeviceNode* root = new PDeviceNode("Root", nullptr, nullptr);
            for (int32 i = 0; i < n; ++i) {
                const std::string name = "c" + std::to_string(i);
                // Only even positions get the identifier, so carrier i is child 2 * i; number 3,
                // for example, must find child 6. The odd children in between would expose a
                // lookup that confuses the two counts.
                PDeviceNode* child = i % 2 ? new PDeviceNode(name.c_str(), nullptr, root)
                                           : nodeWithClass(name.c_str(), id, root);
                root->addChild(child);
            }
            // The counter is read after the children are built and again before the root is
            // released, so only the lookups are measured.
            const int64_t before = cmElementVisits();
            for (int32 i = 0; i < n / 2; ++i) {
                CmCString path(("[" + hex + "," + std::to_string(i) + "]").c_str());
                EXPECT_EQ(root->getChild(2 * i), root->resolvePath(path, nullptr));
            }
            const int64_t visits = cmElementVisits() - before;
            root->release();
            return visits;
        },
        400, 10, shown))
        << "visits: " << shown;
}

// A name of many steps, as a skin may give one, is read in place: the bytes copied and the steps taken for
// n steps and ten times as many grow at most as n log n, and the name reaches the value after them.
TEST(PDeviceNode, ALongAddressIsReadStepByStepInPlace)
{
    // Each new device node carries this class identifier, and a step without a number names the
    // node itself. However many steps are joined, the address stays at the root and only its
    // length grows.
    const std::string step = "[" + hexOf(PDeviceNode::nodeClassA()) + "]";
    PDeviceNode* root = new PDeviceNode("Root", nullptr, nullptr);
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(
        [&](int32 n) {
            std::string name;
            for (int32 i = 0; i < n; ++i)
                name += step;
            name += "deviceName";
            const int64_t before = cmElementVisits() + cmNodeSteps();
            // The title value is fetched outside the measured call, so that bytes copied to get it
            // do not count as work of the lookup.
            CmObject* const title = root->getTitleValue();
            const int64_t copied = cmBytesCopiedBy([&] { EXPECT_EQ(title, root->getObjectByName(name.c_str())); });
            // Copied bytes, element visits and node steps are added up, so work moved from one
            // kind to another cannot slip past the limit.
            return copied + cmElementVisits() + cmNodeSteps() - before;
        },
        500, 10, shown))
        << "work: " << shown;
    root->release();
}

// getObjectByName takes fixed names, tags in brackets and whole addresses. An address picks the
// node first, and the rest is then looked up there.
TEST(PDeviceNode, HandlerNamesReachSwitchesParametersAndSubnodes)
{
    const CmUID id(0x5, 0x6, 0x7, 0x8);
    PDeviceNode* root = new PDeviceNode("Root", nullptr, nullptr);
    ParameterTestNode* child = new ParameterTestNode("child", 2, root);
    CmUID* own = new CmUID(&id);
    child->addClassID(own);
    own->release();
    root->addChild(child);

    UValue* read = cmCast<UValue>(root->getObjectByName("readEnable"));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0xFAE, read->getTag());
    EXPECT_EQ(root, read->getTarget());
    UValue* write = cmCast<UValue>(root->getObjectByName("writeEnable"));
    ASSERT_NE(nullptr, write);
    EXPECT_EQ(0xFAD, write->getTag());
    // The names are case-sensitive.
    EXPECT_EQ(nullptr, root->getObjectByName("ReadEnable"));
    UStringValue* title = cmCast<UStringValue>(root->getObjectByName("deviceName"));
    ASSERT_NE(nullptr, title);
    // The title value exists before it has a target. Once setTitle has run, the same object names
    // the node as its target and carries its tag, so a pointer fetched earlier remains usable.
    EXPECT_EQ(nullptr, title->getTarget());
    root->setTitle("Renamed");
    EXPECT_STREQ("Renamed", title->getText().text());
    EXPECT_EQ(root, title->getTarget());
    EXPECT_EQ(0x400, title->getTag());
    EXPECT_EQ(nullptr, root->getObjectByName("preset"));
    EXPECT_FALSE(root->testCondition("HasPresetValue"));
    // A well-formed tag still gives null on a node that has no such parameter.
    EXPECT_EQ(nullptr, root->getObjectByName("[Tag:1025]"));

    // Tags in names are written in decimal: 1026 is 0x402. The test node's tags start at 0x401, so
    // this is the parameter at index 1.
    EXPECT_EQ(child->parameter(1), child->getObjectByName("[Tag:1026]"));
    EXPECT_EQ(nullptr, child->getObjectByName("[Tag:]"));
    EXPECT_EQ(child->parameter(0), child->getObjectByName("first"));
    const std::string address = "[" + hexOf(id) + ",0]";
    EXPECT_EQ(child->parameter(1), root->getObjectByName((address + "[Tag:1026]").c_str()));
    EXPECT_EQ(child->getWriteEnableValue(), root->getObjectByName((address + "writeEnable").c_str()));
    // The address resolves to the child, but the rest names nothing there, and the whole lookup
    // gives null instead of falling back to the node reached.
    EXPECT_EQ(nullptr, root->getObjectByName((address + "nothing").c_str()));
    root->release();
}

// A node without parameters gives the empty answer for each request: false, null, zero or
// kResultFalse. The test node then shows the same calls with real values behind them.
TEST(PDeviceNode, ParameterProtocolAnswersThroughQueryParameter)
{
    PDeviceNode* plain = new PDeviceNode("plain", nullptr, nullptr);
    CmCString text;
    EXPECT_FALSE(plain->getParameterName(0x401, text));
    EXPECT_EQ(nullptr, plain->getParameterValue(0x401));
    EXPECT_EQ(0, plain->getParameterInt(0x401));
    EXPECT_EQ(kResultFalse, plain->setParameterInt(0x401, 3));
    plain->release();

    ParameterTestNode* node = new ParameterTestNode("node", 3);
    node->flagged = {0x402};
    EXPECT_TRUE(node->getParameterName(0x402, text));
    EXPECT_STREQ("P1026", text.text());
    EXPECT_TRUE(node->getParameterNameAt(2, text));
    EXPECT_STREQ("P1027", text.text());
    EXPECT_FALSE(node->getParameterNameAt(5, text));
    int32 tag = 0;
    // The index counts all parameters, not just the flagged ones. Index 0 is 0x401, which is not
    // flagged, so it fails; index 1 is 0x402 and succeeds.
    EXPECT_FALSE(node->getFlaggedTagAt(0, tag));
    EXPECT_TRUE(node->getFlaggedTagAt(1, tag));
    EXPECT_EQ(0x402, tag);
    EXPECT_FALSE(node->getFlaggedTagAt(9, tag));
    // An index past the end also overwrites the tag with -1, so a caller cannot go on using the
    // tag from an earlier call.
    EXPECT_EQ(-1, tag);

    // The integer setter is the user's edit: the target hears it.
    RecordingApplication target;
    node->parameter(0)->setTarget(&target, 0x401, false);
    EXPECT_EQ(kResultOk, node->setParameterInt(0x401, 300));
    // The value 300 lies above the parameter's upper limit and is cut to 127 rather than refused;
    // the call still reports kResultOk.
    EXPECT_EQ(127, node->getParameterInt(0x401));
    EXPECT_TRUE(node->getParameterText(0x401, text, 0));
    EXPECT_STREQ("T127", text.text());

    // "Get Value Name" names the value's tag.
    FMessage message("Get Value Name");
    message.setObject("Value", node->parameter(2), false);
    // The handler writes its answer through this pointer, so the string has to outlive the
    // handleMessage call.
    message.setPointer("String", &text);
    EXPECT_EQ(1, node->handleMessage(message));
    EXPECT_STREQ("P1027", text.text());
    UIntValue unknown(0, 1);
    unknown.setTag(0x999);
    message.setObject("Value", &unknown, false);
    // Three answers are kept apart: 1 for a name found, -1 for a known request whose tag the node
    // does not have, and 0 for a message it does not handle.
    EXPECT_EQ(-1, node->handleMessage(message));
    FMessage other("Something");
    EXPECT_EQ(0, node->handleMessage(other));
    node->parameter(0)->setTarget(nullptr, 0x401, false);
    node->release();
}

// The keyword for 0x401 depends on the automation group flag, while "mute" for 0x403 is given with
// or without it. Two different tags share "pan", so a keyword does not lead back to a single tag.
TEST(PDeviceNode, ParameterKeywords)
{
    PDeviceNode* node = new PDeviceNode("n", nullptr, nullptr);
    PDeviceNode* group = new PDeviceNode("g", nullptr, nullptr);
    group->setNodeFlags(PDeviceNode::kAutomationGroup);
    struct Case
    {
        PDeviceNode* node;
        int32 tag;
        const char* keyword;
    };
    const Case cases[] = {
        {node, 0x401, nullptr}, {group, 0x401, "volume"}, {node, 0x402, "pan"},  {node, 0x408, "pan"},
        {node, 0x403, "mute"},  {node, 0x404, nullptr},   {group, 0x403, "mute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const char* keyword = c.node->getParameterKeyword(c.tag);
        EXPECT_STREQ(c.keyword ? c.keyword : "(null)", keyword ? keyword : "(null)");
        // Rows without a keyword pass null here and expect false, so a null keyword does not match
        // a tag that has none.
        EXPECT_EQ(c.keyword != nullptr, c.node->isParameterKeyword(c.tag, c.keyword));
    }
    EXPECT_FALSE(node->isParameterKeyword(0x402, "Pan"));
    EXPECT_FALSE(node->isParameterKeyword(0x402, nullptr));
    node->release();
    group->release();
}

// updateParameter moves a value from outside and must not come back as a user edit, so the
// target's log has to stay empty through all the moves. Edits from a control take the other path,
// through setParameterFromControl.
TEST(PDeviceNode, UpdateParameterMovesValuesWithoutEchoingEdits)
{
    ParameterTestNode* node = new ParameterTestNode("node", 1);
    UIntValue* value = node->parameter(0);
    RecordingApplication target;
    value->setTarget(&target, 0x401, false);
    ChangeCounter watcher;
    value->addDependent(&watcher);

    // The move itself is silent; a changed display text reaches the dependants through the deferred queue.
    node->updateParameter(0x401, 0.5f);
    // The normalised 0.5 falls at 63.5 in the range 0 to 127 and becomes 64.
    EXPECT_EQ(64, value->getValue()); // integer values round
    EXPECT_EQ(0, watcher.changes);
    FDependencies::instance()->deliverDeferred(value);
    EXPECT_EQ(1, watcher.changes);
    node->updateParameter(0x401, 0.5f);
    FDependencies::instance()->deliverDeferred(value);
    EXPECT_EQ(1, watcher.changes); // the display text stayed
    // A tag the node does not know is ignored.
    node->updateParameter(0x999, 1.0f);

    // Values being edited and disabled values stay where they are.
    value->setEditing(true);
    node->updateParameter(0x401, 1.0f);
    EXPECT_EQ(64, value->getValue());
    value->setEditing(false);
    value->setEnabled(false);
    node->updateParameter(0x401, 1.0f);
    EXPECT_EQ(64, value->getValue());
    value->setEnabled(true);
    // The same move now goes through, which shows that the two refusals above came from the
    // editing and enabled states and not from the number.
    node->updateParameter(0x401, 1.0f);
    EXPECT_EQ(127, value->getValue());
    EXPECT_TRUE(target.log.empty());

    // Control edits inside edit brackets go to the automation object.
    RecordingAutomation automation;
    EXPECT_TRUE(node->setParameterFromControl(value, 0.25));
    node->setAutomation(&automation);
    // Attaching automation is not enough: this edit succeeds without being logged, because the
    // value does not use edit brackets yet. The log count of one further down covers this call as
    // well.
    EXPECT_TRUE(node->setParameterFromControl(value, 0.25));
    value->setUsesEditBrackets(true);
    automation.answer = false;
    // With brackets in use, the automation object's refusal is passed on as the result.
    EXPECT_FALSE(node->setParameterFromControl(value, 0.25));
    ASSERT_EQ(1u, automation.log.size());
    EXPECT_EQ("changed node 1025 0.250000", automation.log[0]);
    // Setting null gives back the reference taken when the automation was attached, leaving the
    // one the object started with.
    node->setAutomation(nullptr);
    EXPECT_EQ(1u, automation.references);
    // The watcher and the target are local objects, so both are detached before the node and its
    // value are released.
    value->removeDependent(&watcher);
    value->setTarget(nullptr, 0, false);
    node->release();
}

TEST(PDeviceNode, AutomationHearsNodesComingAndGoingBelowIt)
{
    RecordingAutomation automation;
    PDeviceNode* root = new PDeviceNode("root", nullptr, nullptr);
    PDeviceNode* middle = new PDeviceNode("middle", nullptr, root);
    root->addChild(middle);
    root->setAutomation(&automation);
    // One reference belongs to the object from the start and one to the root. The middle node,
    // already in place, takes none of its own.
    EXPECT_EQ(2u, automation.references);
    PDeviceNode* leaf = new PDeviceNode("leaf", nullptr, middle);
    middle->addChild(leaf);
    FNode* plain = new FNode("plain", middle);
    middle->addChild(plain);
    EXPECT_TRUE(middle->removeChild(leaf));
    leaf->release();
    // The automation sits on the root, but the changes happen one level further down, so they must
    // be passed up through "middle". The plain FNode is added without being reported, since it is
    // not a device node.
    EXPECT_EQ((std::vector<std::string>{"added leaf", "removed leaf"}), automation.log);
    root->release();
    EXPECT_EQ(2u, automation.references); // the node does not release it when it goes
}

// Each block makes its own application object, so its log starts empty. Setting the switch's value
// runs the whole path: the request for automation, then either the spread through the group or the
// return to off.
TEST(PDeviceNode, WriteAndReadSwitchesNeedAnAutomationGroup)
{
    // No group anywhere: the switch stays as the user set it.
    {
        RecordingApplication application;
        PDeviceNode* node = new PDeviceNode("lonely", nullptr, nullptr);
        node->getWriteEnableValue()->setIntValue(1);
        EXPECT_TRUE(node->isWriteEnabled());
        // The request is sent even though no group exists to receive the automation.
        EXPECT_EQ((std::vector<std::string>{"CreateAutomation lonely"}), application.log);
        node->release();
    }
    // A group without automation: "CreateAutomation" is sent and, with none attached, the switch returns.
    {
        RecordingApplication application;
        PDeviceNode* group = new PDeviceNode("group", nullptr, nullptr);
        group->setNodeFlags(PDeviceNode::kAutomationGroup);
        PDeviceNode* node = new PDeviceNode("node", nullptr, group);
        group->addChild(node);
        node->getWriteEnableValue()->setIntValue(1);
        EXPECT_FALSE(node->isWriteEnabled());
        EXPECT_EQ((std::vector<std::string>{"CreateAutomation node"}), application.log);
        node->getReadEnableValue()->setIntValue(1);
        EXPECT_FALSE(node->isReadEnabled());
        // The read switch returns to off without a second request; only the write switch sent one.
        EXPECT_EQ(1u, application.log.size());
        group->release();
    }
    // The application attaches automation: the whole group switches, nested groups included.
    {
        RecordingApplication application;
        RecordingAutomation automation;
        // This is the object the recording application attaches when the request arrives, which is
        // what lets the switch stay on.
        application.attach = &automation;
        PDeviceNode* group = new PDeviceNode("group", nullptr, nullptr);
        group->setNodeFlags(PDeviceNode::kAutomationGroup);
        PDeviceNode* node = new PDeviceNode("node", nullptr, group);
        group->addChild(node);
        PDeviceNode* inner = new PDeviceNode("inner", nullptr, group);
        inner->setNodeFlags(PDeviceNode::kAutomationGroup);
        group->addChild(inner);
        node->getWriteEnableValue()->setIntValue(1);
        EXPECT_TRUE(group->isWriteEnabled());
        EXPECT_TRUE(node->isWriteEnabled());
        EXPECT_TRUE(inner->isWriteEnabled());
        // The automation ends up on the node whose switch was set, so that node has to give it up
        // separately at the end of the block.
        EXPECT_EQ(node->getAutomation(), &automation);
        node->getReadEnableValue()->setIntValue(1);
        EXPECT_TRUE(group->isReadEnabled());
        EXPECT_TRUE(inner->isReadEnabled());

        // Giving the automation up switches both directions off below, skipping groups.
        group->setAutomation(&automation);
        automation.log.clear();
        group->setAutomation(nullptr);
        EXPECT_FALSE(group->isReadEnabled());
        EXPECT_FALSE(group->isWriteEnabled());
        EXPECT_FALSE(node->isWriteEnabled());
        // The inner group keeps both switches although it was switched on together with the outer
        // one: spreading on enters nested groups, switching off does not.
        EXPECT_TRUE(inner->isWriteEnabled());
        EXPECT_TRUE(inner->isReadEnabled());
        EXPECT_EQ((std::vector<std::string>{"read off", "write off"}), automation.log);
        node->setAutomation(nullptr);
        group->release();
        // The group and the node have both set null, so only the initial reference remains.
        EXPECT_EQ(1u, automation.references);
    }
}

TEST(PDeviceNode, FreezeLockSpreadsDownAndIsReportedOnce)
{
    RecordingApplication application;
    PDeviceNode* root = new PDeviceNode("root", nullptr, nullptr);
    PDeviceNode* child = new PDeviceNode("child", nullptr, root);
    root->addChild(child);
    root->setFreezeLock(true);
    root->setFreezeLock(true);
    EXPECT_TRUE(child->getNodeFlags() & PDeviceNode::kFreezeLocked);
    // The child reports before its parent, and the second call adds nothing because the lock is
    // already set.
    EXPECT_EQ((std::vector<std::string>{"SetFreezeLock child 1", "SetFreezeLock root 1"}), application.log);
    child->setFreezeLock(false);
    root->setFreezeLock(false);
    EXPECT_FALSE(root->getNodeFlags() & PDeviceNode::kFreezeLocked);
    // The child was unlocked on its own first, so unlocking the root reports only the root. The
    // four entries are child 1, root 1, child 0 and root 0.
    EXPECT_EQ(4u, application.log.size());
    EXPECT_EQ("SetFreezeLock root 0", application.log.back());
    root->release();
}

TEST(PDeviceNode, AttributeFormKeepsTitleClassFlagsAndIdentifiers)
{
    const CmUID extra(0xDEADBEEF, 1, 2, 3);
    PDeviceNode* node = nodeWithClass("Synth", extra, nullptr);
    node->setTitle("My Synth");
    node->setNodeFlags(0x82);
    PDeviceNode* child = new PDeviceNode("Channels", nullptr, node);
    node->addChild(child);
    FAttributes attributes;
    ASSERT_TRUE(node->storeAttributes(attributes));
    EXPECT_STREQ("My Synth", attributes.getCString("DeviceNode Name"));
    // The count covers the added identifier and the two from the constructor.
    EXPECT_EQ(3, attributes.getInt64Value("NumberClassIDs"));
    EXPECT_FALSE(attributes.hasMember("Selected Preset"));

    PDeviceNode* back = new PDeviceNode();
    EXPECT_TRUE(back->restoreAttributes(attributes));
    EXPECT_STREQ("My Synth", back->getTitle().text());
    EXPECT_STREQ("Synth", back->getName().text());
    EXPECT_STREQ("Synth", back->getNodeClassName().text());
    EXPECT_EQ(0x82u, back->getNodeFlags());
    // Restoring replaces the two identifiers the new node was built with; adding to them would
    // give five.
    ASSERT_EQ(3, back->countClassIDs());
    EXPECT_TRUE(back->getClassID(0)->isEqual(&extra));
    EXPECT_TRUE(back->getClassID(2)->isEqual(&PDeviceNode::nodeClassA()));
    EXPECT_EQ(1, back->countChildren());
    back->release();

    // A stored set without a title fails, and a short identifier list ends early; what came before stays.
    FAttributes partial;
    partial.setString("ClassName", "Partial", true);
    // The set promises two identifiers but its list holds one, and it has no title under either
    // key.
    partial.setInt("NumberClassIDs", 2);
    partial.addToStringList("ClassIDs", "00000000000000000000000000000001", true);
    PDeviceNode* broken = new PDeviceNode("keep", nullptr, nullptr);
    EXPECT_FALSE(broken->restoreAttributes(partial));
    // The restore fails on the missing title only after the class name and the identifiers have
    // been taken over, so false does not mean that the node is unchanged.
    EXPECT_STREQ("Partial", broken->getNodeClassName().text());
    EXPECT_EQ(1, broken->countClassIDs());
    FAttributes named;
    // "Name" is accepted as a title when "DeviceNode Name" is absent. This set has no identifiers
    // either, so the single one from the failed restore stays.
    named.setString("Name", "Old Title", true);
    EXPECT_TRUE(broken->restoreAttributes(named));
    EXPECT_STREQ("Old Title", broken->getTitle().text());
    EXPECT_EQ(1, broken->countClassIDs());
    broken->release();

    // An identifier list holding something else: false after "NumberClassIDs".
    PDeviceNode* odd = new PDeviceNode("odd", nullptr, nullptr);
    CmString* text = new CmString("not an identifier");
    // The cast puts an object of another class into the identifier list on purpose. It comes first
    // in the list, so storing stops before any identifier is written, though the count of three is
    // already there.
    odd->addClassID(reinterpret_cast<CmUID*>(text));
    FAttributes oddSet;
    EXPECT_FALSE(odd->storeAttributes(oddSet));
    EXPECT_EQ(3, oddSet.getInt64Value("NumberClassIDs"));
    EXPECT_EQ(0, oddSet.getListCount("ClassIDs"));
    text->release();
    odd->release();
    node->release();
}

// Writes the bytes of a binary record by hand: the title, then the given bytes.
FMemoryStream* binaryRecord(const char* title, const std::vector<int8>& bytes, CmObject* archived = nullptr)
{
    FMemoryStream* stream = new FMemoryStream();
    FBinaryArchive archive(stream, true);
    // The title goes first because load reads it first; this is why even the records that fail to
    // load still set the title.
    CmCString(title).save(archive);
    for (int8 b : bytes)
        stream->writeInt8(b);
    if (archived)
        archive.writeObject(archived);
    // The stream goes back to its start so that the caller can read it at once. The caller owns it
    // and releases it.
    stream->rewind();
    return stream;
}

TEST(PDeviceNode, BinaryFormReadsEveryVersion)
{
    PDeviceNode* node = new PDeviceNode("Synth", "Stored", nullptr);
    FMemoryStream* stream = new FMemoryStream();
    {
        FBinaryArchive archive(stream, true);
        EXPECT_TRUE(node->save(archive));
    }
    stream->rewind();
    PDeviceNode* back = new PDeviceNode("other", nullptr, nullptr);
    {
        FBinaryArchive archive(stream, false);
        EXPECT_TRUE(back->load(archive));
    }
    EXPECT_STREQ("Stored", back->getTitle().text());
    // The binary form carries the title but not the name, so the loading node keeps its own.
    EXPECT_STREQ("other", back->getName().text());
    stream->release();

    CmString* dropped = new CmString("dropped");
    struct Case
    {
        const char* what;
        std::vector<int8> bytes;
        CmObject* archived;
        bool loads;
    };
    // The first byte is the version. In version 2 the next byte tells whether a preset follows: 0
    // ends the record, 1 asks for more. Version 0 looks at one more byte and accepts 0 but not 5.
    // Version 1 is followed by an archived object, which is read past.
    const Case cases[] = {
        {"version 2 without preset", {2, 0}, nullptr, true},
        {"version 0 then a preset byte", {0, 0}, nullptr, true},
        {"version 0 then something else", {0, 5}, nullptr, false},
        {"version 1 with an archived object", {1}, dropped, true},
        {"a preset without a bank", {2, 1, 0, 0, 0, 0}, nullptr, false},
        {"cut short", {2}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream* record = binaryRecord("Title", c.bytes, c.archived);
        PDeviceNode* target = new PDeviceNode("t", nullptr, nullptr);
        {
            FBinaryArchive archive(record, false);
            EXPECT_EQ(c.loads, target->load(archive));
        }
        EXPECT_STREQ("Title", target->getTitle().text());
        if (std::string(c.what) == "version 0 then something else") {
            const int64 at = record->tell();
            // Seeking to the end gives the length, so a position one below it means that exactly
            // one byte, the 5, is left. The position has to be taken first, because the seek moves
            // it.
            EXPECT_EQ(at, record->seek(0, 2) - 1); // the examined byte stays unread
        }
        target->release();
        record->release();
    }
    dropped->release();
    back->release();
    node->release();
}

// Components see a node only through its interface. Objects from queryInterface, getParameter and
// getValue come with a reference that the caller releases, while getNodeInterface and getChildNode
// are used here without a release.
TEST(PDeviceNode, InterfaceServesComponents)
{
    PDeviceNode* root = new PDeviceNode("Root", nullptr, nullptr);
    ParameterTestNode* child = new ParameterTestNode("Keys", 2, root);
    root->addChild(child);
    FNode* plain = new FNode("plain", root);
    root->addChild(plain);

    void* part = nullptr;
    ASSERT_EQ(kResultOk, child->queryInterface(PDeviceNodeInterface::iid2.bytes(), &part));
    PDeviceNodeInterface* face = static_cast<PDeviceNodeInterface*>(part);
    EXPECT_EQ(child->getNodeInterface(), face);
    EXPECT_STREQ("Keys", face->getNodeClassName());
    EXPECT_STREQ("Keys", face->getTitleText());
    EXPECT_EQ(2, face->countParameters());
    EXPECT_EQ(0x402, face->getParameterTag(1));
    EXPECT_STREQ("P1026", face->getParameterNameText(0x402));
    // An unknown tag gives an empty string, not null, so the text can be used without a check.
    EXPECT_STREQ("", face->getParameterNameText(0x999));
    EXPECT_STREQ("T0", face->getParameterTextAt(0x401, 0));
    EXPECT_STREQ("Keys", face->getPathText());
    FInterface* value = face->getParameter(0x401);
    EXPECT_EQ(child->parameter(0), UValue::fromInterface(value));
    // One reference is the node's own and the other came with getParameter; the release below
    // gives the second one back.
    EXPECT_EQ(2, child->parameter(0)->getRefCount());
    value->release();
    EXPECT_EQ(nullptr, face->getParameter(0x999));
    FInterface* named = face->getValue("writeEnable");
    EXPECT_EQ(child->getWriteEnableValue(), UValue::fromInterface(named));
    named->release();
    named = face->getValue("deviceName");
    EXPECT_EQ(child->getTitleValue(), UValue::fromInterface(named));
    named->release();
    EXPECT_EQ(nullptr, face->getValue("nothing"));
    face->release();

    ASSERT_EQ(kResultOk, root->queryInterface(PDeviceNodeInterface::iid.bytes(), &part));
    face = static_cast<PDeviceNodeInterface*>(part);
    // The count includes the plain FNode, yet asking for it by index gives null. A loop over the
    // child nodes must therefore expect null before the end as well as past it.
    EXPECT_EQ(2, face->countChildNodes());
    EXPECT_EQ(child->getNodeInterface(), face->getChildNode(0));
    EXPECT_EQ(nullptr, face->getChildNode(1));
    EXPECT_EQ(nullptr, face->getChildNode(2));
    face->release();
    root->release();
}

// Building the tree does not mark it as modified. A command no node handles answers 0, and with no
// device above the leaf getDevice gives null.
TEST(PDeviceNode, ModifiedMarksAndRootsCoverTheSubtree)
{
    PDeviceNode* root = new PDeviceNode("root", nullptr, nullptr);
    PDeviceNode* child = new PDeviceNode("child", nullptr, root);
    root->addChild(child);
    PDeviceNode* leaf = new PDeviceNode("leaf", nullptr, child);
    child->addChild(leaf);
    EXPECT_EQ(root, leaf->getRootNode());
    EXPECT_EQ(root, root->getRootNode());
    EXPECT_FALSE(root->isModified());
    EXPECT_EQ(0, leaf->executeCommand(100));
    EXPECT_FALSE(leaf->askAncestors());
    EXPECT_EQ(nullptr, leaf->getDevice());
    root->release();
}

} // namespace

TEST(PDeviceNode, DestroyedNodesAndBanksKeepNoDependantThatDidNotLeave)
{
    CmObject* subjects[] = {new PDeviceNode("node", nullptr, nullptr), new PHostPresets()};
    for (CmObject* subject : subjects) {
        // The address is kept only as a key for the lookup and for the failure text; the object
        // behind it is gone after the release and must not be read.
        CmObject* formerAddress = subject;
        CmObject stays;
        // This dependant is never removed by hand, so the subject's destruction has to clear the
        // entry. If it stayed, a later object placed at the same address would seem to have a
        // dependant it never got.
        subject->addDependent(&stays);
        subject->release();
        EXPECT_FALSE(FDependencies::instance()->hasDependents(formerAddress)) << formerAddress;
    }
}
