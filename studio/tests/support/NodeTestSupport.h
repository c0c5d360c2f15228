// Device nodes for tests: a node with integer parameters, an automation object that records what it
// hears, and an application object that records the messages nodes send it.
#pragma once

#include "core/FMessage.h"
#include "platform/components/FHostContext.h"
#include "studio/devices/PDeviceNode.h"
#include "ui/controls/values/UIntValue.h"

#include <string>
#include <vector>

// Counts the change notices (code 1) it hears as a dependant or as a value's target.
struct ChangeCounter : CmObject
{
    int32 changes = 0;
    void update(CmObject*, int32 code) override { changes += code == 1 ? 1 : 0; }
};

// Parameters with tags from 0x401 on, each an integer value 0..127 named "P<tag>" with the display text
// "T<value>"; parameters whose tag is in `flagged` answer the per-parameter flag.
class ParameterTestNode : public PDeviceNode
{
    CM_CLASS_UNREGISTERED (ParameterTestNode, PDeviceNode)
public:
    ParameterTestNode(const char* name, int32 count, FNode* parent = nullptr);
    ParameterTestNode(const ParameterTestNode& other);
    ~ParameterTestNode();

    intptr_t queryParameter(int32 selector, int32 tagOrIndex, void* arg) override;
    UIntValue* parameter(int32 index) const { return values[index]; }

    std::vector<int32> flagged;
    int32 badTagAt = -1; // an index whose tag answers -1
    std::string lastText;

private:
    std::vector<UIntValue*> values;
};

class RecordingAutomation : public PDeviceAutomation
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return ++references; }
    uint32 CM_COMCALL release() override { return --references; }
    tresult CM_COMCALL reservedAutomationA() override { return kResultOk; }
    tresult CM_COMCALL reservedAutomationB() override { return kResultOk; }
    bool CM_COMCALL parameterChanged(double v, PDeviceNode* node, UValue* value) override;
    tresult CM_COMCALL reservedAutomationC() override { return kResultOk; }
    void CM_COMCALL nodeRemoved(PDeviceNode* node) override { log.push_back("removed " + name(node)); }
    void CM_COMCALL nodeAdded(PDeviceNode* node) override { log.push_back("added " + name(node)); }
    void CM_COMCALL writeEnabledChanged(bool on) override { log.push_back(on ? "write on" : "write off"); }
    void CM_COMCALL readEnabledChanged(bool on) override { log.push_back(on ? "read on" : "read off"); }

    static std::string name(PDeviceNode* node) { return node ? node->getName().text() : "null"; }

    uint32 references = 1;
    bool answer = true;
    std::vector<std::string> log;
};

// Installed as the application of the host context while it lives.
class RecordingApplication : public CmObject
{
    CM_CLASS_UNREGISTERED (RecordingApplication, CmObject)
public:
    RecordingApplication();
    ~RecordingApplication();

    int32 handleMessage(FMessage& message) override;

    std::vector<std::string> log;
    RecordingAutomation* attach = nullptr; // attached to the node of "CreateAutomation" when set
};
