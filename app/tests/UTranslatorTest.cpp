/*
 * Tests UTranslator from its hash function up to the process-wide instance: storing and finding
 * strings, loading texts from memory, files and resources, choosing the language from the registry
 * and storing a switch for the next start. A typical test creates its own translator, sets the
 * language code and then loads a text, in that order, because strings of a foreign language are
 * refused on arrival. Much of what is touched lies outside the translator: a registry value, the
 * language in CmLanguage, the error and alert hooks, and the installed translation functions.
 * Scope objects or saved previous values put these back, and tests that use the process translator
 * set its language anew.
 */
#include "app/UApplication.h"
#include "app/UTranslationReader.h"
#include "app/UTranslator.h"
#include "app/preferences/GPreferenceManager.h"
#include "app/preferences/GPreferenceValue.h"
#include "core/CmApplicationTexts.h"
#include "core/CmLanguage.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "persistence/objects/FNode.h"
#include "persistence/registry/FRegistry.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/tests/StoredFileMutations.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FFileSystem.h"
#include "platform/UAlert.h"
#include "platform/files/FPath.h"
#include "platform/files/FWholeFile.h"
#include "platform/startup/FInitializer.h"
#include "platform/tests/FInitializerLookup.h"
#include "platform/tests/FStartupHooksAside.h"
#include "platform/tests/SparseFile.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/platform/input/UController.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/builder/UIWizard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// Loads a text, failing the test on a parse error instead of showing the box.
void translatorLoad(UTranslator& translator, const std::string& text, bool takeNames = true)
{
    // The hook is exchanged only around this one load, so a test that has installed its own gets
    // it back. ADD_FAILURE records the error without ending the test, which runs on with whatever
    // the translator then holds.
    UTranslationReader::ErrorHook previous =
        UTranslationReader::setErrorHook([](const char* report) { ADD_FAILURE() << report; });
    (void)translator.loadText(text.data(), int32(text.size()), takeNames); // a parse error fails through the hook
    UTranslationReader::setErrorHook(previous);
}

// The order matters: later tests count on "us" at index 0 and "de" at index 1.
const char* const kTranslatorLanguages = "<LanguageTable><language key=\"us\">English</language>"
                                         "<language key=\"de\">Deutsch</language></LanguageTable>";

// The program's language choice of a test, undone afterwards.
struct TranslatorLanguageScope
{
    // This goes to the system language, not to whatever was set before the test, so no test may
    // rely on an earlier choice surviving.
    ~TranslatorLanguageScope() { CmLanguage::setLanguage(CmLanguage::getSystemLanguage()); }
};

// The registry value "Language" of the test application, removed afterwards.
struct TranslatorRegistryScope
{
    FPath path;
    // The comma operator sets the application name first and only then asks for the key, so the
    // path is made under the test's name and not under the program's. The path is kept as built,
    // even if the name changes later. A null value means the test wants the entry absent, so a
    // leftover one is removed.
    explicit TranslatorRegistryScope(const char* value)
        : path("Language", (CmApplicationTexts::name() = "TranslatorTest", UTranslator::languageKey().text()),
               FPath::kFile)
    {
        if (value)
            EXPECT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, &path, value));
        else
            FRegistry::removeValue(FRegistry::kCurrentUser, &path);
    }
    ~TranslatorRegistryScope() { FRegistry::removeValue(FRegistry::kCurrentUser, &path); }
};

std::string translatorResourceText()
{
    // The null module stands for the running executable, so the resource has to be linked into the
    // test program. Its bytes carry no promise of a closing zero, hence the explicit size. A
    // missing resource gives an empty string, which callers can test for.
    HRSRC resource = FindResourceA(nullptr, "translation.xml", MAKEINTRESOURCEA(10));
    if (!resource)
        return std::string();
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    return std::string(bytes, SizeofResource(nullptr, resource));
}

} // namespace

TEST(UTranslatorHash, SignedBytesOfAtMostThirtyCharacters)
{
    // Null and the empty string both land in bucket 0.
    EXPECT_EQ(UTranslator::translationHash(nullptr, 2048), 0u);
    EXPECT_EQ(UTranslator::translationHash("", 2048), 0u);
    EXPECT_EQ(UTranslator::translationHash("a", 2048), 97u);
    // Each step multiplies the hash so far by 63 and adds the next byte. For "ab" that is 97 * 63
    // + 98 = 6209, and 6209 modulo 2048 is 65.
    EXPECT_EQ(UTranslator::translationHash("ab", 2048), (97u * 63u + 98u) % 2048u);
    // Read as signed, the byte FF is -1, which wraps to FFFFFFFF and leaves 2047 modulo 2048. Read
    // as unsigned it would give 255 and put keys with such bytes into other buckets.
    EXPECT_EQ(UTranslator::translationHash("\xFF", 2048), 0xFFFFFFFFu % 2048u) << "a byte counts as signed";
    // The thirty equal characters use up all the bytes that are hashed, so the endings "one" and
    // "two" cannot change the result.
    std::string thirty(30, 'k');
    EXPECT_EQ(UTranslator::translationHash((thirty + "one").c_str(), 2048),
              UTranslator::translationHash((thirty + "two").c_str(), 2048));

    UTranslator translator;
    translator.setLanguageCode("de");
    translatorLoad(translator, "<StringTable><String Key=\"" + thirty + "one\"><de>1</de></String><String Key=\"" +
                                   thirty + "two\"><de>2</de></String></StringTable>");
    EXPECT_STREQ(translator.translate((thirty + "one").c_str()), "1");
    EXPECT_STREQ(translator.translate((thirty + "two").c_str()), "2") << "one bucket, told apart by the whole key";
}

