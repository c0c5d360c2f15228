// The skin host offered to loadable components: each host object owns a skin manager with a description
// of its own, into which a component loads its skin (from a path, a module resource, a resource archive
// stored as a module resource, or a text) and from whose templates it builds modal dialogs, document and
// panel windows, views, component views and bitmaps with a controller of its own.
#pragma once

#include "core/CmObject.h"
#include "core/FInterface.h"
#include "core/FUID.h"
#include "core/containers/CmIndexedList.h"
#include "ui/skin/builder/UIWizardInterface.h"

struct HINSTANCE__;
class UIWizard;
class UView;
class UWindow;

class UIWizardHost : public CmObject
{
    CM_CLASS_UNREGISTERED(UIWizardHost, CmObject)
public:
    UIWizardHost();
    // Releases the skin manager, then closes the windows it opened that are still open.
    ~UIWizardHost();

    // The host class getter: a new host's interface (one reference for the caller).
    static FInterface* createInstance();

    // The all-zero identifier: the host's skin manager (not counted); both host identifiers: the interface.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    // A window it opened is being destroyed: forgotten.
    void update(CmObject* subject, int32 code) override;

    UIWizardInterface* getInterface() { return &part; }
    UIWizard* getWizard() const { return wizard; }
    int32 countWindows() const { return windows.getCount(); }

    [[nodiscard]] tresult loadSkin(FInterface* path);
    [[nodiscard]] tresult loadSkinResource(HINSTANCE__* module, const char* name, bool package);
    [[nodiscard]] tresult loadDescriptionText(const char* text);
    tresult runDialog(const char* templateName, FInterface* controller);
    tresult openWindow(const char* templateName, FInterface* controller, int32 state, void** out);
    tresult createView(const char* templateName, FInterface* controller, void** out);
    tresult getBitmap(const char* name, void** out);
    tresult createPlugView(const char* templateName, FInterface* controller, void** out);

private:
    UIWizardHost(const UIWizardHost&) = delete;
    UIWizardHost& operator=(const UIWizardHost&) = delete;

    class Part : public FInterfacePart<UIWizardInterface, UIWizardHost>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL loadSkin(FInterface* path) override { return owner->loadSkin(path); }
        tresult CM_COMCALL loadSkinResource(HINSTANCE__* module, const char* name) override
        {
            return owner->loadSkinResource(module, name, false);
        }
        tresult CM_COMCALL loadSkinPackageResource(HINSTANCE__* module, const char* name) override
        {
            return owner->loadSkinResource(module, name, true);
        }
        tresult CM_COMCALL loadDescriptionText(const char* text) override { return owner->loadDescriptionText(text); }
        tresult CM_COMCALL runDialog(const char* templateName, FInterface* controller) override
        {
            return owner->runDialog(templateName, controller);
        }
        tresult CM_COMCALL openDocumentWindow(const char* templateName, FInterface* controller, void** out) override
        {
            return owner->openWindow(templateName, controller, 1, out);
        }
        tresult CM_COMCALL openPanelWindow(const char* templateName, FInterface* controller, void** out) override
        {
            return owner->openWindow(templateName, controller, 2, out);
        }
        tresult CM_COMCALL createView(const char* templateName, FInterface* controller, void** out) override
        {
            return owner->createView(templateName, controller, out);
        }
        tresult CM_COMCALL getBitmap(const char* name, void** out) override { return owner->getBitmap(name, out); }
        tresult CM_COMCALL createPlugView(const char* templateName, FInterface* controller, void** out) override
        {
            return owner->createPlugView(templateName, controller, out);
        }
    };

    // Builds the template for the component's controller with the host's skin manager current.
    UView* buildView(const char* templateName, FInterface* controller);

    Part part;
    UIWizard* wizard;
    CmIndexedList windows; // refers to the windows it opened, each observed; found without a walk
};
