/*
 * Checks the stream, server, datagram and dial-up classes with real Winsock sockets on the
 * loopback address and with fake dialling entries. The fixture starts Winsock and opens client
 * streams to a scripted loopback server, whose replies drive the line, integer, echo and time-out
 * checks. Blocking calls are ended from a second thread, which is joined before its result is
 * examined. The resolver, the dialling entries and the host application are process-wide hooks, so
 * a test that replaces one must put it back before it returns, or later tests would run against
 * its fakes.
 */
#include "platform/net/NStream.h"
#include "core/tests/CmTestWait.h"

#include "platform/tests/NetTestSupport.h"

#include "core/CmRef.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/net/NBroadcastStream.h"
#include "platform/components/FHostContext.h"
#include "platform/net/NDialUpConnection.h"
#include "platform/net/NServer.h"
#include "platform/net/NSocket.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using nettest::LoopbackServer;
using nettest::Reply;

class NetTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no socket call runs without
    // Winsock.
    void SetUp() override { ASSERT_TRUE(winsock.started); }

    // Uses EXPECT because ASSERT returns void and cannot compile in a function with a result.
    // After a failed connect the test therefore carries on with an unconnected stream.
    CmRef<NStream> connectTo(LoopbackServer& server)
    {
        auto stream = cmNew<NStream>();
        // Set before connect, because the first value limits the connect itself and the second the
        // later reads.
        stream->setTimeouts(testwait::kHangGuardMs, testwait::kHangGuardMs);
        EXPECT_TRUE(stream->connect("127.0.0.1", server.port(), 6));
        return stream;
    }

    // Built before the test body and destroyed after it, so Winsock outlasts every stream and
    // server local to a test.
    nettest::WinsockUser winsock;
};

TEST_F(NetTest, ReadLineEndsAtLineFeedNulOrPeerClose)
{
    // The explicit length 15 keeps the NUL in the data; without it the string would stop after
    // "x\r".
    LoopbackServer server({Reply{std::string("ab\r\n\nx\r\0cd\r\rabc", 15), 0, false}});
    auto stream = connectTo(server);
    struct Case
    {
        const char* text;
        int32 length;
    };
    // A CR is dropped only directly before a line feed: "ab\r\n" gives 2 characters, while "x\r"
    // ended by NUL keeps its CR and gives 2. The last line has no terminator and ends with the
    // connection, its inner CRs kept.
    const Case lines[] = {{"ab", 2}, {"", 0}, {"x\r", 2}, {"cd\r\rabc", 7}};
    CmCString line;
    for (const Case& c : lines) {
        EXPECT_EQ(stream->readLine(line), c.length) << c.text;
        // An empty line may leave the text pointer null, and a std::string must not be built from
        // null.
        EXPECT_EQ(std::string(line.getText() ? line.getText() : ""), c.text);
    }
    EXPECT_EQ(stream->readLine(line), -1) << "the peer closed before any byte";
    // Terminators count towards the position: 4 + 1 + 3 + 7 = 15 bytes.
    EXPECT_EQ(stream->tell(), 15);
}

TEST_F(NetTest, ReadLineRefusesEndlessLines)
{
    // The line feed comes only after 300 characters, so the limit of 100 is passed first.
    LoopbackServer server({Reply{std::string(300, 'h') + "\n", 0, false}});
    auto stream = connectTo(server);
    CmCString line;
    EXPECT_EQ(stream->readLine(line, 100), NStream::kLineTooLong);
}

TEST_F(NetTest, TypedValuesTravelInNetworkOrderBothWays)
{
    LoopbackServer server({Reply{std::string("\x01\x02\x03\x04", 4), nettest::kUntilClosed, true}});
    auto stream = connectTo(server);
    ASSERT_TRUE(stream->writeText("ping\r\n\r\n", false));
    int32 value = 0;
    EXPECT_TRUE(stream->readInt32(&value));
    // The first byte received is the most significant; a plain copy on a little-endian machine
    // would give 0x04030201.
    EXPECT_EQ(value, 0x01020304);
    // Fatal on purpose, since the next check indexes the first element.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "ping\n");
    EXPECT_EQ(stream->getPeerAddress(), CmCString("127.0.0.1"));
    EXPECT_EQ(stream->getPeerPort(), server.port());
    // A connection cannot be repositioned, so even a seek to the start is refused.
    EXPECT_EQ(stream->seek(0, 0), -1);
}

