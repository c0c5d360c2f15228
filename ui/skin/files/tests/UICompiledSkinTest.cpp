/*
 * Checks the compiled copy of a skin: a description is written to bytes or to a cache file, read
 * back, and compared with the original section by section. The helpers do the round trip in
 * memory, while the fixture puts its own scheme in as the default, so that the tests can see when
 * metrics are handed on. The other half of the tests covers refusal: cut, altered, outdated or
 * foreign files, bitmap records with impossible fields, and content beyond the reader's limits.
 * The file tests move file times about, because a cache counts as current only when it is later
 * than its sources.
 */
#include "ui/skin/files/UICompiledSkin.h"
#include "ui/skin/files/UIDescriptionReader.h"

#include "core/CmRef.h"
#include "core/CmTime.h"
#include "core/FUID.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/streams/FCompressionEngine.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/FullSkinTestSupport.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

// Copies the bytes out before the stream goes. A failed write is recorded as a test failure but
// does not stop the test, so the result may then be a partial record.
std::string uiCacheBytes(UIDescription* description)
{
    FMemoryStream stream;
    CompiledSkinStream context(&stream);
    EXPECT_TRUE(writeCompiledSkin(context, description));
    return std::string(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// The reader's answer is adopted, so a refused record comes out as a null reference that tests as
// false. The stream ends with this function, so nothing in the returned description may depend on
// it.
CmRef<UIDescription> uiCacheRead(const std::string& bytes, bool headerOnly = false)
{
    // The stream works directly on the string's memory, hence the cast; `bytes` has to stay alive
    // and unchanged until the read is over.
    FMemoryStream stream(const_cast<char*>(bytes.data()), int32(bytes.size()));
    CompiledSkinStream context(&stream);
    return CmRef<UIDescription>::adopt(readCompiledSkin(context, headerOnly));
}

// A "packing" engine that copies the bytes, counting those it unpacked.
class UICopyingEngine : public FCompressionEngine
{
    CM_CLASS_UNREGISTERED(UICopyingEngine, FCompressionEngine)
public:
    UICopyingEngine() {}
    // Copies the base only: `unpacked` gets its default of 0, so a copied engine starts counting
    // afresh.
    UICopyingEngine(const UICopyingEngine& other) : FCompressionEngine(other) {}

    // Adds to a counter that belongs to the engine, so the total can still be read when the
    // decoder is gone. The engine must therefore outlive its decoders.
    class Decoder : public FCompressionDecoder
    {
    public:
        explicit Decoder(int64& unpacked) : unpacked(unpacked) {}
        bool begin(FStream* packedSource) override
        {
            source = packedSource;
            return source != nullptr;
        }
        int32 read(void* buffer, int32 count) override
        {
            const int64 got = source->read(buffer, count);
            // Only real data counts: a negative result from the source would otherwise lower the
            // total that the test compares with its limit.
            if (got > 0)
                unpacked += got;
            return int32(got);
        }
        void end() override {}
        bool canSeek() override { return false; }
        int64 seek(int64, int32) override { return -1; }

    private:
        int64& unpacked;
        FStream* source = nullptr;
    };

    // There is nothing to pack with: the tests build packed records by hand, and the engine serves
    // reading alone.
    FCompressionEncoder* createEncoder() override { return nullptr; }
    FCompressionDecoder* createDecoder() override { return new Decoder(unpacked); }
    void getClassId(FUID& id) override { id = FUID(0x5C1A0001, 2, 3, 4); }
    int32 getEngineKind() override { return kGeneralEngine; }

    int64 unpacked = 0;
};

// The default scheme is the test's own while the cache hands its scheme on.
class UICompiledSkinTest : public ::testing::Test
{
protected:
    // Loading a skin writes its metrics into the default scheme, so each test gets a fresh one and
    // the scheme that was there before stays untouched.
    void SetUp() override
    {
        saved = UScheme::getDefault();
        scheme = new UScheme();
        UScheme::setDefault(scheme);
    }
    void TearDown() override
    {
        // The old default goes back in before the test's scheme loses its reference, so the
        // default does not point to a scheme that may be gone.
        UScheme::setDefault(saved);
        scheme->decRef();
    }

    // The full skin read from its folder through the skin manager (its include merged).
    CmRef<UIDescription> loadFullSkin(const SkinTestFolder& folder)
    {
        fullskin::writeFiles(folder);
        UIWizard wizard;
        EXPECT_TRUE(wizard.loadSkin(folder.path("skin.xml"))) << wizard.getErrorText().text();
        // The manager is a local and only lends its description here. The reference made from the
        // pointer keeps the description alive once the manager is destroyed, which is why this one
        // is not adopted.
        return CmRef<UIDescription>(wizard.peekDescription());
    }

    UScheme* saved = nullptr;
    UScheme* scheme = nullptr;
    // A member, so it lives from before SetUp until after TearDown and covers the loads made in
    // the test body.
    UIOptionsScope options{kUIProcessIncludes | kUISortedSections};
};

} // namespace

TEST(UICompiledSkinPath, TheNameHashesTheFolderText)
{
    struct Case
    {
        const char* folder;
        const char* prefix;
    };
    // The prefixes are 32-bit FNV-1a values in hexadecimal. The empty folder gives the starting
    // value 811C9DC5 unchanged. The E9 case pins that a character above 7F enters the hash as an
    // unsigned byte: (811C9DC5 xor E9) times 01000193 is 6C0B6C44 in 32 bits, and a sign-extended
    // byte would give another prefix. Changing the hash would leave existing cache files under
    // names no longer looked up.
    const Case cases[] = {{"ab", "4D2505CA_"}, {"", "811C9DC5_"}, {"\xE9", "6C0B6C44_"}};
    for (const Case& c : cases) {
        FPath skin("skin.xml", c.folder, FPath::kFile);
        CmRef<FNPath> cache = CmRef<FNPath>::adopt(compiledSkinPath(skin));
        EXPECT_EQ(std::string(cache->getName().text()), std::string(c.prefix) + "skin.xml.compiled") << c.folder;
        CmCString folder;
        cache->getFolder(folder);
        EXPECT_NE(std::string(folder.text()).find("Compiled Skins"), std::string::npos);
    }
    // Both skins have the same file name, so only the folder's hash keeps their caches apart.
    CmRef<FNPath> a = CmRef<FNPath>::adopt(compiledSkinPath(FPath("skin.xml", "C:\\one\\", FPath::kFile)));
    CmRef<FNPath> b = CmRef<FNPath>::adopt(compiledSkinPath(FPath("skin.xml", "C:\\two\\", FPath::kFile)));
    EXPECT_NE(a->getName(), b->getName());
    // Folders that end alike, whatever their length: the whole text counts.
    const std::string tail = "\\Skins\\Downloaded\\Dark Theme\\";
    // The two folders differ in the fourth character alone, followed by the same 29 characters. A
    // hash over just the end of the path would give both skins one cache file.
    CmRef<FNPath> c = CmRef<FNPath>::adopt(compiledSkinPath(FPath("skin.xml", ("C:\\A" + tail).c_str(), FPath::kFile)));
    CmRef<FNPath> d = CmRef<FNPath>::adopt(compiledSkinPath(FPath("skin.xml", ("C:\\B" + tail).c_str(), FPath::kFile)));
    EXPECT_NE(c->getName(), d->getName());
}

TEST_F(UICompiledSkinTest, TheFullSkinComesBackElementByElementWithItsPixels)
{
    SkinTestFolder folder("skincache");
    CmRef<UIDescription> description = loadFullSkin(folder);
    ASSERT_TRUE(description);
    const std::string bytes = uiCacheBytes(description.get());
    CmRef<UIDescription> back = uiCacheRead(bytes);
    ASSERT_TRUE(back);
    // Compares descriptions of the whole content rather than the bytes, so a field lost on either
    // the writing or the reading side shows up as a difference in text.
    EXPECT_EQ(fullskin::describeSections(description.get(), true), fullskin::describeSections(back.get(), true));

    // Plain bitmaps come back decoded, with the pixels the file gave; others are made from their sources.
    for (const char* name : {"icon", "plainback"}) {
        SCOPED_TRACE(name);
        auto* original = static_cast<UIBitmapElement*>(description->findBitmapElement(name));
        auto* restored = static_cast<UIBitmapElement*>(back->findBitmapElement(name));
        ASSERT_NE(original, nullptr);
        ASSERT_NE(restored, nullptr);
        ASSERT_NE(restored->getBitmap(), nullptr);
        auto* a = static_cast<UDIBitmap*>(original->getBitmap());
        auto* b = static_cast<UDIBitmap*>(restored->getBitmap());
        ASSERT_EQ(a->getWidth(), b->getWidth());
        ASSERT_EQ(a->getDepth(), b->getDepth());
        // Compares whole rows, with the padding at their ends, not just the visible pixels.
        EXPECT_EQ(std::memcmp(a->getBits(), b->getBits(), size_t(a->getRowBytes() * a->getHeight())), 0);
        EXPECT_EQ(a->hasTransparentColor(), b->hasTransparentColor());
    }
    // A null bitmap is the expected result here: the element is restored, but its picture is not
    // part of what the reader hands back.
    EXPECT_EQ(static_cast<UIBitmapElement*>(back->findBitmapElement("strip"))->getBitmap(), nullptr);
    EXPECT_EQ(static_cast<UIBitmapElement*>(back->findBitmapElement("back"))->getBitmap(), nullptr)
        << "a temporary bitmap is let go after the preload";
    EXPECT_NE(back->getShape("outline"), nullptr) << "window shapes are made from the compiled resources";

    // The header alone.
    CmRef<UIDescription> header = uiCacheRead(bytes, true);
    ASSERT_TRUE(header);
    // The header-only read stops short of the templates but must still give the skin's
    // information, so a skin can be named without loading it whole.
    EXPECT_TRUE(header->findInfo("Skin-Name"));
    EXPECT_EQ(header->getRoot()->getTemplates()->countChildren(), 0);
}

TEST_F(UICompiledSkinTest, AnEmptyDescriptionIsTheHeadWordsAndSixZeros)
{
    auto empty = CmRef<UIDescription>::adopt(new UIDescription());
    const std::string bytes = uiCacheBytes(empty.get());
    // The head takes 12 bytes before the language text and the tail takes 28, so the text between
    // them may have any length without upsetting the checks on both ends.
    const std::string language = bytes.substr(12, bytes.size() - 12 - 28);
    // The explicit length 8 is needed because the expected head contains zero bytes, at which a
    // plain C string would end.
    EXPECT_EQ(bytes.substr(0, 8), std::string("UIDC\x0B\x10\x00\x00", 8));
    // The 28 bytes are seven 32-bit zeros: one for the missing skin path and one for each of the
    // six sections.
    EXPECT_EQ(bytes.substr(bytes.size() - 28), std::string(28, '\0')) << "no skin path, six empty sections";
    CmRef<UIDescription> back = uiCacheRead(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getRoot()->getTemplates()->countChildren(), 0);
    EXPECT_FALSE(back->hasSchemeEntries());
    (void)language;
}

TEST_F(UICompiledSkinTest, AnythingButAWholeCurrentFileIsRefused)
{
    SkinTestFolder folder("skincut");
    CmRef<UIDescription> description = loadFullSkin(folder);
    const std::string bytes = uiCacheBytes(description.get());
    // Makes sure that the offsets changed below (0, 4 and 12) lie inside the record, and that
    // there is enough of it to cut.
    ASSERT_GT(bytes.size(), 100u);
    const int32 height = UScheme::metricIndexOf("buttonheight");

    struct Case
    {
        size_t at;
        char byte;
        const char* why;
    };
    // One byte is changed at a time in an otherwise good record, so each refusal can be put down
    // to the field named.
    const Case cases[] = {{0, 'X', "magic"}, {4, 0x0A, "version"}, {12, '?', "language"}};
    for (const Case& c : cases) {
        std::string changed = bytes;
        changed[c.at] = c.byte;
        EXPECT_FALSE(uiCacheRead(changed)) << c.why;
    }
    // Cut anywhere, the file is refused and the default scheme keeps its metric.
    const size_t step = bytes.size() / 400 + 1;
    for (size_t cut = 0; cut < bytes.size(); cut += step) {
        // Set again before each cut, so a metric changed by one cut cannot show up as the failure
        // of a later one.
        scheme->setMetric(height, 5);
        EXPECT_FALSE(uiCacheRead(bytes.substr(0, cut))) << "cut at " << cut;
        EXPECT_EQ(scheme->getMetric(height), 5) << "cut at " << cut;
    }
    // The counterpart to the cuts: the unchanged bytes are accepted, and even then reading alone
    // must leave the metric at 5.
    EXPECT_TRUE(uiCacheRead(bytes));
    EXPECT_EQ(scheme->getMetric(height), 5) << "the skin manager applies the scheme of a skin it takes";

    // Changed bytes never crash the reader; what it answers is a description or nothing.
    std::mt19937 random(55);
    for (int32 i = 0; i < 300; ++i) {
        std::string changed = bytes;
        for (int32 n = 0; n < 4; ++n)
            changed[random() % changed.size()] = char(random());
        // The answer is dropped on purpose, as a change may hit a byte that does no harm. A
        // description that does come back is released at once by the reference.
        uiCacheRead(changed);
    }
}

TEST(UICompiledSkinBitmap, PixelRecordsAreCheckedAsBitmapFilesAre)
{
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap());
    ASSERT_TRUE(bitmap->createPixelMemory(UPoint(3, 2), 24, nullptr));
    std::memset(bitmap->getBits(), 0x5A, size_t(bitmap->getRowBytes() * 2));
    FMemoryStream stream;
    ASSERT_TRUE(writeBitmapRecord(&stream, bitmap.get(), 0));
    const std::string good(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    // The head is four 32-bit numbers and one byte, 17 in all. A row of 3 pixels at 24 bits needs
    // 9 bytes and is padded to 12, so two rows make 24.
    ASSERT_EQ(good.size(), 17u + 24u);
    {
        FMemoryStream in(const_cast<char*>(good.data()), int32(good.size()));
        auto read = CmRef<UDIBitmap>::adopt(readBitmapRecord(&in));
        ASSERT_TRUE(read);
        EXPECT_EQ(std::memcmp(read->getBits(), bitmap->getBits(), 24), 0);
    }
    // The size field and the number of data bytes are separate arguments, so that a record can
    // announce more than it holds. With size 24 and data 10, for example, the stream ends 14 bytes
    // early.
    auto record = [](int32 width, int32 height, int32 depth, int32 size, uint8 packed, int32 data) {
        FMemoryStream out;
        out.writeInt32(width);
        out.writeInt32(height);
        out.writeInt32(depth);
        out.writeInt32(size);
        out.writeUInt8(packed);
        for (int32 i = 0; i < data; ++i)
            out.writeUInt8(0x11);
        return std::string(reinterpret_cast<const char*>(out.getData()), size_t(out.getSize()));
    };
    struct Case
    {
        std::string bytes;
        const char* why;
    };
    // Apart from the fault named, the small records fit the good 3 x 2 picture. The large ones
    // test the arithmetic: 32767 x 32767 pixels of 4 bytes make 4294705156 bytes, which as a
    // signed 32-bit number would turn into -262140 and slip under an upper limit.
    const Case cases[] = {
        {record(0, 2, 24, 0, 0, 0), "no width"},
        {record(3, -1, 24, 0, 0, 0), "negative height"},
        {record(3, 2, 7, 24, 0, 24), "no such depth"},
        {record(3, 2, 24, 25, 0, 25), "more data than pixels"},
        {record(3, 2, 24, 24, 0, 10), "data ends early"},
        {record(100000, 100000, 32, 0, 0, 0), "an oversized picture"},
        {record(0x7FFF, 0x7FFF, 32, 0, 0, 0), "more pixel bytes than allowed"},
        {record(3, 2, 24, 24, 2, 24), "no such packing"},
        {record(3, 2, 24, -5, 0, 0), "negative size"},
    };
    for (const Case& c : cases) {
        FMemoryStream in(const_cast<char*>(c.bytes.data()), int32(c.bytes.size()));
        // Adopting the result releases a bitmap that was accepted by mistake, so a failing case
        // does not leak.
        EXPECT_FALSE(CmRef<UDIBitmap>::adopt(readBitmapRecord(&in))) << c.why;
    }
}

TEST(UICompiledSkinBitmap, APackedRecordUnpacksNoMoreThanItsPixels)
{
    // Since this engine's packed and unpacked data are the same bytes, a test can tell exactly how
    // far the reader went from the count alone.
    auto engine = CmRef<UICopyingEngine>::adopt(new UICopyingEngine());
    // A packed 3 x 2 record of 24 bits (24 pixel bytes) whose packed data unpacks to the given bytes.
    auto packed = [&engine](size_t unpacked) {
        FMemoryStream out;
        out.writeInt32(3);
        out.writeInt32(2);
        out.writeInt32(24);
        // For a packed record this field gives the length of the packed data, which need not match
        // the pixel bytes. With the copying engine it equals the unpacked length as well.
        out.writeInt32(int32(unpacked));
        out.writeUInt8(1);
        const std::string data(unpacked, '\x33');
        out.write(data.data(), int64(data.size()));
        return std::string(reinterpret_cast<const char*>(out.getData()), size_t(out.getSize()));
    };
    struct Case
    {
        size_t unpacked;
        bool ok;
    };
    // Too little data is accepted (10 of 24 bytes), while one byte too many is refused. The last
    // case holds 8388608 bytes, to show that the reader gives up early instead of unpacking it all
    // first.
    const Case cases[] = {{24, true}, {10, true}, {25, false}, {8u << 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unpacked);
        const std::string bytes = packed(c.unpacked);
        // One engine serves all the cases, so the count has to start from zero for each.
        engine->unpacked = 0;
        FMemoryStream in(const_cast<char*>(bytes.data()), int32(bytes.size()));
        auto read = CmRef<UDIBitmap>::adopt(readBitmapRecord(&in, engine.get()));
        EXPECT_EQ(bool(read), c.ok);
        // The one byte beyond 24 is allowed for because a reader has to ask for it to find out
        // that there is too much data.
        EXPECT_LE(engine->unpacked, 24 + 1) << "never unpacked beyond the pixels";
        if (read) {
            EXPECT_EQ(static_cast<const uint8*>(read->getBits())[0], 0x33);
            // Whatever follows the record in a stream is read from here, so an accepted record
            // must be used up to its last byte, even when it is packed.
            EXPECT_EQ(in.tell(), int64(bytes.size())) << "the stream stands after the record";
        }
    }
}

TEST_F(UICompiledSkinTest, TheCacheFileIsTakenOnlyWhileItIsCurrent)
{
    SkinTestFolder folder("skincachefile");
    CmRef<UIDescription> description = loadFullSkin(folder);
    // A cache of the same second as its skin is refused, so the sources, just written, are moved
    // back before the cache is saved.
    folder.shiftTime("skin.xml", -60); // written well before its compiled copy
    folder.shiftTime("included.xml", -60);
    const FNPath skin = folder.path("skin.xml");
    CompiledSkinCache compiled(skin);
    const CmRef<FNPath>& cache = compiled.file;
    EXPECT_STREQ(compiled.folder.getName().text(), "Compiled Skins");
    // The folder may already be there from earlier use, so the refusal to save without it can be
    // checked only when it is missing.
    if (compiled.folderMissing) {
        EXPECT_FALSE(saveCompiledSkin(description.get(), skin)) << "the cache never makes its folder";
        ASSERT_TRUE(compiled.makeFolder());
    }
    ASSERT_TRUE(saveCompiledSkin(description.get(), skin));
    ASSERT_TRUE(FNFileSystem::instance()->exists(cache.get()));

    auto loaded = CmRef<UIDescription>::adopt(loadCompiledSkin(skin, false));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fullskin::describeSections(description.get(), true), fullskin::describeSections(loaded.get(), true));

    // Older than the skin file, or of the same second: refused and left in place.
    folder.shiftTime("skin.xml", 70);
    EXPECT_FALSE(CmRef<UIDescription>::adopt(loadCompiledSkin(skin, false)));
    EXPECT_TRUE(FNFileSystem::instance()->exists(cache.get()));
    {
        CmTime cacheTime, skinTime, created;
        FNPath skinFile(skin);
        ASSERT_TRUE(FNFileSystem::instance()->getFileTimes(cache.get(), cacheTime, created));
        ASSERT_TRUE(FNFileSystem::instance()->getFileTimes(&skinFile, skinTime, created));
        // Moves the skin onto the cache's own second, using the times read from disk. The skin is
        // the later of the two here, so the shift is negative, about -10.
        folder.shiftTime("skin.xml", int32(cacheTime.seconds) - int32(skinTime.seconds));
        EXPECT_FALSE(CmRef<UIDescription>::adopt(loadCompiledSkin(skin, false))) << "the same second";
    }
    // From the cache's own second back to 60 seconds before it, so the same cache file is accepted
    // again without being rewritten.
    folder.shiftTime("skin.xml", -60);
    EXPECT_TRUE(CmRef<UIDescription>::adopt(loadCompiledSkin(skin, true)));

    // An include written after the cache refuses it; a translations file is never looked at.
    folder.shiftTime("included.xml", 3600);
    EXPECT_FALSE(CmRef<UIDescription>::adopt(loadCompiledSkin(skin, false)));
    folder.shiftTime("included.xml", -7200);
    EXPECT_TRUE(CmRef<UIDescription>::adopt(loadCompiledSkin(skin, false)));
}

