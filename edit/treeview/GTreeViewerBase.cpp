#include "edit/treeview/GTreeViewerBase.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessorBase.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmIterator.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeCommand.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/trees/GTreeIterator.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/platform/input/UClipboard.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UPopupWindow.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

#include <algorithm>
#include <cstring>
#include <memory>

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
    if (subject && subject == peekSelection()) {
        if (informer)
            informer->selectionChanged(this);
        signal(1);
        return;
    }
    if (subject && subject == columns) {
        GTree* tree = getTree();
        if (columns->hasFlag(UColumnList::kColumnsSortChanged) && tree && tree->getRoot()) {
            int16 key = int16(columns->getSortingColumn() + 1);
            if (columns->hasFlag(UColumnList::kColumnsSortReversed))
                key = int16(-key);
            tree->getRoot()->setSortKey(key);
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

bool GTreeViewerBase::performTreeCommand(GTreeMacroCommand* macro, const char* description)
{
    auto held = CmRef<GTreeMacroCommand>::adopt(macro);
    return macro->perform(CmTranslation::translate(description), GActionProcessorBase::getCurrentProcessor());
}
