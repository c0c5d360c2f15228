/*
 * Keeps one colour and lets the user change it, either in a dialog built here or in the Windows
 * colour chooser. The dialog holds its state in value objects that boxes, sliders and cells edit;
 * an edit comes back to update, which tells the senders apart by tag and brings the other fields
 * into line. A reference colour keeps the proportions of the channels, so brightness can go down
 * and up again without losing the hue. OK and Apply hand the colour of the fields to the selector,
 * which signals code 1, as it does after a confirmed system chooser.
 */
#include "ui/controls/menus/UColorSelector.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/startup/FInitializer.h"
#include "ui/controls/menus/UColorCell.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/controls/values/UValueInterface.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/text/ULabel.h"
#include "ui/platform/input/UModalInputBlock.h"

#include <algorithm>

namespace color_selector {

const char* const kGroup = "UColorSelector";
const char* const kLocationKey = "Window Location";
const int32 kDefaultPlace = 300;
const uint32 kChooserFlags = 0x111; // initial colour given, hook enabled, any colour
const uint32 kDialogStyle = 210;
const double kWhite16 = 65280.0; // the red channel of white

UColorSelector::ChooseColorFunction& chooseColorFunction()
{
    // The setter and runSystemChooser both work on this one static through the reference, so a
    // replacement holds for every selector until it is changed again.
    static UColorSelector::ChooseColorFunction function = &ChooseColorA;
    return function;
}

// Set only while the brightness rescales the channels.
bool& rescaling()
{
    // One flag for the whole process, not a member: rescale raises it, and update reads it further
    // down the same chain of calls.
    static bool flag = false;
    return flag;
}

// The largest channel serves as the colour's brightness: 0x4000, 0x8000, 0x2000 gives 0x8000,
// which is 128 as a field.
uint16 largestChannel(const UColor& c) { return std::max(c.getRed(), std::max(c.getGreen(), c.getBlue())); }

// The cast cuts off the fraction, so the added half rounds to nearest for values from zero up:
// 128.75 becomes 129, 128.25 becomes 128.
int32 roundedOf(double v) { return int32(v + 0.5); }

// The native window of the front modal window, else of the front document window; null when none.
HWND chooserOwner()
{
    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    if (!desktop)
        return nullptr;
    // The modal plane comes first, so that the chooser belongs to an open modal window and not to
    // a document behind it. A front window without a native handle is passed over.
    for (UWindowPlane* plane : {desktop->getModalPlane(), desktop->getDocumentPlane()}) {
        UWindow* front = plane ? plane->getFrontWindow() : nullptr;
        if (front && front->getWindowHandle())
            return front->getWindowHandle();
    }
    return nullptr;
}

// Stands at namespace scope so that the function is handed over during static initialisation, with
// no selector needed.
FInitializer gSettingsHook(&UColorSelector::initializeSettings, kGroup);

} // namespace color_selector

//------------------------------------------------------------------------------------------------------------
// UColorSelector
//------------------------------------------------------------------------------------------------------------

UColorSelector::UColorSelector(int32 mode) : color(UColor::kBlack), mode(mode) {}

UColorSelector::UColorSelector(const UColor& c, int32 mode) : color(c), mode(mode) { signal(1); }

// A copy is made without a signal, unlike a selector constructed from a colour.
UColorSelector::UColorSelector(const UColorSelector& other) : CmObject(other), color(other.color), mode(other.mode) {}

// The old colour is not compared, so setting the same colour again signals too.
void UColorSelector::setColor(const UColor& c)
{
    color = c;
    signal(1);
}

bool UColorSelector::run() { return mode == kDialogMode ? runDialog() : runSystemChooser(); }

bool UColorSelector::runDialog()
{
    // adopt takes over the reference made by new, so it is given up when this function returns.
    // The dialog keeps only a plain pointer to this selector, which must stay alive until runModal
    // is back.
    auto dialog = CmRef<UColorSelectorDialog>::adopt(new UColorSelectorDialog(URect(0, 0, 400, 310), this));
    dialog->runModal();
    return true;
}

