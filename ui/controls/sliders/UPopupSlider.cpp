#include "ui/controls/sliders/UPopupSlider.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFrame.h"

#include <windows.h>

namespace popup_slider {

const char* const kSliderName = "popupSlider";
const char* const kVerticalTemplate = "PopupSliderVertical";
const char* const kHorizontalTemplate = "PopupSliderHorizontal";

} // namespace popup_slider

UPopupSlider::UPopupSlider(UValue* value, int32 orientation, UIWizard* skin)
    : UPopupWindow((orientation & kVertical) ? URect(0, 0, kThickness, kLength) : URect(0, 0, kLength, kThickness),
                   0, nullptr),
      slider(nullptr), value(value), savedCursor(0, 0), cursorSaved(false)
{
    const bool vertical = (orientation & kVertical) != 0;
    URect limits;
    getSizeLimits(limits);
    limits.left = kThickness;
    limits.top = kThickness;
    setSizeLimits(limits);
    if (value)
        value->incRef();

    // The skin's template of the orientation builds the content, the view named "popupSlider" being the
    // slider; without one (or without its slider) the scheme's standard slider, inset in a frame.
    if (!skin)
        skin = UIWizard::getCurrent();
    UView* content = skin ? skin->createView(vertical ? popup_slider::kVerticalTemplate
                                                      : popup_slider::kHorizontalTemplate,
                                             &handler, nullptr)
                          : nullptr;
    if (content && slider) {
        setFrame(URect(0, 0, content->getWidth(), content->getHeight()), true);
        addView(content);
        return;
    }
    if (content)
        content->decRef();
    slider = nullptr;
    const URect sliderFrame = vertical ? URect(kInset, kInset, kThickness - kInset, kLength - kInset)
                                       : URect(kInset, kInset, kLength - kInset, kThickness - kInset);
    const int32 style = vertical ? int32(USlider::kVertical) : int32(USlider::kHorizontal | USlider::kNoReverse);
    UScheme* scheme = UScheme::getCurrent();
    slider = scheme ? scheme->createControl(kSchemeSlider, sliderFrame, style, value, nullptr) : nullptr;
    if (!slider)
        slider = new USlider(sliderFrame, style, value);
    addView(slider);
    URect size;
    addView(new UFrame(getLocalRect(size), kFrameStyle, nullptr));
}

UPopupSlider::UPopupSlider(const UPopupSlider& other)
    : UPopupWindow(other), slider(other.slider), value(other.value), savedCursor(other.savedCursor),
      cursorSaved(false)
{
    if (value)
        value->incRef();
}

UPopupSlider::~UPopupSlider()
{
    if (value)
        value->decRef();
    value = nullptr;
    // Refused while a button is held: the pointer stays where the person has it.
    if (cursorSaved)
        UController::setMousePosition(savedCursor);
}

UPoint UPopupSlider::placeAt(const UPoint& anchor, const UPoint& pointer, const UPoint& handle, const UPoint& size,
                             const URect& screen, bool vertical)
{
    UPoint at = vertical ? UPoint(anchor.h, pointer.v - handle.v) : UPoint(pointer.h - handle.h, anchor.v);
    // Within the screen; a screen whose origin is not (0, 0) keeps it within its own coordinates.
    if (at.h + size.h > screen.right)
        at.h = screen.right - size.h;
    if (at.h < screen.left)
        at.h = screen.left;
    if (at.v + size.v > screen.bottom)
        at.v = screen.bottom - size.v;
    if (at.v < screen.top)
        at.v = screen.top;
    return at;
}

void UPopupSlider::showPopupSlider(UView* owner, const UPoint& anchor, UValue* value, int32 orientation)
{
    CmRef<UView> held(owner);
    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    if (desktop)
        if (UWindow* open = desktop->findWindowForModel("UPopupSlider", nullptr))
            open->close();

    UPopupSlider* popup = new UPopupSlider(value, orientation, UIWizard::getBuilderOf(owner));
    const URect& frame = popup->getFrame();
    URect screen;
    if (!desktop || desktop->getMonitorCount() == 1)
        screen.set(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    else
        screen = UDesktop::getScreenRect();
    const UPoint size(frame.getWidth(), frame.getHeight());
    // The pointer stays where it is while the button is held: the popup comes to it instead, and what
    // the anchor and the screen's edges leave between the pointer and the handle the drag takes as an
    // offset.
    popup->saveCursor();
    const UPoint pointer = UController::getMousePosition();
    const UPoint handle = popup->getHandleCentre(orientation);
    const UPoint at = placeAt(anchor, pointer, handle, size, screen, (orientation & kVertical) != 0);
    popup->setPosition(at);
    popup->show();
    if (ui)
        ui->processPendingMessages();
    popup->startDrag(UPoint(pointer.h - at.h - handle.h, pointer.v - at.v - handle.v));
    popup->close();

    if (owner) {
        UWindow* window = owner->getWindow();
        if (window && window->isFocusView(owner))
            window->setFocusView(nullptr);
        if (ui && ui->getFocusView() == owner) {
            owner->drawFocus(false);
            owner->onFocusLost();
            ui->setFocusView(reinterpret_cast<UView*>(intptr_t(-1))); // no view has the focus then
        }
    }
}

UPoint UPopupSlider::getHandleCentre(int32 orientation) const
{
    if (!slider)
        return UPoint(getWidth() / 2, getHeight() / 2);
    UPoint centre(slider->getWidth() / 2, slider->getHeight() / 2);
    USlider* bar = cmCast<USlider>(slider);
    if (bar && value) {
        URect handle;
        bar->getHandleRect(handle, value->getNormalized(), nullptr);
        const int32 length = bar->getHandleLength();
        if (orientation & kVertical)
            centre.v = handle.bottom - length / 2 - 1;
        else
            centre.h = handle.left + length / 2 - 1;
    }
    return slider->localToWindow(centre);
}

void UPopupSlider::saveCursor()
{
    savedCursor = UController::getMousePosition();
    cursorSaved = true;
}

bool UPopupSlider::startDrag(const UPoint& offset)
{
    if (!slider)
        return false;
    if (USlider* bar = cmCast<USlider>(slider))
        return bar->pressShifted(offset);
    UPoint where;
    slider->getMousePosition(where);
    return slider->onMouseDown(where);
}

void UPopupSlider::update(CmObject* subject, int32 changeCode)
{
    UValue* changed = cmCast<UValue>(subject);
    if (changed && changed->getTag() == 1) {
        CmObject::signal(2);
        close();
        return;
    }
    UPopupWindow::update(subject, changeCode);
}

CmObject* UPopupSlider::HandlerPart::asObject() { return owner; }

CmObject* UPopupSlider::HandlerPart::getObjectByName(const char* name)
{
    return (name && CmCString(name) == popup_slider::kSliderName) ? owner->value : nullptr;
}

UView* UPopupSlider::HandlerPart::viewCreated(UView* view, UIElement* element)
{
    if (element && element->getName() == popup_slider::kSliderName)
        owner->slider = view;
    return view;
}
