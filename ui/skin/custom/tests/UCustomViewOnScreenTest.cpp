// Custom views and colour themes in a real window, checked in pixels: a skin's custom view before and after
// the user customises it (hide, move through the setup dialog, variant, an item floating out into a window
// of its own), and a theme bitmap of the skin when a theme preset is applied and when the theme editor
// changes the colour. With ORB_SCREENSHOT_DIR set, each step also leaves a BMP picture of the window there.
#include "app/menus/UMenu.h"
#include "app/menus/UMenuItem.h"
#include "core/CmRef.h"
#include "edit/presets/FPresetList.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "ui/controls/menus/UColorSelector.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/skin/schemes/UColorTheme.h"
#include "ui/skin/schemes/UColorThemeManager.h"
#include "ui/skin/schemes/UColorThemePanel.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/skin/custom/UCustomView.h"
#include "ui/skin/custom/UCustomViewSettings.h"
#include "ui/skin/custom/UCustomViewSetupController.h"
#include "ui/skin/custom/UExtCustomViewSettings.h"
#include "ui/skin/tests/ColorThemeTestSupport.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/tables/UMatrixView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ios>
#include <memory>
#include <string>
#include <vector>

namespace customscreentest {

// Colours are 0xRRGGBB, the form block() prints into the skin and the pixel checks compare with.
// Any two differ clearly in at least one channel, so a block cannot pass for its neighbour.
const uint32 kRed = 0xE02020, kGreen = 0x20C020, kBlue = 0x2040E0, kYellow = 0xE0E020, kPurple = 0x802080;

// Makes a template 40 high, filled edge to edge by one solid decor, so that a pixel anywhere
// inside shows which item is there. block("red", kRed, 40) gives size 0,0,40,40 and bgcolor
// #E02020.
std::string block(const char* name, uint32 color, int32 width)
{
    char text[300];
    std::snprintf(text, sizeof text,
                  "<template name='%s' size='0,0,%d,40'><decor size='0,0,%d,40' style='solidrect' bgcolor='#%06X'/></template>", name,
                  int(width), int(width), unsigned(color));
    return text;
}

// The sizes here fix the pixels the tests look at. The blocks of "cv" are 40 wide and line up from
// x 0, so x 20, 60 and 100 are the middles of the first three places. "wide" is 120 wide and
// covers all three. The image lies at 200,60 and is 20 by 20, so (210,70) is its middle.
// "CustomViewSetup" supplies the two lists of the setup dialog.
std::string skinText()
{
    return "<skin><resources>"
           "<customsettings name='cv'><customitem name='red' title='Red'/><customitem name='green' title='Green'/>"
           "<customitem name='blue' title='Blue' style='hidden'/><customitem name='wide' title='Wide' style='variant'/>"
           "</customsettings>"
           "<customsettings name='ext' style='extended'><customitem name='purple' title='Purple' "
           "style='floating|hidden'/></customsettings>"
           "<themebitmap name='tinted' path='img/white.bmp' group='accent'/>"
           "</resources><templates>" +
           block("red", kRed, 40) + block("green", kGreen, 40) + block("blue", kBlue, 40) +
           block("wide", kYellow, 120) + block("purple", kPurple, 60) +
           "<template name='host' size='0,0,240,100'><customview name='cv'/>"
           "<customview name='ext' size='0,50,10,10'/><image bitmap='tinted' size='200,60,20,20'/></template>"
           "<template name='CustomViewSetup' size='0,0,320,200'>"
           "<view name='visibleItems' size='0,0,140,180'/><view name='hiddenItems' size='180,0,140,180'/>"
           "</template>"
           "</templates></skin>";
}

// Writes the window's client area as a 24-bit BMP into ORB_SCREENSHOT_DIR, when it is set.
void screenshot(HWND native, const char* name)
{
    const char* folder = std::getenv("ORB_SCREENSHOT_DIR");
    // An empty variable counts as not set.
    if (!folder || !*folder)
        return;
    RECT client;
    GetClientRect(native, &client);
    const int32 width = client.right, height = client.bottom;
    HDC screen = GetDC(native);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so the old object
    // goes back in before the bits are read.
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A positive height asks for rows from the bottom up, the order in which a BMP file keeps
    // them, so the buffer can be written out unchanged.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Rows of a DIB are padded to a multiple of four bytes: a width of 241 needs 723 bytes and
    // takes 724.
    const int32 row = ((width * 3 + 3) / 4) * 4;
    std::vector<uint8> pixels(size_t(row) * size_t(height));
    GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(native, screen);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = DWORD(file.bfOffBits + pixels.size());
    const std::string path = std::string(folder) + "\\" + name + ".bmp";
    // A file that cannot be opened is passed over without a failure, since the pictures are an aid
    // and the checks read the screen.
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof(file), 1, out);
        std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out);
        std::fwrite(pixels.data(), 1, pixels.size(), out);
        std::fclose(out);
    }
}

