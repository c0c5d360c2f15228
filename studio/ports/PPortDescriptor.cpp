#include "studio/ports/PPortDescriptor.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "studio/ports/PPort.h"

CM_REGISTER_CLASS(PPortDescriptor, 0);

CM_DEFINE_IID(PAudioPortInterface, 0x23F43234, 0x6E324B0A, 0x818AB5AB, 0x31907A5E);

namespace port_descriptor {

struct Member {
    const char* key;
    CmCString PPortDescriptor::*field;
};

// The optional members after "ID", in the order they are written.
const Member kOptional[] = {
    {"Type", &PPortDescriptor::type},         {"Subtype", &PPortDescriptor::subtype},
    {"SysName", &PPortDescriptor::systemName}, {"UserName", &PPortDescriptor::userName},
    {"Role", &PPortDescriptor::channelRole},
};

// The role that an audio channel port reports, compared with the wanted one.
bool hasChannelRole(PPort* port, const CmCString& wanted)
{
    void* found = nullptr;
    if (port->queryInterface(PAudioPortInterface::iid.bytes(), &found) != kResultOk || !found)
        return false;
    PAudioPortInterface* audio = static_cast<PAudioPortInterface*>(found);
    const char* role = audio->getChannelRole();
    const bool same = role && wanted == role;
    audio->release();
    return same;
}

} // namespace port_descriptor

PPortDescriptor::PPortDescriptor(const PPortDescriptor& other)
    : CmObject(other), id(other.id), type(other.type), subtype(other.subtype), systemName(other.systemName),
      userName(other.userName), channelRole(other.channelRole)
{
}

bool PPortDescriptor::storeAttributes(FAttributes& attributes)
{
    if (!isValidPortID(id))
        return false;
    attributes.setCString("ID", id.text(), true);
    for (const port_descriptor::Member& member : port_descriptor::kOptional)
        if ((this->*member.field).text()[0])
            attributes.setCString(member.key, (this->*member.field).text(), true);
    return true;
}

bool PPortDescriptor::restoreAttributes(FAttributes& attributes)
{
    if (!attributes.hasMember("ID"))
        return false;
    attributes.getString("ID", id);
    for (const port_descriptor::Member& member : port_descriptor::kOptional)
        if (attributes.hasMember(member.key))
            attributes.getString(member.key, this->*member.field);
    return true;
}

bool PPortDescriptor::matches(PPort* port) const
{
    if (!port || !isValidPortID(id))
        return false;
    if (port->isSource() != isSourcePortID(id))
        return false;
    if (!port->isType(type.text()))
        return false;
    if (subtype.text()[0] && !port->hasRole(subtype.text()))
        return false;
    CmCString portName;
    if (getPortIDName(id, portName) && port->getName() == portName)
        return true;
    // The first property the descriptor holds decides alone.
    if (userName.text()[0])
        return port->getUserName() == userName;
    if (systemName.text()[0])
        return port->getSystemName() == systemName;
    if (type == "audio" && channelRole.text()[0])
        return port_descriptor::hasChannelRole(port, channelRole);
    return false;
}

PPortDescriptorList::PPortDescriptorList() : descriptors(0, 10)
{
    descriptors.setOwnership(CmContainer::kOwnsElements);
}

PPortDescriptorList::PPortDescriptorList(const PPortDescriptorList& other) : CmObject(other), descriptors(0, 10)
{
    descriptors.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < other.getCount(); ++i)
        descriptors.add(other.at(i)->clone());
}

PPortDescriptorList::~PPortDescriptorList() { descriptors.removeAll(); }

void PPortDescriptorList::add(PPortDescriptor* descriptor)
{
    if (descriptor)
        descriptors.add(descriptor);
}

PPortDescriptor* PPortDescriptorList::at(int32 index) const
{
    return index >= 0 && index < descriptors.getCount() ? static_cast<PPortDescriptor*>(descriptors.at(index))
                                                        : nullptr;
}

PPortDescriptor* PPortDescriptorList::findByID(const CmCString& id) const
{
    for (int32 i = 0; i < getCount(); ++i)
        if (at(i)->id == id)
            return at(i);
    return nullptr;
}
