/*
 * Tests how file types are built, compared, registered, detected and stored. A type carries a
 * four-character code, two extensions, MIME types and a description, and the cases pin down which
 * of these count in each operation. Three stored forms are covered: a fixed-size record, a binary
 * form through an archive and named attributes; MIME types are absent from all three and come back
 * empty. The registry is shared by the whole process and deals in pointers, so the types
 * registered here are static objects.
 */
#include "platform/files/FFileType.h"

#include "core/CmRef.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Saving and loading a type succeed although these hooks refuse everything, so the binary form
// depends on no object or class record.
class FileTypeTestArchive : public FArchive
{
public:
    FileTypeTestArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

// A function-local static gives the same address on each call. The registry hands back the pointer
// it was given, which is why the tests can compare addresses.
const FFileType& fileTypeTestXml()
{
    static FFileType type("XML File", nullptr, "xml", "xml", "text/xml");
    return type;
}

const FFileType& fileTypeTestMagic()
{
    static FFileType type("Magic File", "MAGI", "mgc", "mgc", nullptr);
    return type;
}

const FFileType* fileTypeTestDetector(const char* data, int32 count)
{
    // The length is checked first so that the comparison doesn't read past a short block.
    return count >= 4 && std::memcmp(data, "MAGI", 4) == 0 ? &fileTypeTestMagic() : nullptr;
}

void fileTypeTestRegister()
{
    // The registry outlives a single test, so the flag keeps a second call from entering the same
    // types again.
    static bool done = false;
    if (!done) {
        done = true;
        registerFileType(&fileTypeTestXml());
        registerFileType(&fileTypeTestMagic());
        registerFileTypeDetector(&fileTypeTestDetector);
    }
}

} // namespace

TEST(FFileType, ConstructionLowerCasesAsciiOnly)
{
    FFileType type("Zol Effect Bank", "AFxB", "FXB", "Fxb", "Application/X-Bank", "TEXT/Plain");
    EXPECT_STREQ(type.getExtension().getText(), "fxb");
    EXPECT_STREQ(type.getUnixExtension().getText(), "fxb");
    EXPECT_STREQ(type.getMimeType().getText(), "application/x-bank");
    EXPECT_STREQ(type.getSecondMimeType().getText(), "text/plain");
    EXPECT_STREQ(type.getDescription().getText(), "Zol Effect Bank");
    // The first character goes into the highest byte: A, F, x, B are 0x41, 0x46, 0x78, 0x42. A
    // shorter text such as "TXT" leaves the low byte zero.
    EXPECT_EQ(type.getTypeCode(), 0x41467842u);
    EXPECT_EQ(FFileType::codeOf("TXT"), 0x54585400u);
    EXPECT_EQ(FFileType::codeOf(nullptr), 0u);
    EXPECT_TRUE(type.isDefined());
    EXPECT_FALSE(FFileType().isDefined());
    FFileType onlyDescription("Text", nullptr, nullptr, nullptr, nullptr, "text/plain");
    EXPECT_FALSE(onlyDescription.isDefined()); // neither the second MIME type nor the description count
    type.clear();
    EXPECT_FALSE(type.isDefined());
}

