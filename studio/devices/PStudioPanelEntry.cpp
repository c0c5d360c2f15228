/*
 * Runs a panel's creation function and watches the resulting view as a dependent, so the recorded
 * pointer is cleared when the view reports its destruction.
 */
#include "studio/devices/PStudioPanelEntry.h"

#include "ui/views/layout/UView.h"

PStudioPanelEntry::PStudioPanelEntry(const char* name, PStudioPanelCreator create, void* argument)
    : CmString(name), argument(argument), view(nullptr), create(create)
{
}

PStudioPanelEntry::~PStudioPanelEntry() { forgetView(); }

UView* PStudioPanelEntry::createView()
{
    UView* made = create ? create(argument) : nullptr;
    if (!made)
        return nullptr;
    // The earlier view is let go only once a new one exists, so a failed creation leaves it
    // recorded.
    forgetView();
    view = made;
    view->addDependent(this);
    return view;
}

void PStudioPanelEntry::update(CmObject* subject, int32 code)
{
    if (subject && subject == view && code == UView::kChangeDestroyed)
        forgetView();
}

void PStudioPanelEntry::forgetView()
{
    if (view)
        view->removeDependent(this);
    view = nullptr;
}
