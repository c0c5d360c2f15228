// The text editor: its buffer's byte form and stored forms, and the view over a real native control (the
// rich edit control and the standard edit control alike): line ends on the way in and out, writing back,
// searching with wrap-around, key commands and the font it hands the control.
#include "core/CmByteBuffer.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/UAlert.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/text/UTextEditorBuffer.h"
#include "ui/views/text/UTextEditorValue.h"
#include "ui/views/text/UTextEditorView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The bytes up to the fill count, closing zero included. A comparison as C strings would hide a
// missing or doubled zero.
std::string bufferBytes(const UTextEditorBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getFill());
}

// The text without its closing zero, for checks where only the words and line feeds matter.
std::string textOf(const UTextEditorBuffer& buffer)
{
    CmCString text;
    return buffer.getText(text).text();
}

} // namespace

TEST(UTextEditorBufferTest, HoldsTheTextWithLineFeedsAndOneZero)
{
    struct Case
    {
        const char* name;
        std::string in;
        std::string bytes;
    };
    // Expected bytes carry an explicit length, since a std::string made from a plain literal stops
    // at the first zero. Text that ends up empty has fill 0 and not a lone zero, also when it held
    // nothing but CRs.
    const Case cases[] = {
        {"plain", "ab", std::string("ab\0", 3)},
        {"CR LF line ends", "a\r\nb", std::string("a\nb\0", 4)},
        {"a CR alone is dropped", "a\rb", std::string("ab\0", 3)},
        {"stops at a zero", std::string("ab\0cd", 5), std::string("ab\0", 3)},
        {"empty", "", ""},
        {"only CRs", "\r\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextEditorBuffer buffer;
        // The count goes along with the bytes, so the case with an inner zero really offers all 5
        // bytes and the buffer itself has to stop after "ab".
        buffer.setTextFromBytes(c.in.data(), uint32(c.in.size()));
        EXPECT_EQ(bufferBytes(buffer), c.bytes);
    }
}

TEST(UTextEditorBufferTest, ABinaryRoundTripKeepsTextAndCursor)
{
    UTextEditorBuffer buffer;
    buffer.setText("first\nsecond");
    // "first" and its line feed take positions 0 to 5, so 7 lies behind the "s" of the second
    // line: a cursor beyond a line end has to survive as well.
    buffer.setCursor(7);
    FMemoryStream stream;
    valuetest::TestArchive writer(&stream, true);
    ASSERT_TRUE(buffer.save(writer));
    // Writer and reader share one stream position; without the rewind the load would start behind
    // the last byte written.
    stream.rewind();
    UTextEditorBuffer read;
    valuetest::TestArchive reader(&stream, false);
    ASSERT_TRUE(read.load(reader));
    EXPECT_EQ(textOf(read), "first\nsecond");
    EXPECT_EQ(read.getCursor(), 7);
    EXPECT_EQ(stream.getRemaining(), 0) << "the two reserved words are read too";
}

TEST(UTextEditorBufferTest, AStreamWithAnOversizedOrShortTextIsRefusedAndTheBufferKept)
{
    struct Case
    {
        const char* name;
        uint32 size;
        uint32 fill;
        uint32 bytesPresent;
    };
    // The first case announces one byte more than the limit though 4 bytes follow; the second
    // stays below the limit but announces 4000 bytes where 10 are present. Neither number may be
    // believed before it is checked.
    const Case cases[] = {
        {"size above the limit", UTextEditorBuffer::kMaxTextBytes + 1, 4, 4},
        {"size beyond the stream", 4000, 4000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMemoryStream stream;
        stream.writeUInt32(c.size);
        stream.writeUInt32(c.fill);
        std::vector<char> bytes(c.bytesPresent, 'x');
        stream.write(bytes.data(), int64(bytes.size()));
        stream.rewind();
        UTextEditorBuffer buffer;
        // Text from before the load shows that a refused stream changes nothing: load must not
        // empty or resize the buffer's text before it knows that the new one is complete.
        buffer.setText("kept");
        valuetest::TestArchive reader(&stream, false);
        EXPECT_FALSE(buffer.load(reader));
        EXPECT_EQ(textOf(buffer), "kept");
    }
}

TEST(UTextEditorBufferTest, AStoredTextWithoutItsZeroReadsBackTerminated)
{
    FMemoryStream stream;
    // The stored form written by hand, in the order load reads it: size, fill, the bytes, the
    // cursor and two reserved words. A fill of 3 covers "abc" without a zero; load adds it, so the
    // buffer ends with fill 4.
    stream.writeUInt32(3);
    stream.writeUInt32(3);
    stream.write("abc", 3);
    stream.writeInt32(2);
    stream.writeInt32(0);
    stream.writeInt32(0);
    stream.rewind();
    UTextEditorBuffer buffer;
    valuetest::TestArchive reader(&stream, false);
    ASSERT_TRUE(buffer.load(reader));
    EXPECT_EQ(bufferBytes(buffer), std::string("abc\0", 4));
    EXPECT_EQ(buffer.getCursor(), 2);
}

TEST(UTextEditorBufferTest, AttributesCarryDataAndCursor)
{
    UTextEditorBuffer buffer;
    buffer.setText("x\ny");
    buffer.setCursor(2);
    FAttributes attributes;
    ASSERT_TRUE(buffer.storeAttributes(attributes));
    // Four bytes: "x", the line feed, "y" and the closing zero, which is stored with the text.
    EXPECT_EQ(attributes.getBinarySize("Data"), 4u);
    UTextEditorBuffer read;
    ASSERT_TRUE(read.restoreAttributes(attributes));
    EXPECT_EQ(bufferBytes(read), std::string("x\ny\0", 4));
    EXPECT_EQ(read.getCursor(), 2);

    // Restoring works key by key on what the buffer already holds. The cursor 5 is taken as it
    // stands although the text has 3 characters, so restoring does not limit it to the text.
    FAttributes withoutData;
    withoutData.setInt("Cursor", 5);
    ASSERT_TRUE(read.restoreAttributes(withoutData));
    EXPECT_EQ(textOf(read), "x\ny") << "no \"Data\": the text stays";
    EXPECT_EQ(read.getCursor(), 5);
}

TEST(UTextEditorValueTest, ShowsTheBuffersTextAndSharesTheBuffer)
{
    auto buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
    buffer->setText("line");
    auto value = CmRef<UTextEditorValue>::adopt(new UTextEditorValue(buffer.get()));
    EXPECT_EQ(value->getBuffer(), buffer.get());
    EXPECT_EQ(valuetest::shown(value.get()), "line");
    value->setString("not shown anywhere");
    EXPECT_EQ(textOf(*buffer), "line") << "without a view the buffer waits for a write-back";
    // Made without a buffer, the value creates an empty one, so getBuffer gives a usable object
    // here too.
    auto own = CmRef<UTextEditorValue>::adopt(new UTextEditorValue());
    ASSERT_NE(own->getBuffer(), nullptr);
    EXPECT_EQ(valuetest::shown(own.get()), "");
}

namespace {

// Key bindings as a table; records the commands run.
class KeyTable : public UKeyCommandSource
{
public:
    // The key source is one static setting for all editors. The table puts itself in and the
    // destructor puts the earlier one back, so nested tables have to go in the reverse order of
    // their making.
    KeyTable() { previous = UTextEditorView::setKeyCommandSource(this); }
    ~KeyTable() { UTextEditorView::setKeyCommandSource(previous); }

    // Looks for category and name joined by a bar, as in "Edit|Undo". The first match wins, and
    // without a match "out" stays as the caller set it.
    bool findKey(const char* category, const char* name, UKeyCode& out) override
    {
        for (const auto& binding : bindings)
            if (binding.first == std::string(category) + "|" + name) {
                out = binding.second;
                return true;
            }
        return false;
    }
    // Records the command and reports it as done, whatever its name, so a test can read from the
    // list which keys got this far.
    bool executeKeyCommand(const char* category, const char* name) override
    {
        executed.push_back(std::string(category) + "|" + name);
        return true;
    }

    std::vector<std::pair<std::string, UKeyCode>> bindings;
    std::vector<std::string> executed;

private:
    UKeyCommandSource* previous;
};

// The alert hook is a plain function without a context argument, so it reaches the running test's
// list through this pointer. It has to be set for as long as the hook is installed, because the
// recorder does not check it.
std::vector<std::string>* gEditorAlerts = nullptr;
// A null message is recorded as an empty one; a std::string must not be built from a null pointer.
void recordEditorAlert(const char* message) { gEditorAlerts->push_back(message ? message : ""); }

// One editor in a window, over the rich edit control or the standard edit control.
class UTextEditorViewTest : public uctest::ControllerFixture, public ::testing::WithParamInterface<bool>
{
protected:
    // The kind of control is chosen before a test can make an editor. The alert list is set before
    // the hook that writes to it is installed.
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        previousRichEdit = UTextEditorView::setRichEditEnabled(GetParam());
        gEditorAlerts = &alerts;
        previousAlert = UAlert::setShowHook(&recordEditorAlert);
        window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(40, 40, 440, 340), 0, "editor"));
        window->show();
        buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
    }
    // The window closes first, while the buffer its editors may still use is there. The hook is
    // taken out before the list pointer is cleared, so no alert can meet a null list.
    void TearDown() override
    {
        window->close();
        window = nullptr;
        buffer = nullptr;
        UAlert::setShowHook(previousAlert);
        gEditorAlerts = nullptr;
        UTextEditorView::setRichEditEnabled(previousRichEdit);
        uctest::ControllerFixture::TearDown();
    }

    // The window is already shown, so the native control exists as soon as the editor is added. A
    // test that takes the editor out again with removeView has to call decRef itself; the others
    // leave it to the window.
    UTextEditorView* addEditor(int32 style = 0)
    {
        UTextEditorView* editor = new UTextEditorView(URect(10, 10, 310, 210), buffer.get(), style);
        window->addView(editor);
        return editor;
    }
    // The native text as it stands, with CR LF in the standard edit control, whereas the view's
    // getText turns line ends into line feeds. Text beyond 1023 bytes is cut.
    static std::string controlText(UTextEditorView* editor)
    {
        char text[1024] = {};
        GetWindowTextA(editor->getControlHandle(), text, sizeof text);
        return text;
    }
    // Includes the closing zero, as fill counts it: "first" comes back as 6 bytes.
    static std::string bytesOf(const CmByteBuffer& bytes)
    {
        return std::string(reinterpret_cast<const char*>(bytes.data), bytes.fill);
    }
    // Start and end as one comparable pair. A caret without a selection has both equal, so (2, 2)
    // means behind the second character.
    static std::pair<int32, int32> selection(UTextEditorView* editor)
    {
        int32 start = 0;
        int32 end = 0;
        editor->getSelection(start, end);
        return {start, end};
    }

    // The control choice and the alert hook are static settings that outlive a test, so the values
    // found are kept here for TearDown.
    bool previousRichEdit = true;
    UAlert::ShowHook previousAlert = nullptr;
    std::vector<std::string> alerts;
    CmRef<UDocWindow> window;
    CmRef<UTextEditorBuffer> buffer;
};

} // namespace

