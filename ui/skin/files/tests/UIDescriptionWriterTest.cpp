/*
 * Checks that a skin description written as XML reads back as the same description, and that
 * writing fails when the reader could not take the result. Most tests build a description with
 * uiWriterRead, write it with uiWriterText, then search the text for exact fragments or read it
 * again and compare both descriptions through fullskin::describeSections. The failure cases change
 * a live element, expect writeXml or saveAs to return false, and put the element back before
 * trying another limit. The saveAs test also checks that the file already on disk keeps its
 * content when saving fails.
 */
#include "ui/skin/model/UIDescription.h"

#include "core/CmRef.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlParser.h"
#include "persistence/xml/FXmlWriter.h"
#include "platform/files/FNPath.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/tests/FullSkinTestSupport.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The description of a text, read whole (templates resolved).
CmRef<UIDescription> uiWriterRead(const std::string& text)
{
    UIDescriptionReader reader(text.c_str(), int32(text.size()));
    // EXPECT does not end the test, so after a parse failure the caller still gets whatever take
    // returns; the message carries the reader's error and the whole text.
    EXPECT_TRUE(reader.parse(nullptr)) << reader.getErrorText() << "\n" << text;
    return CmRef<UIDescription>::adopt(reader.take(true));
}

// Returns the bytes that reached the stream even when writeXml fails. A caller that cares about
// success has to pass ok, because the text alone does not show a failure.
std::string uiWriterText(UIDescription* description, bool* ok = nullptr)
{
    FMemoryStream stream;
    bool written = description->writeXml(&stream);
    if (ok)
        *ok = written;
    // Built from pointer and length, so the text needs no terminator in the stream.
    return std::string(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// Refuses every write after the first count bytes.
class UIShortStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(UIShortStream, FMemoryStream)
public:
    explicit UIShortStream(int64 room) : room(room) {}
    // A write either goes through whole or returns 0 and leaves room unchanged. With room 10, a
    // write of 6 leaves 4, a following write of 5 is refused, and one of 4 would still fit.
    int64 write(const void* buffer, int64 count) override
    {
        if (count > room)
            return 0;
        room -= count;
        return FMemoryStream::write(buffer, count);
    }
    int64 room;
};

} // namespace

TEST(UIDescriptionWriter, TheFullSkinReadsBackElementByElement)
{
    UIOptionsScope options(kUISortedSections);
    CmRef<UIDescription> first = uiWriterRead(fullskin::skinText());
    bool ok = false;
    const std::string written = uiWriterText(first.get(), &ok);
    ASSERT_TRUE(ok);
    CmRef<UIDescription> second = uiWriterRead(written);
    // Compares the two descriptions with each other, so an attribute lost already in the first
    // read would go unseen here. The name check that follows starts from the raw tags of the skin
    // text instead.
    EXPECT_EQ(fullskin::describeSections(first.get(), true), fullskin::describeSections(second.get(), true)) << written;

    // Every attribute the skin gives is written again (a section's "size" is written as its "rect").
    std::map<std::string, std::set<std::string>> given;
    {
        const std::string text = fullskin::skinText();
        FMemoryStream source(const_cast<char*>(text.data()), int32(text.size()));
        fullskin::TagCollector tags(&source);
        ASSERT_TRUE(tags.parse(nullptr));
        for (auto& tag : tags.tags)
            given[tag.first].insert(tag.second.begin(), tag.second.end());
    }
    // Both maps merge the attribute names of all tags of one kind. An attribute therefore counts
    // as written if at least one element of that kind carries it.
    std::map<std::string, std::set<std::string>> writtenNames;
    {
        FMemoryStream copy(const_cast<char*>(written.data()), int32(written.size()));
        fullskin::TagCollector tags(&copy);
        ASSERT_TRUE(tags.parse(nullptr));
        for (auto& tag : tags.tags)
            writtenNames[tag.first].insert(tag.second.begin(), tag.second.end());
    }
    // Added by hand because the section's size comes back under another name; without it the loop
    // would report it as lost.
    writtenNames["section"].insert("size");
    for (auto& tag : given) {
        if (tag.first == "skin" || tag.first == "variant")
            continue; // not elements of the description
        // Indexing writtenNames with a tag that was not written creates an empty set, so a missing
        // element kind shows up as one failure per attribute name.
        for (const std::string& name : tag.second)
            EXPECT_TRUE(writtenNames[tag.first].count(name)) << tag.first << " loses \"" << name << "\"";
    }
}

