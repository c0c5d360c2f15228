/*
 * Runs the shut-down hooks in the order they registered. Unlike runInOrder, its loop goes on after
 * a false answer, and it first asks haveInitializersRun, so the hooks are skipped when
 * runInitializers was never called.
 */
#include "platform/startup/FTerminator.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmLinkedList.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FStartupLists.h"

CM_REGISTER_CLASS(FTerminator, 0);

FTerminator::FTerminator() : name(nullptr), function(nullptr) {}

FTerminator::FTerminator(FHookFunction function, const char* name) : name(name), function(function)
{
    fstartup_detail::listOf(fstartup_detail::kTerminators, true)->append(this);
}

FTerminator::FTerminator(const FTerminator& other) : CmObject(other), name(other.name), function(other.function) {}

bool runTerminators()
{
    CmLinkedList* list = fstartup_detail::takeList(fstartup_detail::kTerminators);
    if (!list)
        return true;
    bool result = false;
    if (haveInitializersRun()) {
        result = true;
        CmIterator* it = list->newIterator();
        while (!it->done()) {
            FHookFunction f = static_cast<FTerminator*>(it->next())->getFunction();
            // Overwritten by each hook: answers of false then true give true, and true then false
            // give false.
            result = f ? f() : true;
        }
        delete it;
    }
    // Deleted even when no hook ran, so a later call finds no list and answers true.
    delete list;
    return result;
}

void disposeTerminators() { fstartup_detail::disposeList(fstartup_detail::kTerminators); }
