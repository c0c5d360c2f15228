#include "ui/views/display/UImageView.h"

#include "core/FMessage.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/bitmaps/UDynamicBitmap.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/views/display/UCustomImage.h"
#include "ui/views/display/UViewAnimation.h"
#include "ui/views/display/UViewAnimationBitmaps.h"

#include <cstring>

UImage* UImage::createImageView(const URect& frame, UBitmap* bitmap, int32 style)
{
    switch (style & 0xFF) {
    case 1:
        return new UScaledImage(frame, bitmap, style & ~0xFF);
    case 2:
    case 4:
    case 6:
        return new URepeatedImage(frame, bitmap, style);
    case 8:
        return new UAnimatedImage(frame, bitmap, UAnimatedImage::kAutoStart, nullptr, 0x11);
    case 0x10:
    case 0x11:
        return bitmap ? new UCustomImage(frame, bitmap, style, nullptr) : nullptr;
    case 0x20:
        return new UTiledMarginImage(frame, bitmap, style, 18);
    case 0x40:
        return new UTiledBorderImage(frame, bitmap, style, 18);
    default:
        return new UImage(frame, bitmap);
    }
}

UScaledImage::UScaledImage(const URect& frame, UBitmap* bitmap, int32 flags) : UImage(frame, bitmap), flags(flags) {}

bool UScaledImage::drawBackground(const URect&)
{
    UBitmap* shown = getBitmap();
    if (!shown)
        return false;
    UDrawPort port(this);
    if (flags & kKeepAspect) {
        drawBitmapFitted(&port, shown, getSize(), false);
    } else {
        URect bounds;
        shown->getBounds(bounds);
        port.drawBitmapRect(shown, bounds, getSize(), getDrawMode());
    }
    return true;
}

bool UScaledImage::sizeChanged(const URect& oldSize)
{
    invalidate();
    return UImage::sizeChanged(oldSize);
}

URepeatedImage::URepeatedImage(const URect& frame, UBitmap* bitmap, int32 flags) : UImage(frame, bitmap), flags(flags)
{
}

bool URepeatedImage::drawBackground(const URect& updateRect)
{
    UBitmap* shown = getBitmap();
    if (!shown)
        return false;
    UDrawPort port(this);
    if ((flags & kRepeatH) && (flags & kRepeatV))
        tileBitmap(&port, shown, getSize(), updateRect);
    else if (flags & kRepeatH)
        tileBitmapHorizontally(&port, shown, getSize(), updateRect);
    else
        tileBitmapVertically(&port, shown, getSize(), updateRect);
    return true;
}

UTiledMarginImage::UTiledMarginImage(const URect& frame, UBitmap* bitmap, int32 flags, const URect& margins)
    : UImage(frame, bitmap), margins(margins), flags(flags)
{
}

UTiledMarginImage::UTiledMarginImage(const URect& frame, UBitmap* bitmap, int32 flags, int32 margin)
    : UImage(frame, bitmap), margins(margin, margin, margin, margin), flags(flags)
{
}

bool UTiledMarginImage::drawBackground(const URect&)
{
    if (!getBitmap())
        return false;
    UDrawPort port(this);
    drawTiledMarginBitmap(&port, getSize(), getBitmap(), margins);
    return true;
}

void UTiledMarginImage::syncSize()
{
    UImage::syncSize();
    invalidate();
}

bool UTiledBorderImage::drawBackground(const URect&)
{
    if (!getBitmap())
        return false;
    UDrawPort port(this);
    drawTiledBorderBitmap(&port, getSize(), getBitmap(), margins);
    return true;
}

UAnimatedImage::UAnimatedImage(const URect& frame, UBitmap* bitmap, int32 flags, UValue* value, int32 mode)
    : UImage(frame, bitmap), flags(flags), controlValue(value)
{
    if (bitmap && bitmap->isTypeOf("UFilmStrip")) {
        animation = CmRef<UAnimation>::adopt(new UFilmStripAnimation(this, static_cast<UFilmStrip*>(bitmap)));
        animation->setFlags(uint16((animation->getFlags() & ~UAnimation::kRepeatMask) | (mode & 0x0F)));
    }
}

UAnimatedImage::UAnimatedImage(const UAnimatedImage& other)
    : UImage(other), animation(other.animation), flags(other.flags), controlValue(other.controlValue)
{
}

UAnimatedImage::~UAnimatedImage()
{
    if (followsValue && controlValue)
        controlValue->removeDependent(this);
}

void UAnimatedImage::setAnimation(UAnimation* newAnimation) { animation = newAnimation; }

void UAnimatedImage::setControlValue(UValue* value)
{
    if (followsValue && controlValue)
        controlValue->removeDependent(this);
    controlValue = value;
    if (followsValue && controlValue)
        controlValue->addDependent(this);
}

void UAnimatedImage::setAutoStart(bool on) { flags = on ? flags | kAutoStart : flags & ~kAutoStart; }

void UAnimatedImage::startAnimation()
{
    if (animation)
        animation->start();
}

void UAnimatedImage::update(CmObject* subject, int32 code)
{
    if (!controlValue || subject != controlValue.get()) {
        UImage::update(subject, code);
        return;
    }
    if (controlValue->getValue() != 0) {
        startAnimation();
    } else {
        invalidate();
        if (animation)
            animation->stop();
    }
}

int32 UAnimatedImage::handleMessage(FMessage& message)
{
    if (std::strcmp(message.getName(), "AnimationDone") == 0) {
        if (getEventTarget())
            getEventTarget()->handleMessage(message);
        return 1;
    }
    return CmObject::handleMessage(message);
}

bool UAnimatedImage::drawBackground(const URect& updateRect)
{
    if (!animation)
        return UImage::drawBackground(updateRect);
    UDrawPort port(this);
    animation->draw(&port, updateRect, getSize());
    return true;
}

void UAnimatedImage::show()
{
    if (isAutoStart())
        startAnimation();
    UImage::show();
}

void UAnimatedImage::hide()
{
    if (animation)
        animation->stop();
    UImage::hide();
}

bool UAnimatedImage::attached(UView* parent)
{
    if (animation && isAutoStart() && isVisible())
        animation->start();
    if (controlValue && !followsValue) {
        controlValue->addDependent(this);
        followsValue = true;
    }
    return UImage::attached(parent);
}

bool UAnimatedImage::removed(UView* parent)
{
    if (animation)
        animation->stop();
    if (controlValue && followsValue)
        controlValue->removeDependent(this);
    followsValue = false;
    return UImage::removed(parent);
}
