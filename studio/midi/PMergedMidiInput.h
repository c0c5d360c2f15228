// The studio device "All MIDI Inputs": one MIDI source port that carries the events of every system MIDI
// input at once. Its own input port is connected to every system MIDI source port that the user did not
// exclude and hands each event, on the delivering thread, to the source port. While open it follows the
// port registry: inputs that appear are merged, inputs that go are dropped. The exclusions are kept by
// port ID in the settings group "All MIDI Inputs" ("Excluded", an attribute list "PortIDs").
#pragma once

#include "core/containers/CmArray.h"
#include "core/containers/CmNameIndex.h"
#include "studio/devices/PDevice.h"
#include "studio/midi/PMidiListener.h"
#include "studio/ports/PPortFilter.h"

class CmCString;
class CmString;
class PMidiInput;
class PMidiOutput;

class PMergedMidiInput : public PDevice, public PMidiListener
{
    CM_CLASS (PMergedMidiInput, PDevice)
public:
    static const char* const kName;  // "All MIDI Inputs"

    // The registered source port and the unregistered input port, both "All MIDI Inputs" of role "merged".
    PMergedMidiInput();
    ~PMergedMidiInput();

    // Restores the exclusions, connects the input port to every system MIDI source that is not excluded and
    // listens to the port registry.
    bool open() override;
    // Disconnects the input port and stops listening.
    bool close() override;
    // saveSettings, close, open.
    bool restart() override;
    // From the port registry: drops connections to ports that no longer qualify, connects new ones.
    void update(CmObject* subject, int32 changeCode) override;
    // Writes "Excluded".
    void saveSettings() override;

    bool isExcluded(PPort* port) const;
    // Nothing when the port is already in that state; else changes the list and the connection, and saves.
    void setExcluded(PPort* port, bool excluded);

    // Every event of the input port goes out through the source port.
    void receive(uint32 context, PEvent* event) override;

    PMidiInput* getMergedInput() const { return input; }
    PMidiOutput* getMergedOutput() const { return output; }
    int32 countExcluded() const { return excludedIDs.getCount(); }

private:
    PMergedMidiInput(const PMergedMidiInput&) = delete;

    void restoreExclusions();
    void synchronize();
    // The excluded IDs are filed in the list and by their texts together.
    void addExcludedID(const char* id);
    void removeAllExcludedIDs();
    // The first listed entry equal to the ID, or null.
    CmString* findExcludedID(const CmCString& id) const;

    PMidiOutput* output;
    PMidiInput* input;
    CmArray excludedIDs;
    CmNameIndex excludedByText;
    PPortFilter inputFilter;
    bool listening;
};
