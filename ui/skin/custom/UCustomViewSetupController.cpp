/*
 * Runs a dialog over one settings object, whose unfixed items are split by their hidden mark into
 * two tables. A press arrives at `update` as a changed value; the selected rows are turned into
 * items, the items are re-marked or reordered in the settings, and the settings are rebuilt. A
 * change of the settings themselves also arrives at `update` and reloads both tables. Each table
 * keeps a cached list of plain item pointers, so code that changes marks or order must have the
 * rows listed again before it maps row numbers to items.
 */
#include "ui/skin/custom/UCustomViewSetupController.h"

#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/FPresetPool.h"
#include "edit/presets/UPresetController.h"
#include "edit/presets/UPresetListValue.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/skin/custom/UCustomViewSettings.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace ucustomviewsetup_detail {

const char* const kShownList = "visibleItems";
const char* const kHiddenList = "hiddenItems";
// Row selection with the scroll view's vertical bar.
const uint64 kListStyle = 0x80012;

} // namespace ucustomviewsetup_detail

namespace ucvsetup = ucustomviewsetup_detail;

//------------------------------------------------------------------------------------------------------------
// UCustomItemListDef
//------------------------------------------------------------------------------------------------------------

UCustomItemListDef::UCustomItemListDef(UCustomViewSettings* listSettings, bool hiddenItems)
    : settings(listSettings), hidden(hiddenItems)
{
}

// Refills the cache from the settings, keeping their order. The cache holds plain pointers, so it
// is good for as long as those items stay in the settings.
void UCustomItemListDef::listRows() const
{
    rows.clear();
    // Set before the check for null settings, so a list without settings counts as listed and
    // empty.
    rowsListed = true;
    if (!settings)
        return;
    CmLinkedListIterator it(&settings->getItems());
    while (!it.done()) {
        auto item = static_cast<UCustomSettingsItem*>(it.next());
        if (!item->isFixed() && item->isHidden() == hidden)
            rows.push_back(item);
    }
}

UCustomSettingsItem* UCustomItemListDef::getItemAtRow(int32 row) const
{
    // A negative row is a normal question: `moveWithin` asks for row -1 when the first row is
    // selected, and relies on null.
    if (!settings || row < 0)
        return nullptr;
    if (!rowsListed)
        listRows();
    UCustomSettingsItem* item = size_t(row) < rows.size() ? rows[size_t(row)] : nullptr;
    // An item whose marks changed since the listing is listed anew.
    if (item && (item->isFixed() || item->isHidden() != hidden)) {
        // This catches a changed mark on the asked item only. A mere change of order leaves the
        // marks alone and goes unnoticed here, which is why `itemsMoved` exists.
        listRows();
        item = size_t(row) < rows.size() ? rows[size_t(row)] : nullptr;
    }
    return item;
}

// Lists anew on each call, so the count and the rows handed out afterwards agree.
int32 UCustomItemListDef::countRows() const
{
    listRows();
    return int32(rows.size());
}

void UCustomItemListDef::reload(bool redraw)
{
    if (!view)
        return;
    // Counted even when the number turns out equal, because the recount also refreshes the cached
    // rows.
    const int32 count = countRows();
    if (view->getRowCount() != count)
        view->setRowCount(count);
    else if (redraw)
        view->invalidateRow(-1);
}

bool UCustomItemListDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    UCustomSettingsItem* item = column == 0 ? getItemAtRow(row) : nullptr;
    if (!item)
        return false;
    URect inset(cell);
    inset.left += 3;
    // Grey replaces plain black only; a text colour already set to something else in the port is
    // kept, even for an unavailable item.
    const bool grey = !settings->isItemAvailable(item) && port.getFont().getColor().getRGB() == UColor(UColor::kBlack).getRGB();
    const UColor saved(port.getFont().getColor());
    if (grey)
        port.getFont().setColor(UColor(UColor::kGray50));
    port.drawStringInRect(item->getTitle().text(), inset, 1, 0);
    if (grey)
        port.getFont().setColor(saved);
    return true;
}

const char* UCustomItemListDef::getRowText(int32 row)
{
    UCustomSettingsItem* item = getItemAtRow(row);
    return item ? item->getTitle().text() : nullptr;
}

//------------------------------------------------------------------------------------------------------------
// UCustomViewSetupController
//------------------------------------------------------------------------------------------------------------