TEST_F(NetTest, EchoStreamGetsACopyOfTheTraffic)
{
    LoopbackServer server({Reply{"pong", 0, true}});
    auto stream = connectTo(server);
    auto echo = cmNew<FMemoryStream>();
    stream->setEchoStream(echo);
    stream->writeText("ping\r\n\r\n", false);
    char reply[8] = {};
    EXPECT_EQ(stream->read(reply, 8), 4) << "the peer closed after four bytes";
    stream->clearEchoStream();
    // The echo holds both directions in order: 8 bytes written, then the 4 received, although the
    // read asked for 8.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(echo->getData()), size_t(echo->getSize())), "ping\r\n\r\npong");
}

TEST_F(NetTest, ASilentPeerTimesOutAndAnAbortWakesABlockedRead)
{
    // One scripted reply for each of the two connections below; both are empty, so reads find no
    // data.
    LoopbackServer server({Reply{"", nettest::kUntilClosed, false}, Reply{"", nettest::kUntilClosed, false}});
    auto timed = cmNew<NStream>();
    timed->setTimeouts(testwait::kHangGuardMs, 100);
    ASSERT_TRUE(timed->connect("127.0.0.1", server.port(), 6));
    char byte;
    EXPECT_EQ(timed->read(&byte, 1), 0);
    // The read returned 0, as it also does after an abort; this flag tells a time-out apart.
    EXPECT_TRUE(timed->hasTimedOut());
    EXPECT_FALSE(timed->isValid());
    timed->close();

    auto blocked = cmNew<NStream>();
    ASSERT_TRUE(blocked->connect("127.0.0.1", server.port(), 6));
    // A one-byte read cannot return 99, so that value means the reader has not finished.
    std::atomic<int64> answer(99);
    std::thread reader([&] { answer = blocked->read(&byte, 1); });
    // Gives the reader up to 50 sleeps of 2 ms, about 100 ms, to block in read. It stops early if
    // the read returns by itself.
    for (int i = 0; i < 50 && answer == 99; ++i)
        Sleep(2);
    blocked->abort();
    // The thread uses locals by reference, so it must end before they go; the join also makes its
    // answer final.
    reader.join();
    EXPECT_EQ(answer, 0);
    CmCString line;
    EXPECT_EQ(blocked->readLine(line), -1) << "closed";
    EXPECT_FALSE(blocked->connect("127.0.0.1", server.port(), 6)) << "an aborted stream stays closed";
}

int gLookups = 0;
// Knows a single name and counts every call, including those that fail. The address is handed back
// in network byte order.
bool countingResolver(const char* host, uint32* address)
{
    ++gLookups;
    if (std::string(host) != "known.test")
        return false;
    *address = htonl(INADDR_LOOPBACK);
    return true;
}

TEST_F(NetTest, DottedAddressesNeedNoLookup)
{
    LoopbackServer server({Reply{"x", 0, false}, Reply{"y", 0, false}});
    NStream::Resolver previous = NStream::setResolver(&countingResolver);
    gLookups = 0;
    auto stream = connectTo(server);
    EXPECT_EQ(gLookups, 0);
    auto named = cmNew<NStream>();
    EXPECT_TRUE(named->connect("known.test", server.port(), 6));
    EXPECT_EQ(gLookups, 1);
    auto unknown = cmNew<NStream>();
    EXPECT_FALSE(unknown->connect("unknown.test", server.port(), 6));
    EXPECT_EQ(gLookups, 2);
    // Only non-fatal checks precede this line, so the earlier resolver is restored even when one
    // fails. The localhost lookup below then goes through it and not through the counter.
    NStream::setResolver(previous);

    uint32 address = 0;
    EXPECT_TRUE(NStream::resolve("localhost", &address));
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
}

