#include "app/commands/GMacroCommand.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessorBase.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroRunBound.h"
#include "core/CmClassRecord.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "core/threads/CmGuard.h"
#include "platform/crashlog/FCrashLog.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/platform/windows/UDesktop.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

CM_REGISTER_CLASS(GMacroCommand, 1);

namespace {

// The state of one outermost run, shared by the macros it runs as steps. A macro started from the idle
// pass between two steps starts a run of its own.
struct MacroRun
{
    // Counted; the action that collects the run's undoable changes.
    GAction* collecting = nullptr;
    // Not counted; named by the first processor that receives an action while the run's steps fire.
    GActionProcessorBase* receiver = nullptr;
    // Macros of the run now in progress, and the steps fired so far.
    int32 depth = 0;
    int32 fired = 0;
};

// Every run in progress, the first started first: a run started from another run's idle pass ends
// before it.
std::vector<std::unique_ptr<MacroRun>> gRuns;
// The run whose step is firing; null between runs and during the idle pass between steps.
MacroRun* gCurrentRun = nullptr;
// The availability questions now in progress.
int32 gQuestionDepth = 0;

// Counts one level of nesting while it lives.
struct MacroNesting
{
    explicit MacroNesting(int32& depth) : depth(depth) { ++depth; }
    ~MacroNesting() { --depth; }
    int32& depth;
};

// Runs that did not end (a fault inside the idle pass) above the given number leave the list.
void dropRunsAbove(size_t count)
{
    while (gRuns.size() > count) {
        if (GAction* collecting = gRuns.back()->collecting)
            collecting->release();
        gRuns.pop_back();
    }
}

// The node of the macro in the bound, added with its steps (and their macros) when missing.
int32 nodeOf(GMacroCommand* macro, GMacroRunBound& bound, std::map<const GMacroCommand*, int32>& nodes,
             std::vector<GMacroCommand*>& pending)
{
    auto found = nodes.find(macro);
    if (found != nodes.end())
        return found->second;
    const int32 node = bound.addNode();
    nodes[macro] = node;
    pending.push_back(macro);
    return node;
}

// The strongly connected components of a graph given by each node's edges (repeats allowed), found
// depth first without recursion: the component of each node.
std::vector<int32> macroComponentsOf(const std::vector<std::vector<int32>>& edges)
{
    const size_t count = edges.size();
    std::vector<int32> order(count, -1);
    std::vector<int32> low(count, 0);
    std::vector<int32> component(count, -1);
    // Reached nodes whose component is not closed yet, and the depth-first path with each node's next edge.
    std::vector<int32> open;
    std::vector<std::pair<int32, size_t>> path;
    int32 reached = 0;
    int32 components = 0;
    for (size_t root = 0; root < count; ++root) {
        if (order[root] >= 0)
            continue;
        order[root] = low[root] = reached++;
        open.push_back(int32(root));
        path.emplace_back(int32(root), 0);
        while (!path.empty()) {
            const int32 node = path.back().first;
            const std::vector<int32>& out = edges[size_t(node)];
            if (path.back().second < out.size()) {
                const int32 to = out[path.back().second++];
                if (order[size_t(to)] < 0) {
                    order[size_t(to)] = low[size_t(to)] = reached++;
                    open.push_back(to);
                    path.emplace_back(to, 0);
                } else if (component[size_t(to)] < 0) {
                    low[size_t(node)] = std::min(low[size_t(node)], order[size_t(to)]);
                }
                continue;
            }
            path.pop_back();
            if (!path.empty()) {
                const size_t parent = size_t(path.back().first);
                low[parent] = std::min(low[parent], low[size_t(node)]);
            }
            if (low[size_t(node)] != order[size_t(node)])
                continue;
            int32 member = -1;
            do {
                member = open.back();
                open.pop_back();
                component[size_t(member)] = components;
            } while (member != node);
            ++components;
        }
    }
    return component;
}

} // namespace

GMacroCommand::GMacroCommand() : GCommand("Macro", "", static_cast<const char*>(nullptr)) {}

GMacroCommand::GMacroCommand(const char* name, const UKeyCode& key) : GCommand("Macro", name, key) {}

