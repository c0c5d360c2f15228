/*
 * Fetches http URLs with HTTP/1.0 GET requests, directly or through a configured proxy, and
 * refuses https ones before connecting. open() repeats exchange(), which connects, sends one
 * request and lets readHeaders() judge the answer, until the stream stands at the body or a
 * failure has left its reason in error. A redirect or a Basic login changes the URL or the login
 * states and asks for another round on a new connection. Another thread may call abort()
 * meanwhile, so the stream pointer is changed under streamLock, and a login question may be
 * answered in handleMessage() while open() waits.
 */
#include "platform/url/FUrlHttpHandler.h"

#include "core/CmClassRecord.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/xml/FXmlParser.h"
#include "platform/keys/FProtectedData.h"
#include "platform/startup/FInitializer.h"
#include "platform/url/FBase64.h"
#include "platform/url/FHttpLoginPrompt.h"
#include "platform/url/FUrl.h"
#include "platform/url/FUrlStream.h"

#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

CM_REGISTER_CLASS(FUrlHttpHandler, 0);
CM_REGISTER_CLASS(FUrlHttpsHandler, 0);

namespace {

const char kHttpSettingsGroup[] = "HttpHandlerDefaults";
const char kProxyPasswordKey[] = "Proxy Passwd";
const char kLoginMessage[] = "authenticate WWW";
const char kLoginTitle[] = "Authentication needed";

FUrlHandler* makeHttpHandler(FUrl* url) { return new FUrlHttpHandler(url); }
FUrlHandler* makeHttpsHandler(FUrl* url) { return new FUrlHttpsHandler(url); }

bool httpHandlerHook() { return FUrlHttpHandler::registerProtocol(); }
bool httpsHandlerHook() { return FUrlHttpsHandler::registerProtocol(); }

FInitializer gHttpHandlerHook(&httpHandlerHook, "FUrlHttpHandler");
FInitializer gHttpsHandlerHook(&httpsHandlerHook, "FUrlHttpsHandler");

// The text after a header name when the line starts with it ("name" ends with its colon), white space
// skipped; null when the line has another name.
const char* httpHeaderValue(const char* line, const char* name, CmCaseMode mode)
{
    size_t length = std::strlen(name);
    CmCString head(line, int32(std::min(length, std::strlen(line))));
    if (std::strlen(line) < length || head.compare(name, mode) != 0)
        return nullptr;
    const char* value = line + length;
    while (*value == ' ' || *value == '\t')
        ++value;
    return value;
}

bool httpStartsWithNoCase(const char* text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    return std::strlen(text) >= length && CmCString(text, int32(length)).compare(prefix, kCaseInsensitive) == 0;
}

// A signed decimal number with optional white space and sign, saturating at the 32-bit range; false
// when no digit follows.
bool httpParseLength(const char* text, int64* out)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    int64 value = 0;
    // Digits beyond the range are read but no longer added, so the 64-bit value cannot overflow:
    // "99999999999" stops growing at 9999999999 and is then cut to 2147483647. Text after the
    // digits is ignored.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value <= INT_MAX)
            value = value * 10 + (*text - '0');
    if (negative)
        value = -value;
    *out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value;
    return true;
}

std::string httpTrimmed(const char* text)
{
    std::string s(text ? text : "");
    size_t start = s.find_first_not_of(" \t\r\n");
    size_t end = s.find_last_not_of(" \t\r\n");
    return start == std::string::npos ? std::string() : s.substr(start, end - start + 1);
}

// A host fit for a request line and a "Host:" line: no blanks, no control characters.
bool httpHostIsSound(const CmCString& host)
{
    if (host.isEmpty())
        return false;
    // A line break in the host would end its header line and start another one in the request. The
    // cast keeps bytes above 127 from counting as negative, and so as control characters, where
    // char is signed.
    for (const char* p = host.getText(); *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ' || *p == 127 || *p == '/' || *p == '@')
            return false;
    return true;
}

// "Basic " and the Base64 of user ":" password as a request line; false when the encoding refuses.
bool httpBasicLine(const char* header, const CmCString& name, const CmCString& secret, std::string& request)
{
    CmCString credentials(name);
    credentials.append(':');
    credentials.append(secret);
    // The text is encoded in place, so from here on it holds the Base64 form, which anyone can
    // turn back into the password; it is therefore wiped on both ways out. On a refusal the
    // request is left as it was.
    if (!base64Encode(credentials)) {
        wipeSecret(credentials);
        return false;
    }
    request += std::string(header) + ": Basic " + credentials.getText() + "\r\n";
    wipeSecret(credentials);
    return true;
}

} // namespace

