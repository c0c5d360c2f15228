/*
 * Tests the registry that picks object and file filters for conversions, imports and exports,
 * together with the text and URL filters that work in it. Small probe filters with preset answers
 * stand in where a test needs a refusal, a failure or a filter that cannot read or write. Most
 * tests fill a registry of their own, so what they add dies with it; the one that uses the process
 * registry takes its filter out again. File exports run in a scratch folder with the alert hook
 * replaced, and the last test measures the bytes copied while reading.
 */
#include "platform/convert/UConverter.h"

#include "platform/tests/FileTestSupport.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmIterator.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/UAlert.h"
#include "platform/convert/UObjectFilter.h"
#include "platform/convert/UTextFilter.h"
#include "platform/files/FNPath.h"
#include "platform/url/FUrl.h"
#include "platform/url/FUrlFilters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A text of a class of its own, derived from CmString.
class DerivedText : public CmString
{
    CM_CLASS_UNREGISTERED(DerivedText, CmString)
public:
    explicit DerivedText(const char* text) : CmString(text) {}
};

// Turns a CmString into an upper-case copy of the target class; can be told to refuse or to fail.
class UpperFilter : public UObjectFilter
{
    CM_CLASS_UNREGISTERED(UpperFilter, UObjectFilter)
public:
    // The flags fix the answers for the filter's whole life; destroyed may be null when a test
    // does not count destructions.
    UpperFilter(const char* source, const char* target, bool acceptsAll = true, bool fails = false,
                int* destroyed = nullptr)
        : UObjectFilter(source, target), acceptsAll(acceptsAll), fails(fails), destroyed(destroyed)
    {
    }
    ~UpperFilter()
    {
        if (destroyed)
            ++*destroyed;
    }
    bool accepts(CmObject*) override { return acceptsAll; }
    CmObject* convert(CmObject* object) override
    {
        // Counted before the failure check, so a failed attempt counts as well and a filter that
        // was passed over stays at 0.
        ++converted;
        if (fails)
            return nullptr;
        // The result is a CmString whatever target name the filter was given, and the caller owns
        // it. The cast is unchecked, so the filter may be registered only for source classes that
        // are CmStrings.
        CmString* copy = new CmString(static_cast<CmString*>(object)->getText());
        copy->toUpper();
        return copy;
    }

    bool acceptsAll;
    bool fails;
    int* destroyed;
    int converted = 0;
};

// A file filter of a class and type that can be told what it can do; writes "x" then fails when asked.
class ProbeFileFilter : public UFileFilter
{
    CM_CLASS_UNREGISTERED(ProbeFileFilter, UFileFilter)
public:
    // No stream is given to the base here; writeObject fails until one has been set.
    ProbeFileFilter(const char* objectClass, const FFileType& type, bool reads, bool writes,
                    bool failWrite = false)
        : UFileFilter(nullptr, objectClass, type), reads(reads), writes(writes), failWrite(failWrite)
    {
    }
    bool canRead() override { return reads; }
    bool canWrite() override { return writes; }
    bool writeObject(CmObject*) override
    {
        // One byte goes out before the preset failure, so a failing export leaves a partly written
        // file behind for the exporter to clean up.
        if (!getStream() || getStream()->write("x", 1) != 1)
            return false;
        return !failWrite;
    }

    bool reads;
    bool writes;
    bool failWrite;
};

const FFileType kTextType("Text", "TEXT", "txt", "txt", "text/plain");
const FFileType kXmlType("XML", "XML ", "xml", "xml", "text/xml");
// Shares only the extension "txt" with kTextType, which is enough for the two to match in the
// searches and lists below.
const FFileType kOtherText("Plain", nullptr, "txt", nullptr, nullptr);

