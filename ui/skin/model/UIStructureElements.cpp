/*
 * Moves the fields of the skin's structural elements between memory and two stored forms: named
 * text attributes and a binary record. Attributes are found by name, but the binary record carries
 * no field names, so readBinary and writeBinary of a type must handle the same fields in the same
 * order and widths. The binary methods run the base class's part first and stop at the first step
 * that fails. Font elements can also build a font, from the font table, a family name or the
 * current scheme. Colours and compiled scripts are reference-counted objects that the element's
 * destructor releases.
 */
#include "ui/skin/model/UIStructureElements.h"

#include "core/CmObject.h"
#include "core/CmTranslation.h"
#include "persistence/streams/FStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UFontDesc.h"
#include "ui/platform/drawing/UFontTable.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/schemes/UScheme.h"

#include <cstring>

namespace {

// Turns a null text into an empty one, so the result can be assigned without a check. The option
// is tested on each call, so it affects the texts read while it is set and not those already
// stored.
const char* uiTranslatedText(const char* text)
{
    if (!text)
        return "";
    return (UIDescriptionOptions & kUITranslateTitles) ? CmTranslation::translate(text) : text;
}

// Calls found for each trimmed piece of a comma-separated face list until it answers true.
template <class Found> bool uiEachFace(const CmCString& faces, Found found)
{
    // For "A, ,B" the pieces are "A", a blank that trims to nothing and is skipped, and "B". An
    // empty list gives false without a call. The loop keeps a pointer into the list's text, so
    // `found` must not change that list.
    const char* text = faces.text();
    while (*text) {
        const char* end = std::strchr(text, ',');
        int32 length = end ? int32(end - text) : int32(std::strlen(text));
        CmCString piece(text, length);
        piece.trim();
        if (!piece.isEmpty() && found(piece.text()))
            return true;
        // No further comma means that this was the last piece. After a trailing comma, as in "A,",
        // the text moves on to the terminator instead and the loop condition ends the walk.
        if (!end)
            break;
        text = end + 1;
    }
    return false;
}

} // namespace

// The base class's reader is not called here, so the name comes from "comment" alone.
void UICommentElement::readAttributes(const FXmlAttributeList& attributes) { name = attributes.getValue("comment"); }

void UICommentElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("comment", name.getText());
}

void UIInfoElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    value = attributes.getValue("value");
}

void UIInfoElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("value", value.getText());
}

// The value follows the base part in the stream, so it is read only once that part has succeeded;
// otherwise the read would start at the wrong place.
bool UIInfoElement::readBinary(FStream& stream) { return UIElement::readBinary(stream) && value.readFrom(stream); }

bool UIInfoElement::writeBinary(FStream& stream) const { return UIElement::writeBinary(stream) && value.writeTo(stream); }

void UIIncludeElement::readAttributes(const FXmlAttributeList& attributes)
{
    // The path goes through pathText before it is stored, so the name holds the converted form and
    // writeAttributes gives that form out again.
    name = uivalues::pathText(attributes.getValue("file"));
    condition = attributes.getValue("condition");
}

void UIIncludeElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("file", name.getText());
    attributes.setValue("condition", condition.getText());
}

bool UIIncludeElement::readBinary(FStream& stream) { return UIElement::readBinary(stream) && condition.readFrom(stream); }

bool UIIncludeElement::writeBinary(FStream& stream) const { return UIElement::writeBinary(stream) && condition.writeTo(stream); }

// The element holds one reference to its colour for its whole life and gives it up with decRef,
// not delete, so another holder of a reference can keep the object.
UIColorElement::UIColorElement(const char* name) : UIElement(name), color(new UColor(UColor::kBlack)) {}

UIColorElement::~UIColorElement() { color->decRef(); }

// Copies into the existing object and leaves the pointer alone, so a reference obtained from
// getColor stays valid and shows the new value.
void UIColorElement::setColor(const UColor& value) { *color = value; }

void UIColorElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    uivalues::getColor(attributes, "value", *color);
}

void UIColorElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    uivalues::setColor(attributes, "value", *color);
}

bool UIColorElement::readBinary(FStream& stream) { return UIElement::readBinary(stream) && uivalues::readColor(stream, *color); }

bool UIColorElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && uivalues::writeColor(stream, *color);
}

void UISizeElement::readAttributes(const FXmlAttributeList& attributes)
{
    // The base reader has to come first, because the metric lookup below goes by the name.
    UIElement::readAttributes(attributes);
    const char* text = attributes.getValue("value");
    if (text) {
        uivalues::parseNumber(text, value);
    } else {
        // Reached only when the attribute is absent. With an unknown metric name or no current
        // scheme the value stays as it was, which is 0 in a new element. The metric is copied
        // here, so a later change of scheme does not alter it until the attributes are read again.
        int32 metric = UScheme::metricIndexOf(name.getText());
        UScheme* scheme = UScheme::getCurrent();
        if (metric >= 0 && scheme)
            value = scheme->getMetric(metric);
    }
}

void UISizeElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    // Hands on the resolved number: a size taken from the scheme is not told apart from one given
    // in the skin.
    uivalues::setInt(attributes, "value", value);
}

bool UISizeElement::readBinary(FStream& stream) { return UIElement::readBinary(stream) && stream.readInt32(&value); }

bool UISizeElement::writeBinary(FStream& stream) const { return UIElement::writeBinary(stream) && stream.writeInt32(value); }

UIScriptElement::~UIScriptElement() { setCompiled(nullptr); }

void UIScriptElement::setCompiled(CmObject* script)
{
    // The new script gains its reference before the old one loses its own. If the same script is
    // set again with a count of 1, the count goes to 2 and back to 1; in the other order it would
    // reach 0 first and the object could be destroyed while still in use.
    if (script)
        script->incRef();
    if (compiled)
        compiled->decRef();
    compiled = script;
}

void UIScriptElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    // The record is being replaced, so a script compiled from the earlier state must not be handed
    // out any more.
    setCompiled(nullptr);
}

bool UIScriptElement::readBinary(FStream& stream)
{
    // Dropped before the reading starts, so even a read that fails halfway leaves no compiled
    // script beside a changed text.
    setCompiled(nullptr);
    return UIElement::readBinary(stream) && text.readFrom(stream);
}

bool UIScriptElement::writeBinary(FStream& stream) const { return UIElement::writeBinary(stream) && text.writeTo(stream); }

void UIScriptElement::setText(const char* newText)
{
    text = newText;
    setCompiled(nullptr);
}

const char* UIScriptElement::getText() const { return text.text(); }

// Adds to the text already there, so content arriving in pieces joins up: "ab" and then "cd" give
// "abcd". A null pointer or a length of 0 or less changes nothing and keeps the compiled script.
void UIScriptElement::appendText(const char* more, int32 length)
{
    if (more && length > 0) {
        text.append(more, length);
        setCompiled(nullptr);
    }
}

void UIDefineElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    // The last argument is the value to fall back on, the same 0 that the constructor sets.
    value = uivalues::getInt(attributes, "value", 0);
}

void UIDefineElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    uivalues::setInt(attributes, "value", value);
}

bool UIDefineElement::readBinary(FStream& stream) { return UIElement::readBinary(stream) && stream.readInt32(&value); }

bool UIDefineElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && stream.writeInt32(value);
}

void UICustomSettingsElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    title = attributes.getValue("title");
    // The style words become bits of one integer. writeAttributes turns them back with the same
    // word table, so both calls must name the same table or the flags would change meaning on a
    // round trip.
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kCustomSettingsStyleWords);
    category = attributes.getValue("category");
}

void UICustomSettingsElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("title", title.text());
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kCustomSettingsStyleWords).text());
    attributes.setValue("category", category.text());
}

bool UICustomSettingsElement::readBinary(FStream& stream)
{
    // The style comes first here although the attributes start with the title; what counts is
    // agreement with writeBinary.
    return UIElement::readBinary(stream) && stream.readInt32(&style) && title.readFrom(stream) &&
           category.readFrom(stream);
}

bool UICustomSettingsElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && stream.writeInt32(style) && title.writeTo(stream) &&
           category.writeTo(stream);
}

void UICustomItemElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    // Of the texts read here only the title goes through translation; the names, condition,
    // commands and shortcut are stored as they come.
    title = uiTranslatedText(attributes.getValue("title"));
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kCustomItemStyleWords);
    group = attributes.getValue("group");
    condition = attributes.getValue("condition");
    command = attributes.getValue("command");
    alternative = attributes.getValue("alternative");
    shortcut = attributes.getValue("shortcut");
}

void UICustomItemElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("title", title.text());
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kCustomItemStyleWords).text());
    attributes.setValue("group", group.text());
    attributes.setValue("condition", condition.text());
    attributes.setValue("command", command.text());
    attributes.setValue("alternative", alternative.text());
    attributes.setValue("shortcut", shortcut.text());
}

bool UICustomItemElement::readBinary(FStream& stream)
{
    // The alternative stands before the command here, the reverse of the attribute code. These
    // fields are all texts, so a swap on one side only would raise no read error and would quietly
    // exchange their contents.
    return UIElement::readBinary(stream) && stream.readInt32(&style) && title.readFrom(stream) &&
           group.readFrom(stream) && condition.readFrom(stream) && alternative.readFrom(stream) &&
           command.readFrom(stream) && shortcut.readFrom(stream);
}

