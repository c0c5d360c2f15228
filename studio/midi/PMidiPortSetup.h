// The MIDI port setup: the studio device "MIDI Port Setup" (made by a start-up hook, protected from
// removal) whose setup panel lists every hardware MIDI port of every MIDI interface in a port setup matrix,
// with one "Use System Timestamp" check box per interface, and whose restart resets every port's name
// and visibility after asking. The matrix adds the column "In 'All Inputs'" when the studio has the merged
// MIDI input.
#pragma once

#include "core/CmRef.h"
#include "studio/devices/PDevice.h"
#include "studio/midi/PMergedMidiInput.h"
#include "studio/ports/PPortSetupDef.h"

class UBitmap;
class UView;

class PMidiPortMatrixDef : public PPortSetupDef
{
    CM_CLASS_UNREGISTERED(PMidiPortMatrixDef, PPortSetupDef)
public:
    enum : int32 { kMergedColumn = kColumnCount };

    // The studio's merged MIDI input, found by its class (none without), held while the matrix lives.
    explicit PMidiPortMatrixDef(const PPortFilter& filter);
    PMidiPortMatrixDef(const PMidiPortMatrixDef& other) : PPortSetupDef(other), mergedInput(other.mergedInput) {}
    ~PMidiPortMatrixDef() {}

    // The port setup columns, and "In 'All Inputs'" when there is a merged input; the caller's reference.
    UColumnList* createMidiColumns() const;
    // The merged column: a check box for a MIDI input, ticked while it is merged.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;

    PMergedMidiInput* getMergedInput() const { return mergedInput.get(); }

private:
    CmRef<PMergedMidiInput> mergedInput;  // held: the studio may remove it while the panel is open
};

class PMidiPortSetupDevice : public PDevice
{
    CM_CLASS_UNREGISTERED(PMidiPortSetupDevice, PDevice)
public:
    static const char* const kName;  // "MidiPort"
    enum : int32 { kSetupCommand = 100 };

    PMidiPortSetupDevice();
    ~PMidiPortSetupDevice() {}

    // The setup panel (the caller's reference): the matrix over every system MIDI port, visible or hidden,
    // and the time stamp check boxes of the interfaces that own them.
    UView* createSetupPanel();
    // The setup command answers the new panel (the caller's reference) as its result; 0 for others.
    int32 executeCommand(int32 command) override;
    // Asks, then makes every system MIDI port visible and shows its system name again. True.
    bool restart() override;
    // The skin's bitmap "bmMidiTrack"; null without it.
    UBitmap* getIcon() override;

    // The studio's port setup device; null when there is none.
    static PMidiPortSetupDevice* find();

private:
    PMidiPortSetupDevice(const PMidiPortSetupDevice&) = delete;
};