TEST(UTranslatorTables, CurrentLanguageFirstThenEnglishThenTheKey)
{
    UTranslator translator;
    translator.setLanguageCode("de");
    // Each key stands for one rule. "Open" has a second German text in the same element and a
    // third in a later one, "Quit" has two English texts and no German, "Same" uses the equals
    // sign, and "Mirror" has an English text that equals its key.
    translatorLoad(translator, std::string(kTranslatorLanguages) +
                                   "<StringTable>"
                                   "<String Key=\"Open\"><us>Open file</us><de>\xD6""ffnen</de><de>Auf</de></String>"
                                   "<String Key=\"Open\"><de>Zweite</de></String>"
                                   "<String Key=\"Quit\"><us>Leave</us></String>"
                                   "<String Key=\"Quit\"><us>Exit</us></String>"
                                   "<String Key=\"Same\"><de>=</de><us>=</us></String>"
                                   "<String Key=\"Mirror\"><us>Mirror</us></String>"
                                   "</StringTable>");
    EXPECT_EQ(translator.translate(nullptr), nullptr);
    const char* none = "No translation";
    // A lookup that finds nothing returns the caller's own pointer, so the result lives only as
    // long as the argument does.
    EXPECT_EQ(translator.translate(none), none) << "the same pointer";
    EXPECT_STREQ(translator.translate("Open"), "\xD6""ffnen") << "the first translation of a key wins";
    EXPECT_STREQ(translator.translate("Quit"), "Leave") << "the first English entry";
    EXPECT_STREQ(translator.translate("Same"), "Same") << "\"=\" stands for the key";
    EXPECT_STREQ(translator.findKey("\xD6""ffnen"), "Open");
    // "Leave" is what translate returns for "Quit", yet findKey does not lead back from it: with a
    // table present it looks only at texts of the current language.
    EXPECT_EQ(translator.findKey("Leave"), nullptr) << "English entries are not searched while the table exists";
    EXPECT_EQ(translator.findKey(nullptr), nullptr);
    EXPECT_TRUE(translator.hasTranslations());
    // The return value tells whether the string was taken. Leaving this one out loses nothing,
    // because a lookup without an entry yields the key anyway.
    EXPECT_FALSE(translator.addString("Mirror", "us", "Mirror")) << "an English text equal to its key";
    EXPECT_FALSE(translator.addString("x", "fr", "y")) << "another language";
}

