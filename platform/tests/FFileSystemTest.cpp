/*
 * Tests the base file system's default answers and the static copyFile, using file systems that
 * live in memory. ScriptedCopyFiles keeps contents in a map and logs opens, creates, closes and
 * deletes, so a test can check both the result and the order of steps. Bytes written to a created
 * stream reach the map when closeStream is called, which makes closing part of what is tested. A
 * stream with a byte limit provokes short writes, and a recording notifier captures progress and
 * can cancel a copy midway.
 */
#include "platform/files/FFileSystem.h"

#include "core/CmRef.h"
#include "core/CmTime.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/UProgressNotifier.h"
#include "platform/files/FFileIterator.h"
#include "platform/files/FPath.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A memory stream whose writes stop taking bytes once a number of them was written.
class ShortWritingStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(ShortWritingStream, FMemoryStream)
public:
    explicit ShortWritingStream(int64 limit) : limit(limit) {}
    int64 write(const void* buffer, int64 count) override
    {
        // Room is measured from the current size, so the limit covers all writes together. With a
        // limit of 3, writing the 7 bytes of "payload" takes 3 and answers 3; a further write
        // finds room 0. The clamp keeps a negative count from reaching the base class.
        int64 room = limit - getSize();
        if (room < 0)
            room = 0;
        return FMemoryStream::write(buffer, count < room ? count : room);
    }
    int64 limit;
};

// Files in memory by name; what happens to them is logged.
class ScriptedCopyFiles : public FFileSystem
{
    CM_CLASS_UNREGISTERED(ScriptedCopyFiles, FFileSystem)
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> log;
    int64 reportedSize = -1;   // when not -1, the size getFileSize answers
    int64 writeLimit = -1;     // when not -1, created streams take no more bytes than this
    bool refuseCreate = false;
    // Handed out through the error pointer when refuseCreate is set, and otherwise unused.
    int32 createError = 0;

    // The full path text is the map key. Paths from copyTestPath lie in the root folder, so
    // "a.bin" is stored under "\a.bin".
    static std::string nameOf(FPath* path) { return path->getFullPathText().getText(); }

    bool exists(FPath* path) override { return files.count(nameOf(path)) != 0; }
    int64 getFileSize(FPath* path) override
    {
        // A scripted size wins even for a missing file. The exists check comes before the lookup
        // because operator[] would insert an empty entry and make the file appear.
        return reportedSize != -1 ? reportedSize : exists(path) ? int64(files[nameOf(path)].size()) : 0;
    }
    FStream* openStream(FPath* path, int32 mode, int32*) override
    {
        log.push_back("open " + nameOf(path) + " " + std::to_string(mode));
        if (!exists(path))
            return nullptr;
        auto stream = new FMemoryStream();
        // The reader gets a stream filled with a copy of the content. Writing leaves the position
        // at the end, so without the rewind the copy would read nothing.
        stream->write(files[nameOf(path)].data(), int64(files[nameOf(path)].size()));
        stream->rewind();
        return stream;
    }
    FStream* createStream(FPath* path, int32 mode, int32* error) override
    {
        log.push_back("create " + nameOf(path) + " " + std::to_string(mode));
        if (refuseCreate) {
            if (error)
                *error = createError;
            return nullptr;
        }
        // The old content is gone as soon as the target is created, before any byte arrives. A
        // copy that fails later therefore leaves an entry behind unless it deletes it.
        files[nameOf(path)] = "";
        writing[nameOf(path)] = writeLimit != -1 ? new ShortWritingStream(writeLimit) : new FMemoryStream();
        return writing[nameOf(path)];
    }
    bool closeStream(FStream* stream) override
    {
        // A stream found here by its address came from createStream; one that isn't found is taken
        // for a source.
        for (auto& open : writing)
            if (open.second == stream) {
                auto memory = static_cast<FMemoryStream*>(stream);
                // The content must be taken before the release below, which may destroy the stream
                // and its data.
                files[open.first] = std::string(reinterpret_cast<char*>(memory->getData()), size_t(memory->getSize()));
                log.push_back("close " + open.first);
                // This ends the life of the element that "open" refers to, so the log entry is
                // made first and the function returns without continuing the loop.
                writing.erase(open.first);
                stream->release();
                return true;
            }
        log.push_back("close source");
        stream->release();
        return true;
    }
    bool deleteFile(FPath* path) override
    {
        log.push_back("delete " + nameOf(path));
        return files.erase(nameOf(path)) != 0;
    }

private:
    // Created streams not yet closed, by file name. The pointers carry no reference of their own;
    // closeStream removes the entry and releases the stream.
    std::map<std::string, FStream*> writing;
};

