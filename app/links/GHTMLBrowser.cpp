/*
 * Hands web pages, local files and mails to programs outside the process, through the Windows
 * shell and MAPI. The constructor looks up a browser program once, and openURL uses it later or
 * leaves the choice to the shell when the lookup gave nothing. Work can also be posted: the post
 * methods queue a named message with an address, and handleMessage carries it out when it arrives.
 * Each mail loads the MAPI library through a short-lived MailService and frees it afterwards. A
 * single process-wide pointer holds the shared instance and its reference.
 */
#include "app/links/GHTMLBrowser.h"

#include "app/links/ULinkView.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmContainer.h"
#include "persistence/registry/FRegistry.h"
#include "platform/UAlert.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FNShell.h"
#include "platform/startup/FTerminator.h"
#include "platform/url/FWebLink.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/display/UImage.h"
#include "ui/views/text/ULabel.h"

#include <windows.h>
#include <mapi.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ghtmlbrowser {

// Returns the pointer by reference, so the same function serves to read it and to replace it.
GHTMLBrowser*& processBrowser()
{
    static GHTMLBrowser* browser = nullptr;
    return browser;
}

FTerminator gBrowserTerminator(&GHTMLBrowser::destroyInstance, "GHTMLBrowser");

const char* const kMailLibrary = "MAPI32.DLL";
const char kMailScheme[] = "mailto:";
const int32 kMaxMessage = 515;
// The hyperlink colour of the scheme and the underlined font style.
const int32 kLinkColor = UScheme::kColorHyperlink;

bool isMailLink(const char* text)
{
    // The array size counts the closing zero, so 8 - 1 = 7 characters are compared. A bare
    // "mailto:" passes too; its empty address is left to the caller's check.
    return text && CmCString(text, int32(sizeof kMailScheme - 1)).compare(kMailScheme, kCaseDefault) == 0 &&
           std::strlen(text) >= sizeof kMailScheme - 1;
}

bool shellOpens(const char* file, const char* parameters)
{
    // The shell reports success with a value above 32; lower values are error codes.
    return FNShell::calls().execute("open", file, parameters, nullptr, SW_SHOWNORMAL) > 32;
}

// Characters a URL carries as they are; everything else is written as %XX.
bool isUrlSafe(unsigned char c) { return c > ' ' && c < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\'; }

std::string escaped(const char* text)
{
    std::string out;
    // Read as unsigned bytes, since a negative char would be widened before printing: byte 0xE9
    // must give %E9, not %FFFFFFE9.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (isUrlSafe(*p)) {
            out += char(*p);
        } else {
            // Holds the percent sign, two hex digits and the closing zero; a space becomes %20.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", unsigned(*p));
            out += code;
        }
    }
    return out;
}

// The mail service's three operations, loaded for one mail and freed with it.
struct MailService
{
    // The three pointers below lead into this library, so they may be called only while this
    // object lives. They stay null when the library or an operation is not found, which is why
    // isComplete must be asked before deliver.
    HMODULE library = nullptr;
    LPMAPILOGON logon = nullptr;
    LPMAPISENDMAIL send = nullptr;
    LPMAPILOGOFF logoff = nullptr;

    MailService()
    {
        library = LoadLibraryA(kMailLibrary);
        if (!library)
            return;
        logon = reinterpret_cast<LPMAPILOGON>(reinterpret_cast<void*>(GetProcAddress(library, "MAPILogon")));
        send = reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(GetProcAddress(library, "MAPISendMail")));
        logoff = reinterpret_cast<LPMAPILOGOFF>(reinterpret_cast<void*>(GetProcAddress(library, "MAPILogoff")));
    }
    ~MailService()
    {
        if (library)
            FreeLibrary(library);
    }
    bool isComplete() const { return logon && send && logoff; }

    // Logs on (the service may ask the user), shows the message in the mail program's dialog and logs off.
    // The result of the last call made: the logon's, or the send's after a logon with a session.
    ULONG deliver(MapiMessage& message)
    {
        LHANDLE session = 0;
        ULONG result = logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session);
        // A logon that reports success but gives no session is turned into a failure code, so
        // nothing is sent without a session and the caller does not take it for success.
        if (result != SUCCESS_SUCCESS || !session)
            return result == SUCCESS_SUCCESS ? ULONG(MAPI_E_LOGIN_FAILURE) : result;
        result = send(session, 0, &message, MAPI_DIALOG, 0);
        logoff(session, 0, 0, 0);
        return result;
    }
};

} // namespace ghtmlbrowser

