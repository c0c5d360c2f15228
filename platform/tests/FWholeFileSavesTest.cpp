// The saves of this library that replace a file the person keeps, in the table of whole-file saves: an
// export through a file filter, and a file copied over another (what an archive's extraction and a copy
// out of a virtual file system do).
#include "platform/tests/WholeFileSaves.h"

#include "core/CmString.h"
#include "persistence/streams/UProgressNotifier.h"
#include "platform/UAlert.h"
#include "platform/convert/UTextFilter.h"

#include <gtest/gtest.h>

namespace platform_whole_saves {

// A text filter whose write stops with a failure after its first bytes.
class HalfTextFilter : public UTextFilter
{
    CM_CLASS_UNREGISTERED(HalfTextFilter, UTextFilter)
public:
    bool writeObject(CmObject*) override
    {
        if (getStream())
            (void)getStream()->write("hel", 3);
        return false;
    }
};

// Cancels the copy after its first block.
class HalfwayCancel : public UProgressNotifier
{
public:
    void setProgress(int32 value) override
    {
        if (value > 0 && abortFlag)
            *abortFlag = true;
    }
};

std::vector<std::string>& told()
{
    static std::vector<std::string> messages;
    return messages;
}

void tell(const char* message) { told().push_back(message ? message : ""); }

class PlatformWholeFileSaves : public filetest::WholeFileSaves
{
protected:
    void SetUp() override
    {
        WholeFileSaves::SetUp();
        told().clear();
        previous = UAlert::setShowHook(&tell);
    }
    void TearDown() override
    {
        UAlert::setShowHook(previous);
        WholeFileSaves::TearDown();
    }

    UAlert::ShowHook previous = nullptr;
};

TEST_F(PlatformWholeFileSaves, EachSaveReplacesTheFileOnlyWithAWholeNewOne)
{
    writeFile("source.bin", std::string(200000, 'z'));
    FNFileSystem* files = FNFileSystem::instance();
    CmString text("hello");
    auto exported = [&](UFileFilter& filter, const std::string& file) {
        told().clear();
        const bool saved = filter.exportToFile(&text, path(file));
        // A failed export is told, a whole one is not.
        EXPECT_EQ(told(), saved ? std::vector<std::string>() : std::vector<std::string>({"Could not export " + file}));
        return saved;
    };
    auto copied = [&](const std::string& file, UProgressNotifier* progress) {
        return FFileSystem::copyFile(files, path("source.bin"), files, path(file), progress, true, nullptr) != nullptr;
    };
    checkEach({
        {"export through a file filter", "text.txt",
         [&](const std::string& file) {
             UTextFilter filter;
             return exported(filter, file);
         },
         [&](const std::string& file) {
             HalfTextFilter filter;
             return exported(filter, file);
         }},
        {"file copied over another", "copy.bin", [&](const std::string& file) { return copied(file, nullptr); },
         [&](const std::string& file) {
             HalfwayCancel cancel;
             return copied(file, &cancel);
         }},
    });
}

} // namespace platform_whole_saves
