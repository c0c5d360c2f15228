/*
 * Lets the user rebind modifier keys on a private copy of the global pool. Settings are read into
 * the global pool after a copy of its registered values has been put by as the defaults.
 * createView() then makes the working copy, choosing a category hands one of its sets to the
 * matrix, and the Assign button writes the keys last seen by onIdle() into the selected action.
 * Nothing reaches the global pool from the page until applyValues(), and viewClosed() drops the
 * working copy, so applying has to come first.
 */
#include "edit/modifiers/GEditModifierPreference.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "edit/modifiers/GEditModifiers.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/UAlert.h"
#include "platform/startup/FTerminator.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/layout/USeparatorView.h"
#include "ui/views/tables/UStringList.h"
#include "ui/views/text/UTextView.h"

#include <cstdio>

CM_REGISTER_CLASS(GEditModifierPreference, 0);
CM_REGISTER_CLASS(GEditModifierView, 0);

const char* const GEditModifierPreference::kFileName = "Edit Modifiers";
const char* const GEditModifierPreference::kRootName = "EditModifiers";

namespace modifier_page {

// Returns a reference to the pointer, so the functions here can replace it as well as read it.
GEditModifierPool*& defaultsCopy()
{
    static GEditModifierPool* copy = nullptr;
    return copy;
}

// Only the first call copies. A later one would take values already changed by the settings or the
// user for the defaults.
void makeDefaultsCopy()
{
    if (!defaultsCopy())
        defaultsCopy() = new GEditModifierPool(*GEditModifierPool::getGlobal());
}

FTerminator defaultsTerminator(&GEditModifierPreference::releaseDefaultsCopy, "GEditModifierPreference");

// One pool takes the values of another through the stored form: only what it knows changes.
void copyValues(GEditModifierPool& from, GEditModifierPool& into)
{
    // Storing writes each set under its name, and restoring looks up only the sets and actions the
    // target already has. The target's set objects stay in place and only their masks change, so a
    // matrix showing one of them keeps a valid pointer.
    auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
    from.storeAttributes(*attributes);
    into.restoreAttributes(*attributes);
}

int32 heldModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

// The mask as the key code shows it, with translated names.
CmCString modifierText(int32 mask)
{
    CmCString text;
    // The cast passes on only the low eight bits of the mask.
    UKeyCode(0, 0, uint8(mask)).toString(text, true, true);
    return text;
}

} // namespace modifier_page

//------------------------------------------------------------------------------------------------------------
// GEditModifierPreference
//------------------------------------------------------------------------------------------------------------

GEditModifierPreference::GEditModifierPreference()
    : GPreference(CmTranslation::translate("Tool Modifiers")), workingCopy(nullptr), view(nullptr)
{
}

// The working copy is not shared, because each destructor releases its own pointer and a shared
// one would be released twice.
GEditModifierPreference::GEditModifierPreference(const GEditModifierPreference& other)
    : GPreference(other), workingCopy(nullptr), view(nullptr)
{
}

// A working copy is still here when the item goes away without viewClosed().
GEditModifierPreference::~GEditModifierPreference()
{
    if (workingCopy)
        workingCopy->release();
}

GEditModifierPool* GEditModifierPreference::getDefaultsCopy() { return modifier_page::defaultsCopy(); }

bool GEditModifierPreference::releaseDefaultsCopy()
{
    if (modifier_page::defaultsCopy())
        modifier_page::defaultsCopy()->release();
    // With the pointer cleared, a second call does nothing and getDefaultsCopy() returns null.
    modifier_page::defaultsCopy() = nullptr;
    return true;
}

bool GEditModifierPreference::getPagePath(CmCString& out) const
{
    out = "Edit Modifiers";
    return true;
}

