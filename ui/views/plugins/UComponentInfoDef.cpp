/*
 * Shows the service components as rows of a table and turns presses on its cells into starting or
 * stopping a service, opening a page or starting a mail. createComponentInfoView gathers the rows
 * first, measures the columns from them and only then builds the view around both. The row
 * pointers are collected once, so a row number means the same component for the life of the table,
 * while texts, flags and links are read afresh from the description at each call. Row numbers are
 * checked in getDescription, on which the cell methods rely. The inherited view pointer may be
 * null, so it is tested before use.
 */
#include "ui/views/plugins/UComponentInfoDef.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/containers/CmLinkedList.h"
#include "platform/UAlert.h"
#include "platform/components/FComponentDescription.h"
#include "platform/components/FServiceManager.h"
#include "platform/files/FNPath.h"
#include "platform/url/FWebLink.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixView.h"

#include <algorithm>
#include <cstring>

namespace component_info {

// Indexed directly by the Column enum, so the order here must follow it: kPath is 4 and finds
// "Path". The texts are also the keys for translation.
const char* const kColumnNames[UComponentInfoDef::kColumnCount] = {"Active", "Name",    "Vendor",  "File",
                                                                   "Path",   "Website", "Contact", "Version"};

const uint64 kViewStyle = UScrollView::kHasHeader | UScrollView::kFieldFrame | UScrollView::kAutoHorizontalBar |
                          UScrollView::kAutoVerticalBar | UMatrixView::kRowSelection | UMatrixView::kSingleSelection |
                          UMatrixView::kColumnLines;

// The text after a leading prefix (any letter case), or all of it.
CmCString withoutPrefix(const CmCString& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (_strnicmp(text.getText(), prefix, n) == 0)
        return CmCString(text.getText() + n);
    return text;
}

// The shown text, the link test and the started mail all take the address from here, so they agree
// on what it is.
CmCString mailAddress(const FComponentDescription& description)
{
    return withoutPrefix(description.getEmail(), "mailto:");
}

} // namespace component_info

namespace uci = component_info;

UComponentInfoDef::UComponentInfoDef(FServiceManager* given) : manager(given ? given : getServiceManager())
{
    CmLinkedList services;
    // The list hands out untyped entries, and the cast below relies on each being a component
    // description. The table stores bare pointers and releases none of them, so the descriptions
    // must outlive it.
    manager->collectServices(services);
    for (int32 i = 0; i < services.getCount(); ++i)
        rows.push_back(static_cast<FComponentDescription*>(services.at(i)));
}

// A copy shares the same descriptions and does not ask the manager again.
UComponentInfoDef::UComponentInfoDef(const UComponentInfoDef& other)
    : UMatrixDef(other), manager(other.manager), rows(other.rows)
{
}

FComponentDescription* UComponentInfoDef::getDescription(int32 row) const
{
    return row >= 0 && row < countRows() ? rows[size_t(row)] : nullptr;
}

const char* UComponentInfoDef::getColumnName(int32 column)
{
    return column >= 0 && column < kColumnCount ? uci::kColumnNames[column] : nullptr;
}

CmCString UComponentInfoDef::getCellText(int32 column, int32 row) const
{
    const FComponentDescription* description = getDescription(row);
    if (!description)
        return CmCString();
    switch (column) {
    case kName:
        return description->getName();
    case kVendor:
        return description->getVendor();
    case kFile:
        return description->getModuleName();
    case kPath: {
        const FNPath* path = description->getModulePath();
        CmCString folder(path ? path->getFolderText() : CmCString());
        const int32 length = folder.length();
        // The length test keeps an empty folder from being read at index -1. "C:\Plugins\" has
        // length 11, so the character at 10 goes and "C:\Plugins" remains.
        if (length > 0 && folder.getText()[length - 1] == '\\')
            folder.remove(length - 1);
        return folder;
    }
    case kWebsite:
        return uci::withoutPrefix(description->getUrl(), "http://");
    case kContact:
        return uci::mailAddress(*description);
    case kVersion:
        return description->getVersion();
    default:
        return CmCString();
    }
}

bool UComponentInfoDef::isLinkCell(int32 column, int32 row) const
{
    const FComponentDescription* description = getDescription(row);
    if (!description)
        return false;
    if (column == kWebsite)
        return FWebLink::isWebPage(description->getUrl().getText());
    if (column == kContact)
        return FWebLink::isValidMailAddress(uci::mailAddress(*description).getText());
    return false;
}

bool UComponentInfoDef::toggleActive(int32 row)
{
    FComponentDescription* description = getDescription(row);
    if (!description)
        return false;
    const FUID cid = description->getClassId();
    // The flag is changed first and put back when the service does not follow, so what is saved
    // below is the outcome and not the wish. The getService tests skip starting a service that
    // already runs and stopping one that does not.
    if (!description->isAvailable()) {
        description->setAvailable(true);
        if (!manager->getService(cid) && !manager->startServiceById(cid)) {
            UAlert::show(CmTranslation::translate("The Component failed to initialize!"));
            description->setAvailable(false);
        }
    } else {
        description->setAvailable(false);
        if (manager->getService(cid) && !manager->stopService(cid))
            description->setAvailable(true);
    }
    manager->saveAllAvailableFlags();
    if (view)
        view->invalidateRow(row);
    // True means that the row exists, even if the switch was taken back.
    return true;
}

