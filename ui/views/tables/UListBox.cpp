#include "ui/views/tables/UListBox.h"

#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

#include <algorithm>
#include <cstdint>

UListBox::UListBox() : ownChange(false) {}

UListBox::UListBox(const URect& frame, int32 style, const char* title, UValue* value)
    : UControl(frame, title, value), ownChange(false)
{
    UColumnList* columns = nullptr;
    if (title) {
        columns = new UColumnList(3);
        columns->addColumn(100, title, 100);
    }
    auto* matrix = new UMatrixView(URect(0, 0, frame.getWidth(), frame.getHeight()),
                                   uint64(int64(style)) | UMatrixView::kTypeAhead, new UListBoxDef(this), columns, 16, 0);
    addView(matrix);
    matrix->setAttach(kAttachAll);
    UScheme* scheme = getScheme();
    const int32 rowHeight = scheme ? scheme->getMetric(UScheme::kMetricListRowHeight) : 0;
    if (rowHeight > 0) {
        matrix->setRowHeight(rowHeight);
        matrix->setScrollUnits(-1, rowHeight);
    }
    refill();
    if (UValue* v = getValueObject())
        matrix->showCurrentRow(0, v->getValue() - v->getMin());
}

UListBox::UListBox(const UListBox& other) : UControl(other), ownChange(false) {}

UMatrixView* UListBox::getMatrix() const
{
    UView* child = getFirstChild();
    return child && child->isTypeOf("UMatrixView") ? static_cast<UMatrixView*>(child) : nullptr;
}

void UListBox::refill()
{
    UMatrixView* matrix = getMatrix();
    UValue* v = getValueObject();
    if (!matrix || !v)
        return;
    const int32 minimum = v->getMin();
    const int32 maximum = v->getMax();
    UStringListValue* list = cmCast<UStringListValue>(v);
    const int64 span = std::max<int64>(int64(maximum) - minimum + 1, 0);
    const int32 rows = list ? list->getCount() : int32(std::min<int64>(span, INT32_MAX));
    matrix->setRowCount(rows);
    const int32 current = int32(std::min<int64>(std::max<int64>(int64(v->getValue()) - minimum, -1), INT32_MAX));
    if (matrix->getFirstSelectedRow() != current)
        matrix->selectRow(current);
    UScheme* scheme = getScheme();
    UFont font;
    if (scheme)
        font = scheme->getFont(UScheme::kFontList);
    int32 widest = 0;
    CmCString text;
    // One text per row that stands for a value of the range: every row of a list of a sane length, else
    // the rows about the current one that the list shows.
    const int32 textRows = int32(std::min<int64>(rows, span));
    int32 first = 0;
    int32 last = textRows;
    if (textRows > kMeasuredRows) {
        const int32 rowHeight = std::max(matrix->getRowHeight(), 1);
        const int32 shown = std::min(matrix->getHeight() / rowHeight + 1, int32(kMeasuredRows));
        first = std::max(0, std::min(current, textRows - shown));
        last = first + shown;
    }
    for (int32 row = first; row < last; ++row) {
        v->getStringForValue(int32(int64(minimum) + row), text);
        widest = std::max(widest, UDrawPort::measureStringWidth(font, text.text()));
    }
    UColumnList* columns = matrix->getColumnList();
    if (columns && columns->getVisibleWidth() < widest + 6)
        columns->setWidth(0, widest + 6);
}

void UListBox::update(CmObject* subject, int32 changeCode)
{
    if (subject != getValueObject() || changeCode != 1) {
        UControl::update(subject, changeCode);
        return;
    }
    // Asked before the refill, whose own selection of the current row is no change of the value.
    const bool own = ownChange;
    refill();
    if (!own) {
        URect local;
        redrawRect(getLocalRect(local));
    }
    ownChange = false;
    signal(1);
}

bool UListBoxDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    UValue* v = listBox->getValueObject();
    if (column != 0 || !v)
        return false;
    v->getStringForValue(int32(int64(v->getMin()) + row), text);
    port.drawStringInRect(text.text(), cell, 1, 3);
    return true;
}

bool UListBoxDef::selectRow(int32 row)
{
    UValue* v = listBox->getValueObject();
    if (!v)
        return false;
    const int32 wanted = int32(std::min<int64>(int64(v->getMin()) + row, INT32_MAX));
    if (wanted != v->getValue()) {
        listBox->setOwnChange(true);
        v->setIntValue(wanted);
    }
    return true;
}

const char* UListBoxDef::getRowText(int32 row)
{
    UValue* v = listBox->getValueObject();
    if (!v)
        return nullptr;
    v->getStringForValue(int32(std::min<int64>(int64(v->getMin()) + row, INT32_MAX)), text);
    return text.text();
}
