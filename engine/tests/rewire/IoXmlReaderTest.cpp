/*
 * Feeds short XML texts to the reader and checks which callbacks arrive, with what text, and
 * whether the parse succeeds. The recording subclass calls parse again from startElement with the
 * element's name, so nesting in the text becomes recursion in the code, and a false from a
 * callback travels back up through it. Helpers run one text or pull out a single attribute value.
 * The cases cover references, malformed structure, limits on attributes, length and depth, and
 * texts given with or without a length.
 */
#include "engine/rewire/iokit/IoXmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ioxml_test {

// Records every callback as a line; parses the content of each element.
class Recorder : public IoXmlReader
{
public:
    std::vector<std::string> log;
    bool refuseCharacters = false;

    Recorder(const std::string& text) : IoXmlReader(text.c_str(), (int32)text.size()) {}

    bool characters(const char* text) override
    {
        log.push_back(std::string("T:") + text);
        return !refuseCharacters;
    }
    bool comment(const char* text) override
    {
        log.push_back(std::string("C:") + text);
        return true;
    }
    bool processingInstruction(const char* text) override
    {
        log.push_back(std::string("P:") + text);
        return true;
    }
    bool startElement(const char* name, bool empty, int32 count, const char* const* names,
                      const char* const* values) override
    {
        std::string line = std::string(empty ? "E:" : "S:") + name;
        for (int32 i = 0; i < count; i++)
            line += std::string(" ") + names[i] + "=" + values[i];
        log.push_back(line);
        // An element with content must be read to its end tag here, before returning; an empty one
        // has none. The inner result is passed on, so an error at depth also ends the levels
        // above.
        return empty ? true : parse(name);
    }
};

struct Run
{
    bool ok;
    std::vector<std::string> log;
    bool hasError;
};

Run run(const std::string& text)
{
    Recorder r(text);
    // A null name stands for the top level, where no end tag is awaited.
    bool ok = r.parse(nullptr);
    return {ok, r.log, r.getError() != nullptr};
}

// The stored text of the first attribute value in `<a v="..."/>`.
std::string valueOf(const std::string& quoted, bool* ok = nullptr)
{
    Run r = run("<a v=\"" + quoted + "\"/>");
    if (ok)
        *ok = r.ok;
    if (!r.ok || r.log.empty())
        return "<fail>";
    // The log line has the form "E:a v=text", so the value starts after the first "=" and may
    // itself contain more of them.
    return r.log[0].substr(r.log[0].find('=') + 1);
}

}  // namespace ioxml_test

TEST(IoXmlReader, ReadsElementsAttributesTextCommentsAndInstructions)
{
    ioxml_test::Run r = ioxml_test::run(
        "<?xml version=\"1.0\"?>\n<!-- top -->\n<root a=\"1\" b='two'>\n  text &amp; more\n"
        "  <child x=\"y\"/><c2\tk = \"v\"q=\"w\">inner</c2>\n</root>\n");
    EXPECT_TRUE(r.ok);
    // White space on its own, such as that before </root>, brings no callback, while text keeps
    // the white space around it and arrives in one piece with &amp; resolved.
    std::vector<std::string> expected = {
        "P:xml version=\"1.0\"", "C: top ",          "S:root a=1 b=two", "T:\n  text & more\n  ",
        "E:child x=y",           "S:c2 k=v q=w",     "T:inner",
    };
    EXPECT_EQ(expected, r.log);
}