TEST_P(UTextEditorViewTest, AttachingMakesTheControlAndShowsTheBuffer)
{
    // Text and cursor are set before there is a view, so attaching alone has to bring both into
    // the control. The cursor 2 then shows as the empty selection (2, 2).
    buffer->setText("one\ntwo");
    buffer->setCursor(2);
    UTextEditorView* editor = addEditor();
    HWND control = editor->getControlHandle();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(editor->isRichEdit(), GetParam());
    EXPECT_EQ(GetParent(control), window->getWindowHandle());
    EXPECT_EQ(buffer->getView(), editor);
    EXPECT_EQ(selection(editor), std::make_pair(2, 2));
    // The raw text is compared for the standard control only. The form common to both controls is
    // checked below through getText: 3 letters, a line feed, 3 letters and the zero make 8 bytes.
    if (!GetParam()) {
        EXPECT_EQ(controlText(editor), "one\r\ntwo") << "the standard edit control gets CR LF";
    }
    CmByteBuffer back;
    editor->getText(back, true);
    EXPECT_EQ(bytesOf(back), std::string("one\ntwo\0", 8));
}

TEST_P(UTextEditorViewTest, TextsComeBackWithLineFeedsOnly)
{
    // CR LF going in must not come back as CR LF or as two line ends, blank lines at the start
    // must stay, and empty text gives no bytes at all, not even a zero.
    const std::pair<const char*, std::string> cases[] = {
        {"a\nb\nc", std::string("a\nb\nc\0", 6)},
        {"a\r\nb", std::string("a\nb\0", 4)},
        {"\n\nx", std::string("\n\nx\0", 4)},
        {"", ""},
    };
    UTextEditorView* editor = addEditor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The same editor takes all the texts in turn, so each one must replace the one before
        // completely; the empty text comes last and has "\n\nx" to clear away.
        editor->setText(c.first);
        CmByteBuffer back;
        editor->getText(back, true);
        EXPECT_EQ(bytesOf(back), c.second);
    }
}

