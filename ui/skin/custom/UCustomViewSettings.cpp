/*
 * Keeps an ordered list of items that can be hidden and a list of whole-view variants, and fills a
 * view from one of the two. The central step is rebuild: it empties the view, then lays out the
 * items when variantIndex is negative or creates the one active variant. Hiding items and applying
 * presets end in a rebuild, while adding, moving and restoreState change only the model, so their
 * caller must rebuild to show the result. The settings store and the presets share one format,
 * written by storeItems and read by restoreItems. Until attachView has supplied a view, rebuild
 * does nothing.
 */
#include "ui/skin/custom/UCustomViewSettings.h"

#include "core/CmNumberRange.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/views/layout/URowColumn.h"
#include "ui/views/layout/UView.h"

#include <cstdint>
#include <map>

const char* const UCustomViewSettings::kStateKey = "Setup";
const char* const UCustomViewSettings::kResetState = "Reset State";

namespace ucustomviewsettings_detail {

// Copies every element of the list by its clone into the owning target.
void cloneItems(const CmLinkedList& source, CmLinkedList& target)
{
    // An element whose clone is null is left out, so the target can end up shorter than the
    // source.
    CmLinkedListIterator it(&source);
    while (!it.done())
        if (CmObject* copy = it.next()->clone())
            target.append(copy);
}

// Takes the object out of the owning list without destroying it.
bool unlinkItem(CmLinkedList& list, CmObject* object)
{
    const int16 ownership = list.getOwnership();
    // An owning list would let go of the object on removal, so ownership is switched off for that
    // one step and put back whether or not the object was found.
    list.setOwnership(CmContainer::kReferOnly);
    const bool removed = list.removeObject(object);
    list.setOwnership(ownership);
    return removed;
}

} // namespace ucustomviewsettings_detail

namespace ucvs = ucustomviewsettings_detail;

//------------------------------------------------------------------------------------------------------------
// HandlerPart
//------------------------------------------------------------------------------------------------------------

void UCustomViewSettings::HandlerPart::retain() { owner->incRef(); }
void UCustomViewSettings::HandlerPart::releaseRef() { owner->decRef(); }
CmObject* UCustomViewSettings::HandlerPart::asObject() { return owner; }
// The calls go to virtual methods of the settings, so a derived class can answer first; the base
// versions pass them straight to the next handler.
int32 UCustomViewSettings::HandlerPart::handleMessage(FMessage& message) { return owner->handlerMessage(message); }
CmObject* UCustomViewSettings::HandlerPart::getObjectByName(const char* name) { return owner->handlerObjectByName(name); }
bool UCustomViewSettings::HandlerPart::testCondition(const char* name) { return owner->handlerCondition(name); }

//------------------------------------------------------------------------------------------------------------
// UCustomViewSettings
//------------------------------------------------------------------------------------------------------------

UCustomViewSettings::UCustomViewSettings(const char* name, const char* title)
    : handlerPart(this), nextHandler(nullptr), layoutsOwner(nullptr), name(name ? name : ""),
      title(title ? title : ""), flags(0), variantIndex(-1), view(nullptr), layoutRecord(nullptr),
      storedUnreadable(false)
{
    items.setOwnership(CmContainer::kOwnsElements);
    variants.setOwnership(CmContainer::kOwnsElements);
}

UCustomViewSettings::UCustomViewSettings(const UCustomViewSettings& other)
    : CmObject(other), handlerPart(this), nextHandler(other.nextHandler), layoutsOwner(other.layoutsOwner),
      name(other.name), title(other.title), flags(other.flags), variantIndex(other.variantIndex), view(other.view),
      layoutRecord(other.layoutRecord), storedUnreadable(other.storedUnreadable)
{
    // Ownership is set before the clones arrive. The name index is not copied: it starts unbuilt,
    // so the copy's first lookup indexes its own clones and not the items of the source.
    items.setOwnership(CmContainer::kOwnsElements);
    variants.setOwnership(CmContainer::kOwnsElements);
    ucvs::cloneItems(other.items, items);
    ucvs::cloneItems(other.variants, variants);
    handlerPart.setTarget(nextHandler);
    // The copy needs a reference of its own because its destructor releases one.
    if (nextHandler)
        nextHandler->retain();
}

