// The LAN messenger: programs built on the framework announce themselves with presence datagrams, keep
// the peers they hear of as "stmp" URLs and deliver named messages to receivers in those peers over TCP.
//
// Every datagram and message is sealed with the shared key of the settings ("NMessenger" / "Shared
// Key", kept protected): a peer without the key is not heard, and a seal seen before or stamped outside
// the time window is refused. Only peers on the allow-list (this machine unless more are added) are
// heard or called, and only allowed pairs of receiver and message name are delivered. What is refused
// is counted and logged, never posted.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "core/threads/FLock.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

class FMessage;
class FUrl;
class JobWorker;
class NMessageSeal;
class NStream;

// A clock for message stamps.
class NTimeSource : public CmObject
{
    CM_CLASS_UNREGISTERED(NTimeSource, CmObject)
public:
    // True when it has a time.
    virtual bool getTime(int64& time) = 0;
};

class NMessenger : public CmObject
{
    CM_CLASS_UNREGISTERED(NMessenger, CmObject)
public:
    static const uint16 kMessagePort = 6991;
    static const uint16 kPresencePort = 6990;
    // Bytes of a datagram, seal included.
    static const int32 kMaxDatagram = 1024;
    // Bytes of a message, seal included.
    static const int32 kMaxMessage = 65536;
    // Connections waiting to be read; more are closed unread.
    static const int32 kMaxWaitingConnections = 16;

    // Where the messenger listens and announces. Addresses in network order; 0 for any address. The
    // announcement goes to the limited broadcast address unless another target is set.
    struct Endpoints
    {
        uint32 listenAddress = 0;
        uint16 messagePort = kMessagePort;
        uint16 presencePort = kPresencePort;
        uint32 presenceTarget = 0xFFFFFFFFu;
        uint16 presenceTargetPort = kPresencePort;
    };

    // Registers under "kNetMessengerName"; the first messenger becomes the process-wide one and takes the
    // messages that senders ask to go to the network.
    NMessenger();
    NMessenger(const NMessenger&) = delete;
    NMessenger& operator=(const NMessenger&) = delete;
    ~NMessenger();

    static NMessenger* instance();

    // The shared key in the settings, protected; at least 16 bytes. Clearing it stops later starts.
    [[nodiscard]] static bool storeSharedKey(const void* key, int32 length);
    static void clearSharedKey();

    void setEndpoints(const Endpoints& endpoints) { where = endpoints; }
    const Endpoints& getEndpoints() const { return where; }
    // The program named in the announcement.
    void setProgram(const char* name, const char* version);

    // Listens and announces; false without a shared key or when listening fails. True when started.
    bool start();
    // Sends the departure datagram and ends the threads; waiting messages are dropped.
    void stop();
    bool isStarted() const { return receiver != nullptr; }

    // Queued for delivery to every peer; the caller keeps the message. A message that does not fit the
    // network form whole (see NMessageCodec) is refused: counted and logged, never cut and sent.
    void sendToAll(const char* receiverName, FMessage* message);
    void sendTo(const FUrl& url, const char* receiverName, FMessage* message);

    // Peers on the allow-list only; one entry per address and port.
    bool addPeer(const char* address, uint16 port);
    void removePeer(const char* address, uint16 port);
    bool hasPeer(const char* address, uint16 port);
    int32 countPeers();

    // The listening port: 0 while not known, 65535 when listening failed.
    uint16 getPort();
    // The port that announcements are heard on while started; 0 otherwise.
    uint16 getPresencePort();

    // Objects that get a copy of every announcement (besides the messenger itself).
    void addListener(CmObject* object);
    void removeListener(CmObject* object);

    // The machine's name in capitals.
    const CmCString& getHostName();
    static bool resolveHostName(const char* host, CmCString& address);
    // The name of a dotted address; on failure the address text itself and false.
    static bool addressToHostName(const char* address, CmCString& name);
    // Looks the address's name up on the "Name Server" worker and posts "IpToNameResult" ("IP", "Host")
    // to the receiver, unless only the lookup still holds it. Answers false at once.
    bool lookupHostName(const char* address, CmObject* receiver);
    // The terminator "NMessenger": destroys the process-wide messenger at exit.
    static bool destroyProcessMessenger();

    void setTimeSource(NTimeSource* source);
    NTimeSource* getTimeSource() const { return timeSource; }

    // Dotted addresses that may be heard and called besides this machine's own.
    void allowPeer(const char* address);
    bool isPeerAllowed(const char* address);
    // A message of that name may be delivered to the receiver of that name.
    void allowDelivery(const char* receiverName, const char* messageName);
    bool isDeliveryAllowed(const char* receiverName, const char* messageName);
    // Datagrams, connections and messages refused so far, outgoing ones included.
    int32 countRefused() const { return refused; }

    // "kNetAvailableMessage", "kSendHalloMsg" and "kNetByeByeMessage" (1); others 0.
    int32 handleMessage(FMessage& message) override;

    // One datagram as it came from the sender's address; false when it was refused or ignored.
    bool receiveDatagram(const void* data, int32 length, const char* senderAddress);
    // Reads one sealed message from a connection and posts it; false when refused.
    bool receiveConnection(NStream* connection);
    // The announcement (or the departure) as sealed bytes.
    bool makeDatagram(bool departure, std::string& out);

private:
    class ReceiverThread;
    class PresenceThread;
    class SendJob;
    class SendThread;
    class ReadJob;
    class LookupJob;

    // Counts and logs what was refused, from a peer or (outgoing) to it.
    void refuse(const char* what, const char* address, bool outgoing = false);
    void postAnnouncement(FMessage* message);
    void sendPresence(bool departure);
    bool deliver(const FUrl& url, const char* receiverName, FMessage* message);
    [[nodiscard]] bool loadKey();
    void dropKey();
    void queueConnection(NStream* connection);
    void connectionDone();
    // Deletes the sender threads that have ended; with stopAll, asks the others to cancel and ends them too.
    void reapSenders(bool stopAll);

    CmLinkedList peers;
    FLock peerLock;
    FLock portLock;
    FLock stateLock;
    ReceiverThread* receiver;
    PresenceThread* presence;
    // One short-lived thread per delivery, so that a silent peer holds up no other delivery.
    std::vector<SendThread*> senders;
    FLock senderLock;
    bool sending;
    JobWorker* reader;
    JobWorker* nameServer;
    FLock nameServerLock;
    NTimeSource* timeSource;
    CmCString hostName;
    CmCString programName;
    CmCString programVersion;
    uint16 messagePort;
    Endpoints where;
    NMessageSeal* seal;
    std::set<std::string> allowedPeers;
    std::set<std::pair<std::string, std::string>> allowedDeliveries;
    CmLinkedList listeners;
    volatile int32 refused;
    volatile int32 waitingConnections;
};
