// Doubly linked list of plain values; walked by the chain's iterator, which steps back through `previous`.
#pragma once

#include "core/containers/CmTChainList.h"

template <class T> struct CmTListNode
{
    CmTListNode* next;
    T value;
    CmTListNode* previous;
};

template <class T, class Traits = CmTTraits<T>> class CmTList : public CmTChainList<T, Traits, CmTListNode<T>>
{
public:
    typedef CmTContainer<T, Traits> Base;
    typedef CmTListNode<T> Node;

    CmTList() {}

    Base* create() const override { return new CmTList(); }

protected:
    CmTList(const CmTList&) = delete;
};