UCustomViewSettings::~UCustomViewSettings()
{
    // Both pointers to the handler are cleared before the release, so a call coming back during it
    // finds no next handler.
    UHandler* handler = nextHandler;
    nextHandler = nullptr;
    handlerPart.setTarget(nullptr);
    if (handler)
        handler->releaseRef();
    items.removeAll();
    variants.removeAll();
}

bool UCustomViewSettings::finishLoading() { return true; }

bool UCustomViewSettings::isItemAvailable(UCustomSettingsItem* item)
{
    if (!item || item->getCondition().isEmpty())
        return true;
    return UIWizard::getInstance()->evaluateCondition(item->getCondition().text(), &handlerPart);
}

void UCustomViewSettings::clearItemViews()
{
    if (!UIWizard::peekInstance() || !view || !nextHandler)
        return;
    FMessage message(kResetState);
    message.setObject("Parent", view, false);
    CmLinkedList* visible = new CmLinkedList();
    visible->setOwnership(CmContainer::kOwnsElements);
    CmLinkedListIterator it(&items);
    while (!it.done()) {
        auto item = static_cast<UCustomSettingsItem*>(it.next());
        // Only the hidden mark counts here; an item whose condition fails is still listed as
        // visible.
        if (!item->isHidden())
            visible->append(new CmString(item->getName()));
    }
    message.setObject("Visible Items", visible, true);
    // The handler is told while the old child views are still in place; they are removed only
    // afterwards.
    nextHandler->handleMessage(message);
    while (view->countChildren() > 0) {
        UView* child = view->getChild(0);
        // The loop takes the first child each time, so a refused removal must end it or it would
        // never finish.
        if (!view->removeView(child))
            break;
        child->decRef();
    }
}

FDefaultPool* UCustomViewSettings::poolOf(FDefaultPool* pool) const { return pool ? pool : FDefaultPool::instance(); }

void UCustomViewSettings::restoreState(FDefaultPool* pool)
{
    // The mark is cleared first, so a later restore that succeeds, or finds no state at all, lets
    // storeState write again.
    storedUnreadable = false;
    if (name.isEmpty())
        return;
    FDefaults* defaults = poolOf(pool)->getDefaults(name.text(), 0, false);
    if (!defaults || !defaults->getValues().find(kStateKey))
        return;
    auto state = static_cast<FAttributes*>(defaults->getObject(kStateKey, "FAttributes"));
    int64 variant = -1;
    const bool hasVariant = state && state->hasMember("Variant");
    // The variant is checked before restoreItems runs, because that call changes the items. A
    // missing "Variant" is accepted, but one such as 40000, too large for int16, makes the whole
    // state unreadable.
    if (!state || (hasVariant && (!state->getInt64("Variant", variant) || !cmFitsIn<int16>(variant))) ||
        !restoreItems(*state)) {
        storedUnreadable = true;
        return;
    }
    // This must follow restoreItems, which resets the index to -1.
    if (hasVariant)
        variantIndex = int16(variant);
}

bool UCustomViewSettings::storeState(FDefaultPool* pool)
{
    if (name.isEmpty() || storedUnreadable)
        return false;
    FAttributes* state = new FAttributes();
    // The steps stop at the first failure, and the new state is then still owned here and
    // released. After success the store holds it.
    if (!storeItems(*state) || !state->setInt("Variant", variantIndex) ||
        !poolOf(pool)->setObject(name.text(), kStateKey, state, 0)) {
        state->decRef();
        return false;
    }
    return true;
}

void UCustomViewSettings::buildItemViews() { layOutItems(nextHandler, false); }

