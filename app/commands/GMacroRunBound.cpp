/*
 * Computes how many commands the largest run in a graph of macros would fire. Both ends of a link
 * must exist before addInnerStep, which ignores unknown indices; mostFired then walks the graph
 * without changing it.
 */
#include "app/commands/GMacroRunBound.h"

#include <algorithm>

namespace {

// One above the bound is enough to show that it is exceeded, and clamping there keeps deeply
// nested macros from overflowing the sum.
const int64 kCap = int64(GMacroRunBound::kMaxFiredCommands) + 1;

int64 capped(int64 count) { return std::min(count, kCap); }

} // namespace

int32 GMacroRunBound::addNode()
{
    nodes.emplace_back();
    return int32(nodes.size()) - 1;
}

void GMacroRunBound::addPlainSteps(int32 node, int64 count)
{
    if (node >= 0 && node < int32(nodes.size()) && count > 0)
        nodes[size_t(node)].plain = capped(nodes[size_t(node)].plain + count);
}

void GMacroRunBound::addInnerStep(int32 node, int32 inner)
{
    if (node >= 0 && node < int32(nodes.size()) && inner >= 0 && inner < int32(nodes.size()))
        nodes[size_t(node)].inner.push_back(inner);
}

int64 GMacroRunBound::mostFired() const
{
    // Depth first without recursion; each node is counted once.
    enum : uint8 { kUnseen, kOpen, kDone };
    std::vector<uint8> state(nodes.size(), kUnseen);
    std::vector<int64> fired(nodes.size(), 0);
    int64 most = 0;
    for (size_t root = 0; root < nodes.size(); ++root) {
        if (state[root] != kUnseen)
            continue;
        std::vector<size_t> pending(1, root);
        while (!pending.empty()) {
            const size_t node = pending.back();
            // The first visit leaves the node on the stack beneath its unseen inner nodes, so they
            // are counted before it.
            if (state[node] == kUnseen) {
                state[node] = kOpen;
                for (int32 inner : nodes[node].inner)
                    if (state[size_t(inner)] == kUnseen)
                        pending.push_back(size_t(inner));
                continue;
            }
            pending.pop_back();
            // A node pushed by two parents comes up again after it was counted.
            if (state[node] == kDone)
                continue;
            int64 count = nodes[node].plain;
            // With 2 plain steps and an inner node of 3 listed twice: 2 + 4 + 4 = 10. An inner
            // node still open closes a circle and adds just 1.
            for (int32 inner : nodes[node].inner)
                count = capped(count + 1 + (state[size_t(inner)] == kDone ? fired[size_t(inner)] : 0));
            fired[node] = count;
            state[node] = kDone;
            most = std::max(most, count);
        }
    }
    return most;
}
