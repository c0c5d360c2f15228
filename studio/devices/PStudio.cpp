/*
 * Keeps the devices as children of one root node and takes them through opening, running and
 * closing. Devices added beforehand are opened by open(), later ones by addDevice itself. While
 * the studio is open, changes from the port registry and posted messages come in through update
 * and handleMessage and are passed to the devices or start a detection. Device panels are a
 * separate list of named creators whose windows are made on demand, from the strip, a menu or a
 * command. Outside callers reach the same methods through interfacePart, which hands out node
 * interfaces in place of device objects.
 */
#include "studio/devices/PStudio.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FDependencies.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/UAlert.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FModuleCall.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/components/FServiceInterface.h"
#include "platform/startup/FStartupNotice.h"
#include "studio/devices/PDevice.h"
#include "studio/devices/PDeviceDetector.h"
#include "studio/devices/PDeviceTree.h"
#include "studio/devices/PPanelStrip.h"
#include "studio/devices/PPanelStripFactory.h"
#include "studio/devices/PStudioStoredState.h"
#include "studio/ports/PPortRegistry.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UView.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

const FUID PStudioInterface::iid(0x7F60CB8A, 0xB7784BB5, 0x9465FBB7, 0xF9CCC827);
const FUID PStudioInterface::iid2(0xA2370BD2, 0xDF0D4030, 0x90A65AA5, 0x7A3F3172);
const FUID PDeviceDetector::iid(0xCD115F16, 0xAD8243A5, 0xA355A7CB, 0xAFBD5D0C);

namespace studio_current {
PStudio* current = nullptr;

// Looked up at the time of the call, so the registered ids yield null before a studio exists and
// after the current one is destroyed.
FInterface* currentInterface()
{
    return current ? current->getInterface() : nullptr;
}

void registerStudio()
{
    registerHostClass(PStudioInterface::iid.bytes(), &currentInterface);
    registerHostClass(PStudioInterface::iid2.bytes(), &currentInterface);
}

FHostClassRegistrar registrar(&registerStudio);

// Detection does not run here: the message comes back later through handleMessage. The destructor
// cancels what is still posted, using the same CmObject pointer, so no message reaches a destroyed
// studio.
void postDetection(PStudio* studio)
{
    FMessenger::instance()->post(static_cast<CmObject*>(studio), new FMessage("DetectDevices"));
}

// The text followed by " n", however long the text.
CmCString numbered(const CmCString& text, int32 n)
{
    // Room for the longest case: a space, the 11 characters of -2147483648 and the terminator make
    // 13.
    char number[16];
    snprintf(number, sizeof(number), " %d", (int)n);
    CmCString out(text);
    out.append(number);
    return out;
}

} // namespace studio_current

// The root is borrowed from the tree and not counted here. Members are initialised in the order of
// their declaration, so deviceTree has to stay declared before root.
PStudio::PStudio()
    : GModel(""),
      interfacePart(this),
      deviceTree(new PDeviceTree()),
      root(deviceTree->getRootNode()),
      storedStates(new CmArray(0, 10)),
      categories(new CmArray(0, 10)),
      panelEntries(new CmArray(0, 10)),
      panelListeners(new CmLinkedList()),
      panelStrip(nullptr),
      flags(0)
{
    // The lists differ in what they hold. Panel entries are shared, which is why addDevicePanel
    // releases its own reference after adding. Listeners are only referred to, so a listener has
    // to be taken out with removePanelListener before it is destroyed.
    storedStates->setOwnership(CmContainer::kOwnsElements);
    categories->setOwnership(CmContainer::kOwnsElements);
    panelEntries->setOwnership(CmContainer::kSharesElements);
    panelListeners->setOwnership(CmContainer::kReferOnly);
    // The studio made last becomes the current one.
    studio_current::current = this;
    addCategory("Device Class");
    PPanelStripFactory::install();
}

