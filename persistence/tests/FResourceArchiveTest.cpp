#include "persistence/tests/CompressionTestSupport.h"
#include "persistence/tests/StreamTestSupport.h"
#include "platform/tests/FileTestSupport.h"

#include "core/CmRef.h"
#include "core/FUID.h"
#include "persistence/archive/FResourceArchive.h"
#include "persistence/archive/FResourceArchiveFilter.h"
#include "persistence/archive/FResourceEntry.h"
#include "persistence/streams/FCompressionEngine.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/UProgressNotifier.h"
#include "persistence/streams/FCompressionStream.h"
#include "platform/UAlert.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/files/FFileArchiveNode.h"
#include "platform/files/FFileIterator.h"
#include "platform/files/FFileType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using streamtest::streamOf;

const std::string kMarker = "Ravelmont Resource File\r\n";

std::string u32(uint32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string u64(uint64 v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// One directory record of versions 1 and 2 (v3: 64-bit numbers).
std::string record(uint32 flags, int64 offset, int64 size, const std::string& name, int64 unpacked = -1,
                   int version = 1)
{
    auto number = [version](int64 v) { return version >= 3 ? u64(uint64(v)) : u32(uint32(v)); };
    std::string out = u32(flags) + number(offset) + number(size);
    if (flags & 4)
        out += number(unpacked);
    return out + name + std::string(1, '\0');
}

std::string endRecord(int version = 1) { return record(1, 0, 0, "..", -1, version); }

// Marker, data, directory and trailer.
std::string archiveBytes(const std::string& data, const std::string& directory, uint32 count,
                         const char* signature = "RRFF", const std::string& engineText = std::string())
{
    std::string out = kMarker + data + directory;
    bool wide = std::strcmp(signature, "RRFF") != 0;
    if (wide)
        out += engineText.empty() ? std::string(32, '\0') : engineText;
    return out + u32(uint32(directory.size())) + u32(count) + u32(wide ? 48 : 16) + signature;
}

std::string readAll(FStream* stream)
{
    std::string out;
    if (!stream)
        return "<null>";
    char buffer[4096];
    for (int guard = 0; guard < 100000; ++guard) {
        int64 n = stream->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
    }
    return out;
}

std::string contentOf(FResourceArchive& archive, const char* path)
{
    FPath entry(path, FPath::kFile);
    FStream* stream = archive.openStream(&entry, kStreamRead, nullptr);
    std::string out = readAll(stream);
    if (stream)
        archive.closeStream(stream);
    return out;
}

// "name" for files, "name/" for folders, depth first.
std::string listing(FFileArchiveNode* node)
{
    std::string out;
    for (FFileArchiveNode* child = node ? node->getFirstChild() : nullptr; child; child = child->nextSibling()) {
        if (child->isDeleted())
            continue;
        out += std::string(out.empty() ? "" : " ") + child->getNameText();
        if (child->isFolder())
            out += "/(" + listing(child) + ")";
    }
    return out;
}

// Shown alerts, for the packed archive whose engine is missing.
std::vector<std::string>& shownAlerts()
{
    static std::vector<std::string> shown;
    return shown;
}
void recordAlert(const char* message) { shownAlerts().push_back(message ? message : ""); }

// A notifier that keeps its values and raises the abort flag once progress passes a limit.
class RecordingNotifier : public UProgressNotifier
{
public:
    void setText(const char* value) override { texts.push_back(value ? value : ""); }
    void setMaximum(int32 value) override { maximum = value; }
    void setProgress(int32 value) override
    {
        progressValue = value;
        if (abortAbove >= 0 && value > abortAbove && getAbortFlag())
            *getAbortFlag() = true;
    }
    int32 getProgress() override { return progressValue; }
    std::vector<std::string> texts;
    int32 maximum = -1;
    int32 progressValue = 0;
    int32 abortAbove = -1;
};

class SkipMissing : public FResourceArchiveFilter
{
public:
    bool accept(FPath* path) override { return std::strcmp(path->getNameText().getText(), "skip.txt") != 0; }
    void beforeStore(FResourceArchive*, FResourceEntry* entry) override { stored.push_back(entry->getNameText()); }
    void contentMissing(FResourceArchive*, FResourceEntry*, bool* stop) override { *stop = false; }
    std::vector<std::string> stored;
};

class ResourceArchiveTest : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        shownAlerts().clear();
        previousHook = UAlert::setShowHook(recordAlert);
        CreateDirectoryA(at("src").c_str(), nullptr);
    }
    void TearDown() override
    {
        UAlert::setShowHook(previousHook);
        ScratchFolder::TearDown();
    }
    // A new archive object on a file of the scratch folder.
    CmRef<FResourceArchive> archiveAt(const std::string& relative) { return cmNew<FResourceArchive>(path(relative).get()); }

    UAlert::ShowHook previousHook = nullptr;
};

} // namespace

