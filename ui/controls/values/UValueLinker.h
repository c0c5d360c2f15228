// Makes linked values follow a master value: each change of the master gives every linked value the
// master's relative position, as a user edit (each tells its own target). The linker watches the master
// without a reference and refers to the linked values without owning them; it watches them too, so that a
// linked value that ends leaves the list. The list keeps an index beside it: adding a value and a value
// leaving cost the same whatever the number of linked values.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmIndexedList.h"

class UValue;

class UValueLinker : public CmObject
{
    CM_CLASS_UNREGISTERED (UValueLinker, CmObject)
public:
    UValueLinker();
    // The same master (watched by the copy too) and the same linked values.
    UValueLinker(const UValueLinker& other);
    ~UValueLinker();

    // A new master is watched and passed on at once.
    void setMaster(UValue* value);
    UValue* getMaster() const { return master; }
    void addLinkedValue(UValue* value);
    void removeLinkedValue(UValue* value);
    int32 countLinkedValues() const { return linked.getCount(); }

    // Changes of the master pass on; its destruction ends the watch.
    void update(CmObject* subject, int32 changeCode) override;

private:
    void propagate();

    CmIndexedList linked;
    UValue* master;
};
