/*
 * Turns a mouse press on the view into a request to the browser object, as a mail or as a page
 * depending on how the stored address begins. setURL stores the address that onMouseDown later
 * reads, so a new address takes effect with the next press. The label is a pointer set from
 * outside and may be missing.
 */
#include "app/links/ULinkView.h"

#include "app/links/GHTMLBrowser.h"
#include "ui/platform/input/UCursor.h"

namespace {

const char kMailScheme[] = "mailto:";
// sizeof counts the terminating zero, so the length is 8 - 1 = 7.
const int32 kMailSchemeLength = int32(sizeof kMailScheme - 1);

} // namespace

ULinkView::ULinkView() : label(nullptr) {}

ULinkView::ULinkView(const URect& frame, const char* url) : UView(frame), label(nullptr)
{
    setURL(url);
}

// A copy has no children of the original, so no label either.
ULinkView::ULinkView(const ULinkView& other) : UView(other), label(nullptr), address(other.address) {}

void ULinkView::setURL(const char* url)
{
    address = url ? url : "";
    setToolTip(address.text());
}

bool ULinkView::onMouseDown(const UPoint& where)
{
    GHTMLBrowser* browser = GHTMLBrowser::getInstance();
    if (!browser || address.isEmpty())
        return UView::onMouseDown(where);
    if (CmCString(address.text(), kMailSchemeLength).compare(kMailScheme, kCaseDefault) == 0 &&
        address.length() >= kMailSchemeLength)
        browser->postMailTo(address.text() + kMailSchemeLength);
    else
        browser->postOpenURL(address.text());
    return true;
}

bool ULinkView::onMouseEnter(const UPoint& where)
{
    setCursor(UCursor::acquireCursorByName("pointhand")); // setCursor takes the reference over
    return UView::onMouseEnter(where);
}

void ULinkView::setTitle(const char* text)
{
    if (label)
        label->setTitle(text);
}