PStudio::~PStudio()
{
    // The registry knows the studio only between open and close, so there is nothing to undo for a
    // closed one.
    if (isOpen())
        PPortRegistry::instance()->removeDependent(this);
    if (GCommandManager* commands = GCommandManager::getInstance())
        commands->removeHandler(this);
    FMessenger::instance()->cancelPosted(static_cast<CmObject*>(this));
    // The strip goes first, while the studio can still withdraw as its dependant. The devices are
    // taken out before the tree is released, because removal works through the root.
    closePanelStrip();
    removeAllDevices();
    deviceTree->release();
    storedStates->release();
    categories->release();
    panelEntries->release();
    panelListeners->release();
    // Another studio made in the meantime stays current.
    if (studio_current::current == this)
        studio_current::current = nullptr;
}

PStudio* PStudio::getCurrent() { return studio_current::current; }

bool PStudio::open()
{
    if (isOpen())
        return true;
    FDefaultPool::instance()->removeDefaults("MIDIPortReassign", 0);
    // A device that fails to open is marked and stays in the tree, and the studio still counts as
    // open. The mark later keeps close and removeDevice from closing a device that never opened.
    for (int32 i = 0; i < countDevices(); ++i) {
        PDevice* device = getDevice(i);
        FStartupNotice::show(device->getTitle().text());
        if (!device->open())
            device->setNodeFlags(device->getNodeFlags() | PDeviceNode::kOpenFailed);
    }
    // A second pass, so that onOpened runs only after open has been tried on the devices before
    // and behind it. Devices marked as failed get the call too.
    for (int32 i = 0; i < countDevices(); ++i)
        getDevice(i)->onOpened();
    if (GCommandManager* commands = GCommandManager::getInstance())
        commands->addHandler(this);
    // Until this flag is set, addDevice only puts a device into the tree and does not open it.
    flags |= kOpen;
    studio_current::postDetection(this);
    PPortRegistry::instance()->addDependent(this);
    return true;
}

bool PStudio::close()
{
    if (!isOpen())
        return true;
    // Cut off first, so that port changes no longer reach devices that are being closed.
    PPortRegistry::instance()->removeDependent(this);
    if (GCommandManager* commands = GCommandManager::getInstance())
        commands->removeHandler(this);
    // Runs backwards, so the device added last closes first and those it may have built on are
    // still open.
    for (int32 i = countDevices() - 1; i >= 0; --i) {
        PDevice* device = getDevice(i);
        if (!(device->getNodeFlags() & PDeviceNode::kOpenFailed))
            device->close();
        // Changes deferred while this device closed are delivered before the next one starts to
        // close.
        if (FDependencies* manager = FDependencies::instance())
            manager->deliverDeferred();
    }
    closePanelStrip();
    // Cleared last: isOpen() stays true for code that runs while the devices close.
    flags &= ~kOpen;
    return true;
}

// On success the studio takes over the caller's reference. On false the caller keeps it, though
// the title and the flags may already have been changed.
bool PStudio::addDevice(PDevice* device, uint32 deviceFlags)
{
    if (!device)
        return false;
    // Only the device itself is refused: another device of its name or title is welcome.
    for (int32 i = 0; i < countDevices(); ++i)
        if (getDevice(i) == device)
            return false;
    // Titles are kept unique because findDeviceByTitle returns the first match. With "Synth" and
    // "Synth 2" present, another "Synth" tries 2, finds it taken and becomes "Synth 3". The number
    // is always put behind the original title, so suffixes do not pile up.
    if (findDeviceByTitle(device->getTitle().text())) {
        const CmCString base(device->getTitle());
        CmCString candidate;
        bool unique = false;
        for (int32 n = 2; n < 1000000000; ++n) {
            candidate = studio_current::numbered(base, n);
            if (!findDeviceByTitle(candidate.text())) {
                unique = true;
                break;
            }
        }
        if (!unique)
            return false;
        device->setTitle(candidate.text());
    }
    device->setNodeFlags(device->getNodeFlags() | deviceFlags);
    // The root holds a reference of its own; the studio keeps the caller's.
    device->incRef();
    if (!deviceTree->addNode(device)) {
        device->decRef();
        return false;
    }
    // A device that joins an open studio catches up on what open() did for the others, and its
    // stored state follows only after onOpened. In a closed studio this is left to open().
    if (isOpen()) {
        if (device->open()) {
            device->onOpened();
            if (device->getNodeFlags() & PDeviceNode::kRestoresState)
                restoreStoredState(device);
        } else {
            device->setNodeFlags(device->getNodeFlags() | PDeviceNode::kOpenFailed);
        }
    }
    deferSignal(102);
    root->deferSignal(1);
    return true;
}

