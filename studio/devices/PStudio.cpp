#include "studio/devices/PStudio.h"

#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "studio/devices/PDevice.h"
#include "studio/devices/PDeviceTree.h"

#include <cstdio>

namespace studio_current {
PStudio* current = nullptr;
} // namespace studio_current

PStudio::PStudio() : GModel(""), deviceTree(new PDeviceTree()), root(deviceTree->getRootNode()), flags(0)
{
    studio_current::current = this;
}

PStudio::~PStudio()
{
    removeAllDevices();
    deviceTree->release();
    if (studio_current::current == this)
        studio_current::current = nullptr;
}

PStudio* PStudio::getCurrent() { return studio_current::current; }

bool PStudio::open()
{
    if (isOpen())
        return true;
    FDefaultPool::instance()->removeDefaults("MIDIPortReassign", 0);
    for (int32 i = 0; i < countDevices(); ++i) {
        PDevice* device = getDevice(i);
        if (!device->open())
            device->setNodeFlags(device->getNodeFlags() | PDeviceNode::kOpenFailed);
    }
    for (int32 i = 0; i < countDevices(); ++i)
        getDevice(i)->onOpened();
    flags |= kOpen;
    return true;
}

bool PStudio::close()
{
    if (!isOpen())
        return true;
    for (int32 i = countDevices() - 1; i >= 0; --i) {
        PDevice* device = getDevice(i);
        if (!(device->getNodeFlags() & PDeviceNode::kOpenFailed))
            device->close();
    }
    flags &= ~kOpen;
    return true;
}

bool PStudio::addDevice(PDevice* device, uint32 deviceFlags)
{
    if (!device)
        return false;
    for (int32 i = 0; i < countDevices(); ++i) {
        PDevice* other = getDevice(i);
        if (other == device || other->getName() == device->getName().text())
            return false;
    }
    if (findDeviceByTitle(device->getTitle().text()) == device)
        return false;
    if (findDeviceByTitle(device->getTitle().text())) {
        const CmCString base(device->getTitle());
        char candidate[512];
        bool unique = false;
        for (int32 n = 2; n < 1000000000; ++n) {
            snprintf(candidate, sizeof(candidate), "%s %d", base.text(), n);
            if (!findDeviceByTitle(candidate)) {
                unique = true;
                break;
            }
        }
        if (!unique)
            return false;
        device->setTitle(candidate);
    }
    device->setNodeFlags(device->getNodeFlags() | deviceFlags);
    // The root holds a reference of its own; the studio keeps the caller's.
    device->incRef();
    if (!root->addChild(device)) {
        device->decRef();
        return false;
    }
    if (isOpen()) {
        if (device->open())
            device->onOpened();
        else
            device->setNodeFlags(device->getNodeFlags() | PDeviceNode::kOpenFailed);
    }
    deferSignal(102);
    root->deferSignal(1);
    return true;
}

bool PStudio::removeDevice(PDevice* device)
{
    if (!device || root->indexOfChild(device) < 0)
        return false;
    if (device->getNodeFlags() & PDeviceNode::kProtected)
        return false;
    if (isOpen() && !(device->getNodeFlags() & PDeviceNode::kOpenFailed))
        device->close();
    if (root->removeChild(device)) {
        device->decRef();  // the root's reference
        device->decRef();  // the studio's
    }
    deferSignal(102);
    root->deferSignal(1);
    return true;
}

bool PStudio::removeAllDevices()
{
    for (int32 i = countDevices() - 1; i >= 0; --i) {
        PDevice* device = getDevice(i);
        if (root->removeChild(device)) {
            device->decRef();
            device->decRef();
        }
    }
    return true;
}

int32 PStudio::countDevices() const { return root->countChildren(); }

PDevice* PStudio::getDevice(int32 index) const { return static_cast<PDevice*>(root->getChild(index)); }

PDevice* PStudio::findDeviceByTitle(const char* title) const
{
    for (int32 i = 0; i < countDevices(); ++i)
        if (getDevice(i)->getTitle() == (title ? title : ""))
            return getDevice(i);
    return nullptr;
}

PDevice* PStudio::findDeviceOfType(const char* className) const
{
    for (int32 i = 0; i < countDevices(); ++i)
        if (getDevice(i)->isTypeOf(className))
            return getDevice(i);
    return nullptr;
}

PDeviceNode* PStudio::getRoot() const { return root; }

PDevice* PStudio::findDevice(const char* name)
{
    PStudio* studio = getCurrent();
    if (!studio || !name)
        return nullptr;
    return cmCast<PDevice>(studio->root->findChild(name));
}

bool PStudio::setDeviceInt(const char* group, const char* key, int32 value)
{
    return FDefaultPool::instance()->setInt(group, key, value);
}

bool PStudio::getDeviceInt(const char* group, const char* key, int32& value)
{
    FDefaults* defaults = FDefaultPool::instance()->getDefaults(group, 0, false);
    return defaults && defaults->getInt(key, &value);
}
