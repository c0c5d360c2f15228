/*
 * Evaluates, copies and destroys expression trees whose inner nodes are binary operators and whose
 * leaves yield variants. An operator's evaluate asks each operator node whether its children
 * count, then either sets an empty result or gathers both child values and hands them to combine.
 * The extended operator changes only those decisions and adds pattern matching and text joining,
 * while the traversal stays in the base class. Evaluation, cloning and destruction loop over
 * operator nodes instead of recursing, so a deeply nested expression does not exhaust the call
 * stack.
 */
#include "core/CmExpression.h"

#include "core/CmCString.h"
#include "platform/text/CmRegularExpression.h"

#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace cmexpression_detail {

// The position in this table is the operator's index, so the order must not change: "==" is found
// at 7. The search starts at 1, which makes the empty text no operator.
const char* const kOperatorTexts[13] = {"", "+", "-", "*", "/", ">", "<", "==", "!=", "&&", "||", "=~", "."};

// The text of a text value with a pointer; the empty text for everything else.
const char* textOf(const CmVariant& value)
{
    return (value.getKind() == kVariantText && value.getText()) ? value.getText() : "";
}

} // namespace cmexpression_detail

namespace cmexprd = cmexpression_detail;

int32 exprOperatorIndex(const char* text)
{
    if (text)
        for (int32 i = 1; i <= 12; i++)
            if (std::strcmp(text, cmexprd::kOperatorTexts[i]) == 0)
                return i;
    return kExprNone;
}

//------------------------------------------------------------------------------------------------------------
// Constant
//------------------------------------------------------------------------------------------------------------

void CmExprConstant::evaluate(CmVariant* result, void*)
{
    if (result)
        result->assign(value);
}

// Only a text constant shows its value here; a number, for example, gives the empty text.
void CmExprConstant::getText(CmCString& out) const
{
    if (value.getKind() == kVariantText)
        out.assign(value.getText(), -1);
    else
        out.assign("", -1);
}

//------------------------------------------------------------------------------------------------------------
// Operator
//------------------------------------------------------------------------------------------------------------

CmExprOperator::~CmExprOperator()
{
    destroyTree(left);
    destroyTree(right);
}

// For (a + b) + c, the inner node is rotated above the outer one, which takes b as its left child.
// Then a and the inner node are deleted, then b and the outer node, and c goes last as a plain
// leaf.
void CmExprOperator::destroyTree(CmExprNode* node)
{
    CmExprOperator* top = node ? node->asOperator() : nullptr;
    if (!top) {
        delete node;
        return;
    }
    // Each left operator child is rotated up until the top has none; then the top goes and its right
    // subtree (the rest of the tree) follows. Every node deleted has no children left.
    while (top) {
        CmExprOperator* leftOperator = top->left ? top->left->asOperator() : nullptr;
        if (leftOperator) {
            top->left = leftOperator->right;
            leftOperator->right = top;
            top = leftOperator;
            continue;
        }
        delete top->left;
        CmExprNode* rest = top->right;
        // The destructor calls destroyTree on both children, so they are detached first; otherwise
        // it would delete the left child twice and take the rest of the tree along.
        top->left = top->right = nullptr;
        delete top;
        top = rest ? rest->asOperator() : nullptr;
        if (!top)
            delete rest;
    }
}

// The operator owns its children: the old subtree is destroyed and the new node taken over.
// Setting the current child again changes nothing, but a node from deeper inside the old subtree
// would be destroyed with it.
void CmExprOperator::setLeft(CmExprNode* node)
{
    if (node != left) {
        destroyTree(left);
        left = node;
    }
}

void CmExprOperator::setRight(CmExprNode* node)
{
    if (node != right) {
        destroyTree(right);
        right = node;
    }
}

CmExprOperator* CmExprOperator::copyOperator() const { return new CmExprOperator(operatorIndex); }

// Each operator copy is linked into its parent's copy before its own children are filled in, so
// the order in which pending pairs are handled does not matter. Leaves clone themselves at once.
CmExprNode* CmExprOperator::clone() const
{
    // Pairs of an operator node and its copy whose children are still to be copied.
    std::vector<std::pair<const CmExprOperator*, CmExprOperator*>> pending;
    CmExprOperator* root = copyOperator();
    pending.emplace_back(this, root);
    while (!pending.empty()) {
        const CmExprOperator* source = pending.back().first;
        CmExprOperator* copy = pending.back().second;
        pending.pop_back();
        CmExprNode* const sourceChildren[2] = {source->left, source->right};
        CmExprNode** const copyChildren[2] = {&copy->left, &copy->right};
        for (int32 i = 0; i < 2; ++i) {
            CmExprNode* child = sourceChildren[i];
            if (!child)
                continue;
            if (CmExprOperator* childOperator = child->asOperator()) {
                CmExprOperator* childCopy = childOperator->copyOperator();
                *copyChildren[i] = childCopy;
                pending.emplace_back(childOperator, childCopy);
            } else {
                *copyChildren[i] = child->clone();
            }
        }
    }
    return root;
}

void CmExprOperator::getText(CmCString& out) const
{
    out.assign(operatorIndex >= 1 && operatorIndex <= 10 ? cmexprd::kOperatorTexts[operatorIndex] : "", -1);
}

bool CmExprOperator::evaluatesChildren() const { return operatorIndex >= 1 && operatorIndex <= 10 && left && right; }

void CmExprOperator::setEmptyResult(CmVariant* result) const { *result = CmVariant(0); }