UCustomViewSetupController::UCustomViewSetupController(const char* templateName, UCustomViewSettings* editedSettings,
                                                       UIWizard* skin)
    : UDialogController(templateName, nullptr, skin), shownList(nullptr), hiddenList(nullptr), settings(editedSettings),
      presetData(editedSettings), presetController(nullptr)
{
    // The tag decides the action in `update`, the string is the name under which `getObjectByName`
    // finds the value.
    values.add(new UValue(), this, kShowItems, "showItems");
    values.add(new UValue(), this, kHideItems, "hideItems");
    values.add(new UValue(), this, kMoveUp, "moveUp");
    values.add(new UValue(), this, kMoveDown, "moveDown");
    if (settings) {
        // This reference also covers the two list definitions and `presetData`, which hold the
        // settings as plain pointers.
        settings->incRef();
        settings->addDependent(this);
    }
}

UCustomViewSetupController::~UCustomViewSetupController()
{
    if (presetController) {
        // The value may outlive the controller in a preset control; it stops asking this one.
        if (UPresetListValue* value = presetController->getValue())
            value->setHandler(nullptr);
        presetController->release();
        presetController = nullptr;
    }
    if (settings) {
        // The dependency goes before the reference, since `decRef` may end the settings.
        settings->removeDependent(this);
        settings->decRef();
    }
    values.removeAll();
}

CmObject* UCustomViewSetupController::getObjectByName(const char* name) { return values.getObjectByName(name); }

// The name of the settings is the key of their preset list, so settings without a name leave even
// "Preset" to the base class.
UHandler* UCustomViewSetupController::getSubHandler(const char* name)
{
    if (!name || std::strcmp(name, "Preset") != 0 || !settings || settings->getName().isEmpty())
        return UDialogController::getSubHandler(name);
    if (!presetController) {
        FPresetPool* pool = FPresetPool::instance();
        FPresetList* list = pool ? pool->getList(settings->getName().text(), 0, nullptr) : nullptr;
        // Nothing is stored on this path, so a later request tries the pool again.
        if (!list)
            return nullptr;
        presetController = new UPresetController(new UPresetListValue(0, list, &presetData), getWizard());
    }
    return presetController;
}

CmObject* CM_COMCALL UCustomViewSetupController::SettingsPresets::createPresetObject(uint32)
{
    return settings ? settings->makePresetData(settings) : nullptr;
}

void CM_COMCALL UCustomViewSetupController::SettingsPresets::applyPresetObject(uint32, CmObject* object)
{
    if (settings)
        settings->applyPresetData(settings, object);
}

// Answers null for an element that is no view, has another name, or asks for a list that exists
// already.
UView* UCustomViewSetupController::createView(UIElement* element, UIDescription*)
{
    if (!element || !element->isType(UIViewElement::kType))
        return nullptr;
    const bool shown = element->getName().compare(ucvsetup::kShownList) == 0;
    const bool hidden = element->getName().compare(ucvsetup::kHiddenList) == 0;
    if (!shown && !hidden)
        return nullptr;
    if ((shown && shownList) || (hidden && hiddenList))
        return nullptr; // one list of each kind
    URect frame;
    static_cast<UIViewElement*>(element)->getRect(frame);
    auto definition = new UCustomItemListDef(settings, hidden);
    auto columns = new UColumnList(0);
    // A frame without a positive width still gets a column 100 wide.
    columns->appendColumn(CmRef<UColumn>::adopt(new UColumn(frame.getWidth() > 0 ? frame.getWidth() : 100, nullptr, -1,
                                                            false, nullptr)).get());
    columns->getColumn(0)->number = 0;
    auto view = new UMatrixView(frame, ucvsetup::kListStyle, definition, columns, 0, 0);
    (shown ? shownList : hiddenList) = definition;
    // Gives the new table its first row count; without it the rows would wait for the next change
    // of the settings.
    definition->reload(false);
    return view;
}

