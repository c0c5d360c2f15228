/*
 * Builds small node trees and checks how children are named, found, moved, stored and restored.
 * Nodes are reference counted: a parent takes over the reference of a child it accepts and hands
 * it back on removal, so the tests balance counts by hand. Sibling names are unique under the case
 * mode in force, which is a shared default, so tests that switch it put it back afterwards. Some
 * tests count the work done instead of the result, to keep naming and lookup from comparing every
 * pair. The last ones cover node identifiers, which are memory streams, and paths read from a
 * stream.
 */
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "core/containers/CmArray.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FNode.h"
#include "persistence/objects/FNodeID.h"
#include "persistence/objects/FTree.h"
#include "persistence/streams/FMemoryStream.h"
#include "core/tests/CmCaseModeScope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Adds a new child by name and answers it (the parent holds it).
FNode* add(FNode* parent, const char* name)
{
    // The node's first reference passes to the parent, so callers get a borrowed pointer that must
    // not be released and is good only while something still holds the child.
    FNode* child = new FNode(name, nullptr);
    EXPECT_TRUE(parent->addChild(child));
    return child;
}

std::vector<std::string> namesOf(const FNode& node)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < node.countChildren(); ++i)
        out.push_back(node.getChild(i)->getName().getText());
    return out;
}

std::string pathOf(const FNode* node, const FNode* ancestor = nullptr)
{
    // Without an ancestor the path starts below the topmost node, whose own name is left out.
    CmCString out;
    EXPECT_TRUE(node->getPath(out, ancestor));
    return out.getText();
}

const char* testKeys(const char* translated)
{
    // Works backwards from a translated text to its key. It knows a single word and answers null
    // for everything else, a null text included.
    return translated && std::strcmp(translated, "Basse") == 0 ? "Bass" : nullptr;
}

// Only the function from translated text to key is supplied; the other two entries stay null.
const CmTranslationFunctions kTestTranslation = {nullptr, testKeys, nullptr};

} // namespace

TEST(NodeTree, SiblingNamesAreNumberedUntilUnique)
{
    auto root = cmNew<FNode>();
    add(root, "Device");
    FNode* second = add(root, "Device");
    add(root, "Device");
    EXPECT_EQ(namesOf(*root), (std::vector<std::string>{"Device", "Device 2", "Device 3"}));

    // Its own name comes first among the candidates: unchanged.
    second->setName("Device");
    EXPECT_STREQ(second->getName().getText(), "Device 2");
    second->setName("Other");
    EXPECT_STREQ(second->getName().getText(), "Other");
    // "Device" and "Device 3" are taken at this point, so the search stops at the gap left by the
    // earlier rename.
    second->setName("Device");
    EXPECT_STREQ(second->getName().getText(), "Device 2") << "the free number";

    // Null empties; an empty text keeps a detached node's name.
    auto lone = cmNew<FNode>("Lone", nullptr);
    lone->setName("");
    EXPECT_STREQ(lone->getName().getText(), "Lone");
    lone->setName(nullptr);
    EXPECT_TRUE(lone->getName().isEmpty());

    // The constructor with a parent names uniquely but leaves adding to the creator.
    auto made = CmRef<FNode>::adopt(new FNode("Device", root));
    EXPECT_STREQ(made->getName().getText(), "Device 4") << "Device 2 and 3 are taken";
    EXPECT_EQ(root->countChildren(), 3);
    EXPECT_EQ(made->getParent(), root.get());
}

