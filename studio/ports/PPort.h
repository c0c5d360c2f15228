// A port: the end point through which events pass between devices of the studio. A source port gives
// events into the studio (a hardware MIDI input socket), an input port takes them (a MIDI input that hands
// them to a listener). Connections are kept on both sides; a simple port has at most one, a multi port
// several. Connections change on the main thread while events are delivered on the thread that produced
// them: the connection list is guarded by the port's lock, which a change holds only for the list update.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmArray.h"
#include "core/threads/FLock.h"
#include "studio/ports/PPortInterface.h"

#include <unordered_map>
#include <vector>

class FUID;
class PEvent;

class PPort : public CmObject
{
    CM_CLASS (PPort, CmObject)
public:
    enum : uint32 {
        kPortIsInput = 0x1,
        kPortIsMulti = 0x2,
        kPortIsRegistered = 0x4,
        kPortIsHidden = 0x8,
        kPortIsExclusive = 0x10,
        kPortIsDisabled = 0x20,
        kPortNoPassThrough = 0x40
    };

    PPort();
    PPort(CmObject* owner, const char* name);
    // Owner, the same partners (theirs untouched), flags, names and serial number.
    PPort(const PPort& other);
    // Forgets the connections without telling the partners: disconnect a port before it goes.
    ~PPort();

    // The port interface gives the interface part.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    PPortInterface* getInterface() { return &interfacePart; }

    // Slots after those of CmObject.
    virtual const char* getType() const { return nullptr; }
    virtual const char* getRole() const { return nullptr; }
    // "I" (source) or "O" (input), '|', the device name, '|', the port name; false (and empty) when either
    // name is empty.
    virtual bool getPortID(CmCString& out) const;
    // A persistent identifier of the port; none in the base.
    virtual bool getPortUID(FUID& /*out*/) const { return false; }
    // The owner's name when the owner is a node; false when there is none or it is empty.
    virtual bool getDeviceName(CmCString& out) const;
    virtual void setName(const char* text) { name = text; }
    virtual const CmCString& getName() const { return name; }
    virtual const CmCString& getSystemName() const { return name; }
    virtual const CmCString& getUserName() const { return userName; }
    // A changed name is stored and reported by the port registry (code 101).
    virtual void setUserName(const char* text);
    // The user name when there is one, else the system name.
    virtual void getDisplayName(CmCString& out) const;
    virtual bool activate() { return true; }
    virtual bool deactivate() { return true; }
    // False sets kPortIsDisabled, true clears it; the partners hear partnerEnabledChanged.
    virtual void setEnabled(bool enabled);
    virtual void partnerEnabledChanged(PPort* /*partner*/) {}
    // Connects both sides; false for null, a port already connected, or a side that refuses.
    virtual bool connect(PPort* other);
    virtual bool disconnect(PPort* other);
    virtual bool disconnectAll();
    virtual int32 getConnectionCount() const;
    // Null outside 0..count-1.
    virtual PPort* getConnection(int32 index) const;
    // forwardThroughDevice on every connected port.
    virtual void forwardToConnections(CmObject* source);
    // Passes the notice through the owning device to the ports on its other side; stops at a port with
    // kPortNoPassThrough.
    virtual void forwardThroughDevice(CmObject* source);
    // handleMessage on every connected port.
    virtual void sendMessage(FMessage* message);
    // receive on every connected port, on the caller's thread.
    virtual void deliver(PEvent* event);
    // False: the event is ignored.
    virtual bool receive(PEvent* /*event*/) { return false; }
    // "UserName" when it differs from the name, "Hidden" 1 when hidden.
    virtual bool storeSettings(FAttributes& attributes);
    // "UserName" (a text; empty when missing) and "Hidden" (1 hides, 0 or missing shows). A member of
    // another kind or range is refused: it leaves the record, the port keeps its own, and the answer is
    // false.
    virtual bool restoreSettings(FAttributes& attributes);
    // One side of a connection.
    virtual bool addConnection(PPort* other);
    virtual bool removeConnection(PPort* other);

    // Binary form: the name, 0, the connection count and as many pairs of empty texts; connections are not
    // restored from it.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    bool isConnectedTo(const PPort* other) const;
    // The first connected port that is registered, or null.
    PPort* getFirstRegisteredConnection() const;
    bool isFirstConnectionExclusive() const;
    // Connects this port to every partner of the other one, which loses them.
    void takeOverConnections(PPort* other);
    bool isSource() const { return (flags & kPortIsInput) == 0; }
    bool isVisible() const { return (flags & kPortIsHidden) == 0; }
    // Shows or hides the port; a change is reported by the registry (code 102).
    void setVisible(bool visible);
    // Exact, case-sensitive comparisons with getType and getRole; false when either side is null.
    bool isType(const char* type) const;
    bool hasRole(const char* role) const;

