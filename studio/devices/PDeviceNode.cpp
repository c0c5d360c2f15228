/*
 * Gives the nodes of the device tree their titles, class identifiers, parameters, automation
 * switches, presets and persistence. Parameter access funnels into one virtual query, which
 * answers 0 until a subclass overrides it. Requests that a node cannot settle, such as its device,
 * its automation object or a command, climb the parents, while switches, freeze locks and modified
 * flags spread down to the children. Values handed out target the node, so edits come back through
 * update(). Paths are resolved through an index of children by class, which must be dropped
 * whenever children or their identifiers change.
 */
#include "studio/devices/PDeviceNode.h"

#include "core/CmClassRecord.h"
#include "core/CmTranslation.h"
#include "core/CmUID.h"
#include "core/FMessage.h"
#include "core/containers/CmGrowth.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmNodeSteps.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FHostContext.h"
#include "studio/devices/PDevice.h"
#include "studio/devices/PPresetChoiceValue.h"
#include "studio/presets/PPresetBank.h"
#include "studio/presets/PPresetChoice.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIViewElements.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

CM_REGISTER_CLASS_NOFACTORY(PDeviceNode, 0);

const FUID PDeviceNodeInterface::iid(0x967572B2, 0x3AA243EB, 0xA4ECACCC, 0xA81F8205);
const FUID PDeviceNodeInterface::iid2(0x727BCA64, 0xD0EE4253, 0x89BB3B0C, 0x300EAC53);

namespace device_node {

// The texts that the node interface hands out, one per operation.
CmCString& interfaceText(int32 which)
{
    // The buffers are shared by all nodes: 0 holds a parameter name, 1 a path, 2 a parameter text.
    // A returned text lasts only until the same operation runs again on whichever node, so a
    // caller that keeps it must copy it.
    static CmCString texts[3];
    return texts[which];
}

// The application object's answer to a message; 0 without an application.
int32 tellApplication(FMessage& message)
{
    CmObject* application = castInterface(FHostContext::application().receiver, "CmObject");
    return application ? application->handleMessage(message) : 0;
}

// The length is passed explicitly because the 16 raw bytes may contain zeros, which would
// otherwise end the key early.
std::string classKey(const CmUID& id) { return std::string(id.bytes(), 16); }

bool isHexDigits(const char* text, int32 count)
{
    for (int32 i = 0; i < count; ++i)
        if (!isxdigit((unsigned char)text[i]))
            return false;
    return true;
}

} // namespace device_node

const CmUID& PDeviceNode::nodeClassA()
{
    static const CmUID id(0xCA1729D0, 0x88FC4857, 0x937F78CC, 0x37D45B48);
    return id;
}

const CmUID& PDeviceNode::nodeClassB()
{
    static const CmUID id(0xAB9705CD, 0x467B4D7A, 0x946C8860, 0xC504F492);
    return id;
}

PDeviceNode::PDeviceNode(const char* name, const char* nodeTitle, FNode* parent)
    : FNode(name, parent), className(name), automation(nullptr), nodeFlags(0), presetValue(nullptr), modified(false),
      nodeInterface(this)
{
    classIDs.setOwnership(CmContainer::kSharesElements);
    // The two identifiers are static objects shared by all nodes. As addClassID puts new ones in
    // front, getClassID(0) answers nodeClassB after this, getClassID(1) nodeClassA, and
    // identifiers added by a subclass come before both.
    addClassID(const_cast<CmUID*>(&nodeClassA()));
    addClassID(const_cast<CmUID*>(&nodeClassB()));
    if (nodeTitle)
        title.setText(nodeTitle);
    else if (name)
        title.setText(CmTranslation::translate(name));
}

// The copy starts without an automation object and without a preset value, so its switches may be
// on while nothing is attached to it yet. Its preset value is made again on request.
PDeviceNode::PDeviceNode(const PDeviceNode& other)
    : FNode(other), title(other.title), className(other.className), automation(nullptr),
      writeEnable(other.writeEnable), readEnable(other.readEnable), nodeFlags(other.nodeFlags), presetValue(nullptr),
      classIDs(other.classIDs), modified(other.modified), nodeInterface(this)
{
    // Values handed out by the original target it; the copy's target the copy.
    if (title.getTarget())
        title.setTarget(this, kTitleTag, false);
    if (writeEnable.getTarget())
        writeEnable.setTarget(this, kWriteEnableTag, false);
    if (readEnable.getTarget())
        readEnable.setTarget(this, kReadEnableTag, false);
}