TEST(NodeTree, PathsAndLookups)
{
    auto root = cmNew<FNode>("Root", nullptr);
    FNode* a = add(root, "A");
    FNode* b = add(a, "B");
    add(root, "C");
    // The ancestor's own name is never part of the path: B seen from A is "B", and a node seen
    // from itself gives an empty path.
    struct PathCase
    {
        const FNode* node;
        const FNode* ancestor;
        const char* path;
    } paths[] = {{root, nullptr, ""}, {a, nullptr, "A"}, {b, nullptr, "A\\B"}, {b, a, "B"}, {a, a, ""}};
    for (const PathCase& c : paths)
        EXPECT_EQ(pathOf(c.node, c.ancestor), c.path) << c.path;

    // The self flag matters for an empty or null path, where it decides between the start node and
    // null. "A\\" ends in an empty segment, which matches no child, so a trailing separator makes
    // the lookup fail.
    struct FindCase
    {
        const char* path;
        bool self;
        const FNode* found;
    } finds[] = {
        {"A\\B", false, b}, {"A", false, a},  {"A\\", false, nullptr}, {"", true, root},
        {"", false, nullptr}, {nullptr, true, root}, {"A\\X", false, nullptr}, {"X\\B", false, nullptr},
        {"C", false, root->getChild(1)},
    };
    for (const FindCase& c : finds)
        EXPECT_EQ(root->findByPath(c.path, c.self), c.found) << (c.path ? c.path : "(null)") << " self " << c.self;

    EXPECT_TRUE(root->hasChild("C"));
    // B is a grandchild, and hasChild looks at direct children only.
    EXPECT_FALSE(root->hasChild("B"));
    EXPECT_EQ(b->getIndex(), 0);
    EXPECT_EQ(root->getChild(1)->getIndex(), 1);
    // A node without a parent has index -1, and an index outside the list gives null instead of
    // failing.
    EXPECT_EQ(root->getIndex(), -1);
    EXPECT_EQ(root->getChild(2), nullptr);
    EXPECT_EQ(root->getChild(-1), nullptr);
}

TEST(NodeTree, TranslatedNamesFindTheChildByItsKey)
{
    auto root = cmNew<FNode>();
    FNode* bass = add(root, "Bass");
    EXPECT_EQ(root->findChild("Basse"), nullptr) << "no translations";
    // install answers the table it replaces, which has to go back at the end or later tests would
    // look names up through testKeys.
    const CmTranslationFunctions* previous = CmTranslation::install(&kTestTranslation);
    EXPECT_EQ(root->findChild("Basse"), bass);
    EXPECT_EQ(root->findByPath("Basse", false), bass);
    // The exact lookup compares the given text alone and never asks for a key, so the translated
    // word finds nothing even now.
    EXPECT_EQ(root->findChildExact("Basse"), nullptr);
    EXPECT_EQ(root->findChild("Drums"), nullptr);
    CmTranslation::install(previous);
}

TEST(NodeTree, InsertRemoveAndReferences)
{
    auto root = cmNew<FNode>();
    auto kept = cmNew<FNode>("Kept", nullptr);
    kept->incRef(); // the reference handed to the parent
    EXPECT_TRUE(root->addChild(kept));
    EXPECT_EQ(kept->getRefCount(), 2);
    // Adding a present child again succeeds without listing it twice or taking another reference;
    // the count is still 2 after the removal further down.
    EXPECT_TRUE(root->addChild(kept)) << "already a child";
    EXPECT_EQ(root->countChildren(), 1);

    FNode* first = new FNode("First", nullptr);
    EXPECT_TRUE(root->insertChild(first, 0));
    FNode* last = new FNode("Last", nullptr);
    // Index -1 appends. An index past the end, such as 5 with three children, is refused, and the
    // refused node gets no parent and stays with its caller.
    EXPECT_TRUE(root->insertChild(last, -1));
    auto bad = cmNew<FNode>("Bad", nullptr);
    EXPECT_FALSE(root->insertChild(bad, 5));
    EXPECT_EQ(bad->getParent(), nullptr);
    EXPECT_FALSE(root->insertChild(nullptr, 0));
    EXPECT_FALSE(root->addChild(nullptr));
    EXPECT_EQ(namesOf(*root), (std::vector<std::string>{"First", "Kept", "Last"}));
    EXPECT_EQ(root->indexOfChild(last), 2);

    // Removal hands the reference back.
    EXPECT_TRUE(root->removeChild(kept));
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getRefCount(), 2);
    kept->decRef();

    // A stranger loses its parent all the same.
    auto stranger = cmNew<FNode>("Stranger", nullptr);
    // setParent sets only the child's side of the link; root does not list this node, which is why
    // the removal answers false.
    stranger->setParent(root);
    EXPECT_FALSE(root->removeChild(stranger));
    EXPECT_EQ(stranger->getParent(), nullptr);

    // Cycles are refused.
    FNode* inner = add(first, "Inner");
    // This is the reference a parent would take over if it accepted root. Each attempt must be
    // refused, so it is still ours to drop afterwards.
    root->incRef();
    EXPECT_FALSE(inner->addChild(root));
    EXPECT_FALSE(inner->insertChild(first, 0));
    EXPECT_FALSE(root->addChild(root));
    root->decRef();

    auto watched = cmNew<FNode>("Watched", nullptr);
    watched->incRef();
    root->addChild(watched);
    root->removeAllChildren();
    EXPECT_EQ(root->countChildren(), 0);
    EXPECT_EQ(watched->getParent(), nullptr);
    EXPECT_EQ(watched->getRefCount(), 1) << "the parent's reference released";
}

