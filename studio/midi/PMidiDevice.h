// A studio device with one MIDI input connection and one MIDI output connection that the person chooses in
// its setup view: the choice ("InputDevice", "InputPort", "OutputDevice", "OutputPort"; "Not Connected" for
// none) is kept in the settings group named after the device and connected again when the device opens.
// The setup view chooses through preview ports, so that the device's own connections change only on "Apply".
#pragma once

#include "studio/devices/PDevice.h"
#include "ui/views/layout/UView.h"

class PMidiInput;
class PMidiOutput;
class PPortValue;

class PMidiDevice : public PDevice
{
    CM_CLASS(PMidiDevice, PDevice)
public:
    enum : int32 { kSetupCommand = 100 };
    static const char* const kNotConnected;  // "Not Connected"

    PMidiDevice() : PMidiDevice("MIDI Device", "MIDI Device") {}
    PMidiDevice(const char* name, const char* title);
    PMidiDevice(const PMidiDevice& other) : PDevice(other) {}
    ~PMidiDevice() {}

    // Opens, then connects the first input and output port to the stored ports that are registered.
    bool open() override;
    // Closes, then disconnects the first input and output port from everything.
    bool close() override;
    // The setup command answers a new setup view for this device (the caller's reference); 0 for others.
    int32 executeCommand(int32 command) override;

    // The first input port, disconnected from everything, is connected to the port (none: left alone).
    void setInputConnection(PPort* port);
    void setOutputConnection(PPort* port);
    // The registered port stored for the input (a source port) or the output (an input port); null when
    // the setting is missing, "Not Connected" or names no registered port.
    PPort* findStoredPort(bool input) const;
};

class PMidiSetupView : public UView
{
    CM_CLASS(PMidiSetupView, UView)
public:
    enum : int32 { kInputTag = 1000, kOutputTag = 1001 };

    PMidiSetupView() : PMidiSetupView(nullptr) {}
    // The menus of the device's ports, each over a preview port that shows the device's connection, or
    // else the stored one.
    explicit PMidiSetupView(PMidiDevice* device);
    PMidiSetupView(const PMidiSetupView& other) = delete;
    // The values go, the preview ports are disconnected and released.
    ~PMidiSetupView();

    // A menu choice connects only the preview port; the view and its parent signal a change.
    void update(CmObject* subject, int32 changeCode) override;
    // "Apply" stores the choice and restarts the device: 1; everything else 0.
    int32 handleMessage(FMessage& message) override;

    PPortValue* getInputValue() const { return inputValue; }
    PPortValue* getOutputValue() const { return outputValue; }
    PMidiInput* getPreviewInput() const { return previewInput; }
    PMidiOutput* getPreviewOutput() const { return previewOutput; }

private:
    PMidiDevice* device;  // counted
    PMidiOutput* previewOutput;
    PMidiInput* previewInput;
    PPortValue* outputValue;
    PPortValue* inputValue;
};
