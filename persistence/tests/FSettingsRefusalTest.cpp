// The settings store's typed reads and the road of a refused value: a stored value of another kind than
// its writer writes, outside its range, beyond what its field holds or not a number is refused (its
// default stands in and it leaves the store) or, by a reader that clamps, brought into its range; a copy
// of the settings file that held a refused value is kept and the person told once per load, the file
// itself staying in place until a whole save replaces it.
#include "persistence/tests/SettingsRefusalTable.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/settings/FIntSetting.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/settings/FStoredValue.h"
#include "persistence/streams/FFileStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace fsettingsrefusal_test {

using settingsrefusal::SettingsFolder;

// How a value was put into a group.
enum class Stored { kInt, kFloat, kText, kObject };

// `stored` picks the one field that counts: `integer` for kInt, `number` for kFloat, `text` for
// kText and kObject. The other fields of a row are fillers and are not looked at.
struct StoredCase
{
    const char* what;
    Stored stored;
    int64 integer;
    double number;
    const char* text;
};

// The group's plain setters check no range, so a row can hold a value its reader must refuse, such
// as a tempo of 19. Putting a second value under the same key takes the place of the first, which
// lets one group serve several rows.
void put(FDefaults& group, const char* key, const StoredCase& c)
{
    switch (c.stored) {
    case Stored::kInt: group.setInt64(key, c.integer); break;
    case Stored::kFloat: group.setFloat(key, c.number); break;
    case Stored::kText: group.setString(key, c.text); break;
    // The group takes over the new object; nothing here releases it.
    case Stored::kObject: group.setObject(key, new CmString(c.text)); break;
    }
}

// NaN compares false with every number, so a check of the form "below the minimum or above the
// maximum" would let it pass. That is why it gets rows of its own beside the values that are
// merely too large.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

TEST(SettingsStoreReads, IntegersAreTakenOnlyAsStoredIntegersWithinTheirRangeOrBroughtIntoIt)
{
    struct Case
    {
        StoredCase value;
        bool taken;
        // Compared only where `taken` is true. In a refused row the 0 is a filler, as the test
        // then expects the reader's own -5.
        int32 read;
        bool clampTaken; // by a reader that brings a number into its range
        int32 clamped;
    };
    // The reader takes 20 to 240 (a tempo).
    const Case cases[] = {
        {{"the lowest", Stored::kInt, 20, 0, nullptr}, true, 20, true, 20},
        {{"the highest", Stored::kInt, 240, 0, nullptr}, true, 240, true, 240},
        {{"below", Stored::kInt, 19, 0, nullptr}, false, 0, true, 20},
        {{"above", Stored::kInt, 241, 0, nullptr}, false, 0, true, 240},
        {{"absurd", Stored::kInt, -1, 0, nullptr}, false, 0, true, 20},
        {{"the lowest 32-bit", Stored::kInt, INT32_MIN, 0, nullptr}, false, 0, true, 20},
        {{"over 32 bits, cut it would be 120", Stored::kInt, (int64(1) << 32) + 120, 0, nullptr}, false, 0, true, 240},
        {{"the highest 64-bit", Stored::kInt, INT64_MAX, 0, nullptr}, false, 0, true, 240},
        {{"the lowest 64-bit", Stored::kInt, INT64_MIN, 0, nullptr}, false, 0, true, 20},
        {{"a double", Stored::kFloat, 0, 120.0, nullptr}, false, 0, false, 0},
        {{"NaN", Stored::kFloat, 0, kNaN, nullptr}, false, 0, false, 0},
        {{"1e308", Stored::kFloat, 0, 1e308, nullptr}, false, 0, false, 0},
        {{"a text of digits", Stored::kText, 0, 0, "120"}, false, 0, false, 0},
        {{"a text object", Stored::kObject, 0, 0, "120"}, false, 0, false, 0},
    };
    // The row over 32 bits stores 4294967296 + 120 = 4294967416. Its low 32 bits alone are 120, a
    // legal tempo, so a reader that cut the value before checking it would take it. Checked whole,
    // it is refused, or clamped to 240.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.what);
        // Both readers run on each row. The pool is built inside the loop because a refused read
        // removes the key, and the second reader would then find nothing to judge.
        for (const FStoredValue::Range range : {FStoredValue::Range::kRefuse, FStoredValue::Range::kClamp}) {
            const bool clamps = range == FStoredValue::Range::kClamp;
            SCOPED_TRACE(clamps ? "clamping" : "refusing");
            const bool taken = clamps ? c.clampTaken : c.taken;
            FDefaultPool pool;
            FDefaults* group = pool.getDefaults("Program");
            put(*group, "Tempo", c.value);
            // A neighbour in the same group, to show that a refusal removes the refused key and
            // not the rest.
            group->setInt("Other", 7);
            // -5 lies outside 20 to 240 and is no result of any row, so finding it afterwards
            // proves that the reader left the variable alone.
            int32 read = -5;
            EXPECT_EQ(group->readInt("Tempo", 20, 240, read, range), taken);
            EXPECT_EQ(read, taken ? (clamps ? c.clamped : c.read) : -5) << "a refused value leaves the reader's own";
            // A refused value leaves the group: it is not written back, and the next read finds it missing.
            EXPECT_EQ(group->getValues().find("Tempo") != nullptr, taken);
            EXPECT_EQ(group->getIntValue("Other"), 7);
        }
    }
    // A missing key: false, nothing refused.
    FDefaultPool pool;
    int32 read = 3;
    // This pool is empty, so the return value is the same false as for a refusal. The 3 lies below
    // the minimum on purpose: a clamping reader that touched the caller's variable would turn it
    // into 20.
    EXPECT_FALSE(pool.readInt("Program", "Tempo", 20, 240, read));
    EXPECT_FALSE(pool.readInt("Program", "Tempo", 20, 240, read, FStoredValue::Range::kClamp));
    EXPECT_EQ(read, 3);
}

