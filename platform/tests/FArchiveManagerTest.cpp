#include "platform/files/FArchiveManager.h"

#include "platform/tests/FileTestSupport.h"

#include "core/CmDate.h"
#include "core/CmRef.h"
#include "core/CmTime.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FFileSystem.h"
#include "platform/files/FNFileSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A file system of files and folders held in memory, keyed by their full inner text ("\a\b.txt").
class MountedMemoryFiles : public FFileSystem
{
    CM_CLASS_UNREGISTERED(MountedMemoryFiles, FFileSystem)
public:
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    std::vector<std::string> calls;

    static std::string textOf(FPath* path) { return path->getFullPathText().getText(); }

    bool exists(FPath* path) override
    {
        calls.push_back("exists " + textOf(path));
        return files.count(textOf(path)) || folders.count(textOf(path));
    }
    FStream* openStream(FPath* path, int32 mode, int32*) override
    {
        calls.push_back("open " + textOf(path) + " " + std::to_string(mode));
        auto found = files.find(textOf(path));
        if (found == files.end())
            return nullptr;
        auto stream = new FMemoryStream();
        stream->write(found->second.data(), int64(found->second.size()));
        stream->rewind();
        return stream;
    }
    bool closeStream(FStream* stream) override
    {
        stream->release();
        return true;
    }
    int64 getFileSize(FPath* path) override
    {
        auto found = files.find(textOf(path));
        return found == files.end() ? 0 : int64(found->second.size());
    }
    bool getFileTimes(FPath* path, CmTime& modified, CmTime& created) override
    {
        if (!files.count(textOf(path)))
            return false;
        modified = CmTime(7777u);
        created = CmTime(1111u);
        return true;
    }
    FFileIterator* newIterator(FPath* folder, int32 mode) override;
};

// Lists the direct entries of one folder of the memory files.
class MountedMemoryIterator : public FFileIterator
{
    CM_CLASS_UNREGISTERED(MountedMemoryIterator, FFileIterator)
public:
    MountedMemoryIterator(MountedMemoryFiles* files, FPath* folder) : FFileIterator(folder), index(0)
    {
        std::string prefix = MountedMemoryFiles::textOf(folder);
        if (prefix.empty() || prefix.back() != '\\')
            prefix += "\\";
        auto direct = [&](const std::string& text) {
            return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
                   text.find('\\', prefix.size()) == std::string::npos;
        };
        for (const auto& file : files->files)
            if (direct(file.first))
                entries.push_back({file.first, FPath::kFile});
        for (const std::string& sub : files->folders)
            if (direct(sub))
                entries.push_back({sub, FPath::kFolder});
    }
    FPath* getCurrent() override
    {
        if (index >= entries.size())
            return nullptr;
        current.setFullPath(entries[index].first.c_str(), entries[index].second);
        return &current;
    }
    FPath* next() override
    {
        FPath* entry = getCurrent();
        if (entry)
            ++index;
        return entry;
    }
    void restart() override { index = 0; }

private:
    std::vector<std::pair<std::string, uint16>> entries;
    size_t index;
    FPath current;
};

FFileIterator* MountedMemoryFiles::newIterator(FPath* folder, int32 mode)
{
    calls.push_back("iterate " + textOf(folder) + " " + std::to_string(mode));
    return new MountedMemoryIterator(this, folder);
}

class MountedMemorySource : public FArchiveMountSource
{
public:
    MountedMemorySource(FFileSystem* files, const char* type, const char* name, bool answers = true)
    : files(files), type(type), name(name), answers(answers), unmountCount(0)
    {
    }
    bool getMountInfo(FFileSystem** fileSystem, CmCString& outType, CmCString& outName) override
    {
        *fileSystem = files;
        outType = type;
        outName = name;
        return answers;
    }
    void unmounted() override { ++unmountCount; }

    FFileSystem* files;
    const char* type;
    const char* name;
    bool answers;
    int unmountCount;
};

std::string archiveText(const FPath* path) { return path ? path->getFullPathText().getText() : "<null>"; }

} // namespace

