/*
 * Shows the window manager's workspaces, or the layouts of its current list, as table rows and
 * turns clicks, keys and finished edits into calls on that manager. Nothing is cached: rows are
 * manager indices, and names, IDs and locks are read afresh for each draw or action. An in-place
 * edit carries its kind and row in its tag, and its text comes back later through update, which
 * decodes the tag. Activating, toggling and the menu can run code that closes the panel, so those
 * paths hold references to what they still need afterwards.
 */
#include "app/windows/UWindowLayoutListDef.h"

#include "app/menus/UMenu.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManager.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixView.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace window_layout_list {

// The text drawn in grey instead of the font's colour.
void drawText(UDrawPort& port, const char* text, const URect& cell, int32 align, bool grey)
{
    // The port draws with its current font, so the grey is put on a copy of that font and the copy
    // is set before the text is drawn.
    if (grey) {
        UFont font(port.getFont());
        font.setColor(UColor(UColor::kGray50));
        port.setFont(font);
    }
    port.drawStringInRect(text, cell, align, UWindowLayoutListDef::kTextMargin);
}

// The number at the start of a typed ID (blanks before it allowed); -1 for none or one outside 32 bits.
int32 readId(const char* text)
{
    if (!text)
        return -1;
    // strtoll reports overflow only through errno and does not reset it, hence the clearing first.
    // Parsing as long long lets the 32-bit limits be checked before the cast. Text after the
    // digits is ignored: " 12ab" gives 12, while "ab", an empty text and "3000000000" give -1.
    char* end = nullptr;
    errno = 0;
    const long long id = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || id < INT32_MIN || id > INT32_MAX)
        return -1;
    return int32(id);
}

} // namespace window_layout_list

using namespace window_layout_list;

UWindowLayoutListDef::UWindowLayoutListDef(UWindowManager* manager, bool workspaceList)
    : windowManager(manager), workspaces(workspaceList ? 1 : 0)
{
}

// The copy works on the same manager and the same "keepOpen" value, so a change made through one
// shows in the other.
UWindowLayoutListDef::UWindowLayoutListDef(const UWindowLayoutListDef& other)
    : UMatrixDef(other), windowManager(other.windowManager), keepOpen(other.keepOpen), workspaces(other.workspaces)
{
}

UWindowLayoutListDef::~UWindowLayoutListDef() {}

// Null while the definition has no view, so callers must test the result.
UWindow* UWindowLayoutListDef::panelWindow() const { return view ? view->getWindow() : nullptr; }

int32 UWindowLayoutListDef::getEntryCount() const
{
    return workspaces ? manager()->getWorkspaceCount() : manager()->getLayoutCount();
}

// An ID of -1 means undefined to the drawing, the menu and the ID edit.
int32 UWindowLayoutListDef::getEntryId(int32 row) const
{
    return workspaces ? manager()->getWorkspaceId(row) : manager()->getLayoutId(row);
}

bool UWindowLayoutListDef::isEntryLocked(int32 row) const
{
    // A row for which the manager has no entry counts as unlocked.
    UWindowLayout* entry = workspaces ? manager()->getWorkspace(row) : manager()->getLayout(row);
    return entry && entry->isLocked();
}

bool UWindowLayoutListDef::isActiveEntry(int32 row) const
{
    // The test for row >= 0 keeps a negative row from matching should the manager report a
    // negative index for no active workspace.
    return workspaces ? row >= 0 && row == manager()->getActiveWorkspaceIndex() : manager()->isCurrentLayout(row);
}

const char* UWindowLayoutListDef::getRowText(int32 row)
{
    if (row < 0 || row >= getEntryCount())
        return nullptr;
    return workspaces ? manager()->getWorkspaceName(row) : manager()->getLayoutName(row);
}

void UWindowLayoutListDef::setEntryId(int32 row, int32 id)
{
    if (workspaces)
        manager()->setWorkspaceId(row, id);
    else
        manager()->setLayoutId(row, id);
}

//--- Drawing.

