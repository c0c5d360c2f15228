/*
 * Implements the test doubles that stand in for a device node with parameters, its automation and
 * the host application. The node answers parameter queries by selector from integer values it
 * owns, while the two recorders turn calls and messages into text lines that a test can compare in
 * order. The application recorder can also hand its automation object to a node that asks for one,
 * which links the two logs' subjects. It has to outlive the messages sent to it, since it installs
 * itself as receiver on construction.
 */
#include "studio/tests/support/NodeTestSupport.h"

#include <algorithm>
#include <cstring>

ParameterTestNode::ParameterTestNode(const char* name, int32 count, FNode* parent) : PDeviceNode(name, nullptr, parent)
{
    for (int32 i = 0; i < count; ++i) {
        UIntValue* value = new UIntValue(0, 127);
        value->setTag(0x401 + i);
        values.push_back(value);
    }
}

ParameterTestNode::ParameterTestNode(const ParameterTestNode& other)
    : PDeviceNode(other), flagged(other.flagged), badTagAt(other.badTagAt)
{
    // Each value is cloned, because both nodes release their own values on destruction.
    for (UIntValue* value : other.values)
        values.push_back(static_cast<UIntValue*>(value->clone()));
}

ParameterTestNode::~ParameterTestNode()
{
    for (UIntValue* value : values)
        value->release();
}

intptr_t ParameterTestNode::queryParameter(int32 selector, int32 tagOrIndex, void* arg)
{
    const int32 index = tagOrIndex - 0x401;
    const bool known = index >= 0 && index < (int32)values.size();
    switch (selector) {
    case kCountParameters:
        return (intptr_t)values.size();
    case kTagAtIndex:
        // This test comes before the range check, so a valid index can be made to answer like a
        // missing one.
        if (tagOrIndex == badTagAt)
            return -1;
        return tagOrIndex >= 0 && tagOrIndex < (int32)values.size() ? 0x401 + tagOrIndex : -1;
    case kNameOfTag:
        if (!known)
            return 0;
        lastText = "P" + std::to_string(tagOrIndex);
        // The pointer leads into lastText, so the next name or text query overwrites it; copy the
        // text to keep it.
        return reinterpret_cast<intptr_t>(lastText.c_str());
    case kTextOfTag:
        if (!known)
            return 0;
        lastText = "T" + std::to_string(values[index]->getValue());
        return reinterpret_cast<intptr_t>(lastText.c_str());
    case kValueOfTag:
        return known ? reinterpret_cast<intptr_t>(values[index]) : 0;
    case kObjectByName:
        return arg && strcmp(static_cast<const char*>(arg), "first") == 0 && !values.empty()
                   ? reinterpret_cast<intptr_t>(values[0])
                   : 0;
    case kFlagOfTag:
        return std::find(flagged.begin(), flagged.end(), tagOrIndex) != flagged.end() ? 1 : 0;
    default:
        return 0;
    }
}

bool CM_COMCALL RecordingAutomation::parameterChanged(double v, PDeviceNode* node, UValue* value)
{
    // A null value is logged as tag -1. The number has six decimals, so 0.5 reads "0.500000".
    log.push_back("changed " + name(node) + " " + std::to_string(value ? value->getTag() : -1) + " " +
                  std::to_string(v));
    return answer;
}

RecordingApplication::RecordingApplication()
{
    FHostApplication host;
    host.receiver = this;
    FHostContext::install(&host);
}

RecordingApplication::~RecordingApplication() { FHostContext::install(nullptr); }

int32 RecordingApplication::handleMessage(FMessage& message)
{
    // "SetFreezeLock" carries its node under a different key than the other messages.
    PDeviceNode* node = cmCast<PDeviceNode>(message.getObject(message.isNamed("SetFreezeLock") ? "Device" : "DeviceNode"));
    std::string entry = std::string(message.getName()) + " " + RecordingAutomation::name(node);
    if (message.isNamed("SetFreezeLock"))
        entry += " " + std::to_string(message.getInt("State"));
    // Logged before the automation is attached, so anything setAutomation() causes to be logged
    // comes after this entry.
    log.push_back(entry);
    if (message.isNamed("CreateAutomation") && attach && node)
        node->setAutomation(attach);
    return 1;
}
