// Web pages and mail addresses as links the user follows: the tests of a valid address and the opening of
// a page or of a new mail by the system's browser and mail program. The address goes to the shell as the
// one item it opens, never into a command line.
#pragma once

#include "core/CmCString.h"

class FWebLink
{
public:
    // The longest address a stored setting may give (a longer one is refused by its reader).
    enum : int32 { kMaxAddressLength = 2048 };

    // True when the scheme before the first ':', the host (from two characters after the first '/' to the
    // end) and the part after the host's last '.' (all of it without one) are not empty.
    static bool isValidUrl(const char* text);
    // True when the part before the first '@', the part after it and the part after that part's last '.'
    // (all of it without one) are not empty.
    static bool isValidMailAddress(const char* text);
    // A valid URL of the scheme "http" or "https" without blanks, quotes or control characters: the only
    // addresses the program hands to the browser.
    static bool isWebPage(const char* text);
    // "mailto:" with the address and, when there is one, "?subject=" with the subject, both escaped so
    // that neither adds a header or another recipient.
    static CmCString makeMailUrl(const char* address, const char* subject);
    // The system opens the page; false for a text that is no web page or when the shell fails.
    static bool openWebPage(const char* url);
    // The mail program starts a new mail to the address; false for an address that is not valid or when
    // the shell fails.
    static bool startMail(const char* address, const char* subject);
};
