// An element of the studio's device tree: a named tree node with a display title, a class name and
// class identifiers by which parameter addresses find it, switches for reading and writing automation
// with an attached automation object, a freeze lock, node flags that the studio sets and reads on its
// devices, and a parameter protocol (queryParameter) that subclasses answer. Components reach a node
// through PDeviceNodeInterface, skins through its handler part. Main thread only.
#pragma once

#include "core/CmCString.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/objects/FNode.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"

#include <string>
#include <unordered_map>
#include <vector>

class CmUID;
class PDevice;
class PDeviceNode;
class PPresetBank;
class PPresetChoiceValue;
class PSnapshotFilter;

// An automation object that the application may attach to a node (counted).
class PDeviceAutomation : public FInterface
{
public:
    virtual tresult CM_COMCALL reservedAutomationA() = 0;
    virtual tresult CM_COMCALL reservedAutomationB() = 0;
    // A control edit inside edit brackets; the answer is the node's answer to the control.
    virtual bool CM_COMCALL parameterChanged(double v, PDeviceNode* node, UValue* value) = 0;
    virtual tresult CM_COMCALL reservedAutomationC() = 0;
    virtual void CM_COMCALL nodeRemoved(PDeviceNode* node) = 0;
    virtual void CM_COMCALL nodeAdded(PDeviceNode* node) = 0;
    virtual void CM_COMCALL writeEnabledChanged(bool on) = 0;
    virtual void CM_COMCALL readEnabledChanged(bool on) = 0;

protected:
    ~PDeviceAutomation() {}
};

// A node as components see it. Texts stay valid until the next call of the same operation.
class PDeviceNodeInterface : public FInterface
{
public:
    virtual const char* CM_COMCALL getNodeClassName() = 0;
    virtual const char* CM_COMCALL getTitleText() = 0;
    virtual int32 CM_COMCALL countParameters() = 0;
    virtual int32 CM_COMCALL getParameterTag(int32 index) = 0;
    virtual const char* CM_COMCALL getParameterNameText(int32 tag) = 0;
    // The named object's value interface (a new reference), null when none.
    virtual FInterface* CM_COMCALL getValue(const char* name) = 0;
    virtual FInterface* CM_COMCALL getParameter(int32 tag) = 0;
    virtual int32 CM_COMCALL countChildNodes() = 0;
    // Not counted; null for a child that is no device node.
    virtual PDeviceNodeInterface* CM_COMCALL getChildNode(int32 index) = 0;
    virtual const char* CM_COMCALL getPathText() = 0;
    virtual const char* CM_COMCALL getParameterTextAt(int32 tag, int32 arg) = 0;

    static const FUID iid;
    static const FUID iid2;

protected:
    ~PDeviceNodeInterface() {}
};

class PDeviceNode : public FNode, public UHandler
{
    CM_CLASS (PDeviceNode, FNode)
public:
    enum : uint32 {
        kAutomationGroup = 0x0008, // the node owns an automation group
        kFreezeLocked = 0x0040,
        kProtected = 0x80,         // the studio does not remove the device
        kRestoresState = 0x100,    // takes its stored state when added to an open studio; counts as modified
        kOpenFailed = 0x400,       // opening failed; not closed later
        kTracksModified = 0x800    // counts in the studio's modified state
    };
    enum : int32 {
        kTitleTag = 0x400,
        kWriteEnableTag = 0xFAD,
        kReadEnableTag = 0xFAE
    };
    // Selectors of queryParameter.
    enum : int32 {
        kCountParameters = 0,
        kTagAtIndex = 1,
        kNameOfTag = 3,
        kTextOfTag = 4,
        kValueOfTag = 5,
        kObjectByName = 6,
        kFlagOfTag = 7
    };

