/*
 * Shows a container of key command records as a table and finds rows by key. Definition and view
 * point to the same container, which neither of them frees, and a row number is directly an index
 * into it. Drawing and text go through getRecord, so a row without a usable record yields empty
 * text and no drawing. Keys that reach the definition are passed to its view's selectKey, which
 * the view's own key handler also tries before its base class.
 */
#include "app/keyeditor/UKeyCommandList.h"

#include "app/commands/GKeyCommand.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"
#include "persistence/settings/FDefaultPool.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

const char* const UMatrixKeyView::kSettingsGroup = "ListKeyDialog";

namespace key_command_list {

const int32 kTextInset = 3;
const int32 kColumnCount = 3;

struct DefaultColumn
{
    const char* title;
    int32 width;
};
const DefaultColumn kDefaultColumns[kColumnCount] = {{"Keys", 100}, {"Categories", 100}, {"Commands", 150}};
const int32 kMinimumWidth = 50;

} // namespace key_command_list


UKeyCommandListDef::UKeyCommandListDef(CmContainer* records) : records(records) {}

// The row iterator is not copied: each definition deletes its own, and a shared one would be
// deleted twice.
UKeyCommandListDef::UKeyCommandListDef(const UKeyCommandListDef& other) : UMatrixDef(other), records(other.records) {}

UKeyCommandListDef::~UKeyCommandListDef() { endRows(); }

void UKeyCommandListDef::beginRows()
{
    // Frees the iterator of a walk that was started but not ended.
    endRows();
    if (records)
        rowIterator = records->newIterator();
}

void UKeyCommandListDef::nextRow()
{
    if (rowIterator)
        rowIterator->next();
}

void UKeyCommandListDef::endRows()
{
    delete rowIterator;
    rowIterator = nullptr;
}

GKeyCommand* UKeyCommandListDef::getRecord(int32 row) const
{
    if (!records || row < 0 || row >= records->getCount())
        return nullptr;
    CmObject* object = records->at(row);
    // An entry of another type keeps its row number but gives null, so the rows after it still
    // match their container index.
    return object && object->isTypeOf("GKeyCommand") ? static_cast<GKeyCommand*>(object) : nullptr;
}

CmCString UKeyCommandListDef::getCellText(int32 column, int32 row) const
{
    CmCString text;
    GKeyCommand* record = getRecord(row);
    if (!record)
        return text;
    switch (column) {
    case 0:
        record->getKey().toString(text, true);
        break;
    case 1:
        text = record->getCategory();
        break;
    case 2:
        text = record->getName();
        break;
    default:
        break;
    }
    return text;
}

bool UKeyCommandListDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    if (column < 0 || column >= key_command_list::kColumnCount || !getRecord(row))
        return false;
    URect clip;
    port.getClipRect(clip);
    // The clip is the cell bounded by the old clip, which keeps long text out of the neighbouring
    // cells. The text is still placed by the full cell, so it does not shift when the cell is
    // partly hidden.
    URect inside(cell);
    inside.bound(clip);
    port.setClipRect(inside);
    port.drawStringInRect(getCellText(column, row).text(), cell, UDrawDevice::kAlignLeft, key_command_list::kTextInset);
    port.setClipRect(clip);
    return true;
}

const char* UKeyCommandListDef::getRowText(int32 row)
{
    GKeyCommand* record = getRecord(row);
    return record ? record->getName().text() : nullptr;
}

bool UKeyCommandListDef::onKeyDown(UKeyCode key)
{
    // Without a view, or with a view of another class, the key is reported as not handled.
    UMatrixKeyView* keyView = view ? cmCast<UMatrixKeyView>(view) : nullptr;
    return keyView && keyView->selectKey(key);
}

UMatrixKeyView::UMatrixKeyView(const URect& frame, uint64 style, UKeyCommandListDef* definition, int32 options,
                               UColumnList* columns)
    : UMatrixView(frame, style, definition, columns, 0, options), records(definition ? definition->getRecords() : nullptr)
{
}

UMatrixKeyView::UMatrixKeyView(const UMatrixKeyView& other) : UMatrixView(other), records(other.records) {}

bool UMatrixKeyView::selectKey(const UKeyCode& key)
{
    if (!records)
        return false;
    const uint32 packed = GKeyCommand::packNormalized(key);
    // Stops at the smaller of the two counts: with 10 records and 8 rows only rows 0 to 7 are
    // searched, so a row the view does not have is never selected.
    for (int32 row = 0; row < records->getCount() && row < getRowCount(); ++row) {
        CmObject* object = records->at(row);
        if (!object || !object->isTypeOf("GKeyCommand") || static_cast<GKeyCommand*>(object)->getPackedKey() != packed)
            continue;
        // Changing the selection may run code that releases the view, which is still used in the
        // lines below.
        CmRef<UMatrixKeyView> alive(this);
        deselectAll();
        selectRow(row);
        showCurrentRow(0, row);
        return true;
    }
    return false;
}

bool UMatrixKeyView::onKeyDown(UKeyCode key) { return selectKey(key) || UMatrixView::onKeyDown(key); }

UColumnList* UMatrixKeyView::newColumnList()
{
    CmObject* stored = FDefaultPool::instance()->getObject(kSettingsGroup, "Columns", "UColumnList", 0);
    // A stored layout counts only with exactly three columns, the number that drawCell and
    // getCellText can serve. The caller gets a copy, so its changes do not reach the object in the
    // pool.
    if (stored && stored->isTypeOf("UColumnList") && static_cast<UColumnList*>(stored)->getColumnCount() == key_command_list::kColumnCount)
        return new UColumnList(*static_cast<UColumnList*>(stored));
    auto columns = new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive);
    for (int32 i = 0; i < key_command_list::kColumnCount; ++i) {
        const key_command_list::DefaultColumn& row = key_command_list::kDefaultColumns[i];
        auto column = CmRef<UColumn>::adopt(new UColumn(row.width, row.title, key_command_list::kMinimumWidth, true, nullptr));
        // Numbers run from 0 to 2, the same values that getCellText switches on.
        column->number = i;
        columns->appendColumn(column.get());
    }
    return columns;
}