namespace ghb = ghtmlbrowser;

//------------------------------------------------------------------------------------------------------------
// The process-wide browser
//------------------------------------------------------------------------------------------------------------

GHTMLBrowser* GHTMLBrowser::getInstance() { return ghb::processBrowser(); }

void GHTMLBrowser::setInstance(GHTMLBrowser* browser) { ghb::processBrowser() = browser; }

bool GHTMLBrowser::destroyInstance()
{
    GHTMLBrowser* browser = ghb::processBrowser();
    // Emptied before the release, so that code run during the destruction finds no instance and a
    // second call has nothing left to release.
    ghb::processBrowser() = nullptr;
    if (browser)
        browser->release();
    return true;
}

GHTMLBrowser::GHTMLBrowser(int32 browserMode) : mode(browserMode), programFolder{}, urlHandler(nullptr)
{
    // Without a module folder the text stays empty from the initialiser. A longer path is cut to
    // 2047 characters and the closing zero.
    if (const FNPath* folder = UController::getModuleFolder())
        std::snprintf(programFolder, sizeof programFolder, "%s", folder->getFullPathText().text());
    findBrowserProgram();
}

GHTMLBrowser::~GHTMLBrowser()
{
    // A message delivered later would call handleMessage on a destroyed object.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

void GHTMLBrowser::findBrowserProgram()
{
    // Stays empty on every path that finds no program; openURL reads that as leaving the choice to
    // the system.
    browserProgram = "";
    if (mode == kRemoteBrowser || mode == kSystemBrowser)
        return;
    if (mode == kHtmlFileBrowser) {
        // A file of a name no other file has, so that no file of anyone else is opened or removed.
        char folder[MAX_PATH + 1] = {};
        char file[MAX_PATH + 1] = {};
        // With the number 0 GetTempFileNameA also creates the file it names. The page name is that
        // name plus ".htm", so two files exist from here on and both have to be deleted.
        if (!GetTempPathA(sizeof folder, folder) || !GetTempFileNameA(folder, "htm", 0, file))
            return;
        std::string page = std::string(file) + ".htm";
        HANDLE created = CreateFileA(page.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            // The file was opened without sharing, so it has to be closed before it can be looked
            // up and deleted.
            CloseHandle(created);
            char program[MAX_PATH + 1] = {};
            // As with the shell's open call, only a result above 32 means that a program was
            // found.
            if (uintptr_t(FindExecutableA(page.c_str(), nullptr, program)) > 32)
                browserProgram = program;
            DeleteFileA(page.c_str());
        }
        DeleteFileA(file);
        return;
    }
    FPath key("", "Software\\Classes\\HtmlDefBrowser\\shell\\open\\command\\", FPath::kFile);
    CmCString command;
    // The last three characters are taken as the placeholder: "C:\b.exe" %1 with its quotes has 13
    // characters, the first 10 remain, and without the quotes the program is C:\b.exe.
    if (FRegistry::readString(FRegistry::kLocalMachine, &key, command) && command.length() > 3) {
        // The command without its placeholder, and without the quotes around the program.
        CmCString program(command.text(), command.length() - 3);
        program.trim();
        // The length test keeps a single quote character from counting as both the opening and the
        // closing one.
        if (program.length() >= 2 && program.text()[0] == '"' && program.text()[program.length() - 1] == '"')
            program = CmCString(program.text() + 1, program.length() - 2);
        browserProgram = program;
    }
}

//------------------------------------------------------------------------------------------------------------
// Pages, files, mails
//------------------------------------------------------------------------------------------------------------

bool GHTMLBrowser::openURL(const char* url)
{
    if (ghb::isMailLink(url)) {
        std::string address(url + sizeof ghb::kMailScheme - 1);
        // Keeps only the part before a question mark, so "mailto:NAME?subject=x" gives NAME and
        // the subject is not passed on. Without a question mark find returns npos and substr keeps
        // the whole text.
        address = address.substr(0, address.find('?'));
        return isValidMailAddress(address.c_str()) && sendMail(address.c_str(), nullptr, nullptr, nullptr);
    }
    // Tested before the handler is asked, so the handler sees nothing but web pages. When it
    // answers false, the page still goes to the browser.
    if (!FWebLink::isWebPage(url))
        return false;
    if (urlHandler && urlHandler->open(url))
        return true;
    // Without a program the URL itself is what the shell opens; otherwise the program is opened
    // and the URL becomes its parameter.
    if (browserProgram.isEmpty())
        return ghb::shellOpens(url, nullptr);
    const std::string parameter = std::string("\"") + url + "\"";
    return ghb::shellOpens(browserProgram.text(), parameter.c_str());
}

bool GHTMLBrowser::openFile(FPath* file, const char* anchor)
{
    FNPath* native = cmCast<FNPath>(file);
    // Stays empty for a null file or one that is no native path, and the test below then treats it
    // as missing.
    char path[FNPath::kMaxNativePath] = {};
    if (native)
        native->getNativePath(path);
    FNFileSystem* files = FNFileSystem::instance();
    if (!native || !*path || !files->exists(native)) {
        CmCString message(CmTranslation::translate("The file %s could not be found.\nYou may want to check your installation..."));
        // The path is put in by search and replace, so percent signs in it are not read as a
        // format. A translation without the placeholder is shown as it is.
        const int32 at = message.find("%s");
        if (at >= 0)
            message.replace(at, 2, path);
        UAlert::show(CmCString(message, ghb::kMaxMessage).text());
        return false;
    }
    // A plain path cannot carry an anchor, so only a call with an anchor needs the URL form below.
    if (!anchor)
        return ghb::shellOpens(path, nullptr);
    std::string page(path);
    for (char& c : page)
        if (c == '\\')
            c = '/';
    const std::string target = "file:///" + ghb::escaped(page.c_str()) + "#" + ghb::escaped(anchor);
    return ghb::shellOpens(target.c_str(), nullptr);
}

bool GHTMLBrowser::makeRemoteCommand(Command& out, const char* url) const
{
    // Cleared before the test, so a reused command keeps nothing from an earlier call, even when
    // the URL is refused.
    out.program = "";
    out.arguments.clear();
    if (!FWebLink::isWebPage(url))
        return false;
    if (mode != kRemoteBrowser) {
        out.arguments.push_back(url);
        return true;
    }
    out.program = programFolder;
    out.program.append("/browser.sh");
    for (const char* argument : {"netscape", "-no-about-splash", "-remote"})
        out.arguments.push_back(argument);
    out.arguments.push_back(url);
    return true;
}

void GHTMLBrowser::postOpenURL(const char* url)
{
    FMessage* message = new FMessage("openURL");
    // A null URL is posted as an empty text, which handleMessage accepts without opening anything.
    message->setString("address", url ? url : "");
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, message, false);
    else
        message->release();
}

