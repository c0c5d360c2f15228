// The rows of the preference items: the control of each kind bound to the edit value, the label widths of
// text-like rows, the slider rows' layout, the push button acting at once, the path selector row.
#include "app/preferences/GPathPreference.h"
#include "app/preferences/GPrefBoolValue.h"
#include "app/preferences/GPreferenceValue.h"
#include "app/tests/PreferenceTestSupport.h"
#include "core/CmLanguage.h"
#include "core/CmRef.h"
#include "platform/files/FNPath.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/menus/UPathSelectorView.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>

using preftest::CallbackCall;
using preftest::Owner;

namespace gpreferencerowstest {

// Tests that check a row's height compare it with the scheme's metrics, since a row may settle on
// another height than this frame gives it.
const URect kRowFrame(10, 20, 400, 40);

// The scheme the rows measure with.
UScheme& dialogScheme()
{
    // The dialog scheme comes first, then the current one, then the standard one, as either of the
    // first two can be null. The expected heights hold only while this order picks the scheme that
    // the rows measure with.
    if (UScheme* scheme = UScheme::getDialogScheme())
        return *scheme;
    if (UScheme* scheme = UScheme::getCurrent())
        return *scheme;
    return UScheme::getStandard();
}

// The label width of a test, put back afterwards.
struct LabelWidthScope
{
    // The old width is read in the initializer list, before the body sets the new one. The width
    // is shared by all items, so a test that left its own behind would change the rows of later
    // tests.
    explicit LabelWidthScope(int32 width) : previous(GPreferenceValue::getLabelWidth())
    {
        GPreferenceValue::setLabelWidth(width);
    }
    ~LabelWidthScope() { GPreferenceValue::setLabelWidth(previous); }
    int32 previous;
};

TEST(GPreferenceRows, EachKindShowsItsEditValueInItsControl)
{
    struct Case
    {
        int32 kind;
        const char* rowClass; // null: no row
        int32 titleWidth;     // of a text-like row, in label widths; 0: none
    };
    // A title width counts label widths: kind 1 with 2 expects a field of 160 at label width 80
    // and of 240 at 120. Kinds 8 and -1 are the ones for which createView returns null.
    const Case cases[] = {
        {0, "UCheckBox", 0},        {1, "UTextEdit", 2},   {2, "UOptionMenu", 2}, {3, "UValueBox", 1},
        {4, "UView", 0},            {5, "UView", 0},       {6, "UTextButton", 0}, {7, "UPasswordDisplay", 2},
        {8, nullptr, 0},            {-1, nullptr, 0},
    };
    // Two widths, so that a field width fixed at one of them would fail at the other.
    for (int32 width : {80, 120}) {
        LabelWidthScope scope(width);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.kind) + " with label width " + std::to_string(width));
            // With a null value the item makes one to suit its kind, so the control is bound to
            // what the item chose.
            auto item = CmRef<GPreferenceValue>::adopt(new GPreferenceValue(c.kind, "Volume", nullptr));
            item->setUnitText("ms");
            // createView hands its reference to the caller; adopt takes it over without counting
            // it again.
            CmRef<UView> row = CmRef<UView>::adopt(item->createView(kRowFrame));
            if (!c.rowClass) {
                EXPECT_FALSE(row);
                continue;
            }
            ASSERT_TRUE(row);
            EXPECT_TRUE(row->isClass(c.rowClass)) << row->getClassName();
            ASSERT_NE(nullptr, item->getEditValue());
            // A row that is no control itself skips this check; its class and the edit value have
            // been checked above.
            if (UControl* control = cmCast<UControl>(row)) {
                EXPECT_EQ(item->getEditValue(), control->getValueObject());
                EXPECT_STREQ("Volume", control->getTitle().text());
            }
            // Each item here was given "ms", so the empty unit expected for kind 2 shows that the
            // option menu leaves the unit out.
            if (UTextDisplay* text = cmCast<UTextDisplay>(row)) {
                EXPECT_EQ(c.titleWidth * width, text->getFieldWidth());
                EXPECT_STREQ(c.kind == 2 ? "" : "ms", text->getUnitText().text()) << "the unit behind texts and numbers";
            }
            if (c.kind == 0) {
                EXPECT_EQ(dialogScheme().getMetric(UScheme::kMetricCheckBoxHeight), row->getHeight());
            }
            item->viewClosed();
            // The row is still held by the test here. Closing has to drop the edit value anyway,
            // not wait for the view to go.
            EXPECT_EQ(nullptr, item->getEditValue());
        }
    }
}

TEST(GPreferenceRows, TheLabelWidthIsWiderForDoubleByteLanguages)
{
    // The scope only serves to put the old width back at the end; initLabelWidth replaces the 0 in
    // the first pass.
    LabelWidthScope scope(0);
    // The language is shared by the whole program too. The loop uses EXPECT and not ASSERT, so a
    // failed check still reaches the line that restores it.
    const int32 previous = CmLanguage::getLanguage();
    struct Case
    {
        const char* code;
        int32 width;
    };
    for (const Case& c : {Case{"us", 80}, Case{"de", 80}, Case{"jp", 120}, Case{"zh", 120}, Case{"ko", 120}}) {
        // The language has to be set first, because initLabelWidth takes the width from it. Going
        // from "de" to "jp" also shows that a width of 80 already set is replaced by 120.
        CmLanguage::setLanguage(findLanguageCode(c.code));
        EXPECT_TRUE(GPreferenceValue::initLabelWidth());
        EXPECT_EQ(c.width, GPreferenceValue::getLabelWidth()) << c.code;
    }
    CmLanguage::setLanguage(previous);
}

