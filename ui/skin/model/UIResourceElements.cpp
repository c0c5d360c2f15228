/*
 * Moves the resource definitions of a skin between three forms: fields in memory, XML attributes
 * and a binary record. In the record the base class's part comes first and a subclass's fields
 * follow, so readBinary and writeBinary of a class must keep the same order. The reads stop at the
 * first failure, which leaves the fields read so far changed. Elements also hold objects built
 * from their definitions, with a reference that the setters swap and the destructors drop. Reading
 * a bitmap element again drops its cached bitmap, and its record may carry decoded pixels.
 */
#include "ui/skin/model/UIResourceElements.h"

#include "core/CmObject.h"
#include "persistence/streams/FStream.h"
#include "persistence/xml/FXmlAttribute.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/platform/bitmaps/UBitmapFont.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/windows/UWindowShape.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/files/UICompiledSkin.h"
#include "ui/skin/model/UIStructureElements.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Holds an object with a reference in a slot, releasing the one it replaces.
void uiHold(CmObject*& slot, CmObject* object)
{
    // The new reference comes first: when object is already in the slot and this is its last
    // reference, releasing first would destroy what is about to be stored.
    if (object)
        object->incRef();
    if (slot)
        slot->decRef();
    slot = object;
}

// R lands in the lowest byte and P in the highest, giving 0x504D4252. It differs from 0, which
// stands for a record without pixels.
const uint32 kUIBitmapTag = 'R' | ('B' << 8) | ('M' << 16) | (uint32('P') << 24);

// x, y, width, height as left, top, right, bottom; false (out unchanged) without four numbers.
bool uiReadSizeAsRect(const FXmlAttributeList& attributes, const char* name, int32 out[4])
{
    int32 values[4];
    if (!uivalues::getSize(attributes, name, values))
        return false;
    out[0] = values[0];
    out[1] = values[1];
    // Adding as unsigned wraps on huge input, where signed overflow would be undefined. 10, 20,
    // 30, 40 becomes 10, 20, 40, 60.
    out[2] = int32(uint32(values[0]) + uint32(values[2]));
    out[3] = int32(uint32(values[1]) + uint32(values[3]));
    return true;
}

bool uiReadQuad(FStream& stream, int32 out[4])
{
    return stream.readInt32(&out[0]) && stream.readInt32(&out[1]) && stream.readInt32(&out[2]) &&
           stream.readInt32(&out[3]);
}

bool uiWriteQuad(FStream& stream, const int32 values[4])
{
    return stream.writeInt32(values[0]) && stream.writeInt32(values[1]) && stream.writeInt32(values[2]) &&
           stream.writeInt32(values[3]);
}

} // namespace

void UIResElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    path = uivalues::pathText(attributes.getValue("path"));
}

void UIResElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("path", path.getText());
}

bool UIResElement::readBinary(FStream& stream) { return UIElement::readBinary(stream) && path.readFrom(stream); }

bool UIResElement::writeBinary(FStream& stream) const { return UIElement::writeBinary(stream) && path.writeTo(stream); }

bool UIResElement::isValid() const { return !path.isEmpty(); }

UIBitmapElement::UIBitmapElement(const char* name, const char* path)
    : UIResElement(name, path), mask(nullptr), alpha(kNoAlpha), bitmap(nullptr)
{
}

UIBitmapElement::~UIBitmapElement() { forgetCache(); }

void UIBitmapElement::setBitmap(CmObject* object) { uiHold(bitmap, object); }

CmObject* UIBitmapElement::takeBitmap()
{
    CmObject* taken = bitmap;
    bitmap = nullptr;
    return taken;
}

// Plain substring search: the word is found anywhere in the text, even inside a longer one, and
// only in lower case.
bool UIBitmapElement::isReference() const { return std::strstr(data.text(), "reference") != nullptr; }

bool UIBitmapElement::isTemporary() const { return std::strstr(data.text(), "temporary") != nullptr; }

