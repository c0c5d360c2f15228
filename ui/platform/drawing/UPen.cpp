/*
 * Holds the stroke settings as plain values and stores them in an archive. The constructors taking
 * a colour delegate to the default one, so its defaults apply to them too. save and load must go
 * through the fields in the same order, as the stream carries no field names.
 */
#include "ui/platform/drawing/UPen.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

CM_REGISTER_CLASS(UPen, 0);

UPen::UPen() : mode(kCopy), style(kSolid), width(1), alpha(1.0f), antialias(false) {}

UPen::UPen(int32 namedColor) : UPen() { colour.setNamed(namedColor); }

UPen::UPen(const UColor& color) : UPen() { colour = color; }

UPen::UPen(const UPen& other)
    : CmObject(other), mode(other.mode), style(other.style), width(other.width), colour(other.colour),
      alpha(other.alpha), antialias(other.antialias)
{
}

UPen& UPen::operator=(const UPen& other)
{
    mode = other.mode;
    style = other.style;
    width = other.width;
    colour = other.colour;
    alpha = other.alpha;
    antialias = other.antialias;
    return *this;
}

bool UPen::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !colour.save(archive))
        return false;
    stream->writeUInt16(mode);
    stream->writeUInt16(style);
    stream->writeInt32(width);
    stream->writeFloat(alpha);
    stream->writeInt16(antialias ? 1 : 0);
    return archive.getStatus() == kArchiveOk;
}

bool UPen::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !colour.load(archive))
        return false;
    int16 flag = 0;
    // Reading stops at the first failure, so fields before it are already overwritten while later
    // ones keep their old values; antialias changes only when all five reads succeed.
    if (stream->readUInt16(&mode) && stream->readUInt16(&style) && stream->readInt32(&width) &&
        stream->readFloat(&alpha) && stream->readInt16(&flag))
        antialias = flag != 0;
    return archive.getStatus() == kArchiveOk;
}
