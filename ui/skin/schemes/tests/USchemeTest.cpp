/*
 * Checks a scheme by itself, apart from any skin document: its key tables, its colours, fonts and
 * metrics at start-up, its named colours, copying and resetting, and the controls it makes. Most
 * tests start from a scheme on which initColors and then initFonts have run, change it through its
 * setters and read it back. The default, current, dialog and menu slots are shared by the whole
 * process, so a test that replaces the default scheme holds a reference to the old one and puts it
 * back at the end. Expected system colours and the scroll bar width are asked of Windows at run
 * time, so the checks do not depend on the user's theme.
 */
#include "app/help/UHelpButton.h"
#include "core/CmLanguage.h"
#include "core/CmRef.h"
#include "core/CmTextComparisons.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/UScrollBar.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UGrayScheme.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

// GetSysColor answers a COLORREF, which has red in its lowest byte, while getRGB has red in the
// highest: pure red is 0x0000FF in the one and 0xFF0000 in the other. The number therefore goes in
// through setColorRef and not through the constructor that takes an RGB number.
UColor systemColor(int32 index)
{
    UColor color;
    color.setColorRef(GetSysColor(index));
    return color;
}

// A scheme as start-up makes it: colours and fonts initialised.
CmRef<UScheme> initialisedScheme()
{
    // The new object already carries its creator's reference. adopt takes that one over without
    // adding another, and the reference count of 5 in the slot release test relies on this.
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->initColors();
    scheme->initFonts();
    return scheme;
}

} // namespace

TEST(UScheme, KeyTablesMapNamesAndIndexesBothWays)
{
    // Each row pairs the two look-up functions of one table, so a single loop can check name to
    // index and index to name for colours, fonts and metrics alike.
    struct Case
    {
        int32 (*indexOf)(const char*);
        const char* (*nameOf)(int32);
        const char* key;
        int32 index;
    };
    // The rows reach the last entry of each table: colour 38 of 39, font 13 of 14 and metric 15 of
    // 16. A key inserted or removed further up shifts these indexes and shows here.
    const Case cases[] = {
        {&UScheme::colorIndexOf, &UScheme::colorName, "buttonface", UScheme::kColorButtonFace},
        {&UScheme::colorIndexOf, &UScheme::colorName, "frametop", UScheme::kColorFrameTop},
        {&UScheme::colorIndexOf, &UScheme::colorName, "select", UScheme::kColorSelect},
        {&UScheme::colorIndexOf, &UScheme::colorName, "datafieldledback", 38},
        {&UScheme::fontIndexOf, &UScheme::fontName, "message", UScheme::kFontMessage},
        {&UScheme::fontIndexOf, &UScheme::fontName, "label", 1},
        {&UScheme::fontIndexOf, &UScheme::fontName, "smallsongpos", 13},
        {&UScheme::metricIndexOf, &UScheme::metricName, "margin", UScheme::kMetricMargin},
        {&UScheme::metricIndexOf, &UScheme::metricName, "scrollbarwidth", 6},
        {&UScheme::metricIndexOf, &UScheme::metricName, "columnheaderheight", 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.indexOf(c.key), c.index) << c.key;
        EXPECT_STREQ(c.nameOf(c.index), c.key);
    }
    // Keys match exactly; other texts and indexes outside the tables answer nothing.
    const char* unknown[] = {"ButtonFace", "buttonface ", "", "datafielddefault", nullptr};
    // Every text is tried on all three tables. "datafielddefault" is a name skins may give a
    // colour, but it is no key, and a null name must answer -1 like any other unknown one.
    for (const char* key : unknown) {
        EXPECT_EQ(UScheme::colorIndexOf(key), -1);
        EXPECT_EQ(UScheme::fontIndexOf(key), -1);
        EXPECT_EQ(UScheme::metricIndexOf(key), -1);
    }
    // Both ends are tried: the count itself is the first index past a table, and -1 is what a
    // failed name look-up hands on. Either gives null, so a caller must test the name before using
    // it as text.
    EXPECT_EQ(UScheme::colorName(UScheme::kColorCount), nullptr);
    EXPECT_EQ(UScheme::fontName(-1), nullptr);
    EXPECT_EQ(UScheme::metricName(UScheme::kMetricCount), nullptr);
    EXPECT_EQ(UScheme::kColorCount, 39);
    EXPECT_EQ(UScheme::kFontCount, 14);
    EXPECT_EQ(UScheme::kMetricCount, 16);
}

