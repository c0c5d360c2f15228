// The tree viewers' common base: the informer, the columns and the options, rows, selection and scrolling,
// and the notices of the selection, the columns and the edit control.
#include "edit/treeview/GTreeViewerBase.h"

#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmNodeSteps.h"
#include "edit/selection/GSelection.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/trees/GTreeIterator.h"
#include "edit/treeview/GTreeSelection.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// Keeps a tree view's state in step with its tree, columns, selection and edit control, leaving
// geometry, painting and expansion to subclasses. Row lookups walk the subclass's newRowIterator
// from the top, so an index is valid only until the shown rows change. Selecting passes through
// locateRow and getEntryRect to the subclass's selectRow, while bulk changes empty the selection
// quietly and then repaint. Changes come back through update, which tells the senders apart by
// identity. The informer and the columns are counted references, joined on construction or
// replacement and left again before release.
GTreeViewerBase::GTreeViewerBase(const URect& frame, GTreeInformer* treeInformer, int32 columnSet)
    : GViewer(frame, treeInformer ? treeInformer->getTree() : nullptr), informer(treeInformer), viewerOptions(0),
      columns(nullptr), current(nullptr), editControl(nullptr), editEntry(nullptr), editColumn(0), clickRow(-1),
      editRect(nullptr), editState(-1), keySelector(nullptr), leftMargin(6), topMargin(6)
{
    if (informer) {
        informer->addRef();
        informer->attachViewer(this);
    }
    setFocusable(true);
    getSelection();
    // The local reference drops its count at the end of the constructor, so columns takes one of
    // its own. When the informer sets up no columns, the list goes away with the local and columns
    // stays null, which the other methods test for.
    auto list = CmRef<UColumnList>::adopt(new UColumnList(3));
    if (informer && informer->setupColumns(nullptr, list, columnSet)) {
        columns = list.get();
        columns->addRef();
        columns->addDependent(this);
        if (columnSet == 0 && columns->getColumnCount() > 0)
            columns->getColumn(0)->setFlag(0x1, false);
    }
}

GTreeViewerBase::~GTreeViewerBase()
{
    // The edit closes first, while the informer is still held, because closing may commit a name
    // and that goes through the informer.
    replaceEditControl(nullptr);
    // A "ResetEditControl" still posted to the viewer is dropped with it.
    FMessenger::instance()->cancelPosted(this);
    if (informer) {
        // The drop target belongs to the informer, which other viewers may share, so only the last
        // viewer clears it. The count has to be read before detachViewer takes this viewer out of
        // it.
        if (informer->getDropTarget() && informer->countViewers() == 1)
            informer->setDropTarget(nullptr);
        informer->detachViewer(this);
        informer->release();
        informer = nullptr;
    }
    if (columns) {
        columns->removeDependent(this);
        columns->release();
        columns = nullptr;
    }
    if (keySelector) {
        keySelector->release();
        keySelector = nullptr;
    }
}

GTree* GTreeViewerBase::getTree() const { return informer ? informer->getTree() : nullptr; }

// The type is checked before the cast, so callers get null both when there is no selection and
// when it is of another class.
GTreeSelection* GTreeViewerBase::getTreeSelection() const
{
    GSelection* selection = peekSelection();
    return selection && selection->isTypeOf("GTreeSelection") ? static_cast<GTreeSelection*>(selection) : nullptr;
}

CmIterator* GTreeViewerBase::newEntryIterator() const
{
    GTreeSelection* selection = getTreeSelection();
    return selection ? selection->newEntryIterator() : nullptr;
}

bool GTreeViewerBase::isEntrySelected(const GTreeEntry* entry) const
{
    GTreeSelection* selection = getTreeSelection();
    return selection && selection->containsEntry(entry);
}

GSelection* GTreeViewerBase::createSelection() { return new GTreeSelection(this); }

