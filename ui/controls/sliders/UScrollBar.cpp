/*
 * Keeps a native scroll bar and a value in step. Changes of the value arrive in update, which
 * reloads the native bar's range, page and position; requests of the native bar arrive in onScroll
 * and wheel messages in handleMessage, and both write to the value rather than to the bar. The
 * native window exists only from attached to removed, so the value's state is loaded when that
 * window is created.
 */
#include "ui/controls/sliders/UScrollBar.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

#include <windows.h>

namespace {

int32 scrollBarWidth(const UView& view)
{
    // A view without a scheme takes the metric from a temporary default one.
    UScheme* scheme = view.getScheme();
    return scheme ? scheme->getMetric(6) : UScheme().getMetric(6);
}

UScrollValue* asScrollValue(UValue* value)
{
    return value && value->isTypeOf("UScrollValue") ? static_cast<UScrollValue*>(value) : nullptr;
}

} // namespace

UScrollBar::UScrollBar() {}

UScrollBar::UScrollBar(const URect& frame, bool isVertical, UValue* v)
    : UDialogControl(frame, nullptr, v ? v : CmRef<UValue>::adopt(new UScrollValue()).get()),
      vertical(isVertical ? 1 : 0)
{
    // Only the thickness is replaced: the left or top edge and the length along the bar stay as
    // given.
    URect sized(frame);
    if (vertical)
        sized.right = sized.left + scrollBarWidth(*this);
    else
        sized.bottom = sized.top + scrollBarWidth(*this);
    setFrame(sized, false);
}

UScrollBar::UScrollBar(const UScrollBar& other) : UDialogControl(other), vertical(other.vertical) {}

bool UScrollBar::attached(UView* parentView)
{
    if (!getWindow())
        return false;
    if (!nativeWindow && createNativeWindow("SCROLLBAR", "", vertical ? SBS_VERT : SBS_HORZ))
        update(value, 1);
    UControl::attached(parentView);
    return true;
}

bool UScrollBar::removed(UView* parentView)
{
    destroyNativeWindow();
    return UView::removed(parentView);
}

void UScrollBar::update(CmObject* subject, int32 changeCode)
{
    if (subject != value)
        return;
    // Without a native window a change needs no action here, since attached loads the current
    // state later.
    if (changeCode == 2)
        UDialogControl::update(subject, changeCode);
    else if (nativeWindow)
        loadNativeBar();
}

void UScrollBar::loadNativeBar()
{
    UScrollValue* scrollValue = asScrollValue(value);
    // A scroll value without a page size (-1 at construction) counts as a page of 1, so that the native
    // range still ends at the value's maximum.
    int32 page = scrollValue ? scrollValue->getPageSize() : 1;
    if (page < 1)
        page = 1;
    const int32 min = value->getMin();
    const int32 max = value->getMax();
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = min;
    // Windows lets the position go no further than nMax - nPage + 1, so a value of 0 to 100 with a
    // page of 10 needs nMax 109 to reach 100.
    info.nMax = max + page - 1;
    info.nPage = UINT(page);
    info.nPos = value->getValue();
    // No redraw yet: the bar is repainted below, once its enabled state is settled too.
    SetScrollInfo(nativeWindow, SB_CTL, &info, FALSE);
    // Subtracted in 64 bits, as the span of two int32 bounds can overflow 32.
    if (int64(max) - min <= 0) {
        EnableScrollBar(nativeWindow, SB_CTL, ESB_DISABLE_BOTH);
    } else {
        EnableScrollBar(nativeWindow, SB_CTL, ESB_ENABLE_BOTH);
        EnableWindow(nativeWindow, TRUE);
    }
    InvalidateRect(nativeWindow, nullptr, FALSE);
    UpdateWindow(nativeWindow);
}

void UScrollBar::onScroll(int32 request, int32 position)
{
    UWindow* window = getWindow();
    if (!window)
        return;
    // Message handlers and the value's dependants run during this call and may let go of the bar
    // or the window, so both are held to its end.
    CmRef<UScrollBar> self(this);
    CmRef<UWindow> heldWindow(window);
    if (request == kEndScroll) {
        setFlag(kScrollGesture, false);
        FMessage done("ScrollDone");
        heldWindow->handleMessage(done);
        return;
    }
    // Only the first request of a gesture announces it; the flag then keeps later ones quiet until
    // kEndScroll clears it.
    if (!hasFlag(kScrollGesture)) {
        activateEnclosingController();
        FMessage start(vertical ? "VerticalScroll" : "HorizontalScroll");
        heldWindow->handleMessage(start);
        setFlag(kScrollGesture, true);
    }
    CmRef<UValue> held(value);
    const int32 current = held->getValue();
    int32 track = position;
    if (nativeWindow) {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        // A Windows scroll message carries just 16 bits of thumb position, so the full one is read
        // from the bar, with the passed position as the fallback.
        if (GetScrollInfo(nativeWindow, SB_CTL, &info))
            track = info.nTrackPos;
    }
    UScrollValue* scrollValue = asScrollValue(held.get());
    const int64 line = scrollValue ? scrollValue->getLineStep() : 1;
    const int64 page = scrollValue ? scrollValue->getPageStep() : 5;
    // Steps are added in 64 bits so that they cannot wrap before the clamp: value 95 with a page
    // step of 10 gives 105, held to a maximum of 100.
    int64 next = current;
    switch (request) {
    case kLineUp: next = current - line; break;
    case kLineDown: next = current + line; break;
    case kPageUp: next = current - page; break;
    case kPageDown: next = current + page; break;
    case kThumbPosition:
    case kThumbTrack: next = track; break;
    case kTop: next = held->getMin(); break;
    case kBottom: next = held->getMax(); break;
    default: break;
    }
    if (next < held->getMin())
        next = held->getMin();
    if (next > held->getMax())
        next = held->getMax();
    if (next != current)
        held->setIntValue(int32(next));
}

int32 UScrollBar::handleMessage(FMessage& message)
{
    if (!message.isNamed("Wheel"))
        return UDialogControl::handleMessage(message);
    const int64 axis = message.getInt("Axis");
    // A wheel turn along the other axis, or on a disabled or on/off value, changes nothing but
    // still counts as handled.
    if ((vertical && axis == 2) || (!vertical && axis == 1))
        return 1;
    CmRef<UValue> held(value);
    if (!held->isEnabled() || held->getMode() == UValue::kModeOnOff)
        return 1;
    int64 distance = message.getInt("Distance");
    if (held->getMode() == UValue::kModeReversedRange)
        distance = -distance;
    // A vertical bar and a reversed range each flip the sign, so together they cancel out: a
    // positive distance lowers a plain vertical bar's value and raises a reversed one's.
    if (vertical)
        distance = -distance;
    // Short ranges move one step per message, whatever the distance's size.
    if (int64(held->getMax()) - held->getMin() < 150) {
        if (distance < 0)
            held->decrement();
        else
            held->increment();
    } else {
        // Each unit of distance is a hundredth of the range: over 0 to 1000, a distance of -3
        // after the sign changes takes position 0.5 to 0.47, about 470.
        float position = held->getNormalized() + float(distance) * 0.01f;
        if (position < 0.0f)
            position = 0.0f;
        if (position > 1.0f)
            position = 1.0f;
        held->setNormalized(position);
        held->setIntValue(held->getValue());
    }
    return 1;
}

bool UScrollBar::sizeChanged(const URect& oldSize)
{
    // The base handles the new size only when there is a native window; otherwise the change is
    // simply accepted.
    if (nativeWindow)
        return UDialogControl::sizeChanged(oldSize);
    return true;
}
