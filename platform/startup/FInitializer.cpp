/*
 * Runs start-up hooks so that each follows its prerequisite, without sorting them beforehand.
 * FInitializer objects append themselves to a shared list on construction; runInitializers takes
 * that list and walks it in passes, noting finished hooks in done and postponed ones in pending,
 * which becomes the next pass's list. A separate flag tells runTerminators whether a run was ever
 * begun.
 */
#include "platform/startup/FInitializer.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmLinkedList.h"
#include "platform/startup/FStartupLists.h"

#include <cstring>

CM_REGISTER_CLASS(FInitializer, 0);

namespace finitializer_detail {

bool& initializersRun()
{
    static bool run = false;
    return run;
}

bool isDone(const CmLinkedList& done, const char* name)
{
    bool found = false;
    CmIterator* it = done.newIterator();
    while (!found && !it->done()) {
        // Names are compared by their text, so equal literals from different files match; a hook
        // without a name satisfies no prerequisite.
        const char* doneName = static_cast<FInitializer*>(it->next())->getName();
        found = doneName && std::strcmp(doneName, name) == 0;
    }
    delete it;
    return found;
}

} // namespace finitializer_detail

FInitializer::FInitializer() : name(nullptr), prerequisite(nullptr), function(nullptr) {}

FInitializer::FInitializer(FHookFunction function, const char* name, const char* prerequisite)
: name(name), prerequisite(prerequisite), function(function)
{
    fstartup_detail::listOf(fstartup_detail::kInitializers, true)->append(this);
}

FInitializer::FInitializer(const FInitializer& other)
: CmObject(other), name(other.name), prerequisite(other.prerequisite), function(other.function)
{
}

bool runInitializers()
{
    namespace d = finitializer_detail;
    // Set before the list is looked at, so a run without hooks or one that fails still counts for
    // haveInitializersRun.
    d::initializersRun() = true;
    CmLinkedList* list = fstartup_detail::takeList(fstartup_detail::kInitializers);
    if (!list)
        return true;

    CmLinkedList done, pending;
    bool force = false;
    bool result = true;
    while (result) {
        bool progress = false;
        CmIterator* it = list->newIterator();
        while (result && !it->done()) {
            FInitializer* hook = static_cast<FInitializer*>(it->next());
            // With A needing B, registered as A then B, the first pass postpones A and runs B, and
            // the second runs A.
            if (hook->getPrerequisite() && !force && !d::isDone(done, hook->getPrerequisite())) {
                pending.append(hook);
                continue;
            }
            FHookFunction f = hook->getFunction();
            // A hook without function counts as done and can still be another's prerequisite.
            if (f && !f()) {
                result = false;
                break;
            }
            done.append(hook);
            progress = true;
        }
        delete it;
        if (!result || pending.isEmpty())
            break;
        // With B needing A and A needing an unknown name, registered as B then A, the first pass
        // runs neither. The forced pass goes by list order alone, so B then runs before A.
        if (!progress) {
            // Nothing could run: the next pass runs the same hooks without their prerequisites.
            force = true;
            // The list still holds these hooks. Left in pending, they would become the list of one
            // more pass and run twice.
            pending.removeAll();
            continue;
        }
        list->removeAll();
        list->appendAll(pending);
        pending.removeAll();
    }
    delete list;
    return result;
}

void disposeInitializers() { fstartup_detail::disposeList(fstartup_detail::kInitializers); }

bool haveInitializersRun() { return finitializer_detail::initializersRun(); }

void clearInitializersRun() { finitializer_detail::initializersRun() = false; }