TEST(UTranslatorTables, PooledTextsOutliveTheReadersBuffers)
{
    UTranslator translator;
    translator.setLanguageCode("de");
    // One text of 50000 bytes comes first and thousands of short ones after it, so the storage
    // must cope with both sizes. The key and text strings of the loop die with each pass; the
    // lookups below can work only if the translator copied them, and if its growth left the
    // earlier entries intact.
    std::string big(50000, 'b');
    translator.addString("Big", "de", big.c_str());
    for (int i = 0; i < 3000; ++i) {
        std::string key = "Key " + std::to_string(i);
        translator.addString(key.c_str(), "de", ("Text " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(std::string(translator.translate("Big")), big);
    EXPECT_STREQ(translator.translate("Key 0"), "Text 0");
    EXPECT_STREQ(translator.translate("Key 2999"), "Text 2999");
    EXPECT_STREQ(translator.findKey("Text 1234"), "Key 1234");
}

TEST(UTranslatorTables, KeysSharingTheirHashedBytesAreTakenOnceAndFoundByTheWholeKey)
{
    // Every key falls into one chain; the English list holds as many.
    const std::string shared(UTranslator::kHashedBytes, 's');
    // With every key in one chain, walking that chain on each insert would cost about 40000 *
    // 40000 / 2, or 800 million, key comparisons. The size makes such a walk show up as a very
    // slow test.
    const int32 n = 40000;
    UTranslator translator;
    translator.setLanguageCode("de");
    for (int32 i = 0; i < n; ++i) {
        const std::string key = shared + std::to_string(i);
        ASSERT_TRUE(translator.addString(key.c_str(), "de", ("Text " + std::to_string(i)).c_str()));
        ASSERT_TRUE(translator.addString(key.c_str(), "us", ("English " + std::to_string(i)).c_str()));
    }
    // The two lists treat a repeated key differently: the table of the current language refuses
    // it, while the English list accepts it and reports success. The lookup is expected to return
    // the first entry in both.
    EXPECT_FALSE(translator.addString((shared + "7").c_str(), "de", "Later")) << "the first translation wins";
    EXPECT_TRUE(translator.addString((shared + "7").c_str(), "us", "Later English"));
    // Samples the first key, the one added twice, one from the middle and the last.
    for (int32 i : {0, 7, n / 2, n - 1})
        EXPECT_STREQ(translator.translate((shared + std::to_string(i)).c_str()), ("Text " + std::to_string(i)).c_str());
    EXPECT_STREQ(translator.translate((shared + "x").c_str()), (shared + "x").c_str()) << "no entry: the key";

    // Keys with English only: found in the English list, its first entry winning.
    for (int32 i = n; i < 2 * n; ++i)
        translator.addString((shared + std::to_string(i)).c_str(), "us", ("Only " + std::to_string(i)).c_str());
    // This adds a second English text under key number 40003, which has no German one. The lookup
    // must still give "Only 40003" and not "Later".
    translator.addString((shared + std::to_string(n + 3)).c_str(), "us", "Later");
    EXPECT_STREQ(translator.translate((shared + std::to_string(n + 3)).c_str()), ("Only " + std::to_string(n + 3)).c_str());
    EXPECT_STREQ(translator.translate((shared + std::to_string(2 * n - 1)).c_str()),
                 ("Only " + std::to_string(2 * n - 1)).c_str());
}

// A text shared by many keys answers the key the walk over the table meets first: the lowest bucket, and
// in it the earliest entry; without a table, the first English entry. Keys fall into shared buckets and
// spread ones alike.
TEST(UTranslatorTables, ATextSharedByManyKeysAnswersTheFirstKeyOfTheWalk)
{
    const int32 n = 20000;
    const int32 texts = 701;
    const std::string shared(UTranslator::kHashedBytes, 's');
    // Every third key starts with the shared prefix and so falls into one crowded bucket; the
    // others differ in their hashed bytes and spread out.
    auto keyOf = [&](int32 i) { return (i % 3 == 0 ? shared : std::string("Key ")) + std::to_string(i); };
    // 7 and 701 have no common factor, so each of the 701 texts occurs, with about 28 keys apiece.
    // The text number repeats after 701 keys.
    auto textOf = [&](int32 i) { return "Text " + std::to_string((i * 7) % texts); };

    UTranslator translator;
    translator.setLanguageCode("de");
    // Expected: per text the key of the lowest bucket, the earlier one within a bucket.
    std::vector<std::pair<uint32, std::string>> first(size_t(texts), {UINT32_MAX, std::string()});
    for (int32 i = 0; i < n; ++i) {
        const std::string key = keyOf(i);
        ASSERT_TRUE(translator.addString(key.c_str(), "de", textOf(i).c_str()));
        const uint32 bucket = UTranslator::translationHash(key.c_str(), UTranslator::kBucketCount);
        auto& best = first[size_t((i * 7) % texts)];
        // The strict comparison keeps the earlier key when two share a bucket, since i only rises.
        // The starting value UINT32_MAX lets the first key of a text win against nothing.
        if (bucket < best.first)
            best = {bucket, key};
    }
    for (int32 t = 0; t < texts; ++t)
        ASSERT_STREQ(first[size_t(t)].second.c_str(), translator.findKey(("Text " + std::to_string(t)).c_str())) << t;
    EXPECT_EQ(nullptr, translator.findKey("Text none"));

    // English only: an unlisted language drops the table. Text t first comes with i = t * 601 modulo 701
    // (7 * 601 = 1 modulo 701).
    TranslatorLanguageScope scope;
    UTranslator english;
    english.setLanguageCode("xx");
    for (int32 i = 0; i < n; ++i)
        ASSERT_TRUE(english.addString(keyOf(i).c_str(), "us", textOf(i).c_str()));
    // Must come after the strings are added: once the fallback has dropped the table, later
    // strings for "us" are refused. It also changes the language in CmLanguage, which the scope
    // object undoes.
    english.validateLanguage();
    ASSERT_FALSE(english.hasTranslations());
    // For t = 2 the first key has i = 1202 modulo 701 = 501, and indeed 501 * 7 = 3507 = 5 * 701 +
    // 2. The keys are inserted by rising i, so this one is the first English entry with that text.
    for (int32 t = 0; t < texts; ++t)
        ASSERT_STREQ(keyOf(t * 601 % texts).c_str(), english.findKey(("Text " + std::to_string(t)).c_str())) << t;
}

TEST(UTranslatorLanguages, ListedOnceAndDoubleByteOnlyOnTheirOwnSystem)
{
    UTranslator translator;
    translatorLoad(translator, "<LanguageTable><language key=\"de\">Deutsch</language>"
                               "<language key=\"deu\">Again</language><language key=\"jp\">J</language>"
                               "<language key=\"zh\">Z</language><language key=\"ko\">K</language>"
                               "<language key=\"xx\">Unknown</language></LanguageTable>");
    int32 system = CmLanguage::getSystemLanguage();
    // "de" and "xx" count on any system, and "deu" is dropped as a second entry for German. Of the
    // three double-byte languages, one is added if the system itself runs in it, so the total is 2
    // or 3.
    int32 expected = 2 + (isMultiByteLanguage(system) ? 1 : 0);
    ASSERT_EQ(translator.countLanguages(), expected);
    EXPECT_STREQ(translator.getLanguageCodeAt(0), "de");
    if (isMultiByteLanguage(system)) {
        EXPECT_STREQ(translator.getLanguageCodeAt(1), getLanguageCode(system));
    }
    EXPECT_STREQ(translator.getLanguageCodeAt(expected - 1), "xx") << "an unknown code counts as English";
    // An index outside the list gives null at either end, so callers may probe without checking
    // the count first.
    EXPECT_EQ(translator.getLanguageCodeAt(expected), nullptr);
    EXPECT_EQ(translator.getLanguageNameAt(-1), nullptr);

    UTranslator component;
    translatorLoad(component, kTranslatorLanguages, false);
    EXPECT_EQ(component.countLanguages(), 0) << "components add no languages";
}

TEST(UTranslatorLanguages, AnUnlistedLanguageFallsBackToTheBuiltInOne)
{
    TranslatorLanguageScope restore;
    UTranslator translator;
    translator.setLanguageCode("fr");
    translatorLoad(translator, std::string(kTranslatorLanguages) +
                                   "<StringTable><String Key=\"Open\"><fr>Ouvrir</fr><us>Open it</us></String>"
                                   "</StringTable>");
    EXPECT_STREQ(translator.translate("Open"), "Ouvrir");
    // Until this call the French table serves, although "fr" is not among the listed languages.
    // The check belongs after loading, when the list is known; it then moves to "us" and throws
    // the table away.
    translator.validateLanguage();
    EXPECT_STREQ(translator.getLanguage(), "us");
    EXPECT_FALSE(translator.hasTranslations());
    EXPECT_STREQ(translator.translate("Open"), "Open it") << "the English entries serve without the table";
    EXPECT_STREQ(translator.findKey("Open it"), "Open");
    // Strings that arrive later for the current language have no table to go to.
    EXPECT_FALSE(translator.addString("Save", "us", "Store"));
    // The text itself loads without an error, yet its string is not taken, so the key comes back.
    translatorLoad(translator, "<StringTable><String Key=\"Close\"><us>Shut</us></String></StringTable>");
    EXPECT_STREQ(translator.translate("Close"), "Close");
    // The program's language has moved along with the translator's.
    EXPECT_EQ(CmLanguage::getLanguage(), 0);

    UTranslator prefixed;
    prefixed.setLanguageCode("de");
    translatorLoad(prefixed, "<LanguageTable><language key=\"deu\">Deutsch</language></LanguageTable>"
                             "<StringTable><String Key=\"Open\"><de>Auf</de></String></StringTable>");
    prefixed.validateLanguage();
    EXPECT_STREQ(prefixed.getLanguage(), "de") << "a listed code that begins with the two letters";
    EXPECT_STREQ(prefixed.translate("Open"), "Auf");
    // CmLanguage gets the index that belongs to "de", although the list spells the code "deu".
    EXPECT_EQ(CmLanguage::getLanguage(), findLanguageCode("de"));
}

TEST(UTranslatorLanguages, TheRegistryChoosesTwoLetterCodesOnly)
{
    UTranslator translator;
    {
        TranslatorRegistryScope registry("de");
        translator.readLanguageSetting();
        EXPECT_STREQ(translator.getLanguage(), "de");
    }
    // Three letters, one letter and no value at all are refused alike. The translator still holds
    // "de" from the block above, so the test also shows that a refused value brings in the system
    // language and does not leave the old one. The cast is needed because a list of string
    // literals and a bare nullptr has no common type to deduce.
    for (const char* value : {"deu", "d", static_cast<const char*>(nullptr)}) {
        TranslatorRegistryScope registry(value);
        translator.readLanguageSetting();
        EXPECT_STREQ(translator.getLanguage(), getLanguageCode(CmLanguage::getSystemLanguage())) << (value ? value : "-");
    }
}

TEST(UTranslatorLoad, TheProgramsResourceServesWhenNoFileLiesBesideIt)
{
    TranslatorLanguageScope restore;
    TranslatorRegistryScope registry("de");
    ASSERT_FALSE(translatorResourceText().empty());
    UIWizard* wizard = UIWizard::getInstance();
    // The wizard is shared by the whole process, so a definition left by an earlier test has to go
    // before the load decides about it.
    wizard->undefine("Language:Asia");
    UTranslator translator;
    // Takes the language from the registry value, then the strings from the resource. A
    // translation file lying beside the test program would be used in place of the resource and
    // could change the texts expected here.
    translator.load();
    EXPECT_STREQ(translator.getLanguage(), "de");
    EXPECT_STREQ(translator.translate("Cancel"), "Abbrechen");
    // The result equals the key, so this check passes both for an identical German text and for no
    // entry.
    EXPECT_STREQ(translator.translate("Software"), "Software");
    EXPECT_STREQ(translator.translate("Do you want to quit %s?"), "M\xF6""chten Sie %s beenden?");
    EXPECT_STREQ(translator.findKey("Nein"), "No");
    EXPECT_GE(translator.countLanguages(), 2);
    // The definition must be there exactly when the language now in use is a double-byte one. With
    // German chosen, the load must leave it undefined.
    EXPECT_EQ(wizard->isDefined("Language:Asia"), isMultiByteLanguage(CmLanguage::getLanguage()));
}

TEST(UTranslatorLoad, OnlyTheFirstLoadChoosesTheLanguage)
{
    TranslatorLanguageScope restore;
    UIWizard::getInstance()->undefine("Language:Asia");
    UTranslator translator;
    {
        TranslatorRegistryScope registry("de");
        translator.load();
    }
    ASSERT_STREQ(translator.getLanguage(), "de");
    // Remembered so that a second load that listed the languages again would be noticed. The
    // registry says "us" by then, which the second load has to ignore.
    int32 languages = translator.countLanguages();
    TranslatorRegistryScope registry("us");
    translator.load();
    EXPECT_STREQ(translator.getLanguage(), "de");
    EXPECT_STREQ(translator.translate("Cancel"), "Abbrechen");
    EXPECT_EQ(translator.countLanguages(), languages);
}

namespace {

std::vector<std::string>& translatorAlerts()
{
    // The alert hooks capture nothing and reach the list through this function. It is shared by
    // several tests, so each clears it before it counts.
    static std::vector<std::string> alerts;
    return alerts;
}

} // namespace

TEST(UTranslatorLanguage, ASwitchIsStoredForTheNextStartOnly)
{
    TranslatorLanguageScope restore;
    TranslatorRegistryScope registry("de");
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* message) { translatorAlerts().push_back(message); });
    translatorAlerts().clear();
    auto stored = [&] {
        CmCString value;
        // A value that is not there reads as empty.
        (void)FRegistry::readString(FRegistry::kCurrentUser, &registry.path, value);
        return std::string(value.text());
    };

    UTranslator empty;
    empty.setLanguageCode("de");
    // An empty list answers 0, not a negative number. That is also the position of the single
    // built-in entry that fillLanguageList offers when nothing is listed.
    EXPECT_EQ(empty.indexOfCurrentLanguage(), 0);
    empty.switchLanguage(0);  // nothing listed: nothing to switch to

    UTranslator translator;
    translatorLoad(translator, kTranslatorLanguages);
    translator.setLanguageCode("de");
    EXPECT_EQ(translator.indexOfCurrentLanguage(), 1);
    // With two languages listed, 1 is the current one, 2 is one past the end and -1 lies below the
    // start. None of them may write to the registry or raise an alert.
    for (int32 index : {1, 2, -1})
        translator.switchLanguage(index);  // the current one, or no entry
    EXPECT_EQ(stored(), "de");
    EXPECT_TRUE(translatorAlerts().empty());

    // The new code goes to the registry and the user is asked to restart, but the translator keeps
    // its language. The strings in memory are those of the old language, so it could not serve the
    // new one.
    translator.switchLanguage(0);
    EXPECT_EQ(stored(), "us");
    ASSERT_EQ(translatorAlerts().size(), 1u);
    EXPECT_EQ(translatorAlerts()[0], "You must restart the application for the language switch to take effect.");
    EXPECT_STREQ(translator.getLanguage(), "de");  // the running program keeps its language

    // Taking the running language back is stored too, without asking for a restart.
    translator.switchLanguage(1);
    EXPECT_EQ(stored(), "de");
    // Still the one alert from the first switch: the stored language and the running one agree
    // again, so there is nothing to restart for.
    EXPECT_EQ(translatorAlerts().size(), 1u);

    // The preference's callback: only its own value; loading shows the current language, applying switches.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, &registry.path, "de"));
    UIntValue value(0, 1);
    // Tag 7 belongs to some other value. The callback has to recognise its own by the tag and
    // leave this one at 0, although the current language has index 1.
    value.setTag(7);
    translator.onLanguagePreference(&value, false);
    EXPECT_EQ(value.getValue(), 0);
    value.setTag(UTranslator::kLanguagePreferenceTag);
    // With false, the callback writes the current index into the value; with true, further down,
    // it reads the value and switches to that language.
    translator.onLanguagePreference(&value, false);
    EXPECT_EQ(value.getValue(), 1);
    value.setValue(0);
    translator.onLanguagePreference(&value, true);
    EXPECT_EQ(stored(), "us");
    // A current language that is not in the list is reported as index 0, as with an empty list.
    translator.setLanguageCode("fr");
    EXPECT_EQ(translator.indexOfCurrentLanguage(), 0);
    UAlert::setShowHook(previous);
}

TEST(UTranslatorLanguage, ASwitchThatCannotBeStoredSaysSoInsteadOfAskingForARestart)
{
    TranslatorLanguageScope restore;
    TranslatorRegistryScope registry("de");
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* message) { translatorAlerts().push_back(message); });
    translatorAlerts().clear();
    UTranslator translator;
    translatorLoad(translator, kTranslatorLanguages);
    translator.setLanguageCode("de");
    // A key name longer than the registry takes: the write fails.
    const CmCString name = CmApplicationTexts::name();
    // The registry allows at most 255 characters in a key name, so 300 make the write fail. The
    // path held by the scope object was built before this and still leads to the test's own value,
    // which is how the old "de" can be read back below.
    CmApplicationTexts::name() = std::string(300, 'n').c_str();
    translator.switchLanguage(0);
    // Name and hook are put back before the first assertion, so that a failing one, which leaves
    // the test at once, cannot carry them over into other tests.
    CmApplicationTexts::name() = name;
    UAlert::setShowHook(previous);
    ASSERT_EQ(translatorAlerts().size(), 1u);
    EXPECT_EQ(translatorAlerts()[0], "The language could not be stored. The program starts in its current language.");
    CmCString value;
    EXPECT_TRUE(FRegistry::readString(FRegistry::kCurrentUser, &registry.path, value));
    EXPECT_STREQ(value.text(), "de");
}

