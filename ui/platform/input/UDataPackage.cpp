/*
 * Keeps an ordered array of counted objects and hands them out as they are or converted to a
 * requested class. getItem checks bounds and type; getItemAs and canGetItemAs build on it and turn
 * to the converter registry only when the item is not already of the class.
 */
#include "ui/platform/input/UDataPackage.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "platform/convert/UConverter.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"

#include <windows.h>

CM_REGISTER_CLASS(UDataPackage, 0);

UDataPackage::UDataPackage() : items(0, 10) { items.setOwnership(CmContainer::kSharesElements); }

UDataPackage::UDataPackage(const UDataPackage& other) : CmObject(other), items(0, 10)
{
    // Set before the first add, so that the copy takes its own reference to each item.
    items.setOwnership(CmContainer::kSharesElements);
    for (int32 i = 0; i < other.items.getCount(); ++i)
        items.add(other.items.at(i));
}

void UDataPackage::removeAll() { items.removeAll(); }

bool UDataPackage::addItem(CmObject* item) { return item && items.add(item); }

int32 UDataPackage::getCount() const { return items.getCount(); }

CmObject* UDataPackage::getItem(int32 index, const char* className) const
{
    if (index < 0 || index >= items.getCount())
        return nullptr;
    CmObject* item = items.at(index);
    if (className && !item->isTypeOf(className))
        return nullptr;
    return item;
}

CmObject* UDataPackage::getItemAs(int32 index, const char* className) const
{
    CmObject* item = getItem(index);
    if (!item || !className)
        return nullptr;
    if (item->isTypeOf(className)) {
        // Matches the conversion below, whose result also carries a reference, so the caller
        // releases either one the same way.
        item->incRef();
        return item;
    }
    return UConverter::instance()->convert(item, className);
}

bool UDataPackage::canGetItemAs(int32 index, const char* className) const
{
    CmObject* item = getItem(index);
    if (!item || !className)
        return false;
    // Tests in the same order as getItemAs, but without creating an object.
    return item->isTypeOf(className) || UConverter::instance()->canConvert(item, className);
}

void UDataPackage::resolvePaths()
{
    for (int32 i = 0; i < items.getCount(); ++i) {
        CmObject* item = items.at(i);
        if (!item->isTypeOf("FPath"))
            continue;
        // The adopted reference ends with this round; the array holds its own after replaceAt.
        // Replacing keeps the count, so the index stays valid, and an item without a result
        // remains as it was.
        auto resolved = CmRef<CmObject>::adopt(UConverter::instance()->convert(item, "CmObject"));
        if (resolved)
            items.replaceAt(i, resolved.get());
    }
}

HWND__* UDataPackage::getOwnerWindowHandle()
{
    UController* controller = UController::getInstance();
    if (!controller)
        return nullptr;
    UWindow* active = controller->getActiveWindow();
    // An active window that has no native handle yet falls through to the frame window.
    if (active && active->getWindowHandle())
        return active->getWindowHandle();
    return controller->getFrameWindow();
}
