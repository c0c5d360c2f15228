// The colour selector: its dialog's fields, standard colours, brightness scaling, hexadecimal field and
// buttons in modal runs, and the system chooser through a stand-in that answers in the user's place and
// drives the chooser's hook, which keeps the chooser's place in the settings store.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/menus/UColorCell.h"
#include "ui/controls/menus/UColorSelector.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/controls/values/UValueInterface.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

namespace {

// A user's edit of a value: the value changes and its target hears it.
void edit(UValue* value, int32 number)
{
    // The tests read the dialog's fields straight after an edit with no delivery step between, so
    // the target must have reacted by the time setIntValue returns. The interface is handed back
    // with release, once per edit.
    UValueInterface* face = UValue::getInterface(value);
    face->setIntValue(number);
    face->release();
}

// The numbers of the four value fields, gathered so that one comparison covers them all.
// Brightness goes with the largest channel: red 32, green 64 and blue 96 give brightness 96. It is
// not computed here, because the two can differ by one through rounding.
struct Fields
{
    int32 brightness, red, green, blue;
    bool operator==(const Fields& o) const
    {
        return brightness == o.brightness && red == o.red && green == o.green && blue == o.blue;
    }
};

// GoogleTest prints both sides of a failed EXPECT_EQ through this operator. It has to stay in the
// namespace of Fields, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Fields& f)
{
    return out << "{" << f.brightness << ", " << f.red << ", " << f.green << ", " << f.blue << "}";
}

// Reads the value objects and not the boxes that show them, so a box that fails to follow its
// value goes unnoticed here.
Fields fieldsOf(UColorSelectorDialog* dialog)
{
    return {dialog->getBrightnessValue()->getValue(), dialog->getRedValue()->getValue(),
            dialog->getGreenValue()->getValue(), dialog->getBlueValue()->getValue()};
}

// The button of the tag among the dialog's children.
UTextButton* buttonOf(UView* dialog, int32 tag)
{
    // Looks at direct children and stops at the first match. A button nested in a container would
    // not be found, and the answer would be null.
    for (int32 i = 0; i < dialog->countChildren(); ++i)
        if (UTextButton* button = cmCast<UTextButton>(dialog->getChild(i)))
            if (button->getTag() == tag)
                return button;
    return nullptr;
}

// Counts the change signals of an object.
class SignalCounter : public CmObject
{
    CM_CLASS_UNREGISTERED (SignalCounter, CmObject)
public:
    // The subject is kept as a bare pointer and used again in the destructor, so a counter must go
    // before its subject. The tests declare it after the selector's reference, and locals are
    // destroyed in reverse order.
    explicit SignalCounter(CmObject* subject) : subject(subject) { subject->addDependent(this); }
    ~SignalCounter() { subject->removeDependent(this); }
    // Adds one for code 1 and nothing for other codes, so other notices to dependants do not
    // disturb the count.
    void update(CmObject*, int32 code) override { changes += code == 1; }
    int32 delivered()
    {
        // Signals may still be waiting in the deferred queue, so they are delivered before the
        // count is read. The count is a running total and is not reset between calls.
        FDependencies::instance()->deliverDeferred();
        return changes;
    }
    CmObject* subject;
    int32 changes = 0;
};

class UColorSelectorTest : public uctest::ControllerFixture
{
protected:
    CmRef<UColorSelectorDialog> openDialog(UColorSelector* selector)
    {
        // The caller owns the reference that comes with new. The selector is passed as a bare
        // pointer, so the tests keep their own reference to it, declared before the dialog so that
        // it outlives it.
        return CmRef<UColorSelectorDialog>::adopt(new UColorSelectorDialog(URect(0, 0, 400, 310), selector));
    }
};

} // namespace

