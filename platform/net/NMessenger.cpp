/*
 * Finds other messengers on the local network by sealed broadcast datagrams and carries
 * application messages to and from them over stream connections. An announcement received on the
 * presence thread becomes a posted message, and handling it records the peer and answers with a
 * hallo, so both sides end up in each other's list. Outgoing messages are encoded, sealed and
 * written by one short-lived thread per delivery, while incoming connections pass from the
 * listener thread to a single reader worker that checks, decodes and posts them. Starting,
 * stopping and sending run under the state lock because the seal exists just between a successful
 * start and the following stop. Peer list, listeners and allow lists share the peer lock.
 */
#include "platform/net/NMessenger.h"

#include "core/CmApplicationTexts.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmIterator.h"
#include "core/threads/FThread.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/keys/FProtectedData.h"
#include "platform/net/JobWorker.h"
#include "platform/net/NBroadcastStream.h"
#include "platform/net/NMessageCodec.h"
#include "platform/net/NMessageSeal.h"
#include "platform/net/NServer.h"
#include "platform/net/NStream.h"
#include "platform/net/NUrlMsgHandler.h"
#include "platform/startup/FTerminator.h"
#include "platform/url/FUrl.h"

#include <winsock2.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char kSettingsGroup[] = "NMessenger";
const char kKeyName[] = "Shared Key";
const char kReceiverName[] = "kNetMessengerName";
// The trailing space belongs to the marker, so the program name starts right at offset 24. The
// length must change together with the text.
const char kMarker[] = "pock...pock...RAVELMONT ";
const int32 kMarkerLength = 24;
// No space follows this text in a datagram: the program name comes directly after its seven
// characters, as in "bye byeMy_Tool 2.1 ...".
const char kDeparture[] = "bye bye";
const int32 kDepartureLength = 7;
const uint32 kStopWait = 10000;
const uint32 kConnectionReadTimeout = 2000;
const uint32 kConnectionDeadline = 5000;

// Set by the first messenger constructed and cleared by that same one. A further messenger works
// without being the target of the network forwarder.
NMessenger* gInstance = nullptr;

bool destroyProcessMessengerHook() { return NMessenger::destroyProcessMessenger(); }
FTerminator gMessengerTerminator(&destroyProcessMessengerHook, "NMessenger");

// Installed in FMessenger as its network forwarder. Without a process messenger the call does
// nothing and the message stays local.
void forwardToNetwork(const char* receiverName, FMessage* message)
{
    if (NMessenger* messenger = gInstance)
        messenger->sendToAll(receiverName, message);
}

void underscoresForSpaces(CmCString& text, char from, char to) { text.replace(from, to); }

// Loopback addresses.
bool isLoopback(const char* address) { return address && std::strncmp(address, "127.", 4) == 0; }

// Lists the IPv4 addresses of this machine as dotted text, at most 32 of them. A failed lookup
// gives an empty list, which makeDatagram treats like a missing host name.
std::vector<std::string> localAddresses()
{
    std::vector<std::string> all;
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return all;
    hostent* entry = ::gethostbyname(name);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list)
        return all;
    for (int32 i = 0; entry->h_addr_list[i] && i < 32; ++i) {
        const uint8* b = reinterpret_cast<const uint8*>(entry->h_addr_list[i]);
        char text[20];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        all.push_back(text);
    }
    return all;
}

// Appends the value with its highest byte first, the order receiveConnection expects. A length of
// 300 becomes the bytes 0, 0, 1, 44.
void putLength(std::string& out, uint32 value)
{
    for (int i = 3; i >= 0; --i)
        out += char(uint8(value >> (8 * i)));
}

} // namespace

// ---- threads and jobs

class NMessenger::ReceiverThread : public FThread
{
public:
    explicit ReceiverThread(NMessenger* owner) : owner(owner), server(nullptr), stopping(false) {}
    ~ReceiverThread() override {}

    const char* getName() const override { return "Network Message Receiver"; }

    int32 run() override
    {
        // The guard covers creating the server and the check of the stop flag. A stop request
        // therefore either comes first and prevents listening, or finds the server and closes it.
        guard.lock();
        server = new NServer(owner->where.messagePort, 6);
        server->setBindAddress(owner->where.listenAddress);
        bool listening = !stopping && server->listen(5);
        uint16 port = listening ? server->getPort() : 0;
        if (!listening) {
            server->release();
            server = nullptr;
        }
        guard.unlock();
        owner->portLock.lock();
        // A value other than 0 must be stored even on failure, because start and the presence
        // thread wait for the port to leave 0. The value 65535 stands for "not listening".
        owner->messagePort = listening && port ? port : 65535;
        owner->portLock.unlock();
        if (!listening)
            return 0;
        while (!stopping) {
            NStream* connection = server->accept();
            if (!connection) {
                // The pause keeps a failing accept from spinning. During a stop it is skipped, and
                // the loop condition ends the thread.
                if (!stopping)
                    FThread::sleep(5);
                continue;
            }
            // A connection accepted while stopping is dropped here. Otherwise queueConnection
            // takes it over, including the duty to release it.
            if (stopping)
                connection->release();
            else
                owner->queueConnection(connection);
        }
        // The pointer is cleared under the guard so that a late requestStop doesn't close a
        // released server.
        guard.lock();
        server->release();
        server = nullptr;
        guard.unlock();
        return 0;
    }

