/*
 * Checks the link functions on plain texts first and then on launches whose shell is replaced. The
 * text tests run tables of addresses through the checks and the mail URL builder. For the launches
 * the fixture installs its own two shell functions before a test and puts the former ones back
 * after it, so no browser or mail program starts. The recorder and the test share two globals: the
 * calls that arrived and the answer the next call gets.
 */
#include "platform/files/FNShell.h"
#include "platform/url/FWebLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fweblink_test {

TEST(FWebLink, ValidAddresses)
{
    // The three answers are separate: an ftp or file address is a URL but no web page, and a mail
    // address is no URL.
    struct Case
    {
        const char* text;
        bool url, mail, page;
    };
    const Case cases[] = {
        {nullptr, false, false, false},
        {"", false, false, false},
        {"http://www.standin.invalid", true, false, true},
        {"HTTPS://standin.invalid/path", true, false, true},
        {"http://localhost", true, false, true},          // a host without a dot is all its own end
        {"http://standin.", false, false, false},         // nothing after the last dot
        {"http:/", false, false, false},                  // no host
        {"http:", false, false, false},                   // no slash
        {"www.standin.invalid/x", false, false, false},   // no colon
        {"://standin.invalid", false, false, false},      // no scheme
        {"ftp://standin.invalid", true, false, false},    // valid, but no web page
        {"file:///C:/Windows/system32/calc.exe", true, false, false},
        {"http://standin.invalid/a b", true, false, false},          // a blank
        {"http://standin.invalid/\"-x", true, false, false},         // a quote
        {"http://standin.invalid/\t", true, false, false},           // a control character
        {"httpx://standin.invalid", true, false, false},
        {"me@standin.invalid", false, true, false},
        {"me@localhost", false, true, false},
        {"@standin.invalid", false, false, false},        // nothing before the at sign
        {"me@", false, false, false},
        {"me@standin.", false, false, false},
        {"standin.invalid", false, false, false},
        {"mailto:me@standin.invalid", false, true, false}, // no slash: no URL
    };
    for (const Case& c : cases) {
        // The first row has no text, so a failure there needs a visible word to tell which row it
        // was.
        const char* shown = c.text ? c.text : "<null>";
        EXPECT_EQ(FWebLink::isValidUrl(c.text), c.url) << shown;
        EXPECT_EQ(FWebLink::isValidMailAddress(c.text), c.mail) << shown;
        EXPECT_EQ(FWebLink::isWebPage(c.text), c.page) << shown;
    }
}

TEST(FWebLink, MailUrlsKeepAddressAndSubjectApart)
{
    struct Case
    {
        const char* address;
        const char* subject;
        const char* url;
    };
    // An empty and a null subject both leave out the whole "?subject=" part. In the fourth row the
    // "?" and "=" of the address are escaped, so "cc" stays part of the address and cannot become
    // a field of its own. In the last row the line break becomes "%0d%0a" for the same reason, and
    // an at sign is kept in the address but escaped in the subject.
    const Case cases[] = {
        {"me@standin.invalid", "Standin Service", "mailto:me@standin.invalid?subject=Standin%20Service"},
        {"me@standin.invalid", "", "mailto:me@standin.invalid"},
        {"me@standin.invalid", nullptr, "mailto:me@standin.invalid"},
        {"me@standin.invalid?cc=other@x.invalid", "A&b=c", "mailto:me@standin.invalid%3fcc%3dother@x.invalid?subject=A%26b%3dc"},
        {"me@standin.invalid", "Line\r\nBcc: other@x.invalid", "mailto:me@standin.invalid?subject=Line%0d%0aBcc%3a%20other%40x.invalid"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FWebLink::makeMailUrl(c.address, c.subject).getText(), c.url) << c.address;
}

struct LinkShellCall
{
    std::string verb, file;
    bool parameters;
};

std::vector<LinkShellCall> gCalls;
intptr_t gAnswer = 42;

// Texts are copied, since the pointers need not outlive the call. Of the parameters only their
// presence is kept, because a link must be handed over as one item without any.
intptr_t recordLinkExecute(const char* verb, const char* file, const char* parameters, const char*, int32)
{
    gCalls.push_back({verb ? verb : "", file ? file : "", parameters != nullptr});
    return gAnswer;
}

// A link opened by starting a program would fail here and leave no recorded call.
bool refuseLinkStart(const char*, char*, void*) { return false; }

class FWebLinkShell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The install gives back the calls that were in force, which TearDown needs to restore
        // them for later tests.
        previous = FNShell::install({&recordLinkExecute, &refuseLinkStart});
        gCalls.clear();
        gAnswer = 42;
    }
    void TearDown() override { FNShell::install(previous); }
    FNShellCalls previous;
};

TEST_F(FWebLinkShell, PagesAndMailsOpenAsOneItemOfTheShell)
{
    EXPECT_TRUE(FWebLink::openWebPage("http://standin.invalid"));
    EXPECT_TRUE(FWebLink::startMail("me@standin.invalid", "Tool A"));
    // Refused before the shell is asked.
    EXPECT_FALSE(FWebLink::openWebPage("file:///C:/Windows/system32/calc.exe"));
    // The quote would end a quoted argument and turn the rest into a parameter.
    EXPECT_FALSE(FWebLink::openWebPage("http://standin.invalid\" --evil"));
    EXPECT_FALSE(FWebLink::startMail("nobody", "Tool A"));
    // Five calls were made and two recorded, which shows that the three refusals never reached the
    // shell. The assert also guards the indexing below.
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].verb, "open");
    EXPECT_EQ(gCalls[0].file, "http://standin.invalid");
    EXPECT_FALSE(gCalls[0].parameters);
    EXPECT_EQ(gCalls[1].file, "mailto:me@standin.invalid?subject=Tool%20A");
    EXPECT_FALSE(gCalls[1].parameters);
    // The shell's failure is the caller's.
    gAnswer = 2;
    // The same address opened above, so only the changed answer can make it fail now.
    EXPECT_FALSE(FWebLink::openWebPage("http://standin.invalid"));
    EXPECT_FALSE(FWebLink::startMail("me@standin.invalid", nullptr));
}

} // namespace fweblink_test