void CmExprOperator::evaluate(CmVariant* result, void* context)
{
    if (!result)
        return;
    // One frame per operator node under evaluation: where its result goes, the values of its children
    // (a: left, b: right) and how many of them are done.
    struct Frame
    {
        CmExprOperator* node;
        CmVariant* result;
        int32 done;
        CmVariant a, b;
    };
    // For 1 + 2 * 3 the root's frame stores 1 in a, then pushes a frame for the product whose
    // result points at the root's b. That frame writes 6 there and is popped, and the root
    // combines 1 and 6 into 7.
    std::deque<Frame> frames; // references to frames stay valid while others are pushed and popped
    frames.push_back(Frame{this, result, 0, CmVariant(), CmVariant()});
    while (!frames.empty()) {
        Frame& frame = frames.back();
        CmExprOperator* node = frame.node;
        // Asked only before the first child, so a node without usable operands evaluates neither
        // side.
        if (frame.done == 0 && !node->evaluatesChildren()) {
            node->setEmptyResult(frame.result);
            frames.pop_back();
            continue;
        }
        if (frame.done == 2) {
            node->combine(frame.a, frame.b, frame.result);
            frames.pop_back();
            continue;
        }
        // With left first, done 0 picks the left child and done 1 the right; otherwise both
        // comparisons flip and the right comes first. The value still lands in a or b by side, so
        // the order never swaps the operands.
        bool leftNow = node->evaluatesLeftFirst() == (frame.done == 0);
        CmExprNode* child = leftNow ? node->left : node->right;
        CmVariant* target = leftNow ? &frame.a : &frame.b;
        ++frame.done;
        if (CmExprOperator* childOperator = child->asOperator())
            frames.push_back(Frame{childOperator, target, 0, CmVariant(), CmVariant()});
        else
            child->evaluate(target, context);
    }
}

void CmExprOperator::combine(const CmVariant& a, const CmVariant& b, CmVariant* result) const
{
    switch (operatorIndex) {
    case kExprAdd:
        *result = CmVariant(a.toDouble() + b.toDouble());
        break;
    case kExprSubtract:
        *result = CmVariant(a.toDouble() - b.toDouble());
        break;
    case kExprMultiply:
        *result = CmVariant(a.toDouble() * b.toDouble());
        break;
    case kExprDivide: {
        // Division by zero gives 0 instead of an infinity or NaN, so 5 / 0 is 0.
        double divisor = b.toDouble();
        *result = CmVariant(divisor == 0.0 ? 0.0 : a.toDouble() / divisor);
        break;
    }
    // Only an answer of exactly 1 counts as greater, and below only -1 as less; any other answer
    // makes both comparisons 0.
    case kExprGreater:
        *result = CmVariant(a.compareValue(b) == 1 ? 1 : 0);
        break;
    case kExprLess:
        *result = CmVariant(a.compareValue(b) == -1 ? 1 : 0);
        break;
    case kExprEqual:
        *result = CmVariant(a.equalsValue(b) ? 1 : 0);
        break;
    case kExprNotEqual:
        *result = CmVariant(a.equalsValue(b) ? 0 : 1);
        break;
    // Both operands have been evaluated by now, so a 0 on the left does not keep the right side
    // from running.
    case kExprAnd:
        *result = CmVariant(a.toInt64() != 0 && b.toInt64() != 0 ? 1 : 0);
        break;
    case kExprOr:
        *result = CmVariant(a.toInt64() != 0 || b.toInt64() != 0 ? 1 : 0);
        break;
    default:
        *result = CmVariant(0);
        break;
    }
}

//------------------------------------------------------------------------------------------------------------
// Extended operator
//------------------------------------------------------------------------------------------------------------

CmExprExtOperator::CmExprExtOperator(const CmVariant& a, int32 operatorIndex, const CmVariant& b)
    : CmExprOperator(operatorIndex)
{
    // The values are wrapped in constant nodes that this operator owns, and the base destructor
    // frees them.
    left = new CmExprConstant(a);
    right = new CmExprConstant(b);
}

bool CmExprExtOperator::evaluatesChildren() const
{
    return (operatorIndex == kExprMatch || operatorIndex == kExprJoin) ? left && right
                                                                       : CmExprOperator::evaluatesChildren();
}

void CmExprExtOperator::setEmptyResult(CmVariant* result) const
{
    // A missing operator or operand gives a cleared variant, whereas an unsupported index with
    // both operands present gives the number 0.
    if (operatorIndex == 0 || !left || !right)
        result->clear();
    else
        CmExprOperator::setEmptyResult(result);
}

void CmExprExtOperator::combine(const CmVariant& a, const CmVariant& b, CmVariant* result) const
{
    // The right operand is the pattern and the left the text searched. Neither is converted, so a
    // number on either side counts as the empty text.
    if (operatorIndex == kExprMatch) {
        CmRegularExpression expression(cmexprd::textOf(b), false);
        *result = CmVariant(expression.match(cmexprd::textOf(a)) ? 1 : 0);
    } else if (operatorIndex == kExprJoin) {
        // Joining, unlike matching, converts both operands to text first; "ab" and "cd" give
        // "abcd".
        CmCString aText, bText;
        a.toString(aText);
        b.toString(bText);
        aText.append(bText, -1);
        result->clear();
        result->setString(aText.text(), true);
    } else {
        CmExprOperator::combine(a, b, result);
    }
}