// Whether the pixel is within the distance of the colour in every channel (a tinted bitmap's bytes come
// from its theme item's channels through the lightness of the picture).
bool closeTo(uint32 pixel, uint32 color, int32 distance = 48)
{
    // The channels are cast to signed numbers before the subtraction, because an unsigned
    // difference below zero would wrap. Against kRed (E0,20,20) a pixel C03030 differs by 32, 16
    // and 16 and passes, while kGreen differs by 192 in the red channel and fails.
    for (int shift : {0, 8, 16})
        if (std::abs(int32((pixel >> shift) & 0xFF) - int32((color >> shift) & 0xFF)) > distance)
            return false;
    return true;
}

class Controller : public UHandler
{
public:
    CmObject* getObjectByName(const char*) override { return nullptr; }
};

} // namespace customscreentest

namespace cst = customscreentest;

// Builds the skin in a real window on top of a scheme, theme and description of its own, and puts
// the former scheme and description back afterwards. Stored settings are removed before and after
// a test, because a hidden or moved item left over from another run would change the layout the
// tests start from.
class OnScreenCustomView : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        savedScheme = UScheme::getDefault();
        scheme.assignAdopt(new UScheme());
        scheme->initColors();
        scheme->initFonts();
        UScheme::setDefault(scheme.get());
        themes.reset(new themetest::ThemeManagerScope());
        // The process id keeps test processes that run side by side from sharing one stored theme.
        // TearDown removes the defaults group of this name.
        themeName = "ScreenTheme" + std::to_string(GetCurrentProcessId());
        themes->manager->selectTheme(themeName.c_str());
        themes->manager->getCurrentTheme()->findItem("accent", true)->setColor(UColor(cst::kRed));
        for (const char* group : {"cv", "ext", "ext\\purple\\Floating"})
            FDefaultPool::instance()->removeDefaults(group, 0);

        files.assignAdopt(new UIMemoryFileSystem());
        // The skin names the picture with a slash, the memory file system holds it under a
        // backslash. It is plain white, so the tinted picture comes out close to the accent colour
        // itself.
        files->files["img\\white.bmp"] = bmpFile(20, 20, [](int32, int32) { return 0xFFFFFFu; });
        previous = UIWizard::getInstance()->peekDescription();
        description = readSkinDescription(cst::skinText(), files.get());
        UIWizard::getInstance()->setDescription(description.get());

        window = cmNew<UWindow>(URect(0, 0, 240, 100), 0u, "custom");
        host.assignAdopt(UIWizard::getInstance()->createView("host", &handler, nullptr));
        ASSERT_TRUE(host);
        // The window gets a reference of its own through addView, while host keeps the one it
        // adopted. TearDown gives up both separately.
        host->incRef();
        window->addView(host.get());
        native = uctest::showOnScreen(window.get(), 60, 60, 240, 100);
        std::vector<UView*> views;
        // The template also holds an image, so the children are filtered by type. They come in
        // template order: "cv" first, then "ext".
        for (int32 i = 0; i < host->countChildren(); ++i)
            if (host->getChild(i)->isTypeOf("UCustomView"))
                views.push_back(host->getChild(i));
        ASSERT_EQ(views.size(), 2u);
        plain = static_cast<UCustomView*>(views[0])->getSettings();
        // The cast holds because the skin declares "ext" with the style "extended".
        extended = static_cast<UExtCustomViewSettings*>(static_cast<UCustomView*>(views[1])->getSettings());
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(extended, nullptr);
        settle();
    }
    void TearDown() override
    {
        if (UDesktop* desktop = UDesktop::getInstance())
            while (UWindow* open = desktop->findWindowForModel("UColorThemePanel", nullptr))
                open->close();
        if (window) {
            window->removeAllViews();
            uctest::closeOnScreen(window.get(), native);
        }
        host.reset();
        window.reset();
        // Messages still posted are delivered after the views are released and while the test's
        // description and theme are still in place.
        controller()->flushMessages();
        UIWizard::getInstance()->setDescription(previous.get());
        for (const char* group : {"cv", "ext", "ext\\purple\\Floating"})
            FDefaultPool::instance()->removeDefaults(group, 0);
        FDefaultPool::instance()->removeDefaults(("UColorTheme\\" + themeName).c_str(), 0);
        themes.reset();
        UScheme::setDefault(savedScheme.get());
        uctest::ControllerFixture::TearDown();
    }
    // Paints what changed and lets the display follow.
    void settle()
    {
        window->invalidate();
        window->redraw(false);
        uctest::pumpMessages(3);
    }
    // Coordinates count from the window's own content: the window is shown at 60,60, yet (20,20)
    // lies in the first block.
    uint32 pixel(int32 x, int32 y) { return uctest::screenPixel(native, x, y); }
    // Chooses a context menu entry without opening the menu. The menu is built anew for each call,
    // so it reflects the present state of the settings. A missing tag ends this helper only, and
    // the calling test goes on.
    void pick(UCustomViewSettings* settings, int32 tag)
    {
        auto menu = CmRef<UMenu>::adopt(settings->buildContextMenu());
        UMenuItem* entry = menu->findItemByTag(tag);
        ASSERT_NE(entry, nullptr) << tag;
        settings->onMenuItem(entry);
        settle();
    }

    CmRef<UScheme> savedScheme;
    CmRef<UScheme> scheme;
    std::unique_ptr<themetest::ThemeManagerScope> themes;
    std::string themeName;
    CmRef<UIMemoryFileSystem> files;
    CmRef<UIDescription> previous;
    CmRef<UIDescription> description;
    // The views are created with this handler's address, so it has to outlive host.
    cst::Controller handler;
    CmRef<UWindow> window;
    CmRef<UView> host;
    HWND native = nullptr;
    // Both settings belong to the custom views and are held without a reference, so they are valid
    // only while host lives.
    UCustomViewSettings* plain = nullptr;
    UExtCustomViewSettings* extended = nullptr;
};