TEST_F(ResourceArchiveTest, OneSmallFileGivesTheSmallestArchive)
{
    writeFile("src\\a.txt", "0123456789");
    auto archive = archiveAt("one.rrf");
    ASSERT_TRUE(archive->writeDirectory(path("src", FPath::kFolder), FResourceArchive::kRecurse, nullptr, nullptr));
    std::string expected = archiveBytes("0123456789", record(2, 25, 10, "a.txt"), 1);
    EXPECT_EQ(expected.size(), 69u);
    EXPECT_EQ(readFile("one.rrf"), expected);
    EXPECT_FALSE(fileExists("~one.rrf"));

    // The archive is open again on the new file.
    EXPECT_EQ(contentOf(*archive, "\\a.txt"), "0123456789");
    FPath entry("\\a.txt", FPath::kFile);
    EXPECT_EQ(archive->getFileSize(&entry), 10);
    EXPECT_EQ(archive->getCompressionEngine(), nullptr);

    // And so is a fresh archive object, as a detected file type.
    auto again = archiveAt("one.rrf");
    ASSERT_TRUE(again->openArchive());
    EXPECT_EQ(listing(again->getRoot()), "a.txt");
    EXPECT_EQ(FResourceArchive::detectFileType(expected.data(), int32(expected.size())), &FResourceArchive::getFileType());
    EXPECT_EQ(FResourceArchive::detectFileType("Ravelmont Resource File\n", 24), nullptr);
}

TEST_F(ResourceArchiveTest, OpeningReadsWellFormedDirectories)
{
    std::string folderD = record(1, 0, 0, "d") + record(2, 25, 3, "x") + endRecord();
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* listing;
        const char* file;
        const char* content;
    } cases[] = {
        {"folder with a file", archiveBytes("xyz", folderD, 3), "d/(x)", "\\d\\x", "xyz"},
        {"empty file", archiveBytes("abc", record(2, 25, 0, "e") + record(2, 25, 3, "a"), 2), "e a", "\\e", ""},
        {"version 2 without engine", archiveBytes("abc", record(2, 25, 3, "a"), 1, "RRF2"), "a", "\\a", "abc"},
        {"version 3", archiveBytes("abcd", record(1, 0, 0, "f", -1, 3) + record(2, 25, 4, "b", -1, 3) + endRecord(3) +
                                               record(2, 26, 2, "c", -1, 3), 4, "RRF3"),
         "f/(b) c", "\\c", "bc"},
        {"two levels", archiveBytes("q", record(1, 0, 0, "a") + record(1, 0, 0, "b") + record(2, 25, 1, "q") +
                                             endRecord() + endRecord(), 5),
         "a/(b/(q))", "\\a\\b\\q", "q"},
        {"packed entry without engine", archiveBytes("zz", record(6, 25, 2, "p", 40), 1), "p", "\\p", "<null>"},
    };
    for (const Case& c : cases) {
        auto archive = cmNew<FResourceArchive>(streamOf(c.bytes).get());
        ASSERT_TRUE(archive->openArchive()) << c.name;
        EXPECT_EQ(listing(archive->getRoot()), c.listing) << c.name;
        if (c.file) {
            EXPECT_EQ(contentOf(*archive, c.file), c.content) << c.name;
        }
    }
    EXPECT_TRUE(shownAlerts().empty());
}

