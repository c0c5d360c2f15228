#include "core/CmExpression.h"

#include "core/CmCString.h"
#include "platform/text/CmRegularExpression.h"

#include <cstring>

namespace cmexpression_detail {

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
    delete left;
    delete right;
}

void CmExprOperator::setLeft(CmExprNode* node)
{
    if (node != left) {
        delete left;
        left = node;
    }
}

void CmExprOperator::setRight(CmExprNode* node)
{
    if (node != right) {
        delete right;
        right = node;
    }
}

void CmExprOperator::cloneChildrenInto(CmExprOperator& copy) const
{
    copy.left = left ? left->clone() : nullptr;
    copy.right = right ? right->clone() : nullptr;
}

CmExprNode* CmExprOperator::clone() const
{
    CmExprOperator* copy = new CmExprOperator(operatorIndex);
    cloneChildrenInto(*copy);
    return copy;
}

void CmExprOperator::getText(CmCString& out) const
{
    out.assign(operatorIndex >= 1 && operatorIndex <= 10 ? cmexprd::kOperatorTexts[operatorIndex] : "", -1);
}

void CmExprOperator::evaluate(CmVariant* result, void* context)
{
    if (!result)
        return;
    *result = CmVariant(0);
    if (operatorIndex <= 0 || operatorIndex > 10 || !left || !right)
        return;
    CmVariant a, b;
    right->evaluate(&b, context);
    left->evaluate(&a, context);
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
        double divisor = b.toDouble();
        *result = CmVariant(divisor == 0.0 ? 0.0 : a.toDouble() / divisor);
        break;
    }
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
    case kExprAnd:
        *result = CmVariant(a.toInt64() != 0 && b.toInt64() != 0 ? 1 : 0);
        break;
    case kExprOr:
        *result = CmVariant(a.toInt64() != 0 || b.toInt64() != 0 ? 1 : 0);
        break;
    }
}

//------------------------------------------------------------------------------------------------------------
// Extended operator
//------------------------------------------------------------------------------------------------------------

CmExprExtOperator::CmExprExtOperator(const CmVariant& a, int32 operatorIndex, const CmVariant& b)
    : CmExprOperator(operatorIndex)
{
    left = new CmExprConstant(a);
    right = new CmExprConstant(b);
}

CmExprNode* CmExprExtOperator::clone() const
{
    // A copy keeps the extended operators.
    CmExprExtOperator* copy = new CmExprExtOperator(operatorIndex);
    cloneChildrenInto(*copy);
    return copy;
}

void CmExprExtOperator::evaluate(CmVariant* result, void* context)
{
    if (!result)
        return;
    result->clear();
    if (operatorIndex == 0 || !left || !right)
        return;
    if (operatorIndex == kExprMatch) {
        CmVariant b, a;
        right->evaluate(&b, context);
        CmRegularExpression expression(cmexprd::textOf(b), false);
        left->evaluate(&a, context);
        *result = CmVariant(expression.match(cmexprd::textOf(a)) ? 1 : 0);
    } else if (operatorIndex == kExprJoin) {
        CmVariant a, b;
        left->evaluate(&a, context);
        right->evaluate(&b, context);
        CmCString aText, bText;
        a.toString(aText);
        b.toString(bText);
        aText.append(bText, -1);
        result->setString(aText.text(), true);
    } else {
        CmExprOperator::evaluate(result, context);
    }
}
