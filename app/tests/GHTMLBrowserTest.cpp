// Web and mail links: which addresses reach the shell and how (only web pages, each as one item), local
// pages with anchors, the remote command as separate arguments, the browser program found per mode
// (without leaving a file behind), mails through the stand-in mail service with their recipients and
// attachments, and link views that post their address.
#include "app/links/GHTMLBrowser.h"
#include "app/links/ULinkView.h"
#include "app/tests/LinkTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/registry/FRegistry.h"
#include "platform/UAlert.h"
#include "platform/files/FNPath.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/text/ULabel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <mapi.h>

#include <string>
#include <vector>

namespace ghtmlbrowsertest {

using linktest::ShellRecorder;
using linktest::StandinMail;

class GHTMLBrowserTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        ShellRecorder::calls().clear();
        // Windows reports a successful shell start with a value above 32, so 42 stands for a page
        // that opened. A test that wants a failing shell puts a small number here.
        ShellRecorder::answer() = 42;
        alerts().clear();
        // The lambda captures nothing and reaches the texts through the static alerts(). The hook
        // that was set before is kept, because it is process-wide and TearDown has to put it back.
        previousAlert = UAlert::setShowHook([](const char* text) { alerts().push_back(text); });
    }
    void TearDown() override
    {
        // Undone while the base fixture still stands. Most tests never set a shared browser and
        // one destroys it itself, so destroyInstance() also runs here when there is no instance.
        UAlert::setShowHook(previousAlert);
        GHTMLBrowser::destroyInstance();
        uctest::ControllerFixture::TearDown();
    }
    static std::vector<std::string>& alerts()
    {
        static std::vector<std::string> list;
        return list;
    }

    ShellRecorder shell;
    UAlert::ShowHook previousAlert = nullptr;
};

// Notes the address before answering, so an address counts as offered even when the handler
// declines it. An answer of false sends the browser on to the shell.
struct RecordingHandler : GURLHandler
{
    bool open(const char* url) override
    {
        opened.push_back(url);
        return answer;
    }
    bool answer = true;
    std::vector<std::string> opened;
};

TEST_F(GHTMLBrowserTest, OnlyWebPagesReachTheShellAsTheOneItemItOpens)
{
    struct Case
    {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"http://www.example.org/page", true},
        {"https://www.example.org/a?b=c", true},
        {"HTTP://www.example.org", true},
        {"file:///C:/windows/system32/calc.exe", false},
        {"C:\\windows\\system32\\calc.exe", false},
        {"javascript:alert(1)", false},
        {"ftp://files.example.org/x", false},
        {"http://www.example.org/a b", false},
        {"http://www.example.org/\"-x", false},
        {"http://", false},
        {"", false},
        {nullptr, false},
    };
    GHTMLBrowser browser(GHTMLBrowser::kSystemBrowser);
    // The system mode names no program, so the address itself is the item the shell opens. The
    // recorded line is therefore "open " and the address, without the bracketed parameters that a
    // named program gets.
    EXPECT_TRUE(browser.getBrowserProgram().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "null");
        // Emptied for each row, so that a refused address can be told by an empty list and an
        // opened one by exactly one line.
        ShellRecorder::calls().clear();
        EXPECT_EQ(c.opened, browser.openURL(c.url));
        if (c.opened) {
            EXPECT_EQ((std::vector<std::string>{std::string("open ") + c.url}), ShellRecorder::calls());
        } else {
            EXPECT_TRUE(ShellRecorder::calls().empty());
        }
    }
    // A result of 2 lies in the shell's error range, so a valid page still yields false from
    // openURL.
    ShellRecorder::answer() = 2;
    EXPECT_FALSE(browser.openURL("http://www.example.org")) << "the shell failed";
}

TEST_F(GHTMLBrowserTest, AHandlerOpensValidPagesFirst)
{
    GHTMLBrowser browser(GHTMLBrowser::kSystemBrowser);
    RecordingHandler handler;
    browser.setURLHandler(&handler);
    EXPECT_TRUE(browser.openURL("http://www.example.org"));
    // Refused by the address check before the handler is asked, which is why the handler's list
    // holds one entry and not two.
    EXPECT_FALSE(browser.openURL("file:///C:/x.htm"));
    EXPECT_EQ((std::vector<std::string>{"http://www.example.org"}), handler.opened) << "only the web page was offered";
    EXPECT_TRUE(ShellRecorder::calls().empty()) << "no browser started";
    // The handler stays set and is asked again, but now declines. The shell's single call shows
    // that the fallback happens once and that the earlier page did not reach it.
    handler.answer = false;
    EXPECT_TRUE(browser.openURL("https://www.example.org"));
    EXPECT_EQ(1u, ShellRecorder::calls().size()) << "the handler declined: the shell opens it";
}

