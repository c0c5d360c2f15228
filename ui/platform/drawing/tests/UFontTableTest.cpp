/*
 * Tests font descriptors and the single font table that the table tests share. Descriptors come
 * first: their own copy of the face, their order and their stored form, written and read through a
 * memory stream. The table is then searched by name, by menu command and by index, and its list of
 * used fonts is filled, signalled and cleared. No test removes the faces it adds to the table, so
 * they carry invented names, and tests that need an empty used list clear it first. The last test
 * loads private fonts from a temporary folder.
 */
#include "app/commands/GAction.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FNPath.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UFontDesc.h"
#include "ui/platform/drawing/UFontTable.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace fonttabletest {

// Refuses nested objects and class headers, which a font descriptor does not need: its stored form
// is a 32-bit family word followed by the face as a string.
class StreamArchive : public FArchive
{
public:
    StreamArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

// Counts the change signals of the table.
class TableSignalCounter : public CmObject
{
public:
    // Keeps the codes in the order they arrive, so a test can check both how often the table
    // signalled and with what.
    void update(CmObject*, int32 code) override { codes.push_back(code); }
    std::vector<int32> codes;
};

// Each item is cast without a check, so the list must hold nothing but CmString objects, as the
// lists filled by collectFontNames do.
std::vector<std::string> namesOf(const CmContainer& list)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < list.getCount(); ++i)
        out.push_back(static_cast<CmString*>(list.at(i))->getText());
    return out;
}

// Only builds the path and creates nothing. The process id keeps test runs that go on at the same
// time out of each other's folder. GetTempPathA ends its answer with a backslash, so none is
// added.
std::string tempFolder(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "fonttable-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

bool writeFile(const std::string& path, const std::string& content)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A write that stores fewer bytes than asked counts as a failure too.
    bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) && written == content.size();
    // CloseHandle stands first because && skips its right side after a false left one: with ok in
    // front, a failed write would leave the handle open.
    return CloseHandle(file) && ok;
}

// Accepts every face except the one that the used-fonts test adds on its own, so that face can be
// seen to be filtered out.
bool fontUsedByDefault(const UFontDesc& font) { return strcmp(font.getFaceName(), "Second Face") != 0; }

} // namespace fonttabletest

using namespace fonttabletest;

TEST(UFontDesc, OwnsItsFaceAndComparesByFaceBytes)
{
    std::string face = "Some Face";
    UFontDesc font(0x0122, face.c_str());
    // Changing the caller's string shows that the descriptor keeps a copy and not the pointer.
    face = "Changed";
    EXPECT_STREQ(font.getFaceName(), "Some Face");
    EXPECT_EQ(font.getFamilyWord(), 0x0122);
    EXPECT_EQ(font.getSize(), 12);
    UFontDesc copy(font);
    // This compares addresses: a copied descriptor has to own a second text, or both would share
    // one.
    EXPECT_NE(copy.getFaceName(), font.getFaceName()); // its own text
    EXPECT_STREQ(copy.getFaceName(), "Some Face");
    EXPECT_TRUE(copy.isEqual(&font));

    // The order is that of the descriptor against the other face, by bytes and cut to -1, 0 or 1.
    // Capital S sorts before small s, which gives -1, and "Some" is a mere beginning of the face,
    // which gives 1. Family word and size differ in every row, yet the first compares equal, so
    // they play no part.
    struct Case
    {
        const char* other;
        int32 order;
    } cases[] = {{"Some Face", 0}, {"some face", -1}, {"Some Face Bold", -1}, {"Some", 1}, {"Z", -1}};
    for (const Case& c : cases) {
        UFont plain(uint16(0), c.other, 10);
        EXPECT_EQ(font.compare(&plain), c.order) << c.other;
        EXPECT_EQ(font.isEqual(&plain), c.order == 0) << c.other;
    }
    CmObject notAFont;
    // For null and for objects that are no fonts, -1 only means not equal; it says nothing about
    // order.
    EXPECT_EQ(font.compare(&notAFont), -1);
    EXPECT_EQ(font.compare(nullptr), -1);
    EXPECT_FALSE(font.isEqual(&notAFont));

    // The class must be registered under its name so that instances can be made from the name
    // alone. createInstance hands over a reference, which adopt takes.
    const CmClassRecord* record = CmClassRegistry::instance()->findRecord("UFontDesc");
    ASSERT_NE(record, nullptr);
    auto made = CmRef<CmObject>::adopt(record->createInstance());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isTypeOf("UFont"));
}

