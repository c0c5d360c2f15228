/*
 * Drives an XML writer over streams held in memory and checks the exact bytes it puts out, then
 * feeds many of those bytes to the matching parser to show that both sides agree. The writer keeps
 * a stack of open elements: a start tag may deepen it, text and comments are indented by it, and
 * an end tag is accepted only for the innermost element. Refused calls are checked as closely as
 * accepted ones, since a refused start tag must leave stream and depth as they were. Tests that
 * read back must rewind the stream first, because writing leaves its position at the end.
 */
#include "persistence/tests/StreamTestSupport.h"
#include "persistence/tests/XmlTestSupport.h"

#include "core/CmBuffer.h"
#include "persistence/streams/FStreamInterface.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "persistence/xml/FXmlComponentParser.h"
#include "persistence/xml/FXmlEntities.h"
#include "persistence/xml/FXmlParser.h"
#include "persistence/xml/FXmlWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using xmltest::contentsOf;
using xmltest::RecordingParser;
using xmltest::streamOf;

namespace {

// A component's handler that counts elements and the attributes of the last start tag.
class CountingHandler : public FXmlHandlerInterface
{
public:
    // Returning true lets the parse go on. The count replaces that of the previous start tag, so
    // the caller also checks that exactly one element was seen.
    bool CM_COMCALL startElement(FXmlParserInterface*, const char*, int32 count, const char**, const char**, bool,
                                 void*) override
    {
        ++elements;
        attributes = count;
        return true;
    }
    bool CM_COMCALL endElement(FXmlParserInterface*, const char*, void*) override { return true; }
    void CM_COMCALL characters(FXmlParserInterface*, const char*, int32, void*) override {}
    int32 elements = 0;
    // Starts at -1 so that a parse without any start tag differs from a tag with zero attributes.
    int32 attributes = -1;
};

// Takes the length from the buffer's fill, so the result does not depend on a terminating zero.
// The input goes in as a C string and therefore ends at its first zero byte.
std::string escaped(const std::string& text)
{
    CmBuffer out;
    EXPECT_TRUE(escapeXmlText(&out, text.c_str()));
    return std::string(reinterpret_cast<const char*>(out.getData()), out.getFill());
}

} // namespace

TEST(FXmlWriter, EscapesMarkupAndHighBytes)
{
    // Each pair is the raw text and its escaped form. Apostrophe and tab pass unchanged, while a
    // line break turns into entities: "x\r\ny" gives "x&cr;&nl;y". Bytes without a name here come
    // out as lowercase hexadecimal references, such as "&#xad;".
    struct Case
    {
        std::string text;
        std::string expected;
    } cases[] = {{"\x85", "&#x85;"},      {"\xE9", "&eacute;"},    {"\xBD", "&frac12;"},  {"\xC0", "&#xc0;"},
                 {"\xAD", "&#xad;"},      {"\xC1", "&Agrave;"},    {"'", "'"},            {"\t", "\t"},
                 {"a<b>&\"c", "a&lt;b&gt;&amp;&quot;c"},         {"$^`", "&dollar;&circ;&grave;"},
                 {"x\r\ny", "x&cr;&nl;y"}, {"", ""},              {"plain text", "plain text"}};
    for (const Case& c : cases)
        EXPECT_EQ(escaped(c.text), c.expected) << c.text;
}

TEST(FXmlWriter, StartTagLinesByFlags)
{
    FXmlAttributeList attributes;
    attributes.setValue("a", "1");
    attributes.setValue("b", "");
    attributes.setValue("c", "x<y");
    // The same three attributes are written twice. With flags 3 the empty b is left out and "<" is
    // escaped; with flags 0 b="" stays and "x<y" goes out as it is.
    struct Case
    {
        uint32 flags;
        const char* line;
    } cases[] = {{3, "<e a=\"1\" c=\"x&lt;y\"/>\r\n"}, {0, "<e a=\"1\" b=\"\" c=\"x<y\"/>\r\n"}};
    for (const Case& c : cases) {
        auto stream = cmNew<FMemoryStream>();
        auto writer = cmNew<FXmlWriter>(stream, c.flags);
        EXPECT_TRUE(writer->startElement("e", &attributes, true));
        EXPECT_EQ(contentsOf(stream), c.line);
    }
}

