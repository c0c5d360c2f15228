/*
 * Moves the settings of button, switch, slider, knob, text and similar skin elements between their
 * fields and two stored forms: named skin.xml attributes and a compiled binary stream. Each
 * attribute or binary method runs its base class's version first, then handles its own fields.
 * Style words pass through the tables below, which serve both reading and writing, so a changed
 * row alters both directions. The binary form carries no field names, so a reader must take fields
 * in exactly the order its writer puts them. Binary readers store fields as they go, so after a
 * false result an element may be partly filled.
 */
#include "ui/skin/model/UIControlElements.h"

#include "persistence/streams/FStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/platform/drawing/UBrush.h"

#include <cstdio>
#include <cstring>

namespace uivalues {

// In the order of the file: the first kind word that stands in the text wins.
const UIWordRow kSwitchKindWords[] = {{"push", 0},        {"onoff", 1}, {"on", 2},      {"off", 3},
                                      {"multiple", 8},    {"menu", 5},  {"commandmenu", 6}, {"repeat", 7},
                                      {"button", 4},      {"notify", 9}, {}};
// The flags start at 0x100 and leave the low byte to the kind words, so kind and flags can be
// joined by OR and parted again with 0xFF. "clickthrough" and "edit" share 0x2000: either word
// sets the bit, and writing a style with that bit puts out both words.
const UIWordRow kSwitchFlagWords[] = {{"immediate", 0x100}, {"rollover", 0x400},    {"nodraw", 0x800},
                                      {"modifiedclick", 0x1000}, {"clickthrough", 0x2000}, {"edit", 0x2000},
                                      {"shaped", 0x4000},   {"scheme", 0x8000},     {"action", 0x10000},
                                      {"toggle", 0x20000},  {}};
// A text without "cross" gives kind 0, which has no row, so it is written back as no kind word at
// all.
const UIWordRow kCheckBoxKindWords[] = {{"cross", 1}, {}};
// These bits must stay clear of the 1 that "cross" uses, since both tables are read into one style
// value.
const UIWordRow kCheckBoxFlagWords[] = {{"radio", 2}, {"usefont", 4}, {"push", 8}, {}};
// A text with neither word gives 0, which matches no row and is therefore written back as an empty
// text.
const UIWordRow kRadioGroupAlignWords[] = {{"vert", 1}, {"horiz", 2}, {}};
const UIWordRow kRadioGroupStyleWords[] = {{"respectValue", 1}, {}};
// "horizontal" is 0, the same value a text without either word gives, so such a scroll bar is
// written back with "horizontal" spelled out.
const UIWordRow kScrollBarWords[] = {{"horizontal", 0}, {"vertical", 1}, {}};
// Read as flags, not as one choice. A hyphen is no letter, so a short word also counts as found
// inside a longer hyphenated one: "vertical-small" gives 0x1 | 0x2 = 0x3, and "horizontal-small"
// gives 0x8 | 0x10 = 0x18. Code that tests a direction bit has to allow for the others being set
// with it.
const UIWordRow kSliderDirectionWords[] = {{"horizontal", 0x8},         {"vertical", 0x1},
                                           {"vertical-small", 0x2},     {"horizontal-small", 0x10},
                                           {"vertical-small-reversed", 0x4}, {"horizontal-small-reversed", 0x20},
                                           {}};
// Shares one style value with the direction table, and its "verticalsmallreverse" and
// "horizontalsmallreverse" rows are second spellings of that table's 0x4 and 0x20. "split" is also
// found in "split-centered", which thus gives 0x400000 | 0x800000, while "lightstriplinear" is not
// found in "lightstriplinearmax" because a letter follows it.
const UIWordRow kSliderFlagWords[] = {{"no-reverse", 0x40},         {"jump", 0x80},
                                      {"touch", 0x100},             {"ramp", 0x200},
                                      {"border", 0x400},            {"popup", 0x800},
                                      {"volume", 0x1000},           {"mousetransparent", 0x2000},
                                      {"verticalsmallreverse", 0x4}, {"horizontalsmallreverse", 0x20},
                                      {"lightstriplinear", 0x8000}, {"lightstriplinearmax", 0x10000},
                                      {"lightstripbilinear", 0x20000}, {"scale", 0x40000},
                                      {"tiled", 0x80000},           {"segments", 0x100000},
                                      {"showvalue", 0x200000},      {"split", 0x400000},
                                      {"split-centered", 0x800000}, {"split-reversed", 0x1000000},
                                      {}};
// "relativ-circular" first: "circular" stands in it as a word of its own.
const UIWordRow kKnobModeWords[] = {{"relativ-circular", 1}, {"circular", 0}, {"linear", 2}, {}};
// Bits are particular to the element kind: "popup-slider" is 0x200 here but 0x10000 for a value
// box, so the tables cannot stand in for one another.
const UIWordRow kKnobStyleWords[] = {{"popup-slider", 0x200}, {"alphaDial", 0x400}, {"rotate-handle", 0x1000},
                                     {"showvalue", 0x2000},   {}};
// Shared by the whole text family. The highest bit here is 0x2000, and the derived elements add
// their own words from 0x8000 up in the same style value, so a new row must avoid the bits of the
// edit, value box, option menu and bitmap text tables.
const UIWordRow kTextStyleWords[] = {{"border", 0x1},          {"no-title", 0x2},       {"title-right", 0x4},
                                     {"hide-inactive", 0x8},   {"size-display", 0x10},  {"led", 0x20},
                                     {"ledmixmap", 0x40},      {"fit-string", 0x80},    {"no-navigation", 0x100},
                                     {"transparent", 0x200},   {"showdefault", 0x400},  {"double-click", 0x800},
                                     {"autotooltip", 0x1000},  {"nodraw", 0x2000},      {}};
// 0x8000 means something different in each derived text element ("immediate" here, "no-updown" in
// a value box), so a style value has meaning only together with its element kind.
const UIWordRow kEditStyleWords[] = {{"immediate", 0x8000}, {"always-notify", 0x10000}, {}};
const UIWordRow kValueBoxStyleWords[] = {{"no-updown", 0x8000},
                                         {"popup-slider", 0x10000},
                                         {"popup-verti-slider", 0x20000},
                                         {"no-slider", 0x40000},
                                         {"horiz-valuebar", 0x80000},
                                         {"bilinear", 0x100000},
                                         {"close-on-return-escape", 0x200000},
                                         {"close-after-change", 0x400000},
                                         {}};
// "transparent" repeats the 0x200 of the text table. Both passes OR the same bit in, so reading is
// unaffected; on writing, the word comes out once from each table.
const UIWordRow kOptMenuStyleWords[] = {{"transparent", 0x200},  {"nodropdown", 0x8000}, {"popdown", 0x10000},
                                        {"commandmenu", 0x20000}, {"menubreak", 0x80000}, {"popupselect", 0x100000},
                                        {"rollover", 0x200000},   {"invisible", 0x400000}, {"hidefirst", 0x800000},
                                        {}};
// One choice stored as a single bit of four; readOwnStyle and writeOwnStyle handle this table with
// oneWord set, so the first row found wins: "rotate-90|rotate-180" gives 0x8000.
const UIWordRow kBitmapTextRotateWords[] = {{"rotate-90", 0x8000},
                                            {"rotate-180", 0x10000},
                                            {"rotate-270", 0x20000},
                                            {"rotate-360", 0x40000},
                                            {}};
// "up" and "down" are not found inside "updown", because letters adjoin them there, so "updown"
// gives just 0x1. The search looks at the first occurrence alone, so "updown|up" gives 0x1 too,
// whereas "up|down" gives 0x4 | 0x8 = 0xC.
const UIWordRow kUpDownBoxStyleWords[] = {{"updown", 0x1}, {"leftright", 0x2},   {"up", 0x4},      {"down", 0x8},
                                          {"left", 0x10},  {"right", 0x20},      {"transparent", 0x40},
                                          {"repeat", 0x80}, {}};

// The default is written as an empty text, which parseAlignment turns back into that default, so
// the reader and the writer of an element must pass the same one.
CmCString formatJustification(int32 just, int32 dflt)
{
    if (just == dflt)
        return CmCString();
    // Zero has no bit for a justification word to match. Without this case a centred text in an
    // element with a nonzero default would come out empty and read back as the default.
    if (just == 0)
        return CmCString("center");
    // Joins a word for each row that shares a bit with the value.
    return formatStyleFlags(just, kJustWords);
}

// Pads to six digits, so the number 0xFF becomes "#0000FF".
CmCString formatHexColor(const UColor& color)
{
    // Room for "#", six digits and the terminating null, with nothing to spare; snprintf cuts a
    // longer result instead of writing past the end.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", unsigned(color.getRGB()));
    return CmCString(text);
}

} // namespace uivalues

