/*
 * Shows a port value's menu as a popup table and turns the row picked into a user edit of the
 * value. The menu is the shared state: a row is the flat index of a menu entry, and the entry's
 * tag is a port's serial number, or 0 for no port. The value must therefore have built its entries
 * before columns are measured or rows looked up, and popup() empties them again at its end. Ports
 * are found in the registry by serial, so an entry whose port has gone yields null, not a stale
 * pointer.
 */
#include "studio/ports/PPortSelectionDef.h"

#include "app/menus/UMenu.h"
#include "app/menus/UMenuItem.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortRegistry.h"
#include "studio/ports/PPortValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixPopupClient.h"
#include "ui/views/tables/UMatrixView.h"

#include <algorithm>

namespace port_selection {

// The column list's flags: interactive columns.
const uint16 kColumnFlags = 2;
const int32 kFirstColumnWidth = 100;
// Room beside the widest text of a column.
const int32 kTextRoom = 10;
// Connections named in the text before "...".
const int32 kNamedConnections = 2;
// The check mark's box and strokes, from the box's bottom-left corner.
const int32 kMarkBox = 14;
// Each stroke is x1, y1, x2, y2 with y negative upwards: the first falls from (2, -8) to (6, -4),
// the second rises from (5, -4) to (12, -11).
const int32 kMarkStrokes[2][4] = {{2, -8, 6, -4}, {5, -4, 12, -11}};

// The popup list over the table: a separator under the mouse counts as the entry below it.
class SelectionPopupClient : public UMatrixPopupClient
{
public:
    SelectionPopupClient(UMatrixView* matrix, PPortSelectionDef* rows) : UMatrixPopupClient(matrix), rows(rows) {}

    bool getCellAt(const UPoint& where, int32& row, int32& column) override
    {
        if (!UMatrixPopupClient::getCellAt(where, row, column))
            return false;
        // With entries A, separator, B, a hit on row 1 is reported as row 2. A separator with no
        // selectable entry right after it keeps its own row, and popup() then rejects it through
        // isSelectableRow.
        if (!rows->isSelectableRow(row) && rows->isSelectableRow(row + 1))
            ++row;
        return true;
    }

private:
    PPortSelectionDef* rows;
};

// The current scheme, else the defaults of a scheme of its own.
const UScheme& currentScheme()
{
    if (const UScheme* scheme = UScheme::getCurrent())
        return *scheme;
    static UScheme fallback;
    return fallback;
}

UFont listFont(const UScheme& scheme, bool bold)
{
    UFont font(scheme.getFont(UScheme::kFontList));
    font.setStyle(bold ? UFont::kBold : 0);
    return font;
}

} // namespace port_selection

void PPortSelectionDef::setView(UMatrixView* newView)
{
    if (newView && value && value->getMenu())
        newView->setRowCount(value->getMenu()->getLeafCount());
    UMatrixDef::setView(newView);
}

UMenuItem* PPortSelectionDef::getItem(int32 row) const
{
    UMenu* menu = value ? value->getMenu() : nullptr;
    return menu && row >= 0 ? menu->getItemByFlatIndex(row) : nullptr;
}

bool PPortSelectionDef::isSelectableRow(int32 row) const
{
    const UMenuItem* item = getItem(row);
    return item && !item->isSeparator();
}

PPort* PPortSelectionDef::getPort(int32 row) const
{
    const UMenuItem* item = getItem(row);
    if (!item || item->isSeparator() || item->getTag() == 0)
        return nullptr;
    return PPortRegistry::instance()->findPortBySerial(uint32(item->getTag()));
}

void PPortSelectionDef::getConnectionText(const PPort* port, CmCString& out)
{
    out = "";
    const int32 count = port ? port->getConnectionCount() : 0;
    CmCString name;
    for (int32 i = 0; i < count && i < port_selection::kNamedConnections; ++i) {
        name = "";
        // A null partner still takes its place as empty brackets. Three connections to A, B and C
        // give "[ A ] [ B ] ...", so C is counted but not named.
        if (const PPort* partner = port->getConnection(i))
            partner->getDisplayName(name);
        out.append("[ ").append(name).append(" ] ");
    }
    if (count > port_selection::kNamedConnections)
        out.append("...");
}

