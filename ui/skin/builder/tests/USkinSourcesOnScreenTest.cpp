// The full test skin loaded through the skin manager from its folder, from a pack made of that folder and
// from its compiled cache, each built into a window on the screen: the three view trees and the three
// windows' pixels are the same. With ORB_SCREENSHOT_DIR set, each window is also left there as a BMP.
#include "core/CmRef.h"
#include "persistence/archive/FResourceArchive.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/skin/files/UICompiledSkin.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/FullSkinTestSupport.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace skinsources {

const int32 kWidth = 640, kHeight = 600;

// Named values for the controls of the skin, the same for every build.
class Controller : public UHandler
{
public:
    Controller() : level(new UIntValue(0, 100)), name(new UStringValue("Orbelune"))
    {
        level->setValue(40);
    }
    CmObject* getObjectByName(const char* wanted) override
    {
        const std::string key = wanted ? wanted : "";
        if (key == "level")
            return level.get();
        if (key == "name")
            return name.get();
        return nullptr;
    }

private:
    CmRef<UIntValue> level;
    CmRef<UStringValue> name;
};

// Class, title, place and size, visibility and a control's value of every view, one line each, indented.
void describeViews(UView* view, std::string& out, int32 depth = 0)
{
    const URect& frame = view->getFrame();
    char line[160];
    std::snprintf(line, sizeof line, " %d,%d %dx%d%s", int(frame.left), int(frame.top), int(frame.getWidth()),
                  int(frame.getHeight()), view->isVisible() ? "" : " hidden");
    out += std::string(size_t(depth), ' ') + view->getClassName() + " \"" + view->getTitle().getText() + "\"" + line;
    if (view->isTypeOf("UControl"))
        out += " value=" + std::to_string(static_cast<UControl*>(view)->getValue());
    out += "\n";
    for (int32 i = 0; i < view->countChildren(); ++i)
        describeViews(view->getChild(i), out, depth + 1);
}

// Dispatches what the queue holds now, up to a bound, without timer ticks: animations (scrolling texts,
// busy bars, carets) stay at their first state, and a view that keeps asking for paints cannot hold the
// test.
void dispatchPending()
{
    MSG message;
    for (int32 n = 0; n < 500; ++n) {
        if (!PeekMessageA(&message, nullptr, 0, WM_TIMER - 1, PM_REMOVE) &&
            !PeekMessageA(&message, nullptr, WM_TIMER + 1, 0x117, PM_REMOVE) &&
            !PeekMessageA(&message, nullptr, 0x119, 0xFFFF, PM_REMOVE))
            break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// What was posted while the views were made and placed, then the window and its native children painted
// whole.
void paintOnce(HWND native)
{
    dispatchPending();
    RedrawWindow(native, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    dispatchPending();
    GdiFlush();
}

// The client area's pixels as 0xRRGGBB, rows from the top.
std::vector<uint32> capture(HWND native)
{
    HDC screen = GetDC(native);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<uint32> pixels(size_t(kWidth) * size_t(kHeight));
    GetDIBits(memory, bitmap, 0, UINT(kHeight), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(native, screen);
    for (uint32& pixel : pixels)
        pixel &= 0xFFFFFFu;
    return pixels;
}

// Leaves the pixels as a 32-bit BMP in ORB_SCREENSHOT_DIR, when it is set.
void screenshot(const std::vector<uint32>& pixels, const char* name)
{
    const char* folder = std::getenv("ORB_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = kWidth;
    info.biHeight = -kHeight;
    info.biPlanes = 1;
    info.biBitCount = 32;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = DWORD(file.bfOffBits + pixels.size() * 4);
    const std::string path = std::string(folder) + "\\" + name + ".bmp";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof(file), 1, out);
        std::fwrite(&info, sizeof(info), 1, out);
        std::fwrite(pixels.data(), 4, pixels.size(), out);
        std::fclose(out);
    }
}

// What one build shows.
struct Build
{
    std::string tree;
    std::vector<uint32> pixels;
};

} // namespace skinsources

namespace ss = skinsources;

class OnScreenSkinSources : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        fullskin::registerControlClasses();
        savedScheme = UScheme::getDefault();
        scheme.assignAdopt(new UScheme());
        scheme->initColors();
        scheme->initFonts();
        UScheme::setDefault(scheme.get());
    }
    void TearDown() override
    {
        controller()->flushMessages();
        UScheme::setDefault(savedScheme.get());
        uctest::ControllerFixture::TearDown();
    }

    // The skin loaded from the path by a skin manager of its own, its main template built into a window on
    // the screen; the view tree and the pixels once it painted.
    ss::Build loadAndShow(const FPath& path, const char* name)
    {
        ss::Build build;
        UIWizard wizard;
        EXPECT_TRUE(wizard.loadSkin(path)) << name << ": " << wizard.getErrorText().text();
        auto view = CmRef<UView>::adopt(wizard.createView("Main", &handler, nullptr));
        EXPECT_TRUE(view) << name;
        if (!view)
            return build;
        auto window = cmNew<UWindow>(URect(0, 0, ss::kWidth, ss::kHeight), 0u, "skin");
        view->incRef();
        window->addView(view.get());
        HWND native = uctest::showOnScreen(window.get(), 20, 20, ss::kWidth, ss::kHeight);
        ss::paintOnce(native);
        ss::describeViews(view.get(), build.tree);
        build.pixels = ss::capture(native);
        ss::screenshot(build.pixels, name);
        window->removeAllViews();
        uctest::closeOnScreen(window.get(), native);
        ss::dispatchPending();
        return build;
    }

    CmRef<UScheme> savedScheme;
    CmRef<UScheme> scheme;
    ss::Controller handler;
    UIOptionsScope options{kUIProcessIncludes | kUISortedSections};
};

