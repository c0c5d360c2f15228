/*
 * Lays out a preset menu with two buttons and turns button presses into operations on the menu's
 * preset list value. The two constructors that take a position size the view through frameFor and
 * then hand the value to build, which creates the sub-views. The buttons are aimed at the view
 * itself, so a press arrives in update with the button as its subject, and the button's tag picks
 * the operation. The value is not kept here: update asks the option menu for it each time.
 */
#include "edit/presets/UPresetView.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/FPresetPool.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/presets/UPresetOptionMenu.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFrame.h"

namespace preset_view {

int32 metric(int32 index)
{
    // Without a current scheme every metric counts as 0, so the layout collapses its gaps instead
    // of failing.
    UScheme* scheme = UScheme::getCurrent();
    return scheme ? scheme->getMetric(index) : 0;
}

// A text button of the current scheme (a plain one when the scheme makes none) aimed at the target.
UControl* makeButton(const URect& frame, const char* title, CmObject* target, int32 tag)
{
    const char* text = CmTranslation::translate(title);
    UScheme* scheme = UScheme::getCurrent();
    UView* made = scheme ? scheme->createControl(0, frame, 0, nullptr, text) : nullptr;
    UControl* button = made ? cmCast<UControl>(made) : nullptr;
    if (!button) {
        // The scheme may make a view that is no UControl and so cannot take a target; it is given
        // back before the plain button replaces it.
        if (made)
            made->release();
        button = new UTextButton(frame, 0, nullptr, text);
    }
    button->setTarget(target, tag);
    return button;
}

} // namespace preset_view

UPresetView::UPresetView() : optionMenu(nullptr) {}

UPresetView::UPresetView(const UPoint& position, CmObject* target, const char* listId, bool wide)
    : UView(frameFor(position, wide)), optionMenu(nullptr)
{
    FPresetPool* pool = FPresetPool::instance();
    // Without a pool the value is still made, over a null list.
    FPresetList* list = pool ? pool->getList(listId, 0, nullptr) : nullptr;
    auto value = CmRef<UPresetListValue>::adopt(new UPresetListValue(target, list, 0));
    build(value.get(), wide);
}

UPresetView::UPresetView(const UPoint& position, UPresetListValue* value, bool wide)
    : UView(frameFor(position, wide)), optionMenu(nullptr)
{
    build(value, wide);
}

UPresetView::UPresetView(const UPresetView& other) : UView(other), optionMenu(other.optionMenu) {}

URect UPresetView::frameFor(const UPoint& position, bool wide)
{
    const int32 m = preset_view::metric(UScheme::kMetricMargin);
    const int32 bh = preset_view::metric(UScheme::kMetricButtonHeight);
    const int32 dh = preset_view::metric(UScheme::kMetricDataFieldHeight);
    // The wide row holds 88, 78 and 78 units with a margin before each. With a margin of 10 the
    // width is 288 and the last button ends at 274.
    const int32 width = wide ? 4 * m + 248 : 100;
    // The narrow height must fit the rows that build stacks from the bottom up: with a margin of
    // 10, buttons of 20 and a field of 18 it is 102, which leaves the menu's top at 14.
    const int32 height = wide ? bh + m + 20 : 2 * bh + 34 + dh + m;
    return URect(position.h, position.v, position.h + width, position.v + height);
}

void UPresetView::build(UPresetListValue* value, bool wide)
{
    const int32 m = preset_view::metric(UScheme::kMetricMargin);
    const int32 bh = preset_view::metric(UScheme::kMetricButtonHeight);
    const int32 dh = preset_view::metric(UScheme::kMetricDataFieldHeight);
    auto frameView = new UFrame(URect(0, 0, frame.getWidth(), frame.getHeight()), UFrame::kTitledPanel,
                                CmTranslation::translate("Presets"));
    frameView->setBrush(UBrush(UColor(0, 0, 1)));
    addView(frameView);

    URect menuRect, storeRect, removeRect;
    if (wide) {
        menuRect = URect(m, 0, m + 88, bh);
        storeRect = URect(2 * m + 88, 0, 2 * m + 166, bh);
        removeRect = URect(3 * m + 166, 0, 3 * m + 244, bh);
    } else {
        URect inner(0, 0, frameView->getFrame().getWidth(), frameView->getFrame().getHeight());
        // Rows are placed upwards from the bottom margin. In a panel 102 high with margin 10,
        // buttons 20 and field 18, Remove spans 72 to 92, Store 42 to 62 and the menu 14 to 32.
        inner.inset(m);
        removeRect = URect(inner.left, inner.bottom - bh, inner.right, inner.bottom);
        storeRect = removeRect;
        storeRect.offset(0, -(m + bh));
        const int32 menuTop = storeRect.top - (dh + m);
        menuRect = URect(inner.left, menuTop, inner.right, menuTop + dh);
    }
    optionMenu = new UPresetOptionMenu(menuRect, 0x20, value);
    frameView->addView(optionMenu);
    frameView->addView(preset_view::makeButton(storeRect, "Store", this, kStoreTag));
    frameView->addView(preset_view::makeButton(removeRect, "Remove", this, kRemoveTag));
}

void UPresetView::update(CmObject* subject, int32 changeCode)
{
    UValue* button = cmCast<UValue>(subject);
    UPresetListValue* value = optionMenu ? cmCast<UPresetListValue>(optionMenu->getValueObject()) : nullptr;
    // A subject that is no value, or a menu showing some other kind of value, is left to the base
    // class.
    if (!button || !value) {
        UView::update(subject, changeCode);
        return;
    }
    // A notice that finds the button at 0 is no press, so it must not store or remove anything.
    if (button->getValue() == 0)
        return;
    // Both references last until the operation returns, in case what it sets off drops the last
    // other reference to the view or the value.
    CmRef<UPresetView> alive(this);
    CmRef<UPresetListValue> held(value);
    if (button->getTag() == kStoreTag)
        held->storePreset(nullptr, UIWizard::getBuilderOf(this));
    else if (button->getTag() == kRemoveTag)
        held->removeCurrentPreset();
}
