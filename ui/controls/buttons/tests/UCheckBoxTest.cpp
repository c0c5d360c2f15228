/*
 * Checks the check box and radio button family: presses, the Space key, sizing, class names and
 * copies, frame choice and drawn pixels. The fixture supplies a window and a scheme, and makeBox
 * ties a box to a fresh value whose target records what it is told. Most tests walk a table of
 * cases and name the failing case in the message. The drawing tests replace the window's device
 * with a canvas and read single pixels or columns back from it.
 */
#include "core/CmRef.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/buttons/URadioButton.h"
#include "ui/controls/tests/PressTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <vector>

using valuetest::RecordingTarget;

namespace {

// Installs a default scheme only when none is set and remembers that it did, so that TearDown
// removes its own scheme and leaves one that was there before.
class UCheckBoxTest : public presstest::PressFixture
{
protected:
    void SetUp() override
    {
        presstest::PressFixture::SetUp();
        if (!UScheme::getDefault()) {
            CmRef<UScheme> scheme = CmRef<UScheme>::adopt(new UScheme());
            scheme->initColors();
            scheme->initFonts();
            UScheme::setDefault(scheme);
            ownScheme = true;
        }
    }
    void TearDown() override
    {
        if (ownScheme)
            UScheme::setDefault(nullptr);
        presstest::PressFixture::TearDown();
    }
    // A value 0..1 at the start with a recording target, and a check box of the flags over it in the window.
    UCheckBoxBase* makeBox(uint16 flags, int32 start)
    {
        // adopt takes over the reference from new. Each call replaces the value and target of the
        // one before, so every case starts with an empty record.
        value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        // Set before the target is connected, so that the start value does not show up in
        // valuesSeen.
        value->setValue(start);
        target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        value->setTarget(target, 3, false);
        UCheckBoxBase* box = place(new UCheckBox(URect(10, 10, 100, 30), value, "Box"));
        box->setCheckBoxFlags(flags, true);
        return box;
    }
    // Measures with the font the boxes use, so the expected widths hold whatever fonts the machine
    // has.
    static int32 labelWidth(const char* text)
    {
        UFont label;
        UCheckBoxBase::getLabelFont(label);
        return UDrawPort::measureStringWidth(label, text);
    }

    CmRef<UIntValue> value;
    CmRef<RecordingTarget> target;
    bool ownScheme = false;
    // Counted from the box's own corner: makeBox's frame is 90 by 20, so this point lies inside
    // it.
    const UPoint inside{4, 8};
};

} // namespace

TEST_F(UCheckBoxTest, APressSwitchesByTheFlagsAndOnlyWhenReleasedInside)
{
    struct Case
    {
        const char* name;
        uint16 flags;
        int32 start;
        bool releaseOutside;
        int32 expected;
        // The values the target was told, in order; empty means that it must not be told at all.
        std::vector<int32> targetSaw;
    };
    // The record tells apart cases that end on the same value. A momentary box starts and ends at
    // 0, and only {1, 0} proves that it went up and came back; a radio button that is already on
    // must send nothing.
    const Case cases[] = {
        {"off turns on", 0, 0, false, 1, {1}},
        {"on turns off", 0, 1, false, 0, {0}},
        {"released outside", 0, 0, true, 0, {}},
        {"radio off turns on", UCheckBoxBase::kRadio, 0, false, 1, {1}},
        {"radio on stays on", UCheckBoxBase::kRadio, 1, false, 1, {}},
        {"momentary pulses", UCheckBoxBase::kMomentary, 0, false, 0, {1, 0}},
    };
    for (const Case& c : cases) {
        UCheckBoxBase* box = makeBox(c.flags, c.start);
        const UPoint away(300, 300);
        EXPECT_TRUE(press(box, inside, 40, c.releaseOutside ? &away : nullptr)) << c.name;
        EXPECT_EQ(c.expected, value->getValue()) << c.name;
        EXPECT_EQ(c.targetSaw, target->valuesSeen) << c.name;
        // The pressed look must be gone after the release, wherever it happened.
        EXPECT_FALSE(box->hasFlag(UView::kActiveLook)) << c.name;
    }
}