PDeviceNode::~PDeviceNode()
{
    // The signal goes out first, so a dependent that reacts to it still finds the preset value and
    // the other fields of this class in place.
    signal(2);
    CmObject::removeDependent(nullptr);
    if (presetValue)
        presetValue->release();
    presetValue = nullptr;
}

tresult CM_COMCALL PDeviceNode::queryInterface(const FUIDBytes iid, void** obj)
{
    if (FUID::equal(iid, PDeviceNodeInterface::iid.bytes()) || FUID::equal(iid, PDeviceNodeInterface::iid2.bytes())) {
        // The part has no count of its own: it forwards addRef and release to the node, so this
        // reference keeps the whole node alive. Both identifiers lead to the same part.
        addRef();
        *obj = &nodeInterface;
        return kResultOk;
    }
    return FNode::queryInterface(iid, obj);
}

void PDeviceNode::addClassID(CmUID* id)
{
    if (!id)
        return;
    classIDs.prepend(id);
    classIDsChanged();
}

void PDeviceNode::classIDsChanged()
{
    // The index that lists this node under its identifiers belongs to the parent. It must be
    // dropped explicitly, because a changed identifier leaves the child count as it was and the
    // count test in childrenOfClass would not notice.
    if (PDeviceNode* parentNode = cmCast<PDeviceNode>(getParent()))
        parentNode->dropClassIndex();
}

const std::vector<PDeviceNode*>* PDeviceNode::childrenOfClass(const CmUID& id)
{
    // Built on the first request and kept until it is dropped or the number of children differs.
    // The returned list points into the index, so it must not be kept across changes to the
    // children.
    if (classIndexCount != countChildren()) {
        classIndex.clear();
        const int32 count = countChildren();
        for (int32 i = 0; i < count; ++i) {
            PDeviceNode* child = cmCast<PDeviceNode>(getChild(i));
            if (!child)
                continue;
            CmIterator* it = child->classIDs.newIterator();
            while (!it->done())
                if (CmUID* carried = cmCast<CmUID>(it->next())) {
                    std::vector<PDeviceNode*>& holders = classIndex[device_node::classKey(*carried)];
                    // The identifiers of one child are visited in a row, so comparing with the
                    // last entry is enough to list a child once even if it carries the same
                    // identifier twice.
                    if (holders.empty() || holders.back() != child)
                        holders.push_back(child);
                }
            delete it;
            cmCountElementVisits(child->classIDs.getCount());
        }
        classIndexCount = count;
    }
    const auto found = classIndex.find(device_node::classKey(id));
    return found == classIndex.end() ? nullptr : &found->second;
}

CmUID* PDeviceNode::getClassID(int32 index) const { return cmCast<CmUID>(classIDs.at(index)); }

FNode* PDeviceNode::findChild(const char* name) const
{
    // A match by name wins over a match by title, even if the titled child comes earlier. A null
    // name falls back to a child with an empty title.
    if (FNode* child = findChildExact(name))
        return child;
    for (int32 i = 0; i < countChildren(); ++i) {
        PDeviceNode* child = cmCast<PDeviceNode>(getChild(i));
        if (child && child->getTitle() == (name ? name : ""))
            return child;
    }
    return nullptr;
}

PDeviceAutomation* PDeviceNode::findAutomation()
{
    // The nearest object wins, starting with the node's own. The climb ends at the root or at the
    // first parent that is no PDeviceNode.
    for (PDeviceNode* node = this; node; node = cmCast<PDeviceNode>(node->getParent()))
        if (node->automation)
            return node->automation;
    return nullptr;
}

PDeviceNode* PDeviceNode::findGroupNode()
{
    for (PDeviceNode* node = this; node; node = cmCast<PDeviceNode>(node->getParent()))
        if (node->nodeFlags & kAutomationGroup)
            return node;
    return nullptr;
}

bool PDeviceNode::addChild(FNode* node)
{
    dropClassIndex();
    if (!FNode::addChild(node))
        return false;
    // The automation object hears of the child only after the base class has accepted it; a
    // refused node is not announced.
    if (PDeviceNode* child = cmCast<PDeviceNode>(node))
        if (PDeviceAutomation* object = findAutomation())
            object->nodeAdded(child);
    return true;
}

