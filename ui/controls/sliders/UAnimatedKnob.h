// A knob whose whole look is one frame of a film strip per value position: the frame nearest to the
// normalized value times the last frame index, drawn at the knob's top-left corner.
#pragma once

#include "ui/controls/sliders/UKnob.h"

class UFilmStrip;

class UAnimatedKnob : public UKnob
{
    CM_CLASS_UNREGISTERED(UAnimatedKnob, UKnob)
public:
    // The strip is held.
    UAnimatedKnob(const URect& frame, int16 style, UValue* value, UFilmStrip* strip);
    // Holds the strip again.
    UAnimatedKnob(const UAnimatedKnob& other);
    ~UAnimatedKnob();

    // The strip's frame covers everything: nothing to erase, no face of its own.
    void eraseHandle(UDrawPort&, bool) override {}
    void drawFace(UDrawPort&, bool) override {}
    // The frame of the current value at (0, 0); the point becomes the last handle point.
    void drawHandle(UDrawPort& port, const UPoint& point, bool force) override;

    UFilmStrip* getFilmStrip() const { return strip; }

private:
    UAnimatedKnob& operator=(const UAnimatedKnob&) = delete;

    UFilmStrip* strip;
};