// The three exceptions are the hyperlink, preference header and LED background colours at the end
// of the table, which come from the fixed palette and stay the same under any Windows theme.
TEST(UScheme, DefaultColorsComeFromTheSystemExceptThreeNamedOnes)
{
    CmRef<UScheme> scheme = initialisedScheme();
    struct Case
    {
        int32 key;
        UColor expected;
    };
    const Case cases[] = {
        {UScheme::kColorButtonFace, systemColor(COLOR_BTNFACE)},
        {UScheme::kColorButtonTop, systemColor(COLOR_3DLIGHT)},
        {UScheme::kColorButtonBottom2, systemColor(COLOR_3DDKSHADOW)},
        {UScheme::kColorFrame, systemColor(COLOR_WINDOWFRAME)},
        {UScheme::kColorDataFieldBack, systemColor(COLOR_WINDOW)},
        {UScheme::kColorDataFieldForeInactive, systemColor(COLOR_GRAYTEXT)},
        {UScheme::kColorSelect, systemColor(COLOR_HIGHLIGHT)},
        {UScheme::kColorTextSelect, systemColor(COLOR_HIGHLIGHTTEXT)},
        {UScheme::kColorTooltipBack, systemColor(COLOR_INFOBK)},
        {UScheme::kColorMenuBack, systemColor(COLOR_MENU)},
        {UScheme::kColorSortMarker, systemColor(COLOR_BTNFACE)},
        {UScheme::kColorHyperlink, UColor(UColor::kBlue)},
        {UScheme::kColorPreferenceHeader, UColor(UColor::kGray70)},
        {UScheme::kColorDataFieldLedBack, UColor(UColor::kBlack)},
    };
    // A colour key is readable as a colour, a pen and a brush. All three are compared because
    // drawing code may pick any of them, and a key set in one but not in the others would paint in
    // two colours.
    for (const Case& c : cases) {
        EXPECT_EQ(scheme->getColor(c.key).getRGB(), c.expected.getRGB()) << UScheme::colorName(c.key);
        EXPECT_EQ(scheme->getPen(c.key).getColor().getRGB(), c.expected.getRGB()) << UScheme::colorName(c.key);
        EXPECT_EQ(scheme->getBrush(c.key).getColor().getRGB(), c.expected.getRGB()) << UScheme::colorName(c.key);
        EXPECT_EQ(scheme->getPen(c.key).getWidth(), 1);
        EXPECT_EQ(scheme->getPen(c.key).getStyle(), UPen::kSolid);
    }
    EXPECT_EQ(scheme->getTransparentColor(), UColor(UColor::kWhite));
    EXPECT_FALSE(scheme->isSkinDefined());
}

TEST(UScheme, GraySchemeTakesItsColorsFromTheGreyPalette)
{
    // Only initColors runs here, as no font is looked at. The expected values are palette entries,
    // so unlike the default scheme this one does not follow the system colours.
    auto scheme = CmRef<UScheme>::adopt(new UGrayScheme());
    scheme->initColors();
    struct Case
    {
        int32 key;
        UColor::Named expected;
    };
    const Case cases[] = {
        {UScheme::kColorButtonFace, UColor::kGray50},    {UScheme::kColorButtonTop2, UColor::kWhite},
        {UScheme::kColorFrameBottom, UColor::kGray70},   {UScheme::kColorDataFieldBack, UColor::kGray10},
        {UScheme::kColorFocus, UColor::kLightBlue},      {UScheme::kColorSelect, UColor::kRed},
        {UScheme::kColorListSelect, UColor::kBlue},      {UScheme::kColorTooltipBack, UColor::kLightYellow},
        {UScheme::kColorMenuBack, UColor::kGray20},      {UScheme::kColorDataFieldLedBack, UColor::kBlack},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scheme->getColor(c.key), UColor(c.expected)) << UScheme::colorName(c.key);
        EXPECT_EQ(scheme->getPen(c.key).getColor(), UColor(c.expected)) << UScheme::colorName(c.key);
    }
    EXPECT_STREQ(scheme->getClassName(), "UGrayScheme");
    EXPECT_TRUE(scheme->isTypeOf("UScheme"));
    // clone is called through the base class and must still make a UGrayScheme. The red select
    // colour shows that the contents came along too, since no initColors is run on the copy.
    auto copy = CmRef<CmObject>::adopt(scheme->clone());
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->getClassName(), "UGrayScheme");
    EXPECT_EQ(static_cast<UScheme*>(copy.get())->getColor(UScheme::kColorSelect), UColor(UColor::kRed));
}