bool PDeviceNode::insertChild(FNode* node, int32 index)
{
    dropClassIndex();
    return FNode::insertChild(node, index);
}

void PDeviceNode::removeAllChildren()
{
    dropClassIndex();
    FNode::removeAllChildren();
}

bool PDeviceNode::removeChild(FNode* node)
{
    dropClassIndex();
    // The object is told before the removal, while the child still hangs in the tree and its path
    // and parents can be followed.
    if (PDeviceNode* child = cmCast<PDeviceNode>(node))
        if (PDeviceAutomation* object = findAutomation())
            object->nodeRemoved(child);
    return FNode::removeChild(node);
}

bool PDeviceNode::askAncestors()
{
    PDeviceNode* parent = cmCast<PDeviceNode>(getParent());
    // This class only passes the question up; the answer is false unless an override on the way
    // gives another.
    return parent ? parent->askAncestors() : false;
}

PDevice* PDeviceNode::getDevice()
{
    PDeviceNode* parent = cmCast<PDeviceNode>(getParent());
    // PDevice overrides this to answer itself, which ends the climb at the nearest device. A node
    // outside a device gets null.
    return parent ? parent->getDevice() : nullptr;
}

void PDeviceNode::setTitle(const char* text)
{
    // The target is attached on the first change made here, not in the constructor, so setting the
    // initial title there does not involve it.
    if (!title.getTarget())
        title.setTarget(this, kTitleTag, false);
    title.setTextAndUpdateTarget(text);
}

bool PDeviceNode::getParameterName(int32 tag, CmCString& out)
{
    // The query returns a pointer carried in an integer, and 0 stands for no name. On failure
    // `out` keeps its former content, so callers such as getParameterNameText empty it themselves.
    const char* text = reinterpret_cast<const char*>(queryParameter(kNameOfTag, tag, nullptr));
    if (!text)
        return false;
    out = text;
    return true;
}

bool PDeviceNode::getParameterNameAt(int32 index, CmCString& out)
{
    return getParameterName((int32)queryParameter(kTagAtIndex, index, nullptr), out);
}

bool PDeviceNode::getParameterText(int32 tag, CmCString& out, int32)
{
    const char* text = reinterpret_cast<const char*>(queryParameter(kTextOfTag, tag, nullptr));
    if (!text)
        return false;
    out = text;
    return true;
}

bool PDeviceNode::getParameterFlag(int32 tag) { return queryParameter(kFlagOfTag, tag, nullptr) != 0; }

bool PDeviceNode::getFlaggedTagAt(int32 index, int32& tag)
{
    // `tag` is written even when the answer is false. A tag of -1 means there is no parameter at
    // that index and is not asked for its flag.
    tag = (int32)queryParameter(kTagAtIndex, index, nullptr);
    return tag != -1 && getParameterFlag(tag);
}

UValue* PDeviceNode::getParameterValue(int32 tag)
{
    return reinterpret_cast<UValue*>(queryParameter(kValueOfTag, tag, nullptr));
}

tresult PDeviceNode::setParameterInt(int32 tag, int32 value)
{
    UValue* parameter = getParameterValue(tag);
    if (!parameter)
        return kResultFalse;
    parameter->setIntValue(value);
    return kResultOk;
}

int32 PDeviceNode::getParameterInt(int32 tag)
{
    UValue* parameter = getParameterValue(tag);
    // A missing parameter gives 0 just as a parameter with the value 0 does; getParameterValue
    // tells the two apart.
    return parameter ? parameter->getValue() : 0;
}

const char* PDeviceNode::getParameterKeyword(int32 tag)
{
    switch (tag) {
    case 0x401:
        // The same tag has a keyword on a group node only; elsewhere it answers null like an
        // unknown tag. As two tags share "pan", a keyword does not identify a single tag.
        return (nodeFlags & kAutomationGroup) ? "volume" : nullptr;
    case 0x402:
    case 0x408:
        return "pan";
    case 0x403:
        return "mute";
    default:
        return nullptr;
    }
}

bool PDeviceNode::isParameterKeyword(int32 tag, const char* keyword)
{
    const char* own = getParameterKeyword(tag);
    return own && keyword && strcmp(own, keyword) == 0;
}

