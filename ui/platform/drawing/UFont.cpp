/*
 * Describes a font as plain values and converts them to and from a Windows LOGFONT. The face is a
 * bare pointer beside a family word, with the character set in the high byte and pitch/family in
 * the low one; the word 0xFFFF turns the pointer into the address of a whole record. toLogFont
 * builds the record that createHandle passes to GDI, and fromLogFont goes the other way through
 * the font table. Copies share the native font object by reference count, and setFace drops it.
 */
#include "ui/platform/drawing/UFont.h"

#include "core/CmClassRecord.h"
#include "core/CmLanguage.h"
#include "ui/platform/drawing/UFontDesc.h"
#include "ui/platform/drawing/UFontTable.h"

#include <windows.h>

#include <cstring>

CM_REGISTER_CLASS(UFont, 0);

namespace {

struct FamilyEntry
{
    const char* family;
    const char* face;
    uint16 word;
};

// The rows follow the order of UFont::Family, whose values index them. The word 0x0250 splits into
// character set 2 (SYMBOL_CHARSET) and pitch/family 0x50.
const FamilyEntry kFamilies[UFont::kFamilyCount] = {
    {"System", "System", 0x0020},     {"Geneva", "Arial", 0x0022},
    {"Helvetica", "Helv", 0x0022},     {"Courier", "Courier New", 0x0030},
    {"Times", "Times New Roman", 0x0012}, {"Symbol", "Wingdings", 0x0250}};

const FamilyEntry& familyEntry(int32 index)
{
    return kFamilies[index >= 0 && index < UFont::kFamilyCount ? index : 0];
}

} // namespace

UFont::UFont()
    : size(12), style(0), mode(0), scale(1.0f), reserved(nullptr), nativeFont(nullptr), familyWord(0), face(nullptr)
{
}

UFont::UFont(int32 familyIndex, int32 size, uint16 style, uint16 mode, float scale)
    : size(size), style(style), mode(mode), scale(scale), reserved(nullptr), nativeFont(nullptr),
      familyWord(familyEntry(familyIndex).word), face(familyEntry(familyIndex).face)
{
}

UFont::UFont(uint16 familyWord, const char* face, int32 size, uint16 style, uint16 mode, float scale)
    : size(size), style(style), mode(mode), scale(scale), reserved(nullptr), nativeFont(nullptr),
      familyWord(familyWord), face(face)
{
}

UFont::UFont(const UFont& font, int32 newSize) : UFont(font) { size = newSize; }

UFont::UFont(const UFont& other)
    : CmObject(other), size(other.size), style(other.style), mode(other.mode), scale(other.scale),
      reserved(other.reserved), colour(other.colour), nativeFont(other.nativeFont), familyWord(other.familyWord),
      face(other.face)
{
    // The copied pointer counts as one more reference, which the destructor gives back.
    if (nativeFont)
        nativeFont->incRef();
}

UFont& UFont::operator=(const UFont& other)
{
    if (this == &other)
        return *this;
    size = other.size;
    style = other.style;
    mode = other.mode;
    scale = other.scale;
    reserved = other.reserved;
    colour = other.colour;
    // Setting the members directly, not through setFace, keeps the native font just shared from
    // the other font.
    setNativeFont(other.nativeFont);
    familyWord = other.familyWord;
    face = other.face;
    return *this;
}

UFont::~UFont() { dropNativeFont(); }

void UFont::setNativeFont(CmObject* object)
{
    if (object == nativeFont)
        return;
    // The new object is retained before the old one is released, in case the old one holds the
    // last reference to it.
    if (object)
        object->incRef();
    if (nativeFont)
        nativeFont->decRef();
    nativeFont = object;
}

int32 UFont::familyIndex(const char* name)
{
    if (!name)
        return -1;
    for (int32 i = 0; i < kFamilyCount; ++i)
        if (_stricmp(kFamilies[i].family, name) == 0)
            return i;
    return -1;
}

const char* UFont::familyName(int32 index) { return familyEntry(index).family; }

void UFont::setFamily(int32 index) { setFace(familyEntry(index).word, familyEntry(index).face); }

void UFont::setFace(uint16 word, const char* name)
{
    familyWord = word;
    face = name;
    dropNativeFont();
}

const LOGFONTA* UFont::getLogFontRecord() const
{
    // In this case face is no text, so code that reads it as a string has to ask here first.
    return familyWord == kLogFontRecord ? reinterpret_cast<const LOGFONTA*>(face) : nullptr;
}

const char* UFont::getFaceName() const
{
    if (const LOGFONTA* record = getLogFontRecord())
        return record->lfFaceName;
    return face;
}

void UFont::toLogFont(LOGFONTA& out) const
{
    if (const LOGFONTA* record = getLogFontRecord()) {
        // The record is taken whole; size, style and the language rules below have no effect on
        // it.
        out = *record;
        return;
    }
    memset(&out, 0, sizeof(out));
    // A negative height asks GDI for character height instead of cell height: size 12 becomes -12.
    out.lfHeight = -size;
    out.lfWeight = (style & kBold) ? FW_BOLD : FW_NORMAL;
    out.lfItalic = (style & kItalic) ? 1 : 0;
    out.lfUnderline = (style & kUnderline) ? 1 : 0;
    out.lfStrikeOut = (style & kStrikeOut) ? 1 : 0;
    BYTE charSet = BYTE(familyWord >> 8);
    // Symbol fonts keep their character set, as another one would select different glyphs. Other
    // faces follow the language: the word 0x0022 gives set 0, which a Japanese system turns into
    // SHIFTJIS_CHARSET.
    if (charSet != SYMBOL_CHARSET) {
        if (CmLanguage::getSystemLanguage() == kLanguageJapanese)
            charSet = SHIFTJIS_CHARSET;
        else if (CmLanguage::getLanguage() == findLanguageName("Russian"))
            charSet = RUSSIAN_CHARSET;
    }
    out.lfCharSet = charSet;
    out.lfOutPrecision = OUT_STRING_PRECIS;
    out.lfClipPrecision = CLIP_STROKE_PRECIS;
    out.lfQuality = charSet == SYMBOL_CHARSET ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY;
    out.lfPitchAndFamily = BYTE(familyWord & 0xFF);
    // The record was zeroed, so stopping one byte short leaves the name terminated.
    if (face)
        strncpy(out.lfFaceName, face, LF_FACESIZE - 1);
}

void UFont::fromLogFont(const LOGFONTA& record)
{
    // The face is taken from the table entry because setFace keeps the pointer, and the caller's
    // record may be gone sooner.
    if (const UFontDesc* entry = UFontTable::getInstance().findFont(record.lfFaceName))
        setFace(uint16(record.lfCharSet << 8 | record.lfPitchAndFamily), entry->getFaceName());
    else
        setFamily(kSystem);
    style = 0;
    if (record.lfWeight == FW_BOLD)
        style |= kBold;
    if (record.lfItalic)
        style |= kItalic;
    if (record.lfUnderline)
        style |= kUnderline;
    if (record.lfStrikeOut)
        style |= kStrikeOut;
    size = -record.lfHeight;
}

HFONT UFont::createHandle() const
{
    LOGFONTA record;
    toLogFont(record);
    return CreateFontIndirectA(&record);
}
