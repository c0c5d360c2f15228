/*
 * Keeps a named set of colours, each an id with three float channels, and carries it to and from
 * attributes and the settings pool. A theme owns its items in a list and also finds them by id
 * through byId; both must change together, so an item that belongs to a theme is renamed through
 * that theme. loadState records whether the stored state could be read, and saveState refuses to
 * write if it could not.
 */
#include "ui/skin/schemes/UColorTheme.h"

#include "edit/presets/FPresetPool.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FSubList.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/platform/drawing/UColor.h"

#include <cmath>
#include <cstring>

namespace {

// Both keys serve writing and reading, so changing one makes state saved earlier impossible to
// find.
const char* const kStateKey = "State";
const char* const kItems = "Items";

// A stored channel: a finite number, else the channel stays as it was.
void readChannel(const FAttributes& attributes, const char* name, float& channel)
{
    float value = 0.f;
    if (attributes.getFloat32(name, value) && std::isfinite(value))
        channel = value;
}

FDefaultPool* poolOrDefault(FDefaultPool* pool) { return pool ? pool : FDefaultPool::instance(); }

} // namespace

//------------------------------------------------------------------------------------------------------------
// UColorThemeItem
//------------------------------------------------------------------------------------------------------------

UColorThemeItem::UColorThemeItem(const char* itemId) : id(itemId ? itemId : ""), red(0.f), green(0.f), blue(0.f) {}

// The link to a theme and the order number are not copied; appendItem sets them when a theme takes
// the copy.
UColorThemeItem::UColorThemeItem(const UColorThemeItem& other)
    : CmObject(other), id(other.id), red(other.red), green(other.green), blue(other.blue)
{
}

void UColorThemeItem::setID(const char* text)
{
    // byId files the item under its id, so an item in a theme must be moved in the index as well,
    // or findItem would still look under the old id.
    if (theme)
        theme->renameItem(this, text);
    else
        id = text ? text : "";
}

void UColorThemeItem::setChannels(float r, float g, float b)
{
    red = r;
    green = g;
    blue = b;
}

// Clamps and then cuts off the fraction: 0.5 gives 127.5 and so 127. The channels themselves may
// hold values outside 0 to 1.
uint8 UColorThemeItem::channelByte(float value)
{
    if (!(value >= 0.f)) // below 0 or not a number
        return 0;
    if (value > 1.f)
        return 255;
    return uint8(value * 255.f);
}

void UColorThemeItem::getColor(UColor& out) const
{
    // UColor has 16-bit channels, and the byte goes into the upper half: 1.0 gives 255 and so
    // 65280. setColor takes that upper byte back and drops the lower one.
    out = UColor(uint16(channelByte(red) * 256), uint16(channelByte(green) * 256), uint16(channelByte(blue) * 256));
}

void UColorThemeItem::setColor(const UColor& color)
{
    red = float(color.getRed() >> 8) / 255.f;
    green = float(color.getGreen() >> 8) / 255.f;
    blue = float(color.getBlue() >> 8) / 255.f;
}

bool UColorThemeItem::storeAttributes(FAttributes& attributes)
{
    attributes.setString("id", id, true);
    attributes.setFloat("red", red);
    attributes.setFloat("green", green);
    attributes.setFloat("blue", blue);
    return true;
}

