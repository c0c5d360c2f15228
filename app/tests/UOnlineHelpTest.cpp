// Online help: reading help maps (declarations, prefixes, comments, malformed lines, limits), showing
// topics through the viewer (file choice, table of contents and index, unknown keys, keys and topics that
// would leave the help folder), localised help files and manuals, and the help button and switch.
#include "app/help/UHelpButton.h"
#include "app/help/UHelpSwitch.h"
#include "app/help/UOnlineHelp.h"
#include "app/tests/HelpTestSupport.h"
#include "core/CmLanguage.h"
#include "core/CmRef.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "platform/files/FWholeFile.h"
#include "platform/tests/SparseFile.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/windows/UWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace uonlinehelptest {

using helptest::HelpFixture;
using helptest::Log;

// Maps each key to the exact text that findTopic must give for it. That text includes the "[n]"
// prefix when a help file was declared before the entry, as in "[0]mixer.htm".
typedef std::map<std::string, std::string> Entries;

// Every key of the expected entries maps to its topic; keys outside them are absent.
void expectEntries(const UOnlineHelp& help, const Entries& expected, const std::vector<std::string>& absent)
{
    // The ASSERT leaves this helper at the first missing key, before the null pointer could be
    // compared as a string. The calling test carries on after that, so its later checks still run.
    for (const auto& entry : expected) {
        const char* topic = help.findTopic(entry.first.c_str());
        ASSERT_NE(topic, nullptr) << entry.first;
        EXPECT_EQ(entry.second, topic) << entry.first;
    }
    // Keys are looked up exactly as written. "Mixer " with a trailing blank must be absent even
    // where "Mixer" is present, which shows that the reader trimmed the key.
    for (const std::string& key : absent)
        EXPECT_EQ(help.findTopic(key.c_str()), nullptr) << key;
}

// Lists the declared names in index order. Position n in the result is the file that the topic
// prefix "[n]" refers to, so comparing whole vectors checks the order as well as the names.
std::vector<std::string> filesOf(const UOnlineHelp& help)
{
    std::vector<std::string> files;
    for (int32 i = 0; i < help.countHelpFiles(); ++i)
        files.push_back(help.getHelpFile(i));
    return files;
}

// The language of the program for one test.
class ScopedLanguage
{
public:
    // The initialiser stores the current language before the body sets the new one. The destructor
    // then puts it back at the end of the scope, even when an ASSERT leaves the test early.
    explicit ScopedLanguage(const char* code) : previous(CmLanguage::getLanguage())
    {
        CmLanguage::setLanguage(findLanguageCode(code));
    }
    ~ScopedLanguage() { CmLanguage::setLanguage(previous); }

private:
    int32 previous;
};

} // namespace uonlinehelptest

using namespace uonlinehelptest;

class OnlineHelpMap : public HelpFixture
{
};

