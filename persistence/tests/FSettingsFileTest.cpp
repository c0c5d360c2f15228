#include "core/CmRef.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/streams/FFileStream.h"
#include "persistence/streams/FStream.h"
#include "persistence/xml/FXmlParser.h"
#include "platform/UAlert.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/tests/OwnProgramFolder.h"
#include "core/tests/CmTestFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string readRaw(const std::string& path);

// The user's settings folder of these tests is a folder of its own, removed afterwards.
class SettingsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        previousApplication = FFolderLocations::getApplicationFolderName();
        FFolderLocations::setApplicationFolderName(
            ("settings-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)).c_str());
        CmCString folder;
        ASSERT_TRUE(FFolderLocations::getFolder(1, folder));
        userFolder = folder.text();
        shownMessages().clear();
        UAlert::setShowHook(&recordShown);
    }
    void TearDown() override
    {
        FNPath folder(userFolder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
        FFolderLocations::setApplicationFolderName(previousApplication.text());
        UAlert::setAskHook(nullptr);
        UAlert::setShowHook(nullptr);
        FFileStream::setFlushCall(nullptr);
        FFileStream::setCloseCall(nullptr);
    }

    static std::vector<std::string>& shownMessages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void recordShown(const char* message) { shownMessages().push_back(message); }

    std::string userFile(const std::string& name) const { return userFolder + "\\" + name + ".xml"; }
    // The new file a save of the settings file writes beside it first.
    std::string newFile(const std::string& name) const
    {
        return userFolder + "\\" + FFileReplacement::newFileName((name + ".xml").c_str()).text();
    }
    static bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    static void writeRaw(const std::string& path, const std::string& bytes)
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, nullptr);
        CloseHandle(h);
    }

    static bool save(const char* name, int64 value)
    {
        auto attributes = cmNew<FAttributes>();
        attributes->setInt("value", value);
        return saveAttributesToFile(name, "Root", attributes, false);
    }
    // The stored value, or -1 when the file does not load.
    static int64 load(const char* name)
    {
        auto attributes = cmNew<FAttributes>();
        if (!loadAttributesFromFile(name, "Root", attributes))
            return -1;
        return attributes->getInt64Value("value");
    }
    // A save that stops half way, as when the program dies while writing.
    static void interruptedSave(const char* name)
    {
        FNPath* saving = nullptr;
        FStream* stream = createSettingsFile(name, false, &saving);
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(saving, nullptr);
        saving->release();
        (void)stream->writeText("<Root>\r\n   <int name=\"value\" va", false);
        FNFileSystem::instance()->closeStream(stream);
    }

    CmCString previousApplication;
    std::string userFolder;
};

// A settings file beside the program, where every program started meanwhile would read it: these run in a
// copy of the test program in a folder of its own (persistence_tests_own_folder).
class SettingsFilesBesideTheProgram : public SettingsFiles
{
protected:
    void SetUp() override
    {
        SettingsFiles::SetUp();
        const std::string refused = ownfolder::refusal("persistence_tests_own_folder");
        ASSERT_TRUE(refused.empty()) << refused;
        CmCString folder;
        ASSERT_TRUE(FFolderLocations::getFolder(3, folder));
        programFile = std::string(folder.text()) + "\\" + programSettings + ".xml";
    }
    void TearDown() override
    {
        if (!programFile.empty())
            DeleteFileA(programFile.c_str());
        SettingsFiles::TearDown();
    }

    // Named for this process, as every file of these tests is.
    const std::string programSettings = "SettingsTestProgram" + std::to_string(GetCurrentProcessId());
    std::string programFile;
};

class FailingObject : public CmObject
{
    CM_CLASS_UNREGISTERED(FailingObject, CmObject)
public:
    bool storeAttributes(FAttributes&) override { return false; }
};

} // namespace

TEST_F(SettingsFiles, SaveReplacesTheFileAndDropsTheBackup)
{
    EXPECT_FALSE(settingsFileExists("Defaults"));
    EXPECT_EQ(load("Defaults"), -1);
    EXPECT_TRUE(save("Defaults", 1));
    EXPECT_TRUE(fileExists(userFile("Defaults")));
    EXPECT_TRUE(save("Defaults", 2));
    EXPECT_EQ(load("Defaults"), 2);
    EXPECT_FALSE(fileExists(userFile("Defaults_old")));
    EXPECT_TRUE(settingsFileExists("Defaults"));
    EXPECT_TRUE(deleteSettingsFile("Defaults"));
    EXPECT_FALSE(settingsFileExists("Defaults"));
}

