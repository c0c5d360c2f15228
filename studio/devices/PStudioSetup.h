// A stored description of a studio's device set: (category, name) items, in the attribute form under
// "Devices" and readable from an older binary form (a list of texts naming device classes). Nothing turns
// the items into devices; the setup is a data record that archives hold.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmArray.h"

class PStudioSetupItem : public CmObject
{
    CM_CLASS_UNREGISTERED(PStudioSetupItem, CmObject)
public:
    PStudioSetupItem(const char* category = nullptr, const char* name = nullptr);
    PStudioSetupItem(const PStudioSetupItem& other);
    ~PStudioSetupItem() {}

    // "Category" and "Name".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    const CmCString& getCategory() const { return category; }
    const CmCString& getName() const { return name; }

private:
    CmCString category;
    CmCString name;
};

class PStudioSetup : public CmObject
{
    CM_CLASS(PStudioSetup, CmObject)
public:
    // The category of the items read from the binary form.
    static const char* const kBinaryCategory;

    PStudioSetup();
    PStudioSetup(const PStudioSetup& other);
    ~PStudioSetup();

    // Appends an item for every text of the archived list; true when the archive read without failure.
    bool load(FArchive& archive) override;
    // Every item as an object entry of "Devices".
    bool storeAttributes(FAttributes& attributes) override;
    // Appends the items of "Devices" (the list is not emptied first).
    bool restoreAttributes(FAttributes& attributes) override;

    // Takes over the caller's reference.
    void addItem(PStudioSetupItem* item) { items.add(item); }
    int32 countItems() const { return items.getCount(); }
    PStudioSetupItem* getItem(int32 index) const;

private:
    CmArray items;
};
