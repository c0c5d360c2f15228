/*
 * Presents the registry's ports as a table, one row a port, and lets the user rename, show and
 * hide them there. The rows are a sorted snapshot of what the filter finds; a registry notice
 * makes update() rebuild it and give the view the new row count. Painting and clicks look up the
 * port by row number in that snapshot. A click on a shown name opens an in-place editor, whose
 * text comes back through the same update() and is matched against the remembered value and port
 * before the name is written.
 */
#include "studio/ports/PPortSetupDef.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "platform/UAlert.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortOrder.h"
#include "studio/ports/PPortRegistry.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

#include <algorithm>
#include <vector>

namespace port_setup_def {

const UTranslatableText kDeviceTitle = {"Device"};
const UTranslatableText kDirectionTitle = {"I/O"};
const UTranslatableText kSystemNameTitle = {"Port System Name"};
const UTranslatableText kShowAsTitle = {"Show As"};
const UTranslatableText kVisibleTitle = {"Visible"};
const UTranslatableText kStateTitle = {"State"};
const UTranslatableText kIn = {"In"};
const UTranslatableText kOut = {"Out"};
const UTranslatableText kActive = {"Active"};
const UTranslatableText kInactive = {"Inactive"};
const UTranslatableText kHideQuestion = {"The port is currently used!\nHiding it will disconnect it."};
const UTranslatableText kHide = {"Hide"};
const UTranslatableText kHideCancel = {"Cancel"};

// The column list's flags: movable and interactive columns.
const uint16 kColumnFlags = 3;
const int32 kTextInset = 4;
// The check of the "Visible" box.
const int32 kVisibleCheckColor = 18;
// The in-place editor: its style, the list font and the scheme's brush behind it.
const int32 kEditStyle = 2;
const int32 kEditBrush = 28;

typedef int32 (*Compare)(const PPort*, const PPort*);

// The first key that tells the ports apart decides: results 0, -1, 1 give -1, and the third key is
// not asked. 0 means equal on every key.
int32 compareBy(const Compare* keys, int32 count, const PPort* a, const PPort* b)
{
    for (int32 i = 0; i < count; ++i)
        if (const int32 order = keys[i](a, b))
            return order;
    return 0;
}

} // namespace port_setup_def

using namespace port_setup_def;

PPortSetupDef::PPortSetupDef(const PPortFilter& portFilter) : rows(0, 10), filter(portFilter), followsRegistry(true)
{
    rows.setOwnership(CmContainer::kSharesElements);
    filter.visibilitySelector = 2;
    PPortRegistry::instance()->addDependent(this);
    rebuildRows();
}

// A copy keeps the rows as they are at this moment: it is no dependant of the registry, so notices
// do not rebuild it, and the destructor must not remove it as one.
PPortSetupDef::PPortSetupDef(const PPortSetupDef& other)
    : UMatrixDef(other), rows(0, 10), filter(other.filter), followsRegistry(false)
{
    rows.setOwnership(CmContainer::kSharesElements);
    for (int32 i = 0; i < other.rows.getCount(); ++i)
        rows.add(other.rows.at(i));
}

PPortSetupDef::~PPortSetupDef()
{
    if (followsRegistry)
        PPortRegistry::instance()->removeDependent(this);
    rows.removeAll();
}

UColumnList* PPortSetupDef::createColumns()
{
    UColumnList* columns = new UColumnList(kColumnFlags);
    // The order of the entries gives the column numbers that drawCell and onCellMouseDown compare
    // with, so a new column has to go in at the matching place.
    const struct {
        const UTranslatableText* title;
        int32 width;
        int32 minimum;
    } table[kColumnCount] = {{&kDeviceTitle, 100, 30}, {&kDirectionTitle, 35, 30}, {&kSystemNameTitle, 190, 30},
                             {&kShowAsTitle, 150, 30}, {&kVisibleTitle, 50, 30},   {&kStateTitle, 50, 50}};
    for (const auto& column : table)
        columns->addColumn(column.width, column.title->getText(), column.minimum, 0, nullptr);
    return columns;
}

void PPortSetupDef::rebuildRows()
{
    rows.removeAll();
    CmArray found(0, 10);
    found.setOwnership(CmContainer::kReferOnly);
    PPortRegistry::instance()->findPorts(filter, found);
    const Compare audioKeys[] = {&comparePortDeviceName, &comparePortDirection};
    const Compare otherKeys[] = {&comparePortDeviceName, &comparePortDirection, &comparePortSystemName};
    const bool audio = filter.type == "audio";
    // Audio ports of one device and direction stay in registration order, while other types are
    // sorted by system name as well. With "Out 2" registered before "Out 1", an audio table keeps
    // that order.
    const Compare* keys = audio ? audioKeys : otherKeys;
    const int32 keyCount = audio ? 2 : 3;
    // Stable: a port stays behind those equal to it on every key.
    std::vector<PPort*> sorted;
    for (int32 i = 0; i < found.getCount(); ++i)
        sorted.push_back(static_cast<PPort*>(found.at(i)));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const PPort* a, const PPort* b) { return compareBy(keys, keyCount, a, b) < 0; });
    for (PPort* port : sorted)
        rows.add(port);
    found.removeAll();
}

PPort* PPortSetupDef::getPort(int32 row) const { return row >= 0 ? cmCast<PPort>(rows.at(row)) : nullptr; }

void PPortSetupDef::showRowCount()
{
    if (!view)
        return;
    UWindowUpdateLock lock(view, true);
    view->setRowCount(rows.getCount());
}

