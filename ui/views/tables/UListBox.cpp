/*
 * Shows a value's range as a one-column table in which selecting a row sets the value. The table
 * holds a bounded window of rows, and firstValue is the value shown by row 0, so the other code
 * converts between rows and values through it. Changes of the value arrive in update, which
 * refills the table and signals on; changes of the watched scroll value slide the window when the
 * visible rows near its edge. The table's def draws cells, passes selections to the value, and
 * handles the keys and type-ahead searches that may reach beyond the window.
 */
#include "ui/views/tables/UListBox.h"

#include "core/CmRef.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace list_box {

// The first number of lo..hi, counting up, whose decimal text begins with the prefix; false when there
// is none. Computed from the prefix: the numbers that begin with digits d are d, d0..d9, d00..d99 and so
// on, and a minus sign turns the search to the largest such magnitudes.
bool firstNumberWithPrefix(const std::string& prefix, int64 lo, int64 hi, int64& found)
{
    // For example, prefix 12 in 13..5000 gives 120: 12 itself lies below the range, and the next
    // block is 120..129.
    if (lo > hi || prefix.empty())
        return false;
    const bool negative = prefix[0] == '-';
    const std::string digits = negative ? prefix.substr(1) : prefix;
    // Ten digits cover every int32 magnitude and keep the conversion and the products below within
    // int64.
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (!digits.empty() && digits[0] == '0') {
        // Only 0 itself begins with a zero.
        if (!negative && digits == "0" && lo <= 0 && 0 <= hi) {
            found = 0;
            return true;
        }
        return false;
    }
    if (!negative) {
        if (digits.empty())
            return false;
        const int64 d = std::stoll(digits);
        // Each pass tests one block of numbers with the same count of extra digits. The blocks
        // rise with scale, so the first that meets lo..hi holds the smallest match.
        for (int64 scale = 1; d * scale <= hi; scale *= 10) {
            const int64 from = std::max(d * scale, lo);
            if (from <= std::min((d + 1) * scale - 1, hi)) {
                found = from;
                return true;
            }
        }
        return false;
    }
    // -w for magnitudes w of -hi..-lo: the smallest number is the largest magnitude.
    hi = std::min<int64>(hi, -1);
    if (lo > hi)
        return false;
    // A lone minus sign matches every negative number, so the lowest of the range is the answer.
    if (digits.empty()) {
        found = lo;
        return true;
    }
    const int64 d = std::stoll(digits);
    const int64 least = -hi;
    const int64 most = -lo;
    int64 best = -1;
    // Later blocks hold larger magnitudes, so the last one that meets the range wins. For -1 in
    // -250..-5 the blocks 10..19 and 100..199 both fit, and the result is -199.
    for (int64 scale = 1; d * scale <= most; scale *= 10) {
        const int64 to = std::min((d + 1) * scale - 1, most);
        if (std::max(d * scale, least) <= to)
            best = to;
    }
    if (best < 0)
        return false;
    found = -best;
    return true;
}

// True when the value's text for the number is the number written in decimals.
bool showsNumber(const UValue& value, int64 number)
{
    CmCString text;
    value.getStringForValue(int32(number), text);
    char plain[24];
    std::snprintf(plain, sizeof plain, "%lld", (long long)number);
    return text.compare(plain, kCaseSensitive) == 0;
}

} // namespace list_box

UListBox::UListBox() : ownChange(false) {}

UListBox::UListBox(const URect& frame, int32 style, const char* title, UValue* value)
    : UControl(frame, title, value), ownChange(false)
{
    UColumnList* columns = nullptr;
    if (title) {
        columns = new UColumnList(3);
        columns->addColumn(100, title, 100);
    }
    // One value, one row: the table selects exclusively, whatever the style asks.
    const uint64 tableStyle = uint64(int64(style)) | UMatrixView::kTypeAhead | UMatrixView::kSingleSelection;
    auto* matrix = new UMatrixView(URect(0, 0, frame.getWidth(), frame.getHeight()), tableStyle, new UListBoxDef(this),
                                   columns, 16, 0);
    addView(matrix);
    matrix->setAttach(kAttachAll);
    UScheme* scheme = getScheme();
    const int32 rowHeight = scheme ? scheme->getMetric(UScheme::kMetricListRowHeight) : 0;
    if (rowHeight > 0) {
        matrix->setRowHeight(rowHeight);
        matrix->setScrollUnits(-1, rowHeight);
    }
    // The window has to start at the minimum before refill, which keeps a firstValue that already
    // lies inside the range.
    if (UValue* v = getValueObject())
        firstValue = v->getMin();
    refill();
    if (UValue* v = getValueObject())
        matrix->showCurrentRow(0, int32(std::max<int64>(int64(v->getValue()) - firstValue, 0)));
    // Watching starts last, so the scrolling done while the table is set up does not slide the
    // window.
    watchScrolling(true);
}