    CmObject* getOwner() const { return owner; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 f) { flags = f; }
    uint32 getSerial() const { return serial; }
    void setSerial(uint32 number) { serial = number; }

protected:
    // The partners in the order they were connected. A partner that leaves leaves a gap, closed all at once
    // when the gaps outnumber the partners; a tree of counts over the slots finds the partner at an index,
    // and each partner's slot is found by one lookup: connecting, disconnecting and reaching a partner take
    // work that grows at most with the logarithm of the partners, wherever the partner stands.
    class ConnectionList
    {
    public:
        int32 getCount() const { return live; }
        // Null outside 0..count-1.
        PPort* at(int32 index) const;
        bool contains(const PPort* port) const { return slotOf.count(port) != 0; }
        // Appends a port that is not a partner yet.
        void add(PPort* port);
        bool remove(const PPort* port);
        void removeAll();
        // Calls each partner in order; a call that changes the list makes the walk skip or repeat
        // partners, never reach a freed slot.
        template <class F> void forEach(F call) const
        {
            for (size_t i = 0; i < slots.size(); ++i)
                if (PPort* port = slots[i])
                    call(port);
        }

    private:
        void compact();

        std::vector<PPort*> slots;               // null: a partner that left
        std::vector<int32> counts;               // the tree of partner counts over the slots (from 1)
        std::unordered_map<const PPort*, int32> slotOf;
        int32 live = 0;
    };

    CmObject* owner;
    ConnectionList connections;
    uint32 flags;
    CmCString name;
    CmCString userName;
    uint32 serial;
    // Guards `connections` between their changes and the walks of deliver and sendMessage.
    mutable FLock connectionLock;

private:
    class InterfacePart : public PPortInterface
    {
    public:
        explicit InterfacePart(PPort* owner) : port(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        bool CM_COMCALL getPortID(FStringHolderInterface* receiver) override;
        bool CM_COMCALL isType(const char* type) override;
        bool CM_COMCALL hasRole(const char* role) override;
        bool CM_COMCALL isSource() override;
        const char* CM_COMCALL getName() override;
        const char* CM_COMCALL getDeviceName() override;
        const char* CM_COMCALL getDisplayName() override;
        bool CM_COMCALL setUserName(const char* text) override;
        bool CM_COMCALL isVisible() override;
        void CM_COMCALL setVisible(bool visible) override;
        bool CM_COMCALL isConnected() override;

    private:
        PPort* port;
    };

    InterfacePart interfacePart;
};

// A port that receives events.
class PInput : public PPort
{
    CM_CLASS (PInput, PPort)
public:
    PInput() { flags |= kPortIsInput; }
    PInput(CmObject* owner, const char* name) : PPort(owner, name) { flags |= kPortIsInput; }
    PInput(const PInput& other) : PPort(other) {}
    ~PInput() {}
};

// A port that gives events out.
class POutput : public PPort
{
    CM_CLASS (POutput, PPort)
public:
    POutput() {}
    POutput(CmObject* owner, const char* name) : PPort(owner, name) {}
    POutput(const POutput& other) : PPort(other) {}
    ~POutput() {}
};

// An input port that keeps several connections.
class PMultiInput : public PInput
{
    CM_CLASS (PMultiInput, PInput)
public:
    PMultiInput() { flags |= kPortIsMulti; }
    PMultiInput(CmObject* owner, const char* name) : PInput(owner, name) { flags |= kPortIsMulti; }
    PMultiInput(const PMultiInput& other) : PInput(other) {}
    ~PMultiInput() {}
};

// A source port that keeps several connections.
class PMultiOutput : public POutput
{
    CM_CLASS (PMultiOutput, POutput)
public:
    PMultiOutput() { flags |= kPortIsMulti; }
    PMultiOutput(CmObject* owner, const char* name) : POutput(owner, name) { flags |= kPortIsMulti; }
    PMultiOutput(const PMultiOutput& other) : POutput(other) {}
    ~PMultiOutput() {}
};

// Port identifiers: "I" or "O", '|', device name, '|', port name. The device part may hold '|'.
bool makePortID(CmCString& out, const char* deviceName, const char* portName, bool source);
bool isValidPortID(const CmCString& id);
bool isSourcePortID(const CmCString& id);
// Between the first and the last '|'.
bool getPortIDDevice(const CmCString& id, CmCString& out);
// Behind the last '|'.
bool getPortIDName(const CmCString& id, CmCString& out);
