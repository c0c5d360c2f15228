// The studio: the one model of the process's devices (the MIDI interfaces among them), kept as the
// children of the device tree's root "Device Root", opened and closed as a group. The application makes it;
// the MIDI glue opens it when it connects and closes it when it disconnects. Main thread only.
#pragma once

#include "core/GModel.h"
#include "studio/devices/PStudioInterface.h"
#include "studio/devices/PStudioPanelEntry.h"

#include <functional>
#include <string>
#include <unordered_set>

class CmCString;
class CmArray;
class CmLinkedList;
class CmObject;
class PDevice;
class PDeviceNode;
class PDeviceTree;
class PPanelStrip;
class PStudioStoredState;
class UWindow;

class PStudio : public GModel
{
    CM_CLASS_UNREGISTERED (PStudio, GModel)
public:
    enum : uint32 { kOpen = 0x4 };

    // Becomes the current studio.
    PStudio();
    // Closes the panel strip; releases every device, then the tree; no longer the current studio.
    ~PStudio();

    // The most recently made studio that still exists, or null.
    static PStudio* getCurrent();

    // Either studio identifier gives the studio's interface (not counted).
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    // "MenuSelect" with a tag 0x12000 + n toggles panel n; the "Devices" command "Show Panels" shows the
    // panel strip, any other but "Setup" toggles the panel of its name; "DetectDevices" runs device
    // detection; "Quitting" goes to every device; 1 for these, else 0.
    int32 handleMessage(FMessage& message) override;
    // The panel strip going (2) is forgotten. While open: a port registry change (100) posts "DetectDevices" to the studio; every device hears
    // the update.
    void update(CmObject* subject, int32 code) override;

    // Some device with flag kRestoresState or kTracksModified reports changes.
    bool isModified() override;
    // Clears the changes of those devices.
    void clearModified() override;

    // Opens every device, its title on the start-up notice (a failure marks it kOpenFailed), and calls
    // onOpened on each, then posts "DetectDevices" to itself and follows the port registry; nothing when
    // open.
    bool open();
    // Stops following the port registry; closes the devices from the last to the first, skipping the
    // failed ones, then the panel strip; nothing when closed.
    bool close();
    bool isOpen() const { return (flags & kOpen) != 0; }

    // Refuses null and a device already here (another device of its name or title is added); makes a
    // repeated title unique (" 2", " 3", ..., whatever its length); the studio keeps the caller's reference; an open studio opens the device at once, and a
    // device with kRestoresState that opened takes the first stored state of its name, which is dropped.
    bool addDevice(PDevice* device, uint32 flags);
    // Refuses a protected device (telling the person); closes it while the studio is open; releases it.
    bool removeDevice(PDevice* device);
    // From the last to the first, then the panel entries; true.
    bool removeAllDevices();
    int32 countDevices() const;
    PDevice* getDevice(int32 index) const;
    PDevice* findDeviceByTitle(const char* title) const;
    PDevice* findDeviceOfType(const char* className) const;
    PDeviceNode* getRoot() const;
    // Devices whose node class name is the text.
    int32 countDevicesOfClass(const char* className) const;
    // Calls each device there is when it begins that is still in the studio when its turn comes, held
    // while it is called.
    void forEachDevice(const std::function<void(PDevice*)>& call);
    PDevice* findDeviceOfClass(const char* className, int32 n) const;
    // A component made by class identifier text, or by category and name, that is a device, renamed
    // "<name> <index + 1>" for an index above 0, and added (0x200, with 0x2 unless kept); null otherwise.
    PDevice* createDeviceById(const char* classId, int32 index, bool keep);
    PDevice* createDeviceByName(const char* category, const char* name, int32 index, bool keep);
    // Runs every component of the category "Device Detection" whose info matches the category and, when
    // given, the subcategory.
    void detectDevices(const char* infoCategory, const char* infoSubcategory);
    // Appends the category name unless an equal one is there; "Device Class" is there from the start.
    void addCategory(const char* name);
    int32 countCategories() const;
    // The category name at the index, or null.
    const char* getCategory(int32 index) const;

