// A scripted server on 127.0.0.1 for network tests: it answers the connections it accepts, one reply
// each in order, and records what each client sent up to its blank line. Every wait is bounded by the
// hang guard only.
#pragma once

#include "core/CmRef.h"
#include "core/tests/CmTestWait.h"
#include "platform/net/NServer.h"
#include "platform/net/NSocket.h"
#include "platform/net/NStream.h"

#include <winsock2.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

const uint32 kUntilClosed = testwait::kHangGuardMs;

struct Reply
{
    std::string bytes;
    // After sending: keep the connection open this long (or until the client closes it); kUntilClosed
    // keeps it open until the client closes it (a silent peer, however slowly the client runs).
    uint32 holdOpen = 0;
    // Read the request's lines up to the blank line before answering.
    bool readRequest = true;
};

class WinsockUser
{
public:
    WinsockUser() { started = NStream::startWinsock(); }
    ~WinsockUser()
    {
        if (started)
            NStream::stopWinsock();
    }
    bool started;
};

class LoopbackServer
{
public:
    explicit LoopbackServer(std::vector<Reply> replies) : replies(std::move(replies))
    {
        server = cmNew<NServer>(uint16(0), 6);
        server->setBindAddress(htonl(INADDR_LOOPBACK));
        listening = server->listen(4);
        if (listening)
            worker = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        server->close();
        if (worker.joinable())
            worker.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16 port() { return server->getPort(); }
    bool isListening() const { return listening; }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }
    // "http://127.0.0.1:<port>/" and the path.
    std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port()) + "/" + path; }

private:
    void serve()
    {
        for (const Reply& reply : replies) {
            auto stream = CmRef<NStream>::adopt(server->accept());
            if (!stream)
                return;
            stream->setTimeouts(0, testwait::kHangGuardMs);
            std::string request;
            if (reply.readRequest) {
                CmCString line;
                for (int i = 0; i < 200; ++i) {
                    if (stream->readLine(line, 100000) < 0 || line.isEmpty())
                        break;
                    request += std::string(line.getText()) + "\n";
                }
            }
            {
                std::lock_guard<std::mutex> hold(lock);
                received.push_back(request);
            }
            if (!reply.bytes.empty())
                stream->write(reply.bytes.data(), int64(reply.bytes.size()));
            if (reply.holdOpen)
                stream->getSocket()->waitFor(NSocket::kReadable, reply.holdOpen);
            stream->close();
        }
    }

    std::vector<Reply> replies;
    CmRef<NServer> server;
    bool listening = false;
    std::thread worker;
    std::mutex lock;
    std::vector<std::string> received;
};

} // namespace nettest
