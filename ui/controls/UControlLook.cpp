/*
 * Looks up the scheme of a view, or the current one without a view, so that callers always get a
 * reference.
 */
#include "ui/controls/UControlLook.h"

#include "ui/skin/UScheme.h"
#include "ui/views/UView.h"

UScheme& UControlLook::getScheme(const UView* view)
{
    if (UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent())
        return *scheme;
    // Made once, on first need, and never deleted.
    static UScheme* fallback = nullptr;
    if (!fallback) {
        fallback = new UScheme();
        fallback->initColors();
        fallback->initFonts();
    }
    return *fallback;
}

int UControlLook::getMetric(const UView* view, int index) { return getScheme(view).getMetric(index); }
