/*
 * Keeps a brush's fill values together with one counted reference on the bitmap it tiles.
 * Assignment, the bitmap constructor and the destructor exchange that bitmap through setPattern,
 * while the copy constructor takes its own reference directly. Neither the binary nor the
 * attribute form contains the bitmap, so restoring a brush leaves the pattern it already holds.
 */
#include "ui/platform/drawing/UBrush.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "ui/platform/bitmaps/UBitmap.h"

CM_REGISTER_CLASS(UBrush, 2);

UBrush::UBrush() : mode(0), pattern(1), colour(UColor::kWhite), patternBitmap(nullptr), alpha(1.0f), antialias(false)
{
}

UBrush::UBrush(int32 namedColor) : UBrush() { colour.setNamed(namedColor); }

UBrush::UBrush(const UColor& color) : UBrush() { colour = color; }

UBrush::UBrush(UBitmap* bitmap) : UBrush()
{
    colour.setNamed(UColor::kBlack);
    // The delegated constructor has already made patternBitmap null, so setPattern finds a valid
    // old value to compare with.
    setPattern(bitmap);
}

UBrush::UBrush(const UBrush& other)
    : CmObject(other), mode(other.mode), pattern(other.pattern), colour(other.colour),
      patternBitmap(other.patternBitmap), alpha(other.alpha), antialias(other.antialias)
{
    if (patternBitmap)
        patternBitmap->incRef();
}

UBrush& UBrush::operator=(const UBrush& other)
{
    mode = other.mode;
    pattern = other.pattern;
    colour = other.colour;
    // On self-assignment the two pointers match and setPattern returns without touching the count.
    setPattern(other.patternBitmap);
    alpha = other.alpha;
    antialias = other.antialias;
    return *this;
}

UBrush::~UBrush() { setPattern(nullptr); }

void UBrush::setPattern(UBitmap* bitmap)
{
    if (bitmap == patternBitmap)
        return;
    // The new bitmap is retained before the old one is released, so a bitmap kept alive only
    // through the old one survives the exchange.
    if (bitmap)
        bitmap->incRef();
    if (patternBitmap)
        patternBitmap->decRef();
    patternBitmap = bitmap;
}

bool UBrush::operator==(const UBrush& other) const
{
    return colour == other.colour && mode == other.mode && pattern == other.pattern && alpha == other.alpha &&
           antialias == other.antialias;
}

bool UBrush::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !colour.save(archive))
        return false;
    stream->writeUInt16(mode);
    stream->writeUInt16(pattern);
    stream->writeFloat(alpha);
    stream->writeInt16(antialias ? 1 : 0);
    return archive.getStatus() == kArchiveOk;
}

bool UBrush::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !colour.load(archive))
        return false;
    // Same order as save. With a tag below 2 the antialias word is not read and the flag keeps its
    // present value.
    if (stream->readUInt16(&mode) && stream->readUInt16(&pattern) && stream->readFloat(&alpha) &&
        archive.getTag() >= 2) {
        int16 flag = 0;
        if (stream->readInt16(&flag))
            antialias = flag != 0;
    }
    return archive.getStatus() == kArchiveOk;
}

bool UBrush::storeAttributes(FAttributes& attributes)
{
    attributes.storeObject("Color", &colour);
    attributes.setMemberInt("Mode", mode);
    attributes.setMemberInt("Pattern", pattern);
    attributes.setMemberFloat("Alpha", alpha);
    attributes.setMemberInt("Antialias", antialias ? 1 : 0);
    return true;
}

bool UBrush::restoreAttributes(FAttributes& attributes)
{
    attributes.restoreObject("Color", &colour);
    attributes.getUInt16("Mode", mode);
    attributes.getUInt16("Pattern", pattern);
    attributes.getFloat32("Alpha", alpha);
    attributes.getBool("Antialias", antialias);
    return true;
}
