/*
 * Builds a document window with a string list in it and lets outside callers drive it through the
 * interface part. The host registry gets `create`, which makes the object and hands out its part;
 * `open` makes window and list together, and the other calls reach them through the owner's two
 * pointers. Until `open` has run those calls change nothing: they answer kNoWindow, or 0 for the
 * count.
 */
#include "ui/views/tables/UStringListWindow.h"

#include "platform/components/FHostClassRegistry.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UStringList.h"

const FUID IStringListWindow::iid(0x3273B631, 0x75B8BB34, 0x7737BC7B, 0x3ABE7D3C);

namespace {

FHostClassRegistrar gStringListWindowClass([] {
    registerHostClass(IStringListWindow::iid.bytes(), &UStringListWindow::create);
});

} // namespace

UStringListWindow::UStringListWindow() : part(this), list(nullptr), window(nullptr) {}

UStringListWindow::~UStringListWindow()
{
    // A shown window stays open and keeps the reference; one never shown goes.
    if (window && !window->isVisible()) {
        window->close();
        window->release();
    }
}

FInterface* UStringListWindow::create() { return (new UStringListWindow())->getInterface(); }

tresult CM_COMCALL UStringListWindow::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (obj && FUID::equal(iidBytes, IStringListWindow::iid.bytes())) {
        // The caller gets a reference of its own with the pointer, so the count goes up before the
        // pointer leaves.
        addRef();
        *obj = &part;
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

tresult CM_COMCALL UStringListWindow::Part::open(const char* title)
{
    if (owner->window)
        return kResultFalse;
    UDocWindow* window = new UDocWindow(URect(0, 0, 500, 500), 0xd2, title);
    UScheme* scheme = window->getScheme();
    // Without a scheme the margin is 0 and the list gets the window's full width and height.
    const int32 m = scheme ? scheme->getMetric(UScheme::kMetricMargin) : 0;
    UStringList* list = new UStringList(URect(m, m, window->getWidth() - m, window->getHeight() - m), 0x13, 0, nullptr);
    list->setAttach(UView::kAttachAll);
    window->addView(list);
    window->centerOnScreen();
    // Both pointers are set together at the end, so either one tells whether `open` has run.
    owner->window = window;
    owner->list = list;
    return kResultOk;
}

tresult CM_COMCALL UStringListWindow::Part::show(bool visible)
{
    if (!owner->window)
        return kNoWindow;
    if (visible)
        owner->window->show();
    else
        owner->window->hide();
    return kResultOk;
}

tresult CM_COMCALL UStringListWindow::Part::appendString(const char* text)
{
    if (!owner->list)
        return kNoWindow;
    owner->list->appendString(text);
    return kResultOk;
}

tresult CM_COMCALL UStringListWindow::Part::removeAll()
{
    if (!owner->list)
        return kNoWindow;
    owner->list->removeAll();
    return kResultOk;
}

int32 CM_COMCALL UStringListWindow::Part::getCount() { return owner->list ? owner->list->getStringCount() : 0; }