TEST(UFontDesc, StoresFamilyAndFaceAndReadsTheNotationFaceUnderItsLegacyName)
{
    // Only the exact notation face changes on its way through the stream. A longer name that
    // begins with it comes back as it was, and an empty face is allowed.
    struct Case
    {
        const char* stored;
        const char* loaded;
    } cases[] = {{"Ravelmont Notation", "Ravelmont Notat Legacy"},
                 {"Ravelmont Notation Text", "Ravelmont Notation Text"},
                 {"Liberation Sans", "Liberation Sans"},
                 {"", ""}};
    for (const Case& c : cases) {
        UFontDesc font(0x4231, c.stored);
        auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
        {
            fonttabletest::StreamArchive out(stream, true);
            ASSERT_TRUE(font.save(out)) << c.stored;
        }
        stream->rewind();
        // The descriptor starts with another face and word, so a load that leaves either untouched
        // is noticed, even for the empty face.
        UFontDesc loaded(0, "Before");
        fonttabletest::StreamArchive in(stream, false);
        ASSERT_TRUE(loaded.load(in)) << c.stored;
        EXPECT_STREQ(loaded.getFaceName(), c.loaded);
        EXPECT_EQ(loaded.getFamilyWord(), 0x4231) << c.stored;
    }

    // Only the low 16 bits of the stored family word count.
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    // The stream is written by hand, word first and face second. 0xABCD0022 has to come back as
    // 0x0022.
    stream->writeInt32(int32(0xABCD0022));
    stream->writeStr("Face");
    stream->rewind();
    UFontDesc loaded;
    fonttabletest::StreamArchive in(stream, false);
    ASSERT_TRUE(loaded.load(in));
    EXPECT_EQ(loaded.getFamilyWord(), 0x0022);
    EXPECT_STREQ(loaded.getFaceName(), "Face");
}

TEST(UFontTable, ListsTheDisplayFontsSortedWithArialAsDefault)
{
    UFontTable& table = UFontTable::getInstance();
    EXPECT_TRUE(table.isClass("UFontTable"));
    EXPECT_TRUE(table.isTypeOf("CmObject"));
    ASSERT_GT(table.getFontCount(), 0);
    // The byte order holds only for the faces the table was made with, because addFont appends
    // without sorting. This test therefore has to run before the ones below that add faces.
    for (int32 i = 1; i < table.getFontCount(); ++i)
        EXPECT_LE(strcmp(table.getFont(i - 1)->getFaceName(), table.getFont(i)->getFaceName()), 0) << i;
    // An index just outside either end answers null, so callers may probe without checking the
    // count first.
    EXPECT_EQ(table.getFont(-1), nullptr);
    EXPECT_EQ(table.getFont(table.getFontCount()), nullptr);

    // Arial may be missing on the machine. The table then has no default font, and callers have to
    // expect null.
    if (table.indexOfFont("Arial") >= 0) {
        ASSERT_NE(table.getDefaultFont(), nullptr);
        EXPECT_STREQ(table.getDefaultFont()->getFaceName(), "Arial");
    } else {
        EXPECT_EQ(table.getDefaultFont(), nullptr);
    }
    const char* first = table.getFont(0)->getFaceName();
    EXPECT_EQ(table.indexOfFont(first), 0);
    EXPECT_EQ(table.indexOfFont("zz no face zz"), -1);
}

