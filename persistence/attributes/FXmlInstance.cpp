#include "persistence/attributes/FXmlInstance.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"

#include <new>

namespace {

thread_local FXmlInstance* innermostRestoring = nullptr;
thread_local int32 restoringDepth = 0; // placeholders in the chain from innermostRestoring out
thread_local int32 refusals = 0;

} // namespace

FXmlInstance::FXmlInstance(uint64 id, const char* className, FAttributes* attributes)
    : FXmlObject(id), object(nullptr), attributes(attributes), className(className), outer(nullptr),
      restoring(false), refused(false)
{
}

FXmlInstance::FXmlInstance(const FXmlInstance& other)
    : FXmlObject(other), object(other.object), attributes(other.attributes), className(other.className),
      outer(nullptr), restoring(false), refused(other.refused)
{
    if (object)
        object->incRef();
    if (attributes)
        attributes->incRef();
}

FXmlInstance::~FXmlInstance()
{
    if (attributes)
        attributes->decRef();
    if (object)
        object->decRef();
}

int32 FXmlInstance::countRefusals() { return refusals; }

void FXmlInstance::refuseRestoring()
{
    // Every object being restored holds the refused one.
    ++refusals;
    for (FXmlInstance* i = innermostRestoring; i; i = i->outer)
        i->refused = true;
}

CmObject* FXmlInstance::getObject(const char* expectedClass)
{
    if (restoring) {
        refuseRestoring(); // a link to an object from itself or one of its parts
        return nullptr;
    }
    if (refused)
        return nullptr;
    if (object || !attributes)
        return object && (!expectedClass || object->isTypeOf(expectedClass)) ? object : nullptr;
    if (restoringDepth >= kMaxRestoring) {
        refuseRestoring(); // each restoring calls the next on the stack: a stored chain must not overflow it
        return nullptr;
    }
    CmClassRegistry* registry = CmClassRegistry::instance();
    CmObject* made = expectedClass && registry ? registry->createObjectOfClass(className.text(), expectedClass)
                                               : nullptr;
    if (!made)
        return nullptr; // not what the caller asked for, or nothing to make: nothing is made
    object = made;
    bool restored = false;
    {
        // Undone however the restoring ends, a thrown fault included.
        struct Restoring
        {
            FXmlInstance* self;
            explicit Restoring(FXmlInstance* instance) : self(instance)
            {
                self->restoring = true;
                self->outer = innermostRestoring;
                innermostRestoring = self;
                ++restoringDepth;
            }
            ~Restoring()
            {
                --restoringDepth;
                innermostRestoring = self->outer;
                self->outer = nullptr;
                self->restoring = false;
            }
        } scope(this);
        try {
            restored = made->restoreAttributes(*attributes);
        } catch (const std::bad_alloc&) {
            refuseRestoring(); // an object the process cannot hold fails as a damaged one does
        }
    }
    if (!restored || refused) {
        object = nullptr;
        made->decRef();
        return nullptr;
    }
    FAttributes* stored = attributes;
    attributes = nullptr;
    stored->decRef();
    return object;
}