void GTreeViewerBase::setMargins(int32 left, int32 top)
{
    leftMargin = left;
    topMargin = top;
}

// With full, or without columns, the subclass measures the content; otherwise the width is that of
// the visible columns. The result is never smaller than the parent, so the viewer fills it.
bool GTreeViewerBase::sizeToContent(bool full, bool includeRows)
{
    URect size;
    if (full || !columns) {
        computeContentSize(size);
    } else {
        // The doubled sum is a margin above and below plus 16 pixels a row: with topMargin 6 and
        // 10 rows, 2 * (6 + 80) = 172. Without includeRows the present height is kept and no rows
        // are walked.
        size.set(0, 0, columns->getVisibleWidth(), includeRows ? 2 * (topMargin + 8 * getRowCount()) : getHeight());
    }
    int32 width = size.getWidth();
    int32 height = size.getHeight();
    UView* parentView = getParent();
    if (parentView) {
        width = std::max(width, parentView->getWidth());
        height = std::max(height, parentView->getHeight());
        URect frame = getFrame();
        frame.right = frame.left + width;
        frame.bottom = frame.top + height;
        parentView->resizeChild(this, frame, true);
    } else {
        URect frame = getFrame();
        frame.right = frame.left + width;
        frame.bottom = frame.top + height;
        setFrame(frame, false);
    }
    return true;
}

// Installing the list already in use changes nothing and answers false. That test also keeps the
// release below from dropping the last reference to a list that is about to be installed again.
bool GTreeViewerBase::setColumnList(UColumnList* list)
{
    if (list == columns)
        return false;
    if (columns) {
        columns->removeDependent(this);
        columns->release();
    }
    columns = list;
    if (columns) {
        columns->addRef();
        columns->addDependent(this);
        if (isTypeOf("GTreeViewer") && columns->getColumnCount() > 0)
            columns->getColumn(0)->setFlag(0x1, false);
    }
    // An unattached viewer only stores the list; measuring and repainting are left out.
    if (isAttached()) {
        sizeToContent(true, false);
        invalidate();
    }
    return true;
}

bool GTreeViewerBase::isRenameEnabled() const { return informer && !informer->hasOption(GTreeInformer::kNoRename); }

// The informer stores the inverted option, so switching renaming on clears kNoRename. The setting
// lives in the informer and therefore holds for its other viewers too; without an informer the
// call does nothing.
void GTreeViewerBase::setRenameEnabled(bool on)
{
    if (informer)
        informer->setOptions(on ? informer->getOptions() & ~uint32(GTreeInformer::kNoRename)
                                : informer->getOptions() | GTreeInformer::kNoRename);
}

bool GTreeViewerBase::isDragEnabled() const { return informer && !informer->hasOption(GTreeInformer::kNoDrag); }

void GTreeViewerBase::setDragEnabled(bool on)
{
    if (informer)
        informer->setOptions(on ? informer->getOptions() & ~uint32(GTreeInformer::kNoDrag)
                                : informer->getOptions() | GTreeInformer::kNoDrag);
}

// A given entry takes precedence over the index, which is then overwritten with the position
// found. The search is linear from the first shown row, and on failure the row is left as it was
// passed in.
bool GTreeViewerBase::locateRow(GTreeRow& row)
{
    std::unique_ptr<GTreeIterator> it(newRowIterator());
    if (!it || (!row.entry && row.row < 0))
        return false;
    int32 index = 0;
    for (GTreeEntry* e = it->getCurrent(); e; it->next(), e = it->getCurrent(), ++index) {
        cmCountElementVisits(1);
        if (row.entry ? e == row.entry : index == row.row) {
            row.row = index;
            row.entry = e;
            row.depth = it->getDepth();
            return true;
        }
    }
    return false;
}