TEST_P(UTextEditorViewTest, WritingBackAnEmptyControlEmptiesTheBuffer)
{
    buffer->setText("something");
    UTextEditorView* editor = addEditor();
    editor->setText("");
    // An empty control is a valid result and not a reason to skip the write-back; otherwise the
    // buffer would keep "something" after the user had deleted it all.
    editor->syncToValue();
    EXPECT_EQ(buffer->getFill(), 0u);
}

TEST_P(UTextEditorViewTest, TheValueHearsOfAWriteBackAndSetStringReachesTheControl)
{
    UTextEditorView* editor = addEditor();
    auto target = CmRef<valuetest::RecordingTarget>::adopt(new valuetest::RecordingTarget());
    editor->getValueObject()->setTarget(target.get(), 0, false);
    // With a view attached, setString goes to the control and leaves the buffer alone. syncToValue
    // then copies the control's text to the buffer and notifies the target, once.
    editor->getValueObject()->setString("typed\nin");
    EXPECT_EQ(textOf(*buffer), "") << "the buffer changes only when the view writes back";
    editor->syncToValue();
    EXPECT_EQ(textOf(*buffer), "typed\nin");
    EXPECT_EQ(target->updates(), 1);
    // The test's own reference to the target ends here, while the editor stays until TearDown
    // closes the window, so the link is cut while both exist.
    editor->getValueObject()->setTarget(nullptr, 0, false);
}