bool FUrlHttpHandler::registerProtocol()
{
    // The registry takes duplicates, so this flag is what keeps a repeated call from appending a
    // second entry.
    static bool registered = false;
    if (!registered)
        registered = registerUrlProtocol("http", 80, &makeHttpHandler);
    return true;
}

bool FUrlHttpsHandler::registerProtocol()
{
    static bool registered = false;
    if (!registered)
        registered = registerUrlProtocol("https", 443, &makeHttpsHandler);
    return true;
}

bool FUrlHttpsHandler::checkTransport()
{
    // open() asks this before it makes a stream, so an https URL fails with this reason and no
    // connection is tried.
    return fail("https URLs are refused: there is no TLS transport, and a request is never sent in the clear");
}

bool FUrlHttpHandler::checkTransport() { return true; }

FUrlHttpHandler::FUrlHttpHandler(FUrl* owner)
    : FUrlHandler(owner), contentLength(0), proxyLoginState(0), serverLoginState(0), loginConfirmed(false),
      status(0), chunked(false), aborted(false)
{
}

FUrlHttpHandler::~FUrlHttpHandler()
{
    // A login question posted by askLogin() may still be queued for this object, so it is
    // cancelled before the members go.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    dropStream();
    wipeSecret(password);
}

// The unchecked cast holds because exchange() stores nothing but a FUrlStream in the field.
FUrlStream* FUrlHttpHandler::getUrlStream() const { return static_cast<FUrlStream*>(stream); }

bool FUrlHttpHandler::fail(const char* reason)
{
    error = reason;
    return false;
}

void FUrlHttpHandler::dropStream()
{
    // The pointer is taken out under the lock and released outside it. abort() therefore finds
    // either null or a stream that still has its reference, and it need not wait for the close.
    streamLock.lock();
    FStream* old = stream;
    stream = nullptr;
    streamLock.unlock();
    if (old) {
        static_cast<FUrlStream*>(old)->close();
        old->release();
    }
}

bool FUrlHttpHandler::storeProxyPassword(const char* text)
{
    FDefaults* group = FDefaultPool::instance()->getDefaults(kHttpSettingsGroup, 0, true);
    if (!group || !text)
        return false;
    std::string stored;
    if (!protectToHex(text, int32(std::strlen(text)), stored))
        return false;
    if (!group->setString(kProxyPasswordKey, stored.c_str()))
        return false;
    CmCString back;
    // Reading the value back makes true mean that the stored text really decrypts to this
    // password, not just that the setting was written.
    bool same = readProxyPassword(back) && back.compare(text, kCaseSensitive) == 0;
    wipeSecret(back);
    return same;
}

bool FUrlHttpHandler::readProxyPassword(CmCString& out)
{
    out = nullptr;
    FDefaults* group = FDefaultPool::instance()->getDefaults(kHttpSettingsGroup, 0, false);
    const char* stored = group ? group->getString(kProxyPasswordKey) : nullptr;
    std::string plain;
    if (!stored || !unprotectFromHex(stored, plain))
        return false;
    out = CmCString(plain.data(), int32(plain.size()));
    wipeSecret(plain);
    return true;
}

bool FUrlHttpHandler::open()
{
    if (stream)
        return true;
    error = nullptr;
    aborted = false;
    if (!url)
        return fail("the handler has no URL");
    if (!checkTransport())
        return false;
    int32 redirects = 0;
    int32 proxyLogins = 0;
    // Each round needs the stream field empty, because exchange() overwrites it without a release;
    // every path that answers kAgain has called dropStream() first. The two counters live here so
    // that their limits hold for the whole open, not for one round.
    for (;;) {
        Outcome outcome = exchange(redirects, proxyLogins);
        if (outcome == kDone)
            return true;
        if (outcome == kFailed || aborted) {
            // An abort surfaces as an ordinary connect, write or read failure, so its own reason
            // replaces whatever was recorded.
            if (aborted)
                fail("the transfer was aborted");
            dropStream();
            return false;
        }
    }
}

