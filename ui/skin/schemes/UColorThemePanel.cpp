/*
 * Lets the user edit the current theme: a table of swatches and ids, a preset menu below it and a
 * Close button. UColorThemeMatrixDef draws the cells and turns clicks into dialogs; a chosen
 * colour comes back through its update, goes into the item and out through the manager's
 * applyTheme. That call also reaches UColorThemeView, which listens like other users of the theme
 * and refreshes the table. The theme and the edited item are held as plain pointers, so the panel
 * has to be closed before the theme goes away.
 */
#include "ui/skin/schemes/UColorThemePanel.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/presets/UPresetView.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/UAlert.h"
#include "ui/controls/menus/UColorSelector.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/skin/schemes/UColorTheme.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

#include <cstdio>

namespace ucolorthemepanel_detail {

const uint32 kPanelStyle = 0x30D3;
const uint64 kListStyle = 0x6001A; // row and column lines, the scroll view's bars
const int32 kSwatchWidth = 20;

int32 metricOf(UWindow* window, int32 key)
{
    // Without a window the current scheme is asked, and without any scheme the metric is 0, so the
    // layout code still gets a usable number.
    UScheme* scheme = window ? window->getScheme() : UScheme::getCurrent();
    return scheme ? scheme->getMetric(key) : 0;
}

} // namespace ucolorthemepanel_detail

namespace uctp = ucolorthemepanel_detail;

//------------------------------------------------------------------------------------------------------------
// UColorThemeMatrixDef
//------------------------------------------------------------------------------------------------------------

UColorThemeMatrixDef::UColorThemeMatrixDef(UColorTheme* shownTheme)
    : theme(shownTheme), editedItem(nullptr), warned(false)
{
}

void UColorThemeMatrixDef::refreshRowCount()
{
    // The extra row is the one for adding an item: with 4 items, rows 0 to 3 show them and row 4
    // is "Add Item".
    if (view && theme)
        view->setRowCount(theme->countItems() + 1);
}

void UColorThemeMatrixDef::warnIfNotKept()
{
    // The user is told once per table definition, thus again when the panel is next opened, and
    // only when an edit is really about to happen.
    if (warned || !theme || !theme->isStoredStateUnreadable())
        return;
    // Set before the alert is shown, so that a further call while it is open returns at once.
    warned = true;
    UAlert::show(CmTranslation::translate("The stored colors of this theme cannot be read. Your changes apply now "
                                          "but will not be saved."));
}

bool UColorThemeMatrixDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    if (!theme)
        return false;
    // getItem answers null for a row past the items; together with row == countItems() this marks
    // the row for adding.
    UColorThemeItem* item = theme->getItem(row);
    if (item && column == 0) {
        UColor color;
        item->getColor(color);
        // The port is shared with whatever is drawn next, so its brush is saved here and put back
        // after the fill.
        const UBrush saved(port.getBrush());
        port.setBrush(UBrush(color));
        port.fillRect(cell);
        port.setBrush(saved);
        return true;
    }
    if (item && column == 1) {
        port.drawStringInRect(item->getID().text(), cell, 1, 2);
        return true;
    }
    if (!item && row == theme->countItems() && column == 1) {
        char text[200];
        // A translation too long for the buffer is cut off at its end; snprintf never writes past
        // the 200 bytes.
        std::snprintf(text, sizeof text, "<%s...>", CmTranslation::translate("Add Item"));
        UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
        const UFont saved(port.getFont());
        UFont font(scheme ? scheme->getFont(UScheme::kFontList) : saved);
        font.setColor(UColor(UColor::kGray50));
        port.setFont(font);
        port.drawStringInRect(text, cell, 1, 2);
        port.setFont(saved);
        return true;
    }
    return false;
}