TEST_F(UCheckBoxTest, ADisabledValueTakesPressesAndSpaceWithoutEffect)
{
    UCheckBoxBase* box = makeBox(0, 0);
    value->setEnabled(false);
    // The press and the key are still reported as handled; only the value and the target stay
    // untouched.
    EXPECT_TRUE(press(box, inside));
    EXPECT_TRUE(box->onKeyDown(UKeyCode(0, UKeyCode::kKeySpace)));
    EXPECT_EQ(0, value->getValue());
    EXPECT_TRUE(target->valuesSeen.empty());
}

TEST_F(UCheckBoxTest, SpaceSwitchesOnlyInAModalDialogAndIgnoresTheMomentaryFlag)
{
    UCheckBoxBase* outside = makeBox(0, 0);
    // The box is in a plain window here, so it must leave Space to others.
    EXPECT_FALSE(outside->onKeyDown(UKeyCode(0, UKeyCode::kKeySpace)));
    EXPECT_EQ(0, value->getValue());

    CmRef<UModalDialog> dialog = CmRef<UModalDialog>::adopt(new UModalDialog(URect(0, 0, 200, 100), 0, "Dialog"));
    struct Case
    {
        uint16 flags;
        int32 start;
        int32 expected;
    };
    // The last case is the difference from the mouse: by Space a momentary box goes from 0 to 1
    // and stays there. A radio button ends at 1 from either start.
    for (const Case& c : {Case{0, 0, 1}, Case{0, 1, 0}, Case{UCheckBoxBase::kRadio, 1, 1},
                          Case{UCheckBoxBase::kRadio, 0, 1}, Case{UCheckBoxBase::kMomentary, 0, 1}}) {
        CmRef<UIntValue> own = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        own->setValue(c.start);
        UCheckBox* box = new UCheckBox(URect(0, 0, 10, 20), own, "In dialog");
        dialog->addView(box);
        box->setCheckBoxFlags(c.flags, true);
        EXPECT_TRUE(box->onKeyDown(UKeyCode(0, UKeyCode::kKeySpace))) << c.flags;
        EXPECT_EQ(c.expected, own->getValue()) << c.flags << " from " << c.start;
        // Return is left alone even inside a dialog.
        EXPECT_FALSE(box->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn)));
    }
}

TEST_F(UCheckBoxTest, EachKindSizesToItsBoxAndTheLabelFontWidthOfItsTitle)
{
    const char* title = "Loop playback";
    const int32 text = labelWidth(title);
    CmRef<UValue> shared = CmRef<UValue>::adopt(new UValue());
    struct Case
    {
        const char* kind;
        CmRef<UCheckBoxBase> box;
        int32 width;
    };
    // The standard kinds need 13 for the box, 1 for the gap, the text and 25 more; the custom and
    // cross kinds have no box width of their own. With a text of 70 a check box is 13 + 1 + 70 +
    // 25 = 109 wide. Without a title the 25 goes as well, leaving 14, so that frame shrinks from
    // 47.
    const Case cases[] = {
        {"check box", CmRef<UCheckBoxBase>::adopt(new UCheckBox(URect(3, 4, 5, 24), shared, title)), 13 + 1 + text + 25},
        {"custom check box", CmRef<UCheckBoxBase>::adopt(new UCustomCheckBox(URect(3, 4, 5, 24), shared, title)),
         1 + text + 25},
        {"radio button", CmRef<UCheckBoxBase>::adopt(new URadioButton(URect(3, 4, 5, 24), shared, title)),
         13 + 1 + text + 25},
        {"custom radio button", CmRef<UCheckBoxBase>::adopt(new UCustomRadioButton(URect(3, 4, 5, 24), shared, title)),
         1 + text + 25},
        {"cross check box", CmRef<UCheckBoxBase>::adopt(new UCrossCheckBox(URect(3, 4, 5, 24), shared, title)),
         1 + text + 25},
        {"untitled check box", CmRef<UCheckBoxBase>::adopt(new UCheckBox(URect(3, 4, 50, 24), shared, nullptr)), 14},
    };
    for (const Case& c : cases) {
        // Only the right edge may move: left 3, top 4 and bottom 24 stay as they were given.
        EXPECT_EQ(URect(3, 4, 3 + c.width, 24), c.box->getFrame()) << c.kind;
        EXPECT_TRUE(c.box->isFocusable()) << c.kind;
    }
    // An own font changes nothing of the measure.
    UCheckBox* own = new UCheckBox(URect(0, 0, 5, 20), shared, title);
    own->setFont(UFont(UFont::kCourier, 30));
    own->sizeToFit(0, 0);
    EXPECT_EQ(13 + 1 + text + 25, own->getFrame().getWidth());
    // This box was never put into a view or a CmRef, so the test has to give back its reference
    // itself.
    own->release();
}