// False means that nothing was changed: the device is null, not a child of the root, or protected.
bool PStudio::removeDevice(PDevice* device)
{
    if (!device || root->indexOfChild(device) < 0)
        return false;
    if (device->getNodeFlags() & PDeviceNode::kProtected) {
        char text[256];
        snprintf(text, sizeof(text), "This device \"%s\" can not be removed.", device->getTitle().text());
        UAlert::show(text);
        return false;
    }
    // Closed while it is still in the tree, so the device can still be found there during its
    // close.
    if (isOpen() && !(device->getNodeFlags() & PDeviceNode::kOpenFailed))
        device->close();
    if (deviceTree->removeNode(device)) {
        // After these two calls the device may be destroyed, so the pointer must not be used
        // below.
        device->decRef();  // the root's reference
        device->decRef();  // the studio's
    }
    deferSignal(102);
    root->deferSignal(1);
    return true;
}

// Unlike removeDevice this does not look at kProtected, calls no close and sends no signal. It
// also empties the panel list.
bool PStudio::removeAllDevices()
{
    // Counting down keeps the remaining indices valid while children are taken out.
    for (int32 i = countDevices() - 1; i >= 0; --i) {
        PDevice* device = getDevice(i);
        if (deviceTree->removeNode(device)) {
            device->decRef();
            device->decRef();
        }
    }
    panelEntries->removeAll();
    return true;
}

// Offers the stored states in their order until one fits the device. That state is then removed,
// so it serves one device only, and a second device of the same kind gets the next fitting state.
void PStudio::restoreStoredState(PDevice* device)
{
    for (int32 i = 0; i < storedStates->getCount(); ++i) {
        PStudioStoredState* state = static_cast<PStudioStoredState*>(storedStates->at(i));
        // Stored node flags replace the device's own; the flags the studio holds stay, and the device did
        // open.
        const uint32 held = device->getNodeFlags();
        if (state->restoreInto(device)) {
            // If the device held 0x200 and the stored flags are 0x10, it ends with 0x210. Without
            // the OR, flags given by addDevice would be lost.
            device->setNodeFlags((device->getNodeFlags() | held) & ~PDeviceNode::kOpenFailed);
            storedStates->removeAt(i);
            // Returning at once matters, since the removal has moved the later states down by one.
            return;
        }
    }
}

// Only devices carrying one of the two flags count; changes in the others leave the studio
// unmodified. clearModified uses the same test, so both methods look at the same devices.
bool PStudio::isModified()
{
    for (int32 i = 0; i < countDevices(); ++i) {
        PDevice* device = getDevice(i);
        if ((device->getNodeFlags() & (PDeviceNode::kRestoresState | PDeviceNode::kTracksModified)) &&
            device->isModified())
            return true;
    }
    return false;
}

void PStudio::clearModified()
{
    for (int32 i = 0; i < countDevices(); ++i) {
        PDevice* device = getDevice(i);
        if (device->getNodeFlags() & (PDeviceNode::kRestoresState | PDeviceNode::kTracksModified))
            device->clearModified();
    }
}

// The set answers whether a name is known, the array keeps the order for getCategory. Both must
// change together, so the name enters the set only after the array has accepted the object. A null
// name is stored as the empty one.
void PStudio::addCategory(const char* name)
{
    const char* text = name ? name : "";
    if (categoryNames.count(text))
        return;
    CmString* category = new CmString(text);
    if (categories->add(category))
        categoryNames.insert(text);
    else
        category->decRef();
}

int32 PStudio::countCategories() const { return categories->getCount(); }

const char* PStudio::getCategory(int32 index) const
{
    CmString* name = static_cast<CmString*>(categories->at(index));
    return name ? name->text() : nullptr;
}