TEST_F(ResourceArchiveTest, UnsafeNamesAndEntriesOutsideTheFileAreRefusedWhenOpening)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* entry; // as the error text names it
    } cases[] = {
        {"file named ..", archiveBytes("abc", record(2, 25, 3, ".."), 1), "\\.."},
        {"name that climbs", archiveBytes("abc", record(2, 25, 3, "..\\evil.txt"), 1), "\\..\\evil.txt"},
        {"folder that climbs", archiveBytes("abc", record(1, 0, 0, "..\\up") + record(2, 25, 3, "x") + endRecord(), 3),
         "\\..\\up"},
        {"drive path", archiveBytes("abc", record(2, 25, 3, "C:evil"), 1), "\\C:evil"},
        {"forward separator", archiveBytes("abc", record(2, 25, 3, "a/../b"), 1), "\\a/../b"},
        {"trailing dot", archiveBytes("abc", record(2, 25, 3, "x.txt."), 1), "\\x.txt."},
        {"unsafe name deep inside",
         archiveBytes("abc", record(1, 0, 0, "d") + record(2, 25, 3, "ok") + record(2, 25, 3, "..") + endRecord(), 4),
         "\\d\\.."},
        {"entry past the end", archiveBytes("abc", record(2, 25, 300, "big"), 1), "\\big"},
        {"negative offset", archiveBytes("abc", record(2, -5, 3, "neg"), 1), "\\neg"},
        {"offset past the end",
         archiveBytes("abc", record(1, 0, 0, "d") + record(2, 9000, 0, "far") + endRecord(), 3), "\\d\\far"},
    };
    for (const Case& c : cases) {
        shownAlerts().clear();
        auto archive = cmNew<FResourceArchive>(streamOf(c.bytes).get());
        EXPECT_FALSE(archive->openArchive()) << c.name;
        EXPECT_EQ(archive->getRoot(), nullptr) << c.name;
        std::string text = archive->getErrorText();
        EXPECT_NE(text.find(std::string("\"") + c.entry + "\""), std::string::npos) << c.name << ": " << text;
        ASSERT_EQ(shownAlerts().size(), 1u) << c.name;
        EXPECT_EQ(shownAlerts()[0], text) << c.name;
    }
}

TEST_F(ResourceArchiveTest, EngineIdentifierMakesOnlyCompressionEngines)
{
    // A component of another category under an identifier that an archive's trailer names.
    static int made = 0;
    static const FUID otherId(0x5E7A11u, 0x0BADC0DEu, 0x12345678u, 0x9ABCDEF0u);
    static bool registered = FComponentRegistry::instance()->registerClass(
        "Device Detection", "Not An Engine", 1,
        [](CmObject*, FComponentDescription*) -> CmObject* {
            ++made;
            return new compressiontest::TestEngine(0);
        },
        &otherId);
    ASSERT_TRUE(registered);
    char idText[33];
    otherId.toString(idText);
    made = 0;
    auto archive = cmNew<FResourceArchive>(
        streamOf(archiveBytes("zz", record(6, 25, 2, "p", 40), 1, "RRF2", std::string(idText, 32))).get());
    EXPECT_FALSE(archive->openArchive());
    EXPECT_EQ(made, 0);
    ASSERT_EQ(shownAlerts().size(), 1u);
    EXPECT_EQ(shownAlerts()[0], "Resource File Error: Compression not supported!");

    // The compression stream's constructor by identifier holds to the category as well.
    auto stream = cmNew<FCompressionStream>(cmNew<FMemoryStream>().get(), otherId);
    EXPECT_EQ(stream->getEngine(), nullptr);
    EXPECT_EQ(made, 0);

    // A compression engine under its identifier is still made.
    compressiontest::TestEngine::registerKeyed();
    FUID keyed = compressiontest::TestEngine::classId();
    auto keyedStream = cmNew<FCompressionStream>(cmNew<FMemoryStream>().get(), keyed);
    EXPECT_NE(keyedStream->getEngine(), nullptr);
}