    void requestStop()
    {
        guard.lock();
        // Setting the flag before closing matters: accept then fails with the flag already
        // visible, and the loop ends rather than trying again.
        stopping = true;
        if (server)
            server->close();
        guard.unlock();
    }

private:
    NMessenger* owner;
    FLock guard;
    NServer* server;
    volatile bool stopping;
};

class NMessenger::PresenceThread : public FThread
{
public:
    explicit PresenceThread(NMessenger* owner) : owner(owner), stream(nullptr), stopping(false), port(0) {}
    ~PresenceThread() override {}

    const char* getName() const override { return "Network Broadcast Receiver"; }

    // Opened before the thread starts, so that its port is known at once.
    bool open()
    {
        stream = new NBroadcastStream(NBroadcastStream::kReceiver);
        stream->setBindAddress(owner->where.listenAddress);
        if (!stream->open(owner->where.presencePort)) {
            stream->release();
            stream = nullptr;
            return false;
        }
        port = stream->getPort();
        return true;
    }

    int32 run() override
    {
        // The announcement carries the message port, so it has to wait until the receiver thread
        // has stored one. The stop flag is tested too, to let a stop end the wait.
        while (!stopping && owner->getPort() == 0)
            FThread::sleep(2);
        if (!stopping)
            owner->sendPresence(false);
        char buffer[kMaxDatagram + 1];
        while (!stopping) {
            int32 received = stream->receive(buffer, kMaxDatagram);
            if (received > 0 && !stopping)
                owner->receiveDatagram(buffer, received, stream->getSenderAddress().text());
        }
        // The farewell goes out after the receive loop. It still needs the seal and the message
        // port, which is why stop drops the key only after this thread has ended.
        owner->sendPresence(true);
        guard.lock();
        stream->release();
        stream = nullptr;
        guard.unlock();
        return 0;
    }

    void requestStop()
    {
        guard.lock();
        stopping = true;
        if (stream)
            stream->abort();
        guard.unlock();
    }

    // For a thread that was opened but not started. Once run has been entered, it releases the
    // stream itself.
    void discard()
    {
        if (stream)
            stream->release();
        stream = nullptr;
    }

    uint16 getPort() const { return port; }

private:
    NMessenger* owner;
    FLock guard;
    NBroadcastStream* stream;
    volatile bool stopping;
    // Written by open before the thread starts and not changed afterwards, so it is read without
    // the guard.
    uint16 port;
};

// One sealed message to one peer.
class NMessenger::SendJob : public FJob
{
public:
    SendJob(NMessenger* owner, const FUrl& url, std::string&& bytes) : owner(owner), url(url), bytes(bytes) {}

    void run(int32) override
    {
        if (cancelled)
            return;
        // The handler is attached on first use, on the sending thread. Without a handler for the
        // URL's protocol the delivery ends silently and the peer stays listed.
        if (!url.getHandler() && !url.attachHandler())
            return;
        FUrlHandler* handler = url.getHandler();
        if (!handler->open()) {
            // A delivery ended by stopping says nothing about the peer.
            if (!cancelled)
                owner->removePeer(url.getHost().text(), url.getPort());
            return;
        }
        // The frame is a four-byte length followed by the sealed bytes. The length counts the
        // seal's trailer but not itself: 300 sealed bytes give a frame of 304.
        std::string frame;
        putLength(frame, uint32(bytes.size()));
        frame += bytes;
        FStream* stream = handler->getStream();
        if (stream)
            stream->write(frame.data(), int64(frame.size()));
        handler->close();
    }
    void dispose() override { delete this; }
    // Called from the stopping thread while run may be inside open or write. The flag is set
    // first, so that an open failing because of the abort doesn't remove the peer.
    void cancel() override
    {
        cancelled = true;
        if (FUrlHandler* handler = url.getHandler())
            handler->abort();
    }

private:
    NMessenger* owner;
    FUrl url;
    std::string bytes;
    volatile bool cancelled = false;
};

// One delivery on a thread of its own ("Send Message"); the messenger deletes it once it has ended.
class NMessenger::SendThread : public FThread
{
public:
    explicit SendThread(SendJob* job) : job(job), ended(false) {}
    // The job goes with the thread object, so the object must not be deleted while run is still
    // using it. reapSenders waits for the thread before deleting.
    ~SendThread() override
    {
        if (job)
            job->dispose();
    }

    int32 run() override
    {
        job->run(0);
        // Set just before run returns, so the system thread may still live for a moment when
        // hasEnded says true. Deleting therefore still needs waitForEnd.
        ended = true;
        return 0;
    }
    const char* getName() const override { return "Send Message"; }
    void cancel() { job->cancel(); }
    bool hasEnded() const { return ended || !isStarted(); }

private:
    SendJob* job;
    volatile bool ended;
};

