#include "studio/ports/PPortRegistry.h"

#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/CmStringHolder.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmGrowth.h"
#include "core/containers/CmNodeSteps.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/startup/FPreInitializer.h"
#include "studio/ports/PAliasPort.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortDescriptor.h"
#include "studio/ports/PPortFilter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace port_registry {
// Serial numbers: incremented before use, so the first port gets 1.
uint32 lastSerial = 0;
PPortRegistry::ValueNotifier valueNotifier = nullptr;

bool isSystemPort(const PPort* port) { return port->hasRole("system"); }

void saveSetupNow()
{
    if (PPortRegistry::instance()->saveSetup() == FSettingsResult::kFailed)
        FDefaultPool::autoSaverFailed();
}

bool preInitialize()
{
    PPortRegistry::instance()->loadSetup();
    FDefaultPool::addAutoSaver(&saveSetupNow);
    return true;
}

FPreInitializer hook(&preInitialize, "PPortRegistry", 0);

FInterface* hostInstance() { return PPortRegistry::instance()->getInterface(); }

const FHostClassRegistrar hostClass([] { registerHostClass(PPortRegistryInterface::iid.bytes(), &hostInstance); });
} // namespace port_registry

const char* const PPortRegistry::kSetupFile = "Port Setup";
const char* const PPortRegistry::kSetupRoot = "PortSetup";

bool PPortIDMapping::storeAttributes(FAttributes& attributes)
{
    return attributes.setCString("SourceID", sourceID.text(), true) &&
           attributes.setCString("DestID", destID.text(), true);
}

bool PPortIDMapping::restoreAttributes(FAttributes& attributes)
{
    if (!attributes.hasMember("SourceID") || !attributes.hasMember("DestID"))
        return false;
    return attributes.getString("SourceID", sourceID) && attributes.getString("DestID", destID);
}

CM_DEFINE_IID(PPortRegistryInterface, 0xB6C29A8E, 0x5476493E, 0xA8E99F1C, 0xB51AB756);

PPortRegistry::PPortRegistry()
    : interfacePart(this), ports(20, 20), aliases(10, 10), mappings(0, 10), settings(0, 10), descriptors(nullptr)
{
    ports.setOwnership(CmContainer::kReferOnly);
    aliases.setOwnership(CmContainer::kOwnsElements);
    mappings.setOwnership(CmContainer::kOwnsElements);
    settings.setOwnership(CmContainer::kOwnsElements);
}

PPortRegistry::~PPortRegistry()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    ports.removeAll();
    aliases.removeAll();
    if (descriptors)
        descriptors->decRef();
    mappings.removeAll();
    settingsByID.clear();
    settings.removeAll();
}

PPortRegistry* PPortRegistry::instance()
{
    static PPortRegistry* registry = new PPortRegistry();
    return registry;
}

bool PPortRegistry::addPort(PPort* port)
{
    if (!port)
        return false;
    port->setFlags(port->getFlags() | PPort::kPortIsRegistered);
    if (port->getSerial() == 0xFFFFFFFFu)
        port->setSerial(++port_registry::lastSerial);
    CmCString id;
    if (port->getPortID(id)) {
        if (PAliasPort* alias = findAliasByID(id))
            port->takeOverConnections(alias);
        if (port_registry::isSystemPort(port))
            if (FAttributes* record = findSettings(id))
                if (!port->restoreSettings(*record)) {
                    CmCString what;
                    what.format("the port \"%s\"", port->getName().text());
                    settingsFileValueRefused(kSetupFile, what.text());
                }
    }
    ports.add(port);
    fileSerial(port);
    notify(port, kPortsChanged);
    return true;
}

void PPortRegistry::fileSerial(PPort* port)
{
    bySerial[port->getSerial()].push_back(port);
    serialFiled[port] = port->getSerial();
}

void PPortRegistry::unfileSerial(PPort* port)
{
    const auto filed = serialFiled.find(port);
    if (filed == serialFiled.end())
        return;
    const auto found = bySerial.find(filed->second);
    serialFiled.erase(filed);
    if (found == bySerial.end())
        return;
    std::vector<PPort*>& holders = found->second;
    const auto at = std::find(holders.begin(), holders.end(), port);
    if (at != holders.end())
        holders.erase(at);
    if (holders.empty())
        bySerial.erase(found);
}

bool PPortRegistry::removePort(PPort* port)
{
    if (!port || !(port->getFlags() & PPort::kPortIsRegistered))
        return false;
    port->setFlags(port->getFlags() & ~PPort::kPortIsRegistered);
    const int32 index = ports.findIdentical(port);
    if (index >= 0)
        ports.removeAt(index);
    unfileSerial(port);
    if (port_registry::isSystemPort(port))
        storePortSettings(port);
    notify(port, kPortsChanged);
    return true;
}

PPort* PPortRegistry::getPort(int32 index) const
{
    if (index < 0 || index >= ports.getCount())
        return nullptr;
    return static_cast<PPort*>(ports.at(index));
}