    PDeviceNode() : PDeviceNode(nullptr, nullptr, nullptr) {}
    // Without a title the node shows the translation of its name.
    PDeviceNode(const char* name, const char* title, FNode* parent);
    // Title, class name, switch states, flags and class identifiers (values handed out target the copy);
    // no automation object, no preset value and no children.
    PDeviceNode(const PDeviceNode& other);
    // Signals change code 2 first; does not release the automation object.
    ~PDeviceNode();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    void update(CmObject* subject, int32 code) override;
    // Title, version 2, preset selection.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // "Get Value Name": 1 when the name of the value's tag was written into "String", else -1.
    int32 handleMessage(FMessage& message) override;

    // By exact name, else the first device node whose title equals the text.
    FNode* findChild(const char* name) const override;
    // The nearest automation object above hears of device nodes that come and go.
    bool addChild(FNode* node) override;
    bool removeChild(FNode* node) override;
    bool insertChild(FNode* node, int32 index) override;
    void removeAllChildren() override;

    // Slots after those of FNode.
    virtual bool askAncestors();
    // The parent's device; a device answers itself.
    virtual PDevice* getDevice();
    virtual void setTitle(const char* text);
    virtual const CmCString& getTitle() const { return title.getText(); }
    virtual int32 countClassIDs() const { return classIDs.getCount(); }
    virtual CmUID* getClassID(int32 index) const;
    virtual bool getParameterName(int32 tag, CmCString& out);
    virtual bool getParameterNameAt(int32 index, CmCString& out);
    virtual bool getParameterText(int32 tag, CmCString& out, int32 extra);
    virtual bool getParameterFlag(int32 tag);
    // True when the tag at the index is not -1 and flagged.
    virtual bool getFlaggedTagAt(int32 index, int32& tag);
    virtual UValue* getParameterValue(int32 tag);
    // The parameter value's user edit; kResultFalse without a value.
    virtual tresult setParameterInt(int32 tag, int32 value);
    virtual int32 getParameterInt(int32 tag);
    virtual const char* getParameterKeyword(int32 tag);
    virtual bool isParameterKeyword(int32 tag, const char* keyword);
    // Called by the studio after all devices were opened, and by a device's restart.
    virtual void onOpened() {}
    // Inside edit brackets an automation object hears the edit; otherwise applyParameter.
    virtual bool setParameterFromControl(UValue* value, double v);
    virtual bool applyParameter(UValue*, double) { return true; }
    // Moves a parameter's value without echoing an edit back; dependants hear of a changed display text.
    virtual void updateParameter(int32 tag, float normalized);
    virtual double mapValueIn(int32, double v) { return v; }
    virtual double mapValueOut(int32, double v) { return v; }
    // Down the subtree, skipping automation groups when asked; the device defers change code 0x401.
    virtual bool setWriteEnabled(bool on, bool skipGroups);
    virtual bool isWriteEnabled() const { return writeEnable.getValue() > 0; }
    virtual UValue* getWriteEnableValue();
    virtual bool setReadEnabled(bool on, bool skipGroups);
    virtual bool isReadEnabled() const { return readEnable.getValue() > 0; }
    virtual UValue* getReadEnableValue();
    // Counted; null switches reading and writing off down the subtree.
    virtual void setAutomation(PDeviceAutomation* object);
    virtual int32 countPresetChoices() { return 0; }
    // The top preset bank of nodes that have presets; none here.
    virtual PPresetBank* getPresetChoice(int32) { return nullptr; }
    // The node's parameters and, recursively, its children's into a snapshot; true when something was
    // written.
    virtual bool storeSnapshot(FAttributes& snapshot, PSnapshotFilter* filter);
    // Applies a snapshot to this node and its children; false when a pair was bad or a child did not
    // match or restore.
    virtual bool restoreSnapshot(FAttributes& snapshot);
    // Asked by a host preset bank before and after it restores a snapshot into the node.
    virtual bool reservedQueryF(int32, CmObject*, PPresetBank*) { return true; }
    virtual bool reservedQueryG(int32, CmObject*, PPresetBank*) { return true; }
    // The value that selects the node's preset, made over the top bank on first demand (targeted at this
    // node); null while the node has no preset bank.
    virtual UValue* getPresetChoiceValue();
    virtual int32 getPresetChoiceKind() { return 0; }
    virtual PDeviceNode* getPresetNode(int32) { return nullptr; }
    // The parent's answer; 0 without parent.
    virtual int32 executeCommand(int32 command);
    virtual void setFreezeLock(bool locked);
    // The parameter protocol (see the selectors); a plain node has no parameters and answers 0.
    virtual intptr_t queryParameter(int32 selector, int32 tagOrIndex, void* arg);

