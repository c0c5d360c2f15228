// Opening a URL is delegated to a protocol handler. A process-wide registry maps protocol names to handler
// factories and default ports; a handler opens, holds and closes the stream of one URL.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class CmLinkedList;
class FStream;
class FUrl;
class FUrlHandler;

// A new handler (one reference) for the URL, or null.
typedef FUrlHandler* (*FUrlHandlerFactory)(FUrl* url);

// One registered protocol.
class UrlMetaHandler : public CmObject
{
    CM_CLASS(UrlMetaHandler, CmObject)
public:
    UrlMetaHandler() : defaultPort(0), factory(nullptr) {}
    UrlMetaHandler(const CmCString& protocol, uint16 defaultPort, FUrlHandlerFactory factory)
    : protocol(protocol), defaultPort(defaultPort), factory(factory)
    {
    }
    ~UrlMetaHandler() {}

    CmCString protocol;
    uint16 defaultPort;
    FUrlHandlerFactory factory;
};

// Appends a protocol to the registry; a second registration of a name is appended too (lookups find the
// earliest first). True.
bool registerUrlProtocol(const CmCString& name, uint16 defaultPort, FUrlHandlerFactory factory);
// The registry in registration order; it owns its entries.
CmLinkedList& urlProtocolRegistry();

// The handler of one URL. The URL owns its handler; the handler keeps a plain pointer back.
class FUrlHandler : public CmObject
{
    CM_CLASS(FUrlHandler, CmObject)
public:
    explicit FUrlHandler(FUrl* url) : url(url), stream(nullptr) {}
    FUrlHandler(const FUrlHandler&) = delete;
    FUrlHandler& operator=(const FUrlHandler&) = delete;
    ~FUrlHandler();

    // Opens the URL's stream and keeps it.
    virtual bool open() = 0;
    // Closes the stream and drops the handler's reference; false when there is none.
    virtual bool close() = 0;
    // Breaks off a running exchange from another thread.
    virtual void abort() {}
    // The open stream or null; no reference is added.
    virtual FStream* getStream() { return stream; }
    // The length of the content when known.
    virtual int64 getContentLength() { return 0; }

    FUrl* getUrl() const { return url; }

protected:
    FUrl* url;
    FStream* stream; // one reference while set
};

// "file" URLs: the URL's path, unescaped and with backslashes, names a file on this machine.
class FUrlFileHandler : public FUrlHandler
{
    CM_CLASS(FUrlFileHandler, FUrlHandler)
public:
    explicit FUrlFileHandler(FUrl* url = nullptr) : FUrlHandler(url), contentLength(0) {}
    ~FUrlFileHandler() {}

    // Opens the file for reading (others may read). The stream carries two references: the handler's and
    // the one the native file system hands out with it. A stream held from an earlier open is dropped.
    bool open() override;
    // Closes the file through the native file system, which drops the handler's reference.
    bool close() override;
    int64 getContentLength() override { return contentLength; }

    // Registers "file" (default port 0) once; the start-up initializer "FUrlFileHandler" calls it.
    static bool registerProtocol();

private:
    int64 contentLength;
};