bool UColorThemeMatrixDef::onCellMouseDown(const URect&, int32 column, int32 row, int32)
{
    if (!theme)
        return true;
    // Dialogs run inside this method, and the panel might go away meanwhile; the reference keeps
    // the definition alive until the return.
    CmRef<UColorThemeMatrixDef> alive(this);
    UColorThemeItem* item = theme->getItem(row);
    if (item && column == 0) {
        // Must be set before the selector runs: update ignores a selector while there is no edited
        // item, and the view's themeChanged compares against it. It is cleared again once the
        // selector is done.
        editedItem = item;
        UColor color;
        item->getColor(color);
        auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(color, UColorSelector::kDialogMode));
        // As a dependent, this definition gets the selector's changes through update, so colours
        // are applied while the dialog runs and not only after it.
        selector->addDependent(this);
        selector->run();
        selector->removeDependent(this);
        editedItem = nullptr;
        return true;
    }
    if (item && column == 1) {
        CmCString text;
        if (!UCommonDialog::askText(CmTranslation::translate("Rename Item"), CmTranslation::translate("Name:"),
                                    item->getID().text(), text, nullptr))
            return true;
        // Asked only after the dialog was confirmed, so that a cancelled rename brings no warning.
        warnIfNotKept();
        if (text.isEmpty()) {
            // An empty name deletes the item. The theme releases it here, so item must not be used
            // afterwards, and the rows below it move up by one.
            theme->removeItem(item);
            refreshRowCount();
            if (view)
                view->invalidateRow(-1);
        } else {
            // Items stay in creation order whatever their ids are, so a rename leaves the row
            // where it is and only that row needs drawing.
            item->setID(text.text());
            if (view)
                view->invalidateRow(row);
        }
        return true;
    }
    if (!item && row == theme->countItems() && column == 1) {
        auto suggestions = CmRef<UStringListValue>::adopt(new UStringListValue());
        // The suggestions are the ids that recolour the default scheme, one for each scheme
        // colour.
        for (int32 key = 0; key < UScheme::kColorCount; ++key) {
            char id[100];
            std::snprintf(id, sizeof id, "scheme.%s", UScheme::colorName(key));
            suggestions->addString(id);
        }
        CmCString text;
        if (UCommonDialog::askText(CmTranslation::translate("Add Item"), CmTranslation::translate("Name:"), "", text,
                                   suggestions.get()) &&
            !text.isEmpty()) {
            warnIfNotKept();
            // An id that exists already finds its item and adds nothing; a new id makes a black
            // item. The theme is not applied here, which happens only once a colour is chosen.
            theme->findItem(text.text(), true);
            refreshRowCount();
        }
        return true;
    }
    return true;
}

void UColorThemeMatrixDef::update(CmObject* subject, int32 code)
{
    // Notifications from other subjects, or those arriving while no item is being edited, go to
    // the base class.
    if (!subject || !subject->isTypeOf("UColorSelector") || !editedItem || !theme) {
        CmObject::update(subject, code);
        return;
    }
    const UColor& chosen = static_cast<UColorSelector*>(subject)->getColor();
    UColor current;
    editedItem->getColor(current);
    // A notification without a new colour ends here, which spares the warning, the telling of
    // every listener and the redraw of all windows.
    if (chosen.getRGB() == current.getRGB())
        return;
    warnIfNotKept();
    editedItem->setColor(chosen);
    if (UColorThemeManager* manager = UColorThemeManager::getInstance())
        manager->applyTheme(theme, editedItem);
    // The view's themeChanged leaves the table alone for the edited item, so the definition marks
    // the row itself.
    if (view)
        view->invalidateRow(view->getCurrentRow() >= 0 ? view->getCurrentRow() : -1);
}

//------------------------------------------------------------------------------------------------------------
// UColorThemeView
//------------------------------------------------------------------------------------------------------------

UColorThemeView::UColorThemeView(const URect& frame, UColorTheme* theme)
    : UView(frame), presetData(theme), presetValue(nullptr)
{
    const URect listFrame(0, 0, frame.getWidth(), frame.getHeight() - kPresetRoom);
    auto definition = new UColorThemeMatrixDef(theme);
    auto columns = new UColumnList(3);
    columns->appendColumn(CmRef<UColumn>::adopt(new UColumn(uctp::kSwatchWidth, nullptr, -1, false, nullptr)).get());
    // The name column takes what the swatch leaves: in a list 380 wide it gets 380 - 20 = 360.
    columns->appendColumn(
        CmRef<UColumn>::adopt(new UColumn(listFrame.getWidth() - uctp::kSwatchWidth, nullptr, -1, false, nullptr)).get());
    columns->getColumn(0)->number = 0;
    columns->getColumn(1)->number = 1;
    auto list = new UMatrixView(listFrame, uctp::kListStyle, definition, columns, 0, 0);
    list->setAttach(kAttachAll);
    list->setRowCount((theme ? theme->countItems() : 0) + 1);
    // The list must be added before any other view, because getList takes the first child to be
    // the table.
    addView(list);
    if (FPresetList* presets = theme ? theme->getPresetList() : nullptr) {
        presetValue = new UPresetListValue(0, presets, &presetData);
        // The view is not yet in a window while it is being constructed, so metricOf uses the
        // current scheme here.
        const int32 m = uctp::metricOf(getWindow(), UScheme::kMetricMargin);
        auto presetView = new UPresetView(UPoint(listFrame.left, listFrame.bottom + m), presetValue, true);
        presetView->setAttach(kAttachBottom);
        addView(presetView);
    }
    if (UColorThemeManager* manager = UColorThemeManager::getInstance())
        manager->addListener(this, 0);
}

