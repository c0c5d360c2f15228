// An integer value (0..10000) that carries a zoom factor: the position p stands for
// minZoom + (maxZoom - minZoom) * p * p.
#pragma once

#include "ui/controls/values/UIntValue.h"

class UZoomValue : public UIntValue
{
    CM_CLASS_UNREGISTERED (UZoomValue, UIntValue)
public:
    UZoomValue(double minZoom, int32 maxZoom);
    UZoomValue(const UZoomValue& other)
        : UIntValue(other), zoom(other.zoom), minZoom(other.minZoom), maxZoom(other.maxZoom)
    {
    }
    ~UZoomValue() {}

    // Clamped; the zoom follows by the square law.
    void setValue(int32 v) override;
    // Clamped to the zoom range; the position follows.
    void setZoom(double z);
    double getZoom() const { return zoom; }
    // Nothing unless lo < hi; the zoom is applied again within the new range.
    void setZoomRange(double lo, double hi);
    double getMinZoom() const { return minZoom; }
    double getMaxZoom() const { return maxZoom; }
    void keepExactState(ExactState& out) const override
    {
        out.whole = value;
        out.exact = zoom;
    }
    void restoreExactState(const ExactState& state) override
    {
        setValue(state.whole);
        zoom = state.exact;
    }

private:
    double zoom;
    double minZoom;
    double maxZoom;
};
