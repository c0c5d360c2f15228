// The stand-in view component module: our own DLL that supplies user interface to the host through the
// component-boundary tables. Built into the folder "ViewComponents" beside the test programs (apart from
// the "Components" tree, whose module set other tests count). It offers:
//   a controller with parameters ("Level": full value interface with its own listener list; "Basic":
//     the basic slots only; "Flagged": full, with the flags interface, without listeners), conditions ("Yes" holds), sub-controllers ("Sub"), apply, commands through the
//     messenger's receiver interface, and both view factories ("Native" makes a component view); it
//     answers the command manager's handler interface ("Done" and names starting with "Editor" carried
//     out, "Fail" failed,
//     "NotImplemented" and "BadArgument" those codes, other names not its own) and, except the failing
//     controller, the editor handler interface (names starting with "Editor" are taken);
//   a controller whose apply fails and whose operations raise an access violation for names starting
//     with "Crash";
//   component views with a child window of their own inside the window they are given;
//   a native-view provider, and a description provider with a file system;
//   a table model of three rows: texts "<column> <row>" (row 1 answers none), flags (row 0 set; row 2
//     refuses new flags as handled), new texts taken unless they are "refuse";
//   a client of the host view: it fills (0, 0, 10, 10) blue, asks for a frame-only rectangle of mode 3
//     in red at (20, 0, 30, 10), fills the polygon it was given green and one that is no polygon, takes
//     presses left of x = 50, the key 'A', and wants the size 64 x 32.
// Every object logs its calls and counts its references; the probe reads the log and the number of
// objects alive, so that tests prove every reference the host takes is given back.
#pragma once

#include "core/CmTypes.h"
#include "core/FInterface.h"

constexpr uint32 kStandinViewControllerWords[4] = {0x5D7B0001, 0x2E3F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinViewFailingWords[4] = {0x5D7B0002, 0x2E3F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinViewNativeWords[4] = {0x5D7B0003, 0x2E3F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinViewDescriptionWords[4] = {0x5D7B0004, 0x2E3F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinViewMatrixModelWords[4] = {0x5D7B0005, 0x2E3F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinViewHostClientWords[4] = {0x5D7B0006, 0x2E3F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinViewProbeClassWords[4] = {0x5D7B00FF, 0x2E3F4A5B, 0x8C9D0E1F, 0x20314253};

#define STANDIN_VIEW_CATEGORY "Standin View"
// The description the description provider hands out, its template, and the file it reads.
#define STANDIN_VIEW_TEMPLATE "StandinPanel"
#define STANDIN_VIEW_FILE "pictures\\knob.bmp"
#define STANDIN_VIEW_FILE_TEXT "standin file content"

// What the probe tells of the module.
class StandinViewProbe : public FInterface
{
public:
    // The log since the last clear, one "call;" entry after the other, cut to the size.
    virtual void CM_COMCALL getLog(char* buffer, int32 size) = 0;
    virtual void CM_COMCALL clearLog() = 0;
    // Objects of the module alive now (the probe itself not counted).
    virtual int32 CM_COMCALL liveObjects() = 0;
    // The last view made: sets its child window to that size inside the window it was given, as a
    // component resizes its own window; false without a view or window.
    virtual bool CM_COMCALL resizeOwnWindow(int32 width, int32 height) = 0;
    // The last view made: asks its frame for that size; the frame's answer, or -1 without a frame.
    virtual int32 CM_COMCALL askFrameForSize(int32 width, int32 height) = 0;
    // The window the last view made in the window it was given; null when none.
    virtual void* CM_COMCALL lastViewWindow() = 0;
    // Sets a parameter of the last controller made as the component would; a parameter with listeners
    // tells them. False for a name the controller does not have.
    virtual bool CM_COMCALL changeParameter(const char* name, int32 value) = 0;
    // Hands the last host view client made a polygon to draw (it keeps a reference).
    virtual void CM_COMCALL giveClientPolygon(FInterface* polygon) = 0;
    // Fires the command through the host's command manager interface on a thread of the module's own,
    // and answers what executeCommand answered there.
    virtual tresult CM_COMCALL executeOnThread(FInterface* manager, const char* category, const char* name) = 0;

    static constexpr uint32 iidWords[4] = {0x5D7BFFFF, 0x2E3F4A5B, 0x8C9D0E1F, 0x20314253};

protected:
    ~StandinViewProbe() {}
};