// Children whose names differ in case only: a lookup finds the first of the name in child order through
// insertions before the others, renames and removals, in either case mode.
TEST(NodeTree, LookupsFindTheFirstOfTheNameInChildOrder)
{
    CmCaseModeScope scope;
    // Needed while the tree is built: without regard to case, "pad", "PAD" and "Pad" would be
    // equal and the later ones would be numbered.
    CmStringBuffer::setCaseSensitiveDefault(true);
    auto root = cmNew<FNode>();
    FNode* lower = add(root, "pad");
    FNode* upper = add(root, "PAD");
    FNode* front = new FNode("Pad", nullptr);
    EXPECT_TRUE(root->insertChild(front, 0));
    FNode* other = add(root, "Other");
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool caseSensitive;
        const char* name;
        FNode* found;
    };
    // Each step starts from the tree the previous one left, beginning with Pad, pad, PAD, Other,
    // so their order matters. The change always runs case-sensitively and only the lookup uses the
    // step's own mode. With "pad" taken, Other becomes "pad 2"; once both earlier nodes are gone,
    // "pad" finds nothing with case and PAD without.
    const Step steps[] = {
        {"as added", [] {}, true, "PAD", upper},
        {"inserted first", [] {}, false, "pad", front},
        {"renamed away", [&] { front->setName("Lead"); }, false, "pad", lower},
        {"renamed back", [&] { front->setName("pAd"); }, false, "PAD", front},
        {"renamed to one taken", [&] { other->setName("pad"); }, true, "pad 2", other},
        {"removed", [&] { EXPECT_TRUE(root->removeChild(front)); front->decRef(); }, false, "Pad", lower},
        {"removed again", [&] { EXPECT_TRUE(root->removeChild(lower)); lower->decRef(); }, true, "pad", nullptr},
        {"the rest", [] {}, false, "pad", upper},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        CmStringBuffer::setCaseSensitiveDefault(step.caseSensitive);
        EXPECT_EQ(root->findChildExact(step.name), step.found);
        // The next change must again see case, or renaming to "pAd" would clash with "pad" and get
        // a number.
        CmStringBuffer::setCaseSensitiveDefault(true);
    }
    EXPECT_EQ(namesOf(*root), (std::vector<std::string>{"PAD", "pad 2"}));
    EXPECT_TRUE(root->addChild(upper)) << "already a child";
    EXPECT_EQ(root->countChildren(), 2);
}

// n children added by name (a tenth repeating a name, which is numbered) and each found again: the names
// compared grow with n.
TEST(NodeTree, AddingAndFindingManyChildrenComparesABoundedNumberOfNames)
{
    auto work = [](int32_t n) {
        auto root = cmNew<FNode>();
        return cmListWorkOf(
            [&](int32_t count) {
                // Every tenth child repeats the name before it: number 9 asks for "Node 8" and
                // becomes "Node 8 2". Each child is then looked up by the name it ended up with,
                // so numbered names must be found too.
                std::vector<FNode*> added;
                for (int32_t i = 0; i < count; ++i)
                    added.push_back(add(root, ("Node " + std::to_string(i % 10 == 9 ? i - 1 : i)).c_str()));
                EXPECT_STREQ(added[9]->getName().getText(), "Node 8 2");
                for (FNode* child : added)
                    EXPECT_EQ(root->findChildExact(child->getName().getText()), child);
            },
            n);
    };
    std::string shown;
    // Compares the work for 200 children with that for ten times as many. Comparing every pair
    // would grow about a hundredfold and fail.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << shown;
}