void UCustomViewSettings::layOutItems(UHandler* handler, bool recordViews)
{
    if (!view)
        return;
    // The layout record is suspended while views are added and then runs once over the finished
    // set, instead of reacting to each view.
    if (layoutRecord)
        layoutRecord->suspended = true;
    const bool vertical = (flags & kVertical) != 0;
    URect placed;
    bool any = false;
    CmLinkedListIterator it(&items);
    while (!it.done()) {
        auto item = static_cast<UCustomSettingsItem*>(it.next());
        if (item->isHidden() || !isItemAvailable(item))
            continue;
        UView* made = createItemView(item, handler);
        if (!made)
            continue;
        const int32 width = made->getFrame().getWidth();
        const int32 height = made->getFrame().getHeight();
        int32 left = 0;
        int32 top = 0;
        // Each view keeps its own size and only its origin is chosen. In a row, widths 50 and 30
        // give 0 to 50 and 50 to 80; with kVertical the second view starts at left 0, at the
        // bottom of the first.
        if (any) {
            left = vertical ? placed.left : placed.right;
            top = vertical ? placed.bottom : placed.top;
        }
        const URect frame(left, top, left + width, top + height);
        made->setFrame(frame, true);
        if (recordViews && item->isTypeOf("UExtCustomSettingsItem"))
            static_cast<UExtCustomSettingsItem*>(item)->setView(made);
        view->addView(made);
        if (any)
            placed.join(frame);
        else
            placed = frame;
        any = true;
    }
    if (layoutRecord) {
        layoutRecord->suspended = false;
        layoutRecord->layout(*view);
    }
}

void UCustomViewSettings::setItemVisible(UCustomSettingsItem* item, bool show)
{
    if (!item)
        return;
    item->setHidden(!show);
    rebuild();
}

bool UCustomViewSettings::getItemKey(UCustomSettingsItem*, UKeyCode&) { return false; }

UView* UCustomViewSettings::createItemView(UCustomSettingsItem* item, UHandler* handler)
{
    UIWizard* wizard = UIWizard::peekInstance();
    if (!item || !wizard)
        return nullptr;
    UView* made = wizard->createView(item->getName().text(), handler, nullptr);
    // The alternative is tried only when the item's own template gives no view.
    if (!made && !item->getAlternative().isEmpty())
        made = wizard->createView(item->getAlternative().text(), handler, nullptr);
    return made;
}

// A hook that rebuild calls after the variant branch, not after laying out items; the base has
// nothing to update.
void UCustomViewSettings::updateItemValues() {}

void UCustomViewSettings::addItem(UCustomSettingsItem* item)
{
    if (!item)
        return;
    item->setOrder(int16(items.getCount()));
    items.append(item);
    // Code that changes either list must clear this flag, or findItem would keep answering from
    // the old contents.
    itemsIndexed = false;
}

void UCustomViewSettings::addVariant(UCustomSettingsItem* item)
{
    if (!item)
        return;
    variants.append(item);
    itemsIndexed = false;
}

UCustomSettingsItem* UCustomViewSettings::findItem(const char* itemName) const
{
    if (!itemsIndexed) {
        // The first of equal names in list order, the items before the variants, is the one found.
        itemsByName.clear();
        for (const CmLinkedList* list : {&items, &variants}) {
            CmLinkedListIterator it(list);
            while (!it.done()) {
                auto item = static_cast<UCustomSettingsItem*>(it.next());
                itemsByName.add(item->getName().text(), item);
            }
        }
        itemsIndexed = true;
    }
    return static_cast<UCustomSettingsItem*>(itemsByName.find(itemName));
}

UCustomSettingsItem* UCustomViewSettings::getItem(int32 index) const
{
    // An index out of range gives null, which onMenuItem relies on when it turns a tag into an
    // item.
    return index >= 0 && index < items.getCount() ? static_cast<UCustomSettingsItem*>(items.at(index)) : nullptr;
}

UCustomSettingsItem* UCustomViewSettings::getVariant(int32 index) const
{
    return index >= 0 && index < variants.getCount() ? static_cast<UCustomSettingsItem*>(variants.at(index)) : nullptr;
}

