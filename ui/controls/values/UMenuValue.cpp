/*
 * Keeps an integer that picks an entry of a menu, by leaf position or by tag. findChosenItem turns
 * the integer into an entry for the text, and step goes the other way, from a neighbouring entry
 * back to an integer. The menu is held by reference and shared between copies, so its entries can
 * change without the value knowing. After such a change, or a change of mode, updateRange has to
 * be called to renew the bounds.
 */
#include "ui/controls/values/UMenuValue.h"

#include "core/CmClassRecord.h"
#include "platform/components/FHostClassRegistry.h"

#include <climits>

CM_DEFINE_IID(UMenuValueInterface, 0x26288B25, 0x9C3943DA, 0x9C4CA12D, 0xB682160E);

namespace menu_value {

const FUID kHostClass(0xEAE9229E, 0x58A740AC, 0xA051C4D7, 0x1B496D5A);

FHostClassRegistrar gHostClass([] { registerHostClass(kHostClass.bytes(), &UMenuValue::createHostInstance); });

} // namespace menu_value

const char* const UMenuValue::kSeparator = "~-~";
const char* const UMenuValue::kNoChoice = " - ";

UMenuValue::UMenuValue(UMenu* choices, bool tagMode)
    : UIntValue(0, 1), menuPart(this), menu(choices), byTag(tagMode)
{
    if (!menu)
        menu = CmRef<UMenu>::adopt(new UMenu(nullptr, 0, nullptr));
    // The flag is set on the caller's own menu, so whoever else uses that menu sees it too.
    menu->setFlag(UMenuItem::kFixedMnemonic, true);
    updateRange();
}

UMenuValue::UMenuValue(const UMenuValue& other) : UIntValue(other), menuPart(this), menu(other.menu), byTag(other.byTag)
{
}

UMenuValue::~UMenuValue() {}

FInterface* UMenuValue::createHostInstance() { return static_cast<UValueInterface*>(new UMenuValue(nullptr, false)); }

int32 UMenuValue::clamp(int32 v) const { return byTag ? v : UIntValue::clamp(v); }

UMenuItem* UMenuValue::findChosenItem() const
{
    if (!menu)
        return nullptr;
    return byTag ? menu->findItemByTag(value) : menu->getItemByFlatIndex(value);
}

void UMenuValue::step(int32 direction)
{
    if (!menu)
        return;
    int32 index = value;
    if (byTag) {
        index = menu->getFlatIndex(menu->findItemByTag(value));
        if (index < 0)
            return;
    }
    index += direction;
    UMenuItem* item = menu->getItemByFlatIndex(index);
    // Separators count as leaves: with A, a separator and B, a step up from 0 passes 1 and sets 2.
    while (item && item->getTitle().compare(kSeparator, kCaseSensitive) == 0) {
        index += direction;
        item = menu->getItemByFlatIndex(index);
    }
    if (!item)
        return;
    setIntValue(byTag ? item->getTag() : index);
}

void UMenuValue::decrement() { step(-1); }

void UMenuValue::increment() { step(1); }

void UMenuValue::toString(CmCString& out) const
{
    if (!menu)
        return;
    const UMenuItem* item = findChosenItem();
    if (item && item->getTitle().compare(kSeparator, kCaseSensitive) != 0)
        out = item->getTitle();
    else
        out = kNoChoice;
}

tresult CM_COMCALL UMenuValue::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (obj && FUID::equal(iidBytes, UMenuValueInterface::iid.bytes())) {
        addRef();
        *obj = &menuPart;
        return kResultOk;
    }
    return UIntValue::queryInterface(iidBytes, obj);
}

namespace menu_value {

// Narrows the bounds by the tag of every leaf below the menu, depth first; submenus are entered.
void collectTagBounds(const UMenu& menu, int32& smallest, int32& largest)
{
    for (int32 i = 0; i < menu.getItemCount(); ++i) {
        UMenuItem* item = menu.getItemAt(i);
        if (UMenu* sub = item->getSubMenu()) {
            collectTagBounds(*sub, smallest, largest);
            continue;
        }
        const int32 tag = item->getTag();
        if (tag < smallest)
            smallest = tag;
        // Not an "else if": the first leaf has to set both bounds, which start at opposite ends of
        // int32.
        if (tag > largest)
            largest = tag;
    }
}

} // namespace menu_value

void UMenuValue::updateRange()
{
    if (!byTag) {
        setMin(0);
        setMax(menu ? menu->getLeafCount() - 1 : -1);
        return;
    }
    int32 smallest = INT_MAX;
    int32 largest = INT_MIN;
    if (menu)
        menu_value::collectTagBounds(*menu, smallest, largest);
    if (smallest > largest)
        smallest = largest = 0;
    // The minimum goes first because setMin raises a lower maximum, while setMax leaves the
    // minimum alone; the range is thus never inverted in between. A bound that changes also pulls
    // in a value beyond it, even in tag mode.
    setMin(smallest);
    setMax(largest);
}
