/*
 * Puts a device into the studio at start-up that offers a panel for setting up the hardware MIDI
 * ports. createSetupPanel joins a matrix of ports, drawn and clicked through PMidiPortMatrixDef,
 * with one check box for each interface that has a time stamp value. The merged column reads and
 * writes the exclusion state of the merged input directly, so the matrix keeps no copy of it. The
 * panel and restart use the same port filter and therefore cover the same kind of ports, hidden
 * ones included.
 */
#include "studio/midi/PMidiPortSetup.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "platform/UAlert.h"
#include "platform/startup/FInitializer.h"
#include "studio/devices/PStudio.h"
#include "studio/midi/PMergedMidiInput.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortRegistry.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/layout/UView.h"

#include <vector>

namespace midi_port_setup {

const UTranslatableText kTitle = {"MIDI Port Setup"};
// The %s is filled with the interface's title when its check box is made.
const UTranslatableText kTimestampTitle = {"Use System Timestamp for '%s' Inputs"};
const UTranslatableText kResetQuestion = {"This will reset all port names and make all ports visible!"};
const UTranslatableText kReset = {"Reset"};
const UTranslatableText kCancel = {"Cancel"};
const UTranslatableText kMergedTitle = {"In 'All Inputs'"};

// The studio keeps the device from being removed.
const uint32 kProtectedDevice = 0x80;
// The matrix: vertical scrolling and a column header 16 high.
const uint64 kMatrixStyle = 0x6001A;
const int32 kHeaderHeight = 16;
const int32 kMatrixHeight = 200;
// The fill of a merged cell where there is no check box.
const int32 kNoCheckFill = 5;
const int32 kCheckColor = 18;
const int32 kMergedWidth = 90;

// Every system MIDI port of either side, visible or hidden.
PPortFilter systemMidiPorts()
{
    PPortFilter filter(2, "midi");
    filter.addIncludedRole("system");
    filter.visibilitySelector = 2;
    return filter;
}

bool addDevice()
{
    PStudio* studio = PStudio::getCurrent();
    // A device of this name that is already there is kept, so running the hook again adds no
    // second one.
    if (studio && !PStudio::findDevice(PMidiPortSetupDevice::kName)) {
        PMidiPortSetupDevice* device = new PMidiPortSetupDevice();
        // When the studio refuses the device, nobody else holds it, so it is released here.
        if (!studio->addDevice(device, kProtectedDevice))
            device->release();
    }
    return true;
}

FInitializer hook(&addDevice, "MidiPortSetupDevice");

} // namespace midi_port_setup

using namespace midi_port_setup;

PMidiPortMatrixDef::PMidiPortMatrixDef(const PPortFilter& filter) : PPortSetupDef(filter)
{
    // Without a studio or a merged input the reference stays null; the extra column is then left
    // out and its cells neither draw nor react.
    if (PStudio* studio = PStudio::getCurrent())
        mergedInput = cmCast<PMergedMidiInput>(studio->findDeviceOfType("PMergedMidiInput"));
}

UColumnList* PMidiPortMatrixDef::createMidiColumns() const
{
    UColumnList* columns = createColumns();
    // Added after the base columns, because drawCell and onCellMouseDown know it by the index
    // kMergedColumn, which equals kColumnCount.
    if (mergedInput)
        columns->addColumn(kMergedWidth, kMergedTitle.getText(), 30, 0, nullptr);
    return columns;
}

bool PMidiPortMatrixDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    if (column != kMergedColumn)
        return PPortSetupDef::drawCell(port, cell, column, row);
    PPort* shown = getPort(row);
    if (!shown || !mergedInput)
        return true;
    UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
    // Only source ports can be merged, so an output's cell gets a plain fill in place of a check
    // box.
    if (!shown->isSource()) {
        port.setFillColor(kNoCheckFill);
        port.fillRect(cell);
        return true;
    }
    if (!scheme)
        return true;
    URect square(0, 0, kCheckBoxSize, kCheckBoxSize);
    // Half of the spare space goes on each side: in a cell 90 wide, a box of 16 would start 37
    // from the left edge.
    square.offset(cell.left + (cell.getWidth() - kCheckBoxSize) / 2, cell.top + (cell.getHeight() - kCheckBoxSize) / 2);
    scheme->drawPart(port, square, kCheckBoxPart, nullptr);
    // The stored state is the reverse of the tick: a port that is not excluded is merged and shows
    // the mark.
    if (!mergedInput->isExcluded(shown)) {
        square.inset(kCheckMarkInset);
        scheme->drawCheckMark(port, square, UColor(UColor::Named(kCheckColor)));
    }
    return true;
}