// One walk replaces a locateRow per index, each of which would start again at the top. A last
// index beyond the shown rows just shortens the result, and first > last gives an empty one.
std::vector<GTreeRow> GTreeViewerBase::locateRows(int32 first, int32 last)
{
    std::vector<GTreeRow> rows;
    std::unique_ptr<GTreeIterator> it(first <= last ? newRowIterator() : nullptr);
    GTreeEntry* e = it ? it->getCurrent() : nullptr;
    for (int32 index = 0; e && index <= last; it->next(), e = it->getCurrent(), ++index) {
        cmCountElementVisits(1);
        if (index < first)
            continue;
        rows.emplace_back(index, e);
        rows.back().depth = it->getDepth();
    }
    return rows;
}

bool GTreeViewerBase::getEntryRectOfRow(int32 index, URect& out)
{
    GTreeRow row(index, nullptr);
    return locateRow(row) && getEntryRect(row, out);
}

int32 GTreeViewerBase::getEntryRow(GTreeEntry* entry)
{
    GTreeRow row(-1, entry);
    return entry && locateRow(row) ? row.row : -1;
}

bool GTreeViewerBase::selectEntry(GTreeEntry* entry, bool select)
{
    GTreeRow row(-1, entry);
    URect rect;
    if (!entry || !locateRow(row) || !getEntryRect(row, rect))
        return false;
    // Without kMultiSelect the new selection is exclusive and replaces the old one; with it the
    // entry joins those already selected.
    if (select)
        selectRow(row, rect, !hasViewerOption(kMultiSelect));
    else
        deselectRow(row, rect);
    return true;
}

void GTreeViewerBase::replaceSelectionQuietly(GTreeEntry* only)
{
    GSelection* selection = getSelection();
    if (!selection)
        return;
    // The guard covers both the emptying and the adding, so dependents don't get a signal for the
    // empty state in between.
    GSelectionQuiet quiet(selection);
    selection->removeAll();
    if (only)
        selection->add(only);
}

// All entries showing the object are collected before anything changes, so a failed search leaves
// expansion and selection alone. Collapsing the whole tree comes before opening the ancestors, or
// it would undo them.
bool GTreeViewerBase::revealObject(CmObject* object)
{
    struct Showing : GTreeEntryFilter
    {
        explicit Showing(CmObject* object) : object(object) {}
        bool accepts(GTreeEntry* entry) override { return entry->getDataObject() == object; }
        CmObject* object;
    } showing(object);
    GTree* tree = getTree();
    CmArray found(0, 10);
    if (!tree || !object || !tree->collect(showing, found))
        return false;
    // Expanding and selecting send notices that could release the viewer, so it holds itself until
    // the end.
    CmRef<GTreeViewerBase> hold(this);
    tree->expandAll(false);
    replaceSelectionQuietly();
    GSelection* selection = getSelection();
    for (int32 i = 0; i < found.getCount(); ++i) {
        auto entry = static_cast<GTreeEntry*>(found.at(i));
        // Only the ancestors are opened, not the entry itself. An ancestor shared by several found
        // entries is already expanded on the later passes and is skipped.
        for (GTreeEntry* parent = entry->getParentEntry(); parent; parent = parent->getParentEntry())
            if (!parent->isExpanded())
                tree->setExpanded(parent, true);
        selection->add(entry);
    }
    // The size has to follow the new number of rows before the scroll below can reach a row
    // further down.
    sizeToContent(true, true);
    current = static_cast<GTreeEntry*>(found.at(0));
    invalidate();
    scrollEntryIntoView(current, false);
    return true;
}

// Objects that aren't tree entries are skipped. If none remain, the present selection and current
// entry stay untouched.
void GTreeViewerBase::selectEntries(CmContainer& entries, bool scroll)
{
    std::vector<GTreeEntry*> list;
    auto it = std::unique_ptr<CmIterator>(entries.newIterator());
    while (CmObject* object = it ? it->next() : nullptr)
        if (object->isTypeOf("GTreeEntry"))
            list.push_back(static_cast<GTreeEntry*>(object));
    if (list.empty())
        return;
    if (list.size() == 1) {
        showEntryRow(list[0], false, scroll);
        return;
    }
    current = list[0];
    replaceSelectionQuietly();
    GSelection* selection = getSelection();
    for (GTreeEntry* entry : list)
        selection->add(entry);
    URect bounds;
    if (scroll && getSelectionBounds(selection, bounds) && !bounds.isEmpty())
        scrollIntoView(bounds);
    invalidate();
}