TEST_F(ResourceArchiveTest, EmptyEntriesReadAsEmptyAndSurviveRewrites)
{
    // Builds from folders leave empty files out; an archive made otherwise may hold them.
    auto archive = archiveAt("empty.rrf");
    ASSERT_TRUE(archive->createArchive(0, nullptr));
    for (const char* name : {"empty.txt", "full.txt"}) {
        auto entry = CmRef<FResourceEntry>::adopt(new FResourceEntry(FResourceEntry::kFile));
        entry->name = name;
        ASSERT_TRUE(archive->storeEntry(streamOf(std::strcmp(name, "full.txt") == 0 ? "full" : ""), entry, nullptr));
        archive->getRoot()->addChild(entry.detach());
    }
    ASSERT_TRUE(archive->finishArchive());
    archive->closeArchive();
    ASSERT_TRUE(archive->openArchive());
    EXPECT_EQ(listing(archive->getRoot()), "empty.txt full.txt");
    EXPECT_EQ(contentOf(*archive, "\\empty.txt"), "");
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(archive->saveArchive(0, nullptr, nullptr)) << pass;
        EXPECT_EQ(listing(archive->getRoot()), "empty.txt full.txt") << pass;
        EXPECT_EQ(contentOf(*archive, "\\empty.txt"), "") << pass;
        EXPECT_EQ(contentOf(*archive, "\\full.txt"), "full") << pass;
    }
    CreateDirectoryA(at("out").c_str(), nullptr);
    FPath rootFolder("\\", FPath::kFolder);
    EXPECT_TRUE(archive->extractFolder(&rootFolder, path("out", FPath::kFolder), nullptr));
    EXPECT_EQ(readFile("out\\empty.txt"), "");
    EXPECT_EQ(readFile("out\\full.txt"), "full");
}

TEST_F(ResourceArchiveTest, MalformedFilesDoNotOpen)
{
    std::string good = archiveBytes("abc", record(2, 25, 3, "a"), 1);
    std::string lfOnly = good;
    lfOnly.erase(23, 1); // "...File\n"
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += record(1, 0, 0, "d");
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"marker ends with LF alone", lfOnly},
        {"unknown signature", good.substr(0, good.size() - 4) + "RRFX"},
        {"no marker", "Something else entirely\r\n" + good.substr(25)},
        {"directory larger than the file", std::string(good).replace(good.size() - 16, 4, u32(5000))},
        {"trailer size lies", good.substr(0, good.size() - 8) + u32(0x7FFFFFF0) + "RRFF"},
        {"more records than the file holds", archiveBytes("abc", record(2, 25, 3, "a"), 0x7FFFFFFF)},
        {"folders nested without end", archiveBytes("", deep, 300)},
        {"cut after the marker", kMarker + "RRFF"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        auto archive = cmNew<FResourceArchive>(streamOf(c.bytes).get());
        EXPECT_FALSE(archive->openArchive()) << c.name;
        EXPECT_EQ(archive->getRoot(), nullptr) << c.name;
    }
}

TEST_F(ResourceArchiveTest, PackedArchiveNamingAMissingEngineIsRefusedWithAnAlert)
{
    std::string unknown = "0123456789ABCDEF0123456789ABCDEF";
    auto archive = cmNew<FResourceArchive>(streamOf(archiveBytes("zz", record(6, 25, 2, "p", 40), 1, "RRF2", unknown)).get());
    EXPECT_FALSE(archive->openArchive());
    ASSERT_EQ(shownAlerts().size(), 1u);
    EXPECT_EQ(shownAlerts()[0], "Resource File Error: Compression not supported!");
}

TEST_F(ResourceArchiveTest, PackedEntriesRoundTripThroughTheEngine)
{
    ASSERT_TRUE(compressiontest::registerZlibStandin());
    std::string big = compressiontest::patternBytes(200000, 7);
    std::string noise = compressiontest::randomBytes(3000, 9);
    writeFile("src\\big.bin", big);
    writeFile("src\\noise.bin", noise);
    auto archive = archiveAt("packed.rrf");
    FUID zlib = compressiontest::zlibClassId();
    ASSERT_TRUE(archive->writeDirectory(path("src", FPath::kFolder), FResourceArchive::kPack, nullptr, &zlib));
    std::string bytes = readFile("packed.rrf");
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "RRF2");
    char idText[33];
    zlib.toString(idText);
    EXPECT_EQ(bytes.substr(bytes.size() - 48, 32), std::string(idText, 32));
    EXPECT_LT(bytes.size(), big.size() / 2) << "the pattern was packed";

    auto reopened = archiveAt("packed.rrf");
    ASSERT_TRUE(reopened->openArchive());
    ASSERT_NE(reopened->getCompressionEngine(), nullptr);
    EXPECT_EQ(contentOf(*reopened, "\\big.bin"), big);
    EXPECT_EQ(contentOf(*reopened, "\\noise.bin"), noise);
    FPath bigPath("\\big.bin", FPath::kFile);
    FStream* stream = reopened->openStream(&bigPath, kStreamRead, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(reopened->getStreamSize(stream), int64(big.size()));
    reopened->closeStream(stream);
    auto* entry = static_cast<FResourceEntry*>(reopened->findEntry(&bigPath));
    EXPECT_TRUE(entry->flags & FResourceEntry::kPacked);
    EXPECT_EQ(entry->getSize(), int64(big.size()));
    FPath noisePath("\\noise.bin", FPath::kFile);
    EXPECT_FALSE(static_cast<FResourceEntry*>(reopened->findEntry(&noisePath))->flags & FResourceEntry::kPacked)
        << "data that does not pack is stored plain";
}