TEST(FArchiveManager, TextsOfArchivePaths)
{
    struct Case
    {
        const char* text;
        const char* type; // null: no archive text
        const char* name; // null: no name
        bool root;
    };
    const Case cases[] = {
        {"res://Skins\\dir\\", "res", "SKINS", false},
        {"res://Skins", "res", "SKINS", true},
        {"res://Skins\\", "res", "SKINS", true},
        {"res://Skins\\a", "res", "SKINS", false},
        {"res://\\", "res", "", true},
        {"res://\\x", "res", "", false},
        {"res://", "res", nullptr, false},
        {"://Skins", nullptr, nullptr, false},
        {"C:\\Data\\x.txt", nullptr, nullptr, false},
        {"zip://my.Archive\\a://b", "zip", "MY.ARCHIVE", false},
    };
    for (const Case& c : cases) {
        CmCString type, name;
        EXPECT_EQ(FArchiveManager::getArchiveType(c.text, type), c.type != nullptr) << c.text;
        if (c.type) {
            EXPECT_STREQ(type.getText(), c.type) << c.text;
        }
        EXPECT_EQ(FArchiveManager::getArchiveName(c.text, name), c.name != nullptr) << c.text;
        if (c.name) {
            EXPECT_STREQ(name.getText(), c.name) << c.text;
        }
        EXPECT_EQ(FArchiveManager::isArchiveRootText(c.text), c.root) << c.text;
    }

    // The archive text of a path is its folder, or its name when the folder is empty.
    FPath inFolder("b.txt", "res://Skins\\a\\", FPath::kFile);
    FPath nameOnly("res://Skins", "", FPath::kFolder);
    for (const FPath* path : {&inFolder, &nameOnly}) {
        CmCString key;
        EXPECT_TRUE(FArchiveManager::getArchiveKey(path, key));
        EXPECT_STREQ(key.getText(), "res://SKINS");
    }
}

TEST(FArchiveManager, HashOfNames)
{
    struct Case
    {
        const char* text;
        int32 n;
        int32 expected;
    };
    // ((h << 6) + c) mod n per byte, the bytes taken unsigned.
    const Case cases[] = {
        {"", 10, 0},
        {"A", 10, 65 % 10},
        {"AB", 10, ((65 % 10) * 64 + 66) % 10},
        {"SKINS", 1, 0},
        {"\xE9", 1000, 0xE9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FArchiveManager::hashName(c.text, c.n), c.expected) << c.text;
}

class ArchiveManagerTest : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        filetest::ScratchFolder::SetUp();
        FArchiveManager::releaseInstance();
        files = cmNew<MountedMemoryFiles>();
        files->files["\\a\\b.txt"] = "hello";
        files->files["\\a\\c.bin"] = std::string(300, 'c');
        files->files["\\top.txt"] = "t";
        files->folders.insert("\\a");
        files->folders.insert("\\a\\deep");
        files->files["\\a\\deep\\d.txt"] = "dd";
    }
    void TearDown() override
    {
        // The manager tells the sources of its entries when it ends: they outlive it.
        FArchiveManager::releaseInstance();
        sources.clear();
        filetest::ScratchFolder::TearDown();
    }
    MountedMemorySource& source(const char* type, const char* name, bool answers = true)
    {
        sources.emplace_back(new MountedMemorySource(files, type, name, answers));
        return *sources.back();
    }
    bool mount(MountedMemorySource& source) { return FArchiveManager::instance()->mount(&source); }
    bool mountSkins() { return mount(source("res", "Skins")); }

    FNFileSystem* fs = FNFileSystem::instance();
    CmRef<MountedMemoryFiles> files;
    std::vector<std::unique_ptr<MountedMemorySource>> sources;
};