TEST_P(UTextEditorViewTest, TheFocusLeavingWritesBackOnlyWithSyncOnFocus)
{
    const std::pair<int32, const char*> cases[] = {{0, "start"}, {UTextEditorView::kSyncOnFocus, "changed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        buffer->setText("start");
        UTextEditorView* editor = addEditor(c.first);
        // Gives the focus a place to go within the same window. It is a plain view and no text
        // field, so the controller has no edit focus view once it takes over.
        UView* other = new UView(URect(320, 10, 340, 30));
        other->setFocusable(true);
        window->addView(other);
        controller()->setFocusView(editor);
        EXPECT_EQ(controller()->getEditFocusView(), editor);
        EXPECT_EQ(GetFocus(), editor->getControlHandle());
        editor->setText("changed");
        controller()->setFocusView(other);
        EXPECT_EQ(textOf(*buffer), c.second);
        EXPECT_EQ(controller()->getEditFocusView(), nullptr);
        // The window and the buffer serve both cases, and the buffer knows one view at a time, so
        // the first editor must be gone before the next one is attached.
        window->removeView(editor);
        editor->decRef();
        window->removeView(other);
        other->decRef();
    }
}

TEST_P(UTextEditorViewTest, DetachingWritesBackWithSyncOnDetachAndAViewWithoutControlKeepsTheBuffer)
{
    buffer->setText("start");
    UTextEditorView* editor = addEditor(UTextEditorView::kSyncOnDetach);
    editor->setText("edited");
    // The write-back has to happen before the control is destroyed: after this call the handle is
    // null and the edited text could not be fetched any more.
    window->removeView(editor);
    EXPECT_EQ(editor->getControlHandle(), nullptr);
    EXPECT_EQ(textOf(*buffer), "edited");
    // A buffer shown by a detached view saves its own text.
    FAttributes attributes;
    buffer->storeAttributes(attributes);
    // "edited" and its zero make 7 bytes. The buffer still knows its view here, but a view without
    // a control has no text to give, so the buffer must use its own.
    EXPECT_EQ(attributes.getBinarySize("Data"), 7u);
    editor->decRef();
    EXPECT_EQ(buffer->getView(), nullptr) << "a destroyed view leaves its buffer";
}

TEST_P(UTextEditorViewTest, SavingABufferTakesTheTextShownAndLoadingShowsTheNewText)
{
    buffer->setText("old");
    UTextEditorView* editor = addEditor();
    editor->setText("shown");
    editor->setCaret(3);
    FMemoryStream stream;
    valuetest::TestArchive writer(&stream, true);
    // Saving first fetches text and caret from the view, without a syncToValue by the caller. So a
    // save changes the buffer as well: "old" becomes "shown" and the cursor 3.
    ASSERT_TRUE(buffer->save(writer));
    EXPECT_EQ(textOf(*buffer), "shown");
    EXPECT_EQ(buffer->getCursor(), 3);
    // Puts a different text in the control, so that finding "shown" there again can only come from
    // the load.
    editor->setText("other");
    stream.rewind();
    valuetest::TestArchive reader(&stream, false);
    ASSERT_TRUE(buffer->load(reader));
    EXPECT_EQ(controlText(editor), "shown");
}

TEST_P(UTextEditorViewTest, SearchingWrapsAroundMatchesCaseOnRequestAndAlertsOnce)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32 options;
        int32 caret;
        bool found;
        int32 start;
    };
    // In "alpha beta gamma" the words start at 0, 6 and 11. From caret 10, behind "beta", "alpha"
    // is not ahead, so the search starts again at the top and finds it at 0. "gam" occurs only
    // inside "gamma", which whole-word search refuses. Where nothing is found the last number is
    // not used.
    const Case cases[] = {
        {"after the caret", "beta", 0, 0, true, 6},
        {"only before the caret: wrap-around", "alpha", 0, 10, true, 0},
        {"any case without match case", "ALPHA", 0, 0, true, 0},
        {"match case refuses other case", "ALPHA", UTextEditorView::kMatchCase, 0, false, 0},
        {"whole word skips a part of a word", "gam", UTextEditorView::kMatchWholeWord, 0, false, 0},
        {"missing, from position 0", "delta", 0, 0, false, 0},
    };
    UTextEditorView* editor = addEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->setText("alpha beta gamma");
        editor->setCaret(c.caret);
        // The list gathers alerts for the whole test; without clearing it, the second miss would
        // see two entries and hide whether it raised exactly one itself.
        alerts.clear();
        EXPECT_EQ(editor->find(c.text, c.options), c.found);
        if (c.found) {
            // A match is left selected, from its start to start plus length: "beta" gives (6, 10).
            // Bytes equal characters here because the words are ASCII.
            EXPECT_EQ(selection(editor), std::make_pair(c.start, c.start + int32(strlen(c.text))));
            EXPECT_TRUE(alerts.empty());
        } else {
            EXPECT_EQ(alerts, std::vector<std::string>{"Text not found."});
            EXPECT_EQ(selection(editor), std::make_pair(c.caret, c.caret)) << "the selection stays";
        }
    }
}

