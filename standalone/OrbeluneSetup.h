// The controller behind the setup dialog: the named values its controls bind to (audio driver, driver
// control panel, MIDI input, MIDI reset, tempo and time signature, hybrid ReWire mode, close), the
// condition "drexMode", and the routing matrix view. Every change of a value becomes an action on the
// audio engine, the MIDI input glue or the settings. It lives as long as the dialog's views.
#pragma once

#include "ui/controls/handlers/FController.h"
#include "ui/controls/values/UValueList.h"

class UMatrixView;
class UWindow;
class ZolPlugRouting;

class OrbeluneSetup : public FController
{
    CM_CLASS_UNREGISTERED(OrbeluneSetup, FController)
public:
    enum Tag : int32 {
        kDriverTag = 1000, kControlPanelTag = 1001, kMidiInputTag = 1002, kMidiResetTag = 1003, kTempoTag = 1004,
        kNumeratorTag = 1005, kDenominatorTag = 1006, kCloseTag = 1007, kHybridModeTag = 1008
    };

    // The values, each with the controller as target; in driver mode (an audio engine exists) a
    // dependant of the engine's routing table.
    OrbeluneSetup();
    // The values copied; neither owner window nor matrix view.
    OrbeluneSetup(const OrbeluneSetup& other);
    // Writes tempo and time signature to the settings; leaves the routing table.
    ~OrbeluneSetup();

    //--- UHandler
    CmObject* getObjectByName(const char* name) override;
    // "drexMode" holds while an audio engine exists.
    bool testCondition(const char* name) override;
    // The routing matrix for the element named "routingMatrix" (once); null for anything else.
    UView* createView(UIElement* element, UIDescription* description) override;
    // A value changed (the action of its tag), or the routing table did (the matrix is refreshed).
    void update(CmObject* subject, int32 changeCode) override;

    // The installed drivers, the open one selected (the first when none is open).
    void fillDriverList();
    // Opens the driver; when it does not open the previous one streams again, or none (each said).
    void selectDriver(int32 index);
    // The matrix shows the open driver's outputs again.
    void refreshRoutingMatrix();

    void setOwnerWindow(UWindow* window) { ownerWindow = window; }
    UMatrixView* getMatrixView() const { return matrixView; }
    UValueList& getValues() { return values; }

    // The tempo and time signature the plug-in's time information gets (120, 4/4 at start).
    static void setCurrentTimeInfo(int32 tempo, int32 numerator, int32 denominator);
    static int32 getCurrentTempo();
    // Hands the rate (the driver's) and the current tempo and signature to the time information.
    static void applyTimeInfo(double sampleRate);

private:
    static bool isDriverMode();

    UWindow* ownerWindow;  // not counted
    UValueList values;
    UMatrixView* matrixView;  // counted
    ZolPlugRouting* routing;  // the table this controller depends on, not counted
};