TEST(NodeTree, CollectNodesOrders)
{
    auto p = cmNew<FNode>("P", nullptr);
    FNode* q = add(p, "Q");
    add(q, "R");
    add(q, "S");
    add(p, "T");
    // The start node, if wanted, comes first, but below it each node follows its own descendants:
    // R and S come before Q. Without recursion only the direct children are collected.
    struct Case
    {
        bool recursive, self;
        const char* expected;
    } cases[] = {{true, true, "P R S Q T"}, {false, false, "Q T"}, {true, false, "R S Q T"}, {false, true, "P Q T"}};
    for (const Case& c : cases) {
        CmArray collected;
        // The array only borrows the nodes; the tree keeps the references.
        collected.setOwnership(0);
        p->collectNodes(collected, c.recursive, c.self);
        std::string got;
        for (int32 i = 0; i < collected.getCount(); ++i)
            got += std::string(i ? " " : "") + static_cast<FNode*>(collected.at(i))->getName().getText();
        EXPECT_EQ(got, c.expected) << c.recursive << c.self;
    }
}

TEST(NodeTree, MakeChildNamesUnique)
{
    // Names that differ only in case become equal when the default case mode turns insensitive.
    auto root = cmNew<FNode>();
    FNode* one = add(root, "Bass 2");
    add(root, "bass 2");
    add(root, "Keys");
    EXPECT_TRUE(root->makeChildNamesUnique());
    bool sensitive = CmStringBuffer::isCaseSensitiveDefault();
    CmStringBuffer::setCaseSensitiveDefault(false);
    // The answer tells whether the names were unique already, so the call that renames gives false
    // and the next one true. "bass 2" is trimmed to "bass", which is free, and so gets no number.
    EXPECT_FALSE(root->makeChildNamesUnique());
    EXPECT_EQ(namesOf(*root), (std::vector<std::string>{"Bass 2", "bass", "Keys"}));
    EXPECT_TRUE(root->makeChildNamesUnique());
    CmStringBuffer::setCaseSensitiveDefault(sensitive);

    // A copy takes name and parent but no children.
    add(one, "Inner");
    auto copy = CmRef<FNode>::adopt(static_cast<FNode*>(one->clone()));
    EXPECT_STREQ(copy->getName().getText(), "Bass 2");
    EXPECT_EQ(copy->getParent(), root.get());
    EXPECT_EQ(copy->countChildren(), 0);
}

namespace {

// Children named in the case-sensitive mode, so that names differing in case stand side by side.
CmRef<FNode> nodeWithChildren(const std::vector<std::string>& names)
{
    // Exact repeats are still numbered while adding: x, X, x becomes x, X, x 2. The caller's mode
    // is put back before returning, so the names can then clash under another mode.
    const bool sensitive = CmStringBuffer::isCaseSensitiveDefault();
    CmStringBuffer::setCaseSensitiveDefault(true);
    auto root = cmNew<FNode>();
    for (const std::string& name : names)
        add(root, name.c_str());
    CmStringBuffer::setCaseSensitiveDefault(sensitive);
    return root;
}

// Every pair compared, the later of an equal pair renamed after its name trimmed to letters.
bool renameEachEqualPair(FNode& node)
{
    // This slow form is the model for makeChildNamesUnique. Renames take effect at once, so a
    // later comparison sees the new names, and the result depends on the order of the pairs.
    bool unique = true;
    for (int32 i = 0; i < node.countChildren(); ++i)
        for (int32 j = i + 1; j < node.countChildren(); ++j) {
            FNode* later = node.getChild(j);
            if (!node.getChild(i)->hasSameName(later))
                continue;
            unique = false;
            CmCString base(later->getName());
            base.trimToAlnum(true);
            later->setName(base.getText());
        }
    return unique;
}

} // namespace

