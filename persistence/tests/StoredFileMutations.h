// The mutation run over stored files: deterministic mutations of a good XML document, as a person's
// settings folder may hold them (cut short, an element repeated or left out, an element of another kind
// put in, a class name changed to another registered class, absurd numbers, lengths and counts), each
// put in place of the file in turn before the program's own reader and writer run. Checked for each: the
// reader returns, a file that does not read is told (where the reader tells) and is never written over.
#pragma once

#include "core/CmRef.h"
#include "core/tests/CmTestFiles.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/streams/FStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace storedfiles {

// A test whose user's settings folder is a folder of its own (named by the prefix, the process and the
// test's number), removed afterwards.
class OwnSettingsFolder : public ::testing::Test
{
protected:
    explicit OwnSettingsFolder(const char* folderPrefix) : prefix(folderPrefix) {}
    void SetUp() override
    {
        static int counter = 0;
        previousApplication = FFolderLocations::getApplicationFolderName();
        FFolderLocations::setApplicationFolderName(
            (prefix + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)).c_str());
        CmCString folder;
        ASSERT_TRUE(FFolderLocations::getFolder(1, folder));
        userFolder = folder.text();
    }
    void TearDown() override
    {
        FNPath folder(userFolder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
        FFolderLocations::setApplicationFolderName(previousApplication.text());
    }

    std::string userFolder;

private:
    std::string prefix;
    CmCString previousApplication;
};

// A fixed-seed generator: the same sequence everywhere.
struct Random
{
    uint32 state;
    explicit Random(uint32 seed) : state(seed) {}
    uint32 below(uint32 n)
    {
        state = state * 1664525u + 1013904223u;
        return n ? (state >> 8) % n : 0;
    }
};

struct Mutation
{
    std::string what;
    std::string text;
};

// The lines of a document, each with its line end.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

// The positions of the values of an attribute (`name="`) in the text.
inline std::vector<size_t> valuesOf(const std::string& text, const char* name)
{
    std::vector<size_t> at;
    const std::string key = std::string(" ") + name + "=\"";
    for (size_t i = text.find(key); i != std::string::npos; i = text.find(key, i + 1))
        at.push_back(i + key.size());
    return at;
}

// Replaces the value that starts at `at` (up to its closing quote).
inline std::string withValue(const std::string& text, size_t at, const std::string& value)
{
    size_t end = text.find('"', at);
    if (end == std::string::npos)
        return text;
    return text.substr(0, at) + value + text.substr(end);
}

// `count` mutations of the good document; `classNames` are registered classes to put in place of the
// stored ones, `numbers` (when given) the absurd numbers to put in place of stored values.
inline std::vector<Mutation> mutationsOf(const std::string& good, uint32 seed, int32 count,
                                         const std::vector<std::string>& classNames,
                                         const std::vector<std::string>& numbers = {})
{
    static const char* const otherKinds[] = {
        "<string name=\"x\" value=\"y\"/>",
        "<int name=\"x\" value=\"1\"/>",
        "<list name=\"x\" type=\"list\"></list>",
        "<list/>",
        "<item value=\"1\"/>",
        "<member name=\"x\"><item><int name=\"y\" value=\"2\"/></item></member>",
        "<bin name=\"x\">0F</bin>",
        "<obj name=\"x\" ID=\"991\"/>",
    };
    static const char* const absurdNumbers[] = {"99999999999999999999", "-2147483649", "1e308", "nan", "-1",
                                                 "4294967296"};
    Random random(seed);
    std::vector<Mutation> out;
    const std::vector<std::string> lines = linesOf(good);
    for (int32 n = 0; n < count && !lines.empty(); ++n) {
        std::vector<std::string> edited = lines;
        const size_t line = random.below(uint32(lines.size()));
        Mutation m;
        switch (random.below(9)) {
        case 0:
            m.what = "cut short";
            m.text = good.substr(0, random.below(uint32(good.size())));
            break;
        case 1:
            m.what = "line " + std::to_string(line) + " twice";
            edited.insert(edited.begin() + line, lines[line]);
            m.text = joined(edited);
            break;
        case 2:
            m.what = "line " + std::to_string(line) + " left out";
            edited.erase(edited.begin() + line);
            m.text = joined(edited);
            break;
        case 3: {
            const char* other = otherKinds[random.below(sizeof otherKinds / sizeof *otherKinds)];
            m.what = std::string("before line ") + std::to_string(line) + ": " + other;
            edited.insert(edited.begin() + line, std::string(other) + "\n");
            m.text = joined(edited);
            break;
        }
        case 4: {
            std::vector<size_t> classes = valuesOf(good, "class");
            const std::string name = classNames.empty() ? "CmString"
                                                        : classNames[random.below(uint32(classNames.size()))];
            if (classes.empty()) {
                m.what = "an object of class " + name + " before line " + std::to_string(line);
                edited.insert(edited.begin() + line,
                              "<obj name=\"x\" ID=\"993\" class=\"" + name + "\"><int name=\"y\" value=\"1\"/></obj>\n");
                m.text = joined(edited);
            } else {
                m.what = "a class changed to " + name;
                m.text = withValue(good, classes[random.below(uint32(classes.size()))], name);
            }
            break;
        }
        case 5: {
            std::vector<size_t> values = valuesOf(good, "value");
            const std::string number =
                numbers.empty() ? absurdNumbers[random.below(sizeof absurdNumbers / sizeof *absurdNumbers)]
                                : numbers[random.below(uint32(numbers.size()))];
            m.what = "a value of " + number;
            m.text = values.empty() ? good : withValue(good, values[random.below(uint32(values.size()))], number);
            break;
        }
        case 6: {
            // Longer than any reader takes, or long within the limits.
            std::vector<size_t> values = valuesOf(good, "value");
            const size_t length = random.below(2) ? (1u << 20) + 1 : 300000;
            m.what = "a value of " + std::to_string(length) + " characters";
            m.text = values.empty() ? good
                                    : withValue(good, values[random.below(uint32(values.size()))],
                                                std::string(length, 'W'));
            break;
        }
        case 7: {
            // A list with very many items.
            std::string list = "<list name=\"x\" type=\"int\">";
            for (int32 i = 0; i < 20000; ++i)
                list += "<item value=\"7\"/>";
            list += "</list>\n";
            m.what = "a list of 20000 items before line " + std::to_string(line);
            edited.insert(edited.begin() + line, list);
            m.text = joined(edited);
            break;
        }
        default: {
            // Nested far deeper than a reader follows.
            std::string deep;
            for (int32 i = 0; i < 300; ++i)
                deep += "<member name=\"m\">";
            for (int32 i = 0; i < 300; ++i)
                deep += "</member>";
            m.what = "300 nested members before line " + std::to_string(line);
            edited.insert(edited.begin() + line, deep + "\n");
            m.text = joined(edited);
            break;
        }
        }
        out.push_back(m);
    }
    return out;
}

