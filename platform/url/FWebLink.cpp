/*
 * Checks link texts by simple character searches and hands those that pass to the Windows shell.
 * openWebPage and startMail both test first and call shellOpens only on success, so a refused text
 * never reaches the shell.
 */
#include "platform/url/FWebLink.h"

#include "platform/files/FNShell.h"
#include "platform/url/FUrl.h"

#include <windows.h>

#include <cstring>

namespace fweblink_detail {

// Not empty, and not empty after its last '.'.
bool hasNamedEnd(const char* text)
{
    if (!*text)
        return false;
    const char* dot = std::strrchr(text, '.');
    return !dot || dot[1] != 0;
}

bool hasSchemePrefix(const char* text, const char* scheme)
{
    const size_t n = std::strlen(scheme);
    // The match ensures that text has at least n characters, so text[n] is readable; the colon
    // keeps "https:" from matching "http", as text[4] is 's' there.
    return _strnicmp(text, scheme, n) == 0 && text[n] == ':';
}

bool shellOpens(const char* item)
{
    // ShellExecute reports success by a value above 32.
    return FNShell::calls().execute("open", item, nullptr, nullptr, SW_SHOWNORMAL) > 32;
}

} // namespace fweblink_detail

namespace fwld = fweblink_detail;

bool FWebLink::isValidUrl(const char* text)
{
    if (!text || !*text)
        return false;
    const char* colon = std::strchr(text, ':');
    const char* slash = std::strchr(text, '/');
    // A character after the slash must exist, or slash + 2 would point past the terminator.
    if (!colon || !slash || colon == text || !slash[1])
        return false;
    return fwld::hasNamedEnd(slash + 2);
}

bool FWebLink::isValidMailAddress(const char* text)
{
    if (!text || !*text)
        return false;
    const char* at = std::strchr(text, '@');
    return at && at != text && fwld::hasNamedEnd(at + 1);
}

bool FWebLink::isWebPage(const char* text)
{
    if (!isValidUrl(text) || !(fwld::hasSchemePrefix(text, "http") || fwld::hasSchemePrefix(text, "https")))
        return false;
    // Read as unsigned, since with a signed char the bytes from 0x80 up would be negative and fail
    // the test against the blank.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p <= ' ' || *p == 0x7F || *p == '"')
            return false;
    return true;
}

CmCString FWebLink::makeMailUrl(const char* address, const char* subject)
{
    CmCString to(address ? address : "");
    FUrl::escapeComponent(to, "@");
    CmCString url("mailto:");
    url.append(to);
    if (subject && *subject) {
        CmCString about(subject);
        FUrl::escapeComponent(about, nullptr);
        url.append("?subject=");
        url.append(about);
    }
    return url;
}

bool FWebLink::openWebPage(const char* url) { return isWebPage(url) && fwld::shellOpens(url); }

bool FWebLink::startMail(const char* address, const char* subject)
{
    return isValidMailAddress(address) && fwld::shellOpens(makeMailUrl(address, subject).getText());
}