bool UWindowLayoutListDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    if (row < 0 || row >= getEntryCount())
        return false;
    const bool useIds = manager()->hasFlag(UWindowManager::kUseLayoutIds);
    char text[32];
    switch (column) {
    case kNumberColumn:
        // Only the workspace list marks its active entry; the mark is filled first so that the
        // number is drawn over it.
        if (workspaces && isActiveEntry(row)) {
            URect mark(cell);
            mark.inset(1);
            port.setBrush(UBrush(UColor(UColor::kLightBlue)));
            port.fillRect(mark);
        }
        // Rows count from 0 but are shown from 1. In the workspace list the number is grey while
        // layout IDs are in use and the ID is grey while they are not, so one of the two stands
        // out.
        std::snprintf(text, sizeof text, "%ld", long(row + 1));
        drawText(port, text, cell, UDrawDevice::kAlignRight, workspaces && useIds);
        return true;
    case kNameColumn:
        drawText(port, getRowText(row), cell, UDrawDevice::kAlignLeft, false);
        return true;
    case kLockedColumn: {
        URect box(cell);
        box.inset(kLockInset);
        // Makes the box square whatever the column's width: a cell from 100 to 160 that is 18 high
        // is inset to 102 and 14 high, so the box ends at 116.
        box.right = box.left + box.getHeight();
        UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
        port.setBrush(scheme ? scheme->getBrush(UScheme::kColorListBack) : UBrush(UColor::kWhite));
        port.fillRect(box);
        port.setPen(UPen(UColor(UColor::kBlack)));
        port.frameRect(box);
        if (isEntryLocked(row)) {
            URect cross(box);
            cross.inset(kCrossInset);
            UPen pen{UColor(UColor::kBlue)};
            pen.setWidth(kCrossPen);
            port.setPen(pen);
            // The right and bottom edges lie one past the last pixel, hence the - 1. With a box
            // from 102 to 116 the cross is inset to 104 to 114 and its strokes run between 104 and
            // 113.
            port.moveTo(UPoint(cross.left, cross.top));
            port.lineTo(UPoint(cross.right - 1, cross.bottom - 1));
            port.moveTo(UPoint(cross.right - 1, cross.top));
            port.lineTo(UPoint(cross.left, cross.bottom - 1));
        }
        return true;
    }
    case kIdColumn: {
        const int32 id = getEntryId(row);
        // The buffer must start empty because neither branch may write to it: -1 shows a dash only
        // while IDs are in use, and other negative IDs leave the cell blank.
        text[0] = '\0';
        if (id >= 0)
            std::snprintf(text, sizeof text, "%ld", long(id));
        else if (id == -1 && useIds)
            std::snprintf(text, sizeof text, "-");
        drawText(port, text, cell, UDrawDevice::kAlignLeft, !useIds);
        return true;
    }
    default:
        return false;
    }
}

//--- Input.

bool UWindowLayoutListDef::onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request)
{
    if (row < 0)
        return false;
    // Keeps this definition alive until the return, since the actions below may release the last
    // other reference while members are still in use.
    CmRef<UWindowLayoutListDef> alive(this);
    UController* controller = UController::getInstance();
    const bool useIds = manager()->hasFlag(UWindowManager::kUseLayoutIds);
    switch (column) {
    case kNumberColumn:
        if (request == 0 && controller && controller->isDoubleClick())
            activateRow(row);
        break;
    case kNameColumn:
        if (request != 0 || (controller && controller->isDoubleClick())) {
            URect editCell(cell);
            editCell.left += kNameEditInset;
            beginRename(editCell, row);
        }
        break;
    case kLockedColumn:
        if (request == 0) {
            // A toggle may detach the view, so the member is tested again on every pass and the
            // row count read anew, while the reference keeps the view object valid during the
            // call. Selected rows are toggled, so the pressed row changes only if it is selected.
            CmRef<UMatrixView> heldView(view);
            for (int32 selected = 0; view && selected < view->getRowCount(); ++selected)
                if (view->isRowSelected(selected)) {
                    if (workspaces)
                        manager()->toggleWorkspaceLock(selected);
                    else
                        manager()->toggleLayoutLock(selected);
                }
            // The ID menu of the pressed row, below its ID cell (the layout list has none: where it would be).
            if (useIds && view) {
                URect idCell(cell);
                // The fallback position is one cell width to the right; it stays in force when the
                // ID column has no visible position.
                idCell.offset(cell.getWidth(), 0);
                const int32 position = view->getColumnList()->getVisiblePosition(kIdColumn);
                if (position >= 0)
                    view->getCellRect(position, row, idCell);
                chooseId(idCell, row);
            }
        }
        break;
    case kIdColumn:
        if (request == 0 && useIds)
            chooseId(cell, row);
        break;
    default:
        break;
    }
    return true;
}

void UWindowLayoutListDef::chooseId(const URect& cell, int32 row)
{
    if (!view)
        return;
    CmRef<UWindowLayoutListDef> alive(this);
    auto menu = CmRef<UMenu>::adopt(new UMenu());
    // Menu positions matter below: item 0 is "Undefined", item 1 the separator, and ID n stands at
    // item n + 1, so IDs 1 to 9 are items 2 to 10.
    menu->addItem(CmTranslation::translate("Undefined"), 0, nullptr);
    menu->addItem(UCommandMenuItem::kSeparatorTitle, 0, nullptr);
    for (int32 id = 1; id <= kMaxMenuId; ++id) {
        char title[8];
        std::snprintf(title, sizeof title, "%ld", long(id));
        menu->addItem(title, 0, nullptr);
    }
    const int32 current = getEntryId(row);
    // The item to check: -1 gives item 0, ID 3 gives item 4, and an ID the menu does not offer,
    // such as 0 or 12, gives -1.
    const int32 check = current == -1 ? 0 : (current >= 1 && current <= kMaxMenuId ? current + 1 : -1);
    UPoint where(cell.left, cell.bottom);
    view->getMatrixClient()->localToScreen(where);
    UMenuItem* chosen = nullptr;
    const int32 item = menu->popup(where, check, nullptr, UMenu::kNoDefaultTag, &chosen);
    // Reverses the mapping: item 4 sets ID 3 and item 0 sets -1. A negative result or the
    // separator changes nothing. The view is not touched after the menu returns, as it may be gone
    // by then.
    if (item >= 0 && item != 1)
        setEntryId(row, item - 1);
}

