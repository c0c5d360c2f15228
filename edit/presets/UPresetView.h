// A small framed panel titled "Presets" with the preset option menu and the buttons "Store" and "Remove",
// for owners that have no skin for it. Wide: one row; narrow: the menu over the two buttons.
#pragma once

#include "ui/views/layout/UView.h"

class CmObject;
class UPresetOptionMenu;
class UPresetListValue;

class UPresetView : public UView
{
    CM_CLASS_UNREGISTERED(UPresetView, UView)
public:
    enum Tag : int32 { kStoreTag = 1000, kRemoveTag = 1001 };

    UPresetView();
    // The presets of the pool's list with the ID, in a new value over the target (object mode).
    UPresetView(const UPoint& position, CmObject* target, const char* listId, bool wide);
    // The given value, with a reference of the option menu's own.
    UPresetView(const UPoint& position, UPresetListValue* value, bool wide);
    UPresetView(const UPresetView& other);
    ~UPresetView() {}

    // The buttons: store a preset, remove the current one.
    void update(CmObject* subject, int32 changeCode) override;

    UPresetOptionMenu* getOptionMenu() const { return optionMenu; }
    // The frame size for the current scheme's metrics.
    static URect frameFor(const UPoint& position, bool wide);

private:
    void build(UPresetListValue* value, bool wide);

    UPresetOptionMenu* optionMenu; // a sub-view
};