// Shared by the destructor and both readers. It leaves both pointers null, so calling it again
// does nothing; alpha is not reset here.
void UIBitmapElement::forgetCache()
{
    setBitmap(nullptr);
    if (mask)
        mask->decRef();
    mask = nullptr;
}

void UIBitmapElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIResElement::readAttributes(attributes);
    // The bitmap may come from the old definition, and the old mask must go before a new one is
    // assigned, or its reference would be lost.
    forgetCache();
    UColor color;
    if (uivalues::getColor(attributes, "mask", color))
        mask = new UColor(color);
    // Without the attribute alpha becomes 0xFFFF, no alpha. The cut to 16 bits gives -1 the same
    // meaning.
    alpha = uint16(uivalues::getInt(attributes, "alpha", kNoAlpha));
}

void UIBitmapElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIResElement::writeAttributes(attributes);
    char text[16] = "";
    if (mask)
        std::snprintf(text, sizeof text, "#%06X", unsigned(mask->getRGB() & 0xFFFFFF));
    attributes.setValue("mask", text);
    // The buffer may still hold the mask text; clearing it makes a missing alpha come out empty
    // instead of as the colour.
    text[0] = 0;
    // Two digits at least, more when needed: 128 gives #80 and 300 gives #12C.
    if (alpha != kNoAlpha)
        std::snprintf(text, sizeof text, "#%02X", unsigned(int32(int16(alpha))) & 0xFFFFu);
    attributes.setValue("alpha", text);
}

bool UIBitmapElement::readBinary(FStream& stream)
{
    forgetCache();
    int32 hasMask = 0;
    if (!UIResElement::readBinary(stream) || !stream.readInt32(&hasMask))
        return false;
    // Only a flag of exactly 1 is followed by three colour parts; after the 0 that writeBinary
    // stores without a mask, the alpha comes next.
    if (hasMask == 1) {
        uint16 red = 0, green = 0, blue = 0;
        if (!stream.readUInt16(&red) || !stream.readUInt16(&green) || !stream.readUInt16(&blue))
            return false;
        mask = new UColor(red, green, blue);
    }
    int16 alpha16 = 0;
    uint32 tag = 0;
    if (!stream.readInt16(&alpha16) || !stream.readUInt32(&tag))
        return false;
    alpha = uint16(alpha16);
    if (tag == 0)
        return true;
    if (tag != kUIBitmapTag)
        return false;
    // The decoded pixels of the bitmap the element held, with its key colour and alpha as a file load gives
    // them (the pixels already carry what the key colour did to them).
    UDIBitmap* pixels = readBitmapRecord(&stream);
    if (!pixels)
        return false;
    // The qualified name bypasses virtual dispatch: UBitmap's own version runs, whatever UDIBitmap
    // may override.
    if (mask)
        pixels->UBitmap::setTransparentColor(*mask);
    if (alpha != kNoAlpha)
        pixels->setAlpha(int16(alpha));
    // Drawn from a section as a file's bitmap is: pixel memory alone would scale differently.
    if (!pixels->getHandle()) {
        pixels->release();
        return false;
    }
    // setBitmap takes a reference of its own, so releasing ours afterwards leaves the element as
    // holder. The other order could destroy the bitmap before it is held.
    setBitmap(pixels);
    pixels->release();
    return true;
}

bool UIBitmapElement::writeBinary(FStream& stream) const
{
    if (!UIResElement::writeBinary(stream) || !stream.writeInt32(mask ? 1 : 0))
        return false;
    if (mask && !(stream.writeUInt16(mask->getRed()) && stream.writeUInt16(mask->getGreen()) &&
                  stream.writeUInt16(mask->getBlue())))
        return false;
    // No alpha, 0xFFFF, is stored as -1 and turns back into 0xFFFF through the cast in readBinary.
    if (!stream.writeInt16(int16(alpha)))
        return false;
    // Only plain decoded bitmaps keep their pixels; the others are made again from their sources.
    if (bitmap && bitmap->isClass("UDIBitmap") && static_cast<UDIBitmap*>(bitmap)->getBits())
        return stream.writeUInt32(kUIBitmapTag) && writeBitmapRecord(&stream, static_cast<UDIBitmap*>(bitmap), 0);
    // Tells readBinary that no pixels follow, so the next field read belongs to the subclass.
    return stream.writeUInt32(0);
}

void UIFilmstripElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIBitmapElement::readAttributes(attributes);
    frameCount = uivalues::getInt(attributes, "framecount", 0);
    defaultFrame = uivalues::getInt(attributes, "defaultframe", 0);
    frameAlign = uivalues::parseStyleEnum(attributes.getValue("framealign"), uivalues::kFrameAlignWords);
    int32 value = uivalues::getInt(attributes, "interval", 0);
    // An interval that is missing, zero or negative becomes 100, so -5 gives 100 and 40 stays 40.
    // Only this route corrects it; readBinary takes the stored number as it is.
    interval = value >= 1 ? value : 100;
}

void UIFilmstripElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIBitmapElement::writeAttributes(attributes);
    uivalues::setInt(attributes, "framecount", frameCount);
    uivalues::setInt(attributes, "defaultframe", defaultFrame);
    attributes.setValue("framealign", uivalues::formatStyleEnum(frameAlign, uivalues::kFrameAlignWords).text());
    uivalues::setInt(attributes, "interval", interval);
}

bool UIFilmstripElement::readBinary(FStream& stream)
{
    return UIBitmapElement::readBinary(stream) && stream.readInt32(&frameCount) && stream.readInt32(&defaultFrame) &&
           stream.readInt32(&frameAlign) && stream.readInt32(&interval);
}

bool UIFilmstripElement::writeBinary(FStream& stream) const
{
    return UIBitmapElement::writeBinary(stream) && stream.writeInt32(frameCount) && stream.writeInt32(defaultFrame) &&
           stream.writeInt32(frameAlign) && stream.writeInt32(interval);
}

bool UIFilmstripElement::isValid() const { return UIBitmapElement::isValid() && frameCount > 0; }

void UIDBitmapElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIBitmapElement::readAttributes(attributes);
    // Without the attribute, style keeps its earlier value, unlike the numbers of a filmstrip,
    // which fall back to defaults.
    if (const char* text = attributes.getValue("style"))
        style = uivalues::parseStyleFlags(text, uivalues::kRepeatWords);
    // The attribute gives x, y, width and height, while center holds edges. When it is missing or
    // incomplete, center stays as it was.
    uiReadSizeAsRect(attributes, "center", center);
}

void UIDBitmapElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIBitmapElement::writeAttributes(attributes);
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kRepeatWords).text());
    // Turns the edges back into a size: 10, 20, 40, 60 is written as 10, 20, 30, 40. The unsigned
    // subtraction undoes any wrap from reading.
    uivalues::setQuad(attributes, "center", center[0], center[1], int32(uint32(center[2]) - uint32(center[0])),
                      int32(uint32(center[3]) - uint32(center[1])));
}

bool UIDBitmapElement::readBinary(FStream& stream)
{
    return UIBitmapElement::readBinary(stream) && stream.readInt32(&style) && uiReadQuad(stream, center);
}

bool UIDBitmapElement::writeBinary(FStream& stream) const
{
    return UIBitmapElement::writeBinary(stream) && stream.writeInt32(style) && uiWriteQuad(stream, center);
}

void UIThemeBitmapElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIBitmapElement::readAttributes(attributes);
    group = attributes.getValue("group");
}

void UIThemeBitmapElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIBitmapElement::writeAttributes(attributes);
    attributes.setValue("group", group.text());
}

// The group text comes after the whole bitmap record, pixels included when there are any.
bool UIThemeBitmapElement::readBinary(FStream& stream)
{
    return UIBitmapElement::readBinary(stream) && group.readFrom(stream);
}

