// The stand-in menu component module: our own DLL that works on the host's menus through the menu
// interfaces alone, as a component does. Built into the folder "MenuComponents" beside the test programs
// (apart from the "Components" tree, whose module set other tests count); its entry
// "GetStandinMenuComponent" hands out the component. Its menu targets log what they hear and count
// themselves, so that tests see the host keep a target alive exactly as long as the items that hold it.
#pragma once

#include "core/CmTypes.h"
#include "core/FInterface.h"

// The item the component adds to the host's "Edit/Recent" menu, the menu it adds to the bar and that
// menu's item.
#define STANDIN_MENU_ENTRY "Standin Entry"
#define STANDIN_MENU_TITLE "Standin Menu"
#define STANDIN_MENU_SUB_ENTRY "Standin Sub Entry"
constexpr int32 kStandinMenuEntryTag = 77;
constexpr int32 kStandinMenuSubEntryTag = 78;

class StandinMenuComponentInterface : public FInterface
{
public:
    // Asks the host context for the main bar, a new item and a new menu and builds with them: the entry
    // (with the component's target) and a separator at the end of "Edit/Recent", and a new menu holding
    // the sub entry (same target) at the end of the bar. Reports what the interfaces answered:
    // "recent=<0|1>;items=<n>;leaves=<n>;byTag=<0|1>;flat=<n>;parent=<0|1>;kinds=<entry>/<last>;
    //  target=<0|1>;wrongItem=<result>;wrongMenu=<result>;menus=<n>;emptyPopup=<result>;missing=<0|1>"
    // (missing: whether "Edit/None" was not found). 0x80004005 when there is no bar or no host class.
    virtual tresult CM_COMCALL build(FInterface* hostContext, char* report, int32 size) = 0;
    // What the component's targets answer canSelectItem from now on.
    virtual void CM_COMCALL setCanSelectAnswer(tresult answer) = 0;
    // What the targets heard: "select:<title>" and "can:<title>", each followed by ";".
    virtual const char* CM_COMCALL getHeard() = 0;
    // The component's targets alive.
    virtual int32 CM_COMCALL countLiveTargets() = 0;

protected:
    ~StandinMenuComponentInterface() {}
};

extern "C" typedef StandinMenuComponentInterface*(CM_COMCALL* StandinMenuEntry)();