UColorThemeView::~UColorThemeView()
{
    // Once removed, the view is no longer called, even when it goes away in the middle of
    // applyTheme, which checks that each listener is still listed.
    if (UColorThemeManager* manager = UColorThemeManager::getInstance())
        manager->removeListener(this);
    if (presetValue) {
        // The option menu may hold the value longer than this handler lives.
        presetValue->setHandler(nullptr);
        // Gives up the view's own reference; a value still held elsewhere lives on, by now without
        // a handler to call.
        presetValue->release();
    }
}

CmObject* CM_COMCALL UColorThemeView::ThemePresets::createPresetObject(uint32)
{
    UColorThemeManager* manager = UColorThemeManager::getInstance();
    return manager && theme ? manager->makePresetData(theme) : nullptr;
}

void CM_COMCALL UColorThemeView::ThemePresets::applyPresetObject(uint32, CmObject* object)
{
    UColorThemeManager* manager = UColorThemeManager::getInstance();
    if (manager && theme && object && object->isTypeOf("FAttributes"))
        manager->applyPresetData(theme, static_cast<FAttributes*>(object));
}

UMatrixView* UColorThemeView::getList() const
{
    UView* first = getFirstChild();
    return first && first->isTypeOf("UMatrixView") ? static_cast<UMatrixView*>(first) : nullptr;
}

void UColorThemeView::themeChanged(UColorTheme* theme, UColorThemeItem* item)
{
    UMatrixView* list = getList();
    if (!list)
        return;
    // The count is refreshed before the early return below, since listeners told earlier may have
    // created items of their own in the theme.
    if (theme)
        list->setRowCount(theme->countItems() + 1);
    UMatrixDef* definition = list->getDef();
    // While the selector is changing this item, the definition takes care of its row, so a full
    // repaint of the table is left out.
    if (item && definition && static_cast<UColorThemeMatrixDef*>(definition)->getEditedItem() == item)
        return;
    list->invalidate();
    if (UWindow* window = getWindow())
        window->redraw(true);
}

//------------------------------------------------------------------------------------------------------------
// UColorThemePanel
//------------------------------------------------------------------------------------------------------------

UColorThemePanel::UColorThemePanel()
    : UPanel(URect(0, 0, 400, 300), uctp::kPanelStyle, CmTranslation::translate("Color Theme")), themeView(nullptr),
      holdsItself(true)
{
    const int32 m = uctp::metricOf(this, UScheme::kMetricMargin);
    const int32 bw = uctp::metricOf(this, UScheme::kMetricButtonWidth);
    const int32 bh = uctp::metricOf(this, UScheme::kMetricButtonHeight);
    UColorThemeManager* manager = UColorThemeManager::getInstance();
    UColorTheme* theme = manager ? manager->getCurrentTheme() : nullptr;
    // Room for the button row is taken off first, then the margin on each side. With a margin of
    // 10 and a button height of 20 the view ends at 300 - 20 - 10 - 10 = 260 and the button spans
    // 270 to 290, leaving 10 below.
    URect viewFrame(0, 0, 400, 300 - bh - m);
    viewFrame.inset(m, m);
    themeView = new UColorThemeView(viewFrame, theme);
    themeView->setAttach(kAttachAll);
    addView(themeView);

    UScheme* scheme = getScheme() ? getScheme() : UScheme::getCurrent();
    const URect buttonFrame(viewFrame.right - bw, viewFrame.bottom + m, viewFrame.right, viewFrame.bottom + m + bh);
    if (UView* close = scheme ? scheme->createControl(0, buttonFrame, 0, nullptr, CmTranslation::translate("Close"))
                              : nullptr) {
        close->setAttach(kAttachRight | kAttachBottom);
        if (close->isTypeOf("UControl"))
            static_cast<UControl*>(close)->setTarget(this, 0);
        addView(close);
    }
    // The opening size is also the smallest one, so the views never have to fit less than they
    // were laid out for; the largest int32 leaves growth practically free.
    setSizeLimits(URect(400, 300, 2147483647, 2147483647));
}

void UColorThemePanel::update(CmObject* subject, int32 code)
{
    if (subject && subject->isTypeOf("UValue")) {
        UValue* value = static_cast<UValue*>(subject);
        if (value->getTag() == 0 && value->getNormalized() != 0.f) {
            // The message is posted instead of calling close directly, because close can release
            // the panel while the button that sent this notification is still in its own call.
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(this, new FMessage("closeWindow"), false);
            return;
        }
    }
    UPanel::update(subject, code);
}

void UColorThemePanel::descriptionChanged()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, new FMessage("closeWindow"), false);
}

void UColorThemePanel::close()
{
    // Both the base class's close and the decRef below may drop the last other reference; this one
    // keeps the members valid up to the end of the method.
    CmRef<UColorThemePanel> alive(this);
    UPanel::close();
    // The flag is cleared before the panel drops the reference it was created with, so a second
    // close cannot drop it again.
    if (holdsItself) {
        holdsItself = false;
        decRef();
    }
}
