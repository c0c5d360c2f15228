#include "edit/treeview/GTreeViewerBase.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessorBase.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmLinkedList.h"
#include "edit/controllers/GEditController.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeCommand.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/trees/GTreeIterator.h"
#include "edit/selection/GSelection.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/UPolygon.h"
#include "ui/platform/drawing/URubberBand.h"
#include "ui/platform/input/UClipboard.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UPopupWindow.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The rectangle of the entry whose name is edited, shared by every viewer.
URect editRectangle;
// The tag of the next edit control: -1000 down to -9999, then -1000 again.
int32 nextEditTag = -1000;
// Set while setEditControl runs.
bool settingEditControl = false;
// Set to end a running selection press.
bool trackingEnded = false;

int32 pressModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

} // namespace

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
    replaceEditControl(nullptr);
    // A "ResetEditControl" still posted to the viewer is dropped with it.
    FMessenger::instance()->cancelPosted(this);
    if (informer) {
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

bool GTreeViewerBase::sizeToContent(bool full, bool includeRows)
{
    URect size;
    if (full || !columns) {
        computeContentSize(size);
    } else {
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

void GTreeViewerBase::setKeySelection(bool on)
{
    if (on) {
        viewerOptions |= kTypeAhead;
        if (!keySelector)
            keySelector = new UKeySelector(this);
    } else {
        viewerOptions &= ~uint32(kTypeAhead);
        if (keySelector)
            keySelector->release();
        keySelector = nullptr;
    }
}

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
    if (isAttached()) {
        sizeToContent(true, false);
        invalidate();
    }
    return true;
}

bool GTreeViewerBase::isRenameEnabled() const { return informer && !informer->hasOption(GTreeInformer::kNoRename); }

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

bool GTreeViewerBase::locateRow(GTreeRow& row)
{
    std::unique_ptr<GTreeIterator> it(newRowIterator());
    if (!it || (!row.entry && row.row < 0))
        return false;
    int32 index = 0;
    for (GTreeEntry* e = it->getCurrent(); e; it->next(), e = it->getCurrent(), ++index) {
        if (row.entry ? e == row.entry : index == row.row) {
            row.row = index;
            row.entry = e;
            row.depth = it->getDepth();
            return true;
        }
    }
    return false;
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
    selection->setSignalling(false);
    selection->removeAll();
    if (only)
        selection->add(only);
    selection->setSignalling(true);
}

bool GTreeViewerBase::revealObject(CmObject* object)
{
    struct Showing : GTreeEntryFilter
    {
        explicit Showing(CmObject* object) : object(object) {}
        bool accepts(GTreeEntry* entry) override { return entry->getDataObject() == object; }
        CmObject* object;
    } showing(object);
    GTree* tree = getTree();
    CmLinkedList found;
    if (!tree || !object || !tree->collect(showing, found))
        return false;
    CmRef<GTreeViewerBase> hold(this);
    tree->expandAll(false);
    replaceSelectionQuietly();
    GSelection* selection = getSelection();
    for (int32 i = 0; i < found.getCount(); ++i) {
        auto entry = static_cast<GTreeEntry*>(found.at(i));
        for (GTreeEntry* parent = entry->getParentEntry(); parent; parent = parent->getParentEntry())
            if (!parent->isExpanded())
                tree->setExpanded(parent, true);
        selection->add(entry);
    }
    sizeToContent(true, true);
    current = static_cast<GTreeEntry*>(found.at(0));
    invalidate();
    scrollEntryIntoView(current, false);
    return true;
}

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
    if (withRows)
        for (GTreeRow below(last + 1, nullptr); locateRow(below) && entry->containsEntry(below.entry, true);
             below = GTreeRow(below.row + 1, nullptr))
            last = below.row;
    if (last == row.row) {
        scrollRowIntoView(row.row);
        return;
    }
    if (UView* scroll = getScrollView())
        FDependencies::instance()->deliverDeferred(scroll);
    URect visible;
    if (!getVisibleRect(visible))
        return;
    // As many of the rows as fit, the entry's own row always.
    const int32 top = getRowTop(row.row);
    const int32 rowsHeight = getRowTop(last) - top + kRowHeight;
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
    if (top >= visible.top && top + kRowHeight <= visible.bottom)
        return;
    visible.top = top;
    visible.bottom = top + kRowHeight;
    scrollIntoView(visible);
}

bool GTreeViewerBase::scrollColumnIntoView(int32 column)
{
    if (!columns)
        return true;
    int32 left = 0, right = 0;
    if (!columns->getPositionExtent(column, left, right))
        return false;
    URect visible;
    if (getVisibleRect(visible) && (left < visible.left || right > visible.right)) {
        URect target(left, visible.top, std::min(right, left + visible.getWidth()), visible.bottom);
        scrollIntoView(target);
    }
    return getVisibleRect(visible) && right - left <= visible.getWidth();
}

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
    if (getOptions() & 0x10)
        sendEntrySelected(row.entry);
}