// One address-to-name lookup on the "Name Server" worker; holds the receiver until it is done.
class NMessenger::LookupJob : public FJob
{
public:
    LookupJob(const char* address, CmObject* receiver) : address(address), receiver(receiver) { receiver->addRef(); }

    void run(int32) override
    {
        CmCString host;
        addressToHostName(address.text(), host);
        FMessenger* messenger = FMessenger::instance();
        // Nobody but this job holds the receiver any more: nobody waits for the answer.
        if (!cancelled && messenger && receiver->getRefCount() > 1) {
            FMessage* result = new FMessage("IpToNameResult");
            result->setString("IP", address.text());
            result->setString("Host", host.text());
            messenger->post(receiver, result, false);
        }
    }
    // Gives back the reference taken in the constructor, whether or not the lookup ran.
    void dispose() override
    {
        receiver->release();
        delete this;
    }
    void cancel() override { cancelled = true; }

private:
    CmCString address;
    CmObject* receiver;
    volatile bool cancelled = false;
};

// One connection read on the delivery worker, so that a silent peer never holds up the listener.
class NMessenger::ReadJob : public FJob
{
public:
    ReadJob(NMessenger* owner, NStream* connection) : owner(owner), connection(connection) {}

    void run(int32) override
    {
        if (!cancelled)
            owner->receiveConnection(connection);
    }
    // Runs for a job that was read as well as for one that was cancelled. It balances the
    // reference and the waiting count that queueConnection handed over with the job.
    void dispose() override
    {
        connection->release();
        owner->connectionDone();
        delete this;
    }
    // Aborting the connection breaks off a read that is under way, so a stop needn't wait for the
    // peer or the read timeout.
    void cancel() override
    {
        cancelled = true;
        connection->abort();
    }

private:
    NMessenger* owner;
    NStream* connection;
    volatile bool cancelled = false;
};

// ---- the messenger

NMessenger::NMessenger()
    : receiver(nullptr), presence(nullptr), sending(false), reader(nullptr), nameServer(nullptr), timeSource(nullptr),
      programName(CmApplicationTexts::name()), programVersion(CmApplicationTexts::version()), messagePort(0),
      seal(nullptr), refused(0), waitingConnections(0)
{
    // The list owns its peer URLs but merely refers to its listeners. A listener must be removed
    // before it is destroyed.
    peers.setOwnership(CmContainer::kOwnsElements);
    listeners.setOwnership(CmContainer::kReferOnly);
    // At first the hallo message to the messenger itself is the sole delivery accepted from the
    // network. Other pairs of receiver and message name have to be added through allowDelivery.
    allowedDeliveries.insert(std::make_pair(std::string(kReceiverName), std::string("kSendHalloMsg")));
    for (const std::string& address : localAddresses())
        allowedPeers.insert(address);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->registerReceiver(kReceiverName, this);
    if (!gInstance) {
        gInstance = this;
        FMessenger::setNetworkForwarder(&forwardToNetwork);
    }
}

NMessenger::~NMessenger()
{
    // The threads hold a plain pointer to this object and use its locks and lists, so they must
    // have ended before anything else is taken down.
    stop();
    if (gInstance == this) {
        FMessenger::setNetworkForwarder(nullptr);
        gInstance = nullptr;
    }
    if (FMessenger* messenger = FMessenger::instance()) {
        if (messenger->findReceiver(kReceiverName) == this)
            messenger->unregisterReceiver(kReceiverName);
        // Messages already queued for this object would otherwise be handed to it after its
        // destruction.
        messenger->cancelPosted(this);
    }
    setTimeSource(nullptr);
    peerLock.lock();
    peers.removeAll();
    peerLock.unlock();
    if (nameServer)
        nameServer->shutdown();
}

NMessenger* NMessenger::instance() { return gInstance; }

bool NMessenger::destroyProcessMessenger()
{
    if (NMessenger* messenger = gInstance)
        messenger->destroy(1);
    return true;
}

// Stores the key in protected form and reports success only after reading it back and comparing
// the bytes. Keys shorter than 16 bytes are refused. A running messenger keeps its present seal;
// the new key is loaded by the next start.
bool NMessenger::storeSharedKey(const void* key, int32 length)
{
    if (!key || length < 16)
        return false;
    std::string stored;
    if (!protectToHex(key, length, stored))
        return false;
    FDefaults* group = FDefaultPool::instance()->getDefaults(kSettingsGroup, 0, true);
    if (!group || !group->setString(kKeyName, stored.c_str()))
        return false;
    std::string back;
    bool same = unprotectFromHex(group->getString(kKeyName), back) && back.size() == size_t(length) &&
                std::memcmp(back.data(), key, size_t(length)) == 0;
    wipeSecret(back);
    return same;
}

void NMessenger::clearSharedKey()
{
    if (FDefaults* group = FDefaultPool::instance()->getDefaults(kSettingsGroup, 0, false))
        group->remove(kKeyName);
}

