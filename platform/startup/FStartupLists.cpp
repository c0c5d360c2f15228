/*
 * Keeps one list slot per hook kind. Registering hooks fill a slot through listOf, and taking a
 * list empties it, so the code that runs the hooks owns a list that registration no longer
 * reaches.
 */
#include "platform/startup/FStartupLists.h"

#include "core/containers/CmLinkedList.h"

namespace fstartup_detail {

namespace {

CmLinkedList** lists()
{
    // Local to the function, so the table is ready when static hooks in other files register,
    // whatever order those files are initialised in.
    static CmLinkedList* all[kHookKinds] = {};
    return all;
}

} // namespace

CmLinkedList* listOf(HookKind kind, bool make)
{
    CmLinkedList*& list = lists()[kind];
    if (!list && make)
        list = new CmLinkedList();  // ownership 0: the hooks are not released by the list
    return list;
}

CmLinkedList* takeList(HookKind kind)
{
    CmLinkedList* list = lists()[kind];
    lists()[kind] = nullptr;
    return list;
}

void disposeList(HookKind kind) { delete takeList(kind); }

CmLinkedList* exchangeList(HookKind kind, CmLinkedList* list)
{
    CmLinkedList* previous = lists()[kind];
    lists()[kind] = list;
    return previous;
}

bool runInOrder(HookKind kind, bool (*call)(CmObject* hook))
{
    // Detached before the first call: a hook registered by a running hook goes into a new list,
    // not the one being walked.
    CmLinkedList* list = takeList(kind);
    if (!list)
        return true;
    bool result = true;
    CmIterator* it = list->newIterator();
    while (result && !it->done())
        result = call(it->next());
    delete it;
    delete list;
    return result;
}

} // namespace fstartup_detail