TEST_F(UColorSelectorTest, TheDialogOpensOnTheSelectorsColour)
{
    struct Case
    {
        UColor color;
        Fields fields;
    };
    // In the third row 0x80FF is 128 and 255/256: rounding makes the red field 129, while dropping
    // the low byte makes the brightness 128. 0x017F lies just below one and a half and rounds down
    // to 1.
    const Case cases[] = {
        {UColor(0x8000, 0, 0), {128, 128, 0, 0}},
        {UColor(uint32(0x204060)), {96, 32, 64, 96}},
        {UColor(0x80FF, 0x017F, 0), {128, 129, 1, 0}}, // fields rounded, brightness truncated
        {UColor(UColor::kBlack), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color.getRGB());
        // Mode 0 selects the program's own dialog. The tests of the system chooser pass 1.
        auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(c.color, 0));
        auto dialog = openDialog(selector.get());
        EXPECT_EQ(c.fields, fieldsOf(dialog.get()));
        // Compared as 8 bits per channel, so what lies in the low byte of a 16-bit channel plays
        // no part.
        EXPECT_EQ(c.color.getRGB(), dialog->getPreview()->getColor().getRGB());
        EXPECT_EQ(int32(c.color.getRGB()), dialog->getHexValue()->getValue());
        // White for coloured starts too. The reference takes on a colour when a standard colour,
        // the hexadecimal field or a channel is edited, not on opening.
        EXPECT_EQ(UColor(UColor::kWhite), dialog->getReferenceColor());
        EXPECT_EQ(c.fields.brightness, dialog->getBrightnessBox()->getValue()) << "the box shows the brightness";
        // Opening leaves the slider alone even where the brightness is 96 or 0. The edits in the
        // tests below do move it.
        EXPECT_EQ(255, dialog->getBrightnessSlider()->getValue()) << "the slider starts at its default";
    }
}

TEST_F(UColorSelectorTest, TheDialogIsLaidOutByTheSchemeMetrics)
{
    auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(0));
    auto dialog = openDialog(selector.get());
    // The metrics are asked of the dialog, so the expected frames follow the scheme in use. The
    // numbers 55, 110, 100, 50 and 6 below are fixed in the layout and do not scale with it.
    const int32 m = dialog->getMetric(UScheme::kMetricMargin);
    const int32 dh = dialog->getMetric(UScheme::kMetricDataFieldHeight);
    const int32 bh = dialog->getMetric(UScheme::kMetricButtonHeight);
    const int32 bw = dialog->getMetric(UScheme::kMetricButtonWidth);
    const int32 W = dialog->getWidth(), H = dialog->getHeight();
    // The width less a margin at both sides. Several frames end one margin further in, at W1 - m;
    // with a width of 400 and a margin of 10 that is 370.
    const int32 W1 = W - 2 * m;
    EXPECT_STREQ("Color Selector", dialog->getTitle().text());

    // Starts one field height below the margin and is two field heights high, from m + dh to m + 3
    // * dh.
    EXPECT_EQ(URect(m, m + dh, W1 - m, m + 3 * dh), dialog->getStandardColors()->getFrame());
    // As the target of the index value the dialog hears which standard colour was chosen.
    EXPECT_EQ(dialog.get(), dialog->getIndexValue()->getTarget());
    // The row starts a margin and 6 pixels below the standard colours, whose bottom is m + 3 * dh.
    // The box takes 55 to 110 and the slider begins where the box ends.
    EXPECT_EQ(URect(110, 2 * m + 3 * dh + 6, W1 - m, 2 * m + 4 * dh + 6), dialog->getBrightnessSlider()->getFrame());
    EXPECT_EQ(0x400, dialog->getBrightnessSlider()->getAttach());
    EXPECT_EQ(URect(55, 2 * m + 3 * dh + 6, 110, 2 * m + 4 * dh + 6), dialog->getBrightnessBox()->getFrame());
    // The preview sits in a container, and it is the container that is placed: 100 by 50, centred
    // in W1. With W1 = 380 and a margin of 10 it runs from 150 to 250.
    const URect previewFrame = dialog->getPreview()->getParent()->getFrame();
    EXPECT_EQ(URect(m + (W1 - 100) / 2, 7 * m + 7 * dh, m + (W1 - 100) / 2 + 100, 7 * m + 7 * dh + 50), previewFrame);

    struct Case
    {
        int32 tag;
        int32 step;
        bool isDefault;
    };
    // The step counts places from the right edge, so Cancel is outermost, OK stands left of it and
    // Apply left of OK.
    const Case cases[] = {{UColorSelectorDialog::kCancelTag, 0, false}, {UColorSelectorDialog::kOkTag, 1, true},
                          {UColorSelectorDialog::kApplyTag, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        UTextButton* button = buttonOf(dialog.get(), c.tag);
        // An assertion that ends the test, because the lines after it use the button.
        ASSERT_NE(nullptr, button);
        // Each step to the left costs a button width and a margin. OK, at step 1, ends at W - m -
        // (bw + m).
        const int32 right = W - m - c.step * (bw + m);
        EXPECT_EQ(URect(right - bw, H - bh - m, right, H - m), button->getFrame());
        // Compared in both directions, so Cancel and Apply are also shown not to be the default.
        EXPECT_EQ(c.isDefault, dialog->getDefaultButton() == button);
        EXPECT_EQ(dialog.get(), button->getValueObject()->getTarget());
    }
    // Stays false if the dialog has no text field among its direct children, so the check after
    // the loop also catches a missing field.
    bool hexField = false;
    for (int32 i = 0; i < dialog->countChildren(); ++i)
        if (UTextEdit* field = cmCast<UTextEdit>(dialog->getChild(i))) {
            hexField = field->getValueObject() == dialog->getHexValue();
            // What is left of the height above the button row: the button height and three margins
            // are taken off. The field is the size of a button and ends one margin above H1.
            const int32 H1 = H - 3 * m - bh;
            EXPECT_EQ(URect(W1 - bw - m, H1 - bh - m, W1 - m, H1 - m), field->getFrame()) << "in the dialog's coordinates";
        }
    EXPECT_TRUE(hexField);
}