// The steps build on one another: each one starts from the order, the hidden marks and the variant
// the step before it left.
TEST_F(OnScreenCustomView, TheUserHidesMovesAndSwitchesToAVariant)
{
    cst::screenshot(native, "custom-1-built");
    EXPECT_EQ(pixel(20, 20), cst::kRed);
    EXPECT_EQ(pixel(60, 20), cst::kGreen);
    EXPECT_NE(pixel(100, 20), cst::kBlue); // hidden in the skin

    pick(plain, 1); // hide "Red"
    cst::screenshot(native, "custom-2-red-hidden");
    // "Green" closes up into the place of the hidden item, from x 40 to x 0.
    EXPECT_EQ(pixel(20, 20), cst::kGreen);
    EXPECT_NE(pixel(60, 20), cst::kRed);

    // The setup dialog: the person shows "Blue" and moves it up to the front, then closes the dialog.
    uctest::ModalResponderScope scope([](UWindow* dialog, int32 round) {
        if (round == 0) {
            dialog->invalidate();
            dialog->redraw(false);
            cst::screenshot(dialog->getWindowHandle(), "custom-setup-dialog");
            auto setup = static_cast<UCustomViewSetupController*>(dialog->getController());
            // The lists keep the order of the items, so the hidden "Blue" stands behind the "Red"
            // hidden before. Once shown, it stands behind "Green" and needs one move up.
            setup->getHiddenList()->getView()->selectRow(1); // Red, Blue: Blue
            setup->getValue(UCustomViewSetupController::kShowItems)->setIntValue(1);
            setup->getShownList()->getView()->selectRow(1); // Green, Blue: Blue
            setup->getValue(UCustomViewSetupController::kMoveUp)->setIntValue(1);
            setup->closeDialog();
        }
        return round < 20;
    });
    // The dialog runs inside this call, so the responder has to be installed before it.
    pick(plain, UCustomViewSettings::kSetupTag);
    cst::screenshot(native, "custom-3-blue-shown-and-moved");
    EXPECT_EQ(pixel(20, 20), cst::kBlue);
    EXPECT_EQ(pixel(60, 20), cst::kGreen);

    pick(plain, UCustomViewSettings::kFirstVariantTag);
    cst::screenshot(native, "custom-4-variant");
    // Yellow at both x 20 and x 100 shows that one wide block has replaced the row.
    EXPECT_EQ(pixel(20, 20), cst::kYellow);
    EXPECT_EQ(pixel(100, 20), cst::kYellow);

    // This also leaves the variant. "Red" kept its first place while it was hidden, and "Blue" was
    // moved before "Green", hence red, blue, green.
    pick(plain, UCustomViewSettings::kShowAllTag); // in the order the user left
    EXPECT_EQ(pixel(20, 20), cst::kRed);
    EXPECT_EQ(pixel(60, 20), cst::kBlue);
    EXPECT_EQ(pixel(100, 20), cst::kGreen);
}