// Clamping helps a finite number of the right kind: 0.0 becomes 0.5 and 1e308 becomes 60. Minus
// infinity is refused rather than raised to 0.5. A stored integer counts as a number here, while
// readInt does not take a stored double, not even 120.0.
TEST(SettingsStoreReads, ClampingNumbersWithAFractionRefusesOnlyNaNAndOtherKinds)
{
    struct Case
    {
        StoredCase value;
        bool taken;
        double read;
    };
    // The reader takes 0.5 to 60 (minutes), bringing other finite numbers into the range.
    const Case cases[] = {
        {{"within", Stored::kFloat, 0, 2.5, nullptr}, true, 2.5},
        {{"below", Stored::kFloat, 0, 0.0, nullptr}, true, 0.5},
        {{"1e308", Stored::kFloat, 0, 1e308, nullptr}, true, 60.0},
        {{"minus infinity", Stored::kFloat, 0, -kInfinity, nullptr}, false, 0},
        {{"an integer", Stored::kInt, 7, 0, nullptr}, true, 7.0},
        {{"an integer a double does not hold exactly", Stored::kInt, (int64(1) << 53) + 1, 0, nullptr}, true, 60.0},
        {{"NaN", Stored::kFloat, 0, kNaN, nullptr}, false, 0},
        {{"a text", Stored::kText, 0, 0, "2.5"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.what);
        // A group can stand without a pool; a new one for each row keeps an earlier value from
        // being found in place of a refused one.
        FDefaults group("Program");
        put(group, "Minutes", c.value);
        double read = -5;
        EXPECT_EQ(group.readFloat("Minutes", 0.5, 60.0, read, FStoredValue::Range::kClamp), c.taken);
        EXPECT_EQ(read, c.taken ? c.read : -5);
        EXPECT_EQ(group.getValues().find("Minutes") != nullptr, c.taken);
    }
}

TEST(SettingsStoreReads, FlagsNumbersTextsAndObjects)
{
    FDefaultPool pool;
    FDefaults* group = pool.getDefaults("Program");
    struct FlagCase
    {
        int64 stored;
        bool taken;
    };
    // A flag is exactly 0 or 1, not "anything but zero": -1 and 2 are refused. The last case is
    // 4294967297, whose low 32 bits are 1, so it would pass for true if it were cut to 32 bits
    // first.
    for (const FlagCase& c : {FlagCase{0, true}, FlagCase{1, true}, FlagCase{-1, false}, FlagCase{2, false},
                              FlagCase{(int64(1) << 32) + 1, false}}) {
        SCOPED_TRACE(c.stored);
        group->setInt64("Flag", c.stored);
        bool flag = false;
        EXPECT_EQ(group->readFlag("Flag", flag), c.taken);
        // True is expected for a stored 1 alone. A stored 0 reads as false, and a refused value
        // leaves the false the variable started with.
        EXPECT_EQ(flag, c.taken && c.stored == 1);
    }

    struct NumberCase
    {
        StoredCase value;
        bool taken;
    };
    const NumberCase numbers[] = {
        {{"within", Stored::kFloat, 0, 0.5, nullptr}, true},
        {{"an integer within", Stored::kInt, 1, 0, nullptr}, true},
        {{"NaN", Stored::kFloat, 0, kNaN, nullptr}, false},
        {{"infinite", Stored::kFloat, 0, kInfinity, nullptr}, false},
        {{"1e308", Stored::kFloat, 0, 1e308, nullptr}, false},
        {{"below", Stored::kFloat, 0, 0.05, nullptr}, false},
        {{"an integer no double holds exactly", Stored::kInt, (int64(1) << 53) + 1, 0, nullptr}, false},
        {{"a text", Stored::kText, 0, 0, "0.5"}, false},
    };
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(c.value.what);
        put(*group, "Opacity", c.value);
        double read = -1.0;
        // No range mode is passed, and the reader then refuses: 1e308 fails here, where the
        // clamping reader above brings it to its maximum. The bounds belong to the range, as the
        // stored integer 1 meets the maximum of 1.0 and is taken.
        EXPECT_EQ(group->readFloat("Opacity", 0.1, 1.0, read), c.taken);
        EXPECT_EQ(group->getValues().find("Opacity") != nullptr, c.taken);
    }

    group->setString("Name", "Keys");
    // The limit counts the characters of the text without its terminator: "Keys" has 4 and just
    // fits, "Keyboard" has 8 and is refused.
    EXPECT_STREQ(group->readText("Name", 4), "Keys");
    group->setObject("Name", new CmString("Keys"));
    EXPECT_STREQ(group->readText("Name", 4), "Keys") << "a held text object is a text";
    group->setString("Name", "Keyboard");
    EXPECT_EQ(group->readText("Name", 4), nullptr) << "longer than the field";
    EXPECT_EQ(group->getValues().find("Name"), nullptr);
    group->setInt("Name", 1);
    // The wide limit of 100 rules out length as the reason, leaving the kind of the stored value.
    EXPECT_EQ(group->readText("Name", 100), nullptr) << "not a text";

    group->setObject("Point", new CmString("x"));
    // The class is asked for by name, and an object of another class is dropped from the group
    // like a number out of range.
    EXPECT_EQ(group->readObject("Point", "FAttributes"), nullptr) << "an object of another class";
    EXPECT_EQ(group->getValues().find("Point"), nullptr);
    group->setInt("Point", 4);
    EXPECT_EQ(group->readObject("Point", "FAttributes"), nullptr) << "no object";
    group->setObject("Point", new FAttributes());
    EXPECT_NE(group->readObject("Point", "FAttributes"), nullptr);
    // A missing key gives the same nullptr as a refused object, so the return value does not tell
    // a caller which of the two it met.
    EXPECT_EQ(group->readObject("Missing", "FAttributes"), nullptr);
}