TEST_F(UColorSelectorTest, AStandardColourSetsTheFieldsAndBecomesTheReference)
{
    struct Case
    {
        UColor::Named named;
        Fields fields;
        UColor reference;
    };
    // Orange has 255 as its largest channel, hence brightness 255; gray 90 has 80 in all three.
    // Black has nothing to scale, since every fraction of it is black, so white becomes the
    // reference in its place.
    const Case cases[] = {
        {UColor::kOrange, {255, 255, 165, 0}, UColor(UColor::kOrange)},
        {UColor::kGray90, {80, 80, 80, 80}, UColor(UColor::kGray90)},
        {UColor::kBlack, {0, 0, 0, 0}, UColor(UColor::kWhite)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.named));
        // The start differs from all the cases, so a colour stored too early would show in the
        // last check.
        auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(UColor(uint32(0x102030)), 0));
        auto dialog = openDialog(selector.get());
        // The index value carries the number of the named colour itself, not a position in the
        // grid that would need translating.
        edit(dialog->getIndexValue(), c.named);
        EXPECT_EQ(c.fields, fieldsOf(dialog.get()));
        EXPECT_EQ(c.fields.brightness, dialog->getBrightnessSlider()->getValue());
        EXPECT_EQ(UColor(c.named), dialog->getPreview()->getColor());
        EXPECT_EQ(int32(UColor(c.named).getRGB()), dialog->getHexValue()->getValue());
        EXPECT_EQ(c.reference, dialog->getReferenceColor());
        EXPECT_EQ(UColor(uint32(0x102030)), selector->getColor()) << "nothing is stored before OK or Apply";
    }
}