TEST_F(GHTMLBrowserTest, TheRegistrysBrowserGetsThePageAsOneQuotedParameter)
{
    FPath key("", "Software\\Classes\\HtmlDefBrowser\\shell\\open\\command\\", FPath::kFile);
    CmCString before;
    // The value is read first and its presence remembered, since this test writes to the registry
    // itself. The end of the test writes the old text back or removes the value if there was none.
    const bool had = FRegistry::readString(FRegistry::kLocalMachine, &key, before);
    // The assertion stops the test when the write fails, at a point where nothing needs restoring
    // yet. The stored command has a quoted program and a %1: the browser keeps the program without
    // its quotes and hands over the page, in quotes, as the parameter.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kLocalMachine, &key, "\"C:\\Browser\\browse.exe\" %1"));
    {
        // Built after the registry value is written, because that value decides the program. The
        // inner scope ends the browser before the value is restored.
        GHTMLBrowser browser(GHTMLBrowser::kRegistryBrowser);
        EXPECT_STREQ("C:\\Browser\\browse.exe", browser.getBrowserProgram().text());
        EXPECT_TRUE(browser.openURL("http://www.example.org/x"));
        EXPECT_EQ((std::vector<std::string>{"open C:\\Browser\\browse.exe [\"http://www.example.org/x\"]"}),
                  ShellRecorder::calls());
    }
    if (had)
        EXPECT_TRUE(FRegistry::writeString(FRegistry::kLocalMachine, &key, before.text()));
    else
        FRegistry::removeValue(FRegistry::kLocalMachine, &key);
}

