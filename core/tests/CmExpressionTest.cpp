/*
 * Builds expression trees from constant, plain operator and extended operator nodes and checks
 * what evaluating, copying and visiting them gives. A node's evaluate() writes its answer into a
 * variant supplied by the caller and hands the opaque context pointer on to its children. Children
 * are heap nodes that belong to the operator they are set on, so a test deletes only the root, and
 * a clone has to work after the original is gone. Leaves that log their evaluations make the order
 * of evaluation visible, and very deep trees show that none of this work depends on the call
 * stack.
 */
#include "core/CmCString.h"
#include "core/CmExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A leaf that counts its evaluations.
class CountingLeaf : public CmExprNode
{
public:
    // The counter and the order string are borrowed, so both must outlive the leaf. Several leaves
    // are given the same pair, which puts their evaluations into one common sequence.
    CountingLeaf(const CmVariant& value, int* counter, std::string* order, char name)
        : value(value), counter(counter), order(order), name(name)
    {
    }
    void evaluate(CmVariant* result, void* context) override
    {
        ++*counter;
        *order += name;
        lastContext = context;
        result->assign(value);
    }
    void getText(CmCString& out) const override { out.assign("", -1); }
    // The clone gets the same counter and order pointers, so its evaluations would add to the same
    // tallies; only lastContext starts again at null.
    CmExprNode* clone() const override { return new CountingLeaf(value, counter, order, name); }
    void accept(CmExprVisitor&) override {}

    CmVariant value;
    int* counter;
    std::string* order;
    char name;
    void* lastContext = nullptr;
};

// Notes each visited node as a prefix plus its text. The prefix tells which visit method was
// called, which the text alone could not show, since a constant may hold any text.
class RecordingVisitor : public CmExprVisitor
{
public:
    void visitConstant(CmExprConstant* node) override
    {
        CmCString text;
        node->getText(text);
        seen.push_back(std::string("c:") + text.text());
    }
    void visitOperator(CmExprOperator* node) override
    {
        CmCString text;
        node->getText(text);
        seen.push_back(std::string("o:") + text.text());
    }
    std::vector<std::string> seen;
};

// The result starts as a non-empty text, so a node that fails to write its answer leaves
// "untouched" behind instead of something that could pass for an empty variant or 0. The context
// is null here.
CmVariant evaluateOf(CmExprNode& node)
{
    CmVariant result("untouched");
    node.evaluate(&result, nullptr);
    return result;
}

} // namespace

TEST(CmExpression, OperatorTexts)
{
    // The position in this table fixes the index: texts[i] must have index i + 1, because 0 is the
    // answer for a text that is no operator.
    const char* texts[] = {"+", "-", "*", "/", ">", "<", "==", "!=", "&&", "||", "=~", "."};
    for (int32 i = 0; i < 12; i++)
        EXPECT_EQ(exprOperatorIndex(texts[i]), i + 1) << texts[i];
    // The whole text has to match: "=" is not taken as the start of "==", and a trailing space
    // makes "+ " unknown. Null is answered with 0 like any unknown text.
    EXPECT_EQ(exprOperatorIndex("="), 0);
    EXPECT_EQ(exprOperatorIndex("+ "), 0);
    EXPECT_EQ(exprOperatorIndex(""), 0);
    EXPECT_EQ(exprOperatorIndex(nullptr), 0);

    CmCString out;
    // Only the first ten indexes are asked of the plain operator; the last two, "=~" and ".",
    // belong to the extended one. The same string is reused, so each getText() has to replace what
    // the one before left.
    for (int32 i = 1; i <= 10; i++) {
        CmExprOperator(i).getText(out);
        EXPECT_STREQ(out.text(), texts[i - 1]);
    }
    // The old content makes sure that an operator without a text clears the string rather than
    // leaving it alone.
    out = "x";
    CmExprExtOperator(kExprMatch).getText(out);
    EXPECT_STREQ(out.text(), "");
    CmExprOperator(0).getText(out);
    EXPECT_STREQ(out.text(), "");
}

