/*
 * Holds one table column and moves it in and out of two stored forms, named attributes and a
 * binary stream. The constructor clamps widths, restoring attributes puts defaults in their place,
 * and loading refuses them when they are out of range. The shown title is in neither form: it is
 * derived again from the name and the literal flag once both are known.
 */
#include "ui/views/tables/UColumn.h"

#include "core/CmClassRecord.h"
#include "core/CmTranslation.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

// Made by name through its own factory (no default constructor).
CmClassRecord UColumn::classRecord("UColumn", UColumn::Inherited::staticRecord(), &UColumn::create, uint16(sizeof(UColumn)), 1);

UColumn::UColumn(int32 columnWidth, const char* columnName, int32 minimum, bool translate, const char* tipText)
    : width(fitWidth(columnWidth)), minWidth(fitWidth(minimum < 0 ? columnWidth : minimum)),
      flags(translate ? (kColumnMovable | kColumnVisible) : (kColumnMovable | kColumnVisible | kColumnLiteralTitle)),
      name(columnName ? columnName : ""), tip(tipText ? tipText : "")
{
    // Runs last because it reads the flags and the name set above. With false, a null or empty
    // translation leaves the title empty.
    deriveTitle(false);
}

UColumn::UColumn(const UColumn& other)
    : CmObject(other), width(other.width), minWidth(other.minWidth), number(other.number), flags(other.flags),
      name(other.name), title(other.title), tip(other.tip)
{
}

void UColumn::deriveTitle(bool emptyFallsBack)
{
    if (hasFlag(kColumnLiteralTitle) || name.isEmpty()) {
        title = name;
        return;
    }
    const char* translated = CmTranslation::translate(name.text());
    title = translated ? translated : "";
    if (emptyFallsBack && title.isEmpty())
        title = name;
}

bool UColumn::storeAttributes(FAttributes& attributes)
{
    attributes.setInt("Width", width);
    attributes.setInt("MinWidth", minWidth);
    attributes.setInt("Number", number);
    attributes.setInt("Flags", int64(uint64(flags)));
    attributes.setString("Name", name, true);
    attributes.setString("Tip", tip, true);
    return true;
}

bool UColumn::restoreAttributes(FAttributes& attributes)
{
    // A missing value and one out of range end alike: a stored 20000 becomes 100.
    if (!attributes.getInt32("Width", width) || !isWidth(width))
        width = 100;
    if (!attributes.getInt32("MinWidth", minWidth) || !isWidth(minWidth))
        minWidth = 50;
    attributes.getInt32("Number", number);
    attributes.getUInt32("Flags", flags);
    attributes.getString("Name", name);
    attributes.getString("Tip", tip);
    deriveTitle(true);
    return true;
}

bool UColumn::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // Checked before the first write, so a refused column puts nothing into the stream.
    if (!isWidth(width) || !isWidth(minWidth)) {
        archive.setStatus(kArchiveUnreadable); // the reader refuses such a width
        return false;
    }
    stream->writeInt32(width);
    stream->writeInt32(minWidth);
    name.save(archive);
    stream->writeInt32(number);
    stream->writeUInt32(flags);
    return archive.getStatus() == kArchiveOk;
}

bool UColumn::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // Read into locals, so a refused width such as -5 leaves the column's own values untouched.
    int32 storedWidth = 0;
    int32 storedMinimum = 0;
    stream->readInt32(&storedWidth);
    stream->readInt32(&storedMinimum);
    if (!isWidth(storedWidth) || !isWidth(storedMinimum)) {
        archive.setStatus(kArchiveReadFailed);
        return false;
    }
    width = storedWidth;
    minWidth = storedMinimum;
    name.load(archive);
    stream->readInt32(&number);
    // The older form carries only the movable bit and the other flags stay as they were: 0x13 with
    // a stored 0 becomes 0x12.
    if (archive.getTag() == 0) {
        int16 movable = 0;
        stream->readInt16(&movable);
        setFlag(kColumnMovable, movable != 0);
    } else {
        stream->readUInt32(&flags);
    }
    deriveTitle(true);
    return archive.getStatus() == kArchiveOk;
}
