/*
 * An event-driven XML parser is tested here, directly and through its component interfaces. A
 * recording subclass or handler turns the callbacks into a log text, which is compared with the
 * expected sequence along with the result and error code. The parser pulls bytes from a stream,
 * optionally through a buffer, calls the handlers as tags and text are recognised, and stops at an
 * error, at a refusal or at the end of the data. A handler may call parse again to read the
 * content of the element just started. Flags and, for the component, the stream and handler must
 * be set before parsing.
 */
#include "persistence/tests/XmlTestSupport.h"
#include "persistence/tests/StreamTestSupport.h"

#include "core/CmCString.h"
#include "persistence/streams/FStreamInterface.h"
#include "persistence/xml/FXmlComponentParser.h"
#include "persistence/xml/FXmlEntities.h"

#include <gtest/gtest.h>

#include <vector>

using xmltest::RecordingParser;
using xmltest::streamOf;

namespace {

// One document with the flags to parse it under and the outcome expected. In the log, square
// brackets enclose character data and braces a comment.
struct ParseCase
{
    const char* input;
    uint32 flags;
    bool ok;
    int32 error;
    const char* log;
};

// The log is copied out, since the parser that recorded it is gone when the caller looks at it.
struct ParseResult
{
    bool ok;
    int32 error;
    std::string log;
    int32 line;
};

ParseResult parseText(const std::string& input, uint32 flags, bool buffered = true)
{
    auto stream = streamOf(input);
    RecordingParser parser(stream, buffered);
    // Flags are set before parse, because they decide how the very first characters are read.
    parser.setFlags(flags);
    bool ok = parser.parse(nullptr);
    return {ok, parser.getError(), parser.log, parser.getLine()};
}

} // namespace

// Flag 1 reports comments instead of skipping them, and flag 2 lets a backslash protect a quote
// inside a value. Comments nest by default; with flag 4 the first "-->" ends one, so "z-->" in
// that case becomes text. Flag 8 treats blanks as text, and flag 16 stops after the first root
// closed by an end tag, which is why <c/> is missing from the log.
TEST(FXmlParser, EventsOfDocuments)
{
    const ParseCase cases[] = {
        // Character data inside an element runs to the element's own end tag.
        {"<a>x<b/></a>", 0, true, 0, "<a>[x<b/>]</a>"},
        {"<a>x\r\n<b/></a>", 0, true, 0, "<a>[x\r\n<b/>]</a>"},
        {"<a>\r\n<b/></a>", 0, true, 0, "<a><b/></a>"},
        {"<a>\r\n\t<b c=\"1\" d='2'>t</b>\r\n</a>", 0, true, 0, "<a><b c=1 d=2>[t]</b></a>"},
        // Text after the root element that no "<" follows is dropped.
        {"<a/>tail", 0, true, 0, "<a/>"},
        // References in attribute values; the last lacks ";".
        {"<a v=\"&lt;&#65;&#x42;&unknown;&nbsp\"/>", 0, true, 0, "<a v=<AB&unknown;&nbsp/>"},
        {"<a v=\"&#X41;&#321;\"/>", 0, true, 0, "<a v=&#X41;A/>"},
        {"<a v=\"x\\\"y\"/>", 2, true, 0, "<a v=x\\\"y/>"},
        {"<a v=\"x\\\"y\"/>", 0, false, 1, ""},
        // Declarations, document types, comments and CDATA sections are skipped.
        {"<?xml version=\"1.0\" encoding=\"x\"?><a/>", 0, true, 0, "<a/>"},
        {"<?xml version=\"1.0\"\r\n encoding=\"x\"?><a/>", 0, false, 1, ""},
        {"<!DOCTYPE a [<!ELEMENT a \">\">]><a/>", 0, true, 0, "<a/>"},
        {"<a><!-- x <!-- y --> z --><![CDATA[<b>]]></a>", 0, true, 0, "<a></a>"},
        {"<!-- a-b <x> --><a/>", 1, true, 0, "{ ab x> |1}<a/>"},
        {"<!--x<!--y-->z--><a/>", 1 | 4, true, 0, "{x|1}{y|1}[z-->]<a/>"},
        // End tags.
        {"<a></a >", 0, false, 1, "<a>"},
        {"<a></b>", 0, false, 1, "<a>"},
        {"<a></ab>", 0, true, 0, "<a></a>"},
        {"</a>", 0, false, 1, ""},
        // Blanks as text: a tag with attributes is malformed.
        {"<a b=\"1\"/>", 8, false, 1, ""},
        {"<a/>", 8, true, 0, "<a/>"},
        // One root element per call.
        {"<a/><b></b><c/>", 16, true, 0, "<a/><b></b>"},
        // The data ends inside open elements, a comment, a CDATA section, a tag.
        {"<a>x", 0, false, 3, "<a>"},
        {"<a><b></b>", 0, false, 3, "<a><b></b>"},
        {"<a><", 0, false, 3, "<a>"},
        {"<a></a", 0, false, 3, "<a>"},
        {"<a><!-- x", 0, false, 3, "<a>"},
        {"<a><![CDATA[ x", 0, false, 3, "<a>"},
        {"<!DOCTYPE a", 0, false, 3, ""},
        {"<a b=\"1\"", 0, false, 1, ""},
        {"<a b", 0, false, 1, ""},
        {"<!", 0, false, 1, ""},
        {"<a", 0, true, 0, ""},
        {"", 0, true, 0, ""},
        // Malformed tags.
        {"<a b=1/>", 0, false, 1, ""},
        {"<a b c=\"1\"/>", 0, false, 1, ""},
        {"<a/ >", 0, false, 1, ""},
        {"<a!>", 0, false, 3, "<a!>"}, // names are not checked
    };
    for (const ParseCase& c : cases) {
        // Events that came before an error stay in the log, so a failing case can still expect a
        // partial text.
        ParseResult r = parseText(c.input, c.flags);
        EXPECT_EQ(r.ok, c.ok) << c.input;
        EXPECT_EQ(r.error, c.error) << c.input;
        EXPECT_EQ(r.log, c.log) << c.input;
        // An unbuffered parser reads the same events.
        ParseResult u = parseText(c.input, c.flags, false);
        // Buffering must not change the outcome, including where a document breaks off in the
        // middle of a tag.
        EXPECT_EQ(u.log, r.log) << c.input;
        EXPECT_EQ(u.error, r.error) << c.input;
    }
}

