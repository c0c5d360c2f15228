// The stand-in window component module (see StandinWindows.h); built on the interface headers alone,
// without the framework.
#include "standins/components/StandinWindows.h"

#include "app/windows/UPlugWindowInterfaces.h"
#include "platform/components/FHostInterfaces.h"
#include "standins/StandinIdentifier.h"
#include "standins/components/StandinCounted.h"
#include "ui/platform/windows/UWindowServices.h"
#include "ui/skin/builder/UIWizardInterface.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace standinwindows {

// The skin host's first identifier.
constexpr uint32 kSkinHostWords[4] = {0x31554188, 0x3023454A, 0xA3CCDDFA, 0xEB024D1B};
// The template name comes from the same macro that openWindow() passes to openPanelWindow, so the
// two cannot drift apart. The title is a plain literal that Factory::acceptsWindow compares
// against; change both together.
const char* const kSkin = "<skin><templates><template name=\"" STANDIN_WINDOW_TEMPLATE
                          "\" size=\"0,0,120,90\" title=\"Standin Window\"/></templates></skin>";

// Counts the OwnObject and Factory instances, which hand its address to their counting base.
// Component does not, so it never shows up in the number.
volatile LONG liveObjects = 0;
std::string heard;
// This and acceptAnswer belong to the module, not to one component or factory: a change also
// affects factories already registered, and disconnect() does not reset it.
int32 createMode = StandinWindowComponentInterface::kOpenNew;
tresult acceptAnswer = kResultOk;
UIWizardInterface* skinHost = nullptr;
UWindowServices* lastOpened = nullptr; // one reference, let go when the window closes

// Hears the last opened window close.
class CloseListener : public UWindowListener
{
public:
    void CM_COMCALL windowClosed(UWindowServices* window) override
    {
        // Closings of other windows are ignored. The pointer is cleared before the release, so
        // nothing reached from release() can find it and give the same reference back twice.
        if (window == lastOpened) {
            lastOpened = nullptr;
            window->release();
        }
    }
};
CloseListener closeListener;

// Drops the reference to a window that may still be open. The listener goes first, while the
// window is certainly still alive, so a later closing is no longer reported here.
void forgetLastOpened()
{
    if (UWindowServices* window = lastOpened) {
        lastOpened = nullptr;
        window->removeListener(&closeListener);
        window->release();
    }
}

UWindowServices* openWindow()
{
    void* out = nullptr;
    if (!skinHost || skinHost->openPanelWindow(STANDIN_WINDOW_TEMPLATE, nullptr, &out) != kResultOk || !out)
        return nullptr;
    // Reached only once the new window exists, so a failed opening leaves the earlier window
    // remembered.
    forgetLastOpened();
    lastOpened = static_cast<UWindowServices*>(out);
    // This reference is the module's own, given back by closeListener or forgetLastOpened().
    // Callers get the bare pointer and must add their own if they keep it.
    lastOpened->addRef();
    lastOpened->addListener(&closeListener);
    return lastOpened;
}

// An object of the component's own, which the host cannot take for a window.
class OwnObject : public FInterface, private StandinCounted
{
public:
    OwnObject() : StandinCounted(&liveObjects) {}
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        return standinAnswerInterface(this, iid, obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
};

class Factory : public IPlugWindowFactory, private StandinCounted
{
public:
    // A null ID makes a factory that answers no ID.
    explicit Factory(const char* id) : StandinCounted(&liveObjects), id(id ? id : ""), hasId(id != nullptr) {}
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        return standinAnswerInterface(this, iid, obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }

