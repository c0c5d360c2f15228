/*
 * Lets a component drive a private skin manager through a COM-style interface. Loads go to the
 * manager and turn its answer into a result code. Views, windows and component views are built
 * through buildView(), which wraps the component's controller in an adapter and makes this host's
 * manager current while it builds; dialogs do the same around their run. Opened windows are listed
 * and observed, so that a window that ends first is dropped from the list and those left are
 * closed with the host.
 */
#include "ui/skin/builder/UIWizardHost.h"

#include "core/CmRef.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/bitmaps/UResourceRef.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/dialogs/UStandardDialog.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/plugins/UHostPlugView.h"
#include "ui/views/plugins/UPluginController.h"
#include "ui/views/layout/UView.h"

#include "platform/files/FPath.h"

const FUID UIWizardInterface::iid(0x31554188, 0x3023454A, 0xA3CCDDFA, 0xEB024D1B);
const FUID UIWizardInterface::iid2(0xE31B24EB, 0x95854378, 0xA66D1827, 0x83280BB5);

namespace {

// Both identifiers are registered during static initialization with the same factory, so either
// one creates the same kind of host.
FHostClassRegistrar gWizardHostClass([] { registerHostClass(UIWizardInterface::iid.bytes(), &UIWizardHost::createInstance); });
FHostClassRegistrar gWizardHostClass2([] { registerHostClass(UIWizardInterface::iid2.bytes(), &UIWizardHost::createInstance); });

// A component's load never resets the default scheme: the option is off for the length of the load.
class UIWizardHostLoadScope
{
public:
    // The whole option word is saved and put back, so a bit that was already off before the load
    // stays off after it.
    UIWizardHostLoadScope() : saved(UIDescriptionOptions) { UIDescriptionOptions &= ~uint32(kUIResetDefaultScheme); }
    ~UIWizardHostLoadScope() { UIDescriptionOptions = saved; }

private:
    const uint32 saved;
};

// The host's skin manager is the current one for the length of a build.
class UIWizardHostCurrent
{
public:
    // The earlier manager is put back at the end of the scope, so a build started within another
    // build leaves the outer one's manager current.
    explicit UIWizardHostCurrent(UIWizard* wizard) : previous(UIWizard::setCurrent(wizard)) {}
    ~UIWizardHostCurrent() { UIWizard::setCurrent(previous); }

private:
    UIWizard* previous;
};

} // namespace

UIWizardHost::UIWizardHost() : part(this), wizard(new UIWizard())
{
    // The list only refers to the windows; the destructor closes them explicitly.
    windows.setOwnership(CmContainer::kReferOnly);
}

UIWizardHost::~UIWizardHost()
{
    wizard->release();
    wizard = nullptr;
    // Each window leaves the list and is no longer observed before it is closed, so closing it
    // does not call update() on a host being destroyed. Removing it first also makes the loop
    // advance; it ends when at(0) answers null.
    while (CmObject* first = windows.list().at(0)) {
        windows.removeFirstOf(first);
        UWindow* window = static_cast<UWindow*>(first);
        window->removeDependent(this);
        window->close();
    }
}

FInterface* UIWizardHost::createInstance() { return (new UIWizardHost())->getInterface(); }

