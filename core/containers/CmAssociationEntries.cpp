#include "core/containers/CmAssociationEntries.h"

void CmAssociationEntries::release(const CmContainer& container, CmAssociation* association)
{
    CmObject* key = association->getKey();
    CmObject* value = association->getValue();
    association->decRef();
    container.releaseElement(key);
    container.releaseElement(value);
}

void CmAssociationEntries::replaceValue(const CmContainer& container, CmAssociation* association,
                                        CmObject* value)
{
    CmObject* old = association->getValue();
    container.retainElement(value);
    association->setValue(value);
    container.releaseElement(old);
}

void CmAssociationEntries::discardClone(CmAssociation* copy)
{
    if (copy->getKey())
        copy->getKey()->decRef();
    if (copy->getValue())
        copy->getValue()->decRef();
    copy->decRef();
}