TEST_F(OnScreenCustomView, AnItemFloatsOutIntoAWindowAndComesBackHiddenWhenItCloses)
{
    auto item = static_cast<UExtCustomSettingsItem*>(extended->findItem("purple"));
    // Setting the value only posts a message. The item gets its view when the queue is flushed.
    extended->getItemValue("purple")->setIntValue(1); // a switch bound to the item's value
    controller()->flushMessages();                     // the posted "ShowItem"
    ASSERT_NE(item->getView(), nullptr);
    UWindow* floating = item->getView()->getWindow();
    ASSERT_NE(floating, nullptr);
    HWND handle = floating->getWindowHandle();
    ASSERT_NE(handle, nullptr);
    // settle() paints the test's window, so the floating one has to be painted here.
    floating->invalidate();
    floating->redraw(false);
    uctest::pumpMessages(3);
    cst::screenshot(handle, "custom-5-floating");
    EXPECT_EQ(uctest::screenPixel(handle, 30, 20), cst::kPurple);

    floating->close();
    // No flush is needed: closing the window sets the mark and the value directly.
    EXPECT_TRUE(item->isHidden());
    EXPECT_EQ(extended->getItemValue("purple")->getValue(), 0);
}

TEST_F(OnScreenCustomView, ThemePresetsAndTheEditorRecolourTheSkinsThemeBitmap)
{
    cst::screenshot(native, "theme-1-red");
    EXPECT_TRUE(cst::closeTo(pixel(210, 70), cst::kRed)) << std::hex << pixel(210, 70);

    // A preset of the theme, chosen from the theme menu.
    UColorTheme sample("sample");
    // This theme is never selected. It only supplies the attributes for the preset.
    sample.findItem("accent", true)->setColor(UColor(cst::kGreen));
    auto data = new FAttributes();
    sample.storeAttributes(*data);
    FPresetList* list = themes->manager->getCurrentTheme()->getPresetList();
    list->addPreset(data, "Green", true, -1);
    // The menu is built after the preset was added, so that it contains the entry.
    auto menu = CmRef<UMenu>::adopt(themes->manager->buildMenu());
    ASSERT_NE(menu->findItemByTitle("Green"), nullptr);
    menu->findItemByTitle("Green")->select();
    settle(); // the test's window is none of the desktop's, which redraw by themselves
    cst::screenshot(native, "theme-2-preset-green");
    EXPECT_TRUE(cst::closeTo(pixel(210, 70), cst::kGreen)) << std::hex << pixel(210, 70);
    list->removeAllEntries();

    // The editor: the person picks blue for the item.
    themes->manager->openEditor();
    auto panel = static_cast<UColorThemePanel*>(UDesktop::getInstance()->findWindowForModel("UColorThemePanel", nullptr));
    ASSERT_NE(panel, nullptr);
    // Answers the colour dialog which the click on the cell opens, so it must be in place before
    // the click.
    uctest::ModalResponderScope scope([](UWindow* dialog, int32 round) {
        if (round == 0)
            static_cast<UColorSelectorDialog*>(dialog)->getSelector()->setColor(UColor(cst::kBlue));
        return false;
    });
    auto definition = static_cast<UColorThemeMatrixDef*>(panel->getThemeView()->getList()->getDef());
    // Calls the list's mouse handler directly instead of sending a real click.
    definition->onCellMouseDown(URect(), 0, 0, 0);
    settle();
    cst::screenshot(native, "theme-3-edited-blue");
    if (HWND editor = panel->getWindowHandle())
        cst::screenshot(editor, "theme-4-editor");
    EXPECT_TRUE(cst::closeTo(pixel(210, 70), cst::kBlue)) << std::hex << pixel(210, 70);
}
