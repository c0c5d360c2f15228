// The handler of "http" URLs: one HTTP/1.0 GET over a TCP stream, with redirects, Basic logins for a
// proxy and for the server, and the stream left at the body. Everything the server controls is bounded:
// line and header sizes, the number of header lines, redirects and proxy logins, the time to connect, to
// wait for data and to receive the headers, and the body's size when a limit is given. "https" URLs are
// refused: they are never sent in the clear.
#pragma once

#include "core/CmCString.h"
#include "core/threads/FEvent.h"
#include "core/threads/FLock.h"
#include "platform/url/FUrlHandler.h"

class FMessage;
class FUrlStream;

class FUrlHttpHandler : public FUrlHandler
{
    CM_CLASS(FUrlHttpHandler, FUrlHandler)
public:
    struct Limits
    {
        uint32 connectTimeout = 15000; // milliseconds
        uint32 readTimeout = 30000;    // for every wait for data
        uint32 headerTime = 60000;     // from the request to the end of the headers
        int32 maxLineLength = 8192;
        int32 maxHeaderLines = 100;
        int32 maxHeaderBytes = 65536;
        int32 maxRedirects = 5;
        int32 maxProxyLogins = 2;
        int64 maxBodySize = 0; // 0: no limit
    };

    explicit FUrlHttpHandler(FUrl* url = nullptr);
    FUrlHttpHandler(const FUrlHttpHandler&) = delete;
    FUrlHttpHandler& operator=(const FUrlHttpHandler&) = delete;
    ~FUrlHttpHandler();

    // True with the stream at the body's first byte; false with the reason in getError.
    bool open() override;
    bool close() override;
    // From another thread: ends a blocked connect, read or wait for a login.
    void abort() override;
    int64 getContentLength() override { return contentLength; }
    // "authenticate WWW": asks the person on this thread, then lets the waiting open go on.
    int32 handleMessage(FMessage& message) override;

    void setLimits(const Limits& values) { limits = values; }
    const Limits& getLimits() const { return limits; }
    // The status and header lines of the last answer, each followed by a line feed.
    const CmCString& getHeaderText() const { return headerText; }
    int32 getStatus() const { return status; }
    // Why the last open failed; empty after a success.
    const CmCString& getError() const { return error; }
    FUrlStream* getUrlStream() const;

    // Stores the proxy password in the settings group "HttpHandlerDefaults" under "Proxy Passwd",
    // protected for the current user by the system's data protection; false when that fails.
    [[nodiscard]] static bool storeProxyPassword(const char* password);
    // The stored proxy password; false (and empty) when there is none or it cannot be unprotected.
    [[nodiscard]] static bool readProxyPassword(CmCString& out);

    static bool registerProtocol();

protected:
    // False (with the error set) when this handler cannot carry the URL's protocol.
    virtual bool checkTransport();
    bool fail(const char* reason);

    CmCString error;

private:
    enum Outcome { kDone, kFailed, kAgain };

    // One exchange; kAgain when a redirect or a login asks for another.
    Outcome exchange(int32& redirects, int32& proxyLogins);
    Outcome readHeaders(int32& redirects, int32& proxyLogins);
    bool askLogin();
    bool startBody();
    void dropStream();

    int64 contentLength;
    CmCString headerText;
    int32 proxyLoginState;
    int32 serverLoginState;
    CmCString user;
    CmCString password;
    volatile bool loginConfirmed;
    FEvent loginDone;
    int32 status;
    bool chunked;
    Limits limits;
    FLock streamLock; // the stream pointer against abort from another thread
    volatile bool aborted;
};

// "https": refused with a clear error, since this system has no TLS transport.
class FUrlHttpsHandler : public FUrlHttpHandler
{
    CM_CLASS(FUrlHttpsHandler, FUrlHttpHandler)
public:
    explicit FUrlHttpsHandler(FUrl* url = nullptr) : FUrlHttpHandler(url) {}
    ~FUrlHttpsHandler() {}

    static bool registerProtocol();

protected:
    bool checkTransport() override;
};
