#include "studio/devices/PDeviceNode.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS_NOFACTORY(PDeviceNode, 0);

PDeviceNode::PDeviceNode(const char* name, const char* nodeTitle, FNode* parent)
    : FNode(name, parent), title(nodeTitle && nodeTitle[0] ? nodeTitle : name), className(name), nodeFlags(0)
{
}

PDeviceNode::PDeviceNode(const PDeviceNode& other)
    : FNode(other), title(other.title), className(other.className), nodeFlags(other.nodeFlags)
{
}

PDevice* PDeviceNode::getDevice()
{
    PDeviceNode* parent = cmCast<PDeviceNode>(getParent());
    return parent ? parent->getDevice() : nullptr;
}