TEST(UScheme, DefaultFontsAndMetrics)
{
    CmRef<UScheme> scheme = initialisedScheme();
    struct Case
    {
        int32 key;
        const char* face;
        int32 size;
        uint16 style;
    };
    // Thirteen of the fourteen font keys stand here. The tiny label is checked after the loop,
    // because its size depends on the system language.
    const Case cases[] = {
        {UScheme::kFontMessage, "MS Sans Serif", 12, 0},
        {UScheme::kFontLabel, "MS Sans Serif", 12, 0},
        {UScheme::kFontSmallLabel, "Arial", 11, 0},
        {UScheme::kFontData, "Arial", 12, UFont::kBold},
        {UScheme::kFontSmallData, "Arial", 11, 0},
        {UScheme::kFontLargeData, "Arial", 16, UFont::kBold},
        {UScheme::kFontMonospaced, "Courier New", 12, UFont::kBold},
        {UScheme::kFontSmallMonospaced, "Courier New", 10, UFont::kBold},
        {UScheme::kFontList, "MS Sans Serif", 12, 0},
        {UScheme::kFontTab, "MS Sans Serif", 12, 0},
        {UScheme::kFontColumn, "MS Sans Serif", 11, 0},
        {UScheme::kFontSongPos, "Arial", 11, UFont::kBold},
        {UScheme::kFontSmallSongPos, "Arial", 11, 0},
    };
    for (const Case& c : cases) {
        const UFont& font = scheme->getFont(c.key);
        EXPECT_EQ(font.getSize(), c.size) << UScheme::fontName(c.key);
        EXPECT_EQ(font.getStyle(), c.style) << UScheme::fontName(c.key);
        EXPECT_EQ(font.getColor(), UColor(UColor::kBlack));
        // Every standard font names its face: a font without one selects nothing on a device, so its
        // text would be measured and drawn in whatever font the device held last.
        EXPECT_STREQ(font.getFaceName(), c.face) << UScheme::fontName(c.key);
    }
    EXPECT_STREQ(scheme->getFont(UScheme::kFontTinyLabel).getFaceName(), "Arial");
    // The tiny label is 10 in size where the system language is a multi-byte one and 9 elsewhere,
    // so the test has to ask for the language in the same way to pass on both kinds of system.
    bool multiByte = CmLanguage::isMultiByteLanguage(CmLanguage::getSystemLanguage());
    EXPECT_EQ(scheme->getFont(UScheme::kFontTinyLabel).getSize(), multiByte ? 10 : 9);

    // The position in this list is the metric's key, so the order must follow the metric table.
    // Entry 6 is the scroll bar width, which initFonts takes from Windows. A new metric needs its
    // value here at the same position: left out at the end, it would be expected to be 0.
    const int32 metrics[UScheme::kMetricCount] = {8, 22, 80, 20, 80, 2, GetSystemMetrics(SM_CXHSCROLL), 16,
                                                  20, 20, 2, 2, 20, 50, 2, 16};
    for (int32 i = 0; i < UScheme::kMetricCount; ++i)
        EXPECT_EQ(scheme->getMetric(i), metrics[i]) << UScheme::metricName(i);
    // Before initFonts the scroll bar width is the table's.
    auto plain = CmRef<UScheme>::adopt(new UScheme());
    EXPECT_EQ(plain->getMetric(UScheme::kMetricScrollBarWidth), 18);
}

