/*
 * Picks the scheme for drawing and reads metrics through that same choice, so a null view works
 * for both.
 */
#include "ui/controls/handlers/UControlLook.h"

#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UView.h"

UScheme& UControlLook::getScheme(const UView* view)
{
    // The current scheme is tried only without a view; a view that answers null goes straight to
    // the standard scheme.
    if (UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent())
        return *scheme;
    return UScheme::getStandard();
}

int UControlLook::getMetric(const UView* view, int index) { return getScheme(view).getMetric(index); }
