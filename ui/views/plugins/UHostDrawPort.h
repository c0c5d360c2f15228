// Drawing offered to a component during one draw call of a host view: every operation goes to the draw
// port's device. Made on the stack for the call and valid only during it.
#pragma once

#include "core/CmObject.h"
#include "core/FInterface.h"
#include "ui/views/plugins/UComponentInterfaces.h"

class UBitmap;
class UDrawPort;

// Counted references do not prolong its life: UHostDrawPort::draw's caller, UHostView, holds it as
// a local variable, so it ends with that scope whatever the count.
class UHostDrawPort : public CmObject
{
    CM_CLASS_UNREGISTERED(UHostDrawPort, CmObject)
public:
    // Members are set up in the order of their declaration, part before port. That works because
    // the part reads the port only when an operation is called.
    explicit UHostDrawPort(UDrawPort& port) : part(this), port(port) {}
    UHostDrawPort(const UHostDrawPort&) = delete;
    ~UHostDrawPort() {}

    // Adds no reference, unlike queryInterface.
    UHostDrawInterface* getInterface() { return &part; }
    UDrawPort& getPort() const { return port; }

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;

private:
    // Holds no drawing state of its own; it reaches the port through its owner, so settings made
    // by one call hold for the next.
    class Part : public FInterfacePart<UHostDrawInterface, UHostDrawPort>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL setPen(uint32 colour, int32 width, float alpha) override;
        tresult CM_COMCALL setBrush(uint32 colour, float alpha) override;
        tresult CM_COMCALL setFont(const char* face, int32 size, int32 style, float scale) override;
        tresult CM_COMCALL setFontObject(FInterface* font) override;
        tresult CM_COMCALL setTextColor(uint32 colour) override;
        tresult CM_COMCALL drawLine(const int32* from, const int32* to) override;
        // The mode picks frame (0), fill (1) or both (2), and means the same for ellipses and
        // polygons.
        tresult CM_COMCALL drawRect(const int32* rect, int32 mode) override;
        tresult CM_COMCALL drawEllipse(const int32* rect, int32 mode) override;
        tresult CM_COMCALL drawPolygon(FInterface* polygon, int32 mode) override;
        tresult CM_COMCALL drawPolyline(FInterface* polygon) override;
        tresult CM_COMCALL drawString(const char* text, const int32* rect, int32 alignment, int32 flags) override;
        tresult CM_COMCALL getStringWidth(const char* text, int32* width) override;
        tresult CM_COMCALL drawBitmapRect(FInterface* bitmap, const int32* source, const int32* target) override;
        tresult CM_COMCALL drawBitmap(FInterface* bitmap, const int32* point) override;
        tresult CM_COMCALL setClipRect(const int32* rect) override;
        tresult CM_COMCALL getClipRect(int32* rect) override;
        tresult CM_COMCALL scrollRect(const int32* rect, const int32* offset) override;
        tresult CM_COMCALL drawBitmapAlpha(FInterface* bitmap, const int32* source, const int32* target, int32 alpha) override;

    private:
        // As a nested class, Part may read the owner's private member.
        UDrawPort& port() const { return owner->port; }
    };

    Part part;
    // Not owned: the port has to outlive this object, so it is declared first where both are
    // locals.
    UDrawPort& port;
};
