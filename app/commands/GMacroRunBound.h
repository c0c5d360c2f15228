// The bound of what one macro run may fire: the commands a run of each macro of a set would fire, for
// macros given as nodes with their plain steps and the nodes they run. Every step counts once, a step
// that is a macro also with what it fires; a step that would close a circle counts once.
#pragma once

#include "core/CmTypes.h"

#include <vector>

class GMacroRunBound
{
public:
    // The most commands one run may fire, nested runs included.
    enum : int32 { kMaxFiredCommands = 100000 };

    // A new node without steps; its index.
    int32 addNode();
    void addPlainSteps(int32 node, int64 count);
    void addInnerStep(int32 node, int32 inner);
    // The most any node's run fires, at most kMaxFiredCommands + 1.
    int64 mostFired() const;
    bool holds() const { return mostFired() <= kMaxFiredCommands; }

private:
    struct Node
    {
        int64 plain = 0;
        std::vector<int32> inner;
    };
    std::vector<Node> nodes;
};