bool UColorThemeItem::restoreAttributes(FAttributes& attributes)
{
    CmCString text;
    if (attributes.getString("id", text))
        setID(text.text());
    readChannel(attributes, "red", red);
    readChannel(attributes, "green", green);
    readChannel(attributes, "blue", blue);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// UColorTheme
//------------------------------------------------------------------------------------------------------------

const char* const UColorTheme::kDefaultName = "UColorTheme";

UColorTheme::UColorTheme(const char* themeName) : name(themeName ? themeName : ""), storedUnreadable(false)
{
    items.setOwnership(1);
}

UColorTheme::UColorTheme(const UColorTheme& other)
    : CmObject(other), name(other.name), storedUnreadable(other.storedUnreadable)
{
    items.setOwnership(1);
    for (int32 i = 0; i < other.items.getCount(); ++i)
        appendItem(new UColorThemeItem(*static_cast<UColorThemeItem*>(other.items.at(i))));
}

UColorTheme::~UColorTheme()
{
    // An item may outlive the theme if someone else holds a reference. Without this its next setID
    // would call into a destroyed theme.
    for (int32 i = 0; i < items.getCount(); ++i)
        static_cast<UColorThemeItem*>(items.at(i))->theme = nullptr;
    items.removeAll();
}

UColorThemeItem* UColorTheme::getItem(int32 index) const
{
    return index >= 0 && index < items.getCount() ? static_cast<UColorThemeItem*>(items.at(index)) : nullptr;
}

// Null counts as the empty id. Several items may share an id; the index keeps them in order of
// creation, so the oldest is returned.
UColorThemeItem* UColorTheme::findItem(const char* id, bool create)
{
    const char* wanted = id ? id : "";
    if (const CmNameIndex::Entries* entries = byId.find(wanted))
        for (CmObject* entry : *entries) {
            auto item = static_cast<UColorThemeItem*>(entry);
            if (item->getID().compare(wanted, kCaseDefault) == 0)
                return item;
        }
    if (!create)
        return nullptr;
    auto item = new UColorThemeItem(wanted);
    appendItem(item);
    return item;
}

void UColorTheme::appendItem(UColorThemeItem* item)
{
    // The id must be set before this point, as it is the key in byId. The order number only grows
    // and lets renameItem place the item among equal ids.
    item->theme = this;
    item->order = nextOrder++;
    items.add(item);
    byId.append(item->id.text(), item);
}

void UColorTheme::renameItem(UColorThemeItem* item, const char* text)
{
    if (std::strcmp(item->id.text(), text ? text : "") == 0)
        return;
    // Taken out under the old id before that id is overwritten. The insert then goes ahead of the
    // first entry with a higher order: if items 0 and 2 are called x and item 1 is renamed to x,
    // it lands between them, and findItem still returns item 0.
    byId.remove(item->id.text(), item);
    item->id = text ? text : "";
    const uint32 order = item->order;
    byId.insert(item->id.text(), item,
                [order](CmObject* other) { return order < static_cast<UColorThemeItem*>(other)->order; });
}

bool UColorTheme::removeItem(UColorThemeItem* item)
{
    if (!item || item->theme != this)
        return false;
    // The index entry and the back link go first, because removal from the list may release the
    // item.
    byId.remove(item->id.text(), item);
    item->theme = nullptr;
    return items.remove(item);
}

void UColorTheme::getSettingsGroup(CmCString& out) const
{
    out = kDefaultName;
    out.append('\\');
    out.append(name);
}

void UColorTheme::loadState(FDefaultPool* pool)
{
    CmCString group;
    getSettingsGroup(group);
    // Reset first, so that a group without stored state counts as readable and leaves the items as
    // they are.
    storedUnreadable = false;
    FDefaults* defaults = poolOrDefault(pool)->getDefaults(group.text(), 0, false);
    if (!defaults || !defaults->getValues().find(kStateKey))
        return;
    auto state = static_cast<FAttributes*>(defaults->getObject(kStateKey, "FAttributes"));
    // The key exists here, so a null object means it holds something other than FAttributes. The
    // flag then keeps saveState from overwriting it.
    storedUnreadable = !state || !restoreAttributes(*state);
}

bool UColorTheme::saveState(FDefaultPool* pool)
{
    if (storedUnreadable)
        return false;
    CmCString group;
    getSettingsGroup(group);
    auto state = new FAttributes();
    storeAttributes(*state);
    if (poolOrDefault(pool)->setObject(group.text(), kStateKey, state, 0))
        return true;
    // Once setObject succeeds the pool has the object; after a failure it still belongs to this
    // method.
    state->decRef();
    return false;
}

FPresetList* UColorTheme::getPresetList() const
{
    // A theme called Dark uses the list DarkColorTheme, so themes of equal name share their
    // presets.
    CmCString id(name);
    id.append("ColorTheme");
    return FPresetPool::instance()->getList(id.text(), 1, nullptr);
}

bool UColorTheme::storeAttributes(FAttributes& attributes)
{
    // A theme without items writes no Items member at all, which is why restoreAttributes treats
    // its absence as success.
    for (int32 i = 0; i < items.getCount(); ++i) {
        auto set = new FAttributes();
        items.at(i)->storeAttributes(*set);
        attributes.addSubAttributes(kItems, set);
    }
    return true;
}

bool UColorTheme::restoreAttributes(FAttributes& attributes)
{
    if (!attributes.hasMember(kItems))
        return true;
    auto list = static_cast<FSubList*>(attributes.getMemberObject(kItems, "FSubList"));
    if (!list)
        return false;
    // Stored colours are merged in: items that are not in the list stay, unknown ids are created,
    // and entries without an id are skipped. If an id occurs twice, the later entry overwrites the
    // channels it contains.
    for (int32 i = 0; i < list->getCount(); ++i) {
        FAttributes* set = list->at(i);
        CmCString id;
        if (!set || !set->getString("id", id) || id.isEmpty())
            continue;
        findItem(id.text(), true)->restoreAttributes(*set);
    }
    return true;
}