bool UIThemeBitmapElement::writeBinary(FStream& stream) const
{
    return UIBitmapElement::writeBinary(stream) && group.writeTo(stream);
}

UICollectionElement::~UICollectionElement() { setCollection(nullptr); }

void UICollectionElement::setCollection(CmObject* object) { uiHold(collection, object); }

void UISectionElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIBitmapElement::readAttributes(attributes);
    // rect gives the edges themselves and wins over size, which gives a width and height: size 5,
    // 5, 10, 20 becomes 5, 5, 15, 25.
    if (!uivalues::getRect(attributes, "rect", rect))
        uiReadSizeAsRect(attributes, "size", rect);
}

void UISectionElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIBitmapElement::writeAttributes(attributes);
    // Written as edges under rect, also when the section was read from size.
    uivalues::setQuad(attributes, "rect", rect[0], rect[1], rect[2], rect[3]);
}

bool UISectionElement::readBinary(FStream& stream) { return UIBitmapElement::readBinary(stream) && uiReadQuad(stream, rect); }

bool UISectionElement::writeBinary(FStream& stream) const
{
    return UIBitmapElement::writeBinary(stream) && uiWriteQuad(stream, rect);
}

// The 0, 0, 0, 0 of a new section fails here, and so does a size whose sum wrapped to below its
// left or top edge.
bool UISectionElement::isValid() const { return UIBitmapElement::isValid() && rect[2] > rect[0] && rect[3] > rect[1]; }

UICursorElement::~UICursorElement() { setCursor(nullptr); }

void UICursorElement::setCursor(CmObject* object) { uiHold(cursor, object); }

void UICursorElement::readAttributes(const FXmlAttributeList& attributes)
{
    // Must run before the base class replaces path, as it compares the old path with the new one.
    // Whether a change of case alone drops the cursor depends on the string class's default case
    // mode.
    if (path.compare(uivalues::pathText(attributes.getValue("path")), kCaseDefault) != 0)
        setCursor(nullptr);
    UIResElement::readAttributes(attributes);
}

UIAnimationElement::~UIAnimationElement()
{
    if (attributes)
        attributes->release();
}

void UIAnimationElement::readAttributes(const FXmlAttributeList& source)
{
    UIElement::readAttributes(source);
    if (attributes)
        attributes->release();
    // The whole list is copied, so attributes this class does not interpret also survive to
    // writeAttributes and the record.
    attributes = new FXmlAttributeList(source);
    mode = int16(uivalues::parseStyleFlags(source.getValue("mode"), uivalues::kAnimationModeWords));
}

void UIAnimationElement::writeAttributes(FXmlAttributeList& list) const
{
    UIElement::writeAttributes(list);
    if (attributes)
        for (int32 i = 0; i < attributes->getCount(); ++i)
            list.setValue(attributes->getNameAt(i), attributes->getValueAt(i));
    if (!attributes || !attributes->getValue("bitmap"))
        list.setValue("bitmap", "");
    if (!attributes || !attributes->getValue("mode"))
        list.setValue("mode", "");
}

bool UIAnimationElement::readBinary(FStream& stream)
{
    int32 count = 0;
    // The count is checked before the old list is released and before a new one is allocated, so
    // 1001 is refused at once and the old list stays; mode may have changed by then.
    if (!UIElement::readBinary(stream) || !stream.readInt16(&mode) || !stream.readInt32(&count) ||
        count > kMaxKeptAttributes)
        return false;
    if (attributes)
        attributes->release();
    // Nulled because the early return below would otherwise leave a pointer to a released list.
    attributes = nullptr;
    if (count < 1)
        return true;
    attributes = new FXmlAttributeList();
    for (int32 i = 0; i < count; ++i) {
        CmCString attributeName, value;
        // A failure midway leaves a shorter list in the element, which still owns and later
        // releases it.
        if (!attributeName.readFrom(stream) || !value.readFrom(stream))
            return false;
        attributes->setValue(attributeName.text(), value.text());
    }
    return true;
}