GMacroCommand::GMacroCommand(const char* name, const char* title) : GCommand("Macro", name, title) {}

GMacroCommand::GMacroCommand(const GMacroCommand& other) : GCommand(other) {}

GMacroCommand::~GMacroCommand() { steps.removeAll(); }

GAction* GMacroCommand::getCollectingAction() { return gCurrentRun ? gCurrentRun->collecting : nullptr; }

GActionProcessorBase* GMacroCommand::getReceivingProcessor() { return gCurrentRun ? gCurrentRun->receiver : nullptr; }

void GMacroCommand::nameReceivingProcessor(GActionProcessorBase* processor)
{
    if (gCurrentRun && gCurrentRun->collecting && !gCurrentRun->receiver)
        gCurrentRun->receiver = processor;
}

void GMacroCommand::forgetReceivingProcessor(GActionProcessorBase* processor)
{
    for (std::unique_ptr<MacroRun>& run : gRuns)
        if (processor && run->receiver == processor)
            run->receiver = nullptr;
}

bool GMacroCommand::keepsRunBound(GCommand* added) const
{
    // Every registered macro, this one and the macros they run, with the added step.
    GMacroRunBound bound;
    std::map<const GMacroCommand*, int32> nodes;
    std::vector<GMacroCommand*> pending;
    GMacroCommand* self = const_cast<GMacroCommand*>(this);
    const int32 selfNode = nodeOf(self, bound, nodes, pending);
    if (GCommandManager* manager = GCommandManager::getInstance())
        if (GCommandCategory* macros = manager->findCategory("Macro"))
            for (int32 i = 0; i < macros->getCommandCount(); ++i)
                if (GMacroCommand* macro = cmCast<GMacroCommand>(macros->getCommandAt(i)))
                    nodeOf(macro, bound, nodes, pending);
    if (GMacroCommand* inner = cmCast<GMacroCommand>(added))
        bound.addInnerStep(selfNode, nodeOf(inner, bound, nodes, pending));
    else if (added)
        bound.addPlainSteps(selfNode, 1);
    while (!pending.empty()) {
        GMacroCommand* macro = pending.back();
        pending.pop_back();
        const int32 node = nodes[macro];
        for (CmArrayIterator it(&macro->steps); !it.done(); it.next())
            if (GMacroCommand* inner = cmCast<GMacroCommand>(it.current()))
                bound.addInnerStep(node, nodeOf(inner, bound, nodes, pending));
            else
                bound.addPlainSteps(node, 1);
    }
    return bound.holds();
}

bool GMacroCommand::reaches(const GCommand* command) const
{
    // Depth first over the macros among the steps, each visited once.
    std::set<const GMacroCommand*> visited;
    std::vector<const GMacroCommand*> pending(1, this);
    while (!pending.empty()) {
        const GMacroCommand* macro = pending.back();
        pending.pop_back();
        if (!visited.insert(macro).second)
            continue;
        cmCountElementVisits(macro->steps.getCount() + 1);
        for (CmArrayIterator it(&macro->steps); !it.done(); it.next()) {
            GCommand* step = static_cast<GCommand*>(it.current());
            if (step == command)
                return true;
            if (GMacroCommand* inner = cmCast<GMacroCommand>(step))
                pending.push_back(inner);
        }
    }
    return false;
}

bool GMacroCommand::wouldCloseCircle(GCommand* command) const
{
    if (command == this)
        return true;
    GMacroCommand* macro = cmCast<GMacroCommand>(command);
    return macro && macro->reaches(this);
}

GCommand* GMacroCommand::getStepAt(int32 index) const { return static_cast<GCommand*>(steps.at(index)); }

GCommand* GMacroCommand::addStep(const char* category, const char* name, const char* title)
{
    GCommandManager* manager = GCommandManager::getInstance();
    GCommand* command = manager ? manager->addCommand(category, name, title) : nullptr;
    return appendCommand(command) ? command : nullptr;
}

bool GMacroCommand::removeStep(const char* category, const char* name)
{
    GCommandManager* manager = GCommandManager::getInstance();
    GCommand* command = manager ? manager->findCommand(category, name) : nullptr;
    return command && removeCommand(command);
}

