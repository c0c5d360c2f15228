#include "ui/controls/sliders/UPopupSlider.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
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

int32 UPopupSlider::TrackMap::along(int32 screen) const
{
    const int32 moved = screen - pointer;
    const float scaled = float(moved) * (moved < 0 ? towardsStart : towardsEnd);
    return handle + int32(scaled < 0.0f ? scaled - 0.5f : scaled + 0.5f);
}

UPopupSlider::TrackMap UPopupSlider::TrackMap::make(int32 pointer, int32 screenStart, int32 screenEnd,
                                                    int32 handle, int32 roomStart, int32 roomEnd)
{
    // Never slower than the pointer; faster where the pointer has less room towards a screen edge than
    // the handle has towards that end of the track. A pointer on the screen's outermost pixel has no room
    // that way, and the drag keeps the pointer's pace.
    auto scale = [](int32 track, int32 room) {
        return room > 0 && track > room ? float(track) / float(room) : 1.0f;
    };
    TrackMap map;
    map.pointer = pointer;
    map.handle = handle;
    map.towardsStart = scale(roomStart, pointer - screenStart);
    map.towardsEnd = scale(roomEnd, screenEnd - 1 - pointer);
    return map;
}

URect UPopupSlider::screenRect()
{
    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    URect screen;
    if (!desktop || desktop->getMonitorCount() == 1)
        screen.set(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    else
        screen = UDesktop::getScreenRect();
    return screen;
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
    {
        // The whole gesture is one press of the popup: it has the mouse from here on, and the pointer
        // starts at the place where the person pressed; the moves after it wait for the drag.
        UMousePress press(popup);
        const UPoint pointer = press.where();
        const URect& frame = popup->getFrame();
        const URect screen = screenRect();
        const UPoint size(frame.getWidth(), frame.getHeight());
        // The pointer stays where it is while the button is held: the popup comes to it instead, its
        // handle in line with the pointer as far as the screen's edges allow; the drag maps the pointer's
        // room onto the track from there.
        popup->saveCursor(pointer);
        const UPoint handle = popup->getHandleCentre(orientation);
        const UPoint at = placeAt(anchor, pointer, handle, size, screen, (orientation & kVertical) != 0);
        popup->setPosition(at);
        popup->show();
        if (ui)
            ui->processPendingMessages();
        popup->startDrag(pointer, screen);
    }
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

UPoint UPopupSlider::getHandleCentreOnSlider(int32 orientation) const
{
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
    return centre;
}

UPoint UPopupSlider::getHandleCentre(int32 orientation) const
{
    if (!slider)
        return UPoint(getWidth() / 2, getHeight() / 2);
    UPoint centre = getHandleCentreOnSlider(orientation);
    return slider->localToWindow(centre);
}

void UPopupSlider::saveCursor(const UPoint& where)
{
    savedCursor = where;
    cursorSaved = true;
}

bool UPopupSlider::startDrag(const UPoint& pointer, const URect& screen)
{
    if (!slider)
        return false;
    USlider* bar = cmCast<USlider>(slider);
    if (!bar) {
        UPoint where(pointer);
        slider->screenToLocal(where);
        return slider->onMouseDown(where);
    }
    const bool vertical = bar->isVertical();
    const UPoint centre = getHandleCentreOnSlider(vertical ? kVertical : kHorizontal);
    int32 roomStart = 0, roomEnd = 0;
    bar->getHandleRoom(roomStart, roomEnd);
    const TrackMap map = vertical ? TrackMap::make(pointer.v, screen.top, screen.bottom, centre.v, roomStart, roomEnd)
                                  : TrackMap::make(pointer.h, screen.left, screen.right, centre.h, roomStart, roomEnd);
    // Across the track the pointer is always on the handle's middle; along it the map gives the point.
    return bar->pressMapped(pointer, [map, centre, vertical](const UPoint& place) {
        return vertical ? UPoint(centre.h, map.along(place.v)) : UPoint(map.along(place.h), centre.v);
    });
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