    // Handler operations through which skins reach the node's values.
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* asObject() override { return this; }
    CmObject* getObjectByName(const char* name) override;
    bool testCondition(const char* name) override;
    // The "control" element "Presets" of class "PresetChoice": the node's preset control.
    UView* createView(UIElement* element, UIDescription* description) override;

    void addClassID(CmUID* id);
    const CmCString& getNodeClassName() const { return className; }
    uint32 getNodeFlags() const { return nodeFlags; }
    void setNodeFlags(uint32 f) { nodeFlags = f; }
    PDeviceAutomation* getAutomation() const { return automation; }
    PDeviceNode* getRootNode();
    bool isModified() const;
    void clearModified();
    // Consumes the bracketed steps of the path that lead from this node to the node answered; found
    // receives the identifier of the last step. Null when the path leads nowhere.
    PDeviceNode* resolvePath(CmCString& path, CmUID* found);
    PDeviceNodeInterface* getNodeInterface() { return &nodeInterface; }
    UStringValue* getTitleValue() { return &title; }

    // The class identifiers every node carries.
    static const CmUID& nodeClassA();
    static const CmUID& nodeClassB();

protected:
    // The nearest automation object at or above this node, through device nodes.
    PDeviceAutomation* findAutomation();
    // The nearest node at or above this one that owns an automation group.
    PDeviceNode* findGroupNode();
    void editSwitch(UValue* value, bool write);
    // setWriteEnabled (write) or setReadEnabled.
    bool switchAutomation(bool write, bool on, bool skipGroups);
    // A new preset value over the top bank at the index; false (and the old value kept) without a bank.
    bool selectStoredPreset(int32 index);

    UStringValue title;
    CmCString className;
    PDeviceAutomation* automation;
    UValue writeEnable;
    UValue readEnable;
    uint32 nodeFlags;
    PPresetChoiceValue* presetValue; // one reference
    CmLinkedList classIDs;
    bool modified;

private:
    class InterfacePart : public PDeviceNodeInterface
    {
    public:
        explicit InterfacePart(PDeviceNode* owner) : node(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        const char* CM_COMCALL getNodeClassName() override;
        const char* CM_COMCALL getTitleText() override;
        int32 CM_COMCALL countParameters() override;
        int32 CM_COMCALL getParameterTag(int32 index) override;
        const char* CM_COMCALL getParameterNameText(int32 tag) override;
        FInterface* CM_COMCALL getValue(const char* name) override;
        FInterface* CM_COMCALL getParameter(int32 tag) override;
        int32 CM_COMCALL countChildNodes() override;
        PDeviceNodeInterface* CM_COMCALL getChildNode(int32 index) override;
        const char* CM_COMCALL getPathText() override;
        const char* CM_COMCALL getParameterTextAt(int32 tag, int32 arg) override;

    private:
        PDeviceNode* node;
    };

    // The device-node children that carry the class identifier, in child order; the index is made on
    // first need after a change of the children or of a child's identifiers.
    const std::vector<PDeviceNode*>* childrenOfClass(const CmUID& id);
    // This node's children or a child's identifiers changed.
    void dropClassIndex() { classIndexCount = -1; }
    // The parent's index no longer holds for this node's identifiers.
    void classIDsChanged();

    InterfacePart nodeInterface;
    std::unordered_map<std::string, std::vector<PDeviceNode*>> classIndex;
    int32 classIndexCount = -1; // the children the index was made over; -1 while it must be made
};
