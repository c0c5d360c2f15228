// A view in the host's view tree that a component draws into without a native window of its own: the
// component's client draws through a drawing interface over a draw port and hears presses (the secondary
// button included), keys, wheel, focus, idle passes and size changes; the view offers coordinate
// conversion and its scheme's colours, metrics and fonts. The host class registry makes it. Every call
// into the client runs under the crash guard.
#pragma once

#include "core/FInterface.h"
#include "ui/views/plugins/UComponentInterfaces.h"
#include "ui/views/layout/UView.h"

class UHostView : public UView
{
    CM_CLASS_UNREGISTERED(UHostView, UView)
public:
    // An empty view whose secondary presses go through the ordinary routing; not focusable.
    UHostView();
    UHostView(const UHostView&) = delete;
    // Gives the client back before the view goes.
    ~UHostView();

    // The host class registration: a new view's UHostViewInterface.
    static void registerHostClass();

    UHostViewInterface* getInterface() { return &viewPart; }
    UHostCoordinateInterface* getCoordinateInterface() { return &coordinatePart; }
    UHostSchemeInterface* getSchemeInterface() { return &schemePart; }
    UHostViewClient* getClient() const { return client; }
    // Nothing for the current client; else the old one is given back and the new one kept. Idle passes
    // while there is a client; a client with the extended view interface gives the frame its size.
    void setClient(UHostViewClient* newClient);

    //--- CmObject: the three host identifiers give their parts; "Wheel" goes to the client.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    int32 handleMessage(FMessage& message) override;

    //--- UView
    void draw(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(UKeyCode key) override;
    bool onKeyUp(UKeyCode key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    void onIdle(uint32 ticks) override;
    bool sizeChanged(const URect& oldSize) override;
    bool removed(UView* parent = nullptr) override;
    bool attached(UView* parent = nullptr) override;

private:
    class ViewPart : public FInterfacePart<UHostViewInterface, UHostView>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL setClient(UHostViewClient* client) override;
        tresult CM_COMCALL invalidate(const int32* rect) override;
        tresult CM_COMCALL redraw(const int32* rect) override;
        int32 CM_COMCALL getMouseButtons(int32* buttons) override;
        tresult CM_COMCALL getMousePosition(int32* x, int32* y) override;
        tresult CM_COMCALL getScheme(FInterface** scheme) override;
    };
    class CoordinatePart : public FInterfacePart<UHostCoordinateInterface, UHostView>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL localToWindow(int32* point) override;
        tresult CM_COMCALL localToScreen(int32* point) override;

    private:
        tresult convert(int32* point, bool toScreen);
    };
    class SchemePart : public FInterfacePart<UHostSchemeInterface, UHostView>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL getColor(int32 index, uint32* colour) override;
        tresult CM_COMCALL getMetric(const char* name, int32* value) override;
        tresult CM_COMCALL getFont(const char* name, FInterface** font) override;
    };

    // The client's view interfaces, asked for at each call (a reference for the caller), or null.
    UPlugViewInterface* clientView() const;
    UPlugViewExInterface* clientViewEx() const;

    ViewPart viewPart;
    CoordinatePart coordinatePart;
    SchemePart schemePart;
    UHostViewClient* client;
};