TEST(FXmlWriter, ElementsTextsAndComments)
{
    auto stream = cmNew<FMemoryStream>();
    auto writer = cmNew<FXmlWriter>(stream, 2);
    EXPECT_TRUE(writer->startElement("a", nullptr, false));
    EXPECT_TRUE(writer->startElement("b", nullptr, false));
    // Only the innermost element can be closed. The refused call must also leave b open and write
    // nothing, or the expected text at the end would not match.
    EXPECT_EQ(writer->endElement("a"), kResultFalse);
    EXPECT_EQ(writer->writeText("x\ny", 3), kResultOk);
    // Text is split at line feeds and each part gets its own indented line ending in "\r\n". The
    // empty part between the two line feeds yields no line, so these six characters become just
    // "p" and "q&lt;r".
    EXPECT_EQ(writer->writeText("p\n\nq<r", 6), kResultOk);
    EXPECT_EQ(writer->writeText("ignored", 0), kResultFalse);
    // A comment of blanks succeeds without writing anything, and the next one is trimmed to
    // "note". The two after that are refused because XML forbids "--" inside a comment.
    EXPECT_TRUE(writer->writeComment("   "));
    EXPECT_TRUE(writer->writeComment("  note  "));
    EXPECT_FALSE(writer->writeComment("a -- b"));
    EXPECT_FALSE(writer->writeComment("x-->"));
    EXPECT_EQ(writer->endElement("b"), kResultOk);
    // Names are compared with case: "A" does not close the open "a". The last call of the series
    // fails because nothing is open any more.
    EXPECT_EQ(writer->endElement("A"), kResultFalse);
    EXPECT_EQ(writer->endElement("a"), kResultOk);
    EXPECT_EQ(writer->endElement("a"), kResultFalse);
    EXPECT_EQ(contentsOf(stream), "<a>\r\n"
                                  "\t<b>\r\n"
                                  "\t\tx\r\n"
                                  "\t\ty\r\n"
                                  "\t\tp\r\n"
                                  "\t\tq&lt;r\r\n"
                                  "\t\t<!-- note -->\r\n"
                                  "\t</b>\r\n"
                                  "</a>\r\n");
}

TEST(FXmlWriter, RefusedBytesFailTheLine)
{
    // The tag line "<element/>\r\n" needs 12 bytes, more than the 5 given to the stream, so the
    // failure has to reach the caller.
    auto full = cmNew<streamtest::LimitedStream>(5);
    auto writer = cmNew<FXmlWriter>(full, 0);
    EXPECT_FALSE(writer->startElement("element", nullptr, true));
    EXPECT_FALSE(writer->writeLine("abc", 0));
    // An empty line succeeds even after the stream has refused bytes, and below even without a
    // stream. Success therefore does not prove that something was written.
    EXPECT_TRUE(writer->writeLine("", 3));
    EXPECT_EQ(writer->writeText("x", 1), kResultFalse);

    auto none = cmNew<FXmlWriter>(nullptr, 0);
    EXPECT_FALSE(none->writeLine("abc", 0));
    EXPECT_TRUE(none->writeLine("", 0));
}

TEST(FXmlWriter, WrittenDocumentsParseBackTheSame)
{
    // Every byte value but zero in attribute values survives writing and parsing.
    std::string all;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end. Zero is left out since it would end the C string handed to the attribute list.
    for (int c = 1; c < 256; ++c)
        all += (char)c;
    auto stream = cmNew<FMemoryStream>();
    {
        auto writer = cmNew<FXmlWriter>(stream, 2);
        FXmlAttributeList attributes;
        attributes.setValue("all", all.c_str());
        attributes.setValue("quote", "say \"hi\" & 'bye'");
        EXPECT_TRUE(writer->startElement("root", &attributes, false));
        // Written as an empty element, so leaf is never open and the text that follows belongs to
        // root, which is closed without closing leaf first.
        EXPECT_TRUE(writer->startElement("leaf", &attributes, true));
        EXPECT_EQ(writer->writeText("a<b>c", 5), kResultOk);
        EXPECT_TRUE(writer->writeComment("remark <!-"));
        EXPECT_EQ(writer->endElement("root"), kResultOk);
    }
    stream->rewind();
    RecordingParser parser(stream);
    EXPECT_TRUE(parser.parse(nullptr)) << parser.getErrorText();
    // Attribute values are expected decoded, in the order they were set, whereas text keeps its
    // entities.
    std::string attrs = " all=" + all + " quote=say \"hi\" & 'bye'";
    // The text and the comment after it are character data of the root (raw, as the parser hands text out).
    EXPECT_EQ(parser.log, "<root" + attrs + "><leaf" + attrs + "/>[a&lt;b&gt;c\r\n\t<!-- remark <!- -->\r\n]</root>");
}

