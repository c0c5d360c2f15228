// A port: the end point through which events pass between devices of the studio. A source port gives
// events into the studio (a hardware MIDI input socket), an input port takes them (a MIDI input that hands
// them to a listener). Connections are kept on both sides; a simple port has at most one, a multi port
// several. Connections change on the main thread; events are delivered on the thread that produced them.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"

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

    // Slots after those of CmObject.
    virtual const char* getType() const { return nullptr; }
    virtual const char* getRole() const { return nullptr; }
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
    // Connects both sides; false for null, a port already connected, or a side that refuses.
    virtual bool connect(PPort* other);
    virtual bool disconnect(PPort* other);
    virtual bool disconnectAll();
    virtual int32 getConnectionCount() const;
    // Null outside 0..count-1.
    virtual PPort* getConnection(int32 index) const;
    // handleMessage on every connected port.
    virtual void sendMessage(FMessage* message);
    // receive on every connected port, on the caller's thread.
    virtual void deliver(PEvent* event);
    // False: the event is ignored.
    virtual bool receive(PEvent* event) { return false; }
    // One side of a connection.
    virtual bool addConnection(PPort* other);
    virtual bool removeConnection(PPort* other);

    bool isConnectedTo(const PPort* other) const;
    bool isFirstConnectionExclusive() const;
    bool isSource() const { return (flags & kPortIsInput) == 0; }
    bool isVisible() const { return (flags & kPortIsHidden) == 0; }
    // Exact, case-sensitive comparisons with getType and getRole; false when either side is null.
    bool isType(const char* type) const;
    bool hasRole(const char* role) const;

    CmObject* getOwner() const { return owner; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 f) { flags = f; }
    uint32 getSerial() const { return serial; }
    void setSerial(uint32 number) { serial = number; }

protected:
    CmObject* owner;
    CmLinkedList connections;
    uint32 flags;
    CmCString name;
    CmCString userName;
    uint32 serial;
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
