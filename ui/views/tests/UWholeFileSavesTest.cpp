// The saves of the UI that replace a file the person keeps, in the table of whole-file saves: a bitmap
// saved to a file, and the text file window's copy of its text.
#include "platform/tests/WholeFileSaves.h"

#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileSelectorRunner.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/text/UTextEditController.h"

#include <gtest/gtest.h>

namespace ui_whole_saves {

// A shown text whose reading fails after its first block.
class BreakingText : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(BreakingText, FMemoryStream)
public:
    int64 read(void* buffer, int64 count) override { return tell() > 0 ? -1 : FMemoryStream::read(buffer, count); }
};

// The save dialog answers this path.
std::string& answer()
{
    static std::string chosen;
    return chosen;
}

int32 answerDialog(const FFileSelectorRequest&, CmLinkedList& chosen)
{
    chosen.append(new FNPath(answer().c_str(), FPath::kFile));
    return 1;
}

std::vector<std::string>& told()
{
    static std::vector<std::string> messages;
    return messages;
}

void tell(const char* message) { told().push_back(message ? message : ""); }

class UiWholeFileSaves : public filetest::WholeFileSaves
{
protected:
    void SetUp() override
    {
        WholeFileSaves::SetUp();
        app = new uctest::TestApplication(UController::kHiddenFrame);
        previousRunner = setFileSelectorRunner(&answerDialog);
        previousTell = UAlert::setShowHook(&tell);
        told().clear();
    }
    void TearDown() override
    {
        UAlert::setShowHook(previousTell);
        setFileSelectorRunner(previousRunner);
        app->destroy(1);
        WholeFileSaves::TearDown();
    }

    // The text file window over the stream saves a copy to the file as the person chooses it; true when
    // nothing was told.
    bool saveCopy(FStream* shown, const std::string& file)
    {
        auto controller = CmRef<UTextEditController>::adopt(new UTextEditController(shown));
        answer() = at(file);
        told().clear();
        static_cast<UValue*>(controller->getObjectByName("saveFile"))->setIntValue(1);
        if (told().empty())
            return true;
        EXPECT_EQ(told(), std::vector<std::string>({"The text could not be saved as \"" + at(file) + "\"."}));
        return false;
    }

    uctest::TestApplication* app = nullptr;
    FFileSelectorRunner previousRunner = nullptr;
    UAlert::ShowHook previousTell = nullptr;
};

TEST_F(UiWholeFileSaves, EachSaveReplacesTheFileOnlyWithAWholeNewOne)
{
    auto picture = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(5, 4), 24));
    picture->fill(UColor(0x102030u));
    const std::string text = std::string(3000, 'a') + "\r\nthe end";
    auto fill = [&](FMemoryStream& stream) {
        (void)stream.write(text.data(), int64(text.size()));
        stream.rewind();
    };
    checkEach({
        {"bitmap saved to a file", "picture.bmp",
         [&](const std::string& file) { return picture->saveToFile(path(file), false, 0); }, nullptr},
        {"copy of the text file window's text", "copy.txt",
         [&](const std::string& file) {
             auto shown = cmNew<FMemoryStream>();
             fill(*shown);
             return saveCopy(shown, file);
         },
         [&](const std::string& file) {
             auto shown = cmNew<BreakingText>();
             fill(*shown);
             return saveCopy(shown, file);
         }},
    });
}

} // namespace ui_whole_saves