TEST(CmExpression, Operators)
{
    // Texts take part in arithmetic by their number, so "2" + 3 gives 5.0, and dividing by 0 or by
    // a text that is no number gives 0.0. Two texts compare by case: "a" > "B" holds since 'a' is
    // 97 and 'B' is 66. For && and || a value of 0.5 counts as false, while 2, "1" and -1 count as
    // true.
    const struct
    {
        CmVariant a;
        int32 op;
        CmVariant b;
        CmVariant expected;
    } cases[] = {
        {CmVariant("2"), kExprAdd, CmVariant(3), CmVariant(5.0)},
        {CmVariant(7), kExprSubtract, CmVariant(2.5), CmVariant(4.5)},
        {CmVariant(1.5), kExprMultiply, CmVariant("4"), CmVariant(6.0)},
        {CmVariant(9), kExprDivide, CmVariant(2), CmVariant(4.5)},
        {CmVariant(9), kExprDivide, CmVariant(0), CmVariant(0.0)},
        {CmVariant(9), kExprDivide, CmVariant("abc"), CmVariant(0.0)},
        {CmVariant(), kExprAdd, CmVariant(2), CmVariant(2.0)},
        {CmVariant(3), kExprGreater, CmVariant(2.5), CmVariant(1)},
        {CmVariant("a"), kExprGreater, CmVariant("B"), CmVariant(1)},
        {CmVariant("b"), kExprLess, CmVariant(3), CmVariant(1)},
        {CmVariant(2), kExprLess, CmVariant(2), CmVariant(0)},
        {CmVariant(1), kExprEqual, CmVariant("1.0"), CmVariant(1)},
        {CmVariant("a"), kExprEqual, CmVariant("A"), CmVariant(0)},
        {CmVariant("a"), kExprNotEqual, CmVariant("A"), CmVariant(1)},
        {CmVariant(2), kExprAnd, CmVariant("1"), CmVariant(1)},
        {CmVariant(2), kExprAnd, CmVariant(0.5), CmVariant(0)},
        {CmVariant(0), kExprOr, CmVariant(-1), CmVariant(1)},
        {CmVariant(0), kExprOr, CmVariant("x"), CmVariant(0)},
    };
    for (const auto& c : cases) {
        // Each row runs through both operator classes, which must agree on the shared operators.
        // The plain node gets its constants through the setters, the extended one makes them from
        // the values given to its constructor.
        for (bool extended : {false, true}) {
            CmExprOperator plain(c.op);
            plain.setLeft(new CmExprConstant(c.a));
            plain.setRight(new CmExprConstant(c.b));
            CmExprExtOperator ext(c.a, c.op, c.b);
            // The cast gives both arms of the conditional the base type, so it picks a reference
            // to one of the two nodes and copies neither.
            CmVariant result = evaluateOf(extended ? static_cast<CmExprNode&>(ext) : plain);
            EXPECT_EQ(result.getKind(), c.expected.getKind()) << c.op;
            EXPECT_TRUE(result.equalsValue(c.expected)) << c.op << " " << result.toDouble();
        }
    }
}

TEST(CmExpression, ExtendedOperators)
{
    // Join and match treat numbers differently. Join writes them out, 1 as "1" and 2.5 as "2.50",
    // which makes "12.50". Match sees an empty text instead, so 12 matches "*" but not "1?", and
    // the number 5 used as a pattern matches "". Match ignores case.
    const struct
    {
        CmVariant a;
        int32 op;
        CmVariant b;
        CmVariant expected;
    } cases[] = {
        {CmVariant(1), kExprJoin, CmVariant(2.5), CmVariant("12.50")},
        {CmVariant("ab"), kExprJoin, CmVariant(), CmVariant("ab")},
        {CmVariant(), kExprJoin, CmVariant(), CmVariant("")},
        {CmVariant("Hello World"), kExprMatch, CmVariant("hello*"), CmVariant(1)},
        {CmVariant("Hello World"), kExprMatch, CmVariant("HELLO WORLD"), CmVariant(1)},
        {CmVariant("Hello World"), kExprMatch, CmVariant("*x*"), CmVariant(0)},
        {CmVariant(12), kExprMatch, CmVariant("*"), CmVariant(1)}, // a number's text is the empty text
        {CmVariant(12), kExprMatch, CmVariant("1?"), CmVariant(0)},
        {CmVariant(""), kExprMatch, CmVariant(5), CmVariant(1)},
    };
    for (const auto& c : cases) {
        CmExprExtOperator node(c.a, c.op, c.b);
        CmVariant result = evaluateOf(node);
        EXPECT_EQ(result.getKind(), c.expected.getKind()) << c.op;
        EXPECT_TRUE(result.equalsValue(c.expected)) << c.op;
        // A join makes a text that neither operand holds, so the result has to own it.
        if (c.op == kExprJoin) {
            EXPECT_TRUE(result.isOwned());
        }
    }

    // The plain operator knows neither: integer 0.
    for (int32 op : {int32(kExprMatch), int32(kExprJoin), 13, 0}) {
        // Both operands are the text "a", which would match and would also join to "aa", so an
        // answer of 0 shows that the operator was not understood.
        CmExprOperator plain(op);
        plain.setLeft(new CmExprConstant(CmVariant("a")));
        plain.setRight(new CmExprConstant(CmVariant("a")));
        CmVariant result = evaluateOf(plain);
        EXPECT_EQ(result.getType(), kVariantInt) << op;
        EXPECT_EQ(result.getInt(), 0) << op;
    }
    // Without children or with index 0 the extended operator answers the empty variant, the plain one 0.
    CmExprExtOperator childless(kExprAdd);
    EXPECT_TRUE(evaluateOf(childless).isEmpty());
    CmExprExtOperator none(CmVariant(1), 0, CmVariant(2));
    EXPECT_TRUE(evaluateOf(none).isEmpty());
    CmExprOperator lonely(kExprAdd);
    lonely.setLeft(new CmExprConstant(CmVariant(1)));
    EXPECT_EQ(evaluateOf(lonely).getType(), kVariantInt);
    // Beyond the table the extended operator falls back to the plain rules: integer 0.
    CmExprExtOperator beyond(CmVariant(1), 13, CmVariant(2));
    CmVariant result = evaluateOf(beyond);
    EXPECT_EQ(result.getType(), kVariantInt);
    EXPECT_EQ(result.getInt(), 0);
}