TEST(FXmlWriter, WritesOnlyNamesAndValuesTheParserReadsBack)
{
    // The limits come from the parser itself, so the cases follow when they change. The last case
    // tests the length after escaping: were the limit 1000, 1000 / 5 + 1 = 201 ampersands would
    // fit raw but grow to 1005 characters as "&amp;".
    const int32 longestValue = FXmlParser::kMaxValueLength;
    const std::string longestElement(FXmlParser::kMaxElementNameLength, 'e');
    struct Case
    {
        std::string element;
        std::string name;
        std::string value;
        uint32 flags;
        bool ok;
    } cases[] = {
        {"e", "v=\"1\"/><injected x", "1", 2, false}, // would read back as a further element
        {"e", "a b", "1", 2, false},
        {"e", "a=b", "1", 2, false},
        {"e", "a>", "1", 2, false},
        {"e", "1a", "1", 2, false},
        {"e", "", "1", 2, false},
        {"e", "\xE9t\xE9", "1", 2, false},
        {"e", "ns:x-y.z_1", "1", 2, true},
        {"_e", "_a", "1", 2, true},
        {"e", std::string(FXmlParser::kMaxNameLength, 'n'), "1", 2, true},
        {"e", std::string(FXmlParser::kMaxNameLength + 1, 'n'), "1", 2, false},
        {"e x", "a", "1", 2, false},
        {"e><injected", "a", "1", 2, false},
        {"", "a", "1", 2, false},
        {longestElement, "a", "1", 2, true},
        {longestElement + "e", "a", "1", 2, false},
        {"e", "a", "say \"hi\"", 0, false}, // unescaped, the quote would end the value
        {"e", "a", "say \"hi\"", 2, true},
        {"e", "a", std::string(longestValue, 'v'), 2, true},
        {"e", "a", std::string(longestValue, 'v'), 0, true},
        {"e", "a", std::string(longestValue + 1, 'v'), 2, false},
        {"e", "a", std::string(longestValue + 1, 'v'), 0, false},
        {"e", "a", std::string(longestValue / 5 + 1, '&'), 2, false}, // written as "&amp;"
    };
    for (const Case& c : cases) {
        // Names the case by a shortened element name and the size of the value, as both can be as
        // long as the parser's limits.
        SCOPED_TRACE(c.element.substr(0, 20) + " " + c.name + " (value of " + std::to_string(c.value.size()) + ")");
        auto stream = cmNew<FMemoryStream>();
        auto writer = cmNew<FXmlWriter>(stream, c.flags);
        FXmlAttributeList attributes;
        attributes.setValue(c.name.c_str(), c.value.c_str());
        EXPECT_EQ(writer->startElement(c.element.c_str(), &attributes, false), c.ok);
        if (!c.ok) {
            // All checks must come before the first byte goes out. The depth stays zero too, so a
            // caller must not close an element whose start was refused.
            EXPECT_EQ(stream->getSize(), 0); // nothing of the refused tag
            EXPECT_EQ(writer->getDepth(), 0);
            continue;
        }
        EXPECT_EQ(writer->endElement(c.element.c_str()), kResultOk);
        stream->rewind();
        RecordingParser parser(stream);
        EXPECT_TRUE(parser.parse(nullptr)) << parser.getErrorText();
        // Compares inside EXPECT_TRUE, which does not print the two strings on failure; some are
        // as long as the longest value.
        EXPECT_TRUE(parser.log == "<" + c.element + " " + c.name + "=" + c.value + "></" + c.element + ">");
    }
}

