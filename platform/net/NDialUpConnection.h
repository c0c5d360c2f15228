// The dial-up service: this machine's host name and IPv4 addresses for components.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/FInterface.h"

class CmArray;

class NDialUpInterface : public FInterface
{
public:
    // The caller's array receives a pointer to each address text ("%d.%d.%d.%d", in the system's order)
    // and then a null pointer; it holds kMaxLocalAddresses + 1 pointers. The host name pointer points
    // at the service's text. The texts stay valid until the next call. 0, or 1 with both outputs null
    // when Winsock did not start or the lookup failed.
    virtual tresult CM_COMCALL getLocalAddresses(const char** addresses, const char** hostName) = 0;

    static constexpr int32 kMaxLocalAddresses = 32;
    static const FUID iid;

protected:
    ~NDialUpInterface() {}
};

// The system's auto-dial entries (the first takes the flags and the owner window, the second a reserved
// word); tests install their own so that nothing dials.
struct NAutodialEntries
{
    int32(__stdcall* dial)(uint32 flags, void* ownerWindow) = nullptr;
    int32(__stdcall* hangUp)(uint32 reserved) = nullptr;
};

class NDialUpConnection : public CmObject
{
    CM_CLASS(NDialUpConnection, CmObject)
public:
    // Starts Winsock for itself.
    NDialUpConnection();
    NDialUpConnection(const NDialUpConnection&) = delete;
    NDialUpConnection& operator=(const NDialUpConnection&) = delete;
    ~NDialUpConnection();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    NDialUpInterface* getInterface() { return &part; }

    // The process-wide service, made on first use.
    static NDialUpConnection* instance();

    tresult getLocalAddresses(const char** addresses, const char** hostName);

    // Asks the system to dial its default connection, owned by the application's frame window; true
    // too when the system offers no auto-dial.
    static bool dial();
    // Hangs the auto-dialled connection up; true when the system offers no such entry.
    static bool hangUp();
    // Replaces the system's entries (copied; null: the system's, loaded on first use). Answers whether
    // entries were installed before.
    static bool setAutodialEntries(const NAutodialEntries* entries);
    // Frees the system's auto-dial module when it was loaded.
    static void releaseAutodial();
    const CmCString& getHostName() const { return hostName; }
    int32 countAddresses() const { return addressCount; }

private:
    class InterfacePart : public NDialUpInterface
    {
    public:
        explicit InterfacePart(NDialUpConnection* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        tresult CM_COMCALL getLocalAddresses(const char** addresses, const char** hostName) override;

    private:
        NDialUpConnection* owner;
    };

    bool winsockStarted;
    CmCString addresses[NDialUpInterface::kMaxLocalAddresses];
    int32 addressCount;
    CmCString hostName;
    InterfacePart part;
};