namespace {

// A kind word of the table followed by '|' and the flag words (the kind word alone without flags).
void uiSetKindAndFlags(FXmlAttributeList& attributes, const char* name, int32 kind, const UIWordRow* kinds,
                       int32 flags, const UIWordRow* flagWords)
{
    // Sets the attribute before appendValue extends it; in the other order the flags would be
    // overwritten. The kind must arrive masked, as formatStyleEnum looks for an equal value. A
    // switch style of 0x405 passes kind 5 and becomes "menu|rollover". When the kind has no word,
    // appendValue adds no separator.
    attributes.setValue(name, uivalues::formatStyleEnum(kind, kinds).text());
    uivalues::appendValue(attributes, name, uivalues::formatStyleFlags(flags, flagWords).text(), '|');
}

// The horizontal part comes first, as in uiWritePoint. If the second read fails, point.h has
// already been replaced.
bool uiReadPoint(FStream& stream, UPoint& point)
{
    return stream.readInt32(&point.h) && stream.readInt32(&point.v);
}

bool uiWritePoint(FStream& stream, const UPoint& point) { return stream.writeInt32(point.h) && stream.writeInt32(point.v); }

void uiReadPair(const FXmlAttributeList& attributes, const char* name, UPoint& point)
{
    // Left uninitialized, so it may be used only after getPoint has answered true. An absent
    // attribute keeps the point the element already had.
    int32 pair[2];
    if (uivalues::getPoint(attributes, name, pair))
        point.set(pair[0], pair[1]);
}

// Turns an absent attribute into an empty string, so the string fields read through it are cleared
// when their attribute is missing, unlike the points read by uiReadPair.
const char* uiText(const FXmlAttributeList& attributes, const char* name)
{
    const char* text = attributes.getValue(name);
    return text ? text : "";
}

} // namespace

