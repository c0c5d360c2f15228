// Fonts map to Windows faces and back; pens and brushes copy, compare and store.
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UFontDesc.h"
#include "ui/platform/drawing/UFontTable.h"
#include "ui/platform/drawing/UPen.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Answers whether the face is part of the name, ignoring case. The name is taken by value because
// it is lowered in place; an empty face occurs in every name.
bool faceOccursInName(const char* face, std::string name)
{
    std::string lowered = face;
    for (char& c : lowered)
        c = char(tolower(c));
    for (char& c : name)
        c = char(tolower(c));
    return name.find(lowered) != std::string::npos;
}

// An archive over a memory stream that reports the given class version while reading.
struct VersionedArchive : public FArchive
{
    // Readers take the class version from tag. The default 2 is the form that includes the
    // antialias flag, and a brush test passes 1 to have the same bytes read in the shorter form.
    VersionedArchive(FStream* stream, bool writing, int32 version = 2) : FArchive(stream, writing) { tag = version; }
    // Nested objects and class headers are refused. The pens and brushes saved here still succeed,
    // since their form is made of plain values.
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

} // namespace

TEST(UFont, PortableFamilyNames)
{
    // Names match without regard to case. A face that is installed but not one of the portable
    // families, such as Arial, gives -1, and so do the empty name and null.
    struct Row
    {
        const char* name;
        int32 index;
    } rows[] = {{"System", 0}, {"geneva", 1}, {"helvetica", 2}, {"COURIER", 3}, {"Times", 4},
                {"Symbol", 5}, {"Arial", -1}, {"", -1},         {nullptr, -1}};
    for (const Row& row : rows)
        EXPECT_EQ(UFont::familyIndex(row.name), row.index) << (row.name ? row.name : "null");
    EXPECT_STREQ(UFont::familyName(2), "Helvetica");

    // A family index out of range falls back to System and does not leave the font without a face.
    UFont outside(9, 10);
    EXPECT_STREQ(outside.getFaceName(), "System");
    EXPECT_EQ(outside.getFamilyWord(), 0x0020);
    UFont symbol(UFont::kSymbol, 10);
    EXPECT_STREQ(symbol.getFaceName(), "Wingdings");
    // The word carries the character set in its high byte and pitch and family in its low byte:
    // 0x02 is SYMBOL_CHARSET and 0x50 the rest.
    EXPECT_EQ(symbol.getFamilyWord(), 0x0250);

    // A default font has no face at all: the name is null and the word 0, unlike the fallback to
    // System above.
    UFont plain;
    EXPECT_EQ(plain.getSize(), 12);
    EXPECT_EQ(plain.getFaceName(), nullptr);
    EXPECT_EQ(plain.getFamilyWord(), 0);
}