TEST_P(UTextEditorViewTest, BoundKeysRunCommandsOrEditTheControl)
{
    KeyTable keys;
    const UKeyCode ctrlZ('z', 0, UController::kCtrl);
    const UKeyCode ctrlS('s', 0, UController::kCtrl);
    const UKeyCode ctrlA('a', 0, UController::kCtrl);
    const UKeyCode ctrlK('k', 0, UController::kCtrl);
    keys.bindings = {{"Edit|Undo", ctrlZ}, {"File|Save", ctrlS}, {"Edit|Select All", ctrlA}, {"Tools|Mark", ctrlK}};
    // A command of one's own must be registered before its key is looked up. Save goes to the key
    // source as well, while Select All and Undo act on the control directly.
    UTextEditorView::addCommand("Tools", "Mark");
    UTextEditorView* editor = addEditor();
    editor->setText("abc");
    editor->setCaret(0);

    EXPECT_TRUE(editor->onKeyDown(ctrlS));
    EXPECT_TRUE(editor->onKeyDown(ctrlK));
    EXPECT_EQ(keys.executed, (std::vector<std::string>{"File|Save", "Tools|Mark"}));
    EXPECT_TRUE(editor->onKeyDown(ctrlA));
    EXPECT_EQ(selection(editor).first, 0);
    EXPECT_GE(selection(editor).second, 3) << "the rich edit control counts its closing line end too";
    EXPECT_FALSE(editor->onKeyDown(UKeyCode('q', 0, 0))) << "an unbound key goes to the control";

    // Typing replaces the selection; the undo key brings the text back.
    SendMessageA(editor->getControlHandle(), WM_CHAR, 'x', 1);
    EXPECT_EQ(controlText(editor), "x");
    // Relies on the control's own undo: typing "x" over the selected "abc" is one step, so a
    // single undo brings the whole text back.
    EXPECT_TRUE(editor->onKeyDown(ctrlZ));
    EXPECT_EQ(controlText(editor), "abc");
    // The added commands are kept for the class and not for one editor, so they would stay for the
    // tests that follow.
    UTextEditorView::removeAllCommands();
}