bool PDeviceNode::setParameterFromControl(UValue* value, double v)
{
    // Only the node's own automation object is asked, not one further up. Without it, or for a
    // value that does not use edit brackets, the change is applied directly.
    if (value && value->usesEditBrackets() && automation)
        return automation->parameterChanged(v, this, value);
    return applyParameter(value, v);
}

void PDeviceNode::updateParameter(int32 tag, float normalized)
{
    UValue* parameter = getParameterValue(tag);
    // A value that the user is editing or that is disabled is left alone, so an incoming update
    // does not pull a control out of the user's hand.
    if (!parameter || parameter->isEditing() || !parameter->isEnabled())
        return;
    CmCString before;
    parameter->toString(before);
    {
        // Signals are held back only within this block, so the hold has ended before the
        // comparison below decides about a single signal. If the value moves from 0.501 to 0.502
        // but its text reads "0.50" both times, the new value is stored and no signal is sent.
        UValueSwitchHold quiet(parameter, UValueSwitchHold::kSignals, false);
        parameter->setNormalized(normalized);
    }
    CmCString after;
    parameter->toString(after);
    if (after.compare(before, kCaseSensitive) != 0)
        parameter->signal(1);
}

bool PDeviceNode::setWriteEnabled(bool on, bool skipGroups) { return switchAutomation(true, on, skipGroups); }

bool PDeviceNode::setReadEnabled(bool on, bool skipGroups) { return switchAutomation(false, on, skipGroups); }

// Switches the node itself in any case, then its children through the public setters. With
// `skipGroups` a child that is an automation group is left out together with all below it: under a
// track holding a plain node and a group, the track and the plain node change and the group keeps
// its state.
bool PDeviceNode::switchAutomation(bool write, bool on, bool skipGroups)
{
    (write ? writeEnable : readEnable).setValue(on ? 1 : 0);
    if (automation) {
        if (write)
            automation->writeEnabledChanged(on);
        else
            automation->readEnabledChanged(on);
    }
    for (int32 i = 0; i < countChildren(); ++i) {
        PDeviceNode* child = cmCast<PDeviceNode>(getChild(i));
        if (!child || ((child->nodeFlags & kAutomationGroup) && skipGroups))
            continue;
        if (write)
            child->setWriteEnabled(on, skipGroups);
        else
            child->setReadEnabled(on, skipGroups);
    }
    if (PDevice* device = getDevice())
        device->deferSignal(0x401);
    return true;
}

UValue* PDeviceNode::getWriteEnableValue()
{
    // Attaching the target here makes edits of the handed-out value arrive in update() under this
    // tag. The copy constructor looks at the same target to see whether a value was handed out.
    writeEnable.setTarget(this, kWriteEnableTag, false);
    return &writeEnable;
}

UValue* PDeviceNode::getReadEnableValue()
{
    readEnable.setTarget(this, kReadEnableTag, false);
    return &readEnable;
}

void PDeviceNode::setAutomation(PDeviceAutomation* object)
{
    // The new object is retained before the old one is released, so passing the object that is
    // already set cannot destroy it in between.
    if (object)
        object->addRef();
    if (automation)
        automation->release();
    automation = object;
    // Without an object the switches cannot stay on. The field is already null here, so the
    // detached object is not told of the change; groups further down keep their own state.
    if (!object) {
        if (isReadEnabled())
            setReadEnabled(false, true);
        if (isWriteEnabled())
            setWriteEnabled(false, true);
    }
}

void PDeviceNode::editSwitch(UValue* value, bool write)
{
    const bool on = value->getValue() != value->getMin();
    // Switching write on without an automation object asks the application for one. The call may
    // attach it to this node before returning, which is why `automation` is read again below.
    if (write && !automation && on) {
        FMessage message("CreateAutomation");
        message.setObject("DeviceNode", this, false);
        device_node::tellApplication(message);
    }
    PDeviceNode* group = findGroupNode();
    if (!group)
        return;
    // The click on one node switches its whole group, nested groups included. If neither the group
    // nor this node has an automation object, even after the request above, the value falls back
    // to 0; without a group the value stays as set.
    if (group->automation || automation) {
        if (write)
            group->setWriteEnabled(on, false);
        else
            group->setReadEnabled(on, false);
    } else {
        value->setValue(0);
    }
}