TEST(UScheme, NamedColorsAreFoundByNameAndReplacedInPlace)
{
    CmRef<UScheme> scheme = initialisedScheme();
    // Orange is a marker that neither the scheme nor the fallback below uses, so it shows whether
    // a failed findColor wrote to its output.
    UColor out(UColor::kOrange);
    EXPECT_FALSE(scheme->findColor("datafielddefault", out));
    EXPECT_EQ(out, UColor(UColor::kOrange)); // untouched
    // Unlike findColor, getColorOrNamed writes the output even for an unknown name: it then gives
    // the palette colour passed as the second argument.
    scheme->getColorOrNamed("datafielddefault", UColor::kGray30, out);
    EXPECT_EQ(out, UColor(UColor::kGray30));

    // Three settings with two different names leave two entries. The third finds the first one's
    // entry and replaces its value, so 0x654321 is read back and not 0x123456.
    scheme->setNamedColor("datafielddefault", UColor(0x123456u));
    scheme->setNamedColor("windowTransparency", UColor(0xFF00FFu));
    scheme->setNamedColor("datafielddefault", UColor(0x654321u));
    EXPECT_EQ(scheme->countNamedColors(), 2);
    ASSERT_TRUE(scheme->findColor("datafielddefault", out));
    EXPECT_EQ(out.getRGB(), 0x654321u);
    // The name is known now, so its own value 0xFF00FF wins over the grey passed as fallback.
    scheme->getColorOrNamed("windowTransparency", UColor::kGray30, out);
    EXPECT_EQ(out.getRGB(), 0xFF00FFu);
    // The name is matched in the default case mode (case-sensitive unless changed).
    EXPECT_FALSE(scheme->findColor("DataFieldDefault", out));
    // Named colours never touch the keys.
    EXPECT_EQ(scheme->getColor(UScheme::kColorButtonFace).getRGB(), systemColor(COLOR_BTNFACE).getRGB());
}

// A skin's scheme of many named colours: each setting and each look-up compares with its own name only.
TEST(UScheme, ManyNamedColorsAreEachSetAndFoundWithoutAWalkOverTheOthers)
{
    // Answers the work for n names, counted in text comparisons. The count is taken after the
    // scheme is made, so that setting it up does not weigh in.
    auto work = [](int32 n) {
        CmRef<UScheme> scheme = initialisedScheme();
        const int64_t before = cmTextComparisons();
        // The first pass adds the names and the second replaces their values, so both paths are
        // measured. Colour 5 is set to 5 and then to 6, which is why the look-up below expects i +
        // 1.
        for (int32 pass = 0; pass < 2; ++pass)
            for (int32 i = 0; i < n; ++i)
                scheme->setNamedColor(("colour " + std::to_string(i)).c_str(), UColor(uint32(i + pass)));
        UColor out;
        int32 right = 0;
        for (int32 i = 0; i < n; ++i)
            right += scheme->findColor(("colour " + std::to_string(i)).c_str(), out) && out.getRGB() == uint32(i + 1);
        EXPECT_EQ(right, n);
        EXPECT_EQ(scheme->countNamedColors(), n);
        // Adding n keeps the result from being zero when the look-ups compare hardly any texts, so
        // the growth check has something to compare.
        return cmTextComparisons() - before + n;
    };
    std::string shown;
    // A walk over the entries would compare each new name with those before it: for 200 names that
    // is 0 + 1 + ... + 199 = 19900 comparisons in the first pass alone. Such work grows with the
    // square of n and fails here. The text in shown is printed on failure.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << shown;
}

TEST(UScheme, CopyClonesTheNamedColorsAndEveryField)
{
    CmRef<UScheme> scheme = initialisedScheme();
    scheme->setNamedColor("valuebar", UColor(0x112233u));
    scheme->setColor(UScheme::kColorSelect, UColor(0x445566u));
    scheme->setMetric(UScheme::kMetricMargin, 3);
    // A null element brings no values but still marks the scheme as defined by a skin. The margin
    // and the select colour set just before stay as they are, and the copy must take over the mark
    // as well.
    scheme->applyElement(nullptr);
    auto copy = CmRef<UScheme>::adopt(static_cast<UScheme*>(scheme->clone()));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isSkinDefined());
    EXPECT_EQ(copy->getMetric(UScheme::kMetricMargin), 3);
    EXPECT_EQ(copy->getPen(UScheme::kColorSelect).getColor().getRGB(), 0x445566u);
    // The same name is changed in the copy on purpose: were the entry shared between the two
    // schemes, the original would now answer 0x778899 too.
    copy->setNamedColor("valuebar", UColor(0x778899u));
    UColor out;
    ASSERT_TRUE(scheme->findColor("valuebar", out));
    EXPECT_EQ(out.getRGB(), 0x112233u); // the copy's entry is its own
    ASSERT_TRUE(copy->findColor("valuebar", out));
    EXPECT_EQ(out.getRGB(), 0x778899u);
}