TEST_F(ResourceArchiveTest, BuildingOptionsAndFilter)
{
    writeFile("src\\top.txt", "top");
    writeFile("src\\empty.txt", "");
    writeFile("src\\skip.txt", "skip");
    CreateDirectoryA(at("src\\sub").c_str(), nullptr);
    writeFile("src\\sub\\inner.txt", "inner");
    CreateDirectoryA(at("src\\hollow").c_str(), nullptr);
    CreateDirectoryA(at("src\\hollow\\deeper").c_str(), nullptr);
    struct Case
    {
        int16 options;
        const char* listing;
    } cases[] = {
        {0, "top.txt"},
        {FResourceArchive::kRecurse | FResourceArchive::kSkipEmptyFolders, "sub/(inner.txt) top.txt"},
    };
    for (const Case& c : cases) {
        auto archive = archiveAt("opts.rrf");
        SkipMissing filter;
        archive->setFilter(&filter);
        ASSERT_TRUE(archive->writeDirectory(path("src", FPath::kFolder), c.options, nullptr, nullptr));
        // The native listing order is the system's: compare sorted top-level names.
        std::vector<std::string> names;
        for (FFileArchiveNode* n = archive->getRoot()->getFirstChild(); n; n = n->nextSibling())
            names.push_back(std::string(n->getNameText()) + (n->isFolder() ? "/(" + listing(n) + ")" : ""));
        std::sort(names.begin(), names.end());
        std::string got;
        for (const std::string& n : names)
            got += (got.empty() ? "" : " ") + n;
        EXPECT_EQ(got, c.listing) << c.options;
        EXPECT_EQ(std::find(filter.stored.begin(), filter.stored.end(), "skip.txt"), filter.stored.end());
    }
    // Without option 4 an empty folder stays.
    auto archive = archiveAt("hollow.rrf");
    ASSERT_TRUE(archive->writeDirectory(path("src", FPath::kFolder), FResourceArchive::kRecurse, nullptr, nullptr));
    FPath hollow("\\hollow\\deeper\\", FPath::kFolder);
    EXPECT_TRUE(archive->exists(&hollow));
}

TEST_F(ResourceArchiveTest, AbortedBuildKeepsWhatWasStoredAndNeverReplacesAGoodArchive)
{
    writeFile("src\\a.bin", std::string(100000, 'a'));
    writeFile("src\\b.bin", std::string(100000, 'b'));
    writeFile("src\\c.bin", std::string(100000, 'c'));
    RecordingNotifier progress;
    progress.abortAbove = 150000;
    auto fresh = archiveAt("fresh.rrf");
    EXPECT_FALSE(fresh->writeDirectory(path("src", FPath::kFolder), FResourceArchive::kRecurse, &progress, nullptr));
    EXPECT_EQ(progress.maximum, 300000);
    ASSERT_TRUE(fileExists("fresh.rrf")) << "nothing was there to lose: the partial archive stays";
    EXPECT_FALSE(fileExists("~fresh.rrf"));
    auto partial = archiveAt("fresh.rrf");
    ASSERT_TRUE(partial->openArchive());
    int files = partial->getRoot()->measure(false, true, nullptr);
    EXPECT_EQ(files, 1) << "the file cut by the abort is not listed";

    // A good archive in place is not replaced by an aborted build.
    auto good = archiveAt("good.rrf");
    CreateDirectoryA(at("one").c_str(), nullptr);
    writeFile("one\\keep.txt", "keep");
    ASSERT_TRUE(good->writeDirectory(path("one", FPath::kFolder), 0, nullptr, nullptr));
    std::string before = readFile("good.rrf");
    RecordingNotifier again;
    again.abortAbove = 150000;
    EXPECT_FALSE(good->writeDirectory(path("src", FPath::kFolder), 0, &again, nullptr));
    EXPECT_TRUE(readFile("good.rrf") == before) << "the old archive is untouched";
    EXPECT_FALSE(fileExists("~good.rrf"));
    EXPECT_EQ(contentOf(*good, "\\keep.txt"), "keep") << "open again on the old archive";
}