TEST_F(UColorSelectorTest, BrightnessScalesTheReferenceColourInFractions)
{
    struct Case
    {
        const char* name;
        const char* hex;           // sets the reference colour
        bool throughSlider;
        int32 level;
        Fields fields;
    };
    // The expected channels are the reference channel times the level over the largest reference
    // channel. Orange at 128 gives green 128 * 128 / 255 = 64.25, so 64; the blue 64 at level 255
    // gives 64 * 255 / 64 = 255; grey 200 at level 10 gives 10.
    const Case cases[] = {
        {"orange half way, by the box", "#FF8000", false, 128, {128, 128, 64, 0}},
        {"orange half way, by the slider", "#FF8000", true, 128, {128, 128, 64, 0}},
        {"a dark blue brightened", "#000040", false, 255, {255, 0, 0, 255}},
        {"grey darkened", "#C8C8C8", true, 10, {10, 10, 10, 10}},
        {"black: the reference is white", "#000000", true, 128, {128, 128, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(0));
        auto dialog = openDialog(selector.get());
        // Has to come before the level: it sets the reference colour, and the level is a fraction
        // of that reference, not of the colour on show.
        dialog->getHexValue()->setString(c.hex);
        // Box and slider lead to the same scaling. Whichever one is edited, the checks below
        // expect the other to have followed.
        if (c.throughSlider)
            edit(dialog->getBrightnessSlider()->getValueObject(), c.level);
        else
            edit(dialog->getBrightnessValue(), c.level);
        EXPECT_EQ(c.fields, fieldsOf(dialog.get()));
        EXPECT_EQ(c.level, dialog->getBrightnessSlider()->getValue());
        // Built from the rounded fields with the dialog's own conversion. The preview and the
        // hexadecimal value must therefore agree with the numbers on show, 64 for green in the
        // first row, and not with the fraction 64.25.
        const UColor shown(UColorSelectorDialog::fieldToChannel(c.fields.red), UColorSelectorDialog::fieldToChannel(c.fields.green),
                           UColorSelectorDialog::fieldToChannel(c.fields.blue));
        EXPECT_EQ(shown, dialog->getPreview()->getColor()) << "the preview follows the scaled channels";
        EXPECT_EQ(int32(shown.getRGB()), dialog->getHexValue()->getValue());
    }
}

TEST_F(UColorSelectorTest, TheHexFieldSetsEverythingButItself)
{
    // All three channels and the brightness differ from those of the colour typed next, so a field
    // left behind is noticed.
    auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(UColor(uint32(0x804020)), 0));
    auto dialog = openDialog(selector.get());
    dialog->getHexValue()->setString("#00FF00");
    EXPECT_EQ((Fields{255, 0, 255, 0}), fieldsOf(dialog.get()));
    EXPECT_EQ(255, dialog->getBrightnessSlider()->getValue());
    EXPECT_EQ(UColor(uint32(0x00FF00)), dialog->getPreview()->getColor());
    EXPECT_EQ(UColor(uint32(0x00FF00)), dialog->getReferenceColor());
    EXPECT_EQ(0x00FF00, dialog->getHexValue()->getValue());
}

TEST_F(UColorSelectorTest, AChannelEditShowsTheColourAndMovesTheBrightness)
{
    auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(UColor(uint32(0x402010)), 0));
    auto dialog = openDialog(selector.get());
    // Red goes from 64 to 200 while green and blue stay at 32 and 16. Red is now the largest
    // channel, so brightness and slider move to 200, and 200 is the C8 in the expected colours.
    edit(dialog->getRedValue(), 200);
    EXPECT_EQ((Fields{200, 200, 32, 16}), fieldsOf(dialog.get()));
    EXPECT_EQ(UColor(uint32(0xC82010)), dialog->getPreview()->getColor());
    EXPECT_EQ(0xC82010, dialog->getHexValue()->getValue());
    EXPECT_EQ(UColor(uint32(0xC82010)), dialog->getReferenceColor());
    EXPECT_EQ(200, dialog->getBrightnessSlider()->getValue());

    // The colour passes through 0x002010 and 0x000010 and becomes black with the last of the three
    // edits, which is when the reference falls back to white.
    edit(dialog->getRedValue(), 0);
    edit(dialog->getGreenValue(), 0);
    edit(dialog->getBlueValue(), 0);
    EXPECT_EQ(UColor(UColor::kWhite), dialog->getReferenceColor()) << "black leaves white to scale";
    EXPECT_EQ((Fields{0, 0, 0, 0}), fieldsOf(dialog.get()));
}