void UCustomViewSetupController::update(CmObject* subject, int32 code)
{
    if (!subject)
        return;
    if (subject == settings) {
        if (hiddenList)
            hiddenList->reload(true);
        if (shownList)
            shownList->reload(true);
        return;
    }
    if (!subject->isTypeOf("UValue"))
        return;
    UValue* value = static_cast<UValue*>(subject);
    // Resetting a button below sets its value to this minimum, so a notice caused by the reset
    // ends here instead of acting twice.
    if (value->getValue() == value->getMin())
        return; // a button let go
    // Closing the dialog or rebuilding the settings can drop the last outside reference; this one
    // keeps the object until the method returns.
    CmRef<UCustomViewSetupController> alive(this);
    switch (value->getTag()) {
    case 1:
        closeDialog();
        return;
    case -1:
        UDialogController::update(subject, code);
        return;
    case kShowItems:
    case kHideItems:
        // Reset before acting, so the next press is again a change away from the minimum.
        value->setValue(value->getMin());
        moveAcross(value->getTag() == kShowItems);
        return;
    case kMoveUp:
    case kMoveDown:
        value->setValue(value->getMin());
        moveWithin(value->getTag() == kMoveUp);
        return;
    default:
        return;
    }
}

void UCustomViewSetupController::moveAcross(bool show)
{
    if (!shownList || !hiddenList || !settings)
        return;
    UCustomItemListDef* source = show ? hiddenList : shownList;
    UMatrixView* view = source->getView();
    if (!view)
        return;
    // Collected before a mark changes, because a relisting in between would renumber the rows.
    // With A, B and C listed and A and B selected, once A has left, row 1 is C and no longer B.
    std::vector<UCustomSettingsItem*> collected;
    for (int32 row = 0; row < view->getRowCount(); ++row)
        if (view->isRowSelected(row))
            if (UCustomSettingsItem* item = source->getItemAtRow(row))
                collected.push_back(item);
    // The collected items all carry the mark of the source list, so flipping it puts them in the
    // other one.
    for (UCustomSettingsItem* item : collected)
        item->setHidden(!item->isHidden());
    if (collected.empty())
        return;
    // Selection goes by row number. Left in place, it would fall on other items once rows leave
    // one list and enter the other.
    if (hiddenList->getView())
        hiddenList->getView()->deselectAll();
    if (shownList->getView())
        shownList->getView()->deselectAll();
    // No redraw is asked for, as both counts change: moving 2 of 5 hidden items beside 3 shown
    // ones gives 3 and 5.
    hiddenList->reload(false);
    shownList->reload(false);
    // Variant indices start at 0, so -1 says that the arrangement is no longer that of a variant.
    settings->setVariantIndex(-1);
    settings->rebuild();
}

// Moves the selected rows past the neighbour of the whole selection, gaps included. With A B C D E
// and B and D selected, `first` is 1 and `last` is 3: up takes A as anchor and hands over B, D;
// down takes E and hands over D, B.
void UCustomViewSetupController::moveWithin(bool up)
{
    UMatrixView* view = shownList ? shownList->getView() : nullptr;
    if (!view || !settings)
        return;
    int32 first = -1;
    int32 last = -1;
    for (int32 row = 0; row < view->getRowCount(); ++row)
        if (view->isRowSelected(row)) {
            if (first < 0)
                first = row;
            last = row;
        }
    if (first < 0)
        return;
    UCustomSettingsItem* anchor = shownList->getItemAtRow(up ? first - 1 : last + 1);
    if (!anchor)
        return; // the selection touches the end
    CmLinkedList moved;
    // The settings keep the items; this list must not release them when it ends.
    moved.setOwnership(CmContainer::kReferOnly);
    std::unordered_set<const UCustomSettingsItem*> movedItems; // beside the list: one lookup per row
    // Remembered as items, not rows, since the row numbers are stale after the move and the
    // selection has to follow the items.
    for (int32 row = first; row <= last; ++row)
        if (view->isRowSelected(row))
            movedItems.insert(shownList->getItemAtRow(row));
    if (up) {
        for (int32 row = first; row <= last; ++row)
            if (view->isRowSelected(row))
                moved.append(shownList->getItemAtRow(row));
        settings->moveItemsBefore(anchor, moved);
    } else {
        for (int32 row = last; row >= first; --row)
            if (view->isRowSelected(row))
                moved.append(shownList->getItemAtRow(row));
        settings->moveItemsAfter(anchor, moved);
    }
    // The marks are unchanged, so `getItemAtRow` would go on answering from the old order without
    // this.
    shownList->itemsMoved();
    {
        UWindowUpdateLock lock(view);
        view->deselectAll();
        // The row count still holds, because a move changes order and no marks.
        for (int32 row = 0; row < view->getRowCount(); ++row)
            if (movedItems.count(shownList->getItemAtRow(row)))
                view->selectRow(row);
    }
    view->invalidateRow(-1);
    settings->setVariantIndex(-1);
    settings->rebuild();
}