// Records what a copy tells it; aborts once a progress value is reached.
class CopyRecordingNotifier : public UProgressNotifier
{
public:
    // begin and end are counted and then passed on, so the base class keeps its own state in step.
    void begin() override
    {
        ++begun;
        UProgressNotifier::begin();
    }
    void end() override
    {
        ++ended;
        UProgressNotifier::end();
    }
    void setText(const char* value) override { text = value; }
    void setMinimum(int32 value) override { minimum = value; }
    void setMaximum(int32 value) override { maximum = value; }
    void setProgress(int32 value) override
    {
        progress.push_back(value);
        // Sets whichever flag is installed at that moment, the caller's or one the copy has
        // supplied. A threshold of 0 turns cancelling off.
        if (abortAt > 0 && value >= abortAt && abortFlag)
            *abortFlag = true;
    }
    int begun = 0;
    int ended = 0;
    std::string text;
    // Starting at -1 tells a limit that was never set from one set to 0.
    int32 minimum = -1;
    int32 maximum = -1;
    std::vector<int32> progress;
    int32 abortAt = 0;
};

// The caller owns the returned path; the tests adopt it into a CmRef at once.
FPath* copyTestPath(const char* name) { return new FPath(name, "\\", FPath::kFile); }

} // namespace

TEST(FFileSystem, BaseAnswersAsIfNothingCouldBeDone)
{
    auto fs = cmNew<FFileSystem>();
    auto path = CmRef<FPath>::adopt(copyTestPath("x.txt"));
    auto other = CmRef<FPath>::adopt(copyTestPath("y.txt"));
    int32 error = 0;
    CmCString text("kept");
    CmTime modified(5u), created(6u);
    EXPECT_EQ(fs->createStream(path, 2, &error), nullptr);
    EXPECT_EQ(fs->openStream(path, 5, &error), nullptr);
    EXPECT_FALSE(fs->closeStream(nullptr));
    EXPECT_FALSE(fs->deleteFile(path));
    EXPECT_FALSE(fs->exists(path));
    EXPECT_FALSE(fs->rename(path, "z.txt"));
    EXPECT_FALSE(fs->move(path, other, true));
    EXPECT_EQ(fs->copy(path, other, nullptr, &error), nullptr);
    EXPECT_FALSE(fs->createFolder(path));
    EXPECT_EQ(fs->browseForFolder(path, "t"), nullptr);
    EXPECT_EQ(fs->browseForFile(path, "t"), nullptr);
    EXPECT_FALSE(fs->setCurrentFolder(path));
    EXPECT_FALSE(fs->getVolumeInfo(path, text));
    EXPECT_FALSE(fs->removeFolder(path, true));
    // Answers true although nothing is read: the times passed in keep their values, as the 5
    // seconds show.
    EXPECT_TRUE(fs->getFileTimes(path, modified, created));
    EXPECT_EQ(modified.seconds, 5u);
    EXPECT_EQ(fs->getStreamSize(nullptr), 0);
    EXPECT_EQ(fs->getFileSize(path), 0);
    EXPECT_EQ(fs->reservedQuery(nullptr), 0);
    EXPECT_TRUE(fs->checkFileName(text, '_'));
    EXPECT_EQ(fs->newIterator(path, 0), nullptr);
    // Starts at 7 so that a write to the total would be noticed; the base class leaves it alone.
    int64 total = 7;
    EXPECT_EQ(fs->measureFolder(path, true, true, &total), 0);
    EXPECT_EQ(total, 7);
    EXPECT_EQ(error, 0);
}

TEST(FFileSystem, CopyFileBetweenFileSystems)
{
    struct Case
    {
        const char* what;
        bool sourceThere;
        bool targetThere;
        bool replace;
        int64 writeLimit;
        bool refuseCreate;
        bool copied;
        const char* log; // the second file system's log, joined by "; "
        const char* target; // the target's content afterwards, null when it is gone
    };
    const Case cases[] = {
        {"plain", true, false, false, -1, false, true, "create \\b.bin 2; close \\b.bin", "payload"},
        {"source missing", false, false, false, -1, false, false, "", nullptr},
        {"target kept", true, true, false, -1, false, false, "", "old"},
        {"target replaced", true, true, true, -1, false, true, "create \\b.bin 2; close \\b.bin", "payload"},
        {"short write", true, false, false, 3, false, false, "create \\b.bin 2; close \\b.bin; delete \\b.bin",
         nullptr},
        {"create refused", true, false, false, -1, true, false, "create \\b.bin 2", nullptr},
    };
    for (const Case& c : cases) {
        auto from = cmNew<ScriptedCopyFiles>();
        auto to = cmNew<ScriptedCopyFiles>();
        if (c.sourceThere)
            from->files["\\a.bin"] = "payload";
        if (c.targetThere)
            to->files["\\b.bin"] = "old";
        // With a limit of 3 the copy gets 3 of 7 bytes written. The expected log then shows the
        // target closed first and deleted afterwards, so no partial file remains.
        to->writeLimit = c.writeLimit;
        to->refuseCreate = c.refuseCreate;
        // Set in all cases, yet it must reach the caller just when creation is refused; the short
        // write leaves the error at 0.
        to->createError = 5;
        auto source = CmRef<FPath>::adopt(copyTestPath("a.bin"));
        auto target = CmRef<FPath>::adopt(copyTestPath("b.bin"));
        int32 error = 0;
        FPath* result = FFileSystem::copyFile(from, source, to, target, nullptr, c.replace, &error);
        // Success is answered with the very target path that was passed in, not a new object, so
        // the CmRef here remains its owner.
        EXPECT_EQ(result, c.copied ? target.get() : nullptr) << c.what;
        std::string log;
        for (const std::string& entry : to->log)
            log += (log.empty() ? "" : "; ") + entry;
        EXPECT_EQ(log, c.log) << c.what;
        if (c.target) {
            EXPECT_EQ(to->files["\\b.bin"], c.target) << c.what;
        } else {
            // Uses count, because operator[] would create the entry whose absence is being
            // checked.
            EXPECT_EQ(to->files.count("\\b.bin"), 0u) << c.what;
        }
        // A source that was opened is closed again, read with others allowed to read.
        bool opened = !from->log.empty();
        // front and back must not be called on an empty log, which is what a missing source
        // leaves.
        if (opened) {
            EXPECT_EQ(from->log.front(), "open \\a.bin 5") << c.what;
            EXPECT_EQ(from->log.back(), "close source") << c.what;
        }
        EXPECT_EQ(error, c.refuseCreate ? 5 : 0) << c.what;
    }
}