TEST_F(UColorSelectorTest, RunAnswersTrueAndKeepsWhatOkOrApplyStored)
{
    struct Case
    {
        const char* name;
        uint32 start;
        const char* typed; // typed into the hexadecimal field first; null: nothing
        std::vector<int32> buttons; // pressed in order, one per round
        uint32 stored;
    };
    // The last row shows that Cancel does not take back what Apply stored. In the third row the
    // typed colour is dropped because nothing stored it.
    const Case cases[] = {
        {"OK at once stores the same colour", 0x800000, nullptr, {UColorSelectorDialog::kOkTag}, 0x800000},
        {"OK after an edit", 0x800000, "#10E0F0", {UColorSelectorDialog::kOkTag}, 0x10E0F0},
        {"Cancel leaves it", 0x123456, "#10E0F0", {UColorSelectorDialog::kCancelTag}, 0x123456},
        {"Apply, then Cancel", 0x123456, "#10E0F0", {UColorSelectorDialog::kApplyTag, UColorSelectorDialog::kCancelTag},
         0x10E0F0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(UColor(c.start), 0));
        int32 rounds = 0;
        // The responder must be in place before run(), which does not return until the dialog has
        // closed. It plays the user, one call per modal round.
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            // Ends up as the number of rounds played. A dialog still open after the last button
            // would bring another round and raise it above the number of buttons.
            rounds = round + 1;
            UColorSelectorDialog* dialog = cmCast<UColorSelectorDialog>(window);
            // With a foreign window or no button left to press there is nothing to do. The answer
            // turns false from round 10 on, which bounds how long a dialog that stays open can go
            // on.
            if (!dialog || round >= int32(c.buttons.size()))
                return round < 10;
            if (round == 0 && c.typed)
                dialog->getHexValue()->setString(c.typed);
            buttonOf(dialog, c.buttons[size_t(round)])->onMouseDown(UPoint(2, 2));
            return true;
        });
        // True for Cancel as well, so the result does not tell a caller whether the colour
        // changed. Compare the colours for that.
        EXPECT_TRUE(selector->run());
        EXPECT_EQ(c.stored, selector->getColor().getRGB());
        // The stored red byte must sit in the high half of the 16-bit channel with a zero low
        // half: 0x10 becomes 0x1000.
        EXPECT_EQ(uint16((c.stored >> 16) << 8), selector->getColor().getRed()) << "whole channels";
        EXPECT_EQ(int32(c.buttons.size()), rounds) << "the last button closed the dialog";
    }
}

TEST_F(UColorSelectorTest, SetColorSignalsTheDependants)
{
    // Built from the mode alone, the selector starts out black.
    auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(0));
    EXPECT_EQ(UColor(UColor::kBlack), selector->getColor());
    SignalCounter counter(selector.get());
    selector->setColor(UColor(UColor::kGold));
    EXPECT_EQ(1, counter.delivered());
    EXPECT_EQ(UColor(UColor::kGold), selector->getColor());
    // The clone is a new object with a reference of its own to give back, and it carries both the
    // colour and the mode.
    auto copy = CmRef<UColorSelector>::adopt(static_cast<UColorSelector*>(selector->clone()));
    EXPECT_EQ(UColor(UColor::kGold), copy->getColor());
    EXPECT_EQ(0, copy->getMode());
}

//------------------------------------------------------------------------------------------------------------
// The system chooser
//------------------------------------------------------------------------------------------------------------