// A reset brings back the start-up colours and fonts, drops the named colours and clears the skin
// mark. Metrics keep what was set, apart from the scroll bar width.
TEST(UScheme, ResetDropsSkinColorsAndKeepsSkinMetrics)
{
    CmRef<UScheme> scheme = initialisedScheme();
    scheme->applyElement(nullptr);
    scheme->setNamedColor("datafielddefault", UColor(0x010203u));
    scheme->setColor(UScheme::kColorButtonFace, UColor(0x0A0B0Cu));
    UFont big(UFont::kTimes, 30);
    scheme->setFont(UScheme::kFontLabel, big);
    scheme->setMetric(UScheme::kMetricButtonHeight, 40);
    // The value 3 must not survive, although the button height of 40 does: the scroll bar width
    // belongs to the system and is read from Windows again, as after initFonts.
    scheme->setMetric(UScheme::kMetricScrollBarWidth, 3);

    EXPECT_TRUE(scheme->reset());
    EXPECT_FALSE(scheme->isSkinDefined());
    EXPECT_EQ(scheme->countNamedColors(), 0);
    UColor out;
    EXPECT_FALSE(scheme->findColor("datafielddefault", out));
    EXPECT_EQ(scheme->getBrush(UScheme::kColorButtonFace).getColor().getRGB(), systemColor(COLOR_BTNFACE).getRGB());
    EXPECT_EQ(scheme->getFont(UScheme::kFontLabel).getSize(), 12);
    EXPECT_STREQ(scheme->getFont(UScheme::kFontLabel).getFaceName(), "MS Sans Serif");
    EXPECT_EQ(scheme->getMetric(UScheme::kMetricButtonHeight), 40);
    EXPECT_EQ(scheme->getMetric(UScheme::kMetricScrollBarWidth), GetSystemMetrics(SM_CXHSCROLL));
}

TEST(UScheme, ProcessWideSlotsHoldReferencesAndCurrentFallsBackToDefault)
{
    UScheme* savedDefault = UScheme::getDefault();
    // getDefault hands out a plain pointer. This reference keeps the old scheme alive once
    // setDefault below makes the slot let go of it, so that it can be put back at the end.
    CmRef<UScheme> keepDefault(savedDefault);
    // These two are held as plain pointers, not adopted, so the test itself must give up the
    // creator's references with decRef further down.
    UScheme* first = new UScheme();
    UScheme* second = new UScheme();
    UScheme::setDefault(first);
    // With the current slot empty, getCurrent answers the default scheme, so drawing code need not
    // ask for both.
    UScheme::setCurrent(nullptr);
    EXPECT_EQ(UScheme::getCurrent(), first);
    UScheme::setCurrent(second);
    EXPECT_EQ(UScheme::getCurrent(), second);
    UScheme::setDialogScheme(second);
    UScheme::setMenuScheme(first);
    EXPECT_EQ(UScheme::getDialogScheme(), second);
    EXPECT_EQ(UScheme::getMenuScheme(), first);
    // The creator's references go; the slots keep the schemes alive.
    first->decRef();
    second->decRef();
    // Reads through the slot after the creator's reference is gone, which works only if setDefault
    // took one of its own. The margin is 8 although neither initColors nor initFonts has run on
    // this scheme.
    EXPECT_EQ(UScheme::getDefault()->getMetric(UScheme::kMetricMargin), 8);
    // The second scheme sits in the current and dialog slots and the first in the menu and default
    // slots. Emptying or refilling these four gives up the last references the test arranged for
    // both.
    UScheme::setCurrent(nullptr);
    UScheme::setDialogScheme(nullptr);
    UScheme::setMenuScheme(nullptr);
    UScheme::setDefault(savedDefault);
    EXPECT_EQ(UScheme::getCurrent(), savedDefault);
    EXPECT_EQ(UScheme::getDialogScheme(), nullptr);
}

