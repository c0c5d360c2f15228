// An order for the standard ordered containers that counts each comparison as a node step (cmNodeSteps):
// an index kept in one shows the work of its lookups beside the walks of linked lists.
#pragma once

#include "core/containers/CmNodeSteps.h"

template <class T> struct CmCountedLess
{
    bool operator()(const T& a, const T& b) const
    {
        cmCountNodeSteps(1);
        return a < b;
    }
};