TEST_F(ArchiveManagerTest, MountingIsByNameWhateverTheCase)
{
    MountedMemorySource& skins = source("res", "Skins");
    ASSERT_TRUE(mount(skins));
    FArchiveManager* manager = FArchiveManager::instance();
    for (const char* name : {"Skins", "SKINS", "skins"})
        EXPECT_TRUE(manager->contains(name)) << name;
    EXPECT_FALSE(manager->contains("Skin"));
    FNPath lower("res://skins\\a\\b.txt", FPath::kFile);
    EXPECT_TRUE(manager->isMounted(&lower));
    EXPECT_TRUE(manager->isMountedText("res://skins\\x"));
    EXPECT_FALSE(manager->isMountedText("res://other\\x"));
    EXPECT_EQ(manager->getFileSystem(&lower), files.get());

    // Refused mounts release their entry, which tells the source.
    for (MountedMemorySource* refused : {&source("res", "SKINS"), &source("res", ""), &source("res", "Other", false)}) {
        EXPECT_FALSE(manager->mount(refused));
        EXPECT_EQ(refused->unmountCount, 1);
    }
    EXPECT_EQ(manager->countEntries(), 1);
    EXPECT_EQ(skins.unmountCount, 0);

    // The manager's end unmounts what it holds.
    FArchiveManager::releaseInstance();
    EXPECT_EQ(skins.unmountCount, 1);
}

TEST_F(ArchiveManagerTest, InnerPaths)
{
    ASSERT_TRUE(mountSkins());
    FArchiveManager* manager = FArchiveManager::instance();
    struct Case
    {
        const char* text;
        uint16 type;
        const char* inner;
        uint16 innerType;
    };
    const Case cases[] = {
        {"res://Skins", FPath::kFolder, "\\", FPath::kFolder},
        {"res://SKINS\\a\\b.txt", FPath::kFile, "\\a\\b.txt", FPath::kFile},
        {"res://skins\\a", FPath::kFolder, "\\a", FPath::kFolder},
    };
    for (const Case& c : cases) {
        FNPath path(c.text, c.type);
        path.setPathType(c.type);
        CmRef<FPath> inner = CmRef<FPath>::adopt(manager->toInnerPath(&path));
        ASSERT_NE(inner.get(), nullptr) << c.text;
        EXPECT_EQ(archiveText(inner), c.inner) << c.text;
        EXPECT_EQ(inner->getPathType(), c.innerType) << c.text;
    }
    FNPath native("C:\\x.txt", FPath::kFile);
    EXPECT_EQ(manager->toInnerPath(&native), nullptr);
}

TEST_F(ArchiveManagerTest, NativeOperationsGoToTheMountedArchive)
{
    ASSERT_TRUE(mountSkins());
    auto file = cmNew<FNPath>("res://Skins\\a\\b.txt", FPath::kFile);
    auto folder = cmNew<FNPath>("res://Skins\\a", FPath::kFolder);
    folder->setPathType(FPath::kFolder);
    auto missing = cmNew<FNPath>("res://Skins\\a\\none.txt", FPath::kFile);

    EXPECT_TRUE(fs->exists(file));
    EXPECT_FALSE(fs->exists(missing));
    EXPECT_FALSE(fs->exists(folder)); // a folder path is no file
    EXPECT_TRUE(fs->folderExists(folder));
    EXPECT_FALSE(fs->folderExists(file));
    EXPECT_EQ(fs->getFileSize(file), 5);

    files->calls.clear();
    FStream* stream = fs->openStream(file, kStreamRead, nullptr);
    ASSERT_NE(stream, nullptr);
    char text[8] = {};
    EXPECT_EQ(stream->read(text, 7), 5);
    EXPECT_STREQ(text, "hello");
    fs->closeStream(stream);
    ASSERT_EQ(files->calls.size(), 1u);
    EXPECT_EQ(files->calls[0], "open \\a\\b.txt 5"); // always read, others may read
    EXPECT_EQ(fs->openStream(file, kStreamRead | kStreamUnbuffered, nullptr), nullptr);

    CmTime modified, created;
    EXPECT_TRUE(fs->getFileTimes(file, modified, created));
    EXPECT_EQ(modified.seconds, 7777u);
    EXPECT_EQ(created.seconds, 1111u);
    EXPECT_FALSE(fs->getFileTimes(missing, modified, created));

    EXPECT_TRUE(fs->isAbsolutePath(file));
    EXPECT_EQ(fs->getDriveKind(file), FNFileSystem::kDriveArchive);
    CmCString volume;
    EXPECT_TRUE(fs->getVolumeInfo(file, volume));
    EXPECT_STREQ(volume.getText(), "res://SKINS");
    int64 freeBytes = -1;
    EXPECT_TRUE(fs->getDiskSpace(file, &freeBytes, nullptr));
    EXPECT_EQ(freeBytes, 0);

    struct RootCase
    {
        const char* text;
        bool root;
    };
    for (const RootCase& c : {RootCase{"res://Skins", true}, RootCase{"res://skins\\", true},
                              RootCase{"res://Skins\\a", false}, RootCase{"res://Unknown", false}})
        EXPECT_EQ(fs->isRootPath(c.text), c.root) << c.text;

    // A copy out of the archive onto the disk.
    auto target = path("copied.txt");
    EXPECT_EQ(fs->copy(file, target, nullptr, nullptr), target.get());
    EXPECT_EQ(readFile("copied.txt"), "hello");
}

