/*
 * Checks how view elements turn size text into a frame and how they read and write their
 * attributes. Size tests mostly parse a small skin through UISizedSkin, so that references to
 * views, defines and scheme metrics have something to resolve against. Attribute tests fill bare
 * elements from a list, write them to a second list and compare the texts. A size that cannot be
 * resolved yet stays with the element as pending text. The default scheme, the translation table
 * and the option bits are shared by the process, so each is replaced for a test and put back.
 */
#include "core/CmTranslation.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// A skin with one template "t" holding the given views, after the second pass.
struct UISizedSkin
{
    UIDescription* description;
    UIElement* owner;

    explicit UISizedSkin(const std::string& views)
    {
        // The tests count on these values: def.w is 40, def.m1 is -1, and caption starts at 0,0
        // with width 120 and height 20, so caption.right is 120 and caption.bottom is 20.
        std::string text = "<skin><definitions><define name=\"w\" value=\"40\"/><define name=\"m1\" value=\"-1\"/>"
                           "</definitions><templates><template name=\"t\" size=\"0,0,300,200\">"
                           "<view name=\"caption\" size=\"0,0,120,20\"/>" +
                           views + "</template></templates></skin>";
        UIDescriptionReader reader(text.data(), int32(text.size()));
        // ASSERT_TRUE returns from the function and cannot be used in a constructor, so a parse
        // error is reported here and the code runs on.
        EXPECT_TRUE(reader.parse(nullptr)) << reader.getErrorText();
        description = reader.take(true);
        owner = description->findTemplate("t");
    }
    ~UISizedSkin() { description->decRef(); }

    // Null if no view has the name. The cast is unchecked, so the name must belong to a view
    // element.
    UIViewElement* view(const char* name) const { return static_cast<UIViewElement*>(owner->findView(name)); }
};

// The default scheme of a test, with the margin metric 7.
struct UITestScheme
{
    UScheme* saved;
    UITestScheme() : saved(UScheme::getDefault())
    {
        // Holds the old default across the test, since replacing it may drop the last other
        // reference. The destructor puts it back first and releases it afterwards for the same
        // reason.
        if (saved)
            saved->incRef();
        UScheme* scheme = new UScheme();
        scheme->setMetric(0, 7);
        UScheme::setDefault(scheme);
        scheme->decRef();
    }
    ~UITestScheme()
    {
        UScheme::setDefault(saved);
        if (saved)
            saved->decRef();
    }
};

FXmlAttributeList uiList(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    FXmlAttributeList list;
    for (const auto& pair : pairs)
        list.setValue(pair.first, pair.second);
    return list;
}

} // namespace