UView* GEditModifierPreference::createView(const URect& frame)
{
    // A working copy that already exists is used again, so edits not yet applied survive another
    // call.
    if (!workingCopy)
        workingCopy = new GEditModifierPool(*GEditModifierPool::getGlobal());
    URect pageFrame(frame);
    // Only the right side moves: a frame from x 100 to 300 is 200 wide and becomes 100 to 450.
    if (pageFrame.getWidth() < 350)
        pageFrame.right = pageFrame.left + 350;
    view = new GEditModifierView(pageFrame, workingCopy);
    return view;
}

void GEditModifierPreference::viewClosed()
{
    if (workingCopy)
        workingCopy->release();
    workingCopy = nullptr;
    // restoreAttributes() and updateValues() test this pointer before they notify the view, so it
    // must not outlive the page.
    view = nullptr;
}

void GEditModifierPreference::applyValues()
{
    if (workingCopy)
        modifier_page::copyValues(*workingCopy, *GEditModifierPool::getGlobal());
}

// Resets the page only; the global pool keeps its values until applyValues(). Without a defaults
// copy or an open page there is nothing to do.
void GEditModifierPreference::updateValues()
{
    if (!modifier_page::defaultsCopy() || !workingCopy)
        return;
    modifier_page::copyValues(*modifier_page::defaultsCopy(), *workingCopy);
    // The view compares the subject with its own pool, so it must be given the working copy to
    // repaint the table.
    if (view)
        view->update(workingCopy, 1);
}

// While a page is open this stores its edits even when they have not been applied.
bool GEditModifierPreference::storeAttributes(FAttributes& attributes)
{
    (workingCopy ? workingCopy : GEditModifierPool::getGlobal())->storeAttributes(attributes);
    return true;
}

bool GEditModifierPreference::restoreAttributes(FAttributes& attributes)
{
    // This has to come before the restore, which may overwrite the global pool; a copy made
    // afterwards would hold the user's values as defaults.
    modifier_page::makeDefaultsCopy();
    GEditModifierPool* pool = workingCopy ? workingCopy : GEditModifierPool::getGlobal();
    pool->restoreAttributes(attributes);
    if (view)
        view->update(pool, 1);
    return true;
}

bool GEditModifierPreference::saveSettings() { return saveObjectToFile(kFileName, kRootName, this, false); }

void GEditModifierPreference::loadSettings()
{
    // The registered defaults stay known even when no file restores anything.
    modifier_page::makeDefaultsCopy();
    // Without a file the defaults stay; a file that cannot be read is told by the reader and kept aside.
    (void)loadObjectFromFile(kFileName, kRootName, this);
}

//------------------------------------------------------------------------------------------------------------
// GEditModifierMatrix
//------------------------------------------------------------------------------------------------------------

void GEditModifierMatrix::setModifiers(GEditModifiers* set)
{
    // The set is kept even without a table view, since getCellText() and assign() work on it
    // alone.
    current = set;
    if (!view)
        return;
    UWindow* window = view->getWindow();
    // The earlier state is remembered so that the end of this method puts it back, and does not
    // switch drawing on inside a caller that had deferred it.
    const bool wasDeferred = window && window->isDrawingDeferred();
    if (window)
        window->suspendUpdates(true);
    // The selection goes before the row count changes. With row 6 selected and a new set of three
    // actions, it would otherwise point past the end.
    view->deselectAll();
    view->setRowCount(set ? set->getCount() : 0);
    if (set && set->getCount() > 0)
        view->selectRow(0);
    if (window)
        window->suspendUpdates(wasDeferred);
    view->invalidate();
}

