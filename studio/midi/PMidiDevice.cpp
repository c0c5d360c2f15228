/*
 * Stores a device's chosen MIDI input and output as pairs of device name and port name, and turns
 * those names back into connections. On open, findStoredPort builds a port ID from a pair and
 * looks it up in the registry. The setup view works on two preview ports, which update reconnects
 * after each menu choice. Only the "Apply" message writes the names, under the device's own name
 * as settings group, and then restarts the device so that the new choice is read.
 */
#include "studio/midi/PMidiDevice.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "studio/devices/PStudio.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMidiOutput.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortFilter.h"
#include "studio/ports/PPortRegistry.h"
#include "studio/ports/PPortValue.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"

CM_REGISTER_CLASS(PMidiDevice, 0);
CM_REGISTER_CLASS(PMidiSetupView, 0);

namespace midi_device {

const UTranslatableText kInputTitle = {"MIDI Input"};
const UTranslatableText kOutputTitle = {"MIDI Output"};
const char* const kInputDevice = "InputDevice";
const char* const kInputPort = "InputPort";
const char* const kOutputDevice = "OutputDevice";
const char* const kOutputPort = "OutputPort";
const int32 kMenuStyle = 0x10001;
const int32 kMenuMargin = 276;
const int32 kViewWidth = 400;
const int32 kViewHeight = 350;

// The stored text, or null when missing or not a text.
const char* storedText(const char* group, const char* key)
{
    // The returned text belongs to the stored object, so the pointer must not be kept beyond a
    // change of that setting.
    CmObject* object = PStudio::getDeviceSetting(group, key, "CmString");
    return object && object->isTypeOf("CmString") ? static_cast<CmString*>(object)->text() : nullptr;
}

// The port's owner device's name and the port's name, "Not Connected" for none.
void describe(PPort* port, CmCString& device, CmCString& name)
{
    PDevice* owner = port ? cmCast<PDevice>(port->getOwner()) : nullptr;
    // A port whose owner is not a device is also described as not connected, because a stored
    // choice needs a device name to be found again.
    if (owner) {
        device = owner->getName();
        name = port->getName();
    } else {
        device = PMidiDevice::kNotConnected;
        name = PMidiDevice::kNotConnected;
    }
}

void store(const char* group, const char* key, const CmCString& text)
{
    CmString* value = new CmString(text.text());
    // On success the reference stays with the settings; a refused value is released here.
    if (!PStudio::setDeviceSetting(group, key, value))
        value->release();
}

} // namespace midi_device

using namespace midi_device;

const char* const PMidiDevice::kNotConnected = "Not Connected";

PMidiDevice::PMidiDevice(const char* name, const char* title) : PDevice(name, title) {}

// Both names must be stored; a half-written pair gives null. The names are turned into a port ID,
// which has to pass isValidPortID before the registry is asked, so a stored device that is not
// registered now simply yields no port.
PPort* PMidiDevice::findStoredPort(bool input) const
{
    const char* group = getName().text();
    const char* device = storedText(group, input ? kInputDevice : kOutputDevice);
    const char* port = storedText(group, input ? kInputPort : kOutputPort);
    if (!device || !port)
        return nullptr;
    CmCString id;
    // The chosen input is a source port, the chosen output an input port.
    if (!makePortID(id, device, port, input) || !isValidPortID(id))
        return nullptr;
    return PPortRegistry::instance()->findPortByID(id, false);
}

bool PMidiDevice::open()
{
    const bool opened = PDevice::open();
    // When no stored port is found the setter is not called, so this step leaves existing
    // connections alone. The result is that of the base open; a missing port is no failure.
    if (PPort* port = findStoredPort(true))
        setInputConnection(port);
    if (PPort* port = findStoredPort(false))
        setOutputConnection(port);
    return opened;
}

bool PMidiDevice::close()
{
    const bool closed = PDevice::close();
    if (PPort* input = getInput(0))
        input->disconnectAll();
    if (PPort* output = getOutput(0))
        output->disconnectAll();
    return closed;
}

void PMidiDevice::setInputConnection(PPort* port)
{
    PPort* input = getInput(0);
    if (!input)
        return;
    // Disconnecting first keeps this to one chosen connection instead of adding to the earlier
    // ones. With a null port the call ends here and only disconnects.
    input->disconnectAll();
    if (port)
        input->connect(port);
}

void PMidiDevice::setOutputConnection(PPort* port)
{
    PPort* output = getOutput(0);
    if (!output)
        return;
    // Replaces the connection in the same way as for the input; null leaves the output
    // unconnected.
    output->disconnectAll();
    if (port)
        output->connect(port);
}

int32 PMidiDevice::executeCommand(int32 command)
{
    return command == kSetupCommand ? int32(reinterpret_cast<intptr_t>(new PMidiSetupView(this))) : 0;
}