bool GMacroCommand::appendCommand(GCommand* command)
{
    return command && !wouldCloseCircle(command) && keepsRunBound(command) && steps.add(command);
}

bool GMacroCommand::appendCheckedCommand(GCommand* command)
{
    return command && !wouldCloseCircle(command) && steps.add(command);
}

void GMacroCommand::appendRestoredSteps(const std::vector<RestoredStep>& restored)
{
    // The macros of the steps and every macro they reach through their present steps or the steps to
    // append, as nodes; their edges are a superset of the steps between macros at any point of the restore.
    std::unordered_map<const GMacroCommand*, int32> nodes;
    std::vector<GMacroCommand*> macros;
    std::vector<std::vector<int32>> edges;
    std::vector<int32> unexplored;
    auto nodeOf = [&](GMacroCommand* macro) {
        auto placed = nodes.emplace(macro, int32(macros.size()));
        if (placed.second) {
            macros.push_back(macro);
            edges.emplace_back();
            unexplored.push_back(placed.first->second);
        }
        return placed.first->second;
    };
    // Per step: the nodes of its macro and of the macro it names (-1 for a plain command).
    std::vector<std::pair<int32, int32>> ends(restored.size(), std::make_pair(-1, -1));
    int64 edgeCount = 0;
    for (size_t i = 0; i < restored.size(); ++i) {
        if (!restored[i].macro || !restored[i].command)
            continue;
        const int32 from = nodeOf(restored[i].macro);
        int32 to = -1;
        if (GMacroCommand* inner = cmCast<GMacroCommand>(restored[i].command)) {
            to = nodeOf(inner);
            edges[size_t(from)].push_back(to);
            ++edgeCount;
        }
        ends[i] = std::make_pair(from, to);
    }
    while (!unexplored.empty()) {
        const int32 node = unexplored.back();
        unexplored.pop_back();
        const CmArray& present = macros[size_t(node)]->steps;
        cmCountElementVisits(present.getCount() + 1);
        for (int32 i = 0; i < present.getCount(); ++i)
            if (GMacroCommand* inner = cmCast<GMacroCommand>(present.at(i))) {
                const int32 to = nodeOf(inner);
                edges[size_t(node)].push_back(to);
                ++edgeCount;
            }
    }
    const std::vector<int32> component = macroComponentsOf(edges);
    cmCountElementVisits(int32(std::min<int64>(int64(macros.size()) + edgeCount, 0x7fffffff)));

    // A step between two components can close no circle at any point: it is kept without a walk. A step
    // inside a component needs the walk from the macro it names, confined to the component (every path
    // back to the step's macro stays inside it). Whether it closes a circle depends on the steps kept
    // before it, and some inputs (a long ring) need walks whose sum grows with the square of the input:
    // these checks share work proportional to the input, and once it is spent the remaining steps inside
    // components are left out, which never closes a circle.
    const int64 budget = 32 * (int64(macros.size()) + edgeCount + int64(restored.size())) + 65536;
    int64 spent = 0;
    bool spentAll = false;
    std::vector<uint32> walked(macros.size(), 0);
    uint32 walk = 0;
    std::vector<int32> pending;
    for (size_t i = 0; i < restored.size(); ++i) {
        GMacroCommand* macro = restored[i].macro;
        GCommand* command = restored[i].command;
        if (!macro || !command || command == macro)
            continue;
        const int32 from = ends[i].first;
        const int32 to = ends[i].second;
        if (to >= 0 && component[size_t(from)] == component[size_t(to)]) {
            if (spentAll)
                continue;
            const int32 within = component[size_t(from)];
            bool closes = false;
            ++walk;
            pending.assign(1, to);
            walked[size_t(to)] = walk;
            while (!pending.empty() && !closes && !spentAll) {
                const CmArray& present = macros[size_t(pending.back())]->steps;
                pending.pop_back();
                const int64 cost = int64(present.getCount()) + 1;
                if (spent + cost > budget) {
                    spentAll = true;
                    break;
                }
                spent += cost;
                cmCountElementVisits(int32(cost));
                for (int32 k = 0; k < present.getCount() && !closes; ++k) {
                    CmObject* step = present.at(k);
                    if (step == macro) {
                        closes = true;
                    } else if (GMacroCommand* inner = cmCast<GMacroCommand>(step)) {
                        auto found = nodes.find(inner);
                        if (found != nodes.end() && component[size_t(found->second)] == within &&
                            walked[size_t(found->second)] != walk) {
                            walked[size_t(found->second)] = walk;
                            pending.push_back(found->second);
                        }
                    }
                }
            }
            if (closes || spentAll)
                continue;
        }
        macro->steps.add(command);
    }
}