inline bool writeBytes(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

inline bool readBytes(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.clear();
    char block[65536];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, n);
    std::fclose(file);
    return true;
}

// The files of a folder (names only).
inline std::vector<std::string> filesIn(const std::string& folder) { return testfiles::namesIn(folder, true); }

// Whether a file of the folder holds exactly the bytes.
inline bool someFileHolds(const std::string& folder, const std::string& bytes)
{
    for (const std::string& name : filesIn(folder)) {
        std::string held;
        if (readBytes(folder + "\\" + name, held) && held == bytes)
            return true;
    }
    return false;
}

// Whether the file reads whole as a settings document of the root (as the settings files read it).
inline bool readsAsSettings(const std::string& path, const char* root)
{
    FNPath file(path.c_str(), FPath::kFile);
    int32 error = 0;
    FStream* stream = FNFileSystem::instance()->openStream(&file, kStreamRead, &error);
    if (!stream)
        return false;
    bool ok;
    {
        FAttrXmlArchive archive(stream, false);
        auto attributes = cmNew<FAttributes>();
        ok = archive.readObject(root, attributes);
    }
    FNFileSystem::instance()->closeStream(stream);
    return ok;
}

// A stored file of the program with its reader at start and its writer at exit.
struct StoredFile
{
    std::string name;
    std::string folder; // the folder of the user's file
    std::string file;   // the user's file name in it
    std::function<bool(const std::string& path)> readable;
    std::function<void()> read;
    std::function<void()> write;
    bool tellsUnreadable = false;
    // Absurd numbers of the file's own fields (empty: the run's general ones).
    std::vector<std::string> numbers;
    // Called after each read with the case and whether the file reads whole: checks what reached the
    // program and that the work stayed within its bound.
    std::function<void(const Mutation& mutation, bool readable)> afterRead;
};

// The settings store's file "Defaults.xml" in the folder: read at start by a new pool, which `pool` holds,
// and written by that pool at exit.
inline StoredFile settingsStoreFile(const std::string& name, const std::string& folder, CmRef<FDefaultPool>& pool)
{
    StoredFile file;
    file.name = name;
    file.folder = folder;
    file.file = "Defaults.xml";
    file.readable = [](const std::string& path) { return readsAsSettings(path, "Defaults"); };
    file.read = [&pool] {
        pool = cmNew<FDefaultPool>();
        (void)pool->load(); // a mutated file may not read: the run judges what the read let through
        pool->restoreAutoSavers();
    };
    file.write = [&pool] { (void)pool->save(false); }; // the run checks the file's bytes afterwards
    file.tellsUnreadable = true;
    return file;
}

inline int& alertsShown()
{
    static int count = 0;
    return count;
}

// Puts each mutation of the good document in place of the file, runs the reader and then the writer.
inline void runMutations(const StoredFile& stored, const std::string& good, uint32 seed, int32 count,
                         const std::vector<std::string>& classNames)
{
    const std::string path = stored.folder + "\\" + stored.file;
    UAlert::ShowHook previous = UAlert::setShowHook([](const char*) { ++alertsShown(); });
    int32 unreadable = 0;
    const std::vector<Mutation> mutations = mutationsOf(good, seed, count, classNames, stored.numbers);
    for (size_t i = 0; i < mutations.size(); ++i) {
        const Mutation& m = mutations[i];
        SCOPED_TRACE(stored.name + " #" + std::to_string(i) + ": " + m.what);
        for (const std::string& name : filesIn(stored.folder))
            DeleteFileA((stored.folder + "\\" + name).c_str());
        ASSERT_TRUE(writeBytes(path, m.text));
        const bool readable = stored.readable(path);
        alertsShown() = 0;
        stored.read();
        if (stored.afterRead)
            stored.afterRead(m, readable);
        if (!readable) {
            ++unreadable;
            if (stored.tellsUnreadable) {
                EXPECT_GE(alertsShown(), 1) << "the person is told of the file that did not read";
            }
            EXPECT_TRUE(someFileHolds(stored.folder, m.text)) << "the file that did not read is kept";
        }
        stored.write();
        if (!readable) {
            EXPECT_TRUE(someFileHolds(stored.folder, m.text)) << "the writer left the file that did not read";
        }
        if (::testing::Test::HasFatalFailure())
            break;
    }
    UAlert::setShowHook(previous);
    // The run meets both kinds of file.
    EXPECT_GT(unreadable, 0);
    EXPECT_LT(unreadable, int32(mutations.size()));
}

} // namespace storedfiles