// Without regard to case, names that differed only in case become equal: the children are renamed as a
// comparison of every pair renames them (the first name's group first, numbers going on where they ended).
TEST(NodeTree, ChildNamesMadeUniqueAsEveryPairComparedMakesThem)
{
    // For p, p 2, P 2, P the pairs of the first name come first: the last child finds P and P 2
    // taken and becomes "P 3". Only then does "P 2" clash with "p 2", and with 3 now used it
    // becomes "P 4".
    std::vector<std::vector<std::string>> cases = {
        {"Bass 2", "bass 2", "Keys"},
        {"p", "p 2", "P 2", "P"},
        {"x", "X", "x", "X 2", "x 3", "X"},
        {"Pad", "pad", "PAD", "pAd", "Pad 2", "pad 3"},
        {"a1", "A1", "b", "B", "1", "A"},
        {"unique", "names", "only"},
    };
    // A fixed seed gives the same names on every run, so a failure can be repeated. The
    // multiplication wraps in 32 bits, and the index is taken from the upper bits because the low
    // bits of such a generator repeat quickly.
    uint32 seed = 7;
    for (int round = 0; round < 4; ++round) {
        const char* const parts[] = {"p", "P", "p 2", "P 2", "q", "Q 3", "q 3", "P 3"};
        std::vector<std::string> names;
        for (int i = 0; i < 20; ++i) {
            seed = seed * 1103515245u + 12345u;
            names.push_back(parts[(seed >> 16) % 8]);
        }
        cases.push_back(names);
    }
    const bool sensitive = CmStringBuffer::isCaseSensitiveDefault();
    for (const auto& names : cases) {
        // Two equal trees are built, one renamed by the model and one by the method under test.
        // Both renamings need the mode without case, as that is what makes the names clash.
        CmRef<FNode> expected = nodeWithChildren(names);
        CmRef<FNode> made = nodeWithChildren(names);
        CmStringBuffer::setCaseSensitiveDefault(false);
        const bool expectedUnique = renameEachEqualPair(*expected);
        EXPECT_EQ(made->makeChildNamesUnique(), expectedUnique) << names[0];
        EXPECT_EQ(namesOf(*made), namesOf(*expected));
        EXPECT_TRUE(made->makeChildNamesUnique());
        // Looking up each child by its new name shows that lookups follow the renames and that no
        // earlier sibling answers to the same name.
        for (int32 i = 0; i < made->countChildren(); ++i)
            EXPECT_EQ(made->findChildExact(made->getChild(i)->getName().getText()), made->getChild(i));
        CmStringBuffer::setCaseSensitiveDefault(sensitive);
    }
}