TEST(FFileType, Matching)
{
    FFileType a("A", nullptr, "txt", nullptr, "text/plain");
    FFileType b("B", nullptr, nullptr, "txt", nullptr);
    FFileType c("C", nullptr, nullptr, nullptr, nullptr, "text/plain");
    FFileType d("D", "TEXT", nullptr, nullptr, nullptr);
    EXPECT_FALSE(a.matches(b)); // extension against Unix extension does not count
    EXPECT_TRUE(a.matches(c));  // MIME type against second MIME type
    EXPECT_TRUE(c.matches(a));
    EXPECT_FALSE(a.matches(d)); // type codes are not compared
    // Empty fields never count as a match, so two undefined types don't match each other.
    EXPECT_FALSE(FFileType().matches(FFileType()));
    // Equality follows the matching rule and not a comparison of all fields: a and c share just a
    // MIME type and differ in description and extension.
    EXPECT_TRUE(a.isEqual(&c));
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST(FFileType, RegistryFindsTypesByExtensionOrMimeType)
{
    fileTypeTestRegister();
    // The search ignores case here: the type was registered with "xml".
    EXPECT_EQ(findFileType("XML"), &fileTypeTestXml());
    EXPECT_EQ(findFileType("text/xml"), &fileTypeTestXml());
    EXPECT_EQ(findFileType("fxp"), nullptr);
    EXPECT_EQ(findFileType(""), nullptr);

    auto stream = cmNew<FMemoryStream>();
    stream->write("MAGIC!", 6);
    stream->rewind();
    // The detector sees a block that begins with "MAGI"; the bytes after the first four don't
    // matter.
    EXPECT_EQ(detectFileType(stream), &fileTypeTestMagic());
    // Detection reads from the current position and doesn't go back, so a caller who wants the
    // content afterwards has to rewind.
    EXPECT_EQ(detectFileType(stream), nullptr); // nothing left to read
    auto other = cmNew<FMemoryStream>();
    other->write("plain", 5);
    other->rewind();
    EXPECT_EQ(detectFileType(other), nullptr);
}

TEST(FFileType, RecordsCutTheirTexts)
{
    FFileType type(std::string(100, 'd').c_str(), "AFxP", "extension", nullptr, "a/b");
    FFileTypeRecord record;
    // Filling the record with '#' exposes a missing terminator: the string checks below hold only
    // if toRecord writes the zeros itself.
    std::memset(&record, '#', sizeof record);
    type.toRecord(record);
    EXPECT_EQ(record.typeCode, FFileType::codeOf("AFxP"));
    // Nine characters are cut to seven plus the terminator; the description goes from 100 to 63 in
    // the same way.
    EXPECT_STREQ(record.extension, "extensi");
    EXPECT_EQ(std::strlen(record.description), 63u);
    FFileType back;
    // Set beforehand to show that fromRecord clears the MIME types, which the record doesn't
    // carry, instead of leaving old ones in place.
    back.setMimeTypes("x/y");
    back.fromRecord(record);
    EXPECT_STREQ(back.getExtension().getText(), "extensi");
    EXPECT_TRUE(back.getMimeType().isEmpty());
}

TEST(FFileType, BinaryFormSkipsMimeTypes)
{
    FFileType type("Program", "AFxP", "fxp", "fxp2", "application/x");
    auto stream = cmNew<FMemoryStream>();
    // Writer and reader share this stream, so one setting covers both directions.
    stream->byteOrder = 1;
    FileTypeTestArchive writer(stream, true);
    EXPECT_TRUE(type.save(writer));
    stream->rewind();
    FFileType back;
    FileTypeTestArchive reader(stream, false);
    EXPECT_TRUE(back.load(reader));
    EXPECT_EQ(back.getTypeCode(), type.getTypeCode());
    EXPECT_STREQ(back.getExtension().getText(), "fxp");
    EXPECT_STREQ(back.getUnixExtension().getText(), "fxp2");
    EXPECT_STREQ(back.getDescription().getText(), "Program");
    EXPECT_TRUE(back.getMimeType().isEmpty());

    auto empty = cmNew<FMemoryStream>();
    // The count is passed explicitly because the data are zero bytes. Two bytes are too few for
    // the stored form, and load must answer false.
    empty->write("\0\0", 2);
    empty->rewind();
    FileTypeTestArchive broken(empty, false);
    EXPECT_FALSE(back.load(broken));
}

TEST(FFileType, AttributeFormWritesOnlyWhatIsSet)
{
    struct Case
    {
        const char* description;
        const char* code;
        const char* extension;
        const char* unixExtension;
        const char* members; // the member names written, in order
    };
    const Case cases[] = {
        {"Zol Effect Bank", "AFxB", "fxb", "fxb", "MacType DosType UnixType Name"},
        {"XML File", nullptr, "xml", "xml", "DosType UnixType Name"},
        {nullptr, "PDF ", nullptr, nullptr, "MacType"},
        {nullptr, "\xFF\xFE\x01\x02", "x", nullptr, "MacType DosType"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // All cases get a MIME type, yet no member list mentions one. In the last case it is the
        // sole value set, and storing still succeeds with an empty list.
        FFileType type(c.description, c.code, c.extension, c.unixExtension, "text/plain");
        auto attributes = cmNew<FAttributes>();
        EXPECT_TRUE(type.storeAttributes(*attributes));
        std::string names;
        for (int32 i = 0; i < attributes->countMembers(); ++i) {
            if (i)
                names += " ";
            names += attributes->memberAt(i)->getID();
        }
        // Streaming a null character pointer is not allowed, so a missing description is replaced
        // by an empty text.
        EXPECT_EQ(names, c.members) << (c.description ? c.description : "");

        // Restoring into a type that holds other values gives back exactly the stored fields.
        FFileType back("Old", "OLD!", "old", "olx", "old/mime", "old/second");
        EXPECT_TRUE(back.restoreAttributes(*attributes));
        EXPECT_EQ(back.getTypeCode(), type.getTypeCode());
        EXPECT_STREQ(back.getExtension().getText(), type.getExtension().getText());
        EXPECT_STREQ(back.getUnixExtension().getText(), type.getUnixExtension().getText());
        EXPECT_STREQ(back.getDescription().getText(), type.getDescription().getText());
        EXPECT_TRUE(back.getMimeType().isEmpty());
        EXPECT_TRUE(back.getSecondMimeType().isEmpty());
    }
}

TEST(FFileType, AttributeRestoreTakesTextsAsStored)
{
    auto attributes = cmNew<FAttributes>();
    attributes->setCString("DosType", "TXT", true);
    // The code is widened to 64 bits for storing, so one with its top bit set stays positive.
    attributes->setInt("MacType", int64(FFileType::codeOf("TEXT")));
    FFileType type;
    EXPECT_TRUE(type.restoreAttributes(*attributes));
    EXPECT_STREQ(type.getExtension().getText(), "TXT"); // no lower-casing on restore
    EXPECT_EQ(type.getTypeCode(), FFileType::codeOf("TEXT"));
    EXPECT_TRUE(type.getUnixExtension().isEmpty());
    EXPECT_TRUE(type.getDescription().isEmpty());
}