// --- helpbutton

void UIHelpButtonElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    locator = uiText(attributes, "locator");
}

void UIHelpButtonElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("locator", locator.text());
}

// The && chain stops at the first failure, so the locator is not read from a stream whose base
// part was incomplete.
bool UIHelpButtonElement::readBinary(FStream& stream) { return UIViewElement::readBinary(stream) && locator.readFrom(stream); }

bool UIHelpButtonElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && locator.writeTo(stream);
}

// --- switch

const char* const UISwitchElement::kEventNames[kEventCount] = {"onMouseover", "onMouseout",  "onMousedown",
                                                               "onMouseup",   "onSwitchon", "onSwitchoff"};

void UISwitchElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // Without a style attribute the earlier style stays; with one it is replaced as a whole.
    // "menu|rollover" gives 5 | 0x400 = 0x405, and a text without a kind word gets kind 0, the
    // same as "push".
    if (const char* text = attributes.getValue("style"))
        style = uivalues::parseStyleEnum(text, uivalues::kSwitchKindWords) |
                uivalues::parseStyleFlags(text, uivalues::kSwitchFlagWords);
    just = uivalues::parseAlignment(attributes.getValue("just"), 0);
    bitmap = uiText(attributes, "bitmap");
    icon = uiText(attributes, "icon");
    blink = uiText(attributes, "blink");
    // Names and scripts are matched by index, and the same index order is used in the binary form,
    // so reordering kEventNames would give compiled scripts to the wrong events.
    for (int32 i = 0; i < kEventCount; ++i)
        events[i] = uiText(attributes, kEventNames[i]);
    uiReadPair(attributes, "offset", offset);
}

void UISwitchElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    // The mask leaves the kind for an exact match. The full style can serve for the flags, since
    // no flag row has a bit in the low byte.
    uiSetKindAndFlags(attributes, "style", style & 0xFF, uivalues::kSwitchKindWords, style,
                      uivalues::kSwitchFlagWords);
    attributes.setValue("just", uivalues::formatJustification(just, 0).text());
    attributes.setValue("bitmap", bitmap.text());
    attributes.setValue("icon", icon.text());
    attributes.setValue("blink", blink.text());
    for (int32 i = 0; i < kEventCount; ++i)
        attributes.setValue(kEventNames[i], events[i].text());
    uivalues::setPoint(attributes, "offset", offset.h, offset.v);
}

// Decides whether writeBinary stores the script block; a single script that is not empty is
// enough.
bool UISwitchElement::hasEventScripts() const
{
    for (int32 i = 0; i < kEventCount; ++i)
        if (!events[i].isEmpty())
            return true;
    return false;
}

bool UISwitchElement::readBinary(FStream& stream)
{
    // Tells whether the script block follows in the stream. It must be read before the loop,
    // because without the block the offset comes next.
    int32 hasEvents = 0;
    if (!UIViewElement::readBinary(stream) || !stream.readInt32(&style) || !stream.readInt32(&just) ||
        !bitmap.readFrom(stream) || !icon.readFrom(stream) || !blink.readFrom(stream) ||
        !stream.readInt32(&hasEvents))
        return false;
    for (int32 i = 0; i < kEventCount; ++i) {
        // Just the value 1 announces scripts. Otherwise nothing is taken from the stream, and the
        // scripts are emptied so that none from an earlier state of the element survive.
        if (hasEvents != 1)
            events[i] = "";
        else if (!events[i].readFrom(stream))
            return false;
    }
    return uiReadPoint(stream, offset);
}

bool UISwitchElement::writeBinary(FStream& stream) const
{
    // Worked out once so that the stored mark and the loop below agree. If they differed, the
    // reader would take script bytes for the offset or the reverse.
    const bool any = hasEventScripts();
    if (!UIViewElement::writeBinary(stream) || !stream.writeInt32(style) || !stream.writeInt32(just) ||
        !bitmap.writeTo(stream) || !icon.writeTo(stream) || !blink.writeTo(stream) || !stream.writeInt32(any ? 1 : 0))
        return false;
    // With one script set, the whole array is still written, empty strings included, because the
    // reader expects kEventCount strings after a mark of 1.
    for (int32 i = 0; any && i < kEventCount; ++i)
        if (!events[i].writeTo(stream))
            return false;
    return uiWritePoint(stream, offset);
}

// --- checkbox

void UICheckBoxElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // As with a switch, a missing attribute keeps the earlier style. "cross|usefont" gives 1 | 4 =
    // 5.
    if (const char* text = attributes.getValue("style"))
        style = uivalues::parseStyleEnum(text, uivalues::kCheckBoxKindWords) |
                uivalues::parseStyleFlags(text, uivalues::kCheckBoxFlagWords);
    bitmap = uiText(attributes, "bitmap");
}

void UICheckBoxElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    // Without the cross bit the kind text is empty and the attribute holds just the flag words.
    uiSetKindAndFlags(attributes, "style", style & kCross, uivalues::kCheckBoxKindWords, style,
                      uivalues::kCheckBoxFlagWords);
    attributes.setValue("bitmap", bitmap.text());
}