// Called by start under the state lock. A missing key, one that can't be unprotected, or one the
// seal can't use makes start fail, so the messenger doesn't run without a seal.
bool NMessenger::loadKey()
{
    FDefaults* group = FDefaultPool::instance()->getDefaults(kSettingsGroup, 0, false);
    const char* stored = group ? group->getString(kKeyName) : nullptr;
    std::string key;
    if (!stored || !unprotectFromHex(stored, key))
        return false;
    seal = new NMessageSeal(key);
    wipeSecret(key);
    if (!seal->isUsable()) {
        dropKey();
        return false;
    }
    return true;
}

void NMessenger::dropKey()
{
    delete seal;
    seal = nullptr;
}

void NMessenger::setProgram(const char* name, const char* version)
{
    programName = name ? name : "";
    programVersion = version ? version : "";
}

// Brings up the worker and both threads, and returns true only when the message port listens and
// the broadcast stream is open. Calling it on a running messenger changes nothing and returns
// true.
bool NMessenger::start()
{
    stateLock.lock();
    if (receiver) {
        stateLock.unlock();
        return true;
    }
    if (!NStream::isWinsockStarted() || !loadKey()) {
        stateLock.unlock();
        return false;
    }
    NUrlMsgHandler::registerProtocol();
    portLock.lock();
    // A restart would otherwise see the port of the previous run, and the waiting loops would pass
    // before the new server listens.
    messagePort = 0;
    portLock.unlock();
    senderLock.lock();
    sending = true;
    senderLock.unlock();
    // The reader must exist before the receiver thread starts, because queueConnection refuses
    // connections while there is no reader.
    reader = new JobWorker("Network Delivery", 1);
    receiver = new ReceiverThread(this);
    presence = new PresenceThread(this);
    bool opened = presence->open();
    receiver->start(0, "FThread");
    receiver->setPriority(1);
    // The receiver tells its port once it listens (or 65535 when it cannot).
    for (uint32 waited = 0; getPort() == 0 && waited < kStopWait; waited += 2)
        FThread::sleep(2);
    uint16 port = getPort();
    bool listening = port != 0 && port != 65535;
    if (opened) {
        presence->start(0, "FThread");
        presence->setPriority(0);
    }
    // stop takes the state lock itself, so it is released before the half-started parts are
    // cleaned up.
    stateLock.unlock();
    if (!listening || !opened) {
        stop();
        return false;
    }
    return true;
}

// Takes things down in order of dependence: first the listener, so no new connections arrive, then
// presence with its farewell, then the reader, then the senders, and the key last because the
// earlier steps may still use the seal. A receiver or presence thread that doesn't end within
// 10000 ms is terminated. Without a running receiver the call does nothing.
void NMessenger::stop()
{
    stateLock.lock();
    if (!receiver) {
        stateLock.unlock();
        return;
    }
    receiver->requestStop();
    if (!receiver->waitForEnd(kStopWait))
        receiver->terminate();
    delete receiver;
    receiver = nullptr;
    if (presence->isStarted()) {
        presence->requestStop();
        if (!presence->waitForEnd(kStopWait))
            presence->terminate();
    } else {
        presence->discard();
    }
    delete presence;
    presence = nullptr;
    reader->shutdown();
    reader = nullptr;
    reapSenders(true);
    dropKey();
    stateLock.unlock();
}

uint16 NMessenger::getPresencePort()
{
    stateLock.lock();
    uint16 port = presence ? presence->getPort() : 0;
    stateLock.unlock();
    return port;
}

// Gives 0 while the receiver hasn't reported yet and 65535 when it could not listen. The separate
// lock lets threads ask while start or stop holds the state lock.
uint16 NMessenger::getPort()
{
    portLock.lock();
    uint16 port = messagePort;
    portLock.unlock();
    return port;
}

void NMessenger::refuse(const char* what, const char* address, bool outgoing)
{
    // Receiver, presence, reader and sending threads can refuse at the same time, so the count is
    // raised atomically.
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&refused));
    char text[160];
    std::snprintf(text, sizeof text, "LAN messenger: %s %s %s refused\n", what, outgoing ? "to" : "from",
                  address ? address : "?");
    OutputDebugStringA(text);
}

void NMessenger::allowPeer(const char* address)
{
    if (!address)
        return;
    peerLock.lock();
    allowedPeers.insert(address);
    peerLock.unlock();
}

// Compares the address as text, so an entry matches only in exactly the same spelling, and a host
// name isn't resolved first. Loopback addresses pass without an entry; null or empty text is
// refused.
bool NMessenger::isPeerAllowed(const char* address)
{
    if (!address || !address[0])
        return false;
    if (isLoopback(address))
        return true;
    peerLock.lock();
    bool allowed = allowedPeers.count(address) != 0;
    peerLock.unlock();
    return allowed;
}

void NMessenger::allowDelivery(const char* receiverName, const char* messageName)
{
    if (!receiverName || !messageName)
        return;
    peerLock.lock();
    allowedDeliveries.insert(std::make_pair(std::string(receiverName), std::string(messageName)));
    peerLock.unlock();
}

