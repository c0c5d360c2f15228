/*
 * Puts a component's client object into the host's view tree. Host events such as drawing, mouse,
 * keys, focus, idle and size are passed to the client, while the interface parts carry the
 * component's requests back to the view: redraws, mouse state, coordinates and scheme values.
 * setClient sets up the link and the destructor undoes it. Drawing and mouse clicks go to the
 * client directly; the other events go through its view interfaces, which are queried anew each
 * time, so a client lacking one simply misses those events.
 */
#include "ui/views/plugins/UHostView.h"

#include "core/FMessage.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/plugins/UHostDrawPort.h"
#include "ui/views/plugins/UPlugCall.h"
#include "ui/views/plugins/UPlugView.h"

#include <cstring>

namespace {

// The reference from new goes to the caller along with the interface.
FInterface* createHostViewInstance() { return (new UHostView())->getInterface(); }

FHostClassRegistrar gHostViewHostClass(&UHostView::registerHostClass);

// The scheme's metric and font role names, in key order.
const char* const kMetricNames[] = {"margin", "buttonheight", "buttonwidth", "datafieldheight", "datafieldwidth",
                                    "datafieldborder", "scrollbarwidth", "listrowheight", "radiobuttonheight",
                                    "checkboxheight", "texteditframe", "listboxframe", "tabheight", "tabwidth",
                                    "taboverlap", "columnheaderheight"};
const char* const kFontNames[] = {"message", "label", "smalllabel", "tinylabel", "data", "smalldata", "largedata",
                                  "monospaced", "smallmonospaced", "list", "tab", "column", "songpos", "smallsongpos"};
// The asserts catch a missing name but not a swapped one: a name's position is the index handed to
// the scheme, so a new name belongs where its key stands.
static_assert(sizeof kMetricNames / sizeof kMetricNames[0] == UScheme::kMetricCount, "a name for every metric");
static_assert(sizeof kFontNames / sizeof kFontNames[0] == UScheme::kFontCount, "a name for every font");

// An exact, case-sensitive match: "buttonwidth" among the metric names gives 2. An unknown or null
// name gives -1, which the callers refuse.
template <size_t N> int32 indexOf(const char* const (&names)[N], const char* name)
{
    if (name)
        for (size_t i = 0; i < N; ++i)
            if (std::strcmp(names[i], name) == 0)
                return int32(i);
    return -1;
}

} // namespace

void UHostView::registerHostClass()
{
    ::registerHostClass(plugIid<UHostViewInterface>().bytes(), &createHostViewInstance);
}

UHostView::UHostView() : viewPart(this), coordinatePart(this), schemePart(this), client(nullptr)
{
    setFlag(kOwnSecondaryClick, true);
}

// Goes through setClient so that the client's reference is released and idle calls are switched
// off in one place.
UHostView::~UHostView() { setClient(nullptr); }

