// The host bitmap used from a component module of our own across the module boundary: the module makes it
// through the host's class registry, loads a picture through its own path object, reads its description
// and rows, and gives back every reference it took.
#include "core/CmRef.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/components/FPluginFactoryInterface.h"
#include "platform/files/FNPath.h"
#include "standins/StandinIdentifier.h"
#include "standins/imaging/StandinImageReader.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/bitmaps/UGraphicFileHandler.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace uhostbitmapcomponenttest {
namespace {

typedef FPluginFactoryInterface* (CM_COMCALL* FactoryEntry)();

std::string besideProgram(const char* name)
{
    char program[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string folder(program);
    return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

std::string tempFile(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "hostbitmap-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

// A 7 x 3 picture of 24 bits whose bytes are all told apart, saved as a bitmap file.
void savePicture(const std::string& file)
{
    auto picture = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(7, 3), 24));
    for (int32 y = 0; y < 3; ++y)
        for (int32 x = 0; x < 21; ++x)
            picture->getRowFromTop(y)[x] = uint8(10 * y + x + 1);
    FNPath path(file.c_str(), FPath::kFile);
    ASSERT_TRUE(picture->saveToFile(&path, false, 0));
}

// The sum of the picture bytes of every row, as the module sums them.
unsigned sumOfRows(UDIBitmap* picture)
{
    unsigned sum = 0;
    const int32 bytes = picture->getWidth() * picture->getDepth() / 8;
    for (int32 y = 0; y < picture->getHeight(); ++y)
        for (int32 x = 0; x < bytes; ++x)
            sum += picture->getRowFromTop(y)[x];
    return sum;
}

class HostBitmapComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runHostClassRegistrations(); // as the application's start does
        module = LoadLibraryA(besideProgram("StandinImageReader.dll").c_str());
        ASSERT_NE(nullptr, module) << "the stand-in module is built beside the test program";
        auto entry = reinterpret_cast<FactoryEntry>(GetProcAddress(module, "GetPluginFactory"));
        ASSERT_NE(nullptr, entry);
        FPluginFactoryInterface* factory = entry();
        ASSERT_NE(nullptr, factory);
        void* made = nullptr;
        factory->createInstance(StandinIdentifier(kStandinImageReaderWords).b,
                                StandinIdentifier(kStandinImageReaderIidWords).b, &made);
        factory->release();
        reader = static_cast<StandinImageReaderInterface*>(static_cast<FInterface*>(made));
        ASSERT_NE(nullptr, reader);
    }
    void TearDown() override
    {
        if (reader)
            reader->release();
        if (module)
            FreeLibrary(module);
    }
    std::string read(const std::string& file)
    {
        char report[512] = {0};
        EXPECT_EQ(kResultOk, reader->readPicture(FHostContext::instance(), file.c_str(), report, sizeof report));
        return report;
    }

    HMODULE module = nullptr;
    StandinImageReaderInterface* reader = nullptr;
};

TEST_F(HostBitmapComponentTest, AModuleReadsAPictureThroughTheHostBitmapAndGivesEveryReferenceBack)
{
    const std::string file = tempFile("seven.bmp");
    savePicture(file);
    FNPath path(file.c_str(), FPath::kFile);
    auto expected = CmRef<UDIBitmap>::adopt(new UDIBitmap(static_cast<FPath*>(&path), 0));
    ASSERT_NE(nullptr, expected->getBits());

    // The picture arrives whole; the bitmap handed out keeps a reference while the host bitmap holds the
    // picture, and the host bitmap's own last release ends it. The failure answers: an invalid argument for
    // each null, "not implemented" for the reserved operation, false for a file that is missing.
    const std::string common = ";bitmap=0;bitmapRelease=1;hostRelease=0;empty=1/1;nullSource=-2147024809;"
                               "nullInfo=-2147024809;nullOut=-2147024809;reserved=-2147467263;missing=1";
    EXPECT_EQ("load=0;size=7x3;depth=24;rowBytes=24;rows=" + std::to_string(sumOfRows(expected.get())) +
                  ";firstRow=1" + common,
              read(file));
    EXPECT_EQ(0, reader->countLivePaths()) << "every path object the module lent the host came back";

    // A file that is no picture loads nothing; the bitmap stays empty.
    const std::string notes = tempFile("notes.txt");
    HANDLE handle = CreateFileA(notes.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, "no picture", 10, &written, nullptr);
    CloseHandle(handle);
    EXPECT_EQ("load=1;size=0x0;depth=0;rowBytes=0;rows=0;firstRow=0;bitmap=1;bitmapRelease=4294967295;hostRelease=0;"
              "empty=1/1;nullSource=-2147024809;nullInfo=-2147024809;nullOut=-2147024809;reserved=-2147467263;"
              "missing=1",
              read(notes));
    EXPECT_EQ(0, reader->countLivePaths());
    DeleteFileA(file.c_str());
    DeleteFileA(notes.c_str());
}

TEST_F(HostBitmapComponentTest, WithoutAHostTheModuleReadsNothing)
{
    char report[64] = "untouched";
    EXPECT_EQ(kResultFailed, reader->readPicture(nullptr, "C:\\any.bmp", report, sizeof report));
    EXPECT_STREQ("untouched", report);
}

} // namespace
} // namespace uhostbitmapcomponenttest
