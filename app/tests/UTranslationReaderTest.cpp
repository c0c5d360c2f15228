/*
 * Feeds short translation texts to UTranslationReader and checks three things: whether the parse
 * succeeded, which error text it left, and what arrived in the UTranslator behind it.
 * TranslationParse runs the whole sequence in its constructor, so a test builds one object and
 * then looks at its fields. The inputs run from empty text through language tables, string tables,
 * escapes and nesting to a table of refused texts with the exact message for each. The last tests
 * check the report built around an error position and the hook that receives it.
 */
#include "app/UTranslationReader.h"
#include "app/UTranslator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The language code has to be set before the parse, because the translator sorts out strings by
// language at the moment the reader delivers them. The reader lives only inside the constructor,
// so everything a test needs from it is copied into the fields.
struct TranslationParse
{
    UTranslator translator;
    bool ok;
    std::string error;
    std::string report;

    explicit TranslationParse(const std::string& text, const char* language = "de", bool takeNames = true)
    {
        translator.setLanguageCode(language);
        UTranslationReader reader(&translator, text.data(), int32(text.size()), takeNames);
        ok = reader.parseContent(nullptr);
        // A missing error text becomes "", since a std::string cannot be built from null. A parse
        // that fails without a reason therefore looks like a good one here, and only ok tells them
        // apart.
        error = reader.getErrorText() ? reader.getErrorText() : "";
        report = reader.buildReport().text();
    }
};

std::string stringTable(const std::string& content) { return "<StringTable>" + content + "</StringTable>"; }

} // namespace

TEST(UTranslationReader, TextsWithoutTablesReadAndDeliverNothing)
{
    // The third text hides a String tag inside a comment; a reader that looked into comments would
    // report it as standing in the wrong context.
    for (const char* text : {"", " \r\n\t ", "<?xml version=\"1.0\"?><!-- c --> <!-- <String> -->\n"}) {
        TranslationParse parse(text);
        EXPECT_TRUE(parse.ok) << text;
        EXPECT_EQ(parse.error, "");
        EXPECT_EQ(parse.translator.countLanguages(), 0);
        EXPECT_FALSE(parse.translator.hasTranslations());
    }
    // The length claims 5 characters but there is no text, so the reader must test the pointer
    // before it relies on the length.
    UTranslationReader nothing(nullptr, nullptr, 5, true);
    EXPECT_TRUE(nothing.parseContent(nullptr));
}

TEST(UTranslationReader, DeliversLanguagesAndTheTranslationsOfTheCurrentLanguage)
{
    // The literal is split after \xD6 because a hex escape takes every hex digit that follows, and
    // the f of "ffnen" is one. The "Tab" entry also puts blanks around the attribute's equals sign
    // and before the closing brackets, which must not disturb the read.
    TranslationParse parse("<LanguageTable><language key=\"us\">English</language>\n"
                           "<language key=\"de\"> Deutsch </language></LanguageTable>\n" +
                           stringTable("<String Key=\"Open\"><de>\xD6""ffnen</de><fr>Ouvrir</fr></String>"
                                       "<String Key=\"Gap\"><de>  </de></String>"
                                       "<String Key=\"Empty\"><de></de></String>"
                                       "<String  Key = \"Tab\" ><de>a\\tb\\n\\\"\\<\\\\\\x</de></String >"));
    ASSERT_TRUE(parse.ok) << parse.error;
    ASSERT_EQ(parse.translator.countLanguages(), 2);
    EXPECT_STREQ(parse.translator.getLanguageCodeAt(1), "de");
    EXPECT_STREQ(parse.translator.getLanguageNameAt(1), " Deutsch ") << "a name keeps its blanks";
    EXPECT_STREQ(parse.translator.translate("Open"), "\xD6""ffnen");
    EXPECT_STREQ(parse.translator.translate("Gap"), "  ") << "whitespace is a translation";
    const char* empty = "Empty";
    // This compares pointers, not characters: translate hands back its own argument when it has no
    // entry.
    EXPECT_EQ(parse.translator.translate(empty), empty) << "an empty translation delivers nothing";
    // In the file this text is a\tb\n\"\<\\\x. The tab, line feed, quote and bracket escapes each
    // become one character, and the three backslashes before x come out as two.
    EXPECT_STREQ(parse.translator.translate("Tab"), "a\tb\n\"<\\\\x");
}