bool PStudio::addStoredState(PStudioStoredState* state) { return state && storedStates->add(state); }

int32 PStudio::countStoredStates() const { return storedStates->getCount(); }

PStudioStoredState* PStudio::getStoredState(int32 index) const
{
    return static_cast<PStudioStoredState*>(storedStates->at(index));
}

// The argument is kept with the creator in the entry and not looked at here. An empty name is
// refused, since the name is what commands and listeners identify the panel by.
bool PStudio::addDevicePanel(const char* name, PStudioPanelCreator create, void* argument)
{
    if (isEmptyText(name) || !create)
        return false;
    PStudioPanelEntry* entry = new PStudioPanelEntry(name, create, argument);
    const bool added = panelEntries->add(entry);
    // Gives up the reference from new: the list keeps its own, and an entry that was not added is
    // destroyed here.
    entry->release();
    return added;
}

int32 PStudio::countDevicePanels() const { return panelEntries->getCount(); }

bool PStudio::getDevicePanelName(int32 index, CmCString& name) const
{
    PStudioPanelEntry* entry = static_cast<PStudioPanelEntry*>(panelEntries->at(index));
    if (!entry)
        return false;
    // The entry is itself a string, and its text is the panel's name.
    name = *entry;
    return true;
}

// Three kinds of view lead to a window: a view that is a window already, a UBaseView that makes
// its own through setWindowState, and a plain view that is put into a new document window. Null
// means there was no entry, no view or no window. The returned window is not counted for the
// caller.
UWindow* PStudio::openDevicePanel(PStudioPanelEntry* entry, bool show)
{
    if (!entry)
        return nullptr;
    CmRef<PStudioPanelEntry> entryHold(entry); // its creator and the listeners are called
    // The panel is built with the program's scheme.
    UScheme::setCurrent(UScheme::getDefault());
    UView* view = entry->createView();
    if (!view)
        return nullptr;
    UWindow* window = cmCast<UWindow>(view);
    if (!window) {
        if (UBaseView* base = cmCast<UBaseView>(view)) {
            window = base->setWindowState(UBaseView::kStoredKind, false, show);
            base->release(); // a window holds the view now; without one it goes
        } else {
            const int32 width = view->getWidth();
            const int32 height = view->getHeight();
            // A plain view of 300 by 200 gets the window rectangle 100, 100, 400, 300, and is
            // itself moved to the window's origin.
            window = new UDocWindow(URect(100, 100, 100 + width, 100 + height), 0xFF, view->getTitle().text());
            view->setFrame(URect(0, 0, width, height), false);
            window->addView(view); // the window takes over the view
        }
    }
    if (!window)
        return nullptr;
    // Every window kind joins the desktop's window list when it is made.
    if (show)
        window->show();
    // A listener may close the window while it handles the message; this reference keeps the
    // object valid for the listeners after it.
    CmRef<UWindow> shown(window);
    // Each listener still registered when its turn comes, held while it hears.
    cmForEachStillListed<CmObject>(*panelListeners, [&](CmObject* listener) {
        FMessage message("Device Panel OpenClose");
        message.setString("ID", entry->text());
        message.setObject("Window", window, false);
        listener->handleMessage(message);
    });
    return window;
}

// One call can open, raise or close. A panel without an attached window opens; an inactive window
// other than a UPanel comes to the front; otherwise the window is closed. Null is returned after
// closing, but also when canClose refuses or the index has no entry, so it does not prove that the
// panel is gone.
UWindow* PStudio::toggleDevicePanel(int32 index)
{
    PStudioPanelEntry* entry = static_cast<PStudioPanelEntry*>(panelEntries->at(index));
    if (!entry)
        return nullptr;
    UView* view = entry->getView();
    UWindow* window = view ? view->getWindow() : nullptr;
    // A panel whose window was closed opens again.
    if (!window || !window->isAttached())
        return openDevicePanel(entry, true);
    // A UPanel skips this step, so a call closes it even while another window is active.
    if (!window->isTypeOf("UPanel") && !window->isActive()) {
        window->activateWindow();
        return window;
    }
    UController* ui = UController::getInstance();
    // While the program quits, canClose is not asked, so a panel cannot hold up the exit.
    if ((ui && ui->isQuitFlagSet()) || window->canClose())
        window->close();
    return nullptr;
}

