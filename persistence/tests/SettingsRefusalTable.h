// The table run over settings the program reads: each stored value, written by the program's own writer
// into its settings file, is replaced in turn by an absurd value, one out of its range, NaN, a number
// beyond 32 bits and a value of another kind (a text: one of another kind, one too long). For each the
// program's own reader runs after the file is loaded. Checked: a value the reader refuses gives its
// default and is told once, a copy of the file's bytes is kept aside while the file itself stays in place,
// a run that ends without its save reads the file again (told again, no second copy), and what the
// program writes back reads again with nothing refused; a number a clamping reader brings into its range
// gives the nearer limit without a word. The limits of each value go through the program's writer and
// reader unchanged.
#pragma once

#include "core/CmCString.h"
#include "persistence/tests/StoredFileMutations.h"
#include "platform/UAlert.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace settingsrefusal {

// A user's settings folder of the test's own (removed afterwards), and the messages the person is shown.
class SettingsFolder
{
public:
    SettingsFolder()
    {
        static int counter = 0;
        previousApplication = FFolderLocations::getApplicationFolderName();
        FFolderLocations::setApplicationFolderName(
            ("refusal-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)).c_str());
        CmCString folder;
        FFolderLocations::getFolder(1, folder);
        path = folder.text();
        messages().clear();
        previousHook = UAlert::setShowHook(&record);
    }
    ~SettingsFolder()
    {
        FNPath folder(path.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
        FFolderLocations::setApplicationFolderName(previousApplication.text());
        UAlert::setShowHook(previousHook);
    }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    std::string file(const std::string& name) const { return path + "\\" + name + ".xml"; }
    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> shown;
        return shown;
    }

    std::string path;

private:
    static void record(const char* message) { messages().push_back(message ? message : ""); }
    CmCString previousApplication;
    UAlert::ShowHook previousHook = nullptr;
};

inline bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::string readFile(const std::string& path)
{
    std::string bytes;
    storedfiles::readBytes(path, bytes);
    return bytes;
}

inline void writeFile(const std::string& path, const std::string& bytes) { storedfiles::writeBytes(path, bytes); }

// The kind of a stored value, with what its reader takes.
enum class Kind { kInteger, kFloat, kText };

struct Row
{
    std::string what;   // names the setting
    std::string anchor; // text before the value's element in the file (its group), "" for none
    std::string key;
    Kind kind = Kind::kInteger;
    int64_t minimum = 0;
    int64_t maximum = 0;  // for texts the longest text taken
    std::string fallback; // what the reader takes when the value is refused
    // For numbers with a fraction: the limits and a value beyond them, as text.
    std::vector<std::string> limits;
    std::string outside;
    // What the message names (the key when empty).
    std::string told;
    // The reader brings a number outside the range into it (integers only) rather than refusing it.
    bool clamps = false;
    // The program's reader of the loaded file; what it took, as text.
    std::function<std::string()> read;
    // The program's writer with a value within the limits (given as text).
    std::function<void(const std::string&)> write;
};

// One replacement of a stored value.
struct Mutation
{
    std::string what;
    std::string element; // the whole element that stands for the value
    std::string clamped; // what a clamping reader takes for it; "" when every reader refuses it
};

inline std::string element(const char* type, const std::string& key, const std::string& value)
{
    return std::string("<") + type + " name=\"" + key + "\" value=\"" + value + "\"/>";
}

inline std::vector<Mutation> mutationsOf(const Row& row)
{
    const std::string& key = row.key;
    std::vector<Mutation> out;
    if (row.kind == Kind::kText) {
        out.push_back({"another kind", element("int", key, "1")});
        out.push_back({"too long", element("string", key, std::string(size_t(row.maximum + 1), 'x'))});
        return out;
    }
    if (row.kind == Kind::kFloat) {
        out.push_back({"absurd", element("float", key, "1e308")});
        out.push_back({"out of range", element("float", key, row.outside)});
        out.push_back({"NaN", element("float", key, "nan")});
        out.push_back({"beyond what a double holds exactly", element("int", key, "9007199254740993")});
        out.push_back({"another kind", element("string", key, std::to_string(row.minimum))});
        return out;
    }
    const int64_t absurd = row.minimum > INT32_MIN ? int64_t(INT32_MIN) : int64_t(INT64_MAX);
    const int64_t outside = row.maximum < INT32_MAX ? row.maximum + 1 : row.minimum - 1;
    const auto nearer = [&row](int64_t value) {
        return std::to_string(value < row.minimum ? row.minimum : value > row.maximum ? row.maximum : value);
    };
    out.push_back({"absurd", element("int", key, std::to_string(absurd)), nearer(absurd)});
    out.push_back({"out of range", element("int", key, std::to_string(outside)), nearer(outside)});
    out.push_back({"NaN", element("float", key, "nan")});
    // Cut to 32 bits it would read as the minimum.
    const int64_t wide = (int64_t(1) << 32) + row.minimum;
    out.push_back({"over 32 bits", element("int", key, std::to_string(wide)), nearer(wide)});
    out.push_back({"another kind", element("string", key, std::to_string(row.minimum))});
    return out;
}

// The document with the first element of the key after the anchor replaced; "" when there is none.
inline std::string replaced(const std::string& document, const Row& row, const std::string& by)
{
    const size_t from = row.anchor.empty() ? 0 : document.find(row.anchor);
    if (from == std::string::npos)
        return "";
    const size_t name = document.find("name=\"" + row.key + "\"", from);
    if (name == std::string::npos)
        return "";
    const size_t start = document.rfind('<', name);
    const size_t end = document.find("/>", name);
    if (start == std::string::npos || end == std::string::npos)
        return "";
    return document.substr(0, start) + by + document.substr(end + 2);
}

// The settings file under test: its name, how the program loads it into the store its readers read,
// and how the program writes that store back at quit.
struct SettingsFile
{
    std::string name;
    std::function<void()> load;
    std::function<void()> save;
};

// Runs every row: the mutations (with `good` the document the program wrote, holding each row's value)
// and the round trip of the limits.
inline void run(const SettingsFolder& folder, const SettingsFile& file, const std::string& good,
                const std::vector<Row>& rows)
{
    const std::string path = folder.file(file.name);
    const std::string aside = folder.file(file.name + "_unreadable");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const Mutation& mutation : mutationsOf(row)) {
            SCOPED_TRACE(mutation.what);
            const std::string damaged = replaced(good, row, mutation.element);
            ASSERT_FALSE(damaged.empty()) << "the value is not in the written file";
            DeleteFileA(aside.c_str());
            writeFile(path, damaged);
            file.load();
            SettingsFolder::messages().clear();
            if (row.clamps && !mutation.clamped.empty()) {
                EXPECT_EQ(row.read(), mutation.clamped) << "brought into the range";
                EXPECT_TRUE(SettingsFolder::messages().empty()) << "without a word";
                EXPECT_FALSE(fileExists(aside));
                continue;
            }
            EXPECT_EQ(row.read(), row.fallback) << "the default stands in";
            EXPECT_EQ(row.read(), row.fallback);
            ASSERT_EQ(SettingsFolder::messages().size(), 1u) << "told once";
            EXPECT_NE(SettingsFolder::messages()[0].find(row.told.empty() ? row.key : row.told), std::string::npos)
                << SettingsFolder::messages()[0];
            EXPECT_EQ(readFile(aside), damaged) << "a copy of the file is kept as it was";
            EXPECT_EQ(readFile(path), damaged) << "the file itself stays in place";
            // The run ends without its save: the next one reads the same file, is told again, and the copy
            // already kept serves.
            file.load();
            SettingsFolder::messages().clear();
            EXPECT_EQ(row.read(), row.fallback);
            EXPECT_EQ(SettingsFolder::messages().size(), 1u) << "told once in the next run too";
            EXPECT_FALSE(fileExists(folder.file(file.name + "_unreadable2"))) << "no second copy";
            file.save();
            const std::string written = readFile(path);
            EXPECT_EQ(written.find(mutation.element), std::string::npos) << "the refused value is not written back";
            EXPECT_EQ(readFile(aside), damaged) << "the copy stays";
            // What was written back holds nothing a reader refuses.
            file.load();
            SettingsFolder::messages().clear();
            row.read();
            EXPECT_TRUE(SettingsFolder::messages().empty());
        }
        if (!row.write)
            continue;
        const std::vector<std::string> limits =
            !row.limits.empty() ? row.limits
            : row.kind == Kind::kText
                ? std::vector<std::string>{"", std::string(size_t(row.maximum), 'y')}
                : std::vector<std::string>{std::to_string(row.minimum), std::to_string(row.maximum)};
        for (const std::string& limit : limits) {
            SCOPED_TRACE("limit " + limit.substr(0, 20));
            DeleteFileA(path.c_str());
            file.load();
            row.write(limit);
            file.save();
            file.load();
            SettingsFolder::messages().clear();
            EXPECT_EQ(row.read(), limit);
            EXPECT_TRUE(SettingsFolder::messages().empty());
        }
    }
    DeleteFileA(aside.c_str());
}

} // namespace settingsrefusal
