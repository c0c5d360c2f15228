// A host view offered to a component as a component view: the component places it in a native window of
// its own, where the view lives in a child window of the host's kind; keys, focus and sizes go to that
// window. Holds one reference on the view and one on the frame the component gives.
#pragma once

#include "core/CmObject.h"
#include "core/FInterface.h"
#include "ui/views/plugins/UComponentInterfaces.h"

class UChildWindow;
class UView;

class UHostPlugView : public CmObject
{
    CM_CLASS_UNREGISTERED(UHostPlugView, CmObject)
public:
    // Takes over one reference to the view.
    explicit UHostPlugView(UView* view);
    UHostPlugView(const UHostPlugView&) = delete;
    // Gives back the view and the frame; a window still open is the component's to close first.
    ~UHostPlugView();

    // The host object behind a component view interface, or null.
    static UHostPlugView* fromInterface(FInterface* view);

    UPlugViewExInterface* getInterface() { return &part; }
    UChildWindow* getChildWindow() const { return window; }
    UView* getView() const { return view; }
    FInterface* getFrame() const { return frame; }
    // Hands the view's reference to the caller; the wrapper keeps none.
    UView* takeView();

    // IUnknown and both component view identifiers give the interface part.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;

private:
    class Part : public FInterfacePart<UPlugViewExInterface, UHostPlugView>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL attached(void* windowHandle) override { return owner->attach(windowHandle); }
        tresult CM_COMCALL removed() override { return owner->detach(); }
        tresult CM_COMCALL onIdle() override { return kResultOk; }
        tresult CM_COMCALL onWheel(float) override { return kResultOk; }
        tresult CM_COMCALL onKeyDown(int32 character, int32 keyCode, int32 modifiers) override
        {
            return owner->key(character, keyCode, modifiers, true);
        }
        tresult CM_COMCALL setRect(const int32* rect) override { return owner->setRect(rect); }
        tresult CM_COMCALL setFocus(bool on) override { return owner->setFocus(on); }
        tresult CM_COMCALL getRect(int32* rect) override { return owner->getRect(rect); }
        tresult CM_COMCALL setFrame(FInterface* frame) override { return owner->setFrame(frame); }
        tresult CM_COMCALL onKeyUp(int32 character, int32 keyCode, int32 modifiers) override
        {
            return owner->key(character, keyCode, modifiers, false);
        }
    };

    tresult attach(void* windowHandle);
    tresult detach();
    tresult key(int32 character, int32 keyCode, int32 modifiers, bool down);
    tresult setRect(const int32* rect);
    tresult setFocus(bool on);
    tresult getRect(int32* rect);
    tresult setFrame(FInterface* newFrame);

    Part part;
    UChildWindow* window;
    UView* view;
    FInterface* frame;
};