void PDeviceNode::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    if (code != 1 || !value)
        return;
    // The preset value is recognized by identity, before the tags are looked at, since it is
    // attached with tag 0.
    if (presetValue && value == presetValue) {
        if (PPresetBank* bank = presetValue->getBank()) {
            int32 local = 0;
            // The selected number counts across the bank as a whole; getPresetAt answers the bank
            // that holds the preset and its number there, and both are needed for loading.
            if (PPresetBank* holder = bank->getPresetAt(presetValue->getValue(), local))
                holder->loadPreset(local, this);
        }
        return;
    }
    if (value->getTag() == kWriteEnableTag)
        editSwitch(value, true);
    else if (value->getTag() == kReadEnableTag)
        editSwitch(value, false);
}

UValue* PDeviceNode::getPresetChoiceValue()
{
    // Made on first use, starting at the preset that the bank reports as current for this node.
    // Without a bank the answer stays null and the next call asks again.
    if (!presetValue)
        if (PPresetBank* bank = getPresetChoice(0)) {
            presetValue = new PPresetChoiceValue(this, bank, bank->getCurrentPresetIndex(this));
            presetValue->setTarget(this, 0, false);
        }
    return presetValue;
}

bool PDeviceNode::selectStoredPreset(int32 index)
{
    PPresetBank* bank = getPresetChoice(0);
    if (!bank)
        return false;
    // A new value replaces the old one instead of being set to the index, so nothing passes
    // through update() for a change and loadPreset is not called from here. A pointer obtained
    // earlier from getPresetChoiceValue is no longer the node's value.
    auto value = new PPresetChoiceValue(this, bank, index);
    value->setTarget(this, 0, false);
    if (presetValue)
        presetValue->release();
    presetValue = value;
    return true;
}

int32 PDeviceNode::executeCommand(int32 command)
{
    PDeviceNode* parent = cmCast<PDeviceNode>(getParent());
    // A command climbs until a class overrides this, as PDevice does; at the root it ends with 0.
    return parent ? parent->executeCommand(command) : 0;
}

void PDeviceNode::setFreezeLock(bool locked)
{
    // A node already in the wanted state returns at once, without signal, message or descent to
    // its children.
    if (((nodeFlags & kFreezeLocked) != 0) == locked)
        return;
    nodeFlags = locked ? (nodeFlags | kFreezeLocked) : (nodeFlags & ~kFreezeLocked);
    deferSignal(0x400);
    // The children are locked before the message below is sent, so the application hears of the
    // deepest changed nodes first and of the node where the call began last.
    for (int32 i = 0; i < countChildren(); ++i)
        if (PDeviceNode* child = cmCast<PDeviceNode>(getChild(i)))
            child->setFreezeLock(locked);
    FMessage message("SetFreezeLock");
    message.setInt("State", locked ? 1 : 0);
    message.setObject("Device", this, false);
    device_node::tellApplication(message);
}

// The one point through which a subclass publishes its parameters. The meaning of the 0 depends on
// the question: no text, no value object, flag not set, or a count of none.
intptr_t PDeviceNode::queryParameter(int32, int32, void*) { return 0; }

PDeviceNode* PDeviceNode::getRootNode()
{
    FNode* node = this;
    while (node->getParent())
        node = node->getParent();
    // The climb follows parents of any node class, so the result is null if the topmost one is no
    // PDeviceNode.
    return cmCast<PDeviceNode>(node);
}

bool PDeviceNode::isModified() const
{
    if (modified)
        return true;
    // A change anywhere below counts for this node too. Children of another class are passed over
    // with all that hangs below them, here as in clearModified.
    for (int32 i = 0; i < countChildren(); ++i) {
        PDeviceNode* child = cmCast<PDeviceNode>(getChild(i));
        if (child && child->isModified())
            return true;
    }
    return false;
}

void PDeviceNode::clearModified()
{
    modified = false;
    for (int32 i = 0; i < countChildren(); ++i)
        if (PDeviceNode* child = cmCast<PDeviceNode>(getChild(i)))
            child->clearModified();
}

