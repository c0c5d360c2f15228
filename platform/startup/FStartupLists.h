// The process-wide hook lists of the start-up hooks, made by the first hook of their kind. The lists
// only refer to the hooks, which are static and never released by them.
#pragma once

#include "core/CmTypes.h"

class CmLinkedList;
class CmObject;

namespace fstartup_detail {

enum HookKind : int32 { kPreInitializers = 0, kInitializers, kPostInitializers, kTerminators, kHookKinds };

// The list of a kind; made on request when there is none.
CmLinkedList* listOf(HookKind kind, bool make);
// Hands the list over to the caller (who deletes it); the kind has no list afterwards.
CmLinkedList* takeList(HookKind kind);
void disposeList(HookKind kind);
// Gives the kind the list (null: none) and hands back the one it had, which the caller then owns.
CmLinkedList* exchangeList(HookKind kind, CmLinkedList* list);

// Runs the hooks of a list in order until one answers false, deletes the list and answers the last
// answer (true without a list).
bool runInOrder(HookKind kind, bool (*call)(CmObject* hook));

} // namespace fstartup_detail