bool PPortSelectionDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    const UMenuItem* item = getItem(row);
    if (!item)
        return false;
    if (item->isSeparator()) {
        const int32 middle = cell.top + cell.getHeight() / 2;
        port.setPen(UPen(int32(UColor::kBlack)));
        port.moveTo(UPoint(cell.left - 1, middle));
        port.lineTo(UPoint(cell.right + 1, middle));
        return true;
    }
    PPort* shown = getPort(row);
    // For the entry with tag 0 both sides are null when the value has no port, so that entry
    // carries the mark. The value is not null here, because getItem finds no entry without one.
    const bool current = shown == value->getCurrentPort();
    if (column == kName) {
        const URect square(cell.left, cell.top, cell.left + cell.getHeight(), cell.bottom);
        if (current) {
            URect box(square);
            box.inset(1);
            // Centres the mark in the square: with a box 18 wide and high after the inset, (18 -
            // 14) / 2 = 2, so the mark starts 2 in from the left and 2 above the bottom.
            const int32 left = box.left + (box.getWidth() - port_selection::kMarkBox) / 2;
            const int32 bottom = box.bottom - (box.getHeight() - port_selection::kMarkBox) / 2;
            UPen pen(int32(UColor::kBlack));
            pen.setWidth(2);
            port.setPen(pen);
            for (const auto& stroke : port_selection::kMarkStrokes) {
                port.moveTo(UPoint(left + stroke[0], bottom + stroke[1]));
                port.lineTo(UPoint(left + stroke[2], bottom + stroke[3]));
            }
        }
        const UFont saved(port.getFont());
        if (current) {
            UFont bold(saved);
            bold.setStyle(UFont::kBold);
            port.setFont(bold);
        }
        const URect text(square.right, cell.top, cell.right, cell.bottom);
        port.drawStringInRect(item->getTitle().text() ? item->getTitle().text() : "", text,
                              UDrawDevice::kAlignLeft | UDrawDevice::kAlignVCenter, 0);
        port.setFont(saved);
    } else if (column == kConnections && shown && shown->getConnectionCount() > 0) {
        CmCString text;
        getConnectionText(shown, text);
        port.drawStringInRect(text.text(), cell, UDrawDevice::kAlignLeft | UDrawDevice::kAlignVCenter, 0);
    }
    return true;
}

UColumnList* PPortSelectionDef::createSelectionColumns(PPortValue* value)
{
    const UScheme& scheme = port_selection::currentScheme();
    const UFont bold = port_selection::listFont(scheme, true);
    const UFont plain = port_selection::listFont(scheme, false);
    const int32 rowHeight = scheme.getMetric(UScheme::kMetricListRowHeight);
    int32 nameWidth = port_selection::kFirstColumnWidth;
    int32 connectionWidth = 0;
    UMenu* menu = value ? value->getMenu() : nullptr;
    const int32 count = menu ? menu->getLeafCount() : 0;
    CmCString text;
    for (int32 i = 0; i < count; ++i) {
        const UMenuItem* item = menu->getItemByFlatIndex(i);
        if (!item || item->isSeparator())
            continue;
        const char* title = item->getTitle().text();
        const int32 titleWidth = UDrawPort::measureStringWidth(bold, title ? title : "");
        // Titles are measured in bold because the current row is drawn bold, and the row height is
        // added for the check square, which drawCell makes as wide as the cell is high. With a row
        // height of 18, a title of 120 needs 120 + 18 + 10 = 148, while one of 60 needs 88 and
        // leaves the starting width of 100.
        nameWidth = std::max(nameWidth, titleWidth + rowHeight + port_selection::kTextRoom);
        const uint32 serial = uint32(item->getTag());
        const PPort* port = serial ? PPortRegistry::instance()->findPortBySerial(serial) : nullptr;
        if (port && port->getConnectionCount() > 0) {
            getConnectionText(port, text);
            const int32 textWidth = UDrawPort::measureStringWidth(plain, text.text());
            connectionWidth = std::max(connectionWidth, textWidth + port_selection::kTextRoom);
        }
    }
    UColumnList* columns = new UColumnList(port_selection::kColumnFlags);
    columns->addColumn(nameWidth, nullptr, -1);
    if (connectionWidth > 0)
        columns->addColumn(connectionWidth, nullptr, -1);
    return columns;
}

