// The reference rules the dictionaries share for their associations: how an entry's key and value are
// counted in and out under the container's ownership mode, and how a copy of a source entry is added.
#pragma once

#include "core/containers/CmAssociation.h"
#include "core/containers/CmContainer.h"

struct CmAssociationEntries
{
    // Releases an entry already taken out of the container: the association, then its key and value as
    // the mode says (after the association, whose destruction may still look at them).
    static void release(const CmContainer& container, CmAssociation* association);

    // Gives an entry a new value, counting the new one in before the old one out (the same object may be
    // both).
    static void replaceValue(const CmContainer& container, CmAssociation* association, CmObject* value);

    // What `addCopyOf` inserts for one source association: in mode 1 a clone (released again, with the
    // key and value clones it made, when the dictionary refuses it), else the source's key and value.
    template <class Dictionary>
    static bool addCopy(Dictionary& dictionary, CmObject* element)
    {
        CmAssociation* source = cmCast<CmAssociation>(element);
        if (!source)
            return false;
        if (dictionary.getOwnership() != CmContainer::kOwnsElements)
            return dictionary.insert(source->getKey(), source->getValue());
        CmAssociation* copy = static_cast<CmAssociation*>(source->clone());
        if (dictionary.add(copy))
            return true;
        discardClone(copy);
        return false;
    }

private:
    static void discardClone(CmAssociation* copy);
};