bool GMacroCommand::insertCommandAt(int32 index, GCommand* command)
{
    return command && !wouldCloseCircle(command) && keepsRunBound(command) && steps.insertAt(index, command);
}

bool GMacroCommand::removeCommand(GCommand* command)
{
    return command && steps.removeWhere([command](CmObject* step) { return step == command; }) > 0;
}

bool GMacroCommand::removeCommandAt(int32 index) { return steps.removeAt(index); }

void GMacroCommand::retire()
{
    GCommand::retire();
    steps.removeAll();
}

bool GMacroCommand::canExecute(FMessage*)
{
    if (isRetired())
        return false;
    GCommand* first = getStepAt(0);
    if (!first || gQuestionDepth >= kMaxNesting)
        return false;
    MacroNesting nesting(gQuestionDepth);
    return first->canExecute(nullptr);
}

int32 GMacroCommand::execute(int32 packedKey)
{
    UDesktop* desktop = UDesktop::getInstance();
    if ((desktop && desktop->getTopModalWindow()) || steps.isEmpty())
        return 0;
    // A run that nests too deep (a circle through something other than the steps) fails.
    if (gCurrentRun && gCurrentRun->depth >= kMaxNesting)
        return -1;
    CmRef<GMacroCommand> self(this);
    // A macro fired by a step joins that step's run; any other starts a run of its own.
    const bool ownsRun = gCurrentRun == nullptr;
    const size_t runsBefore = gRuns.size();
    if (ownsRun) {
        gRuns.emplace_back(new MacroRun());
        gCurrentRun = gRuns.back().get();
        gCurrentRun->collecting = new GAction(getCategory().text(), getName().text());
        gCurrentRun->collecting->setDescription(getTitle().isEmpty() ? getName().text() : getTitle().text());
    }
    MacroRun* run = gCurrentRun;
    const size_t runLevel = ownsRun ? runsBefore + 1 : gRuns.size();
    // The nesting count ends with the steps, before a run of this call's own is dropped.
    int32 result = 0;
    {
        MacroNesting nesting(run->depth);

        UController* controller = UController::getInstance();
        UWaitCursor busy;
        // A step may change the macro (or remove commands from it): the run goes over the steps as they
        // were, skipping those that have left meanwhile.
        const CmStillListed<GCommand> list(steps);
        const int32 listed = list.count();
        for (int32 i = 0; i < listed; ++i) {
            if (!list.stands(list.at(i)))
                continue;
            // A run that has fired as many commands as any run may fails.
            if (run->fired >= GMacroRunBound::kMaxFiredCommands) {
                result = -1;
                break;
            }
            ++run->fired;
            GCommand* step = list.at(i);
            if (!cmGuarded([step, packedKey, &result] { result = step->execute(packedKey); }, &showCrashMessage))
                result = -1;
            if (result == -1)
                break;
            if (controller && i + 1 < listed) {
                // The idle pass belongs to no run: a macro it fires runs on its own.
                gCurrentRun = nullptr;
                controller->idle(false);
                dropRunsAbove(runLevel);
                gCurrentRun = run;
            }
        }
    }
    if (!ownsRun)
        return result;

    GAction* collected = run->collecting;
    GActionProcessorBase* receiver = run->receiver;
    run->collecting = nullptr;
    dropRunsAbove(runsBefore);
    gCurrentRun = nullptr;
    if (collected->countSubActions(false) > 0) {
        result = 1;
        collected->setUndoable(true);
        if (receiver)
            receiver->addAction(collected);
    }
    collected->release();
    return result;
}
