// The Help menu's web pages open in the person's browser. Only "http" and "https" addresses open; any
// other text is refused. Tests put an opener of their own in place of the shell's.
#pragma once

// An "http" or "https" address without blanks or quotes.
bool isWebLink(const char* address);
// True when the address was handed to the opener; false for anything but a web link.
bool openWebLink(const char* address);

typedef bool (*WebLinkOpener)(const char* address);
// Answers the opener it replaces (null: the shell's).
WebLinkOpener setWebLinkOpener(WebLinkOpener opener);