TEST(FXmlParser, ErrorTextsAndLines)
{
    auto stream = streamOf("<a>\r\n<b>\r\n</c>");
    RecordingParser parser(stream);
    EXPECT_STREQ(parser.getErrorText(), "");
    EXPECT_FALSE(parser.parse(nullptr));
    EXPECT_STREQ(parser.getErrorText(), "Xml data malformed!");
    CmCString text;
    parser.getLineText(text);
    EXPECT_STREQ(text.text(), "Line 3");

    const char* texts[] = {"",
                           "Xml data malformed!",
                           "Unexpected tag or invalid attributes!",
                           "Unexpected end of file!",
                           "Not enough actual attributes in tag!",
                           "Unexpected Tag!",
                           "Xml attribute name too long!",
                           "Xml attribute value too long!",
                           ""};
    // Codes are set by hand, so the texts can be checked without a document for each of them. Both
    // 0 and 8 have no text and give an empty string, not null.
    for (int32 code = 0; code <= 8; ++code) {
        parser.setError(code);
        EXPECT_STREQ(parser.getErrorText(), texts[code]);
    }
    const char* limits[] = {"Xml element name too long!", "Xml elements nested too deep!",
                            "Xml processing instruction name too long!", ""};
    // The loop runs one code past the last limit to show that an unknown code also yields an empty
    // text. Subtracting the first code turns the value into an index from 0 to 3.
    for (int32 code = FXmlParser::kErrorElementNameTooLong; code <= FXmlParser::kErrorInstructionNameTooLong + 1; ++code) {
        parser.setError(code);
        EXPECT_STREQ(parser.getErrorText(), limits[code - FXmlParser::kErrorElementNameTooLong]);
    }
}

