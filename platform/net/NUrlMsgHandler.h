// The handler of "stmp" URLs: a TCP connection to a peer's message port (6991 when the URL has none).
#pragma once

#include "platform/url/FUrlHandler.h"

class NStream;

class NUrlMsgHandler : public FUrlHandler
{
    CM_CLASS(NUrlMsgHandler, FUrlHandler)
public:
    explicit NUrlMsgHandler(FUrl* url = nullptr);
    ~NUrlMsgHandler();

    // Connects within the connect time-out; reads wait at most the read time-out.
    bool open() override;
    // Closes the connection; the stream stays with the handler.
    bool close() override;
    // From another thread: ends a connect or read in progress; the stream opens no more.
    void abort() override;
    FStream* getStream() override;

    // Registers "stmp" once; the start-up initializer "NUrlMsgHandler" calls it.
    static bool registerProtocol();

private:
    NStream* connection;
};