TEST(UScheme, SystemColorChangesReachOnlySchemesWithoutSkinColors)
{
    CmRef<UScheme> savedDefault(UScheme::getDefault());
    CmRef<UScheme> savedDialog(UScheme::getDialogScheme());
    const UColor face = systemColor(COLOR_BTNFACE);
    // A marker colour: a scheme that still shows it was passed over, and one that shows the button
    // face was given the system colours again. This can tell the two apart only while the system's
    // button face is not 0x123456 itself.
    const UColor odd(0x123456u);
    struct Case
    {
        bool skinDefault, skinDialog, sameObject;
    };
    // Where both slots hold the same object, the two skin flags must be equal, because
    // applyElement on either one marks both. That is why only true with true and false with false
    // appear with sameObject.
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true},
                          {false, false, true}};
    for (const Case& c : cases) {
        CmRef<UScheme> standard = initialisedScheme();
        CmRef<UScheme> dialog = c.sameObject ? standard : initialisedScheme();
        if (c.skinDefault)
            standard->applyElement(nullptr);
        if (c.skinDialog)
            dialog->applyElement(nullptr);
        // Set after applyElement and on skinned and plain schemes alike, so the skin mark alone
        // decides which of them keeps the colour.
        standard->setColor(UScheme::kColorButtonFace, odd);
        dialog->setColor(UScheme::kColorButtonFace, odd);
        UScheme::setDefault(standard);
        UScheme::setDialogScheme(dialog);

        UScheme::systemColorsChanged();
        EXPECT_EQ(standard->getColor(UScheme::kColorButtonFace).getRGB(), (c.skinDefault ? odd : face).getRGB());
        EXPECT_EQ(dialog->getColor(UScheme::kColorButtonFace).getRGB(),
                  (c.sameObject ? (c.skinDefault ? odd : face) : (c.skinDialog ? odd : face)).getRGB());
    }
    UScheme::setDefault(savedDefault);
    UScheme::setDialogScheme(savedDialog);

    // The standard scheme, which draws while no scheme is set, takes them too ("windowback" is the face).
    UScheme& fallback = UScheme::getStandard();
    // This scheme is not made for the test but shared by the process. The marker goes away again
    // through the very call being checked, so nothing needs to be saved or put back.
    fallback.setColor(UScheme::kColorWindowBack, odd);
    UScheme::systemColorsChanged();
    EXPECT_EQ(fallback.getColor(UScheme::kColorWindowBack).getRGB(), face.getRGB());
}

TEST(UScheme, ReleasingTheSchemesEmptiesEverySlot)
{
    // These references keep the schemes alive while releaseSchemes empties the slots. getCurrent
    // may answer the default scheme here, when the current slot is empty, which matters for the
    // last step of the test.
    CmRef<UScheme> savedDefault(UScheme::getDefault()), savedCurrent(UScheme::getCurrent()),
        savedDialog(UScheme::getDialogScheme()), savedMenu(UScheme::getMenuScheme());
    CmRef<UScheme> scheme = initialisedScheme();
    UScheme::setDefault(scheme);
    UScheme::setCurrent(scheme);
    UScheme::setDialogScheme(scheme);
    UScheme::setMenuScheme(scheme);
    // One reference is the test's own and four belong to the slots, although all slots hold the
    // same object. After the release only the test's own is left.
    EXPECT_EQ(scheme->getRefCount(), 5);
    UScheme::releaseSchemes();
    EXPECT_EQ(scheme->getRefCount(), 1);
    // getCurrent falls back to the default scheme, so null here shows that both the current and
    // the default slot are empty.
    EXPECT_EQ(UScheme::getCurrent(), nullptr);
    EXPECT_EQ(UScheme::getDialogScheme(), nullptr);
    EXPECT_EQ(UScheme::getMenuScheme(), nullptr);
    UScheme::setDefault(savedDefault);
    UScheme::setDialogScheme(savedDialog);
    UScheme::setMenuScheme(savedMenu);
    // If the saved current scheme was merely the default showing through, the slot stays empty.
    // Filling it would pin that scheme, and a later setDefault would no longer show in getCurrent.
    if (savedCurrent != savedDefault)
        UScheme::setCurrent(savedCurrent);
}