TEST_P(UTextEditorViewTest, UnhandledKeysAreAnnouncedToTheTargetWithItsStyle)
{
    auto log = std::vector<std::string>();
    auto receiver = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver(&log));
    UTextEditorView* quiet = addEditor(0);
    // Made without the fixture's buffer, which already has the first editor as its view. Both
    // editors report to the same receiver, so the style alone decides what is logged.
    UTextEditorView* announcing = new UTextEditorView(URect(0, 220, 100, 260), UTextEditorView::kAnnounceTyping);
    window->addView(announcing);
    quiet->getValueObject()->setTarget(receiver.get(), 0, false);
    announcing->getValueObject()->setTarget(receiver.get(), 0, false);
    quiet->onKeyDown(UKeyCode('a', 0, 0));
    EXPECT_TRUE(log.empty());
    announcing->onKeyDown(UKeyCode('a', 0, 0));
    EXPECT_EQ(log, std::vector<std::string>{"TextEditTyping"});
    quiet->getValueObject()->setTarget(nullptr, 0, false);
    announcing->getValueObject()->setTarget(nullptr, 0, false);
}

TEST_P(UTextEditorViewTest, ANewFontReplacesAndDeletesTheOldHandle)
{
    UTextEditorView* editor = addEditor();
    HGDIOBJ first = editor->getNativeFont();
    ASSERT_NE(first, nullptr);
    editor->setFont(UFont(UFont::kCourier, 16));
    HGDIOBJ second = editor->getNativeFont();
    // This can be relied on only if the new font is made before the old one is deleted, since
    // Windows may give a freed handle's value to the next object.
    EXPECT_NE(second, first);
    // GetObjectType returns 0 for a handle that is no longer a valid GDI object, which makes the
    // deletion visible.
    EXPECT_EQ(GetObjectType(first), 0u) << "the replaced handle is deleted";
    EXPECT_EQ(GetObjectType(second), DWORD(OBJ_FONT));
}

TEST_P(UTextEditorViewTest, SelectionOperations)
{
    UTextEditorView* editor = addEditor();
    editor->setText("first\nsecond\nthird");
    CmByteBuffer copied;
    editor->setCaret(2);
    EXPECT_FALSE(editor->copySelection(copied)) << "nothing selected";
    editor->selectCurrentLine();
    // Caret 2 lies in the first line, so the selection has to begin at 0. The end is left
    // unchecked.
    const auto line = selection(editor);
    EXPECT_EQ(line.first, 0);
    editor->setSelection(0, 5);
    ASSERT_TRUE(editor->copySelection(copied));
    EXPECT_EQ(bytesOf(copied), std::string("first\0", 6));
}