namespace {

// Counted in a plain function and a variable outside the test because the function table takes a
// bare function pointer.
int translatorStartupLoads = 0;
void countTranslatorStartupLoad() { ++translatorStartupLoads; }

} // namespace

TEST(UTranslatorLoad, TheApplicationsRunAsksForTheStartupLoad)
{
    // Only the fourth entry is filled, the one the startup load goes through. The table is
    // installed by address, so it has to outlive the time it is installed; being static, it does.
    static const CmTranslationFunctions counting = {nullptr, nullptr, nullptr, &countTranslatorStartupLoad};
    const CmTranslationFunctions* previous = CmTranslation::install(&counting);
    translatorStartupLoads = 0;
    {
        fstartup_test::StartupHooksAside aside;
        UApplication app(UController::kHiddenFrame, uctest::processAppName("UTranslatorTestApp"), false);
        // The quit is requested before the run starts, so that run comes back without any user
        // action.
        app.getController()->quit();
        app.run();
    }
    // The real functions are installed again before the count is checked, since the tests that
    // follow need them.
    CmTranslation::install(previous);
    EXPECT_EQ(translatorStartupLoads, 1);
    // Without a translator there is nothing to load.
    previous = CmTranslation::install(nullptr);
    EXPECT_FALSE(CmTranslation::startupLoad());
    CmTranslation::install(previous);
}

