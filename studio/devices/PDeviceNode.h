// An element of the studio's device tree: a named tree node with a display title, a class name and node
// flags that the studio sets and reads on its devices.
#pragma once

#include "persistence/objects/FNode.h"

class PDevice;

class PDeviceNode : public FNode
{
    CM_CLASS (PDeviceNode, FNode)
public:
    enum : uint32 {
        kProtected = 0x80,       // the studio does not remove the device
        kOpenFailed = 0x400      // opening failed; not closed later
    };

    PDeviceNode() : PDeviceNode(nullptr, nullptr, nullptr) {}
    // Without a title the node shows its name.
    PDeviceNode(const char* name, const char* title, FNode* parent);
    PDeviceNode(const PDeviceNode& other);
    ~PDeviceNode() {}

    // Slots after those of FNode.
    // The parent's device; a device answers itself.
    virtual PDevice* getDevice();
    virtual void setTitle(const char* text) { title = text; }
    virtual const CmCString& getTitle() const { return title; }
    // Called by the studio once every device was opened.
    virtual void onOpened() {}

    const CmCString& getNodeClassName() const { return className; }
    uint32 getNodeFlags() const { return nodeFlags; }
    void setNodeFlags(uint32 f) { nodeFlags = f; }

protected:
    CmCString title;
    CmCString className;
    uint32 nodeFlags;
};