tresult CM_COMCALL UHostView::queryInterface(const FUIDBytes iid, void** obj)
{
    // The parts are members of this one object and share its reference count, so each successful
    // answer adds a reference to the view itself.
    if (obj && FUID::equal(iid, plugIid<UHostViewInterface>().bytes())) {
        addRef();
        *obj = static_cast<UHostViewInterface*>(&viewPart);
        return kResultOk;
    }
    if (obj && FUID::equal(iid, plugIid<UHostCoordinateInterface>().bytes())) {
        addRef();
        *obj = static_cast<UHostCoordinateInterface*>(&coordinatePart);
        return kResultOk;
    }
    if (obj && FUID::equal(iid, plugIid<UHostSchemeInterface>().bytes())) {
        addRef();
        *obj = static_cast<UHostSchemeInterface*>(&schemePart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// The answer comes with a reference, which is why callers put it into a UPlugHold.
UPlugViewInterface* UHostView::clientView() const { return plugQuery<UPlugViewInterface>(client); }
UPlugViewExInterface* UHostView::clientViewEx() const { return plugQuery<UPlugViewExInterface>(client); }

void UHostView::setClient(UHostViewClient* newClient)
{
    if (newClient == client)
        return;
    // The new client is held before the old one is let go, in case the old one kept it alive.
    plugAddRef(newClient);
    plugRelease(client);
    client = newClient;
    // Idle calls run only while there is a client to receive them.
    enableIdle(client != nullptr);
    UPlugHold<UPlugViewExInterface> ex(clientViewEx());
    int32 rect[4] = {0, 0, 0, 0};
    // Only a client with the extended interface can impose its size; otherwise the view keeps the
    // frame it has.
    if (ex && plugCall<tresult>(kResultFailed, [&] { return ex->getRect(rect); }) == kResultOk) {
        // The size as it stands: no layout, no size notice, no redraw.
        frame.set(rect[0], rect[1], rect[2], rect[3]);
        syncSize();
    }
}

int32 UHostView::handleMessage(FMessage& message)
{
    if (client && message.isNamed("Wheel")) {
        UPlugHold<UPlugViewInterface> view(clientView());
        const float distance = float(message.getInt("Distance"));
        // A wheel message counts as handled only on kResultOk; otherwise it goes on to the base
        // class.
        if (view && plugCall<tresult>(kResultFailed, [&] { return view->onWheel(distance); }) == kResultOk)
            return 1;
    }
    return CmObject::handleMessage(message);
}

void UHostView::draw(const URect& updateRect)
{
    if (client) {
        UDrawPort port(this);
        // Declared after the port it refers to, so it is destroyed before it.
        UHostDrawPort drawing(port);
        const int32 rect[4] = {updateRect.left, updateRect.top, updateRect.right, updateRect.bottom};
        UHostViewClient* drawer = client;
        plugRun([&] { drawer->draw(drawing.getInterface(), rect); });
    }
    // The base class draws after the client, so what it draws lands on top.
    UView::draw(updateRect);
}

bool UHostView::redrawRect(const URect& rect)
{
    invalidateRect(rect);
    // Without a window the area is only marked, yet the answer is still true.
    if (UWindow* window = getWindow())
        window->redraw(true);
    return true;
}

bool UHostView::onMouseDown(const UPoint& where)
{
    // The base class has the first chance; the client sees only clicks left unhandled there.
    if (UView::onMouseDown(where))
        return true;
    if (!client)
        return false;
    UController* ui = UController::getInstance();
    const int32 modifiers = ui ? ui->getModifiers() : 0;
    UHostViewClient* target = client;
    // Any result other than kResultOk, a failed call included, leaves the click unhandled.
    return plugCall<tresult>(kResultFailed, [&] { return target->onMouseDown(where.h, where.v, modifiers); }) == kResultOk;
}

bool UHostView::onKeyDown(UKeyCode key)
{
    UPlugHold<UPlugViewInterface> view(clientView());
    return UPlugView::keyDownTo(view.get(), key);
}

bool UHostView::onKeyUp(UKeyCode key)
{
    // Key releases need the extended interface, while key presses need only the plain one.
    UPlugHold<UPlugViewExInterface> ex(clientViewEx());
    return UPlugView::keyUpTo(ex.get(), key);
}

void UHostView::onFocusGained()
{
    UPlugHold<UPlugViewExInterface> ex(clientViewEx());
    if (ex)
        plugRun([&] { ex->setFocus(true); });
}

void UHostView::onFocusLost()
{
    UPlugHold<UPlugViewExInterface> ex(clientViewEx());
    if (ex)
        plugRun([&] { ex->setFocus(false); });
}

void UHostView::onIdle(uint32)
{
    UPlugHold<UPlugViewInterface> view(clientView());
    if (view)
        plugRun([&] { view->onIdle(); });
}

bool UHostView::sizeChanged(const URect& oldSize)
{
    // The base class goes first and its result is the answer; the client is then told the frame as
    // it stands afterwards.
    const bool result = UView::sizeChanged(oldSize);
    UPlugHold<UPlugViewInterface> view(clientView());
    if (view) {
        const int32 rect[4] = {frame.left, frame.top, frame.right, frame.bottom};
        plugRun([&] { view->setRect(rect); });
    }
    return result;
}

bool UHostView::attached(UView* parentView)
{
    // The client is told before the base class here and after it in removed, so it stays attached
    // throughout the base class's own work. Without a window it gets a null handle.
    UPlugHold<UPlugViewInterface> view(clientView());
    if (view) {
        UWindow* window = getWindow();
        void* handle = window ? window->getWindowHandle() : nullptr;
        plugRun([&] { view->attached(handle); });
    }
    return UView::attached(parentView);
}

bool UHostView::removed(UView* parentView)
{
    const bool result = UView::removed(parentView);
    UPlugHold<UPlugViewInterface> view(clientView());
    if (view)
        plugRun([&] { view->removed(); });
    return result;
}

tresult CM_COMCALL UHostView::ViewPart::setClient(UHostViewClient* newClient)
{
    owner->setClient(newClient);
    return kResultOk;
}

tresult CM_COMCALL UHostView::ViewPart::invalidate(const int32* rect)
{
    // A null rectangle means the whole view.
    if (rect)
        owner->invalidateRect(URect(rect[0], rect[1], rect[2], rect[3]));
    else
        owner->invalidate();
    return kResultOk;
}

tresult CM_COMCALL UHostView::ViewPart::redraw(const int32* rect)
{
    // Unlike invalidate, this also asks the window to redraw; with no rectangle given, the view's
    // local area is used.
    URect area;
    if (rect)
        area.set(rect[0], rect[1], rect[2], rect[3]);
    else
        owner->getLocalRect(area);
    owner->redrawRect(area);
    return kResultOk;
}

int32 CM_COMCALL UHostView::ViewPart::getMouseButtons(int32* buttons)
{
    // The state is returned as well as stored, so the pointer may be null.
    const int32 held = UView::getMouseButtons();
    if (buttons)
        *buttons = held;
    return held;
}

tresult CM_COMCALL UHostView::ViewPart::getMousePosition(int32* x, int32* y)
{
    UPoint where;
    owner->getMousePosition(where);
    // Either coordinate may be left out by passing null.
    if (x)
        *x = where.h;
    if (y)
        *y = where.v;
    return kResultOk;
}

tresult CM_COMCALL UHostView::ViewPart::getScheme(FInterface** scheme)
{
    if (!scheme)
        return kInvalidArgument;
    *scheme = &owner->schemePart;
    return kResultOk;
}

tresult UHostView::CoordinatePart::convert(int32* point, bool toScreen)
{
    if (!point)
        return kInvalidArgument;
    // Converted in a copy and written back over the caller's two values, horizontal first.
    UPoint p(point[0], point[1]);
    if (toScreen)
        owner->localToScreen(p);
    else
        owner->localToWindow(p);
    point[0] = p.h;
    point[1] = p.v;
    return kResultOk;
}

tresult CM_COMCALL UHostView::CoordinatePart::localToWindow(int32* point) { return convert(point, false); }
tresult CM_COMCALL UHostView::CoordinatePart::localToScreen(int32* point) { return convert(point, true); }

tresult CM_COMCALL UHostView::SchemePart::getColor(int32 index, uint32* colour)
{
    UScheme* scheme = owner->getScheme();
    // An index outside 0 to kColorCount - 1 is refused before the scheme sees it, and the caller's
    // value stays untouched.
    if (!scheme || !colour || index < 0 || index >= UScheme::kColorCount)
        return kResultFalse;
    *colour = scheme->getColor(index).getRGB();
    return kResultOk;
}

tresult CM_COMCALL UHostView::SchemePart::getMetric(const char* name, int32* value)
{
    UScheme* scheme = owner->getScheme();
    // The name becomes the scheme's key: "listrowheight" gives 7. An unknown name answers
    // kResultFalse and writes nothing.
    const int32 index = indexOf(kMetricNames, name);
    if (!scheme || !value || index < 0)
        return kResultFalse;
    *value = scheme->getMetric(index);
    return kResultOk;
}

tresult CM_COMCALL UHostView::SchemePart::getFont(const char* name, FInterface** font)
{
    if (!font)
        return kInvalidArgument;
    *font = nullptr;
    UScheme* scheme = owner->getScheme();
    const int32 index = indexOf(kFontNames, name);
    if (!scheme || index < 0)
        return kResultFalse;
    // The component gets the scheme's own font, not a copy; the const has to go because counting a
    // reference changes the object.
    auto found = const_cast<UFont*>(&scheme->getFont(index));
    // This reference belongs to the caller, who has to release it.
    found->addRef();
    *font = found;
    return kResultOk;
}