TEST(UTranslatorLoad, AFileIsReadWholeAndAMissingOneFails)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // The process id keeps test programs that run at the same time from using each other's file.
    std::string path = std::string(folder) + "orb-translation-test-" + std::to_string(GetCurrentProcessId()) + ".xml";
    std::string text = "<StringTable><String Key=\"Yes\"><de>Ja</de></String></StringTable>";
    // Binary mode writes the bytes exactly as they are in the text.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    UTranslator translator;
    translator.setLanguageCode("de");
    EXPECT_TRUE(translator.loadFile(path.c_str(), true));
    EXPECT_STREQ(translator.translate("Yes"), "Ja");
    std::remove(path.c_str());
    // The path that has just loaded is tried again after the file is deleted, so the missing file
    // is the only difference between success and failure.
    EXPECT_FALSE(translator.loadFile(path.c_str(), true));
    EXPECT_FALSE(translator.loadFile(nullptr, true));
}

namespace {

std::vector<std::string>& translationBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

// The translation error boxes of a scope, recorded instead of shown.
struct TranslationBoxScope
{
    // Installing the hook in the initializer saves the former one in the same step, and the
    // destructor gives it back even when an assertion leaves the test early. The list is emptied
    // because it outlives the scope.
    TranslationBoxScope()
        : previous(UTranslationReader::setErrorHook([](const char* report) { translationBoxes().push_back(report); }))
    {
        translationBoxes().clear();
    }
    ~TranslationBoxScope() { UTranslationReader::setErrorHook(previous); }
    UTranslationReader::ErrorHook previous;
};

} // namespace

// A translation file too large to hold is refused like a damaged one: its box tells it with the file's
// path, nothing of it is taken, and the file is closed again.
TEST(UTranslatorLoad, AFileTooLargeToHoldIsRefusedLikeADamagedOneAndClosed)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path =
        std::string(folder) + "orb-translation-large-" + std::to_string(GetCurrentProcessId()) + ".xml";
    const int64 kTwoGigabytes = filetest::SparseFile::kTwoGigabytes;
    // One byte over the limit, then two gigabytes, which is more than a signed 32-bit count can
    // hold, then two and a half times that. A length cut to 32 bits anywhere on the way could make
    // the later files look acceptable.
    const int64 lengths[] = {int64(FWholeFile::kDataFileLimit) + 1, kTwoGigabytes, 5 * kTwoGigabytes / 2};
    TranslationBoxScope boxes;
    for (int64 length : lengths) {
        SCOPED_TRACE(length);
        translationBoxes().clear();
        filetest::SparseFile file(path, length);
        ASSERT_TRUE(file.isMade()) << "sparse, " << file.onDisk() << " bytes on disk";
        UTranslator translator;
        translator.setLanguageCode("de");
        // Starts as true so that a load that throws, and so never assigns it, also fails the check
        // after it.
        bool loaded = true;
        EXPECT_NO_THROW(loaded = translator.loadFile(path.c_str(), true));
        EXPECT_FALSE(loaded);
        ASSERT_EQ(1u, translationBoxes().size());
        const std::string& box = translationBoxes()[0];
        EXPECT_EQ(0u, box.find("An error occurred while parsing translation:\n")) << box;
        EXPECT_NE(std::string::npos, box.find(path)) << box;
        // The same number is expected for all three lengths, so it is not the length of the file.
        // It equals 16 * 1024 * 1024 and has to follow if the limit in the message changes.
        EXPECT_NE(std::string::npos, box.find("16777216 bytes")) << box;
        EXPECT_EQ(0, translator.countLanguages());
        EXPECT_FALSE(translator.hasTranslations());
        // Has to be asked while the SparseFile object still exists.
        EXPECT_TRUE(file.isFree()) << "the file is closed";
    }
}