// Takes the bytes by the stream's size and not up to a zero, so that a written terminating zero
// shows in the comparison.
std::string streamBytes(FMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

TEST(UConverter, ConvertsOnlyExactSourceClassesToRegisteredTargetsOfTheAskedType)
{
    UConverter converter;
    CmString text("abc");
    // With no filter registered, a null object and a text asked for its own class both give null:
    // there is no shortcut that returns the object itself.
    EXPECT_EQ(converter.convert(nullptr, "CmString"), nullptr);
    EXPECT_EQ(converter.convert(&text, "CmString"), nullptr);
    EXPECT_FALSE(converter.canConvert(&text, "CmString"));

    // Registered first with an unknown target class, so the successful cases below show that such
    // a filter is passed over and does not end the search.
    converter.addObjectFilter(new UpperFilter("CmString", "NoSuchClass"));
    converter.addObjectFilter(new UpperFilter("CmString", "CmString"));

    struct Case
    {
        CmObject* object;
        const char* wanted;
        const char* result; // null: no conversion
    };
    DerivedText derived("def");
    const Case cases[] = {
        {&text, "CmString", "ABC"},
        {&text, "CmObject", "ABC"},    // the target is of the base's type too
        {&text, "FNPath", nullptr},    // a target of another type
        {&derived, "CmString", nullptr}, // a derived source class is not the filter's class
        {&text, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // convert hands over a new reference; adopt takes it without adding one, so the result is
        // released at the end of each round.
        auto result = CmRef<CmObject>::adopt(converter.convert(c.object, c.wanted));
        // canConvert must agree with what convert does in every row, including the null target
        // class.
        EXPECT_EQ(converter.canConvert(c.object, c.wanted), c.result != nullptr) << c.wanted;
        if (!c.result) {
            EXPECT_EQ(result.get(), nullptr) << (c.wanted ? c.wanted : "(null)");
            continue;
        }
        ASSERT_NE(result.get(), nullptr) << c.wanted;
        ASSERT_TRUE(result->isClass("CmString"));
        EXPECT_STREQ(static_cast<CmString*>(result.get())->getText(), c.result);
    }
}

TEST(UConverter, ConversionGoesOnPastFiltersThatRefuseOrFail)
{
    UConverter converter;
    auto refusing = new UpperFilter("CmString", "CmString", false);
    auto failing = new UpperFilter("CmString", "CmString", true, true);
    auto working = new UpperFilter("CmString", "CmString");
    converter.addObjectFilter(refusing);
    converter.addObjectFilter(failing);
    converter.addObjectFilter(working);
    CmString text("q");

    // The search finds the first filter that accepts, even though its conversion will fail.
    EXPECT_EQ(converter.findObjectFilter(&text, "CmString"), failing);
    // Conversion passes the refusing filter without calling it, gets null from the failing one and
    // takes "Q" from the third. The counts 0, 1 and 1 below trace that path.
    auto result = CmRef<CmObject>::adopt(converter.convert(&text, "CmString"));
    ASSERT_NE(result.get(), nullptr);
    EXPECT_STREQ(static_cast<CmString*>(result.get())->getText(), "Q");
    EXPECT_EQ(refusing->converted, 0);
    EXPECT_EQ(failing->converted, 1);
    EXPECT_EQ(working->converted, 1);
}

TEST(UConverter, RegisteredFiltersDieWithTheRegistryRemovedOnesDoNot)
{
    // Both filters count into this one number, so its steps 0, 1 and 2 tell when each of them
    // went.
    int destroyed = 0;
    auto kept = new UpperFilter("CmString", "CmString", true, false, &destroyed);
    auto removed = new UpperFilter("CmString", "CmString", true, false, &destroyed);
    {
        UConverter converter;
        converter.addObjectFilter(kept);
        converter.addObjectFilter(removed);
        converter.addFileFilter(new UTextFilter());
        // Removal gives the filter back to the test, which must release it itself further down.
        converter.removeObjectFilter(removed);
        // The caller owns the iterator. It is declared inside the block so that it goes before the
        // registry it walks.
        std::unique_ptr<CmIterator> it(converter.newObjectFilterIterator());
        EXPECT_EQ(it->next(), kept);
        EXPECT_TRUE(it->done());
        {
            // A copy refers to the same filters and destroys none of them.
            UConverter copy(converter);
            std::unique_ptr<CmIterator> copied(copy.newObjectFilterIterator());
            EXPECT_EQ(copied->next(), kept);
        }
        // Neither the removal nor the end of the copy has destroyed a filter.
        EXPECT_EQ(destroyed, 0);
    }
    // The end of the registry took the kept filter only; the removed one is still alive and can be
    // released next.
    EXPECT_EQ(destroyed, 1);
    removed->release();
    EXPECT_EQ(destroyed, 2);
}

TEST(UConverter, FindsFileFiltersByEveryCriterionGiven)
{
    UConverter converter;
    // The order of registration matters: this filter comes first, so a search by class alone finds
    // it before plainText.
    auto xmlText = new ProbeFileFilter("CmString", kXmlType, true, true);
    auto plainText = new ProbeFileFilter("CmString", kTextType, true, false);
    auto plainPath = new ProbeFileFilter("FNPath", kTextType, false, true);
    converter.addFileFilter(xmlText);
    converter.addFileFilter(plainText);
    converter.addFileFilter(plainPath);

    struct Case
    {
        const char* className;
        const FFileType* type;
        UFileFilter* found;
    };
    const Case cases[] = {
        {"CmString", nullptr, xmlText},      // the first of the class, whatever its type
        {"CmString", &kTextType, plainText}, // both must match
        {"CmString", &kOtherText, plainText}, // types match by a shared extension
        {nullptr, &kTextType, plainText},
        {"FNPath", &kXmlType, nullptr},
        {"cmstring", nullptr, nullptr},      // class names compare exactly
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(converter.findFileFilter(c.className, c.type), c.found)
            << (c.className ? c.className : "(none)") << " " << (c.type ? c.type->getDescription().text() : "-");

    CmString text("t");
    DerivedText derived("d");
    EXPECT_EQ(converter.findFileFilterFor(&text, &kTextType), plainText);
    // A derived text finds nothing even without a type, because this search wants the exact class.
    // The list of export types, tested further down, does count base classes.
    EXPECT_EQ(converter.findFileFilterFor(&derived, nullptr), nullptr);
    // Without a type the XML filter can write the text. With the text type only plainText fits,
    // and it reads but does not write.
    EXPECT_TRUE(converter.canExport(&text));
    EXPECT_FALSE(converter.canExport(&text, &kTextType));
    // The first argument chooses the direction: true asks for reading, which plainText can do, and
    // false for writing, which it cannot.
    EXPECT_TRUE(converter.canHandle(true, &text, &kTextType));
    EXPECT_FALSE(converter.canHandle(false, &text, &kTextType));
    EXPECT_FALSE(converter.canExport(&derived));
    EXPECT_TRUE(converter.canReadFileType(&kXmlType));
    // The text filter for FNPath only writes, so naming that class turns the answer to false
    // although plainText reads the same type.
    EXPECT_FALSE(converter.canReadFileType(&kTextType, "FNPath"));
    EXPECT_TRUE(converter.canReadFileType(&kTextType, "CmString"));
}

TEST(UConverter, ExportFileTypesCountBaseClassesAndListEachTypeOnce)
{
    UConverter converter;
    DerivedText derived("d");
    // Nothing to export to gives null and not an empty list, so callers must check before they use
    // the list.
    EXPECT_EQ(converter.getExportFileTypes(&derived), nullptr);
    converter.addFileFilter(new ProbeFileFilter("CmString", kTextType, false, true));
    converter.addFileFilter(new ProbeFileFilter("CmObject", kOtherText, false, true)); // equal type
    converter.addFileFilter(new ProbeFileFilter("CmString", kXmlType, true, false));   // cannot write
    converter.addFileFilter(new ProbeFileFilter("FNPath", kXmlType, false, true));     // another class
    // Of the four filters the first two can write and fit the object through a base class. Their
    // types are equal by extension, so the list holds one entry.
    auto types = CmRef<CmLinkedList>::adopt(converter.getExportFileTypes(&derived));
    ASSERT_NE(types.get(), nullptr);
    ASSERT_EQ(types->getCount(), 1);
    EXPECT_EQ(static_cast<FFileType*>(types->at(0))->getExtension(), "txt");

    // Now a filter of a fitting class writes XML too, which adds the second type.
    converter.addFileFilter(new ProbeFileFilter("CmString", kXmlType, false, true));
    types.assignAdopt(converter.getExportFileTypes(&derived));
    ASSERT_NE(types.get(), nullptr);
    EXPECT_EQ(types->getCount(), 2);
}

TEST(UConverter, TextMovesThroughStreamsOfTheTextType)
{
    UConverter converter;
    converter.addFileFilter(new UTextFilter());

    // The lengths 0, 5 and 600 cover a lone terminating zero, a text within one chunk and a text
    // that spans several chunks of 255 bytes.
    for (const std::string& text : {std::string(""), std::string("hello"), std::string(600, 'w')}) {
        auto stream = cmNew<FMemoryStream>();
        stream->setFileType(UTextFilter::getTextFileType());
        CmString source(text.c_str());
        ASSERT_TRUE(converter.exportObject(&source, stream)) << text.size();
        EXPECT_EQ(streamBytes(*stream), text + std::string(1, '\0'));
        // Writing left the position at the end; without going back the import would find nothing
        // to read.
        stream->rewind();
        auto back = CmRef<CmObject>::adopt(converter.importObject(stream, "CmString"));
        ASSERT_NE(back.get(), nullptr) << text.size();
        ASSERT_TRUE(back->isClass("CmString"));
        EXPECT_EQ(std::string(static_cast<CmString*>(back.get())->getText()), text);
    }

    // A stream of another type, or a class the registry cannot make, gives nothing.
    char bytes[] = "abc";
    // The length 4 takes in the terminating zero, so the bytes are a complete text and only the
    // type stands in the way of the import.
    auto xml = cmNew<FMemoryStream>(bytes, 4);
    xml->setFileType(kXmlType);
    EXPECT_EQ(converter.importObject(xml, "CmString"), nullptr);
    auto text = cmNew<FMemoryStream>(bytes, 4);
    text->setFileType(kTextType);
    converter.addFileFilter(new UTextFilter());
    EXPECT_EQ(converter.importObject(text, "DerivedText"), nullptr);
    CmString any("x");
    EXPECT_FALSE(converter.exportObject(&any, xml));
}

TEST(UTextFilter, ReadsChunksUpToTheirZeroAndAppends)
{
    // 300 bytes: a chunk of 255 with a zero at 3, then 45 more; only the text before each zero counts.
    std::string bytes = "abc" + std::string(1, '\0') + std::string(251, 'x') + "tail" + std::string(41, 'y');
    auto stream = cmNew<FMemoryStream>(&bytes[0], int32(bytes.size()));
    UTextFilter filter(stream);
    // The text held beforehand must still stand in front of what is read.
    CmString text("start:");
    ASSERT_TRUE(filter.readObject(&text));
    EXPECT_EQ(std::string(text.getText()), "start:abc" + std::string("tail") + std::string(41, 'y'));

    // Only texts are read or written.
    FFileType notText;
    // A file type is an object of another class than CmString, so the filter has to check the
    // class before it treats the object as a text.
    EXPECT_FALSE(filter.readObject(&notText));
    EXPECT_FALSE(filter.writeObject(&notText));
    EXPECT_FALSE(filter.readObject(nullptr));
}

TEST(UTextFilter, WriteThatDoesNotFitAnswersFalse)
{
    char block[4];
    // "abc" and its zero fill the 4 bytes exactly, while "abcd" needs 5.
    auto stream = cmNew<FMemoryStream>(block, 4);
    UTextFilter filter(stream);
    CmString fits("abc");
    EXPECT_TRUE(filter.writeObject(&fits));
    // Without this the second write would fail on a full stream whatever its length, and would
    // prove nothing about the text being too long.
    stream->rewind();
    CmString tooLong("abcd");
    EXPECT_FALSE(filter.writeObject(&tooLong));
    UTextFilter noStream;
    EXPECT_FALSE(noStream.writeObject(&fits));
}

TEST(UTextFilter, RegisteredOnceInTheProcessRegistry)
{
    UConverter* converter = UConverter::instance();
    // The process registry may already hold a text filter, so the state found here is what the end
    // of the test compares with.
    UFileFilter* before = converter->findFileFilter("CmString", &UTextFilter::getTextFileType());
    ASSERT_TRUE(registerTextFilter());
    UFileFilter* filter = nullptr;
    {
        std::unique_ptr<CmIterator> it(converter->newFileFilterIterator());
        // Walks to the end, so filter is left as the last one in the list, which is the one just
        // registered.
        while (CmObject* each = it->next())
            filter = static_cast<UFileFilter*>(each);
    }
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isClass("UTextFilter"));
    EXPECT_TRUE(filter->canRead());
    EXPECT_TRUE(filter->canWrite());
    EXPECT_STREQ(filter->getFileType()->getMimeType().text(), "text/plain");
    // The registry no longer owns a removed filter, so the release below is what frees it. Both
    // steps are needed to leave the process registry as it was for other tests.
    converter->removeFileFilter(filter);
    filter->release();
    EXPECT_EQ(converter->findFileFilter("CmString", &UTextFilter::getTextFileType()), before);
}

class UFileFilterExport : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        // The list is static and outlives a single test, so messages of an earlier one must be
        // dropped.
        shown().clear();
        previous = UAlert::setShowHook(&record);
    }
    void TearDown() override
    {
        // The old hook goes back before the folder is taken down, so alerts outside these tests
        // are not recorded here.
        UAlert::setShowHook(previous);
        ScratchFolder::TearDown();
    }
    // The hook is a plain function without an object, so its record has to live in static storage.
    static std::vector<std::string>& shown()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    // A null message is kept as an empty one, since a std::string cannot be made from null.
    static void record(const char* message) { shown().push_back(message ? message : ""); }

    UAlert::ShowHook previous = nullptr;
};