// The first entry with exactly this name is taken; upper and lower case count.
UWindow* PStudio::toggleDevicePanelByName(const char* name)
{
    for (int32 i = 0; i < panelEntries->getCount(); ++i)
        if (static_cast<PStudioPanelEntry*>(panelEntries->at(i))->compare(name ? name : "", kCaseSensitive) == 0)
            return toggleDevicePanel(i);
    return nullptr;
}

void PStudio::showPanels()
{
    if (panelStrip) {
        panelStrip->activateWindow();
        return;
    }
    // The strip reads the panel list in its constructor, so panels added later appear only in a
    // strip made anew.
    panelStrip = new PPanelStrip();
    // As a dependant the studio hears of the strip's destruction, and update then clears the
    // pointer. Without this a strip closed by the user would leave it dangling.
    panelStrip->addDependent(this);
}

void PStudio::closePanelStrip()
{
    // The strip goes when it closes and its destruction makes the studio forget it; a strip that is
    // no longer open is only let go of.
    if (PPanelStrip* strip = panelStrip) {
        // The strip gives up its own reference inside close(), so this one keeps it alive until
        // the call has returned. The studio withdraws and clears its pointer beforehand, so update
        // has nothing left to do for this strip.
        CmRef<PPanelStrip> held(strip);
        strip->removeDependent(this);
        panelStrip = nullptr;
        strip->close();
    }
}

void PStudio::addPanelListener(CmObject* listener)
{
    // Compared by identity, so a listener added twice still hears an opening once.
    if (listener && !panelListeners->containsIdentical(listener))
        panelListeners->append(listener);
}

void PStudio::removePanelListener(CmObject* listener) { panelListeners->removeObject(listener); }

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

// Searches by node name, not by title as findDeviceByTitle does, and in the current studio. A
// child that is no PDevice gives null.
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

int32 PStudio::countDevicesOfClass(const char* className) const
{
    int32 n = 0;
    for (int32 i = 0; i < countDevices(); ++i)
        if (getDevice(i)->getNodeClassName().compare(className ? className : "", kCaseSensitive) == 0)
            ++n;
    return n;
}

// Here n counts from 0 among the matches: with n = 1 the first match lowers it to 0 and the second
// is returned. The class test stands first, so devices of other classes do not use up the count.
PDevice* PStudio::findDeviceOfClass(const char* className, int32 n) const
{
    for (int32 i = 0; i < countDevices(); ++i)
        if (getDevice(i)->getNodeClassName().compare(className ? className : "", kCaseSensitive) == 0 && n-- == 0)
            return getDevice(i);
    return nullptr;
}

// Takes over the reference to the made object: it is released where the method fails and passes to
// the studio where it succeeds. The returned pointer is therefore not the caller's to release.
PDevice* PStudio::addCreated(CmObject* made, int32 index, bool keep)
{
    PDevice* device = cmCast<PDevice>(made);
    if (!device) {
        if (made)
            made->release();
        return nullptr;
    }
    // Index 0 keeps the device's own names. Index 1 turns "Synth" into "Synth 2", so the number
    // shown is one above the index.
    if (index > 0) {
        device->setName(studio_current::numbered(device->getName(), index + 1).text());
        device->setTitle(studio_current::numbered(device->getTitle(), index + 1).text());
        if (root->findChild(device->getName().text()) == device || findDeviceByTitle(device->getTitle().text()) == device) {
            device->release();
            return nullptr;
        }
    }
    if (!addDevice(device, keep ? 0x200 : 0x202)) {
        device->release();
        return nullptr;
    }
    return device;
}

PDevice* PStudio::createDeviceById(const char* classId, int32 index, bool keep)
{
    FUID id;
    // The id may come in either of two text forms; the second is tried only when the first does
    // not parse.
    if (!classId || !(id.fromString(classId) || id.fromRegistryString(classId)))
        return nullptr;
    return addCreated(FComponentRegistry::instance()->createComponentById(nullptr, id), index, keep);
}