PPortSelectionDef::Placement PPortSelectionDef::place(int32 entryCount, int32 width, const UPoint& where,
                                                      int32 screenBottom, const UScheme& scheme)
{
    // At least 1, because the row height is a divisor further down.
    const int32 rowHeight = std::max(1, scheme.getMetric(UScheme::kMetricListRowHeight));
    const int32 margin = scheme.getMetric(UScheme::kMetricMargin);
    const int32 count = std::max(0, entryCount);
    Placement placed;
    placed.where = where;
    int64 height = int64(count) * rowHeight + margin;
    if (placed.where.v + height > screenBottom) {
        const int32 keptRows = std::min(count, int32(kRowsKeptVisible));
        const int32 kept = keptRows * rowHeight + margin;
        // Moves up just far enough for the kept rows. With rows of 18, a margin of 4 and a screen
        // bottom of 1000, five entries asked for at 950 need 94 and open at 906. Forty entries at
        // 900 need room for 12 rows, 12 * 18 + 4 = 220, and open at 780.
        if (screenBottom - placed.where.v < kept)
            placed.where.v = screenBottom - kept;
        // A list of up to 12 entries fits after the move, so just longer ones get here. One that
        // already had room for 12 rows was not moved and scrolls from the requested point.
        if (placed.where.v + height > screenBottom) {
            const int32 visibleRows = (screenBottom - placed.where.v - margin) / rowHeight + 1;
            height = int64(visibleRows) * rowHeight + margin;
            width += scheme.getMetric(UScheme::kMetricScrollBarWidth);
            placed.scrolls = true;
        }
    }
    placed.frame.set(0, 0, width, int32(height));
    return placed;
}

int32 PPortSelectionDef::findStartRow(PPortValue* value)
{
    UMenu* menu = value ? value->getMenu() : nullptr;
    if (!menu)
        return 0;
    PPortSelectionDef rows(value);
    const int32 count = menu->getLeafCount();
    if (PPort* current = value->getCurrentPort()) {
        // A current port that is not in the menu gives row 0; the search for a free port below is
        // just for a value without a port.
        for (int32 row = 0; row < count; ++row)
            if (rows.isSelectableRow(row) && rows.getItem(row)->getTag() == int32(current->getSerial()))
                return row;
        return 0;
    }
    for (int32 row = 0; row < count; ++row)
        if (PPort* port = rows.getPort(row))
            if (port->getConnectionCount() == 0)
                return row;
    return 0;
}

bool PPortSelectionDef::popup(PPortValue* portValue, const UPoint& at)
{
    if (!portValue)
        return false;
    // Keeps the value alive while the popup runs and the edit is passed on.
    CmRef<PPortValue> hold(portValue);
    // Comes before everything that reads the menu: the columns, the placement, the row count and
    // the start row all depend on its entries.
    portValue->buildEntries();
    UMenu* menu = portValue->getMenu();
    if (!menu) {
        portValue->clearEntries();
        return false;
    }
    const UScheme& scheme = port_selection::currentScheme();
    UColumnList* columns = createSelectionColumns(portValue);
    const Placement placed =
        place(menu->getLeafCount(), columns->getVisibleWidth(), at, UDesktop::getScreenRect().bottom, scheme);
    PPortSelectionDef* rows = new PPortSelectionDef(portValue);
    CmRef<UMatrixView> matrix = CmRef<UMatrixView>::adopt(
        new UMatrixView(placed.frame, placed.scrolls ? kScrollingPopupStyle : kPopupStyle, rows, columns, 0, 0));
    const int32 start = findStartRow(portValue);
    if (start < matrix->getRowCount()) {
        matrix->setCurrentRow(start);
        matrix->selectRow(start);
        matrix->showCurrentRow(0, start);
    }
    port_selection::SelectionPopupClient client(matrix.get(), rows);
    int32 row = -1;
    int32 column = -1;
    // The row is checked after the popup, since a separator that was not shifted to an entry can
    // still be returned. The entry with tag 0 is selectable, so "no port" can be chosen.
    bool chosen = client.popup(placed.where, &row, &column, 0) && rows->isSelectableRow(row);
    if (chosen) {
        // Read before the edit and before clearEntries, so the item is not needed afterwards.
        const int32 tag = rows->getItem(row)->getTag();
        portValue->beginEdit();
        portValue->setIntValue(tag);
        portValue->endEdit();
    }
    portValue->clearEntries();
    return chosen;
}