TEST_F(UFileFilterExport, WritesTheFileOrRemovesItAndTellsThePerson)
{
    CmString text("hello");
    UTextFilter filter;
    ASSERT_TRUE(filter.exportToFile(&text, path("out.txt")));
    EXPECT_EQ(readFile("out.txt"), std::string("hello") + std::string(1, '\0'));
    EXPECT_TRUE(shown().empty());

    // This probe writes "x" and then reports failure, so the file did exist for a moment and its
    // absence below shows that it was removed.
    ProbeFileFilter failing("CmString", kTextType, false, true, true);
    EXPECT_FALSE(failing.exportToFile(&text, path("bad.txt")));
    EXPECT_FALSE(fileExists("bad.txt"));
    ASSERT_EQ(shown().size(), 1u);
    // The message gives the file's name alone, without its folder.
    EXPECT_EQ(shown()[0], "Could not export bad.txt");

    // A file that cannot be made (its folder is a file) is told too; a filter that cannot write and no
    // file chosen leave nothing and tell nothing.
    EXPECT_FALSE(filter.exportToFile(&text, path("out.txt\\x.txt")));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1], "Could not export x.txt");
    ProbeFileFilter readOnly("CmString", kTextType, true, false);
    EXPECT_FALSE(readOnly.exportToFile(&text, path("never.txt")));
    EXPECT_FALSE(fileExists("never.txt"));
    EXPECT_FALSE(filter.exportToFile(&text, nullptr));
    EXPECT_EQ(shown().size(), 2u);
}