TEST_F(OnlineHelpMap, ReadsDeclarationsKeysAndTopics)
{
    // These strings sit on both sides of the length limit: 255 characters must be taken and 256
    // refused. The long topic gets one more character in the case's text to go over the limit.
    const std::string longKey(255, 'k');
    const std::string tooLongKey(256, 'k');
    const std::string longTopic(255, 't');
    struct Case
    {
        const char* name;
        std::string text;
        // The expected answer of readHelpMap. It is false just for the colon inside a topic; lines
        // that merely add nothing still leave the answer true.
        bool whole;
        Entries entries;
        std::vector<std::string> absent;
        std::vector<std::string> files;
    };
    // A prefix comes from the latest declaration. In "<one>, A, <two>, B", A gets "[0]a.htm" and B
    // gets "[1]b.htm". In the case with control bytes, the explicit length of 20 keeps the zero
    // byte in the string. That zero byte ends the line of A, while bytes 1 and 2 stay in the topic
    // of B.
    const Case cases[] = {
        {"declared file, blanks around the colon", "<manual>\nMixer : mixer.htm\nEditor:editor.htm", true,
         {{"Mixer", "[0]mixer.htm"}, {"Editor", "[0]editor.htm"}}, {"Mixer "}, {"manual"}},
        {"no declaration, no prefix", "Mixer: mixer.htm\n", true, {{"Mixer", "mixer.htm"}}, {}, {}},
        {"the latest declaration gives the prefix", "<one>\nA: a.htm\n<two>\nB: b.htm\n<one more>\nC: c.htm", true,
         {{"A", "[0]a.htm"}, {"B", "[1]b.htm"}, {"C", "[2]c.htm"}}, {}, {"one", "two", "one more"}},
        {"a comment with a colon and a line without one add nothing", "// Mixer: mixer.htm\nEditor editor.htm\n",
         true, {}, {"// Mixer", "Mixer", "Editor editor.htm", "Editor"}, {}},
        {"the first entry of a key stays", "A: first.htm\nA: second.htm\n", true, {{"A", "first.htm"}}, {}, {}},
        {"CR, LF and CR LF all end lines", "A: a.htm\rB: b.htm\r\nC: c.htm\n\nD: d.htm", true,
         {{"A", "a.htm"}, {"B", "b.htm"}, {"C", "c.htm"}, {"D", "d.htm"}}, {}, {}},
        {"blanks inside stay, outside go", "  \t Mix Down \t:  \t the mix.htm  \t\n", true,
         {{"Mix Down", "the mix.htm"}}, {"Mix Down ", " Mix Down"}, {}},
        {"a key may begin with one slash", "/Root: root.htm\n", true, {{"/Root", "root.htm"}}, {}, {}},
        {"an entry after a declaration on its line", "<manual  > Mixer: mixer.htm", true,
         {{"Mixer", "[0]mixer.htm"}}, {}, {"manual"}},
        {"empty keys and topics add nothing", ": nokey.htm\nNoTopic:   \nA:a.htm", true, {{"A", "a.htm"}},
         {"", "NoTopic"}, {}},
        {"a colon inside a topic ends the reading", "A: a.htm\nB: b:c.htm\nC: c.htm\n", false, {{"A", "a.htm"}},
         {"B", "C"}, {}},
        {"an unclosed or empty declaration declares nothing", "<manual\n<>\nA: a.htm\n", true, {{"A", "a.htm"}},
         {"<manual"}, {}},
        {"keys and topics of 255 characters are taken, longer ones are not",
         longKey + ": long.htm\n" + tooLongKey + ": x.htm\nT: " + longTopic + "\nU: " + longTopic + "u\n", true,
         {{longKey, "long.htm"}, {"T", longTopic}}, {tooLongKey, "U"}, {}},
        {"control bytes and zero bytes end lines", std::string("A: a.htm\0B: b.htm\x01\x02\n", 20), true,
         {{"A", "a.htm"}, {"B", "b.htm\x01\x02"}}, {}, {}},
        {"nothing at all", "", true, {}, {"A"}, {}},
    };
    // One object serves all the cases, so each reading must replace the whole map before it. The
    // last case depends on this: after an empty text, the "A" of the case before it must be gone.
    UOnlineHelp help;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.whole, help.readHelpMap(c.text.data(), int32(c.text.size())));
        expectEntries(help, c.entries, c.absent);
        EXPECT_EQ(c.files, filesOf(help));
    }
}

TEST_F(OnlineHelpMap, MalformedBytesNeverCrash)
{
    // Every prefix of a map full of the reader's special bytes, and bytes of every value.
    const std::string map = "<a>\n//:\n<\n>:\n :\n: :\n<b>  x:y\n/k:v\n\r\r\n::\n<<>>:z\n";
    UOnlineHelp help;
    // Cuts the text after every possible number of bytes, from none to all. The reader therefore
    // meets its end inside declarations, comments, keys and blanks, and must stop at the given
    // length rather than look for a terminator.
    for (size_t n = 0; n <= map.size(); ++n) {
        (void)help.readHelpMap(map.data(), int32(n)); // what it answers matters not here, only that it returns
        for (int32 i = 0; i < help.countHelpFiles(); ++i)
            ASSERT_NE(help.getHelpFile(i), nullptr);
    }
    // Holds the values 0 to 255 in ascending order. It is passed doubled, so the length is 2 * 256
    // = 512 and value 255 is also followed by value 0.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    (void)help.readHelpMap((bytes + bytes).data(), 512);
    EXPECT_TRUE(help.readHelpMap(nullptr, 5)) << "no text reads as an empty map";
    EXPECT_EQ(help.countHelpFiles(), 0);
}