// Runs one request up to the end of the answer's headers. kDone leaves the stream ready for the
// body, kAgain means the URL or a login state has changed and the request must be made anew, and
// kFailed leaves the stream for open() to drop.
FUrlHttpHandler::Outcome FUrlHttpHandler::exchange(int32& redirects, int32& proxyLogins)
{
    headerText = nullptr;
    status = 0;
    chunked = false;

    // Each setting as its field holds it: "Use Proxy" any integer (not 0: on), a host name of at most 255
    // characters, a port of 0 (as when missing) to 65535 (never cut to 16 bits); anything else is refused
    // by the store.
    FDefaultPool* pool = FDefaultPool::instance();
    int32 storedUse = 0;
    pool->readInt(kHttpSettingsGroup, "Use Proxy", INT32_MIN, INT32_MAX, storedUse);
    const bool useProxy = storedUse != 0;
    const char* storedHost = pool->readText(kHttpSettingsGroup, "Proxy Host", 255);
    CmCString proxyHost(storedHost ? storedHost : "");
    int32 storedPort = 0;
    pool->readInt(kHttpSettingsGroup, "Proxy Port", 0, 65535, storedPort);
    const uint16 proxyPort = uint16(storedPort);
    const char* storedUser = pool->readText(kHttpSettingsGroup, "Proxy User", FXmlParser::kMaxValueLength);
    CmCString proxyUser(storedUser ? storedUser : "");

    const CmCString& host = url->getHost();
    if (!httpHostIsSound(host) || (useProxy && !httpHostIsSound(proxyHost))) {
        fail("the URL or the proxy names no valid host");
        return kFailed;
    }

    FUrlStream* made = new FUrlStream();
    made->setUrl(url);
    made->setTimeouts(limits.connectTimeout, limits.readTimeout);
    // The stream is published before connecting so that abort() can break off a slow connect.
    // abort() sets its flag before it takes the lock, so an abort that comes too early to find
    // this stream is caught by the check that follows.
    streamLock.lock();
    stream = made;
    streamLock.unlock();
    if (aborted)
        return kFailed;
    if (!made->connect(useProxy ? proxyHost.getText() : host.getText(), useProxy ? proxyPort : url->getPort(), 6)) {
        fail(made->hasTimedOut() ? "connecting to the server took longer than its time-out"
                                 : "no connection to the server could be made");
        return kFailed;
    }

    CmCString path(url->getPath());
    FUrl::escape(path);
    std::string request = "GET ";
    // A proxy needs protocol, host and port in the request line to know where to go; a server
    // reached directly gets the path alone, so "a b" is asked for as "GET /a%20b HTTP/1.0".
    if (useProxy) {
        request += std::string(url->getProtocol().getText()) + "://" + host.getText();
        if (url->getPort() != 0)
            request += ":" + std::to_string(url->getPort());
    }
    request += std::string("/") + path.getText() + " HTTP/1.0\r\n";
    request += std::string("Host: ") + host.getText() + "\r\n";
    // Proxy credentials go to the proxy only, never to a server reached directly.
    if (proxyLoginState == 1 && useProxy) {
        CmCString proxyPassword;
        // A password that is not stored or cannot be unprotected goes empty: the proxy refuses it.
        (void)readProxyPassword(proxyPassword);
        httpBasicLine("Proxy-Authorization", proxyUser, proxyPassword, request);
        wipeSecret(proxyPassword);
    }
    if (serverLoginState == 1)
        httpBasicLine("Authorization", user, password, request);
    request += "User-Agent: Ravelmont HTTP URL Handler\r\n\r\n";

    int64 written = made->write(request.data(), int64(request.size()));
    // The request may hold passwords in Base64, so it is cleared before the result is looked at,
    // whether or not the write succeeded. Its size stays, and the comparison below relies on that.
    SecureZeroMemory(&request[0], request.size());
    if (written != int64(request.size())) {
        fail("the request could not be sent");
        return kFailed;
    }
    // The limit covers all the headers together, so a server that sends them a few bytes at a time
    // cannot stretch it. A deadline of 0 stands for none, so a sum that wraps to exactly 0 becomes
    // 1: tick 4294966296 plus 1000 gives 0 in 32 bits.
    uint32 deadline = ::GetTickCount() + limits.headerTime;
    made->setDeadline(limits.headerTime == 0 ? 0 : deadline == 0 ? 1 : deadline);
    return readHeaders(redirects, proxyLogins);
}