bool UICustomItemElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && stream.writeInt32(style) && title.writeTo(stream) &&
           group.writeTo(stream) && condition.writeTo(stream) && alternative.writeTo(stream) &&
           command.writeTo(stream) && shortcut.writeTo(stream);
}

void UICustomGroupElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    parentName = attributes.getValue("parent");
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kCustomGroupStyleWords);
    // The attachment has its own parser and formatter and is kept as a plain integer, which the
    // binary record stores as it is.
    attach = uivalues::parseAttach(attributes.getValue("attach"));
}

void UICustomGroupElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("parent", parentName.text());
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kCustomGroupStyleWords).text());
    attributes.setValue("attach", uivalues::formatAttach(attach).text());
}

bool UICustomGroupElement::readBinary(FStream& stream)
{
    // The parent's name lies between the two integers, so the style and the attachment are not
    // adjacent in the record.
    return UIElement::readBinary(stream) && stream.readInt32(&style) && parentName.readFrom(stream) &&
           stream.readInt32(&attach);
}

bool UICustomGroupElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && stream.writeInt32(style) && parentName.writeTo(stream) &&
           stream.writeInt32(attach);
}

// These values describe a font whose attributes have not been read: size 12, no style bits, mode 0
// and black. createFontFromScheme relies on black and style 0 as the marks of "not given".
UIFontElement::UIFontElement(const char* name)
    : UIElement(name), size(12), style(0), mode(0), color(new UColor(UColor::kBlack))
{
}

UIFontElement::~UIFontElement() { color->decRef(); }

void UIFontElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    face = attributes.getValue("face");
    uivalues::parseNumber(attributes.getValue("size"), size);
    // The flags are narrowed to 16 bits, the width of the member and of the binary field, so a
    // font style word must map to a bit within that range.
    style = int16(uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kFontStyleWords));
    const char* modeText = attributes.getValue("mode");
    // Only the exact text "opaque" sets the mode. Any other text, or none, leaves the mode as it
    // was, which is 0 in a new element.
    if (modeText && std::strcmp(modeText, "opaque") == 0)
        mode = 1;
    uivalues::getColor(attributes, "color", *color);
}

void UIFontElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("face", face.text());
    uivalues::setInt(attributes, "size", size);
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kFontStyleWords).text());
    attributes.setValue("mode", mode == 1 ? "opaque" : "");
    uivalues::setColor(attributes, "color", *color);
}

bool UIFontElement::readBinary(FStream& stream)
{
    // The mode is 32 bits wide in memory but 16 in the record, so it is read into a local of the
    // stored width and then widened. On a failed read the mode and colour keep their values, while
    // the face, size and style may already have been replaced.
    int16 mode16 = 0;
    if (!UIElement::readBinary(stream) || !face.readFrom(stream) || !stream.readInt32(&size) ||
        !stream.readInt16(&style) || !stream.readInt16(&mode16))
        return false;
    mode = mode16;
    return uivalues::readColor(stream, *color);
}

bool UIFontElement::writeBinary(FStream& stream) const
{
    // The cast of the mode to 16 bits matches the local in readBinary; writing the full member
    // would shift the colour that follows by two bytes.
    return UIElement::writeBinary(stream) && face.writeTo(stream) && stream.writeInt32(size) &&
           stream.writeInt16(style) && stream.writeInt16(int16(mode)) && uivalues::writeColor(stream, *color);
}

// A name alone is enough, since createFontFromScheme looks a font up by name and needs no face.
bool UIFontElement::isValid() const { return !face.isEmpty() || !name.isEmpty(); }

bool UIFontElement::createFontFromTable(UFont& out) const
{
    return uiEachFace(face, [&](const char* piece) {
        // The piece is only the search key: the font is made with the face name of the entry
        // found, which may be spelled differently. With "A,B" and only B in the table, A answers
        // false, the walk goes on and B decides the font.
        const UFontDesc* entry = UFontTable::getInstance().findFont(piece);
        if (!entry)
            return false;
        UFont font(uint16(0), entry->getFaceName(), size, uint16(style), uint16(mode));
        font.setColor(*color);
        out = font;
        return true;
    });
}

bool UIFontElement::createFontFromFamily(UFont& out) const
{
    // Works like createFontFromTable, but a piece counts as known when its family index is 0 or
    // more. The font is completed, colour included, before it is copied to `out`, so a list
    // without a known family leaves `out` untouched.
    return uiEachFace(face, [&](const char* piece) {
        int32 family = UFont::familyIndex(piece);
        if (family < 0)
            return false;
        UFont font(family, size, uint16(style), uint16(mode), 1.0f);
        font.setColor(*color);
        out = font;
        return true;
    });
}