bool UICheckBoxElement::readBinary(FStream& stream)
{
    return UIViewElement::readBinary(stream) && stream.readInt32(&style) && bitmap.readFrom(stream);
}

bool UICheckBoxElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style) && bitmap.writeTo(stream);
}

// --- radiogroup

void UIRadioGroupElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    alignment = uivalues::parseStyleEnum(attributes.getValue("align"), uivalues::kRadioGroupAlignWords);
    // Assigned without a check for a missing attribute: parseStyleFlags gives 0 for null, so the
    // style is cleared, while spacing below keeps its value when absent.
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kRadioGroupStyleWords);
    bitmaps = uiText(attributes, "bitmaps");
    uivalues::readInt(attributes, "spacing", spacing);
}

void UIRadioGroupElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("align", uivalues::formatStyleEnum(alignment, uivalues::kRadioGroupAlignWords).text());
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kRadioGroupStyleWords).text());
    attributes.setValue("bitmaps", bitmaps.text());
    uivalues::setInt(attributes, "spacing", spacing);
}

bool UIRadioGroupElement::readBinary(FStream& stream)
{
    // The stream order is alignment, spacing, style, bitmaps, which differs from the order in
    // readAttributes; writeBinary follows this one.
    return UIViewElement::readBinary(stream) && stream.readInt32(&alignment) && stream.readInt32(&spacing) &&
           stream.readInt32(&style) && bitmaps.readFrom(stream);
}

bool UIRadioGroupElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(alignment) && stream.writeInt32(spacing) &&
           stream.writeInt32(style) && bitmaps.writeTo(stream);
}

// --- scrollbar

void UIScrollBarElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // The first row found wins, so a text that holds both words gives 0, horizontal.
    orientation = uivalues::parseStyleEnum(attributes.getValue("style"), uivalues::kScrollBarWords);
    bitmaps = uiText(attributes, "bitmaps");
}

void UIScrollBarElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("style", uivalues::formatStyleEnum(orientation, uivalues::kScrollBarWords).text());
    attributes.setValue("bitmaps", bitmaps.text());
}

bool UIScrollBarElement::readBinary(FStream& stream)
{
    return UIViewElement::readBinary(stream) && stream.readInt32(&orientation) && bitmaps.readFrom(stream);
}

bool UIScrollBarElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(orientation) && bitmaps.writeTo(stream);
}

// --- slider

void UISliderElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    const char* text = attributes.getValue("style");
    // Both tables are read from the same text and joined. A missing attribute gives 0 from each
    // and so clears the style, unlike in a switch or check box.
    style = uivalues::parseStyleFlags(text, uivalues::kSliderDirectionWords) |
            uivalues::parseStyleFlags(text, uivalues::kSliderFlagWords);
    handle = uiText(attributes, "handle");
    background = uiText(attributes, "background");
    bitmap = uiText(attributes, "bitmap");
    uiReadPair(attributes, "offset", offset);
    // The attribute may hold a colour key, but just the resulting colour is kept, so
    // writeAttributes puts out "#RRGGBB" and the key is not restored. A missing attribute leaves
    // the colour as it was.
    uivalues::getColor(attributes, "stripcolor", stripColor);
}

void UISliderElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    // The direction words replace the attribute and the flag words are then appended, so these two
    // calls cannot be swapped.
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kSliderDirectionWords).text());
    uivalues::appendValue(attributes, "style", uivalues::formatStyleFlags(style, uivalues::kSliderFlagWords).text(),
                          '|');
    attributes.setValue("handle", handle.text());
    attributes.setValue("background", background.text());
    attributes.setValue("bitmap", bitmap.text());
    uivalues::setPoint(attributes, "offset", offset.h, offset.v);
    attributes.setValue("stripcolor", uivalues::formatHexColor(stripColor).text());
}