void GTreeViewerBase::showEntryRow(GTreeEntry* entry, bool, bool scroll)
{
    if (entry) {
        GTreeRow row(-1, entry);
        if (locateRow(row))
            showRow(row, scroll);
        return;
    }
    GTreeEntry* old = current;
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

void GTreeViewerBase::syncSelection(bool all)
{
    GSelection* selection = getSelection();
    if (!selection)
        return;
    selection->setSignalling(false);
    selection->removeAll();
    if (all) {
        std::unique_ptr<GTreeIterator> it(newRowIterator());
        for (GTreeEntry* e = it ? it->getCurrent() : nullptr; e; it->next(), e = it->getCurrent())
            selection->add(e);
    }
    selection->setSignalling(true);
    invalidate();
}

bool GTreeViewerBase::getSelectionBounds(GSelection*, URect& out)
{
    out.set(0, 0, 0, 0);
    GTreeSelection* selection = getTreeSelection();
    bool any = false;
    if (selection) {
        for (GTreeEntry* entry : selection->getEntries()) {
            GTreeRow row(-1, entry);
            URect rect;
            if (!locateRow(row) || !getEntryRect(row, rect))
                continue;
            if (!any)
                out = rect;
            else
                out.set(std::min(out.left, rect.left), std::min(out.top, rect.top), std::max(out.right, rect.right),
                        std::max(out.bottom, rect.bottom));
            any = true;
        }
    }
    return true;
}

//--- Notifications.

void GTreeViewerBase::update(CmObject* subject, int32 code)
{
    if (editControl && subject == editControl) {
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

//--- Keys.

bool GTreeViewerBase::onKeyDown(UKeyCode key)
{
    CmRef<GTreeViewerBase> hold(this);
    if (hasViewerOption(kTypeAhead) && keySelector && keySelector->selectByKey(key))
        return true;
    const uint8 mods = key.modifiers;
    switch (key.keyCode) {
    case UKeyCode::kKeyLeft:
    case UKeyCode::kKeyRight:
        if (mods)
            return false;
        if (!current)
            showRow(GTreeRow(0, nullptr), true);
        else
            moveHorizontally(key.keyCode == UKeyCode::kKeyLeft);
        return true;
    case UKeyCode::kKeyHome:
    case UKeyCode::kKeyEnd: {
        if (mods)
            return false;
        const int32 count = getRowCount();
        if (count > 0) {
            GTreeRow row(key.keyCode == UKeyCode::kKeyHome ? 0 : count - 1, nullptr);
            if (locateRow(row) && row.entry != current)
                showRow(row, true);
        }
        return true;
    }
    case UKeyCode::kKeyUp:
    case UKeyCode::kKeyDown:
    case UKeyCode::kKeyPageUp:
    case UKeyCode::kKeyPageDown: {
        const bool shift = (mods & UKeyCode::kShift) != 0;
        if (mods && !(shift && hasViewerOption(kMultiSelect)))
            return false;
        closeEditControl();
        const int32 count = getRowCount();
        if (!current) {
            if (count > 0)
                showRow(GTreeRow(0, nullptr), true);
            return true;
        }
        const bool page = key.keyCode == UKeyCode::kKeyPageUp || key.keyCode == UKeyCode::kKeyPageDown;
        const bool up = key.keyCode == UKeyCode::kKeyUp || key.keyCode == UKeyCode::kKeyPageUp;
        URect visible;
        getVisibleRect(visible);
        const int32 step = page ? std::max<int32>(1, visible.getHeight() / kRowHeight) : 1;
        if (shift) {
            GTreeSelection* selection = getTreeSelection();
            GTreeEntry* anchor = selection ? selection->getFirstEntry() : nullptr;
            GTreeEntry* end = selection ? selection->getLastEntry() : nullptr;
            const int32 anchorRow = getEntryRow(anchor);
            const int32 endRow = getEntryRow(end);
            if (anchorRow < 0 || endRow < 0)
                return true;
            if (page) {
                scrollRowIntoView(endRow);
                return true;
            }
            const bool towardAnchor = up ? endRow > anchorRow : endRow < anchorRow;
            if (towardAnchor) {
                GTreeRow row(endRow, nullptr);
                URect rect;
                if (locateRow(row) && getEntryRect(row, rect))
                    deselectRow(row, rect);
                scrollRowIntoView(up ? endRow - 1 : endRow + 1);
            } else {
                GTreeRow row(up ? endRow - 1 : endRow + 1, nullptr);
                URect rect;
                if (row.row >= 0 && row.row < count && locateRow(row) && getEntryRect(row, rect)) {
                    selectRow(row, rect, false);
                    scrollRowIntoView(row.row);
                }
            }
            return true;
        }
        int32 row = getEntryRow(current);
        if (row < 0)
            row = 0;
        row = up ? std::max<int32>(0, row - step) : std::min<int32>(count - 1, row + step);
        if (row >= 0)
            showRow(GTreeRow(row, nullptr), true);
        return true;
    }
    case UKeyCode::kKeyReturn:
    case UKeyCode::kKeyEnter:
        if (hasViewerOption(kNotifyWindow)) {
            notifyWindow(1);
            return false;
        }
        if (!current)
            return false;
        beginRename();
        return true;
    case UKeyCode::kKeyEsc:
        if (UWindow* window = getWindow())
            if (window->isTypeOf("UPopupWindow")) {
                window->close();
                return true;
            }
        return false;
    default:
        return false;
    }
}

bool GTreeViewerBase::onMouseUp(const UPoint&) { return true; }

bool GTreeViewerBase::onMouseEnter(const UPoint&) { return editControl == nullptr; }

int32 GTreeViewerBase::getIconWidth(GTreeEntry*) { return hasViewerOption(kNoIcons) ? 0 : kIconWidth; }

int16 GTreeViewerBase::getColumnSortKey() const
{
    const int16 key = int16(columns->getSortingColumn() + 1);
    return columns->hasFlag(UColumnList::kColumnsSortReversed) ? int16(-key) : key;
}

//--- Type-ahead.

const char* GTreeViewerBase::rowName(int32 index)
{
    GTreeRow row(index, nullptr);
    GTree* tree = getTree();
    if (!tree || !locateRow(row))
        return nullptr;
    const char* name = tree->getDisplayName(row.entry);
    return name ? name : "";
}

const char* GTreeViewerBase::getFirstEntry(int32* index, void**)
{
    int32 row = getEntryRow(current);
    if (row < 0)
        row = 0;
    *index = row;
    return rowName(row);
}

const char* GTreeViewerBase::getNextEntry(int32* index, void*)
{
    const int32 count = getRowCount();
    if (count <= 0)
        return nullptr;
    *index = *index + 1 >= count ? 0 : *index + 1;
    return rowName(*index);
}

void GTreeViewerBase::selectEntry(int32 index, void*)
{
    if (index >= 0)
        showRow(GTreeRow(index, nullptr), true);
}

//--- Commands.

int32 GTreeViewerBase::handleMessage(FMessage& message)
{
    // A right click selects the unselected entry under it before the menu is built by the next handlers.
    if (message.isNamed("ContextMenu") && (UController::getMouseDownButtons() & 4)) {
        if (UPoint* where = cmCast<UPoint>(message.getObject("Where"))) {
            CmRef<GTreeViewerBase> hold(this);
            if (UController* controller = UController::getInstance())
                controller->setFocusView(this);
            GTreeRow row;
            URect rect;
            if (getRowAtPoint(*where, row) && row.entry && getEntryRect(row, rect) && rect.pointInside(*where) &&
                !isEntrySelected(row.entry)) {
                trackSelection(*where);
                return 0;
            }
        }
    }
    if (message.isNamed("ResetEditControl")) {
        UValue* value = editControl ? editControl->getValueObject() : nullptr;
        if (value && value->getTag() == int32(message.getInt("Tag"))) {
            if (message.getInt("Canceled") > 0)
                value->setEnabled(false);
            setEditControl(nullptr);
            if (getMouseButtons() == 0)
                clickRow = -1;
        }
        return 1;
    }
    const bool interpret = message.isNamed("Interpret");
    if (!interpret && !message.isNamed("CanInterpret"))
        return GViewer::handleMessage(message);
    GAction* action = cmCast<GAction>(message.getObject("Action"));
    if (!action || !(action->getCategory() == "Edit"))
        return GViewer::handleMessage(message);
    CmRef<GTreeViewerBase> hold(this);
    const CmCString& name = action->getName();
    GTreeSelection* selection = getTreeSelection();
    const bool hasEntries = selection && selection->getCount() > 0;
    if (name == "Delete") {
        if (!hasEntries)
            return 0;
        if (interpret)
            deleteSelection();
        return 1;
    }
    if (name == "Select All") {
        if (!hasViewerOption(kMultiSelect))
            return 0;
        if (!interpret)
            return 1;
        syncSelection(true);
        return 2;
    }
    if (name == "Select None") {
        if (!hasEntries)
            return 0;
        if (interpret)
            syncSelection(false);
        return 1;
    }
    if (name == "Copy") {
        if (!selection || !informer || !informer->hasOption(GTreeInformer::kCopyPaste))
            return -1;
        if (!hasEntries)
            return 0;
        std::unique_ptr<CmIterator> it(selection->newIterator());
        if (!interpret) {
            for (CmObject* o = it->next(); o; o = it->next())
                return 1;
            return 0;
        }
        if (UClipboard* clipboard = UClipboard::getInstance()) {
            clipboard->removeAll();
            for (CmObject* o = it->next(); o; o = it->next())
                clipboard->addItem(o);
        }
        return 1;
    }
    if (name == "Paste") {
        GTree* tree = getTree();
        if (!selection || !informer || !informer->hasOption(GTreeInformer::kCopyPaste) || !current || !tree)
            return -1;
        CmArray acceptable(0, 10);
        if (UClipboard* clipboard = UClipboard::getInstance())
            for (int32 i = clipboard->getCount() - 1; i >= 0; --i)
                if (CmObject* o = clipboard->getItem(i))
                    if (tree->canDropOn(current, o))
                        acceptable.add(o);
        if (!interpret)
            return acceptable.getCount() > 0 ? 1 : 0;
        CmArray inserted(0, 10);
        const bool answer = informer->getInsertObjects(acceptable, inserted);
        if (inserted.getCount() == 0)
            return acceptable.getCount() > 0 && answer ? 1 : 0;
        CmRef<GTreeEntry> target(current);
        if (target->isFilled()) {
            for (int32 i = 0; i < inserted.getCount(); ++i)
                tree->addObject(target, inserted.at(i), nullptr, -1);
            treeChangedLater();
            return 1;
        }
        auto macro = new GTreeMacroCommand(tree);
        for (int32 i = 0; i < inserted.getCount(); ++i)
            macro->getCommands().add(new GTreeInsertCommand(tree, target, inserted.at(i), nullptr, false));
        performTreeCommand(macro, "Insert");
        return 1;
    }
    if (name == "Open") {
        if (!current || !informer || informer->hasOption(GTreeInformer::kNoClicks))
            return 0;
        if (!interpret)
            return 1;
        GTreeRow row(-1, current);
        URect rect;
        if (locateRow(row))
            getEntryRect(row, rect);
        if (columns) {
            int32 left = 0, right = 0;
            if (columns->getColumnExtent(informer->getTreeColumn(), left, right)) {
                rect.left = left;
                rect.right = right;
            }
        }
        editEntry = current;
        editColumn = informer->getTreeColumn();
        editState = -1;
        informer->entryClicked(current, rect, editColumn, this, GTreeInformer::kOpenCommand);
        return 1;
    }
    return interpret ? GViewer::handleMessage(message) : 0;
}

void GTreeViewerBase::deleteSelection()
{
    GTreeSelection* selection = getTreeSelection();
    GTree* tree = getTree();
    if (!selection || !tree || !informer)
        return;
    int32 firstRow = -1;
    for (GTreeEntry* entry : selection->getEntries()) {
        const int32 row = getEntryRow(entry);
        if (row >= 0 && (firstRow < 0 || row < firstRow))
            firstRow = row;
    }
    CmArray list(0, 10);
    GTreeEntry* firstParent = nullptr;
    bool stopped = false;
    for (GTreeEntry* entry : selection->getEntries()) {
        if (entry == tree->getRoot())
            continue;
        GTreeEntry* parent = entry->getParentEntry();
        if (list.getCount() == 0) {
            firstParent = parent;
        } else if (parent != firstParent && ((firstParent && firstParent->isFilled()) || (parent && parent->isFilled()))) {
            stopped = true;
            break;
        }
        list.add(entry);
    }
    const int32 answer = informer->deleteEntries(list);
    if (answer != 0 && answer != 1)
        return;
    if (answer == 0) {
        for (int32 i = list.getCount() - 1; i >= 0; --i)
            if (!tree->canRemove(static_cast<GTreeEntry*>(list.at(i)), false))
                list.removeAt(i);
        if (!stopped && list.getCount() > 0) {
            // Held, so that the selection's plain pointers stay valid until it is emptied below.
            std::vector<CmRef<GTreeEntry>> held;
            for (int32 i = 0; i < list.getCount(); ++i)
                held.emplace_back(static_cast<GTreeEntry*>(list.at(i)));
            selection->setSignalling(false);
            selection->removeAll();
            current = nullptr;
            if (firstParent && firstParent->isFilled()) {
                bool removed = false;
                for (auto& entry : held)
                    removed = tree->removeEntry(entry) || removed;
                if (removed)
                    treeChangedLater();
            } else {
                auto macro = new GTreeMacroCommand(tree);
                for (auto& entry : held)
                    macro->getCommands().add(new GTreeRemoveCommand(tree, entry, false));
                performTreeCommand(macro, "Remove");
            }
        }
    }
    FDependencies::instance()->deliverDeferred();
    selection->setSignalling(false);
    selection->removeAll();
    current = nullptr;
    const int32 count = getRowCount();
    if (count > 0)
        showRow(GTreeRow(std::min(std::max<int32>(firstRow, 0), count - 1), nullptr), true);
    selection->setSignalling(true);
}

bool GTreeViewerBase::performTreeCommand(GTreeCommand* command, const char* description)
{
    auto held = CmRef<GTreeCommand>::adopt(command);
    // An editor's viewer records in the editor's own history (none when the editor has no processor).
    GActionProcessorBase* processor = GActionProcessorBase::getCurrentProcessor();
    if (GEditController* controller = getEditController())
        processor = controller->getActionProcessor();
    return command->perform(CmTranslation::translate(description), processor);
}

//--- Icons.

void GTreeViewerBase::drawIcon(UDrawPort& port, const UPoint& where, GTreeEntry* entry)
{
    if (hasViewerOption(kNoIcons))
        return;
    const bool open = entry->hasFlag(GTreeEntry::kOpen) && !hasViewerOption(kAllExpanded);
    const int32 state = open ? 1 : 0;
    UBitmap* bitmap = nullptr;
    int32 answer = GTreeInformer::kUndecided;
    if (CmObject* data = entry->getDataObject()) {
        answer = informer->getIcon(data, state, bitmap);
        if (answer == GTreeInformer::kNoIcon)
            bitmap = nullptr;
        else if (answer == GTreeInformer::kUndecided && !informer->getEntryIcon(entry, state, bitmap))
            bitmap = nullptr;
    } else {
        if (!informer->getEntryIcon(entry, state, bitmap))
            bitmap = nullptr;
        if (!bitmap) {
            const GTreeInformerStyle& style = informer->getStyle();
            bitmap = open && style.getOpenFolderBitmap() ? style.getOpenFolderBitmap() : style.getClosedFolderBitmap();
        }
    }
    if (bitmap) {
        drawBitmapFitted(&port, bitmap, URect(where.h, where.v, where.h + kIconWidth, where.v + kRowHeight), false);
        return;
    }
    if ((entry->hasSubEntries() || entry->hasFlag(GTreeEntry::kFolder)) && answer != GTreeInformer::kNoIcon)
        drawFolderGlyph(port, where, open);
}

void GTreeViewerBase::drawFolderGlyph(UDrawPort& port, const UPoint& where, bool open)
{
    const int32 x = where.h, y = where.v;
    const GTreeInformerStyle& style = informer->getStyle();
    UPolygon folder;
    folder.moveTo(UPoint(x + 3, y + 14));
    folder.lineTo(UPoint(x + 17, y + 14));
    folder.lineTo(UPoint(x + 17, y + 5));
    folder.lineTo(UPoint(x + 8, y + 5));
    folder.lineTo(UPoint(x + 8, y + 2));
    folder.lineTo(UPoint(x + 3, y + 2));
    folder.lineTo(UPoint(x + 3, y + 14));
    // Each part filled with the style's folder colour and framed in grey.
    auto paintPart = [&](const UPolygon& part) {
        port.setBrush(UBrush(style.getColor(GTreeInformerStyle::kFolderFill)));
        port.fillPolygon(part);
        port.setPen(UPen(int32(UColor::kGray80)));
        port.framePolygon(part);
    };
    paintPart(folder);
    if (!open) {
        port.setPen(UPen(int32(UColor::kWhite)));
        port.moveTo(UPoint(x + 17, y + 6));
        port.lineTo(UPoint(x + 4, y + 6));
        port.lineTo(UPoint(x + 4, y + 12));
        port.setPen(UPen(int32(UColor::kBlack)));
        port.moveTo(UPoint(x + 3, y + 13));
        port.lineTo(UPoint(x + 16, y + 13));
        port.lineTo(UPoint(x + 16, y + 6));
    } else {
        UPolygon flap;
        flap.moveTo(UPoint(x + 3, y + 14));
        flap.lineTo(UPoint(x, y + 8));
        flap.lineTo(UPoint(x + 14, y + 8));
        flap.lineTo(UPoint(x + 17, y + 14));
        flap.lineTo(UPoint(x + 3, y + 14));
        paintPart(flap);
    }
}

//--- Selection by the mouse.

bool GTreeViewerBase::getRowAtPoint(const UPoint& where, GTreeRow& out)
{
    if (where.v < getRowTop(0))
        return false;
    out = GTreeRow(getRowAt(where.v), nullptr);
    return locateRow(out);
}


void GTreeViewerBase::endMouseTracking() { trackingEnded = true; }

bool GTreeViewerBase::trackSelection(const UPoint& where)
{
    GTreeRow start;
    URect rect;
    if (!getRowAtPoint(where, start) || !getEntryRect(start, rect))
        return true;
    if (columns)
        editColumn = getColumnAt(where.h);
    const int32 modifiers = pressModifiers();
    const bool multi = hasViewerOption(kMultiSelect);
    const bool report = (getOptions() & 0x10) != 0;
    if (multi && (modifiers & (UKeyCode::kCtrl | UKeyCode::kMeta))) {
        if (isEntrySelected(start.entry)) {
            deselectRow(start, rect);
        } else {
            selectRow(start, rect, false);
            if (report)
                sendEntrySelected(start.entry);
        }
        return true;
    }
    GTreeSelection* selection = getTreeSelection();
    if (!selection)
        return true;
    CmRef<GTreeViewerBase> hold(this);
    const bool crossLevel = informer && informer->hasOption(GTreeInformer::kCrossLevel);
    const int32 depth = start.depth;
    int32 anchorRow = -1;
    int32 previous = -1;
    int32 row = start.row;
    int32 column = editColumn;
    std::vector<bool> keptBefore;
    auto rowAt = [this](int32 index, GTreeRow& out, URect& r) {
        out = GTreeRow(index, nullptr);
        return index >= 0 && locateRow(out) && getEntryRect(out, r);
    };
    auto joins = [&](int32 index) {
        GTreeRow r;
        URect rr;
        if (rowAt(index, r, rr) && (crossLevel || r.depth == depth) && !isEntrySelected(r.entry))
            selectRow(r, rr, false);
    };
    auto leaves = [&](int32 index) {
        GTreeRow r;
        URect rr;
        if (rowAt(index, r, rr) && isEntrySelected(r.entry) &&
            !(index < int32(keptBefore.size()) && keptBefore[size_t(index)]))
            deselectRow(r, rr);
    };
    bool firstPass = true;
    // The band's right and bottom edges follow the mouse and may pass the press point.
    CmRef<URubberBand> band;
    if (hasViewerOption(kRubberSelect)) {
        band = CmRef<URubberBand>::adopt(new URubberBand(this, URect(where.h, where.v, where.h, where.v), where,
                                                         URubberBand::kCrossEdges | URubberBand::kRightEdge |
                                                             URubberBand::kBottomEdge));
        band->show();
    }
    UPoint mouse = where;
    UController* controller = UController::getInstance();
    trackingEnded = false;
    for (;;) {
        // The band is off the screen while rows are drawn or painted, so that hiding it restores them.
        bool drawn = false;
        if (row != previous && row >= 0) {
            if (band)
                band->hide();
            drawn = true;
            GTreeRow r;
            URect rr;
            if (rowAt(row, r, rr)) {
                if (!multi) {
                    selectRow(r, rr, true);
                } else if (firstPass) {
                    if (modifiers & 0x1) {
                        GTreeEntry* first = selection->getFirstEntry();
                        const int32 firstRow = getEntryRow(first);
                        if (firstRow >= 0)
                            anchorRow = firstRow;
                        const int32 count = getRowCount();
                        keptBefore.assign(size_t(std::max<int32>(count, 0)), false);
                        const int32 low = std::min(anchorRow, row), high = std::max(anchorRow, row);
                        for (int32 i = 0; i < count; ++i) {
                            GTreeRow each;
                            URect er;
                            if (!rowAt(i, each, er))
                                continue;
                            const bool inRange = i >= low && i <= high && (crossLevel || each.depth == depth);
                            if (inRange) {
                                if (isEntrySelected(each.entry))
                                    keptBefore[size_t(i)] = true;
                                else
                                    selectRow(each, er, false);
                            } else if (isEntrySelected(each.entry)) {
                                deselectRow(each, er);
                            }
                        }
                    } else {
                        anchorRow = row;
                        selectRow(r, rr, true);
                        if (report)
                            sendEntrySelected(r.entry);
                    }
                } else if (anchorRow >= 0) {
                    if (row > previous) {
                        for (int32 i = previous; i < row; ++i)
                            if (i < anchorRow)
                                leaves(i);
                        for (int32 i = previous + 1; i <= row; ++i)
                            if (i > anchorRow)
                                joins(i);
                    } else {
                        for (int32 i = previous; i > row; --i)
                            if (i > anchorRow)
                                leaves(i);
                        for (int32 i = previous - 1; i >= row; --i)
                            if (i < anchorRow)
                                joins(i);
                    }
                }
            }
            previous = row;
            firstPass = false;
        }
        getMousePosition(mouse);
        GTreeRow now;
        if (getRowAtPoint(mouse, now))
            row = now.row;
        if (columns) {
            const int32 newColumn = getColumnAt(mouse.h);
            if (newColumn != column && row == previous && now.entry == current) {
                editColumn = column = newColumn;
                if (band)
                    band->hide();
                drawn = true;
                redrawRow(GTreeRow(row, nullptr), true, false);
            }
        }
        URect visible;
        if (getVisibleRect(visible) && !visible.pointInside(mouse)) {
            if (band)
                band->hide();
            scrollPointIntoView(mouse);
            drawn = true;
        }
        if (band && !drawn)
            band->track(mouse);
        if (getMouseButtons() == 0 || hasViewerOption(kTrackOnce) || !controller || !getWindow() || trackingEnded)
            break;
        controller->processPendingMessages();
        if (band)
            band->track(mouse);
        if (getMouseButtons() == 0 || trackingEnded)
            break;
    }
    if (band)
        band->hide();
    return previous != start.row;
}


void GTreeViewerBase::startDrag()
{
    GSelection* selection = getSelection();
    if (!selection || !informer)
        return;
    CmRef<GTreeViewerBase> hold(this);
    auto pack = CmRef<UDragPack>::adopt(new UDragPack(selection, this, 0));
    URect bounds, visible;
    getSelectionBounds(selection, bounds);
    if (getVisibleRect(visible))
        bounds.set(std::max(bounds.left, visible.left), std::max(bounds.top, visible.top),
                   std::min(bounds.right, visible.right), std::min(bounds.bottom, visible.bottom));
    pack->setDragRect(bounds);
    pack->doDragDrop();
    informer->setDropTarget(nullptr);
}

void GTreeViewerBase::collectDragObjects(UDragPack* pack, CmContainer& out)
{
    if (pack->isSource(this)) {
        std::unique_ptr<CmIterator> it(getSelection()->newIterator());
        for (CmObject* o = it->next(); o; o = it->next())
            out.add(o);
        return;
    }
    CmObject* first = pack->getCount() > 0 ? pack->getItem(0) : nullptr;
    if (first && first->isTypeOf("GSelection")) {
        std::unique_ptr<CmIterator> it(static_cast<GSelection*>(first)->newIterator());
        for (CmObject* o = it->next(); o; o = it->next())
            out.add(o);
        return;
    }
    for (int32 i = pack->getCount() - 1; i >= 0; --i)
        if (CmObject* o = pack->getItem(i))
            out.add(o);
}

void GTreeViewerBase::redrawDropTargetCell(GTreeEntry* target)
{
    if (target)
        redrawEntry(target, -1, true, false);
}

GTreeEntry* GTreeViewerBase::findDropTarget(const UPoint& where, UDragPack* pack, bool& accepted)
{
    GTree* tree = getTree();
    accepted = false;
    const int32 last = getRowCount() - 1;
    if (!tree || last < 0)
        return nullptr;
    CmArray objects(0, 10);
    collectDragObjects(pack, objects);
    auto passes = [&](GTreeEntry* target) {
        if (!target->hasSubEntries() && !target->getDataObject())
            return false;
        CmObject* t = target->getDataObject() ? target->getDataObject() : target;
        if (!informer->canInsert(nullptr, t))
            return false;
        for (int32 i = 0; i < objects.getCount(); ++i)
            if (informer->canInsert(objects.at(i), t))
                return true;
        return false;
    };
    const int32 row = where.v < getRowTop(0) ? -1 : getRowAt(where.v);
    if (row >= 0 && row <= last) {
        for (int32 r = row; r >= 0; --r) {
            GTreeRow each(r, nullptr);
            if (locateRow(each) && (accepted = passes(each.entry)))
                return each.entry;
            if (hasViewerOption(kDropOnRowOnly))
                break;
        }
        return nullptr;
    }
    GTreeEntry* root = tree->getRoot();
    accepted = root && passes(root);
    return accepted ? root : nullptr;
}

bool GTreeViewerBase::handleDrop(const UPoint& where, UDragPack* pack)
{
    if (!informer || !pack)
        return false;
    bool accepted = false;
    GTreeEntry* target = findDropTarget(where, pack, accepted);
    if (target != informer->getDropTarget()) {
        GTreeEntry* old = informer->getDropTarget();
        informer->setDropTarget(nullptr);
        redrawDropTargetCell(old);
        informer->setDropTarget(target);
        redrawDropTargetCell(target);
    }
    return accepted;
}

bool GTreeViewerBase::onDragLeave(const UPoint& where, UDragPack* pack)
{
    const bool answer = GViewer::onDragLeave(where, pack);
    if (informer) {
        GTreeEntry* old = informer->getDropTarget();
        informer->setDropTarget(nullptr);
        redrawDropTargetCell(old);
    }
    return answer;
}

int32 GTreeViewerBase::onDrop(const UPoint& where, UDragPack* pack)
{
    GTree* tree = getTree();
    if (!tree || !informer || !pack)
        return 0;
    CmRef<GTreeViewerBase> hold(this);
    GTreeEntry* target = getDropTarget();
    if (!target) {
        handleDrop(where, pack);
        target = getDropTarget();
    }
    informer->setDropTarget(nullptr);
    redrawDropTargetCell(target);
    if (!target)
        return 0;
    CmRef<GTreeEntry> targetHold(target);
    if (pack->isSource(this)) {
        GTreeSelection* selection = getTreeSelection();
        if (!selection)
            return 0;
        CmArray entries(0, 10);
        bool informerFilled = false;
        for (GTreeEntry* entry : selection->getEntries()) {
            GTreeEntry* parent = entry->getParentEntry();
            if (!parent)
                return 0;
            if (parent->isFilled())
                informerFilled = true;
            else if (informerFilled)
                return 0;
            if (tree->canMove(entry, target))
                entries.add(entry);
        }
        if (entries.getCount() == 0)
            return 0;
        if (informer->dropOnEntry(entries, target))
            return 1;
        if (informerFilled) {
            // Each entry to the target, held while it moves.
            std::vector<CmRef<GTreeEntry>> held;
            for (int32 i = 0; i < entries.getCount(); ++i)
                held.emplace_back(static_cast<GTreeEntry*>(entries.at(i)));
            bool moved = false;
            for (auto& entry : held)
                moved = tree->moveEntry(entry, target) || moved;
            if (moved)
                tree->deferSignal(1);
            return 1;
        }
        auto macro = new GTreeMacroCommand(tree);
        for (int32 i = 0; i < entries.getCount(); ++i)
            macro->getCommands().add(new GTreeMoveCommand(tree, static_cast<GTreeEntry*>(entries.at(i)), target, false));
        performTreeCommand(macro, "Move");
        return 1;
    }
    CmArray candidates(0, 10);
    collectDragObjects(pack, candidates);
    CmArray accepted(0, 10);
    for (int32 i = 0; i < candidates.getCount(); ++i)
        if (tree->canDropOn(target, candidates.at(i)))
            accepted.add(candidates.at(i));
    CmArray inserted(0, 10);
    informer->getInsertObjects(accepted, inserted);
    if (inserted.getCount() == 0)
        return 0;
    if (target->isFilled()) {
        for (int32 i = 0; i < inserted.getCount(); ++i)
            tree->addObject(target, inserted.at(i), nullptr, -1);
        tree->deferSignal(1);
        return 2;
    }
    auto macro = new GTreeMacroCommand(tree);
    for (int32 i = 0; i < inserted.getCount(); ++i)
        macro->getCommands().add(new GTreeInsertCommand(tree, target, inserted.at(i), nullptr, false));
    performTreeCommand(macro, "Insert");
    return 2;
}


//--- In-place rename.

bool GTreeViewerBase::startEntryRename(GTreeEntry* entry)
{
    GTreeRow row(-1, entry);
    URect rect;
    return entry && locateRow(row) && getEntryRect(row, rect) && startRename(entry, rect);
}

bool GTreeViewerBase::newFolder(GTreeEntry* parent)
{
    GTree* tree = getTree();
    if (!tree || !parent)
        return false;
    CmRef<GTreeViewerBase> hold(this);
    auto insert = CmRef<GTreeInsertCommand>::adopt(
        new GTreeInsertCommand(tree, parent, nullptr, CmTranslation::translate("New Folder"), false));
    insert->addRef(); // for performTreeCommand
    if (!performTreeCommand(insert, "Create Folder"))
        return false;
    CmRef<GTreeEntry> folder(insert->getInsertedEntry());
    if (!folder)
        return false;
    FDependencies::instance()->deliverDeferred();
    GTreeRow row(-1, folder);
    if (locateRow(row)) {
        showRow(row, true);
        startEntryRename(folder);
    }
    return true;
}

bool GTreeViewerBase::startRename(GTreeEntry* entry, const URect& rect)
{
    GTree* tree = getTree();
    editRectangle = rect;
    if (!tree || !informer || !entry || !entry->hasFlag(GTreeEntry::kMovable))
        return false;
    if (entry->getDataObject() && !informer->canRename(entry->getDataObject()))
        return false;
    const char* name = tree->getDisplayName(entry);
    if (!name)
        return false;
    editEntry = entry;
    editColumn = informer->getTreeColumn();
    editState = -1;
    URect frame = rect;
    frame.left += getIconWidth(entry) - 2;
    frame.right = std::max(getNameEditRight(frame), frame.left + 60);
    frame.top -= 2;
    frame.bottom += 2;
    const CmCString text(name); // the name may live in the entry that the edit renames
    auto control = CmRef<UTextEdit>::adopt(new UTextEdit(frame, 3, text.text(), nullptr, 0));
    setEditControl(nullptr);
    editEntry = entry;
    editColumn = informer->getTreeColumn();
    editRect = &editRectangle;
    editState = kNameEditState;
    setEditControl(control);
    return true;
}

void GTreeViewerBase::installEditControl(UControl* control, URect* rect, int32 state)
{
    setEditControl(nullptr);
    editState = state;
    editRect = rect;
    setEditControl(control);
}

void GTreeViewerBase::setEditControl(UControl* control)
{
    CmRef<GTreeViewerBase> hold(this); // the informer and the control are called
    replaceEditControl(control);
}

void GTreeViewerBase::replaceEditControl(UControl* control)
{
    if (settingEditControl)
        return;
    settingEditControl = true;
    if (editControl) {
        // The field's reference, held until the control is gone from the viewer.
        CmRef<UControl> closing = CmRef<UControl>::adopt(editControl);
        if (CmRef<UValue> value = closing->getValueObject()) {
            if (value->isEnabled()) {
                auto sync = CmRef<FMessage>::adopt(new FMessage("SyncValue"));
                closing->handleMessage(*sync);
                if (informer && editEntry)
                    informer->editEntry(editEntry, editColumn, value, editRect ? *editRect : URect());
            }
        }
        editControl = nullptr;
        // The whole width: a cell editor's cell is drawn without the informer's drawing while it is open.
        const URect band(0, closing->getFrame().top, std::max(closing->getFrame().right, getWidth()),
                         closing->getFrame().bottom);
        closing->removeDependent(this);
        if (UValue* value = closing->getValueObject()) {
            FDependencies::instance()->cancelDeferred(value);
            value->setTarget(nullptr, 0, false);
        }
        if (removeView(closing))
            closing->release(); // the reference of the child list
        invalidateRect(band);
        setFocusable(true);
        if (UController* controller = UController::getInstance())
            if (isAttached() && control == nullptr)
                controller->setFocusView(this);
    }
    if (control) {
        if (nextEditTag <= -10000)
            nextEditTag = -1000;
        if (UValue* value = control->getValueObject())
            FDependencies::instance()->cancelDeferred(value);
        if (control->isTypeOf("UTextDisplay") && informer) {
            UTextDisplay* display = static_cast<UTextDisplay*>(control);
            display->setBackgroundBrush(informer->getStyle().getBackgroundBrush());
            display->setFont(informer->getStyle().getFont());
        }
        control->addRef(); // the field's
        editControl = control;
        control->addRef(); // the child list's
        addView(control);
        control->setTarget(this, nextEditTag--);
        control->addDependent(this);
        // The control edits with the keyboard focus: Tab and the vertical arrows it does not use reach the
        // viewer first.
        if (UController* controller = UController::getInstance())
            if (isAttached()) {
                controller->setFocusView(control);
                controller->setEditFocusView(control);
            }
        setFocusable(false);
    }
    settingEditControl = false;
}

void GTreeViewerBase::commitName(UValue* value)
{
    GTree* tree = getTree();
    if (!tree || !informer || !editEntry || editState != kNameEditState || editColumn != informer->getTreeColumn())
        return;
    editState = -1;
    CmCString text;
    value->toString(text);
    const char* old = tree->getDisplayName(editEntry);
    if (text.isEmpty() || (old && text == old))
        return;
    // Held through the rename: an informer whose rename refills the folder frees the entry there.
    CmRef<GTreeViewerBase> self(this);
    CmRef<GTreeEntry> entry(editEntry);
    if (entry->getDataObject()) {
        if (!informer->renameEntry(entry, text.text()))
            return;
    } else {
        entry->setName(text.text());
    }
    GTreeEntry* parent = entry->getParentEntry();
    bool inFolder = !parent;
    for (GTreeEntry* sibling = parent ? parent->getFirstSubEntry() : nullptr; sibling && !inFolder;
         sibling = static_cast<GTreeEntry*>(sibling->getNext()))
        inFolder = sibling == entry.get();
    if (!inFolder) {
        // The refill laid the folder out anew: every viewer shows it as it is now.
        sizeToContent(true, true);
        for (int32 i = 0; i < informer->countViewers(); ++i)
            if (GTreeViewerBase* viewer = informer->getViewer(i))
                viewer->invalidate();
        return;
    }
    bool moved = false;
    if ((tree->getFlags() & GTree::kSortEntries) && entry->getParentEntry()) {
        entry->getParentEntry()->resort(entry);
        moved = true;
    }
    sizeToContent(true, true);
    if (entry->isFilled())
        moved = true;
    if (!moved) {
        URect visible;
        getLocalRect(visible);
        invalidateRect(URect(0, editRectangle.top, visible.right, editRectangle.bottom));
    }
    for (int32 i = 0; i < informer->countViewers(); ++i)
        if (GTreeViewerBase* viewer = informer->getViewer(i))
            if (viewer != this || moved)
                viewer->invalidate();
}