TEST_F(UCheckBoxTest, ClassNamesAndCopiesOfTheBoxKinds)
{
    CmRef<UValue> shared = CmRef<UValue>::adopt(new UValue());
    CmRef<UDIBitmap> frames = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(12, 60), 32));
    struct Case
    {
        CmRef<UCheckBoxBase> box;
        const char* name;
        const char* alsoType;
    };
    // The cross and bitmap kinds report UCheckBoxBase, their nearest class with a name of its own,
    // and their clones must do the same.
    const Case cases[] = {
        {CmRef<UCheckBoxBase>::adopt(new UCheckBox(URect(), shared, "a")), "UCheckBox", "UCustomCheckBox"},
        {CmRef<UCheckBoxBase>::adopt(new UCrossCheckBox(URect(), shared, "a")), "UCheckBoxBase", "UControl"},
        {CmRef<UCheckBoxBase>::adopt(new UBitmapCheckBox(URect(), shared, "a", frames)), "UCheckBoxBase", "UControl"},
        {CmRef<UCheckBoxBase>::adopt(new URadioButton(URect(), shared, "a")), "URadioButton", "UCustomRadioButton"},
        {CmRef<UCheckBoxBase>::adopt(new UBitmapRadioButton(URect(), shared, "a", frames)), "UCheckBoxBase",
         "UControl"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.name, c.box->getClassName());
        EXPECT_TRUE(c.box->isTypeOf(c.alsoType)) << c.name;
        EXPECT_TRUE(c.box->isTypeOf("UCheckBoxBase")) << c.name;
        CmRef<CmObject> copy = CmRef<CmObject>::adopt(c.box->clone());
        EXPECT_STREQ(c.name, copy->getClassName());
        // A copy works on the same value object, not on a duplicate.
        EXPECT_EQ(shared.get(), static_cast<UCheckBoxBase*>(copy.get())->getValueObject());
    }
    // One reference is the test's own and two belong to the bitmap boxes still in the table. The
    // clones died at the end of their loop pass, so a higher count would mean that one kept its
    // reference.
    EXPECT_EQ(frames->getRefCount(), 3);
}

TEST_F(UCheckBoxTest, TheBitmapBoxShowsOneOfSixFrames)
{
    CmRef<UDIBitmap> frames = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(12, 60), 32));
    CmRef<UIntValue> own = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    UBitmapCheckBox* box = place(new UBitmapCheckBox(URect(0, 0, 5, 20), own, nullptr, frames));
    // The strip is 12 wide, plus the gap of 1; there is no title to add.
    EXPECT_EQ(13, box->getFrame().getWidth());
    struct Case
    {
        int32 value;
        bool pressed;
        bool enabled;
        int32 frame;
    };
    // The frame is 3 for a value that is on, plus 0 normal, 1 pressed or 2 disabled. On and
    // pressed gives 3 + 1 = 4; on, pressed and disabled gives 5, because disabled wins over
    // pressed.
    for (const Case& c : {Case{0, false, true, 0}, Case{0, true, true, 1}, Case{0, false, false, 2},
                          Case{0, true, false, 2}, Case{1, false, true, 3}, Case{1, true, true, 4},
                          Case{1, false, false, 5}, Case{1, true, false, 5}}) {
        own->setValue(c.value);
        own->setEnabled(c.enabled);
        box->setFlag(UView::kActiveLook, c.pressed);
        EXPECT_EQ(c.frame, box->getFrameIndex()) << c.value << c.pressed << c.enabled;
    }
    UBitmapCheckBox* none = place(new UBitmapCheckBox(URect(0, 0, 5, 20), own, nullptr, nullptr));
    // Without a strip there is no picture to reserve room for.
    EXPECT_EQ(0, none->getBoxWidth());
}

