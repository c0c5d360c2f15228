#include "edit/presets/UPresetOptionMenu.h"

#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/UPresetListValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/builder/UIWizard.h"

UPresetOptionMenu::UPresetOptionMenu(const URect& frame, int32 style, UValue* value)
    : UOptionMenu(frame, style | kPopDown, value, "", 0)
{
}

bool UPresetOptionMenu::onMouseDown(const UPoint& where)
{
    CmRef<UPresetListValue> presets(cmCast<UPresetListValue>(value));
    if (!presets)
        return UOptionMenu::onMouseDown(where);
    CmRef<UPresetOptionMenu> holdSelf(this);
    CmRef<UWindow> holdWindow(getWindow());
    URect local;
    getLocalRect(local);
    UController* controller = UController::getInstance();
    if (local.pointInside(where) && presets->isCurrentPresetModifiable() && controller && controller->isDoubleClick()) {
        presets->renameCurrentPreset(UIWizard::getBuilderOf(this));
        return true;
    }
    FPresetList* list = presets->getList();
    if (!list || list->countSubLists() == 0)
        return UOptionMenu::onMouseDown(where);
    auto menu = CmRef<UMenu>::adopt(UPresetListValue::buildPresetMenu(list, presets->getValue(), presets.get(), nullptr, false));
    if (!menu)
        return true;
    UPoint corner(0, hasStyle(kPopDown) ? frame.getHeight() : 0);
    localToScreen(corner);
    // The chosen item selects its preset through "MenuSelect" to the value.
    menu->popup(corner);
    return true;
}