void UCustomViewSettings::showAll()
{
    // The marks are changed directly and not through setItemVisible, so the view is rebuilt once
    // and not per item.
    CmLinkedListIterator it(&items);
    while (!it.done())
        static_cast<UCustomSettingsItem*>(it.next())->setHidden(false);
    rebuild();
}

void UCustomViewSettings::moveItems(UCustomSettingsItem* anchor, const CmContainer& list, bool after)
{
    if (!anchor || !items.containsIdentical(anchor))
        return;
    itemsIndexed = false;
    CmIterator* it = list.newIterator();
    while (it && !it->done()) {
        CmObject* item = it->next();
        // The anchor cannot be moved beside itself, and an object that is not among the items is
        // passed over, so nothing foreign enters the list.
        if (item == anchor || !ucvs::unlinkItem(items, item))
            continue;
        if (after)
            items.insertAfter(anchor, item);
        else
            items.insertBefore(anchor, item);
    }
    delete it;
}

void UCustomViewSettings::moveItemsBefore(UCustomSettingsItem* anchor, const CmContainer& list)
{
    moveItems(anchor, list, false);
}

void UCustomViewSettings::moveItemsAfter(UCustomSettingsItem* anchor, const CmContainer& list)
{
    moveItems(anchor, list, true);
}

void UCustomViewSettings::rebuild()
{
    if (!view)
        return;
    // The lock lives to the end of the method, so it spans both the emptying and the refilling of
    // the view.
    UWindowUpdateLock lock(view);
    clearItemViews();
    if (items.getCount() == 0 && variantIndex < 0)
        variantIndex = 0; // settings with only variants show the first
    if (variantIndex < 0) {
        buildItemViews();
    } else {
        UCustomSettingsItem* variant = getVariant(variantIndex);
        // With an index beyond the variants, or a template that gives no view, the emptied view
        // gets no new child.
        if (UView* made = variant ? createItemView(variant, nextHandler) : nullptr) {
            const URect& frame = view->getFrame();
            // The top left corner stays and the size comes from the variant: a view at left 10
            // with a variant 200 wide ends at right 210. A parent, when there is one, does the
            // resizing itself.
            const URect sized(frame.left, frame.top, frame.left + made->getFrame().getWidth(),
                              frame.top + made->getFrame().getHeight());
            if (UView* parent = view->getParent())
                parent->resizeChild(view, sized, false);
            else
                view->setFrame(sized, false);
            view->addView(made);
        }
        updateItemValues();
    }
    view->invalidate();
    if (flags & kSizeWindow) {
        if (UWindow* window = view->getWindow()) {
            // Layout of the view is suspended while the window is fitted, and the earlier setting
            // is put back in case the caller had already suspended it.
            const bool wasSuspended = view->hasFlag(UView::kLayoutSuspended);
            view->setLayoutSuspended(true);
            window->sizeToFit(0, 0);
            view->setLayoutSuspended(wasSuspended);
        }
    }
}

bool UCustomViewSettings::storeItems(FAttributes& attributes)
{
    int32 position = 0;
    CmLinkedListIterator it(&items);
    while (!it.done()) {
        auto item = static_cast<UCustomSettingsItem*>(it.next());
        FAttributes* member = new FAttributes();
        // The mark is written only when set; restoreItems reads a missing one as not hidden.
        if (item->isHidden())
            member->setInt("Hidden", 1);
        member->setInt("Order", position++);
        // A refused member is still owned here and must be released. The members added before it
        // stay in the attributes, so a caller should discard the set on false.
        if (!attributes.setObject(item->getName().text(), member, true)) {
            member->decRef();
            return false;
        }
    }
    return true;
}