TEST_F(NetTest, ServersAndRefusedConnections)
{
    auto server = cmNew<NServer>(uint16(0), 6);
    server->setBindAddress(htonl(INADDR_LOOPBACK));
    ASSERT_TRUE(server->listen(2));
    EXPECT_EQ(server->getState(), NServer::kListening);
    // Port 0 lets the system choose a free port, so the real number is known only after listen.
    uint16 port = server->getPort();
    EXPECT_NE(port, 0);

    auto second = cmNew<NServer>(port, 6);
    second->setBindAddress(htonl(INADDR_LOOPBACK));
    EXPECT_FALSE(second->listen(2)) << "the port is in use";
    EXPECT_EQ(second->getState(), NServer::kClosed);

    // Closing the server wakes a thread blocked in accept.
    std::thread closer([&] {
        // Gives the main thread time to block in accept before the close.
        Sleep(20);
        server->close();
    });
    NStream* accepted = server->accept();
    closer.join();
    EXPECT_EQ(accepted, nullptr);
    EXPECT_EQ(server->getState(), NServer::kClosed);

    auto refused = cmNew<NStream>();
    refused->setTimeouts(testwait::kHangGuardMs, 0);
    EXPECT_FALSE(refused->connect("127.0.0.1", port, 6)) << "nothing listens there any more";
    // A refusal must be reported as a plain failure, distinct from running out of time.
    EXPECT_FALSE(refused->hasTimedOut());
}

