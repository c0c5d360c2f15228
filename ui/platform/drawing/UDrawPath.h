// A figure that a device strokes, fills or clips to: it lays itself into the device context (between
// BeginPath and EndPath) in device coordinates, through the transform that the draw port gives it.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UTransform2D.h"

class UPhysicalDrawDevice;

class UDrawPath : public CmObject
{
    CM_CLASS_UNREGISTERED(UDrawPath, CmObject)
public:
    UDrawPath() {}
    ~UDrawPath() {}

    // Lays the figure into the device's context as the current path.
    virtual void build(UPhysicalDrawDevice* device) = 0;

    UTransform2D& getTransform() { return transform; }
    void setTransform(const UTransform2D& value) { transform = value; }

protected:
    UTransform2D transform;
};