bool UCustomViewSettings::restoreItems(FAttributes& attributes)
{
    // A member that is no attribute set, or numbers that do not read, make the whole state unreadable.
    CmLinkedListIterator check(&items);
    // This first pass only reads, so a bad member is found before any item has changed. An item
    // the attributes do not mention is no error.
    while (!check.done()) {
        const char* itemName = static_cast<UCustomSettingsItem*>(check.next())->getName().text();
        if (!attributes.hasMember(itemName))
            continue;
        FAttributes* member = attributes.getAttributes(itemName);
        int64 number = 0;
        if (!member || (member->hasMember("Hidden") && !member->getInt64("Hidden", number)) ||
            (member->hasMember("Order") && !member->getInt64("Order", number)))
            return false;
    }

    bool usable = true;
    bool changed = false;
    // The map sorts the items and exposes duplicates. Orders 2, 0, 1 for A, B, C give B, C, A;
    // gaps such as 0, 5, 9 are fine, since only the sequence counts.
    std::map<int64, CmObject*> slots; // by stored order
    int32 position = 0;
    CmLinkedListIterator it(&items);
    while (!it.done()) {
        auto item = static_cast<UCustomSettingsItem*>(it.next());
        const int32 present = position++;
        FAttributes* member = attributes.getAttributes(item->getName().text());
        // One item without a place makes the stored order unusable as a whole, but the hidden
        // marks of the others are still taken.
        if (!member) {
            usable = false;
            continue;
        }
        int64 hidden = 0;
        member->getInt64("Hidden", hidden);
        item->setHidden(hidden > 0 && !item->isFixed());
        int64 order = 0;
        if (!member->getInt64("Order", order)) {
            usable = false;
            continue;
        }
        // Negative orders all become 0, so two of them collide and the present order is kept.
        if (order < 0)
            order = 0;
        if (!slots.emplace(order, item).second)
            usable = false;
        // A fixed item takes its stored place too: items the user moved past it keep their order.
        if (order != present)
            changed = true;
    }
    if (usable && changed) {
        const int16 ownership = items.getOwnership();
        // The list is emptied without destroying its items and refilled from the slots. No item
        // can be lost: the order is usable only if each one got a slot of its own.
        items.setOwnership(CmContainer::kReferOnly);
        items.removeAll();
        for (auto& slot : slots)
            items.append(slot.second);
        items.setOwnership(ownership);
        itemsIndexed = false;
    }
    // Item state alone carries no variant, so applying a preset returns to the items; restoreState
    // sets its stored variant afterwards.
    variantIndex = -1;
    return true;
}

FAttributes* UCustomViewSettings::makePresetData(CmObject*)
{
    FAttributes* data = new FAttributes();
    if (storeItems(*data))
        return data;
    data->decRef();
    return nullptr;
}

bool UCustomViewSettings::applyPresetData(CmObject*, CmObject* data)
{
    // The type is tested before the cast, and refused data causes neither a rebuild nor a signal.
    if (!data || !data->isTypeOf("FAttributes") || !restoreItems(*static_cast<FAttributes*>(data)))
        return false;
    rebuild();
    // The signal comes last, so receivers meet the items and the view already renewed.
    signal(1);
    return true;
}

void UCustomViewSettings::attachView(UView* newView, UHandler* handler, URowColumnLayout* layout)
{
    view = newView;
    layoutRecord = layout;
    // The new handler is retained before the old one is released, so attaching the same handler
    // again cannot drop its last reference in between.
    if (handler)
        handler->retain();
    UHandler* old = nextHandler;
    nextHandler = handler;
    handlerPart.setTarget(handler);
    if (old)
        old->releaseRef();
}

void UCustomViewSettings::detachView()
{
    // The next handler stays retained after this, until another attachView or the destructor
    // releases it.
    view = nullptr;
    layoutRecord = nullptr;
}

CmObject* UCustomViewSettings::handlerObjectByName(const char* objectName)
{
    return nextHandler ? nextHandler->getObjectByName(objectName) : nullptr;
}

bool UCustomViewSettings::handlerCondition(const char* conditionName)
{
    return nextHandler && nextHandler->testCondition(conditionName);
}

int32 UCustomViewSettings::handlerMessage(FMessage& message)
{
    // Without a next handler the message counts as unanswered and gives 0, as the two queries
    // above give null and false.
    return nextHandler ? nextHandler->handleMessage(message) : 0;
}
