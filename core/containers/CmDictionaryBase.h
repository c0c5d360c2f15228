// What the three dictionaries share over their store of associations (a doubly linked list, a B-tree or a
// hash table): no two entries hold equal keys; the dictionary holds one reference to each association (it
// creates those that `insert` stores and takes over those handed to `add`; in mode 2 `add` counts one of
// its own), and the ownership mode applies to keys and values: mode 0 refers to them, mode 1 takes over the
// caller's references, mode 2 counts one of its own; removal releases the association, then the key and
// the value by the mode.
//
// The store finds an association by its key through a probe association (the associations compare their
// keys), counts an association in through its own `add`, and unlinks one without releasing it through
// `unlinkIdentical`; each dictionary empties its store in its own way. The template declares no virtual
// function of its own, so the dictionaries keep the slots of CmContainer.
#pragma once

#include "core/containers/CmAssociation.h"
#include "core/containers/CmAssociationEntries.h"
#include "core/containers/CmContainer.h"

template <class Store>
class CmDictionaryBase : public Store
{
public:
    // Stores an association; false for a non-association, a missing key or a key already present.
    bool add(CmObject* object) override
    {
        CmAssociation* association = cmCast<CmAssociation>(object);
        if (!association || !association->getKey() || findAssociation(association->getKey()))
            return false;
        if (!Store::add(association))
            return false;
        this->retainElement(association->getKey());
        this->retainElement(association->getValue());
        return true;
    }
    bool removeCurrent(CmIterator& iterator) override
    {
        return removeEntry(cmCast<CmAssociation>(iterator.current()));
    }
    // Removes the entry of the key.
    bool remove(const CmObject* key) override { return removeEntry(findAssociation(key)); }
    bool removeAt(int32 index) override { return removeEntry(cmCast<CmAssociation>(this->at(index))); }
    // The stored key equal to the given one (not the value); null when none.
    CmObject* find(const CmObject* key) const override
    {
        CmAssociation* association = findAssociation(key);
        return association ? association->getKey() : nullptr;
    }
    bool contains(const CmObject* key) const override { return findAssociation(key) != nullptr; }
    int32 occurrences(const CmObject* key) const override
    {
        if (!key)
            return 0;
        CmAssociation probe(const_cast<CmObject*>(key), nullptr);
        return Store::occurrences(&probe);
    }

    // False (key and value untouched, still the caller's) when the key is null or present.
    bool insert(CmObject* key, CmObject* value)
    {
        if (!key || findAssociation(key))
            return false;
        CmAssociation* association = new CmAssociation(key, value);
        if (!Store::add(association)) {
            association->decRef();
            return false;
        }
        if (this->ownership == CmContainer::kSharesElements) {
            association->decRef(); // the store counted one of its own
            this->retainElement(key);
            this->retainElement(value);
        }
        return true;
    }
    CmAssociation* findAssociation(const CmObject* key) const
    {
        if (!key)
            return nullptr;
        CmAssociation probe(const_cast<CmObject*>(key), nullptr);
        return static_cast<CmAssociation*>(Store::find(&probe));
    }
    CmObject* lookup(const CmObject* key) const
    {
        CmAssociation* association = findAssociation(key);
        return association ? association->getValue() : nullptr;
    }
    // Releases the old value by the mode and stores the new one, counted by the mode.
    bool replaceValue(const CmObject* key, CmObject* value)
    {
        CmAssociation* association = findAssociation(key);
        if (!association)
            return false;
        CmAssociationEntries::replaceValue(*this, association, value);
        return true;
    }

protected:
    using Store::Store;
    CmDictionaryBase() {}
    CmDictionaryBase(const CmDictionaryBase&) = delete;
    ~CmDictionaryBase() {}

    // Mode 1: a clone of the association (with clones of key and value); else a new entry of the same
    // key and value.
    bool addCopyOf(CmObject* element, const CmContainer&) override
    {
        return CmAssociationEntries::addCopy(*this, element);
    }
    // Unlinks that very association and releases it, its key and its value.
    bool removeEntry(CmAssociation* association)
    {
        if (!association || !this->unlinkIdentical(association))
            return false;
        releaseEntry(association);
        return true;
    }
    void releaseEntry(CmAssociation* association) { CmAssociationEntries::release(*this, association); }
};
