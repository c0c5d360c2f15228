// The program's clipboard: the package keeps every object copied, the text form of the latest reaches
// the Windows clipboard, and only what this program put there is emptied. The static operations read
// within the data's own size. The Windows clipboard may be unavailable (the null display driver): the
// package part holds either way, the Windows part is checked where the clipboard opens.
#include "core/CmRef.h"
#include "core/CmString.h"
#include "platform/convert/UConverter.h"
#include "platform/convert/UTextFilter.h"
#include "ui/platform/input/UClipboard.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace {

bool clipboardOpens()
{
    // A null owner is enough for a probe. A successful open must be paired with a close, since
    // nobody else can open the clipboard until then.
    if (!OpenClipboard(nullptr))
        return false;
    CloseClipboard();
    return true;
}

// Another program's text on the Windows clipboard, as it would put it there.
bool putForeignText(const char* text)
{
    if (!OpenClipboard(nullptr))
        return false;
    // Drops what the clipboard held, so that no older format stays beside the text put next.
    EmptyClipboard();
    // CF_TEXT data ends with a null character, so the terminator is counted in: "kept" takes 5
    // bytes.
    const size_t size = strlen(text) + 1;
    // SetClipboardData wants movable memory; once it takes the block, the block belongs to the
    // system and must not be freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    const bool put = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    return put;
}

std::string windowsText()
{
    CmRef<CmString> text = CmRef<CmString>::adopt(UClipboard::getText(UClipboard::kText));
    return text ? std::string(text->getText()) : std::string("<none>");
}

class UClipboardTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // The converter is a static instance, so a filter registered for one test may still be
        // there in the next; the trial string keeps it from being registered twice.
        if (!UConverter::instance()->canExport(CmRef<CmString>::adopt(new CmString("x")).get(), &UTextFilter::getTextFileType()))
            registerTextFilter();
        clipboard = CmRef<UClipboard>::adopt(new UClipboard());
    }
    void TearDown() override
    {
        // Emptied while the fixture still stands; this also takes the program's own text off the
        // Windows clipboard before the next test.
        clipboard->removeAll();
        clipboard = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    CmRef<UClipboard> clipboard;
};

} // namespace

TEST_F(UClipboardTest, ThePackageKeepsEveryCopyAndOtherProgramsGetTheLatestText)
{
    auto first = CmRef<CmString>::adopt(new CmString("first copy"));
    auto second = CmRef<CmString>::adopt(new CmString("second copy"));
    EXPECT_TRUE(clipboard->addItem(first.get()));
    EXPECT_TRUE(clipboard->addItem(second.get()));
    EXPECT_EQ(clipboard->getCount(), 2);
    // Indices count from 0 in the order of adding, and the very object that was added comes back.
    EXPECT_EQ(clipboard->getItem(1, "CmString"), second.get());
    if (!clipboardOpens())
        GTEST_SKIP() << "no Windows clipboard on this display";
    EXPECT_EQ(windowsText(), "second copy");
    EXPECT_TRUE(UClipboard::hasFormat(UClipboard::kText));
    EXPECT_TRUE(UClipboard::holdsOwnContent());
}

TEST_F(UClipboardTest, AnObjectWithoutTextFormLeavesTheWindowsClipboardAlone)
{
    if (!clipboardOpens())
        GTEST_SKIP() << "no Windows clipboard on this display";
    ASSERT_TRUE(putForeignText("kept"));
    // A bare CmObject goes into the package only; had addItem emptied the Windows clipboard for
    // it, "kept" would be gone.
    auto plain = CmRef<CmObject>::adopt(new CmObject());
    clipboard->addItem(plain.get());
    EXPECT_EQ(clipboard->getCount(), 1);
    EXPECT_EQ(windowsText(), "kept");
}

TEST_F(UClipboardTest, EmptyingFlushesOnlyWhatThisProgramPutThere)
{
    auto text = CmRef<CmString>::adopt(new CmString("ours"));
    clipboard->addItem(text.get());
    if (!clipboardOpens()) {
        clipboard->removeAll();
        EXPECT_EQ(clipboard->getCount(), 0);
        GTEST_SKIP() << "no Windows clipboard on this display";
    }
    clipboard->removeAll();
    EXPECT_EQ(clipboard->getCount(), 0);
    EXPECT_FALSE(UClipboard::hasFormat(UClipboard::kText)) << "our text went";

    // Now the clipboard holds foreign text while the package is not empty: removeAll has to go by
    // who put the content there, not by whether the package had items.
    ASSERT_TRUE(putForeignText("another program's"));
    clipboard->addItem(CmRef<CmObject>::adopt(new CmObject()).get());
    clipboard->removeAll();
    EXPECT_EQ(windowsText(), "another program's") << "another program's content stays";
}

TEST_F(UClipboardTest, StaticTextOperations)
{
    auto text = CmRef<CmString>::adopt(new CmString("plain"));
    auto notText = CmRef<CmObject>::adopt(new CmObject());
    // The refusals, of an object that is no text and of a format that is no text, need no Windows
    // clipboard and so come before the skip.
    EXPECT_FALSE(UClipboard::putText(notText.get(), UClipboard::kText));
    EXPECT_FALSE(UClipboard::putText(text.get(), UClipboard::kBitmap));
    EXPECT_EQ(UClipboard::getText(UClipboard::kBitmap), nullptr);
    if (!clipboardOpens())
        GTEST_SKIP() << "no Windows clipboard on this display";
    // Cleared first, so that the rich text found below can only come from putText.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_TRUE(UClipboard::putText(text.get(), UClipboard::kRichText));
    EXPECT_TRUE(UClipboard::hasFormat(UClipboard::kRichText));
    CmRef<CmString> back = CmRef<CmString>::adopt(UClipboard::getText(UClipboard::kRichText));
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->getText(), "plain");
}

TEST_F(UClipboardTest, AForeignTextWithoutTerminatorIsReadWithinItsSize)
{
    if (!clipboardOpens())
        GTEST_SKIP() << "no Windows clipboard on this display";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Four bytes for four characters leave no room for a terminator: a reader that searched for
    // the null would run past the data.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(block), "abcd", 4);
    GlobalUnlock(block);
    // Registering a known name again gives the same format id, so the reader finds this block
    // under kRichText.
    ASSERT_NE(SetClipboardData(RegisterClipboardFormatA("Rich Text Format"), block), nullptr);
    CloseClipboard();
    CmRef<CmString> back = CmRef<CmString>::adopt(UClipboard::getText(UClipboard::kRichText));
    ASSERT_TRUE(back);
    // Only four characters are compared, because the system may round the block up and report a
    // larger size.
    EXPECT_EQ(std::string(back->getText()).substr(0, 4), "abcd");
}