bool UComponentInfoDef::followLink(int32 column, int32 row)
{
    const FComponentDescription* description = getDescription(row);
    if (!description || !isLinkCell(column, row))
        return false;
    if (column == kWebsite)
        return FWebLink::openWebPage(description->getUrl().getText());
    // isLinkCell accepts only the website and contact columns, so what is left here is a mail.
    return FWebLink::startMail(uci::mailAddress(*description).getText(), description->getName().getText());
}

UColumnList* UComponentInfoDef::createColumns(const UScheme& scheme) const
{
    auto columns = new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive |
                                   UColumnList::kColumnsTranslated);
    const UFont& titleFont = scheme.getFont(UScheme::kFontColumn);
    UFont cellFont(scheme.getFont(UScheme::kFontList));
    cellFont.setStyle(0);
    for (int32 column = 0; column < kColumnCount; ++column) {
        int32 width = 0;
        // The check box column has no cell text to measure, so its translated title sets the
        // width. The other columns start from 0: a widest text of 120 gives 128 with the margin,
        // and a column of empty texts gets 8.
        if (column == kActive) {
            width = UDrawPort::measureStringWidth(titleFont, CmTranslation::translate(getColumnName(column)));
        } else {
            for (int32 row = 0; row < countRows(); ++row)
                width = std::max(width, UDrawPort::measureStringWidth(cellFont, getCellText(column, row).getText()));
        }
        // The name goes in untranslated because the list was made with kColumnsTranslated.
        columns->addColumn(width + kTextMargin, getColumnName(column), kTextMargin);
    }
    return columns;
}

bool UComponentInfoDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    const FComponentDescription* description = getDescription(row);
    if (!description)
        return false;
    if (column == kActive) {
        drawCheckBox(port, cell, description->isAvailable(), UScheme::kColorDataFieldFore);
        return true;
    }
    const CmCString text = getCellText(column, row);
    UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
    if (scheme && isLinkCell(column, row)) {
        // A copy of the port's font, put back after drawing; without that, cells drawn later would
        // be underlined too. Its colour also serves links in selected rows.
        const UFont plain(port.getFont());
        UFont link(scheme->getFont(UScheme::kFontList));
        link.setStyle(UFont::kUnderline);
        link.setColor(view && view->isRowSelected(row) ? plain.getColor() : scheme->getColor(UScheme::kColorHyperlink));
        port.setFont(link);
        port.drawStringInRect(text.getText(), cell, UDrawDevice::kAlignLeft, kTextInset);
        port.setFont(plain);
        return true;
    }
    port.drawStringInRect(text.getText(), cell, UDrawDevice::kAlignLeft, kTextInset);
    return true;
}

bool UComponentInfoDef::onCellMouseDown(const URect&, int32 column, int32 row, int32)
{
    if (!getDescription(row))
        return false;
    if (column == kActive)
        return toggleActive(row);
    if (column == kWebsite || column == kContact) {
        followLink(column, row);
        // A press on a link counts as handled even when the page or mail could not be opened; a
        // cell of these columns without a link lets the press go on.
        return isLinkCell(column, row);
    }
    return false;
}

bool UComponentInfoDef::onMouseOverCell(int32 column, int32 row)
{
    UMatrixClient* client = view ? view->getMatrixClient() : nullptr;
    if (!client)
        return false;
    const bool link = isLinkCell(column, row);
    // Called for cells without a link too, otherwise the hand would stay after leaving one.
    client->setCursor(link ? UCursor::getCursor(UCursor::kPointHand) : nullptr);
    return link;
}

UMatrixView* createComponentInfoView(FServiceManager* manager)
{
    auto definition = new UComponentInfoDef(manager);
    const int32 rows = definition->countRows();
    if (rows == 0) {
        definition->release();
        return nullptr;
    }
    static UScheme* fallback = nullptr; // before the start-up made the default scheme
    // Made at most once and kept for later calls; it is used only while there is no current
    // scheme.
    if (!UScheme::getCurrent() && !fallback) {
        fallback = new UScheme();
        fallback->initFonts();
    }
    const UScheme& scheme = UScheme::getCurrent() ? *UScheme::getCurrent() : *fallback;
    UColumnList* columns = definition->createColumns(scheme);
    const int32 header = scheme.getMetric(UScheme::kMetricColumnHeaderHeight);
    const int32 bar = scheme.getMetric(UScheme::kMetricScrollBarWidth);
    const int32 width = columns->getVisibleWidth() + bar;
    // The first height is provisional, since the row height is known only from the finished view.
    // With a header of 20, 5 rows of 16 and a bar of 16, the final frame is 20 + 80 + 16 = 116
    // high.
    auto view = new UMatrixView(URect(0, 0, width, header + bar), uci::kViewStyle, definition, columns, header, 0);
    view->setRowCount(rows);
    view->setFrame(URect(0, 0, width, header + rows * view->getRowHeight() + bar), false);
    return view;
}
