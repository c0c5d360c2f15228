// Expression trees over variants: constant leaves and binary operator nodes (arithmetic, comparison,
// logic, wildcard match, text join) that evaluate, copy themselves, print their operators and take
// visitors. Nodes are plain heap objects; an operator node owns its children. Operator nodes evaluate,
// copy and destroy their trees without recursion, so that a tree of any depth fits the stack.
#pragma once

#include "core/CmVariant.h"

class CmCString;
class CmExprConstant;
class CmExprOperator;

enum CmExprOperatorIndex : int32 {
    kExprNone = 0,
    kExprAdd = 1,
    kExprSubtract = 2,
    kExprMultiply = 3,
    kExprDivide = 4,
    kExprGreater = 5,
    kExprLess = 6,
    kExprEqual = 7,
    kExprNotEqual = 8,
    kExprAnd = 9,
    kExprOr = 10,
    kExprMatch = 11, // extended operators only
    kExprJoin = 12   // extended operators only
};

// The index of an operator text ("+" .. "||", "=~", "."); 0 for anything else.
int32 exprOperatorIndex(const char* text);

class CmExprVisitor
{
public:
    virtual ~CmExprVisitor() {}
    virtual void visitConstant(CmExprConstant* node) = 0;
    virtual void visitOperator(CmExprOperator* node) = 0;
};

class CmExprNode
{
public:
    virtual ~CmExprNode() {}
    // The node's value into `result`; `context` goes unchanged to the children.
    virtual void evaluate(CmVariant* result, void* context) = 0;
    virtual void getText(CmCString& out) const = 0;
    // A deep copy.
    virtual CmExprNode* clone() const = 0;
    virtual void accept(CmExprVisitor& visitor) = 0;
    virtual CmExprNode* getLeft() const { return nullptr; }
    virtual CmExprNode* getRight() const { return nullptr; }
    // The node as an operator node; null for a leaf.
    virtual CmExprOperator* asOperator() { return nullptr; }
};

class CmExprConstant : public CmExprNode
{
public:
    // Holds a deep copy of the value.
    explicit CmExprConstant(const CmVariant& value) : value(value) {}

    void evaluate(CmVariant* result, void* context) override;
    // The value's text when it is a text; otherwise the empty text.
    void getText(CmCString& out) const override;
    CmExprNode* clone() const override { return new CmExprConstant(value); }
    void accept(CmExprVisitor& visitor) override { visitor.visitConstant(this); }

    const CmVariant& getValue() const { return value; }

private:
    CmVariant value;
};

// Operators 1-10; any other index evaluates to the integer 0. Subclasses add operators through the
// protected operations below, which the one evaluation of a tree asks node by node.
class CmExprOperator : public CmExprNode
{
public:
    explicit CmExprOperator(int32 operatorIndex) : operatorIndex(operatorIndex), left(nullptr), right(nullptr) {}
    ~CmExprOperator();

    // Evaluates the whole tree below with a work list of its own.
    void evaluate(CmVariant* result, void* context) override;
    // The operator's text for indexes 1-10; the empty text otherwise.
    void getText(CmCString& out) const override;
    // A deep copy, each operator node of its own kind, made with a work list of its own.
    CmExprNode* clone() const override;
    void accept(CmExprVisitor& visitor) override { visitor.visitOperator(this); }
    CmExprNode* getLeft() const override { return left; }
    CmExprNode* getRight() const override { return right; }
    CmExprOperator* asOperator() override { return this; }

    int32 getOperatorIndex() const { return operatorIndex; }
    // Takes over the child; a previous child is destroyed.
    void setLeft(CmExprNode* node);
    void setRight(CmExprNode* node);

protected:
    CmExprOperator(const CmExprOperator&) = delete;
    CmExprOperator& operator=(const CmExprOperator&) = delete;

    // Whether the node evaluates its children (both are there and the operator is known); when not, the
    // result is `setEmptyResult`'s.
    virtual bool evaluatesChildren() const;
    virtual void setEmptyResult(CmVariant* result) const;
    // Whether the left child is evaluated first (else the right one).
    virtual bool evaluatesLeftFirst() const { return false; }
    // The result from the children's values.
    virtual void combine(const CmVariant& a, const CmVariant& b, CmVariant* result) const;
    // A new node of the same kind and operator, without children.
    virtual CmExprOperator* copyOperator() const;

    // Destroys a tree without recursion (rotating operator nodes into a right-hand chain).
    static void destroyTree(CmExprNode* node);

    int32 operatorIndex;
    CmExprNode* left;
    CmExprNode* right;
};

// Adds the wildcard match (11) and the text join (12) to the operators.
class CmExprExtOperator : public CmExprOperator
{
public:
    explicit CmExprExtOperator(int32 operatorIndex) : CmExprOperator(operatorIndex) {}
    // With two new constant leaves holding copies of a and b.
    CmExprExtOperator(const CmVariant& a, int32 operatorIndex, const CmVariant& b);

    static CmExprExtOperator* create(int32 operatorIndex) { return new CmExprExtOperator(operatorIndex); }

protected:
    bool evaluatesChildren() const override;
    void setEmptyResult(CmVariant* result) const override;
    bool evaluatesLeftFirst() const override { return operatorIndex == kExprJoin; }
    void combine(const CmVariant& a, const CmVariant& b, CmVariant* result) const override;
    CmExprOperator* copyOperator() const override { return new CmExprExtOperator(operatorIndex); }
};
