// One run of flattening (FAttributes::flattenObjects): the identifier given to each live object met so
// far, so that a second mention (or a path back to an object still being flattened) becomes a reference.
// Identifiers come from a process-wide count above the 32-bit range: they never equal one another, nor
// the identifiers of documents written before (the archives number their objects from 1; older files
// hold 32-bit values), and never an address. Each object is held with a reference while the run lasts,
// so that no address is reused meanwhile.
#pragma once

#include "core/CmObject.h"

#include <unordered_map>

class FAttrFlattening
{
public:
    FAttrFlattening() {}
    ~FAttrFlattening();

    // The identifier of an object met before; false when it was not.
    bool find(CmObject* object, uint64& id) const;
    // A new identifier for the object, which is held until the run ends.
    uint64 enter(CmObject* object);
    void remove(CmObject* object);

private:
    FAttrFlattening(const FAttrFlattening&) = delete;
    FAttrFlattening& operator=(const FAttrFlattening&) = delete;

    std::unordered_map<CmObject*, uint64> identifiers;
};
