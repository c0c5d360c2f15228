// The base of the controllers of skinned modal dialogs: a subclass names a template of the skin
// description, and runDialog builds the template's view with the controller as its handler, puts it into a
// modal dialog with the standard buttons and the help button the template asks for, makes the right
// control the default button and runs the dialog modally.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "ui/controls/handlers/UHandler.h"

class FMessage;
class UControl;
class UITemplateElement;
class UIWizard;
class UModalDialog;
class UScheme;
class UView;

class UDialogController : public CmObject, public UHandler
{
    CM_CLASS_UNREGISTERED(UDialogController, CmObject)
public:
    // The template's name is also the dialog's settings name and the key of its default title. The
    // scheme (not owned, null: none) is given to the template's view. The skin manager (held; null: the
    // one current now) builds the dialog from its skin: the one that owns the view or window that opens it.
    UDialogController(const char* templateName, UScheme* scheme = nullptr, UIWizard* skin = nullptr);
    UDialogController(const UDialogController&) = delete;
    ~UDialogController();

    //--- Operations a subclass may replace
    virtual int32 reservedA(void*, void*) { return 0; }
    // Ends the running dialog; nothing while none runs.
    virtual void closeDialog();
    // The tag of the control that becomes the default button; a negative tag: none.
    virtual int32 getDefaultButtonTag() { return 1; }

    // Builds the dialog around the template's view and runs it modally (style bit 0x1: the view's size is
    // the least size); the title is the given one, else the translated template name. Returns when the
    // dialog has ended and is gone. Nothing without a template name.
    void runDialog(uint32 style, const char* title = nullptr);
    // The first control with the tag below the view, depth first in child order; null when none.
    static UControl* findControl(UView* view, int32 tag);
    // The template's view built with this controller as handler (one reference for the caller), or null.
    UView* createView();
    // The template element of the name in the skin manager's description, or null.
    UITemplateElement* getTemplate() const;
    // The skin manager that builds the dialog.
    UIWizard* getWizard() const { return wizard.get(); }

    // The dialog while runDialog runs it, else null.
    UModalDialog* getDialog() const { return dialog; }
    const CmCString& getTemplateName() const { return templateName; }
    UScheme* getScheme() const { return scheme; }

    // A pressed OK (tag 1) or Cancel (tag -1) button ends the dialog.
    void update(CmObject* subject, int32 code) override;
    // One handler for the object's and the handler's messages: none taken here.
    int32 handleMessage(FMessage& message) override { return CmObject::handleMessage(message); }

    //--- UHandler: the references and the object are the controller's; no named objects here.
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* asObject() override { return this; }
    CmObject* getObjectByName(const char*) override { return nullptr; }

private:
    CmCString templateName;
    UModalDialog* dialog = nullptr;
    UScheme* scheme = nullptr;
    CmRef<UIWizard> wizard;
};