TEST(IoXmlReader, CharacterAndEntityReferences)
{
    // A number is cut to its low byte: 321 - 256 = 65 gives "A". Without digits the result is an
    // empty string, and the nbsp name and an empty name both become "?".
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"&#65;", "A"},   {"&#x41;", "A"},  {"&#x6a;", "j"},  {"&#321;", "A"}, {"&#x;", ""},
        {"&lt;", "<"},    {"&nbsp;", "?"},  {"&bsol;", "\\"}, {"&tilde;", "~"}, {"&quot;&apos;", "\"'"},
        {"&;", "?"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        std::string v = ioxml_test::valueOf(c.in, &ok);
        EXPECT_TRUE(ok) << c.in;
        EXPECT_EQ(std::string(c.out), v.c_str()) << c.in;
    }
    // The hexadecimal mark must be a lower-case x, and a reference without its ";" fails the
    // parse.
    for (const char* bad : {"&#X41;", "&amp", "&lt x"}) {
        bool ok = true;
        ioxml_test::valueOf(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
    // An entity name is cut after 63 characters; the rest is skipped up to the ";".
    EXPECT_EQ("?", ioxml_test::valueOf("&" + std::string(100, 'a') + ";"));
}

TEST(IoXmlReader, StructuralErrors)
{
    struct Case
    {
        const char* text;
        bool ok;
    } cases[] = {
        {"", true},
        {"   \n", true},
        {"</a>", false},                          // end tag at the top level
        {"<a>", false},                           // left open
        {"<a></b>", false},                       // wrong end tag
        {"<a></a  >", true},
        {"<a></a x>", false},
        {"<!DOCTYPE a><a/>", false},              // no document types
        {"<a><![CDATA[x]]></a>", false},          // no CDATA sections
        {"<!-- a -- b --><a/>", true},            // two hyphens inside a comment
        {"<!-- open", false},
        {"<? open", false},
        {"<a v=x/>", false},                      // unquoted value
        {"<a v/>", false},
        {"<1a/>", true},                          // digits may start a name
        {"<-a/>", false},
        {"<a.b-c_d:e/>", true},
        {"<\xC3\xA9t\xC3\xA9/>", true},
        {"<a v=\"1\"w=\"2\"/>", true},            // no space needed between attributes
        {"<a/ >", false},
        {"<a>]]></a>", false},                    // a CDATA end marker in text
        {"<a>x]]>y</a>", false},
        {"<a>x]]y</a>", true},
    };
    for (const Case& c : cases) {
        ioxml_test::Run r = ioxml_test::run(c.text);
        EXPECT_EQ(c.ok, r.ok) << c.text;
        if (!c.ok) {
            EXPECT_TRUE(r.hasError) << c.text;
        }
    }
    // A bad reference in top-level text ends the reader as at the end of the text.
    ioxml_test::Run top = ioxml_test::run("<a/>text &bogus <b/>");
    // The result stays true although an error is set, so it does not by itself tell a cut-off text
    // from a complete one. Inside an element the same reference fails the parse.
    EXPECT_TRUE(top.ok);
    EXPECT_TRUE(top.hasError);
    EXPECT_EQ(1u, top.log.size());
    EXPECT_FALSE(ioxml_test::run("<a>text &bogus </a>").ok);
}

TEST(IoXmlReader, AttributeLimit)
{
    auto element = [](int n) {
        std::string s = "<a";
        for (int i = 0; i < n; i++)
            s += " n" + std::to_string(i) + "=\"v\"";
        return s + "/>";
    };
    EXPECT_TRUE(ioxml_test::run(element(64)).ok);
    // One attribute above 64 refuses the element before startElement is called, hence the empty
    // log.
    ioxml_test::Run over = ioxml_test::run(element(65));
    EXPECT_FALSE(over.ok);
    EXPECT_TRUE(over.log.empty());
}

TEST(IoXmlReader, LengthLimitsOfTheWorkingBuffer)
{
    // These sizes bracket the limit instead of naming it: 4000 characters fit and 5000 do not.
    EXPECT_TRUE(ioxml_test::run("<a>" + std::string(4000, 'x') + "</a>").ok);
    EXPECT_FALSE(ioxml_test::run("<a>" + std::string(5000, 'x') + "</a>").ok);
    EXPECT_FALSE(ioxml_test::run("<" + std::string(5000, 'n') + "/>").ok);
    EXPECT_FALSE(ioxml_test::run("<a v=\"" + std::string(5000, 'v') + "\"/>").ok);
    EXPECT_FALSE(ioxml_test::run("<!--" + std::string(5000, 'c') + "-->").ok);
    EXPECT_FALSE(ioxml_test::run("<?" + std::string(5000, 'p') + "?>").ok);
    // Name and values share one buffer: many long values overflow it together.
    std::string many = "<a";
    // Each value of 500 is short enough alone, and ten attributes stay below 64, so the total is
    // what fails.
    for (int i = 0; i < 10; i++)
        many += " n" + std::to_string(i) + "=\"" + std::string(500, 'v') + "\"";
    EXPECT_FALSE(ioxml_test::run(many + "/>").ok);
}

TEST(IoXmlReader, DeepNestingFailsInsteadOfExhaustingTheStack)
{
    std::string deep;
    // Each open element costs one level of recursion through startElement and parse, so the reader
    // has to refuse at some depth; 40 levels must still pass.
    for (int i = 0; i < 100000; i++)
        deep += "<a>";
    ioxml_test::Run r = ioxml_test::run(deep);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.hasError);

    std::string fine;
    for (int i = 0; i < 40; i++)
        fine += "<a>";
    for (int i = 0; i < 40; i++)
        fine += "</a>";
    EXPECT_TRUE(ioxml_test::run(fine).ok);
}

TEST(IoXmlReader, TextWithoutTerminatorAndNulLength)
{
    const char text[] = {'<', 'a', '/', '>', '<', 'b'};  // the length stops before the open "<b"
    ioxml_test::Recorder r(std::string(text, 4));
    EXPECT_TRUE(r.parse(nullptr));
    // Counts elements without parsing their content, so it suits texts made of empty elements. The
    // callbacks it does not override are left to the base class.
    class Plain : public IoXmlReader
    {
    public:
        int elements = 0;
        Plain(const char* t, int32 n) : IoXmlReader(t, n) {}
        bool characters(const char*) override { return true; }
        bool startElement(const char*, bool, int32, const char* const*, const char* const*) override
        {
            elements++;
            return true;
        }
    };
    // A length of 0 means the text runs to its NUL; the 4 further down stops the reader before
    // "<b" in an array that has no NUL.
    Plain nulTerminated("<x/><y/>", 0);
    EXPECT_TRUE(nulTerminated.parse(nullptr));
    EXPECT_EQ(2, nulTerminated.elements);
    Plain limited(text, 4);
    EXPECT_TRUE(limited.parse(nullptr));
    EXPECT_EQ(1, limited.elements);
    // A null text of length 0 parses like an empty one, and both character calls answer 0 at its
    // end.
    Plain none(nullptr, 0);
    EXPECT_TRUE(none.parse(nullptr));
    EXPECT_EQ(0, none.getCurrentChar());
    EXPECT_EQ(0, none.nextChar());

    ioxml_test::Recorder refusing("<a>t</a>");
    refusing.refuseCharacters = true;
    EXPECT_FALSE(refusing.parse(nullptr));
}
