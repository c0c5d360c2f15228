/*
 * Runs the HTTP handler of FUrl against loopback servers that give scripted replies. A test lists
 * the replies, builds a URL on the server's port, gets the handler through handlerOf(), which
 * passes on the limits, and opens it. The outcome is then checked from both ends: the result,
 * error text and body on the handler's side, and the requests the server recorded. Proxy settings
 * and the login prompt are shared by the whole process, so TearDown() switches them off. The login
 * and abort tests open on a second thread while the test thread delivers the posted question or
 * calls abort().
 */
#include "platform/url/FUrlHttpHandler.h"
#include "core/tests/CmTestWaitUntil.h"

#include "platform/tests/NetTestSupport.h"

#include "core/CmRef.h"
#include "core/FMessenger.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/files/FNFileSystem.h"
#include "platform/url/FBase64.h"
#include "platform/url/FHttpLoginPrompt.h"
#include "platform/url/FUrl.h"
#include "platform/url/FUrlStream.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using nettest::LoopbackServer;
using nettest::Reply;

// The value expected after "Basic " in a login header. base64Encode() replaces the text in place,
// so the nine bytes of "joe:wrong" become twelve characters in the same object.
std::string httpBasic(const char* credentials)
{
    CmCString text(credentials);
    base64Encode(text);
    return text.getText();
}

class HttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here makes the framework skip the test body, so no server is started
        // without Winsock.
        ASSERT_TRUE(winsock.started);
        // attachHandler() picks the handler by the URL's protocol, so the protocols have to be
        // registered before a test makes its handler. This runs again for each test.
        FUrlFileHandler::registerProtocol();
        FUrlHttpHandler::registerProtocol();
        FUrlHttpsHandler::registerProtocol();
        // Servers that answer at once are never timed out, however slow the machine: the cases of the
        // time-outs set their own.
        limits.connectTimeout = testwait::kHangGuardMs;
        limits.readTimeout = testwait::kHangGuardMs;
        limits.headerTime = testwait::kHangGuardMs;
    }
    void TearDown() override
    {
        // Passing false asks for the group without creating it, and null means there is nothing to
        // switch off. Host, port and user may stay stored: with "Use Proxy" at 0 the request goes
        // straight to the origin.
        if (FDefaults* group = FDefaultPool::instance()->getDefaults("HttpHandlerDefaults", 0, false))
            group->setInt("Use Proxy", 0);
        // Also covers a test that leaves early through an ASSERT. gLoginScript may then still
        // point to a local that is gone, but without a prompt scriptedLogin() is not called.
        setHttpLoginPrompt(nullptr);
    }

    // The URL's handler with the test's limits.
    FUrlHttpHandler* handlerOf(FUrl& url)
    {
        // Null when no handler is registered for the protocol. The cast below is unchecked, so
        // only http and https URLs may be passed in. A change to limits after this call is not
        // handed to the handler, so tests set them first.
        if (!url.attachHandler())
            return nullptr;
        auto handler = static_cast<FUrlHttpHandler*>(url.getHandler());
        handler->setLimits(limits);
        return handler;
    }

    // The body read in small pieces up to its end; "<error: ...>" appended when a read fails.
    static std::string readBody(FUrlHttpHandler* handler)
    {
        std::string body;
        FUrlStream* stream = handler->getUrlStream();
        // A bound instead of an open loop: a stream that never reports its end gives "<endless>"
        // after 10000 reads, at most 30000 bytes, and does not hang the test.
        for (int i = 0; i < 10000; ++i) {
            // Three bytes are fewer than most bodies here, so a read has to stop and resume inside
            // a body: "hello" needs at least two reads. It also makes reads meet the ends of
            // chunks and limits.
            char piece[3];
            int64 got = stream->read(piece, sizeof piece);
            // The bytes that came before the failure stay in the result, so a case can check both
            // how much was delivered and why it stopped.
            if (got < 0)
                return body + "<error: " + stream->getError().getText() + ">";
            if (got == 0)
                return body;
            body.append(piece, size_t(got));
        }
        return body + "<endless>";
    }

    // A member, so it is made before SetUp() and destroyed after TearDown(). Winsock therefore
    // outlasts the servers and URLs, which are locals of the test body.
    nettest::WinsockUser winsock;
    FUrlHttpHandler::Limits limits;
};