TEST(FUrlFilters, FileUrlsAndNativePathsConvertBothWays)
{
    UConverter converter;
    converter.addObjectFilter(new FUrlToNPathFilter());
    converter.addObjectFilter(new FNPathToUrlFilter());

    FUrl fileUrl("file:///D:/dir/x.txt");
    // Asked for the base class FPath, the registry still uses the filter whose target is FNPath,
    // and the result keeps that class.
    auto native = CmRef<CmObject>::adopt(converter.convert(&fileUrl, "FPath"));
    ASSERT_NE(native.get(), nullptr);
    ASSERT_TRUE(native->isClass("FNPath"));
    CmCString text;
    static_cast<FNPath*>(native.get())->getFullPath(text);
    EXPECT_STREQ(text.text(), "D:\\dir\\x.txt");

    auto url = CmRef<CmObject>::adopt(converter.convert(native, "FUrl"));
    ASSERT_NE(url.get(), nullptr);
    ASSERT_TRUE(url->isClass("FUrl"));
    static_cast<FUrl*>(url.get())->getUrlText(text);
    EXPECT_STREQ(text.text(), "file:///D:/dir/x.txt");

    // Same class as the file URL above, so the class alone does not decide: the filter looks at
    // the URL itself and refuses one that is not a file URL.
    FUrl webUrl("http://localhost/x.txt");
    EXPECT_FALSE(converter.canConvert(&webUrl, "FNPath"));
    EXPECT_EQ(converter.convert(&webUrl, "FNPath"), nullptr);
}