TEST_F(ResourceArchiveTest, RewritingDropsDeletedEntriesAndTakesReplacements)
{
    writeFile("src\\keep.txt", "keep");
    writeFile("src\\gone.txt", "gone");
    CreateDirectoryA(at("src\\sub").c_str(), nullptr);
    writeFile("src\\sub\\new.txt", "old content");
    auto archive = archiveAt("edit.rrf");
    ASSERT_TRUE(archive->writeDirectory(path("src", FPath::kFolder), FResourceArchive::kRecurse, nullptr, nullptr));
    FPath gone("\\gone.txt", FPath::kFile);
    ASSERT_TRUE(archive->deleteFile(&gone));
    writeFile("replacement.txt", "new content");
    FPath replaced("\\sub\\new.txt", FPath::kFile);
    ASSERT_TRUE(archive->setReplacementFile(&replaced, path("replacement.txt")));
    FPath kept("\\keep.txt", FPath::kFile);
    ASSERT_TRUE(archive->rename(&kept, "kept.txt"));

    RecordingNotifier progress;
    ASSERT_TRUE(archive->saveArchive(0, nullptr, &progress));
    EXPECT_EQ(progress.maximum, 3) << "the files of the tree";
    EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(), "Adding File: kept.txt..."), progress.texts.end());
    EXPECT_FALSE(fileExists("~edit.rrf"));
    std::string bytes = readFile("edit.rrf");
    EXPECT_EQ(bytes.find("gone"), std::string::npos) << "neither data nor directory keep it";

    auto reopened = archiveAt("edit.rrf");
    ASSERT_TRUE(reopened->openArchive());
    EXPECT_FALSE(reopened->exists(&gone));
    EXPECT_EQ(contentOf(*reopened, "\\kept.txt"), "keep");
    EXPECT_EQ(contentOf(*reopened, "\\sub\\new.txt"), "new content");
    EXPECT_EQ(contentOf(*archive, "\\sub\\new.txt"), "new content") << "the archive itself is open again";

    // Into a target file: the archive stays as it is.
    FPath keptNow("\\kept.txt", FPath::kFile);
    ASSERT_TRUE(archive->deleteFile(&keptNow));
    ASSERT_TRUE(archive->saveArchive(0, path("copy.rrf"), nullptr));
    auto copy = archiveAt("copy.rrf");
    ASSERT_TRUE(copy->openArchive());
    EXPECT_EQ(listing(copy->getRoot()), "sub/(new.txt)");
    EXPECT_EQ(contentOf(*archive, "\\kept.txt"), "keep");
}

TEST_F(ResourceArchiveTest, FoldersNestedAsDeepAsTheReaderTakesAreWrittenAndOneDeeperFailsTheWrite)
{
    writeFile("src\\keep.txt", "keep");
    writeFile("deep.txt", "deep");
    for (int32 folders : {int32(FResourceArchive::kMaxDepth), FResourceArchive::kMaxDepth + 1}) {
        const bool fits = folders <= FResourceArchive::kMaxDepth;
        auto archive = archiveAt("deep.rrf");
        ASSERT_TRUE(archive->writeDirectory(path("src", FPath::kFolder), 0, nullptr, nullptr));
        const std::string before = readFile("deep.rrf");
        std::string inner;
        for (int32 i = 0; i < folders; ++i)
            inner += "\\d";
        FPath entry((inner + "\\x.txt").c_str(), FPath::kFile);
        ASSERT_TRUE(archive->setReplacementFile(&entry, path("deep.txt"))) << folders;
        EXPECT_EQ(archive->saveArchive(0, nullptr, nullptr), fits) << folders;
        EXPECT_FALSE(fileExists("~deep.rrf")) << folders;
        if (!fits) {
            EXPECT_TRUE(readFile("deep.rrf") == before) << "the old archive is untouched";
            continue;
        }
        auto reopened = archiveAt("deep.rrf");
        ASSERT_TRUE(reopened->openArchive());
        EXPECT_EQ(contentOf(*reopened, (inner + "\\x.txt").c_str()), "deep");
        EXPECT_EQ(contentOf(*reopened, "\\keep.txt"), "keep");
    }
}