void GHTMLBrowser::postMailTo(const char* address)
{
    FMessage* message = new FMessage("mailTo");
    // Null becomes an empty address, for which handleMessage starts no mail.
    message->setString("address", address ? address : "");
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, message, false);
    else
        message->release();
}

int32 GHTMLBrowser::handleMessage(FMessage& message)
{
    const bool page = message.isNamed("openURL");
    if (!page && !message.isNamed("mailTo"))
        return 0;
    // Opening a page or showing the mail dialog can run other code that releases the browser.
    CmRef<GHTMLBrowser> held(this);
    const char* address = message.getString("address");
    // An empty address still answers 1, because the message was one of the two known here.
    if (!address || !*address)
        return 1;
    if (page) {
        openURL(address);
        return 1;
    }
    ghb::MailService service;
    if (service.isComplete()) {
        std::string to(address);
        MapiRecipDesc recipient = {};
        recipient.ulRecipClass = MAPI_TO;
        // MAPI wants a writable pointer, so it gets the local copy, which has to outlive the call
        // to deliver.
        recipient.lpszAddress = &to[0];
        MapiMessage mail = {};
        mail.nRecipCount = 1;
        mail.lpRecips = &recipient;
        service.deliver(mail);
    }
    // Says that the message was recognised, not that a mail came about: the result of deliver is
    // not looked at.
    return 1;
}