TEST(UFont, ToLogFont)
{
    UFont times(UFont::kTimes, 14, UFont::kBold | UFont::kUnderline);
    LOGFONTA record;
    times.toLogFont(record);
    // In Windows a negative height asks for the character height without internal leading, so size
    // 14 is passed on as -14.
    EXPECT_EQ(record.lfHeight, -14);
    EXPECT_EQ(record.lfWeight, 700);
    EXPECT_EQ(record.lfUnderline, 1);
    EXPECT_EQ(record.lfItalic, 0);
    EXPECT_EQ(record.lfCharSet, 0);
    // 0x10 is FF_ROMAN and 0x02 VARIABLE_PITCH.
    EXPECT_EQ(record.lfPitchAndFamily, 0x12);
    EXPECT_EQ(record.lfOutPrecision, OUT_STRING_PRECIS);
    EXPECT_EQ(record.lfClipPrecision, CLIP_STROKE_PRECIS);
    EXPECT_EQ(record.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(record.lfFaceName, "Times New Roman");

    UFont symbol(UFont::kSymbol, 9, UFont::kItalic | UFont::kStrikeOut);
    // The record is reused on purpose. The bold weight of the first font must be written back to
    // 400, and the symbol face also switches the character set and turns antialiasing off.
    symbol.toLogFont(record);
    EXPECT_EQ(record.lfCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(record.lfQuality, NONANTIALIASED_QUALITY);
    EXPECT_EQ(record.lfWeight, 400);
    EXPECT_EQ(record.lfItalic, 1);
    EXPECT_EQ(record.lfStrikeOut, 1);

    // A long face is cut to 31 characters; no face gives an empty name.
    static const char longFace[] = "A face name that is much longer than thirty-one characters";
    UFont(0x22, longFace, 10).toLogFont(record);
    // lfFaceName has room for 32 characters, and the last one is needed for the terminating zero.
    EXPECT_EQ(strlen(record.lfFaceName), 31u);
    // The record still holds the cut name from the call before, so the empty name has to be
    // written, not just left out.
    UFont().toLogFont(record);
    EXPECT_STREQ(record.lfFaceName, "");
}

TEST(UFont, FromLogFontFindsTheFaceInTheTable)
{
    const UFontTable& table = UFontTable::getInstance();
    ASSERT_GT(table.getFontCount(), 0);
    // The face is taken from the table itself, so that the test does not depend on a certain font
    // being installed.
    const char* known = table.getFont(0)->getFaceName();

    LOGFONTA record = {};
    record.lfHeight = -17;
    record.lfWeight = 800; // heavier than bold is not bold
    record.lfItalic = 1;
    record.lfCharSet = 0;
    record.lfPitchAndFamily = 0x22;
    strcpy(record.lfFaceName, known);
    UFont font;
    font.fromLogFont(record);
    EXPECT_EQ(font.getSize(), 17);
    EXPECT_EQ(font.getStyle(), UFont::kItalic);
    // This compares addresses, not text: the font points at the table's string and makes no copy
    // of it.
    EXPECT_EQ(font.getFaceName(), known); // the table's own text
    EXPECT_EQ(font.getFamilyWord(), 0x22);

    // The weight must be exactly 700 to count as bold; the 800 used above did not.
    record.lfWeight = 700;
    strcpy(record.lfFaceName, "No such face here");
    CmRef<CmObject> native = CmRef<CmObject>::adopt(new CmObject());
    // The native font is set first to show that fromLogFont drops it, since it belongs to the face
    // the font had before.
    font.setNativeFont(native);
    font.fromLogFont(record);
    EXPECT_EQ(font.getStyle(), UFont::kBold | UFont::kItalic);
    // An unknown face brings System together with the word of System, 0x20; the 0x22 of the record
    // is not kept.
    EXPECT_STREQ(font.getFaceName(), "System");
    EXPECT_EQ(font.getFamilyWord(), 0x20);
    EXPECT_EQ(font.getNativeFont(), nullptr);
}

TEST(UFont, TableSearchesExactThenContained)
{
    const UFontTable& table = UFontTable::getInstance();
    ASSERT_GT(table.getFontCount(), 0);
    std::string face = table.getFont(0)->getFaceName();
    std::string lower = face;
    for (char& c : lower)
        c = char(tolower(c));
    EXPECT_STREQ(table.findFont(lower.c_str())->getFaceName(), face.c_str());
    // A face followed by a style word still finds a face that occurs in the name.
    const UFontDesc* styled = table.findFont((lower + " Bold Italic").c_str());
    // The result is used in the next check, so a null has to stop the test here.
    ASSERT_NE(styled, nullptr);
    // The check asks only for a face that occurs in the name, not for the first one of the table:
    // another installed face may be part of the same name and be found instead.
    EXPECT_TRUE(faceOccursInName(styled->getFaceName(), lower + " Bold Italic"));
    EXPECT_EQ(table.findFont("zz no face zz"), nullptr);
}

TEST(UFont, CopiesShareTheNativeFontAndFaceChangesDropIt)
{
    CmObject* native = new CmObject();
    UFont font(UFont::kCourier, 11, UFont::kBold, UFont::kOpaque, 2.0f);
    font.setColor(UColor(UColor::kRed));
    font.setNativeFont(native);
    // The creator's reference is given up, so the font alone now keeps the native object alive and
    // the counts below start from 1.
    native->decRef();
    {
        UFont copy(font);
        EXPECT_EQ(copy.getNativeFont(), native);
        EXPECT_EQ(native->getRefCount(), 2);
        // This constructor changes the size and takes the rest over, the native font included.
        UFont bigger(font, 20);
        EXPECT_EQ(bigger.getSize(), 20);
        EXPECT_EQ(bigger.getStyle(), UFont::kBold);
        EXPECT_EQ(bigger.getMode(), UFont::kOpaque);
        EXPECT_EQ(bigger.getScale(), 2.0f);
        EXPECT_TRUE(bigger.getColor() == UColor(UColor::kRed));
        EXPECT_TRUE(bigger.hasSameFamily(font));
        UFont assigned;
        assigned = font;
        // The four holders are font, copy, bigger and assigned. Changing the family of assigned
        // and the face of copy gives up one reference each, and bigger gives up its own at the end
        // of the block, which leaves 1.
        EXPECT_EQ(native->getRefCount(), 4);
        assigned.setFamily(UFont::kTimes);
        EXPECT_EQ(assigned.getNativeFont(), nullptr);
        EXPECT_FALSE(assigned.hasSameFamily(font));
        copy.setFace(0x30, "Courier New");
        EXPECT_EQ(copy.getNativeFont(), nullptr);
    }
    EXPECT_EQ(native->getRefCount(), 1);
    font.addStyle(UFont::kItalic);
    font.removeStyle(UFont::kBold);
    EXPECT_EQ(font.getStyle(), UFont::kItalic);
}

TEST(UFont, LogFontRecordAsFace)
{
    LOGFONTA record = {};
    record.lfHeight = -13;
    strcpy(record.lfFaceName, "Courier New");
    // With kLogFontRecord the face argument is not text but the address of a LOGFONTA, hence the
    // cast. The font reads its face name from that record.
    UFont font(UFont::kLogFontRecord, reinterpret_cast<const char*>(&record), 13);
    EXPECT_STREQ(font.getFaceName(), "Courier New");
    HFONT handle = font.createHandle();
    EXPECT_NE(handle, nullptr);
    // createHandle passes a GDI handle on to the caller, who has to delete it.
    DeleteObject(handle);
}

TEST(UPen, DefaultsCopiesAndBinaryForm)
{
    UPen pen;
    EXPECT_EQ(pen.getMode(), UPen::kCopy);
    EXPECT_EQ(pen.getStyle(), UPen::kSolid);
    EXPECT_EQ(pen.getWidth(), 1);
    EXPECT_TRUE(pen.getColor() == UColor(UColor::kBlack));
    EXPECT_EQ(pen.getAlpha(), 1.0f);
    EXPECT_FALSE(pen.getAntialias());
    EXPECT_TRUE(UPen(UColor::kBlue).getColor() == UColor(UColor::kBlue));

    // Every setting differs from its default, so a value that is not stored or not read back shows
    // up in the checks on the loaded pen.
    UPen styled(UColor(0x102030u));
    styled.setMode(UPen::kInvert);
    styled.setStyle(UPen::kDotted);
    styled.setWidth(4);
    styled.setAlpha(0.25f);
    styled.setAntialias(true);
    UPen copy(styled);
    EXPECT_EQ(copy.getWidth(), 4);
    EXPECT_TRUE(copy.getAntialias());

    FMemoryStream stream;
    {
        VersionedArchive writer(&stream, true);
        EXPECT_TRUE(styled.save(writer));
    }
    // The stored form is 20 bytes long. Changing a field's width or order breaks data that has
    // already been saved.
    EXPECT_EQ(stream.getSize(), 6 + 2 + 2 + 4 + 4 + 2);
    // Writing left the position at the end of the stream, so it has to go back to the start before
    // reading.
    stream.rewind();
    VersionedArchive reader(&stream, false);
    UPen back;
    EXPECT_TRUE(back.load(reader));
    EXPECT_EQ(back.getMode(), UPen::kInvert);
    EXPECT_EQ(back.getStyle(), UPen::kDotted);
    EXPECT_EQ(back.getWidth(), 4);
    EXPECT_EQ(back.getAlpha(), 0.25f);
    EXPECT_TRUE(back.getAntialias());
    EXPECT_EQ(back.getColor().getRGB(), 0x102030u);

    // A stream cut short fails.
    FMemoryStream shortStream;
    // Only 9 of the 20 bytes are copied, so the data ends in the middle of the pen and load has to
    // report it.
    shortStream.write(stream.getData(), 9);
    shortStream.rewind();
    VersionedArchive shortReader(&shortStream, false);
    UPen cut;
    EXPECT_FALSE(cut.load(shortReader));
}

TEST(UBrush, CopiesCompareWithoutThePatternBitmap)
{
    UBrush brush(UColor(0x405060u));
    brush.setAlpha(0.5f);
    brush.setAntialias(true);
    UBrush copy(brush);
    EXPECT_EQ(copy.getAlpha(), 0.5f);
    EXPECT_TRUE(copy.getAntialias());
    EXPECT_TRUE(copy == brush);

    CmRef<UBitmap> pattern = CmRef<UBitmap>::adopt(new UBitmap(UPoint(4, 4)));
    copy.setPattern(pattern);
    // The copy shares the bitmap: one reference is held by pattern, one by copy. Equality ignores
    // the bitmap, so the two brushes still compare equal, while a different mode does count.
    EXPECT_EQ(pattern->getRefCount(), 2);
    EXPECT_TRUE(copy == brush);
    copy.setMode(3);
    EXPECT_FALSE(copy == brush);

    // A brush made from a bitmap starts out black, where the default brush is white. It is the
    // third holder of the bitmap.
    UBrush patterned(pattern.get());
    EXPECT_TRUE(patterned.getColor() == UColor(UColor::kBlack));
    EXPECT_EQ(pattern->getRefCount(), 3);
    // Assignment takes over the missing pattern of the source as well, which releases the bitmap
    // and brings the count from 3 back to 2.
    patterned = brush;
    EXPECT_EQ(patterned.getPattern(), nullptr);
    EXPECT_EQ(pattern->getRefCount(), 2);

    UBrush plain;
    EXPECT_TRUE(plain.getColor() == UColor(UColor::kWhite));
    EXPECT_EQ(plain.getPatternWord(), 1);
    EXPECT_EQ(plain.getMode(), 0);
}

TEST(UBrush, BinaryFormAndOlderVersions)
{
    UBrush brush(UColor(0x0A0B0Cu));
    brush.setMode(2);
    brush.setPatternWord(7);
    brush.setAlpha(0.75f);
    brush.setAntialias(true);
    FMemoryStream stream;
    {
        VersionedArchive writer(&stream, true);
        EXPECT_TRUE(brush.save(writer));
    }
    EXPECT_EQ(stream.getSize(), 6 + 2 + 2 + 4 + 2);

    stream.rewind();
    VersionedArchive reader(&stream, false, 2);
    UBrush back;
    EXPECT_TRUE(back.load(reader));
    EXPECT_TRUE(back == brush);

    // Version 1 ends after alpha: the antialias flag stays as it was.
    stream.rewind();
    // The stream still holds all 16 bytes. Only the version reported by the reader makes load stop
    // after 14 and leave the flag's last two unread.
    VersionedArchive oldReader(&stream, false, 1);
    UBrush old;
    EXPECT_TRUE(old.load(oldReader));
    EXPECT_FALSE(old.getAntialias());
    EXPECT_EQ(old.getAlpha(), 0.75f);
    EXPECT_EQ(old.getPatternWord(), 7);
}

TEST(UBrush, AttributeForm)
{
    UBrush brush(UColor(0x123456u));
    brush.setMode(1);
    brush.setPatternWord(9);
    brush.setAlpha(0.5f);
    brush.setAntialias(true);
    FAttributes attributes;
    EXPECT_TRUE(brush.storeAttributes(attributes));
    // The colour is stored as nested attributes of its own, while the pattern word is a plain
    // integer under its name.
    ASSERT_NE(attributes.getAttributes("Color"), nullptr);
    int32 pattern = 0;
    EXPECT_TRUE(attributes.getInt32("Pattern", pattern));
    EXPECT_EQ(pattern, 9);

    UBrush back;
    EXPECT_TRUE(back.restoreAttributes(attributes));
    EXPECT_TRUE(back == brush);
    EXPECT_EQ(back.getColor().getRGB(), 0x123456u);
}