TEST_F(ResourceArchiveTest, RewriteThatCannotReadAnEntryLeavesTheArchiveAlone)
{
    writeFile("src\\a.txt", "alpha");
    writeFile("src\\b.txt", "beta");
    auto archive = archiveAt("fail.rrf");
    ASSERT_TRUE(archive->writeDirectory(path("src", FPath::kFolder), 0, nullptr, nullptr));
    std::string before = readFile("fail.rrf");
    FPath a("\\a.txt", FPath::kFile);
    ASSERT_TRUE(archive->setReplacementFile(&a, path("missing.txt")));
    EXPECT_FALSE(archive->saveArchive(0, nullptr, nullptr));
    EXPECT_TRUE(readFile("fail.rrf") == before) << "the old archive is untouched";
    EXPECT_FALSE(fileExists("~fail.rrf"));

    // A filter may let the unreadable entry go.
    ASSERT_TRUE(archive->setReplacementFile(&a, path("missing.txt")));
    SkipMissing filter;
    archive->setFilter(&filter);
    EXPECT_TRUE(archive->saveArchive(0, nullptr, nullptr));
    EXPECT_EQ(listing(archive->getRoot()), "b.txt");
}

TEST_F(ResourceArchiveTest, KeyedEngineRewritesWithTheSameKey)
{
    compressiontest::TestEngine::registerKeyed();
    FUID keyed = compressiontest::TestEngine::classId();
    const uint8 keyBytes[] = {1, 2, 3};
    FEncryptionKey key(keyBytes, 3);
    auto archive = archiveAt("keyed.rrf");
    ASSERT_TRUE(archive->createArchive(FResourceArchive::kCreatePacked, &keyed));
    ASSERT_NE(archive->getCompressionEngine(), nullptr);
    archive->getCompressionEngine()->setKey(key);
    auto entry = CmRef<FResourceEntry>::adopt(new FResourceEntry(FResourceEntry::kFile));
    entry->name = "secret.txt";
    ASSERT_TRUE(archive->storeEntry(streamOf("secret text"), entry, nullptr));
    EXPECT_TRUE(entry->flags & FResourceEntry::kPacked) << "a keyed engine always packs";
    archive->getRoot()->addChild(entry.detach());
    ASSERT_TRUE(archive->finishArchive());
    archive->closeArchive();

    // The file names the engine, never the key: an opened archive is given it.
    ASSERT_TRUE(archive->openArchive());
    archive->getCompressionEngine()->setKey(key);
    EXPECT_EQ(contentOf(*archive, "\\secret.txt"), "secret text");
    ASSERT_TRUE(archive->saveArchive(0, nullptr, nullptr));
    EXPECT_EQ(readFile("keyed.rrf").find("secret text"), std::string::npos);
    ASSERT_NE(archive->getCompressionEngine(), nullptr);
    archive->getCompressionEngine()->setKey(key);
    EXPECT_EQ(contentOf(*archive, "\\secret.txt"), "secret text") << "rewritten under the same key";
}