void GTreeViewerBase::scrollEntryIntoView(GTreeEntry* entry, bool withRows)
{
    GTreeRow row(-1, entry);
    if (!entry || !locateRow(row))
        return;
    int32 last = row.row;
    // Each step looks up the next row by index and stops at the first one outside the entry's
    // subtree, so last ends on its lowest shown descendant.
    if (withRows)
        for (GTreeRow below(last + 1, nullptr); locateRow(below) && entry->containsEntry(below.entry, true);
             below = GTreeRow(below.row + 1, nullptr))
            last = below.row;
    if (last == row.row) {
        scrollRowIntoView(row.row);
        return;
    }
    // Deferred notices for the scroll view are delivered first, so that the visible rectangle read
    // next isn't out of date.
    if (UView* scroll = getScrollView())
        FDependencies::instance()->deliverDeferred(scroll);
    URect visible;
    if (!getVisibleRect(visible))
        return;
    // As many of the rows as fit, the entry's own row always.
    const int32 top = getRowTop(row.row);
    const int32 rowsHeight = getRowTop(last) - top + kRowHeight;
    // For rows 5 to 9, rowsHeight is 64 + 16 = 80. A visible height of 50 limits the target to 50,
    // and one of 10 is raised to 16, so the entry's own row is always covered.
    visible.bottom = top + std::min(rowsHeight, std::max(visible.getHeight(), int32(kRowHeight)));
    visible.top = top;
    scrollIntoView(visible);
}

void GTreeViewerBase::scrollRowIntoView(int32 row)
{
    if (UView* scroll = getScrollView())
        FDependencies::instance()->deliverDeferred(scroll);
    URect visible;
    if (!getVisibleRect(visible))
        return;
    const int32 top = getRowTop(row);
    // A row that is already wholly visible causes no scrolling.
    if (top >= visible.top && top + kRowHeight <= visible.bottom)
        return;
    visible.top = top;
    visible.bottom = top + kRowHeight;
    scrollIntoView(visible);
}

// Answers whether the column fits the visible width, not whether it scrolled. Without columns it
// answers true, and for a position without an extent false.
bool GTreeViewerBase::scrollColumnIntoView(int32 column)
{
    if (!columns)
        return true;
    int32 left = 0, right = 0;
    if (!columns->getPositionExtent(column, left, right))
        return false;
    URect visible;
    if (getVisibleRect(visible) && (left < visible.left || right > visible.right)) {
        // A column wider than the view is cut at the right, so its left edge is what comes into
        // view.
        URect target(left, visible.top, std::min(right, left + visible.getWidth()), visible.bottom);
        scrollIntoView(target);
    }
    return getVisibleRect(visible) && right - left <= visible.getWidth();
}

// Where no column lies under x, the last visible one is answered, so the space to its right counts
// as part of it; with kLastColumnLine that space gives 0 instead.
int32 GTreeViewerBase::getColumnAt(int32 x) const
{
    if (!columns)
        return 0;
    int32 number = columns->getColumnNumberAt(x);
    if (number >= 0)
        return number;
    if (hasViewerOption(kLastColumnLine))
        return 0;
    const int32 visible = columns->countVisibleColumns();
    return visible > 0 ? columns->getVisibleColumnNumber(visible - 1) : 0;
}

