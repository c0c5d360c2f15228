/*
 * Tests the messaging over the network from the bottom up: digests, the seal, the message form,
 * then whole messengers. A message is encoded with its receiver's name, sealed with the shared key
 * and sent behind its length; the other end checks it and posts it to FMessenger. Posted messages
 * arrive only when somebody dispatches, so the tests dispatch and look again until a condition
 * holds. The key belongs to the whole process: the fixture stores it before each test and clears
 * it afterwards. The messengers started here listen on the loopback address only.
 */
#include "platform/net/NMessenger.h"
#include "core/tests/CmTestWaitUntil.h"

#include "platform/tests/NetTestSupport.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/threads/FThread.h"
#include "platform/keys/FHmac.h"
#include "platform/net/NMessageCodec.h"
#include "platform/net/NMessageSeal.h"
#include "platform/net/NStream.h"
#include "platform/url/FUrl.h"
#include "platform/url/FUrlHandler.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two digits for each byte, the high half first, so 0x0b gives "0b" and a digest of 32 bytes gives
// 64 digits.
std::string hexOf(const uint8* bytes, int32 count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int32 i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

TEST(FHmac, KnownDigests)
{
    uint8 digest[FSha256::kDigestSize];
    FSha256 hash;
    hash.add("abc", 3);
    hash.finish(digest);
    EXPECT_EQ(hexOf(digest, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Two blocks, added in uneven pieces.
    std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    // The hash object was finished above and is used again without a reset, so finish must leave
    // it ready for new data. The text has 56 bytes; with the padding byte and the 8 bytes of
    // length that makes 65, one more than a block of 64.
    hash.add(text.data(), 5);
    hash.add(text.data() + 5, int32(text.size()) - 5);
    hash.finish(digest);
    EXPECT_EQ(hexOf(digest, 32), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

    struct Case
    {
        std::string key;
        std::string data;
        const char* mac;
    };
    // The keys have 20, 4 and 131 bytes: two shorter than a block of 64 and one longer.
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        // A key longer than a block is hashed first.
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases) {
        computeHmac(c.key, c.data.data(), int32(c.data.size()), digest);
        EXPECT_EQ(hexOf(digest, 32), c.mac) << c.data;
    }
}

// Long enough for a seal to accept. The fixture stores it for the messengers, and the tests seal
// their own data with it, so both sides agree.
const std::string kKey = "0123456789abcdef-shared-key";

TEST(NMessageSeal, OpensOnlyFreshUntouchedSealsOfTheSameKey)
{
    NMessageSeal seal(kKey);
    ASSERT_TRUE(seal.isUsable());
    std::string sealed;
    ASSERT_TRUE(seal.seal("hello", 5, sealed));
    ASSERT_EQ(sealed.size(), 5u + NMessageSeal::kTrailerSize);
    // Opening gives the length of the content without the trailer, and -1 for a refusal. A
    // successful opening is also remembered, which makes the next one a replay.
    EXPECT_EQ(seal.open(sealed.data(), int32(sealed.size())), 5);
    // The same seal again is a replay.
    EXPECT_EQ(seal.open(sealed.data(), int32(sealed.size())), -1);

    std::string fresh;
    ASSERT_TRUE(seal.seal("hello", 5, fresh));
    EXPECT_NE(fresh, sealed); // a new number each time
    // Changes one bit in each byte in turn, content and trailer alike. The untouched text has not
    // been opened by this seal, so the refusals are not owed to the replay check.
    for (size_t i = 0; i < fresh.size(); ++i) {
        std::string changed = fresh;
        changed[i] = char(changed[i] ^ 1);
        EXPECT_EQ(seal.open(changed.data(), int32(changed.size())), -1) << i;
    }
    // Starts at length 0, so lengths shorter than the trailer itself are covered too.
    for (int32 cut = 0; cut < int32(fresh.size()); ++cut)
        EXPECT_EQ(seal.open(fresh.data(), cut), -1) << cut;
    // This key is long enough to be usable, so the refusal comes from the key being a different
    // one.
    NMessageSeal other("another key of enough length");
    EXPECT_EQ(other.open(fresh.data(), int32(fresh.size())), -1);

    // Stamps outside the window either way.
    int64 now = NMessageSeal::now();
    struct Case
    {
        int64 stamp;
        bool opens;
    };
    // The stamps lie 1000 outside the window on either side and 1000 back within it. The same
    // moment is given to openAt, so the time the test itself takes does not matter.
    const Case cases[] = {{now - NMessageSeal::kWindow - 1000, false},
                          {now + NMessageSeal::kWindow + 1000, false},
                          {now - 1000, true}};
    for (const Case& c : cases) {
        std::string stamped;
        ASSERT_TRUE(seal.sealAt("x", 1, stamped, c.stamp));
        // The content is one byte long, so an opened seal gives 1.
        EXPECT_EQ(seal.openAt(stamped.data(), int32(stamped.size()), now) == 1, c.opens) << c.stamp - now;
    }

    NMessageSeal shortKey("too short");
    EXPECT_FALSE(shortKey.isUsable());
    EXPECT_FALSE(shortKey.seal("x", 1, sealed));
}

TEST(NMessageCodec, NumbersAndTextsTravelNothingElse)
{
    FMessage message("Ping");
    message.setInt("count", -5);
    message.setFloat("level", 0.25);
    message.setString("note", "a text");
    // A text object travels, while the nested message below is left out without making the
    // encoding fail.
    message.setObject("label", new CmString("object text"), true);
    message.setObject("other", new FMessage("inner"), true);
    std::string form;
    NMessageCodec::encode("Receiver", message, form);

    CmCString receiver;
    // The decoded message is a new object owned by the caller, so the reference takes it over.
    auto back = CmRef<FMessage>::adopt(NMessageCodec::decode(form.data(), int32(form.size()), receiver));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_STREQ(receiver.text(), "Receiver");
    EXPECT_TRUE(back->isNamed("Ping"));
    EXPECT_EQ(back->getInt("count"), -5);
    EXPECT_EQ(back->getFloat("level"), 0.25);
    EXPECT_STREQ(back->getString("note"), "a text");
    CmObject* label = back->getObject("label");
    ASSERT_NE(label, nullptr);
    // The class is checked before the cast below, which checks nothing itself.
    ASSERT_TRUE(label->isClass("CmString"));
    EXPECT_STREQ(static_cast<CmString*>(label)->getText(), "object text");
    EXPECT_FALSE(back->hasAttribute("other"));

    // Every cut, a word after the name that is not 0, and bytes left over are refused.
    for (int32 cut = 0; cut < int32(form.size()); ++cut)
        EXPECT_EQ(NMessageCodec::decode(form.data(), cut, receiver), nullptr) << cut;
    std::string nonZero = form;
    // Index 15: four bytes stand before the name, the name takes eight, and this is the last byte
    // of the four that follow.
    nonZero[4 + 8 + 3] = 1; // the word after "Receiver"
    EXPECT_EQ(NMessageCodec::decode(nonZero.data(), int32(nonZero.size()), receiver), nullptr);
    std::string longer = form + "x";
    EXPECT_EQ(NMessageCodec::decode(longer.data(), int32(longer.size()), receiver), nullptr);
    std::string unknownKind = form;
    // The byte right after a value's name tells its kind, and 9 is none that the decoder knows.
    unknownKind[form.find("count") + 5] = 9;
    EXPECT_EQ(NMessageCodec::decode(unknownKind.data(), int32(unknownKind.size()), receiver), nullptr);
}

TEST(NMessageCodec, MessagesThatDoNotFitWholeAreRefusedNotCut)
{
    const std::string longest(size_t(NMessageCodec::kMaxText), 'x');
    const std::string tooLong = longest + "y";
    struct Case
    {
        const char* what;
        std::string receiver, name, key, text;
        // Counted besides the one text value: 63 make 64 in all, which fits, and 64 make 65, which
        // does not.
        int32 extraValues;
        bool fits;
    };
    const Case cases[] = {
        {"texts at the limit", "R", longest, "k", longest, 0, true},
        {"64 values", "R", "M", "k", "t", 63, true},
        {"a value text one byte too long", "R", "M", "k", tooLong, 0, false},
        {"a value name too long", "R", "M", tooLong, "t", 0, false},
        {"a message name too long", "R", tooLong, "k", "t", 0, false},
        {"a receiver name too long", tooLong, "M", "k", "t", 0, false},
        {"65 values", "R", "M", "k", "t", 64, false},
    };
    for (const Case& c : cases) {
        FMessage message(c.name.c_str());
        message.setString(c.key.c_str(), c.text.c_str());
        for (int32 i = 0; i < c.extraValues; ++i)
            message.setInt(("n" + std::to_string(i)).c_str(), i);
        // The pointer is skipped without counting: the row with 64 values still fits although this
        // entry is a 65th.
        message.setPointer("never travels", &message);
        // Old content shows that a refusal empties the form, so that no earlier or half-written
        // message can be sent by mistake.
        std::string form = "old";
        EXPECT_EQ(NMessageCodec::encode(c.receiver.c_str(), message, form), c.fits) << c.what;
        if (!c.fits) {
            EXPECT_TRUE(form.empty()) << c.what;
            continue;
        }
        CmCString receiver;
        auto back = CmRef<FMessage>::adopt(NMessageCodec::decode(form.data(), int32(form.size()), receiver));
        ASSERT_NE(back.get(), nullptr) << c.what;
        EXPECT_EQ(std::string(back->getString(c.key.c_str())), c.text) << c.what;
        // The text and the numbers came through and the pointer did not, or the count would be one
        // higher.
        EXPECT_EQ(back->getAttributes().countEntries(), 1 + c.extraValues) << c.what;
    }
}

// A receiver that keeps copies of what reaches it.
class Collector : public CmObject
{
    CM_CLASS_UNREGISTERED(Collector, CmObject)
public:
    int32 handleMessage(FMessage& message) override
    {
        received.push_back(CmRef<FMessage>::adopt(new FMessage(message)));
        return 1;
    }
    // Filled by the thread that dispatches. The tests that read it dispatch on their own thread,
    // so it has no lock.
    std::vector<CmRef<FMessage>> received;
};

// Reads a text stored as a string object. A value that is absent or of another class gives "", so
// a comparison fails instead of crashing. The pointer belongs to the message and lasts no longer
// than it.
const char* textOf(FMessage* message, const char* name)
{
    CmObject* object = message->getObject(name);
    return object && object->isTypeOf("CmString") ? static_cast<CmString*>(object)->getText() : "";
}

class NMessengerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assert here keeps the test body from running without sockets or without a key.
        ASSERT_TRUE(winsock.started);
        ASSERT_TRUE(NMessenger::storeSharedKey(kKey.data(), int32(kKey.size())));
    }
    void TearDown() override
    {
        // The key would otherwise stay for the next test. Messages still posted are delivered now,
        // so they do not turn up there either.
        NMessenger::clearSharedKey();
        FMessenger::instance()->dispatchPosted();
    }

    // Loopback only: listens on 127.0.0.1 on ports the system picks, announces to 127.0.0.1.
    static NMessenger::Endpoints loopback(uint16 targetPort)
    {
        // With port 0 a run does not collide with another one; the ports in use are known only
        // after the start, through getPort and getPresencePort. Tests that need no second
        // messenger to hear the announcements pass 9 as the target.
        NMessenger::Endpoints where;
        where.listenAddress = inet_addr("127.0.0.1");
        where.messagePort = 0;
        where.presencePort = 0;
        where.presenceTarget = inet_addr("127.0.0.1");
        where.presenceTargetPort = targetPort;
        return where;
    }

    // Delivers posted messages until the condition holds; false, failing the test with `what`, when only
    // the hang guard ended the wait.
    [[nodiscard]] static bool dispatchUntil(const std::string& what, const std::function<bool()>& condition)
    {
        // Dispatches before it looks, so the condition sees what has just arrived. The handlers
        // therefore run on the test's own thread.
        return testwait::until(what, [&] {
            FMessenger::instance()->dispatchPosted();
            return condition();
        }, [] { FThread::sleep(5); });
    }

    // Seals the text together with its closing zero byte, the form in which the tests hand
    // announcements to a messenger. Each call makes a new seal, so the same text twice is no
    // replay.
    static std::string datagram(const std::string& text)
    {
        NMessageSeal seal(kKey);
        std::string sealed;
        seal.seal(text.c_str(), int32(text.size() + 1), sealed);
        return sealed;
    }

    // A member, so that the sockets are ready before SetUp and stay so until after TearDown.
    nettest::WinsockUser winsock;
};

TEST_F(NMessengerTest, RefusesToStartWithoutASharedKey)
{
    // Takes away the key that SetUp stored.
    NMessenger::clearSharedKey();
    NMessenger messenger;
    messenger.setEndpoints(loopback(9));
    EXPECT_FALSE(messenger.start());
    EXPECT_FALSE(messenger.isStarted());
    const char shortKey[] = "short";
    // A key that is refused is not kept either, so the start below still fails.
    EXPECT_FALSE(NMessenger::storeSharedKey(shortKey, 5));
    EXPECT_FALSE(messenger.start());
}

TEST_F(NMessengerTest, AnnouncementsBecomeOneMessagePerAllowedAddress)
{
    NMessenger messenger;
    messenger.setEndpoints(loopback(9));
    ASSERT_TRUE(messenger.start());
    Collector collector;
    messenger.addListener(&collector);
    // Only this address is allowed by name. The loopback address is accepted below without it.
    messenger.allowPeer("192.168.1.5");
    FMessenger* posted = FMessenger::instance();
    posted->cancelPosted(&messenger); // the messenger would greet the peers it hears of
    posted->dispatchPosted();
    collector.received.clear();

    const std::string marker = "pock...pock...RAVELMONT ";
    // After the marker come the program's name, its version, its port, the host and then the
    // addresses, parted by blanks. The underscore keeps a name with a blank in one piece:
    // "Synth_A" arrives as "Synth A". Three addresses are listed and one is not allowed, which
    // gives two messages and one refusal.
    std::string text = marker + "Synth_A 1.0 6991 HOSTB 127.0.0.1 192.168.1.5 10.0.0.2";
    std::string sealed = datagram(text);
    EXPECT_TRUE(messenger.receiveDatagram(sealed.data(), int32(sealed.size()), "127.0.0.1"));
    posted->cancelPosted(&messenger);
    posted->dispatchPosted();
    ASSERT_EQ(collector.received.size(), 2u); // 10.0.0.2 is not allowed
    FMessage* first = collector.received[0];
    EXPECT_TRUE(first->isNamed("kNetAvailableMessage"));
    EXPECT_STREQ(textOf(first, "kMsgRemoteIPAddr"), "127.0.0.1");
    EXPECT_STREQ(textOf(first, "kNetProgramName"), "Synth A");
    EXPECT_STREQ(textOf(first, "kNetProgramVersion"), "1.0");
    EXPECT_STREQ(textOf(first, "Sender"), "HOSTB");
    EXPECT_EQ(first->getInt("kMsgRemotePort"), 6991);
    FMessage* second = collector.received[1];
    EXPECT_STREQ(textOf(second, "kMsgRemoteIPAddr"), "192.168.1.5");
    // Only the message for the first address carries the host's name.
    EXPECT_FALSE(second->hasAttribute("Sender"));
    EXPECT_EQ(messenger.countRefused(), 1);

    // A departure, and datagrams that are ignored or refused.
    collector.received.clear();
    // Unlike the announcement's marker, the departure's is followed by the program's name without
    // a blank.
    sealed = datagram("bye byeSynth_A 1.0 6991 HOSTB 127.0.0.1");
    EXPECT_TRUE(messenger.receiveDatagram(sealed.data(), int32(sealed.size()), "127.0.0.1"));
    char ownPort[16];
    // The port is picked by the system, so the messenger's own announcement can be written only
    // after the start.
    std::snprintf(ownPort, sizeof ownPort, "%d", int(messenger.getPort()));
    struct Case
    {
        std::string text;
        const char* sender;
        bool sealed;
    };
    const Case cases[] = {
        {marker + "Synth 1.0 0 HOSTB 127.0.0.1", "127.0.0.1", true},      // port 0
        {marker + "Synth 1.0 x12 HOSTB 127.0.0.1", "127.0.0.1", true},    // no number
        {marker + "Synth 1.0 6991", "127.0.0.1", true},                   // no host
        {"hello there", "127.0.0.1", true},                               // foreign
        {marker + "Synth 1.0 6991 HOSTB 127.0.0.1", "10.1.1.1", true},    // sender not allowed
        {marker + "Synth 1.0 6991 HOSTB 127.0.0.1", "127.0.0.1", false},  // no seal
        // This messenger's own announcement, whatever the case of the host.
        {marker + "Synth 1.0 " + ownPort + " " + std::string(messenger.getHostName().text()) + " 127.0.0.1",
         "127.0.0.1", true},
    };
    for (const Case& c : cases) {
        // Sealed rows get a new seal each, so they are refused for their text or sender and not as
        // replays. The unsealed row has zero bytes after its text in place of a seal.
        std::string bytes = c.sealed ? datagram(c.text) : c.text + std::string(49, '\0');
        EXPECT_FALSE(messenger.receiveDatagram(bytes.data(), int32(bytes.size()), c.sender)) << c.text;
    }
    // A replayed announcement is refused.
    EXPECT_FALSE(messenger.receiveDatagram(sealed.data(), int32(sealed.size()), "127.0.0.1"));
    posted->cancelPosted(&messenger);
    posted->dispatchPosted();
    // Only the departure came through; none of the refused datagrams posted a message.
    ASSERT_EQ(collector.received.size(), 1u);
    EXPECT_TRUE(collector.received[0]->isNamed("kNetByeByeMessage"));
    // The collector is declared after the messenger and so is destroyed first; the messenger must
    // not keep it as a listener.
    messenger.removeListener(&collector);
    messenger.stop();
}

TEST_F(NMessengerTest, PeersAreKeptOnceAndOnlyWhenAllowed)
{
    // The list of peers works without a start or a key being used.
    NMessenger messenger;
    EXPECT_TRUE(messenger.addPeer("127.0.0.1", 7000));
    EXPECT_TRUE(messenger.addPeer("127.0.0.1", 7000));
    EXPECT_TRUE(messenger.addPeer("127.0.0.1", 7001));
    EXPECT_FALSE(messenger.addPeer("10.9.9.9", 7000));
    EXPECT_FALSE(messenger.addPeer("127.0.0.1", 0));
    // A peer is a pair of address and port. Adding the first one again succeeds but makes no
    // second entry, so ports 7000 and 7001 make two.
    EXPECT_EQ(messenger.countPeers(), 2);
    messenger.removePeer("127.0.0.1", 7000);
    EXPECT_FALSE(messenger.hasPeer("127.0.0.1", 7000));
    EXPECT_TRUE(messenger.hasPeer("127.0.0.1", 7001));
}

TEST_F(NMessengerTest, TwoMessengersFindEachOtherAndDeliverAllowedMessages)
{
    // B starts first, since A has to announce to the port that B was given. B's own announcement
    // goes elsewhere, so A learns of B only through B's greeting.
    NMessenger b;
    b.setEndpoints(loopback(9));
    ASSERT_TRUE(b.start());
    NMessenger a;
    a.setEndpoints(loopback(b.getPresencePort()));
    ASSERT_TRUE(a.start());

    // A's announcement reaches B, which greets A: each knows the other.
    ASSERT_TRUE(dispatchUntil("the peer to be known", [&] { return a.hasPeer("127.0.0.1", b.getPort()); }));
    EXPECT_TRUE(b.hasPeer("127.0.0.1", a.getPort()));

    Collector receiver;
    ASSERT_TRUE(FMessenger::instance()->registerReceiver("TestReceiver", &receiver));
    // Allows one message name for one receiver. "Pong" goes to the same receiver and is still
    // refused.
    b.allowDelivery("TestReceiver", "Ping");
    FMessage refused("Pong");
    a.sendToAll("TestReceiver", &refused);
    FMessage ping("Ping");
    ping.setInt("value", 42);
    a.sendToAll("TestReceiver", &ping);
    // Each send travels on its own connection: the two may arrive in either order.
    EXPECT_TRUE(dispatchUntil("a message received and one refused",
                              [&] { return !receiver.received.empty() && b.countRefused() > 0; }));
    // Only "Ping" was delivered.
    ASSERT_EQ(receiver.received.size(), 1u);
    FMessage* got = receiver.received[0];
    EXPECT_TRUE(got->isNamed("Ping"));
    EXPECT_EQ(got->getInt("value"), 42);
    // This value was not set by the sender; the receiving side adds it.
    EXPECT_STREQ(textOf(got, "kMsgRemoteIPAddr"), "127.0.0.1");
    EXPECT_GT(b.countRefused(), 0);

    // A peer that stops listening is dropped once a delivery to it fails.
    uint16 bPort = b.getPort();
    b.stop();
    a.sendToAll("TestReceiver", &ping);
    EXPECT_TRUE(dispatchUntil("the peer to be forgotten", [&] { return !a.hasPeer("127.0.0.1", bPort); }));
    a.stop();
    // FMessenger outlives the test, so the name has to go before the receiver on the stack does.
    FMessenger::instance()->unregisterReceiver("TestReceiver");
}

TEST_F(NMessengerTest, ConnectionsWithoutAValidFreshSealPostNothing)
{
    NMessenger messenger;
    messenger.setEndpoints(loopback(9));
    ASSERT_TRUE(messenger.start());
    Collector receiver;
    ASSERT_TRUE(FMessenger::instance()->registerReceiver("TestReceiver", &receiver));
    messenger.allowDelivery("TestReceiver", "Ping");

    FMessage ping("Ping");
    std::string form, sealed;
    ASSERT_TRUE(NMessageCodec::encode("TestReceiver", ping, form));
    NMessageSeal seal(kKey);
    ASSERT_TRUE(seal.seal(form.data(), int32(form.size()), sealed));
    // Puts the length ahead in four bytes, the highest first: 300 gives 00 00 01 2c. The length is
    // a separate argument, so that a frame can claim another length than it has.
    auto frame = [](const std::string& bytes, uint32 length) {
        std::string out;
        for (int i = 3; i >= 0; --i)
            out += char(uint8(length >> (8 * i)));
        return out + bytes;
    };
    auto send = [&](const std::string& bytes) {
        auto stream = cmNew<NStream>();
        // Limits each wait on the network, so a messenger that never answers fails the test and
        // does not hang it.
        stream->setTimeouts(testwait::kHangGuardMs, testwait::kHangGuardMs);
        ASSERT_TRUE(stream->connect("127.0.0.1", messenger.getPort(), 6));
        EXPECT_EQ(stream->write(bytes.data(), int64(bytes.size())), int64(bytes.size()));
        stream->close();
    };
    // A silent connection first: it waits on the delivery side, the listener takes the next one.
    auto silent = cmNew<NStream>();
    silent->setTimeouts(testwait::kHangGuardMs, testwait::kHangGuardMs);
    ASSERT_TRUE(silent->connect("127.0.0.1", messenger.getPort(), 6));
    // Each frame has its own connection, so this one and its replay may be handled in either
    // order. Just one of them can be accepted whichever comes first, and the counts below hold
    // both ways.
    send(frame(sealed, uint32(sealed.size())));
    send(frame(sealed, uint32(sealed.size())));                 // replayed
    std::string tampered = sealed;
    // Changes one bit of the sealed content and leaves the length as it was.
    tampered[3] = char(tampered[3] ^ 0x20);
    send(frame(tampered, uint32(tampered.size())));             // changed
    // The length claimed is one past the limit, while only the sealed ping follows it.
    send(frame(sealed, NMessenger::kMaxMessage + 1));           // too long
    EXPECT_TRUE(dispatchUntil("the three bad frames to be refused", [&] { return messenger.countRefused() >= 3; }));
    EXPECT_TRUE(dispatchUntil("the good frame to be received", [&] { return !receiver.received.empty(); }));
    // Once more, so that a second message posted late would still be counted below.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(receiver.received.size(), 1u);
    // Kept open until here, so the other frames were handled while this connection had sent
    // nothing.
    silent->close();
    messenger.stop();
    FMessenger::instance()->unregisterReceiver("TestReceiver");
}

TEST_F(NMessengerTest, AddressesAreNamedOnTheNameServer)
{
    struct Case
    {
        const char* address;
        bool named;
    } const cases[] = {
        {"127.0.0.1", true},  // the loopback's name comes from the hosts file, no server is asked
        {"not an address", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        CmCString name;
        EXPECT_EQ(NMessenger::addressToHostName(c.address, name), c.named);
        if (c.named) {
            EXPECT_FALSE(name.isEmpty());
        } else {
            // A failed lookup still fills the name, with the address text itself.
            EXPECT_STREQ(name.text(), c.address);
        }
    }
    // Old content shows that a null address empties the name and does not leave the former one.
    CmCString none("old");
    EXPECT_FALSE(NMessenger::addressToHostName(nullptr, none));
    EXPECT_TRUE(none.isEmpty());

    // The lookup answers at once; the result is posted to the receiver, the address text standing in
    // for a name that cannot be found.
    Collector receiver;
    {
        NMessenger messenger;
        // False means that the name is not known yet, not that the lookup failed: this call and
        // the next post their result later. The two calls after them lack an address or a receiver
        // and post nothing.
        EXPECT_FALSE(messenger.lookupHostName("127.0.0.1", &receiver));
        EXPECT_FALSE(messenger.lookupHostName("not an address", &receiver));
        EXPECT_FALSE(messenger.lookupHostName(nullptr, &receiver));
        EXPECT_FALSE(messenger.lookupHostName("127.0.0.1", nullptr));
        ASSERT_TRUE(dispatchUntil("two messages to be received", [&] { return receiver.received.size() >= 2; }));
        // The loopback's name differs between machines, so the expected text comes from the direct
        // lookup.
        CmCString loopbackName;
        NMessenger::addressToHostName("127.0.0.1", loopbackName);
        // Waiting for at least two and then asking for exactly two shows that the calls with a
        // null posted nothing.
        ASSERT_EQ(receiver.received.size(), 2u);
        for (FMessage* result : {receiver.received[0].get(), receiver.received[1].get()})
            EXPECT_TRUE(result->isNamed("IpToNameResult"));
        // The results come in the order in which the lookups were asked for.
        EXPECT_STREQ(receiver.received[0]->getString("IP"), "127.0.0.1");
        EXPECT_STREQ(receiver.received[0]->getString("Host"), loopbackName.text());
        EXPECT_STREQ(receiver.received[1]->getString("IP"), "not an address");
        EXPECT_STREQ(receiver.received[1]->getString("Host"), "not an address");

        // Lookups still queued when the messenger goes are cancelled and give their receiver back.
        for (int i = 0; i < 8; ++i)
            messenger.lookupHostName("not an address", &receiver);
    }
    // The receiver lies on the stack and is about to go; a higher count would mean that something
    // still holds it.
    EXPECT_EQ(receiver.getRefCount(), 1);
    // Results that are already posted are delivered while the receiver still exists.
    FMessenger::instance()->dispatchPosted();
}

TEST_F(NMessengerTest, TheTerminatorDestroysTheProcessMessenger)
{
    // The test needs a process without a messenger, so one left behind by an earlier test would
    // show here.
    ASSERT_EQ(NMessenger::instance(), nullptr);
    // With no messenger to destroy the call still reports success.
    EXPECT_TRUE(NMessenger::destroyProcessMessenger());
    NMessenger* first = new NMessenger;
    {
        NMessenger second;
        // The first messenger made stays the process's own; a later one neither takes its place
        // nor clears it when it ends.
        EXPECT_EQ(NMessenger::instance(), first);
    }
    EXPECT_EQ(NMessenger::instance(), first);
    // Deletes the first messenger, so the test must not delete it again.
    EXPECT_TRUE(NMessenger::destroyProcessMessenger());
    EXPECT_EQ(NMessenger::instance(), nullptr);
}

// Holds its delivery until the test lets it go.
class Stalling : public CmObject
{
    CM_CLASS_UNREGISTERED(Stalling, CmObject)
public:
    // Both events stay set once they are signalled, so it does not matter whether the waiting side
    // comes before or after the signal.
    Stalling() : inside(CreateEventA(nullptr, TRUE, FALSE, nullptr)), release(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Stalling()
    {
        CloseHandle(inside);
        CloseHandle(release);
    }
    int32 handleMessage(FMessage&) override
    {
        SetEvent(inside);
        // The limit ends the wait even when a failed test never sets the release.
        WaitForSingleObject(release, testwait::kHangGuardMs);
        return 1;
    }
    HANDLE inside, release;
};

TEST_F(NMessengerTest, ListenersAndTheMessengerGoWhileADeliveryRuns)
{
    // A delivery stays inside its handler, as a modal dialog would.
    Stalling stalling;
    FMessenger::instance()->post(&stalling, new FMessage("Stall"));
    // On a thread of its own, because this dispatch does not return until the handler is released.
    std::thread pass([] { FMessenger::instance()->dispatchPosted(); });
    ASSERT_TRUE(testwait::signalled(stalling.inside, "the delivery to be inside its handler"));

    std::atomic<bool> ended(false);
    Collector listener;
    // Also on its own thread: if it had to wait for the delivery, the mark would stay false and
    // the test could report it. On the test's thread it would hang before the release below is
    // reached.
    std::thread going([&] {
        NMessenger* messenger = new NMessenger;
        messenger->addListener(&listener);
        FMessenger::instance()->post(&listener, new FMessage("Announced"));
        messenger->removeListener(&listener);
        delete messenger;
        ended = true;
    });
    EXPECT_TRUE(testwait::until("removing a listener and ending the messenger while a delivery runs",
                                [&] { return ended.load(); }))
        << "removing a listener or ending the messenger waited for the delivery";
    // Must come before the joins, since the dispatching thread, and on a failure the other one
    // too, waits for it.
    SetEvent(stalling.release);
    going.join();
    pass.join();
    EXPECT_FALSE(FMessenger::instance()->hasPosted(&listener)) << "its waiting message went with it";
}

// A listener whose queue is full: connects to it get no answer until they time out.
class SilentListener
{
public:
    SilentListener()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at 0, so the system picks one and getsockname reads it back.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = inet_addr("127.0.0.1");
        int length = sizeof address;
        // When a step fails the port stays 0, which the test checks before it uses the listener.
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // Nothing ever accepts, and the queue was asked to hold one, so these connects use it up.
        // They do not block, or the later ones would wait here.
        for (int i = 0; i < 8; ++i) {
            SOCKET filler = socket(AF_INET, SOCK_STREAM, 0);
            u_long nonBlocking = 1;
            ioctlsocket(filler, FIONBIO, &nonBlocking);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers.push_back(filler);
        }
        Sleep(200); // the queue fills
    }
    ~SilentListener()
    {
        // Held until now, since closing them earlier could make room in the queue.
        for (SOCKET filler : fillers)
            closesocket(filler);
        closesocket(listener);
    }
    uint16 port = 0;

private:
    SOCKET listener;
    std::vector<SOCKET> fillers;
};

// A peer whose delivery is held in its opening until the test lets it go (or the delivery is cancelled):
// a delivery still under way however long the others take, which a time-out never ends first.
struct HeldOpening;
// The handler is made by a plain function that receives only the URL, so this is how it finds the
// events of the running test.
HeldOpening* gHeldOpening = nullptr;
// One at a time, as there is a single pointer. It must outlive the deliveries that use it, so the
// test declares it before its messengers.
struct HeldOpening
{
    HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Stays set once signalled, so an opening that comes after the release does not wait.
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HeldOpening() { gHeldOpening = this; }
    ~HeldOpening()
    {
        gHeldOpening = nullptr;
        CloseHandle(entered);
        CloseHandle(release);
    }
};

class HeldUrlHandler : public FUrlHandler
{
    CM_CLASS_UNREGISTERED(HeldUrlHandler, FUrlHandler)
public:
    explicit HeldUrlHandler(FUrl* url) : FUrlHandler(url) {}
    bool open() override
    {
        SetEvent(gHeldOpening->entered);
        WaitForSingleObject(gHeldOpening->release, testwait::kHangGuardMs);
        // The opening fails after the release as well, so this delivery never goes further.
        return false;
    }
    bool close() override { return false; }
    // Sets the same event as the test does, which lets the test find out whether the messenger
    // broke the delivery off.
    void abort() override { SetEvent(gHeldOpening->release); }
};

// Gives no handler while no test holds an opening, so the registered protocol does nothing outside
// this test.
FUrlHandler* makeHeldHandler(FUrl* url) { return gHeldOpening ? new HeldUrlHandler(url) : nullptr; }

TEST_F(NMessengerTest, ASilentPeerHoldsUpNoOtherDelivery)
{
    // Static, so a repeated run in the same process does not register the protocol twice.
    static const bool registered = registerUrlProtocol("nmtestheld", 1, &makeHeldHandler);
    ASSERT_TRUE(registered);
    HeldOpening held;
    SilentListener silent;
    ASSERT_NE(silent.port, 0);
    NMessenger b;
    b.setEndpoints(loopback(9));
    ASSERT_TRUE(b.start());
    b.allowDelivery("TestReceiver", "Ping");
    Collector receiver;
    ASSERT_TRUE(FMessenger::instance()->registerReceiver("TestReceiver", &receiver));
    NMessenger a;
    // Neither messenger announces to the other, so A's peers are just the two added below, in that
    // order.
    a.setEndpoints(loopback(9));
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(a.addPeer("127.0.0.1", silent.port)); // first in the list: its delivery starts first
    ASSERT_TRUE(a.addPeer("127.0.0.1", b.getPort()));

    // A delivery under way first, held for as long as the live peer's delivery takes.
    FMessage ping("Ping");
    a.sendTo(FUrl("nmtestheld", "127.0.0.1", 1, "", "", ""), "TestReceiver", &ping);
    // The held delivery has to be inside its opening before the others start, or the test would
    // prove nothing about waiting behind it.
    ASSERT_TRUE(testwait::signalled(held.entered, "the held delivery to be opening"));
    a.sendToAll("TestReceiver", &ping);
    EXPECT_TRUE(dispatchUntil("the message to be received", [&] { return !receiver.received.empty(); }))
        << "the live peer's delivery waited for the held one";
    // A look without waiting. The test has not set this event yet, so a signal could only come
    // from the handler's abort.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(held.release, 0)) << "the held delivery was broken off";
    // Lets the held delivery end, so that stopping the messenger does not have to break it off.
    SetEvent(held.release);
    // The silent delivery fails on its own and drops its peer.
    EXPECT_TRUE(dispatchUntil("the silent peer to be forgotten", [&] { return !a.hasPeer("127.0.0.1", silent.port); }));
    a.stop();
    b.stop();
    FMessenger::instance()->unregisterReceiver("TestReceiver");
}

TEST_F(NMessengerTest, AMessageTooLargeForTheNetworkIsRefusedAndADeliveryCanBeAborted)
{
    NMessenger messenger;
    messenger.setEndpoints(loopback(9));
    ASSERT_TRUE(messenger.start());
    messenger.allowDelivery("TestReceiver", "Ping");
    // The messenger sends to itself, which is enough for checks made on the sending side.
    FUrl peer("stmp", "127.0.0.1", messenger.getPort(), "", "", "");
    FMessage fits("Ping");
    // Exactly the longest text that a message may carry; the second message below has one
    // character more.
    fits.setString("text", std::string(size_t(NMessageCodec::kMaxText), 'a').c_str());
    messenger.sendTo(peer, "TestReceiver", &fits);
    EXPECT_EQ(messenger.countRefused(), 0);
    FMessage tooLong("Ping");
    tooLong.setString("text", std::string(size_t(NMessageCodec::kMaxText) + 1, 'a').c_str());
    messenger.sendTo(peer, "TestReceiver", &tooLong);
    // Counted without any wait, because the refusal comes from the send call itself, before
    // anything is delivered.
    EXPECT_EQ(messenger.countRefused(), 1) << "refused and said so, not cut and sent";
    messenger.stop();

    // The "stmp" handler's abort ends its connection for good: a stopping sender never hangs in it.
    nettest::LoopbackServer listening({});
    // Somebody does listen on this port, so the failed opening below cannot be blamed on an absent
    // server.
    ASSERT_TRUE(listening.isListening());
    FUrl url("stmp", "127.0.0.1", listening.port(), "", "", "");
    ASSERT_TRUE(url.attachHandler());
    FUrlHandler* handler = url.getHandler();
    ASSERT_TRUE(handler->isTypeOf("NUrlMsgHandler"));
    // Comes before the opening, so the handler has to remember it and refuse to connect later.
    handler->abort();
    EXPECT_FALSE(handler->open());
}

} // namespace