// Follows steps of the form "[32 hex digits,n]", which lead to the n-th child, from 0, carrying
// that class, or "[32 hex digits]", which stays on the node and only checks its class. On success
// `path` keeps what follows the steps; on failure it is unchanged and the result is null. An empty
// path is the node itself.
PDeviceNode* PDeviceNode::resolvePath(CmCString& path, CmUID* found)
{
    // The steps are read in place; the rest of the path is copied once, when the node is reached.
    const char* text = path.text();
    auto reached = [&](PDeviceNode* node, const char* rest) {
        const int32 length = int32(strlen(rest));
        cmCountBytesCopied(length);
        path = CmCString(rest, length);
        return node;
    };
    PDeviceNode* node = this;
    for (;;) {
        if (text[0] == 0 || strncmp(text, "[Tag:", 5) == 0)
            return reached(node, text);
        // The digits stop at the end of the text: a step is never read past it.
        if (text[0] != '[' || !device_node::isHexDigits(text + 1, 32))
            return nullptr;
        char digits[33];
        memcpy(digits, text + 1, 32);
        digits[32] = 0;
        CmUID id;
        id.fromString(digits);
        // The closing bracket sits at 33, after the opening one and 32 digits, so this step is 34
        // characters long.
        if (text[33] == ']') {
            if (!node->classIDs.contains(&id))
                return nullptr;
            text += 34;
            if (text[0] == '[')
                continue;
            // `found` is written only if the last step is not followed by another bracket; in
            // front of "[Tag:" it keeps its former value.
            if (found)
                *found = id;
            return reached(node, text);
        }
        if (text[33] != ',')
            return nullptr;
        int32 count = 0;
        int32 number = 0;
        // At most four digits are read, so the number stays within 9999 and cannot overflow; a
        // fifth digit fails the bracket test below.
        while (count < 4 && isdigit((unsigned char)text[34 + count])) {
            number = number * 10 + (text[34 + count] - '0');
            ++count;
        }
        if (count == 0 || text[34 + count] != ']')
            return nullptr;
        const std::vector<PDeviceNode*>* holders = node->childrenOfClass(id);
        cmCountElementVisits(1);
        PDeviceNode* child = holders && number < int32(holders->size()) ? (*holders)[size_t(number)] : nullptr;
        if (!child)
            return nullptr;
        // Bracket, 32 digits, comma, number and bracket make 35 characters plus the digits of the
        // number: a step ending in ",2]" is 36 long, one ending in ",12]" is 37.
        text += 35 + count;
        if (text[0] != '[') {
            if (found)
                *found = id;
            return reached(child, text);
        }
        node = child;
    }
}

CmObject* PDeviceNode::getObjectByName(const char* name)
{
    if (!name)
        return nullptr;
    if (strncmp(name, "[Tag:", 5) == 0) {
        const char* digits = name + 5;
        // atoi stops at the closing bracket, so "[Tag:12]" asks for tag 12. A tag without a value
        // falls through to the names below and in the end to the query.
        if (isdigit((unsigned char)digits[0]))
            if (UValue* value = getParameterValue(atoi(digits)))
                return value;
    }
    if (name[0] == '[' && strncmp(name, "[Tag:", 5) != 0) {
        CmCString rest(name);
        // resolvePath leaves a rest that is empty, a tag or a plain name, never another class
        // step, so this goes only one call deeper. A path that cannot be resolved is handed on to
        // the query as it stands.
        if (PDeviceNode* node = resolvePath(rest, nullptr))
            return node->getObjectByName(rest.text());
    }
    if (strcmp(name, "readEnable") == 0)
        return getReadEnableValue();
    if (strcmp(name, "writeEnable") == 0)
        return getWriteEnableValue();
    // Answers the value only if one exists already; unlike getPresetChoiceValue and the condition
    // "HasPresetValue" this does not make it.
    if (strcmp(name, "preset") == 0)
        return presetValue;
    if (strcmp(name, "deviceName") == 0)
        return &title;
    return reinterpret_cast<CmObject*>(queryParameter(kObjectByName, 0, const_cast<char*>(name)));
}

bool PDeviceNode::testCondition(const char* name)
{
    // Asking has an effect: the preset value is made here if a bank is available, and
    // getObjectByName("preset") finds it from then on.
    return name && strcmp(name, "HasPresetValue") == 0 && getPresetChoiceValue() != nullptr;
}

