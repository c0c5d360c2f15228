// The skin host as loadable components see it: a COM-style table (stdcall, the interface pointer first)
// through which a component loads a skin of its own and builds dialogs, windows and views from its
// templates. Components are built on this header alone.
#pragma once

#include "core/FInterface.h"
#include "core/FUID.h"

struct HINSTANCE__;

class UIWizardInterface : public FInterface
{
public:
    // Both identifiers answer the same interface.
    static const FUID iid;
    static const FUID iid2;

    // 0, 1 on failure (the validation alert shown), or kInvalidArgument when the interface is no path.
    [[nodiscard]] virtual tresult CM_COMCALL loadSkin(FInterface* path) = 0;
    // A description, or a resource archive holding "skin.xml", stored as a data resource of the module.
    [[nodiscard]] virtual tresult CM_COMCALL loadSkinResource(HINSTANCE__* module, const char* name) = 0;
    [[nodiscard]] virtual tresult CM_COMCALL loadSkinPackageResource(HINSTANCE__* module, const char* name) = 0;
    // Merged into the host's description (or becoming it); always 0.
    [[nodiscard]] virtual tresult CM_COMCALL loadDescriptionText(const char* text) = 0;
    // The template as a modal standard dialog: 0 when it was confirmed.
    virtual tresult CM_COMCALL runDialog(const char* templateName, FInterface* controller) = 0;
    // The template's view in a document window or a panel; out (when given) its window's services.
    virtual tresult CM_COMCALL openDocumentWindow(const char* templateName, FInterface* controller, void** out) = 0;
    virtual tresult CM_COMCALL openPanelWindow(const char* templateName, FInterface* controller, void** out) = 0;
    // The template's view (a UView the component then owns).
    virtual tresult CM_COMCALL createView(const char* templateName, FInterface* controller, void** out) = 0;
    // The bitmap of the host's description (not counted for the caller).
    virtual tresult CM_COMCALL getBitmap(const char* name, void** out) = 0;
    // The template's view wrapped as a component view.
    virtual tresult CM_COMCALL createPlugView(const char* templateName, FInterface* controller, void** out) = 0;

protected:
    ~UIWizardInterface() {}
};