// A map of many keys, each given twice: reading it and looking every key up searches a few entries per key,
// and the first entry of each key stays.
TEST_F(OnlineHelpMap, ALargeMapIsReadAndSearchedWithWorkThatGrowsWithIt)
{
    // The second pass gives the same keys other pages, so a later entry that won would be noticed.
    // With n = 2000, "topic 5" is written first with page5.htm and then with page2005.htm, and the
    // lookup must still give "[0]page5.htm".
    auto work = [](int32_t n) {
        std::string map = "<manual>\n";
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t i = 0; i < n; ++i)
                map += "topic " + std::to_string(i) + ": page" + std::to_string(i + pass * n) + ".htm\n";
        UOnlineHelp help;
        // The text and the object are made before this call, so the function handed over for
        // counting holds just the reading and the lookups.
        return cmListWorkOf(
            [&](int32_t count) {
                EXPECT_TRUE(help.readHelpMap(map.data(), int32(map.size())));
                for (int32_t i = 0; i < count; ++i) {
                    const char* topic = help.findTopic(("topic " + std::to_string(i)).c_str());
                    ASSERT_NE(topic, nullptr) << i;
                    EXPECT_EQ("[0]page" + std::to_string(i) + ".htm", topic);
                }
                // A lookup that fails is part of the measured work too. The key is absent only if
                // count equals n, because the map holds "topic 0" to "topic n-1".
                EXPECT_EQ(help.findTopic(("topic " + std::to_string(count)).c_str()), nullptr);
            },
            n);
    };
    std::string shown;
    // The check fills shown while the condition is evaluated, before the failure message is put
    // together, so the message can print it.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 2000, 10, shown)) << shown;
}

TEST_F(OnlineHelpMap, LoadingNeedsTheFileAndKeepsThePreviousMapWithoutIt)
{
    // The test needs a start without any online help. An instance left over from elsewhere would
    // hide that a failed load still creates one.
    EXPECT_EQ(UOnlineHelp::getInstance(), nullptr);
    EXPECT_FALSE(UOnlineHelp::loadHelpMap(folderPath())) << "no help map yet";
    ASSERT_NE(UOnlineHelp::getInstance(), nullptr) << "loading makes the online help";
    // The viewer is initialised when the instance is made, even though the load itself failed.
    // Taking the log here also empties it for the check at the end of the test.
    EXPECT_EQ(takeLog(), Log{"initialize"});

    writeFile("help map.txt", "<manual>\nMixer: mixer.htm\n");
    ASSERT_TRUE(UOnlineHelp::loadHelpMap(folderPath()));
    UOnlineHelp* help = UOnlineHelp::getInstance();
    EXPECT_STREQ(help->findTopic("Mixer"), "[0]mixer.htm");
    CmCString helpFolder;
    help->getHelpFolder().getFullPath(helpFolder);
    EXPECT_EQ(folder, helpFolder.text());

    // With the file gone, the load must fail before it touches the map in use. The same instance
    // stays, so the pointer taken earlier remains valid.
    DeleteFileA((folder + "\\help map.txt").c_str());
    EXPECT_FALSE(UOnlineHelp::loadHelpMap(folderPath()));
    EXPECT_EQ(help, UOnlineHelp::getInstance());
    EXPECT_STREQ(help->findTopic("Mixer"), "[0]mixer.htm") << "the previous map stays";

    // A file that can be opened but has a bad line behaves differently from a missing one. The old
    // map is replaced, the entries before the bad line are kept, and the answer is still false.
    writeFile("help map.txt", "A: a.htm\nB: b:c\n");
    EXPECT_FALSE(UOnlineHelp::loadHelpMap(folderPath())) << "a colon in a topic";
    EXPECT_STREQ(help->findTopic("A"), "a.htm");
    EXPECT_EQ(help->findTopic("Mixer"), nullptr);
    EXPECT_EQ(help->countHelpFiles(), 0) << "the new map's files only";

    EXPECT_TRUE(UOnlineHelp::releaseInstance());
    EXPECT_EQ(UOnlineHelp::getInstance(), nullptr);
    // The log was last taken right after the first load. These two entries alone therefore show
    // that the later loads neither initialised the viewer again nor closed its windows.
    EXPECT_EQ(takeLog(), (Log{"close all", "uninitialize 77"}));
}