bool UISliderElement::readBinary(FStream& stream)
{
    // The strip colour is stored as three 16-bit components, finer than the six hexadecimal digits
    // of the text form. The bitmap comes last here, after the offset and the colour.
    return UIViewElement::readBinary(stream) && stream.readInt32(&style) && handle.readFrom(stream) &&
           background.readFrom(stream) && uiReadPoint(stream, offset) && uivalues::readColor(stream, stripColor) &&
           bitmap.readFrom(stream);
}

bool UISliderElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style) && handle.writeTo(stream) &&
           background.writeTo(stream) && uiWritePoint(stream, offset) && uivalues::writeColor(stream, stripColor) &&
           bitmap.writeTo(stream);
}

// --- knob

void UIKnobElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // -1 marks an element without a knobmode attribute. It has to be set first, since 0 is a real
    // mode, "circular", and is also what an unknown word gives.
    knobMode = -1;
    if (const char* mode = attributes.getValue("knobmode")) {
        knobMode = uivalues::parseStyleEnum(mode, uivalues::kKnobModeWords);
        // A static call, tied to no particular knob: reading an element has an effect outside it,
        // and when several elements name a mode, the last one read decides.
        UKnob::setKnobMode(int16(knobMode));
    }
    bitmap = uiText(attributes, "bitmap");
    // A bitmap takes the place of handle and background. When one is named, the other three fields
    // are not read and keep what they held, so an element that is read again may still carry old
    // values.
    if (bitmap.isEmpty()) {
        handle = uiText(attributes, "handle");
        background = uiText(attributes, "background");
        uiReadPair(attributes, "offset", offset);
    }
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kKnobStyleWords);
}

void UIKnobElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("bitmap", bitmap.text());
    attributes.setValue("handle", handle.text());
    attributes.setValue("background", background.text());
    uivalues::setPoint(attributes, "offset", offset.h, offset.v);
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kKnobStyleWords).text());
    // With -1 no attribute is set, so reading the text back yields -1 again and leaves the UKnob
    // mode alone.
    if (knobMode >= 0)
        attributes.setValue("knobmode", uivalues::formatStyleEnum(knobMode, uivalues::kKnobModeWords).text());
}

bool UIKnobElement::readBinary(FStream& stream)
{
    // The range check admits -1 for "no mode" and the three values of the mode table, 0 to 2; a
    // new mode row needs a wider limit here. The UKnob mode is set after the whole chain has
    // succeeded, so a failed read does not change it.
    if (!UIViewElement::readBinary(stream) || !stream.readInt32(&style) || !handle.readFrom(stream) ||
        !background.readFrom(stream) || !bitmap.readFrom(stream) || !uiReadPoint(stream, offset) ||
        !stream.readInt32(&knobMode) || knobMode < -1 || knobMode > 2)
        return false;
    // As when the element is read from its text.
    if (knobMode >= 0)
        UKnob::setKnobMode(int16(knobMode));
    return true;
}

bool UIKnobElement::writeBinary(FStream& stream) const
{
    // knobMode is written even when it is -1, which keeps the length of the record independent of
    // whether a mode was given.
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style) && handle.writeTo(stream) &&
           background.writeTo(stream) && bitmap.writeTo(stream) && uiWritePoint(stream, offset) &&
           stream.writeInt32(knobMode);
}

// --- text family

UITextElement::~UITextElement()
{
    // The element holds one reference to the brush it created with new and gives it back here. A
    // null brush means no background colour.
    if (brush)
        brush->release();
}

void UITextElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // Assigns rather than ORs, which drops the earlier bits. Derived elements must therefore call
    // this method before readOwnStyle, or their own bits would be lost.
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kTextStyleWords);
    just = uivalues::parseAlignment(attributes.getValue("just"), getDefaultJustification());
    // There are three outcomes: without the attribute the brush stays, with a valid colour it is
    // replaced, and with a text that is no colour it is removed.
    if (const char* text = attributes.getValue("bgcolor")) {
        if (brush)
            brush->release();
        // Cleared right after the release, because a text that fails to parse creates no new brush
        // and the old pointer would otherwise be left for the destructor to release again.
        brush = nullptr;
        UColor color;
        if (UColor::parseColor(text, color))
            brush = new UBrush(color);
    }
    uivalues::readInt(attributes, "displaywidth", displayWidth);
    units = uiText(attributes, "units");
}

void UITextElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kTextStyleWords).text());
    attributes.setValue("just", uivalues::formatJustification(just, getDefaultJustification()).text());
    // No brush is written as an empty text, which tells it apart from a black background,
    // "#000000".
    attributes.setValue("bgcolor", brush ? uivalues::formatHexColor(brush->getColor()).text() : "");
    uivalues::setInt(attributes, "displaywidth", displayWidth);
    attributes.setValue("units", units.text());
}

// Adds the derived element's words to the style already read by UITextElement::readAttributes. For
// an edit element, "border|immediate" gives 0x1 from the text table and 0x8000 from its own,
// together 0x8001.
void UITextElement::readOwnStyle(const FXmlAttributeList& attributes, const UIWordRow* table, bool oneWord)
{
    const char* text = attributes.getValue("style");
    style |= oneWord ? uivalues::parseStyleEnum(text, table) : uivalues::parseStyleFlags(text, table);
}

void UITextElement::writeOwnStyle(FXmlAttributeList& attributes, const UIWordRow* table, bool oneWord) const
{
    // One choice needs the mask because formatStyleEnum compares for equality: a style of 0x8001
    // would match no rotation row, though its rotation bit is that of "rotate-90". Flag tables
    // need no mask, as they are tested bit by bit.
    CmCString words;
    if (oneWord)
        words = uivalues::formatStyleEnum(style & UIBitmapTextElement::kRotateMask, table);
    else
        words = uivalues::formatStyleFlags(style, table);
    // Extends the text that UITextElement::writeAttributes has just set, so the base writer has to
    // run first.
    uivalues::appendValue(attributes, "style", words.text(), '|');
}

bool UITextElement::readBinary(FStream& stream)
{
    int32 hasBrush = 0;
    if (!UIViewElement::readBinary(stream) || !stream.readInt32(&style) || !stream.readInt32(&just) ||
        !stream.readInt32(&hasBrush))
        return false;
    // The colour is in the stream just when the mark is 1. With another value no colour is read
    // and the brush is left as it was.
    if (hasBrush == 1) {
        UColor color;
        // Reads into a local colour before touching the brush, so a failed read leaves the old
        // brush in place and still owned.
        if (!uivalues::readColor(stream, color))
            return false;
        if (brush)
            brush->release();
        brush = new UBrush(color);
    }
    return stream.readInt32(&displayWidth) && units.readFrom(stream);
}

bool UITextElement::writeBinary(FStream& stream) const
{
    if (!UIViewElement::writeBinary(stream) || !stream.writeInt32(style) || !stream.writeInt32(just) ||
        !stream.writeInt32(brush ? 1 : 0))
        return false;
    // Must depend on the same test as the mark written above, since the reader takes a colour
    // exactly when that mark is 1.
    if (brush && !uivalues::writeColor(stream, brush->getColor()))
        return false;
    return stream.writeInt32(displayWidth) && units.writeTo(stream);
}

void UIEditElement::readAttributes(const FXmlAttributeList& attributes)
{
    UITextElement::readAttributes(attributes);
    // The own bits go into the inherited style, which UITextElement's binary methods store whole,
    // so new words here do not change the stream layout.
    readOwnStyle(attributes, uivalues::kEditStyleWords, false);
}

void UIEditElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UITextElement::writeAttributes(attributes);
    writeOwnStyle(attributes, uivalues::kEditStyleWords, false);
}

void UIValueBoxElement::readAttributes(const FXmlAttributeList& attributes)
{
    UITextElement::readAttributes(attributes);
    readOwnStyle(attributes, uivalues::kValueBoxStyleWords, false);
}

void UIValueBoxElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UITextElement::writeAttributes(attributes);
    // Appends after the text family's words, for example "border|no-updown" for a style of 0x8001.
    writeOwnStyle(attributes, uivalues::kValueBoxStyleWords, false);
}