TEST_F(GHTMLBrowserTest, TheHtmlBrowserIsFoundWithoutLeavingAFileBehind)
{
    // Counts the temporary folder's entries whose names begin with htm, before and after the
    // browser is built. Equal numbers mean that no such file stayed behind; another program adding
    // one in between would disturb the comparison.
    auto count = [] {
        char folder[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        int n = 0;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((std::string(folder) + "htm*").c_str(), &found);
        // An invalid handle means that nothing matched, and the count stays 0. Otherwise the first
        // match has already been delivered, so the loop counts before it asks for the next one.
        if (search != INVALID_HANDLE_VALUE) {
            do
                ++n;
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        return n;
    };
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    // Another program's file of the old fixed name stays untouched.
    const std::string fixed = std::string(folder) + "Temphtm.htm";
    HANDLE theirs = CreateFileA(fixed.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    WriteFile(theirs, "theirs", 6, &wrote, nullptr);
    // Closed before the browser is built: the file was opened with no sharing, and an open handle
    // would by itself keep others from changing it and make the check meaningless.
    CloseHandle(theirs);
    const int before = count();
    GHTMLBrowser browser(GHTMLBrowser::kHtmlFileBrowser);
    EXPECT_EQ(before, count());
    HANDLE still = CreateFileA(fixed.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // If the file were gone, the read below would have nothing to work on, so the test stops here.
    ASSERT_NE(INVALID_HANDLE_VALUE, still);
    // Eight zeroed bytes for a read of six leave a terminating zero, which the string comparison
    // needs.
    char text[8] = {};
    ReadFile(still, text, 6, &wrote, nullptr);
    CloseHandle(still);
    EXPECT_STREQ("theirs", text);
    DeleteFileA(fixed.c_str());
}

TEST_F(GHTMLBrowserTest, LocalPagesOpenWithTheirAnchorAndMissingOnesAreReported)
{
    GHTMLBrowser browser(GHTMLBrowser::kSystemBrowser);
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    // The two blanks make the escaping visible, and the process id keeps test programs running at
    // the same time from sharing one page.
    const std::string page = std::string(folder) + "link page " + std::to_string(GetCurrentProcessId()) + ".htm";
    // Only the file's existence matters, so the handle is closed at once and the page stays empty.
    CloseHandle(CreateFileA(page.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    auto path = CmRef<FNPath>::adopt(new FNPath(page.c_str(), FPath::kFile));
    EXPECT_TRUE(browser.openFile(path, nullptr));
    EXPECT_TRUE(browser.openFile(path, "part two"));
    // Builds the expected address by hand: slashes turned round, then two blanks escaped. In a
    // folder without blanks these are the name's own, so "link page 4711.htm" becomes
    // "link%20page%204711.htm".
    std::string url = page;
    for (char& c : url)
        if (c == '\\')
            c = '/';
    const size_t blank = url.find(' ');
    url.replace(blank, 1, "%20");
    url.replace(url.find(' ', blank), 1, "%20");
    // Without an anchor the plain native path goes to the shell. With one, the page becomes a file
    // address, because the anchor needs an address to hang on, and the anchor's blank is escaped
    // as well.
    EXPECT_EQ((std::vector<std::string>{"open " + page, "open file:///" + url + "#part%20two"}), ShellRecorder::calls());
    DeleteFileA(page.c_str());

    // The same path object is used again after its file was deleted, so the difference comes from
    // a check of the disk at the time of the call.
    ShellRecorder::calls().clear();
    EXPECT_FALSE(browser.openFile(path, nullptr));
    EXPECT_TRUE(ShellRecorder::calls().empty());
    ASSERT_EQ(1u, alerts().size());
    EXPECT_EQ("The file " + page + " could not be found.\nYou may want to check your installation...", alerts()[0]);
}

TEST_F(GHTMLBrowserTest, TheRemoteCommandKeepsThePageOneArgument)
{
    GHTMLBrowser remote(GHTMLBrowser::kRemoteBrowser);
    GHTMLBrowser::Command command;
    // Only builds the command and starts nothing. The quotes and the ampersand pass through
    // unchanged, since the page is an argument of its own and not a part of a command line.
    ASSERT_TRUE(remote.makeRemoteCommand(command, "http://www.example.org/?a='b'&c"));
    EXPECT_EQ(std::string(remote.getProgramFolder()) + "/browser.sh", command.program.text());
    std::vector<std::string> arguments;
    for (const CmCString& argument : command.arguments)
        arguments.push_back(argument.text());
    EXPECT_EQ((std::vector<std::string>{"netscape", "-no-about-splash", "-remote", "http://www.example.org/?a='b'&c"}),
              arguments);
    // The command object still holds the four arguments of the call before. A refusal has to empty
    // them, or a caller could run the previous page.
    EXPECT_FALSE(remote.makeRemoteCommand(command, "http://x.org/' ; rm -rf ~ ; '")) << "no web page";
    EXPECT_TRUE(command.arguments.empty());

    GHTMLBrowser plain(GHTMLBrowser::kSystemBrowser);
    ASSERT_TRUE(plain.makeRemoteCommand(command, "https://www.example.org"));
    // Outside the remote mode there is no script: the program is empty and the page is the sole
    // argument.
    EXPECT_TRUE(command.program.isEmpty());
    ASSERT_EQ(1u, command.arguments.size());
    EXPECT_STREQ("https://www.example.org", command.arguments[0].text());
}

TEST_F(GHTMLBrowserTest, AddressesAreCheckedAsURLsAndMailAddresses)
{
    // Each text is put to both checks, and no row passes both. An address needs something after
    // its colon; a mail address needs text on both sides of the @ and may not end with a dot. Null
    // and empty text fail both without a crash.
    struct Case
    {
        const char* text;
        bool url;
        bool mail;
    };
    const Case cases[] = {
        {"http://www.example.org", true, false}, {"no colon/at.all", false, false}, {"x:", false, false},
        {"a@b.org", false, true},                 {"a@", false, false},              {"@b.org", false, false},
        {"a@b.", false, false},                   {"", false, false},                {nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(c.url, GHTMLBrowser::isValidURL(c.text));
        EXPECT_EQ(c.mail, GHTMLBrowser::isValidMailAddress(c.text));
    }
}

//------------------------------------------------------------------------------------------------------------
// Mail
//------------------------------------------------------------------------------------------------------------

TEST_F(GHTMLBrowserTest, AMailCarriesItsRecipientSubjectTextAndTheLeadingNativePaths)
{
    StandinMail mail;
    REQUIRE_STANDIN_MAIL(mail);
    // With neither recipient, subject, text nor files, the call gives false before any logon.
    EXPECT_FALSE(GHTMLBrowser::sendMail(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(mail.log().empty()) << "nothing to mail: the service is not asked";

    CmLinkedList files;
    // The list owns its elements, so the paths and the plain object created below are freed with
    // it.
    files.setOwnership(CmContainer::kOwnsElements);
    files.append(new FNPath("C:\\a\\first.xml", FPath::kFile));
    // An element that is no path ends the attachments: first.xml is sent, and third.xml behind it
    // does not appear in the log.
    files.append(new CmObject());
    files.append(new FNPath("C:\\a\\third.xml", FPath::kFile));
    // The empty text is passed as an empty string and logged as "", while a null text below is
    // logged as null. The session from the logon is used for both the send and the logoff.
    EXPECT_TRUE(GHTMLBrowser::sendMail("me@example.org", "Subject", "", &files));
    EXPECT_EQ((std::vector<std::string>{
                  "logon window=0 profile=null password=null flags=1",
                  "send session=ok window=0 flags=8 subject=\"Subject\" text=\"\" to=1:null:\"me@example.org\" "
                  "file=-1:\"C:\\a\\first.xml\":null",
                  "logoff session=ok"}),
              mail.log());

    EXPECT_TRUE(GHTMLBrowser::sendMail(nullptr, "Only a subject", nullptr, nullptr));
    // Reading the log also empties it, so index 1 is the send of this second mail and not of the
    // first one. Without a recipient the line carries no "to" entry at all.
    EXPECT_EQ("send session=ok window=0 flags=8 subject=\"Only a subject\" text=null", mail.log()[1]) << "no recipient";

    // The first number is the logon's result, the second tells whether a session is handed out,
    // and the third is the send's result. A logon that succeeds without a session counts as
    // failed, so nothing is sent or logged off. A discarded mail still needs its logoff.
    struct Case
    {
        const char* name;
        unsigned long logon;
        int session;
        unsigned long send;
        std::vector<std::string> calls; // first words of the logged lines
    };
    const Case cases[] = {
        {"the user cancels the logon", MAPI_USER_ABORT, 0, 0, {"logon"}},
        {"a logon without a session", 0, 0, 0, {"logon"}},
        {"the user discards the mail", 0, 1, MAPI_USER_ABORT, {"logon", "send", "logoff"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mail.script(c.logon, c.session, c.send);
        EXPECT_FALSE(GHTMLBrowser::sendMail("me@example.org", "S", "T", nullptr));
        std::vector<std::string> calls;
        // Cuts each line at its first blank, so "logon window=0 ..." is compared as "logon".
        for (const std::string& line : mail.log())
            calls.push_back(line.substr(0, line.find(' ')));
        EXPECT_EQ(c.calls, calls);
    }
}

TEST_F(GHTMLBrowserTest, MailLinksAndMailMessagesGoThroughTheMailService)
{
    StandinMail mail;
    REQUIRE_STANDIN_MAIL(mail);
    GHTMLBrowser browser(GHTMLBrowser::kSystemBrowser);
    // The part from the question mark on does not belong to the recipient: the address that
    // reaches the mail service ends at ".org".
    EXPECT_TRUE(browser.openURL("mailto:me@example.org?subject=x"));
    std::vector<std::string> log = mail.log();
    ASSERT_EQ(3u, log.size());
    EXPECT_NE(std::string::npos, log[1].find("to=1:null:\"me@example.org\""));
    EXPECT_TRUE(ShellRecorder::calls().empty()) << "mail never goes to the shell";
    // The log was emptied when it was copied above, so an empty log here shows that no logon was
    // tried for the bad address.
    EXPECT_FALSE(browser.openURL("mailto:not an address"));
    EXPECT_TRUE(mail.log().empty());

    CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("mailTo"));
    message->setString("address", "you@example.org");
    // The result tells whether the message was recognised, not whether a mail went out: "mailTo"
    // gives 1 even with an empty address, an unknown message 0.
    EXPECT_EQ(1, browser.handleMessage(*message));
    log = mail.log();
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ("send session=ok window=0 flags=8 subject=null text=null to=1:null:\"you@example.org\"", log[1]);
    message->setString("address", "");
    EXPECT_EQ(1, browser.handleMessage(*message));
    EXPECT_TRUE(mail.log().empty()) << "an empty address does nothing";
    CmRef<FMessage> other = CmRef<FMessage>::adopt(new FMessage("Other"));
    EXPECT_EQ(0, browser.handleMessage(*other));
}

//------------------------------------------------------------------------------------------------------------
// Link views
//------------------------------------------------------------------------------------------------------------

TEST_F(GHTMLBrowserTest, LinkViewsPostTheirAddressToTheBrowser)
{
    StandinMail mail;
    REQUIRE_STANDIN_MAIL(mail);
    // The link views send their address to this shared browser rather than to one passed to them,
    // so it has to be set before the first click.
    GHTMLBrowser::setInstance(new GHTMLBrowser(GHTMLBrowser::kSystemBrowser));
    CmRef<ULinkView> web = CmRef<ULinkView>::adopt(GHTMLBrowser::createTextLink(URect(0, 0, 200, 20), "Home", "http://www.example.org"));
    CmCString tip;
    EXPECT_STREQ("http://www.example.org", web->getToolTip(tip).text());
    ASSERT_NE(nullptr, web->getLabel());
    ULabel* label = cmCast<ULabel>(web->getLabel());
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("Home", label->getTitle().text());
    EXPECT_NE(0, label->getFont().getStyle() & UFont::kUnderline);
    // The new title is passed on to the label the view already has; the pointer fetched before
    // still shows it.
    web->setTitle("Start");
    EXPECT_STREQ("Start", label->getTitle().text());

    EXPECT_TRUE(web->onMouseDown(UPoint(5, 5)));
    EXPECT_TRUE(ShellRecorder::calls().empty()) << "the page opens after the click";
    // A click merely posts the address. Nothing reaches the shell until the posted messages are
    // delivered, so every click in this test is followed by this call.
    UController::deliverPosted();
    EXPECT_EQ((std::vector<std::string>{"open http://www.example.org"}), ShellRecorder::calls());

    // Created with a null image, the view still gets its one child, but has no label.
    CmRef<ULinkView> mailLink = CmRef<ULinkView>::adopt(GHTMLBrowser::createImageLink(URect(0, 0, 20, 20), nullptr, "mailto:me@example.org"));
    EXPECT_EQ(nullptr, mailLink->getLabel());
    EXPECT_EQ(1, mailLink->countChildren());
    EXPECT_TRUE(mailLink->onMouseDown(UPoint(1, 1)));
    UController::deliverPosted();
    std::vector<std::string> log = mail.log();
    ASSERT_EQ(3u, log.size());
    EXPECT_NE(std::string::npos, log[1].find("to=1:null:\"me@example.org\""));

    // The address is replaced on the living view, and the next click uses the new one. With
    // nothing after the scheme there is no recipient, and the mail service is not asked.
    mailLink->setURL("mailto:");
    EXPECT_TRUE(mailLink->onMouseDown(UPoint(1, 1)));
    UController::deliverPosted();
    EXPECT_TRUE(mail.log().empty()) << "nothing after \"mailto:\"";

    // The view outlives the browser here. Its click still posts, and the delivery has to cope with
    // there being no receiver.
    GHTMLBrowser::destroyInstance();
    EXPECT_EQ(nullptr, GHTMLBrowser::getInstance());
    ShellRecorder::calls().clear();
    web->onMouseDown(UPoint(5, 5));
    UController::deliverPosted();
    EXPECT_TRUE(ShellRecorder::calls().empty()) << "without the browser nothing opens";
}

TEST_F(GHTMLBrowserTest, EnteringALinkViewAgainAndAgainLeavesTheCachedCursorAlive)
{
    CmRef<ULinkView> link = CmRef<ULinkView>::adopt(GHTMLBrowser::createTextLink(URect(0, 0, 200, 20), "Home", "http://www.example.org"));
    UCursor* cached = UCursor::borrowCursorByName("pointhand");
    ASSERT_NE(nullptr, cached);
    // Taken after the cursor was fetched and before the view is entered, so it serves as the base
    // for the counts below.
    const int32 cacheReferences = cached->getRefCount();
    for (int32 i = 0; i < 3; ++i)
        link->onMouseEnter(UPoint(5, 5));
    // Three entries add one reference in all, not three: setting the same cursor again must
    // neither pile up references nor give away the cache's own.
    EXPECT_EQ(cacheReferences + 1, cached->getRefCount()) << "the cache's reference and the controller's";
    // Taking the cursor from the controller drops exactly the reference it held. The cache still
    // hands out the same object afterwards.
    UController::getInstance()->setCursor(nullptr, nullptr);
    EXPECT_EQ(cacheReferences, cached->getRefCount());
    EXPECT_EQ(cached, UCursor::borrowCursorByName("pointhand"));
}

} // namespace ghtmlbrowsertest