// A map too large to hold is one that cannot be read: the previous map stays, nothing is told, and the
// file is closed again.
TEST_F(OnlineHelpMap, AMapTooLargeToHoldKeepsThePreviousMapAndIsClosed)
{
    writeFile("help map.txt", "<manual>\nMixer: mixer.htm\n");
    ASSERT_TRUE(UOnlineHelp::loadHelpMap(folderPath()));
    UOnlineHelp* help = UOnlineHelp::getInstance();
    takeLog();
    const int64 kTwoGigabytes = filetest::SparseFile::kTwoGigabytes;
    // The first length is one byte over the reader's limit, and the others test sizes that narrow
    // integers cannot hold. With 2^31 bytes for two gigabytes, the last one is 5 * 2^31 / 2 =
    // 5368709120, which is past 32 bits. The product is computed in int64, so it does not overflow
    // before the division.
    const int64 lengths[] = {int64(FWholeFile::kDataFileLimit) + 1, kTwoGigabytes, 5 * kTwoGigabytes / 2};
    for (int64 length : lengths) {
        SCOPED_TRACE(length);
        filetest::SparseFile map(folder + "\\help map.txt", length);
        ASSERT_TRUE(map.isMade()) << "sparse, " << map.onDisk() << " bytes on disk";
        // Starts as true so that a load which throws before answering also fails the EXPECT_FALSE
        // below.
        bool loaded = true;
        EXPECT_NO_THROW(loaded = UOnlineHelp::loadHelpMap(folderPath()));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(help, UOnlineHelp::getInstance());
        EXPECT_STREQ(help->findTopic("Mixer"), "[0]mixer.htm") << "the previous map stays";
        EXPECT_EQ(help->countHelpFiles(), 1);
        // This must be asked while map is still in scope, and after the load, since it tells
        // whether the load left a handle open on the file.
        EXPECT_TRUE(map.isFree()) << "the file is closed";
    }
    EXPECT_EQ(takeLog(), Log{}) << "nothing is told";
}