TEST(FXmlWriter, InterfaceForComponents)
{
    FInterface* unknown = FXmlWriter::createHostInstance();
    FXmlWriterInterface* writer = nullptr;
    // The query hands out a reference of its own, so the one from creation can be dropped while
    // the writer lives on. That leaves a single reference, which is why the last release must
    // return 0.
    ASSERT_EQ(unknown->queryInterface(FXmlWriterInterface::iid.bytes(), reinterpret_cast<void**>(&writer)), kResultOk);
    unknown->release();

    auto stream = cmNew<FMemoryStream>();
    const char* names[] = {"n", "v"};
    const char* values[] = {"1", "<"};
    EXPECT_EQ(writer->startElement("x", 2, names, values, true), kResultFalse); // no stream yet
    EXPECT_EQ(writer->setStream(stream->getStreamInterface()), kResultOk);
    // No flags are passed on this path, yet "<" is expected as "&lt;": a writer created for a
    // component escapes by default.
    EXPECT_EQ(writer->startElement("x", 2, names, values, false), kResultOk);
    EXPECT_EQ(writer->writeText("t", 1), kResultOk);
    EXPECT_EQ(writer->endElement("x"), kResultOk);
    EXPECT_EQ(contentsOf(stream), "<x n=\"1\" v=\"&lt;\">\r\n\tt\r\n</x>\r\n");
    EXPECT_EQ(writer->setStream(nullptr), kResultOk);
    EXPECT_EQ(writer->release(), 0u);
}

TEST(FXmlWriter, ElementsNestAsDeepAsTheParserOpensThemAndNoDeeper)
{
    auto stream = cmNew<FMemoryStream>();
    auto writer = cmNew<FXmlWriter>(stream, 2);
    for (int32 i = 0; i < FXmlParser::kMaxNesting; ++i)
        ASSERT_TRUE(writer->startElement("e", nullptr, false)) << i;
    // Taken at full depth, to prove that the refused start tag adds no byte to a stream that
    // already has content.
    const int64 size = stream->getSize();
    EXPECT_FALSE(writer->startElement("e", nullptr, false)) << "one deeper than the parser opens";
    EXPECT_EQ(stream->getSize(), size) << "nothing of the refused tag";
    EXPECT_EQ(writer->getDepth(), int32(FXmlParser::kMaxNesting));
    // Even at the limit an empty element is accepted, since it leaves the depth unchanged.
    EXPECT_TRUE(writer->startElement("leaf", nullptr, true)) << "an empty element opens nothing";
    for (int32 i = 0; i < FXmlParser::kMaxNesting; ++i)
        ASSERT_EQ(writer->endElement("e"), kResultOk);
    stream->rewind();
    RecordingParser parser(stream);
    EXPECT_TRUE(parser.parse(nullptr)) << parser.getErrorText();
}

TEST(FXmlWriter, AComponentsStartTagHoldsAsManyAttributesAsItsParserReads)
{
    // Tries the limit itself and one more. A braced list needs one element type, which the cast
    // ensures for its first entry.
    for (int32 count : {int32(FXmlComponentParser::kMaxAttributes), FXmlComponentParser::kMaxAttributes + 1}) {
        const bool fits = count <= FXmlComponentParser::kMaxAttributes;
        std::vector<std::string> texts;
        for (int32 i = 0; i < count; ++i)
            texts.push_back("a" + std::to_string(i));
        // The pointers are collected only after texts is complete. Growing that vector moves its
        // strings, and short ones keep their characters inside the object, so pointers taken
        // earlier could dangle.
        std::vector<const char*> names;
        for (const std::string& text : texts)
            names.push_back(text.c_str());
        auto stream = cmNew<FMemoryStream>();
        auto* writer = static_cast<FXmlWriterInterface*>(FXmlWriter::createHostInstance());
        ASSERT_EQ(writer->setStream(stream->getStreamInterface()), kResultOk);
        EXPECT_EQ(writer->startElement("x", count, names.data(), names.data(), true), fits ? kResultOk : kResultFalse);
        writer->release();
        if (!fits) {
            EXPECT_EQ(stream->getSize(), 0) << "nothing of the refused tag";
            continue;
        }
        stream->rewind();
        // The parser gets only the address of this local handler, so it is released before the
        // handler goes out of scope.
        CountingHandler handler;
        auto* parser = static_cast<FXmlParserInterface*>(FXmlComponentParser::createHostInstance());
        ASSERT_EQ(parser->initialize(stream->getStreamInterface(), &handler), kResultOk);
        EXPECT_EQ(parser->parse(nullptr), kResultOk);
        parser->release();
        EXPECT_EQ(handler.elements, 1);
        EXPECT_EQ(handler.attributes, count);
    }
}