bool UIAnimationElement::writeBinary(FStream& stream) const
{
    int32 count = attributes ? attributes->getCount() : 0;
    // Tested before the first write, so a refused element puts nothing into the stream. 1000
    // attributes still pass.
    if (count > kMaxKeptAttributes)
        return false; // the reader refuses more
    if (!UIElement::writeBinary(stream) || !stream.writeInt16(mode) || !stream.writeInt32(count))
        return false;
    for (int32 i = 0; i < count; ++i)
        if (!CmCString(attributes->getNameAt(i)).writeTo(stream) || !CmCString(attributes->getValueAt(i)).writeTo(stream))
            return false;
    return true;
}

bool UIAnimationElement::getBitmapName(CmCString& out) const
{
    out = attributes ? attributes->getValue("bitmap") : "";
    return !out.isEmpty();
}

bool UIAnimationElement::getAnimationClass(CmCString& out) const
{
    out = attributes ? attributes->getValue("class") : "filmstrip";
    return true;
}

UIBitmapFontElement::~UIBitmapFontElement() { setFonts(nullptr, nullptr); }

void UIBitmapFontElement::setFonts(CmObject* first, CmObject* second)
{
    uiHold(font, first);
    uiHold(secondFont, second);
}

void UIBitmapFontElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    // Only the definition changes here; fonts already held stay until setFonts is called.
    bitmap = attributes.getValue("bitmap");
    chars = attributes.getValue("chars");
    charWidth = attributes.getValue("charwidth");
    columns = int16(uivalues::getInt(attributes, "columns", 1));
    givenWidth = int16(uivalues::getInt(attributes, "givenwidth", 0));
    fallback = attributes.getValue("fallback");
}

void UIBitmapFontElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("bitmap", bitmap.text());
    attributes.setValue("chars", chars.text());
    attributes.setValue("charwidth", charWidth.text());
    uivalues::setInt(attributes, "columns", columns);
    uivalues::setInt(attributes, "givenwidth", givenWidth);
    attributes.setValue("fallback", fallback.text());
}

void UIBitmapFontElement::applyCharWidths(UBitmapFont& target) const
{
    // The parser takes one character as the key, skips to '=', then collects the number up to ','
    // or ';'. For A=5,i=0.5; it gives A the width 5 and i the factor 0.5. A space after the
    // separator would itself become the key.
    enum { kKey, kWait, kValue } state = kKey;
    uint8 key = 0;
    std::string number;
    for (const char* p = charWidth.text(); p && *p; ++p) {
        const char c = *p;
        switch (state) {
        case kKey:
            key = uint8(c);
            state = kWait;
            break;
        case kWait:
            if (c == '=')
                state = kValue;
            break;
        case kValue:
            // Characters that are neither digits, points nor separators are passed over, so -5
            // counts as 5.
            if ((c >= '0' && c <= '9') || c == '.') {
                number += c;
            } else if (c == ',' || c == ';') {
                float value = 0;
                // A width beyond what a character width holds is refused, not cut.
                if (std::sscanf(number.c_str(), "%f", &value) == 1 && value >= 0.0f && value <= 65535.0f) {
                    // The point decides for small values: 1 is a whole width and 1.0 a factor,
                    // while 1.5 exceeds 1 and is cut to the width 1.
                    if (number.find('.') == std::string::npos || value > 1.0f)
                        target.setCharWidth(key, uint16(int32(value)));
                    else
                        target.setCharWidthFactor(key, value);
                }
                // Cleared after refused numbers too, or their digits would lead the next value.
                number.clear();
                state = kKey;
            }
            break;
        }
    }
}