// The skin saves over the new file that an earlier save of the same file left beside it when it was ended
// by force: the save removes it and the target reads back whole; a person's file beside it of a name alike
// ("~" and the file's name) stays.
TEST_F(UICompiledSkinTest, EachSkinSaveRemovesWhatAForcedEndLeftBesideItsFile)
{
    SkinTestFolder folder("skinleftovers");
    CmRef<UIDescription> description = loadFullSkin(folder);
    // Needed for the second row, where the compiled copy is accepted only if it is later than the
    // skin and its include.
    folder.shiftTime("skin.xml", -60);
    folder.shiftTime("included.xml", -60);
    const FNPath skin = folder.path("skin.xml");
    CompiledSkinCache compiled(skin);
    if (compiled.folderMissing) {
        ASSERT_TRUE(compiled.makeFolder());
    }
    const FNPath copy = folder.path("copy.xml");
    // Both ways of saving go through the same steps below; a row supplies the file written, the
    // save and the way to read that file back.
    struct Row
    {
        const char* what;
        FNPath target;
        std::function<bool()> save;
        std::function<CmRef<UIDescription>()> readBack;
    } rows[] = {
        {"the skin's text", copy, [&] { return description->saveAs(copy); },
         [&] {
             // The reader works on the caller's text, so this string must stay alive until the
             // description has been taken.
             const std::string text = folder.read("copy.xml");
             UIDescriptionReader reader(text.c_str(), int32(text.size()));
             EXPECT_TRUE(reader.parse(nullptr)) << reader.getErrorText();
             // Templates are resolved on taking, so that the result can be compared with a
             // description that came through the skin manager.
             return CmRef<UIDescription>::adopt(reader.take(true));
         }},
        {"the skin's compiled copy", *compiled.file, [&] { return saveCompiledSkin(description.get(), skin); },
         [&] { return CmRef<UIDescription>::adopt(loadCompiledSkin(skin, false)); }},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        FNPath leftover(row.target);
        // The name of the new file follows from the target's name alone, which is how a later save
        // can find what an earlier one left behind.
        leftover.setName(FFileReplacement::newFileName(row.target.getName().text()).text());
        FNPath persons(row.target);
        persons.setName(("~" + std::string(row.target.getName().text())).c_str());
        for (FNPath* file : {&leftover, &persons}) {
            // The stream closes at the end of each pass, so neither file is still open when the
            // save has to remove one of them.
            std::ofstream half(file->getFullPathText().text(), std::ios::binary);
            half << "<Skin><half";
        }
        ASSERT_TRUE(FNFileSystem::instance()->exists(&leftover));
        EXPECT_TRUE(row.save());
        EXPECT_FALSE(FNFileSystem::instance()->exists(&leftover));
        EXPECT_TRUE(FNFileSystem::instance()->exists(&persons));
        // Removed by hand, since the save leaves it alone and in the second row it lies in the
        // cache folder, not in the test's own.
        FNFileSystem::instance()->deleteFile(&persons);
        CmRef<UIDescription> back = row.readBack();
        ASSERT_TRUE(back);
        EXPECT_EQ(fullskin::describeSections(description.get(), true), fullskin::describeSections(back.get(), true));
    }
}