// Reads header lines and acts on each as it comes. A redirect or login line that applies ends the
// round at once, and the rest of the answer goes with the dropped stream. Error statuses are
// judged only at the end of the headers, which gives a 401 or 407 the chance to be answered with a
// login first.
FUrlHttpHandler::Outcome FUrlHttpHandler::readHeaders(int32& redirects, int32& proxyLogins)
{
    FUrlStream* made = getUrlStream();
    int32 lineCount = 0;
    int32 byteCount = 0;
    bool lengthGiven = false;
    bool first = true;
    for (;;) {
        CmCString text;
        int32 length = made->readLine(text, limits.maxLineLength);
        if (aborted)
            return kFailed;
        if (length == NStream::kLineTooLong) {
            fail("a header line of the answer is too long");
            return kFailed;
        }
        if (made->hasTimedOut()) {
            fail("the server did not answer within the time-out");
            return kFailed;
        }
        const char* line = text.getText() ? text.getText() : "";
        if (length > 0) {
            // One is added for the line break, the same as is stored in headerText, so a line of
            // 10 characters counts as 11.
            byteCount += length + 1;
            if (++lineCount > limits.maxHeaderLines || byteCount > limits.maxHeaderBytes) {
                fail("the answer's headers are too long");
                return kFailed;
            }
            headerText.append(line);
            headerText.append('\n');
        }
        if (first && length > 0) {
            first = false;
            // The number is read from the first blank on and stops at the next character that is
            // no digit: "HTTP/1.1 200 OK" gives 200.
            const char* blank = std::strchr(line, ' ');
            int64 code = 0;
            if (!httpStartsWithNoCase(line, "HTTP/") || !blank || !httpParseLength(blank, &code) || code < 100 ||
                code > 599) {
                fail("the answer is not HTTP");
                return kFailed;
            }
            status = int32(code);
            continue;
        }
        // A length of 0 or less ends the headers. When no line was collected before it, there was
        // no answer at all.
        if (length <= 0) {
            if (headerText.isEmpty()) {
                fail("the server sent no answer");
                return kFailed;
            }
            if (status >= 400 && status <= 599) {
                char reason[64];
                std::snprintf(reason, sizeof reason, "the server answered with status %d", int(status));
                fail(reason);
                return kFailed;
            }
            // A declared length over the limit fails before any of the body is read; a limit of 0
            // turns this check off. The limit is also handed to beginBody(), since a body may come
            // without a declared length.
            if (limits.maxBodySize > 0 && lengthGiven && contentLength > limits.maxBodySize) {
                fail("the body is larger than its limit");
                return kFailed;
            }
            // The header deadline is lifted, or it would cut off a long body. Chunked coding takes
            // precedence over a given length, and with neither the body runs until the connection
            // closes.
            made->setDeadline(0);
            made->beginBody(chunked ? FUrlStream::kChunked : lengthGiven ? FUrlStream::kLength : FUrlStream::kUntilClose,
                            contentLength, limits.maxBodySize);
            return kDone;
        }
        if (const char* value = httpHeaderValue(line, "Content-Length:", kCaseInsensitive)) {
            int64 number = 0;
            if (!httpParseLength(value, &number) || number < 0) {
                fail("the answer's Content-Length is malformed");
                return kFailed;
            }
            contentLength = number;
            lengthGiven = true;
        } else if (const char* value = httpHeaderValue(line, "Transfer-Encoding:", kCaseInsensitive)) {
            chunked = CmCString(httpTrimmed(value).c_str()).compare("chunked", kCaseInsensitive) == 0;
        } else if (const char* value = httpHeaderValue(line, "Location:", kCaseInsensitive)) {
            // With other statuses, such as 201, a location asks for no new request, so the line is
            // passed over.
            if (status != 301 && status != 302 && status != 307)
                continue;
            // The count goes up before the comparison, so with a limit of 5 the sixth redirect
            // fails.
            if (++redirects > limits.maxRedirects) {
                fail("the server redirected too often");
                return kFailed;
            }
            std::string target = httpTrimmed(value);
            // The old values are copied because resolveReference() changes the URL in place and
            // the getters return references into it. The URL object keeps the new target
            // afterwards, so callers see where the content came from.
            CmCString oldProtocol(url->getProtocol());
            CmCString oldHost(url->getHost());
            uint16 oldPort = url->getPort();
            // Relative targets ("next.html", "/abs", "//host/p") count from the URL that answered.
            bool followed = url->resolveReference(target.c_str());
            // The server's login goes to that server only: its scheme, host and port.
            if (url->getHost().compare(oldHost, kCaseInsensitive) != 0 || url->getPort() != oldPort ||
                url->getProtocol().compare(oldProtocol, kCaseInsensitive) != 0)
                serverLoginState = 0;
            dropStream();
            // The new target is requested by this same handler, which speaks only http, so a
            // redirect to https ends here as well.
            if (!followed || url->getProtocol().compare("http", kCaseInsensitive) != 0) {
                fail("a redirect leads to another protocol than http");
                return kFailed;
            }
            return kAgain;
        } else if (const char* value = httpHeaderValue(line, "Proxy-Authenticate:", kCaseDefault)) {
            if (status != 407 || !httpStartsWithNoCase(value, "Basic"))
                continue;
            // Nobody is asked for proxy credentials: the stored ones are sent again in each round,
            // and only this count ends the rounds when the proxy keeps refusing them.
            if (++proxyLogins > limits.maxProxyLogins) {
                fail("the proxy refused the login");
                return kFailed;
            }
            proxyLoginState = 1;
            dropStream();
            return kAgain;
        } else if (const char* value = httpHeaderValue(line, "WWW-Authenticate:", kCaseInsensitive)) {
            if (status != 401 || !httpStartsWithNoCase(value, "Basic"))
                continue;
            // The connection is given up before the question, which may stay open for long; the
            // next round makes a new one. A wrong login brings another 401 and so another
            // question, until the user cancels.
            serverLoginState = 1;
            dropStream();
            if (!askLogin()) {
                // askLogin() has already recorded a reason when there was nobody to ask, and that
                // one is kept.
                if (error.isEmpty())
                    fail("the login was cancelled");
                return kFailed;
            }
            return kAgain;
        }
    }
}

