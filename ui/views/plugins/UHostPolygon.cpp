/*
 * Collects points from a component into a UPolygon that the host can draw. The registrar offers
 * the class to the host class registry, the interface part adds points to the polygon, and
 * fromInterface leads the drawing code back from the interface to the host object.
 */
#include "ui/views/plugins/UHostPolygon.h"

#include "platform/components/FHostClassRegistry.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/views/plugins/UPlugCall.h"

namespace {

// The reference from new passes to the caller with the interface.
FInterface* createPolygonInstance() { return (new UHostPolygon())->getInterface(); }

FHostClassRegistrar gPolygonHostClass(&UHostPolygon::registerHostClass);

} // namespace

void UHostPolygon::registerHostClass()
{
    ::registerHostClass(plugIid<UHostPolygonInterface>().bytes(), &createPolygonInstance);
}

UHostPolygon::UHostPolygon() : part(this), polygon(48) {}

UHostPolygon* UHostPolygon::fromInterface(FInterface* unknown)
{
    CmObject* object = unknown ? plugCall<CmObject*>(nullptr, [&] { return castInterface(unknown, "UHostPolygon"); }) : nullptr;
    return static_cast<UHostPolygon*>(object);
}

tresult CM_COMCALL UHostPolygon::queryInterface(const FUIDBytes iid, void** obj)
{
    if (obj && FUID::equal(iid, plugIid<UHostPolygonInterface>().bytes())) {
        addRef();
        *obj = static_cast<UHostPolygonInterface*>(&part);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

tresult CM_COMCALL UHostPolygon::Part::addPoint(const int32* point)
{
    if (!point)
        return kInvalidArgument;
    // Points are joined in the order they arrive.
    owner->polygon.lineTo(UPoint(point[0], point[1]));
    return kResultOk;
}

tresult CM_COMCALL UHostPolygon::Part::clear()
{
    // Empties the polygon, so one object can serve for several shapes.
    owner->polygon.clear();
    return kResultOk;
}
