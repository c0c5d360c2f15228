// Singly linked list of plain values. Steps back and removal at the tail walk from the head.
#pragma once

#include "core/containers/CmTChainList.h"

template <class T> struct CmTSListNode
{
    CmTSListNode* next;
    T value;
};

template <class T, class Traits = CmTTraits<T>> class CmTSList : public CmTChainList<T, Traits, CmTSListNode<T>>
{
public:
    typedef CmTContainer<T, Traits> Base;
    typedef CmTSListNode<T> Node;

    CmTSList() {}
    // A copy of any template container of this element type, in its iteration order.
    template <class OtherTraits> explicit CmTSList(const CmTContainer<T, OtherTraits>& other)
    {
        this->addAll(other);
    }
    CmTSList(const CmTSList& other) : CmTChainList<T, Traits, Node>(other) { this->addAll(other); }

    Base* create() const override { return new CmTSList(); }
};