TEST(UISizeExpression, EveryFormAndReference)
{
    UITestScheme scheme;
    struct Case
    {
        // Operators apply from left to right without precedence: 10+2*3 is 12*3 = 36. A leading
        // minus gives a number that takes no further operators, so -5+3 stays -5. Division by zero
        // keeps the left value, unit letters are skipped, empty parts are dropped (10,,20 gives x
        // 10 and y 20), parts not given are 0 and a fifth is ignored.
        const char* size;
        bool resolved;
        // Results wrap at 32 bits: 65536*65536 becomes 0, and adding 5 gives 5. caption.right+5 is
        // 120+5 = 125. Unknown names and properties give 0, and the prefix is case-sensitive, so
        // Def.w is 0 where def.w is 40. A view that names itself reads its width as 0, so
        // x.width+3 is 3.
        int32 x, y, width, height;
    } cases[] = {
        {"10+2*3", true, 36, 0, 0, 0},
        {"10+-5", true, 15, 0, 0, 0},
        {"-5+3", true, -5, 0, 0, 0},
        {"7/0", true, 7, 0, 0, 0},
        {"20-", true, 20, 0, 0, 0},
        {"9/2,-9/2", true, 4, -9, 0, 0},
        {"10,,20", true, 10, 20, 0, 0},
        {" 1 , 2 , 3 , 4 , 5 ", true, 1, 2, 3, 4},
        {"1,2,3", true, 1, 2, 3, 0},
        {"12px+3", true, 15, 0, 0, 0},
        {"*", true, 0, 0, 0, 0},
        {"+", true, 0, 0, 0, 0},
        {"1+ +2", true, 3, 0, 0, 0},
        {"0,0,caption.width,20", true, 0, 0, 120, 20},
        {"caption.right+5,caption.bottom,def.w,scheme.margin", true, 125, 20, 40, 7},
        {"caption.left,caption.top,caption.height*2", true, 0, 0, 40, 0},
        {"def.missing,scheme.nokey,nosuch.width,caption.depth", true, 0, 0, 0, 0},
        {"caption.width.extra,.width,width,Def.w", true, 0, 0, 0, 0},
        {"1,1,x.width+3,right", true, 1, 1, 3, 0},
        {"a b c,caption . width", true, 0, 0, 0, 0},
        {"2147483647+1", true, INT_MIN, 0, 0, 0},
        {"0-2147483647-1/def.m1", true, INT_MIN, 0, 0, 0},
        {"65536*65536+5", true, 5, 0, 0, 0},
        {"", true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        UISizedSkin skin(std::string("<view name=\"x\" size=\"") + c.size + "\"/>");
        UIViewElement* view = skin.view("x");
        ASSERT_NE(view, nullptr) << c.size;
        // Empty pending text means the frame has been worked out. An unknown name counts as worked
        // out too, with the value 0.
        EXPECT_EQ(view->getPendingSize().isEmpty(), c.resolved) << c.size;
        URect rect;
        view->getRect(rect);
        EXPECT_EQ(rect.left, c.x) << c.size;
        EXPECT_EQ(rect.top, c.y) << c.size;
        EXPECT_EQ(rect.right - rect.left, c.width) << c.size;
        EXPECT_EQ(rect.bottom - rect.top, c.height) << c.size;
    }
}

TEST(UISizeExpression, ReferencesResolveInAnyOrderAndCyclesStayPending)
{
    // a waits for b, which waits for c: 120 from caption, plus 1, gives 121. The row around c does
    // not hide it from the lookup.
    UISizedSkin chain("<view name=\"a\" size=\"0,0,b.width,1\"/><view name=\"b\" size=\"0,0,c.width+1,1\"/>"
                      "<row><view name=\"c\" size=\"0,0,caption.width,1\"/></row>");
    EXPECT_EQ(chain.view("a")->getCoordinate("width"), 121) << "later views resolve first";

    // Each view needs the other's width first, so neither gets a frame and both keep their
    // expression.
    UISizedSkin cycle("<view name=\"a\" size=\"0,0,b.width,1\"/><view name=\"b\" size=\"0,0,a.width,1\"/>");
    EXPECT_FALSE(cycle.view("a")->getPendingSize().isEmpty());
    EXPECT_FALSE(cycle.view("b")->getPendingSize().isEmpty());
    EXPECT_TRUE(cycle.view("a")->resolveSize(0)) << "a failed evaluation still answers true";
    EXPECT_FALSE(cycle.view("a")->resolveSize(11));

    std::string longChain;
    // v0 to v13 each take the width of the next view, and v14 has a plain 5. The check looks at
    // v13, one link from the end.
    for (int i = 0; i < 14; ++i)
        longChain += "<view name=\"v" + std::to_string(i) + "\" size=\"0,0,v" + std::to_string(i + 1) + ".width,1\"/>";
    longChain += "<view name=\"v14\" size=\"0,0,5,5\"/>";
    UISizedSkin deep(longChain);
    EXPECT_EQ(deep.view("v13")->getCoordinate("width"), 5);

    // Outside a template a view reference gives 0.
    UIViewElement loose;
    URect rect;
    EXPECT_TRUE(loose.evaluateSize(CmCString("1,2,caption.width,4"), rect, 0));
    EXPECT_EQ(rect.right, 1);
    // The limit applies before the text matters: 11 is refused even for a plain number, just as in
    // resolveSize above.
    EXPECT_FALSE(loose.evaluateSize(CmCString("1"), rect, 11));
}

TEST(UIViewElementAttributes, FrameAttachTitleFocusAndWriting)
{
    UIViewElement view;
    // size wins over rect, so left is 10 and not 1, and a star as the height gives the largest
    // int32. Reading accepts "nofocus", but writing uses the one form "no".
    view.readAttributes(uiList({{"size", "10,20,100,*"}, {"rect", "1,1,2,2"}, {"attach", "all"}, {"focus", "nofocus"},
                                {"title", "Open"}, {"tip", "Tip"}, {"cursor", "hand"}}));
    URect rect;
    view.getRect(rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(view.getCoordinate("height"), 2147483647);
    EXPECT_EQ(view.getAttach(), 0xF00);
    EXPECT_TRUE(view.hasNoFocus());
    FXmlAttributeList written;
    view.writeAttributes(written);
    EXPECT_STREQ(written.getValue("attach"), "all");
    EXPECT_STREQ(written.getValue("focus"), "no");
    EXPECT_STREQ(written.getValue("cursor"), "hand");

    UIViewElement second;
    // rect holds edges where size holds extents: 110-10 gives width 100 and 50-20 gives height 30.
    // Writing always uses size.
    second.readAttributes(uiList({{"rect", "10,20,110,50"}, {"attach", "left|top"}}));
    EXPECT_EQ(second.getCoordinate("width"), 100);
    EXPECT_EQ(second.getCoordinate("height"), 30);
    EXPECT_FALSE(second.hasNoFocus());
    FXmlAttributeList secondWritten;
    second.writeAttributes(secondWritten);
    EXPECT_STREQ(secondWritten.getValue("attach"), "left|top");
    EXPECT_EQ(secondWritten.getValue("focus"), nullptr);
    EXPECT_STREQ(secondWritten.getValue("size"), "10,20,100,30");

    UIViewElement pending;
    // Writing a computed frame here would replace the reference with a fixed number and lose it
    // for the next load.
    pending.readAttributes(uiList({{"size", "0,0,caption.width,20"}}));
    FXmlAttributeList pendingWritten;
    pending.writeAttributes(pendingWritten);
    EXPECT_STREQ(pendingWritten.getValue("size"), "0,0,caption.width,20") << "the expression is kept";
}

TEST(UIViewElementAttributes, TitlesAreTranslatedWithTheOptionBit)
{
    // Only "Open" has a translation; any other key comes back unchanged.
    static const CmTranslationFunctions translation = {
        [](const char* key) -> const char* { return std::strcmp(key, "Open") == 0 ? "Auf" : key; }, nullptr, nullptr};
    const CmTranslationFunctions* previous = CmTranslation::install(&translation);
    {
        UIOptionsScope options(0x10);
        UIViewElement view;
        view.readAttributes(uiList({{"title", "Open"}, {"tip", "Open"}}));
        EXPECT_STREQ(view.getTitle().text(), "Auf");
        EXPECT_STREQ(view.getTip().text(), "Auf");
    }
    {
        UIOptionsScope options(0x08);
        UIViewElement view;
        view.readAttributes(uiList({{"title", "Open"}}));
        EXPECT_STREQ(view.getTitle().text(), "Open");
    }
    CmTranslation::install(previous);
}

TEST(UIViewElementAttributes, BoundsRowsListsAndRecords)
{
    // box has no size of its own, so its bounds come from its views: l spans 0 to 10 and r spans
    // 20 to 30, which gives 0 to 30. The row is no view, yet r inside it still counts.
    UISizedSkin skin("<view name=\"box\"><view name=\"l\" size=\"0,0,10,10\"/><row><view name=\"r\" "
                     "size=\"20,0,10,10\"/></row></view>");
    URect bounds;
    skin.view("box")->getBounds(bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 30);
    EXPECT_EQ(bounds.bottom, 10);

    UITestScheme scheme;
    UIRowElement row;
    // Margin and spacing are not given, so both come from the scheme metric 7, and the margin is
    // then written out like a value that was read.
    row.readAttributes(uiList({{"style", "vertical|clip|table"}, {"width", "12px"}}));
    EXPECT_EQ(row.getMargin(), 7);
    EXPECT_EQ(row.getSpacing(), 7);
    EXPECT_EQ(row.getWidth(), 12);
    EXPECT_EQ(row.getStyle(), 0x420) << "the direction words are not kept";
    FXmlAttributeList rowWritten;
    row.writeAttributes(rowWritten);
    EXPECT_STREQ(rowWritten.getValue("style"), "clip|table");
    EXPECT_STREQ(rowWritten.getValue("margin"), "7");

    UIMatrixElement list;
    list.readAttributes(uiList({{"style", "hscroll|select"}, {"size", "1,2,3,4"}, {"title", "T"}}));
    EXPECT_EQ(list.getStyle(), 0x80001);
    FXmlAttributeList listWritten;
    list.writeAttributes(listWritten);
    EXPECT_STREQ(listWritten.getValue("style"), "hscroll|select");

    FMemoryStream* stream = new FMemoryStream();
    ASSERT_TRUE(list.writeBinary(*stream));
    stream->seek(0, 0);
    UIMatrixElement copy;
    ASSERT_TRUE(copy.readBinary(*stream));
    EXPECT_EQ(copy.getStyle(), list.getStyle());
    // The size was 1,2,3,4, so bottom is 2+4 = 6; this shows that the frame survived the round
    // trip.
    EXPECT_EQ(copy.getCoordinate("bottom"), 6);
    EXPECT_STREQ(copy.getTitle().text(), "T");
    stream->seek(3, 0);
    stream->truncate();
    stream->seek(0, 0);
    EXPECT_FALSE(copy.readBinary(*stream)) << "a cut record fails";
    stream->decRef();
}
