#include "ui/views/tables/UColumnSetup.h"

#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

#include <map>
#include <vector>

const char* const UColumnSetup::kKey = "ColumnListSetup";

namespace {

const char* const kEntries = "columns";

} // namespace

bool UColumnSetup::apply(UColumnList* list, const char* name)
{
    if (!list || !name || !*name)
        return false;
    FDefaultPool* pool = FDefaultPool::instance();
    CmObject* stored = pool ? pool->getObject(name, kKey, "FAttributes", 0) : nullptr;
    if (!stored)
        return false;
    auto setup = static_cast<FAttributes*>(stored);
    setup->rewindLists();

    // The columns leave the list while it is rebuilt; the references keep them alive. Each column is
    // found by its number once, so that a long stored list costs in proportion to its entries.
    std::vector<CmRef<UColumn>> taken;
    std::map<int32, size_t> byNumber;
    for (int32 i = 0; i < list->getColumnCount(); ++i) {
        byNumber.emplace(list->getColumn(i)->number, taken.size());
        taken.push_back(CmRef<UColumn>(list->getColumn(i)));
    }
    list->removeAllColumns();

    // A stored value outside its field (a width outside 0..UColumn::kMaxWidth, a number beyond 32 bits, a
    // "visible" other than 0 or 1) is refused, and the column keeps what it had.
    size_t placed = 0;
    for (int32 read = 0; placed < taken.size() && read < UColumnList::kMaxColumns; ++read) {
        auto entry = CmRef<FAttributes>::adopt(setup->getNextSubAttributes(kEntries));
        if (!entry)
            break;
        int32 number = 0;
        if (!entry->getInt32("number", number))
            continue;
        auto found = byNumber.find(number);
        if (found == byNumber.end() || !taken[found->second])
            continue;
        CmRef<UColumn>& column = taken[found->second];
        int32 width = 0;
        if (entry->getInt32("width", width) && UColumn::isWidth(width))
            column->width = width;
        int32 visible = 0;
        if (entry->getInt32("visible", visible) && (visible == 0 || visible == 1))
            column->setFlag(UColumn::kColumnVisible, visible != 0);
        list->appendColumn(column.get());
        column = nullptr;
        ++placed;
    }
    setup->rewindLists();
    for (CmRef<UColumn>& column : taken)
        if (column)
            list->appendColumn(column.get());
    return true;
}

bool UColumnSetup::store(UColumnList* list, const char* name)
{
    if (!list || !name || !*name)
        return false;
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool)
        return false;
    auto setup = CmRef<FAttributes>::adopt(new FAttributes());
    for (int32 i = 0; i < list->getColumnCount(); ++i) {
        UColumn* column = list->getColumn(i);
        auto entry = new FAttributes();
        entry->setInt("width", column->width);
        entry->setInt("number", column->number);
        entry->setInt("visible", column->isVisible() ? 1 : 0);
        setup->addSubAttributes(kEntries, entry);
    }
    if (!pool->setObject(name, kKey, setup.get(), 0))
        return false;
    setup.detach(); // the store holds it now
    return true;
}