bool UColorSelector::runSystemChooser()
{
    // Truncation keeps each part within eight bits: a channel of 65535 gives 255, where rounding
    // would give 256 and spill into the neighbouring byte of rgbResult.
    const uint32 r = uint32(UColorSelectorDialog::channelToField(color.getRed(), false));
    const uint32 g = uint32(UColorSelectorDialog::channelToField(color.getGreen(), false));
    const uint32 b = uint32(UColorSelectorDialog::channelToField(color.getBlue(), false));

    CHOOSECOLORA info = {};
    info.lStructSize = sizeof(CHOOSECOLORA);
    info.hwndOwner = color_selector::chooserOwner();
    // Red is the lowest byte: 255, 128, 0 packs to 0x000080FF.
    info.rgbResult = r | (g << 8) | (b << 16);
    // The chooser reads and writes the first 16 entries of this table. As the table is static,
    // custom colours the user defines are offered again the next time.
    info.lpCustColors = getCustomColors();
    info.Flags = color_selector::kChooserFlags;
    info.lpfnHook = &UColorSelector::chooserHook;
    bool answered;
    {
        // The block lives only for the system call. The inner braces end it before the colour
        // changes and the signal goes out.
        UModalInputBlock block(nullptr);
        answered = color_selector::chooseColorFunction()(&info) != FALSE;
    }
    if (!answered)
        return false;
    UColor chosen;
    // Only the three colour bytes are kept; the top byte of a COLORREF is not part of the RGB
    // value.
    chosen.setColorRef(info.rgbResult & 0x00FFFFFF);
    color = chosen;
    signal(1);
    return true;
}

UColorSelector::ChooseColorFunction UColorSelector::setChooseColorFunction(ChooseColorFunction function)
{
    ChooseColorFunction previous = color_selector::chooseColorFunction();
    color_selector::chooseColorFunction() = function ? function : &ChooseColorA;
    return previous;
}

COLORREF* UColorSelector::getCustomColors()
{
    static COLORREF table[UColor::kNamedColorCount];
    // The initialiser of a static local runs once, so later calls return the table as it stands,
    // with whatever the chooser wrote into it.
    static const bool filled = [] {
        for (int32 i = 0; i < UColor::kNamedColorCount; ++i) {
            const UColor named(static_cast<UColor::Named>(i));
            // The high byte of each channel is used: 0x1200, 0x3400, 0x5600 gives 0x00563412.
            // Green's high byte already sits in bits 8 to 15, so it is only masked.
            table[i] = COLORREF((named.getRed() >> 8) | (named.getGreen() & 0xFF00) | ((named.getBlue() >> 8) << 16));
        }
        return true;
    }();
    (void)filled;
    return table;
}