TEST_F(NetTest, DatagramsOnLoopbackOnly)
{
    auto receiver = cmNew<NBroadcastStream>(uint16(NBroadcastStream::kReceiver));
    receiver->setBindAddress(htonl(INADDR_LOOPBACK));
    ASSERT_TRUE(receiver->open(0));
    uint16 port = receiver->getPort();
    ASSERT_NE(port, 0);

    auto sender = cmNew<NBroadcastStream>(uint16(NBroadcastStream::kSender));
    sender->setTargetAddress(htonl(INADDR_LOOPBACK));
    ASSERT_TRUE(sender->open(port));
    EXPECT_EQ(sender->send("hello", 5), 5);
    char buffer[16];
    EXPECT_EQ(sender->receive(buffer, sizeof buffer), 0) << "a sender does not receive";
    EXPECT_EQ(receiver->send("x", 1), 0) << "a receiver does not send";

    receiver->setTimeouts(0, testwait::kHangGuardMs);
    EXPECT_EQ(receiver->receive(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(receiver->getSenderAddress(), CmCString("127.0.0.1"));
    EXPECT_TRUE(receiver->close()) << "close does nothing";

    // Nothing is expected, so a short limit keeps the test quick; the long one returns before the
    // next real datagram.
    receiver->setTimeouts(0, 50);
    EXPECT_EQ(receiver->receive(buffer, sizeof buffer), 0) << "nothing more came";

    // A connected datagram stream talks to the receiver as well.
    auto udp = cmNew<NUDPStream>();
    ASSERT_TRUE(udp->connect("127.0.0.1", port, 17));
    EXPECT_EQ(udp->write("abc", 3), 3);
    receiver->setTimeouts(0, testwait::kHangGuardMs);
    // This arrives after the close call above, which shows that the receiver's socket stayed open.
    EXPECT_EQ(receiver->read(buffer, sizeof buffer), 3);
}

TEST_F(NetTest, SocketWaitsLongerThanASecondAreValid)
{
    auto receiver = cmNew<NBroadcastStream>(uint16(NBroadcastStream::kReceiver));
    receiver->setBindAddress(htonl(INADDR_LOOPBACK));
    ASSERT_TRUE(receiver->open(0));
    auto sender = cmNew<NBroadcastStream>(uint16(NBroadcastStream::kSender));
    sender->setTargetAddress(htonl(INADDR_LOOPBACK));
    ASSERT_TRUE(sender->open(receiver->getPort()));
    // Sent before the wait, so the receiver becomes readable at once and the long limit is not
    // used up.
    sender->send("x", 1);
    // A time-out of more than a second must wait (not fail at once as an invalid time value would).
    EXPECT_TRUE(receiver->getSocket()->waitFor(NSocket::kReadable, testwait::kHangGuardMs));
    EXPECT_FALSE(sender->getSocket()->waitFor(NSocket::kReadable, NSocket::kPoll));
}

TEST_F(NetTest, LocalAddressesOfThisMachine)
{
    // One slot more than the maximum, for the null pointer that ends the list and stops the
    // counting loop below.
    const char* addresses[NDialUpInterface::kMaxLocalAddresses + 1];
    const char* name = nullptr;
    NDialUpInterface* face = NDialUpConnection::instance()->getInterface();
    ASSERT_EQ(face->getLocalAddresses(addresses, &name), kResultOk);
    ASSERT_NE(name, nullptr);
    EXPECT_GT(std::string(name).size(), 0u);
    int32 count = 0;
    while (addresses[count])
        ++count;
    EXPECT_EQ(count, NDialUpConnection::instance()->countAddresses());
    EXPECT_GE(count, 1);
    for (int32 i = 0; i < count; ++i)
        EXPECT_NE(inet_addr(addresses[i]), INADDR_NONE) << addresses[i];
    // A second call lists them once again.
    ASSERT_EQ(face->getLocalAddresses(addresses, &name), kResultOk);
    // An unchanged count shows that the second call replaced the list and did not append to it.
    EXPECT_EQ(NDialUpConnection::instance()->countAddresses(), count);
}

// Auto-dial through entries of the test's own: what they are asked and how their answers come back.
struct DialRecord
{
    // What both fakes return: nonzero makes dial and hangUp report success, 0 failure.
    int32 answer = 1;
    int32 dials = 0;
    int32 hangUps = 0;
    // 99 differs from the expected 1, and from the 0 expected in the reserved field, so an
    // argument that was never passed on shows up.
    uint32 flags = 99;
    void* owner = nullptr;
    uint32 reserved = 99;
};

// The fakes are plain function pointers and cannot carry state, so they share this one record with
// the test.
DialRecord& dialRecord()
{
    static DialRecord record;
    return record;
}

// The calling convention has to match the entry's pointer type; on 32-bit x86 a mismatch would
// corrupt the stack.
int32 __stdcall fakeDial(uint32 flags, void* owner)
{
    ++dialRecord().dials;
    dialRecord().flags = flags;
    dialRecord().owner = owner;
    return dialRecord().answer;
}

int32 __stdcall fakeHangUp(uint32 reserved)
{
    ++dialRecord().hangUps;
    dialRecord().reserved = reserved;
    return dialRecord().answer;
}

// An arbitrary non-null value that is only compared, to prove that the frame window reaches the
// dial entry as owner.
void* fakeFrameWindow() { return reinterpret_cast<void*>(0x1234); }

TEST(NDialUpConnection, DialsAndHangsUpThroughTheAutodialEntries)
{
    FHostApplication application;
    application.frameWindow = &fakeFrameWindow;
    FHostContext::install(&application);
    NAutodialEntries entries;
    entries.dial = &fakeDial;
    entries.hangUp = &fakeHangUp;
    NDialUpConnection::setAutodialEntries(&entries);
    // The record is static and would otherwise keep counts from an earlier run in the same
    // process.
    dialRecord() = DialRecord();

    EXPECT_TRUE(NDialUpConnection::dial());
    EXPECT_EQ(dialRecord().flags, 1u); // force online
    EXPECT_EQ(dialRecord().owner, fakeFrameWindow());
    EXPECT_TRUE(NDialUpConnection::hangUp());
    EXPECT_EQ(dialRecord().reserved, 0u);
    dialRecord().answer = 0;
    EXPECT_FALSE(NDialUpConnection::dial());
    EXPECT_FALSE(NDialUpConnection::hangUp());
    // Failed calls count too: one success and one failure each make 2.
    EXPECT_EQ(dialRecord().dials, 2);
    EXPECT_EQ(dialRecord().hangUps, 2);

    // A system without the entries counts as connected.
    NAutodialEntries none;
    NDialUpConnection::setAutodialEntries(&none);
    EXPECT_TRUE(NDialUpConnection::dial());
    EXPECT_TRUE(NDialUpConnection::hangUp());
    // Still 2, so the success just reported did not come from the fakes.
    EXPECT_EQ(dialRecord().dials, 2);

    // The entries and the application are locals of this test, so both hooks are reset before they
    // go out of scope.
    EXPECT_TRUE(NDialUpConnection::setAutodialEntries(nullptr));
    FHostContext::install(nullptr);
}

} // namespace
