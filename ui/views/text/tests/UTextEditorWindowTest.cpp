// The windows around the text editor, the text file viewer's line index, search and size, and the keyword
// list it sets words apart with.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/tables/UKeywordList.h"
#include "ui/views/text/UTextEditorBuffer.h"
#include "ui/views/text/UTextEditorView.h"
#include "ui/views/text/UTextEditorWindow.h"
#include "ui/views/text/UTextStreamViewer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writing leaves the position at the end, so the stream is rewound for the reader. The length is
// passed along, which keeps the bytes exactly as given, line ends included.
CmRef<FMemoryStream> streamOf(const std::string& text)
{
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    stream->write(text.data(), int64(text.size()));
    stream->rewind();
    return stream;
}

// Gathers the viewer's index through its public calls, as byte offsets from the start of the
// stream, so a whole index can be compared at once.
std::vector<int64> lineStarts(UTextStreamViewer& viewer)
{
    std::vector<int64> starts;
    for (int32 i = 0; i < viewer.countLines(); ++i)
        starts.push_back(viewer.getLineStart(i));
    return starts;
}

// Adds nothing to the controller fixture but a suite name for the test that opens real windows;
// the other tests in this suite of files run without a controller.
class UTextEditorWindowTest : public uctest::ControllerFixture
{
};

} // namespace

TEST(UTextStreamViewerTest, IndexesALineStartAfterEachLineEnd)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<int64> starts;
    };
    // Two different line end bytes in a row count as one line end, two equal ones as two. In the
    // first case CR LF at 2 and 3 puts the next start at 4, LF at 6 gives 7 and CR at 9 gives 10.
    // An empty stream still has one line, at 0.
    const Case cases[] = {
        {"CR LF, LF and CR alone", "ab\r\ncd\nef\rgh", {0, 4, 7, 10}},
        {"LF CR counts once", "ab\n\rcd", {0, 4}},
        {"CR CR and LF LF are two line ends each", "a\r\rb\n\nc", {0, 2, 3, 5, 6}},
        {"a line end at the very end adds no line", "ab\r\n", {0}},
        {"empty", "", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = streamOf(c.text);
        auto viewer = CmRef<UTextStreamViewer>::adopt(new UTextStreamViewer(URect(0, 0, 100, 100), stream.get()));
        EXPECT_EQ(lineStarts(*viewer), c.starts);
    }
}

TEST(UTextStreamViewerTest, ReadsLinesUpToTheirEndAndFindsExactText)
{
    auto stream = streamOf("first line\r\nSecond\nthird word");
    auto viewer = CmRef<UTextStreamViewer>::adopt(new UTextStreamViewer(URect(0, 0, 100, 100), stream.get()));
    std::vector<char> line;
    // Lines count from 0, so 1 is the second. The bytes come without line end and without a
    // closing zero, which is why the string is built from the range. Index 3 is one past the last
    // line.
    ASSERT_TRUE(viewer->readLine(1, line));
    EXPECT_EQ(std::string(line.begin(), line.end()), "Second");
    ASSERT_TRUE(viewer->readLine(2, line));
    EXPECT_EQ(std::string(line.begin(), line.end()), "third word");
    EXPECT_FALSE(viewer->readLine(3, line));
    EXPECT_TRUE(viewer->findText("word", 0));
    EXPECT_FALSE(viewer->findText("second", 0)) << "exact case";
    EXPECT_FALSE(viewer->findText("first", 1)) << "from the first line given";
}

TEST(UTextStreamViewerTest, SizesItselfToItsLinesAtLeastToItsParent)
{
    auto parent = CmRef<UView>::adopt(new UView(URect(0, 0, 300, 200)));
    // 40 line feeds give 40 lines, as the last one starts no new line. At 14 pixels a line and one
    // line extra the height is 41 * 14 = 574, well above the parent's 200.
    auto stream = streamOf(std::string(40, '\n'));
    UTextStreamViewer* viewer = new UTextStreamViewer(URect(0, 0, 10, 10), stream.get());
    parent->addView(viewer);
    viewer->updateSize();
    EXPECT_EQ(viewer->getFrame(), URect(0, 0, UTextStreamViewer::kWidth, 41 * 14)) << "40 lines + 1";
    viewer->setStream(nullptr);
    EXPECT_EQ(viewer->countLines(), 0);
    // No lines would leave a height of 14 by the same sum, so here the parent's height decides.
    viewer->updateSize();
    EXPECT_EQ(viewer->getFrame().getHeight(), 200) << "never below the parent";
}

