// The tree viewers' keys: moving the current row and the selection, renaming, closing a pop-up, and
// type-ahead over the rows' names.
#include "edit/treeview/GTreeViewerBase.h"

#include "core/CmRef.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/treeview/GTreeSelection.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindow.h"

#include <algorithm>

// Moves the current row and the selection by keys and finds rows by typed names. onKeyDown offers
// a key to the key selector first and treats it as navigation only if the selector does not take
// it. The selector is created with this viewer, whose getFirstEntry, getNextEntry and selectEntry
// trade row numbers for names. Switching key selection on twice keeps the existing selector;
// switching it off releases it and clears the option, so option and selector change together.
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

//--- Keys.

bool GTreeViewerBase::onKeyDown(UKeyCode key)
{
    // From here on, true means that the key is used up and false leaves it to the caller.
    CmRef<GTreeViewerBase> hold(this);
    if (hasViewerOption(kTypeAhead) && keySelector && keySelector->selectByKey(key))
        return true;
    const uint8 mods = key.modifiers;
    switch (key.keyCode) {
    case UKeyCode::kKeyLeft:
    case UKeyCode::kKeyRight:
        if (mods)
            return false;
        // Without a current entry the first press only shows row 0; moving starts with the next
        // one.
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
            // locateRow fills in the entry, so the comparison can tell that the viewer is already
            // there and nothing needs to be shown.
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
        // A modified key gets through only if Shift is among the modifiers and several entries may
        // be selected.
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
        // A page is as many whole rows as fit into the visible height, but at least one, so that a
        // very low view still moves.
        const int32 step = page ? std::max<int32>(1, visible.getHeight() / kRowHeight) : 1;
        if (shift) {
            GTreeSelection* selection = getTreeSelection();
            GTreeEntry* anchor = selection ? selection->getFirstEntry() : nullptr;
            GTreeEntry* end = selection ? selection->getLastEntry() : nullptr;
            // The selection's first entry is the fixed end and its last entry the moving one; the
            // current entry plays no part in it. If either has no row, the key is used up without
            // effect.
            const int32 anchorRow = getEntryRow(anchor);
            const int32 endRow = getEntryRow(end);
            if (anchorRow < 0 || endRow < 0)
                return true;
            // With Shift, the page keys leave the selection as it is and only bring its moving end
            // into view.
            if (page) {
                scrollRowIntoView(endRow);
                return true;
            }
            // With the anchor at row 2 and the end at row 5, Up takes row 5 out and scrolls to row
            // 4, while Down adds row 6. When both ends are on the same row, either key extends the
            // selection.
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
        // The target is held within the rows: with 5 rows, 3 current and a step of 10, Down gives
        // min(4, 13), row 4. Down in an empty tree gives -1, which the next test stops.
        row = up ? std::max<int32>(0, row - step) : std::min<int32>(count - 1, row + step);
        if (row >= 0)
            showRow(GTreeRow(row, nullptr), true);
        return true;
    }
    case UKeyCode::kKeyReturn:
    case UKeyCode::kKeyEnter:
        // Notifying the window takes precedence over renaming, and the key still counts as
        // unhandled.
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

//--- Type-ahead.

const char* GTreeViewerBase::rowName(int32 index)
{
    // Null stands for a row that cannot be found, an empty string for an entry without a name, so
    // the two can be told apart.
    GTreeRow row(index, nullptr);
    GTree* tree = getTree();
    if (!tree || !locateRow(row))
        return nullptr;
    const char* name = tree->getDisplayName(row.entry);
    return name ? name : "";
}

const char* GTreeViewerBase::getFirstEntry(int32* index, void**)
{
    // The search starts at the current row, or at row 0 if the current entry has no row.
    int32 row = getEntryRow(current);
    if (row < 0)
        row = 0;
    *index = row;
    return rowName(row);
}

const char* GTreeViewerBase::getNextEntry(int32* index, void*)
{
    // The index wraps round: with 5 rows, 4 is followed by 0. As long as rows can be located there
    // is no end to the walk, so the caller has to notice a full round itself.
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
