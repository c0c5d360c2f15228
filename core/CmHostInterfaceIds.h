// Identifiers of the COM-style interfaces that alerts, menus, windows, the desktop and the string-list
// service offer to components. Made on first use, destroyed at exit.
#pragma once

#include "core/FUID.h"

class CmHostInterfaceIds
{
public:
    static const FUID& alert();      // {C0FD6F81-9CA1-11D5-BECC-00A0C9A636BC}
    static const FUID& menu();       // {12EF0904-61EE-43BC-81EF-D6283544BCB1}
    static const FUID& menu2();      // {CD7AA5E1-8C7D-4341-AA35-ED3019171C07}
    static const FUID& menuItem();   // {A0D22837-EA2D-40E2-87DB-DD7985F89A2A}
    static const FUID& menuBar();    // {D176AC71-0546-47A3-85B4-951AC8F95AA8}
    static const FUID& unused();     // {62B434D0-D8BB-49CA-8888-5AADDBD75AA8}, read by nothing
    static const FUID& window();     // {3E11547F-8AA4-404F-BBCA-F854D6E2D081}
    static const FUID& desktop();    // {207C074C-5324-41C3-8979-A6F76DA5024D}
    static const FUID& desktop2();   // {50D9A9D9-A590-4D19-A15F-7CC869D6FCF0}
    static const FUID& stringList(); // {B7FB7C20-9E03-11D5-BECC-00A0C9A636BC}
};