TEST(UIDescriptionWriter, TheTextIsIndentedByDepthWithAnEmptyLineAfterEachTopLevelElement)
{
    UIOptionsScope options(kUISortedSections);
    CmRef<UIDescription> description = uiWriterRead(
        "<skin><template name=\"t\" size=\"0,0,10,10\"><view name=\"v\" size=\"1,2,3,4\"/></template>"
        "<scripts><script name=\"s\">one\r\n\r\ntwo</script></scripts><resources><bitmap name=\"b\" path=\"b.bmp\"/></resources></skin>");
    // Added to the tree directly, so the writer meets a comment element that holds nothing but
    // blanks.
    description->getRoot()->getResources()->addChild(new UICommentElement("   "));
    const std::string text = uiWriterText(description.get());
    // The source gives no data attribute, yet an empty one is expected between name and size. The
    // fragment stops before the end of the tag, so further attributes may follow.
    EXPECT_NE(text.find("<template name=\"t\" data=\"\" size=\"0,0,10,10\""), std::string::npos) << text;
    // The leading bracket closes the template's start tag, so this also pins the line end and the
    // single TAB for a child one level down.
    EXPECT_NE(text.find(">\r\n\t<view name=\"v\" data=\"\" size=\"1,2,3,4\""), std::string::npos) << text;
    EXPECT_NE(text.find("</template>\r\n\r\n"), std::string::npos) << "an empty line after the template";
    // The line end before the first word comes from the writer, not from the script.
    // ScriptTextReadsBackExactly can only pass if the reader takes it off again.
    EXPECT_NE(text.find("\t<script name=\"s\" data=\"\">\r\none\r\n\r\ntwo</script>\r\n"), std::string::npos)
        << "a script's text as it stands, the end tag right after it\n" << text;
    EXPECT_EQ(text.find("<!--"), std::string::npos) << "a blank comment writes nothing";
    EXPECT_EQ(text.find("<skin"), std::string::npos) << "no enclosing root";
    EXPECT_EQ(text.find("<templates"), std::string::npos);
}

TEST(UIDescriptionWriter, ScriptTextReadsBackExactly)
{
    const char* const texts[] = {
        "one\n\ttwo\n    three",           // blanks and TABs at line starts
        "a\n\n\nb",                         // empty lines
        "no line end",                       // none added
        "ends with one\n",
        "\n\n  leading line ends",
        "  \t leading blanks",
        "cr\r\nand lf\rmixed",
        "x < y && z > \"w\" 'v' \xE9",
        "&amp; stays &amp;",
    };
    for (const char* script : texts) {
        // Names the script in each failure message, since all of them run through the same checks.
        SCOPED_TRACE(script);
        CmRef<UIDescription> description = uiWriterRead("<skin><scripts><script name=\"s\">x</script></scripts></skin>");
        UIElement* element = description->findScript("s");
        ASSERT_NE(element, nullptr);
        // Replaces the placeholder text in the tree, so the script reaches the writer without
        // having passed through the parser first.
        element->setText(script);
        bool ok = false;
        const std::string text = uiWriterText(description.get(), &ok);
        ASSERT_TRUE(ok);
        CmRef<UIDescription> back = uiWriterRead(text);
        ASSERT_TRUE(back);
        ASSERT_NE(back->findScript("s"), nullptr);
        // A null text is compared as an empty one, which also keeps std::string from being built
        // from a null pointer.
        const char* read = back->findScript("s")->getText();
        EXPECT_EQ(std::string(read ? read : ""), std::string(script)) << text;
    }
}

TEST(UIDescriptionWriter, ValuesAreEscapedAndSizeExpressionsKept)
{
    CmRef<UIDescription> description = uiWriterRead("<skin><template name=\"t\" size=\"0,0,100,50\">"
                                                    "<view name=\"a\" size=\"0,0,20,10\"/>"
                                                    "<view name=\"b\" size=\"a.right+5,0,20,10\"/>"
                                                    "<view name=\"c\" size=\"nowhere.left+,0\"/><view name=\"d\"/></template></skin>");
    UIElement* t = description->findTemplate("t");
    ASSERT_NE(t, nullptr);
    // The entity table has no name for 0xC0: it is written by number, as the reader resolves it.
    t->getChild(3)->setName("q\"u\r\no\xE9\xC0\x81,/'$");
    const std::string text = uiWriterText(description.get());
    // Quote, CR, LF, the dollar sign and bytes above ASCII become entities, while comma, slash and
    // apostrophe stay as they are.
    EXPECT_NE(text.find("name=\"q&quot;u&cr;&nl;o&eacute;&#xc0;&#x81;,/'&dollar;\""), std::string::npos) << text;
    EXPECT_NE(text.find("size=\"a.right+5,0,20,10\""), std::string::npos) << "the expression, not its value";
    EXPECT_NE(text.find("size=\"nowhere.left+,0\""), std::string::npos) << "a pending expression";

    CmRef<UIDescription> back = uiWriterRead(text);
    EXPECT_EQ(fullskin::describeSections(description.get(), true), fullskin::describeSections(back.get(), true));
    URect frame;
    // Child 1 is the view b. Its left edge is a.right+5, and a spans 0 to 20, so the expression
    // read back must give 20 + 5 = 25.
    static_cast<UIViewElement*>(back->findTemplate("t")->getChild(1))->getRect(frame);
    EXPECT_EQ(frame.left, 25);
}

