// The image views beyond the plain one: the bitmap scaled to the view (stretched, or fitted keeping its
// aspect ratio), repeated along x, y or both, drawn in nine pieces with repeated margins or borders, or
// played as an animation while the view is shown.
#pragma once

#include "core/CmRef.h"
#include "ui/controls/values/UValue.h"
#include "ui/views/display/UImage.h"
#include "ui/views/display/UViewAnimation.h"

class UScaledImage : public UImage
{
    CM_CLASS_UNREGISTERED(UScaledImage, UImage)
public:
    enum : int32 { kKeepAspect = 0x100 };
    UScaledImage(const URect& frame, UBitmap* bitmap, int32 flags);
    // With kKeepAspect the bitmap is fitted (unscaled and centred when it fits), else stretched.
    bool drawBackground(const URect& updateRect) override;
    // Redraws the whole view.
    bool sizeChanged(const URect& oldSize) override;
    int32 getFlags() const { return flags; }

private:
    int32 flags;
};

class URepeatedImage : public UImage
{
    CM_CLASS_UNREGISTERED(URepeatedImage, UImage)
public:
    enum : int32 { kRepeatH = 2, kRepeatV = 4 };
    URepeatedImage(const URect& frame, UBitmap* bitmap, int32 flags);
    // Both flags: tiles; kRepeatH alone: a row; otherwise a column; copies outside the update skipped.
    bool drawBackground(const URect& updateRect) override;
    int32 getFlags() const { return flags; }

private:
    int32 flags;
};

// Corners unscaled, margins and centre repeated; margins are border widths in bitmap pixels.
class UTiledMarginImage : public UImage
{
    CM_CLASS_UNREGISTERED(UTiledMarginImage, UImage)
public:
    UTiledMarginImage(const URect& frame, UBitmap* bitmap, int32 flags, const URect& margins);
    UTiledMarginImage(const URect& frame, UBitmap* bitmap, int32 flags, int32 margin);
    bool drawBackground(const URect& updateRect) override;
    // Redraws the whole view after the size follows the frame.
    void syncSize() override;
    const URect& getMargins() const { return margins; }

protected:
    URect margins;
    int32 flags;
};

// The same without the centre.
class UTiledBorderImage : public UTiledMarginImage
{
    CM_CLASS_UNREGISTERED(UTiledBorderImage, UTiledMarginImage)
public:
    UTiledBorderImage(const URect& frame, UBitmap* bitmap, int32 flags, const URect& margins)
        : UTiledMarginImage(frame, bitmap, flags, margins)
    {
    }
    UTiledBorderImage(const URect& frame, UBitmap* bitmap, int32 flags, int32 margin)
        : UTiledMarginImage(frame, bitmap, flags, margin)
    {
    }
    bool drawBackground(const URect& updateRect) override;
};

// Plays an animation while it is attached, visible and allowed (flag bit 0, or a control value that is
// not 0); draws the animation's current state, or the bitmap as a plain image without animation.
class UAnimatedImage : public UImage
{
    CM_CLASS_UNREGISTERED(UAnimatedImage, UImage)
public:
    enum : int32 { kAutoStart = 1 };
    UAnimatedImage(const URect& frame, UBitmap* bitmap, int32 flags, UValue* controlValue, int32 mode);
    // Shares the animation and the control value.
    UAnimatedImage(const UAnimatedImage& other);
    ~UAnimatedImage();

    UAnimation* getAnimation() const { return animation.get(); }
    // Holds the new animation (null allowed).
    void setAnimation(UAnimation* newAnimation);
    // Holds the value; the view follows it while attached.
    void setControlValue(UValue* value);
    UValue* getControlValue() const { return controlValue.get(); }
    void setAutoStart(bool on);
    bool isAutoStart() const { return (flags & kAutoStart) != 0; }
    void startAnimation();

    // The control value: not 0 starts the animation, 0 redraws and stops it.
    void update(CmObject* subject, int32 code) override;
    // "AnimationDone" goes on to the event target and counts as handled.
    int32 handleMessage(FMessage& message) override;
    bool drawBackground(const URect& updateRect) override;
    void show() override;
    void hide() override;
    bool removed(UView* parent = nullptr) override;
    bool attached(UView* parent = nullptr) override;

private:
    CmRef<UAnimation> animation;
    int32 flags;
    CmRef<UValue> controlValue;
    bool followsValue = false;
};