bool NMessenger::isDeliveryAllowed(const char* receiverName, const char* messageName)
{
    if (!receiverName || !messageName)
        return false;
    peerLock.lock();
    bool allowed = allowedDeliveries.count(std::make_pair(std::string(receiverName), std::string(messageName))) != 0;
    peerLock.unlock();
    return allowed;
}

// Returns true for a peer that is already listed as well, without adding it twice. handleMessage
// relies on this to answer repeated announcements. Port 0 and addresses not allowed give false.
bool NMessenger::addPeer(const char* address, uint16 port)
{
    if (!address || port == 0 || !isPeerAllowed(address))
        return false;
    peerLock.lock();
    bool known = false;
    for (CmLinkedListIterator it(&peers); !it.done(); it.next()) {
        FUrl* url = static_cast<FUrl*>(it.current());
        if (url->getHost() == address && url->getPort() == port)
            known = true;
    }
    // One peer is identified by address and port together, so two messengers on one machine get
    // separate entries.
    if (!known)
        peers.append(new FUrl("stmp", address, port, "", "", ""));
    peerLock.unlock();
    return true;
}

void NMessenger::removePeer(const char* address, uint16 port)
{
    if (!address)
        return;
    peerLock.lock();
    for (CmLinkedListIterator it(&peers); !it.done(); it.next()) {
        FUrl* url = static_cast<FUrl*>(it.current());
        if (url->getHost() == address && url->getPort() == port) {
            // The search ends at once because the iterator stands on the element just removed.
            peers.removeObject(url);
            break;
        }
    }
    peerLock.unlock();
}

bool NMessenger::hasPeer(const char* address, uint16 port)
{
    bool found = false;
    peerLock.lock();
    for (CmLinkedListIterator it(&peers); !it.done(); it.next()) {
        FUrl* url = static_cast<FUrl*>(it.current());
        if (url->getHost() == address && url->getPort() == port)
            found = true;
    }
    peerLock.unlock();
    return found;
}

int32 NMessenger::countPeers()
{
    peerLock.lock();
    int32 count = peers.getCount();
    peerLock.unlock();
    return count;
}

void NMessenger::addListener(CmObject* object)
{
    if (!object)
        return;
    peerLock.lock();
    if (!listeners.containsIdentical(object))
        listeners.append(object);
    peerLock.unlock();
}

void NMessenger::removeListener(CmObject* object)
{
    peerLock.lock();
    listeners.removeObject(object);
    peerLock.unlock();
    // Messages already posted for the object are withdrawn too, so the caller can destroy it
    // afterwards.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(object);
}

// Found once and then kept, with the letters a to z turned into capitals. After a failure the name
// stays empty, and the next call tries again.
const CmCString& NMessenger::getHostName()
{
    if (hostName.isEmpty()) {
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) == 0) {
            hostName = name;
            for (int32 i = 0; i < hostName.length(); ++i) {
                char c = hostName.getText()[i];
                if (c >= 'a' && c <= 'z')
                    hostName.replace(i, 1, char(c - 32), 1);
            }
        }
    }
    return hostName;
}

bool NMessenger::resolveHostName(const char* host, CmCString& address)
{
    uint32 value = 0;
    if (!host || !NStream::resolve(host, &value))
        return false;
    const uint8* b = reinterpret_cast<const uint8*>(&value);
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    address = text;
    return true;
}

bool NMessenger::addressToHostName(const char* address, CmCString& name)
{
    // The address itself is the answer when no name can be found, so the caller has something to
    // show even on false.
    name = address ? address : "";
    if (!address)
        return false;
    unsigned long value = ::inet_addr(address);
    // inet_addr reports bad text with the same value that the valid broadcast address has, so that
    // one address is told apart by its text.
    if (value == INADDR_NONE && std::strcmp(address, "255.255.255.255") != 0)
        return false;
    const hostent* entry = ::gethostbyaddr(reinterpret_cast<const char*>(&value), sizeof value, AF_INET);
    if (!entry || !entry->h_name || !entry->h_name[0])
        return false;
    name = entry->h_name;
    return true;
}

// Returns false in every case, since no name is known yet. The result comes later as an
// "IpToNameResult" message with the address and the name, and the worker is created on the first
// call.
bool NMessenger::lookupHostName(const char* address, CmObject* receiver)
{
    if (!address || !receiver)
        return false;
    nameServerLock.lock();
    if (!nameServer)
        nameServer = new JobWorker("Name Server", 0);
    nameServer->addJob(new LookupJob(address, receiver), 0);
    nameServerLock.unlock();
    return false;
}

void NMessenger::setTimeSource(NTimeSource* source)
{
    // The new source is referenced before the old one is released. Setting the same source again
    // would otherwise risk destroying it in between.
    if (source)
        source->addRef();
    NTimeSource* old = timeSource;
    timeSource = source;
    if (old)
        old->release();
}