bool UIFontElement::createFontFromScheme(UFont& out) const
{
    UScheme* scheme = UScheme::getCurrent();
    int32 index = UScheme::fontIndexOf(name.text());
    // All conditions are checked before `out` is written, which keeps the promise that a false
    // result leaves it as it is.
    if (name.isEmpty() || !scheme || index < 0)
        return false;
    out = scheme->getFont(index);
    // Black and style 0 count as "not given", so the scheme font keeps its own colour and style
    // then. For a black element with style 0 and mode 0, only the size, face, colour and style of
    // the scheme font survive, and the mode becomes 0.
    if (*color != UColor(UColor::kBlack))
        out.setColor(*color);
    if (style != 0)
        out.setStyle(uint16(style));
    // Unlike colour and style, the mode has no "not given" value, so it is set without a test.
    out.setMode(uint16(mode));
    return true;
}

void UIFontElement::setFromFont(const UFont& font)
{
    // A font may report no face name; an empty face is stored then. The element's name is not
    // touched, so isValid can still hold through the name.
    face = font.getFaceName() ? font.getFaceName() : "";
    size = font.getSize();
    style = int16(font.getStyle());
    mode = font.getMode();
    *color = font.getColor();
}

// Reads the condition straight into the name without the base reader, so no other attribute is
// taken up.
void UIVariantElement::readAttributes(const FXmlAttributeList& attributes) { name = attributes.getValue("condition"); }

void UIVariantElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("condition", name.getText());
}

void UIPropertyElement::readAttributes(const FXmlAttributeList& attributes)
{
    // Both texts land in members inherited from the base class, so this type needs no storage of
    // its own.
    name = attributes.getValue("name");
    data = attributes.getValue("value");
}

void UIPropertyElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("name", name.getText());
    attributes.setValue("value", data.getText());
}

void UIForElement::readAttributes(const FXmlAttributeList& attributes)
{
    name = attributes.getValue("variable");
    uivalues::getPoint(attributes, "range", range);
    uivalues::getPoint(attributes, "offset", offset);
    // Falls back on 1, the constructor's value, and not on 0 as the define's value does.
    step = uivalues::getInt(attributes, "step", 1);
    condition = attributes.getValue("condition");
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kForStyleWords);
}

void UIForElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("variable", name.getText());
    // The pair is passed as two separate numbers, while getPoint fills the array as a whole; index
    // 0 is the first number in both directions.
    uivalues::setPoint(attributes, "range", range[0], range[1]);
    uivalues::setPoint(attributes, "offset", offset[0], offset[1]);
    uivalues::setInt(attributes, "step", step);
    attributes.setValue("condition", condition.text());
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kForStyleWords).text());
}

bool UIForElement::readBinary(FStream& stream)
{
    // The condition, a text of varying length, sits between the offset and the step. The step and
    // style therefore have no fixed position and can be reached only by reading the condition
    // first.
    return UIElement::readBinary(stream) && stream.readInt32(&range[0]) && stream.readInt32(&range[1]) &&
           stream.readInt32(&offset[0]) && stream.readInt32(&offset[1]) && condition.readFrom(stream) &&
           stream.readInt32(&step) && stream.readInt32(&style);
}

bool UIForElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && stream.writeInt32(range[0]) && stream.writeInt32(range[1]) &&
           stream.writeInt32(offset[0]) && stream.writeInt32(offset[1]) && condition.writeTo(stream) &&
           stream.writeInt32(step) && stream.writeInt32(style);
}

// As with the variant, the condition is kept as the name, and the base class's attribute reader is
// not called.
void UISetElement::readAttributes(const FXmlAttributeList& attributes) { name = attributes.getValue("condition"); }

void UISetElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("condition", name.getText());
}

void UIMutableElement::readAttributes(const FXmlAttributeList& attributes)
{
    // Neither text goes into the name, which this reader leaves as it was; the binary form still
    // carries the base part ahead of them.
    variable = attributes.getValue("variable");
    setting = attributes.getValue("setting");
}

void UIMutableElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("variable", variable.text());
    attributes.setValue("setting", setting.text());
}

bool UIMutableElement::readBinary(FStream& stream)
{
    // Both fields are texts, so their order here must follow writeBinary: a mismatch would
    // exchange variable and setting without a failure.
    return UIElement::readBinary(stream) && variable.readFrom(stream) && setting.readFrom(stream);
}

bool UIMutableElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && variable.writeTo(stream) && setting.writeTo(stream);
}
