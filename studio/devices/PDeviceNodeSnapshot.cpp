// Snapshots of a node's parameters and, recursively, of its children's, in an attribute set: the lists
// "Parameter Tags" and "Parameter Values" (normalized), and per child a set in "SubSnapshots" named by
// "SubNodeName", "SubNodeIndex" and "SubNodeClass".
#include "core/CmClassRecord.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttributes.h"
#include "studio/devices/PDeviceNode.h"
#include "studio/devices/PSnapshotFilter.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"

#include <optional>

CM_REGISTER_CLASS(ParameterTagState, 0);

namespace node_snapshot {

bool appendParameter(FAttributes& snapshot, int32 tag, double value)
{
    return snapshot.addToIntList("Parameter Tags", tag) && snapshot.addToFloatList("Parameter Values", value);
}

// The filter's parameters; false when an append failed.
bool storeFiltered(PDeviceNode* node, FAttributes& snapshot, PSnapshotFilter* filter, bool& written)
{
    CmLinkedList* list = new CmLinkedList();
    list->setOwnership(CmContainer::kOwnsElements);
    filter->collectTagStates(*list, node);
    bool stored = true;
    for (CmLinkedListIterator it(list); stored && !it.done();) {
        ParameterTagState* state = cmCast<ParameterTagState>(it.next());
        if (!state)
            continue;
        double value = state->value;
        if (!state->hasValue) {
            UValue* parameter = node->getParameterValue(state->tag);
            value = parameter ? parameter->getNormalized() : 0.0;
        }
        stored = appendParameter(snapshot, state->tag, value);
        written = written || stored;
    }
    list->release();
    return stored;
}

// The child to restore a sub-snapshot into, or null.
PDeviceNode* matchChild(PDeviceNode* node, const CmCString& name, int32 index, const CmCString& className)
{
    PDeviceNode* atIndex = cmCast<PDeviceNode>(node->getChild(index));
    if (atIndex && atIndex->getName() == name && atIndex->getNodeClassName() == className)
        return atIndex;
    for (int32 i = 0; i < node->countChildren(); ++i) {
        PDeviceNode* child = cmCast<PDeviceNode>(node->getChild(i));
        if (child && child->getName() == name) {
            if (child->getNodeClassName() == className)
                return child;
            break;
        }
    }
    if (atIndex && atIndex->getNodeClassName() == className)
        return atIndex;
    return nullptr;
}

// min + trunc((max - min) * v). Stored values are normalized in float precision, which can put a stored
// integer step just below itself: a product within that precision below the next step takes the step,
// so that every integer value comes back as it was stored.
int32 restoredValue(const UValue* value, double v)
{
    const int32 minimum = value->getMin();
    const double range = (double)value->getMax() - (double)minimum;
    const double product = range * v;
    double steps = (double)(int64)product;
    const double tolerance = (range < 0 ? -range : range) * (1.0 / (1 << 22));
    if (product > 0 && steps + 1 - product <= tolerance)
        steps += 1;
    else if (product < 0 && product - (steps - 1) <= tolerance)
        steps -= 1;
    return (int32)((double)minimum + steps);
}

bool isMainThread() { return UController::getInstance() && UController::isUIThread(); }

} // namespace node_snapshot

bool PDeviceNode::storeSnapshot(FAttributes& snapshot, PSnapshotFilter* filter)
{
    bool written = false;
    if (filter && !filter->acceptsNode(this)) {
        // none of this node's parameters
    } else if (filter && filter->countTagStates(this) > 0) {
        if (!node_snapshot::storeFiltered(this, snapshot, filter, written))
            return false;
    } else {
        const int32 count = (int32)queryParameter(kCountParameters, 0, nullptr);
        for (int32 i = 0; i < count; ++i) {
            const int32 tag = (int32)queryParameter(kTagAtIndex, i, nullptr);
            if (tag < 0)
                return false;
            UValue* value = getParameterValue(tag);
            if (!value)
                continue;
            if (!node_snapshot::appendParameter(snapshot, tag, value->getNormalized()))
                return false;
            written = true;
        }
    }
    for (int32 i = 0; i < countChildren(); ++i) {
        FNode* node = getChild(i);
        if (!node)
            return false;
        PDeviceNode* child = cmCast<PDeviceNode>(node);
        if (!child)
            continue;
        FAttributes* sub = new FAttributes();
        bool stored = sub->setString("SubNodeName", child->getName(), true) && sub->setInt("SubNodeIndex", i) &&
                      sub->setString("SubNodeClass", child->getNodeClassName(), true);
        if (stored && child->storeSnapshot(*sub, filter)) {
            if (!snapshot.addSubAttributes("SubSnapshots", sub)) {
                sub->release();
                return false;
            }
        } else {
            sub->release();
        }
        if (!stored)
            return false;
        written = true;
    }
    return written;
}

bool PDeviceNode::restoreSnapshot(FAttributes& snapshot)
{
    const bool mainThread = node_snapshot::isMainThread();
    int64 tag = 0;
    double v = 0.0;
    while (snapshot.getIntListItem("Parameter Tags", tag) && snapshot.getFloatListItem("Parameter Values", v)) {
        UValue* value = tag >= 0 && tag <= 0x7FFFFFFF ? getParameterValue((int32)tag) : nullptr;
        if (!value || !(v >= 0.0 && v <= 1.0))
            return false;
        // Away from the main thread the signal is deferred for the set; the switch then comes back as it was.
        std::optional<UValueSwitchHold> deferred;
        if (!mainThread)
            deferred.emplace(value, UValueSwitchHold::kImmediateSignal, false);
        value->setIntValue(node_snapshot::restoredValue(value, v));
    }
    bool result = true;
    while (FAttributes* sub = snapshot.getNextSubAttributes("SubSnapshots")) {
        CmCString name, className;
        int32 index = 0;
        if (sub->getString("SubNodeName", name) && sub->getInt32("SubNodeIndex", index) &&
            sub->getString("SubNodeClass", className)) {
            PDeviceNode* child = node_snapshot::matchChild(this, name, index, className);
            if (!child || !child->restoreSnapshot(*sub))
                result = false;
        }
        sub->release();
    }
    return result;
}