TEST_F(UCheckBoxTest, TheTickIsThreePixelsThickFromUpperRightDownAndUpToTheLeft)
{
    drawtest::Canvas canvas(20, 20);
    CmRef<UWindow> surface = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 20, 20), 0));
    surface->setDrawDevice(canvas.device.get());
    {
        // The inner block ends the port's life before the pixels are read.
        UDrawPort port(surface.get());
        port.setPenColor(0);
        drawCheckMark(&port, URect(3, 3, 10, 10));
    }
    // The long stroke from (10, 2) down to (5, 7), three rows thick; the short one rises to (3, 5).
    EXPECT_EQ("#", canvas.column(7, 5, 5));
    // At column 7 the long stroke starts at row 2 + (10 - 7) = 5 and covers rows 5 to 7, so rows 4
    // and 8 stay empty. At column 4 the short stroke starts at row 6 and covers 6 to 8.
    EXPECT_EQ(".###.", canvas.column(7, 4, 8));
    EXPECT_EQ(".###.", canvas.column(4, 5, 9));
    surface->setDrawDevice(nullptr);
}

TEST_F(UCheckBoxTest, BoxesDrawTheirMarkInTheSchemeColours)
{
    drawtest::Canvas canvas(120, 40);
    window->setDrawDevice(canvas.device.get());
    UScheme* scheme = UScheme::getCurrent();
    ASSERT_NE(nullptr, scheme);
    const uint32 fore = scheme->getColor(UScheme::kColorDataFieldFore).getRGB();
    const uint32 back = scheme->getColor(UScheme::kColorDataFieldBack).getRGB();
    // With equal colours the pixel checks below could not tell a mark from its background.
    ASSERT_NE(fore, back);
    CmRef<UIntValue> own = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    URadioButton* radio = place(new URadioButton(URect(0, 0, 10, 13), own, nullptr));
    // Both boxes share one value but stand 40 apart, so neither draws over the other's pixels.
    UCheckBox* check = place(new UCheckBox(URect(40, 0, 50, 13), own, nullptr));
    URect local;
    struct Case
    {
        int32 value;
        bool pressed;
        uint32 dot;
    };
    // A radio button that is on loses its dot while it is pressed, hence the back colour in the
    // second case. Pixel (6, 6) is the middle of the 13 pixel box.
    for (const Case& c : {Case{1, false, fore}, Case{1, true, back}, Case{0, false, back}}) {
        own->setValue(c.value);
        radio->setFlag(UView::kActiveLook, c.pressed);
        radio->draw(radio->getLocalRect(local));
        EXPECT_EQ(c.dot, canvas.pixel(6, 6)) << c.value << c.pressed;
    }
    // The tick of an on check box runs through the inset box in the "datafieldfore" colour.
    own->setValue(1);
    check->draw(check->getLocalRect(local));
    bool ticked = false;
    // One pixel in the fore colour is enough here; the exact shape of the tick has its own test.
    for (int32 y = 3; y < 10; ++y)
        for (int32 x = 43; x < 50; ++x)
            ticked = ticked || canvas.pixel(x, y) == fore;
    EXPECT_TRUE(ticked);
    own->setValue(0);
    check->draw(check->getLocalRect(local));
    // The box is drawn over the ticked one without clearing the canvas, so this also proves that
    // drawing the off state wipes the old tick.
    for (int32 y = 4; y < 9; ++y)
        for (int32 x = 44; x < 49; ++x)
            EXPECT_NE(fore, canvas.pixel(x, y)) << x << "," << y;
    // The window belongs to the fixture and outlives the local canvas, so it must let go of the
    // device first.
    window->setDrawDevice(nullptr);
}