void GEditModifierMatrix::assign(int32 mask)
{
    if (!current)
        return;
    const int32 row = view ? view->getFirstSelectedRow() : -1;
    // Zero means no keys and may be shared by many actions, so clearing an action never asks.
    if (mask != 0) {
        for (int32 i = 0; i < current->getCount(); ++i) {
            // The selected row is skipped: giving an action the mask it already has is no
            // conflict.
            if (i == row || current->getModifiersAt(i) != mask)
                continue;
            char message[1024];
            std::snprintf(message, sizeof(message),
                          CmTranslation::translate("This modifier combination is used by %s.\nDo you want to overwrite it?"),
                          CmTranslation::translate(current->getActionName(i)));
            // Only the answer 1, the first button, goes on; any other leaves both actions as they
            // were.
            if (UAlert::ask(message, CmTranslation::translate("Overwrite"), CmTranslation::translate("Cancel"), nullptr,
                            nullptr) != 1)
                return;
            // The former owner is cleared before the selected row gets the mask. With Ctrl on
            // action A and Shift on B, giving Ctrl to B leaves A at 0 and B with Ctrl.
            current->setModifiersAt(i, 0);
            if (view)
                view->invalidateRow(i);
            break;
        }
    }
    if (row < 0 || row >= current->getCount())
        return;
    current->setModifiersAt(row, mask);
    if (view)
        view->invalidateRow(row);
}

// Column 0 is the action's name and any other column its keys. A row outside the set gives an
// empty text.
CmCString GEditModifierMatrix::getCellText(int32 column, int32 row) const
{
    if (!current || row < 0 || row >= current->getCount())
        return CmCString();
    if (column == 0)
        return CmCString(CmTranslation::translate(current->getActionName(row)));
    const int32 mask = current->getModifiersAt(row);
    return mask == 0 ? CmCString(CmTranslation::translate("(none)")) : modifier_page::modifierText(mask);
}

bool GEditModifierMatrix::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    if (!current)
        return false;
    port.drawStringInRect(getCellText(column, row).text(), cell, 1, 4);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// GEditModifierView
//------------------------------------------------------------------------------------------------------------

GEditModifierView::GEditModifierView()
    : pool(nullptr), categories(nullptr), matrix(nullptr), table(nullptr), lastModifiers(0), keysDisplay(nullptr)
{
}

GEditModifierView::GEditModifierView(const GEditModifierView& other)
    : UView(other), pool(other.pool), categories(nullptr), matrix(nullptr), table(nullptr), lastModifiers(0),
      keysDisplay(nullptr)
{
}

GEditModifierView::GEditModifierView(const URect& frame, GEditModifierPool* shownPool)
    : UView(frame), pool(shownPool), categories(nullptr), matrix(nullptr), table(nullptr), lastModifiers(0),
      keysDisplay(nullptr)
{
    // The dialog scheme is preferred, then the current one; with neither, the fixed metrics below
    // still give a usable layout.
    UScheme* scheme = UScheme::getDialogScheme();
    if (!scheme)
        scheme = UScheme::getCurrent();
    const int32 m = scheme ? scheme->getMetric(UScheme::kMetricMargin) : 4;
    const int32 b = scheme ? scheme->getMetric(UScheme::kMetricButtonHeight) : 20;
    const int32 d = scheme ? scheme->getMetric(UScheme::kMetricDataFieldHeight) : 16;
    const int32 W = getWidth(), H = getHeight();
    // The division comes first and drops the remainder: a height of 410 gives 3 * 102 = 306. The
    // rest below holds the key field, the button and the hint.
    const int32 listBottom = 3 * (H / 4);

    categories = new UStringListWithTranslation(URect(m, m, m + 150, listBottom), 0x380012,
                                                CmTranslation::translate("Categories"));
    categories->setTarget(this, kCategoryTag);
    // update() tells its senders apart by the tag of the value, so the selection value needs the
    // tag too.
    categories->getSelectionValue().setTag(kCategoryTag);
    categories->setAttach(kAttachLeft | kAttachTop | kAttachBottom);
    addView(categories);

    matrix = new GEditModifierMatrix();
    UColumnList* columns = new UColumnList(3);
    columns->addColumn(150, CmTranslation::translate("Action"), 20);
    columns->addColumn(80, CmTranslation::translate("Modifiers"), 20);
    table = new UMatrixView(URect(m + 150, m, W - m, listBottom), 0x38001a, matrix, columns, -1, 0);
    // The matrix needs the table to find the selected row and to repaint after a change.
    matrix->setView(table);
    table->setAttach(table->getAttach() | kAttachRight);
    addView(table);

    USeparatorView* separator = new USeparatorView(categories, table, 0, nullptr);
    separator->setMinimumAfter(table->getWidth() / 6);
    separator->setMinimumBefore(table->getWidth() / 4);
    addView(separator);

    // With a height of 400, margin 4, field height 16 and button height 20, the list ends at 300,
    // the field runs from 304 to 320 and the button from 324 to 344.
    const int32 T = listBottom + m;
    keysDisplay = new UTextDisplay(URect(m, T, m + 150, T + d), 3, nullptr, "", 0);
    keysDisplay->setAttach(kAttachBottom);
    addView(keysDisplay);

    const int32 T2 = T + d + m;
    UTextButton* assign = new UTextButton(URect(m, T2, m + 150, T2 + b), 0, nullptr, CmTranslation::translate("Assign"));
    assign->setTarget(this, kAssignTag);
    assign->setAttach(kAttachBottom);
    addView(assign);

    UFrame* box = new UFrame(URect(m + 150 + m, T, W - m, T2 + b), 3, nullptr);
    box->setAttach(kAttachLeft | kAttachRight | kAttachBottom);
    UTextView* hint = new UTextView(URect(m, m, box->getWidth(), box->getHeight() - m),
                                    CmTranslation::translate("Press the 'Assign' Button while Holding Down Modifier Keys"),
                                    1, nullptr);
    if (scheme)
        hint->setFont(scheme->getFont(UScheme::kFontMessage));
    hint->setAttach(kAttachAll);
    box->addView(hint);
    addView(box);

    setAttach(kAttachAll);
    fillCategories();
    // Called directly so that the matrix shows the selected set as soon as the page is built.
    update(&categories->getSelectionValue(), 1);
}

