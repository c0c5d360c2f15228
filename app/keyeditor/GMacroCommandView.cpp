/*
 * Shows macros and their steps in two linked lists and carries out the four button operations on
 * the command manager. The macro list's definition looks up the category and maps a row to the
 * macro at the same index; the step list's definition asks it for the selected macro whenever it
 * needs one, so selection is the state that both share. Button values arrive in the panel's update
 * and are dispatched by tag, while the text of an in-place edit arrives in the macro list
 * definition's update. Both the panel and that definition register with the manager and refresh
 * the rows when it signals. After a change to the macros, the surrounding editor is told through
 * its own update.
 */
#include "app/keyeditor/GMacroCommandView.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/keyeditor/GCommandEditorView.h"
#include "app/keyeditor/GKeyCommandEditing.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "platform/UAlert.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

// The leading :: reaches the global constant; without it the name would mean this member, which
// would then be initialized from itself.
const char* const GMacroCommandView::kNewMacroName = ::kNewMacroName;

namespace macro_command_view {

const char* const kMacroCategory = "Macro";
const uint64 kListStyle = 0x180012;
const int32 kTextInset = 3;
const int32 kHeaderHeight = 16;

UColumnList* oneColumn(const char* title, int32 width)
{
    auto columns = new UColumnList(0);
    // The temporary CmRef takes over the creator's reference and drops it at the end of the
    // statement, so the column lives on only through the list.
    columns->appendColumn(CmRef<UColumn>::adopt(new UColumn(width, title, 0, true, nullptr)).get());
    return columns;
}

void drawText(UDrawPort& port, const URect& cell, const char* text)
{
    URect clip;
    port.getClipRect(clip);
    // The cell is cut down to the clip already in force, so text neither runs into a neighbouring
    // cell nor paints outside the area being redrawn. The text is still laid out in the full cell,
    // so it does not shift when the cell is partly covered. The old clip is put back for the next
    // cell.
    URect inside(cell);
    inside.bound(clip);
    port.setClipRect(inside);
    port.drawStringInRect(text, cell, UDrawDevice::kAlignLeft, kTextInset);
    port.setClipRect(clip);
}

} // namespace macro_command_view


//------------------------------------------------------------------------------------------------------------
// The macro list

GMacroCommandListDef::GMacroCommandListDef(GMacroCommandView* panel, GCommandEditorView* editorView)
    : panel(panel), editorView(editorView)
{
    if (GCommandManager* manager = GCommandManager::getInstance()) {
        category = manager->findCategory(macro_command_view::kMacroCategory);
        manager->addDependent(this);
    }
}

GMacroCommandListDef::GMacroCommandListDef(const GMacroCommandListDef& other)
    : UMatrixDef(other), panel(nullptr), editorView(other.editorView), category(other.category)
{
}

GMacroCommandListDef::~GMacroCommandListDef()
{
    // The instance is asked for again instead of being remembered, as the manager may be gone by
    // now.
    if (GCommandManager* manager = GCommandManager::getInstance())
        manager->removeDependent(this);
}

// Looks the category up anew and stores the result for getMacro, which reads only the stored
// pointer. After a change that may have removed or created the category, this or refresh has to
// run before rows are turned into macros.
GCommandCategory* GMacroCommandListDef::getCategory()
{
    GCommandManager* manager = GCommandManager::getInstance();
    // The category can have gone with a reset of the registry.
    category = manager ? manager->findCategory(macro_command_view::kMacroCategory) : nullptr;
    return category;
}

GMacroCommand* GMacroCommandListDef::getMacro(int32 row) const
{
    GCommand* command = category && row >= 0 ? category->getCommandAt(row) : nullptr;
    // The type test makes the static_cast valid; a command of another type in the category yields
    // null and its row stays undrawn.
    return command && command->isTypeOf("GMacroCommand") ? static_cast<GMacroCommand*>(command) : nullptr;
}

GMacroCommand* GMacroCommandListDef::getSelectedMacro() const
{
    return view ? getMacro(view->getFirstSelectedRow()) : nullptr;
}