    //--- Stored device states
    // Takes over the caller's reference; false for null.
    bool addStoredState(PStudioStoredState* state);
    int32 countStoredStates() const;
    PStudioStoredState* getStoredState(int32 index) const;

    //--- Device panels
    // Makes the panel strip when there is none and watches it; otherwise activates it.
    void showPanels();
    // The open panel strip, or null.
    PPanelStrip* getPanelStrip() const { return panelStrip; }
    // A panel entry (the name is also its identifier); false for an empty name or no function.
    bool addDevicePanel(const char* name, PStudioPanelCreator create, void* argument);
    // The number of panel entries.
    int32 countDevicePanels() const;
    // The name of the entry at the index; false when there is none.
    bool getDevicePanelName(int32 index, CmCString& name) const;
    // The entry's view made again and put into a window: the view itself when it is a window, the base
    // view's own window, else a document window at 100, 100 of the view's size. A window is shown when
    // asked and announced to the panel listeners ("Device Panel OpenClose" with "ID" and "Window").
    // Answers the window, or null.
    UWindow* openDevicePanel(PStudioPanelEntry* entry, bool show);
    // No entry: null. No view (or its window closed): opened and answered. A window that is no panel and
    // not active: activated and answered. Otherwise closed when the program quits or the window agrees;
    // null.
    UWindow* toggleDevicePanel(int32 index);
    // The first entry of the name; null when none.
    UWindow* toggleDevicePanelByName(const char* name);
    // Objects told of panels that open (not held).
    void addPanelListener(CmObject* listener);
    void removePanelListener(CmObject* listener);

    PStudioInterface* getInterface() { return &interfacePart; }
    PDeviceTree* getDeviceTree() const { return deviceTree; }

    // The current studio's device of that name, or null.
    static PDevice* findDevice(const char* name);

    // Device settings in the settings store. The store takes over the caller's reference on the object.
    static bool setDeviceSetting(const char* group, const char* key, CmObject* object);
    // The stored object when it is of the class the caller takes, or null (nothing of another class is
    // made from the settings file).
    static CmObject* getDeviceSetting(const char* group, const char* key, const char* className);
    static bool setDeviceInt(const char* group, const char* key, int32 value);
    // False when the integer does not exist.
    static bool getDeviceInt(const char* group, const char* key, int32& value);

private:
    // One detection component: asked to detect when its category matches; then released.
    void runDetector(CmObject* component, const char* infoCategory, const char* infoSubcategory);
    PStudio(const PStudio&) = delete;
    // The panel strip closed (it goes with its window) and forgotten.
    void closePanelStrip();
    PDevice* addCreated(CmObject* made, int32 index, bool keep);
    // The first stored state that accepts the device, applied and dropped.
    void restoreStoredState(PDevice* device);

    class InterfacePart : public PStudioInterface
    {
    public:
        explicit InterfacePart(PStudio* owner) : studio(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override { return 1; }
        uint32 CM_COMCALL release() override { return 1; }
        int32 CM_COMCALL countDevices() override;
        PDeviceNodeInterface* CM_COMCALL getDevice(int32 index) override;
        int32 CM_COMCALL countDevicesOfClass(const char* className) override;
        PDeviceNodeInterface* CM_COMCALL findDeviceOfClass(const char* className, int32 n) override;
        PDeviceNodeInterface* CM_COMCALL createDeviceById(const char* classId, int32 index, bool keep) override;
        PDeviceNodeInterface* CM_COMCALL createDeviceByName(const char* category, const char* name, int32 index,
                                                             bool keep) override;
        tresult CM_COMCALL removeDevice(FInterface* device) override;

    private:
        PStudio* studio;
    };

    InterfacePart interfacePart;

    PDeviceTree* deviceTree;
    PDeviceNode* root;
    // Arrays: reached by index.
    CmArray* storedStates;        // owns its states
    CmArray* categories;          // owns its texts
    std::unordered_set<std::string> categoryNames; // the texts of categories, beside them
    CmArray* panelEntries;        // holds a reference of its own
    CmLinkedList* panelListeners; // refers only
    PPanelStrip* panelStrip;      // not held: the strip holds itself while open
    uint32 flags;
};