TEST(CmExpression, BothChildrenAlwaysEvaluateRightFirst)
{
    int count = 0;
    std::string order;
    int context = 0;
    for (int32 op : {int32(kExprAnd), int32(kExprOr), int32(kExprAdd)}) {
        count = 0;
        order.clear();
        CmExprOperator node(op);
        // The values are chosen to tempt a shortcut: a left 0 already decides &&, and a right 1
        // already decides ||. A count of 2 shows that neither operator skips a child. The raw
        // pointer stays usable because the node keeps the leaf alive until the end of the loop
        // body.
        CountingLeaf* left = new CountingLeaf(CmVariant(0), &count, &order, 'L');
        node.setLeft(left);
        node.setRight(new CountingLeaf(CmVariant(1), &count, &order, 'R'));
        CmVariant result;
        node.evaluate(&result, &context);
        EXPECT_EQ(count, 2) << op;
        EXPECT_EQ(order, "RL") << op;
        EXPECT_EQ(left->lastContext, &context);
    }
    // The join evaluates left first, the match right first.
    order.clear();
    CmExprExtOperator join(kExprJoin);
    join.setLeft(new CountingLeaf(CmVariant("a"), &count, &order, 'L'));
    join.setRight(new CountingLeaf(CmVariant("b"), &count, &order, 'R'));
    CmVariant result;
    join.evaluate(&result, nullptr);
    EXPECT_EQ(order, "LR");
    EXPECT_STREQ(result.getText(), "ab");
    order.clear();
    CmExprExtOperator match(kExprMatch);
    match.setLeft(new CountingLeaf(CmVariant("a"), &count, &order, 'L'));
    match.setRight(new CountingLeaf(CmVariant("A"), &count, &order, 'R'));
    // The result still holds the text "ab" from the join, so this also checks that evaluating
    // replaces an earlier value of another type.
    match.evaluate(&result, nullptr);
    EXPECT_EQ(order, "RL");
    EXPECT_EQ(result.getInt(), 1);
}