bool UWindowLayoutListDef::onKeyDown(UKeyCode key)
{
    if (key.keyCode == UKeyCode::kKeyReturn || key.keyCode == UKeyCode::kKeyEnter) {
        // Both keys count as handled even when no row is selected.
        const int32 first = view ? view->getFirstSelectedRow() : -1;
        if (first >= 0)
            activateRow(first);
        return true;
    }
    if (key.keyCode == UKeyCode::kKeyEsc)
        if (UWindow* panel = panelWindow())
            panel->postClose();
    return false;
}

void UWindowLayoutListDef::activateRow(int32 row)
{
    // Restoring a layout can close windows, this panel among them. The manager and the panel are
    // therefore fetched and held before the activation, when the view still leads to the panel.
    CmRef<UWindowLayoutListDef> alive(this);
    CmRef<UWindowManager> heldManager(manager());
    CmRef<UWindow> panel(panelWindow());
    if (workspaces)
        heldManager->activateWorkspace(row);
    else
        heldManager->activateLayout(row);
    // Without a "keepOpen" value the panel closes. Otherwise the front document window is redrawn
    // first and the panel activated last, so that the activation ends with the panel.
    if (keepOpen && keepOpen->getValue() > 0) {
        UController* controller = UController::getInstance();
        UDesktop* desktop = controller ? controller->getDesktop() : nullptr;
        if (UWindow* front = desktop ? desktop->getDocumentPlane()->getFrontWindow() : nullptr) {
            front->suspendUpdates(false);
            front->redraw(true);
        }
        if (panel)
            panel->activateWindow();
    } else if (panel) {
        panel->postClose();
    }
}

//--- In-place edits.

void UWindowLayoutListDef::openEdit(const URect& cell, const char* text, int32 tag)
{
    if (!view)
        return;
    auto edit = new UTextEdit(cell, 0, text, nullptr, 0);
    if (UScheme* scheme = view->getScheme()) {
        edit->setFont(scheme->getFont(UScheme::kFontList));
        edit->setBackgroundBrush(scheme->getBrush(UScheme::kColorListBack));
    }
    // Target and tag are set before the view receives the edit, so its report already names the
    // row.
    edit->setTarget(this, tag);
    view->setEditControl(edit, true);
}

void UWindowLayoutListDef::beginRename(const URect& cell, int32 row)
{
    // The row must fit the tag range: row 5 gives tag 1005, but row 1000 would give 2000, which
    // update does not take as a rename.
    if (row < 0 || row >= getEntryCount() || row >= kTagRange)
        return;
    openEdit(cell, getRowText(row), kRenameTag + row);
}

void UWindowLayoutListDef::beginIdEdit(const URect& cell, int32 row)
{
    if (row < 0 || row >= getEntryCount() || row >= kTagRange)
        return;
    char text[32] = "";
    const int32 id = getEntryId(row);
    // An undefined ID opens as empty text, and empty text reads back as -1, so leaving the field
    // empty keeps the ID undefined.
    if (id != -1)
        std::snprintf(text, sizeof text, "%ld", long(id));
    openEdit(cell, text, kIdEditTag + row);
}

void UWindowLayoutListDef::update(CmObject* subject, int32 code)
{
    UStringValue* edited = cmCast<UStringValue>(subject);
    // A subject that is not a string value gets tag -1, which lies in neither range and so goes to
    // the base class. Inside the two branches the value is therefore not null. Tag 1005 renames
    // row 5; tag 23005 sets its ID.
    const int32 tag = edited ? edited->getTag() : -1;
    if (tag >= kRenameTag && tag < kRenameTag + kTagRange) {
        CmRef<UWindowLayoutListDef> alive(this);
        const int32 row = tag - kRenameTag;
        if (workspaces)
            manager()->renameWorkspace(row, edited->getText().text());
        else
            manager()->renameLayout(row, edited->getText().text());
        return;
    }
    if (tag >= kIdEditTag && tag < kIdEditTag + kTagRange) {
        CmRef<UWindowLayoutListDef> alive(this);
        setEntryId(tag - kIdEditTag, readId(edited->getText().text()));
        return;
    }
    UMatrixDef::update(subject, code);
}