UListBox::UListBox(const UListBox& other) : UControl(other), ownChange(false), firstValue(other.firstValue) {}

UListBox::~UListBox() { watchScrolling(false); }

UMatrixView* UListBox::getMatrix() const
{
    UView* child = getFirstChild();
    return child && child->isTypeOf("UMatrixView") ? static_cast<UMatrixView*>(child) : nullptr;
}

// Moves this box's dependency from the scroll value watched so far to the table's present one, or
// to none. Repeated calls change nothing while the scroll value stays the same.
void UListBox::watchScrolling(bool on)
{
    UMatrixView* matrix = getMatrix();
    UValue* scroll = on && matrix ? matrix->getVerticalValue() : nullptr;
    if (scroll == watchedScroll)
        return;
    if (watchedScroll)
        watchedScroll->removeDependent(this);
    watchedScroll = scroll;
    if (watchedScroll)
        watchedScroll->addDependent(this);
}

bool UListBox::attached(UView* parentView)
{
    // The copy constructor does not start watching, so a copied box begins here.
    watchScrolling(true);
    return UControl::attached(parentView);
}

// Gives the lowest value and the number of values, or zeros without a value object. The count is
// 64-bit because a full int32 range has 4294967296 values.
void UListBox::getRange(int64& first, int64& count) const
{
    first = 0;
    count = 0;
    UValue* v = getValueObject();
    if (!v)
        return;
    first = v->getMin();
    if (UStringListValue* list = cmCast<UStringListValue>(v))
        count = list->getCount();
    else
        count = std::max<int64>(int64(v->getMax()) - v->getMin() + 1, 0);
}

int32 UListBox::getWindowRows() const
{
    UMatrixView* matrix = getMatrix();
    const int32 rowHeight = matrix ? std::max(matrix->getRowHeight(), 1) : 1;
    // The second limit keeps the height of all rows together within 2^30 pixels, and at least one
    // row remains however tall the rows are.
    return std::max(1, std::min<int32>(kWindowRows, (1 << 30) / rowHeight));
}

bool UListBox::isWindowed() const
{
    int64 first = 0;
    int64 count = 0;
    getRange(first, count);
    return count > getWindowRows();
}

// The sum is formed in double, where it is exact, since a row added near the top of the int32
// range would overflow.
int32 UListBox::valueOfRow(int32 row) const { return saturateToInt32(double(firstValue) + row); }

bool UListBox::moveWindow(int64 first)
{
    int64 minimum = 0;
    int64 count = 0;
    getRange(minimum, count);
    const int64 rows = std::min<int64>(count, getWindowRows());
    // Clamps the start so that the window stays filled: with 5000 values from 0 and 1000 rows, a
    // wish for 4800 becomes 4000.
    first = std::max(minimum, std::min(first, minimum + count - rows));
    if (first == firstValue)
        return false;
    // firstValue has to change before the selected row is worked out from it. The row then maps
    // back to the current value, so UListBoxDef::selectRow finds nothing to set.
    setFirstValue(first);
    UMatrixView* matrix = getMatrix();
    UValue* v = getValueObject();
    if (matrix && v) {
        // The selected row follows the value's row; the rows show other values now.
        const int64 row = int64(v->getValue()) - firstValue;
        matrix->deselectAll();
        if (row >= 0 && row < matrix->getRowCount())
            matrix->selectRow(int32(row));
        matrix->invalidateRow(-1);
    }
    return true;
}

// The start is narrowed to int32 unchecked, so callers clamp it to the value's range first. The
// shift can be wider than int32 when the window crosses most of a full range, hence the limits on
// delta.
void UListBox::setFirstValue(int64 first)
{
    const int64 delta = first - firstValue;
    firstValue = int32(first);
    // The rows held by the table's roads follow the values they showed.
    if (UMatrixView* matrix = getMatrix())
        matrix->moveRows(int32(std::max<int64>(-INT32_MAX, std::min<int64>(delta, INT32_MAX))));
}

// Returns the value's row, after centring the window on it if it lies outside or in the outer
// quarter of a side with more values beyond. With 1000 rows over 0..4999 and firstValue 0, value
// 800 moves the window to 300 and gives row 500. A value outside the range gives a row outside the
// table, so callers that may pass one check the result.
int32 UListBox::showValue(int32 value)
{
    const int32 rows = getMatrix() ? getMatrix()->getRowCount() : 0;
    int64 minimum = 0;
    int64 count = 0;
    getRange(minimum, count);
    if (count > rows) {
        const int64 row = int64(value) - firstValue;
        const int32 margin = rows / 4;
        const bool roomAbove = firstValue > minimum;
        const bool roomBelow = int64(firstValue) + rows < minimum + count;
        if (row < 0 || row >= rows || (row < margin && roomAbove) || (row >= rows - margin && roomBelow))
            moveWindow(int64(value) - rows / 2);
    }
    return int32(int64(value) - firstValue);
}