TEST(FFileSystem, CopyProgressAndCancel)
{
    struct Case
    {
        const char* what;
        int64 reportedSize;   // -1: the real size
        int32 scale;          // the notifier's own scale
        bool ownAbortFlag;
        int32 abortAt;
        int32 expectedMaximum; // -1: the notifier is not used
        int32 lastProgress;
        bool copied;
    };
    // Big enough for progress to be reported before the end, so that cancelling at 100000 catches
    // the copy midway.
    const int32 realSize = 200000;
    const Case cases[] = {
        {"plain", -1, 1, false, 0, realSize, realSize, true},
        // 5,000,000,000 / 2,147,483,647 + 1 = 3 bytes a unit.
        {"beyond 32 bits", 5000000000LL, 1, false, 0, int32(5000000000LL / 3), realSize / 3, true},
        {"notifier scale", -1, 4, false, 0, realSize / 4, realSize / 4, true},
        {"cancelled", -1, 1, false, 100000, realSize, 131072, false},
        {"cancelled by the caller's flag", -1, 1, true, 100000, realSize, 131072, false},
        {"empty source", 0, 1, false, 0, -1, 0, true},
    };
    for (const Case& c : cases) {
        auto files = cmNew<ScriptedCopyFiles>();
        // The reported size and the content may differ. In the case beyond 32 bits the maximum
        // comes from the reported size, 5,000,000,000 / 3 = 1,666,666,666, while progress ends at
        // what was really copied, 200000 / 3 = 66666.
        files->files["\\a.bin"] = std::string(c.reportedSize == 0 ? 0 : realSize, 's');
        files->reportedSize = c.reportedSize;
        CopyRecordingNotifier notifier;
        notifier.setScale(c.scale);
        notifier.abortAt = c.abortAt;
        bool callersFlag = false;
        // Without a flag from the caller the notifier has none, so cancelling works there through
        // the one the copy installs for its duration.
        if (c.ownAbortFlag)
            notifier.setAbortFlag(&callersFlag);
        auto source = CmRef<FPath>::adopt(copyTestPath("a.bin"));
        auto target = CmRef<FPath>::adopt(copyTestPath("b.bin"));
        // One file system serves as both source and target here, and the error pointer may be
        // null.
        FPath* result = FFileSystem::copyFile(files, source, files, target, &notifier, false, nullptr);
        EXPECT_EQ(result != nullptr, c.copied) << c.what;
        EXPECT_EQ(files->files.count("\\b.bin"), c.copied ? 1u : 0u) << c.what;
        // A source reported as empty is copied without starting the notifier at all, so there is
        // neither a begin nor a progress value to check.
        if (c.expectedMaximum < 0) {
            EXPECT_EQ(notifier.begun, 0) << c.what;
            EXPECT_TRUE(notifier.progress.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(notifier.begun, 1) << c.what;
        EXPECT_EQ(notifier.ended, 1) << c.what;
        EXPECT_EQ(notifier.minimum, 0) << c.what;
        EXPECT_EQ(notifier.maximum, c.expectedMaximum) << c.what;
        EXPECT_EQ(notifier.text, "Copying File: a.bin") << c.what;
        ASSERT_FALSE(notifier.progress.empty()) << c.what;
        // A first report of 0 precedes the data.
        EXPECT_EQ(notifier.progress.front(), 0) << c.what;
        // With the threshold at 100000 the last value is 131072, short of 200000: no further
        // progress is reported once the copy is cancelled.
        EXPECT_EQ(notifier.progress.back(), c.lastProgress) << c.what;
        EXPECT_EQ(notifier.getScale(), c.scale) << c.what; // the wider unit is the copy's own
        // The copy's own abort flag is taken back; the caller's stays.
        EXPECT_EQ(notifier.getAbortFlag(), c.ownAbortFlag ? &callersFlag : nullptr) << c.what;
    }
}
