/*
 * Shows an array of strings as the rows of a matrix view, with a selected index, optional in-place
 * editing and optional translation. The list owns the strings and the font, and its definition
 * object reads both through pointers to draw the rows. Changes to the strings are followed by a
 * new row count and a new selection maximum, so that the index stays between -1 (none) and the
 * last row. A finished edit comes back to the definition, which writes it into the list. A derived
 * list stores texts already translated and keeps their keys in a second array.
 */
#include "ui/views/tables/UStringList.h"

#include "core/CmTranslation.h"
#include "core/containers/CmIterator.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixClient.h"

#include <algorithm>

// An entry with exactly this text is drawn as a line. It still takes up a row and an index.
const char* const UStringList::kSeparator = "~-~";

namespace {

enum : uint64 { kNoSelectionKeeping = 0x400000, kNoDrops = 0x2000000, kHeader = 0x8 };

// Answers 0 without a scheme, which the constructor takes as "no row height known".
int32 ustringListMetric(int32 index)
{
    UScheme* scheme = UScheme::getCurrent();
    return scheme ? scheme->getMetric(index) : 0;
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// The list
//------------------------------------------------------------------------------------------------------------

UStringList::UStringList()
    : UMatrixView(URect(), 0, new UStringListDef(&strings, &font, false), nullptr, 16, 0), boldRow(-1), listFlags(0),
      selection(-1, -1)
{
    // The strings are made with new and no method here frees one it removes, so the array has to
    // own them.
    strings.setOwnership(1);
    selection.setValue(-1);
}

// The definition is made before the members strings and font are constructed. That works because
// its constructor only stores their addresses; it must not read through them.
UStringList::UStringList(const URect& frame, uint64 style, int32 flags, const char* headerTitle)
    : UMatrixView(frame, (style & ~(kNoSelectionKeeping | kNoDrops)) | (headerTitle ? uint64(kHeader) : uint64(0)),
                  new UStringListDef(&strings, &font, (flags & kTranslate) != 0), nullptr, 16, 0),
      boldRow(-1), listFlags(flags), selection(0, 1)
{
    strings.setOwnership(1);
    const int32 rowHeight = ustringListMetric(UScheme::kMetricListRowHeight);
    // Cuts the frame to whole rows: a height of 107 with rows of 16 loses 107 % 16 = 11 and
    // becomes 96. The test for a positive row height comes first to avoid a division by zero.
    if (rowHeight > 0 && getHeight() % rowHeight != 0) {
        URect cut(getFrame());
        cut.bottom -= getHeight() % rowHeight;
        setFrame(cut, false);
    }
    if (UScheme* scheme = getScheme())
        font = scheme->getFont(UScheme::kFontList);
    if (headerTitle) {
        UColumnList* columns = new UColumnList(3);
        columns->addColumn(100, headerTitle, 100);
        setColumnList(columns);
    }
    if (rowHeight > 0) {
        setRowHeight(rowHeight);
        // The vertical value then counts rows, while the horizontal one counts pixels.
        setScrollUnits(-1, rowHeight);
    }
    // The minimum must go down to -1 before the value can, since -1 stands for no selection.
    selection.setMin(-1);
    selection.setMax(-1);
    selection.setValue(-1);
}

UStringList::UStringList(const UStringList& other)
    : UMatrixView(other), strings(other.strings), boldRow(other.boldRow), listFlags(other.listFlags),
      selection(other.selection), font(other.font)
{
}

CmCString UStringList::getString(int32 index) const
{
    const CmString* s = static_cast<const CmString*>(strings.at(index));
    return s ? CmCString(*s) : CmCString();
}

// Measures each text as it is drawn, so translated if the flag is set, and leaves out separators.
// The difference between the view and its client is added for whatever surrounds the client: a
// list 200 wide with a client of 180 adds 20.
int32 UStringList::getWidthForStrings() const
{
    int32 widest = 0;
    for (int32 i = 0; i < getStringCount(); ++i) {
        const CmCString text = getString(i);
        if (text == kSeparator)
            continue;
        const char* shown = (listFlags & kTranslate) ? CmTranslation::translate(text.text()) : text.text();
        widest = std::max(widest, UDrawPort::measureStringWidth(font, shown ? shown : ""));
    }
    const UView* client = getMatrixClient();
    return widest + kTextRoom + (client ? getWidth() - client->getWidth() : 0);
}

// The column only grows here; removing or shortening a string does not narrow it. Without a
// horizontal bar or a column list the width is left alone.
void UStringList::widen(const char* text)
{
    UColumnList* columns = getColumnList();
    if (!hasStyle(kHorizontalBar) || !columns)
        return;
    const int32 wanted = UDrawPort::measureStringWidth(font, text ? text : "") + kTextRoom;
    if (columns->getVisibleWidth() < wanted)
        columns->setWidth(0, wanted);
}

// The common end of adding one string. With 3 strings the maximum is 2.
void UStringList::afterChange(const char* text)
{
    selection.setMax(getStringCount() - 1);
    setRowCount(getStringCount());
    widen(text);
}

void UStringList::clearSelection()
{
    if (selection.getValue() != -1)
        selection.setValue(-1);
}

void UStringList::appendString(const char* text)
{
    strings.add(new CmString(text));
    afterChange(text);
}

void UStringList::insertString(int32 index, const char* text)
{
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > getStringCount())
        return;
    strings.insertAt(index, new CmString(text));
    afterChange(text);
}

void UStringList::addStringSorted(const char* text)
{
    const bool translate = (listFlags & kTranslate) != 0;
    CmString* s = new CmString(translate ? CmTranslation::translate(text) : text);
    strings.addSorted(s);
    // The translated text served only to find the position. The source text is what is kept,
    // because drawCell translates when it draws and would otherwise translate twice.
    if (translate)
        *s = text;
    afterChange(text);
}

void UStringList::setString(int32 index, const char* text)
{
    CmString* s = static_cast<CmString*>(strings.at(index));
    if (!s)
        return;
    // The row count does not change, so widening the column and repainting this one row is enough.
    widen(text);
    *s = text ? text : "";
    invalidateRow(index);
}

void UStringList::removeString(int32 index)
{
    // Asked before the maximum shrinks, which would pull a selection of the last row onto another.
    const bool wasSelected = selection.getValue() == index;
    if (!strings.removeAt(index))
        return;
    if (wasSelected)
        selection.setValue(-1);
    selection.setMax(getStringCount() - 1);
    setRowCount(getStringCount());
}

// Rows must be in ascending order, since both sequences are walked once side by side. For rows 1
// and 3 of 5 strings, index 1 matches, at index 2 next moves on to the 3, and index 3 matches.
// Duplicates and negative entries are stepped over and entries past the end never match. With 3
// before 1, the 3 would block the walk and row 1 would stay.
int32 UStringList::removeStrings(const std::vector<int32>& rows)
{
    const int32 selected = selection.getValue();
    bool selectedGone = false;
    size_t next = 0;
    int32 index = 0;
    const int32 removed = strings.removeWhere([&](CmObject*) {
        while (next < rows.size() && rows[next] < index)
            ++next;
        const bool gone = next < rows.size() && rows[next] == index;
        selectedGone = selectedGone || (gone && index == selected);
        ++index;
        return gone;
    });
    if (removed == 0)
        return 0;
    // A selection of a row that stays is only held inside the shrunk maximum, as one by one.
    if (selectedGone)
        selection.setValue(-1);
    selection.setMax(getStringCount() - 1);
    setRowCount(getStringCount());
    return removed;
}

void UStringList::removeAll()
{
    strings.removeAll();
    // With minimum and maximum both at -1, no selection is the only value left.
    selection.setMax(-1);
    setRowCount(0);
    clearSelection();
}

void UStringList::setStrings(const CmContainer& container)
{
    // The old strings go first, so the container must not be the list's own array. Its elements
    // must be CmString objects, as the cast below is not checked.
    strings.removeAll();
    CmIterator* it = container.newIterator();
    int32 widest = 0;
    while (CmObject* object = it->next()) {
        const CmString* s = static_cast<const CmString*>(object);
        strings.add(new CmString(*s));
        // The widest text is gathered so that the column is widened once at the end, not once per
        // string.
        widest = std::max(widest, UDrawPort::measureStringWidth(font, s->text()));
    }
    delete it;
    UColumnList* columns = getColumnList();
    if (hasStyle(kHorizontalBar) && columns && columns->getVisibleWidth() < widest + 6)
        columns->setWidth(0, widest + 6);
    selection.setMax(getStringCount() - 1);
    setRowCount(getStringCount());
}

void UStringList::setSelectedIndex(int32 index) { selection.setIntValue(index); }

void UStringList::selectRow(int32 row)
{
    // The matrix view's selection and the selection value are separate states, so both are set
    // here.
    UMatrixView::selectRow(row);
    selection.setIntValue(row);
}

void UStringList::deselectRow(int32 row)
{
    UMatrixView::deselectRow(row);
    // The value goes to -1 whichever row was given.
    clearSelection();
}

void UStringList::deselectAll()
{
    UMatrixView::deselectAll();
    clearSelection();
}

//------------------------------------------------------------------------------------------------------------
// The definition
//------------------------------------------------------------------------------------------------------------

UStringListDef::UStringListDef(CmArray* strings, UFont* font, bool translate)
    : strings(strings), font(font), iterator(nullptr), current(nullptr), translate(translate)
{
}

// The copy reads the same strings and font but starts without an iterator: the destructor deletes
// the iterator, and sharing it would delete it twice.
UStringListDef::UStringListDef(const UStringListDef& other)
    : UMatrixDef(other), strings(other.strings), font(other.font), iterator(nullptr), current(nullptr),
      translate(other.translate)
{
}

UStringListDef::~UStringListDef() { delete iterator; }

UStringList* UStringListDef::getList() const
{
    // Null while there is no view or it is another kind of view, so callers have to test the
    // result.
    return view && view->isTypeOf("UStringList") ? static_cast<UStringList*>(view) : nullptr;
}

// Starts a pass over the rows at the first string. Until endRows, each nextRow must match one row,
// including rows that are not drawn, or texts and row numbers drift apart. An iterator left from
// an unfinished pass is deleted first.
void UStringListDef::beginRows()
{
    delete iterator;
    iterator = strings->newIterator();
    current = iterator->next();
}

void UStringListDef::nextRow()
{
    if (iterator)
        current = iterator->next();
}

void UStringListDef::endRows()
{
    delete iterator;
    iterator = nullptr;
    current = nullptr;
}

bool UStringListDef::drawCell(UDrawPort& port, const URect& cell, int32, int32 row)
{
    // Within a pass the current string is used and the row number only decides on bold; outside
    // one the string is looked up by row.
    const CmString* s = static_cast<const CmString*>(iterator ? current : strings->at(row));
    if (!s)
        return false;
    if (*s == UStringList::kSeparator) {
        // A cell from 32 to 48 gets its line at 32 + 16 / 2 = 40.
        const int32 middle = cell.top + (cell.bottom - cell.top) / 2;
        port.moveTo(UPoint(cell.left, middle));
        port.lineTo(UPoint(cell.right, middle));
        return true;
    }
    // Works on a copy so that the color and bold do not stay in the list's font, which the other
    // rows and the measuring use. The color is the one already set in the port.
    UFont drawn(*font);
    drawn.setColor(port.getFont().getColor());
    UStringList* list = getList();
    if (list && row == list->getBoldRow())
        drawn.addStyle(UFont::kBold);
    port.setFont(drawn);
    URect textRect(cell);
    textRect.left += 3;
    port.drawStringInRect(translate ? CmTranslation::translate(s->text()) : s->text(), textRect, 1, 0);
    return true;
}

bool UStringListDef::onCellMouseDown(const URect& cell, int32, int32 row, int32 request)
{
    UStringList* list = getList();
    if (row < 0 || !list)
        return false;
    const int32 flags = list->getFlags();
    // If both edit flags are set, this one decides: a single click then opens the editor only with
    // request 1.
    if (flags & UStringList::kEditOnDoubleClick) {
        UController* controller = UController::getInstance();
        if (request != 1 && !(controller && controller->isDoubleClick()))
            return false;
    } else if (!(flags & UStringList::kEditOnClick)) {
        return false;
    }
    const CmString* s = static_cast<const CmString*>(strings->at(row));
    // A row without a string opens no editor, yet the click still counts as handled.
    if (s) {
        auto* edit = new UTextEdit(cell, 0, s->text(), nullptr, 0);
        edit->setFont(*font);
        if (UScheme* scheme = list->getScheme())
            edit->setBackgroundBrush(scheme->getBrush(UScheme::kColorListBack));
        edit->setAlignment(UTextDisplay::kAlignLeft); // the text stays where the row shows it
        // Makes this definition the receiver of the edit's changes, which arrive in update.
        edit->setTarget(this, 0);
        list->setEditControl(edit, true);
    }
    return true;
}

void UStringListDef::update(CmObject* subject, int32)
{
    UStringList* list = getList();
    UStringValue* edited = cmCast<UStringValue>(subject);
    if (!list || !edited)
        return;
    // The text goes to the selected row, not to a remembered one, so the selection has to be on
    // the edited row when the change arrives.
    const int32 index = list->getSelectedIndex();
    list->setString(index, edited->getText().text());
    list->setSelectedIndex(index);
}

// Gives the stored text, untranslated even if the row is drawn translated. The pointer belongs to
// the list's string and must not be kept beyond it.
const char* UStringListDef::getRowText(int32 row)
{
    const CmString* s = static_cast<const CmString*>(strings->at(row));
    return s ? s->text() : nullptr;
}

//------------------------------------------------------------------------------------------------------------
// The translating list
//------------------------------------------------------------------------------------------------------------

UStringListWithTranslation::UStringListWithTranslation(const URect& frame, int32 style, const char* headerTitle)
    : UStringList(frame, uint64(int64(style)), 0, headerTitle)
{
    // The base list gets flags 0, so it does not translate again what addString has already
    // translated.
    keys.setOwnership(1);
}

UStringListWithTranslation::UStringListWithTranslation(const UStringListWithTranslation& other)
    : UStringList(other), keys(other.keys)
{
}

void UStringListWithTranslation::addString(const char* text, bool translate, const char* key)
{
    const char* shown = translate ? CmTranslation::translate(text) : text;
    // The rows are sorted but the keys stay in the order added; the id, the count before adding,
    // links them. Adding "b" and then "a" gives "b" id 0 and "a" id 1, and row 0 finds its key at
    // keys.at(1). This needs as many keys as strings at each call.
    strings.addSorted(new CmStringWithId(shown, getStringCount()));
    keys.add(new CmString(translate ? text : key));
    setRowCount(getStringCount());
    selection.setMax(getStringCount() - 1);
}

const char* UStringListWithTranslation::getString(int32 row, bool shown) const
{
    // The cast requires that the row was added by addString; a plain CmString has no id.
    const CmStringWithId* s = static_cast<const CmStringWithId*>(strings.at(row));
    if (!s)
        return nullptr;
    if (shown)
        return s->text();
    const CmString* key = static_cast<const CmString*>(keys.at(s->getId()));
    return key ? key->text() : nullptr;
}

void UStringListWithTranslation::removeAll()
{
    // Both arrays are emptied together so that the ids start at 0 again in step with the keys.
    keys.removeAll();
    UStringList::removeAll();
}