// Gets a user name and password into the fields, either by calling the prompt on this thread or by
// posting a message and waiting until handleMessage() sets loginDone. False when cancelled,
// aborted or without anyone to ask.
bool FUrlHttpHandler::askLogin()
{
    FHttpLoginPrompt prompt = getHttpLoginPrompt();
    if (!prompt)
        return fail("the server asks for a login and there is no one to ask");
    loginConfirmed = false;
    if (uint32(::GetCurrentThreadId()) == getHttpLoginThread()) {
        // Opened on the thread that shows the question: ask directly instead of waiting for ourselves.
        loginConfirmed = prompt(kLoginTitle, user, password);
        return loginConfirmed;
    }
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return fail("the server asks for a login and there is no one to ask");
    // The event is reset before the post, or a quick answer could be wiped out and waited for in
    // vain.
    loginDone.reset();
    messenger->post(this, new FMessage(kLoginMessage));
    // An abort may set the event just before the reset above and be lost that way, so the wait
    // runs in short steps and looks at the flag between them.
    while (!loginDone.waitFor(50))
        if (aborted)
            break;
    // abort() sets the same event, so waking up does not prove that the question was answered.
    if (aborted) {
        messenger->cancelPosted(this);
        return false;
    }
    return loginConfirmed;
}

int32 FUrlHttpHandler::handleMessage(FMessage& message)
{
    if (!message.isNamed(kLoginMessage))
        return 0;
    loginConfirmed = false;
    FHttpLoginPrompt prompt = getHttpLoginPrompt();
    if (prompt) {
        // The prompt works on copies, and the fields are written before loginDone is set, which is
        // what lets the thread in askLogin() read them afterwards. The old password is wiped
        // before it is replaced.
        CmCString name(user);
        CmCString secret(password);
        bool confirmed = prompt(kLoginTitle, name, secret);
        user = name;
        wipeSecret(password);
        password = secret;
        wipeSecret(secret);
        loginConfirmed = confirmed;
    }
    // Set even when there is no prompt any more; otherwise askLogin() would wait until someone
    // aborts.
    loginDone.set();
    return 1;
}

bool FUrlHttpHandler::close()
{
    if (!stream)
        return false;
    // The same hand-over as in dropStream(), but the result of the stream's own close is passed
    // on. The handler lets go of the stream even if that close fails, so open() can start afresh.
    streamLock.lock();
    FStream* old = stream;
    stream = nullptr;
    streamLock.unlock();
    bool closed = static_cast<FUrlStream*>(old)->close();
    old->release();
    return closed;
}

void FUrlHttpHandler::abort()
{
    // The flag comes first, so whichever wait is broken off below finds it set. The stream is only
    // aborted here, under the lock that keeps it from being released meanwhile; closing it is left
    // to the thread that runs open() or close(). The event wakes a wait in askLogin().
    aborted = true;
    streamLock.lock();
    if (stream)
        static_cast<FUrlStream*>(stream)->abort();
    streamLock.unlock();
    loginDone.set();
}