// n children of which half differ from another only in case: made unique in work that grows with n.
TEST(NodeTree, MakingChildNamesUniqueComparesABoundedNumberOfNames)
{
    const bool sensitive = CmStringBuffer::isCaseSensitiveDefault();
    auto work = [sensitive](int32_t n) {
        std::vector<std::string> names;
        // Each pair clashes once case is ignored, and all the upper-case names trim to the same
        // "ITEM". They compete for the numbers of one name, so restarting the search for a free
        // number each time would be costly.
        for (int32_t i = 0; i < n / 2; ++i) {
            names.push_back("item " + std::to_string(i));
            names.push_back("ITEM " + std::to_string(i));
        }
        CmRef<FNode> root = nodeWithChildren(names);
        CmStringBuffer::setCaseSensitiveDefault(false);
        // The tree is built outside the counted function, so only the renaming is measured and the
        // count passed in is not needed.
        const int64_t counted = cmListWorkOf([&](int32_t) { EXPECT_FALSE(root->makeChildNamesUnique()); }, n);
        EXPECT_TRUE(root->makeChildNamesUnique());
        CmStringBuffer::setCaseSensitiveDefault(sensitive);
        return counted;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

TEST(NodeTree, AttributeFormRestoresTheSubtree)
{
    auto root = cmNew<FNode>("Root", nullptr);
    FNode* a = add(root, "A");
    add(a, "B");
    add(root, "C");
    FAttributes attributes;
    ASSERT_TRUE(root->storeAttributes(attributes));
    EXPECT_STREQ(attributes.getCString("IDString"), "Root");
    // Only direct children are listed; B belongs to the stored form of A.
    EXPECT_EQ(attributes.getListCount("Children"), 2);

    auto stream = cmNew<FMemoryStream>();
    {
        FAttrXmlArchive writer(stream, true);
        ASSERT_TRUE(writer.writeObject("Tree", &attributes));
    }
    stream->rewind();
    auto back = cmNew<FNode>();
    ASSERT_TRUE(loadObjectFromStream(stream, "Tree", back));
    EXPECT_STREQ(back->getName().getText(), "Root");
    EXPECT_EQ(namesOf(*back), (std::vector<std::string>{"A", "C"}));
    FNode* b = back->findByPath("A\\B", false);
    ASSERT_NE(b, nullptr);
    // The parent link must lead to the restored A, not merely the child list, because getPath
    // depends on it.
    EXPECT_EQ(b->getParent(), back->getChild(0));
    EXPECT_EQ(pathOf(b), "A\\B");
}

TEST(NodeTree, RestoreTakesEachListedNodeOnceAndRefusesCycles)
{
    auto target = cmNew<FNode>();
    auto child = cmNew<FNode>("Child", nullptr);
    FAttributes attributes;
    attributes.setCString("IDString", "Restored", true);
    // The same child is listed twice and the target lists itself, so the restore has to drop one
    // entry as a duplicate and one as a cycle.
    attributes.addToObjectList("Children", child, false);
    attributes.addToObjectList("Children", child, false);
    attributes.addToObjectList("Children", target, false);
    ASSERT_TRUE(target->restoreAttributes(attributes));
    EXPECT_EQ(target->countChildren(), 1);
    // One reference is the local variable's and one the target's, which leaves none for the
    // attribute lists.
    EXPECT_EQ(child->getRefCount(), 2) << "the duplicate's reference is dropped";
    EXPECT_EQ(target->getRefCount(), 1) << "no node holds itself";
    EXPECT_STREQ(target->getName().getText(), "Restored");
}

TEST(NodeTree, TreeHasNoRootOfItsOwn)
{
    auto tree = cmNew<FTree>();
    EXPECT_EQ(tree->getRoot(), nullptr);
    auto copy = CmRef<CmObject>::adopt(tree->clone());
    EXPECT_TRUE(copy->isClass("FTree"));
}

TEST(NodeIdentifier, CompareAndCopyTheBytes)
{
    auto a = cmNew<FNodeID>();
    auto b = cmNew<FNodeID>();
    EXPECT_TRUE(a->compare(b.get())) << "two empty identifiers";
    // The identifier writes the high byte first. The first comparison below fails against an empty
    // identifier, the second against one of equal length that differs in its last byte only.
    a->writeInt32(0x01020304);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a->getData()), 4), std::string("\x01\x02\x03\x04", 4));
    EXPECT_FALSE(a->compare(b.get()));
    b->writeInt32(0x01020305);
    EXPECT_FALSE(a->compare(b.get()));
    auto copy = CmRef<FNodeID>::adopt(static_cast<FNodeID*>(a->clone()));
    EXPECT_TRUE(copy->compare(a.get()));
    EXPECT_EQ(copy->byteOrder, a->byteOrder);
    EXPECT_EQ(a->tell(), 0) << "the source is rewound";
    EXPECT_TRUE(copy->isTypeOf("FMemoryStream"));
}

TEST(NodeIdentifier, ReadPathInEitherByteOrder)
{
    for (uint16 order : {uint16(1), uint16(0)}) {
        auto stream = cmNew<FMemoryStream>();
        stream->byteOrder = order;
        for (const char* segment : {"Studio", "Devices", "Synth"}) {
            // The same number stands before each segment, and a 0 in its place ends the path.
            stream->writeUInt32(0x434F4E54);
            stream->writeStr(segment);
        }
        stream->writeUInt32(0);
        stream->byteOrder = 1; // the reader starts with the other order half the time
        CmCString out;
        // The stream is not rewound here or before the second call, so readPath has to start from
        // the beginning by itself. It also leaves the stream set to the byte order it found.
        EXPECT_TRUE(readPath(stream, out, true));
        EXPECT_STREQ(out.getText(), "Studio\\Devices\\Synth");
        EXPECT_EQ(stream->byteOrder, order);
        // With false the first segment is left out of the path.
        EXPECT_TRUE(readPath(stream, out, false));
        EXPECT_STREQ(out.getText(), "Devices\\Synth");
    }
    auto bad = cmNew<FMemoryStream>();
    // This number differs from the one written before segments in either byte order, so no order
    // can be settled and the read fails. An empty stream fails as well instead of giving an empty
    // path.
    bad->writeUInt32(0x12345678);
    CmCString out;
    EXPECT_FALSE(readPath(bad, out, true));
    auto empty = cmNew<FMemoryStream>();
    EXPECT_FALSE(readPath(empty, out, true));
}