TEST_F(ArchiveManagerTest, ListingAndMeasuringInsideTheArchive)
{
    ASSERT_TRUE(mountSkins());
    auto folder = cmNew<FNPath>("res://Skins\\a", FPath::kFolder);
    folder->setPathType(FPath::kFolder);

    files->calls.clear();
    FFileIterator* iterator = fs->newIterator(folder, 0);
    ASSERT_NE(iterator, nullptr);
    ASSERT_FALSE(files->calls.empty());
    EXPECT_EQ(files->calls[0], "iterate \\a 1");
    std::set<std::string> seen;
    while (FPath* entry = iterator->next()) {
        ASSERT_TRUE(entry->isTypeOf("FNPath"));
        seen.insert(archiveText(entry) + (entry->isFolder() ? " folder" : " file"));
        if (archiveText(entry) == "res://Skins\\a\\b.txt") {
            EXPECT_STREQ(entry->getFileType().getExtension().getText(), "txt");
        }
    }
    EXPECT_EQ(iterator->next(), nullptr);
    iterator->release();
    EXPECT_EQ(seen, (std::set<std::string>{"res://Skins\\a\\b.txt file", "res://Skins\\a\\c.bin file",
                                           "res://Skins\\a\\deep folder"}));

    int64 total = 0;
    EXPECT_EQ(fs->measureFolder(folder, false, true, &total), 3);
    EXPECT_EQ(total, 5 + 300 + 2);
    EXPECT_EQ(fs->measureFolder(folder, true, false, nullptr), 3);
    EXPECT_EQ(fs->measureFolder(folder, true, true, nullptr), 4);

    // A wrapper without an entry lists nothing.
    FFileIteratorUrlWrapper lonely(nullptr, nullptr);
    EXPECT_EQ(lonely.next(), nullptr);
}

TEST_F(ArchiveManagerTest, VolumesListTheMountedArchivesOnRequest)
{
    ASSERT_TRUE(mountSkins());
    ASSERT_TRUE(mount(source("snd", "Sounds")));

    struct Case
    {
        int32 mask;
        bool archives;
        bool fixedDrive;
    };
    const Case cases[] = {
        {FNFileSystem::kDriveArchive, true, false},
        {FNFileSystem::kDriveFixed, false, true},
        {FNFileSystem::kDriveFixed | FNFileSystem::kDriveArchive, true, true},
        {0, false, false},
    };
    for (const Case& c : cases) {
        for (int16 ownership : {int16(1), int16(2)}) {
            CmLinkedList volumes;
            volumes.setOwnership(ownership);
            EXPECT_TRUE(fs->listVolumes(volumes, c.mask));
            std::set<std::string> texts;
            bool sawFixed = false;
            CmIterator* it = volumes.newIterator();
            while (CmObject* object = it->next()) {
                auto volume = static_cast<FNPath*>(object);
                EXPECT_TRUE(volume->isFolder());
                EXPECT_TRUE(volume->isRoot()) << archiveText(volume);
                texts.insert(archiveText(volume));
                if (fs->getDriveKind(volume) == FNFileSystem::kDriveFixed)
                    sawFixed = true;
                EXPECT_EQ(volume->getRefCount(), 1); // the list's reference only
            }
            delete it;
            EXPECT_EQ(texts.count("res://Skins") + texts.count("snd://Sounds"), c.archives ? 2u : 0u) << c.mask;
            EXPECT_EQ(sawFixed, c.fixedDrive) << c.mask;
            EXPECT_EQ(texts.count("C:"), c.fixedDrive ? 1u : 0u) << c.mask;
        }
    }
}