UINT_PTR CALLBACK UColorSelector::chooserHook(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // These stay in force when there is no group, no stored point or no acceptable place.
        int32 h = color_selector::kDefaultPlace, v = color_selector::kDefaultPlace;
        // A stored place no window can have is refused.
        if (FDefaults* group = FDefaultPool::instance()->getDefaults(color_selector::kGroup, 0, true))
            if (UPoint* place = cmCast<UPoint>(group->readObject(color_selector::kLocationKey, "UPoint"))) {
                if (UDesktop::isPossibleWindowPlace(place->h, place->v)) {
                    h = place->h;
                    v = place->v;
                } else {
                    group->refuse(color_selector::kLocationKey);
                }
            }
        // SWP_NOSIZE makes the two zeros for width and height count for nothing; only the position
        // changes.
        SetWindowPos(window, nullptr, h, v, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else if (message == WM_DESTROY) {
        RECT bounds;
        // During WM_DESTROY the window handle is still valid, so the last position can still be
        // read here.
        if (GetWindowRect(window, &bounds))
            if (FDefaults* group = FDefaultPool::instance()->getDefaults(color_selector::kGroup, 0, true))
                group->setObject(color_selector::kLocationKey, new UPoint(bounds.left, bounds.top));
    }
    // Zero leaves the message to the chooser's own dialog procedure, which must still do its
    // normal work for both messages.
    return 0;
}

bool UColorSelector::initializeSettings()
{
    FDefaults* group = FDefaultPool::instance()->getDefaults(color_selector::kGroup, 0, true);
    // Only an empty group is filled, so a place stored in an earlier session is kept.
    if (group && group->isEmpty())
        group->setObject(color_selector::kLocationKey,
                         new UPoint(color_selector::kDefaultPlace, color_selector::kDefaultPlace));
    return true;
}

//------------------------------------------------------------------------------------------------------------
// UColorSelectorDialog
//------------------------------------------------------------------------------------------------------------

int32 UColorSelectorDialog::channelToField(uint16 channel, bool rounded)
{
    // 65280 is 255 x 256, so this amounts to a division by 256: channel 32960 gives 128.75, which
    // is 128 truncated and 129 rounded.
    const double field = double(channel) * 255.0 / color_selector::kWhite16;
    return rounded ? color_selector::roundedOf(field) : int32(field);
}

uint16 UColorSelectorDialog::fieldToChannel(int32 field)
{
    // Fields from 0 to 255 survive the way to a channel and back: 128 gives 32768, 255 gives
    // 65280.
    return uint16(double(field) * (color_selector::kWhite16 / 255.0) + 0.5);
}

// The value objects are made first because the views below are built around them. The dialog keeps
// the reference from each new and gives it up in the destructor.
UColorSelectorDialog::UColorSelectorDialog(const URect& frame, UColorSelector* selector)
    : UModalDialog(frame, color_selector::kDialogStyle, CmTranslation::translate("Color Selector")),
      selector(selector), reference(UColor::kWhite), brightness(new UIntValue(0, 255)), red(new UIntValue(0, 255)),
      green(new UIntValue(0, 255)), blue(new UIntValue(0, 255)), index(new UIntValue(0, 32)), hex(new UColorValue())
{
    const int32 m = getMetric(UScheme::kMetricMargin);
    const int32 dh = getMetric(UScheme::kMetricDataFieldHeight);
    const int32 bh = getMetric(UScheme::kMetricButtonHeight);
    const int32 bw = getMetric(UScheme::kMetricButtonWidth);
    const int32 W = frame.getWidth(), H = frame.getHeight();
    // Without a selector the dialog still opens, on black; OK and Apply then store nothing.
    const UColor start = selector ? selector->getColor() : UColor(UColor::kBlack);

    // The bottom edge leaves room for the button row and a margin on either side of it: with H
    // 310, a margin of 10 and buttons 20 high, the frame ends at 270 and the buttons span 280 to
    // 300.
    UFrame* colorFrame = new UFrame(URect(m, m, W - m, H - 2 * m - bh), UFrame::kTitledPanel, nullptr);
    addView(colorFrame);
    const int32 W1 = colorFrame->getFrame().getWidth(), H1 = colorFrame->getFrame().getHeight();

    colorFrame->addView(new ULabel(URect(m, m, W1 - m, dh), CmTranslation::translate("Standard Colors"), 1, 1));
    // Two data fields high, one for each row of cells. The pressed cell's index arrives in the
    // index value, whose range 0 to 32 matches the 33 named colours.
    standardColors = new UColorCellArray(URect(m, m + dh, W1 - m, m + 3 * dh), index);
    standardColors->setTarget(this, kStandardColorTag);
    colorFrame->addView(standardColors);

    const char* const rowTitles[] = {"Value", "Red", "Green", "Blue"};
    UIntValue* const channels[] = {brightness, red, green, blue};
    for (int32 k = 0; k < 4; ++k) {
        const int32 labelTop = 3 * m + 3 * dh + k * (dh + m);
        const int32 labelRight = k == 0 ? W1 - m : m + 50;
        colorFrame->addView(new ULabel(URect(m, labelTop, labelRight, labelTop + dh), CmTranslation::translate(rowTitles[k]), 1, 1));
        const int32 top = 2 * m + 3 * dh + 6 + k * (dh + m);
        UValueBox* box = new UValueBox(URect(55, top, 110, top + dh), 1, channels[k], "", 0);
        colorFrame->addView(box);
        // The colour sliders share the value object of their box. The brightness slider has a
        // value of its own, so update must copy between slider and box, and the two carry
        // different tags.
        USlider* slider = k == 0 ? new USlider(URect(110, top, W1 - m, top + dh), 0x400, 255, 0, 255, 255)
                                 : new USlider(URect(110, top, W1 - m, top + dh), 0x400, channels[k]);
        slider->setAttach(0x400);
        colorFrame->addView(slider);
        if (k == 0) {
            box->setTarget(this, kBrightnessTag);
            slider->setTarget(this, kBrightnessSliderTag);
            brightnessBox = box;
            brightnessSlider = slider;
        } else {
            slider->setTarget(this, kChannelTag);
        }
    }

    UFrame* previewFrame = new UFrame(URect(0, 0, 100, 50), UFrame::kTitledPanel, nullptr);
    // The last row ends at 5m + 7dh + 6, so the preview starts 2m - 6 below it.
    const int32 previewLeft = m + (W1 - 100) / 2, previewTop = 7 * m + 7 * dh;
    previewFrame->setFrame(URect(previewLeft, previewTop, previewLeft + 100, previewTop + 50), false);
    preview = new UColorCell(URect(0, 0, 94, 44), start, 0, 0);
    previewFrame->addView(preview);
    colorFrame->addView(previewFrame);

    // The colour goes in before the target is attached, so this first fill cannot come back
    // through update.
    hex->setColor(start);
    addView(new UTextEdit(URect(W1 - bw - m, H1 - bh - m, W1 - m, H1 - m), 3, hex, nullptr, 0));
    hex->setTarget(this, kHexTag, false);

    UScheme* scheme = getScheme();
    // The scheme may supply its own button. When it makes nothing, or a view that is no control,
    // that view is released and a plain text button takes its place.
    auto makeButton = [&](const URect& r, int32 kind, const char* title, int32 tag) {
        const char* text = CmTranslation::translate(title);
        UView* made = scheme ? scheme->createControl(0, r, kind, nullptr, text) : nullptr;
        UControl* button = made ? cmCast<UControl>(made) : nullptr;
        if (!button) {
            if (made)
                made->release();
            button = new UTextButton(r, kind, nullptr, text);
        }
        button->setTarget(this, tag);
        addView(button);
        return button;
    };
    URect place(W - bw - m, H - bh - m, W - m, H - m);
    makeButton(place, 0, "Cancel", kCancelTag);
    // Each step moves one button and one margin to the left. With W 400, width 80 and margin 10,
    // Cancel starts at 310, OK at 220 and Apply at 130.
    place.offset(-(bw + m), 0);
    setDefaultButton(makeButton(place, 1, "OK", kOkTag));
    place.offset(-(bw + m), 0);
    makeButton(place, 0, "Apply", kApplyTag);

    brightness->setValue(channelToField(color_selector::largestChannel(start), false));
    setFields(start);
}

UColorSelectorDialog::~UColorSelectorDialog()
{
    for (UValue* held : std::initializer_list<UValue*>{brightness, red, green, blue, index, hex})
        held->release();
}

UColor UColorSelectorDialog::fieldColor() const
{
    return UColor(fieldToChannel(red->getValue()), fieldToChannel(green->getValue()), fieldToChannel(blue->getValue()));
}

// Uses plain setValue, not the interface edit seen in update, so filling three fields does not run
// update for each.
void UColorSelectorDialog::setFields(const UColor& c)
{
    red->setValue(channelToField(c.getRed(), true));
    green->setValue(channelToField(c.getGreen(), true));
    blue->setValue(channelToField(c.getBlue(), true));
}

void UColorSelectorDialog::takeReference(const UColor& c)
{
    const bool black = c.getRed() == 0 && c.getGreen() == 0 && c.getBlue() == 0;
    // Black has no proportions to scale, since all its channels are zero. With white in its place,
    // raising the brightness from black gives greys.
    reference = black ? UColor(UColor::kWhite) : c;
}

void UColorSelectorDialog::showColor(const UColor& c)
{
    preview->setColor(c);
    hex->setColor(c);
}

void UColorSelectorDialog::rescale()
{
    const double v = double(brightness->getValue());
    const double mx = double(color_selector::largestChannel(reference));
    // The factor takes a 16-bit channel straight to a field. For reference 65280, 32640, 0 and
    // brightness 128, red becomes 128, green 64 and blue 0.
    const double f = mx > 0 ? v / mx : 0.0;
    // While this is set, the channel case in update leaves the reference alone. Otherwise the
    // rounded, darker colour would become the new reference and the proportions would drift.
    color_selector::rescaling() = true;
    red->setValue(color_selector::roundedOf(double(reference.getRed()) * f));
    green->setValue(color_selector::roundedOf(double(reference.getGreen()) * f));
    // Red and green are set quietly; only blue goes through the interface, which tells the target.
    // Thus update runs once, after all three fields hold their new numbers, and refreshes preview
    // and hex field.
    if (UValueInterface* edit = UValue::getInterface(blue)) {
        edit->setIntValue(color_selector::roundedOf(double(reference.getBlue()) * f));
        edit->release();
    }
    color_selector::rescaling() = false;
}

void UColorSelectorDialog::update(CmObject* subject, int32)
{
    UValue* value = cmCast<UValue>(subject);
    if (!value)
        return;
    // Changes a value the way a user's edit does, so that its target hears of it. getInterface
    // hands out a reference, which is released after use.
    auto setIntValue = [](UValue* target, int32 number) {
        if (UValueInterface* edit = UValue::getInterface(target)) {
            edit->setIntValue(number);
            edit->release();
        }
    };
    switch (value->getTag()) {
    case kOkTag:
    case kApplyTag:
        // The colour is read from the three fields. It is stored before close, and Apply leaves
        // the dialog open.
        if (selector)
            selector->setColor(fieldColor());
        if (value->getTag() == kOkTag)
            close();
        break;
    case kCancelTag:
        close();
        break;
    case kStandardColorTag: {
        const UColor c(static_cast<UColor::Named>(index->getValue()));
        // This edit comes back as a brightness change and rescales the channels from the old
        // reference. The lines after it must therefore follow, to put the chosen colour into
        // fields, preview, hex value and reference.
        setIntValue(brightness, channelToField(color_selector::largestChannel(c), false));
        setFields(c);
        showColor(c);
        takeReference(c);
        break;
    }
    case kHexTag: {
        UColor c;
        hex->getColor(c);
        const int32 level = channelToField(color_selector::largestChannel(c), false);
        // Both are set quietly, box and slider alike, so no rescale from the old reference takes
        // place.
        brightness->setValue(level);
        brightnessSlider->setValue(level);
        setFields(c);
        // Only the preview is updated, not showColor, so the hex value being edited is not written
        // back to itself.
        preview->setColor(c);
        takeReference(c);
        break;
    }
    case kChannelTag: {
        const UColor c = fieldColor();
        showColor(c);
        // The reference is taken before the brightness edit, because that edit rescales from it.
        // For fields 200, 100, 50 the brightness becomes 200 and the rescale yields 200, 100, 50
        // again.
        if (!color_selector::rescaling()) {
            takeReference(c);
            setIntValue(brightness, channelToField(color_selector::largestChannel(c), true));
        }
        break;
    }
    case kBrightnessTag:
    case kBrightnessSliderTag:
        // Whichever of the two was moved, the other is brought level first, since rescale reads
        // only the brightness value.
        if (value->getTag() == kBrightnessTag)
            brightnessSlider->setValue(brightness->getValue());
        else
            brightness->setValue(brightnessSlider->getValue());
        rescale();
        break;
    default:
        break;
    }
}