PDevice* PStudio::createDeviceByName(const char* category, const char* name, int32 index, bool keep)
{
    if (!category || !name)
        return nullptr;
    return addCreated(FComponentRegistry::instance()->createComponentByName(nullptr, category, name), index, keep);
}

void PStudio::detectDevices(const char* infoCategory, const char* infoSubcategory)
{
    FComponentRegistry* registry = FComponentRegistry::instance();
    const int32 count = registry->countComponents("Device Detection");
    for (int32 i = 0; i < count; ++i) {
        CmObject* component = registry->createComponent(nullptr, "Device Detection", i);
        // A component that cannot be made is passed over, and the rest still get their turn.
        if (!component)
            continue;
        // A detector is a component module's code: a fault in it is told and fails that detector alone.
        FModuleCall::run([&] { runDetector(component, infoCategory, infoSubcategory); });
    }
}

// Uses up the reference to the component. A component is asked to detect only when it offers both
// interfaces, initializes, and describes itself with the wanted category.
void PStudio::runDetector(CmObject* component, const char* infoCategory, const char* infoSubcategory)
{
    void* part = nullptr;
    FServiceInterface* service = component->queryInterface(FServiceInterface::iid.bytes(), &part) == kResultOk
                                     ? static_cast<FServiceInterface*>(part)
                                     : nullptr;
    part = nullptr;
    PDeviceDetector* detector = component->queryInterface(PDeviceDetector::iid.bytes(), &part) == kResultOk
                                    ? static_cast<PDeviceDetector*>(part)
                                    : nullptr;
    // terminate is paired with a successful initialize, so it runs inside this block, also when
    // the category did not match.
    if (service && detector && service->initialize(FHostContext::instance()) == kResultOk) {
        PDeviceDetectorInfo info;
        // The category must be given and match exactly. A null subcategory accepts any detector of
        // the category, while a given one also rules out detectors that name none.
        if (detector->getInfo(&info) == kResultOk && info.category && infoCategory &&
            strcmp(info.category, infoCategory) == 0 &&
            (!infoSubcategory || (info.subcategory && strcmp(info.subcategory, infoSubcategory) == 0)))
            detector->detect();
        service->terminate();
    }
    // The references from the two queries are given back independently, since one interface may be
    // there without the other; the one from the creation goes last.
    if (service)
        service->release();
    if (detector)
        detector->release();
    component->release();
}

tresult CM_COMCALL PStudio::queryInterface(const FUIDBytes iid, void** obj)
{
    // The old and the new id lead to the same part, so holders of either talk to one object.
    if (FUID::equal(iid, PStudioInterface::iid.bytes()) || FUID::equal(iid, PStudioInterface::iid2.bytes())) {
        *obj = &interfacePart;
        return kResultOk;
    }
    return GModel::queryInterface(iid, obj);
}

// Returns 1 for a message the studio has dealt with and 0 for one it leaves to others.
int32 PStudio::handleMessage(FMessage& message)
{
    if (message.isNamed("MenuSelect")) {
        const int64 tag = message.getInt("Tag");
        // Tags 0x12000 to 0x12FFF belong to device panels, and the low 12 bits are the index:
        // 0x12003 toggles panel 3. A tag in this range counts as handled even when no panel has
        // that index.
        if ((tag & 0xFFFFF000) == 0x12000) {
            toggleDevicePanel(int32(tag & 0xFFF));
            return 1;
        }
        return 0;
    }
    // The "Devices" commands show the panel strip or toggle the device panel of their name; "Setup" is
    // not the studio's.
    if (message.isNamed("Interpret")) {
        GAction* action = cmCast<GAction>(message.getObject("Action"));
        if (!action || !(action->getCategory() == "Devices") || action->getName() == "Setup")
            return 0;
        if (action->getName() == "Show Panels")
            showPanels();
        else
            toggleDevicePanelByName(action->getName().text());
        return 1;
    }
    if (message.isNamed("DetectDevices")) {
        detectDevices("Remote Devices", "Plug and Play");
        return 1;
    }
    if (message.isNamed("Quitting")) {
        // The devices' answers are not looked at, so none of them can stop the message from
        // reaching the next.
        forEachDevice([&message](PDevice* device) { device->handleMessage(message); });
        return 1;
    }
    return 0;
}