bool PMidiPortMatrixDef::onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request)
{
    if (column != kMergedColumn)
        return PPortSetupDef::onCellMouseDown(cell, column, row, request);
    PPort* port = getPort(row);
    if (port && mergedInput && port->isSource() && request == 0) {
        // Keeps the port alive until the row is redrawn, whatever the change of the merged input
        // sets off.
        CmRef<PPort> hold(port);
        mergedInput->setExcluded(port, !mergedInput->isExcluded(port));
        if (view)
            view->invalidateRow(row);
    }
    // Clicks in this column count as handled even when nothing was toggled, such as on an output's
    // row.
    return true;
}

// The key by which addDevice and find look the device up; the title shown to the user is separate.
const char* const PMidiPortSetupDevice::kName = "MidiPort";

PMidiPortSetupDevice::PMidiPortSetupDevice() : PDevice(kName, nullptr) { setTitle(kTitle.getText()); }

PMidiPortSetupDevice* PMidiPortSetupDevice::find() { return cmCast<PMidiPortSetupDevice>(PStudio::findDevice(kName)); }

UView* PMidiPortSetupDevice::createSetupPanel()
{
    const PPortFilter filter = systemMidiPorts();
    PMidiPortMatrixDef* definition = new PMidiPortMatrixDef(filter);
    UColumnList* columns = definition->createMidiColumns();
    UScheme* scheme = UScheme::getCurrent();
    // Room for the visible columns, the scroll bar and 4 more: columns of 500 without a scheme
    // give 500 + 16 + 4 = 520.
    const int32 width = columns->getVisibleWidth() + (scheme ? scheme->getMetric(UScheme::kMetricScrollBarWidth) : 16) + 4;
    const int32 rowHeight = scheme ? scheme->getMetric(UScheme::kMetricCheckBoxHeight) : 16;

    // The interfaces that own the ports, each once.
    CmArray found(0, 10);
    found.setOwnership(CmContainer::kReferOnly);
    PPortRegistry::instance()->findPorts(filter, found);
    std::vector<PDevice*> owners;
    for (int32 i = 0; i < found.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(found.at(i));
        PDevice* owner = port ? cmCast<PDevice>(port->getOwner()) : nullptr;
        bool known = false;
        // Several ports can share an interface: ports of A, A and B leave the owners A and B, in
        // the order found. Ports whose owner is not a PDevice are passed over.
        for (PDevice* seen : owners)
            known = known || seen == owner;
        if (owner && !known)
            owners.push_back(owner);
    }
    found.removeAll();
    std::vector<std::pair<PDevice*, UValue*>> stamps;
    for (PDevice* owner : owners)
        if (UValue* value = cmCast<UValue>(owner->getObjectByName("useSystemTimestamp")))
            stamps.emplace_back(owner, value);

    // Two interfaces with rows of 16 add 32, which makes the panel 232 high.
    const int32 boxesHeight = int32(stamps.size()) * rowHeight;
    UView* panel = new UView(URect(0, 0, width, kMatrixHeight + boxesHeight), kTitle.getText());
    UMatrixView* matrix = new UMatrixView(URect(0, 0, width, kMatrixHeight), kMatrixStyle, definition, columns,
                                          kHeaderHeight, 0);
    // The matrix takes up changes of the panel's size, while the check boxes below stay at the
    // bottom left.
    matrix->setAttach(UView::kAttachAll);
    panel->addView(matrix);
    // The definition needs its view to redraw a row after a click and to draw with that view's
    // scheme.
    definition->setView(matrix);
    int32 top = kMatrixHeight;
    for (const auto& stamp : stamps) {
        CmCString title;
        title.format(kTimestampTitle.getText(), stamp.first->getTitle().text());
        // The box works on the device's own value, so there is no separate step that copies the
        // setting back.
        UCheckBox* box = new UCheckBox(URect(0, top, width, top + rowHeight), stamp.second, title.text());
        box->setAttach(UView::kAttachLeft | UView::kAttachBottom);
        panel->addView(box);
        top += rowHeight;
    }
    return panel;
}

int32 PMidiPortSetupDevice::executeCommand(int32 command)
{
    return command == kSetupCommand ? int32(reinterpret_cast<intptr_t>(createSetupPanel())) : 0;
}

UBitmap* PMidiPortSetupDevice::getIcon()
{
    // Both steps can answer null, for instance before a skin is loaded, and the device then has no
    // icon.
    UIWizard* wizard = UIWizard::peekInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    return description ? description->getBitmap("bmMidiTrack", true) : nullptr;
}

bool PMidiPortSetupDevice::restart()
{
    // Only answer 1, the "Reset" button, goes on. Cancelling returns true as well, so the caller
    // cannot tell the two apart.
    if (UAlert::ask(kResetQuestion.getText(), kReset.getText(), kCancel.getText(), nullptr, nullptr) != 1)
        return true;
    CmArray found(0, 10);
    found.setOwnership(CmContainer::kSharesElements);
    PPortRegistry::instance()->findPorts(systemMidiPorts(), found);
    for (int32 i = 0; i < found.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(found.at(i));
        // The filter also finds hidden ports, which is what lets this bring them back.
        port->setVisible(true);
        port->setUserName("");
    }
    found.removeAll();
    return true;
}