TEST(UTextStreamViewerTest, DrawsKeywordsInTheListsColourAndOtherWordsInTheFont)
{
    drawtest::Canvas canvas(200, 40);
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 200, 40), 0));
    window->setDrawDevice(canvas.device.get());
    auto stream = streamOf("if xx");
    UTextStreamViewer* viewer = new UTextStreamViewer(URect(0, 0, 200, 40), stream.get());
    window->addView(viewer);
    // The null pointer ends the list; the constructor gets no count.
    const char* const words[] = {"if", nullptr};
    auto keywords = CmRef<UKeywordList>::adopt(new UKeywordList(words));
    keywords->setColor(UColor(0xFF0000u));
    viewer->setKeywords(keywords.get());
    viewer->draw(URect(0, 0, 200, 40));
    // Pixels of pure red lie only left of the space; the font's black ink lies right of it.
    int32 redRight = -1;
    int32 blackLeft = 1000;
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 200; ++x) {
            // Compares exact colours, so blended pixels at the edges of the letters are passed
            // over.
            if (canvas.pixel(x, y) == 0xFF0000u && x > redRight)
                redRight = x;
            if (canvas.pixel(x, y) == drawtest::kBlack && x < blackLeft)
                blackLeft = x;
        }
    ASSERT_GE(redRight, 0) << "the keyword is drawn in red";
    ASSERT_LT(blackLeft, 1000) << "the other word in the font's colour";
    EXPECT_LT(redRight, blackLeft);
    // The device belongs to the canvas, so the window lets go of it while both still exist.
    window->setDrawDevice(nullptr);
}

TEST(UKeywordListTest, FindsItsWordsByText)
{
    // The escape \xC4 ends at the "n", which is no hex digit. The word tests a byte above 127,
    // negative where char is signed, in the lookup. "iff" below shows that the whole word must
    // match and not just its start.
    const char* const words[] = {"if", "else", "\xC4nderung", nullptr};
    auto list = CmRef<UKeywordList>::adopt(new UKeywordList(words));
    EXPECT_TRUE(list->isKeyword("if"));
    EXPECT_TRUE(list->isKeyword("\xC4nderung"));
    EXPECT_FALSE(list->isKeyword("iff"));
    EXPECT_FALSE(list->isKeyword(""));
    list->addKeyword("while");
    EXPECT_TRUE(list->isKeyword("while"));
    EXPECT_TRUE(UKeywordList::isWordByte(0xC4)) << "bytes of 192 and above are letters";
    EXPECT_FALSE(UKeywordList::isWordByte('-'));
    EXPECT_TRUE(UKeywordList::isWordByte('7'));
}

TEST(CmTmpStringTest, ComparesByTextAndLeavesTheTextAlone)
{
    char text[] = "borrowed";
    {
        // The probe works on the caller's characters instead of a copy. It has to be equal to a
        // CmString of the same text and hash alike, or a lookup with it would miss the stored
        // string. The inner block runs its destructor before the last check.
        CmTmpString probe(text);
        CmString same("borrowed");
        EXPECT_TRUE(probe.isEqual(&same));
        EXPECT_EQ(probe.hash(20), same.hash(20));
    }
    EXPECT_STREQ(text, "borrowed") << "the destructor frees nothing it does not own";
}

TEST_F(UTextEditorWindowTest, TheWindowAndPanelHoldAnEditorOnTheBufferAndKnowTheirDocument)
{
    auto buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
    auto other = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
    buffer->setText("document");
    const UFont font(UFont::kCourier, 18);
    auto window = CmRef<UTextEditorWindow>::adopt(new UTextEditorWindow(URect(50, 50, 350, 250), "Doc", buffer.get(), 0, &font));
    auto panel = CmRef<UTextEditorPanel>::adopt(new UTextEditorPanel(URect(60, 60, 260, 160), "Panel", buffer.get(), 0, nullptr));
    // The two classes have to be cast to their common base, as the list in the loop needs one
    // type. Both are then held to the same rules.
    for (UWindow* w : {static_cast<UWindow*>(window.get()), static_cast<UWindow*>(panel.get())}) {
        SCOPED_TRACE(w->getClassName());
        UTextEditorView* editor = static_cast<UTextEditorView*>(w->getFirstChild());
        // The cast above checks nothing, so the type is confirmed here before the editor's own
        // methods are used.
        ASSERT_TRUE(editor && editor->isTypeOf("UTextEditorView"));
        EXPECT_EQ(editor->getBuffer(), buffer.get());
        EXPECT_EQ(editor->getAttach(), int32(UView::kAttachAll));
        EXPECT_EQ(w->getFocusView(), editor);
        URect local;
        EXPECT_EQ(editor->getFrame(), w->getLocalRect(local));
        FMessage same("ModelCompare");
        same.setObject("Model", buffer.get(), false);
        // The answer is 1 for the buffer the window shows and 0 for a different one, which lets a
        // caller find the window that already shows a document.
        EXPECT_EQ(w->handleMessage(same), 1);
        FMessage different("ModelCompare");
        different.setObject("Model", other.get(), false);
        EXPECT_EQ(w->handleMessage(different), 0);
    }
    EXPECT_EQ(window->getEditor()->getFont().getSize(), 18);
    // The window passes its font on to the editor. The size 18 before came from the constructor's
    // font, which is optional: the panel was given null.
    window->setFont(UFont(UFont::kCourier, 10));
    EXPECT_EQ(window->getEditor()->getFont().getSize(), 10);
    window->close();
    panel->close();
}
