// A preset whose data is several objects (parts). An original refers to its parts through preset
// pointers, so that it follows parts that recalled presets replace; a copy holds clones of the parts.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmArray.h"

#include <unordered_set>

class CmContainer;

class FMultiPreset : public CmObject
{
    CM_CLASS(FMultiPreset, CmObject)
public:
    FMultiPreset();
    // A copy: clones of the source's parts, in order.
    FMultiPreset(const FMultiPreset& other);
    ~FMultiPreset();

    bool isCopy() const { return copy; }
    int32 countParts() const { return entries.getCount(); }

    // Appends a pointer to the part (client: this), then drops the caller's reference.
    void addReference(CmObject* part);
    CmObject* getObject(int32 index) const;
    // The pointer at the index follows the object (this client is skipped); drops the caller's reference.
    void replaceObject(int32 index, CmObject* object);
    // Takes the parts of another multi-preset with as many parts, part by part.
    void assignFrom(CmObject* other, CmObject* skipClient);
    bool collectChanged(CmContainer& out);

    bool isEqual(const CmObject* other) const override;
    void update(CmObject* subject, int32 changeCode) override;
    void changed() override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;

private:
    // The part of an entry whether it is a pointer or a part itself.
    CmObject* partAt(int32 index) const;
    // Appends a part as this multi-preset's kind holds it; adopts the caller's reference.
    void appendPart(CmObject* part);
    void removeAllParts();

    // Arrays, so that walks by index reach each part directly.
    CmArray entries;      // ownership 1: parts (copy) or FPresetPointer entries
    CmArray changedParts; // ownership 0
    std::unordered_set<const CmObject*> changedSet; // the changed parts, to find one without a walk
    bool copy;
};