UView* PDeviceNode::createView(UIElement* element, UIDescription* description)
{
    // The general handler goes first; only an element it makes nothing for can become the preset
    // choice, and then both its name and its class have to match.
    if (UView* made = UHandler::createView(element, description))
        return made;
    if (!element || !element->isType(UIControlElement::kType) || element->getName() != "Presets")
        return nullptr;
    auto control = static_cast<UIControlElement*>(element);
    if (std::strcmp(control->getClass(), "PresetChoice") != 0)
        return nullptr;
    URect frame;
    control->getRect(frame);
    int32 style = 0;
    control->getStyle(style);
    auto choice = new PPresetChoice(frame, style, this);
    int32 justification = 0;
    if (control->getJustification(justification))
        choice->setAlignment(int8(justification));
    return choice;
}

int32 PDeviceNode::handleMessage(FMessage& message)
{
    if (!message.isNamed("Get Value Name"))
        return 0;
    UValue* value = cmCast<UValue>(message.getObject("Value"));
    CmCString* out = static_cast<CmCString*>(message.getPointer("String"));
    // Three answers: 0 for a message that is not meant for this class, 1 when the name was
    // written, -1 when the value or string is absent or the parameter has no name.
    return value && out && getParameterName(value->getTag(), *out) ? 1 : -1;
}

bool PDeviceNode::storeAttributes(FAttributes& attributes)
{
    bool written = attributes.setString("DeviceNode Name", title.getText(), true);
    // The write stands to the left of `&& written`, here and below, so that it still happens after
    // an earlier one has failed; the result only remembers the failure.
    written = attributes.setString("ClassName", className, true) && written;
    written = FNode::storeAttributes(attributes) && written;
    if (presetValue)
        written = attributes.setInt("Selected Preset", presetValue->getValue()) && written;
    written = attributes.setInt("NodeFlags", nodeFlags) && written;
    // The count has to match the list written next: restoreAttributes asks for exactly that many
    // identifiers and reports failure if one is missing.
    written = attributes.setInt("NumberClassIDs", classIDs.getCount()) && written;
    for (CmLinkedListIterator walk(&classIDs); !walk.done(); walk.next()) {
        CmUID* id = cmCast<CmUID>(walk.current());
        if (!id)
            return false;
        char text[33];
        id->toString(text);
        written = attributes.addToStringList("ClassIDs", text, true) && written;
    }
    return written;
}

bool PDeviceNode::restoreAttributes(FAttributes& attributes)
{
    bool result = true;
    int32 selected = 0;
    // The selection can only be restored if the node already offers a bank; otherwise the result
    // is false, yet the remaining attributes are still read.
    if (attributes.getInt32("Selected Preset", selected) && !selectStoredPreset(selected))
        result = false;
    CmCString text;
    if (attributes.getString("DeviceNode Name", text) || attributes.getString("Name", text))
        title.setText(text.text());
    else
        result = false;
    if (attributes.getString("ClassName", text))
        className = text;
    // Dropped before the base class restores, so that no old index is used meanwhile, and once
    // more afterwards, since the restored children may be as many as before and the count test
    // would not notice.
    dropClassIndex();
    if (!FNode::restoreAttributes(attributes))
        result = false;
    dropClassIndex();
    if (getName().isEmpty())
        setName(getTitle().text());
    uint32 flagsValue = 0;
    nodeFlags = attributes.getUInt32("NodeFlags", flagsValue) ? flagsValue : 0;
    int32 count = 0;
    if (attributes.getInt32("NumberClassIDs", count)) {
        // The stored identifiers replace those from the constructor; without a stored count the
        // latter stay. Appending keeps the saved order, which addClassID would reverse.
        classIDs.removeAll();
        for (int32 i = 0; i < count; ++i) {
            CmCString item;
            if (!attributes.getStringListItem("ClassIDs", item)) {
                result = false;
                break;
            }
            CmUID* id = new CmUID();
            id->fromString(item.text());
            classIDs.append(id);
            // Gives up the reference from creation; the list keeps its own.
            id->release();
        }
        classIDsChanged();
    }
    return result;
}