TEST_F(HttpTest, OneGetAndItsBody)
{
    // One reply is scripted, and the check of requests() below shows that the second open() sent
    // nothing.
    LoopbackServer server({Reply{"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello"}});
    FUrl url(server.url("a%b").c_str());
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(handler->open()) << handler->getError().getText();
    EXPECT_TRUE(handler->open()) << "a held stream answers at once";
    EXPECT_EQ(handler->getContentLength(), 5);
    EXPECT_EQ(handler->getStatus(), 200);
    // The handler keeps the status line and the headers with plain line feeds and leaves out the
    // blank line that ends them.
    EXPECT_STREQ(handler->getHeaderText().getText(),
                 "HTTP/1.1 200 OK\nContent-Type: text/plain\nContent-Length: 5\n");
    EXPECT_EQ(readBody(handler), "hello");
    // The first close() gives up the held stream; the second finds none and says so by answering
    // false.
    EXPECT_TRUE(handler->close());
    EXPECT_FALSE(handler->close());
    ASSERT_EQ(server.requests().size(), 1u);
    // The percent sign in "a%b" does not start a valid escape, so it is itself escaped to %25. The
    // body of this HTTP/1.1 answer is read although the request asks with HTTP/1.0.
    EXPECT_EQ(server.requests()[0],
              "GET /a%25b HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: Ravelmont HTTP URL Handler\n");
}

TEST_F(HttpTest, EscapedPathsAreRequestedOnceEscaped)
{
    const std::string page = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // A valid escape passes unchanged, while a blank or a lone percent sign is escaped.
    // "My%20Song.fxp" and "My Song.fxp" therefore give the same request, and "100%" becomes
    // "100%25".
    const struct
    {
        const char* path;
        const char* request;
    } cases[] = {
        {"My%20Song.fxp", "GET /My%20Song.fxp HTTP/1.0"},
        {"caf%C3%A9", "GET /caf%C3%A9 HTTP/1.0"},
        {"My Song.fxp", "GET /My%20Song.fxp HTTP/1.0"},
        {"100%", "GET /100%25 HTTP/1.0"},
    };
    for (const auto& c : cases) {
        LoopbackServer server({Reply{page}});
        FUrl url(server.url(c.path).c_str());
        FUrlHttpHandler* handler = handlerOf(url);
        ASSERT_TRUE(handler->open()) << c.path << ": " << handler->getError().getText();
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u) << c.path;
        // Compares the request line alone, up to the first line feed; the headers are checked in
        // OneGetAndItsBody.
        EXPECT_EQ(requests[0].substr(0, requests[0].find('\n')), c.request) << c.path;
    }

    // A redirect's escaped target is requested as it stands.
    LoopbackServer redirecting({Reply{"HTTP/1.0 302 Found\r\nLocation: /My%20Song.fxp\r\n\r\n"}, Reply{page}});
    FUrl url(redirecting.url("a").c_str());
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_TRUE(handler->open()) << handler->getError().getText();
    auto requests = redirecting.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Escaping the target a second time would turn %20 into %2520 and ask for another file.
    EXPECT_EQ(requests[1].substr(0, requests[1].find('\n')), "GET /My%20Song.fxp HTTP/1.0");
}

// A status line and more header lines than the handler accepts.
std::string httpManyHeaderLines()
{
    std::string answer = "HTTP/1.0 200 OK\r\n";
    // Each line is at most 11 characters long before its line end, so it is the number of lines
    // that goes too far, unlike the "endless line" case with its single line of 20000 characters.
    for (int i = 0; i < 300; ++i)
        answer += "X-Line: " + std::to_string(i) + "\r\n";
    return answer + "\r\n";
}