// The preview ports have no owner and the input has no listener, so events reaching the preview
// input are dropped by PMidiInput::receive. Values stay null for a port the device lacks, and the
// other methods test for that.
PMidiSetupView::PMidiSetupView(PMidiDevice* owner)
    : UView(URect(0, 0, kViewWidth, kViewHeight)), device(owner), previewOutput(new PMidiOutput(nullptr, "Fake", nullptr)),
      previewInput(new PMidiInput(nullptr, "Fake", nullptr, nullptr, 0)), outputValue(nullptr), inputValue(nullptr)
{
    // Keeps the device alive for as long as the view exists; the destructor gives the reference
    // back.
    if (device)
        device->incRef();
    UScheme* scheme = UScheme::getCurrent();
    // Fallback sizes when there is no current scheme. With 20 and 8 the output menu starts at 28
    // below an input menu, or at 0 when the device has no input.
    const int32 height = scheme ? scheme->getMetric(UScheme::kMetricDataFieldHeight) : 20;
    const int32 spacing = scheme ? scheme->getMetric(UScheme::kMetricMargin) : 8;
    int32 top = 0;
    if (PPort* input = device ? device->getInput(0) : nullptr) {
        // A live connection wins over the stored one. The stored port serves when the device has
        // none, for example after close has disconnected it.
        PPort* connected = input->getConnectionCount() > 0 ? input->getConnection(0) : device->findStoredPort(true);
        if (connected)
            previewInput->connect(connected);
        PPortFilter filter(0, "midi");
        filter.addExcludedRole("virtual");
        filter.addExcludedRole("proxy");
        inputValue = new PPortValue(previewInput, filter);
        UOptionMenu* menu = new UOptionMenu(URect(0, top, kViewWidth, top + height), kMenuStyle, inputValue,
                                            kInputTitle.getText(), kMenuMargin);
        inputValue->setTarget(this, kInputTag, false);
        addView(menu);
        top += height + spacing;
    }
    if (PPort* output = device ? device->getOutput(0) : nullptr) {
        PPort* connected = output->getConnectionCount() > 0 ? output->getConnection(0) : device->findStoredPort(false);
        if (connected)
            previewOutput->connect(connected);
        PPortFilter filter(1, "midi");
        filter.addExcludedRole("virtual");
        filter.addExcludedRole("proxy");
        outputValue = new PPortValue(previewOutput, filter);
        UOptionMenu* menu = new UOptionMenu(URect(0, top, kViewWidth, top + height), kMenuStyle, outputValue,
                                            kOutputTitle.getText(), kMenuMargin);
        outputValue->setTarget(this, kOutputTag, false);
        addView(menu);
    }
    // The starting size is only provisional; the view is fitted after the menus have been added.
    sizeToFit(0, 0);
}

PMidiSetupView::~PMidiSetupView()
{
    for (PPortValue* value : {inputValue, outputValue})
        if (value) {
            // The target is cleared before the release, because a value still held elsewhere would
            // otherwise report to a destroyed view.
            value->setTarget(nullptr, 0, false);
            value->release();
        }
    // Disconnected before the release, so that no partner port stays connected to a preview port
    // that is going away.
    previewInput->disconnectAll();
    previewInput->release();
    previewOutput->disconnectAll();
    previewOutput->release();
    if (device)
        device->decRef();
}

void PMidiSetupView::update(CmObject* subject, int32 changeCode)
{
    PPortValue* value = subject && subject->isTypeOf("UValue") ? cmCast<PPortValue>(subject) : nullptr;
    // Only the view's own two values are handled here; any other subject goes to the base class.
    if (!value || (value != inputValue && value != outputValue)) {
        UView::update(subject, changeCode);
        return;
    }
    PPort* preview = value == inputValue ? static_cast<PPort*>(previewInput) : static_cast<PPort*>(previewOutput);
    // The old choice is dropped first, so choosing no port leaves the preview unconnected.
    preview->disconnectAll();
    if (PPort* chosen = value->getCurrentPort())
        preview->connect(chosen);
    signal(1);
    if (UView* parentView = getParent())
        parentView->signal(1);
}

int32 PMidiSetupView::handleMessage(FMessage& message)
{
    if (!message.isNamed("Apply") || !device)
        return 0;
    // Holds the device until this method returns, even if the restart leads to this view being
    // destroyed along with its own reference.
    CmRef<PMidiDevice> hold(device);
    const char* group = device->getName().text();
    CmCString deviceName, portName;
    // A missing input menu or an empty choice is written as "Not Connected" too, which replaces an
    // earlier choice instead of leaving it in force.
    describe(inputValue ? inputValue->getCurrentPort() : nullptr, deviceName, portName);
    store(group, kInputDevice, deviceName);
    store(group, kInputPort, portName);
    describe(outputValue ? outputValue->getCurrentPort() : nullptr, deviceName, portName);
    store(group, kOutputDevice, deviceName);
    store(group, kOutputPort, portName);
    // Comes after all four values are stored, because open reads them through findStoredPort.
    device->restart();
    return 1;
}