bool GHTMLBrowser::sendMail(const char* to, const char* subject, const char* text, CmContainer* attachments)
{
    if (!to && !subject && !text && !attachments)
        return false;
    ghb::MailService service;
    if (!service.isComplete())
        return false;
    // Writable copies for the MAPI fields. Null turns into an empty text here, so the fields below
    // test the original arguments to tell a missing subject or text from an empty one.
    std::string recipientAddress(to ? to : "");
    std::string subjectText(subject ? subject : "");
    std::string noteText(text ? text : "");
    MapiRecipDesc recipient = {};
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszAddress = &recipientAddress[0];

    std::vector<std::string> paths;
    for (int32 i = 0; attachments && i < attachments->getCount(); ++i) {
        FNPath* path = cmCast<FNPath>(attachments->at(i));
        if (!path)
            break;
        char native[FNPath::kMaxNativePath] = {};
        path->getNativePath(native);
        paths.push_back(native);
    }
    // Pointers into the paths are taken only once the list is complete, since a growing vector
    // moves its strings and would leave earlier pointers dangling.
    std::vector<MapiFileDesc> files(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        // The value -1 tells MAPI that the attachment has no given position in the text.
        files[i].nPosition = ULONG(-1);
        files[i].lpszPathName = &paths[i][0];
    }
    MapiMessage mail = {};
    mail.lpszSubject = subject ? &subjectText[0] : nullptr;
    mail.lpszNoteText = text ? &noteText[0] : nullptr;
    mail.nRecipCount = to ? 1 : 0;
    mail.lpRecips = to ? &recipient : nullptr;
    mail.nFileCount = ULONG(files.size());
    mail.lpFiles = files.empty() ? nullptr : files.data();
    return service.deliver(mail) == SUCCESS_SUCCESS;
}

//------------------------------------------------------------------------------------------------------------
// Link views and address checks
//------------------------------------------------------------------------------------------------------------

ULinkView* GHTMLBrowser::createTextLink(const URect& frame, const char* title, const char* address)
{
    // The label starts at 0, 0 because its position counts from the link view it is put into, not
    // from that view's parent.
    ULabel* label = new ULabel(URect(0, 0, frame.getWidth(), frame.getHeight()), title, 1, 1);
    UFont font(label->getFont());
    // Without a current scheme the label keeps its own colour and is only underlined.
    if (UScheme* scheme = UScheme::getCurrent())
        font.setColor(scheme->getColor(ghb::kLinkColor));
    font.setStyle(UFont::kUnderline);
    label->setFont(font);
    // Fitted after the font is set, so that the size is that of the underlined text; the link is
    // then fitted once it contains the label.
    label->sizeToFit(0, 0);
    ULinkView* link = new ULinkView(frame, address);
    link->addView(label);
    link->setLabel(label);
    link->sizeToFit(0, 0);
    // Set after both sizes are settled, so it matters only for later changes of the link's size.
    label->setAttach(UView::kAttachAll);
    return link;
}

ULinkView* GHTMLBrowser::createImageLink(const URect& frame, UBitmap* bitmap, const char* address)
{
    ULinkView* link = new ULinkView(frame, address);
    // The image gets the full size of the frame; unlike the text link, nothing is fitted to the
    // content.
    link->addView(new UImage(URect(0, 0, frame.getWidth(), frame.getHeight()), bitmap));
    return link;
}

bool GHTMLBrowser::isValidURL(const char* text) { return FWebLink::isValidUrl(text); }

bool GHTMLBrowser::isValidMailAddress(const char* text) { return FWebLink::isValidMailAddress(text); }
