/*
 * Serves "stmp" URLs through one NStream per handler. The static hook runs registerProtocol among
 * the initializers, which gives makeMessageHandler to the URL layer; a handler made by it holds
 * its stream from construction to destruction, and open, close, abort and getStream all act on
 * that same stream.
 */
#include "platform/net/NUrlMsgHandler.h"

#include "core/CmClassRecord.h"
#include "platform/net/NMessenger.h"
#include "platform/net/NStream.h"
#include "platform/startup/FInitializer.h"
#include "platform/url/FUrl.h"

CM_REGISTER_CLASS(NUrlMsgHandler, 0);

namespace {

const uint32 kConnectTimeout = 2000;
const uint32 kReadTimeout = 2000;

FUrlHandler* makeMessageHandler(FUrl* url) { return new NUrlMsgHandler(url); }

bool messageHandlerHook() { return NUrlMsgHandler::registerProtocol(); }

FInitializer gMessageHandlerHook(&messageHandlerHook, "NUrlMsgHandler");

} // namespace

NUrlMsgHandler::NUrlMsgHandler(FUrl* owner) : FUrlHandler(owner), connection(new NStream())
{
    connection->setTimeouts(kConnectTimeout, kReadTimeout);
}

NUrlMsgHandler::~NUrlMsgHandler()
{
    connection->close();
    connection->release();
}

bool NUrlMsgHandler::open()
{
    if (!url)
        return false;
    // A port of 0 means the URL names none and selects kMessagePort; a port of 7000 is used as it
    // is.
    uint16 port = url->getPort() ? url->getPort() : NMessenger::kMessagePort;
    return connection->connect(url->getHost().text(), port, 6);
}

bool NUrlMsgHandler::close() { return connection->close(); }

void NUrlMsgHandler::abort() { connection->abort(); }

FStream* NUrlMsgHandler::getStream() { return connection; }

bool NUrlMsgHandler::registerProtocol()
{
    // The flag takes the registration's answer, so a refused attempt is repeated on the next call.
    // The method answers true either way and so never ends runInitializers early.
    static bool registered = false;
    if (!registered)
        registered = registerUrlProtocol("stmp", NMessenger::kMessagePort, &makeMessageHandler);
    return true;
}
