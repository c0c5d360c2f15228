// The rows of the preference items on their pages: each value item shows its edit value in the control of
// its kind, a path item shows a path selector. Sizes come from the dialog scheme.
#include "app/preferences/GPathPreference.h"
#include "app/preferences/GPreferenceValue.h"

#include "core/CmLanguage.h"
#include "core/CmTranslation.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FInitializer.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/menus/UPathSelectorView.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/layout/UView.h"

namespace gpreferencerows {

int32& labelWidth()
{
    // A static inside the function is set up at its first use, so the width is valid even when
    // other static objects ask for it during start-up.
    static int32 width = GPreferenceValue::kLabelWidth;
    return width;
}

FInitializer gLabelWidthHook(&GPreferenceValue::initLabelWidth, "GPreferenceValue");

// Falls back from the dialog scheme to the current one and then to the standard one, so callers
// get a reference and need no null test.
UScheme& dialogScheme()
{
    if (UScheme* scheme = UScheme::getDialogScheme())
        return *scheme;
    if (UScheme* scheme = UScheme::getCurrent())
        return *scheme;
    return UScheme::getStandard();
}

// Style and option of the row's labels: aligned as given, sized to their text.
const int32 kRightAligned = 2;
const int32 kLeftAligned = 1;
const int32 kSizedToText = 1;
const int32 kSliderStyle = 0x408;
const int32 kSliderKind = 5;
const int32 kButtonKind = 0;

// Lays out "min", slider, "max" and name from left to right, in coordinates of the row. With w =
// 100 the slider runs from 20 to 174, "max" from 177 to 197 and the name starts at 207. The
// slider's width is 2 * w - 46, so w must be above 23.
UView* sliderRow(const URect& frame, UValue* edit, const char* name, int32 w)
{
    UScheme& scheme = dialogScheme();
    const int32 height = frame.getHeight();
    UFont font(scheme.getFont(UScheme::kFontTinyLabel));
    font.setColor(scheme.getColor(UScheme::kColorLabelColor));
    UView* row = new UView(frame);
    ULabel* min = new ULabel(URect(0, 0, 20, height), CmTranslation::translate("min"), kRightAligned, kSizedToText);
    min->setFont(font);
    row->addView(min);
    const int32 sliderRight = 20 + (2 * w - 46);
    // createControl may give null; the row is then built with its labels alone.
    if (UView* slider = scheme.createControl(kSliderKind, URect(20, 0, sliderRight, height), kSliderStyle, edit, nullptr))
        row->addView(slider);
    const int32 maxLeft = sliderRight + 3;
    ULabel* max = new ULabel(URect(maxLeft, 0, maxLeft + 20, height), CmTranslation::translate("max"), kLeftAligned,
                             kSizedToText);
    max->setFont(font);
    row->addView(max);
    const int32 nameLeft = maxLeft + 20 + 10;
    // The name gets what is left of the frame: 93 at a width of 300 with w = 100. At 207 or less
    // there is no room and the label is left out.
    if (frame.getWidth() - nameLeft > 0)
        row->addView(new ULabel(URect(nameLeft, 0, frame.getWidth(), height), name, kLeftAligned, kSizedToText));
    row->sizeToFit(0, 0);
    return row;
}

UView* framedSliderRow(const URect& frame, UValue* edit, const char* name, int32 w)
{
    UScheme& scheme = dialogScheme();
    const int32 m = scheme.getMetric(UScheme::kMetricMargin);
    const int32 height = frame.getHeight();
    UFrame* box = new UFrame(URect(0, 0, frame.getWidth(), height), 3, name);
    if (UView* slider = scheme.createControl(kSliderKind, URect(m, m, m + 2 * w, m + height), kSliderStyle, edit, nullptr))
        box->addView(slider);
    // Slider and text share the same edit value, the text standing one row height below. With m =
    // 10, w = 100 and height 20 the slider spans 10 to 30 vertically and the text 30 to 50. The
    // contents thus exceed the frame's height, so the box is fitted to them and callers should use
    // the returned view's size.
    box->addView(new UTextDisplay(URect(m, m + height, m + 2 * w, m + 2 * height), 0x202, edit, nullptr, -1));
    box->sizeToFit(m, 0);
    UView* row = new UView(frame);
    row->addView(box);
    row->sizeToFit(0, 0);
    return row;
}

} // namespace gpreferencerows