void UListBox::followScrolling()
{
    UMatrixView* matrix = getMatrix();
    UScrollValue* scroll = matrix ? matrix->getVerticalValue() : nullptr;
    // Moving the window sets the scroll position, which signals the watched value again; moving
    // stops that from starting another move.
    if (moving || !scroll || !isWindowed())
        return;
    const int32 rows = matrix->getRowCount();
    const int32 top = scroll->getValue();
    const int32 page = std::max(scroll->getPageSize(), 1);
    const int32 margin = rows / 4;
    int64 minimum = 0;
    int64 count = 0;
    getRange(minimum, count);
    const bool nearTop = top < margin && firstValue > minimum;
    const bool nearBottom = int64(top) + page > rows - margin && int64(firstValue) + rows < minimum + count;
    if (!nearTop && !nearBottom)
        return;
    // The rows on show stay where they are on the screen; the window moves under them.
    const int64 topValue = int64(firstValue) + top;
    moving = true;
    // Centres the page in the window. With 1000 rows, a page of 20 and top 740 from firstValue 0,
    // the window moves to 250 and the position becomes 490, so value 740 stays on top.
    if (moveWindow(topValue - (rows - page) / 2))
        matrix->setVerticalPosition(int32(topValue - firstValue));
    moving = false;
}

// Brings row count, window, selection and column width in line with the value. It runs at
// construction and after every change of the value, and does nothing without a table or a value.
void UListBox::refill()
{
    UMatrixView* matrix = getMatrix();
    UValue* v = getValueObject();
    if (!matrix || !v)
        return;
    CmRef<UListBox> keep(this); // the selection below reaches the value's target
    int64 minimum = 0;
    int64 count = 0;
    getRange(minimum, count);
    const int32 rows = int32(std::min<int64>(count, getWindowRows()));
    // The window stays inside the range; a range that fits whole starts at its minimum.
    const int64 lastFirst = minimum + count - rows;
    if (int64(firstValue) < minimum || int64(firstValue) > std::max(lastFirst, minimum))
        setFirstValue(std::max(minimum, std::min<int64>(firstValue, lastFirst)));
    // The count is set before showValue, which reads it from the table to decide whether the
    // window must move.
    matrix->setRowCount(rows);
    const int32 current = v->getValue();
    const int64 before = firstValue;
    moving = true;
    showValue(current);
    moving = false;
    const int64 row = int64(current) - firstValue;
    if (row < 0 || row >= rows)
        matrix->deselectAll();
    else if (matrix->getFirstSelectedRow() != row)
        matrix->selectRow(int32(row));
    // The table scrolls to the row only if the window moved; otherwise the person's scroll
    // position is kept.
    if (firstValue != before && row >= 0 && row < rows)
        matrix->showCurrentRow(0, int32(row));

    UScheme* scheme = getScheme();
    UFont font;
    if (scheme)
        font = scheme->getFont(UScheme::kFontList);
    int32 widest = 0;
    CmCString text;
    // One text per row that stands for a value of the range: every row of a list of a sane length, else
    // the rows about the current one that the list shows.
    const int32 textRows = int32(std::min<int64>(rows, std::max<int64>(int64(v->getMax()) - firstValue + 1, 0)));
    int32 first = 0;
    int32 last = textRows;
    if (textRows > kMeasuredRows) {
        const int32 rowHeight = std::max(matrix->getRowHeight(), 1);
        // One row more than fits whole, for the row cut off at the bottom edge.
        const int32 shown = std::min(matrix->getHeight() / rowHeight + 1, int32(kMeasuredRows));
        const int32 around = int32(std::max<int64>(std::min<int64>(row, INT32_MAX), 0));
        // Measuring starts at the current row, or earlier when too few rows follow: with 21 shown
        // of 5000 and row 4990, it covers 4979 to 4999.
        first = std::max(0, std::min(around, textRows - shown));
        last = first + shown;
    }
    for (int32 r = first; r < last; ++r) {
        v->getStringForValue(valueOfRow(r), text);
        widest = std::max(widest, UDrawPort::measureStringWidth(font, text.text()));
    }
    UColumnList* columns = matrix->getColumnList();
    // The column only grows here; a later set of shorter texts leaves its width as it is.
    if (columns && columns->getVisibleWidth() < widest + 6)
        columns->setWidth(0, widest + 6);
}