TEST(UFontTable, AddedFontsFindByExactNameThenByFaceInsideTheName)
{
    UFontTable& table = UFontTable::getInstance();
    // Clearing the whole record leaves only the fields that are set below. Character set 2 becomes
    // the high byte of the family word and 0x31 the low byte: 0x0231.
    LOGFONTA record = {};
    record.lfCharSet = 2;
    record.lfPitchAndFamily = 0x31;
    strcpy(record.lfFaceName, "Qqxw Face Wide");
    table.addFont(record);
    strcpy(record.lfFaceName, "Qqxw Face");
    table.addFont(record);
    table.addFont(record); // listed twice by the system
    int32 index = table.indexOfFont("Qqxw Face");
    ASSERT_GE(index, 0);
    EXPECT_EQ(table.getFont(index)->getFamilyWord(), 0x0231);

    // An exact match counts first, then a face that lies inside the searched name, never the
    // reverse, so "Qqxw" finds nothing. Both added faces occur in "Qqxw Face Wide Italic"; the
    // longer one, which was also added first, is expected.
    struct Case
    {
        const char* name;
        const char* found; // null: none
    } cases[] = {
        {"qqxw face wide", "Qqxw Face Wide"},  // exact, ignoring case
        {"QQXW FACE", "Qqxw Face"},            // exact
        {"Qqxw Face Bold", "Qqxw Face"},       // the face followed by a style word
        {"Qqxw Face Wide Italic", "Qqxw Face Wide"}, // unsorted: appended after the table was made
        {"Qqxw", nullptr},                     // part of a face is no face
    };
    for (const Case& c : cases) {
        const UFontDesc* found = table.findFont(c.name);
        if (!c.found) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_STREQ(found->getFaceName(), c.found) << c.name;
    }
    EXPECT_EQ(table.findFont(nullptr), nullptr);
}

TEST(UFontTable, AFontMenuCommandNamesItsFont)
{
    UFontTable& table = UFontTable::getInstance();
    LOGFONTA record = {};
    strcpy(record.lfFaceName, "Qqxz Menu Face");
    table.addFont(record);
    // A command needs the right category and the whole face. The containment used by findFont does
    // not apply: "Qqxz Menu Face Bold" would find the face there but gives null here.
    struct Case
    {
        const char* category;
        const char* name;
        const char* found; // null: none
    } const cases[] = {
        {"Text Font", "Qqxz Menu Face", "Qqxz Menu Face"},
        {"Text Font", "Qqxz Menu", nullptr},            // the whole face, not a part of it
        {"Text Font", "Qqxz Menu Face Bold", nullptr},  // nor a face with a style word
        {"Text Size", "Qqxz Menu Face", nullptr},       // another category
        {"", "Qqxz Menu Face", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " / " + c.name);
        auto action = CmRef<GAction>::adopt(new GAction(c.category, c.name));
        const UFontDesc* found = table.fontForCommand(action.get());
        if (!c.found) {
            EXPECT_EQ(nullptr, found);
            continue;
        }
        ASSERT_NE(nullptr, found);
        EXPECT_STREQ(c.found, found->getFaceName());
    }
    EXPECT_EQ(nullptr, table.fontForCommand(nullptr));
}

TEST(UFontTable, UsedFontsSignalOnceAndKeepFacesTheTableLacks)
{
    UFontTable& table = UFontTable::getInstance();
    // The used list belongs to the shared table, so it is emptied to make the indexes below start
    // at 0.
    table.clearUsedFonts();
    TableSignalCounter counter;
    // The counter lives on the stack and must be taken off the table again before the test ends.
    // The test uses only checks that carry on after a failure, so the removal at the end is
    // reached.
    table.addDependent(&counter);
    const char* known = table.getFont(0)->getFaceName();

    EXPECT_EQ(table.useFontByName(nullptr), -1);
    EXPECT_EQ(table.useFontByName(""), -1);
    EXPECT_EQ(table.useFontByName(known), 0);
    // The same object is expected, not an equal one: a face the table knows is listed without a
    // second descriptor.
    EXPECT_EQ(table.getUsedFont(0), table.getFont(0)); // the table's own font
    EXPECT_EQ(counter.codes, (std::vector<int32>{1}));
    // Only the face decides whether a font is already used. The size of 30 does not matter, and
    // the existing index 0 comes back.
    EXPECT_EQ(table.useFont(UFont(uint16(0), known, 30)), 0); // already used: no second signal
    EXPECT_EQ(counter.codes.size(), 1u);

    {
        // The string is overwritten after the call, so the list must have made its own copy of the
        // face to find it again below.
        std::string lacking = "Second Face";
        EXPECT_EQ(table.useFontByName(lacking.c_str()), 1);
        lacking = "overwritten";
    }
    EXPECT_EQ(counter.codes.size(), 1u); // a face of its own is no change of the table
    EXPECT_EQ(table.useFontByName("Second Face"), 1);
    EXPECT_EQ(table.getUsedCount(), 2);
    EXPECT_TRUE(table.isUsedFontNamed(1, "Second Face"));
    // This comparison respects case, unlike findFont, and an index past the end is simply false.
    EXPECT_FALSE(table.isUsedFontNamed(1, "second face"));
    EXPECT_FALSE(table.isUsedFontNamed(2, "Second Face"));
    EXPECT_EQ(table.getUsedFont(2), nullptr);
    EXPECT_EQ(table.getUsedFont(-1), nullptr);

    // A font of its own is released with the list; the table's fonts stay.
    CmRef<UFontDesc> own(table.getUsedFont(1));
    table.clearUsedFonts();
    // The reference in own keeps the descriptor alive past the clearing; a count of 1 shows that
    // the list has given up its share.
    EXPECT_EQ(own->getRefCount(), 1);
    EXPECT_EQ(table.getUsedCount(), 0);
    EXPECT_STREQ(table.getFont(0)->getFaceName(), known);
    table.removeDependent(&counter);
}