TEST(UIDescriptionWriter, WhatTheReaderWouldRefuseIsNotWritten)
{
    CmRef<UIDescription> description = uiWriterRead("<skin><template name=\"t\"><label name=\"l\"/></template></skin>");
    UIElement* label = description->findTemplate("t")->getChild(0);
    bool ok = true;

    // A value whose escaped form is longer than the reader takes.
    label->setName(std::string(FXmlParser::kMaxValueLength, 'x').c_str());
    uiWriterText(description.get(), &ok);
    EXPECT_TRUE(ok) << "exactly the room";
    // Each quote is written as the six characters of &quot;, so half the limit in quotes grows to
    // about three times the limit.
    label->setName(std::string(FXmlParser::kMaxValueLength / 2, '"').c_str());
    uiWriterText(description.get(), &ok);
    EXPECT_FALSE(ok) << "escaped, it no longer fits";
    // Restores a short name, so that the next failure can only come from the depth.
    label->setName("l");

    // A tree deeper than the reader takes.
    UIElement* deepest = label;
    // The chain alone has kMaxNesting views, and it hangs below a label inside a template, which
    // takes it past the limit.
    for (int32 i = 0; i < FXmlParser::kMaxNesting; ++i) {
        UIElement* view = UIDescription::createElement("view");
        deepest->addChild(view);
        deepest = view;
    }
    uiWriterText(description.get(), &ok);
    EXPECT_FALSE(ok);
    // Removing the first view takes the whole chain with it; the tree is writable again and only
    // the stream can make the last write fail.
    label->removeChild(label->getChild(0));

    // A stream that refuses a write.
    UIShortStream shortStream(10);
    EXPECT_FALSE(description->writeXml(&shortStream));
}

TEST(UIDescriptionWriter, SaveAsReplacesTheFileOnlyWithAWholeText)
{
    SkinTestFolder folder("skinwriter");
    CmRef<UIDescription> description = uiWriterRead(fullskin::skinText());
    folder.write("skin.xml", "old");
    ASSERT_TRUE(description->saveAs(folder.path("skin.xml")));
    CmRef<UIDescription> back = uiWriterRead(folder.read("skin.xml"));
    EXPECT_EQ(fullskin::describeSections(description.get(), true), fullskin::describeSections(back.get(), true));

    // A description that cannot be written leaves the old file.
    folder.write("keep.xml", "kept");
    UIElement* main = description->findTemplate("Main");
    ASSERT_TRUE(main);
    // One plain character over the limit is enough, with no escaping involved.
    main->setName(std::string(FXmlParser::kMaxValueLength + 1, 'n').c_str());
    EXPECT_FALSE(description->saveAs(folder.path("keep.xml")));
    EXPECT_EQ(folder.read("keep.xml"), "kept");
    EXPECT_FALSE(description->saveAs(folder.path("missing\\skin.xml")));

    // A text larger than the skin manager reads leaves the old file too.
    main->setName("Main");
    // Stays below the value limit, so each view can be written by itself and only the total size
    // is too large. The length must be above zero, or the loop below would not advance.
    const std::string title(FXmlParser::kMaxValueLength - 16, 't');
    // Adds views until their names alone exceed the limit. With a limit of 100 and names of 40, it
    // runs for 0, 40 and 80 and leaves three views with 120 characters.
    for (int32 written = 0; written <= UIWizard::kMaxSkinFileSize; written += int32(title.size())) {
        UIElement* view = UIDescription::createElement("view");
        ASSERT_TRUE(view);
        view->setName(title.c_str());
        main->addChild(view);
    }
    EXPECT_FALSE(description->saveAs(folder.path("keep.xml")));
    EXPECT_EQ(folder.read("keep.xml"), "kept");
}

TEST(UIDescriptionWriter, AnElementAloneIsOneTag)
{
    CmRef<UIDescription> description = uiWriterRead("<skin><template name=\"t\"><label name=\"l\" title=\"a<b\" size=\"0,0,5,6\"/></template></skin>");
    CmCString tag;
    description->findTemplate("t")->getChild(0)->toXmlTag(tag);
    // Unlike the full text, the single tag has no empty data attribute and keeps the raw < in the
    // title. The size comes before the title although the source gave them the other way round.
    EXPECT_STREQ(tag.text(), "<label name=\"l\" size=\"0,0,5,6\" title=\"a<b\"/>");
}
