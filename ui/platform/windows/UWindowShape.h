// The outline of a native window: a COM-style object that a window holds while it is set, applies
// when it is set or shown, and tells again whenever the window's size changes.
#pragma once

#include "core/FInterface.h"

class UWindow;

class UWindowShape : public FInterface
{
public:
    // Gives the window's native window its outline (nothing without a native window).
    virtual tresult CM_COMCALL applyToWindow(UWindow* window) = 0;
    // The window's size changed.
    virtual tresult CM_COMCALL windowResized(UWindow* window) = 0;

    static const FUID iid;

protected:
    ~UWindowShape() {}
};

// What the program's own shapes share: one reference count (a shape ends with its last release, counted
// among the live objects meanwhile) and the answer to the shape's interface identifiers.
class UWindowShapeObject : public UWindowShape
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override;
    uint32 CM_COMCALL release() override;

protected:
    UWindowShapeObject();
    virtual ~UWindowShapeObject();

private:
    int32 refCount;
};
