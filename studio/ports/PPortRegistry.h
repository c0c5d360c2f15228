// The process-wide port registry: every registered port in registration order, serial numbers from 1,
// lookups by filter, serial number and port ID, change notices to port values, dependants and listeners,
// and the stored port setup: the user names and hidden state of system ports, kept per port ID in the
// settings file "Port Setup" (loaded by the pre-initializer "PPortRegistry", saved with the settings store's
// auto-savers), together with the stored port ID mappings. A port ID that no registered port has resolves,
// when asked, through the mappings, then the descriptor list, and last to an alias port that stands in for
// the missing port until the real one is registered. Main thread only.
#pragma once

#include "core/CmCString.h"
#include "core/CmListed.h"
#include "core/CmObject.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNameIndex.h"
#include "persistence/settings/FSettingsFile.h"
#include "studio/ports/PPortInterface.h"

#include <unordered_map>
#include <vector>

class FAttributes;
class PAliasPort;
class PPort;
class PPortDescriptor;
class PPortDescriptorList;
class PPortFilter;

// Hears every registry notice.
class PPortListener
{
public:
    virtual void portChanged(PPort* port, int32 code) = 0;

protected:
    ~PPortListener() {}
};

// A stored mapping: a port asked for under sourceID is the port registered under destID.
class PPortIDMapping : public CmObject
{
    CM_CLASS_UNREGISTERED (PPortIDMapping, CmObject)
public:
    PPortIDMapping() {}
    PPortIDMapping(const PPortIDMapping& other) : CmObject(other), sourceID(other.sourceID), destID(other.destID) {}
    ~PPortIDMapping() {}

    // "SourceID" and "DestID" as texts.
    bool storeAttributes(FAttributes& attributes) override;
    // True only when both members are there.
    bool restoreAttributes(FAttributes& attributes) override;

    CmCString sourceID;
    CmCString destID;
};

class PPortRegistry : public CmObject
{
    CM_CLASS_UNREGISTERED (PPortRegistry, CmObject)
public:
    enum : int32 { kPortsChanged = 100, kPortRenamed = 101, kPortVisibilityChanged = 102 };

    // The settings file and its root name.
    static const char* const kSetupFile;  // "Port Setup"
    static const char* const kSetupRoot;  // "PortSetup"

    PPortRegistry();
    ~PPortRegistry();

    // Made on first use, kept to the end of the process.
    static PPortRegistry* instance();

    // Marks the port registered, gives it a serial number when it has none; a system port takes its stored
    // settings; appends it; notifies 100; true. The caller registers a port only while it is not.
    bool addPort(PPort* port);
    // A system port stores its settings; false for a port that is not registered.
    bool removePort(PPort* port);
    int32 getPortCount() const { return ports.getCount(); }
    // Null outside 0..count-1.
    PPort* getPort(int32 index) const;
    // Null for 0 and for a number no registered port has (as given before it was registered).
    PPort* findPortBySerial(uint32 serial) const;
    // The registered port with that port ID (default case mode); with `resolve`, resolvePortID with alias
    // creation when there is none.
    PPort* findPortByID(const CmCString& id, bool resolve);
    // The first stored mapping of the ID, followed once (the destination must be registered under exactly
    // that ID); else the registered port that the first descriptor of the ID matches with the fewest
    // connections; else, when asked, a new alias for that descriptor; else null.
    PPort* resolvePortID(const CmCString& id, bool createAlias);
    // Registers a new alias for the descriptor (serial number, notice 100); the registry keeps it.
    PAliasPort* createAliasPort(PPortDescriptor* descriptor);
    // The first alias whose descriptor has that ID (default case mode), or null.
    PAliasPort* findAliasByID(const CmCString& id) const;
    // Unregisters and releases one of the registry's aliases that has no connection (notice 100); false
    // for any other port.
    bool removeAliasIfUnused(PPort* port);
    // Posts "CheckAliasPort" with the port (the message holds a reference) to the registry.
    bool postAliasCheck(PPort* port);
    int32 getAliasCount() const { return aliases.getCount(); }
    // The list that resolution consults (the registry holds a reference); null for none.
    void setDescriptors(PPortDescriptorList* list);
    PPortDescriptorList* getDescriptors() const { return descriptors; }
    // Appends every registered port the filter matches, in registration order; true when `out` then
    // holds at least one element.
    bool findPorts(const PPortFilter& filter, CmArray& out) const;
    // The port values, then deferSignal(code) to the dependants, then portChanged to every listener.
    void notify(PPort* port, int32 code);

    // Reads "Port Setup"; a missing or unreadable file changes nothing.
    void loadSetup();
    // Stores every registered system port, then writes the records with members and the mappings to
    // "Port Setup", or deletes the file when there is nothing to write (nothing to do without a file).
    // Failed when the file could not be written or deleted.
    FSettingsResult saveSetup();
    // The port's settings into the record of its port ID (made when there is none).
    void storePortSettings(PPort* port);
    // The record whose "ID" is the text, or null.
    FAttributes* findSettings(const CmCString& id) const;
    int32 getSettingsCount() const { return settings.getCount(); }
    int32 getMappingCount() const { return mappings.getCount(); }
    PPortIDMapping* getMapping(int32 index) const;

    // Hears every notice first (the port values); one receiver, null for none.
    typedef void (*ValueNotifier)(PPort* port, int32 code);
    static void setValueNotifier(ValueNotifier notifier);

    // The registry interface gives the interface part (which does no counting).
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    PPortRegistryInterface* getInterface() { return &interfacePart; }
    // "CheckAliasPort" with the object "Port": removeAliasIfUnused; handled (1) with or without a port.
    int32 handleMessage(FMessage& message) override;

    // Slots after those of CmObject.
    virtual void addListener(PPortListener* listener);
    virtual void removeListener(PPortListener* listener);

private:
    class InterfacePart : public PPortRegistryInterface
    {
    public:
        explicit InterfacePart(PPortRegistry* owner) : registry(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override { return 1; }
        uint32 CM_COMCALL release() override { return 1; }
        int32 CM_COMCALL getPortCount() override;
        PPortInterface* CM_COMCALL getPort(int32 index) override;
        PPortInterface* CM_COMCALL findPortByID(const char* id) override;
        tresult CM_COMCALL unregisterPort(FInterface* port) override;
        tresult CM_COMCALL makePortID(FStringHolderInterface* receiver, const char* deviceName, const char* portName,
                                      bool source) override;

    private:
        PPortRegistry* registry;
    };

    // Files a port just registered under its serial number / takes it out.
    void fileSerial(PPort* port);
    void unfileSerial(PPort* port);
    // Files a settings record under its "ID".
    void fileSettings(FAttributes* record);

    InterfacePart interfacePart;
    CmArray ports;
    // The registered ports by the serial number they had when registered, in registration order.
    std::unordered_map<uint32, std::vector<PPort*>> bySerial;
    std::unordered_map<const PPort*, uint32> serialFiled;
    // The settings records by their "ID", in record order.
    CmNameIndex settingsByID;
    CmArray aliases;
    CmArray mappings;
    CmArray settings;
    CmListed<PPortListener> listeners;
    PPortDescriptorList* descriptors;
};