void UListBox::update(CmObject* subject, int32 changeCode)
{
    if (subject && subject == watchedScroll) {
        if (changeCode == kChangeDestroyed) {
            // The scroll value is going away, so the pointer is dropped without removing the
            // dependency, and watchScrolling will not touch it later.
            watchedScroll = nullptr;
            return;
        }
        if (changeCode == 1)
            followScrolling();
        return;
    }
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
    // Cleared after the refill, so that the next change from elsewhere redraws the box.
    ownChange = false;
    signal(1);
}

bool UListBoxDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    UValue* v = listBox->getValueObject();
    if (column != 0 || !v)
        return false;
    v->getStringForValue(listBox->valueOfRow(row), text);
    port.drawStringInRect(text.text(), cell, 1, 3);
    return true;
}

bool UListBoxDef::selectRow(int32 row)
{
    UValue* v = listBox->getValueObject();
    if (!v)
        return false;
    const int32 wanted = listBox->valueOfRow(row);
    if (wanted != v->getValue()) {
        // Set before the value changes, because update reads the flag to tell a choice made in the
        // table from a change made elsewhere.
        listBox->setOwnChange(true);
        v->setIntValue(wanted);
    }
    return true;
}

// The returned text lies in the buffer that drawCell also fills, so it holds only until the next
// call of either.
const char* UListBoxDef::getRowText(int32 row)
{
    UValue* v = listBox->getValueObject();
    if (!v)
        return nullptr;
    v->getStringForValue(listBox->valueOfRow(row), text);
    return text.text();
}

// Handles the keys for which the window may have to move, and answers false to leave a key to the
// table. A list that fits whole is left to the table entirely.
bool UListBoxDef::onKeyDown(UKeyCode key)
{
    UValue* v = listBox->getValueObject();
    // One row is selected at a time: Shift changes nothing.
    if (!v || !listBox->isWindowed() || (key.modifiers & ~UKeyCode::kShift) != 0)
        return false;
    CmRef<UListBox> keep(listBox);
    if (key.keyCode == UKeyCode::kKeyUp || key.keyCode == UKeyCode::kKeyDown) {
        // The value's row at an end of the window has its neighbour in the window before the table steps.
        UMatrixView* matrix = listBox->getMatrix();
        // The table steps within its own rows, so showValue first recentres a window whose edge is
        // near. A value without a row in the window is left alone.
        const int64 row = int64(v->getValue()) - listBox->getFirstValue();
        if (matrix && row >= 0 && row < matrix->getRowCount())
            listBox->showValue(v->getValue());
        return false;
    }
    if (key.keyCode != UKeyCode::kKeyHome && key.keyCode != UKeyCode::kKeyEnd)
        return false;
    const int32 wanted = key.keyCode == UKeyCode::kKeyHome ? v->getMin() : v->getMax();
    if (wanted != v->getValue())
        v->setIntValue(wanted);
    // Asked after the value is set, since the refill may have moved the window; showValue gives
    // the row as it is now.
    if (UMatrixView* matrix = listBox->getMatrix())
        matrix->showCurrentRow(0, listBox->showValue(wanted));
    return true;
}

// Searches the whole range by arithmetic instead of reading each text. False means the search is
// not answered here; true with row -1 means that nothing matches.
bool UListBoxDef::findRowStartingWith(const char* prefix, int32 start, bool fromStart, int32& row)
{
    UValue* v = listBox->getValueObject();
    if (!v || !prefix || cmCast<UStringListValue>(v))
        return false;
    const int64 minimum = v->getMin();
    const int64 maximum = v->getMax();
    const int64 startValue = int64(listBox->getFirstValue()) + start;
    // Texts that are the numbers themselves, at the ends and where the search starts.
    if (!list_box::showsNumber(*v, minimum) || !list_box::showsNumber(*v, maximum) ||
        !list_box::showsNumber(*v, std::max(minimum, std::min(startValue, maximum))))
        return false;
    int64 found = 0;
    const std::string wanted(prefix);
    // Searches from the start to the maximum, then wraps to the values before it. In 1..500 with
    // prefix 12, going on from 120 finds 121, and going on from 129 wraps round to 12.
    const bool any = list_box::firstNumberWithPrefix(wanted, fromStart ? startValue : startValue + 1, maximum, found) ||
                     list_box::firstNumberWithPrefix(wanted, minimum, startValue - 1, found);
    if (!any) {
        row = -1;
        return true;
    }
    // The probes above do not prove the texts between them, so the match itself is checked before
    // the window moves to it.
    if (!list_box::showsNumber(*v, found))
        return false;
    row = listBox->showValue(int32(found));
    return true;
}