// The first argument picks the class: 0 text button, 1 help button, 2 check box, 3 radio button, 4
// scroll bar, 5 slider. The meaning of the third depends on it: the button's own kind, the scroll
// bar's direction or the slider's style. The caller owns the control that comes back, hence adopt.
TEST(UScheme, StandardControlsByKindTakeTheirArgumentsUnchanged)
{
    CmRef<UScheme> scheme = initialisedScheme();
    auto value = CmRef<UIntValue>::adopt(new UIntValue());
    {
        auto button = CmRef<UView>::adopt(scheme->createControl(0, URect(10, 20, 90, 42), 1, value, "OK"));
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isTypeOf("UTextButton"));
        EXPECT_EQ(static_cast<UTextButton*>(button.get())->getKind(), 1);
        // The object itself is compared, not the number in it: the control must work on the
        // caller's value, so that a change on either side is seen by the other.
        EXPECT_EQ(static_cast<UTextButton*>(button.get())->getValueObject(), value.get());
        EXPECT_EQ(button->getTitle(), "OK");
        EXPECT_EQ(button->getFrame(), URect(10, 20, 90, 42));
    }
    struct Box
    {
        int32 kind;
        const char* className;
    } const boxes[] = {{2, "UCheckBox"}, {3, "URadioButton"}};
    for (const Box& b : boxes) {
        auto box = CmRef<UView>::adopt(scheme->createControl(b.kind, URect(5, 5, 105, 25), 0, value, "Loud"));
        ASSERT_TRUE(box) << b.className;
        EXPECT_STREQ(box->getClassName(), b.className);
        EXPECT_EQ(static_cast<UControl*>(box.get())->getValueObject(), value.get());
        EXPECT_EQ(box->getTitle(), "Loud");
        // Boxes fit their width to the title; the place stays.
        EXPECT_EQ(box->getFrame().left, 5);
        EXPECT_EQ(box->getFrame().top, 5);
    }
    // The frame is 18 wide and 100 high in both passes, so the direction must come from the
    // argument and cannot be guessed from the shape.
    for (int32 vertical : {0, 1}) {
        auto bar = CmRef<UView>::adopt(scheme->createControl(4, URect(0, 0, 18, 100), vertical, value, nullptr));
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->isTypeOf("UScrollBar"));
        EXPECT_EQ(static_cast<UScrollBar*>(bar.get())->isVertical(), vertical != 0);
        EXPECT_EQ(static_cast<UScrollBar*>(bar.get())->getValueObject(), value.get());
    }
    {
        auto slider = CmRef<UView>::adopt(scheme->createControl(5, URect(0, 0, 116, 20), 8, value, nullptr));
        ASSERT_TRUE(slider);
        ASSERT_TRUE(slider->isTypeOf("USlider"));
        // The style number has to arrive as it was given, and the frame below too: unlike the
        // boxes, a slider keeps the size it was asked to have.
        EXPECT_EQ(static_cast<USlider*>(slider.get())->getStyle(), 8);
        EXPECT_EQ(static_cast<USlider*>(slider.get())->getValueObject(), value.get());
        EXPECT_EQ(slider->getFrame(), URect(0, 0, 116, 20));
    }
    {
        // The help button carries the text as its help key under the standard title, with no value given.
        auto help = CmRef<UView>::adopt(scheme->createControl(1, URect(10, 20, 90, 42), 1, value, "Mixer"));
        ASSERT_TRUE(help);
        ASSERT_TRUE(help->isTypeOf("UHelpButton"));
        EXPECT_EQ(static_cast<UHelpButton*>(help.get())->getTopic(), "Mixer");
        EXPECT_EQ(static_cast<UHelpButton*>(help.get())->getKind(), 1);
        EXPECT_NE(static_cast<UHelpButton*>(help.get())->getValueObject(), value.get());
        EXPECT_EQ(help->getTitle(), "Help");
        EXPECT_EQ(help->getFrame(), URect(10, 20, 90, 42));
    }
    // Kinds outside the factory make nothing.
    for (int32 kind : {-1, 6, 100})
        EXPECT_EQ(scheme->createControl(kind, URect(0, 0, 10, 10), 0, value, "x"), nullptr) << kind;
}