TEST_F(OnlineHelpMap, LocalisedHelpFilesReplaceTheirNamesWhenPresent)
{
    // The three declarations cover three situations: manual has a plain and a German file, editor
    // has just the plain one, and mixer.chm is declared with its extension and has no file at all.
    writeFile("help map.txt", "<manual>\n<editor>\n<mixer.chm>\n");
    writeFile("manual.chm", "");
    writeFile("manual_de.chm", "");
    writeFile("editor.chm", "");
    struct Case
    {
        const char* code;
        std::vector<std::string> files;
    } const cases[] = {
        {"de", {"manual_de", "editor", "mixer.chm"}},
        {"us", {"manual", "editor", "mixer.chm"}},
        {"fr", {"manual", "editor", "mixer.chm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The language must be set before the load, because that is when the names are chosen.
        // Each pass loads again for this reason: "de" turns manual into manual_de, while "fr"
        // finds no manual_fr.chm and keeps the plain name.
        ScopedLanguage language(c.code);
        ASSERT_TRUE(UOnlineHelp::loadHelpMap(folderPath()));
        EXPECT_EQ(c.files, filesOf(*UOnlineHelp::getInstance()));
    }
}

class OnlineHelpTopics : public HelpFixture
{
protected:
    // Empties the log after loading, so the tests compare just the viewer calls they cause
    // themselves and not the "initialize" entry. A failed ASSERT here leaves this helper, not the
    // calling test.
    void load(const std::string& map)
    {
        writeFile("help map.txt", map);
        ASSERT_TRUE(UOnlineHelp::loadHelpMap(folderPath()));
        takeLog();
    }
    std::string file(const char* name) const { return folder + "\\" + name; }
};

TEST_F(OnlineHelpTopics, KeysShowTheirTopicsInTheirHelpFiles)
{
    // The declarations number the files: manual is 0, editor.txt is 1 and the outside one is 2. A
    // topic reaches its file through that number.
    load("<manual>\nMixer : mixer.htm\n<editor.txt>\nEditor: html/editor.htm#top\n"
         "<..\\outside>\nOutside: out.htm\n");
    UOnlineHelp* help = UOnlineHelp::getInstance();
    struct Case
    {
        const char* key;
        bool shown;
        Log log;
    };
    // The cases depend on their order, since the viewer remembers which file it showed last. The
    // first Mixer and the first Editor each close the windows, and the second Editor does not. The
    // last Mixer closes them again because editor.chm was shown before it; the refused Outside in
    // between reaches the viewer with nothing.
    const Case cases[] = {
        {"Mixer", true, {"close all", "topic " + file("manual.chm") + "::mixer.htm"}},
        {"toc", true, {"contents " + file("manual.chm")}},
        {"index", true, {"index " + file("manual.chm")}},
        {"Unknown", false, {}},
        {"mixer", false, {}},
        // Another file closes the viewer's windows first; an existing extension is replaced.
        {"Editor", true, {"close all", "topic " + file("editor.chm") + "::html/editor.htm#top"}},
        {"Editor", true, {"topic " + file("editor.chm") + "::html/editor.htm#top"}},
        // A help file whose name would leave the help folder.
        {"Outside", false, {}},
        {"Mixer", true, {"close all", "topic " + file("manual.chm") + "::mixer.htm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.shown, help->showTopic(c.key));
        EXPECT_EQ(c.log, takeLog());
    }
}

TEST_F(OnlineHelpTopics, PrefixIndexesBeyondTheFilesUseTheLastFile)
{
    // Topics read before any declaration carry no prefix of the reader's.
    load("A: [5]a.htm\nB: [-3]b.htm\nC: [x]c.htm\nD: [1d.htm\nE: [1]e.htm\n<one>\n<two>\n");
    UOnlineHelp* help = UOnlineHelp::getInstance();
    struct Case
    {
        const char* key;
        // The two files have the indexes 0 and 1. "[5]" is too high and falls to the last file,
        // two.chm, while "[-3]" and "[x]" fall to the first. "[1d.htm" has no closing bracket, so
        // it is no prefix: the whole text stays the topic, in the first file.
        std::string location;
    } const cases[] = {
        {"A", file("two.chm") + "::a.htm"},
        {"B", file("one.chm") + "::b.htm"},
        {"C", file("one.chm") + "::c.htm"},
        {"D", file("one.chm") + "::[1d.htm"},
        {"E", file("two.chm") + "::e.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(help->showTopic(c.key));
        Log shown = takeLog();
        // Calling back() on an empty log would be undefined, so the test stops here first. Only
        // the last entry is compared because "close all" comes before it whenever the file
        // changes.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ("topic " + c.location, shown.back());
    }
}

TEST_F(OnlineHelpTopics, TopicsThatWouldLeaveTheirHelpFileAreNotShown)
{
    load("<manual>\nUp: ../secret.htm\nDeepUp: html/../../x.htm\nBack: ..\\x.htm\nShare: //server/x.htm\n"
         "Root: \\x.htm\nDots: ..htm\nAnchor: a.htm#..\nFine: /html/a.htm\n");
    UOnlineHelp* help = UOnlineHelp::getInstance();
    struct Case
    {
        const char* key;
        // What is refused is ".." as a whole step of the path, with either kind of slash, and a
        // start with two slashes or a backslash. "..htm" is an ordinary name, the ".." in
        // "a.htm#.." lies behind the anchor sign, and a single leading slash is accepted.
        bool shown;
    } const cases[] = {
        {"Up", false},   {"DeepUp", false}, {"Back", false}, {"Share", false},
        {"Root", false}, {"Dots", true},    {"Anchor", true}, {"Fine", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.shown, help->showTopic(c.key));
        bool displayed = false;
        // Looks for an entry that begins with "topic " and passes over others such as "close all".
        // This way the test checks whether a page was displayed, without fixing the rest of the
        // log.
        for (const std::string& entry : takeLog())
            displayed = displayed || entry.rfind("topic ", 0) == 0;
        EXPECT_EQ(c.shown, displayed);
    }
}

TEST_F(OnlineHelpTopics, WithoutHelpFilesTheManualIsMissing)
{
    // The key is found, but the map declares no file that could hold its topic. This gives an
    // alert, unlike an unknown key, which is refused without a word.
    load("Mixer: mixer.htm\n");
    EXPECT_FALSE(UOnlineHelp::getInstance()->showTopic("Mixer"));
    EXPECT_EQ(takeLog(), Log{"alert Could not find the manual !\n"});
}

TEST_F(OnlineHelpTopics, ShiftAltAndCtrlShowTheKeyItself)
{
    load("<manual>\nMixer: mixer.htm\n");
    // All three keys are needed for the alert, which takes the place of the viewer call. With
    // Shift and Ctrl alone the topic is shown as usual, and the "close all" logged then shows that
    // the alert had not opened the help file.
    controller()->setModifiers(UKeyCode::kShift | UKeyCode::kAlt | UKeyCode::kCtrl);
    EXPECT_TRUE(UOnlineHelp::getInstance()->showTopic("Mixer"));
    EXPECT_EQ(takeLog(), Log{"alert Mixer"});
    controller()->setModifiers(UKeyCode::kShift | UKeyCode::kCtrl);
    EXPECT_TRUE(UOnlineHelp::getInstance()->showTopic("Mixer"));
    EXPECT_EQ(takeLog(), (Log{"close all", "topic " + file("manual.chm") + "::mixer.htm"}));
    controller()->setModifiers(0);
}

class OnlineHelpManuals : public HelpFixture
{
};

TEST_F(OnlineHelpManuals, OpensTheManualInTheLanguageInUseOrThePlainOne)
{
    writeFile("Guide.pdf", "");
    writeFile("Guide_de.pdf", "");
    writeFile("Plain.pdf", "");
    const std::string in = " in " + folder + "\\";
    struct Case
    {
        const char* code;
        const char* name;
        bool opened;
        Log log;
    };
    // The name with the language is tried first and then the plain one. When both are missing, the
    // alert names the plain file, even for "de". Names with a parent step or a drive, and the
    // empty name, are refused silently, before anything is opened or told.
    const Case cases[] = {
        {"us", "Guide", true, {"shell open " + folder + "\\Guide.pdf" + in}},
        {"de", "Guide", true, {"shell open " + folder + "\\Guide_de.pdf" + in}},
        {"de", "Plain", true, {"shell open " + folder + "\\Plain.pdf" + in}},
        {"fr", "Guide", true, {"shell open " + folder + "\\Guide.pdf" + in}},
        {"us", "Missing", false, {"alert Could not find the manual !\n" + folder + "\\Missing.pdf"}},
        {"de", "Missing", false, {"alert Could not find the manual !\n" + folder + "\\Missing.pdf"}},
        {"us", "..\\Guide", false, {}},
        {"us", "C:Guide", false, {}},
        {"us", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.name);
        ScopedLanguage language(c.code);
        EXPECT_EQ(c.opened, UOnlineHelp::openManual(folderPath(), c.name));
        EXPECT_EQ(c.log, takeLog());
    }
    // Null is tested outside the table because the trace text in the loop adds the name to a
    // std::string, which a null pointer would make undefined.
    EXPECT_FALSE(UOnlineHelp::openManual(folderPath(), nullptr));
}

class HelpControls : public HelpFixture
{
protected:
    void SetUp() override
    {
        HelpFixture::SetUp();
        // Made after the base set-up, and adopt takes over the reference that new returns, so the
        // dialog is not counted twice.
        dialog = CmRef<UModalDialog>::adopt(new UModalDialog(URect(0, 0, 300, 200), 0, "help"));
    }
    void TearDown() override
    {
        // The dialog is let go before the base class tears down, in the reverse order of SetUp, so
        // it and its controls go while the fixture still stands.
        dialog = nullptr;
        HelpFixture::TearDown();
    }
    // Called by the test rather than from SetUp, because the controls must also be pressed while
    // no online help exists.
    void loadMap()
    {
        writeFile("help map.txt", "<manual>\nMixer: mixer.htm\nEditor: editor.htm\n");
        ASSERT_TRUE(UOnlineHelp::loadHelpMap(folderPath()));
        takeLog();
    }
    std::string shown(const char* topic) const { return "topic " + folder + "\\manual.chm::" + topic; }

    CmRef<UModalDialog> dialog;
};

TEST_F(HelpControls, AreTextControlsTitledHelpByDefault)
{
    // A null title gives the default "Help", while a null topic, as in the titled button below,
    // gives an empty one. These controls are never attached to a window, so the test holds their
    // references itself.
    auto button = CmRef<UHelpButton>::adopt(new UHelpButton(URect(0, 0, 80, 22), 1, nullptr, "Mixer"));
    EXPECT_EQ(button->getTitle(), "Help");
    EXPECT_EQ(button->getTopic(), "Mixer");
    EXPECT_EQ(button->getKind(), 1);
    for (const char* type : {"UHelpButton", "UTextButton", "UDialogControl", "UControl", "UView"})
        EXPECT_TRUE(button->isTypeOf(type)) << type;
    EXPECT_STREQ(button->getClassName(), "UHelpButton");
    auto titled = CmRef<UHelpButton>::adopt(new UHelpButton(URect(), 0, "Explain", nullptr));
    EXPECT_EQ(titled->getTitle(), "Explain");
    EXPECT_TRUE(titled->getTopic().isEmpty());

    auto helpSwitch = CmRef<UHelpSwitch>::adopt(new UHelpSwitch(URect(0, 0, 60, 20), nullptr, "Editor", nullptr));
    EXPECT_EQ(helpSwitch->getTitle(), "Help");
    EXPECT_EQ(helpSwitch->getTopic(), "Editor");
    for (const char* type : {"UHelpSwitch", "UTextSwitch", "USwitch"})
        EXPECT_TRUE(helpSwitch->isTypeOf(type)) << type;
    EXPECT_STREQ(helpSwitch->getClassName(), "UHelpSwitch");
}

TEST_F(HelpControls, AttachedTheyGiveTheWindowTheirTopic)
{
    UHelpButton* button = new UHelpButton(URect(10, 10, 90, 32), 0, nullptr, "Mixer");
    dialog->addView(button);
    EXPECT_EQ(dialog->getHelpTopic(), "Mixer");
    // Changing the topic of an attached button passes it on to the window. An empty topic is not
    // passed on, so clearing a button's topic cannot wipe out the one the window already has.
    button->setTopic("Editor");
    EXPECT_EQ(dialog->getHelpTopic(), "Editor") << "a new topic reaches the window at once";
    button->setTopic("");
    EXPECT_EQ(dialog->getHelpTopic(), "Editor") << "an empty topic leaves the window's";

    // A second window is used because the first already has a topic. Here the topic can have come
    // from the switch alone.
    auto other = CmRef<UModalDialog>::adopt(new UModalDialog(URect(0, 0, 200, 100), 0, "switch"));
    other->addView(new UHelpSwitch(URect(10, 10, 70, 30), nullptr, "Mixer", nullptr));
    EXPECT_EQ(other->getHelpTopic(), "Mixer");
}

TEST_F(HelpControls, PressedTheyShowTheirTopicOnceWhenHelpExists)
{
    UHelpButton* button = new UHelpButton(URect(10, 10, 90, 32), 0, nullptr, "Mixer");
    UHelpButton* plain = new UHelpButton(URect(10, 40, 90, 62), 0, nullptr, nullptr);
    UHelpSwitch* helpSwitch = new UHelpSwitch(URect(10, 70, 90, 90), nullptr, "Editor", nullptr);
    dialog->addView(button);
    dialog->addView(plain);
    dialog->addView(helpSwitch);
    // Set after the controls are added, because attaching a control with a topic overwrites the
    // window's. The button without a topic then falls back to this one.
    dialog->setHelpTopic("Editor");

    struct Case
    {
        const char* name;
        UControl* control;
        Log log;
    };
    const Case withoutHelp[] = {{"button", button, {}}, {"switch", helpSwitch, {}}};
    for (const Case& c : withoutHelp) {
        SCOPED_TRACE(c.name);
        // Moving the value to its maximum stands for a press. Without an instance the controls
        // must neither fail nor create one, and the log stays empty.
        c.control->getValueObject()->setIntValue(c.control->getMax());
        EXPECT_EQ(c.log, takeLog()) << "no online help: nothing happens";
        // Puts the control back at its minimum, so that the presses after the map is loaded start
        // from rest.
        c.control->getValueObject()->setIntValue(c.control->getMin());
    }

    loadMap();
    // Just the first press closes the viewer's windows, since all the topics lie in manual.chm.
    // Each log holds one "topic" entry, so the control's own return to rest must not show the
    // topic a second time.
    const Case cases[] = {
        {"button", button, {"close all", shown("mixer.htm")}},
        {"again", button, {shown("mixer.htm")}},
        {"button without topic: the window's", plain, {shown("editor.htm")}},
        {"switch", helpSwitch, {shown("editor.htm")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.control->getValueObject()->setIntValue(c.control->getMax());
        dialog->getController(); // let nothing else run in between
        EXPECT_EQ(c.log, takeLog());
        // The control returns to its minimum by itself. The "again" case relies on this, as its
        // press must be a new move from minimum to maximum.
        EXPECT_EQ(c.control->getValue(), c.control->getMin()) << "the control is back at rest";
    }
}

TEST_F(OnlineHelpTopics, F1InAWindowShowsTheWindowsHelpTopic)
{
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 200, 100), 0, "help"));
    const int32 all = UKeyCode::kShift | UKeyCode::kAlt | UKeyCode::kCtrl;
    struct Case
    {
        const char* name;
        bool loaded;
        const char* topic;
        uint8 modifiers;
        bool taken;
        Log log;
    };
    // F1 counts as taken even when there is nothing to show, with no online help or an empty
    // topic. Shift alone or another key is left to others. The three modifiers are given in the
    // key event and not set on the controller, so that case shows the topic and not the alert with
    // the key.
    const Case cases[] = {
        {"no online help", false, "Mixer", 0, true, {}},
        {"plain F1", true, "Mixer", 0, true, {"close all", "topic " + file("manual.chm") + "::mixer.htm"}},
        {"F1 with Shift, Alt and Ctrl", true, "Mixer", uint8(all), true,
         {"topic " + file("manual.chm") + "::mixer.htm"}},
        {"no help topic", true, "", 0, true, {}},
        {"F1 with Shift alone", true, "Mixer", UKeyCode::kShift, false, {}},
        {"F2", true, "Mixer", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads once, at the first case that wants help, so the case without online help has to
        // come first. The viewer's state carries over from then on, which is why the second F1
        // logs no "close all".
        if (c.loaded && !UOnlineHelp::getInstance())
            load("<manual>\nMixer: mixer.htm\n");
        window->setHelpTopic(c.topic);
        // The key is chosen by the case's name, so renaming the "F2" case would turn it into an F1
        // press.
        const uint8 key = std::string(c.name) == "F2" ? UKeyCode::kKeyF1 + 1 : UKeyCode::kKeyF1;
        EXPECT_EQ(c.taken, window->onKeyDown(UKeyCode(0, key, c.modifiers)));
        EXPECT_EQ(c.log, takeLog());
    }
}