TEST(UTranslatorInterface, ComponentsReachTheTranslatorThroughItsInterface)
{
    UTranslator translator;
    translator.setLanguageCode("de");
    UTranslatorInterface* component = &translator;
    // Starts as an address that no query would deliver, so a query that reports success without
    // writing the result is caught. A refused query has to set the pointer to null, which is
    // checked after the unknown id.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(component->queryInterface(FInterface::iid.bytes(), &out), kResultOk);
    EXPECT_EQ(out, component);
    EXPECT_EQ(component->queryInterface(UTranslatorInterface::iid2().bytes(), &out), kResultOk);
    EXPECT_EQ(component->queryInterface(FUID(1, 2, 3, 4).bytes(), &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    // Both calls answer 1: references are not counted. The translator here lives on the stack, so
    // a release that deleted it would be fatal.
    EXPECT_EQ(component->addRef(), 1u);
    EXPECT_EQ(component->release(), 1u);
    EXPECT_EQ(component->reserved(nullptr, nullptr), kNotImplemented);

    std::string text = std::string(kTranslatorLanguages) +
                       "<StringTable><String Key=\"Save\"><de>Speichern</de></String></StringTable>";
    // Starts at 7 to show that the call really sets it to 0. Loading through the interface adds
    // the strings but not the language names, as the empty list confirms.
    int32 reserved = 7;
    EXPECT_EQ(component->loadText(text.c_str(), int32(text.size()), &reserved), kResultOk);
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(translator.countLanguages(), 0);
    EXPECT_STREQ(component->translate("Save"), "Speichern");

    char buffer[6] = "xxxxx";
    // The size includes the closing zero: 6 bytes hold the five characters "Speic", and 1 byte
    // holds just the zero. A size of 0 is refused, because not even the zero would fit.
    EXPECT_EQ(component->translateInto("Save", buffer, 6), kResultOk);
    EXPECT_STREQ(buffer, "Speic");
    EXPECT_EQ(component->translateInto("Save", buffer, 1), kResultOk);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(component->translateInto(nullptr, buffer, 6), kInvalidArgument);
    EXPECT_EQ(component->translateInto("Save", nullptr, 6), kInvalidArgument);
    EXPECT_EQ(component->translateInto("Save", buffer, 0), kInvalidArgument);
    // Room for two letters and the closing zero, which is all a caller has to provide.
    char code[3] = "??";
    EXPECT_EQ(component->getLanguage(code), kResultOk);
    EXPECT_STREQ(code, "de");
    EXPECT_EQ(component->getLanguage(nullptr), kResultOk);

    HINSTANCE module = GetModuleHandleA(nullptr);
    // The last argument names the set of texts. Once "core" is loaded, a further call under that
    // name succeeds without needing the resource, so even "missing" is fine. With no name, or with
    // a new one, the resource is really looked for and the call answers kResultFalse.
    EXPECT_EQ(component->loadResource(module, "translation.xml", "core"), kResultOk);
    EXPECT_STREQ(translator.translate("Cancel"), "Abbrechen");
    EXPECT_EQ(component->loadResource(module, "missing", "core"), kResultOk) << "loaded once under that name";
    EXPECT_EQ(component->loadResource(module, "missing", nullptr), kResultFalse);
    EXPECT_EQ(component->loadResource(module, "missing", "other"), kResultFalse);
}

TEST(UTranslatorProcess, TheLowerLayersAndComponentsUseTheProcessTranslator)
{
    // This object is shared by the whole process and keeps its strings and language after the
    // test. For that reason the language is set here again before anything is loaded.
    UTranslator* translator = UTranslator::getInstance();
    ASSERT_TRUE(CmTranslation::isInstalled());
    const UTranslatableText empty = {""};
    EXPECT_STREQ(empty.getText(), "");
    // An empty text is returned as it is and not marked as translated.
    EXPECT_EQ(empty.translated, 0);
    translator->setLanguageCode("de");
    std::string text = translatorResourceText();
    translatorLoad(*translator, text);

    const UTranslatableText cancel = {"Cancel"};
    EXPECT_STREQ(cancel.getText(), "Abbrechen");
    // getText changes this mark although the object is const. Zero before and 1 after a lookup
    // show that the first call does the translation and records it in the object.
    EXPECT_EQ(cancel.translated, 1);
    EXPECT_STREQ(CmTranslation::translate("Yes"), "Ja");
    EXPECT_STREQ(CmTranslation::findKey("Ja"), "Yes");

    auto root = cmNew<FNode>();
    FNode* no = new FNode("No", nullptr);
    root->addChild(no);
    EXPECT_EQ(root->findChild("Nein"), no) << "node trees find children by their shown names";

    // The registrations have to run first, as the translator can be asked for by its id only
    // afterwards.
    runHostClassRegistrations();
    FInterface* component = getHostClassInstance(UTranslatorInterface::iid().bytes());
    EXPECT_EQ(component, static_cast<FInterface*>(translator));
    EXPECT_EQ(getHostClassInstance(UTranslatorInterface::iid2().bytes()), component);
}

namespace {

// Answers any path with the same translation text, so the file name written in the skin plays no
// part. The size it reports and the stream it opens both come from content() and therefore agree.
// Each open makes a new stream that has to come back through closeStream, where its reference is
// dropped.
class TranslatorSkinFiles : public FFileSystem
{
    CM_CLASS_UNREGISTERED(TranslatorSkinFiles, FFileSystem)
public:
    int64 getFileSize(FPath*) override { return int64(content().size()); }
    FStream* openStream(FPath*, int32, int32*) override
    {
        FMemoryStream* stream = new FMemoryStream();
        stream->write(content().data(), int64(content().size()));
        // Writing leaves the position at the end; without this step a reader would find nothing.
        stream->seek(0, 0);
        return stream;
    }
    bool closeStream(FStream* stream) override
    {
        stream->decRef();
        return true;
    }
    static std::string content()
    {
        return "<LanguageTable><language key=\"de\">Deutsch</language></LanguageTable>"
               "<StringTable><String Key=\"Skin text\"><de>Hautsache</de></String></StringTable>";
    }
};

} // namespace

TEST(UTranslatorProcess, ASkinsTranslationFilesGoToTheProcessTranslator)
{
    UTranslator::getInstance()->setLanguageCode("de");
    TranslatorSkinFiles* files = new TranslatorSkinFiles();
    std::string skin = "<skin><header><translations file=\"skin-de.xml\"/></header></skin>";
    FMemoryStream* stream = new FMemoryStream();
    stream->write(skin.data(), int64(skin.size()));
    stream->seek(0, 0);
    {
        UIDescriptionReader reader(stream, files);
        ASSERT_TRUE(reader.parse(nullptr));
        // The description taken here belongs to the test, which releases it below.
        UIDescription* description = reader.take(false);
        EXPECT_STREQ(CmTranslation::translate("Skin text"), "Skin text") << "a skin read changes no text";
        // Only this step hands the strings to the process translator; reading the skin merely
        // collects them in the description.
        description->applyToProgram(false);
        description->decRef();
    }
    // Stream and file system are released before the last check, so the translated text has to
    // come from the translator's own copy.
    stream->decRef();
    files->decRef();
    EXPECT_STREQ(CmTranslation::translate("Skin text"), "Hautsache");
}

// A translation text is taken whole or not at all: what stands before its error is not kept, and the
// reader's box tells of it once.
TEST(UTranslatorLoad, ATextWithAnErrorAddsNothing)
{
    static int32 reports = 0;
    UTranslationReader::ErrorHook previous = UTranslationReader::setErrorHook([](const char*) { ++reports; });
    // Ends inside the open StringTable, so each tail below continues it. Everything up to that
    // point is correct and has a language and two strings to offer, which makes anything kept from
    // it visible.
    const std::string good = "<LanguageTable><language key=\"fr\">Francais</language></LanguageTable>"
                             "<StringTable><String Key=\"Open\"><fr>Ouvrir</fr><us>Open it</us></String>";
    const char* const errors[] = {
        "<String Key=\"Close\"><fr>Fermer</fr></Strin></StringTable>", // a wrong end tag
        "<String key=\"Close\"><fr>Fermer</fr></String></StringTable>", // an attribute of another name
        "<String Key=\"Close\"><fr>Fermer",                               // cut short
        "</StringTable>stray text",                                        // text at the top level
    };
    for (const char* error : errors) {
        SCOPED_TRACE(error);
        UTranslator translator;
        // The code matches the French strings in the text; under another language they would be
        // refused anyway and the test would prove little.
        translator.setLanguageCode("fr");
        reports = 0;
        const std::string text = good + error;
        EXPECT_FALSE(translator.loadText(text.data(), int32(text.size()), true));
        // One report per failed load: the text must not be reported twice if it is gone through
        // more than once.
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(translator.countLanguages(), 0);
        EXPECT_FALSE(translator.hasTranslations());
        EXPECT_STREQ(translator.translate("Open"), "Open");
    }
    UTranslator translator;
    translator.setLanguageCode("fr");
    reports = 0;
    // The same beginning with a correct end loads, so the refusals above come from the tails
    // alone.
    const std::string whole = good + "</StringTable>";
    EXPECT_TRUE(translator.loadText(whole.data(), int32(whole.size()), true));
    EXPECT_EQ(reports, 0);
    EXPECT_STREQ(translator.translate("Open"), "Ouvrir");
    EXPECT_EQ(translator.countLanguages(), 1);
    UTranslationReader::setErrorHook(previous);
}

namespace {

// A reader that counts the characters it steps over.
class TranslatorCountingReader : public UTranslationReader
{
public:
    using UTranslationReader::UTranslationReader;
    int64 steps = 0;
    // Counting works through the virtual call: each step the parser takes with nextChar passes
    // through here before the base class moves on.
    void nextChar() override
    {
        ++steps;
        UTranslationReader::nextChar();
    }
};

} // namespace

// The stored-file mutation run over a translation file (the program's own): each mutation is read in work
// bounded by its length, and taken whole when it reads, else told once and not taken at all.
TEST(UTranslatorLoad, AMutatedTranslationFileIsTakenWholeOrNotAtAll)
{
    static int32 boxes = 0;
    UTranslationReader::ErrorHook previous = UTranslationReader::setErrorHook([](const char*) { ++boxes; });
    const std::string good = translatorResourceText();
    // An empty or tiny resource would leave hardly anything to mutate, so the run stops here.
    ASSERT_GT(good.size(), 100u);
    int32 unreadable = 0;
    const std::vector<storedfiles::Mutation> mutations = storedfiles::mutationsOf(good, 8605u, 40, {});
    for (size_t i = 0; i < mutations.size(); ++i) {
        const storedfiles::Mutation& m = mutations[i];
        SCOPED_TRACE("translation #" + std::to_string(i) + ": " + m.what);
        // Two readings of each mutation. This one has no translator behind it and measures the
        // work while finding out whether the text reads; loadText below must come to the same
        // verdict.
        TranslatorCountingReader counting(nullptr, m.text.data(), int32(m.text.size()), true);
        const bool readable = counting.parseContent(nullptr);
        // Allows two steps per character and two more, so a text of 100 bytes may take 202. A
        // reader that went back over long stretches again and again would go past this.
        EXPECT_LE(counting.steps, 2 * int64(m.text.size()) + 2);
        UTranslator translator;
        translator.setLanguageCode("de");
        boxes = 0;
        EXPECT_EQ(translator.loadText(m.text.data(), int32(m.text.size()), true), readable);
        EXPECT_EQ(boxes, readable ? 0 : 1);
        if (!readable) {
            ++unreadable;
            EXPECT_EQ(translator.countLanguages(), 0);
            EXPECT_FALSE(translator.hasTranslations());
            EXPECT_STREQ(translator.translate("Cancel"), "Cancel");
        }
    }
    // At least one mutation has to fail and at least one has to read; otherwise one half of the
    // checks above would never have been run.
    EXPECT_GT(unreadable, 0);
    EXPECT_LT(unreadable, int32(mutations.size()));
    UTranslationReader::setErrorHook(previous);
}

TEST(UTranslatorDoubleByte, TheSystemsDoubleByteTranslationLoadsByteForByte)
{
    // The texts of "Cancel" in each double-byte code page; the Japanese one's second character ends in a
    // backslash byte, which Japanese texts keep.
    struct Case
    {
        const char* code;
        // Chinese needs two versions: code page 950 encodes the same word in other bytes than the
        // simplified one, so the expected text follows the code page in use.
        const char* text;
    } cases[] = {{"jp", "\x83\x4C\x83\x83\x83\x93\x83\x5C\x83\x8B"},
                 {"zh", GetACP() == 950 ? "\xA8\xFA\xAE\xF8" : "\xC8\xA1\xCF\xFB"},
                 {"ko", "\xC3\xEB\xBC\xD2"}};
    int32 system = CmLanguage::getSystemLanguage();
    if (!isMultiByteLanguage(system)) {
        // When this variable is set, the run was meant to take place under a given code page.
        // Ending up on a single-byte system is then a failure, not a reason to skip, so such a run
        // cannot pass without having tested anything.
        if (const char* expected = std::getenv("CM_TEST_ANSI_CODE_PAGE"))
            FAIL() << "code page " << expected << " did not take effect";
        GTEST_SKIP() << "a double-byte system language runs under the Asian code-page prefixes";
    }
    std::string text = "<LanguageTable><language key=\"us\">English</language>";
    std::string strings = "<StringTable><String Key=\"Cancel\">";
    // All three double-byte languages go into one text whatever the system is. Two of them are in
    // a foreign code page, and the parser still has to get past their bytes without losing its
    // place.
    for (const Case& c : cases) {
        text += std::string("<language key=\"") + c.code + "\">" + c.text + "</language>";
        strings += std::string("<") + c.code + ">" + c.text + "</" + c.code + ">";
    }
    text += "</LanguageTable>" + strings + "</String></StringTable>";

    TranslatorLanguageScope restore;
    UTranslator translator;
    translator.setLanguageCode(getLanguageCode(system));
    translatorLoad(translator, text);
    ASSERT_EQ(translator.countLanguages(), 2) << "only the system's own double-byte language is offered";
    EXPECT_STREQ(translator.getLanguageCodeAt(1), getLanguageCode(system));
    // The language is listed, so this check must keep it and its table, and hand it on to
    // CmLanguage.
    translator.validateLanguage();
    for (const Case& c : cases)
        if (std::string(c.code) == getLanguageCode(system)) {
            EXPECT_STREQ(translator.translate("Cancel"), c.text);
            EXPECT_STREQ(translator.getLanguageNameAt(1), c.text);
        }
    EXPECT_TRUE(isMultiByteLanguage(CmLanguage::getLanguage()));

    // The first character of this text also has a backslash as its second byte, so the program's
    // own file is checked for the same trap as the text above.
    if (system == findLanguageCode("jp")) {
        UTranslator fromFile;
        fromFile.setLanguageCode("jp");
        translatorLoad(fromFile, translatorResourceText());
        EXPECT_STREQ(fromFile.translate("Software"), "\x83\x5C\x83\x74\x83\x67");
    }
}

namespace {

std::vector<std::string> translatorListEntries(UStringListValue& list)
{
    std::vector<std::string> entries;
    for (int32 i = 0; i < list.getCount(); ++i)
        entries.push_back(list.getStringAt(i));
    return entries;
}

} // namespace

TEST(UTranslatorLanguage, ThePreferenceListsTheLanguagesOrTheBuiltInOne)
{
    UTranslator empty;
    UStringListValue builtIn;
    // Without any language names the list is not left empty, so the preference still has an entry
    // to show.
    empty.fillLanguageList(builtIn);
    EXPECT_EQ(translatorListEntries(builtIn), (std::vector<std::string>{"American English (built-in)"}));

    UTranslator loaded;
    translatorLoad(loaded, kTranslatorLanguages);
    UStringListValue listed;
    loaded.fillLanguageList(listed);
    EXPECT_EQ(translatorListEntries(listed), (std::vector<std::string>{"English", "Deutsch"}));
}

TEST(UTranslatorLanguage, TheStartupHookRegistersThePreferenceWhenThereIsAManager)
{
    TranslatorLanguageScope restore;
    TranslatorRegistryScope registry("de");
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* message) { translatorAlerts().push_back(message); });
    translatorAlerts().clear();
    UTranslator* translator = UTranslator::getInstance();
    // Set before the load, or the German strings would not be kept. The registry scope above has
    // already put the test's application name in place, so what the preference stores ends up
    // under the test's key.
    translator->setLanguageCode("de");
    translatorLoad(*translator, translatorResourceText());
    const int32 german = translator->indexOfCurrentLanguage();
    ASSERT_STREQ(translator->getLanguageCodeAt(german), "de");

    // The hook is looked up by name and called by hand, so the test decides whether a preference
    // manager exists at that moment.
    FInitializer* hook = fstartup_test::findInitializer("UTranslator");
    ASSERT_NE(hook, nullptr);
    ASSERT_EQ(hook->getPrerequisite(), nullptr);
    GPreferenceManager* before = GPreferenceManager::getInstance();
    GPreferenceManager::setInstance(nullptr);
    EXPECT_TRUE(hook->getFunction()()) << "no manager: nothing to register, and no failure";

    auto manager = CmRef<GPreferenceManager>::adopt(new GPreferenceManager());
    GPreferenceManager::setInstance(manager);
    EXPECT_TRUE(hook->getFunction()());
    // The earlier manager is back before any check can end the test; the new one lives on through
    // its reference and can be examined.
    GPreferenceManager::setInstance(before);

    // The page keeps its English name, while the item is found under "Sprache" because the
    // translator was on German when the hook ran.
    const char* path[] = {"General", "Sprache", nullptr};
    auto item = cmCast<GPreferenceValue>(manager->findPreference(path));
    ASSERT_NE(item, nullptr) << "the translated name on the page \"General\"";
    EXPECT_EQ(manager->getTree()->getRoot()->countSubEntries(true), 2) << "one page, one item";
    EXPECT_EQ(item->getKind(), GPreferenceValue::kOptionMenu);
    EXPECT_STREQ(item->getTitle().text(), "a language");
    UStringListValue* languages = cmCast<UStringListValue>(item->getValue());
    ASSERT_NE(languages, nullptr);
    UStringListValue expected;
    translator->fillLanguageList(expected);
    EXPECT_EQ(translatorListEntries(*languages), translatorListEntries(expected));
    EXPECT_EQ(languages->getTag(), UTranslator::kLanguagePreferenceTag);
    EXPECT_EQ(languages->getValue(), german) << "the preference shows the current language";

    // Choosing the current language again stores nothing; another one is stored for the next start.
    UValue* edit = item->prepareEditValue();
    item->applyValues();
    EXPECT_TRUE(translatorAlerts().empty());
    // Picks a listed language that is not the current one, wherever German stands in the
    // resource's list.
    const int32 other = german == 0 ? 1 : 0;
    edit->setValue(other);
    item->applyValues();
    CmCString stored;
    EXPECT_TRUE(FRegistry::readString(FRegistry::kCurrentUser, &registry.path, stored));
    EXPECT_STREQ(stored.text(), translator->getLanguageCodeAt(other));
    // Exactly one alert for two applies: the first, with the current language, stayed silent. The
    // translator itself still runs in German afterwards.
    EXPECT_EQ(translatorAlerts().size(), 1u);
    EXPECT_STREQ(translator->getLanguage(), "de");
    UAlert::setShowHook(previous);
}
