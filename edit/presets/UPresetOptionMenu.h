// The option menu that shows a preset list value: a double click on a modifiable current preset renames
// it, and a list with sub-lists pops up its hierarchical preset menu; a flat list or any other value is
// handled as by a plain option menu.
#pragma once

#include "ui/controls/menus/UOptionMenu.h"

class UPresetOptionMenu : public UOptionMenu
{
    CM_CLASS_UNREGISTERED(UPresetOptionMenu, UOptionMenu)
public:
    UPresetOptionMenu() {}
    // The style gets the pop-down flag; empty title, margin 0.
    UPresetOptionMenu(const URect& frame, int32 style, UValue* value);
    UPresetOptionMenu(const UPresetOptionMenu& other) : UOptionMenu(other) {}
    ~UPresetOptionMenu() {}

    bool onMouseDown(const UPoint& where) override;
};
