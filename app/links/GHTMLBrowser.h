// The gateway to the user's web browser and mail program: web pages (http and https only) and local
// help pages open in the browser, mails are prepared by the system's mail service (MAPI) with or without
// attached files, and link views open a page or a mail when clicked. One instance serves the process.
// Every address goes to the shell as the one item it opens or as one argument, never into a command text.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

#include <vector>

class CmContainer;
class FPath;
class UBitmap;
class ULinkView;
class URect;

// Asked first by openURL; answers true when it opened the page itself.
class GURLHandler
{
public:
    virtual bool open(const char* url) = 0;

protected:
    ~GURLHandler() {}
};

class GHTMLBrowser : public CmObject
{
    CM_CLASS_UNREGISTERED(GHTMLBrowser, CmObject)
public:
    // How the browser program is found: 1 the program the system opens ".htm" files with, 2 and 3 none
    // (the system opens pages; 2 also forms the remote command), else the registry's default browser.
    enum Mode : int32 { kRegistryBrowser = 0, kHtmlFileBrowser = 1, kRemoteBrowser = 2, kSystemBrowser = 3 };

    // A program and its arguments, each argument one item of its own.
    struct Command
    {
        CmCString program;
        std::vector<CmCString> arguments;
    };

    explicit GHTMLBrowser(int32 mode);
    GHTMLBrowser(const GHTMLBrowser& other) = default;
    // Cancels what is still posted to the browser.
    ~GHTMLBrowser();

    // The process-wide browser (the program makes it; the terminator "GHTMLBrowser" destroys it at exit).
    static GHTMLBrowser* getInstance();
    // Takes over the browser's reference (null: none); a browser set before is not released.
    static void setInstance(GHTMLBrowser* browser);
    // The terminator: destroys the process-wide browser when there is one. True.
    static bool destroyInstance();

    // A web page of the scheme http or https opens in the browser (the URL handler first); a "mailto:"
    // address prepares a mail. False for anything else or when nothing started.
    bool openURL(const char* url);
    // A local file opens in the browser, with the anchor as a "file:" URL; a missing file is reported.
    bool openFile(FPath* file, const char* anchor);
    // The command that has a running browser open the page: in the remote mode the program folder's
    // "browser.sh" with the page as the last argument, else the page alone. False for a text that is no
    // web page.
    bool makeRemoteCommand(Command& out, const char* url) const;
    // Post "openURL" or "mailTo" with the text "address" to the browser.
    void postOpenURL(const char* url);
    void postMailTo(const char* address);
    // "openURL" and "mailTo" (a mail to the address through the mail service's dialog); 1 for both.
    int32 handleMessage(FMessage& message) override;
    void setURLHandler(GURLHandler* handler) { urlHandler = handler; }

    int32 getMode() const { return mode; }
    const CmCString& getBrowserProgram() const { return browserProgram; }
    const char* getProgramFolder() const { return programFolder; }

    // Prepares a mail in the mail program (the user sends it): recipient, subject, text and the native
    // paths of the container up to its first entry that is no native path. False when everything is
    // null, the mail service or one of its operations is missing, or the service's last call failed.
    static bool sendMail(const char* to, const char* subject, const char* text, CmContainer* attachments);
    // A link showing the title, underlined in the scheme's hyperlink colour (the caller's reference).
    static ULinkView* createTextLink(const URect& frame, const char* title, const char* address);
    // A link showing the bitmap (the caller's reference).
    static ULinkView* createImageLink(const URect& frame, UBitmap* bitmap, const char* address);
    static bool isValidURL(const char* text);
    static bool isValidMailAddress(const char* text);

private:
    // The browser program of the mode, found once.
    void findBrowserProgram();

    int32 mode;
    char programFolder[2048];
    CmCString browserProgram;
    GURLHandler* urlHandler;
};
