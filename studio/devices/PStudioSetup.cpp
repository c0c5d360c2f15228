/*
 * Holds a list of category and name pairs and moves it between memory, attributes and an older
 * archived list of texts. Both ways of reading append new items to the same owning array, so
 * reading into a filled setup adds to what is there. Writing uses the attribute form alone.
 */
#include "studio/devices/PStudioSetup.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"

#include <memory>

CM_REGISTER_CLASS(PStudioSetup, 0);

const char* const PStudioSetup::kBinaryCategory = "Device Class";

namespace studio_setup {

const char* const kDevices = "Devices";
const char* const kCategory = "Category";
const char* const kName = "Name";

} // namespace studio_setup

//--- PStudioSetupItem

PStudioSetupItem::PStudioSetupItem(const char* category, const char* name)
    : category(category ? category : ""), name(name ? name : "")
{
}

PStudioSetupItem::PStudioSetupItem(const PStudioSetupItem& other)
    : CmObject(other), category(other.category), name(other.name)
{
}

bool PStudioSetupItem::storeAttributes(FAttributes& attributes)
{
    attributes.setString(studio_setup::kCategory, category, true);
    attributes.setString(studio_setup::kName, name, true);
    return true;
}

bool PStudioSetupItem::restoreAttributes(FAttributes& attributes)
{
    // Both fields are emptied first because PStudioSetup::restoreAttributes reuses one scratch
    // item: after an entry named "A", an entry without a name could otherwise keep "A".
    category = "";
    name = "";
    attributes.getString(studio_setup::kCategory, category);
    attributes.getString(studio_setup::kName, name);
    return true;
}

//--- PStudioSetup

PStudioSetup::PStudioSetup() : items(0, 10)
{
    items.setOwnership(CmContainer::kOwnsElements);
}

PStudioSetup::PStudioSetup(const PStudioSetup& other) : CmObject(other), items(0, 10)
{
    // Each setup owns its items, so they are copied one by one; sharing the pointers would leave
    // two arrays releasing the same reference.
    items.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < other.items.getCount(); ++i)
        items.add(new PStudioSetupItem(*static_cast<PStudioSetupItem*>(other.items.at(i))));
}

PStudioSetup::~PStudioSetup() {}

PStudioSetupItem* PStudioSetup::getItem(int32 index) const
{
    return index >= 0 && index < items.getCount() ? static_cast<PStudioSetupItem*>(items.at(index)) : nullptr;
}

bool PStudioSetup::load(FArchive& archive)
{
    auto list = CmRef<CmObject>::adopt(archive.readObject("CmLinkedList"));
    if (auto read = cmCast<CmLinkedList>(list.get())) {
        std::unique_ptr<CmIterator> it(read->newIterator());
        while (CmObject* element = it ? it->next() : nullptr)
            if (auto text = cmCast<CmString>(element))
                items.add(new PStudioSetupItem(kBinaryCategory, text->text()));
    }
    // Only the archive's status counts: an object that is not a list, or a list element that is
    // not a text, is skipped without failing the load.
    return archive.getStatus() == kArchiveOk;
}

bool PStudioSetup::storeAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < items.getCount(); ++i)
        attributes.appendObject(studio_setup::kDevices, items.at(i), false);
    return true;
}

bool PStudioSetup::restoreAttributes(FAttributes& attributes)
{
    auto scratch = CmRef<PStudioSetupItem>::adopt(new PStudioSetupItem());
    // Each entry is copied out because the next round overwrites the scratch item.
    while (attributes.restoreNextObject(studio_setup::kDevices, scratch))
        items.add(new PStudioSetupItem(*scratch));
    return true;
}
