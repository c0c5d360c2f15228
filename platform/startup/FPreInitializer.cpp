/*
 * Runs hooks by ascending key, with the sorting done at registration: the constructor inserts the
 * hook through addSorted, which relies on compare, and runInOrder later only walks the finished
 * list.
 */
#include "platform/startup/FPreInitializer.h"

#include "core/containers/CmLinkedList.h"
#include "platform/startup/FStartupLists.h"

FPreInitializer::FPreInitializer(FHookFunction function, const char* name, int32 order)
: function(function), name(name), order(order)
{
    fstartup_detail::listOf(fstartup_detail::kPreInitializers, true)->addSorted(this);
}

FPreInitializer::FPreInitializer(const FPreInitializer& other)
: CmObject(other), function(other.function), name(other.name), order(other.order)
{
}

int32 FPreInitializer::compare(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FPreInitializer"))
        return CmObject::compare(other);
    int32 otherOrder = static_cast<const FPreInitializer*>(other)->order;
    // Compared instead of subtracted, because the difference of two int32 keys can overflow. Key
    // 10 against 20 gives -1, so 10 runs first.
    return order < otherOrder ? -1 : (order > otherOrder ? 1 : 0);
}

bool runPreInitializers()
{
    return fstartup_detail::runInOrder(fstartup_detail::kPreInitializers, [](CmObject* hook) {
        FHookFunction f = static_cast<FPreInitializer*>(hook)->getFunction();
        return f ? f() : true;
    });
}

void disposePreInitializers() { fstartup_detail::disposeList(fstartup_detail::kPreInitializers); }