// Every limit of the parser says which limit was passed.
TEST(FXmlParser, EveryLimitNamesItself)
{
    // Names on both sides of the limit, and one as long as the token size, which cannot fit a
    // token together with its terminator.
    const std::string longest(FXmlParser::kMaxElementNameLength, 'e');
    const std::string tooLong(FXmlParser::kMaxElementNameLength + 1, 'e');
    const std::string beyondToken(FXmlParser::kTokenSize, 'e');
    std::string deepest, tooDeep;
    // Each round wraps another element around the text, so the result has exactly kMaxNesting
    // levels. The text below adds the one level that is too many.
    for (int32 i = 0; i < FXmlParser::kMaxNesting; ++i)
        deepest = "<d>" + deepest + "</d>";
    tooDeep = "<d>" + deepest + "</d>";
    const std::string value = "\"v\"";
    // Several limits are tested as pairs, the longest input that passes and one character more: an
    // attribute name of 47 is accepted and one of 48 is refused. Inputs that outgrow a whole token
    // must report the same limit, not a general syntax error.
    struct Case
    {
        const char* what;
        std::string doc;
        int32 error;
    } cases[] = {
        {"attribute name of 47", "<a " + std::string(47, 'n') + "=" + value + "/>", 0},
        {"attribute name of 48", "<a " + std::string(48, 'n') + "=" + value + "/>", FXmlParser::kErrorNameTooLong},
        {"attribute name beyond the token",
         "<a " + std::string(size_t(FXmlParser::kMaxValueLength) + FXmlParser::kTokenSize, 'n') + "=" + value + "/>",
         FXmlParser::kErrorNameTooLong},
        {"longest value", "<a n=\"" + std::string(size_t(FXmlParser::kMaxValueLength), 'v') + "\"/>", 0},
        {"value one longer", "<a n=\"" + std::string(size_t(FXmlParser::kMaxValueLength) + 1, 'v') + "\"/>",
         FXmlParser::kErrorValueTooLong},
        {"longest element name", "<" + longest + "><" + longest + "/></" + longest + ">", 0},
        {"element name beyond the token", "<" + beyondToken + "/>", FXmlParser::kErrorElementNameTooLong},
        {"end tag beyond the token", "<" + tooLong + "></" + tooLong + ">", FXmlParser::kErrorElementNameTooLong},
        {"nesting to the limit", deepest, 0},
        {"nesting past the limit", tooDeep, FXmlParser::kErrorNestedTooDeep},
        {"instruction name beyond the token", "<?" + beyondToken + " a=\"1\"?><a/>",
         FXmlParser::kErrorInstructionNameTooLong},
        {"instruction attribute beyond the token", "<?xml v=\"" + beyondToken + "\"?><a/>",
         FXmlParser::kErrorValueTooLong},
        {"instruction attribute name beyond the token", "<?xml " + beyondToken + "=\"1\"?><a/>",
         FXmlParser::kErrorNameTooLong},
    };
    for (const Case& c : cases) {
        // Adds the case's name to the failures below, since the documents are far too long to
        // print.
        SCOPED_TRACE(c.what);
        for (bool buffered : {true, false}) {
            if (!buffered && c.doc.size() > 65536)
                continue; // byte by byte only where that stays quick
            ParseResult r = parseText(c.doc, 0, buffered);
            EXPECT_EQ(r.ok, c.error == 0);
            EXPECT_EQ(r.error, c.error);
        }
    }
}

TEST(FXmlParser, RefusingHandlerStopsWithUnexpectedTag)
{
    auto stream = streamOf("<a><b/><c/></a>");
    RecordingParser parser(stream);
    // The handler answers false for this element. It is logged before the refusal, so <b/> appears
    // while <c/> is never reached.
    parser.refuse = "b";
    EXPECT_FALSE(parser.parse(nullptr));
    EXPECT_EQ(parser.getError(), FXmlParser::kErrorUnexpectedTag);
    EXPECT_EQ(parser.log, "<a><b/>");
}

TEST(FXmlParser, LongTextIsHandedOutInPieces)
{
    std::string text(10000, 'x');
    // A "<1" is placed at 5, 102, 199 and so on. The loop condition keeps both characters inside
    // the text, so its length stays 10000.
    for (size_t i = 5; i + 1 < text.size(); i += 97) {
        text[i] = '<'; // "<" followed by a digit is data
        text[i + 1] = '1';
    }
    auto stream = streamOf("<a>" + text + "</a>");
    RecordingParser parser(stream);
    EXPECT_TRUE(parser.parse(nullptr));
    // The log shows a single pair of brackets, so the recorder joins the pieces, and what counts
    // is that no character is lost or doubled between them. Comparing inside EXPECT_TRUE keeps a
    // failure from printing both long texts.
    EXPECT_TRUE(parser.log == "<a>[" + text + "]</a>");
}

