// A node tree read from its stored form: each listed child is checked and named among the children before
// it without walking them, so the sibling visits grow at most as n log n from n children to ten times as
// many, however the names fall; the names are those adding the children one by one gives.
#include "core/CmClassRecord.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/objects/FNode.h"
#include "persistence/tests/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A node that counts how often its name is read or it is compared: the visits of sibling walks.
class VisitCountingNode : public FNode
{
    CM_CLASS(VisitCountingNode, FNode)
public:
    VisitCountingNode() {}
    const CmCString& getName() const override
    {
        ++visits;
        return FNode::getName();
    }
    bool isEqual(const CmObject* other) const override
    {
        ++visits;
        return FNode::isEqual(other);
    }
    static int64 visits;
};
int64 VisitCountingNode::visits = 0;
CM_REGISTER_CLASS(VisitCountingNode, 0);

namespace node_restore_test {

std::string storedTree(const std::vector<std::string>& names)
{
    std::string text = "<Tree><list name=\"Children\" type=\"obj\">";
    for (size_t i = 0; i < names.size(); ++i)
        text += "<obj ID=\"" + std::to_string(i + 1) + "\" class=\"VisitCountingNode\"><string name=\"IDString\" value=\"" +
                names[i] + "\"/></obj>";
    return text + "</list><string name=\"IDString\" value=\"Root\"/></Tree>";
}

std::vector<std::string> namesOf(const FNode& node)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < node.countChildren(); ++i)
        out.push_back(node.getChild(i)->getName().getText());
    return out;
}

// The children's names as adding them one by one to a plain node gives.
std::vector<std::string> addedOneByOne(const std::vector<std::string>& names)
{
    auto node = cmNew<FNode>();
    for (const std::string& name : names) {
        FNode* child = new FNode(name.c_str(), nullptr);
        if (!node->addChild(child))
            child->release();
    }
    return namesOf(*node);
}

TEST(FNodeRestoreGrowth, ChildrenAreNamedWithNLogNVisits)
{
    struct Case
    {
        const char* shape;
        std::function<std::string(int32 i)> name;
    };
    const Case cases[] = {
        {"one name", [](int32) { return std::string("Part"); }},
        {"one name in two cases", [](int32 i) { return std::string(i % 2 ? "part" : "PART"); }},
        {"numbered forms first", [](int32 i) { return i % 2 ? std::string("Part") : "Part " + std::to_string(i / 2 + 2); }},
        {"distinct names", [](int32 i) { return "Part" + std::to_string(i); }},
    };
    const int32 n = 40;
    const int32 factor = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        auto visitsFor = [&](int32 count) {
            std::vector<std::string> names;
            for (int32 i = 0; i < count; ++i)
                names.push_back(c.name(i));
            auto stream = xmltest::streamOf(storedTree(names));
            auto root = cmNew<FNode>();
            const int64 before = VisitCountingNode::visits;
            EXPECT_TRUE(loadObjectFromStream(stream, "Tree", root));
            const int64 visits = VisitCountingNode::visits - before + count;
            EXPECT_STREQ(root->getName().getText(), "Root");
            EXPECT_EQ(namesOf(*root), addedOneByOne(names));
            return visits;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(visitsFor, n, factor, shown)) << shown;
    }
}

// A name too long for its number to fit: the numbered form is cut to the same text for every number, so
// once that text is taken a further child of the name keeps its own; naming ends at once.
TEST(FNodeRestoreGrowth, NamesTooLongToNumberEndAtOnce)
{
    const std::string longName(1030, 'n');
    const std::string cut(1023, 'n');
    const std::vector<std::string> names{longName, longName, longName, "short"};
    const std::vector<std::string> expected{longName, cut, longName, "short"};
    auto stream = xmltest::streamOf(storedTree(names));
    auto root = cmNew<FNode>();
    ASSERT_TRUE(loadObjectFromStream(stream, "Tree", root));
    EXPECT_EQ(namesOf(*root), expected);
    EXPECT_EQ(addedOneByOne(names), expected);
}

} // namespace node_restore_test