GEditModifierView::~GEditModifierView() {}

void GEditModifierView::fillCategories()
{
    categories->removeAll();
    // The name is given both as the text and as the last argument; update() needs the pool's own
    // name back to look the set up.
    for (int32 i = 0; pool && i < pool->getCount(); ++i)
        if (GEditModifiers* set = pool->getAt(i))
            categories->addString(set->getName().text(), true, set->getName().text());
    if (categories->getStringCount() > 0)
        categories->selectRow(0);
}

void GEditModifierView::update(CmObject* subject, int32 changeCode)
{
    if (UValue* value = cmCast<UValue>(subject)) {
        const int32 tag = value->getTag();
        if (tag == kCategoryTag) {
            const int32 index = value->getValue();
            // A negative index means no selection and leaves the table as it is.
            if (index >= 0) {
                const char* key = categories->getString(index, false);
                // A name the pool does not know gives null, which empties the table.
                matrix->setModifiers(pool && key ? pool->find(key) : nullptr);
            }
        } else if (tag == kAssignTag) {
            // The mask is the one onIdle() last recorded, the same one the field shows, and is not
            // read anew here.
            if (value->getValue() >= 0)
                matrix->assign(lastModifiers);
        }
        return;
    }
    if (subject && subject == pool) {
        // A repaint is enough, because the matrix reads the masks from its set each time it draws
        // a cell.
        table->invalidate();
        return;
    }
    UView::update(subject, changeCode);
}

void GEditModifierView::onIdle(uint32)
{
    const int32 held = modifier_page::heldModifiers();
    // The field is written only when the keys change. As lastModifiers starts at 0, it stays empty
    // until a first key is held.
    if (held == lastModifiers)
        return;
    lastModifiers = held;
    if (UValue* shown = keysDisplay->getValueObject())
        shown->setString(modifier_page::modifierText(held).text());
}

bool GEditModifierView::attached(UView* parent)
{
    // Without idle calls lastModifiers would stay 0, and Assign would only ever clear the selected
    // action.
    enableIdle(true);
    return UView::attached(parent);
}

bool GEditModifierView::removed(UView* parent)
{
    enableIdle(false);
    return UView::removed(parent);
}