TEST(FXmlParser, EndTagLookAheadAcrossBufferBoundaries)
{
    // Put the "<" of a candidate end tag at every position around the 2048-byte buffer edge.
    for (int32 pad = 2030; pad < 2060; ++pad) {
        // The start tag has 8 characters, so pad - 8 letters put the "<" at offset pad. "</abcdex"
        // matches the real end tag up to its last letter, and the parser must then give it back as
        // text. For pad 2041 to 2047 these 8 characters straddle offset 2048; for 2032 to 2039 the
        // real end tag does.
        std::string doc = "<abcdef>" + std::string(pad - 8, 'x') + "</abcdex</abcdef>";
        ParseResult r = parseText(doc, 0);
        EXPECT_TRUE(r.ok) << pad;
        EXPECT_EQ(r.log, "<abcdef>[" + std::string(pad - 8, 'x') + "</abcdex]</abcdef>") << pad;
    }
}

namespace {

// Reads nested elements by recursive descent, as the archive readers do.
class DescendingParser : public RecordingParser
{
public:
    using RecordingParser::RecordingParser;
    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override
    {
        RecordingParser::startElement(name, attributes, isEmpty, userData);
        ++calls;
        // An empty element has no end tag to stop at. A nested parse would go on into its siblings
        // and take the parent's end tag.
        if (!isEmpty) {
            bool ok = parse(userData);
            // A dot marks a nested parse that succeeded, an exclamation mark one that failed.
            log += ok ? "." : "!";
        }
        // True is returned even after a failed nested parse; the deep nesting test shows that the
        // outer parse fails all the same.
        return true;
    }
    int calls = 0;
};

} // namespace

TEST(FXmlParser, NestedParseReturnsAfterTheElementsEndTag)
{
    auto stream = streamOf("<a><b><c/></b><d/></a><e/>");
    DescendingParser parser(stream);
    EXPECT_TRUE(parser.parse(nullptr));
    // Each dot stands right behind the end tag that ended a nested parse: one after </b>, one
    // after </a>. The outermost call continues past the first root and so also reports <e/>.
    EXPECT_EQ(parser.log, "<a><b><c/></b>.<d/></a>.<e/>");
}

TEST(FXmlParser, DeepNestingEndsInAParseError)
{
    // The depths are the last one allowed, the first one refused, and one that could exhaust the
    // stack if a recursive reader were not held back. The casts give the list a single element
    // type.
    for (int32 depth : {(int32)FXmlParser::kMaxNesting, (int32)FXmlParser::kMaxNesting + 1, (int32)100000}) {
        std::string doc;
        for (int32 i = 0; i < depth; ++i)
            doc += "<a>";
        for (int32 i = 0; i < depth; ++i)
            doc += "</a>";
        bool expectOk = depth <= FXmlParser::kMaxNesting;
        {
            auto stream = streamOf(doc);
            RecordingParser flat(stream);
            EXPECT_EQ(flat.parse(nullptr), expectOk) << depth;
            EXPECT_EQ(flat.getError(), expectOk ? 0 : FXmlParser::kErrorNestedTooDeep);
        }
        {
            auto stream = streamOf(doc);
            DescendingParser recursive(stream);
            EXPECT_EQ(recursive.parse(nullptr), expectOk) << depth;
            // Every start handler here opens another parse, so this bound on the calls is also a
            // bound on the recursion.
            EXPECT_LE(recursive.calls, FXmlParser::kMaxNesting);
        }
    }
}

TEST(FXmlParser, SkipElementCallsNoEndOrTextHandlers)
{
    class Skipper : public RecordingParser
    {
    public:
        using RecordingParser::RecordingParser;
        bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override
        {
            RecordingParser::startElement(name, attributes, isEmpty, userData);
            // The base class has already logged the element, so "skip" itself appears. skipElement
            // reads on through the matching end tag, and its result becomes the handler's answer.
            if (std::string(name) == "skip")
                return skipElement();
            return true;
        }
    };
    auto stream = streamOf("<a><skip><b>u</b><c/>t</skip>v</a>");
    Skipper parser(stream);
    EXPECT_TRUE(parser.parse(nullptr));
    // Start handlers still run inside the skipped part, hence <b> and <c/>. The texts "u" and "t"
    // and the end tags of b and skip are missing, and "v" is reported again as text of a. A
    // handler that pairs starts with ends must allow for this.
    EXPECT_EQ(parser.log, "<a><skip><b><c/>[v]</a>");
}