TEST(FUrl, SetPathTakesTheTextOrItsEscapedForm)
{
    struct Case
    {
        const char* path;
        bool escape;
        const char* text;
        const char* name;
    };
    // A trailing slash marks a folder, whose name is the last part before it ("sub"). With escape
    // set the blank becomes %20 in the name too.
    const Case cases[] = {
        {"dir/a b.txt", false, "http://localhost/dir/a b.txt", "a b.txt"},
        {"dir/a b.txt", true, "http://localhost/dir/a%20b.txt", "a%20b.txt"},
        {"dir/sub/", false, "http://localhost/dir/sub/", "sub"},
        {"", false, "http://localhost/", ""},
    };
    for (const Case& c : cases) {
        // Starts with another path, so that a leftover of "old/path" would show in the text.
        FUrl url("http", "localhost", 0, "old/path", "", "");
        url.setPath(c.path, c.escape);
        CmCString text;
        url.getUrlText(text);
        EXPECT_STREQ(text.text(), c.text) << c.path;
        EXPECT_STREQ(url.getNameText().text(), c.name) << c.path;
        // The empty path is tested first: it counts as a folder, and it has no last character to
        // look at.
        EXPECT_EQ(url.isFolder(), c.path[0] == 0 || c.path[std::strlen(c.path) - 1] == '/') << c.path;
    }
}

} // namespace