UFont* UIBitmapFontElement::loadFallbackFont() const
{
    FXmlAttributeList attributes;
    std::string text = fallback.text() ? fallback.text() : "";
    size_t start = 0;
    // The comparison includes the size, so an empty tail is still visited; start then passes the
    // size and the loop ends. For face:Arial|size:12 it is 0, 11 and finally 19.
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = text.substr(start, end - start);
        const size_t first = piece.find_first_not_of(" \t\r\n");
        const size_t last = piece.find_last_not_of(" \t\r\n");
        // A blank piece has no first character to keep, and substr would throw for npos.
        piece = first == std::string::npos ? std::string() : piece.substr(first, last - first + 1);
        if (!piece.empty()) {
            const size_t colon = piece.find(':');
            const std::string name = piece.substr(0, colon);
            // Splitting at the first colon leaves later ones in the value. Without a colon the
            // test is needed, since npos + 1 is 0 and would copy the whole piece as the value.
            const std::string value = colon == std::string::npos ? std::string() : piece.substr(colon + 1);
            attributes.setValue(name.c_str(), value.c_str());
        }
        start = end + 1;
    }
    UIFontElement element;
    element.readAttributes(attributes);
    UFont made;
    // Tried in this order, stopping at the first that succeeds. made is local, so the caller gets
    // a copy on the heap.
    if (element.createFontFromTable(made) || element.createFontFromFamily(made) || element.createFontFromScheme(made))
        return new UFont(made);
    return new UFont(UFont::kSystem, 12, 0, 0);
}

bool UIBitmapFontElement::readBinary(FStream& stream)
{
    return UIElement::readBinary(stream) && bitmap.readFrom(stream) && chars.readFrom(stream) &&
           stream.readInt16(&columns) && stream.readInt16(&givenWidth) && charWidth.readFrom(stream) &&
           fallback.readFrom(stream);
}

bool UIBitmapFontElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && bitmap.writeTo(stream) && chars.writeTo(stream) &&
           stream.writeInt16(columns) && stream.writeInt16(givenWidth) && charWidth.writeTo(stream) &&
           fallback.writeTo(stream);
}

UIShapeElement::~UIShapeElement() { setRegion(nullptr); }

void UIShapeElement::setRegion(UWindowShape* shape)
{
    // The same order as in uiHold, for the addRef and release of a shape: setting the region
    // already held must not destroy it.
    if (shape)
        shape->addRef();
    if (region)
        region->release();
    region = shape;
}

void UIAreaElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    bitmap = attributes.getValue("bitmap");
    uivalues::getPoint(attributes, "offset", offset);
    if (const char* text = attributes.getValue("attach"))
        attach = uivalues::parseAttach(text);
}

void UIAreaElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("bitmap", bitmap.text());
    uivalues::setPoint(attributes, "offset", offset[0], offset[1]);
    attributes.setValue("attach", uivalues::formatAttach(attach).text());
}

bool UIAreaElement::readBinary(FStream& stream)
{
    // attach leads the record, ahead of the bitmap name, and the offset ends it.
    return UIElement::readBinary(stream) && stream.readInt32(&attach) && bitmap.readFrom(stream) &&
           stream.readInt32(&offset[0]) && stream.readInt32(&offset[1]);
}

bool UIAreaElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && stream.writeInt32(attach) && bitmap.writeTo(stream) &&
           stream.writeInt32(offset[0]) && stream.writeInt32(offset[1]);
}

bool UIAreaElement::isValid() const { return !bitmap.isEmpty(); }

void UIPresetElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIResElement::readAttributes(attributes);
    // Parsed even when the attribute is missing, so flags is replaced at each read, unlike attach
    // in UIAreaElement.
    flags = uivalues::parseStyleFlags(attributes.getValue("flags"), uivalues::kPresetFlagWords);
}

void UIPresetElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIResElement::writeAttributes(attributes);
    attributes.setValue("flags", uivalues::formatStyleFlags(flags, uivalues::kPresetFlagWords).text());
}

bool UIPresetElement::readBinary(FStream& stream) { return UIResElement::readBinary(stream) && stream.readInt32(&flags); }

bool UIPresetElement::writeBinary(FStream& stream) const
{
    return UIResElement::writeBinary(stream) && stream.writeInt32(flags);
}