TEST(FXmlParser, CurrentElementAndPosition)
{
    class Probe : public RecordingParser
    {
    public:
        using RecordingParser::RecordingParser;
        bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override
        {
            // Asks for the current element while the start handler runs. An empty element does not
            // become current, so <b/> still shows its parent and the result is "a,a,c,".
            seen += std::string(getCurrentElement().text()) + ",";
            return true;
        }
        std::string seen;
    };
    auto stream = streamOf("<a><b/><c></c></a>rest");
    Probe parser(stream);
    EXPECT_STREQ(parser.getCurrentElement().text(), "");
    parser.setFlags(FXmlParser::kStopAtRootEnd);
    EXPECT_TRUE(parser.parse(nullptr));
    EXPECT_EQ(parser.seen, "a,a,c,");
    // The tags take 3 + 4 + 3 + 4 + 4 = 18 bytes. The position counts what was parsed, so "rest"
    // is not included even if it has already been read into the buffer.
    EXPECT_EQ(parser.getPosition(), 18);
}

TEST(FXmlParser, EntityLookups)
{
    // A code of 0 means that the reference is unknown. Names are case-sensitive, hexadecimal needs
    // a small x, and numbers are cut to one byte: 321 - 256 = 65, which is "A".
    struct Case
    {
        const char* reference;
        int code;
    } cases[] = {{"lt", '<'},     {"quot", '"'},    {"nl", '\n'},     {"iquest", 0xBF}, {"half", 0xBD},
                 {"frac12", 0xBD}, {"Agrave", 0xC1}, {"Aacute", 0xC2}, {"Acirc", 0},     {"yuml", 0xFF},
                 {"#65", 'A'},     {"#x41", 'A'},    {"#xff", 0xFF},   {"#X41", 0},      {"#", 0},
                 {"#x", 0},        {"#321", 'A'},    {"#0", 0},        {"LT", 0},        {"", 0}};
    // Where char is signed, 0xFF would turn into -1 and differ from the expected 255, so the
    // result is cast first.
    for (const Case& c : cases)
        EXPECT_EQ((uint8)lookupXmlEntity(c.reference), c.code) << c.reference;
    EXPECT_EQ(xmlEntityCount, 129);

    // The text is changed in place, so it must be a writable array; a resolved reference is
    // shorter than its source. An "&" that starts no complete known reference stays, as in
    // "&&lt;", "&x" and "&gt" without its semicolon.
    char text[] = "a&amp;b&&lt;;&x&gt";
    EXPECT_TRUE(resolveXmlEntities(text));
    EXPECT_STREQ(text, "a&b&<;&x&gt");
    char twice[] = "&amp;lt;";
    resolveXmlEntities(twice);
    // One pass is made, and the "&" it produces is not looked at again. Otherwise escaped markup
    // would be resolved twice and end as "<".
    EXPECT_STREQ(twice, "&lt;");
}

TEST(FXmlParser, StreamlessAndRefusingSourcesEndQuietly)
{
    RecordingParser none(nullptr);
    // Without a stream the parser sees an empty document, which is a success without events. A
    // stream that refuses its reads is treated the same way, so callers cannot learn of the
    // failure from parse.
    EXPECT_TRUE(none.parse(nullptr));
    EXPECT_EQ(none.getPosition(), 0);

    auto refusing = cmNew<streamtest::RefusingStream>();
    RecordingParser refused(refusing);
    EXPECT_TRUE(refused.parse(nullptr));
    EXPECT_EQ(refused.log, "");

    // A zero byte reads as the end of the data.
    ParseResult r = parseText(std::string("<a/>\0<b>", 8), 0);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.log, "<a/>");
}

namespace {

// A component's handler that records names and answers from a script.
class RecordingHandler : public FXmlHandlerInterface
{
public:
    bool CM_COMCALL startElement(FXmlParserInterface*, const char* name, int32 count, const char** names,
                                 const char** values, bool isEmpty, void*) override
    {
        log += "<" + std::string(name) + ":" + std::to_string(count);
        // Logs the number of attributes and just the last pair, which keeps an element with 50 of
        // them readable. Without attributes there is no last entry to index.
        if (count > 0)
            log += std::string(" ") + names[count - 1] + "=" + values[count - 1];
        log += isEmpty ? "/>" : ">";
        return true;
    }
    bool CM_COMCALL endElement(FXmlParserInterface* parser, const char* name, void*) override
    {
        log += "</" + std::string(name) + ">";
        // An empty abortAt matches no element name, so a handler does not abort unless told to.
        // The method returns true even then, which shows that the stop comes from abort and not
        // from a refusal.
        if (abortAt == name)
            parser->abort(abortReason);
        return true;
    }
    void CM_COMCALL characters(FXmlParserInterface*, const char* text, int32 length, void*) override
    {
        // The text comes with a length, and that length is used instead of relying on a closing
        // zero.
        log += "[" + std::string(text, (size_t)length) + "]";
    }
    std::string log;
    std::string abortAt;
    int32 abortReason = 0;
};

} // namespace

