/*
 * Checks an address by its scheme and characters before handing it to a replaceable opener or,
 * without one, to the Windows shell.
 */
#include "standalone/OrbeluneWebLinks.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>

namespace orbelune_web_links {

WebLinkOpener opener = nullptr;

bool hasWebScheme(const char* address)
{
    return address && (_strnicmp(address, "http://", 7) == 0 || _strnicmp(address, "https://", 8) == 0);
}

// The address as one argument of the shell's "open" verb, never as a command line.
bool openWithShell(const char* address)
{
    // ShellExecute reports success as a value above 32; a result of 2, file not found, gives
    // false.
    return (intptr_t)ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL) > 32;
}

} // namespace orbelune_web_links

bool isWebLink(const char* address)
{
    // The scheme test comes first, so a null address never reaches strpbrk.
    return orbelune_web_links::hasWebScheme(address) && strpbrk(address, " \t\r\n\"") == nullptr;
}

bool openWebLink(const char* address)
{
    using namespace orbelune_web_links;
    if (!isWebLink(address))
        return false;
    return opener ? opener(address) : openWithShell(address);
}

WebLinkOpener setWebLinkOpener(WebLinkOpener replacement)
{
    WebLinkOpener previous = orbelune_web_links::opener;
    orbelune_web_links::opener = replacement;
    // Handing this back to setWebLinkOpener restores the earlier state, null included.
    return previous;
}