bool GMacroCommandListDef::refresh()
{
    GCommandCategory* macros = getCategory();
    // Rows and category indexes are the same numbers, so the row count is the plain command count,
    // or 0 without a category.
    if (view)
        view->setRowCount(macros ? macros->getCommandCount() : 0);
    return true;
}

bool GMacroCommandListDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    GMacroCommand* macro = getMacro(row);
    if (!macro || column != 0)
        return false;
    macro_command_view::drawText(port, cell, macro->getTitle().text());
    return true;
}

const char* GMacroCommandListDef::getRowText(int32 row)
{
    GMacroCommand* macro = getMacro(row);
    return macro ? macro->getTitle().text() : nullptr;
}

bool GMacroCommandListDef::onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request)
{
    UController* controller = UController::getInstance();
    if (column != 0 || !getMacro(row) || request != 0 || !controller || !controller->isDoubleClick())
        return false;
    beginRename(cell, row);
    return true;
}

// Opens the edit and remembers two things for update: the row it belongs to and the identity of
// its value object. If no edit control comes back, renameValue is null and no later text is
// accepted as a name.
void GMacroCommandListDef::beginRename(const URect& cell, int32 row)
{
    GMacroCommand* macro = getMacro(row);
    if (!view || !macro)
        return;
    renamedRow = row;
    view->editCellText(cell, macro->getTitle().text(), this, kRenameTag, 1);
    UControl* edit = cmCast<UControl>(view->getEditControl());
    renameValue = edit ? edit->getValueObject() : nullptr;
}

bool GMacroCommandListDef::selectRow(int32 row)
{
    if (panel)
        panel->macroSelectionChanged();
    return UMatrixDef::selectRow(row);
}

bool GMacroCommandListDef::deselectRow(int32 row)
{
    if (panel)
        panel->macroSelectionChanged();
    return UMatrixDef::deselectRow(row);
}

void GMacroCommandListDef::update(CmObject* subject, int32 code)
{
    GCommandManager* manager = GCommandManager::getInstance();
    // The null test matters when there is no manager: a null subject would otherwise compare equal
    // to it.
    if (subject && subject == manager) {
        refresh();
        return;
    }
    UStringValue* text = cmCast<UStringValue>(subject);
    if (!text || !manager || text->getTag() != kRenameTag) {
        UMatrixDef::update(subject, code);
        return;
    }
    // Only the edit opened last names a macro: the one it was opened on.
    if (subject != renameValue)
        return;
    // The row is the one stored when the edit opened, not the selected one, so selecting another
    // macro meanwhile does not redirect the name. The local copy keeps the repaint below on that
    // row even if a call in between opens another edit.
    const int32 row = renamedRow;
    CmRef<GMacroCommand> macro(getMacro(row));
    if (!macro)
        return;
    // A refused name (empty, or held by another macro) ends here: the macro keeps its old one and
    // the editor is not told.
    if (!renameMacro(*manager, *macro, text->getText().text()))
        return;
    if (editorView)
        editorView->update(getCategory(), 1);
    if (view)
        view->invalidateRow(row);
}

//------------------------------------------------------------------------------------------------------------
// The step list

bool GMacroStepListDef::refresh()
{
    // The selected macro is asked for at each call and never stored, so a deleted macro leaves no
    // pointer behind in this definition.
    GMacroCommand* macro = macros ? macros->getSelectedMacro() : nullptr;
    if (view)
        view->setRowCount(macro ? macro->getStepCount() : 0);
    return true;
}

CmCString GMacroStepListDef::getStepText(int32 row) const
{
    CmCString text;
    GMacroCommand* macro = macros ? macros->getSelectedMacro() : nullptr;
    GCommand* step = macro ? macro->getStepAt(row) : nullptr;
    GCommandManager* manager = GCommandManager::getInstance();
    return step && manager ? macroStepText(*manager, *step) : text;
}

bool GMacroStepListDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    if (column != 0)
        return false;
    const CmCString text = getStepText(row);
    if (text.isEmpty())
        return false;
    macro_command_view::drawText(port, cell, text.text());
    return true;
}

const char* GMacroStepListDef::getRowText(int32 row)
{
    // The member keeps the text alive behind the returned pointer; the next call for any row
    // replaces it.
    rowText = getStepText(row);
    return rowText.text();
}