TEST(FXmlComponentParser, ForwardsEventsThroughTheInterfaces)
{
    FInterface* unknown = FXmlComponentParser::createHostInstance();
    ASSERT_NE(unknown, nullptr);
    FXmlParserInterface* parser = nullptr;
    EXPECT_EQ(unknown->queryInterface(FXmlParserInterface::iid2.bytes(), reinterpret_cast<void**>(&parser)), kResultOk);
    // Starts as a non-null value to show that a failed query resets the caller's pointer.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(unknown->queryInterface(FStreamInterface::iid.bytes(), &other), kNoInterface);
    EXPECT_EQ(other, nullptr);
    // Drops the reference from the creation. The one added by the query keeps the parser alive
    // until its release at the end.
    unknown->release();

    RecordingHandler handler;
    // Parsing before initialize is refused with a code of its own, not treated as an empty
    // document.
    EXPECT_EQ(parser->parse(nullptr), FXmlComponentParser::kUnexpected);
    std::string attributes;
    for (int i = 0; i < 50; ++i)
        attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    auto stream = streamOf("<r><x" + attributes + "/>t</r><s/>more");
    EXPECT_EQ(parser->initialize(nullptr, &handler), kInvalidArgument);
    // The call before failed for want of a stream but kept the handler, so this parser cannot be
    // initialised again. That is why a second one does the parsing.
    EXPECT_EQ(parser->initialize(stream->getStreamInterface(), &handler), kResultFalse); // handler already set

    FXmlParserInterface* second = static_cast<FXmlParserInterface*>(FXmlComponentParser::createHostInstance());
    EXPECT_EQ(second->initialize(stream->getStreamInterface(), &handler), kResultOk);
    second->stopAtRootEnd();
    EXPECT_EQ(second->parse(nullptr), kResultOk);
    // Text may arrive in several calls, and the last can have length zero, as the empty brackets
    // show. Handlers must collect the pieces until the next tag.
    EXPECT_EQ(handler.log, "<r:0><x:50 a49=49/>[t][]</r>");
    // The parser reads ahead, so the stream stands further on than the parsed text. This call
    // moves it back to just behind the root element, where the next reader can continue.
    EXPECT_EQ(second->syncStreamPosition(), kResultOk);
    // Besides the attributes there are "<r><x" with 5 bytes, "/>t" with 3 and "</r>" with 4, which
    // makes 12.
    EXPECT_EQ(stream->tell(), (int64)(12 + attributes.size()));
    EXPECT_EQ(second->release(), 0u);
    EXPECT_EQ(parser->release(), 0u);
}

TEST(FXmlComponentParser, TooManyAttributesAndAbort)
{
    RecordingHandler handler;
    std::string attributes;
    // One attribute more than the 50 accepted in the test above, which makes the parse fail.
    for (int i = 0; i < 51; ++i)
        attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    auto stream = streamOf("<r" + attributes + "/>");
    auto* parser = static_cast<FXmlParserInterface*>(FXmlComponentParser::createHostInstance());
    parser->initialize(stream->getStreamInterface(), &handler);
    EXPECT_EQ(parser->parse(nullptr), kResultFalse);
    parser->release();

    // The reason given to abort selects the parser's error: 1 gives the unexpected tag error, and
    // 7 gives the malformed data error.
    struct Case
    {
        int32 reason;
        int32 error;
    } cases[] = {{1, FXmlParser::kErrorUnexpectedTag}, {7, FXmlParser::kErrorMalformed}};
    for (const Case& c : cases) {
        RecordingHandler aborting;
        aborting.abortAt = "b";
        aborting.abortReason = c.reason;
        auto doc = streamOf("<a><b></b><c/></a>");
        // Created directly, because getError is called on the class here. The new object starts
        // with one reference, which the release below gives up.
        FXmlComponentParser* object = new FXmlComponentParser();
        object->initialize(doc->getStreamInterface(), &aborting);
        EXPECT_EQ(object->parse(nullptr), kResultFalse);
        EXPECT_EQ(object->getError(), c.error);
        // The abort comes while </b> is being handled. That event is complete, and neither <c/>
        // nor the end of a follows.
        EXPECT_EQ(aborting.log, "<a:0><b:0></b>");
        object->release();
    }
}