bool NMessenger::makeDatagram(bool departure, std::string& out)
{
    if (!seal)
        return false;
    CmCString name(programName), version(programVersion);
    // A space inside a name would shift all later fields at the receiver, which turns the
    // underscores back. An underscore that was in the name from the start arrives as a space.
    underscoresForSpaces(name, ' ', '_');
    underscoresForSpaces(version, ' ', '_');
    char host[256] = {};
    bool named = ::gethostname(host, sizeof host - 1) == 0;
    std::vector<std::string> addresses;
    if (where.listenAddress != 0) {
        // A messenger that listens on one address announces only that one.
        in_addr listen;
        listen.s_addr = where.listenAddress;
        addresses.push_back(inet_ntoa(listen));
    } else if (named) {
        addresses = localAddresses();
        named = !addresses.empty();
    }
    std::string text = departure ? kDeparture : kMarker;
    char port[16];
    std::snprintf(port, sizeof port, "%d", int(getPort()));
    text += std::string(name.text()) + " " + version.text() + " " + port + " " + (named ? host : "unknown");
    // Room is kept for the seal's trailer and the closing zero byte.
    const size_t room = size_t(kMaxDatagram - NMessageSeal::kTrailerSize - 1);
    if (text.size() > room)
        return false;
    for (const std::string& address : addresses) {
        // Addresses that no longer fit are left out whole, so the receiver doesn't see half an
        // address.
        if (text.size() + 1 + address.size() > room)
            break;
        text += " " + address;
    }
    // The closing zero is sealed along with the text; receiveDatagram insists on finding it there.
    return seal->seal(text.c_str(), int32(text.size() + 1), out);
}

void NMessenger::sendPresence(bool departure)
{
    std::string datagram;
    if (!makeDatagram(departure, datagram))
        return;
    NBroadcastStream out(NBroadcastStream::kSender);
    out.setTargetAddress(where.presenceTarget);
    if (out.open(where.presenceTargetPort))
        out.send(datagram.data(), int32(datagram.size()));
}

// Takes over the message. Each listener gets its own clone and the messenger itself the original,
// which leads to handleMessage.
void NMessenger::postAnnouncement(FMessage* message)
{
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) {
        message->release();
        return;
    }
    // The targets are copied first, so the peer lock isn't held while posting.
    peerLock.lock();
    std::vector<CmObject*> targets;
    for (CmLinkedListIterator it(&listeners); !it.done(); it.next())
        targets.push_back(it.current());
    peerLock.unlock();
    for (CmObject* target : targets)
        messenger->post(target, static_cast<FMessage*>(message->clone()));
    messenger->post(this, message);
}