void GTreeViewerBase::sendEntrySelected(GTreeEntry* entry)
{
    UWindow* window = entry ? getWindow() : nullptr;
    if (!window)
        return;
    // The window's handler runs at once and may let go of the viewer, so it is held until the call
    // returns.
    CmRef<GTreeViewerBase> hold(this);
    auto message = CmRef<FMessage>::adopt(new FMessage("Entry Selected"));
    message->setObject("Viewer", this, false);
    message->setObject("Entry", entry, false);
    window->handleMessage(*message);
}

void GTreeViewerBase::notifyWindow(int32 tag)
{
    UWindow* window = getWindow();
    if (!window)
        return;
    // The value starts at 0 and is set to 1 after the tag, so the window can tell by the tag what
    // the notice is about.
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    value->setTag(tag);
    value->setValue(1);
    window->update(value, 1);
}

void GTreeViewerBase::parseViewerOptions(const char* text, uint32& options)
{
    if (!text)
        return;
    static const struct
    {
        const char* word;
        uint32 bit;
    } kWords[] = {{"transparent", kTransparent},
                  {"hideLeaves", 0x1},
                  {"hideRoot", kHideRoot},
                  {"multiSelect", kMultiSelect},
                  {"rubberSelect", kRubberSelect}};
    // Words are found as case-sensitive substrings in any order, and bits are only added:
    // "hideRoot multiSelect" turns 0 into 0x2 | 0x10 = 0x12.
    for (const auto& w : kWords)
        if (std::strstr(text, w.word))
            options |= w.bit;
}

//--- Rows and selection.

void GTreeViewerBase::showRow(GTreeRow row, bool scroll)
{
    if (!locateRow(row))
        return;
    if (scroll && isAttached())
        scrollRowIntoView(row.row);
    URect rect;
    getEntryRect(row, rect);
    selectRow(row, rect, true);
    // This tests the word from getOptions, not viewerOptions, where the same bit 0x10 is
    // kMultiSelect.
    if (getOptions() & 0x10)
        sendEntrySelected(row.entry);
}

// An entry that isn't among the shown rows is ignored here, and the collapse argument is unused. A
// null entry clears the current one.
void GTreeViewerBase::showEntryRow(GTreeEntry* entry, bool, bool scroll)
{
    if (entry) {
        GTreeRow row(-1, entry);
        if (locateRow(row))
            showRow(row, scroll);
        return;
    }
    GTreeEntry* old = current;
    // Cleared before the redraw, so the old row is painted as no longer current.
    current = nullptr;
    if (old && isAttached())
        redrawEntry(old, -1, true, false);
}

void GTreeViewerBase::redrawEntry(GTreeEntry* entry, int32 index, bool erase, bool defer)
{
    if (!entry && index < 0)
        return;
    GTreeRow row(index, entry);
    if (!locateRow(row))
        return;
    redrawRow(row, erase, defer);
}

// Empties the selection, or with all refills it with every row the iterator shows; entries under
// collapsed folders aren't walked and stay unselected. One repaint covers the whole change.
void GTreeViewerBase::syncSelection(bool all)
{
    GSelection* selection = getSelection();
    if (!selection)
        return;
    GSelectionQuiet quiet(selection);
    selection->removeAll();
    if (all) {
        std::unique_ptr<GTreeIterator> it(newRowIterator());
        for (GTreeEntry* e = it ? it->getCurrent() : nullptr; e; it->next(), e = it->getCurrent())
            selection->add(e);
    }
    quiet.end();
    invalidate();
}

// Ignores the selection passed in and measures this viewer's own. It answers true even for empty
// bounds, which is why selectEntries also tests isEmpty.
bool GTreeViewerBase::getSelectionBounds(GSelection*, URect& out)
{
    out = getSelectedRowsBounds(false);
    return true;
}