TEST(UTranslationReader, JapaneseTextsAreTakenRawAndAttributesAlwaysEscaped)
{
    // The second byte of this double-byte character is a backslash.
    TranslationParse parse(stringTable("<String Key=\"A\\\"B\"><jp>\x83\\n\\t</jp><JP>x</JP></String>"), "jp");
    ASSERT_TRUE(parse.ok) << parse.error;
    // The backslash pairs stay as two characters each in the Japanese text, while the escaped
    // quote in the key was resolved. The upper-case JP element that follows does not displace the
    // first text.
    EXPECT_STREQ(parse.translator.translate("A\"B"), "\x83\\n\\t");

    TranslationParse names("<LanguageTable><language key=\"JP\">\x93\xfa\\n</language></LanguageTable>", "jp");
    ASSERT_TRUE(names.ok);
}

TEST(UTranslationReader, NamesAttributesAndNesting)
{
    std::string eight = "<StringTable><String Key=\"k\"><de>x</de></String></StringTable>";
    std::string attributes;
    for (int i = 0; i < 8; ++i)
        attributes += " a" + std::to_string(i) + "=\"v\"";
    // The tag X is unknown, and attributes are read before the tag is judged. Getting the
    // complaint about the tag thus proves that all eight pairs were taken; with a ninth, the count
    // error comes first.
    TranslationParse eightOk("<X" + attributes + "/>");
    EXPECT_EQ(eightOk.error, "This tag doesn't support attributes (or unknown tag)!") << "8 attributes are read";
    TranslationParse nine("<X" + attributes + " a8=\"v\"/>");
    EXPECT_EQ(nine.error, "Too many attribute/value pairs");

    // Nested languages: one level inside another is read, deeper nesting is refused.
    TranslationParse nested("<LanguageTable><language key=\"de\">A<language key=\"fr\">B</language>C</language>"
                            "</LanguageTable>");
    EXPECT_FALSE(nested.ok);
    EXPECT_EQ(nested.error, "The language code is not set! Can't read a language name yet!")
        << "the inner end clears the code for the rest of the outer one";
    std::string deep = "<LanguageTable>";
    // None of the 200 tags is closed, so the depth check has to fire before the reader gets to the
    // end of the text.
    for (int i = 0; i < 200; ++i)
        deep += "<language key=\"de\">";
    TranslationParse tooDeep(deep);
    EXPECT_FALSE(tooDeep.ok);
    EXPECT_EQ(tooDeep.error, "Elements are nested too deeply!");
    // This passes, unlike the case with "C" above, because no name text follows the inner element
    // and the cleared code is not needed again.
    TranslationParse emptyNested("<LanguageTable><language key=\"de\">D<language key=\"de\"/></language>"
                                 "</LanguageTable>");
    EXPECT_TRUE(emptyNested.ok) << emptyNested.error;
}

TEST(UTranslationReader, ErrorsStopTheReadWithTheirReason)
{
    const std::string longName(UTranslationReader::kBufferSize, 'n');
    const std::string longComment(UTranslationReader::kBufferSize, 'c');
    const std::string longValue(UTranslationReader::kBufferSize, 'v');
    // Messages are compared in full, so a change of wording in the reader has to be made here too.
    // Attribute names are case-sensitive: language takes "key" and String takes "Key", and a row
    // for each uses the wrong one. The last row fails with no reason at all.
    struct Case
    {
        std::string text;
        const char* error;
    } cases[] = {
        {"<!DOCTYPE x>", "Non supported '<!' tag"},
        {"<!-- open", "Non closed comment"},
        {"<!--" + longComment + "-->", "Too long comment"},
        {"<? open", "Non closed processing instruction ( '<? ... ?>')"},
        {"<?" + longComment + "?>", "Too long processing instruction"},
        {"<" + longName + ">", "Name too long"},
        {"<StringTable a=\"" + longValue + "\">", "Attribute value invalid (or too long)"},
        {"<StringTable a=v>", "Attribute value invalid (or too long)"},
        {"<StringTable a=\"v>", "Attribute value invalid (or too long)"},
        {"<StringTable a>", "Attribute field not valid"},
        {"<-x>", "Name is not legal"},
        {"</StringTable>", "Non expected end tag"},
        {"<StringTable></LanguageTable>", "Non expected end tag"},
        {stringTable("<String Key=\"k\"><de>x</de></String x>"), "syntax error at end tag"},
        {"text", "The context is not valid for raw text yet!"},
        {"<Other/>", "This tag is not supported in that context!"},
        {"<LanguageTable><String/></LanguageTable>", "This tag is not supported in that context!"},
        {"<LanguageTable><language/></LanguageTable>", "The language tag requires a single key/value pair!"},
        {"<LanguageTable><language Key=\"de\"/></LanguageTable>", "This tag doesnt support this attribute name!"},
        {"<LanguageTable>name</LanguageTable>", "The language code is not set! Can't read a language name yet!"},
        {stringTable("<String key=\"k\"/>"), "The string tag doesn't support this attribute name!"},
        {stringTable("<String/>"), "The string tag requires a single 'key' attribute with value!"},
        {stringTable("<String Key=\"a\"><String Key=\"b\"/></String>"), "The string key is already set!"},
        {stringTable("<de>x</de>"), "You must set the string key first!"},
        {stringTable("<String Key=\"k\"><de a=\"1\">x</de></String>"),
         "Attribute/value pairs are not supported in that context!"},
        {stringTable("<String Key=\"k\"><de><fr/></de></String>"), "You haven't finished the previous translation!"},
        {stringTable("<String Key=\"k\">text</String>"), "The language is not set!"},
        {stringTable("text"), "The key is not set!"},
        {"<StringTable>", ""},
    };
    for (const Case& c : cases) {
        TranslationParse parse(c.text);
        EXPECT_FALSE(parse.ok) << c.text.substr(0, 80);
        EXPECT_EQ(parse.error, c.error) << c.text.substr(0, 80);
    }
}

