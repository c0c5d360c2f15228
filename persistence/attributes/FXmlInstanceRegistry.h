// What an archive reader keeps while it reads objects stored by identity: every placeholder read and every
// reference made (both retained), and beside them the placeholders ordered by identifier, so that
// resolving each reference costs log n comparisons however the file's identifiers fall. A reference finds
// the first placeholder read with its identifier.
#pragma once

#include "core/containers/CmArray.h"
#include "core/containers/CmCountedLess.h"

#include <map>

class FXmlObject;
class FXmlReference;

class FXmlInstanceRegistry
{
public:
    FXmlInstanceRegistry();
    ~FXmlInstanceRegistry();
    FXmlInstanceRegistry(const FXmlInstanceRegistry&) = delete;
    FXmlInstanceRegistry& operator=(const FXmlInstanceRegistry&) = delete;

    // Both take a reference of their own.
    void addInstance(FXmlObject* instance);
    void addReference(FXmlReference* reference);

    // The first placeholder read with the identifier; null when there is none.
    FXmlObject* find(uint64 id) const;
    // Gives each reference, in the order they were made, the placeholder of its identifier. A reference
    // without one keeps none and, with `stopAtMissing`, ends the resolving. True when every reference met
    // found its placeholder.
    bool resolveReferences(bool stopAtMissing);

private:
    CmArray instances;
    CmArray references;
    std::map<uint64, FXmlObject*, CmCountedLess<uint64>> byId;
};
