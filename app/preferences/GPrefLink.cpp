/*
 * Delegates the row to GHTMLBrowser, after turning away items with an empty name or address.
 */
#include "app/preferences/GPrefLink.h"

#include "app/links/GHTMLBrowser.h"
#include "app/links/ULinkView.h"

UView* GPrefLink::createView(const URect& frame)
{
    const char* name = getName();
    if (!name || !*name || address.isEmpty())
        return nullptr;
    return GHTMLBrowser::createTextLink(frame, name, address.text());
}