// Checks the sender's address, then the seal, then the form of the text, and turns each allowed
// address in it into one posted message. True means that the announcement was well formed, even if
// its addresses were refused.
bool NMessenger::receiveDatagram(const void* data, int32 length, const char* senderAddress)
{
    if (!isPeerAllowed(senderAddress)) {
        refuse("datagram of a peer not allowed", senderAddress);
        return false;
    }
    int32 body = seal && length <= kMaxDatagram ? seal->open(data, length) : -1;
    if (body < 1) {
        refuse("datagram without a valid seal", senderAddress);
        return false;
    }
    const char* text = static_cast<const char*>(data);
    // The only zero byte must be the last one. A body of 4 bytes must therefore hold 3 characters
    // and the zero, which lets the rest be handled as a C string.
    if (text[body - 1] != 0 || int32(std::strlen(text)) != body - 1) {
        refuse("malformed datagram", senderAddress);
        return false;
    }
    const char* messageName;
    const char* fields;
    if (std::strncmp(text, kMarker, kMarkerLength) == 0) {
        messageName = "kNetAvailableMessage";
        fields = text + kMarkerLength;
    } else if (std::strncmp(text, kDeparture, kDepartureLength) == 0) {
        messageName = "kNetByeByeMessage";
        fields = text + kDepartureLength;
    } else {
        return false;
    }
    std::vector<std::string> tokens;
    std::string rest(fields);
    size_t start = 0;
    // Empty fields are kept as empty tokens, so a missing version doesn't move the port into its
    // place. The last token ends at the end of the text.
    for (;;) {
        size_t space = rest.find(' ', start);
        tokens.push_back(rest.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    if (tokens.size() < 4)
        return false;
    CmCString name(tokens[0].c_str()), version(tokens[1].c_str());
    underscoresForSpaces(name, '_', ' ');
    underscoresForSpaces(version, '_', ' ');
    char* end = nullptr;
    long port = std::strtol(tokens[2].c_str(), &end, 10);
    // The whole token must be a number: "80x" stops at the x and is dropped. The empty token needs
    // its own test, because strtol leaves the end pointer on the closing zero there.
    if (tokens[2].empty() || *end != 0 || port < 1 || port > 65535)
        return false;
    // This very messenger's own announcement: the same machine and the same message port.
    const CmCString& own = getHostName();
    // Broadcasts come back to their sender. Host and port are both compared, so a second messenger
    // on this machine with another port is still heard.
    if (!own.isEmpty() && own.compare(tokens[3].c_str(), kCaseInsensitive) == 0 && uint16(port) == getPort())
        return false;
    std::string address;
    CmCString resolved;
    // The first listed address is preferred, then the address found for the host name, and last
    // the one the datagram came from.
    if (tokens.size() > 4)
        address = tokens[4];
    else if (resolveHostName(tokens[3].c_str(), resolved))
        address = resolved.text();
    else
        address = senderAddress;

    // The first message names the address; every further address token gives one more.
    std::vector<std::string> addresses(1, address);
    for (size_t i = 4; i < tokens.size(); ++i)
        if (tokens[i] != address)
            addresses.push_back(tokens[i]);
    for (size_t i = 0; i < addresses.size(); ++i) {
        // An allowed sender may name other addresses, so each one is checked by itself. A refused
        // one doesn't stop the rest.
        if (!isPeerAllowed(addresses[i].c_str())) {
            refuse("announced address not allowed", addresses[i].c_str());
            continue;
        }
        FMessage* message = new FMessage(messageName);
        message->setObject("kNetProgramName", new CmString(name.text()), true);
        message->setObject("kNetProgramVersion", new CmString(version.text()), true);
        message->setInt("kMsgRemotePort", port);
        // Only the first message carries the host name, so a listener can tell a new sender from a
        // further address of the same one.
        if (i == 0)
            message->setObject("Sender", new CmString(tokens[3].c_str()), true);
        message->setObject("kMsgRemoteIPAddr", new CmString(addresses[i].c_str()), true);
        postAnnouncement(message);
    }
    return true;
}

// Runs on the receiver thread and takes over the connection: it is either released here or handed
// to a ReadJob. No data is read here, so a slow peer can't hold up accept.
void NMessenger::queueConnection(NStream* connection)
{
    const char* address = connection->getPeerAddress().text();
    if (!isPeerAllowed(address)) {
        refuse("connection of a peer not allowed", address);
        connection->release();
        return;
    }
    // Counting first and testing the result keeps the limit exact while the reader lowers the
    // count on its own thread. The count includes the connection being read, and a refusal takes
    // its own step back.
    if (InterlockedIncrement(reinterpret_cast<volatile LONG*>(&waitingConnections)) > kMaxWaitingConnections ||
        !reader) {
        InterlockedDecrement(reinterpret_cast<volatile LONG*>(&waitingConnections));
        refuse("connection beyond the waiting limit", address);
        connection->release();
        return;
    }
    reader->addJob(new ReadJob(this, connection), 0);
}

void NMessenger::connectionDone() { InterlockedDecrement(reinterpret_cast<volatile LONG*>(&waitingConnections)); }

// Reads one framed message and lets it through the size, seal, decoding and delivery checks in
// that order before posting it. The caller keeps the connection.
bool NMessenger::receiveConnection(NStream* connection)
{
    const char* address = connection->getPeerAddress().text();
    connection->setTimeouts(0, kConnectionReadTimeout);
    // The read timeout limits a single wait, the deadline the whole connection. A peer that sends
    // a byte now and then would otherwise occupy the only reader for long.
    connection->setDeadline(GetTickCount() + kConnectionDeadline);
    int64 receivedAt = 0;
    // The time is taken before reading, so it doesn't include the transfer. Zero means "no time
    // known", and no receive time is then attached.
    if (timeSource && !timeSource->getTime(receivedAt))
        receivedAt = 0;
    uint8 head[4];
    if (connection->read(head, 4) != 4) {
        refuse("connection without a message", address);
        return false;
    }
    uint32 length = uint32(head[0]) << 24 | uint32(head[1]) << 16 | uint32(head[2]) << 8 | head[3];
    // The length comes from the peer and is checked before memory is allocated for it. It must
    // exceed the trailer, leaving at least one byte of content.
    if (length <= uint32(NMessageSeal::kTrailerSize) || length > uint32(kMaxMessage)) {
        refuse("message of a refused size", address);
        return false;
    }
    std::string bytes(length, '\0');
    if (connection->read(&bytes[0], length) != int64(length)) {
        refuse("message cut short", address);
        return false;
    }
    int32 body = seal ? seal->open(bytes.data(), int32(length)) : -1;
    if (body < 1) {
        refuse("message without a valid seal", address);
        return false;
    }
    CmCString receiverName;
    auto message = CmRef<FMessage>::adopt(NMessageCodec::decode(bytes.data(), body, receiverName));
    if (!message) {
        refuse("malformed message", address);
        return false;
    }
    if (!isDeliveryAllowed(receiverName.text(), message->getName())) {
        refuse("message for a receiver not allowed", address);
        return false;
    }
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return false;
    // Address and port are taken from the connection, not from what the message says. The port is
    // the peer's end of this connection rather than its listening port, which is why a hallo
    // brings its own "msgPort".
    message->setObject("kMsgRemoteIPAddr", new CmString(address), true);
    message->setInt("kMsgRemotePort", connection->getPeerPort());
    if (receivedAt != 0)
        message->setInt("iTcK", receivedAt);
    // The messenger's own messages go to the messenger that received them.
    if (receiverName == kReceiverName)
        messenger->post(this, message.detach());
    else
        messenger->postToReceiver(receiverName.text(), message.detach());
    return true;
}

// Must be called with the state lock held, as sendTo and sendToAll do, so that stop can't drop the
// seal meanwhile. True means that a sending thread was started, not that the message arrived; a
// peer that can't be reached is removed later by the job.
bool NMessenger::deliver(const FUrl& url, const char* receiverName, FMessage* message)
{
    if (!message || !receiverName || !seal || !sending || !isPeerAllowed(url.getHost().text()))
        return false;
    // The send time is written into a copy, so the caller's message stays unchanged and may be
    // freed as soon as this returns.
    auto copy = CmRef<FMessage>::adopt(new FMessage(*message));
    int64 sentAt = 0;
    if (timeSource && timeSource->getTime(sentAt))
        copy->setInt("oTcK", sentAt);
    std::string form, sealed;
    if (!NMessageCodec::encode(receiverName, *copy, form) ||
        form.size() + size_t(NMessageSeal::kTrailerSize) > size_t(kMaxMessage)) {
        refuse("message too large for the network form", url.getHost().text(), true);
        return false;
    }
    if (!seal->seal(form.data(), int32(form.size()), sealed))
        return false;
    // Finished threads are collected on each delivery, which keeps the list from growing between
    // starts and stops.
    reapSenders(false);
    SendThread* thread = new SendThread(new SendJob(this, url, std::move(sealed)));
    senderLock.lock();
    // The thread is listed before it starts. The lock is held until the start is decided, so on
    // failure the last element is still this one.
    senders.push_back(thread);
    bool started = thread->start(0, "Important Message");
    if (started)
        thread->setPriority(1);
    else
        senders.pop_back();
    senderLock.unlock();
    if (!started)
        delete thread;
    return started;
}

// Deletes sending threads: the ended ones during normal work, all of them when stopping. They are
// moved out of the list under the lock and waited for outside it.
void NMessenger::reapSenders(bool stopAll)
{
    std::vector<SendThread*> done;
    senderLock.lock();
    if (stopAll) {
        sending = false;
        done.swap(senders);
    } else {
        for (size_t i = 0; i < senders.size();) {
            if (senders[i]->hasEnded()) {
                done.push_back(senders[i]);
                senders.erase(senders.begin() + long(i));
            } else {
                ++i;
            }
        }
    }
    senderLock.unlock();
    // All are cancelled before the first wait, so they wind down side by side instead of one after
    // another.
    for (SendThread* thread : done)
        if (stopAll)
            thread->cancel();
    for (SendThread* thread : done) {
        // When stopping, each thread gets up to 1000 ms before it is terminated. Otherwise the
        // wait has no limit, but it is short because run has already finished its job.
        if (!thread->waitForEnd(stopAll ? 1000 : 0xFFFFFFFFu))
            thread->terminate();
        delete thread;
    }
}

void NMessenger::sendToAll(const char* receiverName, FMessage* message)
{
    stateLock.lock();
    peerLock.lock();
    // The references keep the URLs alive if a failed delivery removes a peer meanwhile. The peer
    // lock must be free again before deliver, which takes it to check the address.
    std::vector<CmRef<FUrl>> targets;
    for (CmLinkedListIterator it(&peers); !it.done(); it.next())
        targets.push_back(static_cast<FUrl*>(it.current()));
    peerLock.unlock();
    for (const CmRef<FUrl>& url : targets)
        deliver(*url, receiverName, message);
    stateLock.unlock();
}

void NMessenger::sendTo(const FUrl& url, const char* receiverName, FMessage* message)
{
    stateLock.lock();
    deliver(url, receiverName, message);
    stateLock.unlock();
}

// Keeps the peer list up to date from announcements, hallos and farewells. Returns 1 for these
// three and 0 for any other message.
int32 NMessenger::handleMessage(FMessage& message)
{
    CmObject* addressObject = message.getObject("kMsgRemoteIPAddr");
    const char* address =
        addressObject && addressObject->isTypeOf("CmString") ? static_cast<CmString*>(addressObject)->getText() : nullptr;
    if (message.isNamed("kNetAvailableMessage")) {
        uint16 port = uint16(message.getInt("kMsgRemotePort"));
        if (address && addPeer(address, port)) {
            // The hallo tells the announcing peer this messenger's listening port, so that it can
            // list this side too. It may live on the stack because deliver copies and encodes it
            // before returning.
            FMessage hallo("kSendHalloMsg");
            hallo.setInt("msgPort", getPort());
            FUrl url("stmp", address, port, "", "", "");
            sendTo(url, kReceiverName, &hallo);
        }
        return 1;
    }
    if (message.isNamed("kSendHalloMsg")) {
        int64 port = message.getInt("msgPort");
        // The value 65535 is left out because getPort uses it for a messenger that isn't
        // listening.
        if (address && port > 0 && port < 65535)
            addPeer(address, uint16(port));
        return 1;
    }
    if (message.isNamed("kNetByeByeMessage")) {
        if (address)
            removePeer(address, uint16(message.getInt("kMsgRemotePort")));
        return 1;
    }
    return 0;
}