TEST(UFontTable, CollectsUsedFacesASeparatorAndAllFaces)
{
    UFontTable& table = UFontTable::getInstance();
    table.clearUsedFonts();
    CmArray none;
    // Without filters every face is listed. This list serves as the measure for the filtered one
    // below.
    table.collectFontNames(nullptr, nullptr, none);
    std::vector<std::string> all = namesOf(none);
    ASSERT_EQ(int32(all.size()), table.getFontCount()); // no used font: no separator
    EXPECT_EQ(all.front(), table.getFont(0)->getFaceName());

    table.useFontByName(table.getFont(0)->getFaceName());
    table.useFontByName("Second Face");
    CmArray names;
    table.collectFontNames(&fontUsedByDefault, &fontUsedByDefault, names);
    std::vector<std::string> got = namesOf(names);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], table.getFont(0)->getFaceName());
    EXPECT_EQ(got[1], "~-~");
    // Two fonts are in use, but the filter drops "Second Face". That leaves one used face and the
    // separator in front of the full list, hence two more entries.
    EXPECT_EQ(got.size(), all.size() + 2);
    table.clearUsedFonts();
}

TEST(UFontTable, PrivateFontsComeFromTrueTypeFilesOnly)
{
    // The font is reached through drive Z:, where Wine shows the Unix file system. On other
    // machines the file is missing and the test is skipped.
    const char* liberation = "Z:\\usr\\share\\fonts\\truetype\\liberation\\LiberationMono-Bold.ttf";
    if (GetFileAttributesA(liberation) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no TrueType file to copy";
    std::string folder = tempFolder("Fonts");
    CreateDirectoryA(folder.c_str(), nullptr);
    // The extension is written in capitals to show that its case does not matter when the files
    // are picked.
    ASSERT_TRUE(CopyFileA(liberation, (folder + "\\Private.TTF").c_str(), FALSE));
    ASSERT_TRUE(writeFile(folder + "\\notes.txt", "not a font"));
    ASSERT_TRUE(writeFile(folder + "\\broken.ttf", "not a font either"));

    FNPath path(folder.c_str(), FPath::kFolder);
    // true adds the fonts and false takes them away. The answer counts the files the system
    // accepted, not the files found, so broken.ttf is offered but not counted.
    EXPECT_EQ(UFontTable::loadPrivateFontsFrom(path, true), 1); // the broken file is refused by the system
    // What removal answers is the system's (Wine answers 0); only the TrueType files are offered.
    EXPECT_LE(UFontTable::loadPrivateFontsFrom(path, false), 1);
    DeleteFileA((folder + "\\Private.TTF").c_str());
    // Only the broken file and the text file are left now, so nothing can be loaded.
    EXPECT_EQ(UFontTable::loadPrivateFontsFrom(path, true), 0);

    FNPath missing((folder + "\\none").c_str(), FPath::kFolder);
    // A folder that does not exist counts as one without fonts.
    EXPECT_EQ(UFontTable::loadPrivateFontsFrom(missing, true), 0);

    DeleteFileA((folder + "\\Private.TTF").c_str());
    DeleteFileA((folder + "\\notes.txt").c_str());
    DeleteFileA((folder + "\\broken.ttf").c_str());
    // Windows removes only empty folders, so the files have to be deleted first.
    RemoveDirectoryA(folder.c_str());
}