URect GTreeViewerBase::getSelectedRowsBounds(bool wholeRows)
{
    URect bounds(0, 0, 0, 0);
    GTreeSelection* selection = getTreeSelection();
    if (!selection || selection->getCount() == 0)
        return bounds;
    // The shown rows in one walk, each asked whether it is selected.
    std::unique_ptr<GTreeIterator> it(newRowIterator());
    bool any = false;
    int32 index = 0;
    for (GTreeEntry* e = it ? it->getCurrent() : nullptr; e; it->next(), e = it->getCurrent(), ++index) {
        cmCountElementVisits(1);
        if (!selection->containsEntry(e))
            continue;
        GTreeRow row(index, e);
        row.depth = it->getDepth();
        URect rect;
        if (wholeRows)
            rect.set(0, getRowTop(row.row), getWidth(), getRowTop(row.row) + kRowHeight);
        else if (!getEntryRect(row, rect))
            continue;
        // The first rectangle is assigned rather than joined, or the initial one at 0,0 would
        // stretch the union to the origin. With whole rows, topMargin 6 and GTreeViewer's row
        // tops, selected rows 2 and 4 span 38 to 86.
        if (!any)
            bounds = rect;
        else
            bounds.join(rect);
        any = true;
    }
    return bounds;
}

// For an entry that isn't shown, only left and right may be set, so top and bottom can be used
// only when the answer is true.
bool GTreeViewerBase::getCellRect(GTreeEntry* entry, int32 column, URect& out)
{
    GTreeRow row(-1, entry);
    const bool shown = entry && locateRow(row) && getEntryRect(row, out);
    int32 left = 0, right = 0;
    if (columns && columns->getColumnExtent(column, left, right)) {
        out.left = left;
        out.right = right;
    }
    return shown;
}

//--- Notifications.

void GTreeViewerBase::update(CmObject* subject, int32 code)
{
    if (editControl && subject == editControl) {
        // The reset is posted rather than done here, so the control can finish its notice before
        // it is replaced. While kEditSwitch is set the notice is swallowed.
        if (!hasViewerOption(kEditSwitch)) {
            UValue* value = editControl->getValueObject();
            FMessage* message = new FMessage("ResetEditControl");
            message->setInt("Canceled", value && !value->isEnabled() ? 1 : 0);
            message->setInt("Tag", value ? value->getTag() : 0);
            FMessenger::instance()->post(this, message, false); // takes the reference
        }
        return;
    }
    if (editControl && subject == editControl->getValueObject()) {
        if (code != 2)
            commitName(static_cast<UValue*>(subject));
        return;
    }
    if (subject && subject == peekSelection()) {
        if (informer)
            informer->selectionChanged(this);
        signal(1);
        return;
    }
    if (subject && subject == columns) {
        GTree* tree = getTree();
        // A changed sort order puts the new key on the root before sorting the tree; any other
        // column change only refits the width and keeps the height.
        if (columns->hasFlag(UColumnList::kColumnsSortChanged) && tree && tree->getRoot()) {
            tree->getRoot()->setSortKey(getColumnSortKey());
            tree->sortAll();
        } else {
            sizeToContent(false, false);
        }
        invalidate();
        return;
    }
    GViewer::update(subject, code);
}

void GTreeViewerBase::treeChangedLater()
{
    if (GTree* tree = getTree())
        tree->deferSignal(1);
}

// Walks all shown rows on each call, so a caller in a loop should keep the result.
int32 GTreeViewerBase::getRowCount()
{
    std::unique_ptr<GTreeIterator> it(newRowIterator());
    int32 count = 0;
    for (GTreeEntry* e = it ? it->getCurrent() : nullptr; e; it->next(), e = it->getCurrent())
        ++count;
    return count;
}

// Needs columns to be set. Adding one lets the sign carry the direction even for column 0: column
// 0 gives 1 or -1, column 2 reversed gives -3.
int16 GTreeViewerBase::getColumnSortKey() const
{
    const int16 key = int16(columns->getSortingColumn() + 1);
    return columns->hasFlag(UColumnList::kColumnsSortReversed) ? int16(-key) : key;
}