// The two skins share a file name and differ in content: only the first sets a metric, and their
// template names show which one was really loaded.
TEST_F(UICompiledSkinTest, ACacheServesOnlyTheSkinItWasMadeFrom)
{
    SkinTestFolder first("skincachea");
    SkinTestFolder second("skincacheb");
    first.write("skin.xml", "<skin><scheme><size name=\"buttonheight\" value=\"23\"/></scheme>"
                            "<templates><template name=\"first\"/></templates></skin>");
    second.write("skin.xml", "<skin><templates><template name=\"second\"/></templates></skin>");
    first.shiftTime("skin.xml", -60);
    second.shiftTime("skin.xml", -60);
    const FNPath a = first.path("skin.xml");
    const FNPath b = second.path("skin.xml");
    CompiledSkinCache cacheA(a);
    CompiledSkinCache cacheB(b);
    if (cacheA.folderMissing) {
        ASSERT_TRUE(cacheA.makeFolder());
    }
    const int32 height = UScheme::metricIndexOf("buttonheight");
    scheme->setMetric(height, 5);
    {
        UIWizard wizard;
        ASSERT_TRUE(wizard.loadSkin(a)) << wizard.getErrorText().text();
        // Loading from text leaves the compiled copy behind as a side effect, and the second load
        // below depends on it.
        ASSERT_TRUE(FNFileSystem::instance()->exists(cacheA.file.get()));
    }
    EXPECT_EQ(scheme->getMetric(height), 23);

    // Taken from the cache, the skin hands its scheme on as when read from its text.
    scheme->setMetric(height, 5);
    {
        // A new manager, so nothing is carried over from the first load. The metric was set back
        // to 5, so reading 23 proves that this load applied the scheme too.
        UIWizard wizard;
        ASSERT_TRUE(wizard.loadSkin(a));
        EXPECT_TRUE(wizard.peekDescription()->findTemplate("first"));
        EXPECT_EQ(scheme->getMetric(height), 23);
    }

    // The first skin's cache where the second skin's would be: refused, the second skin reads its text.
    ASSERT_TRUE(CopyFileA(cacheA.file->getFullPathText().text(), cacheB.file->getFullPathText().text(), FALSE));
    // The copied file keeps its time of writing, which is later than the second skin's, so its age
    // does not speak against it. The refusal must come from the skin it was made for.
    EXPECT_FALSE(CmRef<UIDescription>::adopt(loadCompiledSkin(b, false)));
    UIWizard wizard;
    // A refused cache is no error for the manager: it goes on to the skin's text and succeeds.
    ASSERT_TRUE(wizard.loadSkin(b)) << wizard.getErrorText().text();
    EXPECT_TRUE(wizard.peekDescription()->findTemplate("second"));
    EXPECT_FALSE(wizard.peekDescription()->findTemplate("first"));
}