namespace {

// Stands in for the system chooser: notes what it was given, runs the hook on a window of its own as the
// system would (created, moved by the user, destroyed) and answers as the test says.
struct ChooserScript
{
    bool confirm = true;
    COLORREF answer = 0;
    UPoint movedTo{-1, -1};      // where the "user" drags the window; (-1, -1): left where the hook put it
    // Copied on entry, before an answer is written, so rgbResult here is still the starting
    // colour.
    CHOOSECOLORA seen = {};
    UPoint placedAt{-1, -1};     // where the hook put the window
    // A copy of the entries, since the pointer inside seen is good only as long as the caller
    // keeps its array.
    std::vector<COLORREF> custom;
};

// The chooser function is a plain function pointer with no room for context, so it finds its
// script here. SetUp points it at the fixture's script.
ChooserScript* gScript = nullptr;

BOOL WINAPI standInChooser(CHOOSECOLORA* info)
{
    ChooserScript& s = *gScript;
    s.seen = *info;
    // The Windows structure gives no count: lpCustColors points to an array of 16 by definition.
    s.custom.assign(info->lpCustColors, info->lpCustColors + 16);
    // Created at (10, 10) and without WS_VISIBLE, so nothing appears on the screen. The position
    // differs from the default place of (300, 300), so a hook that does not move the window is
    // found out.
    HWND window = CreateWindowExA(0, "STATIC", "chooser", WS_POPUP, 10, 10, 200, 150, nullptr, nullptr, nullptr, nullptr);
    // As Windows does for this hook, WM_INITDIALOG carries the address of the structure in its
    // last parameter.
    info->lpfnHook(window, WM_INITDIALOG, 0, LPARAM(info));
    RECT r;
    GetWindowRect(window, &r);
    s.placedAt = UPoint(r.left, r.top);
    // Only h decides whether the user moves the window. The place the hook chose has been noted
    // already, so the move does not overwrite it.
    if (s.movedTo.h >= 0)
        SetWindowPos(window, nullptr, s.movedTo.h, s.movedTo.v, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Sent while the window still exists, so the hook can still ask for its final position. The
    // hook is not the window's own procedure, so DestroyWindow does not call it a second time.
    info->lpfnHook(window, WM_DESTROY, 0, 0);
    DestroyWindow(window);
    if (s.confirm)
        info->rgbResult = s.answer;
    return s.confirm ? TRUE : FALSE;
}

class SystemChooserTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // A place left in the settings by an earlier test would change where the chooser opens, so
        // the group is removed before and after each test.
        FDefaultPool::instance()->removeDefaults("UColorSelector", 0);
        gScript = &script;
        // Installing a function returns the one it replaces, which is kept so that TearDown can
        // put it back.
        previous = UColorSelector::setChooseColorFunction(&standInChooser);
    }
    void TearDown() override
    {
        UColorSelector::setChooseColorFunction(previous);
        gScript = nullptr;
        FDefaultPool::instance()->removeDefaults("UColorSelector", 0);
        ControllerFixture::TearDown();
    }

    UPoint storedLocation()
    {
        // With false as the last argument looking does not create the group. No group, no entry or
        // an entry that is not a UPoint all read as (-1, -1).
        FDefaults* group = FDefaultPool::instance()->getDefaults("UColorSelector", 0, false);
        UPoint* place = group ? cmCast<UPoint>(group->getObject("Window Location", "UPoint")) : nullptr;
        return place ? *place : UPoint(-1, -1);
    }

    ChooserScript script;
    UColorSelector::ChooseColorFunction previous = nullptr;
};

} // namespace