TEST_F(ResourceArchiveTest, ExtractionOfAnUnsafeNameSaysSoAndExtractsNothing)
{
    // Names made in the program (not read from a file) may still be unsafe.
    auto archive = cmNew<FResourceArchive>(
        streamOf(archiveBytes("evilgood", record(2, 25, 4, "a.txt") + record(1, 0, 0, "d") + record(2, 25, 4, "x.txt") +
                                              endRecord() + record(2, 29, 4, "good.txt"),
                              5))
            .get());
    ASSERT_TRUE(archive->openArchive());
    FFileArchiveNode* folder = archive->getRoot()->getFirstChild()->nextSibling();
    ASSERT_TRUE(folder->isFolder());
    auto hostile = CmRef<FResourceEntry>::adopt(new FResourceEntry(FResourceEntry::kFile));
    hostile->name = "..\\evil.txt";
    hostile->offset = 25;
    hostile->storedSize = hostile->unpackedSize = 4;
    folder->addChild(hostile.detach());

    CreateDirectoryA(at("out").c_str(), nullptr);
    CreateDirectoryA(at("out\\target").c_str(), nullptr);
    FPath rootFolder("\\", FPath::kFolder);
    EXPECT_FALSE(archive->extractFolder(&rootFolder, path("out\\target", FPath::kFolder), nullptr));
    ASSERT_EQ(shownAlerts().size(), 1u);
    EXPECT_NE(shownAlerts()[0].find("\"\\d\\..\\evil.txt\""), std::string::npos) << shownAlerts()[0];
    EXPECT_EQ(std::string(archive->getErrorText()), shownAlerts()[0]);
    EXPECT_FALSE(fileExists("out\\evil.txt"));
    EXPECT_FALSE(fileExists("out\\target\\a.txt")) << "nothing is extracted before the unsafe name";
    EXPECT_FALSE(fileExists("out\\target\\d"));

    // The entries of a safe part still extract.
    FPath good("\\good.txt", FPath::kFile);
    EXPECT_TRUE(archive->extractFile(&good, path("out\\target", FPath::kFolder), nullptr));
    EXPECT_EQ(readFile("out\\target\\good.txt"), "good");
}

TEST_F(ResourceArchiveTest, MutatedArchivesNeverCrashOrHang)
{
    ASSERT_TRUE(compressiontest::registerZlibStandin());
    writeFile("src\\a.txt", "alpha alpha alpha alpha alpha alpha");
    writeFile("src\\b.bin", compressiontest::patternBytes(3000, 3));
    CreateDirectoryA(at("src\\d").c_str(), nullptr);
    writeFile("src\\d\\c.txt", "gamma");
    FUID zlib = compressiontest::zlibClassId();
    std::vector<std::string> originals;
    for (int16 options : {int16(FResourceArchive::kRecurse), int16(FResourceArchive::kRecurse | FResourceArchive::kPack)}) {
        auto archive = archiveAt("sample.rrf");
        ASSERT_TRUE(archive->writeDirectory(path("src", FPath::kFolder), options, nullptr, &zlib));
        archive->closeArchive();
        originals.push_back(readFile("sample.rrf"));
    }
    uint32 seed = 77001;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int opened = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string s = originals[round % 2];
        for (int edits = 1 + int(next() % 3); edits > 0 && !s.empty(); --edits) {
            size_t at = next() % s.size();
            switch (next() % 5) {
            case 0: s[at] = char(s[at] ^ (1 << (next() % 8))); break;
            case 1: { // a lying 32-bit number
                static const uint32 lies[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 5, 0x10000u};
                uint32 v = lies[next() % 6];
                for (size_t k = 0; k < 4 && at + k < s.size(); ++k)
                    s[at + k] = char(v >> (8 * k));
                break;
            }
            case 2: s.erase(at, 1 + next() % 8); break;
            case 3: s.insert(at, s.substr(at, next() % 24)); break;
            default: s.resize(at); break;
            }
        }
        auto archive = cmNew<FResourceArchive>(streamOf(s).get());
        if (!archive->openArchive())
            continue;
        ++opened;
        // Read every listed file whole.
        std::vector<FFileArchiveNode*> pending{archive->getRoot()};
        while (!pending.empty()) {
            FFileArchiveNode* node = pending.back();
            pending.pop_back();
            for (FFileArchiveNode* child = node->getFirstChild(); child; child = child->nextSibling()) {
                if (child->isFolder()) {
                    pending.push_back(child);
                    continue;
                }
                FPath entry;
                child->getPath(entry);
                FStream* stream = archive->openStream(&entry, kStreamRead, nullptr);
                readAll(stream);
                if (stream)
                    archive->closeStream(stream);
            }
        }
    }
    EXPECT_GT(opened, 0) << "some mutations leave the archive readable";
}