TEST(SettingsStoreReads, AStoredNumberIsCheckedAsAWholeBeforeItIsTaken)
{
    struct Case
    {
        const char* what;
        // One level below the group's reads, a missing value and a refused one are told apart;
        // readInt answers false to both.
        FStoredValue::Result result;
        int64 minimum, maximum;
        StoredCase value;
    };
    const Case cases[] = {
        {"a 64-bit field takes 64 bits", FStoredValue::kTaken, INT64_MIN, INT64_MAX,
         {"", Stored::kInt, INT64_MIN, 0, nullptr}},
        {"within a narrow range", FStoredValue::kTaken, -3, -1, {"", Stored::kInt, -2, 0, nullptr}},
        {"just outside it", FStoredValue::kRefused, -3, -1, {"", Stored::kInt, 0, 0, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FDefaults group("Program");
        put(group, "Key", c.value);
        int64 read = 0;
        // The value is looked up first and handed over by pointer. The range includes its ends:
        // INT64_MIN is taken when it is itself the minimum, while 0 is refused by -3 to -1, being
        // one above the maximum.
        EXPECT_EQ(FStoredValue::toInt64(group.getValues().find("Key"), c.minimum, c.maximum, read), c.result);
    }
    // A null pointer is what the lookup gives for an absent key, hence missing and not refused.
    int32 read = 0;
    EXPECT_EQ(FStoredValue::toInt32(nullptr, 0, 1, read), FStoredValue::kMissing);
}

// The road of a refused value through the settings file "Defaults".
class SettingsRefusalFile : public ::testing::Test
{
protected:
    SettingsFolder folder;

    // The file as the store writes it, holding the group with a value and a neighbour.
    std::string writeGood(int32 tempo)
    {
        // A pool of its own, so the one a test examines gets its values from the file and not from
        // this setup.
        FDefaultPool pool;
        pool.setInt("Program", "Tempo", tempo);
        pool.setInt("Program", "Volume", 90);
        EXPECT_TRUE(saveObjectToFile(FDefaultPool::kFileName, FDefaultPool::kRootName, &pool, false));
        return settingsrefusal::readFile(folder.file("Defaults"));
    }
    // That file with the value of the key replaced by the integer `value` (written as the file when
    // `write`).
    std::string writeDamaged(const char* key, const char* value, bool write = true)
    {
        settingsrefusal::Row row;
        row.anchor = "Program";
        row.key = key;
        // writeGood has already written the undamaged file by the time its bytes are changed. With
        // `write` false that good file therefore stays on disk, and a test that wants it gone must
        // delete it. For "Volume" and "-1" the result holds a Tempo of 100 beside a Volume of -1.
        const std::string damaged =
            settingsrefusal::replaced(writeGood(100), row, settingsrefusal::element("int", key, value));
        if (write)
            settingsrefusal::writeFile(folder.file("Defaults"), damaged);
        return damaged;
    }
};

TEST_F(SettingsRefusalFile, ARefusedValueIsToldOnceAndACopyOfTheFileIsKept)
{
    settingsrefusal::Row tempo;
    tempo.what = "a tempo";
    tempo.anchor = "Program";
    tempo.key = "Tempo";
    tempo.minimum = 20;
    tempo.maximum = 240;
    // Must agree with the default of the FIntSetting below, since that is what its read gives once
    // the stored value is refused.
    tempo.fallback = "120";
    FDefaultPool pool;
    const FIntSetting setting{"Program", "Tempo", 20, 240, 120};
    // The callbacks hold `pool` and `setting` by reference, so both must outlive the run that
    // calls them.
    tempo.read = [&] { return std::to_string(setting.get(&pool)); };
    tempo.write = [&](const std::string& value) { EXPECT_TRUE(setting.write(&pool, std::stoi(value))); };
    settingsrefusal::SettingsFile file;
    file.name = "Defaults";
    file.load = [&] { (void)pool.load(); };
    file.save = [&] { EXPECT_TRUE(saveObjectToFile(FDefaultPool::kFileName, FDefaultPool::kRootName, &pool, false)); };
    // The good file holds 100, which is inside the range and differs from the default of 120, so a
    // value that was read can be told from one that was replaced.
    settingsrefusal::run(folder, file, writeGood(100), {tempo});

    // The writer stores nothing its reader refuses.
    EXPECT_FALSE(setting.write(&pool, 19));
    // 241 is one above the maximum, as 19 is one below the minimum, so both ends of the writer's
    // check are tried.
    EXPECT_FALSE(setting.write(&pool, 241));
}

TEST_F(SettingsRefusalFile, TheNeighboursStayAndALaterRefusalOfTheSameLoadIsNotToldAgain)
{
    writeDamaged("Volume", "-1");
    FDefaultPool pool;
    ASSERT_TRUE(pool.load());
    EXPECT_TRUE(pool.isReadFromFile());
    int32 value = 0;
    // The refusing read, not the load, makes the copy and shows the message: loading and reading
    // sound keys tells nothing.
    EXPECT_FALSE(pool.readInt("Program", "Volume", 0, 127, value));
    ASSERT_EQ(SettingsFolder::messages().size(), 1u);
    EXPECT_NE(SettingsFolder::messages()[0].find("Defaults_unreadable.xml"), std::string::npos)
        << SettingsFolder::messages()[0];
    EXPECT_TRUE(pool.readInt("Program", "Tempo", 20, 240, value));
    EXPECT_EQ(value, 100);
    // Another refused value of the same load: the copy is kept already, nothing more is told.
    pool.getDefaults("Program")->setInt("Tempo", 999);
    // 999 was set in memory and never stood in the file, yet its refusal counts towards the same
    // load, because the pool was read from a file.
    EXPECT_FALSE(pool.readInt("Program", "Tempo", 20, 240, value));
    EXPECT_EQ(SettingsFolder::messages().size(), 1u);
    EXPECT_FALSE(settingsrefusal::fileExists(folder.file("Defaults_unreadable2")));

    // A store that was not read from a file (or a group of none) refuses without telling.
    FDefaultPool memory;
    memory.setInt("Program", "Volume", -1);
    EXPECT_FALSE(memory.readInt("Program", "Volume", 0, 127, value));
    FDefaults loose("Program");
    loose.setInt("Volume", -1);
    EXPECT_FALSE(loose.readInt("Volume", 0, 127, value));
    // Still the one message from the first refusal: neither the pool filled in memory nor the
    // group without a pool has a file to copy.
    EXPECT_EQ(SettingsFolder::messages().size(), 1u);
}

// Stands in for the stream's flush call: 0 with the last error set is how a Windows call reports
// failure.
int32 __stdcall failingFlush(void*)
{
    SetLastError(ERROR_DISK_FULL);
    return 0;
}

TEST_F(SettingsRefusalFile, ARunWithoutItsSaveOrWithAFailingSaveLeavesEveryOtherSettingToTheNextStart)
{
    const std::string damaged = writeDamaged("Volume", "-1");
    // Plays a new start of the program. It reads the Tempo and leaves the damaged Volume unread,
    // so it adds no message of its own.
    const auto nextStart = [] {
        FDefaultPool pool;
        EXPECT_TRUE(pool.load());
        int32 tempo = 0;
        EXPECT_TRUE(pool.readInt("Program", "Tempo", 20, 240, tempo));
        return tempo;
    };
    {
        FDefaultPool pool;
        ASSERT_TRUE(pool.load());
        int32 value = 0;
        EXPECT_FALSE(pool.readInt("Program", "Volume", 0, 127, value));
        ASSERT_EQ(SettingsFolder::messages().size(), 1u);
        // The refusal took the value out of the pool in memory; the bytes on disk change with a
        // save and not before.
        EXPECT_EQ(settingsrefusal::readFile(folder.file("Defaults")), damaged) << "the file stays in place";
        // Ended by force: no save.
    }
    EXPECT_EQ(nextStart(), 100);
    EXPECT_EQ(SettingsFolder::messages().size(), 1u) << "the Volume is not read by this start";

    {
        FDefaultPool pool;
        ASSERT_TRUE(pool.load());
        int32 value = 0;
        EXPECT_FALSE(pool.readInt("Program", "Volume", 0, 127, value));
        // The replaced call is shared by the streams of the whole process, so it is put back right
        // after the one save meant to fail. Left in place, it would make the later saves fail too.
        FFileStream::setFlushCall(&failingFlush);
        EXPECT_FALSE(saveObjectToFile(FDefaultPool::kFileName, FDefaultPool::kRootName, &pool, false));
        FFileStream::setFlushCall(nullptr);
    }
    EXPECT_EQ(settingsrefusal::readFile(folder.file("Defaults")), damaged) << "a failed save leaves the file";
    // The failed save also clears up after itself: neither its new file nor a backup remains.
    EXPECT_FALSE(settingsrefusal::fileExists(folder.path + "\\" + FFileReplacement::newFileName("Defaults.xml").text()));
    EXPECT_FALSE(settingsrefusal::fileExists(folder.file("Defaults_old")));
    EXPECT_EQ(nextStart(), 100);
    // The second run refused the same bytes again, and the copy from the first run already holds
    // them.
    EXPECT_FALSE(settingsrefusal::fileExists(folder.file("Defaults_unreadable2"))) << "one copy serves every run";

    {
        FDefaultPool pool;
        ASSERT_TRUE(pool.load());
        int32 value = 0;
        EXPECT_FALSE(pool.readInt("Program", "Volume", 0, 127, value));
        // The first save that succeeds. The refusal has removed the Volume from this pool, so the
        // new file carries the Tempo without it.
        EXPECT_TRUE(saveObjectToFile(FDefaultPool::kFileName, FDefaultPool::kRootName, &pool, false));
    }
    // Emptied here so that the check at the end counts just what happens after the good save.
    SettingsFolder::messages().clear();
    EXPECT_EQ(nextStart(), 100);
    FDefaultPool pool;
    ASSERT_TRUE(pool.load());
    int32 value = 0;
    // False now means missing, not refused; the empty message list on the next line is what tells
    // the two apart.
    EXPECT_FALSE(pool.readInt("Program", "Volume", 0, 127, value)) << "the refused value was not written back";
    EXPECT_TRUE(SettingsFolder::messages().empty());
    EXPECT_EQ(settingsrefusal::readFile(folder.file("Defaults_unreadable")), damaged);
}

TEST_F(SettingsRefusalFile, TheBackupReadInPlaceOfTheFileIsTheOneCopied)
{
    const std::string damaged = writeDamaged("Tempo", "-1", false);
    // writeDamaged was told not to write, but the good file it started from is on disk. It has to
    // go, or the load would take it and never turn to the backup.
    DeleteFileA(folder.file("Defaults").c_str());
    settingsrefusal::writeFile(folder.file("Defaults_old"), damaged);
    FDefaultPool pool;
    ASSERT_TRUE(pool.load());
    int32 value = 0;
    EXPECT_FALSE(pool.readInt("Program", "Tempo", 20, 240, value));
    ASSERT_EQ(SettingsFolder::messages().size(), 1u);
    // The message names the file that was really read, while the copy is named after the settings
    // file: Defaults_unreadable, not Defaults_old_unreadable.
    EXPECT_NE(SettingsFolder::messages()[0].find("Defaults_old.xml"), std::string::npos) << SettingsFolder::messages()[0];
    EXPECT_EQ(settingsrefusal::readFile(folder.file("Defaults_unreadable")), damaged);
    EXPECT_EQ(settingsrefusal::readFile(folder.file("Defaults_old")), damaged) << "the backup stays in place";
    // The save writes the file anew; the kept copy stays.
    EXPECT_TRUE(saveObjectToFile(FDefaultPool::kFileName, FDefaultPool::kRootName, &pool, false));
    EXPECT_EQ(settingsrefusal::readFile(folder.file("Defaults_unreadable")), damaged);
}

TEST_F(SettingsRefusalFile, ASettingsFileOfItsOwnTakesTheSameRoad)
{
    auto attributes = cmNew<FAttributes>();
    attributes->setInt("Hidden", 1);
    ASSERT_TRUE(saveAttributesToFile("Port Setup", "PortSetup", attributes, false));
    const std::string good = settingsrefusal::readFile(folder.file("Port Setup"));
    // Nothing was loaded: nothing to tell.
    settingsFileValueRefused("Port Setup", "the port");
    EXPECT_TRUE(SettingsFolder::messages().empty());
    auto read = cmNew<FAttributes>();
    // Saving does not count as loading: a refusal reported for this name is passed over until a
    // load has succeeded.
    ASSERT_TRUE(loadAttributesFromFile("Port Setup", "PortSetup", read));
    settingsFileValueRefused("Port Setup", "the port \"Keys\"");
    settingsFileValueRefused("Port Setup", "the port \"Pads\"");
    // Two refusals after one load give one message, and it names the first of them.
    ASSERT_EQ(SettingsFolder::messages().size(), 1u);
    EXPECT_NE(SettingsFolder::messages()[0].find("the port \"Keys\""), std::string::npos);
    EXPECT_EQ(settingsrefusal::readFile(folder.file("Port Setup_unreadable")), good);
    EXPECT_EQ(settingsrefusal::readFile(folder.file("Port Setup")), good) << "the file stays in place";
    // The next load starts anew; the same bytes are not copied twice, other bytes get a copy of their own.
    ASSERT_TRUE(loadAttributesFromFile("Port Setup", "PortSetup", read));
    settingsFileValueRefused("Port Setup", "the port \"Keys\"");
    // A second load allows a second message, although the copy on disk is still the first one.
    EXPECT_EQ(SettingsFolder::messages().size(), 2u);
    EXPECT_FALSE(settingsrefusal::fileExists(folder.file("Port Setup_unreadable2")));
    // A changed value gives the file other bytes, so the copy kept so far no longer matches it and
    // the next refusal needs a second one.
    attributes->setInt("Hidden", 2);
    ASSERT_TRUE(saveAttributesToFile("Port Setup", "PortSetup", attributes, false));
    ASSERT_TRUE(loadAttributesFromFile("Port Setup", "PortSetup", read));
    settingsFileValueRefused("Port Setup", "the port \"Keys\"");
    EXPECT_EQ(SettingsFolder::messages().size(), 3u);
    // The earlier copy is not overwritten: the first keeps the bytes with Hidden at 1, the second
    // those with Hidden at 2.
    EXPECT_EQ(settingsrefusal::readFile(folder.file("Port Setup_unreadable")), good);
    EXPECT_EQ(settingsrefusal::readFile(folder.file("Port Setup_unreadable2")),
              settingsrefusal::readFile(folder.file("Port Setup")));
}

} // namespace fsettingsrefusal_test