TEST_F(HttpTest, NativeFileSystemOpensAndClosesHttpUrls)
{
    LoopbackServer server({Reply{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\ndata"}});
    auto url = cmNew<FUrl>(server.url("f.txt").c_str());
    // Goes through the general file system instead of the handler's own open(), so the stream has
    // to work for a caller that knows nothing of HTTP.
    FNFileSystem* files = FNFileSystem::instance();
    FStream* stream = files->openStream(url, kStreamRead, nullptr);
    ASSERT_NE(stream, nullptr);
    // Zeroed and longer than the four bytes read, so the text is terminated for the comparison.
    char text[8] = {};
    EXPECT_EQ(stream->read(text, 4), 4);
    EXPECT_STREQ(text, "data");
    EXPECT_TRUE(files->closeStream(stream)) << "handed back to the handler, which keeps no stream after";
    EXPECT_EQ(url->getHandler()->getStream(), nullptr);
}

TEST_F(HttpTest, AnswersThatFailTheOpen)
{
    // Each answer must make open() itself fail, with an error that names the cause and no stream
    // left behind.
    struct Case
    {
        const char* what;
        std::string answer;
        const char* error; // a part of the error text
    };
    // The failures come from different stages: the status code, the form of the status line, the
    // limits on header lines, and the meaning of single headers. A Digest challenge ends as a
    // plain 401, since only Basic is answered. A redirect to https is refused although that
    // protocol is registered, and a negative length is an error, not an unknown length.
    const Case cases[] = {
        {"not found", "HTTP/1.0 404 Not Found\r\n\r\n", "404"},
        {"server error", "HTTP/1.0 500 Oops\r\nContent-Length: 2\r\n\r\nno", "500"},
        {"digest is not answered", "HTTP/1.0 401 No\r\nWWW-Authenticate: Digest realm=x\r\n\r\n", "401"},
        {"no answer at all", "", "no answer"},
        {"not HTTP", "hello there\r\n\r\n", "not HTTP"},
        {"no status code", "HTTP/1.0 OK\r\n\r\n", "not HTTP"},
        {"endless line", std::string(20000, 'h'), "too long"},
        {"too many lines", httpManyHeaderLines(), "too long"},
        {"redirect to https", "HTTP/1.0 302 Found\r\nLocation: https://127.0.0.1/x\r\n\r\n", "another protocol"},
        {"negative length", "HTTP/1.0 200 OK\r\nContent-Length: -4\r\n\r\n", "Content-Length"},
    };
    for (const Case& c : cases) {
        LoopbackServer server({Reply{c.answer}});
        FUrl url(server.url("x").c_str());
        FUrlHttpHandler* handler = handlerOf(url);
        EXPECT_FALSE(handler->open()) << c.what;
        // The error text may be null when no error was set; building a std::string from null is
        // undefined, so an empty text takes its place.
        EXPECT_NE(std::string(handler->getError().getText() ? handler->getError().getText() : "").find(c.error),
                  std::string::npos)
            << c.what << ": " << handler->getError().getText();
        EXPECT_EQ(handler->getStream(), nullptr) << c.what;
    }
}

TEST_F(HttpTest, HeadersAndBodies)
{
    struct Case
    {
        const char* what;
        std::string answer;
        // 0 means no limit: the cases with 0 still deliver their bodies.
        int64 maxBody;
        // What getContentLength() gives: 0 when the answer declares no length, and at most
        // 2147483647, the largest 32-bit signed value, which is where 3000000000 ends up.
        int64 contentLength;
        std::string body;
    };
    // In the chunked case the sizes 4 and 5 give "Wiki" and "pedia"; the extension ";x=y" and the
    // trailer "T: 1" are not part of the body. In the case without a line end, size 2 takes "ab",
    // and the "c" stands where the line end is due. A declared length also cuts what follows it:
    // length 3 turns "abcdef" into "abc".
    const Case cases[] = {
        {"names in any case", "HTTP/1.1 200 OK\r\ncontent-LENGTH: 3\r\n\r\nabcdef", 0, 3, "abc"},
        {"no blank after the colon", "HTTP/1.1 200 OK\r\nContent-Length:4\r\n\r\nabcd", 0, 4, "abcd"},
        {"length beyond 32 bits saturates", "HTTP/1.0 200 OK\r\nContent-Length: 3000000000\r\n\r\nab", 0,
         2147483647, "ab<error: the connection closed before the end of the body>"},
        {"a lying length", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc", 0, 10,
         "abc<error: the connection closed before the end of the body>"},
        {"until the connection ends", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nall of it", 0, 0,
         "all of it"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5;x=y\r\npedia\r\n0\r\nT: 1\r\n\r\n",
         0, 0, "Wikipedia"},
        {"chunk size malformed", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nWiki", 0, 0,
         "<error: a chunk size is malformed>"},
        {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", 0,
         0, "ab<error: a chunk does not end with a line end>"},
        {"chunked body cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc", 0, 0,
         "abc<error: the connection closed before the end of the body>"},
        {"body beyond the limit", "HTTP/1.0 200 OK\r\n\r\n0123456789", 4, 0,
         "0123<error: the body is larger than its limit>"},
        {"body at the limit", "HTTP/1.0 200 OK\r\n\r\n0123", 4, 0, "0123"},
        {"location in a 200 is ignored", "HTTP/1.0 200 OK\r\nLocation: http://127.0.0.1:1/\r\n\r\nok", 0, 0, "ok"},
    };
    for (const Case& c : cases) {
        LoopbackServer server({Reply{c.answer}});
        FUrl url(server.url("x").c_str());
        // Set before handlerOf(), which passes the limits on. The value carries over to the next
        // round, so each case sets it, 0 included.
        limits.maxBodySize = c.maxBody;
        FUrlHttpHandler* handler = handlerOf(url);
        // Broken bodies still open: the faults in them show only when the stream is read, which is
        // why they are expected in the body text.
        ASSERT_TRUE(handler->open()) << c.what << ": " << handler->getError().getText();
        EXPECT_EQ(handler->getContentLength(), c.contentLength) << c.what;
        EXPECT_EQ(readBody(handler), c.body) << c.what;
    }

    // Here the length is declared, so 10 against a limit of 4 is refused by open(). The "body
    // beyond the limit" case above declares none, so it opens and fails in the read after four
    // bytes.
    limits.maxBodySize = 4;
    LoopbackServer server({Reply{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123456789"}});
    FUrl url(server.url("x").c_str());
    FUrlHttpHandler* handler = handlerOf(url);
    EXPECT_FALSE(handler->open()) << "a declared length beyond the limit";
}

TEST_F(HttpTest, RedirectsAreFollowedAFewTimes)
{
    // Three replies for three requests: /a leads to /b/c, that to /d, and /d answers with the
    // body.
    LoopbackServer server({Reply{"HTTP/1.0 302 Found\r\nLocation: /b/c\r\n\r\n"},
                           Reply{"HTTP/1.0 301 Moved\r\nLocation: /d\r\n\r\n"},
                           Reply{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"}});
    FUrl url(server.url("a").c_str());
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_TRUE(handler->open()) << handler->getError().getText();
    EXPECT_EQ(readBody(handler), "hi");
    // The FUrl itself is changed to the final address, so a caller sees where the body came from.
    EXPECT_EQ(url.getFullPathText(), CmCString(server.url("d").c_str())) << "relative locations keep host and port";
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].substr(0, 17), "GET /b/c HTTP/1.0");
    EXPECT_EQ(requests[2].substr(0, 15), "GET /d HTTP/1.0");

    // Relative targets count from the URL that answered; "//host:port/p" names the second server.
    struct Case
    {
        std::string location;
        std::string request;
    };
    // All targets start from /dir/page.html. "next.html" stays in /dir/, "../up?x=1#part" climbs
    // out of it and loses its fragment, which is not sent, and "/abs" replaces the whole path.
    const Case cases[] = {
        {"next.html", "GET /dir/next.html HTTP/1.0"},
        {"../up?x=1#part", "GET /up?x=1 HTTP/1.0"},
        {"/abs", "GET /abs HTTP/1.0"},
        {"//127.0.0.1:%d/p", "GET /p HTTP/1.0"},
    };
    const std::string page = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
    for (const Case& c : cases) {
        // Made in each round, used or not, because its port is needed to write the "//" target.
        LoopbackServer second({Reply{page}});
        char location[64];
        // The location serves as the format. Only the "//" case holds a %d for the port; the
        // others ignore the extra argument.
        std::snprintf(location, sizeof location, c.location.c_str(), int(second.port()));
        const std::string redirect = std::string("HTTP/1.0 302 Found\r\nLocation: ") + location + "\r\n\r\n";
        const bool otherServer = c.location.compare(0, 2, "//") == 0;
        // When the target is the second server, the first one gets a single request and needs only
        // the redirect. Otherwise it has to serve the page as well.
        LoopbackServer first(otherServer ? std::vector<Reply>{Reply{redirect}} : std::vector<Reply>{Reply{redirect}, Reply{page}});
        FUrl relative(first.url("dir/page.html").c_str());
        FUrlHttpHandler* relativeHandler = handlerOf(relative);
        ASSERT_TRUE(relativeHandler->open()) << c.location << ": " << relativeHandler->getError().getText();
        EXPECT_EQ(readBody(relativeHandler), "ok") << c.location;
        auto followed = otherServer ? second.requests() : first.requests();
        ASSERT_FALSE(followed.empty()) << c.location;
        const std::string& request = followed.back();
        EXPECT_EQ(request.substr(0, request.find('\n')), c.request) << c.location;
        // The Host header names the host without its port, even though these servers are not on
        // the default port.
        EXPECT_NE(request.find("\nHost: 127.0.0.1\n"), std::string::npos) << c.location;
        EXPECT_EQ(relative.getPort(), otherServer ? second.port() : first.port()) << c.location;
    }

    // One reply more than is used: with a limit of 2 the handler sends the first request and
    // follows two redirects, three requests in all. The spare reply shows that the handler stopped
    // by itself and not because the server had run out.
    std::vector<Reply> endless(4, Reply{"HTTP/1.0 307 Again\r\nLocation: /loop\r\n\r\n"});
    LoopbackServer looping(endless);
    FUrl loop(looping.url("a").c_str());
    limits.maxRedirects = 2;
    FUrlHttpHandler* loopHandler = handlerOf(loop);
    EXPECT_FALSE(loopHandler->open());
    EXPECT_STREQ(loopHandler->getError().getText(), "the server redirected too often");
    EXPECT_EQ(looping.requests().size(), 3u);
}

TEST_F(HttpTest, SilentServersTimeOutAndAbortEndsAWait)
{
    // The servers stay silent until the client lets go, however slowly it runs: only its own time-out (or
    // its abort) ends its wait, as the error tells.
    LoopbackServer silent({Reply{"", nettest::kUntilClosed}});
    FUrl url(silent.url("x").c_str());
    // The time for the headers is still the long guard from SetUp(), so the 100 for a single read
    // is what ends this wait.
    limits.readTimeout = 100;
    FUrlHttpHandler* handler = handlerOf(url);
    EXPECT_FALSE(handler->open());
    EXPECT_STREQ(handler->getError().getText(), "the server did not answer within the time-out");

    // A server that trickles its headers one line at a time runs into the time for the headers.
    std::string trickle = "HTTP/1.0 200 OK\r\n";
    // The status line arrives and then nothing more, so the headers have begun but do not end.
    LoopbackServer slow({Reply{trickle, nettest::kUntilClosed}});
    FUrl slowUrl(slow.url("x").c_str());
    // Longer than the 150 for the headers, so that limit runs out first. Both time-outs report the
    // same error text.
    limits.readTimeout = 2000;
    limits.headerTime = 150;
    FUrlHttpHandler* slowHandler = handlerOf(slowUrl);
    EXPECT_FALSE(slowHandler->open());
    EXPECT_STREQ(slowHandler->getError().getText(), "the server did not answer within the time-out");

    LoopbackServer held({Reply{"", nettest::kUntilClosed}});
    FUrl heldUrl(held.url("x").c_str());
    // With both at 0 the open does not time out, which leaves the abort as the only thing to end
    // it.
    limits.readTimeout = 0;
    limits.headerTime = 0;
    FUrlHttpHandler* heldHandler = handlerOf(heldUrl);
    // -1 while open() is still running, then 0 for a failure or 1 for success. Atomic because the
    // opener thread writes it while this thread may read it.
    std::atomic<int> result(-1);
    std::thread opener([&] { result = heldHandler->open() ? 1 : 0; });
    // Once the request has arrived, the opener has sent it and can only be waiting for the answer.
    // An abort before that would meet the open at another stage.
    const bool requested = testwait::until("the held request to reach the server", [&] { return !held.requests().empty(); });
    // Called even if the request was not seen: without it the join below could wait for good,
    // since nothing else ends this open.
    heldHandler->abort();
    opener.join();
    if (!requested)
        return;
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(heldHandler->getError().getText(), "the transfer was aborted");
}

TEST_F(HttpTest, HttpsIsRefusedAndNeverSentInTheClear)
{
    // A plain 200 waits at the port, so a handler that fell back to unencrypted HTTP would open
    // successfully and fail the test.
    LoopbackServer server({Reply{"HTTP/1.0 200 OK\r\n\r\nclear", 0, false}});
    FUrl url(("https://127.0.0.1:" + std::to_string(server.port()) + "/x").c_str());
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->isTypeOf("FUrlHttpsHandler"));
    EXPECT_FALSE(handler->open());
    EXPECT_NE(std::string(handler->getError().getText()).find("https"), std::string::npos);
    FUrl defaulted("https://h/x");
    // The default port comes from the protocol as soon as the URL is made, with no handler opened
    // and no lookup of the host.
    EXPECT_EQ(defaulted.getPort(), 443);
    FUrl upper("HTTP://h/x");
    EXPECT_FALSE(upper.attachHandler()) << "protocol names compare with case";
    EXPECT_EQ(upper.getPort(), 0);
}

TEST_F(HttpTest, ProxyGetsTheAbsoluteUrlAndItsProtectedLogin)
{
    // The proxy first asks for a login and then accepts it, so one open() makes two requests.
    LoopbackServer proxy({Reply{"HTTP/1.0 407 Login\r\nProxy-Authenticate: Basic realm=x\r\n\r\n"},
                          Reply{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
    // true creates the group if it is not there yet. The handler reads its proxy settings from
    // this shared group, so they must be stored before open().
    FDefaults* group = FDefaultPool::instance()->getDefaults("HttpHandlerDefaults", 0, true);
    group->setInt("Use Proxy", 1);
    group->setString("Proxy Host", "127.0.0.1");
    group->setInt("Proxy Port", proxy.port());
    group->setString("Proxy User", "pu");
    // The password holds a colon on purpose: the login is user, colon, password, here
    // "pu:pw:secret", and the colon in the password must come through as it is.
    ASSERT_TRUE(FUrlHttpHandler::storeProxyPassword("pw:secret"));
    // A copy of the protected form. The entry is overwritten with clear text further down, and
    // this copy puts it back for the last part.
    std::string stored = group->getString("Proxy Passwd");
    EXPECT_EQ(stored.find("secret"), std::string::npos) << "never stored in clear";
    CmCString back;
    EXPECT_TRUE(FUrlHttpHandler::readProxyPassword(back));
    EXPECT_STREQ(back.getText(), "pw:secret");

    // The origin's name is never looked up: the proxy gets the whole URL.
    FUrl url("http://origin.test:8080/a b");
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_TRUE(handler->open()) << handler->getError().getText();
    EXPECT_EQ(readBody(handler), "ok");
    auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The stored login is not sent unasked: the first request has none, and only the one after the
    // 407 carries it. The request line holds the port of the origin, the Host header does not.
    EXPECT_EQ(requests[0], "GET http://origin.test:8080/a%20b HTTP/1.0\nHost: origin.test\n"
                           "User-Agent: Ravelmont HTTP URL Handler\n");
    EXPECT_EQ(requests[1], "GET http://origin.test:8080/a%20b HTTP/1.0\nHost: origin.test\n"
                           "Proxy-Authorization: Basic " + httpBasic("pu:pw:secret") +
                               "\nUser-Agent: Ravelmont HTTP URL Handler\n");

    // A password stored in clear (or damaged) is not used.
    group->setString("Proxy Passwd", "secret");
    EXPECT_FALSE(FUrlHttpHandler::readProxyPassword(back));
    // `back` still held the password from the successful read, so the failed read has to empty it
    // as well.
    EXPECT_TRUE(back.isEmpty());

    // A proxy that refuses every login ends the open after a few tries.
    group->setString("Proxy Passwd", stored.c_str());
    // Four refusals are ready but only three requests come, so the handler's own limit ends the
    // attempts.
    std::vector<Reply> refusals(4, Reply{"HTTP/1.0 407 Login\r\nProxy-Authenticate: Basic realm=x\r\n\r\n"});
    LoopbackServer refusing(refusals);
    group->setInt("Proxy Port", refusing.port());
    FUrl refused("http://origin.test/x");
    FUrlHttpHandler* refusedHandler = handlerOf(refused);
    EXPECT_FALSE(refusedHandler->open());
    EXPECT_STREQ(refusedHandler->getError().getText(), "the proxy refused the login");
    EXPECT_EQ(refusing.requests().size(), 3u);
}

TEST_F(HttpTest, EveryStoredUseProxyAndPortIsTakenAsItsFieldHoldsIt)
{
    struct Case
    {
        const char* what;
        // Stored as 64 bits, so the handler has to deal with values wider than the field it fills.
        int64 useProxy;
        int64 port; // -1: the proxy's own
        bool viaProxy;
        bool opens;
        // Whether "Proxy Port" is still in the store after the open. Only the port beyond 16 bits
        // is dropped; "Use Proxy" is expected to stay in all cases.
        bool kept; // the stored values stay in the store
    } cases[] = {
        {"on as the editor writes it", 1, -1, true, true, true},
        {"any number but 0 is on", 2, -1, true, true, true},
        {"a negative number is on", -7, -1, true, true, true},
        {"off", 0, -1, false, true, true},
        // The port "missing" reads as: taken, and the connection to it fails.
        {"port 0", 1, 0, true, false, true},
        {"a port beyond 16 bits, cut it would be the proxy's", 1, 65536, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer proxy({Reply{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nproxy"}});
        // Its body differs from the proxy's, so the text read tells which server answered.
        LoopbackServer origin({Reply{"HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\norigin"}});
        FDefaults* group = FDefaultPool::instance()->getDefaults("HttpHandlerDefaults", 0, true);
        group->setInt64("Use Proxy", c.useProxy);
        group->setString("Proxy Host", "127.0.0.1");
        // 65536 in the table stands for 65536 plus the proxy's real port. With a proxy on port
        // 50000 that is 115536, whose low 16 bits are 50000 again: a handler that cut the value
        // would reach the proxy and open.
        group->setInt64("Proxy Port", c.port == 65536 ? 65536 + proxy.port() : c.port < 0 ? proxy.port() : c.port);
        // An earlier test may have left a user in the shared group.
        group->remove("Proxy User");
        FUrl url(origin.url("x").c_str());
        FUrlHttpHandler* handler = handlerOf(url);
        ASSERT_NE(handler, nullptr);
        const bool opened = handler->open();
        EXPECT_EQ(opened, c.opens) << handler->getError().getText();
        if (opened) {
            EXPECT_EQ(readBody(handler), c.viaProxy ? "proxy" : "origin");
        }
        // With port 0 or the oversized port the open fails before it reaches this proxy, so no
        // request is counted.
        EXPECT_EQ(proxy.requests().size(), c.viaProxy && c.opens ? 1u : 0u);
        EXPECT_EQ(group->getValues().find("Use Proxy") != nullptr, true);
        EXPECT_EQ(group->getValues().find("Proxy Port") != nullptr, c.kept);
    }
}

// The scripted person: answers from a list, counting the questions and the threads they came on.
struct LoginScript
{
    // One answer for each question, in order: true gives the login, false cancels. Questions past
    // the end of the list are cancelled too.
    std::vector<bool> answers;
    int asked = 0;
    DWORD thread = 0;
    std::string title;
};
// The prompt is a plain function without a context argument, so it finds its script here. It must
// be set before a question can come, and cleared before the script, a local of the test, goes
// away.
LoginScript* gLoginScript = nullptr;

bool scriptedLogin(const char* title, CmCString& user, CmCString& password)
{
    LoginScript& script = *gLoginScript;
    script.thread = GetCurrentThreadId();
    script.title = title;
    // Uses the count before it is raised, so the first question reads answers[0].
    bool answer = script.asked < int(script.answers.size()) && script.answers[size_t(script.asked)];
    ++script.asked;
    user = "joe";
    // The count has been raised by now: 1 means the first question, which gets the wrong password,
    // and later ones get the right one.
    password = script.asked == 1 ? "wrong" : "right";
    return answer;
}

TEST_F(HttpTest, ServerLoginIsAskedOnTheLoginThread)
{
    // The scheme is in lower case here and capitalised in the other tests; both must be recognised
    // as Basic.
    const std::string challenge = "HTTP/1.0 401 Login\r\nWWW-Authenticate: basic realm=\"r\"\r\n\r\n";
    LoopbackServer server({Reply{challenge}, Reply{challenge}, Reply{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nin"}});
    LoginScript script;
    script.answers = {true, true};
    gLoginScript = &script;
    setHttpLoginPrompt(&scriptedLogin);

    // Opened on another thread: the question reaches this thread through the messenger.
    FUrl url(server.url("private").c_str());
    FUrlHttpHandler* handler = handlerOf(url);
    std::atomic<int> result(-1);
    std::thread opener([&] { result = handler->open() ? 1 : 0; });
    // The question is called only from dispatchPosted(), on this thread. Joining the opener
    // without this loop would block both: the opener waits for the login and this thread for the
    // opener. The abort is the way out if the open does not end in time.
    if (!testwait::until("the open to end after the login questions", [&] { return result >= 0; },
                         [] { FMessenger::instance()->dispatchPosted(); Sleep(2); }))
        handler->abort();
    opener.join();
    ASSERT_EQ(result, 1) << handler->getError().getText();
    EXPECT_EQ(script.asked, 2);
    EXPECT_EQ(script.thread, GetCurrentThreadId());
    EXPECT_EQ(script.title, "Authentication needed");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // No login is sent before the server asks. After that each challenge leads to a new question,
    // and the next request carries that answer.
    EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
    EXPECT_NE(requests[1].find("\nAuthorization: Basic " + httpBasic("joe:wrong") + "\n"), std::string::npos);
    EXPECT_NE(requests[2].find("\nAuthorization: Basic " + httpBasic("joe:right") + "\n"), std::string::npos);
    EXPECT_EQ(readBody(handler), "in");
    gLoginScript = nullptr;
}

TEST_F(HttpTest, ServerLoginOnTheLoginThreadItselfAndCancelled)
{
    const std::string challenge = "HTTP/1.0 401 Login\r\nWWW-Authenticate: Basic realm=\"r\"\r\n\r\n";
    LoopbackServer server({Reply{challenge}, Reply{challenge}});
    LoginScript script;
    // The first login is sent and refused by the second challenge; the second question is
    // cancelled. That makes two questions but no third request.
    script.answers = {true, false};
    gLoginScript = &script;
    setHttpLoginPrompt(&scriptedLogin);

    // Opened on the login thread: asked directly, no wait for a loop that is busy opening.
    FUrl url(server.url("private").c_str());
    FUrlHttpHandler* handler = handlerOf(url);
    EXPECT_FALSE(handler->open());
    EXPECT_STREQ(handler->getError().getText(), "the login was cancelled");
    EXPECT_EQ(script.asked, 2);
    // Asked directly on this thread, the question must leave no message behind for the handler.
    EXPECT_FALSE(FMessenger::instance()->hasPosted(handler));

    // Without a prompt nobody can be asked.
    setHttpLoginPrompt(nullptr);
    // Only one reply is needed: with nobody to ask, the open fails at the first challenge.
    LoopbackServer alone({Reply{challenge}});
    FUrl lonely(alone.url("private").c_str());
    FUrlHttpHandler* lonelyHandler = handlerOf(lonely);
    EXPECT_FALSE(lonelyHandler->open());
    EXPECT_NE(std::string(lonelyHandler->getError().getText()).find("no one to ask"), std::string::npos);
    gLoginScript = nullptr;
}

// The server's login is sent again only to the same scheme, host and port: a redirect to another port of
// the same host gets none.
TEST_F(HttpTest, ARedirectToAnotherPortDropsTheServerLogin)
{
    const std::string challenge = "HTTP/1.0 401 Login\r\nWWW-Authenticate: Basic realm=\"r\"\r\n\r\n";
    LoopbackServer other({Reply{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
    // A target that begins with "//" keeps the scheme, and the host is the same too, so the port
    // alone tells the two servers apart.
    const std::string redirect =
        "HTTP/1.0 302 Found\r\nLocation: //127.0.0.1:" + std::to_string(other.port()) + "/p\r\n\r\n";
    // The redirect comes only after the login was accepted, so the handler holds a login at the
    // moment it changes servers.
    LoopbackServer server({Reply{challenge}, Reply{redirect}});
    LoginScript script;
    script.answers = {true};
    gLoginScript = &script;
    setHttpLoginPrompt(&scriptedLogin);

    FUrl url(server.url("private").c_str());
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_TRUE(handler->open()) << handler->getError().getText();
    EXPECT_EQ(script.asked, 1);
    auto first = server.requests();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[1].find("\nAuthorization: Basic "), std::string::npos) << "the login goes to its server";
    auto second = other.requests();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].find("Authorization"), std::string::npos) << "another port gets no login";
    gLoginScript = nullptr;
}

TEST_F(HttpTest, AbortEndsAWaitForTheLogin)
{
    LoopbackServer server({Reply{"HTTP/1.0 401 Login\r\nWWW-Authenticate: Basic realm=\"r\"\r\n\r\n"}});
    // Its list stays empty: the question must not be put at all, which the count of 0 confirms at
    // the end.
    LoginScript script;
    gLoginScript = &script;
    setHttpLoginPrompt(&scriptedLogin); // this thread never delivers the question
    FUrl url(server.url("private").c_str());
    FUrlHttpHandler* handler = handlerOf(url);
    std::atomic<int> result(-1);
    std::thread opener([&] { result = handler->open() ? 1 : 0; });
    // Waits until the message is queued, so that the abort meets an opener that is waiting for the
    // login and not one still talking to the server.
    const bool asked = testwait::until("the login question to be posted to this thread",
                                       [&] { return FMessenger::instance()->hasPosted(handler); });
    // Must also take the queued question back. Left in the queue, it would be delivered by a later
    // dispatch, when this handler's open is long over.
    handler->abort();
    opener.join();
    if (!asked)
        return;
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(FMessenger::instance()->hasPosted(handler)) << "the question was withdrawn";
    EXPECT_EQ(script.asked, 0);
    gLoginScript = nullptr;
}

// A person who aborts the transfer from inside the question and waits for the opener to give up.
FUrlHttpHandler* gAbortedHandler = nullptr;
// Points to the result of the running test, so the prompt can see from inside the question whether
// open() has ended.
std::atomic<int>* gOpenResult = nullptr;
bool gOpenEndedDuringTheQuestion = false;

// Runs on the test thread, inside dispatchPosted(), and holds the question open until the opener
// has given up. It then returns true as if a login had been entered, which must no longer change
// the outcome.
bool abortingLogin(const char*, CmCString&, CmCString&)
{
    gAbortedHandler->abort();
    gOpenEndedDuringTheQuestion = testwait::until("the aborted open to end while its login question is open",
                                                  [] { return *gOpenResult >= 0; });
    return true;
}

TEST_F(HttpTest, AbortDuringTheLoginQuestionEndsTheOpenAtOnce)
{
    LoopbackServer server({Reply{"HTTP/1.0 401 Login\r\nWWW-Authenticate: Basic realm=\"r\"\r\n\r\n"}});
    FUrl url(server.url("private").c_str());
    FUrlHttpHandler* handler = handlerOf(url);
    std::atomic<int> result(-1);
    gAbortedHandler = handler;
    gOpenResult = &result;
    // Cleared before the opener starts, so a value from an earlier run cannot pass for this one's.
    gOpenEndedDuringTheQuestion = false;
    setHttpLoginPrompt(&abortingLogin);
    std::thread opener([&] { result = handler->open() ? 1 : 0; });
    // The dispatch enters abortingLogin(), which waits for the result itself. By the time it
    // returns, the open should have ended and this wait is over too.
    if (!testwait::until("the aborted open to end", [&] { return result >= 0; },
                         [] { FMessenger::instance()->dispatchPosted(); Sleep(2); }))
        handler->abort();
    opener.join();
    // False if open() ended only after the prompt had returned, or if the prompt was never called.
    EXPECT_TRUE(gOpenEndedDuringTheQuestion) << "the open waited for the question to close";
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(handler->getError().getText(), "the transfer was aborted");
    EXPECT_FALSE(FMessenger::instance()->hasPosted(handler));
    gAbortedHandler = nullptr;
    gOpenResult = nullptr;
}

} // namespace