TEST(GPreferenceRows, TheSliderRowPlacesItsLabelsAroundTheSlider)
{
    // The edges below are plain numbers, so the label width is pinned and cannot come from another
    // test.
    LabelWidthScope scope(80);
    auto item = CmRef<GPreferenceValue>::adopt(new GPreferenceValue(GPreferenceValue::kSlider, "Speed", nullptr));
    CmRef<UView> row = CmRef<UView>::adopt(item->createView(URect(0, 0, 400, 20)));
    ASSERT_TRUE(row);
    // The order of the children matters here: a label, the slider, the maximum, the name. The
    // slider runs from 20 to 134, the maximum starts 3 further on at 137, and the name another 30
    // on at 167.
    ASSERT_EQ(4, row->countChildren());
    EXPECT_TRUE(row->getChild(0)->isClass("ULabel"));
    USlider* slider = cmCast<USlider>(row->getChild(1));
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(20, slider->getFrame().left);
    EXPECT_EQ(134, slider->getFrame().right);
    EXPECT_EQ(item->getEditValue(), slider->getValueObject());
    EXPECT_EQ(137, row->getChild(2)->getFrame().left) << "max";
    EXPECT_EQ(167, row->getChild(3)->getFrame().left) << "the name";
    EXPECT_STREQ("Speed", row->getChild(3)->getTitle().text());

    auto framed = CmRef<GPreferenceValue>::adopt(new GPreferenceValue(GPreferenceValue::kFramedSlider, "Speed", nullptr));
    CmRef<UView> framedRow = CmRef<UView>::adopt(framed->createView(URect(0, 0, 400, 20)));
    ASSERT_TRUE(framedRow);
    // The framed kind carries the name in the title of its frame, so no name label is left among
    // the children: only the slider and the display of its value.
    UFrame* box = cmCast<UFrame>(framedRow->getChild(0));
    ASSERT_NE(nullptr, box);
    EXPECT_STREQ("Speed", box->getTitle().text());
    ASSERT_EQ(2, box->countChildren());
    EXPECT_TRUE(box->getChild(0)->isClass("USlider"));
    EXPECT_TRUE(box->getChild(1)->isClass("UTextDisplay"));
    EXPECT_EQ(box->getChild(0)->getFrame().bottom, box->getChild(1)->getFrame().top) << "the value below the slider";
}

TEST(GPreferenceRows, APushButtonReachesTheOwnerWhileTheEditorIsOpen)
{
    Owner::reset(0);
    auto item = CmRef<GPreferenceValue>::adopt(
        new GPreferenceValue(GPreferenceValue::kPushButton, "Send", &Owner::callback, 1011, nullptr));
    CmRef<UView> row = CmRef<UView>::adopt(item->createView(kRowFrame));
    UTextButton* button = cmCast<UTextButton>(row);
    ASSERT_NE(nullptr, button);
    EXPECT_STREQ("Send", button->getTitle().text());
    EXPECT_NE(0, button->getAttach() & UView::kAttachLeft);
    // Cleared after the row is built, because building it asks the owner to fill the value and
    // that call is not the press.
    Owner::calls().clear();
    UValue* edit = button->getValueObject();
    // Setting the maximum stands for a press. It passes through the item to the live value and on
    // to the owner as tag 1011, 1 for a change, and the value 1.
    edit->setIntValue(edit->getMax());
    EXPECT_EQ(1, item->getValue()->getValue()) << "the live value at once";
    ASSERT_FALSE(Owner::calls().empty());
    EXPECT_EQ((CallbackCall{1011, 1, 1}), Owner::calls().back());
}

TEST(GPreferenceRows, BuildingARowAgainReusesTheEditValue)
{
    // The item keeps the address of this variable, so it is declared first and outlives the item.
    bool variable = true;
    auto item = CmRef<GPrefBoolValue>::adopt(new GPrefBoolValue("Tips", &variable));
    CmRef<UView> first = CmRef<UView>::adopt(item->createView(kRowFrame));
    UValue* edit = item->getEditValue();
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(1, edit->getValue());
    variable = false;
    CmRef<UView> second = CmRef<UView>::adopt(item->createView(kRowFrame));
    // The first row is still held and bound to this value, so the object must stay the same while
    // its content is read anew, here from 1 to 0.
    EXPECT_EQ(edit, item->getEditValue());
    EXPECT_EQ(0, edit->getValue()) << "the row shows the variable as it is now";
    EXPECT_TRUE(second->isClass("UCheckBox"));
}

TEST(GPreferenceRows, APathRowIsASelectorOfACopyOfThePath)
{
    auto live = CmRef<FNPath>::adopt(new FNPath("C:\\Samples", FPath::kFolder));
    auto item = CmRef<GPathPreference>::adopt(new GPathPreference("Samples", live));
    CmRef<UView> row = CmRef<UView>::adopt(item->createView(kRowFrame));
    UPathSelectorView* selector = cmCast<UPathSelectorView>(row);
    ASSERT_NE(nullptr, selector);
    EXPECT_EQ(selector, item->getSelector());
    EXPECT_EQ(2 * dialogScheme().getMetric(UScheme::kMetricButtonHeight), selector->getHeight());
    ASSERT_NE(nullptr, selector->getPath());
    // Two objects with equal contents: choosing a folder in the selector cannot touch the live
    // path before Apply.
    EXPECT_NE(static_cast<FPath*>(live.get()), selector->getPath());
    EXPECT_TRUE(selector->getPath()->isEqual(live));
    item->viewClosed();
    EXPECT_EQ(nullptr, item->getSelector());
}

} // namespace gpreferencerowstest
