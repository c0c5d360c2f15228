// What a snapshot of a device node stores: a filter that chooses the parameters of a node and can
// supply their values, and the per-parameter state it hands back.
#pragma once

#include "core/CmObject.h"

class CmContainer;
class PDeviceNode;

// A parameter of a node: its tag and, when hasValue is set, the normalized value to store for it.
class ParameterTagState : public CmObject
{
    CM_CLASS (ParameterTagState, CmObject)
public:
    ParameterTagState() : tag(-1), value(0.0f), hasValue(false) {}
    ParameterTagState(int32 tag, float value, bool hasValue) : tag(tag), value(value), hasValue(hasValue) {}
    ParameterTagState(const ParameterTagState& other)
        : CmObject(other), tag(other.tag), value(other.value), hasValue(other.hasValue)
    {
    }
    ~ParameterTagState() {}

    int32 tag;
    float value;
    bool hasValue;
};

class PSnapshotFilter
{
public:
    // False: none of the node's parameters is stored.
    virtual bool acceptsNode(PDeviceNode* node) = 0;
    // Above 0: the states that collectTagStates adds choose the parameters.
    virtual int32 countTagStates(PDeviceNode* node) = 0;
    // Adds ParameterTagState objects (the list takes over their references).
    virtual void collectTagStates(CmContainer& list, PDeviceNode* node) = 0;

protected:
    ~PSnapshotFilter() {}
};