//------------------------------------------------------------------------------------------------------------
// The panel

GMacroCommandView::GMacroCommandView(const URect& frame, GCommandEditorView* editorView)
    : UView(frame), editorView(editorView), manager(GCommandManager::getInstance())
{
    UScheme* scheme = UScheme::getCurrent();
    const int32 m = scheme ? scheme->getMetric(UScheme::kMetricMargin) : 6;
    const int32 bh = scheme ? scheme->getMetric(UScheme::kMetricButtonHeight) : 20;
    const int32 bw = scheme ? scheme->getMetric(UScheme::kMetricButtonWidth) : 80;
    // With a 600 by 300 frame, a margin of 6 and a button height of 20, split is 200: the macro
    // list spans x 6 to 197 and the step list 203 to 594, one margin apart. Both end at y 268, and
    // the buttons fill 274 to 294.
    const int32 width = frame.getWidth(), height = frame.getHeight();
    const int32 split = width / 3;
    const int32 listBottom = height - 2 * m - bh;

    macroDef = new GMacroCommandListDef(this, editorView);
    macroList = new UMatrixView(URect(m, m, split - m / 2, listBottom), macro_command_view::kListStyle, macroDef,
                                macro_command_view::oneColumn(CmTranslation::translate("Macros"), split - m), macro_command_view::kHeaderHeight, 0);
    macroList->setAttach(kAttachLeft | kAttachTop | kAttachBottom);
    addView(macroList);
    macroDef->refresh();
    stepList = new UMatrixView(URect(split + m / 2, m, width - m, listBottom), macro_command_view::kListStyle,
                               new GMacroStepListDef(macroDef), macro_command_view::oneColumn(CmTranslation::translate("Commands"),
                                                                          width - split - m),
                               macro_command_view::kHeaderHeight, 0);
    stepList->setAttach(kAttachAll);
    addView(stepList);

    const struct {
        const char* title;
        int32 tag;
        bool right;
    } buttons[] = {{"New Macro", kNewMacroTag, false},
                   {"Delete Macro", kDeleteMacroTag, false},
                   {"Add Command", kAddCommandTag, true},
                   {"Remove Command", kRemoveCommandTag, true}};
    const int32 top = height - m - bh;
    int32 leftX = m, rightX = width - m;
    for (const auto& row : buttons) {
        auto button = new UDialogButton(URect(0, top, bw, top + bh), CmTranslation::translate(row.title), this, row.tag);
        // The width is known only once the button exists with its translated title, so it is
        // created with a provisional frame and placed afterwards.
        const int32 w = button->getFittingWidth();
        if (row.right) {
            // "Add Command" stands right of "Remove Command": both are placed from the right edge.
            rightX -= w;
            button->setFrame(URect(rightX, top, rightX + w, top + bh), false);
            rightX -= m;
            button->setAttach(kAttachRight | kAttachBottom);
        } else {
            button->setFrame(URect(leftX, top, leftX + w, top + bh), false);
            leftX += w + m;
            button->setAttach(kAttachLeft | kAttachBottom);
        }
        addView(button);
    }
    if (manager)
        manager->addDependent(this);
}

GMacroCommandView::~GMacroCommandView()
{
    if (manager)
        manager->removeDependent(this);
    // The list definition can outlive this part of the panel; with its pointer cleared, a late
    // selection change no longer calls into it.
    if (macroDef)
        macroDef->forgetPanel();
}

void GMacroCommandView::macroSelectionChanged()
{
    // The constructor fills the macro list before the step list exists, so a selection change at
    // that point has nothing to update.
    if (!stepList)
        return;
    GMacroCommand* macro = macroDef->getSelectedMacro();
    const int32 count = macro ? macro->getStepCount() : 0;
    // With an equal count the rows would look unchanged although their texts differ, for example
    // when going from one macro with three steps to another with three, so a repaint is requested
    // explicitly.
    if (stepList->getRowCount() == count)
        stepList->invalidate();
    stepList->deselectAll();
    stepList->setRowCount(count);
    if (count > 0)
        stepList->selectRow(0);
}