// Under a double-byte code page a character may take two bytes: copying and finding count the control's
// characters and hand over whole bytes.
TEST_P(UTextEditorViewTest, CopyAndFindCountCharactersOfADoubleByteCodePage)
{
    // Converts to the system's ANSI code page, zero included through the length -1. Where that
    // page lacks U+4E00, a one-byte replacement is used, so the test still runs there but no
    // longer covers two-byte characters.
    auto ansi = [](const wchar_t* text) {
        char bytes[64] = {};
        WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
        return std::string(bytes);
    };
    // U+4E00 is one character of two bytes in each double-byte code page.
    UTextEditorView* editor = addEditor();
    editor->setText(ansi(L"a\u4e00\u4e00b\u4e00c\u4e00d").c_str());
    // Characters 1 to 4 are U+4E00 twice, "b" and U+4E00 again. Under a double-byte code page that
    // is 2 + 2 + 1 + 2 = 7 bytes, 8 with the zero; counting bytes would cut a character in half.
    editor->setSelection(1, 5);
    CmByteBuffer copied;
    ASSERT_TRUE(editor->copySelection(copied));
    const std::string expected = ansi(L"\u4e00\u4e00b\u4e00");
    EXPECT_EQ(bytesOf(copied), expected + std::string(1, '\0'));
    // Room reserved by characters, 4 and a zero, would be too small for those 8 bytes.
    EXPECT_GE(copied.size, copied.fill);

    editor->setCaret(0);
    ASSERT_TRUE(editor->find("c", 0));
    // "c" is character 5 but byte 8 under a double-byte code page, so a byte offset handed to the
    // control would select the wrong place.
    EXPECT_EQ(selection(editor), std::make_pair(5, 6));
    ASSERT_TRUE(editor->find(ansi(L"\u4e00d").c_str(), 0));
    EXPECT_EQ(selection(editor), std::make_pair(6, 8));
}

TEST_P(UTextEditorViewTest, MenuMessagesWhileTheControlExists)
{
    UTextEditorView* editor = addEditor();
    FMessage canSelect("MenuCanSelect");
    canSelect.setInt("Tag", 9);
    // Only the answer 1, for handled, is checked here, not what the menu entry does to the
    // control.
    EXPECT_EQ(editor->handleMessage(canSelect), 1);
    FMessage select("MenuSelect");
    select.setInt("Tag", 42);
    EXPECT_EQ(editor->handleMessage(select), 1);
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 1);
    EXPECT_EQ(editor->handleMessage(wheel), 0) << "the control scrolls by itself";
}

// Runs each TEST_P once for either control. The names, which googletest needs to be unique, show
// in a failure which control it was.
INSTANTIATE_TEST_SUITE_P(Controls, UTextEditorViewTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("RichEdit") : std::string("StandardEdit");
                         });

TEST(UTextEditorViewNoControlTest, OperationsWithoutTheControlDoNothing)
{
    auto buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
    buffer->setText("kept");
    // The view is not added to a window, so it has no control. Its methods have to check for that
    // before they send messages.
    auto editor = CmRef<UTextEditorView>::adopt(new UTextEditorView(URect(0, 0, 100, 100), buffer.get(), 0));
    editor->setText("ignored");
    // With no control there is nothing to write back; treating that as empty text would wipe
    // "kept" from the buffer.
    editor->syncToValue();
    EXPECT_EQ(textOf(*buffer), "kept");
    int32 start = 1;
    int32 end = 1;
    EXPECT_FALSE(editor->getSelection(start, end));
    CmByteBuffer out;
    EXPECT_FALSE(editor->copySelection(out));
    EXPECT_FALSE(editor->find("kept", 0));
    // The search text is remembered even though the search itself could not run.
    EXPECT_EQ(editor->getFindText(), "kept");
}