void PStudio::update(CmObject* subject, int32 code)
{
    // Tested before isOpen(), because the strip can also be shown and destroyed while the studio
    // is closed, and its pointer must be cleared then too.
    if (panelStrip && subject == static_cast<CmObject*>(panelStrip) && code == UView::kChangeDestroyed) {
        subject->removeDependent(this);
        panelStrip = nullptr;
        return;
    }
    if (!isOpen())
        return;
    // A change in the ports may bring new devices, so detection is posted again. The same change
    // still goes on to the devices below.
    if (subject == PPortRegistry::instance() && code == 100)
        studio_current::postDetection(this);
    forEachDevice([subject, code](PDevice* device) { device->update(subject, code); });
}

// The call may add or remove devices or drop the studio itself. The loop therefore holds the
// studio and runs over a counted copy of the list; a device added meanwhile is not called in this
// round.
void PStudio::forEachDevice(const std::function<void(PDevice*)>& call)
{
    CmRef<PStudio> self(this);
    const CmContainer* devices = root->getChildList();
    if (!devices)
        return;
    const std::vector<CmRef<PDevice>> held = cmHeldCopy<PDevice>(*devices);
    // One that an earlier device took out of the studio is passed over.
    const CmStillListed<PDevice> listed(*devices);
    for (const CmRef<PDevice>& device : held)
        if (listed.stands(device))
            call(device);
}

bool PStudio::setDeviceSetting(const char* group, const char* key, CmObject* object)
{
    return FDefaultPool::instance()->setObject(group, key, object, 0);
}

CmObject* PStudio::getDeviceSetting(const char* group, const char* key, const char* className)
{
    return FDefaultPool::instance()->getObject(group, key, className, 0);
}

// The interface part.

tresult CM_COMCALL PStudio::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    // Sent back to the studio, so a query through the part finds the same interfaces as one on the
    // studio itself.
    return studio->queryInterface(iid, obj);
}

int32 CM_COMCALL PStudio::InterfacePart::countDevices() { return studio->countDevices(); }

PDeviceNodeInterface* CM_COMCALL PStudio::InterfacePart::getDevice(int32 index)
{
    // An index without a device gives null here rather than a call on a null device.
    PDevice* device = studio->getDevice(index);
    return device ? device->getNodeInterface() : nullptr;
}

int32 CM_COMCALL PStudio::InterfacePart::countDevicesOfClass(const char* className)
{
    return studio->countDevicesOfClass(className);
}

PDeviceNodeInterface* CM_COMCALL PStudio::InterfacePart::findDeviceOfClass(const char* className, int32 n)
{
    PDevice* device = studio->findDeviceOfClass(className, n);
    return device ? device->getNodeInterface() : nullptr;
}

PDeviceNodeInterface* CM_COMCALL PStudio::InterfacePart::createDeviceById(const char* classId, int32 index, bool keep)
{
    PDevice* device = studio->createDeviceById(classId, index, keep);
    return device ? device->getNodeInterface() : nullptr;
}

PDeviceNodeInterface* CM_COMCALL PStudio::InterfacePart::createDeviceByName(const char* category, const char* name,
                                                                             int32 index, bool keep)
{
    PDevice* device = studio->createDeviceByName(category, name, index, keep);
    return device ? device->getNodeInterface() : nullptr;
}

tresult CM_COMCALL PStudio::InterfacePart::removeDevice(FInterface* device)
{
    PDevice* object = cmCastInterface<PDevice>(device);
    // Tested before the studio is asked, because its removeDevice would show an alert for a
    // protected device. An outside caller gets kInvalidArgument instead, and kResultFalse for a
    // device that is not in this studio.
    if (!object || (object->getNodeFlags() & PDeviceNode::kProtected))
        return kInvalidArgument;
    return studio->removeDevice(object) ? kResultOk : kResultFalse;
}