TEST_F(SettingsFiles, FailedWriteKeepsThePreviousFile)
{
    EXPECT_TRUE(save("Defaults", 7));
    auto attributes = cmNew<FAttributes>();
    attributes->setInt("value", 8);
    attributes->setMemberObject("bad", new FailingObject(), 1);
    EXPECT_FALSE(saveAttributesToFile("Defaults", "Root", attributes, false));
    EXPECT_EQ(load("Defaults"), 7);
    EXPECT_FALSE(fileExists(userFile("Defaults_old")));

    FailingObject object;
    EXPECT_FALSE(saveObjectToFile("Defaults", "Root", &object, false));
    EXPECT_EQ(load("Defaults"), 7);
}

TEST_F(SettingsFiles, InterruptedSaveLeavesThePreviousFileInPlace)
{
    EXPECT_TRUE(save("Defaults", 3));
    const std::string previous = readRaw(userFile("Defaults"));
    interruptedSave("Defaults");
    // The half-written file stands beside the file, which is as it was.
    EXPECT_TRUE(fileExists(newFile("Defaults")));
    EXPECT_FALSE(fileExists(userFile("Defaults_old")));
    EXPECT_EQ(readRaw(userFile("Defaults")), previous);
    EXPECT_EQ(load("Defaults"), 3);

    interruptedSave("Defaults");
    EXPECT_EQ(load("Defaults"), 3);

    // The next whole save replaces the file and leaves nothing beside it.
    EXPECT_TRUE(save("Defaults", 4));
    EXPECT_EQ(load("Defaults"), 4);
    EXPECT_FALSE(fileExists(userFile("Defaults_old")));
    EXPECT_FALSE(fileExists(newFile("Defaults")));
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(SettingsFiles, BackupWithoutFileAndStaleBackups)
{
    EXPECT_TRUE(save("Defaults", 5));
    // Died after the file became the backup, before the new file was made.
    MoveFileA(userFile("Defaults").c_str(), userFile("Defaults_old").c_str());
    EXPECT_EQ(load("Defaults"), 5);
    EXPECT_TRUE(save("Defaults", 6));
    EXPECT_EQ(load("Defaults"), 6);
    EXPECT_FALSE(fileExists(userFile("Defaults_old")));

    // A whole file next to an old backup: the file counts, and the next save replaces the backup.
    writeRaw(userFile("Defaults_old"), "<Root><int name=\"value\" value=\"1\"/></Root>");
    EXPECT_EQ(load("Defaults"), 6);
    EXPECT_TRUE(save("Defaults", 9));
    EXPECT_EQ(load("Defaults"), 9);
    EXPECT_FALSE(fileExists(userFile("Defaults_old")));
}

TEST_F(SettingsFilesBesideTheProgram, ProgramFolderOnlyWhenTheUsersFileIsMissing)
{
    writeRaw(programFile, "<Root><int name=\"value\" value=\"11\"/></Root>");
    EXPECT_EQ(load(programSettings.c_str()), 11);
    EXPECT_FALSE(settingsFileExists(programSettings.c_str()));
    FStream* stream = openSettingsFile(programSettings.c_str());
    EXPECT_NE(stream, nullptr);
    FNFileSystem::instance()->closeStream(stream);

    writeRaw(userFile(programSettings.c_str()), "<Root><int name=\"value\" value=\"12\"/>");
    EXPECT_EQ(load(programSettings.c_str()), -1); // unreadable, and not replaced by the program's file
    EXPECT_FALSE(deleteSettingsFile("NeverThere"));
    // The unreadable file went aside; the next load finds no user's file.
    EXPECT_FALSE(deleteSettingsFile(programSettings.c_str()));
    EXPECT_TRUE(fileExists(userFile((programSettings + "_unreadable").c_str())));
    EXPECT_EQ(load(programSettings.c_str()), 11);
}

namespace {
std::string askedMessage;
int32 askAnswer = 0;
int32 recordingAsk(const char* message, const char* b1, const char* b2, const char* b3, bool*)
{
    askedMessage = std::string(message) + "|" + b1 + "|" + b2 + "|" + (b3 ? b3 : "-");
    return askAnswer;
}
} // namespace

TEST_F(SettingsFiles, AskBeforeReplacing)
{
    UAlert::setAskHook(&recordingAsk);
    auto attributes = cmNew<FAttributes>();
    attributes->setInt("value", 1);
    askedMessage.clear();
    EXPECT_TRUE(saveAttributesToFile("Layouts", "Root", attributes, true)); // nothing to replace yet
    EXPECT_EQ(askedMessage, "");

    attributes->setInt("value", 2);
    askAnswer = 2;
    EXPECT_FALSE(saveAttributesToFile("Layouts", "Root", attributes, true));
    EXPECT_EQ(askedMessage, "Do you want to replace Layouts?|Replace|Cancel|-");
    EXPECT_EQ(load("Layouts"), 1);

    askAnswer = 1;
    EXPECT_TRUE(saveAttributesToFile("Layouts", "Root", attributes, true));
    EXPECT_EQ(load("Layouts"), 2);
}

namespace {
std::string readRaw(const std::string& path) { return testfiles::readAllOr(path, "<missing>"); }

int32 __stdcall failingFlush(void*)
{
    SetLastError(ERROR_DISK_FULL);
    return 0;
}

int32 __stdcall failingClose(void* handle)
{
    CloseHandle(static_cast<HANDLE>(handle));
    SetLastError(ERROR_DISK_FULL);
    return 0;
}
} // namespace

TEST_F(SettingsFiles, LongTextsRoundTripAndTextsTheReaderRefusesAreNeverSaved)
{
    // A text far longer than any setting, with markup and high bytes, reads back as it was saved.
    std::string longText;
    for (int32 i = 0; longText.size() < 100000; ++i)
        longText += "<item " + std::to_string(i) + "> & \"\xE9\" ";
    longText.resize(100000);
    auto stored = cmNew<FAttributes>();
    stored->setCString("long", longText.c_str(), true);
    ASSERT_TRUE(saveAttributesToFile("Defaults", "Root", stored, false));
    auto back = cmNew<FAttributes>();
    ASSERT_TRUE(loadAttributesFromFile("Defaults", "Root", back));
    ASSERT_NE(back->getCString("long"), nullptr);
    EXPECT_TRUE(longText == back->getCString("long"));

    EXPECT_TRUE(save("Defaults", 1));
    auto attributes = cmNew<FAttributes>();
    attributes->setInt("value", 2);
    for (const std::string& text : {std::string(FXmlParser::kMaxValueLength + 1, 'x'),
                                    std::string(FXmlParser::kMaxValueLength / 8 + 1, '\xE9')}) {
        attributes->setCString("long", text.c_str(), true);
        EXPECT_FALSE(saveAttributesToFile("Defaults", "Root", attributes, false));
        EXPECT_EQ(load("Defaults"), 1);
        EXPECT_FALSE(fileExists(userFile("Defaults_old")));
    }
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(SettingsFiles, UnreadableFileIsKeptAsideAndTheBackupLoads)
{
    // A value longer than the reader takes (a damaged or crafted file).
    const std::string broken =
        "<Root><string name=\"t\" value=\"" + std::string(FXmlParser::kMaxValueLength + 1, 'x') + "\"/></Root>";
    struct Case
    {
        const char* what;
        bool withBackup;
    } cases[] = {{"no backup", false}, {"with backup", true}};
    for (const Case& c : cases) {
        writeRaw(userFile("Defaults"), broken);
        if (c.withBackup)
            writeRaw(userFile("Defaults_old"), "<Root><int name=\"value\" value=\"4\"/></Root>");
        shownMessages().clear();
        EXPECT_EQ(load("Defaults"), c.withBackup ? 4 : -1) << c.what;
        // Kept aside under a name that says so, unchanged; the person is told once.
        EXPECT_FALSE(fileExists(userFile("Defaults"))) << c.what;
        std::string aside = userFile(c.withBackup ? "Defaults_unreadable2" : "Defaults_unreadable");
        EXPECT_TRUE(readRaw(aside) == broken) << c.what;
        ASSERT_EQ(shownMessages().size(), 1u) << c.what;
        EXPECT_NE(shownMessages()[0].find("Defaults.xml"), std::string::npos) << shownMessages()[0];
        EXPECT_NE(shownMessages()[0].find(c.withBackup ? "Defaults_unreadable2.xml" : "Defaults_unreadable.xml"),
                  std::string::npos)
            << shownMessages()[0];
        EXPECT_EQ(load("Defaults"), c.withBackup ? 4 : -1) << c.what;
        EXPECT_EQ(shownMessages().size(), 1u) << c.what;
        // The save at exit writes the settings; the unreadable file stays where it was put.
        EXPECT_TRUE(save("Defaults", 5)) << c.what;
        EXPECT_EQ(load("Defaults"), 5) << c.what;
        EXPECT_TRUE(readRaw(aside) == broken) << c.what;
        EXPECT_FALSE(fileExists(userFile("Defaults_old"))) << c.what;
        DeleteFileA(userFile("Defaults").c_str());
    }
}

TEST_F(SettingsFiles, SaveNeverWritesOverAFileThatDoesNotRead)
{
    // Not loaded first (as when another part of the program saves): the unreadable file still survives.
    const std::string foreign = "<Other><int name=\"value\" value=\"8\"/></Other>";
    writeRaw(userFile("Defaults"), foreign);
    EXPECT_TRUE(save("Defaults", 6));
    EXPECT_EQ(load("Defaults"), 6);
    EXPECT_EQ(readRaw(userFile("Defaults_unreadable")), foreign);
}

TEST_F(SettingsFiles, WrongRootNextToAGoodBackupKeepsTheBackup)
{
    // A well-formed document of another root is not these settings: the backup is the good copy.
    writeRaw(userFile("Defaults_old"), "<Root><int name=\"value\" value=\"3\"/></Root>");
    writeRaw(userFile("Defaults"), "<Other><int name=\"value\" value=\"9\"/></Other>");
    interruptedSave("Defaults");
    EXPECT_EQ(load("Defaults"), 3);
    EXPECT_TRUE(save("Defaults", 7));
    EXPECT_EQ(load("Defaults"), 7);
}

TEST_F(SettingsFiles, FlushAndCloseFailuresFailTheSave)
{
    struct Case
    {
        const char* what;
        bool flush;
    } cases[] = {{"flush", true}, {"close", false}};
    for (const Case& c : cases) {
        EXPECT_TRUE(save("Defaults", 1)) << c.what;
        if (c.flush)
            FFileStream::setFlushCall(&failingFlush);
        else
            FFileStream::setCloseCall(&failingClose);
        EXPECT_FALSE(save("Defaults", 2)) << c.what;
        FFileStream::setFlushCall(nullptr);
        FFileStream::setCloseCall(nullptr);
        EXPECT_EQ(load("Defaults"), 1) << c.what;
        EXPECT_FALSE(fileExists(userFile("Defaults_old"))) << c.what;
    }
}

// What stands beside the settings file under a name a save uses (its new file's, the backup's, or the
// name the new file had before): a save goes ahead whatever holds it, and removes only what a save of
// its own left there.
TEST_F(SettingsFiles, WhatHoldsTheNamesOfASaveNeverBlocksItAndOnlyItsOwnFilesGo)
{
    const std::string settings = "<Root><int name=\"value\" value=\"3\"/></Root>";
    const std::string persons = "the person's own file";
    struct Row
    {
        const char* what;
        std::string at;
        bool folder;
        bool readOnly;
        std::string bytes;
        bool goes; // a save's own leftover
    } rows[] = {
        {"a person's file of the name the new file had before", userFile("Defaults_new"), false, false, persons, false},
        {"a folder at the new file's name", newFile("Defaults"), true, false, "", false},
        {"a read-only file at the new file's name", newFile("Defaults"), false, true, persons, false},
        {"a folder at the backup's name", userFile("Defaults_old"), true, false, "", false},
        {"a person's file at the backup's name", userFile("Defaults_old"), false, false, persons, false},
        {"a read-only backup", userFile("Defaults_old"), false, true, settings, false},
        {"a backup an earlier save left", userFile("Defaults_old"), false, false, settings, true},
        {"a new file an earlier save left", newFile("Defaults"), false, false, "<Root><int na", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(save("Defaults", 1));
        if (row.folder) {
            ASSERT_TRUE(CreateDirectoryA(row.at.c_str(), nullptr));
        } else {
            writeRaw(row.at, row.bytes);
            if (row.readOnly)
                SetFileAttributesA(row.at.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        EXPECT_TRUE(save("Defaults", 2));
        EXPECT_EQ(load("Defaults"), 2);
        EXPECT_EQ(fileExists(row.at), !row.goes);
        if (row.folder) {
            EXPECT_NE(GetFileAttributesA(row.at.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
        } else if (!row.goes) {
            EXPECT_EQ(readRaw(row.at), row.bytes);
        }
        // Nothing else beside the file.
        std::vector<std::string> beside = {"Defaults.xml", row.at.substr(userFolder.size() + 1)};
        std::sort(beside.begin(), beside.end());
        EXPECT_EQ(testfiles::namesIn(userFolder), row.goes ? std::vector<std::string>({"Defaults.xml"}) : beside);
        SetFileAttributesA(row.at.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(row.at.c_str());
        RemoveDirectoryA(row.at.c_str());
    }
    EXPECT_TRUE(shownMessages().empty());
}