void PPortSetupDef::setView(UMatrixView* newView)
{
    UMatrixDef::setView(newView);
    if (newView)
        newView->setRowCount(rows.getCount());
}

void PPortSetupDef::update(CmObject* subject, int32)
{
    if (!subject)
        return;
    // The notice code is not looked at, so a renamed or hidden port rebuilds the table just as a
    // new one does.
    if (subject == PPortRegistry::instance()) {
        rebuildRows();
        showRowCount();
        return;
    }
    UStringValue* edited = cmCast<UStringValue>(subject);
    // Text is accepted just from the editor opened last, and just while its port is still a row; a
    // rebuild may have dropped the port since the click.
    if (!edited || subject != editedValue.get() || !editedPort || !rows.containsIdentical(editedPort))
        return;
    // Should setting the name lead to a registry notice, rebuildRows empties the rows; this
    // reference keeps the port alive meanwhile.
    CmRef<PPort> port(editedPort);
    const CmCString& text = edited->getText();
    // Typing the system name again takes the user name away: for a port "Input 1", the text "Input
    // 1" sets null and "Vocals" sets "Vocals".
    if (text == port->getSystemName())
        port->setUserName(nullptr);
    else
        port->setUserName(text.text());
}

bool PPortSetupDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    PPort* shown = getPort(row);
    if (!shown)
        return true;
    const UFont saved(port.getFont());
    // The device, direction and system name cells get the scheme's colour for the port's
    // direction, with black text on it; without such a colour the background and font stay as they
    // are.
    if (column <= kSystemName) {
        UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
        UColor background;
        if (scheme && scheme->findColor(shown->isSource() ? "inputPortColor" : "outputPortColor", background)) {
            port.setBrush(UBrush(background));
            port.fillRect(cell);
            UFont black(saved);
            black.setColor(UColor(UColor::kBlack));
            port.setFont(black);
        }
    }
    CmCString text;
    switch (column) {
    case kDevice:
        shown->getDeviceName(text);
        break;
    case kDirection:
        text = shown->isSource() ? kIn.getText() : kOut.getText();
        break;
    case kSystemName:
        text = shown->getSystemName();
        break;
    case kShowAs:
        shown->getDisplayName(text);
        break;
    case kVisible:
        if (UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent()) {
            URect square(0, 0, kCheckBoxSize, kCheckBoxSize);
            square.offset(cell.left + (cell.getWidth() - kCheckBoxSize) / 2,
                          cell.top + (cell.getHeight() - kCheckBoxSize) / 2);
            scheme->drawPart(port, square, kCheckBoxPart, nullptr);
            if (shown->isVisible()) {
                square.inset(kCheckMarkInset);
                scheme->drawCheckMark(port, square, UColor(UColor::Named(kVisibleCheckColor)));
            }
        }
        break;
    case kState: {
        // A connected port whose disabled flag is set counts as inactive.
        const bool active = shown->getConnectionCount() > 0 && !(shown->getFlags() & PPort::kPortIsDisabled);
        text = active ? kActive.getText() : kInactive.getText();
        break;
    }
    default:
        break;
    }
    if (!text.isEmpty())
        port.drawStringInRect(text.text(), cell, UDrawDevice::kAlignLeft | UDrawDevice::kAlignVCenter, kTextInset);
    port.setFont(saved);
    return true;
}

// Gathers the partners that a hide will cut off into a list of their own, because disconnecting
// while walking the port's connections could shift the indexes. Partners with the role "merged"
// are left out, so they neither raise the question nor get disconnected.
void PPortSetupDef::collectDisconnected(PPort* port, CmArray& out)
{
    for (int32 i = 0; i < port->getConnectionCount(); ++i) {
        PPort* partner = port->getConnection(i);
        if (partner && !partner->hasRole("merged"))
            out.add(partner);
    }
}

bool PPortSetupDef::onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request)
{
    PPort* port = getPort(row);
    if (!port)
        return true;
    // Disconnecting or toggling can lead to a notice that rebuilds the rows, so the port is held
    // until the click is done.
    CmRef<PPort> hold(port);
    if (column == kVisible) {
        if (request != 0)
            return false;
        if (port->isVisible()) {
            CmArray partners(0, 4);
            partners.setOwnership(CmContainer::kSharesElements);
            collectDisconnected(port, partners);
            // Just answer 1 goes on; with another answer the port stays visible and connected. A
            // port with no partner in the list is hidden without a question.
            if (partners.getCount() > 0 &&
                UAlert::ask(kHideQuestion.getText(), kHide.getText(), kHideCancel.getText(), nullptr, nullptr) != 1)
                return true;
            for (int32 i = 0; i < partners.getCount(); ++i)
                port->disconnect(static_cast<PPort*>(partners.at(i)));
            partners.removeAll();
        }
        port->getInterface()->setVisible(!port->isVisible());
        return true;
    }
    if (column == kShowAs && view) {
        URect frame(cell);
        frame.left += 1;
        frame.right -= 1;
        frame.bottom -= 1;
        CmCString text;
        port->getDisplayName(text);
        UTextEdit* edit = new UTextEdit(frame, kEditStyle, text.text(), nullptr, 0);
        if (UScheme* scheme = view->getScheme()) {
            edit->setFont(scheme->getFont(UScheme::kFontList));
            edit->setBackgroundBrush(scheme->getBrush(kEditBrush));
        }
        edit->setTarget(this, 0);
        // Port and value are both set before the view gets the editor, since update() ignores text
        // from a value that is not the remembered one.
        editedPort = port;
        editedValue = edit->getValueObject();
        view->setEditControl(edit, true);
    }
    return true;
}