PPort* PPortRegistry::findPortBySerial(uint32 serial) const
{
    const auto found = bySerial.find(serial);
    if (found == bySerial.end())
        return nullptr;
    cmCountElementVisits(int32(found->second.size()));
    for (PPort* port : found->second)
        if (port->getSerial() == serial)
            return port;
    return nullptr;
}

PPort* PPortRegistry::findPortByID(const CmCString& id, bool resolve)
{
    CmCString own;
    for (int32 i = 0; i < ports.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(ports.at(i));
        if (port->getPortID(own) && own == id)
            return port;
    }
    return resolve ? resolvePortID(id, true) : nullptr;
}

PPort* PPortRegistry::resolvePortID(const CmCString& id, bool createAlias)
{
    for (int32 i = 0; i < mappings.getCount(); ++i) {
        if (getMapping(i)->sourceID == id) {
            if (PPort* mapped = findPortByID(getMapping(i)->destID, false))
                return mapped;
            break;
        }
    }
    PPortDescriptor* descriptor = descriptors ? descriptors->findByID(id) : nullptr;
    if (!descriptor)
        return nullptr;
    PPort* best = nullptr;
    for (int32 i = 0; i < ports.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(ports.at(i));
        if (descriptor->matches(port) && (!best || port->getConnectionCount() < best->getConnectionCount()))
            best = port;
    }
    if (best)
        return best;
    return createAlias ? createAliasPort(descriptor) : nullptr;
}

PAliasPort* PPortRegistry::createAliasPort(PPortDescriptor* descriptor)
{
    if (!descriptor)
        return nullptr;
    PAliasPort* alias = new PAliasPort(descriptor);
    alias->setFlags(alias->getFlags() | PPort::kPortIsRegistered);
    if (alias->getSerial() == 0xFFFFFFFFu)
        alias->setSerial(++port_registry::lastSerial);
    ports.add(alias);
    fileSerial(alias);
    aliases.add(alias);
    notify(alias, kPortsChanged);
    return alias;
}

PAliasPort* PPortRegistry::findAliasByID(const CmCString& id) const
{
    for (int32 i = 0; i < aliases.getCount(); ++i) {
        PAliasPort* alias = static_cast<PAliasPort*>(aliases.at(i));
        if (alias->getDescriptor() && alias->getDescriptor()->id == id)
            return alias;
    }
    return nullptr;
}

bool PPortRegistry::removeAliasIfUnused(PPort* port)
{
    const int32 index = port ? aliases.findIdentical(port) : -1;
    if (index < 0 || port->getConnectionCount() > 0)
        return false;
    // Alive until the notice is sent, also when the registry held the last reference.
    CmRef<PPort> hold(port);
    const int32 registered = ports.findIdentical(port);
    if (registered >= 0)
        ports.removeAt(registered);
    unfileSerial(port);
    port->setFlags(port->getFlags() & ~PPort::kPortIsRegistered);
    aliases.removeAt(index);
    notify(port, kPortsChanged);
    return true;
}

bool PPortRegistry::postAliasCheck(PPort* port)
{
    FMessenger* messenger = FMessenger::instance();
    if (!port || !messenger)
        return false;
    FMessage* message = new FMessage("CheckAliasPort");
    port->incRef();
    message->setObject("Port", port, true);
    messenger->post(this, message);
    return true;
}

int32 PPortRegistry::handleMessage(FMessage& message)
{
    if (!message.isNamed("CheckAliasPort"))
        return CmObject::handleMessage(message);
    if (PPort* port = cmCast<PPort>(message.getObject("Port")))
        removeAliasIfUnused(port);
    return 1;
}

void PPortRegistry::setDescriptors(PPortDescriptorList* list)
{
    if (list)
        list->incRef();
    if (descriptors)
        descriptors->decRef();
    descriptors = list;
}

bool PPortRegistry::findPorts(const PPortFilter& filter, CmArray& out) const
{
    for (int32 i = 0; i < ports.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(ports.at(i));
        if (filter.matches(port))
            out.add(port);
    }
    return out.getCount() > 0;
}

void PPortRegistry::setValueNotifier(ValueNotifier notifier) { port_registry::valueNotifier = notifier; }

void PPortRegistry::notify(PPort* port, int32 code)
{
    // The port is held through the notice: the values and listeners it reaches may release it.
    const CmRef<PPort> portHold = CmRef<PPort>::ifStanding(port);
    if (port_registry::valueNotifier)
        port_registry::valueNotifier(port, code);
    deferSignal(code);
    // The listeners there were when it began; one that an earlier listener removed is not told.
    const CmStillListed<PPortListener> told(listeners);
    for (int32 i = 0; i < told.count(); ++i)
        if (PPortListener* listener = told.at(i); told.stands(listener))
            listener->portChanged(port, code);
}

FAttributes* PPortRegistry::findSettings(const CmCString& id) const
{
    const CmNameIndex::Entries* filed = settingsByID.find(id.text());
    if (!filed)
        return nullptr;
    CmCString stored;
    for (CmObject* object : *filed) {
        FAttributes* record = static_cast<FAttributes*>(object);
        if (record->getString("ID", stored) && stored == id)
            return record;
    }
    return nullptr;
}