TEST_F(SystemChooserTest, AConfirmedColourIsTakenAndSignalled)
{
    // Mode 1 makes run() go to the system chooser, here to the function installed by SetUp.
    auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(UColor(0x8000, 0x4000, 0xFF00), 1));
    SignalCounter counter(selector.get());
    // A COLORREF keeps red in its lowest byte, the reverse of getRGB. Red and blue differ here, so
    // a swap of the two would show.
    script.answer = RGB(0x40, 0x80, 0xFF);
    EXPECT_TRUE(selector->run());
    // Nine members of 4 bytes each, the size of CHOOSECOLORA in a 32-bit build.
    EXPECT_EQ(36u, script.seen.lStructSize);
    // CC_RGBINIT, CC_ENABLEHOOK and CC_ANYCOLOR together. Without the first the starting colour
    // would be ignored, and without the second the hook would not be called.
    EXPECT_EQ(0x111u, script.seen.Flags);
    EXPECT_EQ(COLORREF(RGB(0x80, 0x40, 0xFF)), script.seen.rgbResult) << "the starting colour";
    ASSERT_EQ(16u, script.custom.size());
    EXPECT_EQ(COLORREF(RGB(0, 0, 0)), script.custom[0]);
    EXPECT_EQ(COLORREF(RGB(0xFF, 0xFF, 0xFF)), script.custom[1]);
    EXPECT_EQ(COLORREF(RGB(0xFF, 0, 0)), script.custom[12]);
    // The answer's bytes go into the high halves of the channels, so 0xFF becomes 0xFF00 and not
    // 0xFFFF.
    EXPECT_EQ(UColor(0x4000, 0x8000, 0xFF00), selector->getColor());
    EXPECT_EQ(UColor::kRGB, selector->getColor().getKind());
    EXPECT_EQ(1, counter.delivered());
}

TEST_F(SystemChooserTest, ACancelledChooserLeavesTheColour)
{
    auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(UColor(uint32(0x123456)), 1));
    SignalCounter counter(selector.get());
    script.confirm = false;
    // False on cancelling, unlike the program's own dialog, whose run() is true even then.
    EXPECT_FALSE(selector->run());
    EXPECT_EQ(0x123456u, selector->getColor().getRGB());
    EXPECT_EQ(0, counter.delivered());
}

TEST_F(SystemChooserTest, TheChooserOpensWhereItWasLastClosed)
{
    auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(1));
    // SetUp removed the group, so this call has to create it with the default place.
    EXPECT_TRUE(UColorSelector::initializeSettings());
    EXPECT_EQ(300, storedLocation().h);
    EXPECT_EQ(300, storedLocation().v);

    // The first run opens at the default, is dragged to (123, 77), and the hook stores that place
    // when the window goes.
    script.movedTo = UPoint(123, 77);
    selector->run();
    EXPECT_EQ(300, script.placedAt.h) << "first run";
    EXPECT_EQ(300, script.placedAt.v);
    EXPECT_EQ(123, storedLocation().h);
    EXPECT_EQ(77, storedLocation().v);

    EXPECT_TRUE(UColorSelector::initializeSettings()) << "a group with a place keeps it";
    // Nobody drags the window this time, so where it stands is the hook's doing, read from the
    // settings.
    script.movedTo = UPoint(-1, -1);
    selector->run();
    EXPECT_EQ(123, script.placedAt.h);
    EXPECT_EQ(77, script.placedAt.v);
}

TEST_F(SystemChooserTest, AMissingOrMistypedPlaceOpensAtTheDefault)
{
    auto selector = CmRef<UColorSelector>::adopt(new UColorSelector(1));
    for (bool mistyped : {false, true}) {
        SCOPED_TRACE(mistyped);
        // The first run of the loop stores a place when its window closes, so the group has to be
        // removed again before the second case.
        FDefaultPool::instance()->removeDefaults("UColorSelector", 0);
        if (mistyped)
            FDefaultPool::instance()->getDefaults("UColorSelector", 0, true)->setString("Window Location", "10,10");
        selector->run();
        EXPECT_EQ(300, script.placedAt.h);
        EXPECT_EQ(300, script.placedAt.v);
    }
}