bool PDeviceNode::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !getTitle().save(archive))
        return false;
    // The record is the title, the version 2, a byte for the presence of a preset and, only if
    // that is 1, the number. With preset 5 selected the title is followed by 2, 1 and a 32-bit 5.
    stream->writeInt8(2);
    stream->writeInt8(presetValue ? 1 : 0);
    if (presetValue)
        stream->writeInt32(presetValue->getValue());
    return archive.getStatus() == 0;
}

bool PDeviceNode::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    CmCString text;
    int8 version = 0;
    if (!stream || !text.load(archive))
        return false;
    setTitle(text.text());
    if (!stream->readInt8(&version))
        return false;
    if (version == 1) {
        // The older record's object is dropped unread: nothing of it is made.
        return archive.skipObject() && archive.getStatus() == 0;
    }
    if (version == 0) {
        // In a version 0 record the next byte must be the preset flag, so it is looked at and the
        // stream set back before it is read below. A value other than 0 or 1 rejects the record.
        int8 next = 0;
        const int64 at = stream->tell();
        if (!stream->readInt8(&next) || stream->seek(at, 0) != at || (next != 0 && next != 1))
            return false;
    }
    int8 hasPreset = 0;
    if (!stream->readInt8(&hasPreset))
        return false;
    if (hasPreset == 1) {
        if (!getPresetChoice(0))
            return false;
        int32 selected = 0;
        if (!stream->readInt32(&selected) || !selectStoredPreset(selected))
            return false;
        return archive.getStatus() == 0;
    }
    // A record without a preset also clears a selection that the node had before loading.
    if (presetValue)
        presetValue->release();
    presetValue = nullptr;
    return archive.getStatus() == 0;
}

// The node interface.

tresult CM_COMCALL PDeviceNode::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    // All interfaces are answered by the node, so a caller reaches the same set from the part as
    // from the node itself.
    return node->queryInterface(iid, obj);
}

uint32 CM_COMCALL PDeviceNode::InterfacePart::addRef() { return node->addRef(); }

uint32 CM_COMCALL PDeviceNode::InterfacePart::release() { return node->release(); }

const char* CM_COMCALL PDeviceNode::InterfacePart::getNodeClassName() { return node->className.text(); }

const char* CM_COMCALL PDeviceNode::InterfacePart::getTitleText() { return node->getTitle().text(); }

int32 CM_COMCALL PDeviceNode::InterfacePart::countParameters()
{
    return (int32)node->queryParameter(kCountParameters, 0, nullptr);
}

int32 CM_COMCALL PDeviceNode::InterfacePart::getParameterTag(int32 index)
{
    return (int32)node->queryParameter(kTagAtIndex, index, nullptr);
}

const char* CM_COMCALL PDeviceNode::InterfacePart::getParameterNameText(int32 tag)
{
    CmCString& text = device_node::interfaceText(0);
    // A parameter without a name gives an empty text rather than null, and the reset keeps the
    // name of an earlier call from showing through.
    if (!node->getParameterName(tag, text))
        text = "";
    return text.text();
}

FInterface* CM_COMCALL PDeviceNode::InterfacePart::getValue(const char* name)
{
    // The name may be whatever getObjectByName understands, a class path or a tag included. An
    // object that is not a UValue counts as not found.
    return UValue::getInterface(cmCast<UValue>(node->getObjectByName(name)));
}

FInterface* CM_COMCALL PDeviceNode::InterfacePart::getParameter(int32 tag)
{
    return UValue::getInterface(node->getParameterValue(tag));
}

int32 CM_COMCALL PDeviceNode::InterfacePart::countChildNodes() { return node->countChildren(); }

PDeviceNodeInterface* CM_COMCALL PDeviceNode::InterfacePart::getChildNode(int32 index)
{
    PDeviceNode* child = cmCast<PDeviceNode>(node->getChild(index));
    // A child of another node class gives null although countChildNodes includes it, so a caller
    // walking the indices has to expect gaps.
    return child ? child->getNodeInterface() : nullptr;
}

const char* CM_COMCALL PDeviceNode::InterfacePart::getPathText()
{
    CmCString& text = device_node::interfaceText(1);
    node->getPath(text, nullptr);
    return text.text();
}

const char* CM_COMCALL PDeviceNode::InterfacePart::getParameterTextAt(int32 tag, int32 arg)
{
    CmCString& text = device_node::interfaceText(2);
    if (!node->getParameterText(tag, text, arg))
        text = "";
    return text.text();
}