void PPortRegistry::fileSettings(FAttributes* record)
{
    CmCString stored;
    if (record && record->getString("ID", stored))
        settingsByID.append(stored.text(), record);
}

PPortIDMapping* PPortRegistry::getMapping(int32 index) const
{
    return index >= 0 && index < mappings.getCount() ? static_cast<PPortIDMapping*>(mappings.at(index)) : nullptr;
}

void PPortRegistry::storePortSettings(PPort* port)
{
    CmCString id;
    if (!port || !port->getPortID(id))
        return;
    FAttributes* record = findSettings(id);
    const bool made = !record;
    if (made) {
        record = new FAttributes();
        settings.add(record);
    }
    record->removeAll();
    record->setCString("ID", id.text(), true);
    if (made)
        fileSettings(record);
    port->storeSettings(*record);
}

void PPortRegistry::loadSetup()
{
    auto root = cmNew<FAttributes>();
    if (!loadAttributesFromFile(kSetupFile, kSetupRoot, root))
        return;
    settings.removeAll();
    settingsByID.clear();
    const int32 count = root->getListCount("Settings");
    for (int32 i = 0; i < count; ++i) {
        FAttributes* record = root->getNextSubAttributes("Settings");
        if (!record)
            break;
        settings.add(record);
        fileSettings(record);
    }
    mappings.removeAll();
    const int32 mappingCount = root->getListCount("Mappings");
    for (int32 i = 0; i < mappingCount; ++i) {
        FAttributes* item = root->getNextSubAttributes("Mappings");
        if (!item)
            break;
        PPortIDMapping* mapping = new PPortIDMapping();
        if (mapping->restoreAttributes(*item)) {
            mappings.add(mapping);
        } else {
            // Left out: the file that held it is kept aside, so that the save does not drop it unseen.
            mapping->release();
            settingsFileValueRefused(kSetupFile, "a port mapping");
        }
        item->release();
    }
}

FSettingsResult PPortRegistry::saveSetup()
{
    for (int32 i = 0; i < ports.getCount(); ++i)
        if (port_registry::isSystemPort(getPort(i)))
            storePortSettings(getPort(i));
    auto root = cmNew<FAttributes>();
    for (int32 i = 0; i < settings.getCount(); ++i) {
        FAttributes* record = cmCast<FAttributes>(settings.at(i));
        if (record && record->countMembers() > 0) {
            record->incRef();
            root->addSubAttributes("Settings", record);
        }
    }
    for (int32 i = 0; i < mappings.getCount(); ++i) {
        FAttributes* item = new FAttributes();
        getMapping(i)->storeAttributes(*item);
        root->addSubAttributes("Mappings", item);
    }
    if (root->countMembers() == 0) {
        if (!settingsFileExists(kSetupFile))
            return FSettingsResult::kNothingToDo;
        return deleteSettingsFile(kSetupFile) ? FSettingsResult::kDone : FSettingsResult::kFailed;
    }
    return saveAttributesToFile(kSetupFile, kSetupRoot, root, false) ? FSettingsResult::kDone
                                                                       : FSettingsResult::kFailed;
}

tresult CM_COMCALL PPortRegistry::queryInterface(const FUIDBytes iid, void** obj)
{
    if (FUID::equal(iid, PPortRegistryInterface::iid.bytes())) {
        *obj = static_cast<PPortRegistryInterface*>(&interfacePart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

tresult CM_COMCALL PPortRegistry::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    return registry->queryInterface(iid, obj);
}

int32 CM_COMCALL PPortRegistry::InterfacePart::getPortCount() { return registry->getPortCount(); }

PPortInterface* CM_COMCALL PPortRegistry::InterfacePart::getPort(int32 index)
{
    PPort* port = registry->getPort(index);
    return port ? port->getInterface() : nullptr;
}

PPortInterface* CM_COMCALL PPortRegistry::InterfacePart::findPortByID(const char* id)
{
    PPort* port = id ? registry->findPortByID(CmCString(id), false) : nullptr;
    return port ? port->getInterface() : nullptr;
}

tresult CM_COMCALL PPortRegistry::InterfacePart::unregisterPort(FInterface* port)
{
    void* object = nullptr;
    if (!port || port->queryInterface(CmObject::iid.bytes(), &object) != kResultOk)
        return kInvalidArgument;
    PPort* own = cmCast<PPort>(static_cast<CmObject*>(object));
    if (!own)
        return kInvalidArgument;
    own->disconnectAll();
    return registry->removePort(own) ? kResultOk : kResultFalse;
}

tresult CM_COMCALL PPortRegistry::InterfacePart::makePortID(FStringHolderInterface* receiver, const char* deviceName,
                                                           const char* portName, bool source)
{
    if (!receiver)
        return kInvalidArgument;
    CmCString id;
    ::makePortID(id, deviceName, portName, source);
    receiver->setText(id.text());
    return kResultOk;
}

void PPortRegistry::addListener(PPortListener* listener)
{
    if (listener)
        listeners.add(listener);
}

void PPortRegistry::removeListener(PPortListener* listener)
{
    listeners.remove(listener);
}