namespace gpr = gpreferencerows;

int32 GPreferenceValue::getLabelWidth() { return gpr::labelWidth(); }

void GPreferenceValue::setLabelWidth(int32 width) { gpr::labelWidth() = width; }

bool GPreferenceValue::initLabelWidth()
{
    // Overwrites a width set earlier through setLabelWidth, so a width of one's own has to be set
    // after this has run.
    gpr::labelWidth() = isMultiByteLanguage(CmLanguage::getLanguage()) ? kWideLabelWidth : kLabelWidth;
    return true;
}

UView* GPreferenceValue::createView(const URect& frame)
{
    // The controls work on the edit value, so the item's real value stays as it is until the edits
    // are applied. Without an edit value there is no row, and callers must be ready for null.
    UValue* edit = prepareEditValue();
    if (!edit)
        return nullptr;
    const int32 w = gpr::labelWidth();
    const char* title = getName();
    UScheme& scheme = gpr::dialogScheme();
    // Set only by the kinds whose control can show a unit, and then the same object as row; it
    // stays null for the others.
    UTextDisplay* text = nullptr;
    UView* row = nullptr;
    switch (kind) {
    case kCheckBox: {
        URect box(frame);
        // The height comes from the scheme; the frame gives only position and width.
        box.bottom = box.top + scheme.getMetric(UScheme::kMetricCheckBoxHeight);
        row = new UCheckBox(box, edit, title);
        break;
    }
    case kText:
        row = text = new UTextEdit(frame, 1, edit, title, 2 * w);
        break;
    case kOptionMenu:
        row = new UOptionMenu(frame, 0x10001, edit, title, 2 * w);
        break;
    case kValueBox:
        row = text = new UValueBox(frame, 1, edit, title, w);
        break;
    case kSlider:
        row = gpr::sliderRow(frame, edit, title, w);
        break;
    case kFramedSlider:
        row = gpr::framedSliderRow(frame, edit, title, w);
        break;
    case kPushButton: {
        // Only the top left corner of the frame counts here. The button starts at the scheme's
        // size and is then fitted to its contents.
        const URect button(frame.left, frame.top, frame.left + scheme.getMetric(UScheme::kMetricButtonWidth),
                           frame.top + scheme.getMetric(UScheme::kMetricButtonHeight));
        row = scheme.createControl(gpr::kButtonKind, button, 0, edit, title);
        // The scheme may supply no button; row then stays null and is returned that way.
        if (row) {
            row->setAttach(UView::kAttachLeft);
            row->sizeToFit(0, 0);
        }
        break;
    }
    case kPassword:
        row = text = new UPasswordDisplay(frame, 1, edit, title, 2 * w);
        break;
    default:
        return nullptr;
    }
    if (text && !unitText.isEmpty())
        text->setUnitText(unitText.text());
    return row;
}

UView* GPathPreference::createView(const URect& frame)
{
    URect rect(frame);
    // The selector takes two button heights from the frame's top, whatever the frame's own height.
    rect.bottom = rect.top + 2 * gpr::dialogScheme().getMetric(UScheme::kMetricButtonHeight);
    UPathSelectorView* view =
        new UPathSelectorView(rect, 33, nullptr, getName(), CmTranslation::translate("Browse..."), nullptr);
    // The selector is constructed without a value, so it has to be attached to this item before it
    // is handed out.
    attachSelector(view);
    return view;
}