TEST_F(OnScreenSkinSources, AFolderAPackAndTheCacheBuildTheSameWindow)
{
    SkinTestFolder folder("skinsources");
    SkinTestFolder packs("skinsourcepacks");
    fullskin::writeFiles(folder);
    for (const char* file : {"skin.xml", "included.xml", "back.bmp", "strip.bmp", "font.bmp", "icon.bmp"})
        folder.shiftTime(file, -120); // written well before the cache
    const FNPath skin = folder.path("skin.xml");
    FNPath pack = packs.path("full.rrf");
    CompiledSkinCache compiled(skin);
    const CmRef<FNPath>& cache = compiled.file;
    CmRef<FNPath> packCache = CmRef<FNPath>::adopt(compiledSkinPath(pack));
    if (compiled.folderMissing) {
        ASSERT_TRUE(compiled.makeFolder());
    }
    FNFileSystem::instance()->deleteFile(cache.get());

    // From the folder: read from its text, which also writes the cache.
    const ss::Build fromFolder = loadAndShow(skin, "skin-folder");
    EXPECT_TRUE(FNFileSystem::instance()->exists(cache.get())) << "the skin was compiled";

    // From a pack the archive writer made of the folder.
    {
        auto archive = CmRef<FResourceArchive>::adopt(new FResourceArchive(&pack));
        FNPath source = folder.path("", FPath::kFolder);
        ASSERT_TRUE(archive->writeDirectory(&source, FResourceArchive::kRecurse | FResourceArchive::kPack, nullptr,
                                            nullptr));
        archive->closeArchive();
    }
    const ss::Build fromPack = loadAndShow(pack, "skin-pack");

    // From the cache: the skin's text no longer reads, so only the cache can give the skin.
    folder.write("skin.xml", "<skin><templates>");
    folder.shiftTime("skin.xml", -120);
    const ss::Build fromCache = loadAndShow(skin, "skin-cache");

    EXPECT_GT(fromFolder.tree.size(), 2000u) << fromFolder.tree;
    EXPECT_EQ(fromFolder.tree, fromPack.tree);
    EXPECT_EQ(fromFolder.tree, fromCache.tree);
    ASSERT_EQ(fromFolder.pixels.size(), size_t(ss::kWidth * ss::kHeight));
    struct Other
    {
        const char* name;
        const ss::Build* build;
    };
    for (const Other& other : {Other{"pack", &fromPack}, Other{"cache", &fromCache}}) {
        ASSERT_EQ(other.build->pixels.size(), fromFolder.pixels.size()) << other.name;
        int32 differing = 0, firstX = -1, firstY = -1;
        for (size_t i = 0; i < fromFolder.pixels.size(); ++i)
            if (fromFolder.pixels[i] != other.build->pixels[i] && differing++ == 0) {
                firstX = int32(i % ss::kWidth);
                firstY = int32(i / ss::kWidth);
            }
        EXPECT_EQ(differing, 0) << other.name << ": first at " << firstX << "," << firstY;
    }
    // The window shows the skin, not an empty background.
    std::set<uint32> colors(fromFolder.pixels.begin(), fromFolder.pixels.end());
    EXPECT_GT(colors.size(), 8u);

    FNFileSystem::instance()->deleteFile(packCache.get());
}