bool GMacroCommandView::newMacro()
{
    if (!manager)
        return false;
    // Noted before the macro is made, because making the first one can create the category. In
    // that case the editor is told with the manager as subject, ahead of the usual update for the
    // category.
    const bool hadCategory = manager->findCategory(macro_command_view::kMacroCategory) != nullptr;
    if (!makeNewMacro(*manager))
        return false;
    if (!hadCategory) {
        macroDef->getCategory();
        editorView->update(manager, 1);
    }
    macroDef->refresh();
    // The new macro is taken to be the last row: with three macros before, the count is now 4 and
    // last is 3. The row is scrolled into view before its rectangle is asked for, since the
    // in-place edit needs a cell to open on.
    const int32 last = macroList->getRowCount() - 1;
    macroList->deselectAll();
    macroList->selectRow(last);
    macroList->showCurrentRow(0, last);
    editorView->update(macroDef->getCategory(), 1);
    URect cell;
    if (macroList->getCellRect(0, last, cell))
        macroDef->beginRename(cell, last);
    return true;
}

bool GMacroCommandView::deleteMacro()
{
    // The reference keeps the macro alive and the name is copied, so neither depends on what
    // removeCommand does to the manager's entry.
    CmRef<GMacroCommand> macro(macroDef->getSelectedMacro());
    if (!macro || !manager)
        return false;
    const CmCString name(macro->getName());
    manager->removeCommand(macro_command_view::kMacroCategory, name.text());
    // Deselecting comes before the refresh, or the old row number could select the macro that
    // moved up into the gap. With nothing selected, the call to macroSelectionChanged then empties
    // the step list.
    macroList->deselectAll();
    macroDef->refresh();
    macroSelectionChanged();
    editorView->update(macroDef->getCategory(), 1);
    return true;
}

bool GMacroCommandView::addCommand()
{
    GCommand* step = editorView ? editorView->getCurrentCommand() : nullptr;
    if (!step)
        return false;
    // Asked first without a macro, so that a command unfit for any macro is refused with its
    // message even when no macro is selected. The second call adds the test for a macro containing
    // itself.
    if (!acceptsMacroStep(nullptr, step))
        return false;
    GMacroCommand* macro = macroDef->getSelectedMacro();
    if (!macro || !acceptsMacroStep(macro, step))
        return false;
    const int32 selected = stepList->getFirstSelectedRow();
    // The step goes right after the selected one, or to the end without a selection: with four
    // steps and row 1 selected the index is 2, with none selected it is 4. The new row is selected
    // below, so repeated additions keep the order in which they were made.
    const int32 index = selected >= 0 ? selected + 1 : macro->getStepCount();
    if (!macro->insertCommandAt(index, step))
        return false;
    stepList->deselectAll();
    stepList->setRowCount(macro->getStepCount());
    stepList->selectRow(index);
    stepList->showCurrentRow(0, index);
    stepList->invalidate();
    return true;
}

bool GMacroCommandView::removeCommand()
{
    GMacroCommand* macro = macroDef->getSelectedMacro();
    if (!macro || macro->getStepCount() == 0)
        return false;
    const int32 row = stepList->getFirstSelectedRow();
    const bool removed = row >= 0 && macro->removeCommandAt(row);
    // The selection is cleared whether or not a step went, so the next removal needs a new choice
    // and the next added command goes to the end.
    stepList->deselectAll();
    stepList->setRowCount(macro->getStepCount());
    stepList->invalidate();
    return removed;
}

void GMacroCommandView::update(CmObject* subject, int32 code)
{
    if (!subject)
        return;
    // Holds the panel until the method returns, in case an operation below leads to its release.
    CmRef<GMacroCommandView> alive(this);
    if (subject == manager) {
        macroDef->refresh();
        return;
    }
    UValue* value = cmCast<UValue>(subject);
    // Only a nonzero value counts as a press; a value returning to zero goes to the base class and
    // runs no operation.
    if (!value || value->getValue() == 0) {
        UView::update(subject, code);
        return;
    }
    switch (value->getTag()) {
    case kNewMacroTag:
        newMacro();
        break;
    case kDeleteMacroTag:
        deleteMacro();
        break;
    case kAddCommandTag:
        addCommand();
        break;
    case kRemoveCommandTag:
        removeCommand();
        break;
    default:
        break;
    }
}