TEST(CmExpression, TreesCloneAndVisit)
{
    // ("a" . "b") == "ab"  &&  (2 * 3) > 5
    CmExprOperator* root = new CmExprOperator(kExprAnd);
    CmExprOperator* equal = new CmExprOperator(kExprEqual);
    equal->setLeft(new CmExprExtOperator(CmVariant("a"), kExprJoin, CmVariant("b")));
    equal->setRight(new CmExprConstant(CmVariant("ab")));
    CmExprOperator* greater = new CmExprOperator(kExprGreater);
    greater->setLeft(new CmExprExtOperator(CmVariant(2), kExprMultiply, CmVariant(3)));
    greater->setRight(new CmExprConstant(CmVariant(5)));
    root->setLeft(equal);
    root->setRight(greater);

    // Worked through: "a" joined with "b" equals "ab", which gives 1; 2 * 3 is 6, and 6 > 5 gives
    // 1; 1 && 1 gives 1.
    EXPECT_EQ(evaluateOf(*root).getInt(), 1);
    EXPECT_EQ(root->getLeft(), equal);
    EXPECT_EQ(root->getRight(), greater);
    // The path leads through greater and the multiplication to the constant 3 that the constructor
    // made. As a constant it has no children and answers null.
    EXPECT_EQ(root->getRight()->getLeft()->getRight()->getLeft(), nullptr);

    CmExprNode* copy = root->clone();
    delete root; // the copy shares nothing
    EXPECT_EQ(evaluateOf(*copy).getInt(), 1);
    ASSERT_NE(copy->getLeft(), nullptr);
    CmCString text;
    copy->getLeft()->getRight()->getText(text);
    EXPECT_STREQ(text.text(), "ab");

    // accept() reports just the node it is called on and does not go down to its children: four
    // calls give four entries. The test therefore walks to each node itself.
    RecordingVisitor visitor;
    copy->accept(visitor);
    copy->getLeft()->accept(visitor);
    copy->getLeft()->getRight()->accept(visitor);
    copy->getRight()->getRight()->accept(visitor);
    // The last entry has nothing after the prefix because the constant 5 is a number, and a
    // number's text is empty here.
    const std::vector<std::string> expected = {"o:&&", "o:==", "c:ab", "c:"};
    EXPECT_EQ(visitor.seen, expected);
    delete copy;

    // A constant holds a deep copy of its value.
    char buffer[] = "mutable";
    // The braces matter: with round brackets this line would declare a function that takes a
    // CmVariant parameter named buffer.
    CmExprConstant constant{CmVariant(buffer)};
    buffer[0] = 'M';
    constant.getText(text);
    EXPECT_STREQ(text.text(), "mutable");
    EXPECT_EQ(constant.getLeft(), nullptr);
    EXPECT_EQ(constant.getRight(), nullptr);
}

// Trees far deeper than the stack would hold frames for evaluate, copy and go without recursion.
TEST(CmExpression, DeepTreesEvaluateCopyAndDestroy)
{
    // The shape says on which side the deep subtree hangs, so that work which only avoids
    // recursion on one side would still be caught.
    enum Shape { kLeftDeep, kRightDeep, kZigzag };
    struct Case
    {
        Shape shape;
        bool extended;
    } cases[] = {{kLeftDeep, false}, {kRightDeep, true}, {kZigzag, false}, {kZigzag, true}};
    const int32 depth = 200000;
    for (const Case& c : cases) {
        // Every level adds one more constant 1 to this first one, so a tree of 200000 levels adds
        // up to 200001.
        CmExprNode* tree = new CmExprConstant(CmVariant(1));
        for (int32 i = 0; i < depth; ++i) {
            CmExprOperator* node = c.extended ? new CmExprExtOperator(kExprAdd) : new CmExprOperator(kExprAdd);
            // In the zigzag the deep side changes with every level: left for even i, right for odd
            // i.
            bool deepLeft = c.shape == kLeftDeep || (c.shape == kZigzag && i % 2 == 0);
            node->setLeft(deepLeft ? tree : new CmExprConstant(CmVariant(1)));
            node->setRight(deepLeft ? new CmExprConstant(CmVariant(1)) : tree);
            tree = node;
        }
        EXPECT_EQ(evaluateOf(*tree).toDouble(), double(depth + 1)) << c.shape;
        CmExprNode* copy = tree->clone();
        delete tree;
        EXPECT_EQ(evaluateOf(*copy).toDouble(), double(depth + 1)) << c.shape;
        // The copy keeps each node's kind: an extended node still joins.
        auto top = static_cast<CmExprOperator*>(copy);
        CmExprOperator* join = c.extended ? static_cast<CmExprOperator*>(new CmExprExtOperator(kExprJoin))
                                          : new CmExprOperator(kExprJoin);
        // The last i is 199999, which is odd, so the top of a zigzag tree has its deep child on
        // the right and a plain constant 1 on the left. Only the left-deep case clones a deep
        // subtree here.
        join->setLeft(top->getLeft()->clone());
        join->setRight(new CmExprConstant(CmVariant("x")));
        CmExprNode* joinCopy = join->clone();
        CmVariant joined = evaluateOf(*joinCopy);
        // The join operator tells the two classes apart after copying: an extended node makes a
        // text, a plain one does not know the operator and answers 0.
        if (c.extended)
            EXPECT_EQ(joined.getKind(), kVariantText) << c.shape;
        else
            EXPECT_EQ(joined.getInt(), 0) << c.shape;
        delete joinCopy;
        delete join;
        // Replacing a deep child destroys it without recursion as well.
        top->setLeft(nullptr);
        // Which side is deep depends on the shape, so both are cleared. Deleting the copy then has
        // only the top node left to free.
        top->setRight(nullptr);
        delete copy;
    }
}