    // A factory made with null stores an empty string for the log but answers null here; hasId
    // keeps it apart from one whose ID really is empty.
    const char* CM_COMCALL getFactoryId() override { return hasId ? id.c_str() : nullptr; }
    tresult CM_COMCALL acceptsWindow(UWindowServices* window, int32) override
    {
        // Only the log depends on the window: factory "A" asked about a window titled "Standin
        // Window" logs "accept:A:mine;", and about null "accept:A:none;". The answer is whatever
        // setAcceptAnswer last set.
        const char* whose = !window ? "none" : std::string(window->getTitle()) == "Standin Window" ? "mine" : "other";
        heard += "accept:" + id + ":" + whose + ";";
        return acceptAnswer;
    }
    // Whatever is returned carries one reference for the caller, on top of those the module keeps
    // itself.
    FInterface* CM_COMCALL createWindow(int32) override
    {
        heard += "create:" + id + ";";
        switch (createMode) {
        case StandinWindowComponentInterface::kNothing:
            return nullptr;
        case StandinWindowComponentInterface::kOwnObject:
            return new OwnObject();
        case StandinWindowComponentInterface::kSkinHost:
            if (skinHost)
                skinHost->addRef();
            return skinHost;
        case StandinWindowComponentInterface::kReuseOpen:
            if (lastOpened) {
                lastOpened->addRef();
                return lastOpened;
            }
            // With no window remembered, reuse falls back to opening a new one, just as the
            // default mode does.
            break;
        default:
            break;
        }
        UWindowServices* window = standinwindows::openWindow();
        if (window)
            window->addRef();
        return window;
    }

private:
    std::string id;
    bool hasId;
};

class Component : public StandinWindowComponentInterface, private StandinCounted
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        return standinAnswerInterface(this, iid, obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }

    tresult CM_COMCALL connect(FInterface* context) override
    {
        FHostClassInterface* classes = standinQuery<FHostClassInterface>(context, FHostClassInterface::iidWords);
        if (!classes)
            return kResultFailed;
        manager = standinCreate<IPlugWindowManager>(classes, IPlugWindowManager::iidWords);
        // Stored in the namespace because the factories and openWindow() use it too, while the
        // manager stays with the component.
        skinHost = standinCreate<UIWizardInterface>(classes, kSkinHostWords);
        classes->release();
        // On failure, whichever of the two was obtained is kept until disconnect() releases it.
        if (!manager || !skinHost)
            return kResultFailed;
        skinHost->loadDescriptionText(kSkin);
        return kResultOk;
    }
    tresult CM_COMCALL registerFactory(const char* id) override
    {
        Factory* factory = new Factory(id);
        const tresult result = manager ? manager->registerWindowFactory(factory) : kResultFailed;
        // Gives back the creating reference, so the factory lives on only if the manager took one
        // of its own.
        factory->release();
        return result;
    }
    tresult CM_COMCALL unregisterFactory(const char* id) override
    {
        // A new object with the same ID, not the one registered, so the manager can match it only
        // by what it answers, not by its address.
        Factory* factory = new Factory(id);
        const tresult result = manager ? manager->unregisterWindowFactory(factory) : kResultFailed;
        factory->release();
        return result;
    }
    const char* CM_COMCALL tryNullFactory() override
    {
        // Static so that the returned text outlives the call; the next call overwrites it.
        static char answers[40];
        std::snprintf(answers, sizeof answers, "%ld/%ld", long(manager->registerWindowFactory(nullptr)),
                      long(manager->unregisterWindowFactory(nullptr)));
        return answers;
    }
    void CM_COMCALL setCreateMode(int32 mode) override { createMode = mode; }
    void CM_COMCALL setAcceptAnswer(tresult answer) override { acceptAnswer = answer; }
    // The qualified name is needed, since a plain openWindow() here would call this method again
    // without end.
    UWindowServices* CM_COMCALL openWindow() override { return standinwindows::openWindow(); }
    // The pointer goes straight into the log string, so it holds only until the next logged call
    // or clearHeard().
    const char* CM_COMCALL getHeard() override { return heard.c_str(); }
    void CM_COMCALL clearHeard() override { heard.clear(); }
    int32 CM_COMCALL countLiveObjects() override { return int32(liveObjects); }
    tresult CM_COMCALL disconnect() override
    {
        // Comes before the skin host is released, so that the module's window reference is gone
        // when the remaining counts are taken.
        forgetLastOpened();
        const uint32 managerLeft = manager ? manager->release() : 0;
        const uint32 skinLeft = skinHost ? skinHost->release() : 0;
        manager = nullptr;
        skinHost = nullptr;
        // Succeeds only if both releases brought the count to zero, meaning nobody else still
        // holds either object. One that was never obtained counts as zero.
        return managerLeft == 0 && skinLeft == 0 ? kResultOk : kResultFalse;
    }

private:
    IPlugWindowManager* manager = nullptr;
};

} // namespace standinwindows

// Each call makes a new component, but all of them share the namespace's log, modes, skin host and
// last window.
extern "C" StandinWindowComponentInterface* CM_COMCALL GetStandinWindowComponent()
{
    return new standinwindows::Component();
}
