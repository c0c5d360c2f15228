/*
 * Implements a reference-holding list whose interface is a member part working on the owner's
 * vector. Each entry stands for one reference, taken in `add` and given back in `remove` or by the
 * destructor, so an element added twice is held twice.
 */
#include "platform/components/UHostList.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(UHostList, 0);

const FUID UHostList::iid(UHostListInterface::iidWords[0], UHostListInterface::iidWords[1],
                          UHostListInterface::iidWords[2], UHostListInterface::iidWords[3]);

UHostList::~UHostList()
{
    for (FInterface* element : elements)
        element->release();
}

FInterface* UHostList::createHostInstance() { return (new UHostList())->getListInterface(); }

tresult CM_COMCALL UHostList::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (FUID::equal(iidBytes, iid.bytes())) {
        addRef();
        *obj = static_cast<UHostListInterface*>(&listPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

FInterface* UHostList::InterfacePart::at(int32 index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // The pointer is lent without a new reference; with three elements, indices 0 to 2 are valid
    // and 3 gives null.
    return owner->elements[size_t(index)];
}

tresult UHostList::InterfacePart::add(FInterface* element)
{
    if (!element)
        return kInvalidArgument;
    element->addRef();
    owner->elements.push_back(element);
    return kResultOk;
}

void UHostList::InterfacePart::remove(FInterface* element)
{
    for (auto it = owner->elements.begin(); it != owner->elements.end(); ++it)
        if (*it == element) {
            // The entry leaves the vector before the release, which may destroy the element and
            // run code that uses this list. Erasing also invalidates the iterator, hence the
            // return; a second entry of the same element stays.
            owner->elements.erase(it);
            element->release();
            return;
        }
}