tresult CM_COMCALL UIWizardHost::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // This identifier answers the skin manager and not the host, and no reference is added: the
    // caller must not release it.
    if (FUID::equal(iidBytes, CmObject::iid.bytes())) {
        *obj = wizard;
        return kResultOk;
    }
    if (FUID::equal(iidBytes, UIWizardInterface::iid.bytes()) || FUID::equal(iidBytes, UIWizardInterface::iid2.bytes())) {
        // The reference is counted on the host, since the interface part is a member of it and
        // lives as long as it does.
        addRef();
        *obj = &part;
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

void UIWizardHost::update(CmObject* subject, int32 code)
{
    // Only code 2 for a window in the list has an effect. Observation ends together with the
    // entry, undoing the pair made in openWindow().
    if (code == 2 && subject && windows.removeEveryOf(subject) > 0)
        subject->removeDependent(this);
}

tresult UIWizardHost::loadSkin(FInterface* path)
{
    CmObject* object = nullptr;
    // The interface must lead to an object of the path type before it is cast; anything else is
    // refused before the manager is touched.
    if (!path || path->queryInterface(CmObject::iid.bytes(), reinterpret_cast<void**>(&object)) != kResultOk || !object ||
        !object->isTypeOf("FNPath"))
        return kInvalidArgument;
    bool loaded;
    {
        // The scope closes before the alert below, so the options are back in place while the
        // message is shown.
        UIWizardHostLoadScope scope;
        loaded = wizard->loadSkin(*static_cast<FPath*>(object));
    }
    if (loaded)
        return kResultOk;
    wizard->showValidationError();
    return kResultFalse;
}

tresult UIWizardHost::loadSkinResource(HINSTANCE__* module, const char* name, bool package)
{
    UResourceRef resource(UResourceRef::kData, name, module);
    bool loaded;
    {
        UIWizardHostLoadScope scope;
        // Both ways replace the host's description on success; the false asks for no merging.
        loaded = package ? wizard->loadSkinPackageResource(resource) : wizard->loadDescriptionResource(resource, false);
    }
    if (loaded)
        return kResultOk;
    wizard->showValidationError();
    return kResultFalse;
}

tresult UIWizardHost::loadDescriptionText(const char* text)
{
    // Answered 0 whatever the read gave: a text the reader refuses changes nothing.
    (void)wizard->loadDescriptionText(text);
    return kResultOk;
}

UView* UIWizardHost::buildView(const char* templateName, FInterface* controller)
{
    UIDescription* description = wizard->peekDescription();
    UIElement* element = description ? description->findTemplate(templateName) : nullptr;
    // A name may find an element that is no template; it is refused here because of the cast
    // below.
    if (!element || !element->isType(UITemplateElement::kType))
        return nullptr;
    UPluginController* adapter = new UPluginController(controller, nullptr);
    UView* view;
    {
        UIWizardHostCurrent current(wizard);
        view = wizard->buildTemplate(static_cast<UITemplateElement*>(element), adapter, nullptr);
    }
    // Gives up the reference made above, so whatever uses the adapter after the build must hold
    // its own.
    adapter->release();
    return view;
}

tresult UIWizardHost::runDialog(const char* templateName, FInterface* controller)
{
    UPluginController* adapter = new UPluginController(controller, nullptr);
    bool confirmed;
    {
        // The manager stays current for the whole run of the dialog, not just while its view is
        // built.
        UIWizardHostCurrent current(wizard);
        confirmed = UStandardDialog::runTemplate(templateName, adapter, 0, nullptr, wizard, nullptr, nullptr);
    }
    adapter->release();
    return confirmed ? kResultOk : kResultFalse;
}

tresult UIWizardHost::createView(const char* templateName, FInterface* controller, void** out)
{
    UView* view = buildView(templateName, controller);
    // The caller's pointer is written even on failure, then with null. Without a pointer nobody
    // could own the view, so it is released and the answer is kResultFalse.
    if (out)
        *out = view;
    else if (view)
        view->release();
    return view && out ? kResultOk : kResultFalse;
}

tresult UIWizardHost::openWindow(const char* templateName, FInterface* controller, int32 state, void** out)
{
    // The state comes from the interface part: 1 for a document window, 2 for a panel.
    UView* view = buildView(templateName, controller);
    if (!view)
        return kResultFalse;
    UWindow* window = nullptr;
    if (view->isTypeOf("UBaseView")) {
        static_cast<UBaseView*>(view)->setTemplateName(templateName);
        window = static_cast<UBaseView*>(view)->setWindowState(state, true, true);
    }
    view->release(); // the window holds the view
    if (window) {
        // Listing and observing belong together: without the observing, a window closed by the
        // person would stay in the list as a dangling pointer.
        windows.append(window);
        window->addDependent(this);
        if (out)
            *out = window->getServices();
    }
    return kResultOk;
}

tresult UIWizardHost::getBitmap(const char* name, void** out)
{
    UBitmap* bitmap = wizard->getDescription()->getBitmap(name, true);
    if (out)
        *out = bitmap;
    return bitmap ? kResultOk : kResultFalse;
}

tresult UIWizardHost::createPlugView(const char* templateName, FInterface* controller, void** out)
{
    void* made = nullptr;
    // The view arrives with a reference that this method owns, so each way out must release it or
    // hand it on.
    if (createView(templateName, controller, &made) != kResultOk || !made)
        return kResultFalse;
    UView* view = static_cast<UView*>(made);
    CmObject* object = nullptr;
    if (view->queryInterface(CmObject::iid.bytes(), reinterpret_cast<void**>(&object)) != kResultOk || !object ||
        !object->isTypeOf("UView")) {
        view->release();
        return kResultFalse;
    }
    UHostPlugView* plugView = new UHostPlugView(view); // takes over the view's reference
    // When the caller wants no result, the wrapper is released, and the view it took over goes
    // with it.
    if (out)
        *out = plugView->getInterface();
    else
        plugView->release();
    return kResultOk;
}
