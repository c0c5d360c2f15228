// A polygon a component builds for drawing through a host view; the host class registry makes it.
#pragma once

#include "core/CmObject.h"
#include "core/FInterface.h"
#include "ui/platform/drawing/UPolygon.h"
#include "ui/views/plugins/UComponentInterfaces.h"

class UHostPolygon : public CmObject
{
    CM_CLASS_UNREGISTERED(UHostPolygon, CmObject)
public:
    // Room for 48 coordinates to begin with.
    UHostPolygon();
    UHostPolygon(const UHostPolygon&) = delete;
    ~UHostPolygon() {}

    // The host class registration: a new polygon's interface.
    static void registerHostClass();
    // The host polygon behind a component's interface, or null.
    static UHostPolygon* fromInterface(FInterface* unknown);

    UHostPolygonInterface* getInterface() { return &part; }
    const UPolygon& getPolygon() const { return polygon; }

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;

private:
    class Part : public FInterfacePart<UHostPolygonInterface, UHostPolygon>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL addPoint(const int32* point) override;
        tresult CM_COMCALL clear() override;
    };

    Part part;
    UPolygon polygon;
};