// A text file read in chunks is built whole and taken once: the bytes copied for a file of n chunks and one
// of 10 n grow at most as n log n, and the text read is the file's, after what the text held.
TEST(UTextFilter, ReadingCopiesEachByteBoundedTimes)
{
    auto copiedReading = [](int32 chunks) {
        std::string file;
        // 254 letters and a line end make 255 bytes, one full chunk of the reader; 400 chunks are
        // 102000 bytes. The letter changes from chunk to chunk, so neighbours that changed places
        // would show in the comparison.
        for (int32 i = 0; i < chunks; ++i)
            file += std::string(254, char('a' + i % 26)) + "\n";
        auto stream = cmNew<FMemoryStream>();
        EXPECT_EQ(stream->write(file.data(), int64(file.size())), int64(file.size()));
        stream->rewind();
        UTextFilter filter(stream);
        CmString text("held:");
        // Only the reading is measured; building the file, filling the stream and comparing the
        // text stay outside the count.
        const int64_t copied = cmBytesCopiedBy([&] { EXPECT_TRUE(filter.readObject(&text)); });
        EXPECT_EQ(std::string(text.getText()), "held:" + file);
        return copied;
    };
    // Receives the text that is printed if the growth is too steep.
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(copiedReading, 400, 10, shown)) << shown;
}