void UIOptMenuElement::readAttributes(const FXmlAttributeList& attributes)
{
    UITextElement::readAttributes(attributes);
    readOwnStyle(attributes, uivalues::kOptMenuStyleWords, false);
    const char* text = attributes.getValue("style");
    // Popping down is the default. "popdown" sets the bit through the table; "nopopdown" does not,
    // since a letter precedes the word there, but strstr still finds it and so the default is
    // withheld. With no attribute, or a text that mentions neither, the bit is added here.
    if (!text || (!std::strstr(text, "popdown") && !std::strstr(text, "nopopdown")))
        style |= kPopDown;
    int32 size[4];
    // The attribute holds x, y, width and height, while the rectangle keeps edges: "10,20,100,50"
    // becomes left 10, top 20, right 110, bottom 70. If four numbers are not found, an earlier
    // size is reset to zero.
    if (uivalues::parseQuad(attributes.getValue("popup-size"), size))
        popupSize.set(size[0], size[1], size[0] + size[2], size[1] + size[3]);
    else
        popupSize.set(0, 0, 0, 0);
}

void UIOptMenuElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UITextElement::writeAttributes(attributes);
    writeOwnStyle(attributes, uivalues::kOptMenuStyleWords, false);
    // Without the word a menu that does not pop down would read back as one that does.
    if (!(style & kPopDown))
        uivalues::appendValue(attributes, "style", "nopopdown", '|');
    // Converts the edges back to width and height, the form the reader adds to left and top.
    uivalues::setQuad(attributes, "popup-size", popupSize.left, popupSize.top, popupSize.getWidth(),
                      popupSize.getHeight());
}

bool UIOptMenuElement::readBinary(FStream& stream)
{
    // The stream holds the four edges as they are, not the width and height of the text form, so
    // no conversion takes place here.
    return UITextElement::readBinary(stream) && stream.readInt32(&popupSize.left) && stream.readInt32(&popupSize.top) &&
           stream.readInt32(&popupSize.right) && stream.readInt32(&popupSize.bottom);
}

bool UIOptMenuElement::writeBinary(FStream& stream) const
{
    return UITextElement::writeBinary(stream) && stream.writeInt32(popupSize.left) && stream.writeInt32(popupSize.top) &&
           stream.writeInt32(popupSize.right) && stream.writeInt32(popupSize.bottom);
}

void UIBitmapTextElement::readAttributes(const FXmlAttributeList& attributes)
{
    UITextElement::readAttributes(attributes);
    // Passing true picks a single rotation instead of joining several, matching the call in
    // writeAttributes.
    readOwnStyle(attributes, uivalues::kBitmapTextRotateWords, true);
    bitmapFont = uiText(attributes, "bitmapfont");
}

void UIBitmapTextElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UITextElement::writeAttributes(attributes);
    writeOwnStyle(attributes, uivalues::kBitmapTextRotateWords, true);
    attributes.setValue("bitmapfont", bitmapFont.text());
}

bool UIBitmapTextElement::readBinary(FStream& stream)
{
    // The rotation needs no field of its own in the stream, as it is part of the style read by the
    // base; the font name follows the base data.
    return UITextElement::readBinary(stream) && bitmapFont.readFrom(stream);
}

bool UIBitmapTextElement::writeBinary(FStream& stream) const
{
    return UITextElement::writeBinary(stream) && bitmapFont.writeTo(stream);
}

// --- updownbox

void UIUpDownBoxElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // A missing attribute clears the style to 0, so nothing of an earlier state remains.
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kUpDownBoxStyleWords);
}

void UIUpDownBoxElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kUpDownBoxStyleWords).text());
}

// The style is stored as the raw number, so changing a bit in the word table alters the meaning of
// data already compiled.
bool UIUpDownBoxElement::readBinary(FStream& stream) { return UIViewElement::readBinary(stream) && stream.readInt32(&style); }

bool UIUpDownBoxElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style);
}
