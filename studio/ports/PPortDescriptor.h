// What is known about a port that a connection was made to: its port ID and the properties by which a
// present port is recognised as the described one. Descriptors are plain data: the port registry reads them
// when it resolves a port ID that no registered port has, and stands in for a described port that is
// missing with an alias port.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/FInterface.h"
#include "core/containers/CmArray.h"

class FAttributes;
class PPort;

// An interface of audio channel ports; the studio library uses only its eighth operation, the role of the
// channel as a zero-terminated text.
class PAudioPortInterface : public FInterface
{
public:
    virtual void CM_COMCALL reserved4() = 0;
    virtual void CM_COMCALL reserved5() = 0;
    virtual void CM_COMCALL reserved6() = 0;
    virtual void CM_COMCALL reserved7() = 0;
    virtual const char* CM_COMCALL getChannelRole() = 0;

    static const FUID iid;

protected:
    ~PAudioPortInterface() {}
};

class PPortDescriptor : public CmObject
{
    CM_CLASS (PPortDescriptor, CmObject)
public:
    PPortDescriptor() {}
    PPortDescriptor(const PPortDescriptor& other);
    ~PPortDescriptor() {}

    // Nothing, and false, without a valid port ID; else "ID" and each of "Type", "Subtype", "SysName",
    // "UserName", "Role" that is not empty.
    bool storeAttributes(FAttributes& attributes) override;
    // False without "ID"; else the members that are there.
    bool restoreAttributes(FAttributes& attributes) override;

    // The port has the described direction, type and role, and its name, user name, system name or audio
    // channel role (tried in that order, the first one the descriptor holds decides) is the described one.
    bool matches(PPort* port) const;

    CmCString id;
    CmCString type;
    CmCString subtype;
    CmCString systemName;
    CmCString userName;
    CmCString channelRole;
};

// The descriptors that the port registry consults; it holds a reference to the list it is given.
class PPortDescriptorList : public CmObject
{
    CM_CLASS_UNREGISTERED (PPortDescriptorList, CmObject)
public:
    // An owning list.
    PPortDescriptorList();
    // Copies of the other's descriptors.
    PPortDescriptorList(const PPortDescriptorList& other);
    ~PPortDescriptorList();

    // Takes over the caller's reference.
    void add(PPortDescriptor* descriptor);
    int32 getCount() const { return descriptors.getCount(); }
    PPortDescriptor* at(int32 index) const;
    // The first descriptor with that ID (default case mode), or null.
    PPortDescriptor* findByID(const CmCString& id) const;

private:
    CmArray descriptors;
};