// What the cache's reader refuses its writer does not write: nodes nested deeper than the reader reads,
// more kept attributes than it reads, and a bitmap side beyond its limit. At the limit the cache reads back.
TEST_F(UICompiledSkinTest, TheWriterWritesNothingTheReaderRefuses)
{
    const auto templateOf = [](UIDescription& description) { return description.findTemplate("t"); };
    struct Case
    {
        const char* what;
        std::function<void(UIElement* parent)> fill; // below the template
        std::function<bool(UIElement* readTemplate)> readBack;
        bool fits;
    };
    // Views inside each other: the template node stands at depth 0.
    const auto nestViews = [](int32 count) {
        // `count` is captured by value because the returned function is called after this one has
        // ended. Each view becomes the parent of the next, so view number i stands at depth i,
        // below the template at 0.
        return [count](UIElement* parent) {
            for (int32 i = 0; i < count; ++i) {
                UIElement* view = UIDescription::createElement("view");
                parent->addChild(view);
                parent = view;
            }
        };
    };
    const auto nestedViewsRead = [](int32 count) {
        return [count](UIElement* parent) {
            for (int32 i = 0; i < count; ++i) {
                // Exactly one child is required at each level and none at the end, so both a
                // missing and an additional view are noticed.
                if (!parent || parent->countChildren() != 1)
                    return false;
                parent = parent->getChild(0);
            }
            return parent && parent->countChildren() == 0;
        };
    };
    const auto control = [](int32 attributes) {
        return [attributes](UIElement* parent) {
            FXmlAttributeList list;
            list.setValue("class", "c");
            // Starts at 1 because "class" already counts as one attribute: for 3 the list holds
            // class, a1 and a2.
            for (int32 i = 1; i < attributes; ++i)
                list.setValue(("a" + std::to_string(i)).c_str(), "v");
            UIElement* element = UIDescription::createElement("control");
            element->readAttributes(list);
            parent->addChild(element);
        };
    };
    // With this many views the last one stands at depth kMaxNodeDepth - 1; one more reaches
    // kMaxNodeDepth and must make the writer fail.
    const int32 deepest = compiledskin::kMaxNodeDepth - 1;
    const int32 kept = UIControlElement::kMaxKeptAttributes;
    const Case cases[] = {
        {"views nested as deep as the reader reads", nestViews(deepest), nestedViewsRead(deepest), true},
        {"one view deeper", nestViews(deepest + 1), nullptr, false},
        {"a control keeping as many attributes as the reader reads", control(kept),
         [kept](UIElement* read) {
             if (read->countChildren() != 1 || read->getChild(0)->getType() != UIControlElement::kType)
                 return false;
             auto* element = static_cast<UIControlElement*>(read->getChild(0));
             return element->getAttributes() && element->getAttributes()->getCount() == kept;
         },
         true},
        {"one attribute more", control(kept + 1), nullptr, false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, as filling changes the template and would otherwise add to the
        // case before.
        CmRef<UIDescription> description =
            readSkinDescription("<skin><templates><template name=\"t\"/></templates></skin>", nullptr);
        UIElement* holder = templateOf(*description);
        ASSERT_TRUE(holder) << c.what;
        c.fill(holder);
        FMemoryStream stream;
        CompiledSkinStream context(&stream);
        EXPECT_EQ(writeCompiledSkin(context, description.get()), c.fits) << c.what;
        // Cases that do not fit have an empty `readBack`, and calling it would throw, so they must
        // leave the loop here.
        if (!c.fits)
            continue;
        const std::string bytes(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
        CmRef<UIDescription> back = uiCacheRead(bytes);
        ASSERT_TRUE(back) << c.what;
        UIElement* read = templateOf(*back);
        ASSERT_TRUE(read) << c.what;
        EXPECT_TRUE(c.readBack(read)) << c.what;
    }

    // A bitmap as wide as the reader takes, and one pixel wider.
    for (int32 width : {int32(compiledskin::kMaxBitmapSide), compiledskin::kMaxBitmapSide + 1}) {
        const bool fits = width <= compiledskin::kMaxBitmapSide;
        auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap());
        ASSERT_TRUE(bitmap->createPixelMemory(UPoint(width, 1), 24, nullptr)) << width;
        FMemoryStream stream;
        EXPECT_EQ(writeBitmapRecord(&stream, bitmap.get(), 0), fits) << width;
        if (!fits)
            continue;
        // The stream stands at its end after writing; without going back the reader would find no
        // data.
        stream.rewind();
        auto read = CmRef<UDIBitmap>::adopt(readBitmapRecord(&stream));
        ASSERT_TRUE(read) << width;
        EXPECT_EQ(read->getWidth(), width);
    }
}