TEST(UTranslationReader, WhatWasReadBeforeAnErrorStays)
{
    // The reader writes into its translator as it goes, so a failed parse can leave entries
    // behind. UTranslator::loadText is stricter and keeps nothing.
    TranslationParse parse(stringTable("<String Key=\"Yes\"><de>Ja</de></String><String Key=\"No\"><de>Nein"));
    EXPECT_FALSE(parse.ok);
    EXPECT_STREQ(parse.translator.translate("Yes"), "Ja");
    EXPECT_STREQ(parse.translator.translate("No"), "Nein") << "the text was delivered before the end tag was missed";
}

TEST(UTranslationReader, TheReportShowsTheLinesBeforeTheErrorAndTheTextAfterIt)
{
    TranslationParse parse("<StringTable>\n<String Key=\"a\"><de>A</de></String>\n<String Key=\"b\">\n"
                           "<fr>B</fr>\ntext here\n</String>\n</StringTable>");
    ASSERT_FALSE(parse.ok);
    // The marker stands where reading stopped, after the raw text. Going back, "text here" and the
    // fr line with their line feeds give 10 + 11 = 21 bytes, still under 30, so the String line
    // with 17 more is added.
    EXPECT_EQ(parse.report, "An error occurred while parsing translation:\nThe language is not set!\n\n"
                            "<String Key=\"b\">\n<fr>B</fr>\ntext here\n"
                            "  <====== HERE ======  </String>\n</StringTable>")
        << "at least two lines and 30 bytes back";

    TranslationParse open("<StringTable>");
    EXPECT_EQ(open.report, "An error occurred while parsing translation:\n\n\n<StringTable>  <====== HERE ======  ")
        << "an end inside an open element has no reason";

    // The 500-character line alone exceeds the 300 bytes, so the line before it is left out, even
    // though the context then has fewer than two lines. The long line itself is shown whole, not
    // cut at the limit.
    std::string longLine(500, 'x');
    TranslationParse distant("<StringTable>\n" + longLine + "\n</StringTable>");
    EXPECT_EQ(distant.report.find("<StringTable>"), std::string::npos) << "the context stops 300 bytes back";
    EXPECT_NE(distant.report.find(longLine + "\n  <====== HERE"), std::string::npos);
}

TEST(UTranslationReader, ShowErrorHandsTheReportToTheHook)
{
    // The hook lambda captures nothing, so the string it writes to has to be static.
    static std::string shown;
    UTranslationReader::ErrorHook previous =
        UTranslationReader::setErrorHook([](const char* report) { shown = report; });
    std::string text = "<Bad/>";
    UTranslationReader reader(nullptr, text.data(), int32(text.size()), true);
    EXPECT_FALSE(reader.parseContent(nullptr));
    reader.showError();
    EXPECT_EQ(shown, reader.buildReport().text());
    // The hook is shared by all readers, so the earlier one is put back for the tests that follow.
    UTranslationReader::setErrorHook(previous);
}
